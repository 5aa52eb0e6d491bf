/*
 * Exercises the support functions that work on whole parts and data sets: asking before a
 * deletion, removing supports as one undo step, picking a surface by number, and lending empty
 * supports for editing by hand. Dialogs are answered from a script and recorded in a log, so a
 * test can count the questions. The undo list then shows whether a call left a step behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../model/operations/tests/PartOperationsTestSupport.h"
#include "SupportTestSupport.h"
#include "model/scene/database/History.h"
#include "model/scene/items/ItemInterfaces.h"
#include "platform/win/window/Prompter.h"
#include "support/PlaneProfile.h"
#include "support/SupportServices.h"
#include "support/items/VolumeSupportBasePlate.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"

namespace {

// Scene with the main data set active and a prompter that starts with an empty log, which
// Questions() relies on.
class SupportState : public partops::Scene {
protected:
    SupportState()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
        hvn::win::Prompter::ClearLog();
    }
    ~SupportState() override
    {
        // Answers a test did not use up would otherwise be given to the questions of the next one.
        hvn::win::Prompter::ClearScript();
        RemoveSupportServices();
    }

    CorvanCore::Part* Supported(const wchar_t* name, bool selected = true)
    {
        // The one surface matters: a support without surfaces counts as empty and is treated
        // differently when editing by hand ends.
        CorvanCore::Part* part = Add(supporttest::MakeBox().release(), name, selected);
        SupportAttachment::Create(nullptr, part->GetStl())->support->NewSurface(1);
        return part;
    }
    // Counts since the fixture was built, cancelled questions included, so it grows over a test.
    size_t Questions() const { return hvn::win::Prompter::Log().size(); }
};

} // namespace

TEST_F(SupportState, NoSupportedPartMeansNoQuestion)
{
    // True means the caller may go on; with nothing to delete that holds without asking, in an
    // empty scene as well as with a plain part.
    EXPECT_TRUE(SupportGeneration::ConfirmDeleteSupports(nullptr, true, true));
    Add(supporttest::MakeBox().release(), L"plain");
    EXPECT_TRUE(SupportGeneration::ConfirmDeleteSupports(nullptr, true, true));
    EXPECT_TRUE(SupportGeneration::ConfirmDeleteSupports(nullptr, false, true));
    EXPECT_EQ(Questions(), 0u);
    EXPECT_EQ(manager.GetUndoList().size(), 0u);
}

TEST_F(SupportState, OneQuestionRemovesTheSupportsInOneUndoableStep)
{
    CorvanCore::Part* plain = Add(supporttest::MakeBox().release(), L"plain");
    CorvanCore::Part* supported = Supported(L"supported");
    EXPECT_FALSE(SupportGeneration::AnyPartHasSupport({plain}));
    EXPECT_TRUE(SupportGeneration::AnySelectedPartHasSupport());
    EXPECT_EQ(SupportGeneration::GetFirstPart(), plain);

    // Cancel has to leave everything as it was: the support stays and no undo step appears.
    hvn::win::Prompter::Script({IDCANCEL});
    EXPECT_FALSE(SupportGeneration::ConfirmDeleteSupports(nullptr, true, true));
    EXPECT_NE(SupportGeneration::GetPartSupport(supported), nullptr);
    EXPECT_EQ(manager.GetUndoList().size(), 0u);

    hvn::win::Prompter::Script({IDOK});
    EXPECT_TRUE(SupportGeneration::ConfirmDeleteSupports(nullptr, true, true));
    // Two, because the cancelled question is still in the log.
    EXPECT_EQ(Questions(), 2u);
    EXPECT_EQ(SupportGeneration::GetPartSupport(supported), nullptr);
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    ASSERT_TRUE(manager.Undo());
    // Checks for a support and not for the former pointer, since undo may put another object in
    // its place.
    EXPECT_NE(SupportGeneration::GetPartSupport(supported), nullptr);
}

TEST_F(SupportState, SelectingASurfaceByNumber)
{
    CorvanCore::Part* part = Supported(L"p");
    MSupport* support = SupportGeneration::GetPartSupport(part);
    MSupportSurface* second = support->NewSurface(1);
    // NewSurface makes its surface the current one, so the first is put back to give the cases a
    // known start.
    support->currentSurface = support->Surface(0);
    // Surface numbers count from 1 here, and the cases run in order on the same support. With two
    // surfaces, 0 and 3 are out of range and change nothing, 2 selects the second, and 2 again
    // reports no change because that surface is already current.
    struct Case {
        int32_t index;
        bool changes;
        MSupportSurface* current;
    } cases[] = {{0, false, support->Surface(0)}, {3, false, support->Surface(0)}, {2, true, second},
                 {2, false, second}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(SupportGeneration::SelectSupportSurface(c.index), c.changes);
        EXPECT_EQ(support->currentSurface, c.current);
    }
}

TEST_F(SupportState, ABoxOfWallsOnlyTakesItsHeightFromTheirTops)
{
    CorvanCore::Part* part = Supported(L"p");
    MSupport* support = SupportGeneration::GetPartSupport(part);
    SupportPlane* plane = supporttest::AddPlane(*support->Surface(0), 1, 0, 0, 100000, 0);
    // The span's bottom is level at 10000 and its top rises from 40000 to 70000. The surface has
    // no triangles, so the box's upper z must come from the higher end of the top, 70000.
    ProfileSpan* span = TakeSpan();
    *span = ProfileSpan{0, 0.0f, 1.0f, 10000.0f, 10000.0f, 40000.0f, 70000.0f};
    InsertSpanOrdered(span, nullptr, plane->profile);
    const CorvanCore::IntegerBox box = SupportGeneration::GetSupportBoundingBox(*support);
    EXPECT_EQ(box.v[5], 70000);
}

TEST_F(SupportState, ASupportEditIsAHistoryEventAndANewRevision)
{
    CorvanCore::Part* part = Supported(L"p");
    EXPECT_EQ(SupportGeneration::BeginSupportEditEvent(nullptr), nullptr);
    auto event = SupportGeneration::BeginSupportEditEvent(part);
    ASSERT_NE(event, nullptr);
    event->Close();
    // A part without the property reads as false, so the flag has to be set explicitly.
    EXPECT_FALSE(SupportGeneration::IsSupportStl(part));
    part->SetProperty(L"SupportGeneration.IsSupportStl", new CorvanCore::SimplePropertyValue<bool>(true));
    EXPECT_TRUE(SupportGeneration::IsSupportStl(part));
}

TEST_F(SupportState, RemovingTheLastSupportTakesTheBasePlatesAlong)
{
    CorvanCore::Part* part = Supported(L"p");
    auto* machine = new MachineLayer::MachineRP();
    machine->GetMachineDefinition().GetSupport().volume.BasePlate = true;
    db.MoveItemToDataSet(db.GetMainDataSet(), machine, false);
    db.MoveItemToDataSet(db.GetMainDataSet(), new SupportGeneration::VolumeSupportBasePlate(), false);
    ASSERT_TRUE(SupportGeneration::HasVolumeSupportBasePlate(db.GetMainDataSet()));
    // The part holds the only support in the scene, so its removal leaves none and the base plate
    // has to go as well. Both removals share one undo step.
    EXPECT_TRUE(SupportGeneration::RemovePartSupports({part}, true));
    EXPECT_FALSE(SupportGeneration::HasVolumeSupportBasePlate(db.GetMainDataSet()));
    EXPECT_EQ(manager.GetUndoList().size(), 1u);
}

TEST_F(SupportState, EditingByHandGivesSelectedPartsASupportAndTakesBackOnlyTheOnesLeftEmpty)
{
    // Each part stands for one outcome: never given a support, given one and edited, given one and
    // left empty, or already holding an empty one of its own.
    CorvanCore::Part* unselected = Add(supporttest::MakeBox().release(), L"unselected", false);
    CorvanCore::Part* filled = Add(supporttest::MakeBox().release(), L"filled", true);
    CorvanCore::Part* untouched = Add(supporttest::MakeBox().release(), L"untouched", true);
    CorvanCore::Part* own = Add(supporttest::MakeBox().release(), L"own", true);
    MSupport* ownSupport = SupportAttachment::Create(nullptr, own->GetStl())->support;

    SupportGeneration::GiveSelectedPartsEmptySupports(db.GetActiveDataSet());
    EXPECT_EQ(SupportGeneration::GetPartSupport(unselected), nullptr);
    ASSERT_NE(SupportGeneration::GetPartSupport(filled), nullptr);
    ASSERT_NE(SupportGeneration::GetPartSupport(untouched), nullptr);
    EXPECT_EQ(SupportGeneration::GetPartSupport(untouched)->SurfaceCount(), 0u);
    EXPECT_EQ(SupportGeneration::GetPartSupport(own), ownSupport) << "a support of its own is kept";
    // One surface is enough to make a given support count as edited.
    SupportGeneration::GetPartSupport(filled)->NewSurface(1);
    // An undo step puts another support object in the given one's place.
    SupportAttachment::Remove(untouched->GetStl(), nullptr);
    // The replacement is a different object, so the later drop cannot rely on the address of the
    // support it gave.
    SupportAttachment::Create(nullptr, untouched->GetStl());

    SupportGeneration::DropEmptySupportsGiven(db.GetActiveDataSet());
    EXPECT_NE(SupportGeneration::GetPartSupport(filled), nullptr) << "edited: kept";
    EXPECT_EQ(SupportGeneration::GetPartSupport(untouched), nullptr);
    EXPECT_EQ(SupportGeneration::GetPartSupport(own), ownSupport) << "empty, but not given";
    // Giving and dropping empty supports is bookkeeping that must not show up as something to
    // undo.
    EXPECT_EQ(manager.GetUndoList().size(), 0u);
}
