/*
 * Checks how a rectangle drawn in the window becomes a label on a mesh, and how a label is found
 * again under a point. PrepareLabel only judges the rectangle and gathers what is needed, while
 * CreateLabel changes the mesh from that result. Tests therefore prepare first and create only
 * when they need a label in place. Coordinates are written in mesh units, and FlatPart turns them
 * into window units, where y points down.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "machines/buildprep/labels/LabelOutline.h"
#include "machines/buildprep/labels/LabelPlacer.h"
#include "model/projectmodel/assembly/Label.h"

namespace {

using LabelPlanning::LabelPlacement;
using LabelPlanning::Point2;
using LabelPlanning::Polyline;
using MP = MMPoint3d<int32_t>;
using Outcome = LabelPlacement::Outcome;

// A flat part in z = 0 seen from above: window x = mesh x, window y = -mesh y (y down).
struct FlatPart {
    MStlBase mesh;
    // Kept in the order of the faces given, so a hit index in a test table names the face with
    // that index.
    std::vector<MStlTriangle*> triangles;
    MMTransformMatrix toWindow;

    explicit FlatPart(const std::vector<std::vector<MP>>& faces)
    {
        for (const auto& f : faces) {
            const int32_t a[3] = {f[0].x, f[0].y, 0}, b[3] = {f[1].x, f[1].y, 0}, c[3] = {f[2].x, f[2].y, 0};
            triangles.push_back(mesh.AddTriangle(a, b, c));
        }
        toWindow.SetScale(1, -1, 1);
    }

    // The rectangle over mesh x0..x1, y0..y1, in window corners.
    static LabelPlanning::WindowRectangle Over(double x0, double y0, double x1, double y1)
    {
        // Runs from top-left clockwise as seen in the window. The larger mesh y is the upper side:
        // Over(12, 2, 16, 6) gives (12, -6), (16, -6), (16, -2), (12, -2).
        return {{Point2(x0, -y1), Point2(x1, -y1), Point2(x1, -y0), Point2(x0, -y0)}};
    }

    // Only prepares, so the mesh gets no label from it. The 2.0 is the view's scale, and a label
    // given as ignore is left out of the overlap test.
    LabelPlacement Prepare(size_t hit, double x0, double y0, double x1, double y1, const HvnAM::Label* ignore = nullptr)
    {
        return LabelPlanning::PrepareLabel(mesh, triangles[hit], Over(x0, y0, x1, y1), toWindow, 2.0, ignore);
    }
};

// Index 0 is the half below the diagonal y = x, index 1 the half above it.
const std::vector<std::vector<MP>> kTwoHalves = {{MP(0, 0, 0), MP(20, 0, 0), MP(20, 20, 0)},
                                                 {MP(0, 0, 0), MP(20, 20, 0), MP(0, 20, 0)}};
// The four quarters about the centre, the top one missing: a hole in the surface.
const std::vector<std::vector<MP>> kQuartersWithHole = {{MP(0, 0, 0), MP(20, 0, 0), MP(10, 10, 0)},
                                                        {MP(20, 0, 0), MP(20, 20, 0), MP(10, 10, 0)},
                                                        {MP(0, 20, 0), MP(0, 0, 0), MP(10, 10, 0)}};

} // namespace

TEST(LabelPlacer, PlacedLabelsTraceToTheDrawnRectangle)
{
    struct Row {
        const char* name;
        size_t hit;
        double x0, y0, x1, y1;
        size_t covered;
        Polyline outline;
    } rows[] = {
        {"inside one triangle", 0, 12, 2, 16, 6, 1, {MP(12, 6, 0), MP(16, 6, 0), MP(16, 2, 0), MP(12, 2, 0)}},
        {"across the diagonal", 1, 2, 4, 10, 12, 2,
         {MP(2, 12, 0), MP(10, 12, 0), MP(10, 10, 0), MP(10, 4, 0), MP(4, 4, 0), MP(2, 4, 0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlatPart part(kTwoHalves);
        const LabelPlacement placement = part.Prepare(row.hit, row.x0, row.y0, row.x1, row.y1);
        ASSERT_EQ(placement.outcome, Outcome::Ready);
        EXPECT_EQ(placement.triangles.size(), row.covered);
        // The texture's size follows the view's scale: 2 units a pixel.
        EXPECT_EQ(placement.width, 2 * (row.x1 - row.x0));
        // The first row is 4 units high and gives 8; the second is 8 high and gives 16.
        EXPECT_EQ(placement.height, 2 * (row.y1 - row.y0));
        HvnAM::Label* label = LabelPlanning::CreateLabel(part.mesh, placement);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->GetTexture(), nullptr);
        EXPECT_FALSE(label->GetTexture()->m_visible);
        EXPECT_TRUE(LabelPlanning::IsLabelTexture(label->GetTexture()));
        ASSERT_EQ(LabelPlanning::GetMeshLabels(&part.mesh)->labels.size(), 1u);
        Polyline outline;
        // Closes the loop: the outline is traced from the texture that CreateLabel made, and must
        // return to the mesh coordinates that were drawn. The second rectangle also gains points
        // where its border crosses the diagonal, at (10, 10) and (4, 4).
        ASSERT_TRUE(LabelPlanning::TraceLabelOutline(*label->GetTexture(), outline));
        EXPECT_EQ(outline, row.outline);
    }
}

TEST(LabelPlacer, NothingIsPlacedOffTheSurface)
{
    // The first two rows do have a corner in the hit triangle, so they fail for the hole and the
    // border alone. In the last row the rectangle lies wholly in the lower half while the upper
    // one was hit.
    struct Row {
        const char* name;
        const std::vector<std::vector<MP>>* faces;
        size_t hit;
        double x0, y0, x1, y1;
    } rows[] = {
        {"over a hole", &kQuartersWithHole, 0, 3, 5, 14, 17},
        {"past the border", &kTwoHalves, 0, 12, 2, 25, 6},
        {"no corner in the hit triangle", &kTwoHalves, 1, 12, 2, 18, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlatPart part(*row.faces);
        EXPECT_EQ(part.Prepare(row.hit, row.x0, row.y0, row.x1, row.y1).outcome, Outcome::Nothing);
        // A refused rectangle leaves no trace, not even an empty label list on the mesh.
        EXPECT_EQ(LabelPlanning::GetMeshLabels(&part.mesh), nullptr);
    }
}

TEST(LabelPlacer, LabelsDoNotOverlapExceptTheOneMovedAnew)
{
    FlatPart part(kTwoHalves);
    HvnAM::Label* first = LabelPlanning::CreateLabel(part.mesh, part.Prepare(0, 12, 2, 18, 6));
    ASSERT_NE(first, nullptr);
    // The existing label covers 12..18 by 2..6. Sharing the side y = 6 does not count as overlap.
    // Rows are only prepared and never created, so they do not affect one another.
    struct Row {
        const char* name;
        double x0, y0, x1, y1;
        const HvnAM::Label* ignore;
        Outcome outcome;
    } rows[] = {
        {"over the other label", 14, 3, 19, 5, nullptr, Outcome::Overlap},
        {"the same triangle beside it", 13, 7, 17, 10, nullptr, Outcome::Ready},
        {"touching its side", 12, 6, 18, 9, nullptr, Outcome::Ready},
        {"the moved label over its own area", 13, 3, 17, 5, first, Outcome::Ready},
    };
    for (const Row& row : rows)
        EXPECT_EQ(part.Prepare(0, row.x0, row.y0, row.x1, row.y1, row.ignore).outcome, row.outcome) << row.name;
}

TEST(LabelPlacer, TheLabelUnderAPointLeavesOutTheLeftAndBottomSides)
{
    FlatPart part({{MP(0, 0, 0), MP(20, 0, 0), MP(0, 20, 0)}});
    HvnAM::Label* label = LabelPlanning::CreateLabel(part.mesh, part.Prepare(0, 0, 0, 10, 10));
    ASSERT_NE(label, nullptr);
    const HvnAM::Labels& labels = *LabelPlanning::GetMeshLabels(&part.mesh);
    // The label covers 0..10 both ways. Its right and top sides belong to it and its left and
    // bottom sides do not, so a point on a side shared by two neighbours falls to one of them. The
    // point (11, 5) is still on the triangle but outside the label.
    struct Row {
        double x, y; // mesh
        bool inside;
    } rows[] = {
        {5, 5, true}, {0, 5, false}, {10, 5, true}, {5, 0, false}, {5, 10, true}, {11, 5, false}, {5, 11, false},
    };
    for (const Row& r : rows) {
        const HvnAM::Label* found =
            LabelPlanning::FindLabelAtScreenPoint(Point2(r.x, -r.y), labels, *part.triangles[0], part.toWindow);
        EXPECT_EQ(found == label, r.inside) << r.x << "," << r.y;
    }
    EXPECT_EQ(LabelPlanning::FindLabelAtScreenPoint(Point2(5, -5), HvnAM::Labels(nullptr), *part.triangles[0],
                                                    part.toWindow),
              nullptr);
}
