#include "guicontrols/skin/GuiDrawLayer.h"

#include <algorithm>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/SystemFacts.h"

int GuiDrawLayer::m_Theme = 0;
DWORD GuiDrawLayer::m_Style = 0x8001;
DWORD GuiDrawLayer::m_SO = 0xFFFFFFFF;

namespace {

constexpr DWORD kClassicStyle = 0x8001;
constexpr DWORD kAlternativeStyle = 0x8002;

struct XpColourSet {
    COLORREF key, light, dark, tabTop, face;
};
constexpr XpColourSet kXpSets[3] = {
    {RGB(59, 116, 207), RGB(222, 234, 253), RGB(141, 178, 223), RGB(216, 228, 243), RGB(173, 201, 243)},
    {RGB(157, 170, 122), RGB(243, 251, 221), RGB(179, 194, 138), RGB(233, 237, 220), RGB(220, 222, 185)},
    {RGB(188, 190, 201), RGB(248, 248, 250), RGB(165, 160, 184), RGB(234, 233, 239), RGB(231, 227, 241)},
};

COLORREF Sys(int index)
{
    return static_cast<COLORREF>(::GetSysColor(index));
}

// Each channel plus n, wrapping within its byte.
COLORREF Add(COLORREF c, int n)
{
    return RGB((GetRValue(c) + n) & 0xFF, (GetGValue(c) + n) & 0xFF, (GetBValue(c) + n) & 0xFF);
}

// The channels shifted down by `shift` and lifted so that the largest comes near white.
COLORREF Lighten(COLORREF source, int shift, double keep)
{
    const int r = GetRValue(source) >> shift, g = GetGValue(source) >> shift, b = GetBValue(source) >> shift;
    const int room = 255 - std::max({r, g, b});
    const int lift = room - static_cast<int>(keep * room);
    return RGB(r + lift, g + lift, b + lift);
}

bool Xp(DWORD style)
{
    return GuiDrawLayer::m_Theme != 0 && style != kClassicStyle;
}

// The rasters here hold every colour as it is, so the nearest colour a device shows is the
// colour itself.
COLORREF Nearest(CDC*, COLORREF colour)
{
    return colour & 0x00FFFFFF;
}

} // namespace

CGradient::CGradient(CSize size) : m_size(size) {}

CGradient::~CGradient()
{
    m_dc.reset(); // the context first: its bitmap cannot go while selected
    m_bitmap.reset();
}

CGradient& CGradient::operator=(const CGradient& other)
{
    if (this != &other) {
        m_dc.reset();
        m_bitmap.reset();
        m_size = other.m_size;
    }
    return *this;
}

void CGradient::Prepare(CDC* dc, COLORREF first, COLORREF second, Axis axis)
{
    m_dc.reset();
    m_bitmap.reset();
    HDC screen = dc ? nullptr : ::GetDC(nullptr);
    CDC screenDC(screen);
    CDC* reference = dc ? dc : &screenDC;
    auto memory = std::make_unique<CDC>();
    auto bitmap = std::make_unique<CBitmap>();
    const bool made = memory->CreateCompatibleDC(reference) &&
                      bitmap->CreateCompatibleBitmap(reference, m_size.cx, m_size.cy);
    if (screen)
        ::ReleaseDC(nullptr, screen);
    if (!made)
        return;
    memory->SelectObject(bitmap.get());
    const int extent = axis == Axis::Rows ? m_size.cy : m_size.cx;
    const double step = extent / 256.0;
    double r = GetRValue(first), g = GetGValue(first), b = GetBValue(first);
    const double dr = (double(GetRValue(second)) - GetRValue(first)) / 256.0;
    const double dg = (double(GetGValue(second)) - GetGValue(first)) / 256.0;
    const double db = (double(GetBValue(second)) - GetBValue(first)) / 256.0;
    for (int k = 0; k < 256; ++k) {
        const int from = static_cast<int>(k * step), to = static_cast<int>((k + 1) * step);
        const COLORREF colour = RGB(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
        if (to > from) {
            if (axis == Axis::Rows)
                memory->FillSolidRect(0, from, m_size.cx, to - from, colour);
            else
                memory->FillSolidRect(from, 0, to - from, m_size.cy, colour);
        }
        r += dr;
        g += dg;
        b += db;
    }
    m_dc = std::move(memory);
    m_bitmap = std::move(bitmap);
}

void CGradient::PrepareVertical(CDC* dc, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2)
{
    Prepare(dc, RGB(r1, g1, b1), RGB(r2, g2, b2), Axis::Rows);
}

void CGradient::PrepareHorizontal(CDC* dc, UINT r1, UINT g1, UINT b1, UINT r2, UINT g2, UINT b2)
{
    Prepare(dc, RGB(r2, g2, b2), RGB(r1, g1, b1), Axis::Columns);
}

// Through the overridable six-channel form, so that a derived gradient changes the presets.
void CGradient::VerticalBands(CDC* dc, COLORREF top, COLORREF bottom)
{
    PrepareVertical(dc, GetRValue(top), GetGValue(top), GetBValue(top), GetRValue(bottom), GetGValue(bottom),
                    GetBValue(bottom));
}

void CGradient::PrepareVertical(CDC* dc, DWORD style, COLORREF base, int)
{
    if (Xp(style)) {
        const int set = GuiDrawLayer::ColourSet(dc);
        if (set >= 0)
            VerticalBands(dc, kXpSets[set].light, kXpSets[set].dark);
        return;
    }
    VerticalBands(dc, RGB(250, 250, 249), Add(base, -30));
}

void CGradient::PrepareReverseVert(CDC* dc, DWORD style, COLORREF base)
{
    if (Xp(style)) {
        const int set = GuiDrawLayer::ColourSet(dc);
        if (set >= 0)
            VerticalBands(dc, kXpSets[set].dark, kXpSets[set].light);
        return;
    }
    VerticalBands(dc, Add(Add(base, 10), -30), Add(base, 10));
}

void CGradient::PrepareReverseVertTab(CDC* dc, DWORD style, COLORREF base)
{
    if (Xp(style)) {
        const int set = GuiDrawLayer::ColourSet(dc);
        if (set >= 0)
            VerticalBands(dc, kXpSets[set].tabTop, RGB(255, 255, 255));
        return;
    }
    PrepareReverseVert(dc, style, base);
}

void CGradient::HorizontalPreset(CDC* dc, DWORD style, COLORREF left, COLORREF right, bool lightLeft)
{
    if (Xp(style)) {
        const int set = GuiDrawLayer::ColourSet(dc);
        if (set < 0)
            return;
        left = lightLeft ? kXpSets[set].light : kXpSets[set].dark;
        right = lightLeft ? kXpSets[set].dark : kXpSets[set].light;
    }
    Columns(dc, left, right);
}

// The six-channel form takes its right end first.
void CGradient::Columns(CDC* dc, COLORREF left, COLORREF right)
{
    PrepareHorizontal(dc, GetRValue(right), GetGValue(right), GetBValue(right), GetRValue(left), GetGValue(left),
                      GetBValue(left));
}

void CGradient::PrepareHorizontal(CDC* dc, DWORD style, COLORREF base)
{
    HorizontalPreset(dc, style, Add(base, 10), Add(Add(base, 10), -30), true);
}

void CGradient::PrepareReverseHor(CDC* dc, DWORD style, COLORREF base)
{
    HorizontalPreset(dc, style, Add(Add(base, 10), -30), Add(base, 10), false);
}

namespace {
COLORREF CaptionBase(DWORD style)
{
    return style == kAlternativeStyle ? GuiDrawLayer::GetRGBPressBXP() : Sys(COLOR_BTNSHADOW);
}
} // namespace

void CGradient::PrepareCaption(CDC* dc, DWORD style)
{
    if (Xp(style))
        VerticalBands(dc, RGB(248, 248, 205), RGB(249, 200, 102));
    else
        VerticalBands(dc, CaptionBase(style), Add(CaptionBase(style), -30));
}

void CGradient::PrepareCaptionVert(CDC* dc, DWORD style)
{
    if (Xp(style))
        Columns(dc, RGB(248, 248, 205), RGB(249, 200, 102));
    else
        Columns(dc, Add(CaptionBase(style), -30), CaptionBase(style));
}

void CGradient::PrepareTabs(CDC* dc, COLORREF first, COLORREF second)
{
    VerticalBands(dc, first, second);
}

void CGradient::PrepareReverseColorTab(CDC* dc, COLORREF, COLORREF first, COLORREF second)
{
    VerticalBands(dc, first, second);
}

void CGradient::Draw(CDC* dc, int x, int y, int srcX, int srcY, int width, int height, DWORD rop)
{
    if (dc && m_dc)
        dc->BitBlt(x, y, width, height, m_dc.get(), srcX, srcY, rop);
}

int GuiDrawLayer::ColourSet(CDC* dc)
{
    const COLORREF caption = Nearest(dc, GetRGBCaptionXP());
    for (int i = 0; i < 3; ++i)
        if (kXpSets[i].key == caption)
            return i;
    return -1;
}

COLORREF GuiDrawLayer::GetRGBColorXP(DWORD)
{
    const COLORREF f = Sys(COLOR_BTNFACE);
    auto channel = [](int c) { return (3 * c + 240) / 4 + 1; };
    return RGB(channel(GetRValue(f)), channel(GetGValue(f)), channel(GetBValue(f)));
}

COLORREF GuiDrawLayer::GetRGBFondoXP(DWORD)
{
    return Lighten(Sys(COLOR_HIGHLIGHT), 2, 0.14);
}

COLORREF GuiDrawLayer::GetRGBCaptionXP(DWORD)
{
    return Add(Sys(COLOR_HIGHLIGHT), 10);
}

COLORREF GuiDrawLayer::GetRGBTitleMenu(DWORD)
{
    return Lighten(Sys(COLOR_BTNSHADOW), 2, 0.8);
}

COLORREF GuiDrawLayer::GetRGBMenu(DWORD)
{
    return Lighten(Sys(COLOR_HIGHLIGHT), 3, 0.47);
}

COLORREF GuiDrawLayer::GetRGBPressBXP(DWORD)
{
    return Lighten(Sys(COLOR_HIGHLIGHT), 2, 0.21);
}

COLORREF GuiDrawLayer::GetRGBSkinMenu(DWORD)
{
    return Lighten(Sys(COLOR_BTNFACE), 2, 0.018);
}

COLORREF GuiDrawLayer::GetRGBColorTabs(DWORD)
{
    return Lighten(GetRGBColorXP(), 0, 0.51);
}

COLORREF GuiDrawLayer::GetRGBColorShadow(DWORD style)
{
    if (style != kAlternativeStyle)
        return Sys(COLOR_BTNSHADOW);
    if (Nearest(nullptr, GetRGBCaptionXP()) == RGB(188, 190, 201))
        return RGB(124, 120, 141);
    return m_Theme ? GetRGBCaptionXP() : Sys(COLOR_BTNSHADOW);
}

COLORREF GuiDrawLayer::GetRGBColorFace(DWORD style)
{
    if (Xp(style)) {
        const int set = ColourSet(nullptr);
        if (set >= 0)
            return kXpSets[set].face;
    }
    return Sys(COLOR_BTNFACE);
}

COLORREF GuiDrawLayer::GetRGBColorBTNHigh()
{
    return Sys(COLOR_BTNHIGHLIGHT);
}

COLORREF GuiDrawLayer::DarkenColor(long amount, COLORREF colour)
{
    const int keep = static_cast<int>(255 - amount);
    return RGB(::MulDiv(GetRValue(colour), keep, 255), ::MulDiv(GetGValue(colour), keep, 255),
               ::MulDiv(GetBValue(colour), keep, 255));
}

int GuiDrawLayer::IsGrayed()
{
    const COLORREF f = Sys(COLOR_BTNFACE);
    const int r = GetRValue(f), g = GetGValue(f), b = GetBValue(f);
    return ((r == g && g == b && (b == 191 || b == 192)) || b == 216) ? 1 : 0;
}

void GuiDrawLayer::DrawCheck(CDC* dc, CRect rect)
{
    if (!dc)
        return;
    CPen pen(PS_SOLID, 1, GetRGBCaptionXP());
    CPen* previous = dc->SelectObject(&pen);
    const int half = (rect.bottom - rect.top) / 2;
    for (int i = 0; i < 3; ++i) {
        dc->MoveTo(rect.left + 1, rect.top + half + 1 - i);
        dc->LineTo(rect.left + 3, rect.bottom - 2 - i);
        dc->LineTo(rect.right - 1, rect.top + 2 - i);
    }
    dc->SelectObject(previous);
}

GuiDrawLayer::GuiDrawLayer(UINT bitmapId)
{
    m_arrows.Create(2004, 9, 10, RGB(255, 0, 255));
    m_thumb_width = GetSystemMetrics(SM_CXHTHUMB);
    CBitmap named;
    if (named.LoadBitmap(bitmapId)) {
        BITMAP info{};
        named.GetBitmap(&info);
        m_bitmap_width = info.bmWidth;
        m_bitmap_height = info.bmHeight;
    }
}

HICON GuiDrawLayer::GetIcon(int index)
{
    return m_arrows.GetSafeHandle() ? m_arrows.ExtractIcon(index) : nullptr;
}

void GuiDrawLayer::DrawArrow(CDC* dc, CRect rect, int flag)
{
    if (!dc || !m_arrows.GetSafeHandle())
        return;
    m_arrows.Draw(dc, flag ? 0 : 2,
                  CPoint(rect.right - m_thumb_width + 2, rect.top + (rect.bottom - m_bitmap_height - rect.top) / 2),
                  ILD_TRANSPARENT);
}

void GuiDrawLayer::DrawShade(CRect rect, CPoint screen, CDC* dc)
{
    HDC desktop = ::GetDC(nullptr);
    DrawShade(rect, screen, dc, desktop);
    ::ReleaseDC(nullptr, desktop);
}

void GuiDrawLayer::DrawShade(CRect rect, CPoint screen, CDC* dc, HDC desktop)
{
    if (!dc || !desktop)
        return;
    const int W = rect.Width(), H = rect.Height();
    // n of 255 of the screen's pixel below (x, y); 255 copies it.
    auto shade = [&](int x, int y, int n) {
        const COLORREF below = ::GetPixel(desktop, screen.x + x, screen.y + y);
        if (below == CLR_INVALID)
            return;
        dc->SetPixelV(x, y, RGB(MulDiv(GetRValue(below), n, 255), MulDiv(GetGValue(below), n, 255),
                                MulDiv(GetBValue(below), n, 255)));
    };
    for (int k = 1; k <= 2; ++k) {
        const int x = W - k;
        for (int y = 0; y < H; ++y) {
            if (y <= 1)
                shade(x, y, 255);
            else if (y <= 3)
                continue;
            else if (y <= 7 && y < H - 4)
                shade(x, y, 255 - 3 * k * (y - 3));
            else if (y <= H - 5)
                shade(x, y, 255 - 15 * k);
            else
                shade(x, y, 255 - 3 * k * (H - y));
        }
        const int y = H - k;
        for (int xb = 0; xb <= W - 5; ++xb) {
            if (xb <= 2)
                shade(xb, y, 255);
            else if (xb == 3)
                continue;
            else if (xb <= 7)
                shade(xb, y, 255 - 3 * k * (xb - 3));
            else
                shade(xb, y, 255 - 15 * k);
        }
    }
}

void CGuiControlBarButton::SetImageList(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    m_images.DeleteImageList();
    m_images.Create(bitmapId, cx, grow, mask);
}

void CGuiControlBarButton::Paint(CDC* dc, int state, CRect rect, COLORREF background, int flag)
{
    if (!dc)
        return;
    const bool xp = m_type != GuiClassic;
    HBRUSH brush = nullptr;
    bool ownBrush = false;
    if (background != 5) {
        COLORREF fill = background;
        bool fills = true;
        if (xp) {
            if (!m_enabled)
                fills = false;
            else if (state == 1)
                fill = GuiDrawLayer::GetRGBFondoXP();
            else if (state == 2)
                fill = GuiDrawLayer::GetRGBPressBXP();
        }
        if (fills) {
            brush = CreateSolidBrush(fill);
            ownBrush = true;
        }
    }
    if (m_enabled) {
        if (brush)
            FillRect(dc->m_hDC, &rect, brush);
        const COLORREF light = xp ? GuiDrawLayer::GetRGBCaptionXP() : GetSysColor(COLOR_BTNHIGHLIGHT);
        const COLORREF dark = xp ? GuiDrawLayer::GetRGBCaptionXP() : GetSysColor(COLOR_BTNSHADOW);
        if (state == 1)
            dc->Draw3dRect(&rect, light, dark);
        else if (state == 2)
            dc->Draw3dRect(&rect, dark, light);
    }
    if (ownBrush)
        DeleteObject(brush);
    if (!m_images.GetSafeHandle())
        return;
    if (!xp) {
        const CPoint at(rect.left + 1, rect.top + 2);
        if (m_enabled)
            m_images.Draw(dc, m_image + (flag ? 1 : 6), at, ILD_TRANSPARENT);
        else
            m_images.Draw(dc, m_image + 1, at, ILD_BLEND50);
        return;
    }
    int iw = 0, ih = 0;
    ImageList_GetIconSize(m_images.GetSafeHandle(), &iw, &ih);
    const int dx = std::max(1, rect.Width() - iw), dy = std::max(0, rect.Height() - ih);
    m_images.Draw(dc, m_image, CPoint(rect.left + 1 + dx / 2, rect.top + 1 + dy / 2),
                  m_enabled ? ILD_TRANSPARENT : ILD_BLEND25);
}
