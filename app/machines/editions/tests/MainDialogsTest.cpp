// The main windows' table layout and which of their buttons can run.
#include <gtest/gtest.h>

#include "machines/editions/pages/MainDialogs.h"

using namespace Corvan::Editions;

TEST(MainDialogs, TableButtonsStackBelowThePlaceholderAndGrowTheWindow)
{
    EXPECT_TRUE(LayOutTableButtons(nullptr, 8).places.empty()) << "no placeholder, no layout";
    EXPECT_EQ(LayOutTableButtons(nullptr, 8).growth, 0);

    const RECT placeholder{8, 10, 98, 50};
    const MainTableLayout eight = LayOutTableButtons(&placeholder, JewelleryMainButtons().size());
    ASSERT_EQ(eight.places.size(), 8u);
    EXPECT_EQ(eight.growth, 7 * (40 + kMainTableGap));
    EXPECT_EQ(eight.places[1].top, 10 + 45);
    EXPECT_EQ(eight.places[7].bottom, 50 + 7 * 45);
    EXPECT_EQ(eight.places[7].left, 8);

    EXPECT_EQ(LayOutTableButtons(&placeholder, 12).places.size(), kMainTableMax);
    EXPECT_EQ(LayOutTableButtons(&placeholder, 1).growth, 0);
}

TEST(MainDialogs, ButtonsFollowThePartsOfTheActiveDataSet)
{
    struct Case {
        MainCommand command;
        bool jewellery;
        std::size_t parts, selected;
        bool enabled;
    };
    const Case cases[] = {
        {MainCommand::ImportParts, false, 0, 0, true},
        {MainCommand::PreparePlatformState, false, 0, 0, true},
        {MainCommand::ToolsState, false, 2, 0, false},
        {MainCommand::ToolsState, false, 2, 1, true},
        {MainCommand::Repair, false, 2, 0, false},
        {MainCommand::Repair, true, 2, 0, true},
        {MainCommand::Repair, true, 0, 0, false},
        {MainCommand::SaveAndUnload, false, 0, 0, false},
        {MainCommand::SaveAndUnload, false, 1, 0, true},
        {MainCommand::SmoothState, true, 3, 0, false},
        {MainCommand::ReductionState, true, 3, 1, true},
        // Not in this program: greyed whatever the parts.
        {MainCommand::Export, true, 3, 3, false},
        {MainCommand::KyvernSaveAndUnload, false, 3, 3, false},
        // The Kyvern module checks its machine itself when it opens.
        {MainCommand::KyvernModule, false, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainCommandEnabled(c.command, c.parts, c.selected, c.jewellery), c.enabled)
            << int(c.command) << " " << c.parts << " " << c.selected;
}
