// The shell's start-up install of the frame services: the rows whose owners exist answer,
// the rest stay pending with their need, and removing it leaves the quiet defaults.
#include <gtest/gtest.h>

#include "shell/services/FrameServicesSetup.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace {

using namespace FrameHandling;

TEST(FrameServicesSetup, FillsTheRowsWhoseOwnersExistAndEmptiesThemAgain)
{
    const Action filled[] = {Action::Redraw, Action::RefreshViews, Action::UpdateAllViews, Action::RefreshViewOverlays,
                             Action::ZoomToFit, Action::MergeSelectedParts};
    const Fact facts[] = {Fact::ActiveMachine, Fact::DocumentExists};
    Corvan::InstallFrameServices(true);
    for (Action a : filled)
        EXPECT_NE(RegisteredAction(a), nullptr) << NameOf(a);
    for (Fact f : facts)
        EXPECT_NE(RegisteredFact(f), nullptr) << NameOf(f);
    // Without an application both facts give the quiet answer.
    EXPECT_EQ(Services().GetFact(Fact::ActiveMachine), 0);
    EXPECT_EQ(Services().GetFact(Fact::DocumentExists), 0);
    // Work whose owner is not in the program stays pending.
    EXPECT_FALSE(IsFrameActionFilled(Action::HatchProfile));

    Corvan::InstallFrameServices(false);
    for (Action a : filled)
        EXPECT_EQ(RegisteredAction(a), nullptr) << NameOf(a);
    for (Fact f : facts)
        EXPECT_EQ(RegisteredFact(f), nullptr) << NameOf(f);
}

} // namespace
