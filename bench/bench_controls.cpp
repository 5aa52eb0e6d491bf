// Opening and painting a dialog of 60 controls (bench_controls.rc.txt), and a report list
// view painted while it scrolls: its paint time must not grow with the row count, for
// stored rows as for rows the owner supplies (LVS_OWNERDATA).
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/window/Window.h"

namespace {

// The ids have to match the dialog resource: kDialog selects the template, and Fill finds the
// list, tree and tabs through the others.
constexpr int kDialog = 500;
constexpr int kListView = 5101, kTree = 5102, kTabs = 5103;
// Sizes the column names and bounds the cells filled per row. A further column needs a name in
// AddColumns and its own case in CellText, whose default would otherwise repeat the state text.
constexpr int kColumns = 4;

// The text of a row's cell, the same for stored and supplied rows.
void CellText(int row, int column, wchar_t* out, int size)
{
    static const wchar_t* const kStates[] = {L"closed", L"open edges", L"inverted"};
    switch (column) {
    case 0:
        std::swprintf(out, size_t(size), L"Part %d", row);
        break;
    case 1:
        // The volumes repeat every 977 rows: row 1000 gives 0.125 * 23, so "2.875 cm3".
        std::swprintf(out, size_t(size), L"%.3f cm3", 0.125 * (row % 977));
        break;
    case 2:
        // Row 5000 gives 12 + 185000 % 100000 = 85012. The product stays within int up to about 58
        // million rows.
        std::swprintf(out, size_t(size), L"%d", 12 + (row * 37) % 100000);
        break;
    default:
        std::swprintf(out, size_t(size), L"%ls", kStates[row % 3]);
        break;
    }
}

void AddColumns(HWND list)
{
    static const wchar_t* const kNames[kColumns] = {L"Name", L"Volume", L"Triangles", L"State"};
    for (int c = 0; c < kColumns; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 130;
        col.pszText = const_cast<LPWSTR>(kNames[c]);
        SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    }
}

void AddRows(HWND list, int rows)
{
    // One buffer serves every cell. SendMessageW returns only once the list has handled the
    // message, so the next CellText may overwrite the text.
    wchar_t text[64];
    for (int i = 0; i < rows; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text;
        CellText(i, 0, text, 64);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Column 0 is the item itself and must be inserted first; the other columns are subitems
        // set on that existing row.
        for (int c = 1; c < kColumns; ++c) {
            item.iSubItem = c;
            CellText(i, c, text, 64);
            SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        }
    }
}

// The list's parent: supplies the texts of rows the list does not store.
LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        // The header is read first because other notifications carry other structures behind it.
        // The text goes straight into the buffer the list offers, bounded by cchTextMax.
        if (info->hdr.code == LVN_GETDISPINFOW && (info->item.mask & LVIF_TEXT) && info->item.pszText)
            CellText(info->item.iItem, info->item.iSubItem, info->item.pszText, info->item.cchTextMax);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeOwner()
{
    // Registered once per process: the benchmark function runs several times, and a second
    // RegisterClassW of the same name would fail.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &OwnerProc;
        wc.lpszClassName = L"BenchListOwner";
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    return CreateWindowExW(0, L"BenchListOwner", L"Rows", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                           nullptr, nullptr, nullptr);
}

// range(0): rows; range(1): 1 for rows the owner supplies.
void BM_ListViewScrollAndPaint(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const bool supplied = state.range(1) != 0;
    HWND owner = MakeOwner();
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | (supplied ? LVS_OWNERDATA : 0), 0, 0,
                                600, 420, owner, nullptr, nullptr, nullptr);
    if (!owner || !list) {
        state.SkipWithError("the list view could not be made");
        return;
    }
    AddColumns(list);
    // An owner-data list is told only its row count; each text is then requested through OwnerProc
    // during painting.
    if (supplied)
        SendMessageW(list, LVM_SETITEMCOUNT, WPARAM(rows), 0);
    else
        AddRows(list, rows);
    // Starting in the middle leaves rows to scroll to, and painting here keeps the first full
    // paint out of the timing.
    SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(rows / 2), FALSE);
    UpdateWindow(list);
    // On input the left field carries the code for which rectangle is wanted; the reply overwrites
    // it.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    // LVM_SCROLL takes pixels in report view, so the page is rows times row height: 20 rows of 17
    // pixels would give 340.
    const int page = int(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)) * int(row.bottom - row.top);
    int direction = 1;
    for (auto _ : state) {
        // A page down, then back up: every paint draws a whole page of new rows.
        SendMessageW(list, LVM_SCROLL, 0, LPARAM(direction * page));
        // Alternating keeps the view within two pages, so it does not run into the end of the list
        // however many iterations are run.
        direction = -direction;
        // Paints at once, inside the timed iteration; no message loop runs here to deliver a
        // pending WM_PAINT.
        UpdateWindow(list);
    }
    state.counters["top"] = double(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    // Destroys the child list as well.
    DestroyWindow(owner);
}
BENCHMARK(BM_ListViewScrollAndPaint)
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->ArgNames({"rows", "ownerdata"})
    ->Unit(benchmark::kMicrosecond);

// Runs inside CreateDialogParamW, so filling the controls counts towards the opening time.
INT_PTR Fill(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    HWND list = GetDlgItem(dialog, kListView);
    AddColumns(list);
    AddRows(list, 20);
    HWND tree = GetDlgItem(dialog, kTree);
    TVINSERTSTRUCTW insert{};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(L"Platform");
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // The root went in with a null parent; from here on the same structure inserts children
    // beneath it.
    insert.hParent = root;
    for (const wchar_t* name : {L"Bracket", L"Housing", L"Lid"}) {
        insert.item.pszText = const_cast<LPWSTR>(name);
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
    // Expanded only after the children exist, since an item without children has nothing to
    // expand.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    int at = 0;
    for (const wchar_t* name : {L"Parts", L"Supports", L"Slices"}) {
        tab.pszText = const_cast<LPWSTR>(name);
        SendDlgItemMessageW(dialog, kTabs, TCM_INSERTITEMW, WPARAM(at++), reinterpret_cast<LPARAM>(&tab));
    }
    return TRUE;
}

// From the resource to the composed picture the screen would show.
void BM_OpenAndPaintDialogOf60Controls(benchmark::State& state)
{
    for (auto _ : state) {
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDialog), nullptr, &Fill, 0);
        if (!dialog) {
            state.SkipWithError("the dialog could not be made");
            return;
        }
        ShowWindow(dialog, SW_SHOW);
        // Forces the dialog and all its children to paint now instead of waiting for a message
        // loop.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HBITMAP picture = hvn::win::CaptureWindowPicture(dialog);
        benchmark::DoNotOptimize(picture);
        // The caller owns the bitmap; without this each iteration would leave one behind.
        DeleteObject(picture);
        // The dialog is modeless, so it is closed with DestroyWindow; this too is part of the
        // measured time.
        DestroyWindow(dialog);
    }
}
BENCHMARK(BM_OpenAndPaintDialogOf60Controls)->Unit(benchmark::kMillisecond);

} // namespace
