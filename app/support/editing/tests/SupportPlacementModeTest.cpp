#include <gtest/gtest.h>

#include <memory>

#include "document/DocumentHooks.h"
#include "support/editing/SupportEditing.h"
#include "support/editing/modes/SupportPlacementMode.h"
#include "ui/mouse/tests/MouseTestSupport.h"

TEST(SupportPlacementMode, TheToolCommandsStartModeNineWithTheirTool)
{
    CPreferencesRP preferences;
    mousetest::TestView view;
    InstallSupportEditing();
    auto manager = std::make_unique<MMouseManager>();
    MMOUSE* mode = manager->GetOrCreateMode(&view, MMouseSupport::kModeIndex);
    ASSERT_NE(dynamic_cast<MMouseSupport*>(mode), nullptr);
    struct Case {
        uint32_t command;
        int tool;
    } cases[] = {{38366, 1}, {38367, 2}, {38368, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(c.command);
        ASSERT_TRUE(command.run && command.enabled);
        command.run();
        EXPECT_EQ(manager->GetActiveModeIndex(), MMouseSupport::kModeIndex);
        EXPECT_EQ(manager->GetActiveModeSubKind(), c.tool);
    }
    // Without a part whose support has a surface these tools edit, the commands refuse.
    EXPECT_FALSE(DocumentHooks::GetToolPageCommand(38366).enabled());
    manager.reset();
    RemoveSupportEditing();
    EXPECT_FALSE(DocumentHooks::GetToolPageCommand(38366).run);
    EXPECT_EQ(CreateMouseMode(MMouseSupport::kModeIndex, &view), nullptr);
}
