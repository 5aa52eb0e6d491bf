#pragma once
// GDI regions from pixels: points given in scan order merge into one-pixel-high runs that
// become a region in a single ExtCreateRegion call.
#include <boost/function.hpp>

#include "mfcext/MfcExtExport.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/win/gdi/Gdi.h"

namespace MFCA {

class HVN_MFCA_API GdiRegionBuilder {
public:
    // Every point must lie inside the bounds, which become the region's bounding rectangle.
    explicit GdiRegionBuilder(const CRect& bounds);
    explicit GdiRegionBuilder(const CSize& size);
    ~GdiRegionBuilder();
    GdiRegionBuilder(const GdiRegionBuilder&) = delete;
    GdiRegionBuilder& operator=(const GdiRegionBuilder&) = delete;

    // Points come row by row, left to right.
    void AppendPoint(const CPoint& point);
    // The region, scaled and moved from the bounds onto `target` when given; null when no
    // point was appended or it was detached before. The caller deletes it.
    HRGN DetachRegion(const CRect* target);

    struct Impl;

private:
    Impl* impl_;
};

// The region of the bitmap's pixels that `test` accepts; null when none is, or on any
// failure but memory exhaustion (std::bad_alloc passes).
HVN_MFCA_API HRGN RegionFromBitmap(const Gdiplus::Bitmap* bitmap, const boost::function<bool(const Gdiplus::Color&)>& test);

} // namespace MFCA
