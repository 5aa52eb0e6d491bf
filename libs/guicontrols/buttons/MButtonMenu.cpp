#include "guicontrols/buttons/MButtonMenu.h"

#include <algorithm>

#include "guicontrols/buttons/ButtonSupport.h"
#include "guicontrols/frame/WindowClasses.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace {

constexpr WORD kRun = 100;
constexpr WORD kChosen = 101;
constexpr UINT kRepaintNow = RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE;

void Triangle(CDC& dc, const POINT* points, bool enabled)
{
    HGDIOBJ previous = SelectObject(dc.m_hDC, GetStockObject(enabled ? BLACK_BRUSH : GRAY_BRUSH));
    Polygon(dc.m_hDC, points, 3);
    SelectObject(dc.m_hDC, previous);
}

} // namespace

int MButtonMenuItem::m_num_instances = 0;

bool MButtonMenuItem::operator==(const MButtonMenuItem& o) const
{
    return m_normal_image == o.m_normal_image && m_highlight_image == o.m_highlight_image && m_caption == o.m_caption &&
           m_data == o.m_data && m_sub_menu == o.m_sub_menu && m_parent == o.m_parent;
}

bool MButtonMenu::mg_bflat = true;
bool MButtonMenu::mg_bhighlight = true;

BEGIN_MESSAGE_MAP(MButtonMenu, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_WM_CONTEXTMENU()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_INITMENUPOPUP()
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
ON_WM_ERASEBKGND()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

MButtonMenu::MButtonMenu()
{
    _REGISTER_WINDOW_CLASS();
}

MButtonMenu::~MButtonMenu()
{
    DropSubMenus();
    if (m_tooltip.m_hWnd)
        m_tooltip.DestroyWindow();
    m_menu.DestroyMenu();
}

bool MButtonMenu::_REGISTER_WINDOW_CLASS()
{
    return guiclasses::Register(L"MButtonMenu", CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

void MButtonMenu::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    InitRectangles();
}

void MButtonMenu::InitRectangles()
{
    GetClientRect(&m_client_rect);
    m_main_rect = m_client_rect;
    m_arrow_rect.SetRectEmpty();
    if (!m_split)
        return;
    m_arrow_rect = CRect(m_client_rect.right - m_arrow_width + 1, m_client_rect.top, m_client_rect.right,
                         m_client_rect.bottom);
    m_main_rect.right = m_client_rect.right - m_arrow_width;
    const int sum = m_client_rect.top + m_client_rect.bottom + 2;
    const int t = sum >= 0 ? (sum + 1) / 2 : -((-sum + 1) / 2); // half away from zero
    const int left = m_arrow_rect.left;
    m_arrow[0] = POINT{left + 3, t - 3};
    m_arrow[1] = POINT{left + 9, t - 3};
    m_arrow[2] = POINT{left + 6, t};
}

int MButtonMenu::INIT(CWnd* parent, UINT id, UINT type, UINT layout, bool split)
{
    m_split = split;
    if (!parent || !SubclassDlgItem(id, parent))
        return 0;
    InitRectangles();
    m_id = id;
    REMOVE_ALL_ITEMS();
    m_layout = layout;
    m_type = type;
    if (m_tooltip.Create(this)) {
        m_tooltip.AddTool(this, L"", &m_main_rect, id);
        m_tooltip.Activate(TRUE);
    }
    InitTheme(parent);
    return 1;
}

void MButtonMenu::InitTheme(CWnd* window)
{
    if (!window || !::IsWindow(window->m_hWnd))
        return;
    if (!m_theme)
        m_theme = std::make_unique<CTheme>();
    m_theme->Init(window->m_hWnd);
    m_theme_active = m_theme->IsThemed();
}

BOOL MButtonMenu::SET_IMAGE_LIST(UINT bitmapId, int cx, int cy, UINT)
{
    return SET_IMAGE_LIST(bitmapId, cx, cy, nullptr, 3, ILC_COLOR16 | ILC_MASK);
}

BOOL MButtonMenu::SET_IMAGE_LIST(UINT bitmapId, int cx, int cy, const COLORMAP* map, int mapCount, UINT flags)
{
    m_image_size = buttonsupport::LoadButtonImageList(m_images, bitmapId, cx, cy, flags, map, mapCount);
    Enhancer().SetImageList(bitmapId, m_image_size.cx, m_image_size.cy, m_images.GetSafeHandle() ? m_images.GetImageCount() : 0);
    _CALCULATE_BITMAP_TEXT_RECT();
    return m_images.GetSafeHandle() != nullptr;
}

BOOL MButtonMenu::SET_IMAGE_LIST_PNG(LPCWSTR name, int cx, int cy, LPCWSTR type)
{
    m_png_cell = m_image_size = CSize(cx, cy);
    const UINT cells = buttonsupport::LoadPngStrip(m_png, name, type, m_png_cell);
    Enhancer().SetImageList(name, cx, cy, int(cells));
    _CALCULATE_BITMAP_TEXT_RECT();
    return m_png != nullptr;
}

void MButtonMenu::_CALCULATE_BITMAP_TEXT_RECT()
{
    buttonsupport::PlaceCaptionAndImage(m_hWnd, int(m_layout), m_main_rect, m_image_size, m_caption_rect, m_image_pos);
}

int MButtonMenu::FindItem(bool byCommand, int value, MButtonMenuItem** item)
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if ((byCommand ? m_items[i].m_command : m_items[i].m_data) == value) {
            if (item)
                *item = &m_items[i];
            return int(i);
        }
    if (item)
        *item = nullptr;
    return -1;
}

int MButtonMenu::_FIND_ITEM_ID(int command, MButtonMenuItem** item)
{
    return FindItem(true, command, item);
}

int MButtonMenu::_FIND_ITEM_DATA(int data, MButtonMenuItem** item)
{
    return FindItem(false, data, item);
}

void MButtonMenu::ADD_ITEM(int data, int highlightImage, int normalImage, LPCWSTR caption)
{
    if (!m_menu.GetSafeHmenu())
        m_menu.CreatePopupMenu();
    MButtonMenuItem item;
    item.m_command = ++m_command_counter;
    item.m_data = data;
    item.m_highlight_image = highlightImage;
    item.m_normal_image = normalImage;
    item.m_caption = caption ? caption : L"";
    m_items.push_back(item);
    m_menu.AppendMenu(MF_STRING, UINT_PTR(item.m_command), item.m_caption);
    Enhancer().AddImageCommandPair(item.m_command, highlightImage);
    if (m_items.size() == 1)
        _SET_CURRENT_ITEM(m_items.front());
}

CMenu* MButtonMenu::FindHolder(int command, int& position)
{
    std::vector<CMenu*> menus{&m_menu};
    for (const MButtonMenuItem& item : m_items)
        if (item.m_sub_menu)
            menus.push_back(item.m_sub_menu);
    for (CMenu* menu : menus) {
        if (!menu->GetSafeHmenu())
            continue;
        const int count = int(menu->GetMenuItemCount());
        for (int pos = 0; pos < count; ++pos) {
            CMenu* sub = menu->GetSubMenu(pos);
            const bool matches = sub ? false : int(menu->GetMenuItemID(pos)) == command;
            if (matches) {
                position = pos;
                return menu;
            }
        }
    }
    return nullptr;
}

void MButtonMenu::ADD_ITEM(int data, int highlightImage, int normalImage, LPCWSTR caption, int parentData)
{
    MButtonMenuItem* parent = nullptr;
    if (m_items.empty() || _FIND_ITEM_DATA(parentData, &parent) < 0)
        return;
    MButtonMenuItem item;
    item.m_command = ++m_command_counter;
    item.m_data = data;
    item.m_highlight_image = highlightImage;
    item.m_normal_image = normalImage;
    item.m_caption = caption ? caption : L"";
    item.m_parent = parent->m_command;
    if (!parent->m_sub_menu) {
        // The parent's entry becomes a cascading popup at the same place.
        CMenu* holder = &m_menu;
        if (parent->m_parent != -1) {
            MButtonMenuItem* grand = nullptr;
            _FIND_ITEM_ID(parent->m_parent, &grand);
            if (grand && grand->m_sub_menu)
                holder = grand->m_sub_menu;
        }
        int position = 0;
        const int count = int(holder->GetMenuItemCount());
        for (int pos = 0; pos < count; ++pos)
            if (!holder->GetSubMenu(pos) && int(holder->GetMenuItemID(pos)) == parent->m_command) {
                position = pos;
                break;
            }
        holder->RemoveMenu(UINT(position), MF_BYPOSITION);
        auto* popup = new CMenu;
        popup->CreatePopupMenu();
        holder->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup->GetSafeHmenu()),
                           parent->m_caption);
        const bool wasCurrent = m_current == *parent;
        parent->m_sub_menu = popup;
        if (wasCurrent)
            m_current.m_sub_menu = popup;
    }
    parent->m_sub_menu->AppendMenu(MF_STRING, UINT_PTR(item.m_command), item.m_caption);
    Enhancer().AddImageCommandPair(item.m_command, highlightImage);
    m_items.push_back(item); // last: `parent` points into the list
}

void MButtonMenu::Remove(size_t index)
{
    const MButtonMenuItem item = m_items[index];
    if (item.m_sub_menu) {
        for (;;) {
            auto child = std::find_if(m_items.begin(), m_items.end(),
                                      [&](const MButtonMenuItem& i) { return i.m_parent == item.m_command; });
            if (child == m_items.end())
                break;
            Remove(size_t(child - m_items.begin()));
        }
        DropSubMenu(item);
    } else {
        int position = 0;
        if (CMenu* holder = FindHolder(item.m_command, position))
            holder->RemoveMenu(UINT(position), MF_BYPOSITION);
        Enhancer().RemoveImageCommandPair(item.m_command);
    }
    const int at = _FIND_ITEM_ID(item.m_command);
    if (at >= 0)
        m_items.erase(m_items.begin() + at);
}

void MButtonMenu::DropSubMenu(const MButtonMenuItem& item)
{
    if (!item.m_sub_menu)
        return;
    // Out of the menu that holds it first, so that it is destroyed exactly once.
    CMenu* holder = &m_menu;
    if (item.m_parent != -1) {
        MButtonMenuItem* parent = nullptr;
        _FIND_ITEM_ID(item.m_parent, &parent);
        if (parent && parent->m_sub_menu)
            holder = parent->m_sub_menu;
    }
    const int count = holder->GetSafeHmenu() ? int(holder->GetMenuItemCount()) : 0;
    for (int pos = 0; pos < count; ++pos)
        if (CMenu* sub = holder->GetSubMenu(pos); sub && sub->GetSafeHmenu() == item.m_sub_menu->GetSafeHmenu()) {
            holder->RemoveMenu(UINT(pos), MF_BYPOSITION);
            break;
        }
    item.m_sub_menu->DestroyMenu();
    delete item.m_sub_menu;
}

void MButtonMenu::DropSubMenus()
{
    // Sub-items come after their parents: the deepest pop-ups go first.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        DropSubMenu(*it);
        it->m_sub_menu = nullptr;
    }
    m_current.m_sub_menu = nullptr;
}

void MButtonMenu::REMOVE_ITEM(int data)
{
    const int index = _FIND_ITEM_DATA(data);
    if (index < 0)
        return;
    if (m_items[size_t(index)] == m_current)
        SET_NEXT_ITEM(true);
    Remove(size_t(index));
    // The step above cannot help when the current item was a sub-item of the one removed,
    // or the only top-level item: a copy of a removed item must not stay drawn and run.
    if (_FIND_ITEM_ID(m_current.m_command) < 0) {
        const auto top = std::find_if(m_items.begin(), m_items.end(),
                                      [](const MButtonMenuItem& i) { return i.m_parent == -1; });
        _SET_CURRENT_ITEM(top != m_items.end() ? *top : MButtonMenuItem{});
        if (m_hWnd)
            Invalidate(TRUE);
    }
}

bool MButtonMenu::REMOVE_ALL_ITEMS()
{
    DropSubMenus();
    for (const MButtonMenuItem& item : m_items)
        Enhancer().RemoveImageCommandPair(item.m_command);
    m_items.clear();
    m_current = MButtonMenuItem{};
    m_menu.DestroyMenu();
    m_menu.CreatePopupMenu();
    return true;
}

void MButtonMenu::_SET_CURRENT_ITEM(const MButtonMenuItem& item)
{
    m_current = item;
    UpdateTip();
}

void MButtonMenu::UpdateTip()
{
    if (m_tooltip_fixed || !m_tooltip.m_hWnd)
        return;
    m_tooltip.UpdateTipText(m_current.m_has_tooltip ? m_current.m_tooltip : m_current.m_caption, this, m_id);
}

CString MButtonMenu::TooltipText()
{
    CString text;
    if (m_tooltip.m_hWnd)
        m_tooltip.GetText(text, this, m_id);
    return text;
}

bool MButtonMenu::SET_CURRENT_ITEM(int data)
{
    MButtonMenuItem* item = nullptr;
    _FIND_ITEM_DATA(data, &item);
    if (item)
        _SET_CURRENT_ITEM(*item);
    if (m_hWnd)
        Invalidate(TRUE);
    return item != nullptr;
}

bool MButtonMenu::SET_FIRST_ITEM()
{
    if (m_items.empty())
        return false;
    _SET_CURRENT_ITEM(m_items.front());
    if (m_hWnd)
        Invalidate(TRUE);
    return true;
}

bool MButtonMenu::SET_NEXT_ITEM(bool skipSubItems)
{
    int index = _FIND_ITEM_DATA(m_current.m_data);
    if (index < 0)
        return false;
    const int count = int(m_items.size());
    for (int step = 0; step < count; ++step) {
        index = (index + 1) % count;
        if (!skipSubItems || m_items[size_t(index)].m_parent == -1)
            break;
    }
    _SET_CURRENT_ITEM(m_items[size_t(index)]);
    if (m_hWnd)
        Invalidate(TRUE);
    return true;
}

void MButtonMenu::SET_TOOLTIP_TEXT(LPCWSTR text)
{
    m_tooltip_fixed = true;
    if (m_tooltip.m_hWnd)
        m_tooltip.UpdateTipText(text ? text : L"", this, m_id);
}

void MButtonMenu::SET_TOOLTIP_TEXT(int data, LPCWSTR text)
{
    MButtonMenuItem* item = nullptr;
    if (_FIND_ITEM_DATA(data, &item) < 0)
        return;
    const bool current = *item == m_current;
    item->m_tooltip = text ? text : L"";
    item->m_has_tooltip = true;
    if (current) {
        m_current.m_tooltip = item->m_tooltip;
        m_current.m_has_tooltip = true;
        UpdateTip();
    }
}

void MButtonMenu::SET_CHECK(bool checked)
{
    m_checked = checked;
    if (m_hWnd)
        Invalidate(TRUE);
}

void MButtonMenu::ENABLE(bool enable)
{
    const bool changed = enable != m_enabled;
    buttonsupport::ChangeEnabled(*this, m_enabled, m_hot, enable);
    if (changed && m_hWnd)
        Invalidate(TRUE);
}

bool MButtonMenu::ENABLED() const
{
    return buttonsupport::EnabledWithParent(*this, m_enabled);
}

void MButtonMenu::SetTextAlign(UINT bits)
{
    if (m_text_align & 0x3)
        m_text_align = (m_text_align & ~0x3u) | bits;
    if (m_text_align & 0xC)
        m_text_align = (m_text_align & ~0xCu) | bits;
}

BOOL MButtonMenu::PreTranslateMessage(MSG* msg)
{
    if (m_tooltip.m_hWnd && msg)
        m_tooltip.RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}

BOOL MButtonMenu::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    MButtonMenuItem* item = nullptr;
    if (code == CN_COMMAND && !info && _FIND_ITEM_ID(int(id), &item) >= 0) {
        _SET_CURRENT_ITEM(*item);
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_id, kChosen), reinterpret_cast<LPARAM>(m_hWnd));
        Invalidate(TRUE);
    }
    return CWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT MButtonMenu::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MENUSELECT) {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (HIWORD(wParam) == 0xFFFF && lParam == 0) { // the menu closed
            if (m_split) {
                POINT cursor{};
                ::GetCursorPos(&cursor);
                ScreenToClient(&cursor);
                m_menu_open = m_arrow_rect.PtInRect(cursor) != FALSE;
            }
            m_pressed = false;
            Invalidate(TRUE);
        }
        return result;
    }
    if (message == WM_THEMECHANGED) {
        if (m_theme) {
            m_theme->ThemeChanged(GetParent() ? GetParent()->m_hWnd : m_hWnd);
            m_theme_active = m_theme->IsThemed();
        }
        Invalidate(TRUE);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void MButtonMenu::ShowMenu(CPoint screen)
{
    if (m_menu.GetSafeHmenu())
        m_menu.TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
}

void MButtonMenu::HitArrow()
{
    if (m_menu_open) {
        m_menu_open = false;
        RedrawWindow(nullptr, nullptr, kRepaintNow);
        return;
    }
    m_menu_open = true;
    RedrawWindow(nullptr, nullptr, kRepaintNow);
    ReleaseCapture();
    m_hot = false;
    CPoint corner(m_client_rect.left, m_client_rect.bottom);
    ClientToScreen(&corner);
    ShowMenu(corner);
}

void MButtonMenu::OnMouseMove(UINT, CPoint point)
{
    const bool inMain = m_main_rect.PtInRect(point) != FALSE, inArrow = m_split && m_arrow_rect.PtInRect(point);
    if ((inMain && !m_main_hovered) || (inArrow && !m_arrow_hovered)) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
    m_main_hovered = m_main_hovered || inMain;
    m_arrow_hovered = m_arrow_hovered || inArrow;
    if (m_client_rect.PtInRect(point)) {
        if (::GetCapture() != m_hWnd)
            SetCapture();
        m_hot = true;
        Invalidate(TRUE);
        if (m_tooltip.m_hWnd)
            m_tooltip.Activate(TRUE);
    } else {
        ReleaseCapture();
        m_hot = m_menu_open = m_pressed = false;
        Invalidate(TRUE);
    }
}

void MButtonMenu::OnMouseLeave()
{
    m_main_hovered = m_arrow_hovered = false;
    Invalidate(TRUE);
}

void MButtonMenu::OnLButtonDown(UINT, CPoint point)
{
    if (!m_hot) {
        SetCapture();
        m_hot = true;
    }
    SetFocus();
    if (m_main_rect.PtInRect(point) && m_type != 1)
        m_pressed = !m_pressed;
    if (!m_split || m_arrow_rect.PtInRect(point))
        HitArrow();
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, kRepaintNow);
}

void MButtonMenu::OnLButtonUp(UINT, CPoint point)
{
    if (m_main_rect.PtInRect(point)) {
        m_pressed = false;
        m_checked = !m_checked;
        if (m_tooltip.m_hWnd) {
            m_tooltip.Pop();
            m_tooltip.Activate(FALSE);
        }
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_id, kRun), reinterpret_cast<LPARAM>(m_hWnd));
        if (m_tooltip.m_hWnd)
            m_tooltip.Activate(TRUE);
    }
    m_menu_open = false;
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, kRepaintNow);
}

void MButtonMenu::OnContextMenu(CWnd*, CPoint point)
{
    if (point.x == -1 && point.y == -1)
        point = CPoint(0, 0);
    ClientToScreen(&point);
    ShowMenu(point);
}

void MButtonMenu::OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu)
{
    CWnd::OnInitMenuPopup(menu, index, sysMenu);
    unsigned width = 0;
    if (index == 0 && m_use_menu_width) {
        CRect window;
        GetWindowRect(&window);
        width = unsigned(std::max(0, int(window.Width()) - int(m_png_cell.cx)));
    }
    Enhancer().SetMenuWidth(width);
    if (!sysMenu)
        Enhancer().OnInitMenuPopup(menu, index, sysMenu);
}

void MButtonMenu::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (!Enhancer().OnMeasureItem(mis))
        CWnd::OnMeasureItem(id, mis);
}

void MButtonMenu::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!Enhancer().OnDrawItem(dis))
        CWnd::OnDrawItem(id, dis);
}

void MButtonMenu::OnPaint()
{
    CPaintDC paint(this);
    if (!IsWindowVisible())
        return;
    CRect client;
    GetClientRect(&client);
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    HGDIOBJ previous = dc.SelectObject(static_cast<HGDIOBJ>(canvas.m_hObject));
    dc.FillSolidRect(&client, m_use_background ? m_background : GetSysColor(COLOR_BTNFACE));
    const bool enabled = ENABLED();
    const bool themed = m_theme_active && m_theme && m_theme->IsThemed();
    auto frame = [&](const CRect& r, bool pressedLook, int state) {
        if (mg_bflat) {
            buttonsupport::DrawEdge3d(dc, r, pressedLook);
        } else if (themed) {
            m_theme->DrawThemeBackground(dc.m_hDC, &r, 1, pressedLook ? 3 : state, nullptr);
        } else {
            CRect c = r;
            DrawFrameControl(dc.m_hDC, &c, DFC_BUTTON, DFCS_BUTTONPUSH | (pressedLook ? DFCS_PUSHED : 0));
        }
    };
    const bool checkedShown = m_checked && m_type == 2;
    if (!m_hot && !checkedShown) {
        if (!mg_bflat) {
            if (m_split)
                frame(m_arrow_rect, false, !enabled ? 4 : m_arrow_hovered ? 2 : 1);
            frame(m_main_rect, false, !enabled ? 4 : m_main_hovered ? 2 : 1);
        }
        _DRAW_BITMAP(false, &dc, m_current.m_normal_image);
        _DRAW_TEXT(false, &dc);
        _DRAW_ARROW(false, &dc);
    } else if (!m_hot) {
        frame(m_main_rect, true, 3);
        if (!mg_bflat && m_split)
            frame(m_arrow_rect, false, m_main_hovered ? 2 : 1);
        _DRAW_BITMAP(true, &dc, m_current.m_normal_image);
        _DRAW_TEXT(true, &dc);
        _DRAW_ARROW(false, &dc);
    } else {
        if (m_split) {
            const bool down = m_menu_open || m_pressed;
            frame(m_arrow_rect, down, m_arrow_hovered ? 2 : 1);
            _DRAW_ARROW(down, &dc);
        }
        const bool down = m_pressed || checkedShown;
        frame(m_main_rect, down, m_main_hovered ? 2 : 1);
        _DRAW_BITMAP(down, &dc, m_current.m_highlight_image);
        _DRAW_TEXT(down, &dc);
    }
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    dc.SelectObject(previous);
}

void MButtonMenu::_DRAW_BITMAP(bool pressed, CDC* dc, int image)
{
    if (!mg_bhighlight && image == m_current.m_normal_image)
        image = m_current.m_highlight_image;
    // Without entries there is no current one to show.
    if (m_layout == 0 || m_items.empty())
        return;
    CPoint at = m_image_pos;
    if (pressed)
        at.Offset(1, 1);
    if (ENABLED())
        _DrawImageNormal(dc, image, at);
    else
        _DrawImageDisable(dc, image, at);
    if (m_split)
        return;
    const int x = at.x + m_image_size.cx, y = at.y + m_image_size.cy - 3;
    const POINT corner[3] = {{x, y}, {x + 6, y}, {x + 3, y + 3}};
    HGDIOBJ previousPen = SelectObject(dc->m_hDC, GetStockObject(NULL_PEN));
    Triangle(*dc, corner, ENABLED());
    SelectObject(dc->m_hDC, previousPen);
}

void MButtonMenu::_DrawImageNormal(CDC* dc, int image, CPoint at)
{
    // A picture strip set by name draws itself; the bitmap list serves the others.
    if (m_outside_enhancer || m_png) {
        buttonsupport::BlendCell(dc->m_hDC, m_png.get(), m_png_cell, image, at, 255);
        return;
    }
    if (m_images.GetSafeHandle())
        m_images.Draw(dc, image, at, ILD_TRANSPARENT);
}

void MButtonMenu::_DrawImageDisable(CDC* dc, int image, CPoint at)
{
    if (m_outside_enhancer || m_png) {
        buttonsupport::BlendCell(dc->m_hDC, m_png.get(), m_png_cell, image, at, 100);
        return;
    }
    if (!m_images.GetSafeHandle())
        return;
    m_images.Draw(dc, image, at, ILD_TRANSPARENT);
    _DRAW_BITMAP_DISABLED(dc, CRect(at, m_image_size));
}

void MButtonMenu::_DRAW_BITMAP_DISABLED(CDC* dc, const CRect& imageRect)
{
    MControlDrawing::DrawEmbossed(dc->m_hDC, imageRect, dc->m_hDC, imageRect.TopLeft(), GetSysColor(COLOR_BTNFACE),
                                  GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void MButtonMenu::_DRAW_ARROW(bool pressed, CDC* dc)
{
    if (!m_split)
        return;
    POINT points[3] = {m_arrow[0], m_arrow[1], m_arrow[2]};
    if (pressed)
        for (POINT& p : points) {
            ++p.x;
            ++p.y;
        }
    Triangle(*dc, points, ENABLED());
    SelectObject(dc->m_hDC, GetStockObject(WHITE_BRUSH));
}

void MButtonMenu::_DRAW_TEXT(bool pressed, CDC* dc)
{
    if (m_layout == 1)
        return;
    // Only a change is written: a button's new text asks for a repaint, and one asked for
    // on every paint kept the button repainting for as long as it was shown.
    CString text;
    GetWindowText(text);
    if (text != m_current.m_caption) {
        SetWindowText(m_current.m_caption);
        GetWindowText(text);
    }
    if (text.GetLength() > 80)
        text = text.Left(80);
    CRect r = m_caption_rect;
    if (pressed)
        r.OffsetRect(1, 2);
    buttonsupport::DrawCaption(*this, *dc, r, text,
                               m_text_align | DT_MODIFYSTRING | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE, ENABLED());
}
