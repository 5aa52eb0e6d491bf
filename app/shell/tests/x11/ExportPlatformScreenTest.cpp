// The platform export as a person reaches it in the running program: on a platform with a
// machine, the Export Platform command (33093) shows its dialog captioned with the machine's
// name; a "?" typed into the folder of the path and OK clicked shows the folder message, and
// once it is answered the dialog is still there; Cancel closes it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "PennoxOnScreen.h"

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/export/ExportPlatformDialog.h"

using app_screen::AppScreenHarness;

namespace {

POINT MiddleOf(HWND window)
{
    const RECT r = AppScreenHarness::ScreenRect(window);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::wstring TextOf(HWND window)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

// A shown top-level window of the program other than the two given: the message box.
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
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(ExportPlatformScreenTest, AQuestionMarkInTheFolderIsRefusedAndTheDialogStays)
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

    constexpr UINT kExport = 33093;
    CorvanCore::DataSet* platform = nullptr;
    HWND dialog = nullptr, path = nullptr, box = nullptr;
    const std::wstring caption = L"Export Platform: Screen machine";
    // The folder message, as the running program's language library words it.
    const auto asked = [] {
        CString refused;
        refused.LoadString(CDlgExportPlatform::kBadFolder);
        for (const hvn::win::Prompt& prompt : hvn::win::Prompter::Log())
            if (!refused.IsEmpty() && prompt.text == static_cast<LPCWSTR>(refused))
                return true;
        return false;
    };
    const std::string stuck = harness.Run({
        {"the program ready", [&] { return !db->GetMainDataSet()->GetItems().empty(); },
         [&] {
             // A platform of its own with a machine and a part, active.
             platform = new CorvanCore::DataSet();
             db->AddDataSet(platform);
             auto* machine = new MachineLayer::MachineRP;
             MSAXMachine definition = machine->GetMachineDefinition();
             definition.SetName(L"Screen machine");
             machine->SetMachineDefinition(definition);
             MachineLayer::SetMachine(platform, machine);
             // A part of its own (a copy of a listed part would take the original with it
             // when it goes again).
             CreatePart::Parameters box;
             box.type = 0;
             box.values[0] = box.values[1] = box.values[2] = 10;
             auto* part = new CorvanCore::Part(CreatePart::BuildBody(box, 10000.0).release());
             part->SetName(L"export cube");
             db->MoveItemToDataSet(platform, part, false);
             db->ActivateDataSet(platform);
             hvn::win::Prompter::ClearLog();
             ::PostMessageW(frame, WM_COMMAND, kExport, 0);
         }},
        {"the export dialog on the screen",
         [&] {
             dialog = ::FindWindowW(nullptr, caption.c_str());
             path = dialog ? ::GetDlgItem(dialog, int(CDlgExportPlatform::kPath)) : nullptr;
             return path && AppScreenHarness::Mapped(dialog);
         },
         [&] {
             EXPECT_NE(TextOf(path).find(L".corvan"), std::wstring::npos) << "a proposed project name";
             AppScreenHarness::Click(MiddleOf(path));
         }},
        {"the path edit has the focus", [&] { return ::GetFocus() == path; },
         [&] {
             // The whole path replaced by "/a?b/x" typed on the keyboard.
             AppScreenHarness::Key(XK_Home);
             AppScreenHarness::Key(XK_End, {XK_Shift_L});
             AppScreenHarness::Key(XK_slash);
             AppScreenHarness::Key(XK_a);
             AppScreenHarness::Key(XK_question, {XK_Shift_L});
             AppScreenHarness::Key(XK_b);
             AppScreenHarness::Key(XK_slash);
             AppScreenHarness::Key(XK_x);
         }},
        {"the typed path", [&] { return TextOf(path) == L"/a?b/x"; },
         [&] { AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDOK))); }},
        {"the folder message on the screen",
         [&] {
             box = OtherShownWindow(frame, dialog);
             return box && AppScreenHarness::Mapped(box);
         },
         [&] {
             AppScreenHarness::FocusOnScreen(box);
             AppScreenHarness::Key(XK_Return);
         }},
        {"the folder refused, the dialog still open", [&] { return asked() && !::IsWindow(box); },
         [&] {
             EXPECT_TRUE(::IsWindow(dialog) && ::IsWindowVisible(dialog));
             AppScreenHarness::Click(MiddleOf(::GetDlgItem(dialog, IDCANCEL)));
         }},
        {"the dialog closed", [&] { return !::IsWindow(dialog); },
         [&] {
             // The run goes on for the other screen tests as it was: the part list active and
             // the platform gone with its part.
             app_screen::RemovePlatform(db, platform);
             ::PostMessageW(frame, WM_COMMAND, 32813, 0);
         }},
    });
    std::string questions;
    for (const hvn::win::Prompt& prompt : hvn::win::Prompter::Log())
        questions += " [" + hvn::win::WideToUtf8(prompt.text) + "]";
    EXPECT_TRUE(stuck.empty()) << stuck << "; asked:" << questions;
}

} // namespace
