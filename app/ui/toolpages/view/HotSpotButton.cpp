#include "ui/toolpages/view/HotSpotButton.h"

#include <algorithm>

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"

MButtonMenuHotSpot::MButtonMenuHotSpot() : m_mask(std::make_unique<vis::IVBitmapPAL>()) {}

MButtonMenuHotSpot::~MButtonMenuHotSpot() = default;

bool MButtonMenuHotSpot::LoadPictures(UINT stripBitmap, UINT /*paletteStripBitmap*/, UINT maskBitmap, int frameSize)
{
    // Screens here are never palette-based: the true-colour strip with the button colours.
    COLORMAP map[2] = {{RGB(192, 192, 192), ::GetSysColor(COLOR_BTNFACE)},
                       {RGB(121, 122, 168), ::GetSysColor(COLOR_BTNSHADOW)}};
    bool loaded = false;
    if (HBITMAP strip = ::CreateMappedBitmap(AfxGetResourceHandle(), INT_PTR(stripBitmap), 0, map, 2)) {
        CBitmap bitmap;
        bitmap.Attach(strip);
        m_pictures.DeleteImageList();
        loaded = m_pictures.Create(frameSize, frameSize, ILC_COLOR24 | ILC_MASK, 0, 1) &&
                 m_pictures.Add(&bitmap, RGB(192, 192, 192)) >= 0;
    }
    return m_mask->LoadBitmapResource(maskBitmap) && loaded;
}

void MButtonMenuHotSpot::SetPictureOrigin(CPoint origin)
{
    m_picture = CRect(origin, CSize(m_mask->Width(), int(m_mask->Image().Rows())));
}

bool MButtonMenuHotSpot::AddHotSpot(int32_t command, int32_t index, LPCWSTR text, COLORREF colour)
{
    return Add(command, index, text, colour, false);
}

bool MButtonMenuHotSpot::AddIsoHotSpot(int32_t command, int32_t index, LPCWSTR text, COLORREF colour)
{
    return Add(command, index, text, colour, true);
}

bool MButtonMenuHotSpot::Add(int32_t command, int32_t index, LPCWSTR text, COLORREF colour, bool iso)
{
    const vis::IVPalette& palette = m_mask->Palette().GetOrCreate();
    int key = -1;
    for (int i = 0; i < palette.Count() && key < 0; ++i) {
        const PALETTEENTRY& e = palette.Entry(i);
        if (RGB(e.peRed, e.peGreen, e.peBlue) == (colour & 0xFFFFFF))
            key = i;
    }
    if (key < 0)
        return false;
    if (iso && !m_isoGroupAdded) {
        ADD_ITEM(kIsoGroup, -1, -1, L"ISO");
        m_isoGroupAdded = true;
    }
    if (iso)
        ADD_ITEM(command, index, index, text, kIsoGroup);
    else
        ADD_ITEM(command, index, index, text);
    m_hotSpots.push_back({command, index, uint8_t(key)});
    return true;
}

int32_t MButtonMenuHotSpot::GetSelectedCommand() const
{
    for (const HotSpot& h : m_hotSpots)
        if (h.index == m_current)
            return h.command;
    return -1;
}

void MButtonMenuHotSpot::ShowIndex(int32_t index)
{
    if (m_tracking)
        return;
    m_selected = index;
    if (m_current != index) {
        m_current = index;
        if (m_hWnd)
            Invalidate(TRUE);
    }
}

void MButtonMenuHotSpot::EnableIsoItems(bool enable)
{
    int position = -1;
    CMenu& menu = DropDown();
    const UINT state = MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED);
    for (UINT i = 0, n = menu.GetMenuItemCount(); i < n; ++i) {
        CMenu* sub = menu.GetSubMenu(int(i));
        if (!sub)
            continue;
        position = int(i);
        for (UINT k = 0, m = sub->GetMenuItemCount(); k < m; ++k)
            sub->EnableMenuItem(k, state);
    }
    if (position >= 0)
        menu.EnableMenuItem(UINT(position), state);
}

void MButtonMenuHotSpot::HoverTest(int x, int y)
{
    const vis::MImage<uint8_t>& pixels = m_mask->Image();
    const int width = m_mask->Width(), height = int(pixels.Rows());
    if (!pixels.Data() || x < 0 || y < 0 || x >= width || y >= height)
        return;
    const uint8_t key = pixels.Data()[size_t(height - 1 - y) * pixels.Stride() + size_t(x)];
    const auto spot = std::find_if(m_hotSpots.begin(), m_hotSpots.end(), [key](const HotSpot& h) { return h.key == key; });
    if (spot == m_hotSpots.end() || spot->index == m_current)
        return;
    m_current = spot->index;
    SET_CURRENT_ITEM(spot->command);
    if (m_hWnd)
        Invalidate(TRUE);
}

void MButtonMenuHotSpot::OnHotMouseMove(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (client.PtInRect(point) && ::WindowFromPoint(screen) == m_hWnd) {
        if (!m_tracking) {
            m_tracking = true;
            if (::GetCapture() != m_hWnd)
                SetCapture();
            Invalidate(TRUE);
        }
        if (m_picture.PtInRect(point)) {
            HoverTest(point.x - m_picture.left, point.y - m_picture.top);
        } else if (m_current != m_selected) {
            m_current = m_selected;
            Invalidate(TRUE);
        }
        return;
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_tracking = false;
    m_current = m_selected;
    Invalidate(TRUE);
}

void MButtonMenuHotSpot::OnHotButtonUp(CPoint point)
{
    if (m_picture.PtInRect(point)) {
        HoverTest(point.x - m_picture.left, point.y - m_picture.top);
        m_selected = m_current;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), kChosenCode), reinterpret_cast<LPARAM>(m_hWnd));
    }
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void MButtonMenuHotSpot::MarkMenus(CMenu* menu)
{
    CMenu& main = DropDown();
    if (menu == &main || (menu && menu->m_hMenu == main.m_hMenu)) {
        if (m_current >= 1 && m_current <= 6)
            main.CheckMenuRadioItem(0, 5, UINT(m_current - 1), MF_BYPOSITION);
        else
            for (UINT i = 0; i < 6; ++i)
                main.CheckMenuItem(i, MF_BYPOSITION | MF_UNCHECKED);
        return;
    }
    if (!menu)
        return;
    if (m_current >= 7 && m_current <= 14)
        menu->CheckMenuRadioItem(0, 7, UINT(m_current - 7), MF_BYPOSITION);
    else
        for (UINT i = 0; i < 8; ++i)
            menu->CheckMenuItem(i, MF_BYPOSITION | MF_UNCHECKED);
}

BOOL MButtonMenuHotSpot::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (code == CN_COMMAND && !info) {
        const auto& items = Items();
        const auto item = std::find_if(items.begin(), items.end(), [id](const MButtonMenuItem& i) {
            return i.m_command == int(id) && i.m_data != kIsoGroup;
        });
        if (item != items.end())
            m_current = item->m_normal_image;
    }
    return MButtonMenu::OnCmdMsg(id, code, extra, info);
}

LRESULT MButtonMenuHotSpot::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        const LRESULT result = MButtonMenu::WindowProc(message, wParam, lParam);
        OnHotMouseMove(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return result;
    }
    case WM_LBUTTONUP:
        OnHotButtonUp(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_INITMENUPOPUP: {
        const LRESULT result = MButtonMenu::WindowProc(message, wParam, lParam);
        CMenu popup;
        popup.Attach(reinterpret_cast<HMENU>(wParam));
        MarkMenus(&popup);
        popup.Detach();
        return result;
    }
    default: return MButtonMenu::WindowProc(message, wParam, lParam);
    }
}

void MButtonMenuHotSpot::_DRAW_BITMAP(bool pressed, CDC* dc, int /*image*/)
{
    if (!m_pictures.GetSafeHandle())
        return;
    CPoint at = m_picture.TopLeft();
    if (pressed)
        at.Offset(1, 1);
    m_pictures.Draw(dc, m_current, at, ILD_TRANSPARENT);
}
