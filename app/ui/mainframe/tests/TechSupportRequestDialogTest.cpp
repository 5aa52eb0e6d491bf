// The support request dialog: required fields, the mail to the office, the save question
// after a mail that was not sent, and the settings kept only for a request that went out.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/mainframe/tests/ProfileTestSupport.h"

#include "mfcext/CmdDispatch.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/shell/Mail.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/support/TechSupportRequestDialog.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"
#include "xmlpersist/zip/MZipArchive.h"
#include "platform/tests/TempFolder.h"

namespace {

using profiletest::Answer;
using profiletest::Press;

namespace fs = std::filesystem;
using hvn::win::Prompter;
using hvn::win::PromptStep;
using TechSupportRequest::CDlgRequest;

// Takes the place of the mail program: it keeps each message and answers with the result the test
// has set, success by default.
struct Transport : hvn::win::IMailTransport {
    ULONG Send(const hvn::win::MailMessage& message) override
    {
        sent.push_back(message);
        // Readability is tested during Send because the dialog removes its files afterwards; a
        // check made after the run could not tell a file that was deleted from one that never
        // existed.
        for (const auto& a : message.attachments)
            present.push_back(::access(hvn::win::WideToUtf8(a.path).c_str(), R_OK) == 0);
        return result;
    }
    ULONG result = SUCCESS_SUCCESS;
    std::vector<hvn::win::MailMessage> sent;
    std::vector<bool> present;
};

// An aggregate with defaults, so a test names only the leading members it changes:
// Form{L"Harrowgrove Mars"} keeps the valid last name and leaves history off.
struct Form {
    std::wstring office = L"Harrowgrove Austria";
    std::wstring lastName = L"Ång";
    bool history = false;
};

// Builds the step that fills in the whole form and then presses a button, OK unless told
// otherwise. The first name, company, address and description are fixed; only the members of Form
// vary.
PromptStep Fill(const Form& form, int button = IDOK)
{
    PromptStep step;
    // Form and button are captured by value, because the step runs later, inside DoModal, and must
    // not depend on the caller's objects.
    step.action = [form, button](HWND dialog) {
        SetDlgItemTextW(dialog, CDlgRequest::IDC_OFFICE, form.office.c_str());
        SetDlgItemTextW(dialog, CDlgRequest::IDC_FIRST_NAME, L"Zoë");
        SetDlgItemTextW(dialog, CDlgRequest::IDC_LAST_NAME, form.lastName.c_str());
        SetDlgItemTextW(dialog, CDlgRequest::IDC_COMPANY, L"Parts & Co");
        SetDlgItemTextW(dialog, CDlgRequest::IDC_EMAIL, L"zoe@example.com");
        SetDlgItemTextW(dialog, CDlgRequest::IDC_DESCRIPTION, L"It breaks.");
        CheckDlgButton(dialog, CDlgRequest::IDC_HISTORY, form.history ? BST_CHECKED : BST_UNCHECKED);
        // SendMessageW returns only after the dialog has handled the click, so every field has to
        // be set before this line.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
    return step;
}

// Each test gets its own temporary folder, a recording mail transport and a scripted prompter. The
// destructor puts the global settings back, so that tests do not influence each other.
class TechSupportRequestDialog : public ::testing::Test {
protected:
    TechSupportRequestDialog()
    {
        // mkdtemp writes the final name into the buffer it is given, so it needs a string that can
        // be changed.
        std::string folderText = testsupport::TempPattern("supportdialog");
        char* folder = folderText.data();
        root = mkdtemp(folder);
        // TMP points to a subfolder of its own, apart from the root where a test saves its zip; a
        // test can then ask for an empty temp folder to prove that the dialog has tidied up.
        setenv("TMP", (root / "temp").c_str(), 1);
        fs::create_directories(root / "temp");
        previous = hvn::win::SetMailTransport(&transport);
        Prompter::ClearLog();
        // A prompt beyond the scripted steps fails the test, so a question that nobody expected
        // cannot pass unnoticed.
        Prompter::SetOverrunHandler([](const hvn::win::Prompt&) { ADD_FAILURE() << "unexpected question"; });
    }
    ~TechSupportRequestDialog() override
    {
        // Steps left over mean that a question the test expected was never asked. The count has to
        // be read before ClearScript empties the script.
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
        Prompter::ClearScript();
        Prompter::SetOverrunHandler(nullptr);
        hvn::win::SetMailTransport(previous);
        unsetenv("TMP");
        // The overload with an error code does not throw, which matters in a destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The script must be in place before DoModal, which does not return until one of the steps has
    // closed the dialog.
    INT_PTR Run(std::vector<PromptStep> steps)
    {
        Prompter::ScriptSteps(std::move(steps));
        CDlgRequest dialog;
        return dialog.DoModal();
    }
    // Gives "(none)" if the chapter or element is missing or holds another type, so that a missing
    // setting differs from a stored empty text. The tests in which nothing is kept expect the
    // empty text.
    std::wstring Stored(const wchar_t* key)
    {
        auto* chapter = preferences.FindChapterPath(L"Dialog_Settings/TechSupportRequest");
        auto* e = chapter ? dynamic_cast<CPreferencesElementSimpleRP<std::wstring>*>(chapter->FindElement(key)) : nullptr;
        return e ? e->GetValue() : L"(none)";
    }
    // Filters the log by kind, so the dialog under test and the choice of a file name do not count
    // as questions.
    std::vector<std::wstring> Questions() const
    {
        std::vector<std::wstring> texts;
        for (const auto& p : Prompter::Log())
            if (p.kind == L"MessageBox")
                texts.push_back(p.text);
        return texts;
    }
    CWinApp app{L"TechSupportRequestTest"};
    frametest::EnglishResources english;
    frametest::PrivateRegistry registry;
    CPreferencesRP preferences;
    Transport transport;
    hvn::win::IMailTransport* previous = nullptr;
    fs::path root;
};

TEST_F(TechSupportRequestDialog, ASentMailGoesToTheOfficeAndKeepsTheSettings)
{
    EXPECT_EQ(Run({Fill(Form{})}), IDOK);
    ASSERT_EQ(transport.sent.size(), 1u);
    const hvn::win::MailMessage& mail = transport.sent[0];
    ASSERT_EQ(mail.recipients.size(), 1u);
    EXPECT_EQ(mail.recipients[0].recipientClass, ULONG(MAPI_TO));
    EXPECT_EQ(mail.recipients[0].name, L"support.de@harrowgrove.example");
    EXPECT_EQ(mail.flags, 9u);
    EXPECT_EQ(mail.subject, L"Corvan support request");
    EXPECT_NE(mail.body.find(L"Last name: Ång"), std::wstring::npos);
    // Only the request document: no option was ticked. It was there for the mail program
    // and is gone afterwards.
    ASSERT_EQ(mail.attachments.size(), 1u);
    EXPECT_EQ(transport.present, std::vector<bool>{true});
    // The recorded path outlives the file, so the same attachment can be looked up again after the
    // dialog has closed.
    EXPECT_FALSE(fs::exists(hvn::win::WideToUtf8(mail.attachments[0].path)));
    EXPECT_TRUE(fs::is_empty(root / "temp"));
    EXPECT_EQ(Stored(L"last_name"), L"Ång");
    EXPECT_EQ(Stored(L"office"), L"Harrowgrove Austria");
}

TEST_F(TechSupportRequestDialog, TheRequestNamesTheConvertersVersion)
{
    // The source is global to the program, so it is taken back right after the run, before an
    // ASSERT that could leave the test early.
    TechSupportRequest::SetConverterVersionSource([] { return std::wstring(L"8.1.2"); });
    EXPECT_EQ(Run({Fill(Form{})}), IDOK);
    TechSupportRequest::SetConverterVersionSource(nullptr);
    ASSERT_EQ(transport.sent.size(), 1u);
    // The line breaks on both sides are part of the search, so the version has to stand on a line
    // of its own.
    EXPECT_NE(transport.sent[0].body.find(L"\r\nCAD converter: 8.1.2\r\n"), std::wstring::npos)
        << transport.sent[0].body;
}

TEST_F(TechSupportRequestDialog, AMailNotSentLeadsToTheSaveQuestion)
{
    transport.result = MAPI_USER_ABORT;
    // The target lies in the root and not in the temp folder, so the dialog's clean-up there does
    // not touch it.
    const std::wstring saved = hvn::win::Utf8ToWide((root / "request.zip").string());
    // No: the dialog stays, nothing is kept; then Yes saves the zip.
    EXPECT_EQ(Run({Fill(Form{}), Answer(IDNO), Press(IDOK), Answer(IDYES), Answer(IDOK, saved)}), IDOK);
    // Two texts for three answers: the third answer gives the file name and is not a message box.
    const std::vector<std::wstring> questions = Questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], L"The request could not be sent by mail. Save it as a file to send to "
                            L"support.de@harrowgrove.example by other means?");
    MZipArchive zip;
    ASSERT_TRUE(zip.OpenArchiveRead(saved));
    // One entry, since no option was ticked and only the request document goes in.
    ASSERT_EQ(zip.GetDirectory().size(), 1u);
    EXPECT_EQ(zip.GetDirectory()[0].name, "request.html");
    // The settings are kept although the mail failed: saving the request as a file counts as
    // sending it out.
    EXPECT_EQ(Stored(L"first_name"), L"Zoë");
}

TEST_F(TechSupportRequestDialog, AMailWithoutTheChosenAttachmentsIsNotSent)
{
    // The installation history was asked for, but the registry has no uninstall key: the
    // additional archive fails, so the request is not mailed with the document alone.
    Form form;
    form.history = true;
    EXPECT_EQ(Run({Fill(form), Answer(IDNO), Press(IDCANCEL)}), IDCANCEL);
    EXPECT_TRUE(transport.sent.empty());
    ASSERT_EQ(Questions().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this compares the
    // beginning of the text and leaves the address open.
    EXPECT_EQ(Questions()[0].rfind(L"The request could not be sent by mail.", 0), 0u);
    EXPECT_TRUE(fs::is_empty(root / "temp"));
    EXPECT_EQ(Stored(L"last_name"), L"");
}

TEST_F(TechSupportRequestDialog, NothingIsKeptWithoutARequestThatWentOut)
{
    // Mail fails for both rows, so the office typed by hand ends at the save question and not at a
    // sent mail.
    transport.result = MAPI_E_FAILURE;
    const struct {
        const char* what;
        Form form;
        std::vector<std::wstring> questions;
    } cases[] = {
        {"a required field of blanks", Form{L"Harrowgrove Austria", L"   "}, {L"Please fill in this field."}},
        {"an office typed by hand",
         Form{L"Harrowgrove Mars"},
         {L"The request could not be sent by mail. Save it as a file to send to  by other means?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log would otherwise still hold the previous row's question, and the comparison below
        // takes the whole list.
        Prompter::ClearLog();
        // The expected text decides the answer: the notice about the empty field takes OK, the
        // save question takes No. The dialog stays open in both cases, so a final Cancel is needed
        // to end the run.
        EXPECT_EQ(Run({Fill(c.form), Answer(c.questions[0].rfind(L"Please", 0) == 0 ? IDOK : IDNO), Press(IDCANCEL)}),
                  IDCANCEL);
        // An office that is not known has no address, which is why the second text has two spaces
        // in a row where the address would stand.
        EXPECT_EQ(Questions(), c.questions);
        EXPECT_EQ(Stored(L"last_name"), L"");
    }
}

TEST_F(TechSupportRequestDialog, TheHelpCommandOpensTheDialog)
{
    MFCA::CmdMessageDispatcher commands;
    TechSupportRequest::BindTechSupportRequest(commands);
    bool shown = false;
    PromptStep look;
    // Looks for the office field to be sure that this is the request dialog, then cancels it.
    // Capturing by reference works because the dialog runs and ends inside DispatchMessage, while
    // shown is still alive.
    look.action = [&shown](HWND dialog) {
        shown = GetDlgItem(dialog, CDlgRequest::IDC_OFFICE) != nullptr;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    // The script is set directly and not through Run, because here the command has to create the
    // dialog.
    Prompter::ScriptSteps({look});
    CCmdTarget target;
    MFCA::CmdMessage message(target, 32774, int(CN_COMMAND), nullptr, nullptr);
    MFCA::CmdMessageCall call(message, nullptr, nullptr);
    EXPECT_TRUE(commands.DispatchMessage(call));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(transport.sent.empty());
}

// The contact frame stays open; the choices of what goes along fold away with their button
// and come back as they were.
TEST_F(TechSupportRequestDialog, TheChoicesFoldAwayAndTheContactFrameStaysOpen)
{
    // Set before the dialog is created and put back to 0 after the run, as the icon is shared by
    // all containers.
    CDropContainer::SetDropIcon(1253);
    // Each default is the opposite of what the checks below expect, so a step that returns early,
    // without finding the frames, fails them all.
    struct Seen {
        bool contactOpen = false, contactButton = true, sendOpen = false, foldedHidden = false, backShown = false;
    } seen;
    PromptStep look;
    look.action = [&seen](HWND dialog) {
        auto frame = [dialog](int id) {
            // Finds only a window object that is already attached to the handle; the cast then
            // gives null for any other class, which the check below catches.
            return dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, id)));
        };
        CDropContainer* contact = frame(6858);
        CDropContainer* send = frame(6863);
        if (!contact || !send)
            return;
        seen.contactOpen = contact->IsDrop();
        seen.contactButton = GetDlgItem(contact->m_hWnd, CDropContainer::kButtonId) != nullptr;
        seen.sendOpen = send->IsDrop();
        // The folded state must be read between Undrop and Drop, as the second call shows the
        // choices again.
        send->Undrop();
        seen.foldedHidden = !IsWindowVisible(GetDlgItem(dialog, CDlgRequest::IDC_PICTURES));
        send->Drop();
        seen.backShown = IsWindowVisible(GetDlgItem(dialog, CDlgRequest::IDC_PICTURES)) != FALSE;
    };
    EXPECT_EQ(Run({look, Press(IDCANCEL)}), IDCANCEL);
    CDropContainer::SetDropIcon(0);
    EXPECT_TRUE(seen.contactOpen);
    EXPECT_FALSE(seen.contactButton);
    EXPECT_TRUE(seen.sendOpen);
    EXPECT_TRUE(seen.foldedHidden);
    EXPECT_TRUE(seen.backShown);
}

} // namespace
