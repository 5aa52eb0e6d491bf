/*
 * Draws and hit-tests figures and file attachments that are placed in view pixels. The objects
 * hold references to their item's points, brush and path, so drawing and hit tests see the item's
 * current values, Offset changes the item itself, and those values must outlive the objects. A
 * figure's DrawDC selects the pen and a hollow brush and then calls the kind's DrawShape, while
 * HitTest works the outline out by arithmetic. An attachment loads its file when it is first
 * drawn, shows the decoded picture or else an icon, and remembers a failed path between repaints.
 */
#include "measure/drawing/AnnotationDrawing.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace Measure {

namespace {

// Maps 0..1 to 0..255, rounding to nearest: 0.5 gives floor(127.5 + 0.5) = 128. Values above 1 end
// at 255.
uint8_t BrushChannel(float value)
{
    // Written as a negation so that NaN takes this branch too; casting it to uint8_t would be
    // undefined.
    if (!(value > 0))
        return 0;
    return uint8_t(std::min(255.0, std::floor(double(value) * 255.0 + 0.5)));
}

// Callers add two 32-bit values in 64 bits, which cannot overflow, and this pins the sum to the
// int32_t range instead of letting it wrap round.
int32_t SaturatedPixel(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int GdiCoordinate(int64_t value)
{
    return int(std::clamp<int64_t>(value, -(int64_t(1) << 30), int64_t(1) << 30));
}

// The plain sheet with a folded corner that stands for any file.
class PlainFileIcons : public IAttachmentIcons {
public:
    bool HasIcon(const std::wstring&) override { return true; }
    void DrawIcon(HDC dc, int32_t x, int32_t y, const std::wstring&) override
    {
        ScopedGdiSelection pen(dc, ::CreatePen(PS_SOLID, 1, RGB(64, 64, 64)));
        // A stock object belongs to GDI, so the scope puts the old brush back but must not delete
        // this one.
        ScopedGdiSelection brush(dc, ::GetStockObject(WHITE_BRUSH), false);
        const POINT sheet[] = {{x + 6, y + 2}, {x + 20, y + 2}, {x + 26, y + 8}, {x + 26, y + 30}, {x + 6, y + 30}};
        ::Polygon(dc, sheet, int(std::size(sheet)));
        const POINT fold[] = {{x + 20, y + 2}, {x + 20, y + 8}, {x + 26, y + 8}};
        ::Polyline(dc, fold, int(std::size(fold)));
    }
};

// Returns the static pointer by reference: the setter assigns through it and AttachmentIcons reads
// it.
IAttachmentIcons*& InstalledAttachmentIcons()
{
    static IAttachmentIcons* icons = nullptr;
    return icons;
}

// The file's bytes when the path names a regular file no larger than the limit; false
// for anything else (a folder, a device, a pipe, a missing or unreadable file).
bool ReadAttachmentFile(const std::wstring& path, uint64_t limit, std::vector<uint8_t>& bytes)
{
    // The path may carry Windows separators, but ::open expects UTF-8 bytes with forward slashes.
    std::string name = hvn::win::WideToUtf8(path);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty())
        return false;
    // Opened without blocking and checked on the descriptor: a path swapped for a pipe
    // after a look at its name cannot hang the view.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= limit;
    if (ok) {
        // The size from fstat fixes how much is read. An empty file skips the loop and succeeds
        // with no bytes.
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // End of file before the expected size, as when the file shrinks meanwhile, counts as
            // a failure, like a read error.
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

} // namespace

// ======================================================================== drawings

MAnnotationDrawing::MAnnotationDrawing(ScreenPoints& points, const int32_t& brushSize,
                                       const std::array<float, 3>& brushColor)
    : m_points(points), m_brushSize(brushSize), m_brushColor(brushColor)
{
    m_template = L"";
    // The base draws while a handle state is set: a drawing always is.
    SetHandleState(2);
}

// The view system is not needed because the points are already pixels. The selection colour
// replaces the brush colour, not the width.
void MAnnotationDrawing::DrawDC(HDC dc, const RPCoordinateSystem&, bool selected)
{
    if (!dc)
        return;
    const COLORREF colour =
        selected ? COLORREF(kSelectedColour)
                 : RGB(BrushChannel(m_brushColor[0]), BrushChannel(m_brushColor[1]), BrushChannel(m_brushColor[2]));
    // BrushSize turns negative sizes into 0, a width GDI draws as one pixel.
    ScopedGdiSelection pen(dc, ::CreatePen(PS_SOLID, std::min(BrushSize(), 1000), colour));
    ScopedGdiSelection brush(dc, ::GetStockObject(HOLLOW_BRUSH), false);
    DrawShape(dc);
}

void MAnnotationDrawing::Offset(int32_t dx, int32_t dy)
{
    for (std::array<int32_t, 2>& p : m_points)
        p = {SaturatedPixel(int64_t(p[0]) + dx), SaturatedPixel(int64_t(p[1]) + dy)};
}

// Gives inclusive pixel bounds in which the edge named by point 1 is left out, whichever way the
// figure was dragged.
bool MAnnotationDrawingRectangle::Normalised(int64_t& left, int64_t& top, int64_t& right, int64_t& bottom) const
{
    const ScreenPoints& points = Points();
    if (points.size() < 2)
        return false;
    // With a = 10 and b = 20 the span is 10..19; with a = 20 and b = 10 it is 11..20. Equal values
    // give high = low - 1, hence a length of 0 for high - low + 1. In 64 bits, b + 1 and b - 1
    // cannot overflow.
    const auto span = [](int64_t a, int64_t b, int64_t& low, int64_t& high) {
        low = a <= b ? a : b + 1;
        high = a <= b ? b - 1 : a;
    };
    span(points[0][0], points[1][0], left, right);
    span(points[0][1], points[1][1], top, bottom);
    return true;
}

void MAnnotationDrawingRectangle::DrawShape(HDC dc) const
{
    const ScreenPoints& p = Points();
    if (p.size() >= 2)
        ::Rectangle(dc, p[0][0], p[0][1], p[1][0], p[1][1]);
}

bool MAnnotationDrawingRectangle::HitTest(double x, double y) const
{
    int64_t left, top, right, bottom;
    if (!Normalised(left, top, right, bottom))
        return false;
    // The stroke is s pixels wide and begins s / 2 before the edge. For points (10,10) and (30,20)
    // with brush 5, the bands are x 8..12 and 27..31, y 8..12 and 17..21, so (9,15) hits and
    // (15,15) misses.
    const int64_t s = BrushSize(), e = s / 2, g = s - 1;
    left -= e;
    right -= e;
    top -= e;
    bottom -= e;
    const bool inside = left <= x && x <= right + g && top <= y && y <= bottom + g;
    return inside && (x <= left + g || x >= right || y <= top + g || y >= bottom);
}

void MAnnotationDrawingEllipse::DrawShape(HDC dc) const
{
    const ScreenPoints& p = Points();
    if (p.size() >= 2)
        ::Ellipse(dc, p[0][0], p[0][1], p[1][0], p[1][1]);
}

bool MAnnotationDrawingEllipse::HitTest(double x, double y) const
{
    int64_t left, top, right, bottom;
    if (!Normalised(left, top, right, bottom))
        return false;
    // For points (0,0) and (100,60) the centre is (49.5, 29.5), the radii are 50 and 30, and the
    // foci lie 40 left and right of the centre. The point (49.5, 59.5) is 50 from each focus,
    // which sums to the long axis of 100: a hit.
    const double cx = double(left + right) / 2, cy = double(top + bottom) / 2;
    const double rx = std::abs(double(right - left + 1) / 2), ry = std::abs(double(bottom - top + 1) / 2);
    const double f = std::sqrt(std::abs(rx * rx - ry * ry));
    // The foci lie on the longer axis; with equal radii f is 0 and both fall on the centre of a
    // circle.
    const double fx = rx > ry ? f : 0, fy = rx > ry ? 0 : f;
    const double d1 = std::hypot(x - (cx - fx), y - (cy - fy)), d2 = std::hypot(x - (cx + fx), y - (cy + fy));
    return std::abs(d1 + d2 - 2 * std::max(rx, ry)) <= double(BrushSize());
}

void MAnnotationDrawingFreehand::DrawShape(HDC dc) const
{
    const ScreenPoints& p = Points();
    if (p.empty())
        return;
    ::MoveToEx(dc, p[0][0], p[0][1], nullptr);
    for (const std::array<int32_t, 2>& q : p)
        ::LineTo(dc, q[0], q[1]);
}

bool MAnnotationDrawingFreehand::HitTest(double x, double y) const
{
    const ScreenPoints& points = Points();
    const double reach = double(BrushSize());
    // Comparing i + 1 with the size avoids size() - 1, which would wrap round for an empty stroke.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double ax = points[i][0], ay = points[i][1];
        const double dx = points[i + 1][0] - ax, dy = points[i + 1][1] - ay;
        const double length2 = dx * dx + dy * dy;
        // t is the nearest place on the segment, clamped to its ends. From (0,0) to (10,0), the
        // point (12,2) gives 1.2, clamped to 1, and a squared distance of 8: a hit with brush 3.
        // Repeated points have length 0 and are measured as a point, without the division.
        const double t = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
        const double ex = ax + t * dx - x, ey = ay + t * dy - y;
        if (ex * ex + ey * ey < reach * reach)
            return true;
    }
    return false;
}

// ======================================================================== attachments

void SetAttachmentIcons(IAttachmentIcons* icons)
{
    // Only the pointer is kept, so the icons must stay alive until another call replaces them.
    InstalledAttachmentIcons() = icons;
}

IAttachmentIcons& AttachmentIcons()
{
    static PlainFileIcons plain;
    IAttachmentIcons* installed = InstalledAttachmentIcons();
    return installed ? *installed : plain;
}

MAnnotationAttachment::MAnnotationAttachment(ScreenPoints& point, std::wstring& path) : m_point(point), m_path(path)
{
    m_template = L"%l";
    SetHandleState(2);
}

std::array<int32_t, 2> MAnnotationAttachment::Point() const
{
    return m_point.empty() ? std::array<int32_t, 2>{0, 0} : m_point[0];
}

// Reads the bytes before touching any preview state, so a path that cannot be read leaves the
// current preview and path in place and only records the failure.
bool MAnnotationAttachment::SetFile(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadAttachmentFile(path, kMaxFileBytes, bytes)) {
        m_failed = true;
        m_failedPath = path;
        return false;
    }
    m_path = path;
    // The old preview goes before decoding; otherwise a file with neither picture nor icon would
    // still show the previous one's picture.
    m_loaded = false;
    m_picture = {};
    // Decoded into a local, so a picture that is empty or too large never reaches m_picture.
    hvn::gdiplus::DecodedImage picture;
    const hvn::gdiplus::ImageFormat format = hvn::gdiplus::SniffImageFormat(bytes.data(), bytes.size());
    if (format != hvn::gdiplus::ImageFormat::Unknown && hvn::gdiplus::DecodeImage(bytes.data(), bytes.size(), picture) &&
        picture.width > 0 && picture.height > 0 && picture.width <= kMaxPictureSide &&
        picture.height <= kMaxPictureSide)
        m_picture = std::move(picture);
    else if (!AttachmentIcons().HasIcon(path)) {
        m_failed = true;
        m_failedPath = path;
        return false;
    }
    // Loaded with an empty m_picture means the icon is shown; DrawDC and HitTest tell the two
    // cases apart by that.
    m_loaded = true;
    m_failed = false;
    return true;
}

void MAnnotationAttachment::DrawDC(HDC dc, const RPCoordinateSystem&, bool selected)
{
    // Without a screen point there is nowhere to show it.
    if (!dc || m_point.empty())
        return;
    // The failure counts only while it concerns the current path: once the item's path changes,
    // the next drawing tries again.
    if (!m_loaded && !(m_failed && m_failedPath == m_path))
        SetFile(m_path);
    if (!m_loaded)
        return;
    const auto [x, y] = Point();
    if (!m_picture.pixels.empty()) {
        const int w = int(m_picture.width), h = int(m_picture.height);
        const BITMAPINFO info = TopDownInfo32(w, h);
        ::SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), m_picture.pixels.data(), &info,
                            DIB_RGB_COLORS);
        ScopedGdiSelection pen(dc, ::CreatePen(PS_SOLID, 1, selected ? kSelectedColour : kFrameColour));
        // The frame is drawn after the picture, so a filled rectangle would paint over it.
        ScopedGdiSelection brush(dc, ::GetStockObject(HOLLOW_BRUSH), false);
        ::Rectangle(dc, GdiCoordinate(int64_t(x) - 1), GdiCoordinate(int64_t(y) - 1), GdiCoordinate(int64_t(x) + w - 1),
                    GdiCoordinate(int64_t(y) + h - 1));
        return;
    }
    AttachmentIcons().DrawIcon(dc, x, y, m_path);
    // The name on a white strip below the icon, one line, cut with an ellipsis.
    ScopedGdiSelection brush(dc, ::GetStockObject(WHITE_BRUSH), false);
    ::Rectangle(dc, GdiCoordinate(int64_t(x) + 2), GdiCoordinate(int64_t(y) + 32), GdiCoordinate(int64_t(x) + 67), GdiCoordinate(int64_t(y) + 48));
    RECT strip{GdiCoordinate(int64_t(x) + 2), GdiCoordinate(int64_t(y) + 32), GdiCoordinate(int64_t(x) + 67), GdiCoordinate(int64_t(y) + 48)};
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    // The strip is 65 pixels wide, so the first 80 characters are plenty, and a very long path
    // costs no more to lay out.
    const std::wstring shown = m_path.substr(0, 80);
    ::DrawTextW(dc, shown.c_str(), int(shown.size()), &strip,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SetBkMode(dc, mode);
}

bool MAnnotationAttachment::HitTest(double x, double y) const
{
    if (m_point.empty() || !std::isfinite(x) || !std::isfinite(y))
        return false;
    // Non-finite values are refused above and the rest limited first, because casting a double
    // outside the int64_t range is undefined.
    const int64_t px = int64_t(std::clamp(x, -1e15, 1e15)), py = int64_t(std::clamp(y, -1e15, 1e15));
    const auto [ax, ay] = Point();
    const bool picture = m_loaded && !m_picture.pixels.empty();
    // Until a picture is loaded the target is the icon's square, without the name strip: at
    // (100,50) it covers x 100..131 and y 50..81.
    const int64_t w = picture ? int64_t(m_picture.width) : kIconSize, h = picture ? int64_t(m_picture.height) : kIconSize;
    return px >= ax && px < ax + w && py >= ay && py < ay + h;
}

void MAnnotationAttachment::Offset(int32_t dx, int32_t dy)
{
    if (m_point.empty())
        return;
    m_point[0] = {SaturatedPixel(int64_t(m_point[0][0]) + dx), SaturatedPixel(int64_t(m_point[0][1]) + dy)};
}

} // namespace Measure
