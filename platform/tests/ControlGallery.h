/*
 * Builds a modeless dialog whose controls hold known contents, and turns pictures of it into
 * pixels that can be compared. Open creates the dialog from its template; WM_INITDIALOG reaches
 * Procedure during that creation, so Fill has run before Open returns. WM_COMMAND and most
 * WM_NOTIFY messages are appended to one shared log, which Open empties first. Pixels and
 * ReadPicture both give a DecodedImage, so Difference can weigh a captured window against a stored
 * PNG.
 */
#pragma once
// The dialog of every control (dialog 400 of ControlGallery.rc.txt) for the face tests on
// and off the screen: made from its template in the test program's module, filled with
// items when it starts, and recording what its procedure hears.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdiplus/ImageDecode.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/window/Prompter.h"

namespace gallery {

// The controls and the template are looked up by these numbers, so a value changed here must
// change in the resource script too. The enum is unscoped, which lets the names pass as plain int
// ids.
enum : int {
    kDialog = 400,
    kOptions = 1100,
    kCheck = 1101,
    kFirst = 1102,
    kSecond = 1103,
    kNameLabel = 1104,
    kName = 1105,
    kPassword = 1107,
    kCount = 1109,
    kSpin = 1110,
    kUnit = 1112,
    kMaterial = 1114,
    kList = 1115,
    kNotes = 1116,
    kParts = 1117,
    kTree = 1118,
    kTabs = 1119,
    kProgress = 1120,
    kSlider = 1121,
    kBar = 1122,
    kPicture = 1123,
    kMenu = 410,
    kContextMenu = 411,
    kAccelerators = 412,
};

// What the dialog's procedure heard: WM_COMMAND (id, code) and WM_NOTIFY (id, code).
struct Heard {
    UINT message;
    int id;
    // For WM_COMMAND this is the high word of wParam. For WM_NOTIFY it is the header's unsigned
    // code cast to int, so the common controls' codes come out negative: NM_CLICK reads as -2.
    int code;
};

inline std::vector<Heard>& Log()
{
    // A static inside an inline function is one object for the whole program, so the source files
    // that include this header share one log.
    static std::vector<Heard> log;
    return log;
}

inline void AddColumn(HWND list, int index, const wchar_t* text, int width)
{
    LVCOLUMNW c{};
    // The mask names the fields that are filled in; without a bit the control ignores the matching
    // field.
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.cx = width;
    c.pszText = const_cast<LPWSTR>(text);
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
}

inline void AddRow(HWND list, int row, const wchar_t* name, const wchar_t* size)
{
    // The insertion carries the text of column 0 only. The second cell is set afterwards by its
    // own message, which takes the row from wParam and the column from iSubItem.
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(name);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(size);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

inline HTREEITEM AddNode(HWND tree, HTREEITEM parent, const wchar_t* text)
{
    TVINSERTSTRUCTW in{};
    in.hParent = parent;
    // TVI_LAST keeps the nodes in the order of the calls. The returned handle is what a later call
    // passes as parent to nest below this node.
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<LPWSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

inline void Fill(HWND dialog)
{
    // Order matters in places below: columns come before rows, a parent node before its children,
    // and a range before the position held against it.
    SetDlgItemTextW(dialog, kName, L"Bracket");
    SetDlgItemTextW(dialog, kPassword, L"secret");
    SetDlgItemTextW(dialog, kNotes, L"First line\r\nSecond line");
    CheckDlgButton(dialog, kCheck, BST_CHECKED);
    CheckDlgButton(dialog, kFirst, BST_CHECKED);
    SendDlgItemMessageW(dialog, kSpin, UDM_SETRANGE32, 0, 99);
    SendDlgItemMessageW(dialog, kSpin, UDM_SETPOS32, 0, 12);
    for (const wchar_t* unit : {L"mm", L"cm", L"inch"})
        SendDlgItemMessageW(dialog, kUnit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
    SendDlgItemMessageW(dialog, kUnit, CB_SETCURSEL, 0, 0);
    for (const wchar_t* material : {L"Nylon", L"Resin", L"Steel"})
        SendDlgItemMessageW(dialog, kMaterial, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(material));
    SetDlgItemTextW(dialog, kMaterial, L"Nylon");
    for (const wchar_t* colour : {L"Red", L"Green", L"Blue", L"Grey"})
        SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
    // Index 1 is the row whose highlight the face test reads back from the screen.
    SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 1, 0);
    HWND parts = GetDlgItem(dialog, kParts);
    AddColumn(parts, 0, L"Part", 110);
    AddColumn(parts, 1, L"Size", 70);
    AddRow(parts, 0, L"Housing", L"120 mm");
    AddRow(parts, 1, L"Lid", L"80 mm");
    AddRow(parts, 2, L"Clip", L"12 mm");
    HWND tree = GetDlgItem(dialog, kTree);
    HTREEITEM platform = AddNode(tree, TVI_ROOT, L"Platform");
    AddNode(tree, platform, L"Housing");
    AddNode(tree, platform, L"Lid");
    AddNode(tree, TVI_ROOT, L"Spares");
    // Expanding comes after the children are added, because a node without children has nothing to
    // open.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(platform));
    HWND tabs = GetDlgItem(dialog, kTabs);
    for (const wchar_t* tab : {L"General", L"Build", L"Support"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(tab);
        // The current number of tabs is used as the index, so the tabs are appended at 0, 1 and 2.
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)),
                     reinterpret_cast<LPARAM>(&item));
    }
    // With the default range of 0 to 100 the bar is 40 percent full, so a point at one fifth of
    // its width is filled and one at four fifths is not.
    SendDlgItemMessageW(dialog, kProgress, PBM_SETPOS, 40, 0);
    SendDlgItemMessageW(dialog, kSlider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendDlgItemMessageW(dialog, kSlider, TBM_SETPOS, TRUE, 3);
    // Minimum 0, maximum 99, page 20, position 30. The highest position a page of 20 allows is 99
    // - 20 + 1 = 80, so 30 is kept as given.
    SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 30, 0};
    SendDlgItemMessageW(dialog, kBar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&bar));
}

inline INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        Fill(dialog);
        // TRUE lets the dialog manager give the focus to the first tab stop, on which the focus
        // test relies.
        return TRUE;
    case WM_COMMAND:
        // Logged before the dialog is ended, so the closing command is recorded too. Commands that
        // controls send while Fill runs land here as well.
        Log().push_back(Heard{message, LOWORD(wParam), HIWORD(wParam)});
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // These two codes come with painting, so their number depends on how often a control is
        // redrawn; leaving them out keeps the log comparable.
        if (header->code != static_cast<UINT>(NM_CUSTOMDRAW) && header->code != static_cast<UINT>(LVN_GETDISPINFOW))
            Log().push_back(Heard{message, static_cast<int>(header->idFrom), static_cast<int>(header->code)});
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// A modeless gallery, shown; null when the template is missing.
inline HWND Open(HWND owner = nullptr)
{
    Log().clear();
    // The null module name means the running program, so the template has to be among its own
    // resources.
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDialog), owner, &Procedure, 0);
    if (dialog)
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

// Pixels of a 32-bit top-down DIB section as 0x00RRGGBB, top row first.
inline hvn::gdiplus::DecodedImage Pixels(HBITMAP bitmap)
{
    hvn::gdiplus::DecodedImage image;
    BITMAP bm{};
    // A null handle, or a bitmap whose bits are not in memory, gives an image without pixels.
    if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm) || !bm.bmBits)
        return image;
    image.width = static_cast<uint32_t>(bm.bmWidth);
    image.height = static_cast<uint32_t>(bm.bmHeight);
    image.pixels.resize(size_t(image.width) * image.height);
    const auto* bytes = static_cast<const uint8_t*>(bm.bmBits);
    // Rows of 32-bit pixels have no padding, so one index runs over the whole picture. The bytes
    // lie as blue, green, red, and the top byte is set to 0xFF whatever the fourth one held: 10 20
    // 30 becomes 0xFF302010.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = 0xFF000000u | uint32_t(bytes[i * 4 + 2]) << 16 | uint32_t(bytes[i * 4 + 1]) << 8 |
                          uint32_t(bytes[i * 4]);
    return image;
}

inline hvn::gdiplus::DecodedImage ReadPicture(const char* path)
{
    hvn::gdiplus::DecodedImage image;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return image;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    // Reads until nothing more comes, so the size need not be known; the last chunk may be shorter
    // and only its n bytes are added.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    hvn::gdiplus::DecodePng(bytes.data(), bytes.size(), image);
    return image;
}

// The share of pixels (of 1) whose channels differ from the reference's by more than
// `tolerance`; 1 when the sizes differ.
inline double Difference(const hvn::gdiplus::DecodedImage& a, const hvn::gdiplus::DecodedImage& b, int tolerance)
{
    // The check for no pixels also keeps the division at the end from dividing by zero.
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 1.0;
    size_t off = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int x = int((a.pixels[i] >> shift) & 0xFF), y = int((b.pixels[i] >> shift) & 0xFF);
            // The difference must exceed the tolerance: with 48, channels of 100 and 148 still
            // agree and 100 and 149 do not. The break counts a pixel once even when several
            // channels are off; alpha is not compared.
            if (std::abs(x - y) > tolerance) {
                ++off;
                break;
            }
        }
    return double(off) / double(a.pixels.size());
}

} // namespace gallery
