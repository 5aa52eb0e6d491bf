// The import dialog's choices: the adopt boxes' folder checks and the confirmation.
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ui/mainframe/tests/ProfileTestSupport.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/files/DriveRoots.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/profiles/ImportProfileDialog.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "platform/tests/TempFolder.h"

namespace {

using profiletest::Answer;
using profiletest::Press;

namespace fs = std::filesystem;
using hvn::win::Prompter;
using hvn::win::PromptStep;
using S = ProfileTransferSettings;

// The tests reach the dialog's boxes by these ids. A tick in the first ends in
// target.adopt[AdoptMachineFiles], one in the second in target.import[ImportMachineFiles].
constexpr int kMachinesAdopt = 6204;
constexpr int kMachinesImport = 6181;

// Builds a scripted step that flips a box the way a mouse click would. CheckDlgButton changes the
// tick without telling the dialog, so the WM_COMMAND has to follow it or the folder check would
// not run. The vector is written while the dialog runs and must outlive Run.
PromptStep Click(int control, std::vector<int>* shownAfter = nullptr)
{
    PromptStep step;
    step.action = [control, shownAfter](HWND dialog) {
        CheckDlgButton(dialog, control, IsDlgButtonChecked(dialog, control) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(dialog, control)));
        if (shownAfter)
            shownAfter->push_back(IsDlgButtonChecked(dialog, control) == BST_CHECKED);
    };
    return step;
}

// Runs the real dialog against a script of answers, with a temporary folder as the place to adopt.
// Tests fill source, call Run and then read target and Warnings.
class ImportProfileDialog : public ::testing::Test {
protected:
    ImportProfileDialog() : target(L"p.mpf"), source(L"p.mpf")
    {
        // mkdtemp writes the final name into the pattern it is given, so the pattern needs a
        // writable string of its own.
        std::string folderText = testsupport::TempPattern("importdialog");
        char* folder = folderText.data();
        root = mkdtemp(folder);
        Prompter::ClearLog();
        Prompter::SetOverrunHandler([](const hvn::win::Prompt&) { ADD_FAILURE() << "unexpected question"; });
    }
    ~ImportProfileDialog() override
    {
        // A step left over means that the dialog asked fewer questions than the test expected.
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
        Prompter::ClearScript();
        Prompter::SetOverrunHandler(nullptr);
        // With an error code remove_all reports a failure without throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Makes a new dialog over the same target and source, so what the dialog accepts is read from
    // target after the call.
    INT_PTR Run(std::vector<PromptStep> steps)
    {
        Prompter::ScriptSteps(std::move(steps));
        CDlgImportCorvanProfile dialog(target, source);
        return dialog.DoModal();
    }
    // The closing confirmation is a message box too and counts here: an accepted folder gives one
    // text, a refused one two.
    std::vector<std::wstring> Warnings() const
    {
        std::vector<std::wstring> texts;
        for (const auto& p : Prompter::Log())
            if (p.kind == L"MessageBox")
                texts.push_back(p.text);
        return texts;
    }
    CWinApp app{L"ImportProfileDialogTest"};
    frametest::EnglishResources english;
    fs::path root;
    S target, source;
};

TEST_F(ImportProfileDialog, AdoptingAFolderChecksIt)
{
    // K: stands for the temporary root, so a path on it has a drive but may lack its folder. Q: is
    // left unmapped.
    hvn::win::DriveRootScope drive(L'K', root.string());
    const struct {
        const char* what;
        std::wstring folder;
        bool kept;
        std::wstring warning;
    } cases[] = {
        {"no location in the profile", L"", false, L"The profile holds no location for this folder."},
        {"a drive this computer lacks", L"Q:\\Machines", false, L"The drive Q:\\ does not exist on this computer."},
        {"a missing folder on an existing drive", L"K:\\Machines\\new", true, L""},
        {"an existing folder", hvn::win::Utf8ToWide(root.string()), true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prompter::ClearLog();
        source.SetSlot(S::MachineFiles, c.folder, true);
        std::vector<int> shown;
        std::vector<PromptStep> steps = {Click(kMachinesAdopt, &shown)};
        // The refusal comes up at the tick, so its answer must stand between the click and the
        // press of OK.
        if (!c.kept)
            steps.push_back(Answer(IDOK));
        steps.push_back(Press(IDOK));
        steps.push_back(Answer(IDYES));
        EXPECT_EQ(Run(std::move(steps)), IDOK);
        const std::vector<std::wstring> warnings = Warnings();
        ASSERT_EQ(warnings.size(), c.kept ? 1u : 2u);
        if (!c.kept)
            EXPECT_EQ(warnings[0], c.warning);
        EXPECT_EQ(target.adopt[S::AdoptMachineFiles], c.kept);
    }
}

TEST_F(ImportProfileDialog, AnUnwritableFolderCannotBeAdopted)
{
    // Permission bits do not stop the super-user, so the folder below would count as writable.
    if (geteuid() == 0)
        GTEST_SKIP() << "the super-user writes everywhere";
    fs::create_directories(root / "locked");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::wstring folder = hvn::win::Utf8ToWide((root / "locked").string());
    source.SetSlot(S::MachineFiles, folder, true);
    EXPECT_EQ(Run({Click(kMachinesAdopt), Answer(IDOK), Press(IDOK), Answer(IDYES)}), IDOK);
    EXPECT_EQ(Warnings().front(), L"The folder " + folder + L" cannot be written.");
    EXPECT_FALSE(target.adopt[S::AdoptMachineFiles]);
    // Gives the rights back before the fixture removes the tree.
    fs::permissions(root / "locked", fs::perms::owner_all);
}

TEST_F(ImportProfileDialog, TheConfirmationDecidesWhetherTheChoicesArrive)
{
    // The root exists and can be written, so the adopt box raises no warning and the script needs
    // no answer for one.
    source.SetSlot(S::MachineFiles, hvn::win::Utf8ToWide(root.string()), true);
    const struct {
        int answer;
        INT_PTR result;
    } cases[] = {{IDNO, IDCANCEL}, {IDYES, IDOK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each round starts from a fresh target, or the second would see what the first left
        // behind.
        target = S(L"p.mpf");
        target.import[S::ImportGuiProfile] = false; // must stay as it is on No
        // The import box starts ticked and the click clears it, while the click on the adopt box
        // sets it. On Yes the machine files are therefore adopted but not imported.
        EXPECT_EQ(Run({Click(kMachinesImport), Click(kMachinesAdopt), Press(IDOK), Answer(c.answer)}), c.result);
        const bool yes = c.answer == IDYES;
        EXPECT_EQ(target.import[S::ImportGuiProfile], yes);
        EXPECT_EQ(target.import[S::ImportHoldrex], yes);
        EXPECT_FALSE(target.import[S::ImportMachineFiles]);
        EXPECT_EQ(target.adopt[S::AdoptMachineFiles], yes);
        EXPECT_FALSE(target.adopt[S::AdoptFixProfiles]);
    }
}

// The adopt boxes lie in an open frame without a fold button; they stay where they can be
// ticked.
TEST_F(ImportProfileDialog, TheAdoptBoxesLieInAnOpenFrame)
{
    bool open = false, boxesShown = false;
    PromptStep look;
    look.action = [&](HWND dialog) {
        auto* frame = dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, 6210)));
        open = frame && frame->IsDrop() && !GetDlgItem(frame->m_hWnd, CDropContainer::kButtonId);
        boxesShown = IsWindowVisible(GetDlgItem(dialog, kMachinesAdopt)) && frame && frame->IsControlMy(kMachinesAdopt);
    };
    // Cancel leaves the dialog without the confirmation, so no answer is scripted.
    EXPECT_EQ(Run({look, Press(IDCANCEL)}), IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_TRUE(boxesShown);
}

} // namespace
