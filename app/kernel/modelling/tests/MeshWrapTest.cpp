#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/modelling/wrap/MeshWrap.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "ModellingTestSupport.h"

namespace {

constexpr double kMm = 10000.0;

// A closed box with outward faces, corners in millimetres.
void AddBox(MStlBase& mesh, double x0, double y0, double z0, double x1, double y1, double z1)
{
    auto p = [&](int i) {
        return mesh.AddPoint(int32_t(std::lround((i & 1 ? x1 : x0) * kMm)), int32_t(std::lround((i & 2 ? y1 : y0) * kMm)),
                             int32_t(std::lround((i & 4 ? z1 : z0) * kMm)), true);
    };
    MStlPoint* c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = p(i);
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
        modellingtest::AddQuad(mesh, c[q[0]], c[q[1]], c[q[2]], c[q[3]]);
}

// A 10 mm block with a slot 0.5 mm wide and 5 mm deep from the top, as three boxes that touch.
void AddSlottedBlock(MStlBase& mesh)
{
    AddBox(mesh, 0, 0, 0, 10, 10, 5);
    AddBox(mesh, 0, 0, 5, 4.75, 10, 10);
    AddBox(mesh, 5.25, 0, 5, 10, 10, 10);
}

// Whether the point (mm) lies inside the closed mesh: crossings of a ray up the z axis.
bool Contains(MStlBase& mesh, double x, double y, double z)
{
    const double px = x * kMm, py = y * kMm, pz = z * kMm;
    int crossings = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        double v[3][3];
        for (int i = 0; i < 3; ++i)
            v[i][0] = t->points[i]->x - px, v[i][1] = t->points[i]->y - py, v[i][2] = t->points[i]->z;
        double w[3];
        for (int i = 0; i < 3; ++i) {
            const double* a = v[i];
            const double* b = v[(i + 1) % 3];
            w[i] = a[0] * b[1] - a[1] * b[0];
        }
        if (!((w[0] > 0 && w[1] > 0 && w[2] > 0) || (w[0] < 0 && w[1] < 0 && w[2] < 0)))
            return;
        const double s = w[0] + w[1] + w[2];
        const double zHit = (w[1] * v[0][2] + w[2] * v[1][2] + w[0] * v[2][2]) / s;
        if (zHit > pz)
            ++crossings;
    });
    return crossings % 2 == 1;
}

void ExpectSoundEnvelope(MStlBase& wrap)
{
    ASSERT_GT(wrap.CountTriangles(), 0u);
    EXPECT_EQ(modellingtest::BadEdges(wrap), 0) << "closed, manifold and consistently oriented";
    EXPECT_GT(modellingtest::Volume(wrap), 0.0);
    MStlAnalyser& analyser = GetMeshAnalyser(&wrap);
    analyser.UpdateBadEdgeCounts();
    EXPECT_EQ(analyser.badEdges, 0);
    EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0) << "no crossing or degenerate triangles";
}

} // namespace

TEST(MeshWrap, BridgesGapsNarrowerThanTheGapFillOnly)
{
    const struct {
        double radius, thickness, cell;
        bool organic, slotClosed;
    } cases[] = {
        {0.525, 0.2, 0.25, false, true},  // gap fill 1 mm over a 0.5 mm slot
        {0.525, 0.2, 0.25, true, true},   // the organic shape closes it too
        {0.525, 0.525, 0.25, false, true},// thickness as large as the growth
        {0.15, 0.1, 0.125, false, false}, // gap fill 0.3 mm leaves the slot open
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " cell " << c.cell << " organic " << c.organic);
        MStlBase part, wrap;
        AddSlottedBlock(part);
        MeshWrap::Request r;
        r.cellSize = c.cell * kMm;
        r.radius = c.radius * kMm;
        r.thickness = c.thickness * kMm;
        r.organic = c.organic;
        ASSERT_EQ(MeshWrap::Wrap(part, r, wrap), MeshWrap::Result::Done);
        ExpectSoundEnvelope(wrap);
        EXPECT_EQ(Contains(wrap, 5.013, 5.021, 8.0), c.slotClosed) << "the slot's middle";
        EXPECT_TRUE(Contains(wrap, 2.013, 5.021, 2.0)) << "the block";
        EXPECT_FALSE(Contains(wrap, 2.013, 5.021, 10.0 + c.thickness + 0.3)) << "above the block";
        // The envelope stands about the thickness off the block's faces.
        const double side = 10.0 + 2 * c.thickness;
        const double volume = modellingtest::Volume(wrap) / (kMm * kMm * kMm);
        EXPECT_LT(volume, side * side * side * 1.01);
        EXPECT_GT(volume, (c.slotClosed ? 0.95 : 0.9) * (side * side * side - (c.slotClosed ? 0 : 25)));
    }
}

TEST(MeshWrap, FillsCavitiesAndTakesOpenOrCrossingInput)
{
    MStlBase part, wrap;
    AddBox(part, 0, 0, 0, 6, 6, 6);
    AddBox(part, 2, 2, 2, 4, 4, 4); // a second box inside, as a cavity would be
    AddBox(part, 5, 5, 5, 8, 8, 8); // crossing the first
    part.AddTriangle(part.AddPoint(int32_t(20 * kMm), 0, 0, true), part.AddPoint(int32_t(22 * kMm), 0, 0, true),
                     part.AddPoint(int32_t(20 * kMm), int32_t(2 * kMm), 0, true)); // a lone triangle
    MeshWrap::Request r;
    r.cellSize = 0.3 * kMm;
    r.radius = r.thickness = 0.4 * kMm;
    ASSERT_EQ(MeshWrap::Wrap(part, r, wrap), MeshWrap::Result::Done);
    ExpectSoundEnvelope(wrap);
    EXPECT_TRUE(Contains(wrap, 3.01, 3.02, 3.03));
    EXPECT_TRUE(Contains(wrap, 21.01, 0.52, 0.1)) << "the lone triangle gets a skin of its own";
}

// A hollow that the outside reaches only through a hole in its lid stays hollow: the outside
// has to pass from the empty middle of the grid through the blocks round the hole into the
// empty middle of the hollow. Without the hole the hollow is filled.
TEST(MeshWrap, ReachesAHollowThroughItsHoleOnly)
{
    for (bool hole : {true, false}) {
        SCOPED_TRACE(hole ? "a 2 mm hole in the lid" : "a closed lid");
        MStlBase part, wrap;
        AddBox(part, 0, 0, 0, 10, 10, 1);
        AddBox(part, 0, 0, 1, 1, 10, 9);
        AddBox(part, 9, 0, 1, 10, 10, 9);
        AddBox(part, 1, 0, 1, 9, 1, 9);
        AddBox(part, 1, 9, 1, 9, 10, 9);
        AddBox(part, 0, 0, 9, 4, 10, 10);
        AddBox(part, 6, 0, 9, 10, 10, 10);
        AddBox(part, 4, 0, 9, 6, 4, 10);
        AddBox(part, 4, 6, 9, 6, 10, 10);
        if (!hole)
            AddBox(part, 4, 4, 9, 6, 6, 10);
        MeshWrap::Request r;
        r.cellSize = 0.2 * kMm;
        r.radius = 0.3 * kMm;
        r.thickness = 0.2 * kMm;
        ASSERT_EQ(MeshWrap::Wrap(part, r, wrap), MeshWrap::Result::Done);
        ExpectSoundEnvelope(wrap);
        EXPECT_EQ(Contains(wrap, 3.01, 3.02, 5.03), !hole) << "the hollow";
        EXPECT_TRUE(Contains(wrap, 0.51, 5.02, 5.03)) << "a wall";
    }
}

TEST(MeshWrap, RefusesWhatItCannotBuild)
{
    MStlBase part, empty, wrap;
    AddBox(part, 0, 0, 0, 1, 1, 1);
    MeshWrap::Request good;
    good.cellSize = 0.25 * kMm;
    good.radius = 0.5 * kMm;
    good.thickness = 0.1 * kMm;
    MeshWrap::Request tiny = good, thick = good, small = good;
    tiny.cellSize = MeshWrap::kLeastCell / 2;
    thick.thickness = good.radius * 2;
    small.memoryLimit = 1000;
    EXPECT_EQ(MeshWrap::Wrap(empty, good, wrap), MeshWrap::Result::EmptyInput);
    EXPECT_EQ(MeshWrap::Wrap(part, tiny, wrap), MeshWrap::Result::BadRequest);
    EXPECT_EQ(MeshWrap::Wrap(part, thick, wrap), MeshWrap::Result::BadRequest);
    EXPECT_EQ(MeshWrap::Wrap(part, small, wrap), MeshWrap::Result::TooLarge);
    EXPECT_EQ(wrap.CountTriangles(), 0u);
    EXPECT_GT(MeshWrap::EstimateMemory(part, good), 0u);
    int calls = 0;
    EXPECT_EQ(MeshWrap::Wrap(part, good, wrap, [&](double) { return ++calls < 2; }), MeshWrap::Result::Cancelled);
    EXPECT_EQ(wrap.CountTriangles(), 0u) << "a cancelled wrap leaves its target alone";
    ASSERT_EQ(MeshWrap::Wrap(part, good, part), MeshWrap::Result::Done) << "in place";
    EXPECT_EQ(modellingtest::BadEdges(part), 0);
    EXPECT_GT(part.CountTriangles(), 12u);
}

// The envelope's mesh is built in bulk: whatever the target keeps, it must end as adding the
// triangles one by one would leave it. Every normal is the one its corners give, bit for bit;
// each point's fan holds exactly the triangles on it, in their order (or, without fans, only
// their count); and someone hearing each triangle join finds its normal already there.
TEST(MeshWrap, TheEnvelopesMeshIsWhatAddingOneByOneLeaves)
{
    struct Hearer : MStlCallback {
        int heard = 0, withoutNormal = 0;
        void Notify(int event, void* data) override
        {
            if (event != STL_EVENT_TRIANGLE_ADDED)
                return;
            const MStlTriangle* t = static_cast<MStlEventTriangle*>(data)->triangle;
            ++heard;
            float expected[3];
            const int32_t a[3] = {t->points[0]->x, t->points[0]->y, t->points[0]->z};
            const int32_t b[3] = {t->points[1]->x, t->points[1]->y, t->points[1]->z};
            const int32_t c[3] = {t->points[2]->x, t->points[2]->y, t->points[2]->z};
            CalculateStlNormal(a, b, c, expected);
            withoutNormal += std::memcmp(expected, t->normal, sizeof expected) != 0;
        }
    };
    const struct {
        const char* name;
        bool fans, listener;
    } cases[] = {{"fans kept", true, false}, {"without fans", false, false}, {"heard as it is built", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase part, wrap;
        AddSlottedBlock(part);
        AddBox(wrap, 50, 50, 50, 51, 51, 51); // replaced by the envelope
        wrap.SetKeepFans(c.fans);
        Hearer hearer;
        if (c.listener) {
            hearer.Attach(&wrap);
            hearer.Subscribe(STL_EVENT_TRIANGLE_ADDED);
        }
        MeshWrap::Request r;
        r.cellSize = 0.25 * kMm;
        r.radius = 0.525 * kMm;
        r.thickness = 0.2 * kMm;
        ASSERT_EQ(MeshWrap::Wrap(part, r, wrap), MeshWrap::Result::Done);
        // The analyser walks fans: without them only the edges are counted.
        if (c.fans)
            ExpectSoundEnvelope(wrap);
        else
            EXPECT_EQ(modellingtest::BadEdges(wrap), 0);
        EXPECT_EQ(wrap.GetKeepFans(), c.fans);
        std::map<const MStlTriangle*, size_t> order;
        std::map<const MStlPoint*, std::vector<size_t>> users;
        int wrongNormals = 0;
        wrap.ForEachTriangle([&](MStlTriangle* t) {
            const size_t n = order.size();
            order[t] = n;
            for (const MStlPoint* p : t->points)
                users[p].push_back(n);
            float kept[3];
            std::memcpy(kept, t->normal, sizeof kept);
            t->CalculateNormal();
            wrongNormals += std::memcmp(kept, t->normal, sizeof kept) != 0;
        });
        EXPECT_EQ(wrongNormals, 0);
        ASSERT_EQ(users.size(), wrap.CountPoints()) << "every point carries triangles";
        int wrongFans = 0;
        for (const auto& [p, used] : users) {
            std::vector<size_t> fan;
            for (uint32_t i = 0; p->fan && i < p->fanCount; ++i)
                fan.push_back(order.count(p->fan[i]) ? order[p->fan[i]] : size_t(-1));
            const bool right = c.fans ? fan == used : !p->fan && p->fanCount == used.size();
            wrongFans += !right;
        }
        EXPECT_EQ(wrongFans, 0);
        if (c.listener) {
            EXPECT_EQ(size_t(hearer.heard), order.size());
            EXPECT_EQ(hearer.withoutNormal, 0);
        }
    }
}
