// The shell's start-up install of the frame services: the rows whose owners exist answer,
// the rest stay pending with their need, and removing it leaves the quiet defaults.
#include <gtest/gtest.h>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "shell/services/FrameServicesSetup.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/view/CorvanView.h"

namespace {

using namespace FrameHandling;

TEST(FrameServicesSetup, FillsTheRowsWhoseOwnersExistAndEmptiesThemAgain)
{
    const Action filled[] = {Action::Redraw,
                             Action::RefreshViews,
                             Action::UpdateAllViews,
                             Action::RefreshViewOverlays,
                             Action::ZoomToFit,
                             Action::MergeSelectedParts,
                             Action::ShellRepair,
                             Action::RefreshSelectedParts,
                             Action::ShadeAndWire,
                             Action::MouseMode,
                             Action::ResetViewInteraction,
                             Action::ProgressBegin,
                             Action::ProgressEnd,
                             Action::ClearUndoWithoutRecovery,
                             Action::MachineConfigUpdate,
                             Action::SplitByColour,
                             Action::NewQuotation,
                             Action::RelinkQuotation,
                             Action::SendPlatform,
                             Action::SendSelectedParts};
    const Fact facts[] = {Fact::ActiveMachine, Fact::DocumentExists, Fact::SelectedItems, Fact::SelectedPartMeshErrors,
                          Fact::MenuTracking, Fact::MenuCommandUnderCursor, Fact::ToolingValid,
                          Fact::SliceManagerHoldsSlices, Fact::SelectedPartSliceData};
    Corvan::InstallFrameServices(true);
    for (Action a : filled)
        EXPECT_NE(RegisteredAction(a), nullptr) << NameOf(a);
    for (Fact f : facts)
        EXPECT_NE(RegisteredFact(f), nullptr) << NameOf(f);
    // Without an application both facts give the quiet answer.
    EXPECT_EQ(Services().GetFact(Fact::ActiveMachine), 0);
    EXPECT_EQ(Services().GetFact(Fact::DocumentExists), 0);
    EXPECT_EQ(Services().GetFact(Fact::SelectedItems), 0);
    EXPECT_EQ(Services().GetFact(Fact::ToolingValid), 0);
    EXPECT_EQ(Services().GetFact(Fact::SliceManagerHoldsSlices), 0);
    EXPECT_TRUE(CCorvanView::Hooks().hasStoredSlices);
    // Without a document, a view or a mouse manager the work finds nothing to do.
    for (Action a : {Action::ShellRepair, Action::RefreshSelectedParts, Action::MouseMode, Action::ResetViewInteraction,
                     Action::ClearUndoWithoutRecovery, Action::NewQuotation, Action::RelinkQuotation})
        Services().Run(a, 63);
    // Work whose owner is not in the program stays pending.
    EXPECT_FALSE(IsFrameActionFilled(Action::HatchProfile));

    Corvan::InstallFrameServices(false);
    for (Action a : filled)
        EXPECT_EQ(RegisteredAction(a), nullptr) << NameOf(a);
    for (Fact f : facts)
        EXPECT_EQ(RegisteredFact(f), nullptr) << NameOf(f);
    EXPECT_FALSE(CCorvanView::Hooks().hasStoredSlices);
}

// Selected items of any kind count, in the active data set only; the mesh errors are the
// first selected part's (a lone triangle has three bad edges, a part without a mesh none).
TEST(FrameServicesSetup, TheSelectionFactsReadTheActiveDataSet)
{
    CorvanCore::Application model;
    CorvanCore::Database& db = *model.GetDatabase();
    auto* triangle = new MStlBase();
    triangle->AddTriangle(triangle->AddPoint(0, 0, 0, true), triangle->AddPoint(10, 0, 0, true),
                          triangle->AddPoint(0, 10, 0, true));
    triangle->Update(0xFFFF);
    std::vector<CorvanCore::Part*> parts{new CorvanCore::Part(new MStlBase()), new CorvanCore::Part(new MStlBase()),
                                         new CorvanCore::Part(triangle)};
    for (CorvanCore::Part* part : parts)
        db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    Corvan::InstallFrameServices(true);
    EXPECT_EQ(Services().GetFact(Fact::SelectedItems), 0);
    EXPECT_EQ(Services().GetFact(Fact::SelectedPartMeshErrors), 0);
    parts[1]->SetSelected(true);
    EXPECT_EQ(Services().GetFact(Fact::SelectedPartMeshErrors), 0);
    parts[1]->SetSelected(false);
    parts[0]->SetSelected(true);
    parts[2]->SetSelected(true);
    EXPECT_EQ(Services().GetFact(Fact::SelectedItems), 2);
    EXPECT_EQ(Services().GetMeshErrors(*parts[2]), 3);
    parts[0]->SetSelected(false);
    EXPECT_EQ(Services().GetFact(Fact::SelectedPartMeshErrors), 3);
    Corvan::InstallFrameServices(false);
    EXPECT_EQ(Services().GetFact(Fact::SelectedItems), 0);
    EXPECT_EQ(Services().GetMeshErrors(*parts[2]), 0);
}

} // namespace
