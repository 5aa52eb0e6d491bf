#include "tooling/kernel/calculation/MtlIntegralPlaces.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include "kernel/field2d/M2dFieldGeometry.h"

std::pair<int32_t, int32_t> CutShortPlace(const M2dFieldPointValue& v)
{
    return {FieldHeightToPayload(double(v.X()), true), FieldHeightToPayload(double(v.Y()), true)};
}

namespace {

bool IsFractional(const M2dFieldPointValue& v)
{
    return v.w > 1;
}

using Place = std::pair<int32_t, int32_t>;

// The cut-short place first, then the whole places round the point nearest first.
std::vector<Place> Candidates(const M2dFieldPointValue& v)
{
    const Place cut = CutShortPlace(v);
    const long double x = v.X(), y = v.Y();
    std::vector<std::pair<long double, Place>> near;
    const int64_t fx = int64_t(std::floor(x)), fy = int64_t(std::floor(y));
    for (int64_t dx = -1; dx <= 2; ++dx)
        for (int64_t dy = -1; dy <= 2; ++dy) {
            const Place c{int32_t(fx + dx), int32_t(fy + dy)};
            if (c == cut)
                continue;
            const long double ex = c.first - x, ey = c.second - y;
            near.push_back({ex * ex + ey * ey, c});
        }
    std::sort(near.begin(), near.end());
    std::vector<Place> out{cut};
    for (const auto& n : near)
        out.push_back(n.second);
    return out;
}

} // namespace

MtlIntegralPlaces::MtlIntegralPlaces(std::initializer_list<const M2dField*> given, bool keepCutShort,
                                     const std::vector<M2dFieldPointValue>& pinned)
{
    std::vector<const M2dField*> fields;
    for (const M2dField* f : given)
        if (f && std::find(fields.begin(), fields.end(), f) == fields.end())
            fields.push_back(f);
    // Each fractional value with the points that hold it, in the order first met.
    std::unordered_map<M2dFieldPointValue, uint32_t, Hash> index;
    std::vector<std::vector<std::pair<const M2dField*, uint32_t>>> holders;
    std::vector<M2dFieldPointValue> values;
    for (const M2dField* f : fields)
        for (uint32_t p = 0; p < f->GetPointCount(); ++p) {
            const M2dFieldPointValue v = f->Point(p).Value();
            if (!IsFractional(v))
                continue;
            const auto [at, added] = index.try_emplace(v, uint32_t(values.size()));
            if (added) {
                values.push_back(v);
                holders.emplace_back();
            }
            holders[at->second].emplace_back(f, p);
        }
    m_places.reserve(values.size());
    for (const M2dFieldPointValue& v : pinned)
        if (IsFractional(v))
            m_places.emplace(v, CutShortPlace(v));
    // A corner as it stands: placed when its value has a place by now, else exact.
    const auto current = [&](const M2dFieldPointValue& v) {
        if (!IsFractional(v))
            return v;
        const auto it = m_places.find(v);
        return it == m_places.end() ? v : M2dFieldPointValue::Integral(it->second.first, it->second.second);
    };
    // Whether value i at `c` keeps every triangle round it turning its exact way. A triangle
    // with a corner still to be placed is judged when its last one is (unless `all`), when
    // all of them are final.
    const auto keeps = [&](size_t i, Place c, bool all, bool shrink) {
        const M2dFieldPointValue at = M2dFieldPointValue::Integral(c.first, c.second);
        for (const auto& [f, p] : holders[i])
            for (const uint32_t t : f->Point(p).triangles) {
                const M2dFieldTriangle& tri = f->Triangle(t);
                if (tri.IsRemoved())
                    continue;
                std::array<M2dFieldPointValue, 3> exact, moved;
                bool last = true;
                for (int k = 0; k < 3; ++k) {
                    exact[k] = f->Point(tri.corners[k]).Value();
                    moved[k] = tri.corners[k] == p ? at : current(exact[k]);
                    last = last && (tri.corners[k] == p || !IsFractional(moved[k]));
                }
                // A side shrunk to a point stands its walls on one vertical line: only
                // where no place keeps every side.
                for (int k = 0; k < 3 && !shrink; ++k)
                    if (tri.corners[k] != p && moved[k] == at)
                        return false;
                if (!last && !all)
                    continue;
                bool known = true, knownMoved = true;
                const int turn = ExactSideOfLine(exact[0], exact[1], exact[2], known);
                // A flat triangle (a steep face seen from above) may lean either way.
                if (!known || turn == 0)
                    continue;
                // Falling flat is no fold: the mesh drops or mends such a sliver.
                if (ExactSideOfLine(moved[0], moved[1], moved[2], knownMoved) == -turn && knownMoved)
                    return false;
            }
        return true;
    };
    // Whether value i at `c` would share its place with a corner of a triangle round it.
    const auto crowds = [&](size_t i, Place c) {
        const M2dFieldPointValue at = M2dFieldPointValue::Integral(c.first, c.second);
        for (const auto& [f, p] : holders[i])
            for (const uint32_t t : f->Point(p).triangles)
                if (!f->Triangle(t).IsRemoved())
                    for (const uint32_t q : f->Triangle(t).corners)
                        if (q != p && current(f->Point(q).Value()) == at)
                            return true;
        return false;
    };
    std::unordered_set<M2dFieldPointValue, Hash> pins(pinned.begin(), pinned.end());
    const auto isPinned = [&](const M2dFieldPointValue& v) { return pins.count(v) > 0; };
    std::vector<size_t> unplaced;
    for (size_t i = 0; i < values.size(); ++i) {
        if (m_places.count(values[i]))
            continue;
        const std::vector<Place> candidates = Candidates(values[i]);
        // A crowd of points cut short onto one place stays there: one of them moved out of
        // it stands a sheet of its own against the crowd's.
        if (keepCutShort && crowds(i, candidates[0])) {
            m_places.emplace(values[i], candidates[0]);
            continue;
        }
        auto found = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const Place& c) { return keeps(i, c, false, keepCutShort); });
        if (found == candidates.end())
            found = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const Place& c) { return keeps(i, c, false, true); });
        if (found == candidates.end())
            unplaced.push_back(i);
        m_places.emplace(values[i], found == candidates.end() ? candidates[0] : *found);
    }
    // A point left between two slivers may be placed together with a fractional neighbour:
    // both moved at once, every triangle round either judged with all corners final.
    for (const size_t i : unplaced) {
        std::vector<size_t> neighbours;
        for (const auto& [f, p] : holders[i])
            for (const uint32_t t : f->Point(p).triangles)
                for (const uint32_t q : f->Triangle(t).corners)
                    if (const M2dFieldPointValue v = f->Point(q).Value(); q != p && IsFractional(v))
                        neighbours.push_back(index.at(v));
        std::sort(neighbours.begin(), neighbours.end());
        neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
        Place& own = m_places.at(values[i]);
        bool done = false;
        for (int shrink = 0; shrink < 2 && !done; ++shrink) {
            for (const size_t j : neighbours) {
                if (isPinned(values[j]))
                    continue;
                Place& other = m_places.at(values[j]);
                const Place ownBefore = own, otherBefore = other;
                for (const Place& c : Candidates(values[i])) {
                    own = c;
                    for (const Place& d : Candidates(values[j])) {
                        other = d;
                        if ((done = keeps(i, c, true, shrink) && keeps(j, d, true, shrink)))
                            break;
                    }
                    if (done)
                        break;
                }
                if (done)
                    break;
                own = ownBefore, other = otherBefore;
            }
        }
    }
}

std::pair<int32_t, int32_t> MtlIntegralPlaces::At(const M2dFieldPointValue& v) const
{
    if (IsFractional(v))
        if (const auto it = m_places.find(v); it != m_places.end())
            return it->second;
    return CutShortPlace(v);
}

bool MtlIntegralPlaces::MovesAny() const
{
    return std::any_of(m_places.begin(), m_places.end(),
                       [](const auto& chosen) { return chosen.second != CutShortPlace(chosen.first); });
}
