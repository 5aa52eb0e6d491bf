// When the handle modes keep their handles: through camera modes, the selection mode and
// the partner on top; Escape pops to the selection; a third tool over the selection ends
// them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "document/DocumentHooks.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/mouse/handles/InteractiveModes.h"
#include "ui/mouse/handles/InteractiveRotate.h"
#include "ui/mouse/handles/InteractiveTranslate.h"

using namespace mousetest;

namespace {

class HandleModes : public ::testing::Test {
protected:
    HandleModes()
    {
        RegisterHandleModes();
        // The partners stand in for rotation around a line and translation along one.
        RegisterMouseMode(60, [this](CWnd* owner) { return std::make_unique<Tool>(owner, 60, log); });
        RegisterMouseMode(61, [this](CWnd* owner) { return std::make_unique<Tool>(owner, 61, log); });
        manager = std::make_unique<MMouseManager>();
        rotate = dynamic_cast<MMouseInteractiveRotate*>(manager->GetOrCreateMode(&view, 59));
        translate = dynamic_cast<MMouseInteractiveTranslate*>(manager->GetOrCreateMode(&view, 58));
        for (int index : {5, 11, 12, 13, 60, 61})
            manager->GetOrCreateMode(&view, index);
    }
    ~HandleModes() override
    {
        manager.reset();
        RegisterMouseMode(58, {});
        RegisterMouseMode(60, {});
        RegisterMouseMode(61, {});
        RegisterMouseMode(59, {});
    }
    std::vector<int> Stack() const { return mousetest::StackIndexes(*manager); }

    CPreferencesRP preferences;
    Log log;
    Rows rows{log};
    SceneView view;
    std::unique_ptr<MMouseManager> manager;
    MMouseInteractiveRotate* rotate = nullptr;
    MMouseInteractiveTranslate* translate = nullptr;
};

TEST_F(HandleModes, CameraAndPartnerModesKeepTheHandlesAndReturnWithoutRestarting)
{
    ASSERT_NE(rotate, nullptr);
    manager->ActivateMode(11);
    manager->ActivateMode(59);
    ASSERT_TRUE(rotate->HandlesShown());
    for (int over : {12, 60}) {
        manager->ActivateMode(over);
        EXPECT_TRUE(rotate->HandlesShown()) << over;
        EXPECT_TRUE(rotate->GetHandles().IsEnabled()) << over;
        manager->PopMode(true);
        EXPECT_EQ(Stack().back(), 59);
        EXPECT_TRUE(rotate->HandlesShown()) << over;
    }

    rotate->OnCancel(); // Escape
    EXPECT_EQ(Stack().back(), 11);
    EXPECT_FALSE(rotate->HandlesShown());
    EXPECT_FALSE(rotate->GetHandles().IsEnabled());
}

TEST_F(HandleModes, AToolOverThePartnerEndsTheHandlesAndTheModeLeavesTheStack)
{
    struct Case {
        MMouseHandlesMode* mode;
        int partner;
    };
    for (const Case& c : {Case{rotate, 60}, Case{translate, 61}}) {
        manager->ActivateMode(c.mode->GetModeIndex());
        manager->ActivateMode(c.partner);
        EXPECT_TRUE(c.mode->HandlesShown()) << c.partner;
        manager->ActivateMode(5);
        EXPECT_FALSE(c.mode->HandlesShown()) << c.partner;
        for (int index : Stack())
            EXPECT_NE(index, c.mode->GetModeIndex()) << c.partner;
        manager->PopMode(true);
        manager->PopMode(true);
    }
}

TEST_F(HandleModes, AThirdToolOverTheSelectionEndsTheHandles)
{
    ASSERT_NE(translate, nullptr);
    manager->ActivateMode(58);
    manager->ActivateMode(11);
    EXPECT_TRUE(translate->HandlesShown()) << "the selection changes what the handles move";
    manager->ActivateMode(5);
    EXPECT_FALSE(translate->HandlesShown());
    for (int index : Stack())
        EXPECT_NE(index, 58) << "not revealed again when the tool is popped";
    manager->ActivateMode(58);
    EXPECT_TRUE(translate->HandlesShown()) << "activated again, started again";
}

TEST_F(HandleModes, TheCursorShowsWhetherAHandleIsUnderThePointerAndTheHandlesDrawWhileShown)
{
    view.AddSquare(20)->SetSelected(true);
    manager->ActivateMode(11);
    manager->ActivateMode(59);
    ASSERT_NE(rotate->GetHandleCursor(), rotate->GetIdleCursor());
    struct Case {
        POINT at;
        bool overHandle;
    };
    for (const Case& c : {Case{{225, 150}, true}, Case{{5, 5}, false}, Case{{150, 200}, true}}) {
        rotate->OnMove(0, c.at);
        rotate->UpdateCursor(0, &c.at);
        EXPECT_EQ(::GetCursor(), c.overHandle ? rotate->GetHandleCursor() : rotate->GetIdleCursor()) << c.at.x;
    }

    mousetest::RecordingOverlay overlay;
    EXPECT_FALSE(overlay.Draw(*rotate).empty());
    rotate->OnCancel();
    EXPECT_TRUE(overlay.Draw(*rotate).empty()) << "stopped handles draw nothing";
}

// Counts overlay refreshes; the first one during a stop deactivates the mode again, as a
// dialog closing under the stop would.
class ReenteringHost : public QuietCommandHost {
public:
    void RefreshAllViewOverlays() override
    {
        ++refreshes;
        if (reenter)
            std::exchange(reenter, nullptr)->OnActivate(false);
    }
    int refreshes = 0;
    MMOUSE* reenter = nullptr;
};

TEST_F(HandleModes, ADeactivationDuringTheStopStopsTheHandlesOnce)
{
    ReenteringHost host;
    DocumentHooks::InstallCommandHost(&host);
    manager->ActivateMode(58);
    ASSERT_TRUE(translate->HandlesShown());
    host.refreshes = 0;
    host.reenter = translate;
    manager->ActivateMode(5);
    EXPECT_EQ(host.reenter, nullptr) << "the stop did deactivate again";
    EXPECT_EQ(host.refreshes, 1) << "hidden once";
    EXPECT_FALSE(translate->HandlesShown());
    EXPECT_FALSE(translate->GetHandles().IsEnabled());
    DocumentHooks::InstallCommandHost(nullptr);
}

} // namespace
