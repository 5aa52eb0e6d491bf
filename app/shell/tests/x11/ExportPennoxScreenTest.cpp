// The platform export to a Pennox machine as a person reaches it in the running program: with
// the machine's post-processing on in the Pennox format and a connector machine of the same
// build envelope in the preferences, the Export Platform command (33093) shows that machine in
// the dialog's connector list; OK with a support parameter file that does not validate asks
// whether to go on, and No leaves the dialog open. A part an earlier support-program run left
// ("PylonixResult") is off the platform while the dialog is open and back after Cancel. A
// communicator that does not answer brings up a wait window whose Cancel ends the wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "PennoxOnScreen.h"

#include "exchange/tags/QuenlyPartTags.h"
#include "kernel/mesh/core/MStlBase.h"
#include "machines/buildprep/connector/TalbrookCommunicator.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "dyndialog/progress/CDlgProgress.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "slicing/formats/SliceFormatCodes.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/export/ExportPlatformDialog.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

using app_screen::AppScreenHarness;

namespace {

// Screen coordinates, not client ones, because the harness clicks at a point on the screen.
POINT MiddleOf(HWND window) { return app_screen::Centre(AppScreenHarness::ScreenRect(window)); }

// Reads a combo box through its window messages, in list order. A null handle gives an empty
// vector, and so does CB_ERR (-1) as the count, since the loop then never starts.
std::vector<std::wstring> ListEntries(HWND list)
{
    std::vector<std::wstring> out;
    const LRESULT n = list ? ::SendMessageW(list, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < n; ++i) {
        // CB_GETLBTEXT takes no buffer size, so an entry must fit in 255 characters and the
        // terminator.
        wchar_t text[256] = {};
        ::SendMessageW(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

// Finds a top-level window whose title is not known beforehand, by ruling out the known ones. The
// first visible window that is neither frame nor dialog wins, so the answer is only clear while
// one such window is shown. A null dialog rules out nothing, because no enumerated handle is null;
// the result is null when no window matches.
HWND OtherShownWindow(HWND frame, HWND dialog)
{
    struct Search {
        HWND frame, dialog, found;
    } search{frame, dialog, nullptr};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            if (w != s->frame && w != s->dialog && ::IsWindowVisible(w)) {
                s->found = w;
                // FALSE stops the enumeration, so a later window cannot replace the one found.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

using app_screen::AddConnectorMachine;
using app_screen::AddCube;
using app_screen::AddPennoxPlatform;
using app_screen::RemovePlatform;

TEST(ExportPennoxScreenTest, TheMatchingMachineIsListedAndNoToAnInvalidSupportFileKeepsTheDialog)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_NE(run, nullptr) << failure;
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    ASSERT_NE(db, nullptr);

    // The connector's folders in a private folder; no communicator is there to start.
    testsupport::TempFolder folder("pennox-screen");
    ASSERT_TRUE(folder.IsValid());
    // A copy, because the next lines write through the reference that Places() returns; the copy
    // is put back after the run.
    const Talbrook::ConnectorPlaces savedPlaces = Talbrook::Places();
    Talbrook::Places().communicator = folder.WFile("no-communicator");
    Talbrook::Places().localFolder = hvn::win::Utf8ToWide(folder.Path()) + L"/";
    // The profile names screen_par as its support file, and no such file is written to the folder.
    // The same name is looked for later in the text of the question.
    folder.Write("Defaults.pmt", "<Parameters><part_profiles><part_profile_default><name>Std</name>"
                                 "<pylonix_par>screen_par</pylonix_par></part_profile_default></part_profiles></Parameters>");
    CPreferencesRPTalbrook* chapter = AddConnectorMachine(L"Screen Vat", folder.Path());
    ASSERT_NE(chapter, nullptr);

    constexpr UINT kExport = 33093;
    // The steps capture these by reference: one step stores a handle and later ones read it, so
    // they must be declared outside the steps and outlive Run.
    CorvanCore::DataSet* platform = nullptr;
    HWND dialog = nullptr, list = nullptr, box = nullptr;
    const std::wstring caption = L"Export Platform: Screen Pennox";
    // Captures the pointer by reference, since it is still null here. It may be called only after
    // the first step has set the platform. Items that are not parts add 0 to the count.
    const auto partsOnPlatform = [&platform] {
        size_t n = 0;
        for (CorvanCore::IDataItem* item : platform->GetItems())
            n += dynamic_cast<CorvanCore::Part*>(item) != nullptr;
        return n;
    };
    // Each step is a name, a condition to wait for and an action that runs once it holds. The
    // returned text is empty when all steps went through, which is checked after the settings are
    // restored.
    const std::string stuck = harness.Run({
        {"the program ready", [&] { return !db->GetMainDataSet()->GetItems().empty(); },
         [&] {
             platform = AddPennoxPlatform(db, L"Screen Pennox", true);
             CorvanCore::Part* result = AddCube(db, platform, L"support program result");
             PartTags::GetOrCreateQuenlyPartTags(*result)->tags = {L"PylonixResult"};
             db->MoveItemToDataSet(platform, result, false);
             db->ActivateDataSet(platform);
             // Clearing the log first means a prompt found later was raised by this export. The
             // command is then posted, not sent: SendMessageW would return only when the handler
             // had finished, while the following steps have to work with the windows it opens.
             hvn::win::Prompter::ClearLog();
             ::PostMessageW(frame, WM_COMMAND, kExport, 0);
         }},
        {"the export dialog with its connector list",
         [&] {
             // FindWindowW compares the whole title, so the caption has to contain the exact
             // platform name given in the first step.
             dialog = ::FindWindowW(nullptr, caption.c_str());
             list = dialog ? ::GetDlgItem(dialog, int(CDlgExportPlatform::kConnectorList)) : nullptr;
             return list && AppScreenHarness::Mapped(dialog) && ::IsWindowVisible(list);
         },
         [&] {
             // Comparing the whole list also fails on an extra machine, such as one left in the
             // shared program by another test.
             EXPECT_EQ(ListEntries(list), std::vector<std::wstring>{L"Screen Vat"});
             EXPECT_EQ(partsOnPlatform(), 1u) << "the earlier result is off the platform";
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDOK)));
         }},
        {"the support file question on the screen",
         [&] {
             // Looked up anew on each try, so another window seen first does not stick; the No
             // button is what marks the question.
             box = OtherShownWindow(frame, dialog);
             return box && AppScreenHarness::Mapped(box) && ::GetDlgItem(box, IDNO);
         },
         [&] {
             AppScreenHarness::FocusOnScreen(box);
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(box, IDNO)));
         }},
        {"the question answered, the dialog still open", [&] { return !::IsWindow(box); },
         [&] {
             EXPECT_TRUE(::IsWindow(dialog) && ::IsWindowVisible(dialog));
             // The list is read again to show that answering No left its contents as they were.
             EXPECT_EQ(ListEntries(list), std::vector<std::wstring>{L"Screen Vat"});
             bool asked = false;
             // The question's window is gone by now, so its text is taken from the prompter's log.
             for (const hvn::win::Prompt& prompt : hvn::win::Prompter::Log())
                 asked |= prompt.text.find(L"screen_par") != std::wstring::npos;
             EXPECT_TRUE(asked) << "the question names the support file";
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDCANCEL)));
         }},
        {"the dialog closed", [&] { return !::IsWindow(dialog); },
         [&] {
             // Two parts were on the platform before the export and one while the dialog was open.
             // The count has to come before RemovePlatform, as it reads the platform's items.
             EXPECT_EQ(partsOnPlatform(), 2u) << "the cancelled export gave the earlier result back";
             RemovePlatform(db, platform);
             ::PostMessageW(frame, WM_COMMAND, 32813, 0);
         }},
    });
    // The program is shared between tests, so the preferences and places are restored before the
    // result is checked, and also when a step got stuck.
    chapter->ResetToDefaults();
    Talbrook::Places() = savedPlaces;
    std::string questions;
    // A prompt nobody expected can be what held a step up, so the failure message lists the text
    // of each one.
    for (const hvn::win::Prompt& prompt : hvn::win::Prompter::Log())
        questions += " [" + hvn::win::WideToUtf8(prompt.text) + "]";
    EXPECT_TRUE(stuck.empty()) << stuck << "; asked:" << questions;
}

TEST(ExportPennoxScreenTest, CancelEndsTheWaitForACommunicatorThatDoesNotAnswer)
{
    std::string failure;
    AppScreenHarness* run = AppScreenHarness::Shared(&failure);
    ASSERT_NE(run, nullptr) << failure;
    AppScreenHarness& harness = *run;
    HWND frame = harness.FrameWindow();
    ASSERT_NE(frame, nullptr);
    AppScreenHarness::FocusOnScreen(frame);
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    ASSERT_NE(db, nullptr);

    testsupport::TempFolder folder("pennox-wait-screen");
    ASSERT_TRUE(folder.IsValid());
    // With exec the sleep takes over the shell's process, so ending the started process leaves no
    // child behind. Its 120 seconds are well above the 60 allowed below.
    folder.Write("hanging-communicator", "#!/bin/sh\nexec sleep 120\n");
    // The script needs the execute permission to be started as a program.
    ASSERT_EQ(::chmod(folder.File("hanging-communicator").c_str(), 0755), 0);
    const Talbrook::ConnectorPlaces savedPlaces = Talbrook::Places();
    Talbrook::Places().communicator = folder.WFile("hanging-communicator");
    Talbrook::Places().localFolder = hvn::win::Utf8ToWide(folder.Path()) + L"/";
    CPreferencesRPTalbrook* chapter = AddConnectorMachine(L"Waiting Vat", folder.Path());
    ASSERT_NE(chapter, nullptr);

    constexpr UINT kExport = 33093;
    CorvanCore::DataSet* platform = nullptr;
    HWND wait = nullptr, dialog = nullptr;
    const std::wstring caption = L"Export Platform: Waiting Pennox";
    std::chrono::steady_clock::time_point cancelledAt;
    const std::string stuck = harness.Run({
        {"the program ready", [&] { return !db->GetMainDataSet()->GetItems().empty(); },
         [&] {
             platform = AddPennoxPlatform(db, L"Waiting Pennox", false);
             db->ActivateDataSet(platform);
             ::PostMessageW(frame, WM_COMMAND, kExport, 0);
         }},
        {"the wait window with its Cancel button",
         [&] {
             // The export dialog is not open yet, so only the frame is ruled out.
             wait = OtherShownWindow(frame, nullptr);
             return wait && AppScreenHarness::Mapped(wait) && ::GetDlgItem(wait, int(CDlgProgress::kCancel));
         },
         [&] {
             // A disabled frame shows that the wait is modal: the user cannot start another
             // command meanwhile.
             EXPECT_FALSE(::IsWindowEnabled(frame)) << "the program waits with the window";
             AppScreenHarness::FocusOnScreen(wait);
             // Taken before the click, so the measured time includes the whole reaction to it.
             cancelledAt = std::chrono::steady_clock::now();
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(wait, int(CDlgProgress::kCancel))));
         }},
        {"the export dialog after the wait",
         [&] {
             // Cancel gives up only the wait, not the export: the dialog must still appear
             // afterwards.
             dialog = ::FindWindowW(nullptr, caption.c_str());
             return dialog && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             EXPECT_FALSE(::IsWindow(wait));
             // If the dialog comes 1 second after the click, 1 < 60 passes. Had the click been
             // ignored and the script slept on to its end, the span would be near 120 seconds and
             // fail.
             EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, std::chrono::seconds(60))
                 << "the communicator's two minutes were not waited out";
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDCANCEL)));
         }},
        {"the dialog closed", [&] { return !::IsWindow(dialog); },
         [&] { RemovePlatform(db, platform); }},
    });
    chapter->ResetToDefaults();
    Talbrook::Places() = savedPlaces;
    EXPECT_TRUE(stuck.empty()) << stuck;
}

} // namespace
