// The secure edit, the decimal up-down control, the hot key controls and the dialog data
// helpers, driven through their windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "GuiTestSupport.h"
#include "guicontrols/input/CSecureEditEx.h"
#include "guicontrols/input/DialogDataHelpers.h"
#include "guicontrols/input/HotKeyControls.h"
#include "guicontrols/input/MEdit.h"
#include "guicontrols/input/MNumSpinCtrl.h"
#include "platform/mfc/AfxException.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/system/Locale.h"
#include "platform/win/window/Input.h"

namespace {

// A framework window, so that the controls' notifications are reflected to them.
class InputControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pins the decimal separator to a point, so that the numbers and messages compared here do
        // not depend on the machine's regional settings.
        hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L".");
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    void TearDown() override
    {
        // The window goes first, while the test's locale still applies. The prompt log and the
        // message queue outlive a test, so both are emptied to keep leftovers out of the next one.
        m_parent.DestroyWindow();
        hvn::win::ResetLocaleInfo();
        guitest::TakePrompts();
        Pump();
    }
    static void Pump() { guitest::PumpMessages(); }
    // Changes the keyboard state as well as queueing the key. The injected input has to be pumped
    // before the next message is sent, because messages such as WM_KEYDOWN do not say which
    // modifiers are held.
    static void Hold(WORD key, bool down)
    {
        hvn::win::InjectKey(key, down);
        Pump();
    }
    static std::wstring Text(const CWnd& wnd)
    {
        CString text;
        wnd.GetWindowText(text);
        return text.GetString();
    }
    CWnd m_parent;
};

// The clear text comes back in a buffer that the caller must release through DeletePassword, so it
// is copied out first. A null result becomes a visible marker and is not mistaken for an empty
// password.
std::wstring Password(const CSecureEditEx& edit)
{
    wchar_t* clear = edit.GetPassword();
    std::wstring out = clear ? clear : L"<null>";
    CSecureEditEx::DeletePassword(clear);
    return out;
}

} // namespace

TEST_F(InputControls, SecureEditShowsStarsAndKeepsTheCharactersApart)
{
    CSecureEditEx edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &m_parent, 10));
    edit.SetFocus();
    for (wchar_t c : std::wstring(L"abc"))
        edit.SendMessage(WM_CHAR, c, 1);
    EXPECT_EQ(Text(edit), L"***");
    EXPECT_EQ(Password(edit), L"abc");
    // Backspace must shorten the stars and the stored characters together, or the two would no
    // longer match position by position.
    edit.SendMessage(WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(Text(edit), L"**");
    EXPECT_EQ(Password(edit), L"ab");

    // Typed in the middle: stored in place.
    edit.SetSel(1, 1);
    // The caret stands after the first star, so the new character goes between a and b in the
    // hidden text too, not at its end.
    edit.SendMessage(WM_CHAR, L'X', 1);
    EXPECT_EQ(Password(edit), L"aXb");

    // A drag over the text leaves no selection.
    edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
    edit.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 5));
    int start = 0, end = 0;
    // Equal ends mean an empty selection, although the mouse moved across the stars with the
    // button down.
    edit.GetSel(start, end);
    EXPECT_EQ(start, end);
    edit.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 5));

    // Shift+Home empties window and password.
    Hold(VK_SHIFT, true);
    edit.SendMessage(WM_KEYDOWN, VK_HOME, 1);
    Hold(VK_SHIFT, false);
    EXPECT_EQ(Text(edit), L"");
    EXPECT_EQ(Password(edit), L"");

    edit.SetPassword(L"secret");
    EXPECT_EQ(Text(edit), L"******");
    EXPECT_EQ(Password(edit), L"secret");
    // A null password is accepted and clears the window, just as an empty one would.
    edit.SetPassword(nullptr);
    EXPECT_EQ(Text(edit), L"");

    // Without secure mode the window holds the text itself.
    edit.EnableSecureMode(FALSE);
    edit.SetPassword(L"plain");
    EXPECT_EQ(Text(edit), L"plain");
    EXPECT_EQ(Password(edit), L"plain");
    CSecureEditEx::DeletePassword(nullptr);
}

TEST_F(InputControls, SpinPositionsClampAndWrap)
{
    MEdit buddy(MEdit::eDecimal | MEdit::eSigned);
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &m_parent, 20));
    MNumSpinCtrl spin;
    // (1 - 0) / 0.1 gives ten positions. The control has no window yet, so the range is kept and
    // handed to the native control when that is created.
    spin.SetRangeAndDelta(0, 1, 0.1);
    EXPECT_EQ(spin.GetPositionCount(), 10) << "set before the window exists";
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(100, 0, 120, 20), &m_parent, 21));
    spin.SetBuddy(&buddy);
    int lower = -1, upper = -1;
    spin.GetRange32(lower, upper);
    EXPECT_EQ(upper, 10) << "applied at creation";
    spin.SetRangeAndDelta(0, 1e7, 1);
    // Ten million steps would be needed, so the count is capped at 32767.
    EXPECT_EQ(spin.GetPositionCount(), 32767);
    spin.SetRangeAndDelta(0, 5, 0);
    EXPECT_EQ(spin.GetPositionCount(), 32767) << "step 0 only stores";

    // Acts out one click on an arrow. The notification goes to the parent, which reflects it to
    // the control, and the control works out the new value from iDelta. The position is set each
    // time, so the cases do not depend on one another.
    auto step = [&](double from, int delta, bool wrap) {
        spin.ModifyStyle(wrap ? 0 : UDS_WRAP, wrap ? UDS_WRAP : 0);
        spin.SetPos(from);
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = spin.m_hWnd;
        nm.hdr.idFrom = 21;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        m_parent.SendMessage(WM_NOTIFY, 21, reinterpret_cast<LPARAM>(&nm));
        return spin.GetPos();
    };
    spin.SetRangeAndDelta(0, 10, 1);
    // Nine places are needed for the cases that differ from a whole number by 5e-9 or 2e-8.
    spin.SetDecimalPlaces(9);
    // A result outside the range stops at the nearer end or, when wrapping, jumps to the other:
    // 0.3 - 1 = -0.7 gives 0 or 10. An overshoot of 5e-9 is tolerated and the value stays as
    // computed, while 2e-8 counts as past the end.
    struct Case {
        double from;
        int delta;
        bool wrap;
        double to;
    } cases[] = {
        {10, 1, false, 10},   {10, 1, true, 0},   {0.3, -1, false, 0},          {0.3, -1, true, 10},
        {4, 1, false, 5},     {4, -2, true, 2},   {9.000000005, 1, false, 10.000000005}, // within 1e-8
        {9.00000002, 1, false, 10}, {9.00000002, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.delta << " " << c.wrap);
        // The tolerance is far below 5e-9, so a value cut back to 10 would not pass for
        // 10.000000005.
        EXPECT_NEAR(step(c.from, c.delta, c.wrap), c.to, 1e-12);
    }
    spin.SetPos(2.5);
    EXPECT_EQ(int(spin.SendMessage(UDM_GETPOS32)), 3) << "2.5 of 0 to 10 in ten positions, rounded";
}

TEST_F(InputControls, HotMouseKeyNamesTheMouseActionWithItsModifiers)
{
    guitest::Texts texts({{1845, L"None"}, {1849, L"Right double-click"}, {1852, L"Wheel rotation"}});
    CHvnHotMouseKeyCtrl control;
    ASSERT_TRUE(control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &m_parent, 30));
    // Starts with values that differ from most of the expected ones, so a getter that leaves an
    // output unwritten is noticed.
    BYTE code = 9;
    bool ctrl = true, shift = true, alt = true;

    Hold(VK_CONTROL, true);
    control.SendMessage(WM_RBUTTONDBLCLK, MK_RBUTTON | MK_CONTROL, MAKELPARAM(5, 5));
    control.GetHotMouseKey(code, ctrl, shift, alt);
    EXPECT_EQ(code, CHvnHotMouseKeyCtrl::eRightDoubleClick);
    EXPECT_TRUE(ctrl);
    EXPECT_FALSE(shift);
    EXPECT_FALSE(alt);
    EXPECT_TRUE(control.IsModifierLatched());
    // The modifier's name is taken from the system, which keeps the comparison independent of the
    // keyboard language.
    EXPECT_EQ(CHvnHotMouseKeyCtrl::GetHotMouseKeyName(code, ctrl, shift, alt),
              CHotKeyCtrl::GetKeyName(VK_CONTROL, FALSE) + L" + Right double-click");
    // Ctrl held on: the shown combination stays until Ctrl is released.
    control.SendMessage(WM_KEYDOWN, VK_CONTROL, 1);
    control.GetHotMouseKey(code, ctrl, shift, alt);
    EXPECT_EQ(code, CHvnHotMouseKeyCtrl::eRightDoubleClick);
    // The key-up message is what ends the latch; the injected Ctrl is let go only afterwards.
    control.SendMessage(WM_KEYUP, VK_CONTROL, 1);
    EXPECT_FALSE(control.IsModifierLatched());
    Hold(VK_CONTROL, false);

    // A plain key sets nothing.
    control.SendMessage(WM_KEYDOWN, 'A', 1);
    control.GetHotMouseKey(code, ctrl, shift, alt);
    EXPECT_EQ(code, CHvnHotMouseKeyCtrl::eRightDoubleClick);

    // The high word is the wheel movement, 120 for one notch, and the low word carries no
    // modifier. The new action replaces the old combination completely, including its Ctrl.
    control.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    control.GetHotMouseKey(code, ctrl, shift, alt);
    EXPECT_EQ(code, CHvnHotMouseKeyCtrl::eWheel);
    EXPECT_FALSE(ctrl);

    // With a modifier but no action the name ends in the plus sign, as for a combination still
    // being entered. "None" appears only when there is no modifier either.
    EXPECT_EQ(CHvnHotMouseKeyCtrl::GetHotMouseKeyName(0, false, true, false),
              CHotKeyCtrl::GetKeyName(VK_SHIFT, FALSE) + L" + ");
    EXPECT_EQ(CHvnHotMouseKeyCtrl::GetHotMouseKeyName(0, false, false, false), CString(L"None"));
    control.SetHotMouseKey(CHvnHotMouseKeyCtrl::eWheel, false, false, true);
    control.GetHotMouseKey(code, ctrl, shift, alt);
    EXPECT_TRUE(alt);
}

TEST_F(InputControls, HotKeyTakesAnyKeyWithTheModifiersHeld)
{
    CHvnHotKeyCtrl control;
    ASSERT_TRUE(control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &m_parent, 31));
    control.SetRules(HKCOMB_NONE, HOTKEYF_ALT); // ignored: any key goes
    Hold(VK_SHIFT, true);
    // Bit 24 of lParam marks an extended key and comes back as HOTKEYF_EXT. Shift is not part of
    // the message and is taken from the key held down around it.
    control.SendMessage(WM_KEYDOWN, VK_DELETE, 1 | (1 << 24));
    Hold(VK_SHIFT, false);
    WORD key = 0, modifiers = 0;
    control.GetHotKey(key, modifiers);
    EXPECT_EQ(key, VK_DELETE);
    EXPECT_EQ(modifiers, HOTKEYF_SHIFT | HOTKEYF_EXT);
    control.SendMessage(WM_KEYDOWN, 'Q', 1);
    control.GetHotKey(key, modifiers);
    EXPECT_EQ(key, 'Q');
    EXPECT_EQ(modifiers, 0);
}

TEST_F(InputControls, DialogChecksShowTheLibrarysTexts)
{
    guitest::Texts texts({{540, L"blank"}, {541, L"positive"}, {542, L"at least %s"}, {543, L"between %s and %s"},
                          {544, L"at least %d characters"}});
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &m_parent, 40));
    // The checks act only while data is being saved. The same two characters that fail a minimum
    // of 3 with the first object pass with the second.
    CDataExchange save(&m_parent, TRUE), load(&m_parent, FALSE);
    guitest::TakePrompts();

    EXPECT_THROW(DDV_MinEditCharCount(&save, 40, 1), CUserException);
    edit.SetWindowText(L"ab");
    EXPECT_THROW(DDV_MinEditCharCount(&save, 40, 3), CUserException);
    EXPECT_NO_THROW(DDV_MinEditCharCount(&save, 40, 2));
    EXPECT_NO_THROW(DDV_MinEditCharCount(&load, 40, 3));
    // The whole text counts, beyond 63 characters too.
    edit.SetWindowText(std::wstring(70, L'x').c_str());
    EXPECT_NO_THROW(DDV_MinEditCharCount(&save, 40, 70));

    // The upper bound of 3.4e38 is left out of the message, which then names the lower bound
    // alone, or just asks for a positive number when that bound is 0.
    EXPECT_THROW(DDV_MinMaxDouble2(&save, -1, 0, 3.4e38), CUserException);
    EXPECT_THROW(DDV_MinMaxDouble2(&save, 0.1, 0.5, 3.4e38), CUserException);
    EXPECT_THROW(DDV_MinMaxDouble2(&save, 7, 1, 5), CUserException);
    // The bounds are floats, and 0.001f is not exactly 0.001, yet the message must show the short
    // form "0.001".
    EXPECT_THROW(DDV_MinMaxFloat2(&save, 100.5f, 0.001f, 100.0f), CUserException);
    EXPECT_NO_THROW(DDV_MinMaxDouble2(&save, 3, 1, 5));
    const auto prompts = guitest::TakePrompts();
    std::vector<std::wstring> shown;
    for (const auto& p : prompts) {
        shown.push_back(p.text);
        EXPECT_EQ(p.icon, UINT(MB_ICONWARNING));
    }
    // One box for each of the six throwing calls, in call order; the calls that pass add nothing
    // to the log.
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"blank", L"at least 3 characters", L"positive", L"at least 0.5",
                                                L"between 1 and 5", L"between 0.001 and 100"}));

    // Trailing zeros are dropped only after the decimal point: 0.5 stays short, while 100 keeps
    // both of its zeros.
    struct Case {
        double bound;
        const wchar_t* text;
    } bounds[] = {{100, L"100"}, {0.5, L"0.5"}, {0.25, L"0.25"}, {0.001, L"0.001"}, {0, L"0"}, {-2.5, L"-2.5"}};
    for (const Case& c : bounds)
        EXPECT_EQ(FormatRangeBound(c.bound), CString(c.text));
}
