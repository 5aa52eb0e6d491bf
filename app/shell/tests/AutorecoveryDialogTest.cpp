// The recovery question's two services for the session log: the log by mail and a copy.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/logging/MLogManager.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/Mail.h"
#include "platform/win/window/Prompter.h"
#include "shell/services/CorvanRecoveryClient.h"
#include "shell/startup/LanguageLibrary.h"
#include "platform/tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using hvn::win::Prompter;
using hvn::win::PromptStep;

struct Transport : hvn::win::IMailTransport {
    ULONG Send(const hvn::win::MailMessage& message) override
    {
        sent.push_back(message);
        return SUCCESS_SUCCESS;
    }
    std::vector<hvn::win::MailMessage> sent;
};

PromptStep Press(int button)
{
    PromptStep step;
    step.action = [button](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); };
    return step;
}

PromptStep Answer(int answer, const std::wstring& text = L"")
{
    PromptStep step;
    step.answer = answer;
    step.text = text;
    return step;
}

struct AutorecoveryDialog : ::testing::Test {
    AutorecoveryDialog()
    {
        std::string folderText = testsupport::TempPattern("autorecovery");
        char* folder = folderText.data();
        root = mkdtemp(folder);
        previous = hvn::win::SetMailTransport(&transport);
        Prompter::SetOverrunHandler([](const hvn::win::Prompt&) { ADD_FAILURE() << "unexpected question"; });
    }
    void SetUp() override { ASSERT_TRUE(LoadLanguageLibrary(1)); }
    ~AutorecoveryDialog() override
    {
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
        Prompter::ClearScript();
        Prompter::SetOverrunHandler(nullptr);
        hvn::win::SetMailTransport(previous);
        AfxSetResourceHandle(nullptr);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    INT_PTR Run(std::vector<PromptStep> steps)
    {
        Prompter::ScriptSteps(std::move(steps));
        CDlgAutorecovery dialog;
        return dialog.DoModal();
    }
    CWinApp app{L"AutorecoveryTest"};
    Transport transport;
    hvn::win::IMailTransport* previous = nullptr;
    fs::path root;
};

TEST_F(AutorecoveryDialog, TheLogGoesByMailWithoutRecipientAndIsCopied)
{
    MLogManager manager;
    const fs::path log = root / "session_1.log";
    ASSERT_TRUE(manager.OpenLogFile(MFileName(hvn::win::Utf8ToWide(log.string()).c_str()), false));
    manager.Error(nullptr, L"the line before the crash");
    const std::wstring copy = hvn::win::Utf8ToWide((root / "kept.log").string());
    EXPECT_EQ(Run({Press(CDlgAutorecovery::IDC_MAIL_LOG), Press(CDlgAutorecovery::IDC_SAVE_LOG), Answer(IDOK, copy),
                   Press(IDOK)}),
              IDOK);
    ASSERT_EQ(transport.sent.size(), 1u);
    const hvn::win::MailMessage& mail = transport.sent[0];
    EXPECT_TRUE(mail.recipients.empty());
    EXPECT_TRUE(mail.subject.empty());
    ASSERT_EQ(mail.attachments.size(), 1u);
    EXPECT_EQ(hvn::win::ToFsPath(mail.attachments[0].path), log.string());
    EXPECT_TRUE(fs::exists(root / "kept.log"));
}

TEST_F(AutorecoveryDialog, ACopyThatFailsIsReported)
{
    MLogManager manager;
    ASSERT_TRUE(manager.OpenLogFile(MFileName(hvn::win::Utf8ToWide((root / "session_1.log").string()).c_str()), false));
    const fs::path target = root / "missing" / "kept.log";
    Prompter::ClearLog();
    EXPECT_EQ(Run({Press(CDlgAutorecovery::IDC_SAVE_LOG), Answer(IDOK, hvn::win::Utf8ToWide(target.string())),
                   Answer(IDOK), Press(IDCANCEL)}),
              IDCANCEL);
    std::vector<std::wstring> boxes;
    for (const auto& p : Prompter::Log())
        if (p.kind == L"MessageBox")
            boxes.push_back(p.text);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(L"The file " + hvn::win::Utf8ToWide(target.string()) + L" cannot be created.\n", 0), 0u);
}

TEST_F(AutorecoveryDialog, WithoutALogFileBothButtonsDoNothing)
{
    std::optional<MLogManager> manager;
    for (bool withManager : {false, true}) {
        SCOPED_TRACE(withManager);
        if (withManager)
            manager.emplace(); // a manager that has no file
        EXPECT_EQ(Run({Press(CDlgAutorecovery::IDC_MAIL_LOG), Press(CDlgAutorecovery::IDC_SAVE_LOG), Press(IDCANCEL)}),
                  IDCANCEL);
        EXPECT_TRUE(transport.sent.empty());
    }
}

TEST_F(AutorecoveryDialog, TheClientRecoversExactlyOnOK)
{
    using CorvanCore::RecoveryAnswer;
    for (const auto& [button, answer] :
         {std::pair{IDOK, RecoveryAnswer::Recover}, std::pair{IDCANCEL, RecoveryAnswer::Discard}}) {
        Prompter::ScriptSteps({Press(button)});
        EXPECT_EQ(CorvanRecoveryClient().AskToRecover(), answer) << button;
    }
    // Headless with nothing scripted: nobody can answer, so the question is not put.
    Prompter::ClearScript();
    Prompter::ClearLog();
    EXPECT_EQ(CorvanRecoveryClient().AskToRecover(), RecoveryAnswer::Later);
    EXPECT_TRUE(Prompter::Log().empty());
}

} // namespace
