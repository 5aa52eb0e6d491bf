/*
 * Shows a column of dialogs, each under a title bar with pin, help and close buttons, beside a
 * strip of side buttons that open and close them. A side button flips itself and sends its index
 * to the container, which makes room by closing unpinned dialogs, lays out the open ones and
 * repaints. An entry's position in m_entries is its identity: the button's control id,
 * m_open_order and m_pressed_entry all hold it. Opening and closing only change flags;
 * _RECALC_DIALOG_LAYOUT moves the windows and sets the rectangles that painting and mouse handling
 * use. SET_RESOURCE_IDS comes before the windows are created, since a side button loads its
 * pictures in Create.
 */
#include "guicontrols/input/MCtrlDlgContainer.h"

#include <algorithm>
#include <string>

#include "guicontrols/frame/LibraryVersion.h"
#include "guicontrols/frame/WindowClasses.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/window/Input.h"

namespace {

constexpr wchar_t kContainerClass[] = L"MCtrlDlgContainer";
constexpr wchar_t kButtonClass[] = L"MCtrlDlgContainerButton";
// Width of the strip of side buttons; the dialog area starts to the right of it.
constexpr int kSideStrip = 18;
// The container's message map writes this value out as WM_USER + 1, so both must change together.
constexpr UINT kButtonClicked = WM_USER + 1;
constexpr UINT kClassStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;

// A bitmap of the resource chain with its greys and white in the current system colours
// (and, for the side button, pure red in the caption colour); null when it is missing.
HBITMAP LoadMapped(UINT id, bool mapRed)
{
    // Id 0 means no picture. A bitmap that is returned belongs to the caller, who must delete it.
    if (id == 0)
        return nullptr;
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_BITMAP);
    if (!module)
        return nullptr;
    // Red stands last so that a count of 3 leaves it out of the mapping.
    COLORMAP map[] = {
        {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
        {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
        {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)},
        {RGB(255, 0, 0), GetSysColor(COLOR_ACTIVECAPTION)},
    };
    return CreateMappedBitmap(module, INT_PTR(id), 0, map, mapRed ? 4 : 3);
}

CSize BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    // A null bitmap gives a size of 0 by 0.
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
        return CSize(0, 0);
    return CSize(info.bmWidth, info.bmHeight);
}

// Copies a part of a bitmap into a context.
void CopyFromBitmap(HDC target, int x, int y, int width, int height, HBITMAP bitmap, int sourceX)
{
    if (!bitmap)
        return;
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(source, bitmap);
    BitBlt(target, x, y, width, height, source, sourceX, 0, SRCCOPY);
    // The bitmap must leave the context before the caller deletes it, as GDI does not delete a
    // bitmap that is still selected.
    SelectObject(source, previous);
    DeleteDC(source);
}

} // namespace

UINT MCtrlDlgContainer::mg_needle_image_id = 0;
UINT MCtrlDlgContainer::mg_help_image_id = 0;
UINT MCtrlDlgContainerButton::mg_button_image_id = 0;
UINT MCtrlDlgContainerButton::mg_cursor_id = 0;
// One font for all side buttons, made by the first one created and deleted with the last one
// counted in mg_num_static_inits.
CFont* MCtrlDlgContainerButton::mg_font = nullptr;
int MCtrlDlgContainerButton::mg_num_static_inits = 0;

// ---------------------------------------------------------------- entry

MCtrlDlgContainerEntry::MCtrlDlgContainerEntry() = default;

MCtrlDlgContainerEntry::~MCtrlDlgContainerEntry()
{
    // The entry owns its button but not the dialog object: of the dialog only the window is
    // destroyed.
    if (m_button) {
        m_button->DestroyWindow();
        delete m_button;
        m_button = nullptr;
    }
    DESTROY();
}

bool MCtrlDlgContainerEntry::CREATE(CWnd* parent, int index)
{
    // A dialog that already has a window is refused, so calling this twice does not build it
    // again.
    if (!m_dialog || m_dialog->m_hWnd || !m_dialog->Create(m_resource_id, parent) || !m_dialog->m_hWnd)
        return false;
    if (!m_button)
        m_button = new MCtrlDlgContainerButton;
    // The index becomes the control id, which the button sends back with a click. The empty
    // rectangle lasts until _CALC_SIZES places the button.
    if (!m_button->m_hWnd && !m_button->Create(CRect(0, 0, 0, 0), parent, UINT(index), this))
        return false;
    // Shows the entry's state from the start; there is nothing to repaint yet.
    m_button->PUSH(m_visible, false);
    CString title;
    m_dialog->GetWindowText(title);
    // The side button shows the dialog's caption as its own window text.
    m_button->SetWindowText(title);
    return true;
}

void MCtrlDlgContainerEntry::DESTROY()
{
    if (m_dialog && m_dialog->m_hWnd && ::IsWindow(m_dialog->m_hWnd))
        m_dialog->DestroyWindow();
}

// ---------------------------------------------------------------- container

BEGIN_MESSAGE_MAP(MCtrlDlgContainer, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_USER + 1, OnButtonClicked)
END_MESSAGE_MAP()

MCtrlDlgContainer::MCtrlDlgContainer()
{
    // Registering here makes the class name known to a dialog template too, not only to Create.
    _REGISTER_WINDOW_CLASS();
}

MCtrlDlgContainer::~MCtrlDlgContainer()
{
    // The original bitmap goes back into the context first, so that the picture bitmap is free to
    // be deleted.
    if (m_picture_dc.m_hDC) {
        if (m_previous_bitmap)
            m_picture_dc.SelectObject(m_previous_bitmap);
        m_picture_dc.DeleteDC();
    }
    m_picture_bitmap.DeleteObject();
    if (m_tips.m_hWnd)
        m_tips.DestroyWindow();
    // The side buttons and dialogs are children: they go before the container's window.
    m_entries.clear();
    if (m_hWnd)
        DestroyWindow();
    // The entries only point to this list, so it goes after them.
    delete m_image_list;
}

bool MCtrlDlgContainer::_REGISTER_WINDOW_CLASS()
{
    return guiclasses::Register(kContainerClass, kClassStyle);
}

BOOL MCtrlDlgContainer::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    if (!_REGISTER_WINDOW_CLASS())
        return FALSE;
    return CWnd::Create(kContainerClass, nullptr, style, rect, parent, id);
}

// The ids are static and count for every container, while the title button pictures are drawn for
// this one alone. A second call drops the old pictures and draws them again.
void MCtrlDlgContainer::SET_RESOURCE_IDS(UINT buttonBitmapId, UINT needleBitmapId, UINT cursorId, UINT helpBitmapId)
{
    MCtrlDlgContainerButton::mg_button_image_id = buttonBitmapId;
    mg_needle_image_id = needleBitmapId;
    MCtrlDlgContainerButton::mg_cursor_id = cursorId;
    mg_help_image_id = helpBitmapId;
    if (m_picture_dc.m_hDC) {
        if (m_previous_bitmap)
            m_picture_dc.SelectObject(m_previous_bitmap);
        m_picture_dc.DeleteDC();
        m_picture_bitmap.DeleteObject();
        m_previous_bitmap = nullptr;
    }
    if (!m_picture_dc.CreateCompatibleDC(nullptr))
        return;
    CClientDC screen(nullptr);
    // Six cells side by side, compatible with the screen: a new memory context holds a monochrome
    // bitmap and would give a monochrome one.
    m_picture_bitmap.CreateCompatibleBitmap(&screen, 6 * m_title_button_w, m_title_button_h);
    m_previous_bitmap = m_picture_dc.SelectObject(static_cast<HGDIOBJ>(m_picture_bitmap.m_hObject));
    _CREATE_TITLE_BUTTONS();
}

// Even cells have a raised frame and odd ones a pushed one. Cells 0 and 1 serve the pin, 2 and 3
// the close button, 4 and 5 the help button.
void MCtrlDlgContainer::_CREATE_TITLE_BUTTONS()
{
    const int w = m_title_button_w, h = m_title_button_h;
    for (int cell = 0; cell < 6; ++cell) {
        CRect r(cell * w, 0, (cell + 1) * w, h);
        DrawFrameControl(m_picture_dc.m_hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | ((cell & 1) ? DFCS_PUSHED : 0));
    }
    HDC dc = m_picture_dc.m_hDC;
    // The needle bitmap holds two pictures, each 12 pixels wide: the one at 0 for the raised cell
    // and the one at 12 for the pushed cell. A missing bitmap leaves the frames bare.
    if (HBITMAP needle = LoadMapped(mg_needle_image_id, false)) {
        CopyFromBitmap(dc, 1, 2, 12, 10, needle, 0);
        CopyFromBitmap(dc, w + 2, 2, 12, 11, needle, 12);
        DeleteObject(needle);
    }
    for (int pushed = 0; pushed < 2; ++pushed) {
        const int x = 2 * w + pushed, y = pushed;
        const int lines[4][4] = {{4, 3, 11, 10}, {5, 3, 12, 10}, {11, 3, 4, 10}, {10, 3, 3, 10}};
        for (const auto& l : lines) {
            MoveToEx(dc, x + l[0], y + l[1], nullptr);
            LineTo(dc, x + l[2], y + l[3]);
        }
    }
    // Help has a single picture; the pushed cell shows it one pixel further to the right.
    if (HBITMAP help = LoadMapped(mg_help_image_id, false)) {
        CopyFromBitmap(dc, 4 * w + 1, 2, 12, 10, help, 0);
        CopyFromBitmap(dc, 5 * w + 2, 2, 12, 11, help, 0);
        DeleteObject(help);
    }
}

bool MCtrlDlgContainer::SET_IMAGE_LIST(UINT bitmapId, int count)
{
    if (count <= 0)
        return false;
    HBITMAP bitmap = LoadMapped(bitmapId, false);
    if (!bitmap)
        return false;
    // The bitmap is a row of equal pictures: 80 pixels with a count of 5 gives pictures 16 wide. A
    // count above the bitmap's width would give width 0 and fails.
    const CSize size = BitmapSize(bitmap);
    delete m_image_list;
    m_image_list = new CImageList;
    bool ok = size.cx / count > 0 && m_image_list->Create(size.cx / count, size.cy, ILC_COLOR16 | ILC_MASK, count, 0);
    // LoadMapped has turned light grey into the button face colour, so the light grey parts of the
    // bitmap become transparent.
    if (ok)
        ok = ImageList_AddMasked(m_image_list->GetSafeHandle(), bitmap, GetSysColor(COLOR_BTNFACE)) >= 0;
    DeleteObject(bitmap);
    return ok;
}

void MCtrlDlgContainer::_ADD_BITMAP(MCtrlDlgContainerEntry& entry, UINT bitmapId)
{
    // -1 means no picture and stays if the bitmap cannot be loaded.
    entry.m_image_index = -1;
    if (bitmapId == 0)
        return;
    HBITMAP bitmap = LoadMapped(bitmapId, false);
    if (!bitmap)
        return;
    const CSize size = BitmapSize(bitmap);
    // Without a list, the first bitmap added sets the picture size for those that follow.
    if (!m_image_list) {
        m_image_list = new CImageList;
        m_image_list->Create(size.cx, size.cy, ILC_COLOR16 | ILC_MASK, 5, 1);
    }
    entry.m_image_index = ImageList_AddMasked(m_image_list->GetSafeHandle(), bitmap, GetSysColor(COLOR_BTNFACE));
    entry.m_image_list = m_image_list;
    DeleteObject(bitmap);
}

// Only records the dialog. Its windows are made in PreSubclassWindow, so a container that already
// has its window needs ADD_CREATE_DIALOG instead.
bool MCtrlDlgContainer::ADD_DIALOG(MDlgResize* dialog, UINT resourceId, UINT helpId, bool visible, int imageIndex)
{
    auto entry = std::make_unique<MCtrlDlgContainerEntry>();
    entry->m_dialog = dialog;
    entry->m_resource_id = resourceId;
    entry->m_help_id = helpId;
    entry->m_visible = visible;
    entry->m_image_index = imageIndex;
    // The entry keeps the list that is current now, so the list must be set before the dialog is
    // added for its picture to show.
    entry->m_image_list = m_image_list;
    m_entries.push_back(std::move(entry));
    return true;
}

bool MCtrlDlgContainer::ADD_CREATE_DIALOG(MDlgResize* dialog, UINT resourceId, UINT helpId, bool visible,
                                          int imageIndex)
{
    ADD_DIALOG(dialog, resourceId, helpId, visible, imageIndex);
    const int index = int(m_entries.size()) - 1;
    m_entries.back()->CREATE(this, index);
    AddTip(index);
    // A new entry makes every side button shorter, so all of them are placed again. The dialog
    // itself gets its place at the next layout.
    _CALC_SIZES();
    return true;
}

void MCtrlDlgContainer::AddTip(int index)
{
    MCtrlDlgContainerEntry& entry = *m_entries[size_t(index)];
    // Without a tip window or a side button there is nothing to attach a tip to, and the entry
    // goes without one.
    if (!m_tips.m_hWnd || !entry.m_button || !entry.m_button->m_hWnd)
        return;
    CString title;
    if (entry.m_dialog && entry.m_dialog->m_hWnd)
        entry.m_dialog->GetWindowText(title);
    m_tips.AddTool(entry.m_button, title);
}

void MCtrlDlgContainer::REMOVEALL()
{
    // The tips must let go of the buttons while these still have windows; clearing the entries
    // destroys them.
    if (m_tips.m_hWnd)
        for (const auto& entry : m_entries)
            if (entry->m_button && entry->m_button->m_hWnd)
                m_tips.DelTool(entry->m_button);
    m_entries.clear();
    // Both hold positions in m_entries, which mean nothing once it is empty.
    m_open_order.clear();
    m_pressed_entry = -1;
}

// MFC calls this when a window is attached, whether made by Create or taken over from a dialog
// template, so dialogs added earlier get their windows here in both cases.
void MCtrlDlgContainer::PreSubclassWindow()
{
    if (!m_tips.m_hWnd && m_tips.Create(this))
        m_tips.Activate(TRUE);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i]->CREATE(this, int(i));
        AddTip(int(i));
    }
    _CALC_SIZES();
    CWnd::PreSubclassWindow();
}

BOOL MCtrlDlgContainer::PreTranslateMessage(MSG* msg)
{
    // The tip window learns of mouse moves over the side buttons only through the messages relayed
    // here.
    if (m_tips.m_hWnd && msg)
        m_tips.RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}

const MCtrlDlgContainerEntry* MCtrlDlgContainer::Entry(int index) const
{
    return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].get() : nullptr;
}

MDlgResize* MCtrlDlgContainer::GET_DIALOG(unsigned long index) const
{
    return index < m_entries.size() ? m_entries[index]->m_dialog : nullptr;
}

MDlgResize* MCtrlDlgContainer::GET_DIALOG_BY_RESOURCE_ID(UINT resourceId) const
{
    // If two entries share a resource id, the first one counts.
    for (const auto& entry : m_entries)
        if (entry->m_resource_id == resourceId)
            return entry->m_dialog;
    return nullptr;
}

bool MCtrlDlgContainer::IS_DIALOG_VISIBLE(UINT resourceId) const
{
    // The flag alone is not enough: IsWindowVisible is also false while the container or a window
    // above it is hidden.
    for (const auto& entry : m_entries)
        if (entry->m_resource_id == resourceId)
            return entry->m_visible && entry->m_dialog && entry->m_dialog->m_hWnd &&
                   ::IsWindowVisible(entry->m_dialog->m_hWnd);
    return false;
}

void MCtrlDlgContainer::_CALC_SIZES()
{
    // Returns before setting the dialog area when there are no entries; OnSize sets it itself in
    // that case.
    if (m_entries.empty() || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    m_dialog_area = client;
    m_dialog_area.left += kSideStrip;
    const int count = int(m_entries.size());
    const int slot = client.Height() / count;
    for (int i = 0; i < count; ++i) {
        MCtrlDlgContainerButton* button = m_entries[size_t(i)]->m_button;
        if (!button || !button->m_hWnd)
            continue;
        const int top = client.top + i * slot;
        // The last button takes what the division leaves over: a height of 100 with three entries
        // gives 33, 33 and 34.
        const int bottom = i == count - 1 ? client.bottom : top + slot;
        button->SetWindowPos(nullptr, client.left, top, kSideStrip, bottom - top,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
    }
}

int MCtrlDlgContainer::Need(const MCtrlDlgContainerEntry& entry) const
{
    const int minimum = entry.m_dialog ? int(entry.m_dialog->GET_MIN_VSIZE()) : 0;
    // The layout takes the title height and 2 pixels from this, so a dialog has at least its
    // minimum height and 2 more.
    return minimum + m_title_height + 4;
}

// Changes only the state and the side button. The dialog window stays on screen until
// _RECALC_DIALOG_LAYOUT hides it, so callers must run that next. The index must be valid.
void MCtrlDlgContainer::Close(int index)
{
    MCtrlDlgContainerEntry& entry = *m_entries[size_t(index)];
    entry.m_visible = false;
    if (entry.m_button && entry.m_button->m_hWnd)
        entry.m_button->PUSH(false, true);
    m_open_order.erase(std::remove(m_open_order.begin(), m_open_order.end(), index), m_open_order.end());
}

// Finds room for a hidden entry, or with -1 only checks that the open ones still fit. On success
// the entry is marked open, but the caller still has to lay it out. An entry that is already
// visible would be counted twice, so callers test for that first.
bool MCtrlDlgContainer::_MAKE_DIALOG_VISIBLE(int index)
{
    for (;;) {
        int sum = index >= 0 ? Need(*m_entries[size_t(index)]) : 0;
        for (const auto& entry : m_entries)
            if (entry->m_visible)
                sum += Need(*entry);
        // With an area 300 high, two unpinned dialogs opened before that need 120 each and a new
        // one that needs 100, the sum is 340. Both are closed, not only the older one, and the
        // second round opens the new one with a sum of 100.
        if (sum < m_dialog_area.Height()) {
            if (index >= 0) {
                m_open_order.push_back(index);
                m_entries[size_t(index)]->m_visible = true;
            }
            return true;
        }
        bool closed = false;
        // Close erases from m_open_order, so the loop runs over a copy.
        const std::vector<int> order = m_open_order;
        for (int opened : order)
            if (!m_entries[size_t(opened)]->m_pinned) {
                Close(opened);
                closed = true;
            }
        // Each round returns, closes something or ends here, so the loop cannot run forever. What
        // is left is held by pins or was not opened through this method.
        if (!closed)
            break;
    }
    MessageBeep(MB_OK);
    return false;
}

bool MCtrlDlgContainer::_MAKE_DIALOG_INVISIBLE(int index)
{
    // A pinned dialog stays open; callers use the result to set the side button right again.
    if (index < 0 || size_t(index) >= m_entries.size() || m_entries[size_t(index)]->m_pinned)
        return false;
    Close(index);
    return true;
}

// Gives every open dialog its height, then its place. Dialogs with a locked height are served
// first and get just what they need; the others share the rest. One that does not fit any more is
// closed, even if it is pinned.
void MCtrlDlgContainer::_RECALC_DIALOG_LAYOUT()
{
    int available = m_dialog_area.Height();
    std::vector<int> slot(m_entries.size(), 0);
    std::vector<size_t> flexible;
    // All dialogs are hidden first, and only those still open at the end are shown again; this is
    // what takes closed ones off the screen.
    for (const auto& entry : m_entries)
        if (entry->m_dialog && entry->m_dialog->m_hWnd)
            entry->m_dialog->ShowWindow(SW_HIDE);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MCtrlDlgContainerEntry& entry = *m_entries[i];
        if (!entry.m_visible || !entry.m_dialog || !entry.m_dialog->GET_VLOCK())
            continue;
        const int need = Need(entry);
        if (need > available) {
            Close(int(i));
            continue;
        }
        slot[i] = need;
        available -= need;
    }
    int taken = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MCtrlDlgContainerEntry& entry = *m_entries[i];
        if (!entry.m_visible || (entry.m_dialog && entry.m_dialog->GET_VLOCK()))
            continue;
        const int need = Need(entry);
        // Unlike the locked pass, this one leaves available as it is and adds up in taken, because
        // the difference is shared out below.
        if (taken + need > available) {
            Close(int(i));
            continue;
        }
        slot[i] = need;
        taken += need;
        flexible.push_back(i);
    }
    if (!flexible.empty()) {
        // With 400 pixels, a locked dialog needing 100 and two others needing 120 and 80, 300 are
        // available and 200 taken: each of the two gets 50 more, 170 and 130.
        const int extra = (available - taken) / int(flexible.size());
        for (size_t i : flexible)
            slot[i] += extra;
    }
    // Dialogs stack in the order they were added, not in the order they were opened.
    int top = m_dialog_area.top;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MCtrlDlgContainerEntry& entry = *m_entries[i];
        if (!entry.m_visible) {
            entry.m_area.SetRectEmpty();
            continue;
        }
        entry.m_area = CRect(m_dialog_area.left, top, m_dialog_area.right, top + slot[i]);
        top += slot[i];
        if (entry.m_dialog && entry.m_dialog->m_hWnd) {
            CRect window;
            entry.m_dialog->GetWindowRect(&window);
            // The dialog keeps its width and is centred. GetWindowRect gives screen coordinates,
            // so only the width is used from it.
            const int x = entry.m_area.left + (entry.m_area.Width() - window.Width()) / 2;
            entry.m_dialog->MoveWindow(x, entry.m_area.top + m_title_height, window.Width(),
                                       slot[i] - m_title_height - 2, TRUE);
            entry.m_dialog->ShowWindow(SW_SHOW);
        }
    }
    // What no dialog covers, the pixels lost in the division included; OnPaint fills it.
    m_remaining_area = CRect(m_dialog_area.left, top, m_dialog_area.right, m_dialog_area.bottom);
    // Must come after the areas are set, since the title buttons are placed from them.
    _RECALC_TITLE_BUTTON_POS();
    if (m_hWnd)
        Invalidate(TRUE);
}

void MCtrlDlgContainer::_RECALC_TITLE_BUTTON_POS()
{
    const int w = m_title_button_w, h = m_title_button_h, right = m_dialog_area.right;
    for (const auto& entry : m_entries) {
        // Empty rectangles contain no point and ShowCell skips them, so a closed entry has no
        // buttons to hit or draw.
        if (!entry->m_visible) {
            entry->m_close_rect.SetRectEmpty();
            entry->m_help_rect.SetRectEmpty();
            entry->m_pin_rect.SetRectEmpty();
            continue;
        }
        const int top = entry->m_area.top + 4;
        // From the right edge: close, help, pin, with 2 pixels between them.
        entry->m_close_rect = CRect(right - w - 4, top, right - 4, top + h);
        entry->m_help_rect = CRect(right - 2 * w - 6, top, right - w - 6, top + h);
        entry->m_pin_rect = CRect(right - 3 * w - 8, top, right - 2 * w - 8, top + h);
    }
}

BOOL MCtrlDlgContainer::OnEraseBkgnd(CDC* dc)
{
    return CWnd::OnEraseBkgnd(dc);
}

void MCtrlDlgContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized window has no size; going on would close the dialogs for want of room.
    if (cx == 0 || cy == 0)
        return;
    _CALC_SIZES();
    if (m_entries.empty()) {
        CRect client;
        GetClientRect(&client);
        m_dialog_area = client;
        m_dialog_area.left += kSideStrip;
    }
    // A smaller window may no longer hold the open dialogs, so room is made before they are laid
    // out.
    _MAKE_DIALOG_VISIBLE(-1);
    _RECALC_DIALOG_LAYOUT();
}

void MCtrlDlgContainer::OnPaint()
{
    CPaintDC dc(this);
    dc.FillSolidRect(&m_remaining_area, GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&m_remaining_area, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    _DRAW_TITLES(&dc);
    _DRAW_TITLE_BUTTONS(&dc);
}

void MCtrlDlgContainer::_DRAW_TITLES(CDC* dc)
{
    LOGFONTW description{};
    HFONT parentFont = nullptr;
    if (CWnd* parent = GetParent())
        parentFont = reinterpret_cast<HFONT>(parent->SendMessage(WM_GETFONT));
    // Titles use the parent's font in bold, or the system's default dialog font if the parent has
    // none.
    if (!parentFont || !GetObjectW(parentFont, sizeof description, &description))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    description.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&description);
    HGDIOBJ previousFont = SelectObject(dc->m_hDC, bold);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previousText = dc->SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    for (const auto& entry : m_entries) {
        if (!entry->m_visible)
            continue;
        CRect band = entry->m_area;
        band.DeflateRect(2, 2);
        // The deflated rectangle is cut to the title's height, so the bar starts 2 pixels inside
        // the frame and ends where the dialog begins.
        band.bottom = entry->m_area.top + m_title_height;
        dc->FillSolidRect(&band, GetSysColor(COLOR_ACTIVECAPTION));
        dc->Draw3dRect(&band, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        CString title;
        if (entry->m_dialog && entry->m_dialog->m_hWnd)
            entry->m_dialog->GetWindowText(title);
        DrawTextW(dc->m_hDC, title, title.GetLength(), &band,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        dc->Draw3dRect(&entry->m_area, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    dc->SetTextColor(previousText);
    dc->SetBkMode(previousMode);
    // The font is taken out of the context before it is deleted; each paint makes a new one.
    SelectObject(dc->m_hDC, previousFont);
    DeleteObject(bold);
}

void MCtrlDlgContainer::ShowCell(CDC* dc, const CRect& at, int cell)
{
    // The title buttons have no picture until SET_RESOURCE_IDS has made the context, but they
    // still react to clicks.
    if (!m_picture_dc.m_hDC || at.IsRectEmpty())
        return;
    BitBlt(dc->m_hDC, at.left, at.top, m_title_button_w, m_title_button_h, m_picture_dc.m_hDC,
           cell * m_title_button_w, 0, SRCCOPY);
}

// Draws outside a paint message, so that a press shows at once.
void MCtrlDlgContainer::ShowCell(const CRect& at, int cell)
{
    CClientDC dc(this);
    ShowCell(&dc, at, cell);
}

void MCtrlDlgContainer::_DRAW_TITLE_BUTTONS(CDC* dc)
{
    for (const auto& entry : m_entries) {
        if (!entry->m_visible)
            continue;
        // A pinned dialog keeps its pin in the pushed cell; the other two are drawn at rest.
        ShowCell(dc, entry->m_pin_rect, entry->m_pinned ? 1 : 0);
        ShowCell(dc, entry->m_close_rect, 2);
        ShowCell(dc, entry->m_help_rect, 4);
    }
}

void MCtrlDlgContainer::OnLButtonDown(UINT flags, CPoint point)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MCtrlDlgContainerEntry& entry = *m_entries[i];
        if (!entry.m_visible)
            continue;
        if (entry.m_close_rect.PtInRect(point)) {
            ShowCell(entry.m_close_rect, 3);
            m_pressed_is_pin = false;
        } else if (entry.m_pin_rect.PtInRect(point)) {
            // While pressed, the pin shows the state it would change to.
            ShowCell(entry.m_pin_rect, entry.m_pinned ? 0 : 1);
            m_pressed_is_pin = true;
        } else if (entry.m_help_rect.PtInRect(point)) {
            ShowCell(entry.m_help_rect, 5);
            m_pressed_is_pin = false;
        } else {
            continue;
        }
        m_pressed_entry = int(i);
        // With the capture, the release or a move off the button reaches the container even
        // outside its window.
        SetCapture();
        return;
    }
    CWnd::OnLButtonDown(flags, point);
}

void MCtrlDlgContainer::OnMouseMove(UINT flags, CPoint point)
{
    if (m_pressed_entry < 0 || size_t(m_pressed_entry) >= m_entries.size())
        return CWnd::OnMouseMove(flags, point);
    // Another window has taken the capture, so the press is forgotten.
    if (::GetCapture() != m_hWnd) {
        m_pressed_entry = -1;
        return;
    }
    MCtrlDlgContainerEntry& entry = *m_entries[size_t(m_pressed_entry)];
    // Leaving the pin draws its real state again and cancels the press; coming back does not
    // resume it.
    if (m_pressed_is_pin) {
        if (!entry.m_pin_rect.PtInRect(point)) {
            ShowCell(entry.m_pin_rect, entry.m_pinned ? 1 : 0);
            ReleaseCapture();
            m_pressed_entry = -1;
        }
    } else if (!entry.m_close_rect.PtInRect(point) && !entry.m_help_rect.PtInRect(point)) {
        // Only the pin is told apart at the press, so close and help are both drawn at rest here.
        ShowCell(entry.m_close_rect, 2);
        ShowCell(entry.m_help_rect, 4);
        ReleaseCapture();
        m_pressed_entry = -1;
    }
}

void MCtrlDlgContainer::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_pressed_entry < 0)
        return CWnd::OnLButtonUp(flags, point);
    // The press ends before anything is done, as closing a dialog or calling help may bring in
    // further messages.
    m_pressed_entry = -1;
    ReleaseCapture();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MCtrlDlgContainerEntry& entry = *m_entries[i];
        if (!entry.m_visible)
            continue;
        if (entry.m_close_rect.PtInRect(point)) {
            ShowCell(entry.m_close_rect, 2);
            // A pinned dialog refuses to close, and then the layout stays as it is.
            if (_MAKE_DIALOG_INVISIBLE(int(i)))
                _RECALC_DIALOG_LAYOUT();
        } else if (entry.m_pin_rect.PtInRect(point)) {
            entry.m_pinned = !entry.m_pinned;
            ShowCell(entry.m_pin_rect, entry.m_pinned ? 1 : 0);
        } else if (entry.m_help_rect.PtInRect(point)) {
            ShowCell(entry.m_help_rect, 4);
            // Help id 0 means the dialog has no help; the button still shows the press.
            if (entry.m_help_id != 0)
                if (CWinApp* app = AfxGetApp())
                    app->WinHelp(DWORD_PTR(entry.m_help_id) + 0x20000, HELP_CONTEXT);
        } else {
            continue;
        }
        return;
    }
}

// The button has already flipped its own look when this message arrives, so wherever the container
// refuses the change, it has to push the button back.
LRESULT MCtrlDlgContainer::OnButtonClicked(WPARAM wParam, LPARAM)
{
    const int index = int(wParam);
    if (index < 0 || size_t(index) >= m_entries.size())
        return 0;
    MCtrlDlgContainerEntry& entry = *m_entries[size_t(index)];
    MCtrlDlgContainerButton* button = entry.m_button;
    if (entry.m_visible) {
        const bool closed = _MAKE_DIALOG_INVISIBLE(index);
        _RECALC_DIALOG_LAYOUT();
        // The dialog is pinned and stays open, so its button goes down again.
        if (!closed && button)
            button->PUSH(true, true);
    } else {
        const bool opened = _MAKE_DIALOG_VISIBLE(index);
        if (opened)
            _RECALC_DIALOG_LAYOUT();
        else if (button)
            button->PUSH(false, true);
    }
    return 0;
}

// Opens or closes a dialog by its resource id, for callers in the program. False means an unknown
// id, no room, or a pinned dialog that was to be closed.
bool MCtrlDlgContainer::MAKE_DIALOG_VISIBLE(UINT resourceId, bool visible, bool pin)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MCtrlDlgContainerEntry& entry = *m_entries[i];
        if (entry.m_resource_id != resourceId)
            continue;
        // If the state is already right, nothing happens and the pin argument is ignored.
        if (entry.m_visible == visible)
            return true;
        if (visible) {
            if (!_MAKE_DIALOG_VISIBLE(int(i)))
                return false;
            _RECALC_DIALOG_LAYOUT();
            if (entry.m_button && entry.m_button->m_hWnd)
                entry.m_button->PUSH(true, true);
            if (pin)
                entry.m_pinned = true;
            return true;
        }
        if (entry.m_pinned)
            return false;
        // Close also releases the side button, so only the opening branch needs its own PUSH.
        Close(int(i));
        _RECALC_DIALOG_LAYOUT();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- side button

BEGIN_MESSAGE_MAP(MCtrlDlgContainerButton, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

MCtrlDlgContainerButton::MCtrlDlgContainerButton()
{
    _REGISTER_WINDOW_CLASS();
}

MCtrlDlgContainerButton::~MCtrlDlgContainerButton()
{
    if (m_hWnd)
        DestroyWindow();
    // Only a button that Create has counted gives up its share, so one that was never created does
    // not upset the count.
    if (m_counted && --mg_num_static_inits == 0) {
        delete mg_font;
        mg_font = nullptr;
    }
}

bool MCtrlDlgContainerButton::_REGISTER_WINDOW_CLASS()
{
    return guiclasses::Register(kButtonClass, kClassStyle);
}

void MCtrlDlgContainerButton::_MakeFont()
{
    if (mg_font)
        return;
    LOGFONTW font{};
    // A negative height asks for characters 10 pixels high. The escapement is in tenths of a
    // degree, so 900 makes the text run upwards.
    font.lfHeight = -10;
    font.lfEscapement = 900;
    font.lfWeight = FW_NORMAL;
    // 1041 is the Japanese language id, which needs its own character set.
    font.lfCharSet = BYTE(GuiLibraryLanguage() == 1041 ? 128 : ANSI_CHARSET); // SHIFTJIS_CHARSET
    font.lfOutPrecision = 2;   // OUT_CHARACTER_PRECIS
    font.lfClipPrecision = 1;  // CLIP_CHARACTER_PRECIS
    font.lfQuality = 0;        // DEFAULT_QUALITY
    font.lfPitchAndFamily = 52;
    wcscpy(font.lfFaceName, L"Arial");
    mg_font = new CFont;
    mg_font->CreateFontIndirect(&font);
}

BOOL MCtrlDlgContainerButton::Create(const RECT& rect, CWnd* parent, UINT id, MCtrlDlgContainerEntry* entry)
{
    if (!_REGISTER_WINDOW_CLASS() || !parent)
        return FALSE;
    m_entry = entry;
    m_owner = parent->m_hWnd;
    // A button counts once, even if its window is created again.
    if (!m_counted) {
        _MakeFont();
        ++mg_num_static_inits;
        m_counted = true;
    }
    if (m_images.GetSafeHandle() == nullptr && mg_button_image_id != 0)
        if (HBITMAP bitmap = LoadMapped(mg_button_image_id, true)) {
            // Two pictures of 12 by 12, the first for the released state and the second for the
            // pressed one; magenta is transparent.
            if (m_images.Create(12, 12, ILC_COLOR16 | ILC_MASK, 2, 0))
                ImageList_AddMasked(m_images.GetSafeHandle(), bitmap, RGB(255, 0, 255));
            DeleteObject(bitmap);
        }
    // Created without WS_VISIBLE; _CALC_SIZES shows it once it has a place.
    return CWnd::Create(kButtonClass, nullptr, WS_CHILD, rect, parent, id);
}

void MCtrlDlgContainerButton::PUSH(bool pressed, bool redraw)
{
    m_pressed = pressed;
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

void MCtrlDlgContainerButton::OnLButtonDown(UINT, CPoint)
{
    PUSH(!m_pressed, true);
    // Paints the new state now, before the container starts on the layout.
    UpdateWindow();
    if (m_owner)
        ::SendMessageW(m_owner, kButtonClicked, WPARAM(GetDlgCtrlID()), 0);
}

BOOL MCtrlDlgContainerButton::OnSetCursor(CWnd*, UINT, UINT)
{
    const HINSTANCE module =
        mg_cursor_id ? AfxFindResourceHandle(MAKEINTRESOURCEW(mg_cursor_id), RT_GROUP_CURSOR) : nullptr;
    if (HCURSOR cursor = module ? LoadCursorW(module, MAKEINTRESOURCEW(mg_cursor_id)) : nullptr)
        ::SetCursor(cursor);
    // TRUE keeps the default handling from setting its own cursor; if none could be loaded, the
    // present one stays.
    return TRUE;
}

void MCtrlDlgContainerButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CString text;
    GetWindowText(text);
    std::wstring shown(static_cast<const wchar_t*>(text));
    if (shown.size() > 79)
        shown.resize(79);
    HGDIOBJ previousFont = mg_font ? SelectObject(dc.m_hDC, mg_font->m_hObject) : nullptr;
    // Measured as if horizontal: the length the text has along the button.
    const int room = client.Height() - 18;
    auto width = [&](const std::wstring& s) {
        SIZE size{};
        GetTextExtentPoint32W(dc.m_hDC, s.c_str(), int(s.size()), &size);
        return int(size.cx);
    };
    // Characters go from the end until the text fits with its dots, so the dots count towards the
    // room. If nothing fits, the dots alone remain.
    if (width(shown) > room) {
        std::wstring cut = shown;
        while (!cut.empty() && width(cut + L"...") > room)
            cut.pop_back();
        shown = cut + L"...";
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const bool hasPictures = m_images.GetSafeHandle() != nullptr;
    if (m_pressed) {
        // The pressed face lies halfway between button face and highlight: 240 and 255 give 247.
        dc.FillSolidRect(&client, RGB((GetRValue(face) + GetRValue(light)) / 2, (GetGValue(face) + GetGValue(light)) / 2,
                                      (GetBValue(face) + GetBValue(light)) / 2));
        dc.Draw3dRect(&client, GetSysColor(COLOR_BTNSHADOW), light);
        if (hasPictures)
            m_images.Draw(&dc, 1, CPoint(1, 1), ILD_TRANSPARENT);
    } else {
        dc.Draw3dRect(&client, light, GetSysColor(COLOR_BTNSHADOW));
        if (hasPictures)
            m_images.Draw(&dc, 0, CPoint(1, 1), ILD_TRANSPARENT);
    }
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    // For text turned upwards the bottom edge faces right and the centre lies along the height, so
    // the point given below is near the right edge and just above the middle.
    const UINT previousAlign = SetTextAlign(dc.m_hDC, TA_BOTTOM | TA_CENTER);
    TextOutW(dc.m_hDC, client.right - 2, client.bottom - client.Height() / 2 - 4, shown.c_str(), int(shown.size()));
    SetTextAlign(dc.m_hDC, previousAlign);
    dc.SetBkMode(previousMode);
    if (previousFont)
        SelectObject(dc.m_hDC, previousFont);
    // The entry's own picture sits at the lower end of the button and needs both an index and a
    // list.
    if (m_entry && m_entry->m_image_index >= 0 && m_entry->m_image_list)
        m_entry->m_image_list->Draw(&dc, m_entry->m_image_index, CPoint(client.left + 1, client.bottom - 18),
                                    ILD_TRANSPARENT);
}
