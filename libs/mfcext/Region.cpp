/*
 * Builds GDI regions from single points by writing region data straight into reserved virtual
 * memory. Points that continue a row extend the last rectangle, others append a new one, and
 * memory is committed page by page as rectangles accumulate. Detaching fills in the header,
 * creates the region and uses the builder up. The bitmap function drives this by scanning pixels
 * row by row and appending those its test accepts.
 */
#include "mfcext/Region.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/win/Errors.h"
#include "platform/win/system/VirtualMemory.h"

namespace MFCA {

namespace {
// The buffer is laid out as RGNDATA, a header followed directly by RECT entries, so it can go to
// ExtCreateRegion without copying.
constexpr size_t kHeader = 32;
constexpr size_t kRun = 16;
} // namespace

struct GdiRegionBuilder::Impl {
    explicit Impl(const CRect& b) : bounds(b)
    {
        // Empty bounds reserve nothing; every point is then out of range and detaching yields
        // null.
        if (b.right - static_cast<int64_t>(b.left) < 1 || b.bottom - static_cast<int64_t>(b.top) < 1)
            return;
        // Worst case, a checkerboard; in 64 bits so that huge bounds fail cleanly.
        uint64_t w = static_cast<uint64_t>(static_cast<int64_t>(b.right) - b.left);
        uint64_t h = static_cast<uint64_t>(static_cast<int64_t>(b.bottom) - b.top);
        // Neighbours in a row merge, so at most every second pixel starts a run: 3 by 3 pixels
        // need up to 5.
        uint64_t runs = (w * h + 1) / 2;
        // Leaves room for the header and the rounding up to pages, so the size computed below
        // cannot overflow.
        uint64_t limit = (std::numeric_limits<SIZE_T>::max() - kHeader - 2 * page) / kRun;
        if (runs > limit)
            throw std::bad_alloc();
        uint64_t bytes = kHeader + kRun * runs;
        reserved = static_cast<size_t>((bytes / page + 1) * page);
        // Reserves address space only; Append commits what is actually used, so large bounds with
        // few points stay cheap.
        base = static_cast<char*>(::VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_READWRITE));
        if (!base) {
            DWORD e = ::GetLastError();
            reserved = 0;
            if (e == ERROR_NOT_ENOUGH_MEMORY || e == ERROR_OUTOFMEMORY)
                throw std::bad_alloc();
            throw std::runtime_error("unexpected fault of VirtualAlloc");
        }
    }
    ~Impl()
    {
        if (base)
            ::VirtualFree(base, 0, MEM_RELEASE);
    }
    RECT* Runs() { return reinterpret_cast<RECT*>(base + kHeader); }

    void Append(LONG x, LONG y)
    {
        size_t end = kHeader + kRun * (count + 1);
        // One more page always suffices, as a run is far smaller. With pages of 4096 bytes the
        // first holds 254 runs; the 255th ends at byte 4112 and commits the second.
        if (count == 0 || end > committed) {
            if (committed >= reserved || !::VirtualAlloc(base + committed, page, MEM_COMMIT, PAGE_READWRITE))
                throw std::bad_alloc();
            committed += page;
        }
        Runs()[count++] = RECT{x, y, x + 1, y + 1};
    }

    size_t page = hvn::win::kSystemPageSize;
    char* base = nullptr;
    size_t reserved = 0;
    size_t committed = 0;
    size_t count = 0;
    CRect bounds;
};

GdiRegionBuilder::GdiRegionBuilder(const CRect& bounds) : impl_(new Impl(bounds)) {}
GdiRegionBuilder::GdiRegionBuilder(const CSize& size) : GdiRegionBuilder(CRect(0, 0, size.cx, size.cy)) {}
GdiRegionBuilder::~GdiRegionBuilder() { delete impl_; }

void GdiRegionBuilder::AppendPoint(const CPoint& p)
{
    // After DetachRegion the builder has no buffer, and further points are silently ignored.
    if (!impl_)
        return;
    const CRect& b = impl_->bounds;
    if (p.x < b.left || p.x >= b.right || p.y < b.top || p.y >= b.bottom)
        throw std::out_of_range("point is out of max bounds rectangle");
    if (impl_->count) {
        RECT& last = impl_->Runs()[impl_->count - 1];
        // `right` is exclusive, so equality means the next pixel: (3,0), (4,0), (5,0) become one
        // rectangle from 3 to 6. Rows are not merged with each other.
        if (p.x == last.right && p.y == last.top) {
            ++last.right;
            return;
        }
        if (p.x <= last.right && p.y <= last.top)
            throw std::logic_error("attempt to append point in illegal order");
    }
    impl_->Append(p.x, p.y);
}

HRGN GdiRegionBuilder::DetachRegion(const CRect* target)
{
    // Takes the buffer over, so it is released on each way out, and a second call returns null.
    std::unique_ptr<Impl> impl(impl_);
    impl_ = nullptr;
    // With no points no page has been committed, so the header must not be written.
    if (!impl || impl->count == 0)
        return nullptr;
    auto* data = reinterpret_cast<RGNDATA*>(impl->base);
    data->rdh.dwSize = kHeader;
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(impl->count);
    data->rdh.nRgnSize = 0;
    data->rdh.rcBound = impl->bounds;
    DWORD size = static_cast<DWORD>(kHeader + kRun * impl->count);
    const CRect& b = impl->bounds;
    HRGN region;
    if (!target || *target == b) {
        region = ::ExtCreateRegion(nullptr, size, data);
    } else {
        XFORM x{};
        // Divides as double to keep fractions: 15 over 10 gives 1.5. The divisor is not zero,
        // because a stored point implies non-empty bounds.
        x.eM11 = static_cast<float>(static_cast<double>(target->Width()) / b.Width());
        x.eM22 = static_cast<float>(static_cast<double>(target->Height()) / b.Height());
        x.eDx = static_cast<float>(target->left - b.left);
        x.eDy = static_cast<float>(target->top - b.top);
        region = ::ExtCreateRegion(&x, size, data);
    }
    // Failure throws, which leaves null to mean that there were no points or the builder was
    // already used. The caller owns the returned handle.
    if (!region)
        throw std::bad_alloc();
    return region;
}

HRGN RegionFromBitmap(const Gdiplus::Bitmap* bitmap, const boost::function<bool(const Gdiplus::Color&)>& test)
{
    if (!bitmap || test.empty())
        return nullptr;
    auto* source = const_cast<Gdiplus::Bitmap*>(bitmap);
    UINT w = source->GetWidth(), h = source->GetHeight();
    if (w == 0 || h == 0)
        return nullptr;
    try {
        GdiRegionBuilder builder(CSize(static_cast<int>(w), static_cast<int>(h)));
        // Rows outside, columns inside: runs can only grow when pixels arrive from left to right.
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) {
                Gdiplus::ARGB argb = 0xFF000000; // opaque black
                if (source->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &argb) != Gdiplus::Ok)
                    return nullptr;
                if (test(Gdiplus::Color(argb)))
                    builder.AppendPoint(CPoint(static_cast<int>(x), static_cast<int>(y)));
            }
        // No target rectangle, so one region unit equals one pixel; null if no pixel passed.
        return builder.DetachRegion(nullptr);
    } catch (const std::bad_alloc&) {
        // Running out of memory reaches the caller; other exceptions, including those from `test`,
        // turn into null.
        throw;
    } catch (...) {
        return nullptr;
    }
}

} // namespace MFCA
