// The manager's stack, the user's bindings with their click replay, the wheel-end timer and
// the mode base, over recording modes in a headless view on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "MouseTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "platform/win/system/Clock.h"

using namespace mousetest;

namespace {

class MouseManager : public ::testing::Test {
protected:
    CPreferencesRP preferences; // the default mouse commands
    Log log;
    Rows rows{log};
    TestView view;
    std::unique_ptr<MMouseManager> manager;

    void SetUp() override
    {
        hvn::win::UseVirtualClock(1000);
        manager = std::make_unique<MMouseManager>();
        for (int index = 0; index <= 20; ++index)
            manager->GetOrCreateMode(&view, index);
    }
    void TearDown() override
    {
        manager.reset();
        for (WORD key : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (::GetKeyState(key) & 0x8000)
                Hold(view, key, false);
        hvn::win::UseRealClock();
    }
    std::vector<int> Stack() const { return mousetest::StackIndexes(*manager); }
    Log Take() { return std::exchange(log, {}); }
};

TEST_F(MouseManager, StackProtocol)
{
    // Empty: no mode, index 65, the model sees the same.
    EXPECT_EQ(manager->GetActiveModeIndex(), 65);
    EXPECT_EQ(CorvanCore::IMouseManager::GetInstance()->GetActiveModeIndex(), 65);
    EXPECT_EQ(manager->PopMode(true), nullptr);
    EXPECT_EQ(manager->ActivateMode(21), nullptr); // no row: nothing

    struct Case {
        const char* what;
        std::vector<int> before;
        int activate;
        std::vector<int> after;
        Log told; // what the modes heard of the last activation
    };
    const std::vector<Case> cases = {
        {"a new mode suspends the active one", {11}, 0, {11, 0}, {"11 suspend 0", "11 deactivate", "0 activate"}},
        {"the active mode again: told, not pushed", {11}, 11, {11}, {"11 activate"}},
        {"over a camera mode: replaces it", {11, 12}, 0, {11, 0}, {"12 suspend 0", "12 deactivate", "0 activate"}},
        {"a camera mode over a tool", {11}, 12, {11, 12}, {"11 suspend 12", "11 deactivate", "12 activate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->PopAllModes();
        for (int index : c.before)
            manager->ActivateMode(index);
        Take();
        EXPECT_EQ(manager->ActivateMode(c.activate), manager->FindMode(c.activate));
        EXPECT_EQ(Stack(), c.after);
        EXPECT_EQ(Take(), c.told);
    }
    // A tool under a camera mode knows the camera must not end its work.
    manager->PopAllModes();
    manager->ActivateMode(0);
    manager->ActivateMode(12);
    EXPECT_FALSE(manager->FindMode(0)->IsSuspendedByTool());

    // 21 pushes keep the latest 20.
    manager->PopAllModes();
    for (int index = 0; index <= 20; ++index)
        if (!MMOUSE::IsCameraModeIndex(index))
            manager->ActivateMode(index);
    for (int index : {1, 2, 3, 4})
        manager->ActivateMode(index);
    ASSERT_EQ(manager->GetStack().size(), 20u);
    EXPECT_EQ(Stack().front(), 1);
    EXPECT_EQ(Stack().back(), 4);

    // A reactivating pop wakes the mode below.
    Take();
    EXPECT_EQ(manager->PopMode(true), manager->FindMode(4));
    EXPECT_EQ(Take(), (Log{"4 deactivate", "3 suspend null", "3 activate"}));
    EXPECT_EQ(manager->PopMode(false), manager->FindMode(3));
    EXPECT_EQ(Take(), (Log{"3 deactivate"}));
}

TEST_F(MouseManager, ModeLeavingInsideItsHandler)
{
    manager->ActivateMode(11);
    manager->ActivateMode(0);
    auto* tool = static_cast<Tool*>(manager->FindMode(0));
    tool->onLeftUp = [tool] { tool->Leave(); };
    manager->OnLButtonDown(MK_LBUTTON, {5, 5});
    manager->OnLButtonUp(0, {5, 5});
    EXPECT_EQ(Stack(), std::vector<int>{11});
    // Popping everything from a handler leaves nothing to forward to.
    auto* select = static_cast<Tool*>(manager->FindMode(11));
    select->onLeftUp = [this] { manager->PopAllModes(); };
    manager->OnLButtonDown(MK_LBUTTON, {5, 5});
    manager->OnLButtonUp(0, {5, 5});
    EXPECT_FALSE(manager->HasModes());
    manager->OnMouseMove(0, {6, 6});
    manager->OnRButtonUp(0, {6, 6});
}

TEST_F(MouseManager, RightDragRotatesAndAClickIsReplayed)
{
    manager->ActivateMode(11);
    Take();
    // A drag: the rotation mode takes it as a left drag and goes at the release.
    ASSERT_TRUE(manager->BoundRButtonDown(MK_RBUTTON, {10, 10}));
    EXPECT_EQ(Stack(), (std::vector<int>{11, 12}));
    EXPECT_TRUE(manager->FindMode(12)->IsLeftDown());
    manager->OnRButtonUp(0, {30, 10});
    EXPECT_EQ(Stack(), std::vector<int>{11});
    EXPECT_TRUE(manager->PointerMovedSincePress());
    EXPECT_EQ(Take(), (Log{"11 suspend 12", "11 deactivate", "12 activate", "12 ldown 10,10 f1", "12 lup 30,10 f1",
                           "12 deactivate", "11 suspend null", "11 activate"}));

    // A click: the same, then the right click goes to the selection mode.
    ASSERT_TRUE(manager->BoundRButtonDown(MK_RBUTTON, {40, 40}));
    manager->OnRButtonUp(0, {40, 40});
    EXPECT_FALSE(manager->PointerMovedSincePress());
    const Log heard = Take();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(Log(heard.end() - 2, heard.end()), (Log{"11 rdown 40,40", "11 rup 40,40"}));
}

TEST_F(MouseManager, ShiftMidDragSwitchesRotationToPan)
{
    manager->ActivateMode(11);
    ASSERT_TRUE(manager->BoundRButtonDown(MK_RBUTTON, {10, 10}));
    ::SetFocus(view.m_hWnd);
    POINT screen{10, 10};
    ::ClientToScreen(view.m_hWnd, &screen);
    hvn::win::InjectMouseButton(VK_RBUTTON, true, screen.x, screen.y);
    hvn::win::PumpMessages();
    manager->OnMouseMove(MK_RBUTTON, {12, 10});
    EXPECT_EQ(Stack(), (std::vector<int>{11, 12}));
    Hold(view, VK_SHIFT, true);
    Take();
    manager->OnMouseMove(MK_RBUTTON | MK_SHIFT, {14, 10});
    EXPECT_EQ(Stack(), (std::vector<int>{11, 13}));
    EXPECT_TRUE(manager->FindMode(13)->IsLeftDown());
    EXPECT_FALSE(manager->FindMode(12)->IsLeftDown());
    const Log heard = Take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "12 lup 14,10 f5"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "13 ldown 14,10 f5"), heard.end());
    hvn::win::InjectMouseButton(VK_RBUTTON, false, screen.x, screen.y);
    hvn::win::PumpMessages();
    manager->OnRButtonUp(MK_SHIFT, {14, 10});
    EXPECT_EQ(Stack(), std::vector<int>{11});
}

TEST_F(MouseManager, LeftReleasePopsOnlyTheZoomModes)
{
    for (int camera : {12, 13, 14, 16}) {
        SCOPED_TRACE(camera);
        manager->PopAllModes();
        manager->ActivateMode(11);
        manager->ActivateMode(camera);
        manager->GetCustomizableMode(camera)->OnBoundButtonDown(0, {1, 1});
        manager->OnLButtonUp(0, {1, 1});
        const bool stays = camera == 12 || camera == 13;
        EXPECT_EQ(manager->IsModeActive(camera), stays);
        EXPECT_EQ(manager->IsModeActive(11), !stays);
    }
    // A camera mode that no binding engaged takes no release.
    manager->PopAllModes();
    manager->ActivateMode(14);
    Take();
    manager->OnLButtonUp(0, {1, 1});
    EXPECT_TRUE(manager->IsModeActive(14));
    EXPECT_EQ(Take(), Log{});
}

TEST_F(MouseManager, WheelRunEndsWithOneRelease)
{
    manager->ActivateMode(11);
    Take();
    for (int turn = 0; turn < 3; ++turn) {
        if (turn)
            hvn::win::AdvanceVirtualClock(100);
        ASSERT_TRUE(manager->BoundMouseWheel(0, -120, {20, 20}));
        hvn::win::PumpMessages();
    }
    EXPECT_TRUE(manager->IsModeActive(14));
    hvn::win::AdvanceVirtualClock(199);
    hvn::win::PumpMessages();
    EXPECT_TRUE(manager->IsModeActive(14));
    hvn::win::AdvanceVirtualClock(1);
    hvn::win::PumpMessages();
    EXPECT_TRUE(manager->IsModeActive(11));
    const Log heard = Take();
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::string& s) { return s.rfind("14 lup", 0) == 0; }), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "14 wheel -120"), 3);
    EXPECT_EQ(heard.back(), "11 activate"); // no click replayed
    hvn::win::AdvanceVirtualClock(1000);
    hvn::win::PumpMessages();
    EXPECT_EQ(Take(), Log{}); // one-shot

    // Another mode activated while the run is pending: the release runs first.
    ASSERT_TRUE(manager->BoundMouseWheel(0, 120, {20, 20}));
    Take();
    manager->ActivateMode(0);
    const Log switched = Take();
    ASSERT_FALSE(switched.empty());
    EXPECT_EQ(switched.front().rfind("14 lup", 0), 0u);
    EXPECT_EQ(Stack(), (std::vector<int>{11, 0}));
    hvn::win::AdvanceVirtualClock(1000);
    hvn::win::PumpMessages();
    EXPECT_EQ(Take(), Log{});
}

TEST_F(MouseManager, ChordsExclusionAndTies)
{
    // Byte order of a chord: button, Ctrl, Alt, Shift from the low end.
    EXPECT_EQ(MouseChord::Make(3, true, false, true).value, 0x01000103u);
    const MouseChord low = MouseChord::Make(4, false, false, false), high = MouseChord::Make(3, true, true, true);
    EXPECT_TRUE(high < low); // the button byte decides first

    // Defaults: right is 12, Shift+right 13, Ctrl+right 14, middle 13, wheel 14.
    struct Case {
        WORD key;
        uint8_t code;
        int mode;
    };
    for (const Case& c : {Case{0, 3, 12}, Case{VK_SHIFT, 3, 13}, Case{VK_CONTROL, 3, 14}, Case{0, 5, 13}, Case{0, 7, 14},
                          Case{0, 1, -1}, Case{VK_MENU, 3, -1}}) {
        SCOPED_TRACE(int(c.code) * 1000 + c.key);
        if (c.key)
            Hold(view, c.key, true);
        MouseBinding found;
        EXPECT_EQ(manager->FindBinding(0, c.code, &found), c.mode >= 0);
        if (c.mode >= 0)
            EXPECT_EQ(found.modeIndex, c.mode);
        if (c.key)
            Hold(view, c.key, false);
    }

    // Excluded: the rotation chord engages nothing; enabling again leaves an active rotation.
    EXPECT_TRUE(manager->SetRotationBindingEnabled(false));
    EXPECT_FALSE(manager->SetRotationBindingEnabled(false));
    EXPECT_FALSE(manager->FindBinding(0, 3, nullptr));
    EXPECT_FALSE(manager->BoundRButtonDown(MK_RBUTTON, {1, 1}));
    manager->ActivateMode(11);
    manager->ActivateMode(12);
    EXPECT_FALSE(manager->SetRotationBindingEnabled(true)); // it was excluded
    EXPECT_EQ(Stack(), std::vector<int>{11});
    EXPECT_TRUE(manager->SetRotationBindingEnabled(true));
    EXPECT_TRUE(manager->FindBinding(0, 3, nullptr));

    // A chord of two commands: the lower mode index wins.
    CPreferencesRPCustomMouseCommandArr& commands = *preferences.GetGeneral()->mouseCommands;
    MouseBindingMap table;
    LoadMouseBindings(table, commands);
    table[16].binding.modeIndex = 16;
    table[16].chords.insert(MouseChord::Make(3, false, false, false));
    table[13].chords.insert(MouseChord::Make(3, false, false, false));
    SaveMouseBindings(table, commands);
    manager->ReloadMouseBindings();
    MouseBinding found;
    ASSERT_TRUE(manager->FindBinding(0, 3, &found));
    EXPECT_EQ(found.modeIndex, 12);
    manager->SetRotationBindingEnabled(false);
    ASSERT_TRUE(manager->FindBinding(0, 3, &found));
    EXPECT_EQ(found.modeIndex, 13);
}

TEST_F(MouseManager, BindingsRoundTripThePreferences)
{
    // The names are cut to 255 UTF-16 units, a pair never split.
    ResourceTextTable texts;
    std::wstring rotate(254, L'r');
    rotate += wchar_t(0x1F600);
    texts.Set(35439, rotate);
    texts.Set(34704, std::wstring(300, L'p'));
    texts.Set(35437, L"Zoom");
    ScopedResourceTextProvider provider(&texts);
    CPreferencesRPCustomMouseCommandArr& commands = *preferences.GetGeneral()->mouseCommands;
    MouseBindingMap table;
    LoadMouseBindings(table, commands);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(std::wstring(table[12].binding.name), rotate.substr(0, 254));
    EXPECT_EQ(std::wstring(table[13].binding.name), std::wstring(255, L'p'));
    EXPECT_EQ(std::wstring(table[14].binding.name), L"Zoom");
    EXPECT_EQ(table[13].chords, (std::set<MouseChord>{MouseChord::Make(3, false, false, true), MouseChord::Make(5, false, false, false)}));
    EXPECT_EQ(table[14].binding.imageIndex, 2);

    // Saved in ascending index, one shortcut per chord, read back the same.
    table[40].binding.modeIndex = 40;
    table[40].binding.imageIndex = 7;
    table[40].chords = {MouseChord::Make(6, true, true, false), MouseChord::Make(4, false, true, false)};
    SaveMouseBindings(table, commands);
    ASSERT_EQ(commands.GetItems().size(), 4u);
    std::vector<int> ids;
    for (size_t i = 0; i < 4; ++i)
        ids.push_back(commands.GetItem(i)->id->GetValue());
    EXPECT_EQ(ids, (std::vector<int>{12, 13, 14, 40}));
    const CPreferencesRPCustomMouseCommand& last = *commands.GetItem(3);
    ASSERT_EQ(last.shortcuts->GetItems().size(), 2u);
    EXPECT_EQ(last.shortcuts->GetItem(0)->action->GetValue(), 4); // set order: button first
    EXPECT_TRUE(last.shortcuts->GetItem(1)->control->GetValue());
    MouseBindingMap again;
    LoadMouseBindings(again, commands);
    ASSERT_EQ(again.size(), 4u);
    for (const auto& [index, entry] : table) {
        EXPECT_EQ(again[index].chords, entry.chords);
        EXPECT_EQ(again[index].binding.imageIndex, entry.binding.imageIndex);
    }
    EXPECT_EQ(std::wstring(again[40].binding.name), L"");

    // A later command of an index already read replaces its chords.
    auto* twin = static_cast<CPreferencesRPCustomMouseCommand*>(commands.CreateItem());
    twin->id->SetValue(12);
    LoadMouseBindings(again, commands);
    EXPECT_TRUE(again[12].chords.empty());
}

TEST_F(MouseManager, ModeBaseCursorsTrackingAndOverlays)
{
    // Cursor 0 is the arrow; a negative id has none and leaves the cursor shown alone.
    Tool arrow(&view, 30, log, 0), none(&view, 31, log, -1);
    EXPECT_EQ(hvn::win::CursorName(arrow.GetCursor()), L"IDC_ARROW");
    EXPECT_EQ(none.GetCursor(), nullptr);
    const HCURSOR cross = ::LoadCursorW(nullptr, IDC_CROSS);
    ::SetCursor(cross);
    none.UpdateCursor(0, nullptr);
    EXPECT_EQ(::GetCursor(), cross);
    arrow.UpdateCursor(0, nullptr);
    EXPECT_EQ(hvn::win::CursorName(::GetCursor()), L"IDC_ARROW");

    // Tracking only while its own button is down: no bare moves, never a leave.
    manager->ActivateMode(0);
    Take();
    manager->OnMouseMove(0, {1, 1});
    manager->OnMouseLeave();
    manager->OnMouseMove(MK_LBUTTON, {2, 2}); // the press went elsewhere
    manager->OnLButtonDown(MK_LBUTTON, {3, 3});
    manager->OnMouseMove(MK_LBUTTON, {4, 4});
    EXPECT_EQ(Take(), (Log{"0 ldown 3,3 f1", "0 move 4,4"}));
    // Once let go, the button is no longer the mode's: a second release and a move with
    // another button are not its drag.
    manager->OnLButtonUp(0, {4, 4});
    manager->OnLButtonUp(0, {4, 4});
    manager->OnMouseMove(MK_RBUTTON, {5, 5});
    EXPECT_EQ(Take(), (Log{"0 lup 4,4"}));
    manager->FindMode(0)->SetTrackOnlyWhileDown(false);
    manager->OnMouseMove(0, {5, 5});
    manager->OnMouseLeave();
    EXPECT_EQ(Take(), (Log{"0 move 5,5", "0 leave"}));

    // A camera mode draws, then the tool under it.
    manager->ActivateMode(12);
    Take();
    manager->DrawModes(nullptr);
    EXPECT_EQ(Take(), (Log{"12 draw", "0 draw"}));
    manager->ActivateMode(1);
    Take();
    manager->DrawModes(nullptr);
    EXPECT_EQ(Take(), (Log{"1 draw"}));

    // A redraw request of a mode reaches its view.
    manager->FindMode(1)->InvalidateOwnerView();
    EXPECT_EQ(view.redraws, 1);
}

TEST_F(MouseManager, EscapeCancelsAndReturnsToSelection)
{
    manager->ActivateMode(11);
    manager->ActivateMode(0);
    Take();
    manager->OnCancel();
    EXPECT_EQ(Stack(), (std::vector<int>{11, 0, 11}));
    const Log heard = Take();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "0 cancel");
    manager->OnCancel();
    EXPECT_EQ(Stack(), (std::vector<int>{11, 0, 11}));
    manager->ResetModes();
    EXPECT_EQ(Stack(), std::vector<int>{11});
}

TEST_F(MouseManager, ListenersHearPushesInRegistrationOrder)
{
    MMOUSE* first = manager->FindMode(5);
    MMOUSE* second = manager->FindMode(3);
    EXPECT_TRUE(manager->SetModeListener(first, true));
    EXPECT_TRUE(manager->SetModeListener(second, true));
    EXPECT_FALSE(manager->SetModeListener(first, true));
    manager->ActivateMode(11);
    EXPECT_EQ(Take(), (Log{"5 changed 11 over null", "3 changed 11 over null", "11 activate"}));
    EXPECT_TRUE(manager->SetModeListener(first, false));
    manager->ActivateMode(0);
    const Log heard = Take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "3 changed 0 over 11"), heard.end());
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::string& s) { return s.rfind("5 ", 0) == 0; }), 0);
}

TEST_F(MouseManager, FactoryMakesEachModeOncePerManager)
{
    EXPECT_EQ(CreateMouseMode(65, &view), nullptr);
    EXPECT_EQ(CreateMouseMode(-1, &view), nullptr);
    EXPECT_FALSE(RegisterMouseMode(65, [](CWnd*) { return nullptr; }));
    EXPECT_EQ(manager->GetOrCreateMode(&view, 65), nullptr);
    EXPECT_EQ(manager->FindMode(65), nullptr);

    // The view's list makes each of its modes once; a second view reuses them.
    std::map<int, int> made;
    for (int index = 21; index <= 64; ++index)
        RegisterMouseMode(index, [&made, this, index](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            ++made[index];
            return std::make_unique<Tool>(owner, index, log);
        });
    TestView second;
    manager->RegisterViewModes(&view);
    manager->RegisterViewModes(&second);
    for (int index = 21; index <= 64; ++index) {
        SCOPED_TRACE(index);
        const bool twoD = index == 22 || index == 23; // the 2D editors' own
        EXPECT_EQ(made[index], twoD ? 0 : 1);
        if (!twoD)
            EXPECT_EQ(manager->FindMode(index)->GetOwner(), &view);
        RegisterMouseMode(index, {});
    }
    MMOUSE* rotation = manager->GetOrCreateMode(&second, 12);
    EXPECT_EQ(rotation, manager->FindMode(12));
    EXPECT_EQ(rotation->GetOwner(), &view);
    EXPECT_EQ(rotation->GetManager(), manager.get());

    // A constructor that throws leaves nothing behind and passes the error on.
    RegisterMouseMode(22, [](CWnd*) -> std::unique_ptr<MMOUSE> { throw std::runtime_error("no"); });
    EXPECT_THROW(manager->GetOrCreateMode(&view, 22), std::runtime_error);
    EXPECT_EQ(manager->FindMode(22), nullptr);
    RegisterMouseMode(22, {});

    // A 2D view's manager holds modes of its own.
    MMouseManagerBase other;
    EXPECT_NE(other.GetOrCreateMode(&view, 12), rotation);

    // The model's slot and the process-wide pointer go with the manager.
    EXPECT_EQ(MMouseManager::GetInstance(), manager.get());
    manager.reset();
    EXPECT_EQ(MMouseManager::GetInstance(), nullptr);
    EXPECT_EQ(CorvanCore::IMouseManager::GetInstance(), nullptr);
}

TEST_F(MouseManager, AViewsModesGoWithItAndAMissingMakerIsNotRemembered)
{
    // An index without a maker leaves nothing behind: a maker registered later is used.
    EXPECT_EQ(manager->GetOrCreateMode(&view, 21), nullptr);
    RegisterMouseMode(21, [this](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<Tool>(owner, 21, log); });
    TestView second;
    MMOUSE* late = manager->GetOrCreateMode(&second, 21);
    RegisterMouseMode(21, {});
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetOwner(), &second);

    manager->ActivateMode(11);
    manager->ActivateMode(21);
    ASSERT_TRUE(manager->SetModeListener(manager->FindMode(5), true));
    ASSERT_TRUE(manager->SetModeListener(late, true));
    Take();
    CorvanCore::IMouseManager::GetInstance()->UnregisterViewModes(&view);
    EXPECT_EQ(Take(), Log{}) << "the going view's modes are not told";
    EXPECT_EQ(Stack(), std::vector<int>{21});
    for (int index = 0; index <= 20; ++index)
        EXPECT_EQ(manager->FindMode(index), nullptr) << index;
    EXPECT_EQ(manager->FindMode(21), late);

    // Only the other view's listener hears the next push (a dropped one would be freed).
    manager->GetOrCreateMode(&second, 5);
    manager->ActivateMode(5);
    const Log heard = Take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "21 changed 5 over 21"), heard.end());
    manager->UnregisterViewModes(&second);
    EXPECT_FALSE(manager->HasModes());
}

} // namespace

namespace {

TEST_F(MouseManager, ModesAnswerTheirKindAndTakeSubModeAndCursorWithoutStarting)
{
    CorvanCore::IMouseManager& model = *CorvanCore::IMouseManager::GetInstance();
    EXPECT_EQ(model.GetModeKind(3), 3);
    EXPECT_EQ(model.GetModeKind(21), -1) << "no mode of that index";
    model.SetModeSubKind(0, 13);
    model.SetModeAlternativeCursor(0, true);
    model.SetModeAlternativeCursor(21, true); // nothing to tune
    EXPECT_TRUE(Stack().empty()) << "none of it starts a mode";
    manager->ActivateMode(0);
    EXPECT_EQ(model.GetActiveModeSubKind(), 13);
    EXPECT_TRUE(manager->FindMode(0)->UsesAlternativeCursor());
    EXPECT_FALSE(manager->FindMode(3)->UsesAlternativeCursor());
}

} // namespace
