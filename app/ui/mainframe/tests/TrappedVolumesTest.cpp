// The trapped-volume command and the results' helpers: the command's rule and its flow over
// a stand-in of the dialogs, see-through parts switched and put back, the camera zoomed onto
// items, pockets taken out of a data set.
#include <gtest/gtest.h>

#include "document/tests/DocumentFixture.h"
#include "mfcext/CmdDispatch.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/TrappedVolumeItem.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/tests/CountingView.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/trappedvolumes/TrappedVolumes.h"
#include "ui/view/CorvanView.h"

using namespace doctest_support;
using namespace TrappedVolumesDetection;

namespace {

// Answers the detection dialog as told; makes the results window as a plain popup, shown
// or not as told, and records who owns it.
struct Dialogs : ITrappedVolumeDialogs {
    bool ok = true;
    bool showResults = true;
    // Both counters only grow, so a test compares them with running totals and not with numbers
    // per command.
    int detectRuns = 0;
    int created = 0;
    // Written by both calls below, so it holds the owner given to the later of the two.
    CWnd* parent = nullptr;
    CWnd results;

    bool RunDetectDialog(CWnd* owner) override
    {
        ++detectRuns;
        parent = owner;
        return ok;
    }
    // The window counts as existing only while it has a handle. Once the command destroys it, this
    // returns null and a later run has to create a new one.
    CWnd* GetResultsWindow() override { return results.m_hWnd ? &results : nullptr; }
    void CreateResultsWindow(CWnd* owner) override
    {
        ++created;
        parent = owner;
        // Without WS_VISIBLE the window exists but is hidden, which is how a results window with
        // nothing to show is played.
        results.CreateEx(0, L"STATIC", L"Trapped volumes", WS_POPUP | (showResults ? WS_VISIBLE : 0),
                         CRect(0, 0, 50, 50), owner, 0);
    }
};

class TrappedVolumesTest : public DocumentTest {
protected:
    TrappedVolumesTest()
    {
        MainFrameHooks::InstallFrameHost(&host);
        winApp.m_pMainWnd = &frame;
    }
    ~TrappedVolumesTest() override
    {
        // The dialogs are unhooked before their window is destroyed, and the popup goes while the
        // frame that owns it still exists.
        InstallTrappedVolumeDialogs(nullptr);
        if (dialogs.results.m_hWnd)
            dialogs.results.DestroyWindow();
        frame.SetActiveView(nullptr, FALSE);
        winApp.m_pMainWnd = nullptr;
        MainFrameHooks::InstallFrameHost(nullptr);
    }
    CorvanCore::Part* Add(int32_t x)
    {
        auto* part = new CorvanCore::Part(CubeMesh(10, x, 0, 0));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    TrappedVolumeItem* Pocket(CorvanCore::Part* part)
    {
        // The item is tied to its part but is a separate entry in the data set, so taking out one
        // does not by itself take out the other.
        auto* item = new TrappedVolumeItem(part);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), item, false);
        return item;
    }
    // Gives one entry per pocket in the order of the data set. A part with two pockets appears
    // twice, so the result shows both which pockets are left and whether their order was kept.
    std::vector<CorvanCore::Part*> PocketOwners()
    {
        std::vector<CorvanCore::Part*> owners;
        for (TrappedVolumeItem* item : CorvanCore::DataSetQuery<TrappedVolumeItem>(Db()->GetActiveDataSet()))
            owners.push_back(item->GetPart());
        return owners;
    }
    // Sends one message through the dispatcher and returns whether a handler took it. The code
    // tells a command from an update request; for an update, extra carries the CCmdUI that the
    // handler changes.
    bool Dispatch(unsigned id, int code, void* extra)
    {
        CCmdTarget target;
        MFCA::CmdMessage message(target, id, code, extra, nullptr);
        MFCA::CmdMessageCall call(message, nullptr, nullptr);
        return commands.DispatchMessage(call);
    }
    bool Enabled()
    {
        CCmdUI ui;
        ui.m_nID = kDetectCommand;
        // Starts as enabled, so a FALSE afterwards can only have come from the handler. The check
        // below makes sure there was one.
        ui.m_bEnabled = TRUE;
        EXPECT_TRUE(Dispatch(kDetectCommand, int(CN_UPDATE_COMMAND_UI), &ui));
        return ui.m_bEnabled != FALSE;
    }

    frametest::Host host;
    CMainFrame frame;
    Dialogs dialogs;
    MFCA::CmdMessageDispatcher commands;
};

} // namespace

TEST_F(TrappedVolumesTest, TheCommandNeedsASelectedPart)
{
    BindTrappedVolumeCommand(commands);
    EXPECT_FALSE(Enabled()); // no part
    CorvanCore::Part* part = Add(0);
    // A part alone is not enough; it has to be selected.
    EXPECT_FALSE(Enabled());
    part->SetSelected(true);
    EXPECT_TRUE(Enabled());
}

TEST_F(TrappedVolumesTest, TheCommandOpensResultsOnceAndDropsAHiddenWindow)
{
    BindTrappedVolumeCommand(commands);
    EXPECT_TRUE(Dispatch(kDetectCommand, int(CN_COMMAND), nullptr)); // no dialogs: nothing happens
    EXPECT_EQ(dialogs.detectRuns, 0);

    InstallTrappedVolumeDialogs(&dialogs);
    struct Case {
        const char* what;
        bool ok, show, hideFirst;
        int created;  // results windows made so far
        bool exists;  // a results window afterwards
    };
    // The count of windows runs on from row to row. "Nothing shown" makes the first window and
    // drops it, "shown" makes the second, and "already open" uses that one again. In the last row
    // the open window is hidden beforehand: the command drops it and makes no new one, so the
    // count stays at 2.
    const Case cases[] = {
        {"cancelled", false, true, false, 0, false},
        {"nothing shown", true, false, false, 1, false},
        {"shown", true, true, false, 2, true},
        {"already open", true, true, false, 2, true},
        {"open but hidden", true, true, true, 2, false},
    };
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.ok = c.ok;
        dialogs.showResults = c.show;
        if (c.hideFirst)
            dialogs.results.ShowWindow(SW_HIDE);
        // Cleared each time, so that finding the frame afterwards proves this run passed it on.
        dialogs.parent = nullptr;
        EXPECT_TRUE(Dispatch(kDetectCommand, int(CN_COMMAND), nullptr));
        EXPECT_EQ(dialogs.detectRuns, ++runs);
        EXPECT_EQ(dialogs.parent, &frame);
        EXPECT_EQ(dialogs.created, c.created);
        EXPECT_EQ(dialogs.results.m_hWnd != nullptr, c.exists);
    }
}

TEST_F(TrappedVolumesTest, TransparencySwitchedAndRestored)
{
    CCorvanView view;
    frame.SetActiveView(&view, FALSE);
    SetViewTransparencyMode(true); // no part anywhere: stays off
    EXPECT_FALSE(IsViewTransparencyModeOn());

    CorvanCore::Part* part = Add(0);
    SetViewTransparencyMode(true);
    EXPECT_TRUE(IsViewTransparencyModeOn());
    EXPECT_TRUE(CorvanCore::GetOrCreatePartMaterial(*part)->IsTransparent());

    // The flag decides whether the level is taken. With true the view stays at its level although
    // another was passed; with false 0.25 is set on the view and on the part's material.
    const float level = view.GetTransparency();
    RestoreViewTransparency(level + 0.25f, true);
    EXPECT_EQ(view.GetTransparency(), level);
    RestoreViewTransparency(0.25f, false);
    EXPECT_EQ(view.GetTransparency(), 0.25f);
    EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*part)->GetTransparency(), 0.25f);

    // The first argument is the state to go back to and the second one holds it off: (false, true)
    // leaves the mode on, (false, false) turns it off and makes the material opaque again.
    RestoreViewTransparencyMode(false, true);
    EXPECT_TRUE(IsViewTransparencyModeOn());
    RestoreViewTransparencyMode(false, false);
    EXPECT_FALSE(IsViewTransparencyModeOn());
    EXPECT_FALSE(CorvanCore::GetOrCreatePartMaterial(*part)->IsTransparent());
}

TEST_F(TrappedVolumesTest, ZoomToItemsUnitesTheirBoxes)
{
    CountingView view;
    view.set = Db()->GetActiveDataSet();
    frame.SetActiveView(&view, FALSE);
    CorvanCore::ViewPoint& camera = Db()->GetActiveDataSet()->GetViewPoint();
    // Taken before any item exists, to show that an empty list leaves the camera alone and causes
    // no full update.
    const std::vector<double> before = ViewWindow(camera);
    ZoomToItems({});
    EXPECT_EQ(ViewWindow(camera), before);
    EXPECT_EQ(view.full, 0);

    CorvanCore::Part* left = Add(0);
    CorvanCore::Part* right = Add(100);
    ZoomToItems({left, right});
    EXPECT_EQ(view.full, 1);
    CorvanCore::IntegerBox a, b;
    left->GetBoundingBox(a, false, MMTransformMatrix());
    right->GetBoundingBox(b, false, MMTransformMatrix());
    // The middle between the left cube's low x and the right cube's high x, added in 64 bits and
    // halved as a whole number.
    EXPECT_EQ(camera.GetCenter().x, double((int64_t(a[0]) + b[1]) / 2));

    TrappedVolumeItem* pocket = Pocket(left);
    // The box is set far from the part, which lies near 0. A centre of (-400 + -200) / 2 = -300
    // shows that the zoom goes by the pocket's own box and not by that of its part.
    pocket->box = CorvanCore::IntegerBox(-400, -200, 0, 10, 0, 10);
    ZoomToItems({pocket});
    EXPECT_EQ(camera.GetCenter().x, -300.0);
}

TEST_F(TrappedVolumesTest, PocketsLeaveWithTheirParts)
{
    CorvanCore::DataSet* set = Db()->GetActiveDataSet();
    CorvanCore::Part* kept = Add(0);
    CorvanCore::Part* removed = Add(100);
    CorvanCore::Part* deleted = Add(200);
    // The pockets of the kept part stand between the others, so the later checks also show that
    // removal from the middle leaves the rest in order.
    Pocket(kept);
    Pocket(removed);
    Pocket(kept);
    Pocket(deleted);
    // All parts are still there, so nothing is taken out and the result is false.
    EXPECT_FALSE(RemoveItemsOfMissingParts(set));
    EXPECT_EQ(PocketOwners(), (std::vector<CorvanCore::Part*>{kept, removed, kept, deleted}));

    Db()->RemoveItem(removed, false); // out of the data set, kept for undo
    Db()->DetachItem(deleted, false); // gone for good: its pockets see no part
    // Two different cases have to be caught: one pocket still points to a part that is no longer
    // in the set, the other has no part at all.
    EXPECT_TRUE(RemoveItemsOfMissingParts(set));
    EXPECT_EQ(PocketOwners(), (std::vector<CorvanCore::Part*>{kept, kept}));
    // Running it again finds nothing more, so the result tells whether this call removed
    // something.
    EXPECT_FALSE(RemoveItemsOfMissingParts(set));

    // The condition is given the pocket's part, which may be null. No pocket without a part is
    // left by now, so nothing matches.
    EXPECT_FALSE(RemoveItemsWhere([](CorvanCore::Part* p) { return p == nullptr; }, set));
    EXPECT_TRUE(RemoveItemsWhere([kept](CorvanCore::Part* p) { return p == kept; }, set));
    EXPECT_TRUE(PocketOwners().empty());
    EXPECT_EQ(set->GetItemCount(), 1u); // the part stays
    // Without a data set the result is false, even with a condition that accepts everything.
    EXPECT_FALSE(RemoveItemsWhere([](CorvanCore::Part*) { return true; }, nullptr));
}
