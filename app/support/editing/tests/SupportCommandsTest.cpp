/*
 * Runs the support commands on a scene with one part and an empty support, and checks what each
 * leaves in the surfaces and in the undo list. The commands take no support as argument: they find
 * it through the active data set, which the fixture therefore activates before adding the part.
 * Most checks pair a return value with the kind number of the last undo step, or with an empty
 * list where nothing may be recorded. After an undo the support is fetched from the part again.
 * The last tests go through the view's hooks, which have to be installed first and cleared at the
 * end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../tests/SupportTestSupport.h"
#include "support/SupportServices.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/window/Prompter.h"
#include "document/commands/CommandReasons.h"
#include "support/editing/SupportEditing.h"
#include "support/editing/commands/SupportCommands.h"
#include "ui/view/CorvanView.h"

namespace {

class SupportCommands : public partops::Scene {
protected:
    SupportCommands()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
        part = Add(supporttest::MakeBox().release(), L"p");
        support = SupportAttachment::Create(nullptr, part->GetStl())->support;
    }
    ~SupportCommands() override { RemoveSupportServices(); }

    // The list must not be empty, since back() is taken unchecked; the tests call this after a
    // command that records.
    int32_t LastKind() const { return manager.GetUndoList().back()->GetOperation()->GetKind(); }

    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
};

} // namespace

TEST_F(SupportCommands, WithoutACurrentSurfaceNothingHappens)
{
    EXPECT_EQ(SupportGeneration::FirstPartSupportType(), -1);
    EXPECT_FALSE(SupportGeneration::SelectAllSurfaceElements());
    // Deselecting has no return value, so the empty undo list below is the proof that it did
    // nothing.
    SupportGeneration::DeselectAllSurfaceElements();
    EXPECT_FALSE(SupportGeneration::DeleteSurfaces({1}));
    EXPECT_TRUE(manager.GetUndoList().empty());
}

TEST_F(SupportCommands, SelectingAllOfAnEmptySurfaceRecordsNothingDeselectingAlwaysRecords)
{
    support->currentSurface = support->NewSurface(3);
    EXPECT_EQ(SupportGeneration::FirstPartSupportType(), 3);
    EXPECT_EQ(SupportGeneration::FirstPartCurrentSurfaceIndex(), 0);
    EXPECT_FALSE(SupportGeneration::SelectAllSurfaceElements());
    EXPECT_TRUE(manager.GetUndoList().empty());
    // There is nothing to deselect on the empty surface, yet a step of kind 113 is recorded,
    // whereas selecting all returned false and left the list empty.
    SupportGeneration::DeselectAllSurfaceElements();
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(LastKind(), 113);

    SupportPlane* wall = supporttest::AddPlane(*support->currentSurface, 1, 0, 0, 100000, 0);
    EXPECT_TRUE(SupportGeneration::SelectAllSurfaceElements());
    EXPECT_EQ(LastKind(), 112);
    EXPECT_TRUE(wall->flags & 0x100);
    // Undo brings back the selection as it was.
    ASSERT_TRUE(manager.Undo());
    // The wall pointer taken above is not used after the undo; the restored wall is reached
    // through the part's support.
    MSupport* restored = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->SurfaceCount(), 1u);
    EXPECT_FALSE(restored->Surface(0)->planes.First()->flags & 0x100);
}

TEST_F(SupportCommands, DeletingTheFirstTwoOfFourSurfacesRenumbersTheOthers)
{
    std::vector<MSupportSurface*> surfaces;
    for (int32_t type : {1, 2, 3, 4})
        surfaces.push_back(support->NewSurface(type));
    support->currentSurface = surfaces[0];
    // Surface numbers count from 1, so with four surfaces both 0 and 9 are out of range and
    // nothing is deleted.
    EXPECT_FALSE(SupportGeneration::DeleteSurfaces({0, 9}));
    // The repeated 2 counts once: surfaces 1 and 2 go, and the third is not taken by mistake after
    // the others have moved up.
    EXPECT_TRUE(SupportGeneration::DeleteSurfaces({1, 2, 2}));
    ASSERT_EQ(support->SurfaceCount(), 2u);
    EXPECT_EQ(support->Surface(0), surfaces[2]);
    EXPECT_EQ(support->Surface(1), surfaces[3]);
    // The index counts from 0 and has to match the place in the support, so the former third and
    // fourth surfaces become 0 and 1.
    EXPECT_EQ(surfaces[2]->index, 0);
    EXPECT_EQ(surfaces[3]->index, 1);
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(LastKind(), 161);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(SupportGeneration::GetPartSupport(part)->SurfaceCount(), 4u);
}

TEST_F(SupportCommands, ShowingAllSupportsTogglesThePreference)
{
    prefs.values[L"Module_Settings/Support|ShowViewAllSupports"] = false;
    SupportGeneration::ToggleShowAllSupports();
    // std::get throws if the toggle stored something other than a bool, so this checks the type as
    // well as the value.
    EXPECT_EQ(std::get<bool>(prefs.values[L"Module_Settings/Support|ShowViewAllSupports"]), true);
    SupportGeneration::ToggleShowAllSupports();
    EXPECT_EQ(std::get<bool>(prefs.values[L"Module_Settings/Support|ShowViewAllSupports"]), false);
    SupportGeneration::RecordSupportUndoPoint();
    // One step in all: the two toggles before recorded none.
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(LastKind(), 102);
}

TEST_F(SupportCommands, MarkedTrianglesJoinTheCurrentSurface)
{
    MSupportSurface* surface = support->NewSurface(1);
    support->currentSurface = surface;
    // Nothing marked: the message, nothing changed.
    hvn::win::Prompter::ClearLog();
    // Supplies the answer to the message in advance; the log then shows that exactly one message
    // came up.
    hvn::win::Prompter::Script({IDOK});
    EXPECT_EQ(SupportGeneration::AddMarkedTrianglesToSurface(), 0);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_TRUE(manager.GetUndoList().empty());
    hvn::win::Prompter::ClearScript();

    const std::vector<MStlTriangle*> down = supporttest::DownFacing(*part->GetStl());
    ASSERT_FALSE(down.empty());
    ASSERT_NE(part->GetMarking(), nullptr);
    part->GetMarking()->Mark(down.front());
    // The result is the number of triangles that joined, here the one marked; the call above gave
    // 0 for none.
    EXPECT_EQ(SupportGeneration::AddMarkedTrianglesToSurface(), 1);
    EXPECT_EQ(surface->TriangleCount(), 1u);
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(LastKind(), 137);
}

// Next and previous walk the surfaces in the support's order and wrap at the ends; the surface
// reached becomes current and the only selected one, without an undo step (nothing of the
// support changes).
TEST_F(SupportCommands, SteppingWrapsThroughTheSurfacesAndSelectsOnlyTheOneReached)
{
    support->currentSurface = support->NewSurface(1);
    // The stepped number counts from 1, which leaves 0 free to mean that there is nowhere to go.
    EXPECT_EQ(SupportGeneration::SteppedSurfaceNumber(true), 0) << "a single surface goes nowhere";
    EXPECT_FALSE(SupportGeneration::StepCurrentSurface(true));
    support->NewSurface(2);
    support->NewSurface(3);
    // With three surfaces, going on from index 2 wraps to number 1 and going back from index 0
    // wraps to number 3. With no current surface, next starts at the first and previous at the
    // last.
    const struct {
        int current; // 0-based, -1 for none
        bool forward;
        int32_t number;
    } cases[] = {{0, true, 2}, {2, true, 1}, {0, false, 3}, {1, false, 1}, {-1, true, 1}, {-1, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << (c.forward ? " next" : " previous"));
        support->currentSurface = c.current < 0 ? nullptr : support->Surface(size_t(c.current));
        EXPECT_EQ(SupportGeneration::SteppedSurfaceNumber(c.forward), c.number);
    }
    support->currentSurface = support->Surface(2);
    // Two surfaces are selected beforehand, neither of them the one to be reached, so the loop
    // below shows that the old selection is cleared.
    support->Surface(1)->selected = support->Surface(2)->selected = true;
    ASSERT_TRUE(SupportGeneration::StepCurrentSurface(true));
    EXPECT_EQ(support->currentSurface, support->Surface(0));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(support->Surface(i)->selected, i == 0) << i;
    EXPECT_TRUE(manager.GetUndoList().empty());
}

TEST_F(SupportCommands, DeletingTheSelectedSurfacesIsOneStepUndoBringsThemBack)
{
    std::vector<MSupportSurface*> surfaces;
    for (int32_t type : {1, 2, 3})
        surfaces.push_back(support->NewSurface(type));
    support->currentSurface = surfaces[0];
    EXPECT_FALSE(SupportGeneration::DeleteSelectedSurfaces()) << "none selected";
    EXPECT_TRUE(manager.GetUndoList().empty());
    // The first and the last are selected, so the survivor has to close up from the middle to
    // place 0.
    surfaces[0]->selected = surfaces[2]->selected = true;
    ASSERT_TRUE(SupportGeneration::DeleteSelectedSurfaces());
    ASSERT_EQ(support->SurfaceCount(), 1u);
    EXPECT_EQ(support->Surface(0), surfaces[1]);
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(LastKind(), 161);
    ASSERT_TRUE(manager.Undo());
    MSupport* restored = SupportGeneration::GetPartSupport(part);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->SurfaceCount(), 3u);
}

// The view hands these commands to the support editing: each is greyed with the fact that
// stops it, and runs once enabled.
TEST_F(SupportCommands, TheViewsSelectionCommandsGreyWithTheirReasonAndRun)
{
    InstallSupportEditing();
    int mode = 0;
    // The hook holds a reference to the local variable, so it must be emptied before the test
    // returns.
    CCorvanView::Hooks().applicationMode = [&mode] { return mode; };
    // An empty string stands for an enabled command, so a single comparison covers both the state
    // and the reason.
    const auto reason = [](UINT id) {
        ReasonRecordingCmdUI ui;
        ui.m_nID = id;
        CCorvanView::Hooks().delegatedUpdate(ui);
        return ui.m_bEnabled ? std::wstring() : ui.GetReason();
    };
    support->currentSurface = support->NewSurface(1);
    const struct {
        std::function<void()> state;
        std::wstring step, remove;
    } cases[] = {
        {[] {}, L"not in this module", L"not in this module"},
        {[&] { mode = 1; }, L"fewer than two support surfaces", L"no support surface selected"},
        {[&] { support->NewSurface(2)->selected = true; }, L"", L""},
    };
    for (const auto& c : cases) {
        c.state();
        EXPECT_EQ(reason(32991), c.step);
        EXPECT_EQ(reason(32992), c.step);
        EXPECT_EQ(reason(33010), c.remove);
    }
    support->currentSurface = support->Surface(0);
    // Stepping leaves surface 1 as the only one selected, and the delete command after it then
    // removes just that one. With two surfaces a step either way would end on surface 1.
    CCorvanView::Hooks().delegatedCommand(32991);
    EXPECT_EQ(support->currentSurface, support->Surface(1));
    CCorvanView::Hooks().delegatedCommand(33010);
    EXPECT_EQ(support->SurfaceCount(), 1u);
    CCorvanView::Hooks().applicationMode = nullptr;
    RemoveSupportEditing();
}

// Regenerate wants the support module and a machine; it gives the machine its own settings
// again (the document then puts the supports on the platform) and brings its plate up to date.
TEST_F(SupportCommands, RegenerateGreysWithoutAMachineAndReappliesTheMachinesSettings)
{
    InstallSupportEditing();
    int mode = 0;
    CCorvanView::Hooks().applicationMode = [&mode] { return mode; };
    const auto reason = [] {
        ReasonRecordingCmdUI ui;
        ui.m_nID = 33115;
        CCorvanView::Hooks().delegatedUpdate(ui);
        return ui.m_bEnabled ? std::wstring() : ui.GetReason();
    };
    EXPECT_EQ(reason(), L"not in this module");
    mode = 1;
    EXPECT_EQ(reason(), CommandReason::kNoMachine);
    auto* machine = new MachineLayer::MachineRP();
    // The definition is edited as a copy and takes effect only when it is handed back with
    // SetMachineDefinition.
    MSAXMachine definition = machine->GetMachineDefinition();
    // An easily recognised height, to show after the command that the machine kept its own
    // settings.
    definition.GetPlatform().position[2] = 12345;
    machine->SetMachineDefinition(definition);
    MachineLayer::SetMachine(SupportGeneration::ActiveSupportDataSet(), machine);
    EXPECT_EQ(reason(), L"");
    // Raised by hand, so that a cleared flag after the command can come only from the command.
    machine->SetNeedsUpdate(true);
    CCorvanView::Hooks().delegatedCommand(33115);
    EXPECT_FALSE(machine->NeedsUpdate());
    EXPECT_EQ(machine->GetMachineDefinition().GetPlatform().position[2], 12345);
    MachineLayer::SetMachine(SupportGeneration::ActiveSupportDataSet(), nullptr);
    CCorvanView::Hooks().applicationMode = nullptr;
    RemoveSupportEditing();
}

// After an edit the surfaces whose border changed carry their measures again, for the pages
// that show them.
TEST_F(SupportCommands, AnEditMeasuresTheSurfacesWhoseBorderChanged)
{
    MSupportSurface* surface = support->NewSurface(3);  // a type with an area
    for (MStlTriangle* t : supporttest::DownFacing(*part->GetStl()))
        surface->triangles.push_back(t);
    // Both values are spoiled first, so a valid flag and an area above 0 have to come from the
    // refresh.
    surface->propertiesValid = false;
    surface->area = 0;
    SupportGeneration::RefreshAfterSupportEdit(part->GetStl());
    EXPECT_TRUE(surface->propertiesValid);
    EXPECT_GT(surface->area, 0.f);
    EXPECT_GT(surface->borderLength, 0.f);
}
