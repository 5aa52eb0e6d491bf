// The mouse-button dialog: selecting a command lists its chords, the chord field judges
// what it records, Assign and Remove change the copy, OK hands it to the manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MouseTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/CDlgCustomizeMouse.h"

using namespace mousetest;

namespace {

// The template's controls, made before the dialog initialises.
class TestDialog : public CDlgCustomizeMouse {
public:
    // The template built in SetUp holds no controls, so they are created here, once the window
    // exists and before the base class initialises and looks them up by id.
    BOOL OnInitDialog() override
    {
        Add(WC_LISTVIEWW, kCommandList, WS_VISIBLE | LVS_REPORT);
        Add(WC_LISTBOXW, kChordList, WS_VISIBLE | LBS_NOTIFY);
        Add(HOTKEY_CLASSW, kChordField, WS_VISIBLE);
        Add(WC_STATICW, kMessage, WS_VISIBLE);
        Add(WC_BUTTONW, kAssign, WS_VISIBLE | BS_PUSHBUTTON);
        Add(WC_BUTTONW, kRemove, WS_VISIBLE | BS_PUSHBUTTON);
        return CDlgCustomizeMouse::OnInitDialog();
    }

private:
    // For a child window the menu argument carries the control id, which is how GetDlgItem finds
    // these controls later.
    void Add(const wchar_t* cls, UINT id, DWORD style)
    {
        ::CreateWindowExW(0, cls, L"", WS_CHILD | style, 0, 0, 100, 20, m_hWnd,
                          reinterpret_cast<HMENU>(UINT_PTR(id)), nullptr, nullptr);
    }
};

class MouseDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<MMouseManager>();
        for (int index = 10; index <= 14; ++index)
            manager->GetOrCreateMode(&view, index);
        DLGTEMPLATE head{};
        head.style = WS_POPUP | WS_CAPTION;
        head.cx = 200;
        head.cy = 150;
        // The header is 18 bytes, or 9 words. The 3 extra zero words stand for no menu, the
        // default window class and an empty title, which must follow it in a dialog template.
        bytes.assign(sizeof head / 2 + 3, 0);
        std::memcpy(bytes.data(), &head, sizeof head);
        ASSERT_TRUE(dialog.CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(bytes.data())));
    }
    void TearDown() override { dialog.DestroyWindow(); }
    HWND Item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }
    // Looks the command up by mode index, then uses its place in the editor's list as the row
    // number, so the two orders must agree. An unknown index selects nothing.
    void SelectCommand(int modeIndex)
    {
        const auto commands = dialog.GetEditor().Commands();
        for (size_t i = 0; i < commands.size(); ++i)
            if (commands[i]->binding.modeIndex == modeIndex) {
                LVITEMW item{};
                item.stateMask = LVIS_SELECTED;
                item.state = LVIS_SELECTED;
                ::SendMessageW(Item(CDlgCustomizeMouse::kCommandList), LVM_SETITEMSTATE, i,
                               reinterpret_cast<LPARAM>(&item));
            }
    }
    // Sends the click notice straight to the dialog, which works even on a disabled button. The
    // tests therefore check the enabled state separately.
    void Press(int id) { ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(id))); }
    std::wstring Message() const
    {
        wchar_t text[256] = {};
        ::GetWindowTextW(Item(CDlgCustomizeMouse::kMessage), text, 256);
        return text;
    }
    int ChordLines() const { return int(::SendMessageW(Item(CDlgCustomizeMouse::kChordList), LB_GETCOUNT, 0, 0)); }
    // The cast is unchecked: the dialog must have tied a CMouseHotKey to this control. The verdict
    // is read right after the call, so judging has to happen within it.
    void Record(BYTE code, bool ctrl, bool shift)
    {
        auto* field = static_cast<CMouseHotKey*>(dialog.GetDlgItem(CDlgCustomizeMouse::kChordField));
        field->SetHotMouseKey(code, ctrl, shift, false);
    }

    CPreferencesRP preferences; // the default mouse commands
    Log log;
    Rows rows{log};
    TestView view;
    std::unique_ptr<MMouseManager> manager;
    std::vector<WORD> bytes;
    TestDialog dialog;
};

TEST_F(MouseDialog, ChordsAreJudgedAssignedAndApplied)
{
    ASSERT_EQ(int(::SendMessageW(Item(CDlgCustomizeMouse::kCommandList), LVM_GETITEMCOUNT, 0, 0)), 3);
    EXPECT_FALSE(::IsWindowEnabled(Item(CDlgCustomizeMouse::kAssign))); // nothing selected
    SelectCommand(12);
    // The count to follow: 1 chord now, 2 after Assign, 1 again after Remove.
    EXPECT_EQ(ChordLines(), 1);
    Record(1, true, false); // Ctrl + left
    EXPECT_FALSE(::IsWindowEnabled(Item(CDlgCustomizeMouse::kAssign)));
    EXPECT_EQ(Message(), LoadResourceText(41365));
    Record(3, false, true); // Shift + right belongs to pan
    EXPECT_FALSE(::IsWindowEnabled(Item(CDlgCustomizeMouse::kAssign)));
    // A chord already taken is reported by the name of the command that owns it. The name comes
    // from the editor's table, so the check holds for any wording.
    EXPECT_EQ(Message(), std::wstring(dialog.GetEditor().GetTable().at(13).binding.name));
    Record(6, false, false); // middle double-click is free
    EXPECT_TRUE(::IsWindowEnabled(Item(CDlgCustomizeMouse::kAssign)));
    Press(CDlgCustomizeMouse::kAssign);
    EXPECT_EQ(ChordLines(), 2);
    EXPECT_FALSE(::IsWindowEnabled(Item(CDlgCustomizeMouse::kAssign))); // the field is cleared

    // Remove the right-button chord (first in order) and apply: right drags reach the mode.
    EXPECT_FALSE(::IsWindowEnabled(Item(CDlgCustomizeMouse::kRemove)));
    ::SendMessageW(Item(CDlgCustomizeMouse::kChordList), LB_SETCURSEL, 0, 0);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgCustomizeMouse::kChordList, LBN_SELCHANGE),
                   LPARAM(Item(CDlgCustomizeMouse::kChordList)));
    // LB_SETCURSEL does not notify the parent, so the test sends LBN_SELCHANGE itself; without it
    // the dialog would not learn of the selection and Remove would stay disabled.
    EXPECT_TRUE(::IsWindowEnabled(Item(CDlgCustomizeMouse::kRemove)));
    Press(CDlgCustomizeMouse::kRemove);
    EXPECT_EQ(ChordLines(), 1);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Starts from a mode other than 12, so a right press could reach the rotation only through a
    // binding. False means that none is left.
    manager->ActivateMode(11);
    EXPECT_FALSE(manager->BoundRButtonDown(MK_RBUTTON, {10, 10}));
    MouseBinding found;
    // Looks up the chord recorded above, code 6 without modifiers. Finding it in the manager shows
    // that OK carried over the added chord as well as the removal.
    ASSERT_TRUE(manager->FindBinding(0, 6, &found));
    EXPECT_EQ(found.modeIndex, 12);
}

} // namespace
