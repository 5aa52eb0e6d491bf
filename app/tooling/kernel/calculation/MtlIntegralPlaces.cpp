#include "tooling/kernel/calculation/MtlIntegralPlaces.h"
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numeric>
#include <set>
#include <tuple>
#include <unordered_map>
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
std::vector<Place> Candidates(const M2dFieldPointValue& v, int reach = 1)
{
    const Place cut = CutShortPlace(v);
    const long double x = v.X(), y = v.Y();
    std::vector<std::pair<long double, Place>> near;
    const int64_t fx = int64_t(std::floor(x)), fy = int64_t(std::floor(y));
    for (int64_t dx = -reach; dx <= reach + 1; ++dx)
        for (int64_t dy = -reach; dy <= reach + 1; ++dy) {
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

// The turn of three corners as ExactSideOfLine gives it; whole corners of the mesh's range
// (the places chosen) take the product of their differences directly.
int TurnOf(const M2dFieldPointValue& a, const M2dFieldPointValue& b, const M2dFieldPointValue& p, bool& known)
{
    constexpr int64_t kWhole = int64_t(1) << 31;
    if (a.w == 1 && b.w == 1 && p.w == 1 &&
        std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y), std::abs(p.x), std::abs(p.y)}) < kWhole) {
        known = true;
        const __int128 t = __int128(b.x - a.x) * (p.y - a.y) - __int128(b.y - a.y) * (p.x - a.x);
        return t > 0 ? 1 : t < 0 ? -1 : 0;
    }
    return ExactSideOfLine(a, b, p, known);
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
    // The passes below judge each triangle many times over, for every place tried round it:
    // per field, each point's value (-1 for a whole one) and each triangle's exact turn
    // (kTurnUnknown until asked) are kept at hand rather than looked up by value again.
    constexpr int8_t kTurnUnknown = 2, kTurnNone = 3;
    std::vector<std::vector<int32_t>> valueOf(fields.size());
    std::vector<std::vector<int8_t>> exactTurn(fields.size());
    const auto slot = [&fields](const M2dField* f) {
        return size_t(std::find(fields.begin(), fields.end(), f) - fields.begin());
    };
    for (const M2dField* f : fields) {
        std::vector<int32_t>& of = valueOf[slot(f)];
        of.assign(f->GetPointCount(), -1);
        for (uint32_t p = 0; p < f->GetPointCount(); ++p) {
            const M2dFieldPointValue v = f->Point(p).Value();
            if (!IsFractional(v))
                continue;
            const auto [at, added] = index.try_emplace(v, uint32_t(values.size()));
            of[p] = int32_t(at->second);
            if (added) {
                values.push_back(v);
                holders.emplace_back();
            }
            holders[at->second].emplace_back(f, p);
        }
    }
    for (size_t k = 0; k < fields.size(); ++k)
        exactTurn[k].assign(fields[k]->GetTriangleSlotCount(), kTurnUnknown);
    m_places.reserve(values.size());
    // Each value's place in m_places once it has one (the map's entries stay where they are).
    std::vector<Place*> placeOf(values.size(), nullptr);
    const auto place = [&](size_t i, Place c) { placeOf[i] = &m_places.emplace(values[i], c).first->second; };
    for (const M2dFieldPointValue& v : pinned)
        if (IsFractional(v)) {
            const auto it = m_places.emplace(v, CutShortPlace(v)).first;
            if (const auto held = index.find(v); held != index.end())
                placeOf[held->second] = &it->second;
        }
    // The halves' points that may stand on a place, by field and square of kSquare units: a
    // whole one at its own, a fractional one within the reach of its candidates.
    constexpr int64_t kSquare = 8, kReach = 4;
    const auto squareKey = [&](size_t field, int64_t x, int64_t y) {
        const uint64_t sx = uint64_t(x >= 0 ? x / kSquare : (x - kSquare + 1) / kSquare);
        const uint64_t sy = uint64_t(y >= 0 ? y / kSquare : (y - kSquare + 1) / kSquare);
        return (uint64_t(field) << 58) ^ ((sx & 0x1FFFFFFFull) << 29) ^ (sy & 0x1FFFFFFFull);
    };
    constexpr uint32_t kWhole = UINT32_MAX;
    std::unordered_map<uint64_t, std::vector<std::pair<uint32_t, uint32_t>>> mayStand; // point, value or kWhole
    for (size_t fi = 0; keepCutShort && fi < fields.size(); ++fi)
        for (uint32_t p = 0; p < fields[fi]->GetPointCount(); ++p) {
            const M2dFieldPoint& point = fields[fi]->Point(p);
            if (point.triangles.empty())
                continue;
            const M2dFieldPointValue v = point.Value();
            if (!IsFractional(v)) {
                const Place own = CutShortPlace(v);
                mayStand[squareKey(fi, own.first, own.second)].emplace_back(p, kWhole);
                continue;
            }
            const Place cut = CutShortPlace(v);
            std::array<uint64_t, 4> keys{};
            size_t n = 0;
            for (const int64_t x : {int64_t(cut.first) - kReach, int64_t(cut.first) + kReach})
                for (const int64_t y : {int64_t(cut.second) - kReach, int64_t(cut.second) + kReach})
                    if (const uint64_t key = squareKey(fi, x, y); std::find(keys.begin(), keys.begin() + n, key) == keys.begin() + n)
                        keys[n++] = key;
            for (size_t k = 0; k < n; ++k)
                mayStand[keys[k]].emplace_back(p, index.at(v));
        }
    // Whether the points of a field holding value i that already stand at `c` share no
    // triangle with it: moved there, i would meet their fans at one point, and an outline
    // through it twice stands two walls on one side. A place where a neighbour stands is a
    // crowd i may join, and the cut-short place is never refused: points cut short onto one
    // place are a crowd, which keeps its place.
    const auto foreign = [&](size_t i, Place c) {
        if (!keepCutShort || c == CutShortPlace(values[i]))
            return false;
        for (const auto& [f, p] : holders[i]) {
            const auto list = mayStand.find(squareKey(slot(f), c.first, c.second));
            if (list == mayStand.end())
                continue;
            bool held = false, shared = false;
            for (const auto& [q, j] : list->second) {
                if (q == p)
                    continue;
                if (j == kWhole) {
                    if (CutShortPlace(f->Point(q).Value()) != c)
                        continue;
                } else if (!placeOf[j] || *placeOf[j] != c)
                    continue;
                held = true;
                for (const uint32_t t : f->Point(p).triangles) {
                    const auto& k = f->Triangle(t).corners;
                    shared = shared || (!f->Triangle(t).IsRemoved() && (k[0] == q || k[1] == q || k[2] == q));
                }
                if (shared)
                    break;
            }
            if (held && !shared)
                return true;
        }
        return false;
    };
    // A corner as it stands: placed when its value has a place by now, else exact.
    const auto current = [&](const M2dField* f, uint32_t q) {
        const int32_t i = valueOf[slot(f)][q];
        if (i < 0 || !placeOf[size_t(i)])
            return f->Point(q).Value();
        return M2dFieldPointValue::Integral(placeOf[size_t(i)]->first, placeOf[size_t(i)]->second);
    };
    // The turn of triangle t as its corners lie exactly: kTurnNone where it is not known.
    const auto turnOf = [&](const M2dField* f, uint32_t t) {
        int8_t& turn = exactTurn[slot(f)][t];
        if (turn == kTurnUnknown) {
            const M2dFieldTriangle& tri = f->Triangle(t);
            bool known = true;
            const int exact = ExactSideOfLine(f->Point(tri.corners[0]).Value(), f->Point(tri.corners[1]).Value(),
                                              f->Point(tri.corners[2]).Value(), known);
            turn = known ? int8_t(exact) : kTurnNone;
        }
        return turn;
    };
    // Whether value i at `c` keeps every triangle round it turning its exact way. A triangle
    // with a corner still to be placed is judged when its last one is (unless `all`), when
    // all of them are final. `upright`: none may fall flat either.
    const auto keeps = [&](size_t i, Place c, bool all, bool shrink, bool upright = false) {
        const M2dFieldPointValue at = M2dFieldPointValue::Integral(c.first, c.second);
        for (const auto& [f, p] : holders[i])
            for (const uint32_t t : f->Point(p).triangles) {
                const M2dFieldTriangle& tri = f->Triangle(t);
                if (tri.IsRemoved())
                    continue;
                std::array<M2dFieldPointValue, 3> moved;
                bool last = true;
                for (int k = 0; k < 3; ++k) {
                    moved[k] = tri.corners[k] == p ? at : current(f, tri.corners[k]);
                    last = last && (tri.corners[k] == p || !IsFractional(moved[k]));
                }
                // A side shrunk to a point stands its walls on one vertical line: only
                // where no place keeps every side.
                for (int k = 0; k < 3 && !shrink; ++k)
                    if (tri.corners[k] != p && moved[k] == at)
                        return false;
                if (!last && !all)
                    continue;
                bool knownMoved = true;
                const int turn = turnOf(f, t);
                // A flat triangle (a steep face seen from above) may lean either way.
                if (turn == kTurnNone || turn == 0)
                    continue;
                // Falling flat is no fold: the mesh drops or mends such a sliver.
                const int placed = TurnOf(moved[0], moved[1], moved[2], knownMoved);
                if (knownMoved && (placed == -turn || (upright && placed == 0)))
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
                        if (q != p && current(f, q) == at)
                            return true;
        return false;
    };
    std::unordered_set<M2dFieldPointValue, Hash> pins(pinned.begin(), pinned.end());
    const auto isPinned = [&](const M2dFieldPointValue& v) { return pins.count(v) > 0; };
    std::vector<size_t> unplaced;
    std::vector<bool> crowded(values.size(), false);
    for (size_t i = 0; i < values.size(); ++i) {
        if (placeOf[i])
            continue;
        const std::vector<Place> candidates = Candidates(values[i]);
        // A crowd of points cut short onto one place stays there: one of them moved out of
        // it stands a sheet of its own against the crowd's.
        if (keepCutShort && crowds(i, candidates[0])) {
            place(i, candidates[0]);
            crowded[i] = true;
            continue;
        }
        auto found = std::find_if(candidates.begin(), candidates.end(), [&](const Place& c) {
            return keeps(i, c, false, keepCutShort) && !foreign(i, c);
        });
        if (found == candidates.end())
            found = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const Place& c) { return keeps(i, c, false, true) && !foreign(i, c); });
        if (found == candidates.end())
            unplaced.push_back(i);
        place(i, found == candidates.end() ? candidates[0] : *found);
    }
    // A crowd takes its place unjudged, after some of its neighbours were placed: a point
    // beside it whose triangles that turns over is placed again, every corner now final.
    for (size_t i = 0; keepCutShort && i < values.size(); ++i) {
        if (crowded[i] || isPinned(values[i]))
            continue;
        Place& own = *placeOf[i];
        if (keeps(i, own, true, true))
            continue;
        const Place before = own;
        bool done = false;
        for (const Place& c : Candidates(values[i]))
            if ((done = keeps(i, c, true, true) && !foreign(i, c))) {
                own = c;
                break;
            }
        if (!done)
            own = before;
    }
    // A point left between two slivers may be placed together with a fractional neighbour:
    // both moved at once, every triangle round either judged with all corners final.
    const auto placeWithNeighbour = [&](size_t i) {
        std::vector<size_t> neighbours;
        for (const auto& [f, p] : holders[i])
            for (const uint32_t t : f->Point(p).triangles)
                for (const uint32_t q : f->Triangle(t).corners)
                    if (const int32_t j = valueOf[slot(f)][q]; q != p && j >= 0)
                        neighbours.push_back(size_t(j));
        std::sort(neighbours.begin(), neighbours.end());
        neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
        Place& own = *placeOf[i];
        bool done = false;
        for (int shrink = 0; shrink < 2 && !done; ++shrink) {
            for (const size_t j : neighbours) {
                if (isPinned(values[j]))
                    continue;
                Place& other = *placeOf[j];
                const Place ownBefore = own, otherBefore = other;
                const std::vector<Place> others = Candidates(values[j]);
                for (const Place& c : Candidates(values[i])) {
                    own = c;
                    for (const Place& d : others) {
                        other = d;
                        if ((done = keeps(i, c, true, shrink) && keeps(j, d, true, shrink) && !foreign(i, c) &&
                                    !foreign(j, d)))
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
        return done;
    };
    for (const size_t i : unplaced)
        placeWithNeighbour(i);
    // A point no place suits (a far point whose fan of slivers runs to a chain of points
    // within a unit of a line through it) stays cut short and turns some of them over; each
    // fractional corner of those may still find a place, every corner now final, that keeps
    // every triangle round it. A move keeps the triangles round the point moved, so none it
    // touches turns over again.
    for (size_t i = 0; !keepCutShort && i < values.size(); ++i) {
        if (isPinned(values[i]))
            continue;
        Place& own = *placeOf[i];
        if (keeps(i, own, true, true)) {
            // A piece laid flat stands upright in the mesh, through the walls beside it.
            if (keeps(i, own, true, true, true))
                continue;
            for (const Place& c : Candidates(values[i]))
                if (keeps(i, c, true, false, true)) {
                    own = c;
                    break;
                }
            continue;
        }
        bool done = false;
        for (const bool shrink : {false, true}) {
            const std::vector<Place> candidates = Candidates(values[i]);
            const auto found = std::find_if(candidates.begin(), candidates.end(),
                                            [&](const Place& c) { return keeps(i, c, true, shrink); });
            if ((done = found != candidates.end())) {
                own = *found;
                break;
            }
        }
        if (!done)
            placeWithNeighbour(i);
    }
    // A far point's fan to a chain lying on a line through it turns over wherever the
    // chain's places step out of their order round it, and one point moved alone cannot put
    // the order back while its neighbours stand out of it: points round which triangles
    // still turn over are moved, alone or with a neighbour, to whichever places turn the
    // fewest (then shrink the fewest sides), as long as that count keeps falling.
    const auto cost = [&](size_t i, Place c) {
        const M2dFieldPointValue at = M2dFieldPointValue::Integral(c.first, c.second);
        int turned = 0, shrunk = 0;
        for (const auto& [f, p] : holders[i])
            for (const uint32_t t : f->Point(p).triangles) {
                const M2dFieldTriangle& tri = f->Triangle(t);
                if (tri.IsRemoved() || tri.zdata.size() == 0)
                    continue;
                std::array<M2dFieldPointValue, 3> moved;
                for (int k = 0; k < 3; ++k)
                    moved[k] = tri.corners[k] == p ? at : current(f, tri.corners[k]);
                for (int k = 0; k < 3; ++k)
                    shrunk += tri.corners[k] != p && moved[k] == at;
                bool knownMoved = true;
                const int turn = turnOf(f, t);
                if (turn == kTurnNone || turn == 0)
                    continue;
                const int now = TurnOf(moved[0], moved[1], moved[2], knownMoved);
                turned += now == -turn && knownMoved;
                // Laid flat, a corner between the other two folds the sheet as well.
                shrunk += now == 0;
            }
        return std::pair<int, int>{turned, shrunk};
    };
    const auto movable = [&](size_t i) { return !crowded[i] && !isPinned(values[i]); };
    const auto fractionalNeighbours = [&](size_t i) {
        std::vector<size_t> out;
        for (const auto& [f, p] : holders[i])
            for (const uint32_t t : f->Point(p).triangles)
                if (!f->Triangle(t).IsRemoved())
                    for (const uint32_t q : f->Triangle(t).corners)
                        if (const int32_t j = valueOf[slot(f)][q]; q != p && j >= 0)
                            out.push_back(size_t(j));
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    std::vector<size_t> todo, next;
    for (size_t i = 0; keepCutShort && i < values.size(); ++i)
        if (movable(i) && cost(i, *placeOf[i]).first > 0)
            todo.push_back(i);
    for (int round = 0; round < 8 && !todo.empty(); ++round) {
        next.clear();
        for (const size_t i : todo) {
            Place& own = *placeOf[i];
            const auto before = cost(i, own);
            if (before.first == 0)
                continue;
            auto best = before;
            Place bestPlace = own;
            for (const Place& c : Candidates(values[i]))
                if (const auto k = cost(i, c); k < best && k.second <= before.second && !foreign(i, c))
                    best = k, bestPlace = c;
            std::vector<size_t> moved;
            if (best.first < before.first) {
                own = bestPlace;
                moved.push_back(i);
            } else {
                for (const size_t j : fractionalNeighbours(i)) {
                    if (!movable(j))
                        continue;
                    Place& other = *placeOf[j];
                    const Place ownBefore = own, otherBefore = other;
                    const auto start = cost(i, own), side = cost(j, other);
                    std::pair<int, int> low{start.first + side.first, start.second + side.second};
                    const int from = low.first;
                    Place bestOwn = own, bestOther = other;
                    const std::vector<Place> others = Candidates(values[j]);
                    for (const Place& c : Candidates(values[i])) {
                        own = c;
                        for (const Place& d : others) {
                            other = d;
                            const auto a = cost(i, c), b = cost(j, d);
                            if (const std::pair<int, int> k{a.first + b.first, a.second + b.second};
                                k < low && k.second <= start.second + side.second && !foreign(i, c) && !foreign(j, d))
                                low = k, bestOwn = c, bestOther = d;
                        }
                    }
                    if (low.first < from) {
                        own = bestOwn, other = bestOther;
                        moved = {i, j};
                        break;
                    }
                    own = ownBefore, other = otherBefore;
                }
            }
            for (const size_t m : moved)
                for (const size_t j : fractionalNeighbours(m))
                    if (movable(j))
                        next.push_back(j);
            if (!moved.empty())
                next.push_back(i);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        todo.swap(next);
    }
    // Where a fan's order round a point that cannot move is out of step over a run of
    // neighbours, each of them moved alone or in pairs only trades one turned triangle for
    // another: the run's places are chosen together, along the ring, so that the fewest of
    // its triangles turn over (then the fewest sides shrink, then the nearest places).
    using Cost = std::array<int, 3>;
    const auto add = [](Cost a, const Cost& b) {
        for (int k = 0; k < 3; ++k)
            a[k] += b[k];
        return a;
    };
    // A triangle's cost as its corners now stand.
    const auto costOf = [&](const M2dField* f, uint32_t t) {
        const M2dFieldTriangle& tri = f->Triangle(t);
        Cost out{0, 0, 0};
        if (tri.zdata.size() == 0)
            return out;
        std::array<M2dFieldPointValue, 3> moved;
        for (int k = 0; k < 3; ++k)
            moved[k] = current(f, tri.corners[k]);
        for (int k = 0; k < 3; ++k)
            out[1] += moved[k] == moved[(k + 1) % 3];
        bool knownMoved = true;
        const int turn = turnOf(f, t);
        if (turn != kTurnNone && turn != 0)
        {
            const int now = TurnOf(moved[0], moved[1], moved[2], knownMoved);
            out[0] = now == -turn && knownMoved;
            out[1] += now == 0;
        }
        return out;
    };
    const auto holds = [&](const M2dField* f, uint32_t t, size_t v) {
        for (const uint32_t q : f->Triangle(t).corners)
            if (valueOf[slot(f)][q] == int32_t(v))
                return true;
        return false;
    };
    // Only a fan of long slivers: there a unit across is a turn of a hair round the hub.
    const auto isLong = [&](const M2dField* f, uint32_t t) {
        constexpr double least = 64.0;
        const M2dFieldTriangle& tri = f->Triangle(t);
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPointValue a = f->Point(tri.corners[k]).Value(), b = f->Point(tri.corners[(k + 1) % 3]).Value();
            const double dx = double(a.X() - b.X()), dy = double(a.Y() - b.Y());
            if (dx * dx + dy * dy > least * least)
                return true;
        }
        return false;
    };
    std::vector<std::pair<const M2dField*, uint32_t>> hubs;
    for (const M2dField* f : fields)
        for (uint32_t t = 0; keepCutShort && t < f->GetTriangleSlotCount(); ++t)
            if (!f->Triangle(t).IsRemoved() && costOf(f, t)[0] > 0 && isLong(f, t))
                for (const uint32_t q : f->Triangle(t).corners)
                    hubs.emplace_back(f, q);
    // In the fields' order, not their addresses', so that every run places the hubs alike.
    const auto fieldOrder = [&](const M2dField* f) {
        return std::find(fields.begin(), fields.end(), f) - fields.begin();
    };
    std::sort(hubs.begin(), hubs.end(), [&](const auto& a, const auto& b) {
        return std::pair(fieldOrder(a.first), a.second) < std::pair(fieldOrder(b.first), b.second);
    });
    hubs.erase(std::unique(hubs.begin(), hubs.end()), hubs.end());
    std::unordered_map<uint32_t, uint32_t> after;
    std::unordered_set<uint32_t> hasBefore;
    for (const auto& hubAt : hubs) {
        const M2dField* const f = hubAt.first;
        const uint32_t hub = hubAt.second;
        const M2dFieldPoint& h = f->Point(hub);
        if (const int32_t j = valueOf[slot(f)][hub]; j >= 0 && movable(size_t(j)))
            continue;
        bool turnedHere = false;
        after.clear();
        hasBefore.clear();
        for (const uint32_t t : h.triangles) {
            const M2dFieldTriangle& tri = f->Triangle(t);
            if (tri.IsRemoved())
                continue;
            turnedHere = turnedHere || costOf(f, t)[0] > 0;
            const int k = tri.corners[0] == hub ? 0 : tri.corners[1] == hub ? 1 : 2;
            after[tri.corners[(k + 1) % 3]] = tri.corners[(k + 2) % 3];
            hasBefore.insert(tri.corners[(k + 2) % 3]);
        }
        if (!turnedHere)
            continue;
        const auto movableAt = [&](uint32_t q) {
            const int32_t j = valueOf[slot(f)][q];
            return j >= 0 && movable(size_t(j));
        };
        // Runs start after a point that stays, or at the ring's open end.
        std::vector<uint32_t> starts;
        for (const auto& [a, b] : after)
            if (movableAt(b) && !movableAt(a))
                starts.push_back(b);
        for (const auto& [a, b] : after)
            if (movableAt(a) && !hasBefore.count(a))
                starts.push_back(a);
        for (const uint32_t start : starts) {
            std::vector<size_t> run;
            for (uint32_t q = start; movableAt(q) && run.size() <= after.size();) {
                const size_t v = size_t(valueOf[slot(f)][q]);
                if (std::find(run.begin(), run.end(), v) != run.end())
                    break;
                run.push_back(v);
                const auto n = after.find(q);
                if (n == after.end())
                    break;
                q = n->second;
            }
            if (run.size() < 2)
                continue;
            // Each triangle round the run once: with the next point of the run (a link's), or
            // else with the first of the run that holds it (a point's own).
            std::vector<std::vector<std::pair<const M2dField*, uint32_t>>> own(run.size()), link(run.size());
            std::set<std::pair<const M2dField*, uint32_t>> seen;
            for (size_t k = 0; k < run.size(); ++k)
                for (const auto& [g, pt] : holders[run[k]])
                    for (const uint32_t t : g->Point(pt).triangles)
                        if (!g->Triangle(t).IsRemoved() && seen.insert({g, t}).second)
                            (k + 1 < run.size() && holds(g, t, run[k + 1]) ? link[k] : own[k]).push_back({g, t});
            const auto total = [&]() {
                Cost sum{0, 0, 0};
                for (size_t k = 0; k < run.size(); ++k) {
                    for (const auto& [g, t] : own[k])
                        sum = add(sum, costOf(g, t));
                    for (const auto& [g, t] : link[k])
                        sum = add(sum, costOf(g, t));
                }
                return sum;
            };
            std::vector<Place> was;
            for (const size_t v : run)
                was.push_back(*placeOf[v]);
            const Cost start0 = total();
            std::vector<std::vector<Place>> cands;
            for (const size_t v : run)
                cands.push_back(Candidates(values[v], 3));
            // best[k][c]: the least cost of the run up to k with k at its c-th place; from[k][c]
            // the place of k - 1 it came from.
            std::vector<std::vector<Cost>> best(run.size());
            std::vector<std::vector<uint32_t>> from(run.size());
            const Cost none{INT_MAX / 4, 0, 0};
            std::vector<uint32_t> cheapest;
            for (size_t k = 0; k < run.size(); ++k) {
                best[k].assign(cands[k].size(), none);
                from[k].assign(cands[k].size(), 0);
                Place& at = *placeOf[run[k]];
                // The places of k - 1 cheapest first: a link's cost only adds, so once the
                // way there alone costs more than the best way found, no later one is better.
                if (k > 0) {
                    cheapest.resize(cands[k - 1].size());
                    std::iota(cheapest.begin(), cheapest.end(), 0u);
                    std::stable_sort(cheapest.begin(), cheapest.end(),
                                     [&](uint32_t a, uint32_t b) { return best[k - 1][a] < best[k - 1][b]; });
                }
                for (uint32_t c = 0; c < cands[k].size(); ++c) {
                    if (cands[k][c] != was[k] && foreign(run[k], cands[k][c]))
                        continue;
                    at = cands[k][c];
                    Cost mine{0, 0, int(c)};
                    for (const auto& [g, t] : own[k])
                        mine = add(mine, costOf(g, t));
                    if (k == 0) {
                        best[k][c] = mine;
                        continue;
                    }
                    Place& prev = *placeOf[run[k - 1]];
                    // The least cost, of equal ones the first place of k - 1.
                    for (const uint32_t d : cheapest) {
                        Cost via = add(best[k - 1][d], mine);
                        if (best[k][c] < via)
                            break;
                        if (via == best[k][c] && d > from[k][c])
                            continue;
                        prev = cands[k - 1][d];
                        for (const auto& [g, t] : link[k - 1])
                            via = add(via, costOf(g, t));
                        if (via < best[k][c] || (via == best[k][c] && d < from[k][c]))
                            best[k][c] = via, from[k][c] = d;
                    }
                    prev = was[k - 1];
                }
                at = was[k];
            }
            const size_t last = run.size() - 1;
            uint32_t c = uint32_t(std::min_element(best[last].begin(), best[last].end()) - best[last].begin());
            for (size_t k = run.size(); k-- > 0;) {
                *placeOf[run[k]] = cands[k][c];
                c = from[k][c];
            }
            bool refused = false;
            for (size_t k = 0; k < run.size() && !refused; ++k)
                refused = *placeOf[run[k]] != was[k] && foreign(run[k], *placeOf[run[k]]);
            const Cost end = total();
            if (refused || !(end[0] < start0[0] && end[1] <= start0[1]))
                for (size_t k = 0; k < run.size(); ++k)
                    *placeOf[run[k]] = was[k];
        }
    }
    // Corners of a sliver that lie within a hair of each other but stand on places a unit
    // apart give it a short side pointing any way: it turns over about as often as not, and
    // its layers then fold through the fan beside it. Where such a sliver is turned over, the
    // points within a hair of each other round it (a crowd cut short onto two places, or a
    // point beside a whole one) are put onto one place together, a whole or pinned one's
    // where they hold one, else the one of theirs that turns the fewest triangles round them
    // over, if that turns fewer over than they do now. Their slivers between them fall flat.
    constexpr long double kHair = 0.125L;
    constexpr size_t kMostNear = 128;
    const auto hairApart = [&](const M2dField* f, uint32_t p, uint32_t q) {
        const M2dFieldPointValue pv = f->Point(p).Value(), qv = f->Point(q).Value();
        const long double dx = pv.X() - qv.X(), dy = pv.Y() - qv.Y();
        return dx * dx + dy * dy <= kHair * kHair;
    };
    std::vector<uint32_t> near;
    std::vector<size_t> moving;
    std::vector<Place> targets, was;
    for (const M2dField* f : fields)
        for (uint32_t t = 0; keepCutShort && t < f->GetTriangleSlotCount(); ++t) {
            if (f->Triangle(t).IsRemoved() || costOf(f, t)[0] == 0)
                continue;
            const auto& corners = f->Triangle(t).corners;
            int a = 0;
            while (a < 3 && !(hairApart(f, corners[a], corners[(a + 1) % 3]) &&
                              current(f, corners[a]) != current(f, corners[(a + 1) % 3])))
                ++a;
            if (a == 3)
                continue;
            // The points within a hair of each other, through the sides of their triangles.
            near.assign({corners[a]});
            for (size_t k = 0; k < near.size() && near.size() <= kMostNear; ++k)
                for (const uint32_t u : f->Point(near[k]).triangles)
                    if (!f->Triangle(u).IsRemoved())
                        for (const uint32_t q : f->Triangle(u).corners)
                            if (std::find(near.begin(), near.end(), q) == near.end() && hairApart(f, near[k], q))
                                near.push_back(q);
            if (near.size() > kMostNear)
                continue;
            moving.clear();
            targets.clear();
            for (const uint32_t q : near) {
                const int32_t j = valueOf[slot(f)][q];
                if (j >= 0 && !isPinned(values[size_t(j)])) {
                    if (std::find(moving.begin(), moving.end(), size_t(j)) == moving.end())
                        moving.push_back(size_t(j));
                } else if (const Place fixed = CutShortPlace(current(f, q));
                           std::find(targets.begin(), targets.end(), fixed) == targets.end())
                    targets.push_back(fixed);
            }
            if (targets.size() > 1)
                continue;
            if (targets.empty())
                for (const size_t j : moving)
                    if (std::find(targets.begin(), targets.end(), *placeOf[j]) == targets.end())
                        targets.push_back(*placeOf[j]);
            was.clear();
            for (const size_t j : moving)
                was.push_back(*placeOf[j]);
            const auto turnedRound = [&]() {
                int turned = 0;
                for (const size_t j : moving)
                    turned += cost(j, *placeOf[j]).first;
                return turned;
            };
            int least = turnedRound();
            Place best = was.empty() ? Place{} : was[0];
            bool better = false;
            for (const Place& c : targets) {
                for (const size_t j : moving)
                    *placeOf[j] = c;
                if (const int turned = turnedRound(); turned < least)
                    least = turned, best = c, better = true;
            }
            for (size_t k = 0; k < moving.size(); ++k)
                *placeOf[moving[k]] = better ? best : was[k];
        }
    JoinCrowdHeights(fields, !keepCutShort);
}

void MtlIntegralPlaces::JoinCrowdHeights(const std::vector<const M2dField*>& fields, bool oneFacing)
{
    // Only a fractional point comes within a unit of another: the places fractional values
    // hold, with every point standing there or next to one.
    struct Standing {
        M2dFieldPointValue v;
        const M2dField* f;
        uint32_t p;
    };
    std::unordered_map<Place, std::vector<Standing>, PlaceHash> at;
    for (const M2dField* f : fields)
        for (uint32_t p = 0; p < f->GetPointCount(); ++p) {
            const M2dFieldPointValue v = f->Point(p).Value();
            if (IsFractional(v) && !f->Point(p).triangles.empty())
                at[At(v)].push_back({v, f, p});
        }
    std::vector<Place> places;
    places.reserve(at.size());
    for (const auto& entry : at)
        places.push_back(entry.first);
    std::sort(places.begin(), places.end());
    const auto fractional = [&](Place c) { return std::binary_search(places.begin(), places.end(), c); };
    const auto near = [&](Place c) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (fractional({int32_t(int64_t(c.first) + dx), int32_t(int64_t(c.second) + dy)}))
                    return true;
        return false;
    };
    for (const M2dField* f : fields)
        for (uint32_t p = 0; p < f->GetPointCount(); ++p) {
            const M2dFieldPointValue v = f->Point(p).Value();
            if (IsFractional(v) || f->Point(p).triangles.empty())
                continue;
            if (const Place c = At(v); near(c))
                at[c].push_back({v, f, p});
        }
    places.clear();
    for (const auto& entry : at)
        places.push_back(entry.first);
    std::sort(places.begin(), places.end());
    // Places next to each other make one crowd.
    std::vector<uint32_t> group(places.size());
    for (uint32_t i = 0; i < group.size(); ++i)
        group[i] = i;
    const auto find = [&](uint32_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (uint32_t i = 0; i < places.size(); ++i)
        for (int dx = 0; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy <= 0)
                    continue;
                const Place c{int32_t(int64_t(places[i].first) + dx), int32_t(int64_t(places[i].second) + dy)};
                const auto j = std::lower_bound(places.begin(), places.end(), c);
                if (j != places.end() && *j == c)
                    group[find(uint32_t(j - places.begin()))] = find(i);
            }
    std::vector<std::pair<uint32_t, uint32_t>> members; // crowd, place
    for (uint32_t i = 0; i < places.size(); ++i)
        members.emplace_back(find(i), i);
    std::sort(members.begin(), members.end());
    std::vector<Standing> standing;
    std::vector<std::pair<int32_t, uint32_t>> heights; // height, which value holds it
    std::vector<std::pair<int32_t, uint8_t>> facings; // height, a layer's facing there
    std::vector<std::pair<int32_t, int32_t>> joined;
    std::vector<std::pair<size_t, size_t>> runs; // of one height: [begin, end) in `heights`
    std::vector<uint32_t> held; // per value, the chain that holds it last
    uint32_t stamp = 0;
    for (size_t m = 0; m < members.size();) {
        size_t end = m;
        standing.clear();
        while (end < members.size() && members[end].first == members[m].first) {
            const auto& here = at.at(places[members[end].second]);
            standing.insert(standing.end(), here.begin(), here.end());
            ++end;
        }
        std::sort(standing.begin(), standing.end(), [](const Standing& a, const Standing& b) {
            return std::tie(a.v.x, a.v.y, a.v.w) < std::tie(b.v.x, b.v.y, b.v.w);
        });
        if (standing.front().v == standing.back().v) {
            m = end;
            continue;
        }
        heights.clear();
        facings.clear();
        uint32_t value = 0;
        for (size_t i = 0; i < standing.size(); ++i) {
            const Standing& s = standing[i];
            value += i > 0 && !(s.v == standing[i - 1].v);
            for (const uint32_t t : s.f->Point(s.p).triangles) {
                const M2dFieldTriangle& tri = s.f->Triangle(t);
                if (tri.IsRemoved())
                    continue;
                const int c = tri.corners[0] == s.p ? 0 : tri.corners[1] == s.p ? 1 : 2;
                for (uint32_t k = 0; k < tri.zdata.size(); ++k) {
                    heights.emplace_back(tri.zdata[k].z[c], value);
                    if (oneFacing)
                        facings.emplace_back(tri.zdata[k].z[c], tri.zdata[k].facing);
                }
            }
        }
        std::sort(heights.begin(), heights.end());
        std::sort(facings.begin(), facings.end());
        facings.erase(std::unique(facings.begin(), facings.end()), facings.end());
        // The facings held at a height: 1 down, 2 up, 3 both.
        const auto facingAt = [&](int32_t z) {
            int mask = 0;
            for (auto f = std::lower_bound(facings.begin(), facings.end(), std::pair<int32_t, uint8_t>{z, 0});
                 f != facings.end() && f->first == z; ++f)
                mask |= f->second ? 2 : 1;
            return mask;
        };
        heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
        runs.clear();
        for (size_t i = 0; i < heights.size();) {
            size_t j = i;
            while (j < heights.size() && heights[j].first == heights[i].first)
                ++j;
            runs.emplace_back(i, j);
            i = j;
        }
        // A chain of heights one unit apart, no point holding two of them, at most three, so
        // that each moves by a unit at most: the middle one, or of two the one more points
        // hold (the lower where as many hold each).
        if (held.size() < value + 1)
            held.resize(value + 1, 0);
        joined.clear();
        for (size_t r = 0; r < runs.size();) {
            ++stamp;
            for (size_t i = runs[r].first; i < runs[r].second; ++i)
                held[heights[i].second] = stamp;
            size_t e = r + 1;
            for (; e < runs.size() && e - r < 3; ++e) {
                if (int64_t(heights[runs[e].first].first) - heights[runs[e - 1].first].first != 1)
                    break;
                // A pocket's floor a unit from another's ceiling is a sheet of the part between
                // them: joined, the pockets would touch through it.
                if (oneFacing && (facingAt(heights[runs[e].first].first) != facingAt(heights[runs[r].first].first) ||
                                  facingAt(heights[runs[r].first].first) == 3))
                    break;
                bool twice = false;
                for (size_t i = runs[e].first; i < runs[e].second && !twice; ++i)
                    twice = held[heights[i].second] == stamp;
                if (twice)
                    break;
                for (size_t i = runs[e].first; i < runs[e].second; ++i)
                    held[heights[i].second] = stamp;
            }
            if (e - r > 1) {
                const size_t kept = e - r == 3                                                       ? r + 1
                                    : runs[r + 1].second - runs[r + 1].first > runs[r].second - runs[r].first ? r + 1
                                                                                                       : r;
                for (size_t q = r; q < e; ++q)
                    if (q != kept)
                        joined.emplace_back(heights[runs[q].first].first, heights[runs[kept].first].first);
            }
            r = e;
        }
        if (!joined.empty()) {
            std::sort(joined.begin(), joined.end());
            for (size_t i = m; i < end; ++i)
                m_heights.emplace(places[members[i].second], joined);
        }
        m = end;
    }
}

int32_t MtlIntegralPlaces::HeightAt(std::pair<int32_t, int32_t> place, int32_t z) const
{
    if (m_heights.empty())
        return z;
    const auto it = m_heights.find(place);
    if (it == m_heights.end())
        return z;
    const auto& joined = it->second;
    const auto j = std::lower_bound(joined.begin(), joined.end(), std::pair<int32_t, int32_t>{z, INT32_MIN});
    return j != joined.end() && j->first == z ? j->second : z;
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
    return !m_heights.empty() || std::any_of(m_places.begin(), m_places.end(),
                       [](const auto& chosen) { return chosen.second != CutShortPlace(chosen.first); });
}
