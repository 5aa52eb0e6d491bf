/*
 * Keeps the open drawing handles in a set guarded by one mutex and turns each accepted draw into a
 * single StretchDIBits call. Opening adds a handle and closing takes it out and frees it. The
 * other calls look the pointer up in the set before they touch it, so a handle that was closed or
 * never issued is refused without being dereferenced.
 */
#include "platform/win/gdi/DrawDib.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/win/Errors.h"

struct HDRAWDIB__ {
    bool begun = false;
};

namespace {

struct Handles {
    std::mutex lock;
    std::set<HDRAWDIB> open;
};

// Built on first use, so the set is ready even when a handle is opened during static
// initialisation.
Handles& H()
{
    static Handles handles;
    return handles;
}

bool IsOpen(HDRAWDIB drawing)
{
    std::lock_guard<std::mutex> guard(H().lock);
    return drawing && H().open.count(drawing) != 0;
}

} // namespace

HDRAWDIB DrawDibOpen()
{
    auto* drawing = new HDRAWDIB__;
    std::lock_guard<std::mutex> guard(H().lock);
    H().open.insert(drawing);
    return drawing;
}

BOOL DrawDibClose(HDRAWDIB drawing)
{
    {
        std::lock_guard<std::mutex> guard(H().lock);
        // The erase is test and removal in one step under the lock: of two closes of one handle,
        // only one reaches the delete.
        if (!drawing || H().open.erase(drawing) == 0)
            return FALSE;
    }
    delete drawing;
    return TRUE;
}

BOOL DrawDibBegin(HDRAWDIB drawing, HDC dc, int destWidth, int destHeight, const BITMAPINFOHEADER* format,
                  int srcWidth, int srcHeight, UINT)
{
    if (!IsOpen(drawing) || !dc || !format || destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 ||
        srcHeight <= 0 || (format->biBitCount != 24 && format->biBitCount != 32) || format->biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    drawing->begun = true;
    return TRUE;
}

BOOL DrawDibEnd(HDRAWDIB drawing)
{
    if (!IsOpen(drawing))
        return FALSE;
    drawing->begun = false;
    return TRUE;
}

BOOL DrawDibDraw(HDRAWDIB drawing, HDC dc, int xDest, int yDest, int destWidth, int destHeight,
                 const BITMAPINFOHEADER* format, const void* bits, int xSrc, int ySrc, int srcWidth, int srcHeight,
                 UINT)
{
    // A negative height marks a top-down DIB and is allowed; INT32_MIN is refused because std::abs
    // cannot represent its positive value.
    if (!IsOpen(drawing) || !dc || !format || !bits || format->biWidth <= 0 || format->biHeight == 0 ||
        format->biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int width = format->biWidth, height = std::abs(format->biHeight);
    // Source sizes are settled before destination sizes. With a DIB 320 wide, -1 for both widths
    // gives 320 and 320; a destination of 100 with a source of -1 gives 100 columns one to one.
    if (srcWidth == -1)
        srcWidth = destWidth == -1 ? width : destWidth;
    if (srcHeight == -1)
        srcHeight = destHeight == -1 ? height : destHeight;
    if (destWidth == -1)
        destWidth = srcWidth;
    if (destHeight == -1)
        destHeight = srcHeight;
    // The sums are 64-bit so that a large offset cannot wrap round and pass the range check.
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0 || xSrc < 0 || ySrc < 0 ||
        int64_t(xSrc) + srcWidth > width || int64_t(ySrc) + srcHeight > height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // StretchDIBits counts a bottom-up DIB's source rows from its last row.
    const int ySource = format->biHeight > 0 ? height - (ySrc + srcHeight) : ySrc;
    // For a bottom-up DIB 240 rows high, ySrc 10 and srcHeight 20 give ySource 240 - 30 = 210.
    return StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySource, srcWidth, srcHeight, bits,
                         reinterpret_cast<const BITMAPINFO*>(format), DIB_RGB_COLORS, SRCCOPY) != 0;
}
