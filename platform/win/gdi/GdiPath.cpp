// Paths of device contexts: the figures drawing adds while a path is open, and reading,
// flattening and discarding them.
#include "platform/win/gdi/GdiPath.h"

#include <algorithm>
#include <cmath>

#include "platform/win/Errors.h"
#include "platform/win/gdi/GdiState.h"

namespace hvn::win::gdi {

namespace {

void Append(PathData& p, POINT point, BYTE type)
{
    p.points.push_back(point);
    p.types.push_back(type);
}

void EnsureFigure(Context& c)
{
    if (!c.path.figureOpen)
        PathMoveTo(c, ToDevice(c, c.position));
}

} // namespace

void PathMoveTo(Context& c, POINT p)
{
    PathData& path = c.path;
    // A move after a move replaces it: a figure of one point draws nothing.
    if (path.figureOpen && path.types.back() == PT_MOVETO) {
        path.points.back() = p;
        return;
    }
    path.figureStart = path.points.size();
    path.figureOpen = true;
    Append(path, p, PT_MOVETO);
}

void PathLineTo(Context& c, POINT p)
{
    EnsureFigure(c);
    Append(c.path, p, PT_LINETO);
}

void PathBezierTo(Context& c, POINT c1, POINT c2, POINT end)
{
    EnsureFigure(c);
    Append(c.path, c1, PT_BEZIERTO);
    Append(c.path, c2, PT_BEZIERTO);
    Append(c.path, end, PT_BEZIERTO);
}

void PathCloseFigure(Context& c)
{
    PathData& path = c.path;
    if (!path.figureOpen)
        return;
    if (path.types.back() != PT_MOVETO)
        path.types.back() |= PT_CLOSEFIGURE;
    path.figureOpen = false;
}

void PathEllipse(Context& c, RECT b)
{
    // The control distance of a quarter circle's cubic: 4/3 (sqrt 2 - 1).
    constexpr double k = 0.5522847498307936;
    const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
    const double rx = (b.right - b.left) / 2.0, ry = (b.bottom - b.top) / 2.0;
    auto at = [](double x, double y) { return POINT{LONG(std::lround(x)), LONG(std::lround(y))}; };
    PathCloseFigure(c);
    PathMoveTo(c, at(cx + rx, cy));
    PathBezierTo(c, at(cx + rx, cy - ry * k), at(cx + rx * k, cy - ry), at(cx, cy - ry));
    PathBezierTo(c, at(cx - rx * k, cy - ry), at(cx - rx, cy - ry * k), at(cx - rx, cy));
    PathBezierTo(c, at(cx - rx, cy + ry * k), at(cx - rx * k, cy + ry), at(cx, cy + ry));
    PathBezierTo(c, at(cx + rx * k, cy + ry), at(cx + rx, cy + ry * k), at(cx + rx, cy));
    PathCloseFigure(c);
}

} // namespace hvn::win::gdi

using namespace hvn::win::gdi;

namespace {

// Line pieces (by value: out may hold the start) of a cubic within a quarter unit of it: the deviation of n equal steps is at
// most 3/4 of the larger second difference of the controls over n squared.
void FlattenCubic(POINT p0, POINT p1, POINT p2, POINT p3, std::vector<POINT>& out)
{
    auto second = [](const POINT& a, const POINT& b, const POINT& c) {
        return std::hypot(double(a.x) - 2.0 * b.x + c.x, double(a.y) - 2.0 * b.y + c.y);
    };
    const double m = std::max(second(p0, p1, p2), second(p1, p2, p3));
    constexpr double kTolerance = 0.25;
    const int n = int(std::clamp(std::ceil(std::sqrt(0.75 * m / kTolerance)), 1.0, 1024.0));
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n, u = 1.0 - t;
        const double a = u * u * u, b = 3 * t * u * u, cc = 3 * t * t * u, d = t * t * t;
        const POINT q{LONG(std::lround(a * p0.x + b * p1.x + cc * p2.x + d * p3.x)),
                      LONG(std::lround(a * p0.y + b * p1.y + cc * p2.y + d * p3.y))};
        if (i == n || q.x != out.back().x || q.y != out.back().y)
            out.push_back(i == n ? p3 : q);
    }
}

} // namespace

extern "C" {

BOOL BeginPath(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    c->path = PathData{};
    c->path.state = PathData::State::Open;
    return TRUE;
}

BOOL EndPath(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    if (!Recording(*c)) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    // A figure left at its move-to has nothing to show.
    if (c->path.figureOpen && c->path.types.back() == PT_MOVETO) {
        c->path.points.pop_back();
        c->path.types.pop_back();
    }
    c->path.figureOpen = false;
    c->path.state = PathData::State::Closed;
    return TRUE;
}

BOOL AbortPath(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    c->path = PathData{};
    return TRUE;
}

BOOL CloseFigure(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    if (!Recording(*c) || !c->path.figureOpen || c->path.types.back() == PT_MOVETO) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    PathCloseFigure(*c);
    return TRUE;
}

int GetPath(HDC dc, LPPOINT points, LPBYTE types, int size)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return -1;
    if (c->path.state != PathData::State::Closed || size < 0) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return -1;
    }
    const int count = int(c->path.points.size());
    if (size == 0)
        return count;
    if (size < count || !points || !types) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        points[i] = ToLogical(*c, c->path.points[size_t(i)]);
        types[i] = c->path.types[size_t(i)];
    }
    return count;
}

BOOL FlattenPath(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    PathData& path = c->path;
    if (path.state != PathData::State::Closed) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    std::vector<POINT> points;
    std::vector<BYTE> types;
    points.reserve(path.points.size());
    types.reserve(path.types.size());
    std::vector<POINT> piece;
    for (size_t i = 0; i < path.points.size();) {
        const BYTE type = path.types[i] & ~BYTE(PT_CLOSEFIGURE);
        if (type == PT_BEZIERTO && i + 2 < path.points.size() && !points.empty()) {
            piece.assign(1, points.back());
            FlattenCubic(piece[0], path.points[i], path.points[i + 1], path.points[i + 2], piece);
            for (size_t k = 1; k < piece.size(); ++k) {
                points.push_back(piece[k]);
                types.push_back(PT_LINETO);
            }
            // The curve's closing flag sits on its end point.
            types.back() |= BYTE(path.types[i + 2] & PT_CLOSEFIGURE);
            i += 3;
            continue;
        }
        points.push_back(path.points[i]);
        types.push_back(path.types[i]);
        ++i;
    }
    path.points = std::move(points);
    path.types = std::move(types);
    return TRUE;
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    if (Recording(*c)) {
        PathMoveTo(*c, ToDevice(*c, points[0]));
        for (DWORD i = 1; i + 2 < count; i += 3)
            PathBezierTo(*c, ToDevice(*c, points[i]), ToDevice(*c, points[i + 1]), ToDevice(*c, points[i + 2]));
        return TRUE;
    }
    std::vector<POINT> line(1, ToDevice(*c, points[0]));
    for (DWORD i = 1; i + 2 < count; i += 3)
        FlattenCubic(line.back(), ToDevice(*c, points[i]), ToDevice(*c, points[i + 1]), ToDevice(*c, points[i + 2]),
                     line);
    std::vector<POINT> logical;
    for (const POINT& p : line)
        logical.push_back(ToLogical(*c, p));
    return Polyline(dc, logical.data(), int(logical.size()));
}

BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !points || count < 3 || count % 3 != 0)
        return FALSE;
    if (Recording(*c)) {
        for (DWORD i = 0; i + 2 < count; i += 3)
            PathBezierTo(*c, ToDevice(*c, points[i]), ToDevice(*c, points[i + 1]), ToDevice(*c, points[i + 2]));
    } else {
        std::vector<POINT> all(1, c->position);
        all.insert(all.end(), points, points + count);
        if (!PolyBezier(dc, all.data(), DWORD(all.size())))
            return FALSE;
    }
    c->position = points[count - 1];
    return TRUE;
}

} // extern "C"
