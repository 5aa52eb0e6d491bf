// The message box: button sets and results, Help, the check box and the remembered
// answers, the close box without Cancel, default buttons and the message's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dyndialog/dialogs/CDialogMessage.h"
#include "guicontrols/tests/GuiTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

// 139 as a language library defines it (the language's name), asked before the libraries'.
const std::map<unsigned, std::wstring> kCaptions = {
    {139, L"English"},   {9001, L"OK"},        {141, L"Abort"},     {142, L"Retry"},   {143, L"Ignore"},   {144, L"Yes"},
    {145, L"No"},        {146, L"Yes to all"}, {147, L"No to all"}, {156, L"Close"},  {303, L"Cancel"},
    {680, L"Ignore all"}, {681, L"Skip"},     {784, L"HvnDynDialog"}, {785, L"End"}, {1834, L"Skip all"},
    {1835, L"Help"},     {1836, L"Do not show this again"}, {1837, L"Do not ask again"},
};

// The defaulted comparison covers both id and caption, so a whole list of buttons can be compared
// with one EXPECT_EQ.
struct ButtonSeen {
    int id;
    std::wstring text;
    bool operator==(const ButtonSeen&) const = default;
};

// The push buttons of the dialog, left to right (the check box apart).
std::vector<ButtonSeen> Buttons(HWND dialog)
{
    // Each button is kept with its left edge in screen coordinates, because GetWindow walks the
    // children in Z order, which need not be their order on screen.
    std::vector<std::pair<LONG, ButtonSeen>> found;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        // Only the check box is left out. Any other child window would land in the list, so the
        // comparisons also require that the message itself is not a child window.
        if (id == static_cast<int>(CDialogMessage::kCheckBoxId))
            continue;
        // Captions longer than 63 characters would be cut here; those in kCaptions are far
        // shorter.
        wchar_t text[64] = {};
        GetWindowTextW(child, text, 64);
        RECT r{};
        GetWindowRect(child, &r);
        found.push_back({r.left, ButtonSeen{id, text}});
    }
    // The left edge is the only key, so this order is meaningful only while the buttons stand in
    // one row without sharing a left edge.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ButtonSeen> buttons;
    for (const auto& f : found)
        buttons.push_back(f.second);
    return buttons;
}

using Step = std::function<void(HWND)>;

// Sends the notification a click would cause instead of clicking the control. The id therefore
// needs no button: GetDlgItem then gives null, and the dialog still receives the command, which is
// how a box without buttons is ended with 2.
void Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The click goes to the control itself, since a bare WM_COMMAND to the dialog would leave the
// check mark as it was. It toggles, so a second call would untick the box.
void Tick(HWND dialog)
{
    SendMessageW(GetDlgItem(dialog, CDialogMessage::kCheckBoxId), BM_CLICK, 0, 0);
}

// Runs the steps on the dialog while it is shown.
void Script(std::vector<Step> steps)
{
    // The steps are queued before the dialog exists and run inside DoModal or ShowMessage.
    // Whatever they capture by reference must outlive that call.
    std::vector<hvn::win::PromptStep> script;
    for (auto& step : steps)
        script.push_back({0, std::move(step), {}});
    hvn::win::Prompter::ScriptSteps(std::move(script));
}

// Gives each test an application whose profile lives in a temporary folder, a fixed set of
// captions and an empty prompt script. Remembered answers thus never pass from one test to the
// next through the registry.
class MessageBoxTest : public ::testing::Test {
protected:
    // The folder is made and set as the registry before any profile access, so that the remembered
    // answers are written below it.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        m_app.SetRegistryKey(L"Maker");
        hvn::win::Prompter::ClearScript();
    }
    // Runs before the members are destroyed, so the registry folder is reset while the temporary
    // folder still exists. Steps left by a test that stopped early are dropped here as well.
    void TearDown() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::SetRegistryFolder("");
    }
    // A question remembered under text id 4242 (the format is that id).
    static const wchar_t* Question() { return reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(4242)); }

    // Members are destroyed in reverse order: the texts go first, then the application, and the
    // folder last.
    testsupport::TempFolder m_folder;
    CWinApp m_app{L"MessageTest"};
    guitest::Texts m_texts{kCaptions};
};

} // namespace

// The first part runs the box once for each type from 0 to 15 and ends it with its last button.
// The second part adds a help id and checks that Help joins the row without ending the dialog.
TEST_F(MessageBoxTest, EveryTypeShowsItsButtonsInOrderAndHelpComesLast)
{
    // The index in this table is the type passed to the constructor, so the order of the rows
    // matters. Type 2, for example, is Abort, Retry, Ignore with the ids 3, 4 and 5.
    const std::vector<std::vector<ButtonSeen>> expected = {
        {{1, L"OK"}},
        {{1, L"OK"}, {2, L"Cancel"}},
        {{3, L"Abort"}, {4, L"Retry"}, {5, L"Ignore"}},
        {{6, L"Yes"}, {7, L"No"}, {2, L"Cancel"}},
        {{6, L"Yes"}, {7, L"No"}},
        {{4, L"Retry"}, {2, L"Cancel"}},
        {{6, L"Yes"}, {10, L"Yes to all"}, {7, L"No"}, {11, L"No to all"}},
        {{6, L"Yes"}, {10, L"Yes to all"}, {7, L"No"}, {11, L"No to all"}, {2, L"Cancel"}},
        {{2, L"Cancel"}},
        {{5, L"Ignore"}, {12, L"Ignore all"}, {13, L"Skip"}, {14, L"Skip all"}},
        {{5, L"Ignore"}, {12, L"Ignore all"}, {13, L"Skip"}, {14, L"Skip all"}, {2, L"Cancel"}},
        {{13, L"Skip"}, {14, L"Skip all"}, {2, L"Cancel"}},
        {{6, L"Yes"}, {7, L"No"}, {5, L"Ignore"}},
        {{8, L"Close"}},
        {{6, L"Yes"}, {16, L"End"}},
        {},
    };
    for (UINT type = 0; type < 16; ++type) {
        // Type 15 has no button to press, so 2 is sent for it. For the others the id of the last
        // button is also the expected result, such as 5 for type 2.
        const int last = expected[type].empty() ? 2 : expected[type].back().id;
        std::vector<ButtonSeen> seen;
        Script({[&](HWND d) {
            seen = Buttons(d);
            Press(d, last);
        }});
        // The help id is 0 here, and the expected rows show that no Help button is added for it.
        CDialogMessage dialog(L"Caption", nullptr, type, 0, L"Message %d", 7);
        EXPECT_EQ(dialog.DoModal(), last) << type;
        EXPECT_EQ(seen, expected[type]) << type;
        // The format and its argument are already joined in the dialog's text, and it can still be
        // read after the dialog has closed.
        EXPECT_EQ(std::wstring(dialog.GetMessageText().GetString()), L"Message 7");
    }

    // The viewer is one shared instance, so earlier requests are dropped before exactly one is
    // expected below.
    hvn::win::HelpViewer::Instance().Reset();
    m_app.m_pszHelpFilePath = L"corvan.chm";
    std::vector<ButtonSeen> seen;
    bool openAfterHelp = false;
    Script({[&](HWND d) {
        seen = Buttons(d);
        // Help must leave the box open. The window is checked straight after it, and only the
        // following press of No ends DoModal, with 7.
        Press(d, 15);
        openAfterHelp = IsWindow(d) && IsWindowVisible(d);
        Press(d, 7);
    }});
    CDialogMessage help(L"Caption", nullptr, 4, 321, L"Question");
    EXPECT_EQ(help.DoModal(), 7);
    EXPECT_EQ(seen, (std::vector<ButtonSeen>{{6, L"Yes"}, {7, L"No"}, {15, L"Help"}}));
    EXPECT_TRUE(openAfterHelp);
    const auto requests = hvn::win::HelpViewer::Instance().Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The help id is sent with 0x20000 added: 321 becomes 131393.
    EXPECT_EQ(requests[0].data, 321u + 0x20000u);
    EXPECT_EQ(requests[0].command, 15u);
    hvn::win::HelpViewer::Instance().Reset();
}

// Follows the tick through three ways of asking. DoModal and a plain ShowMessage return 0x8001,
// the button id 1 with the bit 0x8000 for the tick. With kRemember the caller gets 1, while the
// profile keeps 0x8001.
TEST_F(MessageBoxTest, ATickedOkIsRememberedAndThenAnsweredWithoutAsking)
{
    const UINT flags = 1 | CDialogMessage::kCheckBox;
    Script({[](HWND d) {
        Tick(d);
        Press(d, IDOK);
    }});
    CDialogMessage direct(L"Caption", nullptr, flags, 0, L"Go on?");
    EXPECT_EQ(direct.DoModal(), 0x8001);

    Script({[](HWND d) {
        Tick(d);
        Press(d, IDOK);
    }});
    EXPECT_EQ(CDialogMessage::ShowMessage(L"Caption", nullptr, flags, 0, L"Go on?"), 0x8001u);

    Script({[](HWND d) {
        Tick(d);
        Press(d, IDOK);
    }});
    const UINT remembered = flags | CDialogMessage::kRemember | CDialogMessage::kFormatIsId;
    EXPECT_EQ(CDialogMessage::ShowMessage(L"Caption", nullptr, remembered, 0, Question()), 1u);
    EXPECT_TRUE(CDialogMessage::mg_message_was_shown);
    // The default of -1 tells a missing value from a stored 0. The entry is named after the text
    // id, and its stored value still carries the tick.
    EXPECT_EQ(m_app.GetProfileInt(L"Questions", L"4242", -1), 0x8001);

    // No step is scripted for this call. The answer comes from the profile, and
    // mg_message_was_shown is how a caller can tell that nobody was asked.
    EXPECT_EQ(CDialogMessage::ShowMessage(L"Caption", nullptr, remembered, 0, Question()), 1u);
    EXPECT_FALSE(CDialogMessage::mg_message_was_shown);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);

    // Clearing removes the entry rather than setting it to 0, so the read falls back to -1 and the
    // question is asked again.
    CDialogMessage::ClearAllAnswers();
    EXPECT_EQ(m_app.GetProfileInt(L"Questions", L"4242", -1), -1);
    EXPECT_TRUE(CDialogMessage::ShouldAsk(4242));
}

// Only an agreeing answer may replace the question. A ticked No comes back as 7 without the tick
// bit, and the next call still shows the box.
TEST_F(MessageBoxTest, NoAndCancelAreNeverAnsweredWithoutAsking)
{
    const UINT flags = 3 | CDialogMessage::kCheckBox | CDialogMessage::kRemember | CDialogMessage::kFormatIsId;
    // The second pass is the real check: it starts with whatever the first ticked No left in the
    // profile and must show the box again.
    for (int pass = 0; pass < 2; ++pass) {
        Script({[](HWND d) {
            Tick(d);
            Press(d, IDNO);
        }});
        EXPECT_EQ(CDialogMessage::ShowMessage(L"Caption", nullptr, flags, 0, Question()), 7u);
        EXPECT_TRUE(CDialogMessage::mg_message_was_shown) << pass;
    }
    Script({[](HWND d) {
        Tick(d);
        Press(d, IDCANCEL);
    }});
    EXPECT_EQ(CDialogMessage::ShowMessage(L"Caption", nullptr, flags, 0, Question()), 2u);
    // Reading 0 instead of the default -1 means that the entry exists but holds no answer.
    EXPECT_EQ(m_app.GetProfileInt(L"Questions", L"4242", -1), 0); // a ticked Cancel is not kept
    Script({[](HWND d) {
        Tick(d);
        Press(d, IDCANCEL);
    }});
    // Without kRemember a ticked Cancel is also returned as a plain 2, whereas a ticked OK gives
    // 0x8001.
    CDialogMessage direct(L"Caption", nullptr, 3 | CDialogMessage::kCheckBox, 0, L"?");
    EXPECT_EQ(direct.DoModal(), 2);
}

// A literal text has no id to store an answer under. ShowMessage still returns 1 and not 0x8001,
// so kRemember alone is enough to strip the tick.
TEST_F(MessageBoxTest, RememberingALiteralMessageTouchesNoProfileButStripsTheTick)
{
    const UINT flags = 1 | CDialogMessage::kCheckBox | CDialogMessage::kRemember;
    Script({[](HWND d) {
        Tick(d);
        Press(d, IDOK);
    }});
    EXPECT_EQ(CDialogMessage::ShowMessage(L"Caption", nullptr, flags, 0, L"Literal"), 1u);
    // The key returned here is closed by the caller, which is why the null check is an ASSERT and
    // RegCloseKey follows.
    HKEY key = m_app.GetAppRegistryKey();
    ASSERT_NE(key, nullptr);
    // Deleting the subtree can only succeed if the section exists, so the failure shows that it
    // was never created.
    EXPECT_NE(m_app.DelRegTree(key, L"Questions"), ERROR_SUCCESS); // nothing was written
    RegCloseKey(key);
}

// Type 15 has no buttons and type 4 has only Yes and No, so their close box is greyed. Type 1 has
// Cancel and keeps it enabled. The cancel command ends all three with 2.
TEST_F(MessageBoxTest, WithoutCancelTheCloseBoxIsDisabledAndEscapeGivesTwo)
{
    for (UINT type : {15u, 4u, 1u}) {
        UINT closeState = 0;
        Script({[&](HWND d) {
            // The menu state is read inside the step because the window is gone once DoModal
            // returns. FALSE asks for the window's own system menu instead of resetting it.
            closeState = GetMenuState(GetSystemMenu(d, FALSE), SC_CLOSE, MF_BYCOMMAND);
            SendMessageW(d, WM_COMMAND, IDCANCEL, 0); // Escape
        }});
        CDialogMessage dialog(L"Caption", nullptr, type, 0, L"Wait");
        EXPECT_EQ(dialog.DoModal(), 2) << type;
        EXPECT_EQ((closeState & MF_GRAYED) != 0, type != 1) << type;
    }
}

// The default bits are added to the type. With type 3 the buttons are Yes 6, No 7 and Cancel 2, so
// 0x100 picks the second one, No.
TEST_F(MessageBoxTest, DefaultBitsChooseTheFocusedButtonWithinTheSet)
{
    struct Case {
        UINT bits;
        int focused; // 0: no default button of the set
    };
    // The value 0x200 reaches the third and last button and 0x400 matches none of the set, while
    // 0x700 falls back to the first button.
    for (const Case& c : {Case{0x000, 6}, Case{0x100, 7}, Case{0x200, 2}, Case{0x400, 0}, Case{0x700, 6}}) {
        // Starting at -1, which is no button's id, makes a step that did not run fail the
        // comparison.
        int focused = -1, defId = -1;
        Script({[&](HWND d) {
            focused = GetDlgCtrlID(GetFocus());
            // The low word of the reply is the id of the default button; the high word holds a
            // flag and must be cut off.
            defId = LOWORD(SendMessageW(d, DM_GETDEFID, 0, 0));
            Press(d, IDCANCEL);
        }});
        CDialogMessage dialog(L"Caption", nullptr, 3 | c.bits, 0, L"Choose");
        dialog.DoModal();
        // When no button is chosen only the default id is checked, and it must be none of the
        // three. Where the focus lies is left open.
        if (c.focused) {
            EXPECT_EQ(focused, c.focused) << c.bits;
            EXPECT_EQ(defId, c.focused) << c.bits;
        } else {
            EXPECT_TRUE(defId != 6 && defId != 7 && defId != 2) << c.bits << " " << defId;
        }
    }
}

TEST_F(MessageBoxTest, TheCheckBoxCaptionFallsBackAndStartsTickedWhenAsked)
{
    // These texts hold only the caption 9001, so the lookup for the check box finds nothing and
    // the fallback text appears.
    guitest::Texts withoutCaptions{{{9001, L"OK"}}};
    std::wstring caption;
    int checked = -1;
    Script({[&](HWND d) {
        wchar_t text[64] = {};
        GetWindowTextW(GetDlgItem(d, CDialogMessage::kCheckBoxId), text, 64);
        caption = text;
        checked = static_cast<int>(SendDlgItemMessageW(d, CDialogMessage::kCheckBoxId, BM_GETCHECK, 0, 0));
        Press(d, IDOK);
    }});
    CDialogMessage dialog(L"Caption", nullptr, CDialogMessage::kCheckBox | CDialogMessage::kCheckBoxTicked, 0, L"x");
    // Nothing ticks the box here. It starts ticked, so OK alone already returns 1 with 0x8000.
    // With no type bits set the box is type 0, which has just OK.
    EXPECT_EQ(dialog.DoModal(), 0x8001);
    EXPECT_EQ(caption, L"Title failed to load");
    EXPECT_EQ(checked, BST_CHECKED);
}

// The text is formatted by the constructor and by SetMessage, so its length can be checked without
// showing the dialog. Of 3000 characters 2047 remain.
TEST_F(MessageBoxTest, MessagesAreCutAt2047Characters)
{
    const std::wstring longText(3000, L'a');
    CDialogMessage dialog(L"Caption", nullptr, 0, 0, L"%s", longText.c_str());
    EXPECT_EQ(dialog.GetMessageText().GetLength(), 2047);
    // A later SetMessage replaces the whole text, including one that was cut.
    dialog.SetMessage(L"%d and %s", 5, L"five");
    EXPECT_EQ(std::wstring(dialog.GetMessageText().GetString()), L"5 and five");
}

// Storing 0x8006 keeps the answer 6 and stops the asking. Storing 6 without the tick also returns
// 6, but takes the kept answer back, so loading gives 0.
TEST_F(MessageBoxTest, StoredAnswersKeepOnlyTickedOnes)
{
    EXPECT_EQ(CDialogMessage::StoreAnswer(9, 0x8006), 6u);
    EXPECT_FALSE(CDialogMessage::ShouldAsk(9));
    EXPECT_EQ(CDialogMessage::LoadAnswer(9), 6u);
    EXPECT_EQ(CDialogMessage::StoreAnswer(9, 6), 6u);
    EXPECT_TRUE(CDialogMessage::ShouldAsk(9));
    EXPECT_EQ(CDialogMessage::LoadAnswer(9), 0u);
}

TEST_F(MessageBoxTest, TheBoxGrowsWithItsTextAndKeepsTheCheckBoxAboveOneRowOfButtons)
{
    struct Seen {
        CRect window, check;
        std::vector<CRect> buttons;
    };
    // Shows the box with the given text and copies its rectangles while it is open. All are in
    // screen coordinates, so they can be compared directly.
    auto run = [&](const wchar_t* text) {
        Seen seen;
        Script({[&](HWND d) {
            GetWindowRect(d, &seen.window);
            GetWindowRect(GetDlgItem(d, CDialogMessage::kCheckBoxId), &seen.check);
            // The ids follow the left to right order of type 7, which the gap check between
            // neighbours relies on.
            for (int id : {6, 10, 7, 11, 2}) {
                CRect r;
                GetWindowRect(GetDlgItem(d, id), &r);
                seen.buttons.push_back(r);
            }
            Press(d, IDCANCEL);
        }});
        // The text goes in as an argument of %s, so a percent sign in it would not be read as a
        // format.
        CDialogMessage dialog(L"Caption", nullptr, 7 | 0x20 | CDialogMessage::kCheckBox, 0, L"%s", text);
        dialog.DoModal();
        return seen;
    };
    const Seen small = run(L"One line");
    const Seen tall = run(L"1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    // Ten lines against one must add more than 50 pixels; the margin leaves room for different
    // font heights.
    EXPECT_GT(tall.window.Height(), small.window.Height() + 50);
    for (const Seen* s : {&small, &tall}) {
        for (size_t i = 1; i < s->buttons.size(); ++i) {
            EXPECT_EQ(s->buttons[i].top, s->buttons[0].top);
            // Neighbouring buttons are exactly 7 pixels apart, whatever the height of the text.
            EXPECT_EQ(s->buttons[i].left, s->buttons[i - 1].right + 7);
        }
        EXPECT_LT(s->check.bottom, s->buttons[0].top);
        EXPECT_GE(s->buttons[0].left, s->window.left);
        EXPECT_LE(s->buttons.back().right, s->window.right);
        EXPECT_LE(s->buttons[0].bottom, s->window.bottom);
    }
}
