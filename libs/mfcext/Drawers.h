#pragma once
// Put an image or a text into a rectangle with GDI+. The image drawer decides per axis
// whether the image keeps its natural size (bound to an edge or centred, cut when too
// long) or is scaled, from bind and stretch flags.
#include <memory>

#include "mfcext/GdiPlusParams.h"
#include "platform/mfc/CWnd.h"

namespace MFCA {

class HVN_MFCA_API ViewImageDrawer {
public:
    static const unsigned short BIND_LEFT = 1;
    static const unsigned short BIND_TOP = 2;
    static const unsigned short BIND_RIGHT = 4;
    static const unsigned short BIND_BOTTOM = 8;
    static const unsigned short STRETCH_H = 1;
    static const unsigned short STRETCH_V = 2;
    static const unsigned short SHRINK_H = 4;
    static const unsigned short SHRINK_V = 8;

    unsigned short GetBindFlags() const { return bind_; }
    void SetBindFlags(unsigned short flags) { bind_ = flags; }
    unsigned short GetStretchFlags() const { return stretch_; }
    void SetStretchFlags(unsigned short flags) { stretch_ = flags; }

    void DrawImage(Gdiplus::Image& image, const CRect& rect, Gdiplus::Graphics& graphics,
                   const Gdiplus::ImageAttributes* attributes) const;
    void DrawImage(Gdiplus::Image& image, const CWnd& window, Gdiplus::Graphics& graphics,
                   const Gdiplus::ImageAttributes* attributes) const;

    // The source part of an image of `source` bounds and where it goes in `dest`.
    void Fit(Gdiplus::RectF& source, Gdiplus::RectF& dest) const;

private:
    unsigned short bind_ = 0;
    unsigned short stretch_ = 0;
};

class HVN_MFCA_API ViewTextDrawer {
public:
    ViewTextDrawer(); // Tahoma 12 pt regular, no flags, no default brush
    ViewTextDrawer(const ViewTextDrawer& other);
    ViewTextDrawer& operator=(const ViewTextDrawer&) = delete;
    ~ViewTextDrawer();

    Gdiplus::Font& GetFont() const;
    Gdiplus::StringFormat& GetFormat() const;
    Gdiplus::Brush* GetDefaultBrush() const;
    // The font and the format must come from non-empty holders; an empty brush holder
    // removes the default brush.
    void SetFont(GdiPlusParamFont font);
    void SetFormat(GdiPlusParamTextFormat format);
    void SetDefaultBrush(GdiPlusParamBrush brush);

    void DrawTextW(const wchar_t* text, int length, const CRect& rect, Gdiplus::Graphics& graphics,
                   const Gdiplus::Brush* brush) const;
    void DrawTextW(const wchar_t* text, int length, const CWnd& window, Gdiplus::Graphics& graphics,
                   const Gdiplus::Brush* brush) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace MFCA
