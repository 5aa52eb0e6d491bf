/*
 * Builds a bar in which each step owns two neighbouring entries, a button and a separator, and a
 * child toolbar stored in m_subToolbars under the step's command. Opening a step unhides its
 * separator, so the control itself makes the room, and the child window is then moved onto that
 * separator's rectangle. Placement therefore runs in a fixed order: separators, then sub-toolbars,
 * then the banner, which looks for the rightmost edge of both. Painting goes through custom draw,
 * with the bar's colour taken from GetBackgroundColour. CreateEx comes before any step is added.
 */
#include "ui/controlkit/toolbars/FlowToolbar.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CFlowToolbar, CSimpleToolbar)

namespace {

// One line of caption below a button's image.
constexpr int kTextLine = 16;
constexpr int kButtonPad = 8;
constexpr LRESULT kMarked = 0x80; // TBSTATE_MARKED

} // namespace

CFlowToolbar::CFlowToolbar() = default;

CFlowToolbar::~CFlowToolbar()
{
    // The window goes first, so the child windows are destroyed while their C++ objects still
    // exist to receive the last messages. Left to the base destructor, this would happen after the
    // members here are gone.
    DestroyWindow();
    m_subToolbars.clear();
    m_banner.reset();
}

BOOL CFlowToolbar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, UINT id)
{
    if (!CSimpleToolbar::CreateEx(parent, controlStyle, style, id))
        return FALSE;
    m_cxLeftBorder = 0;
    m_cyTopBorder = 7;
    m_cxRightBorder = 0;
    m_cyBottomBorder = 7;
    // A starting size of 70 by 80; SetImages replaces it with one derived from the images.
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(70, kTextLine + 64));
    return TRUE;
}

bool CFlowToolbar::SetImages(LPCWSTR name, int size, COLORREF background)
{
    if (!CSimpleToolbar::SetImages(name, size, background))
        return false;
    // The connectors are disabled buttons of image 0: it keeps its normal look. The list
    // takes the strip's first cell.
    int count = 0, height = 0;
    if (HBITMAP normal = ToolbarImages::FlattenPngStrip(AfxFindResourceHandle(name, L"PNG"), name, size, background,
                                                        false, count, height)) {
        // Its background stays transparent as in the normal list; the mask spans the strip,
        // of which only the first cell counts.
        const int width = size * count;
        // The mask starts as all zeros, meaning opaque, and only the first cell is filled in
        // below. Rows are as wide as the whole strip: with five images of 48 pixels, pixel (3, 2)
        // is at 2 * 240 + 3 = 483.
        std::vector<uint32_t> bits(size_t(width) * size_t(height));
        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, normal);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < size; ++x)
                bits[size_t(y) * size_t(width) + size_t(x)] = GetPixel(dc, x, y) == background ? 0xFFFFFFu : 0u;
        SelectObject(dc, old);
        DeleteDC(dc);
        if (HBITMAP mask = CreateBitmap(width, height, 1, 32, bits.data())) {
            // The image list copies the pixels, so both bitmaps can be deleted afterwards.
            ImageList_Replace(GetDisabledImages(), 0, normal, mask);
            DeleteObject(mask);
        }
        DeleteObject(normal);
    }
    // The base call has just set a new bitmap size, so the button size is set again after it.
    // Images of 48 pixels give buttons of 56 by 72.
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size + kButtonPad, size + kButtonPad + kTextLine));
    return true;
}

bool CFlowToolbar::AddConnector()
{
    TBBUTTON connector{};
    connector.idCommand = int(m_nextSpacer++);
    // No TBSTATE_ENABLED, so the control draws it from the disabled list, whose image 0 SetImages
    // has replaced with the normal look.
    connector.fsState = 0;
    connector.fsStyle = kConnectorStyle;
    connector.iBitmap = 0;
    connector.iString = -1;
    return AddEntry(connector);
}

bool CFlowToolbar::AddStepButton(UINT command, int image)
{
    // A missing window or a step that already exists is refused before anything is added to the
    // bar.
    if (!m_hWnd || m_subToolbars.count(command) || !AddButton(command, image))
        return false;
    // The separator has to follow its button directly, because SeparatorIndex finds it as the
    // button's index plus one. Inserting an entry between them would break the pair.
    TBBUTTON separator{};
    separator.idCommand = int(m_nextSpacer++);
    separator.fsStyle = TBSTYLE_SEP;
    separator.fsState = TBSTATE_HIDDEN;
    separator.iString = -1;
    if (!AddEntry(separator))
        return false;
    auto sub = std::make_unique<CSimpleToolbar>();
    const DWORD control = TBSTYLE_WRAPABLE | TBSTYLE_LIST | TBSTYLE_TRANSPARENT | (m_classic ? TBSTYLE_FLAT : 0);
    if (!sub->CreateEx(this, control, WS_CHILD | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED, kSubToolbarId))
        return false;
    // This bar places it: it is none of the frame's bars, so a dock state neither lists it
    // nor gives it the flow toolbar's record (both carry the standard toolbar id).
    if (CFrameWnd* site = sub->GetDockSite())
        site->RemoveControlBar(sub.get());
    // The target is resolved once, here: a later SetCommandTarget on this bar does not reach
    // sub-toolbars already made.
    sub->SetCommandTarget(GetCommandTarget());
    sub->ShowWindow(SW_HIDE);
    m_subToolbars.emplace(command, std::move(sub));
    return true;
}

CSimpleToolbar* CFlowToolbar::GetSubToolbar(UINT command) const
{
    const auto found = m_subToolbars.find(command);
    return found == m_subToolbars.end() ? nullptr : found->second.get();
}

bool CFlowToolbar::IsSubToolbarVisible(UINT command) const
{
    const CSimpleToolbar* sub = GetSubToolbar(command);
    // This tests the sub-toolbar's own style bit, so an open sub-toolbar counts as visible even
    // while the bar around it is hidden.
    return sub && sub->m_hWnd && (sub->GetStyle() & WS_VISIBLE);
}

int CFlowToolbar::SeparatorIndex(UINT command) const
{
    const int button = CommandToIndex(command);
    return button < 0 ? -1 : button + 1;
}

void CFlowToolbar::SetSeparator(int index, bool hidden, int width)
{
    // The current state is read first so that only the hidden bit changes. A negative width leaves
    // the separator's width as it is; an index of -1, from an unknown step, does nothing.
    TBBUTTON current{};
    if (index < 0 || !GetButton(index, &current))
        return;
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_STATE | (width >= 0 ? TBIF_IMAGE : 0);
    info.fsState = BYTE(hidden ? current.fsState | TBSTATE_HIDDEN : current.fsState & ~TBSTATE_HIDDEN);
    // A separator's image field is its width.
    info.iImage = width;
    SendMessage(TB_SETBUTTONINFOW, WPARAM(index), reinterpret_cast<LPARAM>(&info));
}

void CFlowToolbar::ShowSubToolbar(UINT command, bool show)
{
    CSimpleToolbar* sub = GetSubToolbar(command);
    if (!sub || !sub->m_hWnd)
        return;
    sub->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // The separator changes before anything is placed, since the placing below reads item
    // rectangles that depend on it.
    SetSeparator(SeparatorIndex(command), !show, -1);
    PlaceSubToolbars();
    PlaceBanner();
    Invalidate();
    // The bar is as wide as its buttons: the frame gives it the width the open sub-toolbar
    // adds or frees, else the buttons after it and the banner fall off its end.
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
}

void CFlowToolbar::PlaceSubToolbars()
{
    // Each open sub-toolbar is moved, not just the one that changed: opening a step shifts the
    // separators of the steps behind it.
    for (const auto& [command, sub] : m_subToolbars) {
        if (!IsSubToolbarVisible(command))
            continue;
        RECT r{};
        if (SendMessage(TB_GETITEMRECT, WPARAM(SeparatorIndex(command)), reinterpret_cast<LPARAM>(&r)))
            sub->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CFlowToolbar::LayoutSubToolbars()
{
    for (const auto& [command, sub] : m_subToolbars) {
        // Fitting and arranging both come before the size is read, because the first can widen the
        // buttons and the second can add blank ones to fill the last column.
        sub->FitButtonsToCaptions();
        // An empty sub-toolbar reports 0 columns; it still gets the room of one button.
        const int columns = std::max(1, sub->ArrangeInThreeRows());
        const LRESULT packed = sub->SendMessage(TB_GETBUTTONSIZE);
        const int rows = std::min(std::max(1, sub->GetCount()), kRows);
        // With three rows, seven buttons are filled up to nine in three columns; at 100 by 24 each
        // the sub-toolbar becomes 300 by 72.
        const int width = columns * LOWORD(packed), height = rows * HIWORD(packed);
        SetSeparator(SeparatorIndex(command), !IsSubToolbarVisible(command), width);
        sub->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceSubToolbars();
    PlaceBanner();
}

bool CFlowToolbar::ShowBanner(bool show)
{
    if (!show) {
        m_banner.reset();
        Invalidate();
        return true;
    }
    if (m_banner)
        return true;
    CImage picture;
    if (!ToolbarImages::LoadPngImage(picture, kBannerResource))
        return false;
    // The banner is built in a local and stored only when complete, so a failure leaves m_banner
    // empty and a later call can try again.
    auto banner = std::make_unique<CTransparentImagePng>();
    const CRect at(0, 0, picture.GetWidth(), picture.GetHeight());
    if (!banner->Create(nullptr, WS_CHILD | WS_VISIBLE, at, this, kBannerId) || !banner->SetImage(&picture, true))
        return false;
    // Its transparent pixels show the bar's own background.
    banner->GetImageList().SetBkColor(GetBackgroundColour());
    banner->Invalidate();
    m_banner = std::move(banner);
    PlaceBanner();
    Invalidate();
    return true;
}

void CFlowToolbar::PlaceBanner()
{
    if (!m_banner || !m_banner->m_hWnd || !m_hWnd)
        return;
    // Hidden entries have no width and are skipped. An open sub-toolbar is measured by its window,
    // converted from screen to client coordinates.
    int lastRight = 0;
    for (int i = 0; i < GetCount(); ++i) {
        RECT r{};
        if (SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) && r.right > r.left)
            lastRight = std::max<int>(lastRight, r.right);
    }
    for (const auto& [command, sub] : m_subToolbars)
        if (IsSubToolbarVisible(command)) {
            CRect r;
            sub->GetWindowRect(&r);
            ScreenToClient(&r);
            lastRight = std::max<int>(lastRight, r.right);
        }
    CRect client, banner;
    GetClientRect(&client);
    m_banner->GetWindowRect(&banner);
    int x = lastRight + kBannerMargin;
    // Right-aligned with the margin when it fits there.
    if (client.Width() - kBannerMargin - banner.Width() > x)
        x = client.Width() - kBannerMargin - banner.Width();
    // A banner taller than the bar starts at the top, so that its lower part is cut and not its
    // upper.
    const int y = std::max(0, (client.Height() - banner.Height()) / 2);
    m_banner->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CFlowToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bar's background, for itself and for the transparent sub-toolbars that ask for it.
    if (message == WM_ERASEBKGND && wParam) {
        CRect client;
        GetClientRect(&client);
        CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&client, GetBackgroundColour());
        return TRUE;
    }
    const LRESULT result = CSimpleToolbar::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        PlaceBanner();
    return result;
}

void CFlowToolbar::SetClassicLook(bool classic)
{
    m_classic = classic;
    if (m_hWnd)
        Invalidate();
}

COLORREF CFlowToolbar::GetBackgroundColour() const
{
    return m_classic ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255);
}

BOOL CFlowToolbar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Notifications of the sub-toolbars name another window in hwndFrom and are left to the base
    // class.
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_hWnd || header->code != UINT(NM_CUSTOMDRAW))
        return CSimpleToolbar::OnChildNotify(message, wParam, lParam, result);
    auto& draw = *reinterpret_cast<NMCUSTOMDRAW*>(lParam);
    LRESULT answer = CDRF_DODEFAULT;
    if (draw.dwDrawStage == CDDS_PREPAINT) {
        // The bar's own background in place of the control's face.
        CDC::FromHandle(draw.hdc)->FillSolidRect(&draw.rc, GetBackgroundColour());
        // The per-button stage is requested only in the white look; the classic look leaves the
        // buttons without the lit face.
        answer = CDRF_SKIPDEFAULT | (m_classic ? 0 : CDRF_NOTIFYITEMDRAW);
    } else if (draw.dwDrawStage == CDDS_ITEMPREPAINT && !m_classic) {
        // The lit face under the control's own image and caption.
        const LRESULT state = SendMessage(TB_GETSTATE, WPARAM(draw.dwItemSpec));
        const int index = CommandToIndex(UINT(draw.dwItemSpec));
        // TB_GETHOTITEM answers with an index, not a command, and with -1 when nothing is hot. The
        // index test keeps an unknown command from matching that -1.
        const bool lit = index >= 0 && SendMessage(TB_GETHOTITEM) == index;
        if (state >= 0 && (state & TBSTATE_ENABLED) &&
            !(state & (TBSTATE_CHECKED | TBSTATE_PRESSED | kMarked)) && !lit) {
            const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_HIGHLIGHT);
            // 88 parts of the face to 12 of the highlight, with 50 added to round: 240 and 0 give
            // 21170 / 100 = 211.
            const auto mix = [](int a, int b) { return (a * 88 + b * 12 + 50) / 100; };
            CDC* dc = CDC::FromHandle(draw.hdc);
            dc->FillSolidRect(&draw.rc, RGB(mix(GetRValue(face), GetRValue(light)), mix(GetGValue(face), GetGValue(light)),
                                            mix(GetBValue(face), GetBValue(light))));
            if (HBRUSH edge = CreateSolidBrush(GetSysColor(COLOR_3DDKSHADOW))) {
                ::FrameRect(draw.hdc, &draw.rc, edge);
                DeleteObject(edge);
            }
        }
    }
    // For a button the answer is still CDRF_DODEFAULT, so the control goes on to draw the image
    // and caption over the face painted above.
    if (result)
        *result = answer;
    return TRUE;
}
