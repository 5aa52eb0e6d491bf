/*
 * Chaining keeps the free ends of unfinished polylines in a hash table, so a segment finds its
 * neighbours by exact point and starts, extends, merges or closes a polyline. What stays open can
 * then go through gap closing, which looks up ends in a grid and moves finished rings from the
 * open list to the closed one. Both stages name an end by polyline index and side, mark absorbed
 * polylines dead instead of erasing them so that indices stay valid, and compact the lists at the
 * end. Length filtering and the conversion back to a record work on the same store.
 */
#include "slicing/formats/SegmentChaining.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// Keeps the low 32 bits of each value, x in the upper half: (1, -1) gives 0x00000001FFFFFFFF. Gap
// closing uses the same packing for grid cells.
uint64_t PointKey(int64_t x, int64_t y) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y)); }
uint64_t PointKey(CONTOUR_POINT p) { return PointKey(p.x, p.y); }
bool Same(CONTOUR_POINT a, CONTOUR_POINT b) { return a.x == b.x && a.y == b.y; }
// The subtraction is done in double, because the difference of two 32-bit coordinates can overflow
// an int32_t.
double Distance(CONTOUR_POINT a, CONTOUR_POINT b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

enum Side : uint8_t { Front = 0, Back = 1 };

// Needs at least one point; callers test that a polyline is alive before asking for its ends.
CONTOUR_POINT EndOf(const ChainedPolyline& p, Side side) { return side == Front ? p.points.front() : p.points.back(); }

void ComputeBounds(ChainedPolyline& p)
{
    p.bounds = CONTOUR_BOUNDS();
    for (const CONTOUR_POINT& q : p.points) {
        p.bounds.maxX = std::max(p.bounds.maxX, q.x);
        p.bounds.minX = std::min(p.bounds.minX, q.x);
        p.bounds.maxY = std::max(p.bounds.maxY, q.y);
        p.bounds.minY = std::min(p.bounds.minY, q.y);
    }
}

// `from`'s points, starting at its `start` end, attached at `to`'s `side` end; the point
// equal to the attaching end is left out when `skipFirst`. Costs |from|.
void Attach(std::deque<CONTOUR_POINT>& to, Side side, const std::deque<CONTOUR_POINT>& from, Side start,
            bool skipFirst)
{
    // Walking away from the joined end keeps neighbours adjacent on either side. Attaching [C, D]
    // from its front to the front of [A, B] pushes C, then D, and gives [D, C, A, B].
    const size_t n = from.size();
    for (size_t k = skipFirst ? 1 : 0; k < n; ++k) {
        const CONTOUR_POINT& p = start == Front ? from[k] : from[n - 1 - k];
        if (side == Front)
            to.push_front(p);
        else
            to.push_back(p);
    }
}

// q's `qSide` end joined to c's `cSide` end; the result lands in q, built on the longer of
// the two so that repeated joins stay linear overall (the result may run the other way).
void Join(std::deque<CONTOUR_POINT>& q, Side qSide, std::deque<CONTOUR_POINT>& c, Side cSide, bool coincident)
{
    // When c is longer, q's points go onto c and the containers are swapped, so the caller finds
    // the result in q either way. Which end is front may have changed, so sides noted before the
    // call no longer hold.
    if (c.size() <= q.size()) {
        Attach(q, qSide, c, cSide, coincident);
    } else {
        Attach(c, cSide, q, qSide, coincident);
        q.swap(c);
    }
    c.clear();
}

// Free polyline ends by point, in one flat array probed linearly: a node per end would
// make every lookup of a large layer a cache miss or more. Sized once for every end a
// layer can insert, so it never grows and removed ends stay as markers.
class EndTable {
public:
    explicit EndTable(size_t inserts)
    {
        // A power of two lets the mask replace a modulo, and at least twice the inserts keeps half
        // the slots empty, which is what ends the probe loops. Ten inserts give 32 slots.
        size_t n = 16;
        while (n < 2 * inserts)
            n <<= 1;
        m_slots.resize(n);
        m_mask = n - 1;
    }
    void Insert(uint64_t key, uint32_t value)
    {
        // Reuses removed slots as well as empty ones. Equal keys are not merged, since several
        // polylines may end at the same point.
        for (size_t i = Hash(key) & m_mask;; i = (i + 1) & m_mask)
            if (m_slots[i].state != Full) {
                m_slots[i] = {key, value, Full};
                return;
            }
    }
    // Removes and gives the first end at the point; -1 when there is none.
    int64_t Take(uint64_t key)
    {
        for (size_t i = Hash(key) & m_mask; m_slots[i].state != Empty; i = (i + 1) & m_mask)
            if (m_slots[i].state == Full && m_slots[i].key == key) {
                // The slot becomes Removed, not Empty: an empty slot would cut the probe chain and
                // hide ends stored behind it.
                m_slots[i].state = Removed;
                return m_slots[i].value;
            }
        return -1;
    }
    // Matches the value too, because another polyline may have an end at the same point and must
    // keep its entry.
    void Remove(uint64_t key, uint32_t value)
    {
        for (size_t i = Hash(key) & m_mask; m_slots[i].state != Empty; i = (i + 1) & m_mask)
            if (m_slots[i].state == Full && m_slots[i].key == key && m_slots[i].value == value) {
                m_slots[i].state = Removed;
                return;
            }
    }

private:
    enum State : uint8_t { Empty, Full, Removed };
    struct Slot {
        uint64_t key = 0;
        uint32_t value = 0;
        State state = Empty;
    };
    static size_t Hash(uint64_t k)
    {
        // The low bits of a key come from y alone, so without mixing, points on one horizontal
        // line would all start probing at the same slot.
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return size_t(k);
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

} // namespace

void BuildPolylinesFromSegments(PolylineStore& store, const LIST_CONTOUR& record)
{
    store = PolylineStore();
    store.height = record.value;
    store.sourceBounds = static_cast<const CONTOUR_BOUNDS&>(record.polylines);

    std::vector<ChainedPolyline> work;
    std::vector<char> alive;
    // Free ends: polyline * 2 + side, by point. A segment inserts at most two.
    size_t segments = 0;
    // Counts whole segments only, with a negative count taken as none: 10 values make 2 segments
    // and the last two values are ignored. The table's fixed size rests on this being no less than
    // what the main loop handles.
    for (const POLYLINE* run = record.polylines.head; run; run = run->next)
        segments += size_t(std::max(run->count, 0) / 4);
    EndTable ends(2 * segments);
    auto take = [&](CONTOUR_POINT p) { return ends.Take(PointKey(p)); };
    for (const POLYLINE* run = record.polylines.head; run; run = run->next) {
        for (int32_t i = 0; i + 3 < run->count; i += 4) {
            const CONTOUR_POINT s{run->data[i], run->data[i + 1]};
            const CONTOUR_POINT e{run->data[i + 2], run->data[i + 3]};
            if (Same(s, e))
                continue;
            // Both lookups also remove the ends they find, since this segment uses them up. Every
            // branch below must insert again whatever is still free.
            const int64_t a = take(s);
            const int64_t b = take(e);
            if (a < 0 && b < 0) {
                const uint32_t id = uint32_t(work.size());
                work.emplace_back();
                alive.push_back(1);
                work.back().points = {s, e};
                ends.Insert(PointKey(s), id * 2 + Front);
                ends.Insert(PointKey(e), id * 2 + Back);
            } else if (a < 0 || b < 0) {
                // The polyline grows at the end that was found, and the new point takes over the
                // same index and side in the table.
                const uint32_t v = uint32_t(a < 0 ? b : a);
                const CONTOUR_POINT added = a < 0 ? s : e;
                std::deque<CONTOUR_POINT>& pts = work[v / 2].points;
                if (Side(v % 2) == Front)
                    pts.push_front(added);
                else
                    pts.push_back(added);
                ends.Insert(PointKey(added), v);
            } else if (a / 2 == b / 2) {
                // Both ends are already out of the table, so nothing can attach to the ring later.
                // Its first point is not repeated at the back.
                work[size_t(a / 2)].closed = true; // the segment closes the ring
            } else {
                uint32_t base = uint32_t(a / 2), gone = uint32_t(b / 2);
                Side baseSide = Side(a % 2), goneSide = Side(b % 2);
                // The shorter polyline is always the one copied, so a point moves only when its
                // polyline at least doubles, and long chains stay cheap.
                if (work[gone].points.size() > work[base].points.size()) {
                    std::swap(base, gone);
                    std::swap(baseSide, goneSide);
                }
                // The absorbed polyline's far end now ends the base on the attaching side.
                const Side far = goneSide == Front ? Back : Front;
                // Read before the merge, because the absorbed polyline's points are cleared below.
                const CONTOUR_POINT farPoint = EndOf(work[gone], far);
                ends.Remove(PointKey(farPoint), gone * 2 + far);
                // No point is skipped: the two ends are the segment's distinct start and end, and
                // placing them side by side creates the segment. [A, B] and [C, D] joined by B-C
                // become [A, B, C, D].
                Attach(work[base].points, baseSide, work[gone].points, goneSide, false);
                ends.Insert(PointKey(farPoint), base * 2 + baseSide);
                work[gone].points.clear();
                alive[gone] = 0;
            }
        }
    }
    for (size_t i = 0; i < work.size(); ++i) {
        if (!alive[i])
            continue;
        ChainedPolyline& p = work[i];
        // A merge can leave both far ends on one point without a segment having closed the ring.
        // The doubled point is dropped, so closed polylines from here share one form.
        if (!p.closed && p.points.size() >= 3 && Same(p.points.front(), p.points.back())) {
            p.points.pop_back();
            p.closed = true;
        }
        ComputeBounds(p);
        (p.closed ? store.closed : store.open).push_back(std::move(p));
    }
}

void CloseGapsUpTo(PolylineStore& store, float gap)
{
    // Written as a negation so that NaN is rejected along with negative gaps.
    if (!(gap >= 0) || store.open.empty())
        return;
    // Nothing lies farther than this from a searched end.
    const double limit = std::min(std::trunc(double(gap)), 199998.0);
    // A cell is never narrower than the limit, so the 3 by 3 block around an end holds every
    // candidate. The minimum of 1 avoids dividing by zero when the gap is below one unit, where
    // only coincident ends join.
    const int64_t cell = std::max<int64_t>(1, int64_t(limit));
    auto cellOf = [cell](int32_t v) {
        const int64_t q = int64_t(v) / cell;
        // Rounds down instead of toward zero: with cell 10, -1 falls in cell -1 and not in cell 0
        // together with 1.
        return (int64_t(v) % cell < 0) ? q - 1 : q;
    };
    // The point is stored as it was on insertion; comparing it with the current end shows whether
    // the entry is stale.
    struct EndRef {
        uint32_t poly;
        Side side;
        CONTOUR_POINT p;
    };
    std::unordered_map<uint64_t, std::vector<EndRef>> grid;
    std::vector<ChainedPolyline>& open = store.open;
    std::vector<char> alive(open.size(), 1);
    auto insert = [&](uint32_t i) {
        for (Side side : {Front, Back}) {
            const CONTOUR_POINT p = EndOf(open[i], side);
            grid[PointKey(cellOf(p.x), cellOf(p.y))].push_back({i, side, p});
        }
    };
    for (uint32_t i = 0; i < open.size(); ++i)
        if (!open[i].points.empty())
            insert(i);
        else
            alive[i] = 0;

    struct Found {
        bool ok = false;
        uint32_t poly = 0;
        Side side = Front;
        double d = 0;
    };
    // Entries go stale as polylines grow; an entry counts while its polyline lives and still
    // ends there.
    auto nearest = [&](uint32_t q, Side from) {
        const CONTOUR_POINT p = EndOf(open[q], from);
        // A two-point polyline may not pick its own other end, as that would close a ring of two
        // points.
        const bool ownOther = open[q].points.size() > 2;
        Found best;
        bool tie = false;
        for (int pass = 0; pass < 2; ++pass)
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy) {
                    auto it = grid.find(PointKey(cellOf(p.x) + dx, cellOf(p.y) + dy));
                    if (it == grid.end())
                        continue;
                    for (const EndRef& r : it->second) {
                        // The alive test has to come first, since a dead polyline may have no
                        // points left to read an end from.
                        if (!alive[r.poly] || !Same(EndOf(open[r.poly], r.side), r.p))
                            continue;
                        if (r.poly == q && (r.side == from || !ownOther))
                            continue;
                        const double d = Distance(p, r.p);
                        if (d > limit)
                            continue;
                        if (pass == 0) {
                            if (!best.ok || d < best.d)
                                best = {true, r.poly, r.side, d};
                        } else if (std::fabs(d - best.d) <= 1e-6 && (r.poly != best.poly || r.side != best.side)) {
                            tie = true;
                        }
                    }
                    if (pass == 0 && dx == 1 && dy == 1 && !best.ok)
                        return best;
                }
        if (tie)
            best.ok = false;
        return best;
    };
    auto close = [&](uint32_t q) {
        open[q].closed = true;
        alive[q] = 0;
        ComputeBounds(open[q]);
        store.closed.push_back(std::move(open[q]));
    };

    for (size_t k = open.size(); k-- > 0;) {
        const uint32_t q = uint32_t(k);
        // Each join uses up one living polyline, so the loop ends. The front is tried first, and
        // the back only when the front has no clear partner.
        while (alive[q]) {
            Side qSide = Front;
            Found f = nearest(q, Front);
            if (!f.ok) {
                qSide = Back;
                f = nearest(q, Back);
            }
            if (!f.ok)
                break;
            if (f.poly == q) {
                // The polyline's own ends lie within the gap: the closing segment bridges it.
                close(q);
                break;
            }
            // Ends on the same point keep it once; otherwise both points stay and the gap becomes
            // a straight segment.
            const bool coincident = f.d == 0;
            Join(open[q].points, qSide, open[f.poly].points, f.side, coincident);
            alive[f.poly] = 0;
            std::deque<CONTOUR_POINT>& pts = open[q].points;
            // Joining [C, D, A] to the front of [A, B, C] gives [C, D, A, B, C]; dropping the last
            // point leaves the ring [C, D, A, B].
            if (coincident && pts.size() > 2 && Same(pts.front(), pts.back())) {
                pts.pop_back();
                close(q);
                break;
            }
            // The partner's entries still carry its dead index, so the merged polyline's ends are
            // entered anew.
            insert(q);
        }
    }
    std::vector<ChainedPolyline> kept;
    for (size_t i = 0; i < open.size(); ++i)
        if (alive[i]) {
            ComputeBounds(open[i]);
            kept.push_back(std::move(open[i]));
        }
    open.swap(kept);
}

void CloseGapsInSteps(PolylineStore& store, int32_t largestGap, uint16_t steps)
{
    if (steps == 0)
        return;
    const int32_t g = largestGap / steps;
    if (g < 1)
        return;
    // Going from small to large lets near ends pair before wider gaps are considered. 100 in 3
    // steps tries 33, 66 and 99; the 64-bit counter cannot overflow near the int32_t maximum.
    for (int64_t x = g; x <= largestGap; x += g)
        CloseGapsUpTo(store, float(x));
}

double RemoveShortPolylines(PolylineStore& store, int32_t minimum, PolylineSet set)
{
    std::vector<ChainedPolyline>& list = set == PolylineSet::Open ? store.open : store.closed;
    double last = 0;
    auto tooShort = [&](const ChainedPolyline& p) {
        double sum = 0;
        // Adding stops once the minimum is reached, so for a polyline that is kept the result is a
        // partial sum: three segments of 6 against a minimum of 10 give 12, not 18.
        for (size_t i = 1; i < p.points.size() && sum < minimum; ++i)
            sum += Distance(p.points[i - 1], p.points[i]);
        last = sum;
        return sum < minimum;
    };
    list.erase(std::remove_if(list.begin(), list.end(), tooShort), list.end());
    return last;
}

bool ConvertPolylinesToLayerData(const PolylineStore& store, LIST_CONTOUR& record)
{
    if (store.closed.empty() && store.open.empty())
        return true;
    bool ok = true;
    for (const ChainedPolyline& p : store.closed) {
        CONTOUR* c = AppendContour(&record.contours, int32_t(p.points.size()), true);
        if (!c) {
            // A failed append also skips the open polylines, but the bounds are still updated for
            // what was added.
            ok = false;
            break;
        }
        c->outer = p.outer;
        c->clockwise = p.clockwise;
        c->kind = 1;
        std::copy(p.points.begin(), p.points.end(), c->points);
    }
    std::vector<int32_t> ints;
    for (const ChainedPolyline& p : store.open) {
        if (!ok || p.points.size() < 2)
            continue;
        ints.clear();
        // Inner points are written twice, as the end of one segment and the start of the next: 3
        // points become 8 values.
        for (size_t i = 1; i < p.points.size(); ++i)
            ints.insert(ints.end(), {p.points[i - 1].x, p.points[i - 1].y, p.points[i].x, p.points[i].y});
        ok = AddPolyline(&record.polylines, ints.data(), int32_t(ints.size()), 1);
    }
    UpdateListContourBounds(&record);
    return ok;
}
