// The label step on a 20 mm cube seen from the top: a square outline raised out of it, cut
// into it or added as a part of its own (each a closed solid with the expected volume and
// reach), one undo step of kind 126 that undo takes back, a label beside the part refused
// rather than joined to it as a loose shell, a label reaching beyond its face (the marked
// triangles, or the surface) told point by point, and a label on a cylinder's curved side
// laid on its surface.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "ModificationTestSupport.h"
#include "document/LabelData.h"
#include "tools/modification/ToolSupport.h"
#include "tools/modification/marking/Label.h"

namespace {

using CorvanCore::Part;

constexpr double kMm3 = 1e12; // internal units cubed per mm³

class LabelStep : public modtest::DialogTest {
protected:
    LabelStep()
    {
        // A square of 100 outline units (10 mm at 0.1 mm a pixel) in DXF mode.
        label.mode = 1;
        auto* ring = label.dxfOutline.AddContour();
        for (const auto& [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}})
            ring->AddPoint(nullptr, double(x), double(y));
        // The top view: 1000 units a pixel, y up on the model and down on the screen.
        const double m[16] = {0.001, 0, 0, 0, 0, -0.001, 0, 600, 0, 0, 0.001, 0, 0, 0, 0, 1};
        placement.view.SetMatrix(m);
        placement.scale = 1;
        placement.originX = 50;  // x from 5 to 15 mm
        placement.originY = 450; // y from 5 to 15 mm
    }
    bool Run(int direction, bool separate, int* failure = nullptr, Part* part = nullptr)
    {
        label.depth = 10000; // 1 mm
        label.direction = direction;
        label.isSeparateStl = separate;
        auto operation = std::make_unique<OperationLabel>(label, placement, std::vector<Part*>{part ? part : cube});
        operation->ReportFailureTo(failure);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        return ExecuteOperation(owned);
    }
    // A closed cylinder of radius r lying along x from x0 to x0 + length, its axis at (y, z) =
    // (r, r), outward, n sides.
    Part* AddLyingCylinder(int32_t x0, int32_t length, int32_t r, int n)
    {
        auto* mesh = new MStlBase();
        auto at = [&](int32_t x, int i) {
            const double a = 2 * M_PI * i / n;
            return std::array<int32_t, 3>{x, int32_t(std::lround(r + r * std::cos(a))),
                                          int32_t(std::lround(r + r * std::sin(a)))};
        };
        const std::array<int32_t, 3> c0{x0, r, r}, c1{x0 + length, r, r};
        for (int i = 0; i < n; ++i) {
            const auto a0 = at(x0, i), b0 = at(x0, i + 1), a1 = at(x0 + length, i), b1 = at(x0 + length, i + 1);
            mesh->AddTriangle(a0.data(), b0.data(), a1.data());
            mesh->AddTriangle(b0.data(), b1.data(), a1.data());
            mesh->AddTriangle(c0.data(), b0.data(), a0.data());
            mesh->AddTriangle(c1.data(), a1.data(), b1.data());
        }
        auto* part = new Part(mesh);
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
        return part;
    }
    static double Volume(MStlBase& mesh) { return modtest::SignedVolume(mesh, [](const MStlPoint*) { return true; }); }

    MLabelData label;
    LabelPlacement placement;
    Part* cube = modtest::AddCube(db, 0, 200000);
    int failure = 0;
};

TEST_F(LabelStep, EmbossEngraveOrSeparatePartEachAClosedSolidOfTheDepth)
{
    const struct {
        const char* name;
        int direction;
        bool separate;
        double cubeVolume, cubeTop; // mm³, internal units
        double labelVolume, labelBottom, labelTop;
    } cases[] = {
        {"raised out of the top", OperationLabel::kEmboss, false, 8000 + 100, 210000, 0, 0, 0},
        {"cut into the top", OperationLabel::kEngrave, false, 8000 - 100, 200000, 0, 0, 0},
        {"standing on the top as a part", OperationLabel::kEmboss, true, 8000, 200000, 100, 200000, 210000},
        {"filling the cut as a part", OperationLabel::kEngrave, true, 8000, 200000, 100, 190000, 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(c.direction, c.separate, &failure)) << failure;
        ASSERT_EQ(operations.GetUndoList().size(), 1u);
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), 126);
        MStlBase& mesh = *cube->GetStl();
        EXPECT_TRUE(modtest::ClosedAndOriented(mesh));
        EXPECT_NEAR(Volume(mesh) / kMm3, c.cubeVolume, 1e-6);
        EXPECT_EQ(mesh.GetBoundingBoxMaxZ(), c.cubeTop);
        const std::vector<Part*> parts = ModificationTools::SelectedParts();
        ASSERT_EQ(parts.size(), c.separate ? 2u : 1u);
        if (c.separate) {
            MStlBase& made = *parts.back()->GetStl();
            EXPECT_TRUE(modtest::ClosedAndOriented(made));
            EXPECT_NEAR(Volume(made) / kMm3, c.labelVolume, 1e-6);
            EXPECT_EQ(made.GetBoundingBoxMinZ(), c.labelBottom);
            EXPECT_EQ(made.GetBoundingBoxMaxZ(), c.labelTop);
            EXPECT_EQ(made.GetBoundingBoxMinX(), 50000);
            EXPECT_EQ(made.GetBoundingBoxMaxY(), 150000);
        }
        ASSERT_TRUE(operations.Undo());
        operations.ClearUndoHistory();
        EXPECT_NEAR(Volume(*cube->GetStl()) / kMm3, 8000, 1e-6);
        EXPECT_EQ(ModificationTools::SelectedParts().size(), 1u);
    }
}

TEST_F(LabelStep, ALabelBesideThePartIsRefusedAndChangesNothing)
{
    placement.originX = 1000; // 100 mm to the right
    EXPECT_FALSE(Run(OperationLabel::kEmboss, false, &failure));
    EXPECT_EQ(failure, OperationLabel::kBesideParts);
    EXPECT_NEAR(Volume(*cube->GetStl()) / kMm3, 8000, 1e-6);
    EXPECT_TRUE(operations.GetUndoList().empty());
}

TEST_F(LabelStep, ALabelWiderThanItsFaceIsToldPointByPoint)
{
    // The 10 mm square's corners over the cube's 20 mm top (x 0 to 20 mm). Its face is the
    // marked triangles when some are, the cube's surface otherwise.
    const auto top = [](MStlTriangle* t) {
        return t->points[0]->z == 200000 && t->points[1]->z == 200000 && t->points[2]->z == 200000;
    };
    const auto side = [](MStlTriangle* t) { return t->points[0]->x == 0 && t->points[1]->x == 0 && t->points[2]->x == 0; };
    const struct {
        const char* name;
        double originX; // pixels: the square's left at originX / 10 mm
        std::function<bool(MStlTriangle*)> marked;
        size_t beside;
    } cases[] = {
        {"on the top", 50, nullptr, 0},
        {"half over the top's edge", 150, nullptr, 2},
        {"beside the cube", 1000, nullptr, 4},
        {"on the marked top", 50, top, 0},
        {"over the top while only a side is marked", 50, side, 4},
        {"half over the marked top's edge", 150, top, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cube->GetMarking()->UnmarkAll();
        if (c.marked)
            cube->GetStl()->ForEachTriangle([&](MStlTriangle* t) { c.marked(t) ? cube->GetMarking()->Mark(t) : void(); });
        placement.originX = c.originX;
        EXPECT_EQ(LabelPointsBesideFace(label.ActiveOutline(), placement, {cube}), c.beside);
    }
}

TEST_F(LabelStep, AColouredLabelKeepsItsColourOnThePart)
{
    label.isColor = true;
    label.color = 0x00FF0000; // blue, red in the low byte
    ASSERT_TRUE(Run(OperationLabel::kEmboss, false, &failure)) << failure;
    size_t coloured = 0, plain = 0;
    cube->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
        if (*t->GetColor() != 0x00FF0000u)
            return void(++plain);
        ++coloured;
        for (const MStlPoint* p : t->points)
            EXPECT_GE(p->z, 200000) << "only the raised label is coloured";
    });
    EXPECT_GT(coloured, 0u);
    EXPECT_GT(plain, 0u);
}

TEST_F(LabelStep, ALabelOnACylindersCurvedSideLiesOnItsSurface)
{
    // Radius 10 mm along x from 100 mm, seen from the top; the 10 mm square across its axis
    // from x 105 mm, where the surface falls 1.34 mm towards the square's sides.
    constexpr int32_t r = 100000;
    constexpr double depth = 10000, tolerance = 500;
    Part* cylinder = AddLyingCylinder(1000000, 400000, r, 96);
    placement.originX = 1050;
    const double before = Volume(*cylinder->GetStl());
    const struct {
        const char* name;
        int direction;
        double addedVolume; // mm³
        double nearest, farthest; // from the axis, internal units, beside the tolerance
    } cases[] = {
        {"raised", OperationLabel::kEmboss, 100, r * std::cos(M_PI / 96), r + depth},
        {"cut", OperationLabel::kEngrave, -100, r - depth, r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(c.direction, false, &failure, cylinder)) << failure;
        MStlBase& mesh = *cylinder->GetStl();
        EXPECT_TRUE(modtest::ClosedAndOriented(mesh));
        EXPECT_NEAR((Volume(mesh) - before) / kMm3, c.addedVolume, 1.0);
        // Every point under the square, old or new, lies between the surface and the depth
        // off it; the label reaches the depth over the axis.
        double nearest = INFINITY, farthest = 0;
        for (const MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            if (p->x < 1050000 || p->x > 1150000 || p->z < r)
                continue;
            const double off = std::hypot(double(p->y - r), double(p->z - r));
            nearest = std::min(nearest, off);
            farthest = std::max(farthest, off);
        }
        EXPECT_GT(nearest, c.nearest - tolerance);
        EXPECT_LT(farthest, c.farthest + tolerance);
        EXPECT_GT(c.direction == OperationLabel::kEmboss ? farthest : r - nearest, depth - tolerance);
        ASSERT_TRUE(operations.Undo());
        operations.ClearUndoHistory();
    }
}

} // namespace
