// The perforation: the cone cutters and the step that cuts them out of a part.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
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

// A 20 mm cube standing on the origin, put into the application's active data set.
CorvanCore::Part* AddCube(CorvanCore::Application& application)
{
    auto* mesh = new MStlBase;
    const double centre[3] = {10, 10, 10};
    EXPECT_TRUE(CreateBoxPrimitive(mesh, centre, MStlPrimitiveBoxOptions{}, 20, 20, 20));
    auto* part = new CorvanCore::Part(mesh);
    application.GetDatabase()->MoveItemToDataSet(application.GetDatabase()->GetActiveDataSet(), part, false);
    return part;
}

TEST(PerforatorCut, TheStepRemovesTheConesVolumeAndOneUndoRestoresIt)
{
    CWinApp app{L"PerforatorCut"};
    CorvanCore::Application application;
    OperationManager operations;
    CorvanCore::Part* part = AddCube(application);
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

// A cylinder 3 mm in radius straight down through a 20 mm cube, with a notch 4 mm wide
// reaching 2 mm beyond its side; the notch angle picks the side.
TEST(PerforatorCut, TheNotchWidensTheHoleOnItsOwnSideAndTheKeptPieceFillsIt)
{
    struct Case {
        double angle;
        Perforator::Point side; // where the notch must point
    } cases[] = {{0, {0, -1, 0}}, {90, {1, 0, 0}}, {-135, {-std::sqrt(0.5), std::sqrt(0.5), 0}}};
    // Outside the 48-sided circle but within the slot [-2, 2] x [0, 5].
    const double slotArea = 20 - 2 * (std::sqrt(5.0) + 4.5 * std::asin(2.0 / 3));
    const double removed = kPi * 9 * 20 + slotArea * 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        CWinApp app{L"PerforatorNotch"};
        CorvanCore::Application application;
        OperationManager operations;
        CorvanCore::Part* part = AddCube(application);
        MStlBase* mesh = part->GetStl();
        const double before = creationtest::Volume(*mesh);

        Perforator::ConeParams cone = Cone({10 * kMm, 10 * kMm, 20 * kMm}, {0, 0, -1}, 3, 3, 20);
        cone.notchEnabled = true;
        cone.notchWidth = 4 * kMm;
        cone.notchHeight = 2 * kMm;
        cone.notchAngle = c.angle;
        cone.UpdateNotchRatios();
        const Perforator::Point side = Perforator::NotchDirection(cone);
        EXPECT_NEAR(side.x, c.side.x, 1e-9);
        EXPECT_NEAR(side.y, c.side.y, 1e-9);
        EXPECT_NEAR(side.z, 0, 1e-9);

        auto operation = std::make_unique<Perforator::OperationPerforate>();
        operation->GetParameters().part = part;
        operation->GetParameters().cones = {cone};
        operation->GetParameters().keepPieces = true;
        auto* run = operation.get();
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        ASSERT_TRUE(ExecuteOperation(owned));
        EXPECT_EQ(creationtest::OpenEdges(*mesh), 0);
        EXPECT_NEAR((before - creationtest::Volume(*mesh)) / kMm3, removed, 0.01 * removed);
        ASSERT_EQ(run->GetKeptPieces().size(), 1u);
        MStlBase& piece = *run->GetKeptPieces().front()->GetStl();
        EXPECT_EQ(creationtest::OpenEdges(piece), 0);
        EXPECT_NEAR(creationtest::Volume(piece) / kMm3, removed, 0.01 * removed);

        // A line down from above meets the top on the side away from the notch and runs
        // through the slot on the notch's side, 4.5 mm off the axis.
        const auto meetsTop = [&](double sign) {
            Perforator::ConeParams probe =
                Cone({(10 + sign * 4.5 * c.side.x) * kMm, (10 + sign * 4.5 * c.side.y) * kMm, 25 * kMm}, {0, 0, -1}, 1,
                     1, 1);
            double length = 0;
            return Perforator::ConeLengthThroughMesh(*mesh, probe, false, length) && std::fabs(length - 5 * kMm) < 2;
        };
        EXPECT_FALSE(meetsTop(1)) << "the notch is cut";
        EXPECT_TRUE(meetsTop(-1)) << "the other side is whole";

        operations.Undo();
        EXPECT_NEAR(creationtest::Volume(*mesh), before, 1e-6 * before);
    }
}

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

namespace {

TEST(PerforatorCut, AnOffsetSideStaysParallelAndANarrowCutEndsAtItsTip)
{
    // A cone from 3 mm down to 1 mm over 10 mm, its side moved half a millimetre at right
    // angles: the distance of the old side's base corner from the new side line.
    const Perforator::ConeParams cone = Cone({0, 0, 0}, {0, 0, 1}, 3, 1, 10);
    for (double offset : {0.5, -0.5}) {
        SCOPED_TRACE(offset);
        Perforator::ConeParams moved;
        ASSERT_TRUE(Perforator::OffsetConeSide(cone, offset * kMm, moved));
        EXPECT_EQ(moved.length, cone.length);
        // The new side through (outer', 0) and (inner', length), in millimetres.
        const double r0 = moved.outerRadius / kMm, r1 = moved.innerRadius / kMm, h = moved.length / kMm;
        const double distance = h * std::abs(3 - r0) / std::hypot(r1 - r0, h);
        EXPECT_NEAR(distance, std::abs(offset), 1e-9);
        EXPECT_EQ(moved.outerRadius > cone.outerRadius, offset > 0);
    }
    Perforator::ConeParams tip;
    ASSERT_TRUE(Perforator::OffsetConeSide(Cone({0, 0, 0}, {0, 0, 1}, 3, 0.2, 10), -0.5 * kMm, tip));
    EXPECT_EQ(tip.innerRadius, 0);
    EXPECT_NEAR(tip.length / kMm, tip.outerRadius / kMm * 10 / 2.8, 1e-9) << "the same slope down to the axis";
    Perforator::ConeParams gone;
    EXPECT_FALSE(Perforator::OffsetConeSide(cone, -4 * kMm, gone));
}

class PerforatorPieces : public ::testing::Test {
protected:
    // A 20 by 20 mm plate 2 mm thick, a cylinder of 2 mm radius down through its middle.
    PerforatorPieces()
    {
        auto* mesh = new MStlBase;
        const double centre[3] = {10, 10, 1};
        EXPECT_TRUE(CreateBoxPrimitive(mesh, centre, MStlPrimitiveBoxOptions{}, 20, 20, 2));
        plate = new CorvanCore::Part(mesh);
        plate->SetName(L"plate");
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), plate, false);
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    size_t Parts() { return CorvanCore::ItemsOf<CorvanCore::Part>(Db().GetActiveDataSet()).size(); }
    Perforator::ConeParams Through() const { return Cone({10 * kMm, 10 * kMm, 2 * kMm}, {0, 0, -1}, 2, 2, 2); }

    CWinApp app{L"PerforatorPieces"};
    CorvanCore::Application application;
    OperationManager operations;
    CorvanCore::Part* plate = nullptr;
};

double Disc(double radius) { return kPi * radius * radius * 2; }

TEST_F(PerforatorPieces, KeptPiecesAreNewPartsWithTheClearanceOnTheChosenSide)
{
    const double before = creationtest::Volume(*plate->GetStl()) / kMm3;
    struct Case {
        int32_t side;
        double clearance, hole, piece;
    } cases[] = {
        {0, 0, 2, 2},
        {0, 0.4, 2.2, 1.8},   // half from each
        {1, 0.4, 2, 1.6},     // the piece gives it
        {2, 0.4, 2.4, 2},     // the hole gives it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side * 10 + c.clearance);
        auto operation = std::make_unique<Perforator::OperationPerforate>();
        Perforator::PerforateParameters& p = operation->GetParameters();
        p.part = plate;
        p.cones = {Through()};
        p.keepPieces = true;
        p.clearance = c.clearance * kMm;
        p.clearanceSide = c.side;
        p.description = L"[Outer radius] = 2.000 mm\n";
        Perforator::OperationPerforate* run = operation.get();
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        const size_t undos = operations.GetUndoList().size(), parts = Parts();
        ASSERT_TRUE(ExecuteOperation(owned));
        EXPECT_EQ(operations.GetUndoList().size(), undos + 1);
        ASSERT_EQ(Parts(), parts + 1);
        ASSERT_EQ(run->GetKeptPieces().size(), 1u);
        CorvanCore::Part* piece = run->GetKeptPieces()[0];
        EXPECT_EQ(creationtest::OpenEdges(*plate->GetStl()), 0);
        EXPECT_EQ(creationtest::OpenEdges(*piece->GetStl()), 0);
        EXPECT_NE(piece->GetName(), plate->GetName());
        // The 48-sided cutters fall short of the circles by 0.3 %.
        EXPECT_NEAR(before - creationtest::Volume(*plate->GetStl()) / kMm3, Disc(c.hole), 0.01 * Disc(c.hole));
        EXPECT_NEAR(creationtest::Volume(*piece->GetStl()) / kMm3, Disc(c.piece), 0.01 * Disc(c.piece));
        for (CorvanCore::Part* changed : {plate, piece}) {
            MHistory* history = CorvanCore::HistoryUtilities::GetMeshHistory(changed->GetStl());
            ASSERT_TRUE(history && history->GetCount() > 0);
            EXPECT_EQ(history->Get(history->GetCount() - 1)->key, L"Perforator");
            EXPECT_EQ(history->Get(history->GetCount() - 1)->comment, p.description);
        }

        // One undo takes the piece away with the holes; redo brings both back.
        operations.Undo();
        EXPECT_EQ(Parts(), parts);
        EXPECT_NEAR(creationtest::Volume(*plate->GetStl()) / kMm3, before, 1e-6 * before);
        operations.Redo();
        EXPECT_EQ(Parts(), parts + 1);
        EXPECT_NEAR(before - creationtest::Volume(*plate->GetStl()) / kMm3, Disc(c.hole), 0.01 * Disc(c.hole));
        operations.Undo();
    }
}

TEST_F(PerforatorPieces, AClearanceThatLeavesNoPieceCutsNothing)
{
    auto operation = std::make_unique<Perforator::OperationPerforate>();
    Perforator::PerforateParameters& p = operation->GetParameters();
    p.part = plate;
    p.cones = {Through()};
    p.keepPieces = true;
    p.clearance = 5 * kMm;
    p.clearanceSide = 1;
    const double before = creationtest::Volume(*plate->GetStl());
    const size_t undos = operations.GetUndoList().size(), parts = Parts();
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    EXPECT_FALSE(ExecuteOperation(owned));
    EXPECT_EQ(operations.GetUndoList().size(), undos);
    EXPECT_EQ(Parts(), parts);
    EXPECT_EQ(creationtest::Volume(*plate->GetStl()), before);
}

TEST(PerforatorCut, ConesReachIntoAPartTheyTouchOrCross)
{
    // A 10 mm cube moved 100 mm along x; cones given in world coordinates.
    MStlBase cube;
    const double centre[3] = {5, 5, 5};
    ASSERT_TRUE(CreateBoxPrimitive(&cube, centre, MStlPrimitiveBoxOptions{}, 10, 10, 10));
    cube.Update(0x05);
    MMTransformMatrix moved;
    moved.SetTranslation(MMPoint3d<double>(100 * kMm, 0, 0));
    struct Case {
        const char* what;
        Perforator::Point base;
        bool reaches;
    } cases[] = {
        {"into its top face", {105 * kMm, 5 * kMm, 12 * kMm}, true},
        {"beside it, 1 mm off", {113 * kMm, 5 * kMm, 12 * kMm}, false},
        {"where it would be unmoved", {5 * kMm, 5 * kMm, 12 * kMm}, false},
        {"wholly inside, meeting no face", {105 * kMm, 5 * kMm, 7 * kMm}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 2 mm wide at the top, 3 mm long downwards.
        EXPECT_EQ(Perforator::ConesReachInto({Cone(c.base, {0, 0, -1}, 2, 2, 3)}, cube, moved), c.reaches);
    }
}

} // namespace
