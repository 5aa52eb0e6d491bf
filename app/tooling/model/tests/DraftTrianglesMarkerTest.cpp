#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "tooling/model/draft/DraftTrianglesMarker.h"

namespace {

// A vertical fence along a polyline in the xy plane, one panel of two triangles per
// segment, neighbouring panels sharing their upright edge; `flipped` panels run the other
// way round (same edges, the same running direction as their neighbours).
struct Fence {
    MStlBase mesh;
    std::vector<std::vector<MStlTriangle*>> panels;

    void AddPanel(const int32_t p[2], const int32_t q[2], bool flipped = false)
    {
        const int32_t h = 10000;
        const int32_t a[3] = {p[0], p[1], 0}, b[3] = {q[0], q[1], 0}, c[3] = {q[0], q[1], h}, d[3] = {p[0], p[1], h};
        if (flipped)
            panels.push_back({mesh.AddTriangle(a, c, b), mesh.AddTriangle(a, d, c)});
        else
            panels.push_back({mesh.AddTriangle(a, b, c), mesh.AddTriangle(a, c, d)});
    }

    // Panels of length 10000 from the origin along +x, each turning by the next angle
    // (degrees, to the left) from the one before.
    explicit Fence(const std::vector<double>& turns = {})
    {
        int32_t p[2] = {0, 0}, q[2] = {10000, 0};
        AddPanel(p, q);
        double heading = 0;
        for (double turn : turns) {
            heading += turn * std::numbers::pi / 180.0;
            p[0] = q[0];
            p[1] = q[1];
            q[0] = p[0] + int32_t(std::lround(10000 * std::cos(heading)));
            q[1] = p[1] + int32_t(std::lround(10000 * std::sin(heading)));
            AddPanel(p, q);
        }
    }

    bool IsMarked(const MStlTriangle* t) { return mesh.GetMarking().IsMarked(t); }
    // Marked triangles per panel, 0, 1 or 2 each.
    std::vector<int> MarkedPerPanel()
    {
        std::vector<int> out;
        for (const auto& panel : panels)
            out.push_back(int(IsMarked(panel[0])) + int(IsMarked(panel[1])));
        return out;
    }
    // Marks the first preMarked[i] triangles of panel i and gives the kind7 panels kind 7.
    void Prepare(const std::vector<int>& preMarked, const std::vector<size_t>& kind7)
    {
        for (size_t i = 0; i < preMarked.size(); ++i)
            for (int k = 0; k < preMarked[i]; ++k)
                mesh.GetMarking().Mark(panels[i][size_t(k)]);
        for (size_t i : kind7)
            for (MStlTriangle* t : panels[i])
                t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_ATTR_BITS) | 7);
    }
};

// The configuration the draft page gives its marker: range -1 ... 1 degrees, limit 30,
// a plane distance of 1000 units and normals within 10 degrees.
void ConfigureLikeDraftPage(MDraftTrianglesMarker& marker, MStlBase& mesh)
{
    marker.SetAngleRange(-1, 1, 30);
    marker.SetMinNormalDot(std::cos(10.0 * std::numbers::pi / 180.0));
    marker.SetMaxDistance(1000);
    marker.SetMesh(&mesh);
}

} // namespace

TEST(DraftTrianglesMarker, CandidatesLieWithinTheRangeBoundsIncluded)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0};
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    ASSERT_FLOAT_EQ(t->normal[2], 1.0f);

    MDraftTrianglesMarker marker;
    // At first only faces pointing straight up are candidates.
    EXPECT_TRUE(marker.IsCandidate(t));
    t->normal[2] = std::nextafter(1.0f, 0.0f);
    EXPECT_FALSE(marker.IsCandidate(t));

    marker.SetAngleRange(-1, 1, 30);
    EXPECT_NEAR(marker.GetNormalLimit(), 0.15425, 1e-5);
    EXPECT_NEAR(marker.GetSinHigh(), std::sin(std::numbers::pi / 180.0), 1e-7);
    EXPECT_EQ(marker.GetSinLow(), -marker.GetSinHigh());
    struct Case {
        float nz;
        uint8_t kind;
        bool candidate;
    };
    const float low = marker.GetSinLow(), high = marker.GetSinHigh();
    for (const Case c :
         {Case{0.0f, 0, true}, Case{low, 0, true}, Case{high, 0, true}, Case{std::nextafter(low, -1.0f), 0, false},
          Case{std::nextafter(high, 1.0f), 0, false}, Case{1.0f, 0, false}, Case{0.0f, 1, true}, Case{0.0f, 6, true},
          Case{0.0f, 7, false}, Case{0.0f, 8, false}, Case{0.0f, 9, false}, Case{0.0f, 10, true}}) {
        SCOPED_TRACE(testing::Message() << "nz " << c.nz << " kind " << int(c.kind));
        t->normal[2] = c.nz;
        t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_ATTR_BITS) | c.kind);
        EXPECT_EQ(marker.IsCandidate(t), c.candidate);
    }
}

TEST(DraftTrianglesMarker, FloodsMarkAndUnmarkTheConnectedCandidates)
{
    // Turns of 60 and then 85 degrees: the smooth flood crosses normals about 81.1 degrees
    // apart at most, the plain flood any.
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<double> turns;
        std::vector<int> preMarked; // panels marked before the click
        std::vector<size_t> kind7; // panels of an excluded kind
        size_t seedPanel;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"flood crosses every turn", 3, {60, 85}, {0, 0, 0}, {}, 0, {2, 2, 2}},
        {"smooth flood stops past 81 degrees", 2, {60, 85}, {0, 0, 0}, {}, 0, {2, 2, 0}},
        {"smooth flood crosses 80 degrees", 2, {80}, {0, 0}, {}, 0, {2, 2}},
        {"smooth flood stops at 82 degrees", 2, {82}, {0, 0}, {}, 0, {2, 0}},
        {"flood unmarks the marked region", 3, {30, 30}, {2, 2, 2}, {}, 1, {0, 0, 0}},
        {"flood spreads only through the seed's state", 3, {10, 10, 10}, {0, 2, 0, 0}, {}, 0, {2, 2, 0, 0}},
        {"a marked seed unmarks only marked neighbours", 3, {10, 10}, {2, 0, 2}, {}, 0, {0, 0, 2}},
        {"non-candidates stop the flood", 3, {10, 10}, {0, 0, 0}, {1}, 0, {2, 0, 0}},
        {"a non-candidate seed changes nothing", 3, {10}, {0, 0}, {0}, 0, {0, 0}},
        {"single toggles the clicked triangle", 0, {10}, {0, 0}, {}, 0, {1, 0}},
        {"single leaves a non-candidate", 0, {10}, {0, 0}, {0}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fence fence(c.turns);
        fence.Prepare(c.preMarked, c.kind7);
        MDraftTrianglesMarker marker;
        ConfigureLikeDraftPage(marker, fence.mesh);
        EXPECT_TRUE(marker.Mark(c.mode, fence.panels[c.seedPanel][0]));
        EXPECT_EQ(fence.MarkedPerPanel(), c.expected);
    }
}

TEST(DraftTrianglesMarker, FloodsCrossOnlyManifoldEdges)
{
    struct Case {
        const char* name;
        bool fin; // a third panel on the shared upright edge
        bool flipSecond; // the second panel runs the shared edge the same way as the first
    };
    for (const Case c :
         {Case{"three triangles on an edge", true, false}, Case{"same running direction", false, true}}) {
        SCOPED_TRACE(c.name);
        Fence fence;
        const int32_t p[2] = {10000, 0}, q[2] = {20000, 0}, r[2] = {10000, 10000};
        fence.AddPanel(p, q, c.flipSecond);
        if (c.fin)
            fence.AddPanel(p, r);
        for (int32_t mode : {2, 3}) {
            SCOPED_TRACE(mode);
            MDraftTrianglesMarker marker;
            ConfigureLikeDraftPage(marker, fence.mesh);
            marker.Mark(mode, fence.panels[0][0]);
            const std::vector<int> marked = fence.MarkedPerPanel();
            EXPECT_EQ(marked[0], 2);
            for (size_t i = 1; i < marked.size(); ++i)
                EXPECT_EQ(marked[i], 0);
            fence.mesh.GetMarking().UnmarkAll();
        }
    }
}

TEST(DraftTrianglesMarker, PlaneModeTogglesTheFlatCandidateRegion)
{
    struct Case {
        const char* name;
        std::vector<int> preMarked;
        std::vector<size_t> kind7;
        std::vector<int> expected;
    };
    // Two panels in line, then a right-angle turn and one more panel.
    const std::vector<Case> cases = {
        {"the flat panels", {0, 0, 0, 0}, {}, {2, 2, 0, 0}},
        {"a marked seed unmarks them", {2, 2, 2, 2}, {}, {0, 0, 2, 2}},
        {"only candidates", {0, 0, 0, 0}, {1}, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fence fence({0, 90, 0});
        fence.Prepare(c.preMarked, c.kind7);
        MDraftTrianglesMarker marker;
        ConfigureLikeDraftPage(marker, fence.mesh);
        EXPECT_TRUE(marker.Mark(1, fence.panels[0][0]));
        EXPECT_EQ(fence.MarkedPerPanel(), c.expected);
        // The growth leaves no walk state in the mesh.
        for (const auto& panel : fence.panels)
            for (const MStlTriangle* t : panel)
                EXPECT_EQ(t->attributes[3], 0);
    }
}

TEST(DraftTrianglesMarker, AllModeTogglesCandidatesAndTwiceRestores)
{
    Fence fence({90});
    // A floor beside the fence: not a candidate for the draft range.
    const int32_t a[3] = {0, -5000, 0}, b[3] = {5000, -5000, 0}, c[3] = {0, -1000, 0};
    MStlTriangle* floor = fence.mesh.AddTriangle(a, b, c);
    IStlMarkTriangles& marking = fence.mesh.GetMarking();
    marking.Mark(fence.panels[1][1]);
    marking.Mark(floor);

    MDraftTrianglesMarker marker;
    ConfigureLikeDraftPage(marker, fence.mesh);
    EXPECT_TRUE(marker.Mark(4, nullptr));
    EXPECT_EQ(fence.MarkedPerPanel(), (std::vector<int>{2, 1}));
    EXPECT_FALSE(fence.IsMarked(fence.panels[1][1]));
    EXPECT_TRUE(fence.IsMarked(floor));
    EXPECT_TRUE(marker.Mark(4, nullptr));
    EXPECT_EQ(fence.MarkedPerPanel(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(fence.IsMarked(fence.panels[1][1]));
    EXPECT_TRUE(fence.IsMarked(floor));
}

TEST(DraftTrianglesMarker, RefusesWhatItCannotMark)
{
    Fence fence;
    MDraftTrianglesMarker marker;
    ConfigureLikeDraftPage(marker, fence.mesh);
    for (int32_t mode : {-1, 5, 100})
        EXPECT_FALSE(marker.Mark(mode, fence.panels[0][0])) << mode;
    for (int32_t mode : {0, 1, 2, 3})
        EXPECT_FALSE(marker.Mark(mode, nullptr)) << mode;
    EXPECT_EQ(fence.MarkedPerPanel(), (std::vector<int>{0}));
    MDraftTrianglesMarker unset;
    EXPECT_FALSE(unset.Mark(4, nullptr));
}
