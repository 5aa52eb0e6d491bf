// The view's input through the platform's injected input: presses capture and reach the
// mouse manager, a right click that did not move opens the context menu, a released
// rotation spins on the 20 ms timer until the next press, blockers hold navigation and the
// wheel back, and the arrow keys step the active section plane within its range.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/view/CorvanView.h"

namespace {

using Log = std::vector<std::string>;

// Puts a label and a point into one string, so a whole run of input can be compared as one list:
// At("rup", {140, 110}) gives "rup 140,110".
std::string At(const char* what, POINT p)
{
    return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
}

// Writes into the log of the mouse manager that made it, so camera and mouse events stand in one
// list in the order they happened. The log is held by reference and must outlive the camera.
struct RecordingCamera : CorvanCore::ICameraInteraction {
    Log& log;
    // Set from outside by RecordingMouse::OnMouseMove and put back to Idle by End; GetState only
    // reports it.
    int state = Idle;
    explicit RecordingCamera(Log& l) : log(l) {}
    int GetState() const override { return state; }
    void StartSpin(uint32_t, POINT p) override { log.push_back(At("spin", p)); }
    void Step(uint32_t time) override { log.push_back("step " + std::to_string(time)); }
    void End() override
    {
        state = Idle;
        log.push_back("end");
    }
};

// Right drags rotate: a press starts the camera interaction, a move makes it a rotation.
struct RecordingMouse : CorvanCore::IMouseManager {
    Log log;
    // Not owned: the interaction belongs to whoever called CreateCameraInteraction, and this
    // pointer is good only while that owner keeps it. OnMouseMove writes through it.
    RecordingCamera* camera = nullptr;
    // Cleared by a right press and set by a move with the right button held. The view asks for it
    // to tell a click, which opens the menu, from a drag.
    bool moved = false;
    // One answer for all six Bound button handlers: true means a shortcut took the press.
    bool consumeShortcuts = false;
    std::unique_ptr<CorvanCore::ICameraInteraction> CreateCameraInteraction() override
    {
        auto made = std::make_unique<RecordingCamera>(log);
        camera = made.get();
        return made;
    }
    bool BoundLButtonDown(uint32_t, POINT) override { return consumeShortcuts; }
    bool BoundRButtonDown(uint32_t, POINT) override { return consumeShortcuts; }
    bool BoundMButtonDown(uint32_t, POINT) override { return consumeShortcuts; }
    bool BoundLButtonDblClk(uint32_t, POINT) override { return consumeShortcuts; }
    bool BoundRButtonDblClk(uint32_t, POINT) override { return consumeShortcuts; }
    bool BoundMButtonDblClk(uint32_t, POINT) override { return consumeShortcuts; }
    bool PointerMovedSincePress() const override { return moved; }
    MMOUSE* ActivateMode(int index) override
    {
        log.push_back("activate " + std::to_string(index));
        return nullptr;
    }
    // Runs inside the press handler, after the press is logged, so a test can disturb the capture
    // before the view's own handling has returned.
    std::function<void()> duringLeftPress;
    void OnLButtonDown(uint32_t, POINT p) override
    {
        log.push_back(At("ldown", p));
        if (duringLeftPress)
            duringLeftPress();
    }
    void OnLButtonUp(uint32_t, POINT p) override { log.push_back(At("lup", p)); }
    void OnRButtonDown(uint32_t, POINT p) override
    {
        moved = false;
        log.push_back(At("rdown", p));
    }
    void OnRButtonUp(uint32_t, POINT p) override { log.push_back(At("rup", p)); }
    void OnMButtonDown(uint32_t, POINT p) override { log.push_back(At("mdown", p)); }
    void OnMButtonUp(uint32_t, POINT p) override { log.push_back(At("mup", p)); }
    // Moves are not logged, so the expected lists hold no entry for them. Only a move with the
    // right button down changes anything here; a left drag leaves the camera Idle.
    void OnMouseMove(uint32_t flags, POINT) override
    {
        if ((flags & MK_RBUTTON) && camera) {
            moved = true;
            camera->state = RecordingCamera::Rotating;
        }
    }
    void OnMouseLeave() override { log.push_back("leave"); }
    bool BoundMouseWheel(uint32_t, int16_t delta, POINT p) override
    {
        log.push_back(At(("wheel " + std::to_string(delta)).c_str(), p));
        return true;
    }
    void OnKeyDown(uint32_t key, uint32_t, uint32_t) override { log.push_back("key " + std::to_string(key)); }
    void OnCancel() override { log.push_back("escape"); }
    // Hands over the events since the last call and leaves an empty list. The log object itself
    // stays in place, which keeps the camera's reference to it valid.
    Log Take() { return std::exchange(log, {}); }
};

struct Blocking : ICommandBlocker {
    std::vector<UINT> ids;
    explicit Blocking(std::vector<UINT> i) : ids(std::move(i)) {}
    bool IsBlocked(UINT id) const override { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

// Counts the context menus the default handling of a right click produces.
class SpyView : public CCorvanView {
public:
    int contextMenus = 0;
    // MFC message handlers are not virtual, so this one is reached through the message map below.
    // It counts and then lets the view's own handling run.
    void OnContextMenu(CWnd* wnd, CPoint point)
    {
        ++contextMenus;
        CCorvanView::OnContextMenu(wnd, point);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SpyView, CCorvanView)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

class ViewInput : public ::testing::Test {
protected:
    // Declared first, so virtual time is already in force when the rig builds the view and stays
    // so until the rig is gone.
    hvn::win::VirtualClockScope clock;
    RecordingMouse mouse;
    // Must stand before the rig, whose initialiser takes this pointer.
    SpyView* spy = new SpyView;
    viewtest::ViewRig rig{true, spy};

    // Reset on both sides of a test, so that a key or button left down cannot reach the next one.
    void SetUp() override { hvn::win::ResetInputState(); }
    void TearDown() override { hvn::win::ResetInputState(); }

    // Injects one button change and pumps at once, so the handlers have run and the log is
    // complete on return. Time moves on presses only; a release follows its press at the same
    // virtual time.
    void Button(int button, bool down, POINT p)
    {
        // Presses far enough apart in time never pair into a double click.
        if (down)
            clock.Advance(GetDoubleClickTime() + 1);
        hvn::win::InjectMouseButton(button, down, p.x, p.y);
        hvn::win::PumpMessages();
    }
    void Move(POINT p)
    {
        hvn::win::InjectMouseMove(p.x, p.y);
        hvn::win::PumpMessages();
    }
    // A single move between press and release is enough: with the right button it sets both the
    // moved flag and the Rotating state.
    void Drag(int button, POINT from, POINT to)
    {
        Button(button, true, from);
        Move(to);
        Button(button, false, to);
    }
    // Timer steps while the clock moves on by `ms`, one period at a time.
    size_t StepsDuring(uint64_t ms)
    {
        // Throws away earlier events, so only steps made from here on are counted.
        mouse.Take();
        // Pumps after each period, because timer messages that fall due together are merged into
        // one. With a 20 ms period, 60 gives t = 0, 20 and 40, three rounds; a length that is no
        // multiple is rounded up.
        for (uint64_t t = 0; t < ms; t += CCorvanView::kSpinTimerMs) {
            clock.Advance(CCorvanView::kSpinTimerMs);
            hvn::win::PumpMessages();
        }
        const Log log = mouse.Take();
        return size_t(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("step", 0) == 0; }));
    }
};

TEST_F(ViewInput, PressesCaptureAndReachTheManagerInClientPixels)
{
    struct Case {
        int button;
        const char* down;
        const char* up;
    };
    for (const Case c : {Case{VK_LBUTTON, "ldown 30,40", "lup 30,40"}, Case{VK_MBUTTON, "mdown 30,40", "mup 30,40"}}) {
        Button(c.button, true, {30, 40});
        EXPECT_EQ(GetCapture(), rig.view->m_hWnd) << c.down;
        Button(c.button, false, {30, 40});
        EXPECT_EQ(GetCapture(), nullptr) << c.up;
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(mouse.Take(), (Log{c.down, c.up}));
    }
    // A press a customised shortcut took captures but does not reach the modes.
    mouse.consumeShortcuts = true;
    Button(VK_LBUTTON, true, {5, 50});
    EXPECT_EQ(GetCapture(), rig.view->m_hWnd);
    Button(VK_LBUTTON, false, {5, 50});
    // The shortcut swallowed the press, so "ldown" is missing, but the release is still passed on.
    EXPECT_EQ(mouse.Take(), (Log{"lup 5,50"}));
}

TEST_F(ViewInput, ARightClickOpensTheContextMenuAndARightDragRotates)
{
    Button(VK_RBUTTON, true, {100, 100});
    Button(VK_RBUTTON, false, {100, 100});
    EXPECT_EQ(spy->contextMenus, 1);
    // No "end" here: without a move the camera never left Idle.
    EXPECT_EQ(mouse.Take(), (Log{"rdown 100,100", "rup 100,100"}));

    Drag(VK_RBUTTON, {100, 100}, {140, 110});
    EXPECT_EQ(spy->contextMenus, 1);
    // The move made the camera Rotating, so the release ends the interaction after the manager has
    // heard it. Tab is not held, hence no "spin", and the moved flag keeps the menu count at one.
    EXPECT_EQ(mouse.Take(), (Log{"rdown 100,100", "rup 140,110", "end"}));
    EXPECT_FALSE(rig.view->IsSpinning());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ViewInput, ARotationReleasedWithTabHeldSpinsUntilTheNextPress)
{
    // Either button must stop the spin, and the second round also shows that a stopped spin can be
    // started again.
    for (const int press : {VK_LBUTTON, VK_RBUTTON}) {
        hvn::win::InjectKey(VK_TAB, true);
        Drag(VK_RBUTTON, {100, 100}, {150, 100});
        // Tab goes up before the spin is checked: it matters at the moment of release, not while
        // the spin runs.
        hvn::win::InjectKey(VK_TAB, false);
        hvn::win::PumpMessages();
        // Key 9 is VK_TAB, which reaches the manager like any other key. The spin starts before
        // the interaction ends, and the timer steps go on after that "end".
        EXPECT_EQ(mouse.Take(), (Log{"key 9", "rdown 100,100", "rup 150,100", "spin 150,100", "end"}));
        ASSERT_TRUE(rig.view->IsSpinning());
        const int scenes = rig.scenes;
        EXPECT_EQ(StepsDuring(60), 3u);
        EXPECT_EQ(rig.scenes, scenes + 3); // each step repaints at once

        Button(press, true, {10, 50});
        EXPECT_FALSE(rig.view->IsSpinning()) << press;
        Button(press, false, {10, 50});
        EXPECT_EQ(StepsDuring(60), 0u) << press;
    }
    // Without Tab a released rotation just ends, unless the auto-spin preference is on.
    for (const bool autospin : {false, true}) {
        // Off comes first, so the spin in the second round can only come from the preference.
        rig.preferences.SetValue(L"Visualisation/General", L"enable_autospin", autospin);
        Drag(VK_RBUTTON, {100, 100}, {150, 100});
        EXPECT_EQ(rig.view->IsSpinning(), autospin);
    }
}

TEST_F(ViewInput, ARefusedSpinTimerIsAskedForAFewTimesThenTheSpinEnds)
{
    struct Case {
        unsigned refused;
        bool spins;
    };
    // The two sides of the limit: with as many refusals as there are retries the last request
    // still succeeds, and one more refusal uses them up.
    for (const Case c : {Case{CCorvanView::kSpinTimerRetries, true}, Case{CCorvanView::kSpinTimerRetries + 1, false}}) {
        hvn::win::InjectKey(VK_TAB, true);
        // Set before the drag, since the timer is asked for when the button is released.
        hvn::win::RefuseNextTimers(c.refused);
        Drag(VK_RBUTTON, {100, 100}, {150, 100});
        hvn::win::InjectKey(VK_TAB, false);
        // Drops refusals that were not used up, so they cannot spoil the next round.
        hvn::win::RefuseNextTimers(0);
        EXPECT_EQ(rig.view->IsSpinning(), c.spins) << c.refused;
        Button(VK_LBUTTON, true, {10, 50});
        Button(VK_LBUTTON, false, {10, 50});
    }
}

TEST_F(ViewInput, BlockersHoldNavigationAndTheWheelBack)
{
    struct Case {
        std::vector<UINT> blocked;
        bool pressReaches;
        bool wheelReaches;
    };
    const Case cases[] = {
        {{}, true, true},
        {{32810}, true, true},             // rotation alone: the press still goes on
        {{32810, 32811}, false, true},     // rotation and pan: no capture, no press
        {{32812}, true, false},            // zoom window: the wheel is ignored
    };
    for (const Case& c : cases) {
        Blocking blocker(c.blocked);
        rig.view->AddCommandBlocker(&blocker);
        // Puts the pointer in place first, because the wheel is injected without a position and is
        // reported where the pointer is.
        Move({60, 70});
        mouse.Take();
        Button(VK_LBUTTON, true, {60, 70});
        EXPECT_EQ(GetCapture() == rig.view->m_hWnd, c.pressReaches);
        Button(VK_LBUTTON, false, {60, 70});
        // Minus 120 is one wheel notch towards the user.
        hvn::win::InjectWheel(-120);
        hvn::win::PumpMessages();
        Log expected;
        if (c.pressReaches)
            expected.push_back("ldown 60,70");
        // The release is expected in every case, even where the blocked press was never passed on.
        expected.push_back("lup 60,70");
        if (c.wheelReaches)
            expected.push_back("wheel -120 60,70");
        EXPECT_EQ(mouse.Take(), expected) << c.blocked.size();
        // The blocker lives for one round only, so the view must let go of its address before it
        // is destroyed.
        rig.view->RemoveCommandBlocker(&blocker);
    }
}

TEST_F(ViewInput, ArrowKeysStepTheActiveSectionWithinItsRange)
{
    CorvanCore::SectionData* sections = CorvanCore::GetOrCreateSectionData(*rig.view->GetDataSet());
    ASSERT_NE(sections, nullptr);
    // Has to match the index below: the keys move the active section only.
    sections->ActiveSection = 2;
    CorvanCore::SectionParameters& section = sections->sections[2];
    // From 10 in steps of 10 within 0 to 25: right gives 20, and the next would give 30, so the
    // position stays at 20 and is not pulled to 25. Left gives 10 and 0, and then -10 is refused.
    section.SliderMin = 0;
    section.SliderMax = 25;
    section.Step = 10;
    section.Position = 10;
    // Injected keys go to the window that has the focus.
    SetFocus(rig.view->m_hWnd);
    struct Case {
        WORD key;
        int32_t position;
    };
    // Right steps forward, left back; a step beyond either end is not taken.
    const Case cases[] = {{VK_RIGHT, 20}, {VK_RIGHT, 20}, {VK_LEFT, 10}, {VK_LEFT, 0}, {VK_LEFT, 0}};
    for (const Case c : cases) {
        hvn::win::InjectKeyPress(c.key);
        hvn::win::PumpMessages();
        EXPECT_EQ(section.Position, c.position) << c.key;
    }
    EXPECT_EQ(mouse.Take().size(), 5u); // every key also reached the modes
    // The next step would pass the largest 32-bit value. A sum taken in 32 bits would overflow
    // before it could be compared with SliderMax, so the position must stay as it was.
    section.Position = INT32_MAX - 5;
    section.SliderMax = INT32_MAX;
    hvn::win::InjectKeyPress(VK_RIGHT);
    hvn::win::PumpMessages();
    EXPECT_EQ(section.Position, INT32_MAX - 5);
}

TEST_F(ViewInput, EscapeCancelsTheModeAndSpaceDrawsAFreshFrameAtOnce)
{
    SetFocus(rig.view->m_hWnd);
    // Paints once beforehand, so the scenes counted later come from the keys and not from a first
    // paint.
    rig.Paint();
    const int scenes = rig.scenes;
    mouse.Take();
    hvn::win::InjectKeyPress(VK_ESCAPE);
    hvn::win::PumpMessages();
    const Log log = mouse.Take();
    // Counted, not compared whole, because the key press itself is logged as well.
    EXPECT_EQ(std::count(log.begin(), log.end(), "escape"), 1);
    EXPECT_EQ(rig.scenes, scenes + 1); // the redraw it asked for
    // Space also makes every item build its render data again.
    struct CachedItem : CorvanCore::IDataItem {
        int discards = 0;
        std::wstring GetDescription() const override { return L"cached"; }
        void DiscardRenderingData() override { ++discards; }
    };
    auto* item = new CachedItem;
    CorvanCore::Database* database = rig.app.GetDatabase();
    database->MoveItemToDataSet(database->GetMainDataSet(), item, false);
    hvn::win::InjectKeyPress(VK_SPACE);
    hvn::win::PumpMessages();
    // Counted from before Escape: one scene for Escape and one for Space. Adding the item drew
    // none.
    EXPECT_EQ(rig.scenes, scenes + 2);
    EXPECT_EQ(item->discards, 1);
}

TEST_F(ViewInput, LeavingTheViewAndTheZoomWindowMessageReachTheManager)
{
    CWnd beside;
    // Stands just to the right of the view, so a move to kW + 20 lands on another window and makes
    // the pointer leave.
    ASSERT_TRUE(beside.CreateEx(0, nullptr, L"beside", WS_POPUP | WS_VISIBLE, viewtest::kW + 10, 0, 50, 50, nullptr, nullptr));
    Move({10, 50});
    Move({viewtest::kW + 20, 10});
    // Sent, not posted, so it is handled before the call returns and needs no pumping.
    EXPECT_EQ(SendMessageW(rig.view->m_hWnd, WM_VIEW_ZOOM_WINDOW, 0, 0), 0);
    EXPECT_EQ(mouse.Take(), (Log{"leave", "activate 16"}));
    // The next move arms the leave notification again.
    Move({20, 60});
    Move({viewtest::kW + 20, 10});
    EXPECT_EQ(mouse.Take(), (Log{"leave"}));
    beside.DestroyWindow();
}

// A press whose release will never come here ends as a release at the pointer: once, after
// the press handler has returned, and the late real release is not heard a second time.
TEST_F(ViewInput, ALostReleaseEndsThePressOnce)
{
    CWnd beside;
    ASSERT_TRUE(beside.CreateEx(0, nullptr, L"beside", WS_POPUP | WS_VISIBLE, viewtest::kW + 10, 0, 50, 50, nullptr, nullptr));
    struct Case {
        const char* name;
        std::function<void()> lose;
        bool duringPress;
    };
    const Case cases[] = {
        {"another window takes the capture", [&] { SetCapture(beside.m_hWnd); }, false},
        {"the focus goes to another window", [&] { SetFocus(beside.m_hWnd); }, false},
        {"the capture goes while the press is handled", [&] { SetCapture(beside.m_hWnd); }, true},
    };
    for (const Case& c : cases) {
        // Given back each round, since one of the cases moves the focus away.
        SetFocus(rig.view->m_hWnd);
        mouse.duringLeftPress = c.duringPress ? c.lose : nullptr;
        Button(VK_LBUTTON, true, {30, 40});
        if (!c.duringPress) {
            // Moves off the press point, so the log shows that the made-up release carries the
            // pointer's position, 32,44, and not that of the press.
            Move({32, 44});
            c.lose();
            hvn::win::PumpMessages();
        }
        mouse.duringLeftPress = nullptr;
        EXPECT_NE(GetCapture(), rig.view->m_hWnd) << c.name;
        // When the capture goes during the press the pointer is still at 30,40. Even then "lup"
        // follows "ldown", never comes before it.
        EXPECT_EQ(mouse.Take(), (Log{"ldown 30,40", c.duringPress ? "lup 30,40" : "lup 32,44"})) << c.name;
        // Frees the capture the other window may hold; otherwise the release below would go there
        // and prove nothing about the view.
        ReleaseCapture();
        Button(VK_LBUTTON, false, {32, 44});
        EXPECT_EQ(mouse.Take(), Log{}) << c.name << ": the real release";
    }
    // The next press is heard whole again.
    Drag(VK_LBUTTON, {10, 10}, {12, 12});
    EXPECT_EQ(mouse.Take(), (Log{"ldown 10,10", "lup 12,12"}));
    beside.DestroyWindow();
}

TEST_F(ViewInput, AForeignTargetOfTheViewsHandlersIsABadCast)
{
    MFCA::CmdMessageDispatcher commands;
    MFCA::WndMessageDispatcher messages;
    CCorvanView::RegisterCommandHandlers(commands, messages);
    // A plain CWnd, not a CCorvanView, so the handler registered for the view cannot cast its
    // target.
    CWnd other;
    LRESULT result = 0;
    MFCA::WndMessage message(other, WM_MOUSELEAVE, 0, 0, &result);
    // Caught by hand because the text is checked too, which EXPECT_THROW does not allow; standard
    // libraries word this exception differently.
    try {
        messages.DispatchMessage(MFCA::WndMessageCall(message, nullptr, nullptr));
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ(e.what(), "bad cast");
    }
}

} // namespace
