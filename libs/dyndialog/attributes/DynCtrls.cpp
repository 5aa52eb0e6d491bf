/*
 * Builds the controls of an attribute dialog as child windows of a grid window. A derived
 * control's constructor creates its windows through Make, which lists them in m_windows for Show
 * and Enable, and Place then assigns them to grid cells. Input travels the other way: a child
 * window tells the control set as its notification pointer, and CDynCtrl passes the call to
 * m_owner with the control's own handle. Constructors report no failure, so a control may lack
 * some of its windows, and Cell passes over those. Each Place override calls CDynCtrl::Place
 * first, because Inner and Cell work on the row stored there.
 */
#include "dyndialog/attributes/DynCtrls.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/shell/ShellNamespace.h"

namespace {

// Pixels that Inner takes off each side of a cell, so neighbouring windows do not touch.
constexpr int kMargin = 2;

EGridPosition LeftTop()
{
    return GP_LEFT | GP_TOP;
}

} // namespace

// ---- CDynCtrl -------------------------------------------------------------------------------

CDynCtrl::CDynCtrl(CWndGrid* parent, uint32_t handle, unsigned& nextId)
    : m_parent(parent), m_handle(handle), m_nextId(nextId)
{
}

CDynCtrl::~CDynCtrl() = default;

// Creates one child window in the parent's font. Its first size is 20 pixels plus the width of
// sizeText by 20 high, so a text 45 pixels wide gives 65 by 20; PlaceAsMade keeps that size, while
// the other placements replace it. A null text counts as empty, and a null or empty sizeText
// leaves the width at 20.
bool CDynCtrl::Make(CWnd& window, LPCWSTR cls, LPCWSTR text, DWORD style, LPCWSTR sizeText, int id, bool useId)
{
    // Without a live parent window there is no font to ask for and nothing to attach a child to,
    // so the control stays without windows.
    if (!m_parent || !m_parent->GetSafeHwnd())
        return false;
    HFONT font = reinterpret_cast<HFONT>(m_parent->SendMessage(WM_GETFONT));
    SIZE extent{0, 0};
    if (sizeText && *sizeText) {
        HDC dc = ::GetDC(m_parent->GetSafeHwnd());
        // The text has to be measured in the font the window will use. The previous font goes back
        // in before the device context is released, since a font still selected there could not be
        // deleted by its owner.
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        ::GetTextExtentPoint32W(dc, sizeText, static_cast<int>(std::wcslen(sizeText)), &extent);
        if (old)
            ::SelectObject(dc, old);
        ::ReleaseDC(m_parent->GetSafeHwnd(), dc);
    }
    // A running number is used up even when the creation below fails, so numbers may have gaps but
    // do not repeat because of a failure.
    const UINT identifier = useId ? static_cast<UINT>(id) : m_nextId++;
    if (!window.CreateEx(0, cls, text ? text : L"", WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 20 + extent.cx, 20),
                         m_parent, identifier))
        return false;
    window.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Only windows that exist are listed. The list holds plain pointers and owns nothing, so a
    // window destroyed before its control must first be taken out with Forget.
    m_windows.push_back(&window);
    return true;
}

// Makes the optional label, which becomes the window SetLabel writes to. With no text, or when the
// creation fails, m_label stays null, and the Place functions take that as having no label to
// position.
void CDynCtrl::MakeLabel(LPCWSTR label, DWORD style)
{
    if (!label || !*label)
        return;
    m_label = std::make_unique<CStatic>();
    if (Make(*m_label, WC_STATICW, label, style, label))
        m_textWindow = m_label.get();
    else
        m_label.reset();
}

// Drops all plain pointers to a window that is about to be destroyed; call it before the
// destruction, or Show, Enable and SetLabel would reach a dead object. After the text window is
// forgotten, SetLabel does nothing.
void CDynCtrl::Forget(CWnd& window)
{
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), &window), m_windows.end());
    if (m_textWindow == &window)
        m_textWindow = nullptr;
}

// The area of the cells first to last in the control's row, less the margin on every side: cells
// 100 by 24 together give 96 by 20. A cell narrower than 4 pixels gives a negative width, which
// Cell raises to 0.
CRect CDynCtrl::Inner(long first, long last) const
{
    CRect r = m_parent->_GetGrid().GetCellRect(first, m_row, last, m_row);
    r.DeflateRect(kMargin, kMargin);
    return r;
}

// Enters the window in the grid under its handle and gives it a size at once. Row, column, flags
// and margins stay in the grid's cell, while width and height are only applied to the window
// itself.
void CDynCtrl::Cell(CWnd& window, long column, EGridPosition flags, int width, int height, int margin)
{
    if (!window.GetSafeHwnd())
        return;
    CGridCell& cell = m_parent->_GetGrid().SetCell(window.GetSafeHwnd());
    cell.m_row = m_row;
    cell.m_column = column;
    cell.m_position = flags;
    cell.m_margins = CRect(margin, margin, margin, margin);
    // The move goes to the top left of the first cell whatever the flags say, also for centred and
    // right-aligned windows; the flags are only stored for the grid. FALSE asks for no repaint.
    const CRect first = m_parent->_GetGrid().GetCellRect(column, m_row, column, m_row);
    window.MoveWindow(first.left + margin, first.top + margin, std::max(0, width), std::max(0, height), FALSE);
}

bool CDynCtrl::Place(long column, long row, long span)
{
    m_column = column;
    m_row = row;
    m_span = span;
    return true;
}

void CDynCtrl::Show(bool show)
{
    // Goes through the grid instead of calling ShowWindow, so the grid knows which of its cell
    // windows are hidden.
    for (CWnd* w : m_windows)
        m_parent->_GetGrid().ShowCellWindow(w->GetSafeHwnd(), show);
}

void CDynCtrl::Enable(bool enable)
{
    for (CWnd* w : m_windows)
        w->EnableWindow(enable);
}

void CDynCtrl::SetLabel(const CString& label)
{
    if (m_textWindow)
        m_textWindow->SetWindowText(label);
}

// Writes one forwarding function per notification. The incoming handle has no name because it is
// ignored: m_handle is passed in its place. Without an owner the call is dropped. Params and Args
// are bracketed lists since the handle is not the first argument of every notification.
#define HVN_FORWARD(Name, Params, Args)                                                                                \
    void CDynCtrl::Name Params                                                                                         \
    {                                                                                                                  \
        if (m_owner)                                                                                                   \
            m_owner->Name Args;                                                                                        \
    }
HVN_FORWARD(OnDynCheck, (uint32_t, bool s), (m_handle, s))
HVN_FORWARD(OnDyn3State, (uint32_t, int s), (m_handle, s))
HVN_FORWARD(OnDynNumber, (uint32_t, float v, int c), (m_handle, v, c))
HVN_FORWARD(OnDynButton, (uint32_t, int i), (m_handle, i))
HVN_FORWARD(OnDynStringChange, (uint32_t, const CString& t), (m_handle, t))
HVN_FORWARD(OnDynStringCommit, (uint32_t, const CString& t), (m_handle, t))
HVN_FORWARD(OnDynFileName, (uint32_t, const CString& t), (m_handle, t))
HVN_FORWARD(OnDynPathName, (uint32_t, const CString& t), (m_handle, t))
HVN_FORWARD(OnDynColor, (uint32_t, const MColor& c), (m_handle, c))
HVN_FORWARD(OnDynMaterial, (uint32_t, const MMaterial& m), (m_handle, m))
HVN_FORWARD(OnDynComboEditChange, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboCloseUp, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboDblClk, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboDropDown, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboEditUpdate, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboKillFocus, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboSelChange, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboSelEndCancel, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboSelEndOk, (uint32_t), (m_handle))
HVN_FORWARD(OnDynComboSetFocus, (uint32_t), (m_handle))
HVN_FORWARD(OnDynListSelChange, (uint32_t), (m_handle))
HVN_FORWARD(OnDynListDblClk, (uint32_t), (m_handle))
HVN_FORWARD(OnDynListKillFocus, (uint32_t), (m_handle))
HVN_FORWARD(OnDynListSelCancel, (uint32_t), (m_handle))
HVN_FORWARD(OnDynListSetFocus, (uint32_t), (m_handle))
HVN_FORWARD(OnDynListDeleteItem, (DELETEITEMSTRUCT * item, uint32_t), (item, m_handle))
HVN_FORWARD(OnDynListItemColors, (COLORREF * c, uint32_t, int item, ULONG_PTR data), (c, m_handle, item, data))
#undef HVN_FORWARD

int CDynCtrl::OnDynListCompareItem(COMPAREITEMSTRUCT* item, uint32_t)
{
    // The notifications with a result are written out by hand, as they need an answer when there
    // is no owner. Here that is 0, which stands for equal in a WM_COMPAREITEM comparison.
    return m_owner ? m_owner->OnDynListCompareItem(item, m_handle) : 0;
}

bool CDynCtrl::OnDynListDeleteKey(uint32_t)
{
    // False without an owner, the same answer as an owner that declines; the two context menu
    // functions below do likewise.
    return m_owner && m_owner->OnDynListDeleteKey(m_handle);
}

bool CDynCtrl::OnDynListContextMenu(uint32_t, UINT flags, MenuItems& items)
{
    return m_owner && m_owner->OnDynListContextMenu(m_handle, flags, items);
}

bool CDynCtrl::OnDynListContextCommand(uint32_t, UINT flags, int command, const std::wstring& text)
{
    return m_owner && m_owner->OnDynListContextCommand(m_handle, flags, command, text);
}

// ---- the members ----------------------------------------------------------------------------

CDynCtrlStatic::CDynCtrlStatic(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label)
    : CDynCtrl(parent, handle, nextId)
{
    // Made without MakeLabel, so an empty or null label still gets a window and SetLabel can fill
    // it later. The label is right-aligned, towards the column that follows.
    m_label = std::make_unique<CStatic>();
    if (Make(*m_label, WC_STATICW, label, SS_RIGHT | SS_CENTERIMAGE, label))
        m_textWindow = m_label.get();
}

bool CDynCtrlStatic::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    if (m_label) {
        const CRect r = Inner(column, column);
        Cell(*m_label, column, LeftTop(), r.Width(), r.Height());
    }
    return true;
}

// Shared set-up for buttons that start checked; the style decides which kind of button it is. The
// check is set before the notification pointer, so the starting state is not told to anybody.
void CDynCtrl::MakeChecked(CButton& button, CDynNotifyTarget& target, DWORD style, LPCWSTR label)
{
    if (Make(button, WC_BUTTONW, label, style | WS_TABSTOP, label)) {
        button.SetCheck(BST_CHECKED);
        target.SetNotify(this);
        m_textWindow = &button;
    }
}

void CDynCtrl::PlaceAsMade(CWnd& window, long column)
{
    // The rectangle is in screen coordinates, which does not matter here because only its width
    // and height are used.
    CRect now;
    window.GetWindowRect(&now);
    Cell(window, column, LeftTop(), now.Width(), now.Height());
}

CDynCtrlButton::CDynCtrlButton(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label)
    : CDynCtrl(parent, handle, nextId)
{
    if (Make(m_button, WC_BUTTONW, label, BS_PUSHBUTTON | WS_TABSTOP, label)) {
        m_button.SetNotify(this);
        m_textWindow = &m_button;
    }
}

bool CDynCtrlButton::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    // The span counts the button's own column: column 1 with span 3 covers columns 1 to 3.
    const CRect r = Inner(column, column + span - 1);
    Cell(m_button, column, LeftTop(), r.Width(), r.Height());
    return true;
}

CDynCtrlRadio::CDynCtrlRadio(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, long index)
    : CDynCtrl(parent, handle, nextId), m_button(index)
{
    // WS_GROUP on the first button opens a new group, and the later ones join it by coming without
    // that style. Windows clears the other automatic radio buttons of a group on a click, so index
    // 0 must be created first and the rest right after it. Only the first starts checked and as a
    // tab stop.
    const DWORD first = index == 0 ? WS_GROUP | WS_TABSTOP : 0;
    if (Make(m_button, WC_BUTTONW, label, BS_AUTORADIOBUTTON | first, label)) {
        if (index == 0)
            m_button.SetCheck(BST_CHECKED);
        m_button.SetNotify(this);
        m_textWindow = &m_button;
    }
}

bool CDynCtrlRadio::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    const CGridCtrl& grid = m_parent->_GetGrid();
    // The button takes the full row height and column widths with no margin. A row outside the
    // grid gives height 0 instead of reading past the row list.
    const long height = row >= 0 && static_cast<size_t>(row) < grid.m_rows.size() ? grid.m_rows[size_t(row)].m_size : 0;
    Cell(m_button, column, LeftTop(), grid.SumColumnWidths(column, column + span - 1), height, 0);
    return true;
}

namespace {

// A swatch centred in cell c, half its inner width (rounded up) wide; the label after it.
void PlaceSwatch(CWnd& swatch, CStatic* label, long column, long /*span*/, const CRect& cell, const CRect& rest,
                 const std::function<void(CWnd&, long, EGridPosition, int, int)>& cellOf)
{
    // An inner width of 25 gives a swatch 13 wide. The label starts one column further on and
    // fills the rest of the span. The callback is there because this free function has no control
    // of its own on which to call Cell.
    cellOf(swatch, column, GP_HCENTER | GP_VCENTER, (cell.Width() + 1) / 2, cell.Height());
    if (label)
        cellOf(*label, column + 1, GP_LEFT | GP_TOP, rest.Width(), rest.Height());
}

} // namespace

CDynCtrlColor::CDynCtrlColor(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label)
    : CDynCtrl(parent, handle, nextId)
{
    // The swatch has no caption, as it draws itself; the label text is passed only to measure the
    // first width.
    if (Make(m_button, WC_BUTTONW, L"", BS_OWNERDRAW | WS_TABSTOP, label))
        m_button.SetNotify(this);
    MakeLabel(label, SS_CENTERIMAGE);
}

bool CDynCtrlColor::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    PlaceSwatch(m_button, m_label.get(), column, span, Inner(column, column), Inner(column + 1, column + span - 1),
                [this](CWnd& w, long c, EGridPosition f, int x, int y) { Cell(w, c, f, x, y); });
    return true;
}

CDynCtrlMaterial::CDynCtrlMaterial(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label)
    : CDynCtrl(parent, handle, nextId)
{
    // The material gets its defaults before the window exists, so the first drawing of the swatch
    // already has a defined colour.
    m_button.GetMaterial().SetDefaults();
    if (Make(m_button, WC_BUTTONW, L"", BS_OWNERDRAW | WS_TABSTOP, label))
        m_button.SetNotify(this);
    MakeLabel(label, SS_CENTERIMAGE);
}

bool CDynCtrlMaterial::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    PlaceSwatch(m_button, m_label.get(), column, span, Inner(column, column), Inner(column + 1, column + span - 1),
                [this](CWnd& w, long c, EGridPosition f, int x, int y) { Cell(w, c, f, x, y); });
    return true;
}

CDynCtrlString::CDynCtrlString(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label)
    : CDynCtrl(parent, handle, nextId)
{
    m_label = std::make_unique<CStatic>();
    if (Make(*m_label, WC_STATICW, label, SS_RIGHT | SS_CENTERIMAGE, label))
        m_textWindow = m_label.get();
    if (Make(m_edit, WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, label))
        m_edit.SetNotify(this);
}

bool CDynCtrlString::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    // Here the span counts the edit field's columns without the label: column 0 with span 2 puts
    // the label in column 0 and the field in columns 1 and 2. The field starts at column + 1
    // whether or not there is a label.
    const CRect label = Inner(column, column), edit = Inner(column + 1, column + span);
    if (m_label)
        Cell(*m_label, column, LeftTop(), label.Width(), label.Height());
    Cell(m_edit, column + 1, LeftTop(), edit.Width(), edit.Height());
    return true;
}

CDynCtrlFileName::CDynCtrlFileName(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, bool open,
                                   bool pathMode)
    : CDynCtrl(parent, handle, nextId), m_hasLabel(label && *label), m_open(open), m_pathMode(pathMode)
{
    MakeLabel(label);
    // The path field has the fixed identifier -1 and takes none from the running counter; it gets
    // no notification pointer, since only the browse button is told about.
    Make(m_path, WC_STATICW, L"", SS_PATHELLIPSIS | SS_SUNKEN | SS_CENTERIMAGE | SS_CENTER, label, -1, true);
    if (Make(m_browse, WC_BUTTONW, L"...", BS_PUSHBUTTON | WS_TABSTOP, label))
        m_browse.SetNotify(this);
}

bool CDynCtrlFileName::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    // Goes by the label text and not by m_label, so the label's column stays free even if its
    // window could not be created. Without a label text the path moves into that column.
    const long p = m_hasLabel ? column + 1 : column;
    if (m_label) {
        const CRect r = Inner(column, column);
        Cell(*m_label, column, LeftTop(), r.Width(), r.Height());
    }
    const CRect path = Inner(p, p + span - 1);
    // The path gives up 32 pixels to the 30 pixel browse button and a gap of 2: an inner width of
    // 96 leaves 64. The button sits at the right edge of the last column of the span.
    Cell(m_path, p, LeftTop(), path.Width() - 32, path.Height());
    Cell(m_browse, p + span - 1, GP_RIGHT | GP_TOP, 30, path.Height());
    return true;
}

// Creates the dialog options on the first call and hands them out for the host to fill in. From
// then on BrowseFile uses them instead of its own dialog, even if nothing was filled in, so the
// host has to supply the file buffer and its size.
OPENFILENAMEW& CDynCtrlFileName::Options()
{
    if (!m_options) {
        m_options = std::make_unique<OPENFILENAMEW>();
        std::memset(m_options.get(), 0, sizeof(OPENFILENAMEW));
        m_options->lStructSize = 88;
    }
    return *m_options;
}

// Takes the click of the browse button here, so the owner hears no button notification from this
// control, only the file or folder name that results.
void CDynCtrlFileName::OnDynButton(uint32_t, int)
{
    if (m_pathMode)
        BrowseFolder();
    else
        BrowseFile();
}

void CDynCtrlFileName::BrowseFolder()
{
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->GetMainWnd() : nullptr;
    BROWSEINFOW info{};
    info.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
    info.lpszTitle = L"Specify Directory";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    // The dialog is owned by the main window and would disable only that one. The window holding
    // this control may be another, so it is disabled by hand for the duration and enabled again
    // before any return, also after a cancel.
    CWnd* top = m_browse.GetSafeHwnd() ? m_browse.GetTopLevelParent() : nullptr;
    if (top)
        top->EnableWindow(FALSE);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (top)
        top->EnableWindow(TRUE);
    if (!chosen)
        return;
    IMalloc* allocator = nullptr;
    // The caller must free the item list the dialog returns. If the shell allocator is not to be
    // had, the list is freed through COM and nothing is told.
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) {
        CoTaskMemFree(chosen);
        return;
    }
    wchar_t path[MAX_PATH] = {};
    // The list is freed as soon as the path is copied out, so the return for a folder without a
    // file system path leaks nothing.
    const bool hasPath = SHGetPathFromIDListW(chosen, path) != FALSE;
    allocator->Free(chosen);
    if (!hasPath)
        return;
    m_path.SetWindowText(path);
    // The qualified call goes straight to the base class forwarder, which replaces the 0 with the
    // control's handle. A cancelled dialog does not get this far, so the old path stays and the
    // owner hears nothing.
    CDynCtrl::OnDynPathName(0, CString(path));
}

void CDynCtrlFileName::BrowseFile()
{
    CString shown;
    m_path.GetWindowText(shown);
    // Starts from the path on show, so a cancelled dialog tells the owner that same path again;
    // unlike BrowseFolder, this function notifies in every case.
    CString result = shown;
    if (m_options) {
        OPENFILENAMEW& o = *m_options;
        const BOOL ok = m_open ? GetOpenFileNameW(&o) : GetSaveFileNameW(&o);
        if (ok && o.lpstrFile) {
            // The buffer is the host's: read no further than it says it holds.
            const size_t n = o.nMaxFile ? wcsnlen(o.lpstrFile, o.nMaxFile) : 0;
            result = CString(std::wstring(o.lpstrFile, n).c_str());
            m_path.SetWindowText(result);
        }
    } else {
        CFileDialog dialog(TRUE, nullptr, shown, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr);
        if (dialog.DoModal() == IDOK) {
            result = dialog.GetPathName();
            m_path.SetWindowText(result);
        }
    }
    CDynCtrl::OnDynFileName(0, result);
}

CDynCtrlComboBox::CDynCtrlComboBox(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label)
    : CDynCtrl(parent, handle, nextId)
{
    MakeLabel(label);
    if (Make(m_combo, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP, label))
        m_combo.SetNotify(this);
}

bool CDynCtrlComboBox::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    // One column cannot hold both parts, so the combo box wins and the label is destroyed for
    // good; a later Place with a wider span does not bring it back. Forget has to come before the
    // reset, while the pointer is still valid.
    if (m_label && span < 2) {
        Forget(*m_label);
        m_label.reset();
    }
    const long p = m_label ? column + 1 : column;
    if (m_label) {
        const CRect r = Inner(column, column);
        Cell(*m_label, column, LeftTop(), r.Width(), r.Height());
    }
    const CRect r = Inner(p, column + span - 1);
    // The height of a combo box window includes its dropped list, so 400 pixels are added for the
    // list: an inner height of 20 gives 420. The closed field gets its height from the next
    // message, where item -1 means the selection field, here 14.
    Cell(m_combo, p, LeftTop(), r.Width(), r.Height() + 400);
    m_combo.SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(0, r.Height() - 6));
    return true;
}

CDynCtrlListBox::CDynCtrlListBox(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, DWORD styles)
    : CDynCtrl(parent, handle, nextId)
{
    MakeLabel(label);
    // The caller's styles are added to the fixed ones, so it can choose sorting, selection or
    // owner drawing, but it cannot take away the scroll bars or the border.
    if (Make(m_list, WC_LISTBOXW, L"", WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | styles, label))
        m_list.SetNotify(this);
}

bool CDynCtrlListBox::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    if (m_label && span < 2) {
        Forget(*m_label);
        m_label.reset();
    }
    const long p = m_label ? column + 1 : column;
    if (m_label) {
        const CRect r = Inner(column, column);
        Cell(*m_label, column, LeftTop(), r.Width(), r.Height());
    }
    // Takes the whole cell area instead of Inner, and margin 0, so the list fills its cells to the
    // edge. Label and span follow the same rule as in the combo box.
    const CRect r = m_parent->_GetGrid().GetCellRect(p, row, column + span - 1, row);
    Cell(m_list, p, LeftTop(), r.Width(), r.Height(), 0);
    return true;
}

template <class T>
CDynCtrlNumber<T>::CDynCtrlNumber(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, bool ranged)
    : CDynCtrl(parent, handle, nextId)
{
    MakeLabel(label);
    if (Make(m_edit, WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, label))
        m_edit.SetNotify(this);
    if (ranged) {
        m_slider = std::make_unique<CDynSliderNumber<T>>();
        // Field and slider point at each other, and the links are made only once the slider's
        // window exists. The range 0 to 1000 is the one SliderPosition works in, and a page step
        // of 50 is a twentieth of it. The slider has no notification pointer: its value reaches
        // the owner through the edit field. If the creation fails, the control goes on as a plain
        // number field.
        if (Make(*m_slider, TRACKBAR_CLASSW, L"", TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, label)) {
            m_slider->SetRange(0, 1000);
            m_slider->SetPageSize(50);
            m_slider->m_edit = &m_edit;
            m_edit.m_slider = m_slider.get();
        } else {
            m_slider.reset();
        }
    }
}

template <class T> CDynCtrlNumber<T>::~CDynCtrlNumber()
{
    // Cuts the field's plain pointer before the members are destroyed, so the field cannot reach a
    // slider that is already gone.
    m_edit.m_slider = nullptr;
}

template <class T> bool CDynCtrlNumber<T>::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    if (m_label) {
        const CRect r = Inner(column, column);
        Cell(*m_label, column, LeftTop(), r.Width(), r.Height());
    }
    const CRect edit = Inner(column + 1, column + 1);
    Cell(m_edit, column + 1, LeftTop(), edit.Width(), edit.Height());
    if (m_slider) {
        const CRect r = Inner(column + 2, column + 2);
        Cell(*m_slider, column + 2, LeftTop(), m_parent->_GetGrid().SumColumnWidths(column + 1, column + span - 2),
             r.Height());
    }
    return true;
}

// The member functions are defined in this source file, so other sources can link only the types
// instantiated here; a further number type needs its own line.
template class CDynCtrlNumber<float>;
template class CDynCtrlNumber<int32_t>;
template class CDynCtrlNumber<uint32_t>;

CDynCtrlNumberDim::CDynCtrlNumberDim(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label, int count)
    : CDynCtrl(parent, handle, nextId)
{
    MakeLabel(label);
    for (int i = 0; i < count; ++i) {
        // Each field is allocated on its own because m_windows keeps its address, which must not
        // change when the vector grows.
        auto edit = std::make_unique<CDynEditNumber<float>>();
        if (Make(*edit, WC_EDITW, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, label)) {
            edit->SetNotify(this);
            // The component number goes out with the value in OnDynNumber, so the owner can tell
            // the fields apart.
            edit->m_component = i;
        }
        // A field is added even when its window failed, which keeps its index equal to its
        // component and to its column offset in Place.
        m_edits.push_back(std::move(edit));
    }
}

bool CDynCtrlNumberDim::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    if (m_label) {
        const CRect r = Inner(column, column);
        Cell(*m_label, column, LeftTop(), r.Width(), r.Height());
    }
    for (size_t i = 0; i < m_edits.size(); ++i) {
        // One column per component after the label's: column 0 with three components uses columns
        // 1, 2 and 3. The span has no influence on this.
        const long c = column + 1 + static_cast<long>(i);
        const CRect r = Inner(c, c);
        Cell(*m_edits[i], c, LeftTop(), r.Width(), r.Height());
    }
    return true;
}

CDynCtrlTopic::CDynCtrlTopic(CWndGrid* parent, uint32_t handle, unsigned& nextId, LPCWSTR label)
    : CDynCtrl(parent, handle, nextId)
{
    if (Make(m_button, WC_BUTTONW, label, BS_OWNERDRAW, label)) {
        m_button.SetNotify(this);
        m_textWindow = &m_button;
    }
}

CDynCtrlTopic::~CDynCtrlTopic()
{
    // The topic owns the controls in its list, so they must come from new and be deleted nowhere
    // else.
    for (CDynCtrl* c : m_controls)
        delete c;
}

bool CDynCtrlTopic::Place(long column, long row, long span)
{
    CDynCtrl::Place(column, row, span);
    // A header runs to the last column of the grid and ignores the span: in a grid of 6 columns it
    // ends at column 5.
    const long last = static_cast<long>(m_parent->_GetGrid().m_columns.size()) - 1;
    const CRect r = Inner(column, last);
    Cell(m_button, column, LeftTop(), r.Width(), r.Height());
    return true;
}

// Folds or unfolds from code: the state is kept here and in the header button, and the members
// follow. It neither tells the owner nor updates the scroll ranges, which the caller must see to.
void CDynCtrlTopic::SetExpanded(bool expanded)
{
    m_expanded = expanded;
    m_button.SetExpanded(expanded);
    for (CDynCtrl* c : m_controls)
        c->Show(expanded);
}

void CDynCtrlTopic::Show(bool show)
{
    // Showing a topic also unfolds it, and hiding it folds it. As Show is virtual, a topic inside
    // another topic passes this on to its own members.
    SetExpanded(show);
    CGridCtrl& grid = m_parent->_GetGrid();
    // The row is checked because it may lie outside the grid. The row itself is hidden along with
    // the header, so that it takes part in the grid's visibility and not just the window.
    if (m_row >= 0 && static_cast<size_t>(m_row) < grid.m_rows.size())
        grid.m_rows[size_t(m_row)].m_visible = show;
    m_button.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDynCtrlTopic::Enable(bool enable)
{
    m_button.EnableWindow(enable);
    for (CDynCtrl* c : m_controls)
        c->Enable(enable);
}

// Runs when the user clicks the header, with the new state.
void CDynCtrlTopic::OnDynCheck(uint32_t, bool expanded)
{
    m_expanded = expanded;
    for (CDynCtrl* c : m_controls)
        c->Show(expanded);
    // Must follow the loop, as the scroll ranges depend on what is visible now. The owner is told
    // last, when the grid already has its new state.
    m_parent->_UpdateScrollRanges();
    CDynCtrl::OnDynCheck(0, expanded);
}
