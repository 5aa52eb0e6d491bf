/*
 * Maps points one at a time for the mesh cloner and runs the copies that use the cloner. Transform
 * passes a separate copy of the point to the subclass's Process and writes the result back into
 * the caller's coordinates. The two copy functions first drop the cloner's remembered points, then
 * hand it the source's triangles or graphs one by one.
 */
#include "kernel/modelling/structures/PatternPointProcessors.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

int32_t Saturate(double v)
{
    // NaN fails every ordered comparison, so without this test it would reach the cast below,
    // where its conversion is undefined.
    if (!(v == v))
        return 0;
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

int32_t Snap(int32_t v, int32_t low, int32_t high)
{
    const int32_t d = PatternBoundaryProcessor::kSnapDistance;
    // Widened to 64 bits because the difference of two int32_t values can overflow, as with v =
    // 2000000000 and low = -2000000000.
    if (std::llabs(int64_t(v) - low) < d)
        v = low;
    // With low = 0 and high = 4, v = 3 first becomes 0 and then 4; with high = 6 it stays at 0.
    if (std::llabs(int64_t(v) - high) < d)
        v = high;
    return v;
}

} // namespace

void PatternPointProcessor::Transform(int32_t& x, int32_t& y, int32_t& z)
{
    const Point in{x, y, z};
    Point out = in;
    Process(out, in);
    x = out.x;
    y = out.y;
    z = out.z;
}

PatternAffineProcessor::PatternAffineProcessor(const double scale[3], const int32_t translation[3])
{
    for (int a = 0; a < 3; ++a) {
        m_scale[a] = scale[a];
        m_translation[a] = translation[a];
    }
}

PatternPointProcessor::Point& PatternAffineProcessor::Process(Point& out, const Point& in)
{
    const int32_t c[3] = {in.x, in.y, in.z};
    int32_t r[3];
    // For a coordinate of -7, scale 0.5 and translation 10 this gives trunc(-3.5) + 10 = 7, where
    // rounding down would give 6.
    for (int a = 0; a < 3; ++a)
        r[a] = Saturate(std::trunc(double(c[a]) * m_scale[a]) + double(m_translation[a]));
    out = {r[0], r[1], r[2]};
    return out;
}

PatternBoundaryProcessor::PatternBoundaryProcessor(const int32_t box[6])
{
    for (int i = 0; i < 6; ++i)
        m_box[i] = box[i];
}

PatternPointProcessor::Point& PatternBoundaryProcessor::Process(Point& out, const Point& in)
{
    out = {Snap(in.x, m_box[0], m_box[3]), Snap(in.y, m_box[1], m_box[4]), Snap(in.z, m_box[2], m_box[5])};
    return out;
}

void CopyPatternSurfaces(MStlBase* source, MStlCloner& cloner, bool merge)
{
    cloner.ForgetPointMappings();
    MStlBase* target = cloner.GetTarget();
    source->ForEachTriangle([&](MStlTriangle* t) {
        MStlSurface* into = nullptr;
        if (merge) {
            into = target->GetDefaultSurface();
        } else if (auto* own = dynamic_cast<MStlSurface*>(t->owner ? t->owner->GetItem() : nullptr)) {
            // Without merge, a triangle with no owner, or with an owner that isn't a surface, has
            // no target and is left out.
            into = cloner.GetItemMap().MapSurface(own, true);
        }
        if (into)
            cloner.CopyTriangle(into, t);
    });
}

void CopyPatternGraphs(MStlCloner& cloner, MStlBase* source, bool merge)
{
    cloner.ForgetPointMappings();
    // The flag is set on the caller's cloner and keeps this value after the return.
    cloner.singleSurface = merge;
    std::vector<MStlGraph*> graphs;
    CollectStlGraphs(source->GetGraphFeature(), graphs);
    for (MStlGraph* g : graphs)
        cloner.CopyGraph(g);
}
