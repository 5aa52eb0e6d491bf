#include "tooling/kernel/fill/M2dFieldReducer.h"
#include <algorithm>
#include <optional>
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/field2d/M2dContourTriangulation.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"
#include "tooling/kernel/fill/M2dFieldLayers.h"

namespace {

// The clipping's turns told on the field points' exact values.
auto ExactFieldPoints(const M2dField& field)
{
    return contourtri::WithExactPoints(
        [&field](const M2dFieldReducerPoint* p) { return field.Point(p->data.point).Value(); });
}

} // namespace

int M2dFieldReducer::CornerOf(const M2dFieldTriangle& t, uint32_t p)
{
    for (int k = 0; k < 3; ++k)
        if (t.corners[k] == p)
            return k;
    return -1;
}

void M2dFieldReducer::IndexFan(uint32_t p)
{
    m_after.clear();
    m_before.clear();
    for (const uint32_t t : m_field.Point(p).triangles) {
        const M2dFieldTriangle& T = m_field.Triangle(t);
        const int k = CornerOf(T, p);
        if (k < 0)
            continue;
        m_after.push_back({T.corners[(k + 1) % 3], t});
        m_before.push_back({T.corners[(k + 2) % 3], t});
    }
    std::sort(m_after.begin(), m_after.end());
    std::sort(m_before.begin(), m_before.end());
}

uint32_t M2dFieldReducer::UniqueIn(const std::vector<FanEntry>& fan, uint32_t key)
{
    const auto lo = std::lower_bound(fan.begin(), fan.end(), FanEntry{key, 0});
    if (lo == fan.end() || lo->key != key || (lo + 1 != fan.end() && (lo + 1)->key == key))
        return M2dField::NONE;
    return lo->triangle;
}

bool M2dFieldReducer::MeshTrianglesShareAnEdge(const void* a, const void* b)
{
    if (!a || !b)
        return false;
    const MStlTriangle* ta = static_cast<const MStlTriangle*>(a);
    const MStlTriangle* tb = static_cast<const MStlTriangle*>(b);
    int shared = 0;
    for (const MStlPoint* p : ta->points)
        for (const MStlPoint* q : tb->points)
            shared += p && p == q;
    return shared >= 2;
}

void M2dFieldReducer::Append(Ring& r, uint32_t point, int32_t height)
{
    r.points.push_back(point);
    r.heights.push_back(height);
}

M2dFieldReducer::CutCache& M2dFieldReducer::CutsOf(const Ring& r)
{
    // The clipping reads only the points' positions, so a ring of the same points from
    // the same first point is always cut the same way.
    for (CutCache& cached : m_cuts)
        if (cached.call == m_call && cached.ring == r.points)
            return cached;
    CutCache& made = m_cuts[m_nextCut];
    m_nextCut = (m_nextCut + 1) % m_cuts.size();
    made.ring = r.points;
    made.call = m_call;
    made.places.clear();
    if (r.points.size() == 3) {
        // The clipping's one cut of a triangle: its three points in ring order.
        made.places.assign({0, 1, 2});
        made.made.assign(1, M2dField::NONE);
        made.sound = CutIsSound(r, made.places);
        return made;
    }
    // Each point carries its place in the ring through the clipping.
    M2dFieldReducerContour& c = m_cutContour;
    c.DeleteAllPoints();
    for (uint32_t k = 0; k < r.points.size(); ++k) {
        const M2dFieldPoint& q = m_field.Point(r.points[k]);
        c.AddPoint({r.points[k], int32_t(k)}, q.GetX(), q.GetY());
    }
    m_corners.clear();
    contourtri::TriangulateContour(c, m_corners, ExactFieldPoints(m_field));
    c.DeleteAllPoints();
    for (const M2dFieldPointWithZ& corner : m_corners)
        made.places.push_back(uint32_t(corner.height));
    made.sound = CutIsSound(r, made.places);
    made.made.assign(made.places.size() / 3, M2dField::NONE);
    return made;
}

bool M2dFieldReducer::CutIsSound(const Ring& r, const std::vector<uint32_t>& places) const
{
    // The clipping tells its turns exactly, but a ring that folds over itself (a spike
    // running out and back along one line) has no cut into pieces with area that turn
    // clockwise: a piece without area would turn one way or the other once its corners
    // are placed on whole units. Such a cut is refused.
    for (size_t i = 0; i + 2 < places.size(); i += 3)
        if (SideOfLine(m_field.Point(r.points[places[i]]).Value(), m_field.Point(r.points[places[i + 1]]).Value(),
                       m_field.Point(r.points[places[i + 2]]).Value()) >= 0)
            return false;
    return !places.empty();
}

void M2dFieldReducer::Retriangulate(const Ring& r, const Group& g)
{
    if (r.points.size() <= 2)
        return;
    // A point under many sheets leaves the same hole at each of its levels: the ring is
    // cut once and each later level only takes the same triangles with its own heights.
    CutCache& cut = CutsOf(r);
    const std::vector<uint32_t>& places = cut.places;
    // A triangle this point's reduction made is the only one with its corners (it was
    // made because none was found, and every later one is searched for first), and it
    // stays while the point is worked on (only the point's own triangles lose records):
    // a later level puts its record straight into it.
    M2dFieldZData z;
    z.source = const_cast<void*>(g.source);
    z.facing = g.facing;
    z.origin = g.origin;
    for (size_t i = 0; i + 2 < places.size(); i += 3) {
        const uint32_t pts[3] = {r.points[places[i]], r.points[places[i + 1]], r.points[places[i + 2]]};
        const int32_t heights[3] = {r.heights[places[i]], r.heights[places[i + 1]], r.heights[places[i + 2]]};
        uint32_t& made = cut.made[i / 3];
        if (made != M2dField::NONE) {
            std::copy(heights, heights + 3, z.z);
            m_field.InsertRecord(made, pts, z);
            continue;
        }
        const uint32_t live = m_field.GetTriangleCount();
        const uint32_t t = AddRecordOver(m_field, pts, heights, z);
        if (t != M2dField::NONE && m_field.GetTriangleCount() > live)
            made = t;
    }
}

bool M2dFieldReducer::TryRemoveMode1(uint32_t P)
{
    M2dField& f = m_field;
    M2dFieldPoint& pt = f.Point(P);
    if ((pt.flags & (FIELD_POINT_KEEP | FIELD_POINT_JUNCTION)) || pt.triangles.empty())
        return false;
    ++m_call;
    Group groups[2];
    int count = 0;
    for (const uint32_t t : pt.triangles) {
        const M2dFieldTriangle& T = f.Triangle(t);
        if (T.zdata.size() != 1)
            return false;
        const M2dFieldZData& r = T.zdata[0];
        const Group g{r.source, r.facing, r.origin};
        if (std::find(groups, groups + count, g) != groups + count)
            continue;
        if (r.origin == 2 || r.origin == 6)
            return false;
        if (count == 2) {
            pt.flags = uint8_t((pt.flags & ~FIELD_POINT_KEEP) | FIELD_POINT_JUNCTION);
            return false;
        }
        groups[count++] = g;
    }
    if (count == 2 && groups[0].origin == 0 && groups[1].origin == 0 &&
        !MeshTrianglesShareAnEdge(groups[0].source, groups[1].source))
        return false;

    // The walk round P: each neighbour into the contour of its group, or into both where
    // the two groups meet.
    IndexFan(P);
    for (Ring& r : m_rings)
        r.Clear();
    const size_t n = pt.triangles.size();
    const M2dFieldTriangle& first = f.Triangle(pt.triangles[0]);
    const uint32_t start = first.corners[(CornerOf(first, P) + 1) % 3];
    uint32_t h = start, u = M2dField::NONE, v = M2dField::NONE;
    std::vector<uint32_t>& walked = m_fan;
    walked.clear();
    for (size_t step = 0; step < n; ++step) {
        const uint32_t a = UniqueIn(m_before, h), b = UniqueIn(m_after, h);
        if (a == M2dField::NONE || b == M2dField::NONE)
            return false;
        const M2dFieldTriangle &A = f.Triangle(a), &B = f.Triangle(b);
        const int kb = CornerOf(B, h), ka = CornerOf(A, h);
        const M2dFieldZData &ra = A.zdata[0], &rb = B.zdata[0];
        if (ra.source == rb.source) {
            Append(m_rings[rb.source == groups[0].source ? 0 : 1], h, rb.z[kb]);
        } else {
            const bool bFirst = Group{rb.source, rb.facing, rb.origin} == groups[0];
            Append(m_rings[0], h, bFirst ? rb.z[kb] : ra.z[ka]);
            Append(m_rings[1], h, bFirst ? ra.z[ka] : rb.z[kb]);
            (bFirst ? u : v) = h;
        }
        walked.push_back(b);
        h = B.corners[(kb + 1) % 3];
    }
    // The walk must have gone once round P through every triangle.
    std::sort(walked.begin(), walked.end());
    if (h != start || std::unique(walked.begin(), walked.end()) != walked.end())
        return false;
    if (count == 2) {
        if (u == M2dField::NONE || v == M2dField::NONE)
            return false;
        const M2dFieldPoint &pu = f.Point(u), &pv = f.Point(v);
        const double turn = PseudoAngle({pt.GetX(), pt.GetY()}, {pu.GetX(), pu.GetY()}, {pv.GetX(), pv.GetY()});
        if (turn < 1.9999 || turn > 2.0001)
            return false;
    }
    // P stays where its hole cannot be cut into pieces that cover it once.
    for (int i = 0; i < count; ++i)
        if (m_rings[i].points.size() > 2 && !CutsOf(m_rings[i]).sound)
            return false;
    std::vector<uint32_t>& fan = m_fan;
    fan.assign(pt.triangles.begin(), pt.triangles.end());
    for (auto t = fan.rbegin(); t != fan.rend(); ++t)
        f.RemoveTriangle(*t);
    for (int i = 0; i < count; ++i)
        Retriangulate(m_rings[i], groups[i]);
    return true;
}

uint32_t M2dFieldReducer::ReduceMode1(bool clearMarks)
{
    if (clearMarks)
        for (M2dFieldPoint& p : m_field.Points())
            p.flags = uint8_t(p.flags & ~(FIELD_POINT_KEEP | FIELD_POINT_JUNCTION));
    std::optional<MStlProgressSteps> steps;
    if (m_progress)
        steps.emplace(m_progress, "Reducing data mode 1", m_field.GetPointCount(), true);
    uint32_t removed = 0;
    for (uint32_t p = 0; p < m_field.GetPointCount(); ++p) {
        // Stopping early leaves the heights as they were, only less thinned out.
        if (steps && steps->StepAndAborted())
            break;
        removed += TryRemoveMode1(p);
    }
    return removed;
}

void M2dFieldReducer::TakeRecord(uint32_t position, uint32_t record)
{
    FanCorner& c = m_fanCorners[position];
    if (--c.left == 0) {
        // Emptied: cleared first, so that it goes as an empty triangle would (a side's
        // lent triangle goes back to the side only with its record).
        const uint32_t t = m_fan[position];
        m_field.Triangle(t).zdata.Clear();
        m_field.RemoveTriangle(t);
        return;
    }
    m_takenMarks[c.first + record] = 1;
    m_anyTaken = true;
}

void M2dFieldReducer::DropTakenRecords()
{
    if (!m_anyTaken)
        return;
    m_anyTaken = false;
    for (uint32_t i = 0; i < m_fan.size(); ++i) {
        const FanCorner& c = m_fanCorners[i];
        if (c.left == 0)
            continue;
        M2dFieldZList& z = m_field.Triangle(m_fan[i]).zdata;
        // From the last record back, so that the places still to go hold.
        for (uint32_t r = z.size(); r-- > 0;)
            if (m_takenMarks[c.first + r])
                z.Remove(r);
    }
}

bool M2dFieldReducer::ProcessMode2(uint32_t P)
{
    M2dField& f = m_field;
    if (f.Point(P).triangles.empty())
        return true;
    ++m_call;
    // The fan's records by their height at P, gathered once: a level looks only at the
    // triangles with a record there. Taking a level away only takes that level's records
    // and adds triangles without P; an emptied triangle had records only at levels already
    // taken, so no later level meets it (its slot may by then hold a new triangle without
    // P). Taken records leave their lists only when the point is done, so the gathered
    // fan, its order and each record's place stay true for every level still to come.
    // A point under many sheets (a finely threaded part) gathers and sorts its fan once,
    // not again for each triangle a level empties.
    std::vector<uint64_t>& atLevel = m_atLevel;
    std::vector<FanRecord>& records = m_fanRecords;
    std::vector<uint32_t>& fan = m_fan;
    std::vector<FanCorner>& corners = m_fanCorners;
    {
        fan.assign(f.Point(P).triangles.begin(), f.Point(P).triangles.end());
        atLevel.clear();
        records.clear();
        corners.resize(fan.size());
        for (uint32_t i = 0; i < fan.size(); ++i) {
            const M2dFieldTriangle& T = f.Triangle(fan[i]);
            const int k = CornerOf(T, P);
            const uint32_t first = uint32_t(records.size());
            if (k < 0) {
                corners[i] = {M2dField::NONE, M2dField::NONE, 0, first};
                continue;
            }
            corners[i] = {T.corners[(k + 1) % 3], T.corners[(k + 2) % 3], T.zdata.size(), first};
            for (uint32_t r = 0; r < T.zdata.size(); ++r) {
                atLevel.push_back(LevelKey(T.zdata[r].z[k], uint32_t(records.size())));
                records.push_back({i, r});
            }
        }
        m_takenMarks.assign(records.size(), 0);
        m_anyTaken = false;
        std::sort(atLevel.begin(), atLevel.end());
    }
    // The fan's triangles with a record at L are those gathered at L (the fan only loses
    // triangles, and a record at L goes only at L): a walk at L looks only among them.
    std::vector<LevelTriangle>& level = m_level;
    std::vector<FanEntry>& byAfter = m_after;
    std::vector<FanEntry>& byBefore = m_before;
    // The level's one triangle with the key as the corner before the point, and the one
    // with it after; NONE for none or several. A walk step asks both: a small level is
    // looked through once for the two.
    const auto uniqueAt = [&](uint32_t key, uint32_t& before, uint32_t& after) {
        if (level.size() > kLinearLevel) {
            before = UniqueIn(byBefore, key);
            after = UniqueIn(byAfter, key);
            return;
        }
        before = after = M2dField::NONE;
        bool severalBefore = false, severalAfter = false;
        for (uint32_t j = 0; j < level.size(); ++j) {
            if (level[j].before == key) {
                severalBefore = severalBefore || before != M2dField::NONE;
                before = j;
            }
            if (level[j].after == key) {
                severalAfter = severalAfter || after != M2dField::NONE;
                after = j;
            }
        }
        if (severalBefore)
            before = M2dField::NONE;
        if (severalAfter)
            after = M2dField::NONE;
    };
    using Entry = LevelEntry;
    std::vector<Entry>& entries = m_entries;
    for (size_t lo = 0; lo < atLevel.size();) {
        const int32_t L = LevelOf(atLevel[lo]);
        size_t hi = lo;
        while (hi < atLevel.size() && LevelOf(atLevel[hi]) == L)
            ++hi;
        Group groups[2];
        int count = 0;
        bool usable = true;
        // The fan's first triangle with a record at L starts the walk.
        const uint32_t start = records[uint32_t(atLevel[lo])].position;
        level.clear();
        for (size_t i = lo; i < hi && usable;) {
            // The triangle's records at L, in their order in its list.
            const uint32_t position = records[uint32_t(atLevel[i])].position;
            size_t j = i;
            while (j < hi && records[uint32_t(atLevel[j])].position == position)
                ++j;
            const uint32_t t = fan[position];
            const M2dFieldTriangle& T = f.Triangle(t);
            level.push_back({t, corners[position].after, corners[position].before,
                             records[uint32_t(atLevel[i])].record, j - i > 1, position});
            for (; i < j && usable; ++i) {
                const M2dFieldZData& z = T.zdata[records[uint32_t(atLevel[i])].record];
                const Group g{z.source, z.facing, z.origin};
                if (std::find(groups, groups + count, g) != groups + count)
                    continue;
                if (count == 2)
                    usable = false;
                else
                    groups[count++] = g;
            }
            i = j;
        }
        lo = hi;
        if (!usable)
            continue;
        if (count == 2 && groups[0].origin == 0 && groups[1].origin == 0 &&
            !MeshTrianglesShareAnEdge(groups[0].source, groups[1].source))
            continue;
        for (Ring& r : m_rings)
            r.Clear();
        entries.clear();
        if (level.size() > kLinearLevel) {
            byAfter.clear();
            byBefore.clear();
            for (uint32_t j = 0; j < level.size(); ++j) {
                byAfter.push_back({level[j].after, j});
                byBefore.push_back({level[j].before, j});
            }
            std::sort(byAfter.begin(), byAfter.end());
            std::sort(byBefore.begin(), byBefore.end());
        }
        uint32_t h = corners[start].after;
        for (size_t guard = 0; guard <= fan.size(); ++guard) {
            uint32_t ia, ib;
            uniqueAt(h, ia, ib);
            if (ia == M2dField::NONE || ib == M2dField::NONE) {
                usable = false;
                break;
            }
            const uint32_t a = level[ia].triangle, b = level[ib].triangle;
            M2dFieldTriangle &A = f.Triangle(a), &B = f.Triangle(b);
            if (B.flags & 1)
                break; // round
            const uint32_t ra = level[ia].record, rb = level[ib].record;
            entries.push_back({b, rb, level[ib].position});
            B.flags |= 1;
            const int ka = CornerOf(A, h), kb = CornerOf(B, h);
            const M2dFieldZData &za = A.zdata[ra], &zb = B.zdata[rb];
            if (za.source == zb.source) {
                Append(m_rings[zb.source == groups[0].source ? 0 : 1], h, zb.z[kb]);
            } else {
                const bool bFirst = Group{zb.source, zb.facing, zb.origin} == groups[0];
                Append(m_rings[0], h, bFirst ? zb.z[kb] : za.z[ka]);
                Append(m_rings[1], h, bFirst ? za.z[ka] : zb.z[kb]);
            }
            h = B.corners[(kb + 1) % 3];
        }
        for (const Entry& e : entries)
            f.Triangle(e.triangle).flags &= uint8_t(~1u);
        // A sheet's fan open at the point is the only one its border can merge along, and
        // the walk round such a fan fails: its search for where one triangle follows
        // another, a square of the fan's size, is spared on the closed fans that are
        // nearly every level (the walk changes nothing the merge reads).
        if (!usable && count == 1 && m_straightBorders) {
            for (Ring& r : m_rings)
                r.Clear();
            entries.clear();
            MergeAlongStraightBorder(P, groups[0]);
            continue;
        }
        // As in mode 1, the point stays at this level where its hole cannot be cut into
        // pieces that cover it once.
        for (int i = 0; i < count && usable; ++i)
            usable = m_rings[i].points.size() <= 2 || CutsOf(m_rings[i]).sound;
        if (!usable)
            continue;
        for (const Entry& e : entries)
            TakeRecord(e.position, e.record);
        for (int i = 0; i < count; ++i)
            Retriangulate(m_rings[i], groups[i]);
    }
    DropTakenRecords();
    return f.Point(P).triangles.empty();
}

bool M2dFieldReducer::MergeAlongStraightBorder(uint32_t P, const Group& g)
{
    M2dField& f = m_field;
    const std::vector<LevelTriangle>& level = m_level;
    for (const LevelTriangle& e : level)
        if (e.record == M2dField::NONE || e.twice)
            return false; // two records of the sheet in one triangle: not a plain fan
    const size_t n = level.size();
    // The fan at L is open when exactly one triangle follows no other; it must then run
    // as one chain through all of them.
    size_t start = n;
    for (size_t i = 0; i < n; ++i) {
        bool follows = false;
        for (size_t j = 0; j < n && !follows; ++j)
            follows = j != i && level[j].before == level[i].after;
        if (!follows) {
            if (start != n)
                return false;
            start = i;
        }
    }
    if (start == n)
        return false;
    std::vector<uint32_t>& chain = m_chain;
    chain.assign(1, uint32_t(start));
    while (chain.size() <= n) {
        size_t next = n;
        for (size_t j = 0; j < n; ++j) {
            if (level[j].after != level[chain.back()].before)
                continue;
            if (next != n)
                return false;
            next = j;
        }
        if (next == n)
            break;
        chain.push_back(uint32_t(next));
    }
    if (chain.size() != n)
        return false;
    const uint32_t first = level[chain.front()].after, last = level[chain.back()].before;
    if (first == last || !LiesStrictlyInsideSegment(f.Point(first).Value(), f.Point(last).Value(), f.Point(P).Value()))
        return false;
    Ring& c = m_rings[0];
    c.Clear();
    const auto heightAt = [&](const LevelTriangle& e, uint32_t corner) {
        const M2dFieldTriangle& T = f.Triangle(e.triangle);
        return T.zdata[e.record].z[CornerOf(T, corner)];
    };
    Append(c, first, heightAt(level[chain.front()], first));
    for (const uint32_t j : chain)
        Append(c, level[j].before, heightAt(level[j], level[j].before));
    if (c.points.size() > 2 && !CutsOf(c).sound) {
        c.Clear();
        return false;
    }
    for (const uint32_t j : chain)
        TakeRecord(level[j].position, level[j].record);
    Retriangulate(c, g);
    c.Clear();
    return true;
}

uint32_t M2dFieldReducer::ReduceMode2()
{
    for (uint32_t t = 0; t < m_field.GetTriangleSlotCount(); ++t)
        m_field.Triangle(t).flags = 0;
    std::optional<MStlProgressSteps> steps;
    if (m_progress)
        steps.emplace(m_progress, "Reducing data mode 2", m_field.GetPointCount(), true);
    uint32_t emptied = 0;
    for (uint32_t p = 0; p < m_field.GetPointCount(); ++p) {
        if (steps && steps->StepAndAborted())
            break;
        emptied += !m_field.Point(p).triangles.empty() && ProcessMode2(p);
    }
    return emptied;
}

bool M2dFieldPointRemoval::Prepare(uint32_t P, uint32_t next, uint32_t previous)
{
    m_contours.clear();
    m_templates.clear();
    m_point = P;
    if (!m_field)
        return true;
    M2dField& f = *m_field;
    struct Entry {
        uint32_t triangle, record;
        uint32_t after, before; // the corners after and before P
    };
    std::vector<Entry> entries;
    for (const uint32_t t : f.Point(P).triangles) {
        const M2dFieldTriangle& T = f.Triangle(t);
        int k = 0;
        while (k < 3 && T.corners[k] != P)
            ++k;
        if (k == 3)
            continue;
        for (uint32_t r = 0; r < T.zdata.size(); ++r)
            entries.push_back({t, r, T.corners[(k + 1) % 3], T.corners[(k + 2) % 3]});
    }
    auto heightAt = [&](const Entry& e, uint32_t corner) {
        const M2dFieldTriangle& T = f.Triangle(e.triangle);
        for (int k = 0; k < 3; ++k)
            if (T.corners[k] == corner)
                return T.zdata[e.record].z[k];
        return 0;
    };
    auto sameGroup = [&](const Entry& e, const M2dFieldZData& g) {
        const M2dFieldZData& z = f.Triangle(e.triangle).zdata[e.record];
        return z.source == g.source && z.facing == g.facing && z.origin == g.origin;
    };
    auto appendTo = [&](M2dFieldReducerContour& c, uint32_t point, int32_t h, bool asHead) {
        const M2dFieldPoint& q = f.Point(point);
        if (asHead)
            c.AddPointAsHead({point, h}, q.GetX(), q.GetY());
        else
            c.AddPoint({point, h}, q.GetX(), q.GetY());
    };
    while (!entries.empty()) {
        const Entry first = entries.front();
        entries.erase(entries.begin());
        const M2dFieldZData g = f.Triangle(first.triangle).zdata[first.record];
        auto c = std::make_unique<M2dFieldReducerContour>();
        appendTo(*c, first.after, heightAt(first, first.after), false);
        appendTo(*c, first.before, heightAt(first, first.before), false);
        // Onwards from the last point, then backwards from the first.
        for (bool found = true; found;) {
            found = false;
            const uint32_t last = M2dFieldReducerContour::Previous(c->head)->data.point;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].after == last && sameGroup(entries[i], g)) {
                    appendTo(*c, entries[i].before, heightAt(entries[i], entries[i].before), false);
                    entries.erase(entries.begin() + long(i));
                    found = true;
                    break;
                }
        }
        for (bool found = true; found;) {
            found = false;
            const uint32_t head = c->head->data.point;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].before == head && sameGroup(entries[i], g)) {
                    appendTo(*c, entries[i].after, heightAt(entries[i], entries[i].after), true);
                    entries.erase(entries.begin() + long(i));
                    found = true;
                    break;
                }
        }
        const uint32_t a = c->head->data.point, z = M2dFieldReducerContour::Previous(c->head)->data.point;
        if (!((a == next && z == previous) || (a == previous && z == next)))
            return false;
        m_contours.push_back(std::move(c));
        m_templates.push_back(g);
    }
    return true;
}

void M2dFieldPointRemoval::Complete()
{
    if (!m_field)
        return;
    M2dField& f = *m_field;
    for (size_t i = 0; i < m_contours.size(); ++i) {
        const M2dFieldZData& g = m_templates[i];
        std::vector<M2dFieldPointWithZ> corners;
        contourtri::TriangulateContour(*m_contours[i], corners, ExactFieldPoints(f));
        for (size_t j = 0; j + 2 < corners.size(); j += 3) {
            const M2dFieldPointWithZ* abc = &corners[j];
            if (abc[0].point == abc[1].point || abc[1].point == abc[2].point || abc[0].point == abc[2].point)
                continue;
            M2dFieldZData z = g;
            if (g.source && (g.origin == 2 || g.origin == 10)) {
                // A side's record: the side's own list.
                M2dFieldTriangle t;
                for (int k = 0; k < 3; ++k) {
                    t.corners[k] = abc[k].point;
                    z.z[k] = abc[k].height;
                }
                t.zdata.Insert(z);
                static_cast<MtlSinglePartingSurface*>(g.source)->Triangles().push_back(std::move(t));
                continue;
            }
            const uint32_t pts[3] = {abc[0].point, abc[1].point, abc[2].point};
            const int32_t heights[3] = {abc[0].height, abc[1].height, abc[2].height};
            AddRecordOver(f, pts, heights, g);
        }
    }
    if (m_point < f.GetPointCount()) {
        const std::vector<uint32_t> fan = f.Point(m_point).triangles;
        for (auto t = fan.rbegin(); t != fan.rend(); ++t)
            f.RemoveTriangle(*t);
    }
    m_contours.clear();
    m_templates.clear();
}
