// The perforation: the cone cutters and the step that cuts them out of a part.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "tools/advanced/perforator/PerforatorCut.h"
#include "tools/creation/tests/CreationTestSupport.h"

namespace {

constexpr double kMm = 10000, kMm3 = 1e12, kPi = 3.141592653589793;

Perforator::ConeParams Cone(Perforator::Point base, Perforator::Point axis, double outer, double inner, double length)
{
    Perforator::ConeParams cone;
    cone.basePoint = base;
    cone.axis = axis;
    cone.outerRadius = outer * kMm;
    cone.innerRadius = inner * kMm;
    cone.length = length * kMm;
    return cone;
}

double Frustum(double outer, double inner, double length)
{
    return kPi * length / 3 * (outer * outer + outer * inner + inner * inner);
}

TEST(PerforatorCut, TheCutterRunsFromTheBaseAlongTheAxisBeyondBothEnds)
{
    struct Case {
        Perforator::Point axis;
        int along;  // 0 x, 2 z
        double sign;
    } cases[] = {{{0, 0, 1}, 2, 1}, {{0, 0, -1}, 2, -1}, {{1, 0, 0}, 0, 1}, {{-2, 0, 0}, 0, -1}};
    const double margin = 0.5 * kMm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.along * c.sign);
        MStlBase cutter;
        ASSERT_TRUE(Perforator::BuildConeCutter(Cone({kMm, 2 * kMm, 3 * kMm}, c.axis, 3, 1, 10), margin, cutter));
        EXPECT_EQ(creationtest::OpenEdges(cutter), 0);
        const double lo = c.along == 0 ? cutter.GetBoundingBoxMinX() : cutter.GetBoundingBoxMinZ();
        const double hi = c.along == 0 ? cutter.GetBoundingBoxMaxX() : cutter.GetBoundingBoxMaxZ();
        const double base = c.along == 0 ? kMm : 3 * kMm;
        const double from = c.sign > 0 ? base - margin : base - 10 * kMm - margin;
        EXPECT_NEAR(lo, from, 2);
        EXPECT_NEAR(hi, from + 10 * kMm + 2 * margin, 2);
        // The wide end lies at the base.
        EXPECT_NEAR(creationtest::Volume(cutter) / kMm3, Frustum(3.1, 0.9, 11), 0.01 * Frustum(3.1, 0.9, 11));
    }
    MStlBase none;
    EXPECT_FALSE(Perforator::BuildConeCutter(Cone({0, 0, 0}, {0, 0, 0}, 3, 1, 10), margin, none));
    EXPECT_FALSE(Perforator::BuildConeCutter(Cone({0, 0, 0}, {0, 0, 1}, 0, 0, 10), margin, none));
    EXPECT_FALSE(Perforator::BuildConeCutter(Cone({0, 0, 0}, {0, 0, 1}, 3, 1, 0), margin, none));
}

TEST(PerforatorCut, TheStepRemovesTheConesVolumeAndOneUndoRestoresIt)
{
    CWinApp app{L"PerforatorCut"};
    CorvanCore::Application application;
    OperationManager operations;
    auto* mesh = new MStlBase;
    const double centre[3] = {10, 10, 10};
    ASSERT_TRUE(CreateBoxPrimitive(mesh, centre, MStlPrimitiveBoxOptions{}, 20, 20, 20));
    auto* part = new CorvanCore::Part(mesh);
    application.GetDatabase()->MoveItemToDataSet(application.GetDatabase()->GetActiveDataSet(), part, false);
    const double before = creationtest::Volume(*part->GetStl());

    auto operation = std::make_unique<Perforator::OperationPerforate>();
    operation->GetParameters().part = part;
    // Straight through from the top, and a blind one into a side.
    operation->GetParameters().cones = {Cone({10 * kMm, 10 * kMm, 20 * kMm}, {0, 0, -1}, 3, 2, 20),
                                        Cone({0, 4 * kMm, 4 * kMm}, {1, 0, 0}, 2, 1, 5)};
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    const size_t undos = operations.GetUndoList().size();
    ASSERT_TRUE(ExecuteOperation(owned));
    EXPECT_EQ(operations.GetUndoList().size(), undos + 1);
    EXPECT_EQ(creationtest::OpenEdges(*part->GetStl()), 0);
    // The blind cone's margin reaches 0.01 mm further in.
    const double removed = Frustum(3, 2, 20) + Frustum(2, 0.998, 5.01);
    EXPECT_NEAR((before - creationtest::Volume(*part->GetStl())) / kMm3, removed, 0.01 * removed);

    operations.Undo();
    EXPECT_NEAR(creationtest::Volume(*part->GetStl()), before, 1e-6 * before);

    auto empty = std::make_unique<Perforator::OperationPerforate>();
    empty->GetParameters().part = part;
    std::unique_ptr<CorvanCore::IOperation> nothing = std::move(empty);
    EXPECT_FALSE(ExecuteOperation(nothing)) << "no cone, no step";
}

} // namespace

namespace {

TEST(PerforatorCut, TheConeLengthIsTheWallItIsCastThrough)
{
    // A 20 mm cube with a 16 mm cavity: walls 2 mm thick.
    MStlBase outer, inner;
    const double centre[3] = {10, 10, 10};
    ASSERT_TRUE(CreateBoxPrimitive(&outer, centre, MStlPrimitiveBoxOptions{}, 20, 20, 20));
    ASSERT_TRUE(CreateBoxPrimitive(&inner, centre, MStlPrimitiveBoxOptions{}, 16, 16, 16));
    inner.InvertNormals();
    outer.AppendMesh(&inner, nullptr);
    struct Case {
        Perforator::Point base, axis;
        bool fromPart, found;
        double length;
    } cases[] = {
        {{10 * kMm, 10 * kMm, 20 * kMm}, {0, 0, -1}, true, true, 2 * kMm},
        {{0, 7 * kMm, 9 * kMm}, {3, 0, 0}, true, true, 2 * kMm},
        // Another part's mesh counts the first crossing whichever way it faces.
        {{10 * kMm, 10 * kMm, 30 * kMm}, {0, 0, -1}, false, true, 10 * kMm},
        // Pointing away, or grazing the start only.
        {{10 * kMm, 10 * kMm, 20 * kMm}, {0, 0, 1}, true, false, 0},
        {{10 * kMm, 10 * kMm, 20 * kMm - 3}, {0, 0, 1}, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        double length = -1;
        EXPECT_EQ(Perforator::ConeLengthThroughMesh(outer, Cone(c.base, c.axis, 1, 1, 1), c.fromPart, length),
                  c.found);
        EXPECT_NEAR(length, c.found ? c.length : -1, 1);
    }
}

} // namespace
