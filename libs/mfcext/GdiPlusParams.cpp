#include "mfcext/GdiPlusParams.h"

#include <new>

namespace MFCA {

GdiPlusParamBrush::GdiPlusParamBrush(COLORREF colour)
    : Base(Built(new (std::nothrow) Gdiplus::SolidBrush(Gdiplus::Color(255, BYTE(colour), BYTE(colour >> 8), BYTE(colour >> 16))),
                 "failed to create brush from COLORRF"))
{
}

GdiPlusParamBrush::GdiPlusParamBrush(const Gdiplus::Color& colour)
    : Base(Built(new (std::nothrow) Gdiplus::SolidBrush(colour), "failed to create brush from Gdiplus::Color"))
{
}

GdiPlusParamFont::GdiPlusParamFont(const Gdiplus::FontFamily* family, float emSize, int style, Gdiplus::Unit unit)
    : Base(Built(new (std::nothrow) Gdiplus::Font(family, emSize, style, unit), "failed to create font from font family"))
{
}

GdiPlusParamFont::GdiPlusParamFont(const wchar_t* familyName, float emSize, int style, Gdiplus::Unit unit,
                                   const Gdiplus::FontCollection* collection)
    : Base(Built(new (std::nothrow) Gdiplus::Font(familyName, emSize, style, unit, collection),
                 "failed to create font from font name"))
{
}

namespace {
Gdiplus::StringFormat* MakeFormat(Gdiplus::StringAlignment alignment, int flags, LANGID language)
{
    auto* format = new (std::nothrow) Gdiplus::StringFormat(flags, language);
    if (format && format->GetLastStatus() == Gdiplus::Ok)
        format->SetAlignment(alignment);
    return format;
}
} // namespace

GdiPlusParamTextFormat::GdiPlusParamTextFormat(Gdiplus::StringAlignment alignment, int flags, LANGID language)
    : Base(Built(MakeFormat(alignment, flags, language), "failed to create text format from input params"))
{
}

} // namespace MFCA
