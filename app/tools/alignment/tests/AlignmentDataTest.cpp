// The alignment of a data set: its start, execution with one undo snapshot per batch, the
// refusal of an unsolvable pair, taking constraints back by re-solving, restart, reject and
// accept, and what the picking and the constraint window hand it.
#include <gtest/gtest.h>

#include <cmath>

#include "AlignmentTestSupport.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "alignment/model/AlignEntities.h"
#include "alignment/ui/AlignMouseMode.h"
#include "alignment/ui/AlignmentDialogs.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Group.h"
#include "kernel/geometry/shapes/MMCylinder.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/parts/OriginalPositionOperation.h"
#include "model/operations/parts/PartOperationServices.h"
#include "measure/Measurements.h"
#include "measure/features/MeasurementFeatures.h"

namespace {

using Alignment::MAlignData;
using Alignment::MAlignEntity;
using aligntest::AddPart;
using aligntest::Where;
using CorvanCore::Part;

// Operation kinds in the numbering that MAlignOperation and IsOperationAvailable take.
constexpr uint32_t kCoincident = 3, kParallel = 2;

// Drives the alignment without its windows. The database, the undo list and the records of
// messages and posts come from the base fixture; the helpers here go through the same setter calls
// as a user's picks.
class AlignData : public aligntest::AlignmentTest {
protected:
    // As the frame opens it: the data, the start step, the first constraint begun.
    MAlignData& Open()
    {
        // The data must exist before the start step is recorded: its constructor notes the
        // sequence counter, and Reject looks for a start step numbered above that. The scope below
        // is closed before the first constraint begins, so the start is a step of its own.
        data = Alignment::CreateAlignData(db.GetActiveDataSet());
        {
            CorvanCore::UndoableActionScope start(Alignment::kAlignmentStartKind);
        }
        data->StartInstruction();
        return *data;
    }
    // One constraint: the first entity on the part, the reference, the operation.
    bool Constrain(Part* part, std::unique_ptr<MAlignEntity> first, std::unique_ptr<MAlignEntity> second,
                   uint32_t operation)
    {
        // Only the first entity gets the part, because the part to move is taken from there. Its
        // kind is read before the pointer is moved away, and the calls take the state through
        // PickFirst, FirstPicked, PickSecond and SecondPicked.
        first->part = part;
        data->SetFirstEntityKind(int32_t(first->kind));
        data->SetFirstEntity(std::move(first));
        data->SetSecondEntityKind(int32_t(second->kind));
        data->SetSecondEntity(std::move(second));
        return data->ExecuteInstruction(MAlignOperation(operation));
    }
    // Three constraints that fix the part: a face on the XY plane, an edge along the X axis,
    // a corner on a point; each moves the part.
    void ThreeConstraints(Part* part)
    {
        // Positions are read from the part again before each constraint, since the one before has
        // moved it. The plane leaves two shifts and one turn, the line in that plane leaves one
        // shift along X, and the point takes the last.
        const MMPoint3d<double> o = Where(*part), x = Where(*part, {1000, 0, 0}), y = Where(*part, {0, 1000, 0});
        ASSERT_TRUE(Constrain(part, MAlignEntity::PlaneFromTriangle(o, y, x),
                              MAlignEntity::PlaneFromNormal({0, 0, 500}, {0, 0, 1}), kCoincident));
        const MMPoint3d<double> o2 = Where(*part), x2 = Where(*part, {1000, 0, 0});
        ASSERT_TRUE(Constrain(part, MAlignEntity::Line(o2, x2), MAlignEntity::Line({0, 700, 500}, {1, 700, 500}),
                              kCoincident));
        // The target point already lies on the plane z = 500 and the line y = 700, so it agrees
        // with the first two constraints and only the shift to x = 3000 is left.
        ASSERT_TRUE(Constrain(part, MAlignEntity::Point(Where(*part)), MAlignEntity::Point({3000, 700, 500}),
                              kCoincident));
    }
    // Opens the alignment and runs two batches of one point constraint each with a restart
    // between, `between` checking the state after the restart.
    template <class Check>
    void TwoBatches(Part* part, MMPoint3d<double>& afterFirst, Check between)
    {
        Open();
        EXPECT_TRUE(
            Constrain(part, MAlignEntity::Point(Where(*part)), MAlignEntity::Point({4000, 0, 0}), kCoincident));
        // Set before the check runs, because a caller's check may read it through its reference.
        afterFirst = Where(*part);
        // The order matters: Restart changes the marks but keeps the used solver, ResetSolver
        // brings a fresh one and ends in Idle, and StartInstruction makes the state Ready for the
        // next pick.
        data->Restart();
        data->ResetSolver();
        data->StartInstruction();
        between();
        EXPECT_TRUE(
            Constrain(part, MAlignEntity::Point(Where(*part)), MAlignEntity::Point({4000, 8000, 0}), kCoincident));
    }
    // Counts the steps still in the undo list, so a step that has been undone no longer shows.
    int KindCount(int32_t kind) const
    {
        int n = 0;
        for (const auto& entry : operations.GetUndoList())
            n += entry->GetOperation()->GetKind() == kind;
        return n;
    }
    static double Distance(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    // Not owned: the data set's property holds the alignment. One test points it for a while at an
    // alignment on the stack, so that Constrain drives that one.
    MAlignData* data = nullptr;
};

TEST_F(AlignData, StartsIdleWithAllFreedomAndIsTheDataSetsUncopiedProperty)
{
    // Made directly and not through Open, whose StartInstruction would already have changed the
    // state from Idle to Ready.
    MAlignData* made = Alignment::CreateAlignData(db.GetActiveDataSet());
    EXPECT_EQ(made->GetState(), Alignment::Idle);
    EXPECT_EQ(made->GetUndoMarks(), std::vector<Alignment::AlignUndoMark>{Alignment::MarkStart});
    EXPECT_EQ(made->GetSolver().State().translationFreedom, 3);
    EXPECT_EQ(made->GetSolver().State().rotationFreedom, 3);
    EXPECT_TRUE(made->GetExecuted().empty());
    EXPECT_EQ(Alignment::GetAlignData(db.GetActiveDataSet()), made);
    // Copying the data set's properties must leave the alignment out; a shared pointer in the copy
    // would have two owners.
    CorvanCore::PropertyCollection copy(*db.GetActiveDataSet());
    EXPECT_EQ(copy.GetProperty(L"AlignData"), nullptr);
    Alignment::RemoveAlignData(db.GetActiveDataSet());
    EXPECT_EQ(Alignment::GetAlignData(db.GetActiveDataSet()), nullptr);
}

TEST_F(AlignData, EachBatchLeavesOneSnapshotAndUndoingTheLastReSolvesTheOthersMovingTheGroup)
{
    Part* part = AddPart(db, 0, 0, 0, 1000);
    part->SetName(L"bracket");
    Part* partner = AddPart(db, 5000, 0, 0, 1000);
    CorvanCore::Group::Create({part, partner});
    Open();
    {
        // The batch's trace line, once: its count is what was executed before the batch.
        MLogManager logs;
        // The level is saved, widened for the capture and put back afterwards, so that later tests
        // log as before.
        const LONG mask = MLogManager::GetPlugIn().GetLevel(MLogPlugIn::OUTPUT_FILE);
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, mask | 8);
        testlog::Capture log{"Log"};
        ThreeConstraints(part);
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, mask);
        int lines = 0;
        for (const testlog::Event& e : log.Events())
            lines += e.message.find("Part: ") != std::string::npos;
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(log.Has(log4cxx::Level::TRACE_INT, "... Part: bracket, instructions #: 0"));
    }
    EXPECT_EQ(KindCount(Alignment::kAlignmentBatchKind), 1) << "one snapshot for the batch";
    EXPECT_EQ(data->GetExecuted().size(), 3u);
    EXPECT_EQ(data->GetState(), Alignment::FullyConstrained);
    // With no freedom left both queries answer false before they look at the kind, so this must
    // hold for each kind in the list.
    for (int32_t k : {1, 2, 3, 4, 6, 7})
        EXPECT_FALSE(data->IsFirstKindAvailable(k) || data->IsSecondKindAvailable(k)) << k;
    EXPECT_LT(Distance(Where(*part), {3000, 700, 500}), 2.0);
    // Taken while all three constraints hold; the undo below has to keep this distance between the
    // two group members.
    const double gap = Distance(Where(*part), Where(*partner));

    // What the first two alone reach, from a fresh alignment of a twin in the same place.
    Part* twin = AddPart(db, 0, 0, 0, 1000);
    // This second alignment lives on the stack and is not stored as the data set's property, so
    // the one under test stays in place. It starts with full freedom and its own list of executed
    // constraints.
    MAlignData reference(db.GetActiveDataSet());
    MAlignData* kept = data;
    data = &reference;
    data->StartInstruction();
    // The twin stands where the part stood at the start of its batch. The same first two
    // constraints therefore have to bring it to the place that the part reaches when its third is
    // taken back.
    const MMPoint3d<double> o = Where(*twin), x = Where(*twin, {1000, 0, 0}), y = Where(*twin, {0, 1000, 0});
    ASSERT_TRUE(Constrain(twin, MAlignEntity::PlaneFromTriangle(o, y, x),
                          MAlignEntity::PlaneFromNormal({0, 0, 500}, {0, 0, 1}), kCoincident));
    ASSERT_TRUE(Constrain(twin, MAlignEntity::Line(Where(*twin), Where(*twin, {1000, 0, 0})),
                          MAlignEntity::Line({0, 700, 500}, {1, 700, 500}), kCoincident));
    data = kept;

    // Goes from three constraints to two by solving again. The batch's snapshot is not used here,
    // as it would bring back the place before the first constraint.
    data->UndoLastInstruction();
    EXPECT_EQ(data->GetExecuted().size(), 2u);
    EXPECT_LT(Distance(Where(*part), Where(*twin)), 2.0) << "re-solved from the first two";
    EXPECT_NEAR(Distance(Where(*part), Where(*partner)), gap, 2.0) << "the group moved as one";
}

TEST_F(AlignData, AnUnsolvablePairSaysSoDropsItsEntitiesAndMovesNothing)
{
    Part* part = AddPart(db, 0, 0, 0, 1000);
    Open();
    ASSERT_TRUE(Constrain(part, MAlignEntity::Point(Where(*part)), MAlignEntity::Point({4000, 0, 0}), kCoincident));
    const MMPoint3d<double> placed = Where(*part);
    const size_t steps = operations.GetUndoList().size();
    // The first constraint holds one corner at (4000, 0, 0), so only turning about it is left. The
    // second corner is 1000 away from it, but its target is about 10296 away (5000 in x, 9000 in
    // y), which no turn can reach.
    EXPECT_FALSE(Constrain(part, MAlignEntity::Point(Where(*part, {1000, 0, 0})), MAlignEntity::Point({9000, 9000, 0}),
                           kCoincident));
    EXPECT_EQ(messages, std::vector<uint32_t>{Alignment::kUnsolvable});
    // Compared exactly: the failure returns before anything is moved, so not even a rounding
    // difference may appear.
    EXPECT_EQ(Distance(Where(*part), placed), 0.0);
    ASSERT_NE(data->GetCurrent(), nullptr);
    EXPECT_EQ(data->GetCurrent()->moving, nullptr);
    EXPECT_EQ(data->GetCurrent()->fixed, nullptr);
    EXPECT_EQ(data->GetExecuted().size(), 1u);
    // A refused constraint must not leave an undo step behind, or the user would have to undo
    // something that never happened.
    EXPECT_EQ(operations.GetUndoList().size(), steps);
}

TEST_F(AlignData, RestartKeepsThePlacementRejectRestoresAllAndLeavesNoStartStep)
{
    Part* part = AddPart(db, 0, 0, 0, 1000);
    auto* system = new Corvan::CoordinateSystem;
    system->frame.SetTranslation({100, 200, 300});
    system->attachedPart = part;
    // The system has to be in the main data set, because the move looks for attached systems only
    // when that set holds at least one.
    db.MoveItemToDataSet(db.GetMainDataSet(), system, false);
    ASSERT_NE(Corvan::CoordinateSystemManager::GetOrCreate(&db), nullptr);
    Measure::IMeasurementFeature* feature = Measure::MakeFeature(Measure::FeatureKind::Point, {10, 20, 30});
    feature->pickedItem = part;
    db.MoveItemToDataSet(db.GetActiveDataSet(), feature, false);
    // The measurement services stay for this test alone.
    struct KeptServices {
        // The members copy the three service tables before InstallMeasurementServices changes
        // them, and the destructor writes them back even when a failed ASSERT leaves the test
        // early.
        CorvanCore::PartOperationServices parts = CorvanCore::GetPartOperationServices();
        CorvanCore::ContractValidatorServices contract = CorvanCore::GetContractValidatorServices();
        OriginalPosition::OriginalPositionServices original = OriginalPosition::GetOriginalPositionServices();
        ~KeptServices()
        {
            CorvanCore::GetPartOperationServices() = parts;
            CorvanCore::GetContractValidatorServices() = contract;
            OriginalPosition::GetOriginalPositionServices() = original;
        }
    } kept;
    Measure::InstallMeasurementServices();
    const std::vector<double> featureBefore = Measure::FeatureValues(*feature);
    // The frame applied to (0, 0, 0) gives the place of the system in the world.
    const auto origin = [&] {
        MMPoint3d<double> o;
        system->frame.Transform(o, {0, 0, 0}, false);
        return o;
    };
    const MMPoint3d<double> before = Where(*part), systemBefore = origin();
    MMPoint3d<double> afterFirst;
    // The first batch's constraint mark is gone and a restart mark stands in its place, while the
    // part stays where that batch put it and all three shifts are free again.
    TwoBatches(part, afterFirst, [&] {
        EXPECT_EQ(data->GetUndoMarks(),
                  (std::vector<Alignment::AlignUndoMark>{Alignment::MarkStart, Alignment::MarkRestart}));
        EXPECT_EQ(Distance(Where(*part), afterFirst), 0.0);
        EXPECT_EQ(data->GetSolver().State().translationFreedom, 3);
    });
    EXPECT_EQ(KindCount(Alignment::kAlignmentBatchKind), 2);
    EXPECT_GT(Distance(origin(), systemBefore), 1000.0) << "the attached system went with its part";
    EXPECT_NE(Measure::FeatureValues(*feature), featureBefore) << "and the measured point too";

    // The marks are start, restart, constraint. The first UndoStep solves the constraint away, the
    // second undoes the second batch's snapshot and removes the restart mark. Reject then undoes
    // the first batch and the start step, which leaves neither kind in the list.
    data->Reject();
    EXPECT_LT(Distance(Where(*part), before), 1e-6);
    EXPECT_LT(Distance(origin(), systemBefore), 1e-6);
    const std::vector<double> featureAfter = Measure::FeatureValues(*feature);
    ASSERT_EQ(featureAfter.size(), featureBefore.size());
    for (size_t k = 0; k < featureAfter.size(); ++k)
        EXPECT_NEAR(featureAfter[k], featureBefore[k], 1e-6) << k;
    EXPECT_EQ(KindCount(Alignment::kAlignmentStartKind), 0);
    EXPECT_EQ(KindCount(Alignment::kAlignmentBatchKind), 0);
    EXPECT_EQ(data->GetState(), Alignment::Finished);
    // Other changes are sent directly, so the counter shows just the one notification made at the
    // end of Reject.
    EXPECT_EQ(posts, 1) << "the end is posted: its receiver destroys the window";
}

TEST_F(AlignData, AfterAcceptOrdinaryUndoGoesBackBatchByBatch)
{
    Part* part = AddPart(db, 0, 0, 0, 1000);
    const MMPoint3d<double> before = Where(*part);
    MMPoint3d<double> afterFirst;
    TwoBatches(part, afterFirst, [] {});
    // Accepting clears the marks but leaves the steps in the operation manager. The first undo
    // brings back the place before the second batch, the second the place before the first batch.
    data->Accept();
    EXPECT_TRUE(data->GetUndoMarks().empty());
    EXPECT_EQ(data->GetState(), Alignment::Finished);
    ASSERT_TRUE(operations.Undo());
    EXPECT_LT(Distance(Where(*part), afterFirst), 1e-6);
    ASSERT_TRUE(operations.Undo());
    EXPECT_LT(Distance(Where(*part), before), 1e-6);
}

TEST_F(AlignData, UndoStepTakesBackTheOnlyConstraintAndItsSnapshot)
{
    Part* part = AddPart(db, 0, 0, 0, 1000);
    const MMPoint3d<double> before = Where(*part);
    Open();
    ASSERT_TRUE(Constrain(part, MAlignEntity::Point(Where(*part)), MAlignEntity::Point({4000, 0, 0}), kCoincident));
    // The marks go from start, constraint to start. The constraint is solved away first, then the
    // batch's snapshot is undone too, and the start step stays because the alignment is still
    // open.
    EXPECT_TRUE(data->UndoStep());
    EXPECT_LT(Distance(Where(*part), before), 1e-6);
    EXPECT_EQ(data->GetState(), Alignment::Idle);
    EXPECT_EQ(KindCount(Alignment::kAlignmentBatchKind), 0);
    EXPECT_EQ(KindCount(Alignment::kAlignmentStartKind), 1);
}

TEST_F(AlignData, DiscardingPendingEntitiesMovesNothing)
{
    Part* part = AddPart(db, 0, 0, 0, 1000);
    Open();
    auto first = MAlignEntity::Point(Where(*part));
    first->part = part;
    data->SetFirstEntityKind(1);
    data->SetFirstEntity(std::move(first));
    const size_t steps = operations.GetUndoList().size();
    // Only the first entity is picked, so nothing has been solved or recorded. The solver still
    // has all its freedom, which makes the state Ready and not FullyConstrained.
    data->DiscardPendingEntities();
    EXPECT_EQ(data->GetCurrent()->moving, nullptr);
    EXPECT_EQ(operations.GetUndoList().size(), steps);
    EXPECT_EQ(Distance(Where(*part), {0, 0, 0}), 0.0);
    EXPECT_EQ(data->GetState(), Alignment::Ready);
}

TEST_F(AlignData, APointFirstEntityOffersOnlyCoincidence)
{
    Open();
    // The kinds are set directly, without any picking, since IsOperationAvailable reads only them
    // and the solver's freedom.
    data->firstKind = 1;
    data->secondKind = 1;
    std::vector<uint32_t> offered;
    for (uint32_t k : Alignment::OperationOrder())
        if (data->IsOperationAvailable(k))
            offered.push_back(k);
    EXPECT_EQ(offered, std::vector<uint32_t>{kCoincident});
    // Kind 4 is a plane. A point has no direction that could be made parallel to it, so the
    // operation stays unavailable although the second entity has one.
    data->secondKind = 4;
    EXPECT_FALSE(data->IsOperationAvailable(kParallel));
}

TEST_F(AlignData, PickedEntitiesOnTwoMembersOfOneGroupAreRefused)
{
    Part* a = AddPart(db, 0, 0, 0, 1000);
    Part* b = AddPart(db, 5000, 0, 0, 1000);
    Part* c = AddPart(db, 9000, 0, 0, 1000);
    CorvanCore::Group::Create({a, b});
    Open();
    data->SetFirstEntityKind(1);
    auto first = MAlignEntity::Point({0, 0, 0});
    first->part = a;
    ASSERT_TRUE(Alignment::OfferEntity(*data, std::move(first)));
    struct Case {
        Part* part;
        bool accepted;
    };
    // A group moves as one, so an entity on b can never be brought to one on a. The picked part
    // itself, a part outside the group and an entity without a part are accepted.
    for (const Case& c_ : {Case{b, false}, Case{a, true}, Case{c, true}, Case{nullptr, true}}) {
        messages.clear();
        // Needed in each round: an accepted entity leaves the state at SecondPicked, and entities
        // are taken only while one is being picked. After the last round the state stays there,
        // which the check below the loop relies on.
        data->SetSecondEntityKind(1);
        auto second = MAlignEntity::Point({1, 2, 3});
        second->part = c_.part;
        EXPECT_EQ(Alignment::OfferEntity(*data, std::move(second)), c_.accepted);
        EXPECT_EQ(messages.empty(), c_.accepted);
        if (!c_.accepted)
            EXPECT_EQ(messages.front(), Alignment::kSameGroup);
    }
    EXPECT_FALSE(Alignment::OfferEntity(*data, MAlignEntity::Point({0, 0, 0}))) << "only while picking";
}

TEST_F(AlignData, APlaneByThreePointsRefusesACoincidentPoint)
{
    Part* part = AddPart(db, 0, 0, 0, 1000);
    Alignment::PlaneByPoints plane;
    // Add gives null both while points are still missing and when it refuses one, so the count
    // tells the two apart. The fourth call repeats the first point and not the latest, which shows
    // that each collected point is compared.
    EXPECT_EQ(plane.Add({0, 0, 0}, part), nullptr);
    EXPECT_EQ(plane.Add({0, 0, 0}, part), nullptr);
    EXPECT_EQ(plane.Count(), 1);
    EXPECT_EQ(plane.Add({1000, 0, 0}, part), nullptr);
    EXPECT_EQ(plane.Add({0, 0, 0}, part), nullptr);
    EXPECT_EQ(plane.Count(), 2);
    EXPECT_EQ(messages, (std::vector<uint32_t>{Alignment::kPointsCoincide, Alignment::kPointsCoincide}));
    std::unique_ptr<MAlignEntity> made = plane.Add({0, 1000, 0}, part);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->part, part);
    // The points run from the origin along X and then along Y, so the normal points to +Z with
    // length 1. The count is back at 0, ready for the next plane.
    EXPECT_EQ(made->direction.z, 1.0);
    EXPECT_EQ(plane.Count(), 0);
}

// A click's point: a grid point is no first entity (nothing would move) and is named as
// such as the second; a point on a part belongs to it.
TEST_F(AlignData, AGridPointServesOnlyAsTheSecondEntity)
{
    using Details = MMousePick::PickDetails;
    Part* part = AddPart(db, 0, 0, 0, 1000);
    // The onPart column decides both the part handed in and the one expected back. A null name
    // stands for the part's label, or for no entity at all where made is false.
    const struct {
        bool first;
        int32_t kind;
        bool onPart, made;
        const wchar_t* name;
    } cases[] = {
        {true, Details::KIND_GRID, false, false, nullptr},   {true, Details::KIND_ORIGIN, false, false, nullptr},
        {false, Details::KIND_GRID, false, true, L"Grid point"}, {true, Details::KIND_ITEM, true, true, nullptr},
        {false, Details::KIND_ITEM, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.first) * 10 + c.kind);
        std::unique_ptr<MAlignEntity> entity =
            Alignment::MMouseAlign::PointEntityOf(c.first, {5, 6, 7}, c.kind, c.onPart ? part : nullptr);
        ASSERT_EQ(entity != nullptr, c.made);
        if (!entity)
            continue;
        EXPECT_EQ(entity->part, c.onPart ? part : nullptr);
        EXPECT_EQ(entity->name, c.name ? std::wstring(c.name) : MAlignEntity::PartLabel(*part));
    }
}

// The picking mode's cursor names the kind the next click picks, and each picture is there.
TEST(AlignCursors, EachKindHasItsPictureAndThreePointPlanesCountTheirPoints)
{
    // The number of collected points changes the cursor only for a plane by three points, from 200
    // to 202. Kinds 0 and 5 have none and give 0, and the loop then skips loading a picture.
    const struct {
        int32_t kind;
        bool byPoints;
        int collected;
        UINT id;
    } cases[] = {{1, false, 0, 566}, {2, false, 0, 567}, {3, false, 0, 571}, {4, false, 0, 569},
                 {4, true, 0, 200},  {4, true, 1, 201},  {4, true, 2, 202},  {6, false, 0, 568},
                 {7, false, 0, 570}, {0, false, 0, 0},   {5, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.collected);
        EXPECT_EQ(Alignment::MMouseAlign::CursorIdOf(c.kind, c.byPoints, c.collected), c.id);
        if (c.id)
            EXPECT_NE(::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(c.id)), nullptr);
    }
}

TEST(AlignEntities, NamesCountPerKindAndCopiesTakeNamesOfTheirOwn)
{
    auto a = MAlignEntity::Point({0, 0, 0});
    auto b = MAlignEntity::Point({0, 0, 0});
    // Only the difference is checked and no exact name, because the counter runs on over the whole
    // test run and depends on which tests came before.
    EXPECT_NE(a->name, b->name);
    auto copy = b->Clone();
    EXPECT_NE(copy->name, b->name);
    EXPECT_NE(Alignment::AsPicked(copy.get()), nullptr);
    MMCylinder degenerate;
    // Both ends of the axis are the same point, so its length is 0 and it has no direction.
    // Dividing by that length would give NaN, which would fail the comparison with 0.
    degenerate.axis = MMLine({5, 5, 5}, {5, 5, 5});
    auto cylinder = MAlignEntity::Cylinder(degenerate);
    EXPECT_EQ(cylinder->length, 0.0);
    EXPECT_EQ(cylinder->direction.x + cylinder->direction.y + cylinder->direction.z, 0.0);
}

TEST(AlignPredefined, TheBoxPointTakesTheIntegerMiddleAndThePredefinedEntitiesLieOnTheWorldAxes)
{
    // The last two arrays choose per axis: 0 the lower bound, 1 the middle, 2 the upper bound. The
    // middles are (-3 + 0) / 2 = -1, (0 + 7) / 2 = 3 and (10 + 20) / 2 = 15 in integer division;
    // the mixed choice gives x = -3 and y = 7.
    const int32_t lo[3] = {-3, 0, 10}, hi[3] = {0, 7, 20}, middle[3] = {1, 1, 1}, mixed[3] = {0, 2, 1};
    const MMPoint3d<double> centre = Alignment::BoxPoint(lo, hi, middle);
    EXPECT_EQ(centre.x, -1.0) << "truncated toward zero";
    EXPECT_EQ(centre.y, 3.0);
    EXPECT_EQ(centre.z, 15.0);
    const MMPoint3d<double> corner = Alignment::BoxPoint(lo, hi, mixed);
    EXPECT_EQ(corner.x, -3.0);
    EXPECT_EQ(corner.y, 7.0);
    EXPECT_EQ(Alignment::MakePredefinedEntity(14)->direction.z, 1.0);
    EXPECT_EQ(Alignment::MakePredefinedEntity(18)->direction.x, 1.0);
    EXPECT_EQ(Alignment::MakePredefinedEntity(10), nullptr) << "the typed point needs its dialog";
}

} // namespace

namespace {

// Aligning a coordinate system moves the system and no part.
TEST_F(AlignData, ACoordinateSystemAlignmentMovesTheSystemAndNoPart)
{
    Part* part = AddPart(db, 0, 0, 0, 1000);
    auto* system = new Corvan::CoordinateSystem;
    system->frame.SetTranslation({1000, 2000, 3000});
    db.MoveItemToDataSet(db.GetMainDataSet(), system, false);
    Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&db);
    data = Alignment::CreateAlignData(db.GetActiveDataSet());
    // Both systems and the target are set before StartInstruction, which hands the start system's
    // frame to the solver only when it finds them.
    data->targetSystem = system;
    data->startSystem = manager->GetActiveSystem();
    data->SetTarget(Alignment::TargetCoordinateSystem);
    EXPECT_TRUE(data->flag) << "the view's record says so";
    data->StartInstruction();
    // This entity comes from the system and belongs to no part, so the move finds no part and goes
    // to targetSystem. Its origin has to travel from (1000, 2000, 3000) to (4000, 0, 0).
    std::unique_ptr<MAlignEntityBase> origin = Alignment::MakeSystemEntity(0, *system);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->point.y, 2000.0);
    data->SetFirstEntityKind(1);
    data->SetFirstEntity(std::move(origin));
    data->SetSecondEntityKind(1);
    data->SetSecondEntity(MAlignEntity::Point({4000, 0, 0}));
    ASSERT_TRUE(data->ExecuteInstruction(MAlignOperation(kCoincident)));
    MMPoint3d<double> o;
    system->frame.Transform(o, {0, 0, 0}, false);
    EXPECT_NEAR(o.x, 4000, 1e-3);
    EXPECT_NEAR(o.y, 0, 1e-3);
    EXPECT_EQ(Distance(Where(*part), {0, 0, 0}), 0.0);
}

} // namespace
