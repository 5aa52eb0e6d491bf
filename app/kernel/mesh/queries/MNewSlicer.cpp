#include "kernel/mesh/queries/MNewSlicer.h"

#include <unordered_map>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

struct EdgeKey {
    const MStlPoint* below;
    const MStlPoint* above;
    bool operator==(const EdgeKey& o) const { return below == o.below && above == o.above; }
};

struct EdgeKeyHash {
    size_t operator()(const EdgeKey& k) const
    {
        const uint64_t a = reinterpret_cast<uintptr_t>(k.below);
        const uint64_t b = reinterpret_cast<uintptr_t>(k.above);
        uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
        h ^= h >> 31;
        return size_t(h);
    }
};

// One crossing triangle: it enters across the edge that runs from below to above in its
// winding and leaves across the edge that runs from above to below.
struct Segment {
    EdgeKey in;
    EdgeKey out;
    uint32_t nextSameIn = UINT32_MAX;  // another segment entering across the same edge
    uint32_t nextSameOut = UINT32_MAX; // another segment leaving across the same edge
    bool used = false;
};

constexpr uint32_t NONE = UINT32_MAX;

} // namespace

void MNewSlicer::Slice()
{
    if (!m_mesh)
        return;
    m_contours.DeleteAllContours();
    m_contoursStarted = 0;

    const double a = m_plane[0], b = m_plane[1], c = m_plane[2], d = m_plane[3];
    auto distance = [&](const MStlPoint* p) { return a * double(p->x) + b * double(p->y) + c * double(p->z) + d; };

    std::vector<Segment> segments;
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint* const* p = t->points;
        if (!p[0] || !p[1] || !p[2])
            return;
        bool above[3];
        for (int k = 0; k < 3; ++k)
            above[k] = distance(p[k]) > 0;
        if (above[0] == above[1] && above[1] == above[2])
            return;
        Segment s;
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            if (!above[k] && above[k1])
                s.in = {p[k], p[k1]};
            else if (above[k] && !above[k1])
                s.out = {p[k1], p[k]};
        }
        segments.push_back(s);
    });
    if (segments.empty())
        return;

    std::unordered_map<EdgeKey, uint32_t, EdgeKeyHash> byIn, byOut;
    byIn.reserve(segments.size());
    byOut.reserve(segments.size());
    for (uint32_t i = uint32_t(segments.size()); i-- > 0;) {
        auto in = byIn.try_emplace(segments[i].in, i);
        if (!in.second) {
            segments[i].nextSameIn = in.first->second;
            in.first->second = i;
        }
        auto out = byOut.try_emplace(segments[i].out, i);
        if (!out.second) {
            segments[i].nextSameOut = out.first->second;
            out.first->second = i;
        }
    }
    auto firstUnused = [&](const std::unordered_map<EdgeKey, uint32_t, EdgeKeyHash>& map, const EdgeKey& key,
                           bool viaIn) {
        auto it = map.find(key);
        for (uint32_t j = it == map.end() ? NONE : it->second; j != NONE;
             j = viaIn ? segments[j].nextSameIn : segments[j].nextSameOut)
            if (!segments[j].used)
                return j;
        return NONE;
    };

    auto addPoint = [&](MSliceContour* contour, const EdgeKey& edge) {
        MSlicePointData data;
        data.source.below = edge.below;
        data.source.above = edge.above;
        const double d0 = distance(edge.below), d1 = distance(edge.above);
        const double x0 = edge.below->x, y0 = edge.below->y, z0 = edge.below->z;
        if (d0 - d1 == 0) {
            data.x = x0;
            data.y = y0;
            data.z = z0;
        } else {
            const double t = d0 / (d0 - d1);
            data.x = x0 + t * (double(edge.above->x) - x0);
            data.y = y0 + t * (double(edge.above->y) - y0);
            data.z = z0 + t * (double(edge.above->z) - z0);
        }
        contour->AddPoint(data, data.x, data.y);
    };

    std::vector<uint32_t> stamp(segments.size(), 0);
    for (uint32_t i = 0; i < segments.size(); ++i) {
        if (segments[i].used)
            continue;
        // Back to the start of an open chain; a closed one leads back to i. The stamps stop
        // a walk that runs into a loop away from i.
        uint32_t start = i;
        stamp[i] = i + 1;
        for (;;) {
            const uint32_t previous = firstUnused(byOut, segments[start].in, false);
            if (previous == i) {
                start = i;
                break;
            }
            if (previous == NONE || stamp[previous] == i + 1)
                break;
            stamp[previous] = i + 1;
            start = previous;
        }
        MSliceContour* contour = m_contours.AddContour();
        ++m_contoursStarted;
        uint32_t current = start, last = start;
        bool closed = false;
        while (current != NONE) {
            segments[current].used = true;
            addPoint(contour, segments[current].in);
            last = current;
            const EdgeKey& out = segments[current].out;
            if (out == segments[start].in) {
                closed = true;
                break;
            }
            current = firstUnused(byIn, out, true);
        }
        if (!closed)
            addPoint(contour, segments[last].out);
        contour->closed = closed ? 1 : 0;
    }
}
