// The typed edit: formatting and reading by kind, typed and pasted text, dialog data
// exchange, the private messages, and the in-place edit's end notifications.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/input/MEdit.h"
#include "guicontrols/input/MEditInOtherControl.h"
#include "platform/mfc/AfxException.h"
#include "platform/win/CodePage.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/system/Locale.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/RecordingWindow.h"

namespace {

// Drives the edits with the messages a user or a dialog would cause and reads the outcome from
// their text, selection, beeps, prompts and notifications. Edit() puts a new control on the
// fixture's parent under kEditId, the id by which dialog data exchange and the parent's WM_COMMAND
// handler know it. The locale override, the beep list and the prompt log are shared by the whole
// process, so SetUp and TearDown put them in order around each test. The tables make a new edit
// for each row, so settings of one row do not reach the next.
constexpr UINT kEditId = 1200;

// An edit on a parent window, made with the given decimal separator.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The comma makes the expected texts independent of the machine: "2,500" and the turning
        // of a typed '.' into ',' both rest on it.
        hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L",");
        hvn::win::ClearBeeps();
    }
    void TearDown() override
    {
        // The override would otherwise outlive this fixture and change how later tests format
        // numbers.
        hvn::win::ResetLocaleInfo();
        hvn::win::Prompter::ClearLog();
    }
    // A fresh edit of the kind holding the text with the selection.
    MEdit& Edit(LONG mode, const wchar_t* text = L"", int start = 0, int end = 0)
    {
        // The optional destroys the edit it held, so a reference returned by an earlier call is
        // dead from here on.
        m_edit.reset();
        m_edit.emplace(mode);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a reference.
        EXPECT_TRUE(m_edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(5, 5, 205, 25),
                                   CWnd::FromHandle(m_parent.Handle()), kEditId));
        m_edit->SetWindowText(text);
        // Selected after the text is in place, since setting the text resets the selection.
        m_edit->SetSel(start, end);
        return *m_edit;
    }
    static std::wstring Text(const MEdit& edit) { return edit.ReadText().GetString(); }
    // A failed ASSERT leaves only this helper; the calling test runs on with whatever the
    // clipboard held.
    static void PutOnClipboard(const std::wstring& text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // One more character than the text for the terminator that CF_UNICODETEXT requires: " 12 "
        // takes 5 of them.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        // On success the system owns the block, so it is neither freed nor touched again here.
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
    }

    // A child with WS_VISIBLE counts as visible only while its ancestors are, hence the style on
    // the parents.
    static hvn::win::RecordingWindow::Options Visible()
    {
        hvn::win::RecordingWindow::Options options;
        options.style = WS_OVERLAPPED | WS_VISIBLE;
        return options;
    }
    // Declared before m_edit, so the edit is destroyed while its parent window still exists.
    hvn::win::RecordingWindow m_parent{Visible()};
    std::optional<MEdit> m_edit;
};

} // namespace

TEST_F(EditTest, DecimalValuesShowWithTheSeparatorPrecisionAndScale)
{
    // The scale multiplies on the way out: 1.0 at 25.4 shows "25,4". -0.0004 rounds to zero at
    // three places and keeps its minus unless that is suppressed, but the row with -0.4 at
    // precision 0 expects "-0" even then. DBL_MAX, with its 309 digits before the separator, is
    // shown as "?".
    struct Case {
        double value;
        LONG precision;
        bool trailingZeroes, suppressMinus;
        double scale;
        const wchar_t* shown;
    } cases[] = {
        {2.5, 3, true, false, 1.0, L"2,500"},   {2.5, 3, false, false, 1.0, L"2,5"},
        {100, 0, false, false, 1.0, L"100"},    {-0.0004, 3, true, false, 1.0, L"-0,000"},
        {-0.0004, 3, true, true, 1.0, L"0,000"}, {-0.4, 0, true, true, 1.0, L"-0"},
        {DBL_MAX, 2, true, false, 1.0, L"?"},   {1.0, 1, true, false, 25.4, L"25,4"},
    };
    for (const Case& c : cases) {
        // Each row starts as plain text, so the check of the kind below shows that SetValue itself
        // switched the edit to eDecimal.
        MEdit& edit = Edit(MEdit::eText);
        edit.SetAddTrailingZeroes(c.trailingZeroes);
        edit.SetSuppressMinusSign(c.suppressMinus);
        edit.SetScaleValue(c.scale);
        edit.SetValue(c.value, c.precision);
        EXPECT_EQ(Text(edit), c.shown) << c.value << " at " << c.precision;
        // Only the low byte is compared, which leaves flags above it out of the test.
        EXPECT_EQ(edit.GetMode() & 0xFF, MEdit::eDecimal);
    }
    // The scaled text reads back as the value; a text without digits reads as 0 or fails.
    MEdit& edit = Edit(MEdit::eText);
    edit.SetScaleValue(25.4);
    edit.SetValue(1.0, 1);
    double back = 0;
    // Reading divides by the scale again: "25,4" is 25.4, and 25.4 / 25.4 gives back 1.0.
    ASSERT_TRUE(edit.GetValue(back));
    EXPECT_DOUBLE_EQ(back, 1.0);
    edit.SetWindowText(L"");
    EXPECT_TRUE(edit.GetValue(back));
    EXPECT_EQ(back, 0.0);
    edit.SetFailOnIncorrectNumber(true);
    EXPECT_FALSE(edit.GetValue(back));
}

TEST_F(EditTest, IntegersAndHexadecimalNumbers)
{
    EXPECT_EQ(MEdit::ParseHex(L"1F"), 31u);
    // Parsing stops at the first character that is no hexadecimal digit and keeps what it has: 1 *
    // 16 + 15 = 31.
    EXPECT_EQ(MEdit::ParseHex(L"1FZ"), 31u);
    EXPECT_EQ(MEdit::ParseHex(L""), 0u);
    // Nine digits make 0x1FFFFFFFF; the leading 1 falls out at the top and the low 32 bits stay.
    EXPECT_EQ(MEdit::ParseHex(L"1ffffffff"), 0xFFFFFFFFu) << "wraps at 32 bits";

    MEdit& edit = Edit(MEdit::eInteger, L"-1");
    DWORD unsignedValue = 0;
    ASSERT_TRUE(edit.GetValue(unsignedValue));
    // A negative text is not refused here: -1 read as unsigned is 2^32 - 1.
    EXPECT_EQ(unsignedValue, 4294967295u);
    // The cast picks the signed overload, and that choice is what adds eSigned to the mode checked
    // below.
    edit.SetValue(LONG(-42));
    EXPECT_EQ(Text(edit), L"-42");
    EXPECT_EQ(edit.GetMode(), MEdit::eInteger | MEdit::eSigned);

    // Replaces the edit the fixture holds, so the reference named edit must not be used past this
    // line.
    MEdit& hex = Edit(MEdit::eHex | MEdit::eEnterReportsChange);
    hex.SetValue(DWORD(255));
    EXPECT_EQ(Text(hex), L"FF");
    EXPECT_EQ(hex.GetMode(), MEdit::eHex | MEdit::eEnterReportsChange) << "the kind and flags stay";

    // The settings through the private messages.
    int32_t mode = 0;
    // The private messages carry a pointer to the caller's variable in lParam; a getter writes its
    // answer there and not into the message result.
    hex.SendMessage(MEdit::kGetMode, 0, reinterpret_cast<LPARAM>(&mode));
    EXPECT_EQ(mode, MEdit::eHex | MEdit::eEnterReportsChange);
    mode = MEdit::eDecimal;
    hex.SendMessage(MEdit::kSetMode, 0, reinterpret_cast<LPARAM>(&mode));
    // The mode is replaced as a whole, so eEnterReportsChange is gone along with the old kind.
    EXPECT_EQ(hex.GetMode(), MEdit::eDecimal);
    float f = 2.5f;
    double d = 25.4;
    hex.SendMessage(MEdit::kSetFloatScale, 0, reinterpret_cast<LPARAM>(&f));
    hex.SendMessage(MEdit::kSetDoubleScale, 0, reinterpret_cast<LPARAM>(&d));
    // Cleared so that the getters must really write both. The float scale is expected to be 2.5
    // still, although the double scale was set after it: the two are kept apart.
    f = 0;
    d = 0;
    hex.SendMessage(MEdit::kGetFloatScale, 0, reinterpret_cast<LPARAM>(&f));
    hex.SendMessage(MEdit::kGetDoubleScale, 0, reinterpret_cast<LPARAM>(&d));
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(d, 25.4);
}

TEST_F(EditTest, TypedCharactersAreFilteredByKind)
{
    // A typed '.' becomes the locale's separator: "125" with the caret at 2 turns into "12,5" with
    // the caret at 3. A separator without a digit before it gets a 0, so "5" becomes "0,5". What
    // the selection covers is judged as already gone: a second '-' before "-5" is refused, but it
    // may replace the selected one, and a separator may replace the whole of "1,5".
    struct Case {
        LONG kind;
        const wchar_t* text;
        int start, end;
        wchar_t typed;
        const wchar_t* after; // null: refused with a beep, text unchanged
        int caret;            // the selection afterwards, where it matters (-1: not checked)
    } cases[] = {
        {MEdit::eInteger, L"5", 0, 0, L'-', L"-5", 1},
        {MEdit::eInteger, L"-5", 0, 0, L'-', nullptr, -1},
        {MEdit::eInteger, L"-5", 0, 1, L'-', L"-5", 1},
        {MEdit::eInteger, L"5", 1, 1, L'+', nullptr, -1},
        {MEdit::eInteger, L"5", 1, 1, L'x', nullptr, -1},
        {MEdit::eDecimal, L"125", 2, 2, L'.', L"12,5", 3},
        {MEdit::eDecimal, L"1,5", 3, 3, L',', nullptr, -1},
        {MEdit::eDecimal, L"5", 0, 0, L',', L"0,5", 2},
        {MEdit::eDecimal, L"1,5", 0, 3, L'.', L"0,", 2},
        {MEdit::eDecimal, L"5", 0, 0, L'-', L"-5", 1},
        {MEdit::eDecimal, L"-5", 0, 0, L'+', nullptr, -1},
        {MEdit::eHex, L"", 0, 0, L'g', nullptr, -1},
        {MEdit::eHex, L"1", 1, 1, L'a', L"1A", 2},
        {MEdit::eRange, L"1-3", 3, 3, L',', L"1-3,", 4},
        {MEdit::eRange, L"1", 1, 1, L'x', nullptr, -1},
        {MEdit::eText, L"", 0, 0, L'x', L"x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " text '" << hvn::win::WideToUtf8(c.text) << "' typed '"
                                        << char(c.typed) << "'");
        MEdit& edit = Edit(c.kind, c.text, c.start, c.end);
        // Cleared after the edit is set up, so the count below covers the typed character alone.
        hvn::win::ClearBeeps();
        // Sent and not posted, so the filter has run by the time the text is read.
        edit.SendMessage(WM_CHAR, c.typed, 1);
        EXPECT_EQ(Text(edit), c.after ? c.after : c.text);
        EXPECT_EQ(hvn::win::Beeps().size(), c.after ? 0u : 1u);
        if (c.caret >= 0) {
            int start = -1, end = -1;
            edit.GetSel(start, end);
            EXPECT_EQ(start, c.caret);
            EXPECT_EQ(end, c.caret);
        }
    }
}

TEST_F(EditTest, PastedTextIsCheckedByKind)
{
    // Pasting changes a text before judging it: " 12 " loses its blanks and "-2.5" gets the comma.
    // It is judged as a whole, so "1fZ" is refused here although ParseHex would stop at the Z and
    // return 31. The refused "1-2" must bring back both the "7" it would have replaced and its
    // selection from 0 to 1.
    struct Case {
        LONG kind;
        const wchar_t* text;
        int start, end;
        const wchar_t* clip;
        const wchar_t* after; // null: refused, the old text and selection come back
    } cases[] = {
        {MEdit::eInteger, L"", 0, 0, L" 12 ", L"12"},   {MEdit::eInteger, L"7", 0, 1, L"1-2", nullptr},
        {MEdit::eDecimal, L"", 0, 0, L"1.2.3", nullptr}, {MEdit::eDecimal, L"", 0, 0, L"-2.5", L"-2,5"},
        {MEdit::eHex, L"", 0, 0, L"1fZ", nullptr},      {MEdit::eRange, L"", 0, 0, L"1", nullptr},
        {MEdit::eText, L"ab", 1, 1, L"X", L"aXb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hvn::win::WideToUtf8(c.clip));
        PutOnClipboard(c.clip);
        MEdit& edit = Edit(c.kind, c.text, c.start, c.end);
        hvn::win::ClearBeeps();
        edit.SendMessage(WM_PASTE);
        EXPECT_EQ(Text(edit), c.after ? c.after : c.text);
        EXPECT_EQ(hvn::win::Beeps().size(), c.after ? 0u : 1u);
        int start = -1, end = -1;
        edit.GetSel(start, end);
        if (!c.after) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST_F(EditTest, DialogExchangeRefusesWhatTheVariableCannotTake)
{
    // The refusals take their wording from these string ids; %d is filled with the length limit,
    // which is 4 in the first prompt.
    guitest::Texts texts({{573, L"at most %d characters"}, {455, L"a decimal number"}, {454, L"a positive value"}});
    MEdit& edit = Edit(MEdit::eText);
    CWnd* dialog = CWnd::FromHandle(m_parent.Handle());
    // FALSE carries variables into the controls, TRUE carries the controls' contents back and
    // validates them.
    CDataExchange load(dialog, FALSE), save(dialog, TRUE);

    CString text = L"abcdef";
    DDX(&load, kEditId, text, 4);
    // Loading does not apply the limit: all six characters are shown although only 4 are allowed.
    EXPECT_EQ(Text(edit), L"abcdef");
    // CUserException abandons an exchange after the user has been told; a length equal to the
    // limit, 6 below, still passes.
    EXPECT_THROW(DDX(&save, kEditId, text, 4), CUserException);
    EXPECT_NO_THROW(DDX(&save, kEditId, text, 6));

    double value = 7.5;
    // Without this flag an empty text reads as 0 and there would be nothing to refuse.
    edit.SetFailOnIncorrectNumber(true);
    edit.SetValue(L"");
    edit.SetMode(MEdit::eDecimal);
    EXPECT_THROW(DDX(&save, kEditId, value, 2), CUserException);
    EXPECT_EQ(value, 7.5) << "the variable keeps its value";

    DWORD count = 9;
    edit.SetValue(L"-3");
    // A negative number does not fit an unsigned variable, so count keeps its 9; the same text is
    // accepted for the LONG further down.
    EXPECT_THROW(DDX(&save, kEditId, count), CUserException);
    EXPECT_EQ(count, 9u);
    edit.SetValue(L"12");
    DDX(&save, kEditId, count);
    EXPECT_EQ(count, 12u);
    LONG signedValue = 0;
    edit.SetValue(L"-3");
    DDX(&save, kEditId, signedValue);
    EXPECT_EQ(signedValue, -3);

    // Three refusals gave three prompts, in the order of the calls above; the exchanges that
    // passed gave none.
    const auto prompts = guitest::TakePrompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0].text, L"at most 4 characters");
    EXPECT_EQ(prompts[1].text, L"a decimal number");
    EXPECT_EQ(prompts[2].text, L"a positive value");
    EXPECT_EQ(prompts[2].buttons, MB_OK);
}

TEST_F(EditTest, InPlaceEditsTellTheirOwnerHowTheyEnded)
{
    // The optional keeps a null text, meaning no change, apart from an empty one.
    struct Heard {
        int code;
        std::optional<std::wstring> text;
        int item, subItem;
    };
    std::vector<Heard> heard;
    // The code decides which structure lParam points to; codes other than kComboEditEnded,
    // NM_RETURN included, are read as NMLVDISPINFOW. The texts are copied at once, so nothing
    // depends on the sender's buffer after the notification.
    auto listen = [&heard](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_NOTIFY)
            return std::nullopt;
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == MEditInOtherControl::kComboEditEnded) {
            const auto* r = reinterpret_cast<const MEditInOtherControlNotify*>(lParam);
            heard.push_back({int(header->code), r->text ? std::optional<std::wstring>(r->text) : std::nullopt, r->item,
                             r->subItem});
        } else {
            const auto* r = reinterpret_cast<const NMLVDISPINFOW*>(lParam);
            heard.push_back({int(header->code),
                             r->item.pszText ? std::optional<std::wstring>(r->item.pszText) : std::nullopt,
                             r->item.iItem, r->item.iSubItem});
        }
        return 0;
    };
    hvn::win::RecordingWindow::Options ownerOptions = Visible();
    ownerOptions.handler = listen;
    // Owner and report share the listener, and heard does not note which window was told. The
    // owner is declared first, so the report, its child, is destroyed before it.
    hvn::win::RecordingWindow owner(ownerOptions);
    hvn::win::RecordingWindow::Options reportOptions;
    reportOptions.style = WS_CHILD | WS_VISIBLE;
    reportOptions.parent = owner.Handle();
    reportOptions.id = 77;
    reportOptions.rect = RECT{0, 0, 300, 200};
    reportOptions.handler = listen;
    hvn::win::RecordingWindow report(reportOptions);

    auto open = [&](MEditInOtherControl::EOwner kind, const wchar_t* start) {
        // 3 and 2 are the item and sub-item expected back in the notifications. The pointer must
        // not be used once the edit has ended; the test calls delete itself only in the last step,
        // where nothing else ended it.
        auto* edit = new MEditInOtherControl(kind, 3, 2, start);
        EXPECT_TRUE(edit->Create(WS_CHILD | WS_BORDER, CRect(10, 10, 110, 30), CWnd::FromHandle(report.Handle()), 501));
        EXPECT_EQ(::GetFocus(), edit->m_hWnd);
        EXPECT_EQ(::GetCapture(), edit->m_hWnd);
        return edit;
    };
    // Called directly because no message loop runs here; a true result means the key was consumed
    // and goes no further.
    auto key = [](MEditInOtherControl* edit, WPARAM vk) {
        MSG msg{edit->m_hWnd, WM_KEYDOWN, vk, 0, 0, {0, 0}};
        EXPECT_TRUE(edit->PreTranslateMessage(&msg));
    };

    // A report cell, ended by Enter with its text unchanged: NM_RETURN, then the end of
    // the label edit, both without a text and as if from the report list.
    key(open(MEditInOtherControl::eReportList, L"12"), VK_RETURN);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].code, NM_RETURN);
    EXPECT_EQ(heard[1].code, int(LVN_ENDLABELEDITW));
    // LVN_FIRST is -100 and the wide end-of-label-edit code lies 76 below it.
    EXPECT_EQ(heard[1].code, -176);
    EXPECT_FALSE(heard[1].text);
    EXPECT_EQ(heard[1].item, 3);
    EXPECT_EQ(heard[1].subItem, 2);

    // Changed and committed: the new text.
    heard.clear();
    MEditInOtherControl* edit = open(MEditInOtherControl::eReportList, L"12");
    edit->SendMessage(WM_CHAR, L'7');
    key(edit, VK_TAB);
    ASSERT_EQ(heard.size(), 2u);
    // "7" and not "127": the starting text is selected when the edit opens, so the first typed
    // character replaces it. Tab commits just as Enter does.
    EXPECT_EQ(heard[1].text, std::optional<std::wstring>(L"7"));

    // Esc on a report cell tells nothing.
    heard.clear();
    edit = open(MEditInOtherControl::eReportList, L"12");
    edit->SendMessage(WM_CHAR, L'7');
    key(edit, VK_ESCAPE);
    EXPECT_TRUE(heard.empty());

    // A combo box's text part hears its own code; Esc gives a null text.
    edit = open(MEditInOtherControl::eComboBox, L"red");
    edit->SendMessage(WM_CHAR, L'x');
    key(edit, VK_ESCAPE);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, 0x505A);
    EXPECT_FALSE(heard[0].text);

    // The focus moving away cancels; the owner deleting it ends it without a word.
    heard.clear();
    edit = open(MEditInOtherControl::eComboBox, L"red");
    edit->SendMessage(WM_CHAR, L'x');
    ::SetFocus(owner.Handle());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].text);
    heard.clear();
    edit = open(MEditInOtherControl::eComboBox, L"red");
    // Kept aside because the object that knows the handle is about to go.
    const HWND window = edit->m_hWnd;
    delete edit;
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(heard.empty());
}

TEST_F(EditTest, EnterReportsToTheParentAsTheFlagsSay)
{
    std::vector<UINT> codes;
    hvn::win::RecordingWindow::Options options = Visible();
    options.handler = [&codes](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // The low word of wParam is the control's id and the high word its notification code.
        if (message == WM_COMMAND && LOWORD(wParam) == kEditId)
            codes.push_back(HIWORD(wParam));
        return std::nullopt;
    };
    hvn::win::RecordingWindow parent(options);
    // With both flags set only the command code is sent, so one press of Enter never reports
    // twice.
    struct Case {
        LONG flags;
        UINT code; // 0: none
    } cases[] = {{MEdit::eEnterReportsCommand, MEdit::kEnterCommand},
                 {MEdit::eEnterReportsChange, EN_CHANGE},
                 {MEdit::eEnterReportsChange | MEdit::eEnterReportsCommand, MEdit::kEnterCommand},
                 {0, 0}};
    for (const Case& c : cases) {
        MEdit edit(MEdit::eText | c.flags);
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), CWnd::FromHandle(parent.Handle()), kEditId));
        // Drops whatever the parent heard while the edit was being created.
        codes.clear();
        edit.SendMessage(WM_KEYDOWN, VK_RETURN);
        EXPECT_EQ(codes, c.code ? std::vector<UINT>{c.code} : std::vector<UINT>{}) << c.flags;
        // In a dialog, Enter goes to the default button unless the control asks for all keys; only
        // eEnterReportsChange makes the edit ask.
        const bool wantsAll = (edit.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS) != 0;
        EXPECT_EQ(wantsAll, (c.flags & MEdit::eEnterReportsChange) != 0);
    }
}
