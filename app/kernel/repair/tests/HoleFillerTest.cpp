#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

namespace {

// Side of a test box in mesh units. The boxes, the crossed cone and the expected x ranges are all
// multiples of it.
constexpr int32_t kSide = 20000;

using Ring = std::vector<MStlPoint*>;

// Takes GetCount() steps instead of looking for a null next, so the walk does not depend on how
// the chain ends. The pointers belong to the mesh and hold only as long as it does.
Ring PointsOf(const MStlSurfaceBorderContour* c)
{
    Ring out;
    const MStlContourPoint* r = c->GetFirst();
    for (int32_t i = 0; i < c->GetCount(); ++i, r = r->next)
        out.push_back(r->point);
    return out;
}

// Whether b runs through a's points the other way round (any start).
bool IsReversedRing(const Ring& a, const Ring& b)
{
    // Empty rings do not match each other, so a contour that was lost cannot pass as reversed.
    const size_t n = a.size();
    if (n != b.size() || n == 0)
        return false;
    // k is the place in a where b starts. With a = {A, B, C, D} and b = {C, B, A, D}, k = 2 fits:
    // the indices (2 + 4 - i) % 4 run 2, 1, 0, 3.
    for (size_t k = 0; k < n; ++k) {
        bool all = true;
        // Adding n before subtracting i keeps the unsigned index from wrapping below zero.
        for (size_t i = 0; i < n && all; ++i)
            all = b[i] == a[(k + n - i) % n];
        if (all)
            return true;
    }
    return false;
}

// An open box (no lid) of side s at x offset ox: its top rim is one hole.
void AddOpenBox(MStlBase& mesh, int32_t ox, int32_t s = kSide)
{
    // Corners 0 to 3 are the floor, and 4 to 7 lie above them in the same order.
    const int32_t v[8][3] = {{ox, 0, 0},     {ox + s, 0, 0}, {ox + s, s, 0}, {ox, s, 0},
                             {ox, 0, s},     {ox + s, 0, s}, {ox + s, s, s}, {ox, s, s}};
    // Two floor triangles, then two for each wall, wound so that normals point outwards. The edges
    // 4-5, 5-6, 6-7 and 7-4 are used by one triangle each, which makes them the rim of the hole.
    const int f[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                          {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        mesh.AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
}

// A cone whose open rim is a figure eight: flattened, its outline crosses itself.
void AddCrossedCone(MStlBase& mesh, int32_t ox, int32_t s = kSide)
{
    // The rim goes along one diagonal of the square, up a side, back along the other diagonal and
    // down a side. The two diagonals meet above the apex, at (ox + s/2, s/2).
    const int32_t rim[4][3] = {{ox, 0, s}, {ox + s, s, s}, {ox + s, 0, s}, {ox, s, s}};
    const int32_t apex[3] = {ox + s / 2, s / 2, 0};
    for (int i = 0; i < 4; ++i)
        mesh.AddTriangle(apex, rim[(i + 1) % 4], rim[i]);
}

// What one filler had been told by the time it ran. The grid and direction fields keep their
// initial values for the other kinds, so mode -1 means that no fill mode arrived. The pointers are
// borrowed from the mesh and must not be followed after it is gone.
struct FillRecord {
    std::string kind;
    MStlBase* mesh = nullptr;
    MStlSurface* surface = nullptr;
    bool mark = false;
    std::vector<Ring> contours;
    double direction[3] = {0, 0, 0};
    int32_t cellX = 0, cellY = 0, mode = -1;
    bool tangent = false;
};

// The two chains as they were before the bridge triangle was added, with the settings in force at
// that moment.
struct BridgeRecord {
    Ring first, second;
    IContourChainTriangulator::Settings settings;
};

struct Log {
    std::vector<FillRecord> fills;
    std::vector<BridgeRecord> bridges;
    // Counts border, ruled and grid fillers when they are made, whether or not they run
    // afterwards.
    int created = 0;
};
// Global because FillHolesByProfile makes the fillers itself, so a test never holds one to
// question it.
Log g_log;

// Adds the state common to all fillers to a record whose kind-specific fields the caller has
// already set.
void Record(MStlBaseOperatorHolefiller& f, FillRecord r)
{
    r.mesh = f.GetMesh();
    r.surface = f.GetSurface();
    r.mark = f.GetMarkNewTriangles();
    // A filler without contours may have no border set, in which case the record simply has no
    // rings.
    if (f.GetBorder())
        for (const MStlSurfaceBorderContour* c = f.GetBorder()->GetFirst(); c; c = c->next)
            r.contours.push_back(PointsOf(c));
    g_log.fills.push_back(std::move(r));
}

class RecordingBorderFiller : public MStlBaseOperatorHolefiller {
public:
    bool Run() override
    {
        FillRecord r;
        r.kind = "border";
        Record(*this, r);
        return true;
    }
};

class RecordingRuledFiller : public MRuledHoleFiller {
public:
    // Records nothing and reports failure: a ruled fill counts only when it is started through
    // FillRuledSurface.
    bool Run() override { return false; }
    // The direction is kept here until FillRuledSurface copies it into the record, so it has to be
    // set first.
    void SetDirection(const double d[3]) override { std::copy(d, d + 3, m_direction); }
    bool FillRuledSurface() override
    {
        FillRecord r;
        r.kind = "ruled";
        std::copy(m_direction, m_direction + 3, r.direction);
        Record(*this, r);
        return true;
    }

private:
    double m_direction[3] = {0, 0, 0};
};

// Collects the settings in members and writes them out in Run, so a setter called after Run would
// not show in the log.
class RecordingGridFiller : public MGridHoleFiller {
public:
    bool Run() override
    {
        FillRecord r;
        r.kind = "grid";
        r.cellX = m_x;
        r.cellY = m_y;
        r.mode = m_mode;
        r.tangent = m_tangent;
        Record(*this, r);
        return true;
    }
    void SetCellSize(int32_t x, int32_t y) override
    {
        m_x = x;
        m_y = y;
    }
    void SetFillMode(int32_t mode) override { m_mode = mode; }
    void SetTangent(bool tangent) override { m_tangent = tangent; }

private:
    int32_t m_x = 0, m_y = 0, m_mode = -1;
    bool m_tangent = false;
};

// Records the chains and adds one triangle between them.
class RecordingBridge : public IContourChainTriangulator {
public:
    void SetChains(MStlSurfaceBorderContour* a, MStlSurfaceBorderContour* b) override
    {
        m_a = a;
        m_b = b;
    }
    void SetSettings(const Settings& s) override { m_settings = s; }
    // Needs SetChains first, as both chains are followed without a check. The rings are copied
    // before the mesh changes.
    bool Triangulate() override
    {
        g_log.bridges.push_back({PointsOf(m_a), PointsOf(m_b), m_settings});
        MStlBase* mesh = m_a->GetMesh();
        // The triangle spans the first edge of chain a and the first point of chain b. It is also
        // kept in m_new, through which the caller can reach it to mark it.
        m_new.push_back(mesh->AddTriangle(m_a->GetFirst()->point, m_a->GetFirst()->next->point, m_b->GetFirst()->point));
        return true;
    }
    const std::vector<MStlTriangle*>& GetNewTriangles() const override { return m_new; }

private:
    MStlSurfaceBorderContour* m_a = nullptr;
    MStlSurfaceBorderContour* m_b = nullptr;
    Settings m_settings;
    std::vector<MStlTriangle*> m_new;
};

// Installs the recording fillers for one test and empties the slots afterwards.
class RecordingSlots {
public:
    RecordingSlots()
    {
        // The log is cleared here and not in the destructor, so entries from an earlier case
        // cannot leak into the next one.
        g_log = Log{};
        HoleFillerCreators& c = GetHoleFillerCreators();
        c.borderFiller = [] {
            ++g_log.created;
            return std::make_unique<RecordingBorderFiller>();
        };
        c.ruledFiller = [] {
            ++g_log.created;
            return std::make_unique<RecordingRuledFiller>();
        };
        c.gridFiller = [] {
            ++g_log.created;
            return std::make_unique<RecordingGridFiller>();
        };
        // Bridges are not counted in created, which is why the case with one bridge and no fills
        // expects 0 there.
        c.chainTriangulator = [] { return std::make_unique<RecordingBridge>(); };
    }
    ~RecordingSlots() { GetHoleFillerCreators() = HoleFillerCreators{}; }
};

// Leaves all settings but the type at their defaults. In these tests type 0 leads to the border
// filler, 1 to the ruled one, 2 to the grid one, and 3 to none.
MStlBaseOperatorFixerProfile Profile(int32_t type)
{
    MStlBaseOperatorFixerProfile p;
    p.holes.holesType = type;
    return p;
}

void AddBoxes(MStlBase& mesh, int n)
{
    // A pitch of three sides leaves gaps of two: box 0 covers x from 0 to 20000, box 1 from 60000
    // to 80000. No two boxes share a point, so each hole stays a contour of its own.
    for (int i = 0; i < n; ++i)
        AddOpenBox(mesh, i * 3 * kSide);
}

} // namespace

TEST(HoleFillerBase, ContoursFromAnotherMeshAndCurves)
{
    MStlBase source, target;
    AddOpenBox(source, 0);
    const MStlSurfaceBorderContour* rim = source.GetSurfaceBorder(true).GetFirst();
    ASSERT_NE(rim, nullptr);
    RecordingBorderFiller f;
    f.SetMesh(&target);
    // The rim belongs to source while the filler works on target, so the copy must refer to points
    // of target with the same coordinates.
    f.AddContour(rim, false);
    ASSERT_NE(f.GetBorder(), nullptr);
    const MStlSurfaceBorderContour* copy = f.GetBorder()->GetFirst();
    ASSERT_EQ(copy->GetCount(), rim->GetCount());
    const Ring from = PointsOf(rim), to = PointsOf(copy);
    for (size_t i = 0; i < from.size(); ++i) {
        EXPECT_EQ(to[i], target.FindPoint(from[i]->x, from[i]->y, from[i]->z));
        EXPECT_EQ(copy->GetFirst()->parameters, nullptr);
    }
    // Four points for the four rim corners: closing the ring adds no fifth, and the floor corners
    // of the box do not come along.
    EXPECT_EQ(target.CountPoints(), int32_t(from.size()));

    // Reset empties the set first; without it contours collect.
    f.AddContour(rim, false);
    EXPECT_EQ(f.GetBorder()->GetCount(), 2);
    f.AddContour(rim, true);
    EXPECT_EQ(f.GetBorder()->GetCount(), 1);

    // A curve keeps a parameter pair only where a value is non-zero.
    MStlBorder curves;
    MStlBorderContour* curve = curves.AddContour();
    // One non-zero value of the two is enough, and a negative one counts: the first point gets no
    // pair, the second and third do.
    const double uv[3][2] = {{0, 0}, {1.5, 0}, {0, -2}};
    for (int i = 0; i < 3; ++i) {
        MStlBorderPointData d;
        d.point = to[size_t(i)];
        curve->AddPoint(d, uv[i][0], uv[i][1]);
    }
    curve->closed = 0;
    f.AddCurves(curves);
    // The set already held one contour before AddCurves, so a count of 1 shows that the old one
    // was dropped.
    ASSERT_EQ(f.GetBorder()->GetCount(), 1);
    const MStlSurfaceBorderContour* c = f.GetBorder()->GetFirst();
    EXPECT_FALSE(c->IsClosed());
    const MStlContourPoint* r = c->GetFirst();
    EXPECT_EQ(r->parameters, nullptr);
    EXPECT_EQ(r->point, to[0]);
    ASSERT_NE(r->next->parameters, nullptr);
    EXPECT_EQ(r->next->U(), 1.5);
    ASSERT_NE(r->next->next->parameters, nullptr);
    EXPECT_EQ(r->next->next->V(), -2.0);
}

TEST(HoleFillerBase, ExecuteHoleFillerTurnsOnlyTheFillerFailureIntoFalse)
{
    // Fails in each way a filler can: 1 throws the filler's own exception, 2 a foreign one that
    // has to reach the caller, and 3 matches neither test and returns false.
    struct Throwing : MStlBaseOperatorHolefiller {
        int what = 0;
        bool Run() override
        {
            if (what == 1)
                throw BaseHolefillerException();
            if (what == 2)
                throw std::runtime_error("other");
            return what == 0;
        }
    };
    Throwing f;
    f.what = 0;
    EXPECT_TRUE(ExecuteHoleFiller(f));
    f.what = 3;
    EXPECT_FALSE(ExecuteHoleFiller(f));
    f.what = 1;
    EXPECT_FALSE(ExecuteHoleFiller(f));
    f.what = 2;
    EXPECT_THROW(ExecuteHoleFiller(f), std::runtime_error);
}

TEST(HoleFillerBase, ContourSurfaceIsTheSurfaceOfAnEdgeTriangle)
{
    MStlBase mesh;
    AddOpenBox(mesh, 0);
    const MStlSurfaceBorderContour* rim = mesh.GetSurfaceBorder(true).GetFirst();
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(FindContourSurface(*rim), mesh.GetDefaultSurface());
    // Two points that no triangle uses: the contour has an edge, but no triangle lies on it, so
    // there is no surface to find.
    MStlSurfaceBorder loose(&mesh);
    MStlSurfaceBorderContour* c = loose.AddContour();
    c->AppendPoint(mesh.AddPoint(-5, -5, -5));
    c->AppendPoint(mesh.AddPoint(-6, -5, -5));
    EXPECT_EQ(FindContourSurface(*c), nullptr);
}

TEST(FillHolesByProfile, PlanarFillsAndBridges)
{
    struct Case {
        const char* name;
        int boxes;
        bool treatAsOne;
        bool fillRemaining;
        size_t fills;
        size_t contoursInFirst;
        size_t bridges;
    };
    // Joining two holes needs exactly two of them; with three, the flag has no effect and each is
    // filled alone. With fillRemaining, one filler receives all four contours.
    const Case cases[] = {
        {"one fill per hole", 3, false, false, 3, 1, 0},
        {"two holes as one: a bridge", 2, true, false, 0, 0, 1},
        {"three holes as one: each filled", 3, true, false, 3, 1, 0},
        {"the rest joins the first", 4, false, true, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSlots slots;
        MStlBase mesh;
        AddBoxes(mesh, c.boxes);
        MStlBaseOperatorFixerProfile p = Profile(0);
        p.holes.treatAsOneHole = c.treatAsOne;
        p.holes.fillRemainingBorders = c.fillRemaining;
        p.holes.markNewTriangles = true;
        FillHolesByProfile(&mesh, p);
        ASSERT_EQ(g_log.fills.size(), c.fills);
        // No filler may be made without being run; in the bridge case none is made at all.
        EXPECT_EQ(g_log.created, int(c.fills));
        ASSERT_EQ(g_log.bridges.size(), c.bridges);
        if (c.fills) {
            EXPECT_EQ(g_log.fills[0].contours.size(), c.contoursInFirst);
            for (const FillRecord& r : g_log.fills) {
                EXPECT_EQ(r.kind, "border");
                EXPECT_EQ(r.mesh, &mesh);
                EXPECT_EQ(r.surface, mesh.GetDefaultSurface());
                EXPECT_TRUE(r.mark);
            }
            // Every hole went to a filler once, reversed.
            std::vector<Ring> filled;
            for (const FillRecord& r : g_log.fills)
                filled.insert(filled.end(), r.contours.begin(), r.contours.end());
            // The recording fillers add no triangles, so the holes are still open after the run
            // and can be compared one by one. Since filled[i] is matched with the i-th hole, the
            // order of filling is checked too.
            const MStlSurfaceBorderBadEdges& border = mesh.GetSurfaceBorder(true);
            ASSERT_EQ(filled.size(), size_t(border.GetCount()));
            size_t i = 0;
            for (const MStlSurfaceBorderContour* h = border.GetFirst(); h; h = h->next, ++i)
                EXPECT_TRUE(IsReversedRing(PointsOf(h), filled[i]));
        }
        if (c.bridges) {
            const BridgeRecord& b = g_log.bridges[0];
            EXPECT_EQ(b.settings.lookAheadPercent, 25.0);
            EXPECT_EQ(b.settings.alignmentSamples, 5);
            EXPECT_EQ(b.settings.alignmentWindow, 20);
            EXPECT_EQ(b.settings.orientationMode, 0);
            // Guards against the same hole being passed as both chains.
            EXPECT_NE(b.first, b.second);
            // The bridge's triangle was marked.
            int marked = 0;
            // The two boxes have 20 triangles and the bridge adds one, so exactly 1 of 21 may be
            // marked.
            mesh.ForEachTriangle([&](MStlTriangle* t) { marked += t->IsMarked(); });
            EXPECT_EQ(marked, 1);
        }
    }
}

TEST(FillHolesByProfile, RuledAndGridSettings)
{
    struct Case {
        const char* name;
        int32_t type;
        std::array<double, 3> distance;
        bool tangent;
        int32_t grid;
        size_t runs;
    };
    // The grid cases fix the limits: a tangent grid runs at 200 but not at 150, a plain one still
    // runs at 150, and a size of 0 runs in neither form.
    const Case cases[] = {
        {"ruled along a scaled axis", 1, {0, 0, 2}, false, 10000, 1},
        // A direction of no length has no unit vector: the hole stays open.
        {"ruled without a direction", 1, {0, 0, 0}, false, 10000, 0},
        {"tangent grid at 150", 2, {0, 0, 0}, true, 150, 0},
        {"tangent grid at 200", 2, {0, 0, 0}, true, 200, 1},
        {"plain grid at 150", 2, {0, 0, 0}, false, 150, 1},
        {"grid without cells", 2, {0, 0, 0}, false, 0, 0},
        {"unknown kind", 3, {0, 0, 1}, false, 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSlots slots;
        MStlBase mesh;
        AddBoxes(mesh, 1);
        MStlBaseOperatorFixerProfile p = Profile(c.type);
        std::copy(c.distance.begin(), c.distance.end(), p.holes.distance);
        p.holes.tangent = c.tangent;
        p.holes.gridSize = c.grid;
        FillHolesByProfile(&mesh, p);
        ASSERT_EQ(g_log.fills.size(), c.runs);
        // Without a run there is no record, and fills[0] below would not exist.
        if (!c.runs)
            continue;
        const FillRecord& r = g_log.fills[0];
        if (c.type == 1) {
            EXPECT_EQ(r.kind, "ruled");
            // The distance (0, 0, 2) has length 2 and arrives as 2 / 2 = 1, so the filler is given
            // a unit vector.
            EXPECT_DOUBLE_EQ(r.direction[2], 1.0);
        } else {
            EXPECT_EQ(r.kind, "grid");
            EXPECT_EQ(r.cellX, c.grid);
            EXPECT_EQ(r.cellY, c.grid);
            // The fill mode is the same for tangent and plain grids.
            EXPECT_EQ(r.mode, 2);
            EXPECT_EQ(r.tangent, c.tangent);
        }
    }
}

TEST(FillHolesByProfile, ChoosesHolesByFlagsAndShape)
{
    {
        SCOPED_TRACE("only flagged, none flagged");
        RecordingSlots slots;
        MStlBase mesh;
        AddBoxes(mesh, 3);
        MStlBaseOperatorFixerProfile p = Profile(0);
        p.holes.onlyFlaggedBorders = true;
        FillHolesByProfile(&mesh, p);
        EXPECT_TRUE(g_log.fills.empty());
        // Unflagged holes are sorted out before a filler is made for them.
        EXPECT_EQ(g_log.created, 0);
        // Flagging the second hole fills that one alone.
        MStlSurfaceBorderContour* second = mesh.GetSurfaceBorder(true).GetFirst()->next;
        // The flag is set on the contour object that the mesh hands out, and the next run has to
        // find it there.
        second->SetMarked(true);
        FillHolesByProfile(&mesh, p);
        ASSERT_EQ(g_log.fills.size(), 1u);
        EXPECT_TRUE(IsReversedRing(PointsOf(second), g_log.fills[0].contours[0]));
    }
    {
        SCOPED_TRACE("conditional: a self-crossing outline stays open");
        RecordingSlots slots;
        MStlBase mesh;
        AddOpenBox(mesh, 0);
        AddCrossedCone(mesh, 3 * kSide);
        AddOpenBox(mesh, 6 * kSide);
        MStlBaseOperatorFixerProfile p = Profile(0);
        p.holes.conditional = true;
        FillHolesByProfile(&mesh, p);
        // Three holes, two fills: the cone in the middle is left out.
        ASSERT_EQ(g_log.fills.size(), 2u);
        for (const FillRecord& r : g_log.fills) {
            ASSERT_EQ(r.contours.size(), 1u);
            EXPECT_EQ(r.contours[0].size(), 4u);
            // The cone's rim has four points as well, so its size would not give it away. Its x
            // runs from 60000 to 80000, inside the range excluded here.
            for (const MStlPoint* q : r.contours[0])
                EXPECT_TRUE(q->x < 3 * kSide || q->x >= 6 * kSide) << q->x;
        }
    }
    {
        SCOPED_TRACE("conditional: an island joins the hole around it");
        RecordingSlots slots;
        MStlBase mesh;
        AddOpenBox(mesh, 0);
        // The island covers 5000 to 15000 in x and y at the height of the rim, which leaves a gap
        // 5000 wide all round.
        const int32_t lo = kSide / 4, hi = 3 * kSide / 4;
        const int32_t a[3] = {lo, lo, kSide}, b[3] = {hi, lo, kSide}, c[3] = {hi, hi, kSide}, d[3] = {lo, hi, kSide};
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
        MStlBaseOperatorFixerProfile p = Profile(0);
        p.holes.conditional = true;
        FillHolesByProfile(&mesh, p);
        ASSERT_EQ(g_log.fills.size(), 1u);
        // The rim and the island's outline go to the same filler, so that the fill can leave the
        // island free.
        EXPECT_EQ(g_log.fills[0].contours.size(), 2u);
    }
}

TEST(FillHolesByProfile, NothingToDoAndEmptySlots)
{
    // A null mesh has to be accepted and ignored.
    FillHolesByProfile(nullptr, MStlBaseOperatorFixerProfile{});
    {
        RecordingSlots slots;
        MStlBase closed;
        const int32_t s = kSide;
        AddOpenBox(closed, 0, s);
        // The lid uses the coordinates of the rim corners, so its edges pair up with the walls and
        // no border is left.
        const int32_t v[4][3] = {{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
        closed.AddTriangle(v[0], v[1], v[2]);
        closed.AddTriangle(v[0], v[2], v[3]);
        FillHolesByProfile(&closed, Profile(0));
        EXPECT_TRUE(g_log.fills.empty());
    }
    // Without registered fillers every hole stays open and nothing fails.
    GetHoleFillerCreators() = HoleFillerCreators{};
    MStlBase mesh;
    AddBoxes(mesh, 2);
    const uint32_t before = mesh.CountTriangles();
    for (int32_t type : {0, 1, 2}) {
        MStlBaseOperatorFixerProfile p = Profile(type);
        // With two boxes this sends type 0 to the empty bridge slot, while the distance below
        // gives type 1 a usable direction. Both thus get as far as asking for a filler instead of
        // stopping earlier.
        p.holes.treatAsOneHole = true;
        p.holes.distance[2] = 1;
        FillHolesByProfile(&mesh, p);
    }
    EXPECT_EQ(mesh.CountTriangles(), before);
}
