/*
 * Turns textures into real relief: source triangles are split until they follow a height field,
 * their points are moved along averaged normals, and the result goes into a target mesh.
 * Preprocess assigns triangles to texture entries, marks the borders to plain triangles and
 * records displaced Z ranges; Process then refines the triangles that reach into a Z window. Both
 * run the same Refine, with m_rangePass deciding what becomes of the leaves. Refinement is
 * parallel with one Worker per thread, while the target is filled by one thread in source order.
 */
#include "slicing/textures/UVTextureProcessor.h"
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include "common/MInternalUnits.h"
#include "common/progress/IStatusCallback.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlSurfaceMap.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureImage.h"
#include "kernel/mesh/textures/MStlTextureTransfer.h"
#include "slicing/textures/UVMappingSupport.h"

namespace {

// Slack in grid cells, not in UV units.
constexpr double kOutsideMargin = 0.0001;
// Corners weighing less take no part in the interpolated normal.
constexpr double kNormalWeight = 0.00034526698;
// Compared with the dot product of two triangle normals, which is the cosine of their angle only
// if both have length 1.
constexpr double kSmoothNormal = 0.8660254; // cos 30 degrees

double UVDot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double UVDistance2(const double a[3], const double b[3])
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return UVDot(d, d);
}

void UVCornerOf(const MStlTriangle* t, int i, double out[3])
{
    out[0] = t->points[i]->x;
    out[1] = t->points[i]->y;
    out[2] = t->points[i]->z;
}

// x reduced into [0, period).
double UVReduce(double x, double period)
{
    // fmod keeps the sign of x, so a negative remainder is moved up by one period: -0.25 with
    // period 4 becomes 3.75.
    double r = std::fmod(x, period);
    if (r < 0)
        r += period;
    // A tiny negative remainder plus the period can round to the period itself, which is outside
    // the half-open range.
    if (r >= period)
        r -= period;
    return r;
}

// Projection parameter of p on the segment a-b, clamped to it, and the squared distance.
double UVSegmentProjection(const double a[3], const double b[3], const double p[3], double& distance2)
{
    const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const double length2 = UVDot(ab, ab);
    // Coincident ends leave length2 at 0; s = 0 then stands for point a and avoids the division.
    const double s = length2 > 0 ? std::clamp(UVDot(ab, ap) / length2, 0.0, 1.0) : 0.0;
    const double q[3] = {a[0] + s * ab[0], a[1] + s * ab[1], a[2] + s * ab[2]};
    distance2 = UVDistance2(p, q);
    return s;
}

} // namespace

// ---- heights

std::vector<std::vector<double>> UVHeightGrid(const MStlTextureImage& image, int32_t low, int32_t high)
{
    const int32_t w = image.width, h = image.height;
    // An empty grid makes the height map answer 0 everywhere, so a short pixel buffer gives no
    // relief.
    if (w <= 0 || h <= 0 || image.pixels.size() < size_t(w) * size_t(h))
        return {};
    // Indexed [x][y], so the outer vector holds bitmap columns; SetGrid and the pyramid keep that
    // order.
    std::vector<std::vector<double>> grid(static_cast<size_t>(w), std::vector<double>(static_cast<size_t>(h)));
    // DBL_MIN is the smallest positive normal double. For an all-black bitmap largest stays there,
    // so range is tiny but above 0, and 0 * span / range still gives the low end.
    double smallest = DBL_MAX, largest = DBL_MIN;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = image.pixels[size_t(x) + size_t(w) * size_t(y)];
            const double g = double(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 768.0;
            grid[size_t(x)][size_t(y)] = g;
            smallest = std::min(smallest, g);
            largest = std::max(largest, g);
        }
    // One grey only (black or not) has no range to spread: all of it is the low end.
    const double range = largest - smallest, span = double(high) - double(low);
    // The greys actually found are stretched over low to high: with channel sums from 153 to 765,
    // low 0 and high 100, a sum of 306 gives 153 / 612 * 100 = 25. A high below low turns the
    // relief over.
    for (auto& column : grid)
        for (double& v : column)
            v = range > 0 ? (v - smallest) * span / range + double(low) : double(low);
    return grid;
}

// Stores the columns one after another and builds the pyramid from the same nested grid, so a row
// of the pyramid is a bitmap column here.
void UVHeightMap::SetGrid(const std::vector<std::vector<double>>& grid)
{
    m_columns = int32_t(grid.size());
    m_rows = grid.empty() ? 0 : int32_t(grid[0].size());
    m_grid.clear();
    m_grid.reserve(size_t(m_columns) * size_t(m_rows));
    for (const auto& column : grid) {
        if (int32_t(column.size()) != m_rows)
            throw std::invalid_argument("height grid columns differ in length");
        m_grid.insert(m_grid.end(), column.begin(), column.end());
    }
    if (m_rows == 0)
        m_columns = 0;
    m_pyramid = MinMaxGrid(grid);
    // One period of u or v spans the whole grid: u = 0.5 on 8 columns is grid coordinate 4. An
    // empty grid leaves the scales as they were.
    if (m_columns > 0)
        scaleU = m_columns;
    if (m_rows > 0)
        scaleV = m_rows;
}

bool UVHeightMap::Outside(double x, double y) const
{
    return x < -kOutsideMargin || y < -kOutsideMargin || x > m_columns + kOutsideMargin || y > m_rows + kOutsideMargin;
}

// Bilinear blend of the four grid values around (x, y). With 4 columns, x = 3.25 takes 0.75 of
// column 3 and 0.25 of column 0. The wrap flag only decides whether points outside count as 0; the
// step from the last column or row to index 0 applies in both modes.
double UVHeightMap::HeightAtGrid(double x, double y) const
{
    if (m_columns == 0 || (!wrap && Outside(x, y)) || !std::isfinite(x) || !std::isfinite(y))
        return 0;
    x = UVReduce(x, m_columns);
    y = UVReduce(y, m_rows);
    // UVReduce has made x and y non-negative, so the cast rounds down.
    const int32_t i = std::min(int32_t(x), m_columns - 1), j = std::min(int32_t(y), m_rows - 1);
    const int32_t i1 = (i + 1) % m_columns, j1 = (j + 1) % m_rows;
    const double a = x - i, b = y - j;
    return (1 - a) * (1 - b) * Cell(i, j) + a * (1 - b) * Cell(i1, j) + (1 - a) * b * Cell(i, j1) +
           a * b * Cell(i1, j1);
}

// Within one cell a bilinear field has its extremes at the corners of the piece looked at. So the
// rectangle's corners, the crossings of grid lines with its sides and the grid values inside are
// enough. The two UV points may be any opposite corners; an empty map or a non-finite corner gives
// the range 0 to 0.
void UVHeightMap::GetRange(double u0, double v0, double u1, double v1, double& low, double& high) const
{
    low = high = 0;
    double x0 = std::min(u0, u1) * scaleU, x1 = std::max(u0, u1) * scaleU;
    double y0 = std::min(v0, v1) * scaleV, y1 = std::max(v0, v1) * scaleV;
    if (m_columns == 0 || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return;
    bool first = true;
    auto include = [&](double h) {
        if (first) {
            low = high = h;
            first = false;
        } else {
            low = std::min(low, h);
            high = std::max(high, h);
        }
    };
    if (wrap) {
        // Shifts the rectangle by whole periods until its low corner is in the first one, then
        // cuts it to one period per axis, beyond which heights only repeat. With 4 columns, 9.5 to
        // 11 becomes 1.5 to 3.
        const double sx = UVReduce(x0, m_columns) - x0, sy = UVReduce(y0, m_rows) - y0;
        x0 += sx;
        x1 = std::min(x1 + sx, x0 + m_columns);
        y0 += sy;
        y1 = std::min(y1 + sy, y0 + m_rows);
    } else {
        // Beyond the margin the field is 0; what lies inside is the field of the clipped rectangle.
        const double ex0 = -kOutsideMargin, ex1 = m_columns + kOutsideMargin;
        const double ey0 = -kOutsideMargin, ey1 = m_rows + kOutsideMargin;
        if (x1 < ex0 || x0 > ex1 || y1 < ey0 || y0 > ey1)
            return;
        // A rectangle reaching past the margin also covers ground of height 0, which has to join
        // the range before clipping removes that part.
        if (x0 < ex0 || x1 > ex1 || y0 < ey0 || y1 > ey1)
            include(0);
        x0 = std::max(x0, ex0);
        x1 = std::min(x1, ex1);
        y0 = std::max(y0, ey0);
        y1 = std::min(y1, ey1);
    }
    include(HeightAtGrid(x0, y0));
    include(HeightAtGrid(x1, y0));
    include(HeightAtGrid(x0, y1));
    include(HeightAtGrid(x1, y1));
    // Grid lines strictly inside the spans: where the sides cross them, and the grid values
    // inside, hold the other extremes of a bilinear field.
    const double fi = std::floor(x0) + 1, li = std::ceil(x1) - 1;
    const double fj = std::floor(y0) + 1, lj = std::ceil(y1) - 1;
    // For x from 1.5 to 4 the lines are 2 and 3. A span without an inner line has fi > li, and the
    // loop does not run.
    for (double k = fi; k <= li; ++k) {
        include(HeightAtGrid(k, y0));
        include(HeightAtGrid(k, y1));
    }
    for (double l = fj; l <= lj; ++l) {
        include(HeightAtGrid(x0, l));
        include(HeightAtGrid(x1, l));
    }
    if (fi <= li && fj <= lj) {
        const int32_t firstI = int32_t(UVReduce(fi, m_columns)), firstJ = int32_t(UVReduce(fj, m_rows));
        const int32_t countI = int32_t(std::min(li - fi + 1, double(m_columns)));
        const int32_t countJ = int32_t(std::min(lj - fj + 1, double(m_rows)));
        double lo = 0, hi = 0;
        if (m_pyramid.Query(countI, firstI, firstJ, countJ, lo, hi)) {
            include(lo);
            include(hi);
        }
    }
}

// ---- barycentric weights

void UVBarycentric3D(const double p0[3], const double p1[3], const double p2[3], const double p[3], double w[3])
{
    // Solves the normal equations of p - p0 in the two sides, so a point off the plane gets the
    // weights of its perpendicular projection. For p0 = (0, 0, 0), p1 = (4, 0, 0), p2 = (0, 2, 0)
    // and p = (1, 1, 5): a = 16, b = 0, c = 4, det = 64, d1 = 4, d2 = 2, hence weights 0.25, 0.25
    // and 0.5. Outside the triangle a weight turns negative; SegmentRange and Displace clamp it.
    const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double d[3] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
    const double a = UVDot(e1, e1), b = UVDot(e1, e2), c = UVDot(e2, e2);
    const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
    const double det = a * c - b * b;
    const double limit = 1.4901161e-8 * std::max(a, c);
    // If all three corners coincide, limit is 0 and neither comparison with it holds; det != 0 is
    // then what prevents a division by zero.
    if (!(UVDot(cross, cross) < limit) && !(std::fabs(det) < limit) && det != 0) {
        const double d1 = UVDot(e1, d), d2 = UVDot(e2, d);
        w[1] = (c * d1 - b * d2) / det;
        w[2] = (a * d2 - b * d1) / det;
        w[0] = 1.0 - w[1] - w[2];
        return;
    }
    // A flat triangle: p's projection onto its nearest side; ties go to p1-p2, then p0-p1.
    double d12 = 0, d01 = 0, d20 = 0;
    const double s12 = UVSegmentProjection(p1, p2, p, d12);
    const double s01 = UVSegmentProjection(p0, p1, p, d01);
    const double s20 = UVSegmentProjection(p2, p0, p, d20);
    // The two ends of the chosen side share the weight and the opposite corner gets 0, so these
    // weights lie within 0 to 1.
    if (d12 <= d01 && d12 <= d20) {
        w[0] = 0, w[1] = 1 - s12, w[2] = s12;
    } else if (d01 <= d20) {
        w[0] = 1 - s01, w[1] = s01, w[2] = 0;
    } else {
        w[0] = s20, w[1] = 0, w[2] = 1 - s20;
    }
}

// ---- the processor

UVTextureProcessor::UVTextureProcessor(MStlBase* source, MStlBase* target)
    : m_source(source), m_target(target), m_view(source), m_regionOf(m_view.GetMaskOwner(), -1),
      m_zRange(m_view.GetMaskOwner(), {DBL_MAX, -DBL_MAX}), m_borderEdge(m_view, false), m_borderVertex(m_view, false)
{
    // ForEdgeTriangles, NormalsOf and Displaced read the fans of the source's points, so this
    // object is kept as long as the processor.
    m_fans = std::make_unique<MStlFansForWalk>(source);
    // AddToTarget uses m_surfaces without a check. Process refuses the cases in which it stays
    // null: no source, no target, or both the same mesh.
    if (source && target && target != source) {
        m_surfaces = std::make_unique<MStlSurfaceMap>(source, target);
        m_attributes = std::make_unique<MStlBaseCopyTriangleAttributes>(source, target);
    }
}

UVTextureProcessor::~UVTextureProcessor() = default;

// The order of adding is a ranking: where entries overlap, Preprocess gives the triangle to the
// one added first.
void UVTextureProcessor::AddEntry(const UVTextureEntry& entry)
{
    Entry e;
    // A texture of another mesh cannot say anything about this one's triangles.
    // (u, v) in bitmap periods, the texture's offset, scale and rotation applied.
    if (entry.texture && entry.texture->GetMesh() == m_source)
        e.parameterisation = BuildUVMask(*entry.texture, true);
    // Preprocess dereferences each entry's parameterisation, so an entry without a usable texture
    // gets one made from the source instead.
    if (!e.parameterisation && m_source)
        e.parameterisation = MakeUVParameterisation(*m_source);
    // Created even without a texture: a map with no grid has height 0, and Displace then leaves
    // points where they are.
    e.heights = std::make_unique<UVHeightMap>();
    if (entry.texture) {
        e.heights->wrap = entry.texture->m_tile;
        e.heights->SetGrid(UVHeightGrid(entry.texture->GetImage(), entry.low, entry.high));
    }
    m_entries.push_back(std::move(e));
    // Regions, borders and Z ranges belong to the earlier set of entries, so the next Process has
    // to work them out again.
    m_preprocessed = false;
}

// Ends the run for all workers: the flag is shared and looked at before each triangle, after each
// leaf and between blocks. Only the calling worker's queue is dropped.
void UVTextureProcessor::Fail(Worker& w)
{
    m_failed = true;
    w.queue.clear();
}

void UVTextureProcessor::CountLeaves(Worker& w)
{
    // fetch_add returns the total before the addition, hence the second + w.leaves. Since workers
    // report in batches of 64, the limit can be noticed up to 63 leaves per worker late.
    if (m_leaves.fetch_add(w.leaves) + w.leaves > maxLeaves)
        Fail(w);
    w.leaves = 0;
}

// Calls f for the triangles containing both ends of edge k, which runs from corner k to corner k +
// 1. An edge shared by more than two triangles yields them all. The triangle t is among them, so
// callers interested in neighbours compare with it.
template <class F>
void UVTextureProcessor::ForEdgeTriangles(const MStlTriangle* t, int k, F&& f) const
{
    const MStlPoint* a = t->points[k];
    const MStlPoint* b = t->points[(k + 1) % 3];
    // Either end's fan holds the triangles sought, so the shorter one is scanned.
    if (a->fanCount > b->fanCount)
        std::swap(a, b);
    if (!a->fan)
        return;
    for (uint32_t i = 0; i < a->fanCount; ++i) {
        const MStlTriangle* n = a->fan[i];
        if (n->CornerOf(b) >= 0)
            f(n);
    }
}

// Works from the plain side: an edge of a plain triangle is a border if a triangle of some entry
// shares it. Edges between two entries' regions stay unmarked. Needs m_regionOf filled for the
// whole mesh. Displaced holds points on marked edges and vertices in place, which keeps the relief
// joined to the plain surface.
void UVTextureProcessor::MarkBorders()
{
    m_source->ForEachTriangle([this](MStlTriangle* t) {
        if (m_regionOf.GetInfo(*t) != -1)
            return;
        for (int i = 0; i < 3; ++i) {
            bool border = false;
            ForEdgeTriangles(
                t, i, [&](const MStlTriangle* n) { border = border || (n != t && m_regionOf.GetInfo(*n) != -1); });
            if (!border)
                continue;
            MStlPoint* a = t->points[i];
            MStlPoint* b = t->points[(i + 1) % 3];
            m_borderEdge.SetEdge(a, b, true);
            // The ends are marked too, because other triangles around them may have no border edge
            // of their own and still must not move the point.
            m_borderVertex.Set(*a, true);
            m_borderVertex.Set(*b, true);
        }
    });
}

// Regions come first, then borders, then Z ranges, as each step reads the results before it. The
// last step refines every triangle but keeps only its displaced Z extent, which lets Process skip
// triangles for any number of windows.
bool UVTextureProcessor::Preprocess()
{
    if (!m_source)
        return false;
    const double n = double(m_source->CountTriangles());
    IStatusCallback::STATUS_BEGIN(0.0, 2 * n, L"UV Texture: preprocessing");
    m_source->ForEachTriangle([this](MStlTriangle* t) {
        int32_t r = -1;
        for (size_t i = 0; i < m_entries.size() && r < 0; ++i)
            if (m_entries[i].parameterisation->m_parameterised.GetInfo(*t))
                r = int32_t(i);
        m_regionOf.SetInfo(*t, r);
        IStatusCallback::STATUS_INC(1);
    });
    // All border marks before any refinement, so that textured triangles refined before
    // their plain neighbours see them too.
    MarkBorders();
    // An inverted range, so that the first leaf sets both ends.
    m_source->ForEachTriangle([this](MStlTriangle* t) { m_zRange.SetInfo(*t, {DBL_MAX, -DBL_MAX}); });
    IStatusCallback::STATUS_END();
    IStatusCallback::STATUS_BEGIN(0.0, n, L"UV Texture: preprocessing");
    // Leaf reads this in all workers, so it changes only outside the parallel region.
    m_rangePass = true;
    m_failed = false;
    m_cancelled = false;
    m_leaves = 0;
    // The Z ranges do not depend on the order of the triangles: blocks of them on all cores,
    // progress between blocks.
    std::vector<MStlTriangle*> triangles;
    triangles.reserve(m_source->CountTriangles());
    m_source->ForEachTriangle([&](MStlTriangle* t) { triangles.push_back(t); });
    constexpr ptrdiff_t kBlock = 8192;
    for (ptrdiff_t b = 0; b < ptrdiff_t(triangles.size()) && !m_failed; b += kBlock) {
        const ptrdiff_t e = std::min(b + kBlock, ptrdiff_t(triangles.size()));
#pragma omp parallel if (e - b > 1)
        {
            Worker w;
#pragma omp for schedule(dynamic, 1)
            // An OpenMP loop cannot be left with break, so after a failure the remaining turns do
            // nothing. m_zRange needs no lock: one worker refines a triangle and writes that
            // triangle's entry alone.
            for (ptrdiff_t i = b; i < e; ++i)
                if (!m_failed)
                    Refine(triangles[size_t(i)], w);
            // Reports the leaves of the last, incomplete batch.
            CountLeaves(w);
        }
        IStatusCallback::STATUS_INC(double(e - b));
        CheckCancel();
    }
    m_rangePass = false;
    IStatusCallback::STATUS_END();
    m_preprocessed = !m_failed;
    return m_preprocessed;
}

void UVTextureProcessor::CheckCancel()
{
    // Asked between blocks only: the answer may come from the user-interface thread.
    if (IStatusCallback::STATUS_GET_ABORT()) {
        // m_failed stops the loops as an exceeded limit would; m_cancelled tells the two apart.
        m_cancelled = true;
        m_failed = true;
    }
}

// The negated comparisons also refuse NaN. The target's former contents are lost, and after a
// failure or a cancel it is left empty. With countOnly nothing is added, and count receives all
// leaves of the triangles whose range meets the window, without a test per leaf.
bool UVTextureProcessor::Process(double low, double high)
{
    if (!m_source || !m_target || m_target == m_source || !(maxEdge > 0) || !(low <= high))
        return false;
    if (!m_preprocessed && !Preprocess())
        return false;
    m_window[0] = low;
    m_window[1] = high;
    IStatusCallback::STATUS_BEGIN(0.0, double(m_source->CountTriangles()), L"UV Texture: processing");
    ClearSurfaces(*m_target);
    m_target->RemoveUnusedPointsAndUpdate(true);
    // Equal points are to come back as the one already there.
    MStlPointContainer& points = m_target->GetPointContainer();
    if (points.GetMode() == 0)
        points.SetIndexMode(1, false);
    m_failed = false;
    m_cancelled = false;
    m_leaves = 0;
    count = 0;
    // Blocks of triangles are refined on all cores, each into its own list of output
    // corners; the lists then go into the target in the source's order, so the output is the
    // same as one thread's.
    std::vector<MStlTriangle*> triangles;
    triangles.reserve(m_source->CountTriangles());
    m_source->ForEachTriangle([&](MStlTriangle* t) { triangles.push_back(t); });
    constexpr ptrdiff_t kBlock = 4096;
    std::vector<std::vector<Leaf9>> out;
    for (ptrdiff_t b = 0; b < ptrdiff_t(triangles.size()) && !m_failed; b += kBlock) {
        const ptrdiff_t e = std::min(b + kBlock, ptrdiff_t(triangles.size()));
        // One list per triangle, sized before the workers start: pointers in w.sink stay valid,
        // and no two workers append to the same list.
        out.assign(size_t(e - b), {});
        int64_t counted = 0;
#pragma omp parallel if (e - b > 1) reduction(+ : counted)
        {
            Worker w;
#pragma omp for schedule(dynamic, 1)
            for (ptrdiff_t i = b; i < e; ++i) {
                MStlTriangle* t = triangles[size_t(i)];
                const std::pair<double, double> z = m_zRange.GetInfo(*t);
                // A range that only touches the window is kept: 5 to 10 is refined for the window
                // 10 to 20.
                if (m_failed || z.first > m_window[1] || z.second < m_window[0])
                    continue;
                w.sink = &out[size_t(i - b)];
                Refine(t, w);
            }
            CountLeaves(w);
            counted += w.counted;
        }
        count += counted;
        // A block in which something failed adds nothing; what earlier blocks added is cleared
        // below.
        for (ptrdiff_t i = b; i < e && !m_failed; ++i)
            for (const Leaf9& leaf : out[size_t(i - b)])
                AddToTarget(triangles[size_t(i)], leaf);
        IStatusCallback::STATUS_INC(double(e - b));
        CheckCancel();
    }
    IStatusCallback::STATUS_END();
    if (m_failed) {
        ClearSurfaces(*m_target);
        m_target->RemoveUnusedPointsAndUpdate(true);
        return false;
    }
    return true;
}

// Bit i of onEdges says that a point lies on source edge i, from corner i to corner i + 1. A
// corner lies on two: corner 0 has bits 0 and 2 (5), corner 1 bits 0 and 1 (3), corner 2 bits 1
// and 2 (6). A split flag of 1 means that Decide still has to judge the edge.
void UVTextureProcessor::Seed(MStlTriangle* t, Item& item) const
{
    const int32_t r = m_regionOf.GetInfo(*t);
    item.source = t;
    item.depth = 0;
    item.textured = r >= 0;
    const StlUVTriangle* uv = r >= 0 ? &m_entries[size_t(r)].parameterisation->m_uv_mask.GetInfo(*t) : nullptr;
    bool border[3];
    for (int i = 0; i < 3; ++i)
        border[i] = m_borderEdge.GetEdge(t->points[i], t->points[(i + 1) % 3]);
    for (int i = 0; i < 3; ++i) {
        Corner& c = item.corner[i];
        UVCornerOf(t, i, c.position);
        c.uv[0] = uv ? uv->m_uv[i][0] : 0;
        c.uv[1] = uv ? uv->m_uv[i][1] : 0;
        const int before = (i + 2) % 3;
        c.onEdges = uint8_t((1 << i) | (1 << before));
        c.onBorderEdges = uint8_t((border[i] ? 1 << i : 0) | (border[before] ? 1 << before : 0));
        c.borderVertex = m_borderVertex.Get(*t->points[i]);
        // A plain triangle follows its textured neighbours along the edges it shares with them.
        item.split[i] = uv ? 1 : border[i];
    }
}

namespace {

// The masks are combined with and, because a midpoint is on a source edge only if both ends are:
// corners 0 and 1 give 5 & 3 = 1, edge 0, while points on different edges give 0, the interior.
// Swapping a and b changes nothing, so triangles walking a shared edge in opposite directions get
// the same point.
UVTextureProcessor::Corner UVMidpoint(const UVTextureProcessor::Corner& a, const UVTextureProcessor::Corner& b)
{
    UVTextureProcessor::Corner m;
    for (int k = 0; k < 3; ++k)
        m.position[k] = (a.position[k] + b.position[k]) * 0.5;
    m.uv[0] = (a.uv[0] + b.uv[0]) * 0.5;
    m.uv[1] = (a.uv[1] + b.uv[1]) * 0.5;
    m.onEdges = a.onEdges & b.onEdges;
    m.onBorderEdges = a.onBorderEdges & b.onBorderEdges;
    m.borderVertex = 0;
    return m;
}

} // namespace

// Splits one source triangle breadth first. An edge that Decide turns down is passed on with flag
// 0 and is final for all descendants; halves of a split edge are judged again. New inner edges
// start open in a textured triangle and closed in a plain one. An item with no open edge, or at
// maxDepth, becomes a leaf. The callers ignore the result and go by m_failed.
bool UVTextureProcessor::Refine(MStlTriangle* t, Worker& w)
{
    std::deque<Item>& queue = w.queue;
    queue.clear();
    queue.emplace_back();
    Seed(t, queue.back());
    while (!queue.empty()) {
        // A copy, since c and s below point into it after the original has left the queue.
        Item it = queue.front();
        queue.pop_front();
        int n = 0;
        if (it.depth < maxDepth) {
            for (int j = 0; j < 3; ++j) {
                if (it.split[j] && !Decide(it, j))
                    it.split[j] = 0;
                n += it.split[j];
            }
        }
        if (n == 0) {
            Leaf(it, w);
            if (m_failed)
                return false;
            continue;
        }
        const uint8_t inner = it.textured;
        auto push = [&](const Corner& a, const Corner& b, const Corner& c, uint8_t s0, uint8_t s1, uint8_t s2) {
            Item& child = queue.emplace_back();
            child.source = it.source;
            child.textured = it.textured;
            child.depth = it.depth + 1;
            child.corner[0] = a;
            child.corner[1] = b;
            child.corner[2] = c;
            child.split[0] = s0;
            child.split[1] = s1;
            child.split[2] = s2;
        };
        const Corner* c = it.corner;
        const uint8_t* s = it.split;
        if (n == 1) {
            // One split edge: the cut runs from its midpoint to the opposite corner, and both
            // halves inherit the edge's flag.
            const int i = s[0] ? 0 : s[1] ? 1 : 2, i1 = (i + 1) % 3, i2 = (i + 2) % 3;
            const Corner m = UVMidpoint(c[i], c[i1]);
            push(c[i], m, c[i2], s[i], inner, s[i2]);
            push(m, c[i1], c[i2], s[i], s[i1], inner);
        } else if (n == 2) {
            // Here i is the edge that stays whole. Cutting off the corner at c[i2] leaves a
            // quadrilateral, which is divided along its shorter diagonal.
            const int i = !s[0] ? 0 : !s[1] ? 1 : 2, i1 = (i + 1) % 3, i2 = (i + 2) % 3;
            const Corner m1 = UVMidpoint(c[i1], c[i2]), m2 = UVMidpoint(c[i2], c[i]);
            push(m1, c[i2], m2, s[i1], s[i2], inner);
            if (UVDistance2(c[i1].position, m2.position) > UVDistance2(c[i].position, m1.position)) {
                push(c[i], c[i1], m1, s[i], s[i1], inner);
                push(c[i], m1, m2, inner, inner, s[i2]);
            } else {
                push(c[i], c[i1], m2, s[i], inner, s[i2]);
                push(c[i1], m1, m2, s[i1], inner, inner);
            }
        } else {
            // Three corner triangles and a middle one, all wound like the parent.
            const Corner m01 = UVMidpoint(c[0], c[1]), m12 = UVMidpoint(c[1], c[2]), m20 = UVMidpoint(c[2], c[0]);
            push(c[0], m01, m20, s[0], inner, s[2]);
            push(c[1], m12, m01, s[1], inner, s[0]);
            push(c[2], m20, m12, s[2], inner, s[1]);
            push(m01, m12, m20, inner, inner, inner);
        }
        // Exceeding the limit gives up the whole run, not just this triangle.
        if (queue.size() > maxQueue) {
            Fail(w);
            return false;
        }
    }
    return true;
}

// With maxEdge 1000 and minEdge 10, an edge of 1200 is split whatever the heights, one of 600 only
// if the heights vary by more than tolerance, and one of 10 not at all. A tolerance of DBL_MAX
// switches the height test off.
bool UVTextureProcessor::Decide(const Item& item, int j) const
{
    const double* p = item.corner[j].position;
    const double* q = item.corner[(j + 1) % 3].position;
    const double length = std::sqrt(UVDistance2(p, q));
    if (length > maxEdge)
        return true;
    if (tolerance == DBL_MAX || !(length > minEdge))
        return false;
    if (SegmentRange(p, q, item.source) > tolerance)
        return true;
    // Both sides of a source edge take the same decision, so that their refinements meet.
    const uint8_t shared = item.corner[j].onEdges & item.corner[(j + 1) % 3].onEdges;
    // For a plain triangle this loop is the only reason for height-based splits, as its own range
    // is 0.
    for (int k = 0; k < 3; ++k) {
        if (!(shared & (1 << k)))
            continue;
        bool split = false;
        ForEdgeTriangles(item.source, k, [&](const MStlTriangle* n) {
            split = split || (n != item.source && SegmentRange(p, q, n) > tolerance);
        });
        if (split)
            return true;
    }
    return false;
}

// Carries both ends into t's UV space and takes the height range of the rectangle they span. That
// rectangle covers more than the segment, so an edge may be split although the heights right along
// it are flat. The triangle t can be a neighbour of the one being refined, with its own entry and
// coordinates.
double UVTextureProcessor::SegmentRange(const double p[3], const double q[3], const MStlTriangle* t) const
{
    const int32_t r = m_regionOf.GetInfo(*t);
    if (r < 0)
        return 0;
    const Entry& e = m_entries[size_t(r)];
    const StlUVTriangle& uv = e.parameterisation->m_uv_mask.GetInfo(*t);
    double c[3][3];
    for (int i = 0; i < 3; ++i)
        UVCornerOf(t, i, c[i]);
    double at[2][2];
    const double* ends[2] = {p, q};
    for (int s = 0; s < 2; ++s) {
        double w[3];
        UVBarycentric3D(c[0], c[1], c[2], ends[s], w);
        at[s][0] = at[s][1] = 0;
        for (int i = 0; i < 3; ++i) {
            const double wi = std::clamp(w[i], 0.0, 1.0);
            at[s][0] += wi * uv.m_uv[i][0];
            at[s][1] += wi * uv.m_uv[i][1];
        }
    }
    double low = 0, high = 0;
    e.heights->GetRange(at[0][0], at[0][1], at[1][0], at[1][1], low, high);
    return high - low;
}

// Finds the normal to displace along at each corner of t. Triangles within 30 degrees of t are
// averaged, or the whole fan if a steeper one belongs to the same entry.
const UVTextureProcessor::VertexNormals& UVTextureProcessor::NormalsOf(const MStlTriangle* t, int r, Worker& w) const
{
    // A small cache per worker, so no locking: address 0x1230 gives 0x123 % 8 = slot 3. A
    // different triangle with the same slot overwrites it, so the returned reference is good only
    // until the next call.
    VertexNormals& slot = w.normals[(reinterpret_cast<uintptr_t>(t) >> 4) % 8];
    if (slot.triangle == t)
        return slot;
    slot.triangle = t;
    const double own[3] = {t->normal[0], t->normal[1], t->normal[2]};
    const MDataMask<MStlTriangle, bool>& region = m_entries[size_t(r)].parameterisation->m_parameterised;
    for (int i = 0; i < 3; ++i) {
        const MStlPoint* p = t->points[i];
        double smooth[3] = {0, 0, 0}, all[3] = {0, 0, 0};
        uint32_t smoothCount = 0, allCount = 0;
        bool creaseInRegion = false;
        for (uint32_t k = 0; p->fan && k < p->fanCount; ++k) {
            const MStlTriangle* n = p->fan[k];
            const double nn[3] = {n->normal[0], n->normal[1], n->normal[2]};
            for (int a = 0; a < 3; ++a)
                all[a] += nn[a];
            ++allCount;
            if (UVDot(nn, own) > kSmoothNormal) {
                for (int a = 0; a < 3; ++a)
                    smooth[a] += nn[a];
                ++smoothCount;
            } else if (region.GetInfo(*n)) {
                creaseInRegion = true;
            }
        }
        // A crease inside the textured region is rounded over; one at its rim is kept sharp.
        const double* sum = creaseInRegion ? all : smooth;
        const uint32_t count = creaseInRegion ? allCount : smoothCount;
        // The mean is not scaled back to length 1: three perpendicular faces with one triangle
        // each give (1/3, 1/3, 1/3), about 0.58 long, so the point moves less than the full
        // height. Triangles count equally whatever their size.
        for (int a = 0; a < 3; ++a)
            slot.normal[i][a] = count ? sum[a] / count : own[a];
    }
    return slot;
}

void UVTextureProcessor::Displace(const double p[3], const MStlTriangle* t, double out[3], Worker& worker) const
{
    const int32_t r = m_regionOf.GetInfo(*t);
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
    if (r < 0)
        return;
    const Entry& e = m_entries[size_t(r)];
    const StlUVTriangle& uv = e.parameterisation->m_uv_mask.GetInfo(*t);
    double c[3][3];
    for (int i = 0; i < 3; ++i)
        UVCornerOf(t, i, c[i]);
    double w[3];
    UVBarycentric3D(c[0], c[1], c[2], p, w);
    double u = 0, v = 0;
    for (int i = 0; i < 3; ++i) {
        w[i] = std::clamp(w[i], 0.0, 1.0);
        u += w[i] * uv.m_uv[i][0];
        v += w[i] * uv.m_uv[i][1];
    }
    const double h = e.heights->GetHeight(u, v);
    // Leaving here also saves gathering the normals.
    if (h == 0)
        return;
    const VertexNormals& normals = NormalsOf(t, r, worker);
    for (int i = 0; i < 3; ++i) {
        if (!(w[i] > kNormalWeight))
            continue;
        for (int a = 0; a < 3; ++a)
            out[a] += h * w[i] * normals.normal[i][a];
    }
}

// Interior points follow their own triangle alone. Points on a source edge or corner take the mean
// over all triangles there, so neighbours agree and no gap opens. Border points stay on the source
// surface.
void UVTextureProcessor::Displaced(const Item& item, int k, double out[3], Worker& w) const
{
    const Corner& c = item.corner[k];
    if (c.onEdges == 0) {
        Displace(c.position, item.source, out, w);
        return;
    }
    out[0] = c.position[0], out[1] = c.position[1], out[2] = c.position[2];
    if (c.onBorderEdges || c.borderVertex)
        return;
    // Every triangle around a source edge or point computes the same average.
    double sum[3] = {0, 0, 0};
    uint32_t n = 0;
    auto add = [&](const MStlTriangle* t) {
        double d[3];
        Displace(c.position, t, d, w);
        for (int a = 0; a < 3; ++a)
            sum[a] += d[a];
        ++n;
    };
    // Clearing the lowest bit leaves 0 if just one was set: 4 & 3 = 0 means edge 2, while 6 & 5 =
    // 4 means a corner.
    if ((c.onEdges & (c.onEdges - 1)) == 0) {
        const int edge = c.onEdges == 1 ? 0 : c.onEdges == 2 ? 1 : 2;
        ForEdgeTriangles(item.source, edge, add);
    } else {
        // Source corner j carries bits j and j + 2.
        const int j = c.onEdges == 0x5 ? 0 : c.onEdges == 0x3 ? 1 : 2;
        const MStlPoint* p = item.source->points[j];
        for (uint32_t i = 0; p->fan && i < p->fanCount; ++i)
            add(p->fan[i]);
    }
    if (n)
        for (int a = 0; a < 3; ++a)
            out[a] = sum[a] / n;
}

void UVTextureProcessor::Leaf(const Item& item, Worker& w)
{
    if (++w.leaves >= 64) {
        CountLeaves(w);
        if (m_failed)
            return;
    }
    // The range pass needs displaced points even when countOnly is set.
    if (countOnly && !m_rangePass) {
        ++w.counted;
        return;
    }
    double d[3][3];
    for (int k = 0; k < 3; ++k)
        Displaced(item, k, d[k], w);
    if (m_rangePass) {
        std::pair<double, double>& z = m_zRange.GetInfo(*item.source);
        for (int k = 0; k < 3; ++k) {
            z.first = std::min(z.first, d[k][2]);
            z.second = std::max(z.second, d[k][2]);
        }
        return;
    }
    Emit(item, d, w);
}

void UVTextureProcessor::Emit(const Item&, const double d[3][3], Worker& w) const
{
    // Tested before truncation, on the same values that made up the Z range. A leaf that meets the
    // window is kept whole, not clipped to it.
    const double zLow = std::min({d[0][2], d[1][2], d[2][2]});
    const double zHigh = std::max({d[0][2], d[1][2], d[2][2]});
    if (zHigh < m_window[0] || zLow > m_window[1] || !w.sink)
        return;
    Leaf9 v;
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) {
            // Truncation goes towards zero: 2.7 becomes 2 and -2.7 becomes -2.
            const double x = std::trunc(d[k][a]);
            // A point pushed off the coordinate range takes its leaf with it.
            if (!(x >= double(INT32_MIN) && x <= double(INT32_MAX)))
                return;
            v[size_t(3 * k + a)] = int32_t(x);
        }
    auto same = [&](int a, int b) {
        return v[size_t(3 * a)] == v[size_t(3 * b)] && v[size_t(3 * a + 1)] == v[size_t(3 * b + 1)] &&
               v[size_t(3 * a + 2)] == v[size_t(3 * b + 2)];
    };
    // Truncation can bring corners of a small leaf together; such a leaf has no area.
    if (same(0, 1) || same(1, 2) || same(0, 2))
        return;
    w.sink->push_back(v);
}

// Called only from the merging loop in Process, outside the parallel region, because it changes
// the target mesh.
void UVTextureProcessor::AddToTarget(MStlTriangle* source, const Leaf9& v)
{
    // Third corner first: the target's point order depends on it.
    MStlPoint* p2 = m_target->AddPoint(v[6], v[7], v[8]);
    MStlPoint* p1 = m_target->AddPoint(v[3], v[4], v[5]);
    MStlPoint* p0 = m_target->AddPoint(v[0], v[1], v[2]);
    MStlSurface* surface = m_surfaces->MapSurface(
        HvnMesh::StlBase::Handle::StlImpl<HvnMesh::StlBase::Handle::StlBasePolicy>::SurfaceOf(source), true);
    MStlTriangle* t = m_target->AddTriangle(p0, p1, p2, surface);
    if (!t)
        return;
    CopyDerivedTriangleAttributes(source, t);
    NotifyTriangleDerived(m_target, t, source);
}

// ---- the job

UVTextureJob::UVTextureJob(MStlBase* source_, MStlBase* target_)
    : target(target_), source(source_), resolution(int32_t(StdBase::MInternalUnits::Get() * 0.1))
{
}

UVTextureJob::~UVTextureJob() = default;

void BuildUVTextureProcessor(UVTextureJob& job)
{
    // The old processor is destroyed before the new one is built, so the two never hold fans for
    // the same mesh together.
    job.processor.reset();
    job.processor = std::make_unique<UVTextureProcessor>(job.source, job.target);
    for (const UVTextureEntry& entry : job.entries)
        job.processor->AddEntry(entry);
    // Below one unit the refinement would only stop at its depth cap.
    const double resolution = std::max(job.resolution, int32_t(1));
    // One number serves twice: heights may vary by up to resolution along an edge, and edges no
    // longer than that are not split for height.
    job.processor->tolerance = resolution;
    job.processor->minEdge = resolution;
    job.processor->maxDepth = 10000;
}
