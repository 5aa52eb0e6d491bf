// The document's questions about mouse modes are answered by the application's manager.
#include <gtest/gtest.h>

#include <memory>

#include "document/DocumentHooks.h"
#include "platform/mfc/CWinApp.h"
#include "shell/ApplicationHooks.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// The index returned here must be the one the factory is registered under, since the host reports
// it as the top mode.
struct Select : MMOUSE {
    using MMOUSE::MMOUSE;
    int GetModeIndex() const override { return 11; }
};

TEST(MouseHooks, TopModeAndPopAllComeFromTheManager)
{
    CWinApp app(L"MouseHooks");
    bool startingUp = false;
    Corvan::InstallApplicationHooks(&startingUp);
    DocumentHooks::IApplicationHost& host = DocumentHooks::GetApplicationHost();
    EXPECT_EQ(host.GetTopMouseMode(), 65); // no manager yet
    host.PopAllMouseModes();

    CPreferencesRP preferences;
    RegisterMouseMode(11, [](CWnd* owner) { return std::make_unique<Select>(owner, 0); });
    {
        // The block ends the manager while the hooks are still installed.
        MMouseManager manager;
        // Creating a mode does not activate it: the answer stays 65 until ActivateMode, then
        // becomes 11.
        manager.GetOrCreateMode(nullptr, 11);
        EXPECT_EQ(host.GetTopMouseMode(), 65);
        manager.ActivateMode(11);
        EXPECT_EQ(host.GetTopMouseMode(), 11);
        host.PopAllMouseModes();
        EXPECT_FALSE(manager.HasModes());
        EXPECT_EQ(host.GetTopMouseMode(), 65);
    }
    // An empty factory takes the place of the test's own, so later tests in this process do not
    // get Select for mode 11.
    RegisterMouseMode(11, {});
    Corvan::RemoveApplicationHooks();
}

} // namespace
