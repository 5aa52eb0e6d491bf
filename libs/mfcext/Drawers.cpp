#include "mfcext/Drawers.h"

#include <limits>
#include <stdexcept>

namespace MFCA {

namespace {
// Fits one axis: s/ls the source position and length, d/ld the destination's.
void FitAxis(float& s, float& ls, float& d, float& ld, bool low, bool high, bool stretch, bool shrink)
{
    if (low && high)
        return;
    const float eps = std::numeric_limits<float>::epsilon();
    const float diff = ls - ld;
    if (diff > eps) {
        if (low) {
            ls = ld;
        } else if (high) {
            ls = ld;
            s += diff;
        } else if (!shrink) {
            ls = ld;
            s += diff / 2;
        }
    } else if (-diff > eps) {
        if (low) {
            ld = ls;
        } else if (high) {
            ld = ls;
            d -= diff;
        } else if (!stretch) {
            ld = ls;
            d -= diff / 2;
        }
    }
}
} // namespace

void ViewImageDrawer::Fit(Gdiplus::RectF& src, Gdiplus::RectF& dst) const
{
    FitAxis(src.X, src.Width, dst.X, dst.Width, bind_ & BIND_LEFT, bind_ & BIND_RIGHT, stretch_ & STRETCH_H, stretch_ & SHRINK_H);
    FitAxis(src.Y, src.Height, dst.Y, dst.Height, bind_ & BIND_TOP, bind_ & BIND_BOTTOM, stretch_ & STRETCH_V, stretch_ & SHRINK_V);
}

void ViewImageDrawer::DrawImage(Gdiplus::Image& image, const CRect& rect, Gdiplus::Graphics& graphics,
                                const Gdiplus::ImageAttributes* attributes) const
{
    Gdiplus::RectF src;
    Gdiplus::Unit unit = Gdiplus::UnitPixel;
    if (image.GetBounds(&src, &unit) != Gdiplus::Ok || unit != Gdiplus::UnitPixel)
        return;
    Gdiplus::RectF dst{static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.Width()),
                       static_cast<float>(rect.Height())};
    Fit(src, dst);
    graphics.DrawImage(&image, dst, src.X, src.Y, src.Width, src.Height, Gdiplus::UnitPixel, attributes);
}

void ViewImageDrawer::DrawImage(Gdiplus::Image& image, const CWnd& window, Gdiplus::Graphics& graphics,
                                const Gdiplus::ImageAttributes* attributes) const
{
    if (!window.m_hWnd)
        return;
    CRect client;
    window.GetClientRect(&client);
    DrawImage(image, client, graphics, attributes);
}

struct ViewTextDrawer::Impl {
    std::unique_ptr<Gdiplus::Font> font;
    std::unique_ptr<Gdiplus::Brush> brush;
    std::unique_ptr<Gdiplus::StringFormat> format;
};

ViewTextDrawer::ViewTextDrawer() : impl_(new Impl)
{
    impl_->font.reset(GdiPlusParamFont(L"Tahoma", 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint, nullptr).Detach());
    impl_->format.reset(new Gdiplus::StringFormat(0, 0));
}

ViewTextDrawer::ViewTextDrawer(const ViewTextDrawer& other) : impl_(new Impl)
{
    impl_->font.reset(GdiPlusParamFont(*other.impl_->font).Detach());
    impl_->format.reset(GdiPlusParamTextFormat(*other.impl_->format).Detach());
    if (other.impl_->brush)
        impl_->brush.reset(GdiPlusParamBrush(*other.impl_->brush).Detach());
}

ViewTextDrawer::~ViewTextDrawer() = default;

Gdiplus::Font& ViewTextDrawer::GetFont() const { return *impl_->font; }
Gdiplus::StringFormat& ViewTextDrawer::GetFormat() const { return *impl_->format; }
Gdiplus::Brush* ViewTextDrawer::GetDefaultBrush() const { return impl_->brush.get(); }

void ViewTextDrawer::SetFont(GdiPlusParamFont font)
{
    // An empty holder would leave GetFont without an object: refused.
    if (!font)
        throw std::logic_error("font is null");
    impl_->font.reset(font.Detach());
}

void ViewTextDrawer::SetFormat(GdiPlusParamTextFormat format)
{
    if (!format)
        throw std::logic_error("text format is null");
    impl_->format.reset(format.Detach());
}

void ViewTextDrawer::SetDefaultBrush(GdiPlusParamBrush brush) { impl_->brush.reset(brush.Detach()); }

void ViewTextDrawer::DrawTextW(const wchar_t* text, int length, const CRect& rect, Gdiplus::Graphics& graphics,
                               const Gdiplus::Brush* brush) const
{
    if (!text || text[0] == 0)
        return;
    if (!brush)
        brush = impl_->brush.get();
    if (!brush)
        return;
    const Gdiplus::RectF layout{static_cast<float>(rect.left), static_cast<float>(rect.top),
                                static_cast<float>(rect.Width()), static_cast<float>(rect.Height())};
    const Gdiplus::TextRenderingHint hint = graphics.GetTextRenderingHint();
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.DrawString(text, length, impl_->font.get(), layout, impl_->format.get(), brush);
    graphics.SetTextRenderingHint(hint);
}

void ViewTextDrawer::DrawTextW(const wchar_t* text, int length, const CWnd& window, Gdiplus::Graphics& graphics,
                               const Gdiplus::Brush* brush) const
{
    if (!window.m_hWnd)
        return;
    CRect client;
    window.GetClientRect(&client);
    DrawTextW(text, length, client, graphics, brush);
}

} // namespace MFCA
