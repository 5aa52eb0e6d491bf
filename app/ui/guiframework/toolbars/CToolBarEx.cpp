/*
 * Lays out, paints and runs a toolbar window whose items are separators, picture buttons, tab-like
 * buttons and embedded child windows. Fill turns an ordinary CToolBar into items, Layout gives
 * each one a rectangle, and painting and hit testing then read those rectangles, an empty one
 * meaning that the item is not shown. Mouse messages arrive through WindowProc, move the hot item
 * and end as WM_COMMAND or a drop-down WM_NOTIFY to the bar's target. Idle updates flow the other
 * way and set each item's enabled and checked state. m_items owns the items, while the groups and
 * m_hot hold plain pointers into it, so these must be mended before an item is freed. Text is
 * measured and drawn in the same stock font, which Layout and OnPaint each select first.
 */
#include "ui/guiframework/toolbars/CToolBarEx.h"

#include <algorithm>
#include <optional>

#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/menus/MImageList.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"

namespace {

constexpr UINT kHelpHitTest = 0x0366;
// Message shown in the frame's status line while no item is hot.
constexpr UINT kIdleMessage = 57345;
constexpr int kDefaultImageSize = 24;
// Lies outside any laid-out button, so passing it to TrackMouse clears both the pressed and the
// arrow-pressed state.
const CPoint kFarAway(-4000, -4000);

// Measures in whatever font the dc holds, so the caller selects the bar's font first; otherwise
// the widths would not match the painted text.
int TextWidth(CDC& dc, const std::wstring& text)
{
    SIZE extent{};
    GetTextExtentPoint32W(dc.GetSafeHdc(), text.c_str(), int(text.size()), &extent);
    return int(extent.cx);
}

// Each channel raised towards 255 by its share of the distance.
COLORREF Lighter(COLORREF base)
{
    // The fraction is cut, not rounded: a red of 200 gains int(55 * 0.368) = 20 and becomes 220,
    // while 255 stays 255.
    auto up = [](int value, double share) { return std::min(255, value + int((255 - value) * share)); };
    return RGB(up(GetRValue(base), 0.3684210526315789), up(GetGValue(base), 0.3181818181818182),
               up(GetBValue(base), 0.358974358974359));
}

COLORREF Halfway(COLORREF from, COLORREF to)
{
    // The division rounds towards the first colour, so the order of the arguments can matter by
    // one: 10 to 15 gives 12, 15 to 10 gives 13.
    auto mid = [](int a, int b) { return a + (b - a) / 2; };
    return RGB(mid(GetRValue(from), GetRValue(to)), mid(GetGValue(from), GetGValue(to)),
               mid(GetBValue(from), GetBValue(to)));
}

// Bands of `edge` pixels blending first to mid and mid to last across the bar's thickness.
void ThreeBands(HDC dc, const CRect& area, bool horizontal, COLORREF first, COLORREF mid, COLORREF last, int edge)
{
    using namespace MControlDrawing;
    // The colours change across the thickness, so a horizontal bar blends downwards and a vertical
    // one from left to right.
    const EGradientDirection direction = horizontal ? eTopToBottom : eLeftToRight;
    CRect head = area, body = area, tail = area;
    if (horizontal) {
        // The clamps keep the bands from overlapping on a thin bar. With a height of 20 and an
        // edge of 16, the head takes 0 to 16, the tail only 16 to 20, and the body is empty.
        head.bottom = std::min(area.bottom, area.top + edge);
        tail.top = std::max(head.bottom, area.bottom - edge);
        body.top = head.bottom;
        body.bottom = tail.top;
    } else {
        head.right = std::min(area.right, area.left + edge);
        tail.left = std::max(head.right, area.right - edge);
        body.left = head.right;
        body.right = tail.left;
    }
    GradientFillRect(dc, head, first, mid, 30, direction);
    if (!body.IsRectEmpty())
        CDC::FromHandle(dc)->FillSolidRect(&body, mid);
    GradientFillRect(dc, tail, mid, last, 30, direction);
}

void DrawImage(CDC& dc, IImageList* images, int32_t index, CPoint at, bool disabled, bool hot)
{
    // A negative index means the command has no picture, and a bar without a registry has no image
    // list; both draw nothing.
    if (images && index >= 0)
        images->Draw(dc, index, at, disabled, hot);
}

} // namespace

namespace {

struct PressedLook {
    COLORREF top, bottom;
    int width;
};

// Read from the settings on first use after a reload, not on every paint.
std::optional<PressedLook>& CachedPressedLook()
{
    // One copy serves all bars. It stays empty until the first pressed button is painted and again
    // after ReloadPressedGradient.
    static std::optional<PressedLook> look;
    return look;
}

} // namespace

void ReloadPressedGradient()
{
    // Only drops the cached values; nothing is repainted here, and the settings are read again at
    // the next pressed button drawn.
    CachedPressedLook().reset();
}

// The look of a pressed button, from the application's "_test_xplook_" settings.
void PaintPressedGradient(CDC& dc, const CRect& area, bool horizontal)
{
    std::optional<PressedLook>& look = CachedPressedLook();
    if (!look) {
        // System colours and a width of 5 stand in for settings that are absent, and for all three
        // when there is no application object. They are cached like values that were read.
        PressedLook read{GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DFACE), 5};
        if (CWinApp* app = AfxGetApp()) {
            read.top = COLORREF(app->GetProfileInt(L"_test_xplook_", L"Color Top", int(read.top)));
            read.bottom = COLORREF(app->GetProfileInt(L"_test_xplook_", L"Color Bottom", int(read.bottom)));
            read.width = int(app->GetProfileInt(L"_test_xplook_", L"Width", read.width));
        }
        look = read;
    }
    ThreeBands(dc.GetSafeHdc(), area, horizontal, look->top, Halfway(look->bottom, look->top), look->bottom,
               look->width);
}

// ---------------------------------------------------------------- items

int CToolBarEx::CToolBarItem::Extent(CSize button, CDC&) const
{
    return button.cx;
}

// The cursor carries the running edge from item to item: its right side in a horizontal bar, its
// bottom in a vertical one. An override must advance it too, or the next item would land on top of
// this one.
void CToolBarEx::CToolBarItem::Layout(CRect& cursor, CSize button, CDC& dc)
{
    if (m_horizontal) {
        m_rect = CRect(cursor.right, cursor.top, cursor.right + Extent(button, dc), cursor.top + button.cy);
        cursor.right = m_rect.right;
    } else {
        // Extent measures widths only, so the height of a separator in a vertical bar has to be
        // chosen by type here.
        const bool separator = dynamic_cast<CToolBarSeperator*>(this) != nullptr;
        m_rect = CRect(cursor.left, cursor.bottom, cursor.left + button.cx,
                       cursor.bottom + (separator ? kSeparatorSize : button.cy));
        cursor.bottom = m_rect.bottom;
    }
}

void CToolBarEx::CToolBarSeperator::Draw(CDC& dc, CSkinner& skin, IImageList*, const CToolBarEx&)
{
    if (m_horizontal) {
        // A groove of two one-pixel lines in the middle: a rectangle from 10 to 16 gets its shadow
        // at x = 12 and its highlight at x = 13.
        const int x = m_rect.left + m_rect.Width() / 2 - 1;
        dc.FillSolidRect(x, m_rect.top, 1, m_rect.Height() - 1, skin.GetColor3DShadow());
        dc.FillSolidRect(x + 1, m_rect.top, 1, m_rect.Height() - 1, skin.GetColor3DHighlight());
    } else {
        const int y = m_rect.top + m_rect.Height() / 2 - 1;
        dc.FillSolidRect(m_rect.left, y, m_rect.Width() + 30, 1, skin.GetColor3DShadow());
        dc.FillSolidRect(m_rect.left, y + 1, m_rect.Width() + 30, 1, skin.GetColor3DHighlight());
    }
}

// The embedded window keeps its own size and is only moved: one pixel after the previous item and
// centred in the button height. In a 32-pixel row a window 22 high starts 5 pixels down. Without a
// live window the item has no width.
void CToolBarEx::CToolBarChildWnd::Layout(CRect& cursor, CSize button, CDC&)
{
    CRect own(0, 0, 0, 0);
    if (m_window && m_window->GetSafeHwnd())
        m_window->GetWindowRect(&own);
    m_rect = CRect(cursor.right + 1, cursor.top + (button.cy - own.Height()) / 2, cursor.right + 1 + own.Width(),
                   cursor.top + (button.cy - own.Height()) / 2 + own.Height());
    cursor.right = m_rect.right;
    if (m_window && m_window->GetSafeHwnd())
        m_window->SetWindowPos(nullptr, m_rect.left, m_rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Must equal what Layout adds to the cursor, the window's width and its one-pixel gap, because the
// bar uses this value to decide whether the item still fits.
int CToolBarEx::CToolBarChildWnd::Extent(CSize, CDC&) const
{
    CRect own(0, 0, 0, 0);
    if (m_window && m_window->GetSafeHwnd())
        m_window->GetWindowRect(&own);
    return own.Width() + 1;
}

// The bar does not paint the embedded window, so the flag alone would leave it on the screen; the
// window itself is shown or hidden as well.
void CToolBarEx::CToolBarChildWnd::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_window && m_window->GetSafeHwnd())
        m_window->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

// A 30-pixel button with 40 pixels of text takes 30 + 3 + 40 + 3 = 76, and kArrowWidth more if it
// has a drop-down arrow. The dc must already hold the bar's font.
int CToolBarEx::CToolBarButton::Extent(CSize button, CDC& dc) const
{
    int width = button.cx + (m_dropDown ? kArrowWidth : 0);
    if (m_showText && !m_text.empty())
        width += 3 + TextWidth(dc, m_text) + 3;
    return width;
}

// The result tells the command update whether a repaint is needed, which keeps idle updates from
// redrawing unchanged buttons.
bool CToolBarEx::CToolBarButton::SetChecked(int checked)
{
    const bool changed = m_checked != checked;
    m_checked = checked;
    return changed;
}

// In a horizontal bar the arrow is a strip of full height at the right; in a vertical one it is
// just the lower right corner of 7 by 7 pixels. For a button ending at (30, 32) that is x from 23
// to 29 and y from 25 to 31, as PtInRect leaves out the right and bottom edges.
bool CToolBarEx::CToolBarButton::IsOnArrow(CPoint point) const
{
    if (!m_dropDown || !m_rect.PtInRect(point))
        return false;
    if (m_horizontal)
        return point.x >= m_rect.right - kArrowWidth;
    return point.x >= m_rect.right - 7 && point.y >= m_rect.bottom - 7;
}

// Face and arrow are not pressed at the same time: whichever part the point is on takes the state
// and the other is cleared. A point off the button clears both. Returns true when something
// changed and the button needs a repaint.
bool CToolBarEx::CToolBarButton::TrackMouse(bool pressed, CPoint point)
{
    const uint8_t wasPressed = m_pressed, wasDropDown = m_dropDownPressed;
    if (!m_dropDown) {
        m_pressed = pressed && m_rect.PtInRect(point);
    } else if (!IsOnArrow(point)) {
        m_pressed = pressed && m_rect.PtInRect(point);
        m_dropDownPressed = 0;
    } else {
        m_dropDownPressed = pressed;
        m_pressed = 0;
    }
    return wasPressed != m_pressed || wasDropDown != m_dropDownPressed;
}

void CToolBarEx::CToolBarButton::DrawFace(CDC& dc, CSkinner& skin, IImageList* images, bool hot)
{
    // A checked button and one held down look the same; both suppress the raised hot border.
    const bool down = m_checked || m_pressed;
    CRect face = m_rect;
    if (down) {
        PaintPressedGradient(dc, m_rect, m_horizontal);
        CRect edge = m_rect;
        edge.left += 2;
        edge.top += 2;
        dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);
    } else if (hot) {
        dc.Draw3dRect(&m_rect, skin.GetColor3DHighlight(), skin.GetColor3DShadow());
    }
    if (m_dropDown && m_horizontal) {
        CRect arrow(m_rect.right - kArrowWidth, m_rect.top, m_rect.right, m_rect.bottom);
        if (hot)
            arrow.OffsetRect(1, 1);
        skin.DrawButtonDropDownArrow(&dc, arrow, m_pressed || m_dropDownPressed, hot);
        face.right -= kArrowWidth;
    } else if (m_dropDown) {
        // A small triangle built from six rows that widen to the left. For a button ending at (30,
        // 32) that is not hot, the first row is one pixel at (28, 25) and the last is six pixels
        // from x = 23 at y = 30. Hot moves it up and left by one.
        const int inset = hot ? 1 : 0;
        for (int i = 0; i < 6; ++i)
            dc.FillSolidRect(m_rect.right - i - 2 - inset, m_rect.bottom - 7 + i - inset, i + 1, 1,
                             skin.GetColorWindowText());
    }
    // A pressed or checked picture moves one pixel right and down. An enabled one that is not hot
    // also sits one pixel lower, so it seems to rise when the mouse comes over it.
    const int shift = down ? 1 : 0;
    const int lower = m_enabled && !hot ? 1 : 0;
    DrawImage(dc, images, m_image, CPoint(m_rect.left + 3 + shift, m_rect.top + 3 + shift + lower), !m_enabled, hot);
    if (m_showText && !m_text.empty() && m_horizontal) {
        // Room for a picture is kept even if the command has none, so the texts of neighbouring
        // buttons start at the same offset.
        const int imageWidth = images ? int(images->GetItemWidth()) : kDefaultImageSize;
        RECT text{m_rect.left + 3 + imageWidth + 3, m_rect.top, face.right, m_rect.bottom};
        dc.SetBkMode(TRANSPARENT);
        if (hot) {
            // Hot text is drawn twice: first a grey shadow in place, then the real text one pixel
            // left and two up. The order matters, as the shadow would otherwise cover the text.
            dc.SetTextColor(RGB(202, 202, 202));
            DrawTextW(dc.GetSafeHdc(), m_text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            OffsetRect(&text, -1, -2);
        }
        dc.SetTextColor(m_enabled ? RGB(0, 0, 0) : RGB(128, 128, 128));
        DrawTextW(dc.GetSafeHdc(), m_text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void CToolBarEx::CToolBarButton::Draw(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx&)
{
    DrawFace(dc, skin, images, false);
}

void CToolBarEx::CToolBarButton::DrawHot(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx&)
{
    // Passing the enabled flag as the hot flag keeps a disabled button from lighting up under the
    // mouse.
    DrawFace(dc, skin, images, m_enabled);
}

int CToolBarEx::CTabLikeButton::Extent(CSize button, CDC& dc) const
{
    return button.cx + (m_showText && !m_text.empty() ? 3 + TextWidth(dc, m_text) + 3 : 0);
}

bool CToolBarEx::CTabLikeButton::SetChecked(int selected)
{
    const bool changed = m_selected != selected;
    m_selected = selected;
    return changed;
}

void CToolBarEx::CTabLikeButton::DrawTab(CDC& dc, CSkinner& skin, IImageList* images, bool hot)
{
    skin.DrawTabLikeButton(&dc, m_rect, m_selected != 0, hot, COLORREF(m_tabValue));
    DrawImage(dc, images, m_image, CPoint(m_rect.left + 3, m_rect.top + 8), !m_enabled, hot);
    if (m_showText && !m_text.empty()) {
        // Unlike a plain button, a tab without a picture reserves no room for one, and its text
        // moves to the left.
        const int imageWidth = images && m_image >= 0 ? int(images->GetItemWidth()) : 0;
        RECT text{m_rect.left + 3 + imageWidth + 3, m_rect.top, m_rect.right, m_rect.bottom};
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(!m_enabled ? RGB(128, 128, 128) : RGB(0, 0, 0));
        DrawTextW(dc.GetSafeHdc(), m_text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void CToolBarEx::CTabLikeButton::Draw(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx&)
{
    DrawTab(dc, skin, images, false);
}

void CToolBarEx::CTabLikeButton::DrawHot(CDC& dc, CSkinner& skin, IImageList* images, const CToolBarEx&)
{
    DrawTab(dc, skin, images, m_enabled);
}

void CToolBarEx::CCmdUIToolBarEx::Enable(BOOL on)
{
    // Marks the state as decided, so that DoUpdate's step for commands without a handler does not
    // disable the item afterwards.
    m_bEnableChanged = TRUE;
    if (m_item.SetEnabled(on != FALSE))
        m_bar.InvalidateItem(m_item);
}

void CToolBarEx::CCmdUIToolBarEx::SetCheck(int check)
{
    if (m_item.SetChecked(check))
        m_bar.InvalidateItem(m_item);
}

// ---------------------------------------------------------------- the bar

CToolBarEx::CToolBarEx(MCommandInfoManager* registry, int imageKind) : m_registry(registry), m_imageKind(imageKind)
{
    // Holds only until the first Fill, which works out the button size anew from the images.
    if (imageKind == 2)
        m_button.cx = 16;
}

CToolBarEx::~CToolBarEx()
{
    // The window must go while this class's members still exist: its WM_DESTROY comes back to
    // WindowProc, which empties the item lists.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CToolBarEx::Create(CWnd* parent, UINT id)
{
    CRect area(0, 0, 0, 0);
    if (parent)
        parent->GetClientRect(&area);
    // The starting size is the parent's client width and two button rows; with no parent the width
    // is zero.
    if (!CWnd::Create(nullptr, L"CToolBarEx window", WS_CHILD | WS_VISIBLE, CRect(0, 0, area.Width(), 2 * m_button.cy),
                      parent, id))
        return FALSE;
    CreateToolTip();
    return TRUE;
}

// May be called repeatedly: it does nothing without a window or while a tooltip exists.
// CToolTipCtrlEx calls it again when the bar has outlived its tooltip.
void CToolBarEx::CreateToolTip()
{
    if (!GetSafeHwnd() || m_tooltip.GetSafeHwnd() || !m_tooltip.Create(this))
        return;
    // The whole bar is registered as a single tool. Its text is a placeholder that ShowTooltip
    // replaces each time the hot item changes.
    m_tooltip.AddTool(this, L"ToolTip");
    m_tooltip.Activate(TRUE);
}

LRESULT CToolTipCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tooltip's parent can be asked for only while its window still exists, so both handles
    // are noted here for PostNcDestroy.
    if (message == WM_DESTROY) {
        m_parentAtDestroy = ::GetParent(m_hWnd);
        m_ownerAtDestroy = m_bar ? m_bar->GetSafeHwnd() : nullptr;
    }
    return CToolTipCtrl::WindowProc(message, wParam, lParam);
}

void CToolTipCtrlEx::PostNcDestroy()
{
    // Taken into locals and cleared first, so that a tooltip created below starts with no handles
    // from the one that died.
    const HWND owner = m_ownerAtDestroy, parent = m_parentAtDestroy;
    m_ownerAtDestroy = m_parentAtDestroy = nullptr;
    // Dying with the bar's own top-level window (the bar goes too), or after the bar: nothing to do.
    if (!owner || !::IsWindow(owner) || CWnd::FromHandlePermanent(owner) != m_bar)
        return;
    // A tooltip dies with the top-level window it belongs to, but the bar may have moved to
    // another one by then. If a bar docks back and its floating frame is destroyed, its root is
    // now the main frame, which differs from the noted parent, and it gets a new tooltip.
    if (::GetAncestor(owner, GA_ROOT) != parent)
        m_bar->CreateToolTip();
}

IImageList* CToolBarEx::GetImages() const
{
    return m_registry ? m_registry->GetImageList(m_imageKind) : nullptr;
}

// Appends the source's buttons as a new group; groups filled earlier stay. A command the registry
// does not know is skipped, so without a registry only separators come through.
bool CToolBarEx::Fill(CToolBar& source, UINT groupId)
{
    IImageList* images = GetImages();
    const CSize image = images ? CSize(int(images->GetItemWidth()), int(images->GetItemHeight()))
                               : CSize(kDefaultImageSize, kDefaultImageSize);
    // Pictures of 24 by 24 give buttons of 30 by 32. The size is common to the bar, so the latest
    // Fill sets it for the earlier groups too.
    m_button = CSize(image.cx + 6, image.cy + 8);
    Group group;
    group.id = groupId;
    for (int i = 0; i < source.GetCount(); ++i) {
        TBBUTTON b{};
        source.GetButton(i, &b);
        std::unique_ptr<CToolBarItem> item;
        const MCommandInfo* command = nullptr;
        if (b.fsStyle & TBSTYLE_SEP) {
            item = std::make_unique<CToolBarSeperator>();
        } else {
            command = m_registry ? m_registry->FindCommand(uint32_t(b.idCommand)) : nullptr;
            if (!command)
                continue;
            if (command->tabLike) {
                auto tab = std::make_unique<CTabLikeButton>();
                tab->m_image = command->imageIndex;
                tab->m_tabValue = command->tabValue;
                tab->m_showText = command->showText != 0;
                if (tab->m_showText)
                    tab->m_text = command->buttonText;
                item = std::move(tab);
            } else {
                auto button = std::make_unique<CToolBarButton>();
                button->m_image = command->imageIndex;
                button->m_dropDown = command->dropDown != 0;
                button->m_showText = command->showText != 0;
                if (button->m_showText)
                    button->m_text = command->buttonText;
                item = std::move(button);
            }
            item->m_rightAligned = command->rightAligned;
        }
        item->m_command = uint32_t(b.idCommand);
        item->m_horizontal = m_horizontal;
        // The group's pointer is taken before the move, after which item would be null. It stays
        // valid when m_items grows, since only the owning pointers move and not the items.
        group.items.push_back(item.get());
        m_items.push_back(std::move(item));
    }
    m_groups.push_back(std::move(group));
    Layout();
    if (GetSafeHwnd())
        Invalidate();
    return true;
}

void CToolBarEx::SetHorizontal(bool horizontal)
{
    // Each item keeps its own copy of the direction for layout, hit testing and drawing, so the
    // bar's flag and the items' flags have to change together.
    m_horizontal = horizontal;
    for (auto& item : m_items)
        item->m_horizontal = horizontal;
    Layout();
    if (GetSafeHwnd())
        Invalidate();
}

// Receives the bar's commands, notifications and update requests: the owner if there is one, else
// the parent. It can be null, and callers test for that.
CWnd* CToolBarEx::Target() const
{
    CWnd* owner = GetOwner();
    return owner ? owner : GetParent();
}

// Items are fitted to the main window's client width and not to the bar's own, so a bar that is
// narrow at the moment does not lose buttons. The bar's own width serves only when no main window
// exists; with neither the result is 0 and no item with a width fits.
int CToolBarEx::ReferenceWidth() const
{
    CWnd* main = nullptr;
    if (const MGuiController* controller = MGuiManagement::GetController())
        main = controller->GetMainWindow();
    if (!main)
        main = AfxGetMainWnd();
    CRect area(0, 0, 0, 0);
    if (main && main->GetSafeHwnd())
        main->GetClientRect(&area);
    else if (GetSafeHwnd())
        GetClientRect(&area);
    return area.Width();
}

// Assigns each item's rectangle and returns the size the bar asks for. A horizontal bar places its
// left run first, then the right-aligned items backwards from the far edge; a vertical bar stacks
// downwards. It does not repaint, so callers that change items invalidate the window themselves.
CRect CToolBarEx::Layout()
{
    // The screen's dc lets the text be measured before the bar has a window. The font is the one
    // OnPaint draws with.
    HDC screen = ::GetDC(nullptr);
    CDC dc(screen);
    const HGDIOBJ previous = screen ? ::SelectObject(screen, ::GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetClientRect(&client);
    // An empty rectangle marks an item as not shown; ItemAt and OnPaint both pass over it.
    const CRect scratchless(0, 0, 0, 0);
    CRect result(0, 0, 0, 0);
    if (m_horizontal) {
        const int reference = ReferenceWidth();
        CRect cursor(0, client.top, 0, client.top);
        size_t i = 0;
        bool full = false;
        // The first right-aligned item ends the left run. From there on all items belong to the
        // right-hand run, whatever their own flag says.
        for (; i < m_items.size() && !m_items[i]->m_rightAligned; ++i) {
            CToolBarItem& item = *m_items[i];
            if (!item.m_visible || full) {
                item.m_rect = scratchless;
                continue;
            }
            // An item that would pass the main window's edge and everything after it drop out.
            if (cursor.right + item.Extent(m_button, dc) > reference) {
                full = true;
                item.m_rect = scratchless;
                continue;
            }
            item.Layout(cursor, m_button, dc);
        }
        const int leftEnd = cursor.right;
        const bool rightAligned = i < m_items.size();
        int right = reference;
        bool stopped = false;
        // Runs from the last item back, so that one touches the edge. At least a button's width
        // must stay free after the left run: with a reference of 400, a left end of 300 and
        // 30-pixel buttons, one item of 60 starts at 340 and fits, but a second would start at
        // 280, below 330, and is dropped.
        for (size_t j = m_items.size(); j-- > i;) {
            CToolBarItem& item = *m_items[j];
            const int width = item.Extent(m_button, dc);
            if (!item.m_visible || stopped || right - width < leftEnd + m_button.cx) {
                // A hidden item is merely skipped, while a visible one that does not fit also
                // drops the items to its left, so no gap opens in the run.
                stopped = stopped || item.m_visible;
                item.m_rect = scratchless;
                continue;
            }
            // Item layout grows to the right, so each item gets a fresh cursor of zero width at
            // its own left edge.
            CRect at(right - width, client.top, right - width, client.top);
            item.Layout(at, m_button, dc);
            right -= width;
        }
        result = CRect(0, 0, (m_stretch || rightAligned) ? reference : leftEnd, rightAligned ? m_button.cy : 0);
    } else {
        CRect cursor(0, 0, 0, 0);
        for (auto& item : m_items) {
            // Right alignment has no counterpart in a vertical bar, and such items are left out
            // there.
            if (!item->m_visible || item->m_rightAligned) {
                item->m_rect = scratchless;
                continue;
            }
            item->Layout(cursor, m_button, dc);
        }
        // Six pixels are kept free below the last item: three buttons 32 high ask for 102.
        result = CRect(0, 0, m_button.cx, cursor.bottom + 6);
    }
    if (screen) {
        if (previous)
            ::SelectObject(screen, previous);
        ::ReleaseDC(nullptr, screen);
    }
    // The handle was given back with ReleaseDC above; cleared here, it is not deleted a second
    // time by the CDC destructor.
    dc.m_hDC = nullptr;
    return result;
}

// With duplicate commands the first item wins. The pointer stays the bar's own and is good only
// until that item is removed or replaced.
CToolBarEx::CToolBarItem* CToolBarEx::FindItem(uint32_t command) const
{
    for (const auto& item : m_items)
        if (item->m_command == command)
            return item.get();
    return nullptr;
}

CToolBarEx::CToolBarItem* CToolBarEx::ItemAt(CPoint point) const
{
    for (const auto& item : m_items)
        if (item->m_visible && !item->m_rect.IsRectEmpty() && item->m_rect.PtInRect(point))
            return item.get();
    return nullptr;
}

void CToolBarEx::InvalidateItem(const CToolBarItem& item)
{
    // No erase is needed, because OnPaint lays the background under the items itself.
    if (GetSafeHwnd())
        InvalidateRect(&item.m_rect, FALSE);
}

// Replaces the button of the first command by one that shows and hides the items after it, up to
// and including the last command. The last must come after the first, and the first must be a
// CToolBarButton; otherwise nothing changes and the result is false.
bool CToolBarEx::MakeAutoHide(uint32_t first, uint32_t last)
{
    auto at = std::find_if(m_items.begin(), m_items.end(), [first](const auto& i) { return i->m_command == first; });
    if (at == m_items.end())
        return false;
    auto* button = dynamic_cast<CToolBarButton*>(at->get());
    const auto end = std::find_if(at + 1, m_items.end(), [last](const auto& i) { return i->m_command == last; });
    if (!button || end == m_items.end())
        return false;
    auto hide = std::make_unique<CToolBarButtonAutoHide>();
    hide->m_visible = button->m_visible;
    hide->m_horizontal = button->m_horizontal;
    hide->m_enabled = button->m_enabled;
    hide->m_image = button->m_image;
    hide->m_command = button->m_command;
    hide->m_rect = button->m_rect;
    hide->m_lastCommand = last;
    // Checked stands for the range being shown, which is where it starts; OnLButtonUp toggles it.
    hide->m_checked = 1;
    // The groups and m_hot are pointed at the new item before the assignment to the list frees the
    // old button.
    for (Group& group : m_groups)
        std::replace(group.items.begin(), group.items.end(), static_cast<CToolBarItem*>(button),
                     static_cast<CToolBarItem*>(hide.get()));
    if (m_hot == button)
        m_hot = hide.get();
    *at = std::move(hide);
    return true;
}

bool CToolBarEx::SetDropDown(uint32_t command)
{
    for (auto& item : m_items)
        if (auto* button = dynamic_cast<CToolBarButton*>(item.get()); button && button->m_command == command) {
            // The rectangle stays as it is here; the arrow's extra width in a horizontal bar
            // counts from the next Layout.
            button->m_dropDown = true;
            return true;
        }
    return false;
}

// Inserts before the given command, or at the end if the value is negative or no item has that
// command. The 64-bit type leaves room for a negative mark beside the full range of command ids.
// The item joins no group, so BuildScratchToolBar does not see it.
bool CToolBarEx::InsertChildWindow(CWnd* window, uint32_t id, int64_t before)
{
    if (window && GetSafeHwnd() && window->GetParent() != this)
        ::SetParent(window->GetSafeHwnd(), m_hWnd);
    auto item = std::make_unique<CToolBarChildWnd>(window);
    item->m_command = id;
    item->m_horizontal = m_horizontal;
    auto at = before < 0 ? m_items.end() : std::find_if(m_items.begin(), m_items.end(), [before](const auto& i) {
        return int64_t(i->m_command) == before;
    });
    m_items.insert(at, std::move(item));
    Layout();
    if (GetSafeHwnd())
        Invalidate();
    return true;
}

// Asks the window through WM_GETMINMAXINFO; a CToolBarEx answers by running its layout. If the
// window fills nothing in, the size stays 0 by 0.
CSize MinimumTrackSize(CWnd& window)
{
    MINMAXINFO info{};
    window.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return CSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
}

// Rebuilds a plain CToolBar from the first group only, in order, with 0 for each separator.
// Returns null without a group, without a parent window or if creation fails; otherwise the caller
// owns the bar.
std::unique_ptr<CToolBar> CToolBarEx::BuildScratchToolBar() const
{
    if (m_groups.empty())
        return nullptr;
    std::vector<UINT> ids;
    for (const CToolBarItem* item : m_groups.front().items)
        if (std::any_of(m_items.begin(), m_items.end(), [item](const auto& own) { return own.get() == item; }))
            ids.push_back(dynamic_cast<const CToolBarSeperator*>(item) ? 0u : UINT(item->m_command));
    CWnd* parent = AfxGetMainWnd();
    if (!parent || !parent->GetSafeHwnd())
        parent = GetParent();
    auto bar = std::make_unique<CToolBar>();
    if (!parent || !bar->Create(parent, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM, 59392) ||
        !bar->SetButtons(ids.data(), int(ids.size())))
        return nullptr;
    return bar;
}

bool CToolBarEx::HasChildWindow() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const auto& item) { return dynamic_cast<const CToolBarChildWnd*>(item.get()) != nullptr; });
}

bool CToolBarEx::RemoveItem(uint32_t id)
{
    auto at = std::find_if(m_items.begin(), m_items.end(), [id](const auto& i) { return i->m_command == id; });
    if (at == m_items.end())
        return false;
    // The plain pointers in the groups and in m_hot go first, while the item they refer to still
    // exists.
    for (Group& group : m_groups)
        group.items.erase(std::remove(group.items.begin(), group.items.end(), at->get()), group.items.end());
    if (m_hot == at->get())
        m_hot = nullptr;
    m_items.erase(at);
    Layout();
    if (GetSafeHwnd())
        Invalidate();
    return true;
}

void CToolBarEx::PaintBackground(CDC& dc, const CRect& area) const
{
    CSkinner& skin = const_cast<CToolBarEx*>(this)->_GetSkinner();
    // CLR_INVALID means that the bar has no colour of its own and takes the skin's face colour.
    const COLORREF base = m_background == CLR_INVALID ? skin.GetColor3DFace() : m_background;
    const COLORREF light = Lighter(base);
    ThreeBands(dc.GetSafeHdc(), area, m_horizontal, light, Halfway(base, light), base, 16);
}

void CToolBarEx::OnPaint()
{
    // Built before the early return, since it is this object that validates the update region;
    // without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    CRect clip;
    dc.GetClipBox(&clip);
    if (clip.IsRectEmpty())
        return;
    const HGDIOBJ previous = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    CRect area;
    GetClientRect(&area);
    if (m_stretch)
        area.right = std::max(area.right, LONG(ReferenceWidth()));
    PaintBackground(dc, area);
    IImageList* images = GetImages();
    CSkinner& skin = _GetSkinner();
    for (const auto& item : m_items) {
        // Only items touching the area to be redrawn are painted, so a change of one button costs
        // little.
        CRect meet;
        if (!item->m_visible || item->m_rect.IsRectEmpty() || !meet.IntersectRect(&item->m_rect, &clip))
            continue;
        if (item.get() == m_hot && item->IsEnabled())
            item->DrawHot(dc, skin, images, *this);
        else
            item->Draw(dc, skin, images, *this);
    }
    if (previous)
        ::SelectObject(dc.GetSafeHdc(), previous);
}

// The one place where the hot item changes with the mouse. The old button loses its press, and the
// tooltip and status line follow the new item. Setting the same item again does nothing.
void CToolBarEx::SetHot(CToolBarItem* item)
{
    if (item == m_hot)
        return;
    if (auto* previous = dynamic_cast<CToolBarButton*>(m_hot)) {
        previous->TrackMouse(false, kFarAway);
        InvalidateItem(*previous);
    }
    m_hot = item;
    if (m_hot && m_hot->IsEnabled())
        InvalidateItem(*m_hot);
    ShowTooltip();
}

// Asks the target for the text as a tooltip control would, then adds the first shortcut if the
// command has one, giving for example "Save (Ctrl+S)". The text in the fixed buffer wins over the
// pointer.
std::wstring CToolBarEx::TipTextOf(uint32_t commandId) const
{
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = commandId;
    info.hdr.code = UINT(TTN_NEEDTEXTW);
    if (CWnd* target = Target())
        target->SendMessage(WM_NOTIFY, commandId, reinterpret_cast<LPARAM>(&info));
    // A handler may have filled the buffer to its last character, so the end is forced before it
    // is read as a string.
    info.szText[std::size(info.szText) - 1] = 0;
    std::wstring text = info.szText[0] ? std::wstring(info.szText) : info.lpszText ? std::wstring(info.lpszText) : L"";
    if (const MCommandInfo* command = m_registry ? m_registry->FindCommand(commandId) : nullptr)
        if (!command->keys.empty())
            text += L" (" + MCommandInfoManager::GetKeyText(*command, 0) + L")";
    return text;
}

// Finds the embedded window by its handle, which the request carries in idFrom, and answers with
// the text of that item's command. False leaves the request to the default handling.
bool CToolBarEx::OnChildTipRequest(NMHDR* request)
{
    const auto child = std::find_if(m_items.begin(), m_items.end(), [request](const auto& item) {
        const auto* embedded = dynamic_cast<const CToolBarChildWnd*>(item.get());
        return embedded && embedded->m_window && embedded->m_window->GetSafeHwnd() == HWND(request->idFrom);
    });
    if (child == m_items.end())
        return false;
    const std::wstring text = TipTextOf((*child)->m_command);
    if (request->code == UINT(TTN_NEEDTEXTW)) {
        // The tooltip reads the text after this call returns, so it goes into a member buffer and
        // not a local one. It is cut to leave room for the final zero.
        const size_t n = std::min(text.size(), m_childTipW.size() - 1);
        std::copy_n(text.begin(), n, m_childTipW.begin());
        m_childTipW[n] = 0;
        reinterpret_cast<NMTTDISPINFOW*>(request)->lpszText = m_childTipW.data();
    } else {
        // A text longer than the buffer is cut, not dropped: the conversion fails whole.
        int length = int(text.size());
        // The length has to be tested in converted bytes, since a character may need more than one
        // in the ANSI code page.
        while (length > 0 && ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr) >
                                 int(m_childTipA.size() - 1))
            --length;
        const int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, m_childTipA.data(),
                                            int(m_childTipA.size() - 1), nullptr, nullptr);
        // Also covers a conversion that yields nothing: the index is then 0 and the tip is empty.
        m_childTipA[size_t(std::max(n, 0))] = 0;
        reinterpret_cast<NMTTDISPINFOA*>(request)->lpszText = m_childTipA.data();
    }
    return true;
}

void CToolBarEx::ShowTooltip()
{
    CFrameWnd* frame = GetParentFrame();
    // A separator has no command to describe, so it counts as no item at all.
    if (!m_hot || dynamic_cast<CToolBarSeperator*>(m_hot)) {
        if (frame)
            frame->SetMessageText(kIdleMessage);
        if (m_tooltip.GetSafeHwnd()) {
            m_tooltip.Pop();
            m_tooltip.UpdateTipText(L"", this);
        }
        m_tipText.clear();
        return;
    }
    const std::wstring text = TipTextOf(m_hot->m_command);
    m_tipText = text;
    if (m_tooltip.GetSafeHwnd()) {
        // The visible tip is taken down before the text changes, so the old tip does not linger
        // over the new item.
        m_tooltip.Pop();
        m_tooltip.UpdateTipText(text.c_str(), this);
    }
    if (frame)
        frame->SetMessageText(m_hot->m_command);
}

// Sent and not posted, so the target has handled the drop-down by the time this returns. The
// rectangle is in the bar's client coordinates.
void CToolBarEx::SendDropDown(const CToolBarItem& item)
{
    NMTOOLBARW notice{};
    notice.hdr.hwndFrom = m_hWnd;
    notice.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    notice.hdr.code = UINT(kDropDownCode);
    notice.iItem = int(item.m_command);
    notice.rcButton = item.m_rect;
    if (CWnd* target = Target())
        target->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&notice));
}

void CToolBarEx::OnMouseMove(CPoint point)
{
    // Moves are ignored while the bar is suspended, which the next idle update ends, and when the
    // mouse is reported at the very point of the last help query.
    if (m_suspended || point == m_lastHelpPoint)
        return;
    m_lastHelpPoint = CPoint(-100, -100);
    CRect client;
    GetClientRect(&client);
    // A point outside can still arrive while the bar holds the mouse capture, which is then given
    // up.
    if (!client.PtInRect(point)) {
        SetHot(nullptr);
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        return;
    }
    if (!m_leaveTracking) {
        // Windows reports the leave once per request. The flag avoids asking on each move, and
        // OnMouseLeave clears it so that the next entry asks again.
        TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&request);
        m_leaveTracking = true;
    }
    CToolBarItem* item = ItemAt(point);
    if (item != m_hot) {
        SetHot(item);
        // Sliding onto another item with the button held presses that one as if the click had
        // begun there. SetHot has just cleared the button left behind.
        if (item && (GetKeyState(VK_LBUTTON) & 0x8000))
            OnLButtonDown(point);
    }
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.Activate(TRUE);
}

void CToolBarEx::OnMouseLeave()
{
    m_leaveTracking = false;
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.Activate(FALSE);
    SetHot(nullptr);
    KillTimer(kDropDownTimer);
}

void CToolBarEx::OnLButtonDown(CPoint point)
{
    if (!m_leaveTracking) {
        TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&request);
        m_leaveTracking = true;
    }
    // A press may come without a move before it, so the hot item is brought up to date first.
    SetHot(ItemAt(point));
    auto* button = dynamic_cast<CToolBarButton*>(m_hot);
    if (!button || !button->IsEnabled())
        return;
    if (button->TrackMouse(true, point))
        InvalidateItem(*button);
    // The arrow corner is tiny in a vertical bar, so holding the button anywhere on it also opens
    // the drop-down after a delay.
    if (button->m_dropDown && !m_horizontal)
        SetTimer(kDropDownTimer, kDropDownDelay);
    if (button->IsOnArrow(point)) {
        SendDropDown(*button);
        // No release is awaited after an arrow press, so the pressed look is cleared as soon as
        // the target has returned.
        button->TrackMouse(false, kFarAway);
        Layout();
        Invalidate();
    }
}

void CToolBarEx::OnLButtonUp(CPoint point)
{
    // A release before the delay ends is an ordinary click and must not open the drop-down as
    // well.
    KillTimer(kDropDownTimer);
    CToolBarItem* item = ItemAt(point);
    if (!item)
        return;
    if (auto* hide = dynamic_cast<CToolBarButtonAutoHide*>(item)) {
        const auto at = std::find_if(m_items.begin(), m_items.end(), [hide](const auto& i) { return i.get() == hide; });
        if (at != m_items.end() && at + 1 != m_items.end()) {
            // The item right after the button decides for the whole range, so mixed states become
            // uniform. With items 11 and 12 after it and 12 as the last, one click hides both and
            // unchecks the button, and the next shows both. No command is sent.
            const bool visible = (*(at + 1))->m_visible != 0;
            for (auto i = at + 1; i != m_items.end(); ++i) {
                (*i)->SetVisible(!visible);
                if ((*i)->m_command == hide->m_lastCommand)
                    break;
            }
            hide->m_checked = visible ? 0 : 1;
        }
        hide->TrackMouse(false, point);
    } else if (auto* button = dynamic_cast<CToolBarButton*>(item)) {
        if (!button->IsEnabled())
            return;
        // Read before TrackMouse clears it. A release counts as a click only if the button was
        // still pressed, and a release on the arrow sends nothing because the press already did.
        const bool wasPressed = button->m_pressed != 0;
        if (button->TrackMouse(false, point))
            InvalidateItem(*button);
        if (button->IsOnArrow(point) || !wasPressed)
            return;
        // A command that became unavailable since the press is not sent.
        OnIdleUpdate(true, button->m_command);
        if (button->IsEnabled())
            if (CWnd* target = Target())
                target->PostMessage(WM_COMMAND, button->m_command, reinterpret_cast<LPARAM>(m_hWnd));
    } else if (auto* tab = dynamic_cast<CTabLikeButton*>(item); tab && tab->IsEnabled()) {
        // A tab-like button keeps no press state, so the release over it is enough to send its
        // command. Posting lets this handler finish before the command runs.
        if (CWnd* target = Target())
            target->PostMessage(WM_COMMAND, tab->m_command, reinterpret_cast<LPARAM>(m_hWnd));
    }
    // Toggling a range or handling a click may have changed which items are visible, so the places
    // are worked out again.
    Layout();
    Invalidate();
}

// Fires once per press, and the drop-down goes to whichever button is hot when the delay ends.
void CToolBarEx::OnTimer(UINT_PTR id)
{
    if (id != kDropDownTimer)
        return;
    KillTimer(kDropDownTimer);
    if (auto* button = dynamic_cast<CToolBarButton*>(m_hot); button && button->IsEnabled())
        SendDropDown(*button);
}

// Refreshes the enabled and checked state of all items that carry a command. The second argument
// is not used, so even the check before a click's command covers the whole bar.
void CToolBarEx::OnIdleUpdate(bool disableIfNoHandler, uint32_t)
{
    m_suspended = false;
    CWnd* target = Target();
    UINT index = 0;
    for (const auto& item : m_items) {
        // Counted before the skips, so index - 1 is the item's true position in the bar,
        // separators included.
        ++index;
        if (item->m_command == 0 || dynamic_cast<CToolBarSeperator*>(item.get()))
            continue;
        CCmdUIToolBarEx update(*this, *item);
        update.m_nID = item->m_command;
        update.m_nIndex = index - 1;
        update.m_nIndexMax = UINT(m_items.size());
        update.m_pOther = this;
        // The bar's own update handlers come before its owner's.
        if (OnCmdMsg(item->m_command, int(CN_UPDATE_COMMAND_UI), &update, nullptr))
            continue;
        if (target)
            update.DoUpdate(target, disableIfNoHandler ? TRUE : FALSE);
    }
}

LRESULT CToolBarEx::OnHelpHitTest(CPoint point)
{
    // Remembered so that OnMouseMove can ignore a move reported at this same point.
    m_lastHelpPoint = point;
    if (CToolBarItem* item = ItemAt(point); item && item->m_command) {
        const MCommandInfo* command = m_registry ? m_registry->FindCommand(item->m_command) : nullptr;
        // A registered command answers with its localId, any other with its plain id: an
        // unregistered 100 gives 65636. Without an item under the point, the bar's own control id
        // is used on a different base.
        return 65536 + (command ? command->localId : int32_t(item->m_command));
    }
    return 327680 + (GetSafeHwnd() ? GetDlgCtrlID() : 0);
}

BOOL CToolBarEx::PreTranslateMessage(MSG* msg)
{
    // The tooltip learns of the mouse only through the messages relayed here, so it would not show
    // without this step.
    if (m_tooltip.GetSafeHwnd() && msg)
        m_tooltip.RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}

LRESULT CToolBarEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Meaningful only for messages that pack a point in lParam. The macros keep the sign, so
    // points left of or above the bar stay negative.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_NOTIFY: {
        // An embedded window's tooltip asks its parent, this bar, for the text.
        auto* request = reinterpret_cast<NMHDR*>(lParam);
        if (request && (request->code == UINT(TTN_NEEDTEXTW) || request->code == UINT(TTN_NEEDTEXTA)) &&
            OnChildTipRequest(request))
            return TRUE;
        break;
    }
    case WM_SIZE:
        Layout();
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        const CRect laid = Layout();
        // The layout supplies the length along the bar, and the button size supplies the
        // thickness.
        info->ptMinTrackSize = m_horizontal ? POINT{laid.Width(), m_button.cy} : POINT{m_button.cx, laid.Height()};
        return 0;
    }
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(point);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(point);
        return 0;
    case WM_TIMER:
        OnTimer(UINT_PTR(wParam));
        return 0;
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdate(wParam != 0, uint32_t(lParam));
        return 0;
    case kHelpHitTest:
        return OnHelpHitTest(point);
    // Lets other code ask where a command's item lies, in client coordinates. An item that did not
    // fit still answers 1, with an empty rectangle; an unknown command or a null pointer gives 0.
    case kItemRectMessage: {
        const CToolBarItem* item = FindItem(uint32_t(wParam));
        if (!item || !lParam)
            return 0;
        *reinterpret_cast<RECT*>(lParam) = item->m_rect;
        return 1;
    }
    case WM_SETCURSOR:
        // The message also comes up from embedded windows; theirs goes on to the default handling
        // so that they keep their own cursor.
        if (reinterpret_cast<HWND>(wParam) == m_hWnd) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // The plain pointers are dropped before the items they refer to. The object may outlive
        // its window, but it is then empty until filled again.
        m_hot = nullptr;
        m_groups.clear();
        m_items.clear();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
