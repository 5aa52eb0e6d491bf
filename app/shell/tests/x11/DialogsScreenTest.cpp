// Dialogs of the running program opened through their commands, as a person sees them: every
// label and button shows a text, and Tab steps through every control that takes the focus.
// Escape closes each again. Controls a drop container holds show over it and take clicks; a
// group with a fold button shows it and folds and opens again on its clicks.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"
#include "DialogOnScreen.h"
#include "FixWizardOnScreen.h"
#include "PageScrollOnScreen.h"
#include "PennoxOnScreen.h"
#include "QuotationOnScreen.h"
#include "ToolingOnScreen.h"
#include "platform/tests/x11/XServer.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "document/dialogs/FileDialogs.h"
#include "document/dialogs/PartDialogs.h"
#include "document/dialogs/PartSelectDialog.h"
#include "document/dialogs/SmallDialogs.h"
#include "document/dialogs/WrongUnitsCheck.h"
#include "document/export/PartExports.h"
#include "document/parts/Confirmers.h"
#include "document/project/ProjectFile.h"
#include "exchange/tags/PartTagsPage.h"
#include "exchange/tags/QuenlyPartTags.h"
#include "document/tooling/ToolingFiles.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/connector/ConnectionErrorDialog.h"
#include "machines/buildprep/connector/TalbrookCommunicator.h"
#include "base/logging/MLogManager.h"
#include "base/system/ClipboardText.h"
#include "guicontrols/printing/CLogOutputWnd.h"
#include "model/scene/core/IPreferences.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "reports/tags/UserValueDialog.h"
#include "shell/ApplicationCommands.h"
#include "shell/status/LogOptionsDialogs.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Window.h"
#include "tooling/design/modes/ToolingPlaneModes.h"
#include "tooling/design/pages/DraftPage.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/reports/ExcelLink.h"
#include "tooling/quotation/ui/technology/DlgPQAutoTune.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "alignment/ui/UserCoordinateSystemDialog.h"
#include "tools/creation/cut/CutDialog.h"
#include "ui/fix/FixCommands.h"
#include "ui/history/PartHistoryDialog.h"
#include "ui/machines/MachineFiles.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "ui/machines/MachineSetupDialog.h"
#include "ui/machines/buildtime/SlaBuildTime.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/tooldialogs/QuestionDialogs.h"
#include "ui/tooldialogs/commands/SmallToolDialogs.h"
#include "ui/tooldialogs/transform/RotationDialog.h"

using app_screen::AppScreenHarness;
using app_screen::ClassOf;
using app_screen::CoveredOrBlank;
using app_screen::NameOf;
using app_screen::OnlyBackground;
using app_screen::ShownControlsDeep;
using app_screen::Step;
using app_screen::TextOf;
using app_screen::PageBandOf;
using app_screen::PageScrollBarOver;

namespace {

class DialogsScreenTest : public app_screen::SharedRunTest {};

// The shown top-level dialog windows of the program with a caption (the tool pages' pop-ups
// have none).
std::set<HWND> ShownDialogs()
{
    std::set<HWND> shown;
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            wchar_t cls[16]{};
            GetClassNameW(w, cls, 16);
            const bool captioned = (GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
            if (std::wstring(cls) == L"#32770" && captioned && IsWindowVisible(w) && AppScreenHarness::Mapped(w))
                reinterpret_cast<std::set<HWND>*>(l)->insert(w);
            return TRUE;
        },
        LPARAM(&shown));
    return shown;
}

// The first shown dialog that was not among those shown before, null when none.
HWND ShownSince(const std::set<HWND>& before)
{
    for (HWND w : ShownDialogs())
        if (!before.count(w))
            return w;
    return nullptr;
}

// A shown dialog opened over `first` since `before`, null when none.
HWND ShownOver(const std::set<HWND>& before, HWND first)
{
    HWND over = nullptr;
    for (HWND w : ShownDialogs())
        if (!before.count(w) && w != first)
            over = w;
    return over;
}

struct Controls {
    std::vector<std::string> textless; // labels and buttons shown without a text
    std::vector<HWND> tabStops;         // the controls Tab should reach
};

Controls Survey(HWND dialog)
{
    Controls c;
    struct Walk {
        HWND dialog;
        Controls* c;
    } walk{dialog, &c};
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM l) -> BOOL {
            auto* walk = reinterpret_cast<Walk*>(l);
            if (!IsWindowVisible(w))
                return TRUE;
            const std::wstring cls = ClassOf(w);
            const LONG style = LONG(GetWindowLongW(w, GWL_STYLE));
            const bool label = cls == L"Static" && (style & 0x1F) <= 2; // left, centred, right text
            if ((cls == L"Button" || label) && TextOf(w).empty())
                walk->c->textless.push_back(hvn::win::WideToUtf8(cls) + " " + std::to_string(GetDlgCtrlID(w)));
            if ((style & WS_TABSTOP) && IsWindowEnabled(w) && GetParent(w) == walk->dialog)
                walk->c->tabStops.push_back(w);
            return TRUE;
        },
        LPARAM(&walk));
    return c;
}

// The labels and buttons with a text whose screen area shows none.
std::vector<std::string> BlankOnScreen(HWND dialog)
{
    std::vector<std::string> blank;
    for (HWND w : app_screen::ChildrenOf(dialog)) {
        const std::wstring cls = ClassOf(w);
        const LONG style = LONG(GetWindowLongW(w, GWL_STYLE));
        const bool label = cls == L"Static" && (style & 0x1F) <= 2;
        if (!IsWindowVisible(w) || (!label && cls != L"Button") || TextOf(w).empty())
            continue;
        const RECT r = AppScreenHarness::ScreenRect(w);
        const std::vector<unsigned long> pixels = AppScreenHarness::ScreenPixels(r);
        if (pixels.empty())
            continue;
        if (OnlyBackground(pixels))
            blank.push_back(hvn::win::WideToUtf8(cls + L" " + TextOf(w)) + " " + std::to_string(GetDlgCtrlID(w)));
    }
    return blank;
}

TEST_F(DialogsScreenTest, DialogsOpenedByTheirCommandsShowEveryTextAndTabReachesEveryControl)
{
    struct Case {
        const char* name;
        UINT command;
        size_t tabStops; // at least, with the run's selection
    };
    const Case cases[] = {
        {"File.Project.Load", 38254, 2},
        {"Options.Options (the preferences)", 33809, 2},
        {"Help.About", 57664, 1},
        {"File.Save As", 57604, 2},
    };
    // Shown before any command (the tool pages' own pop-ups): not the dialogs looked for.
    const std::set<HWND> before = ShownDialogs();
    const auto opened = [&before] { return ShownSince(before); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = nullptr;
        Controls controls;
        std::set<HWND> reached;
        std::vector<std::string> blank;
        std::vector<Step> steps = {
            {"the command", [&] { return opened() == nullptr; },
             [&] { PostMessageW(frame, WM_COMMAND, c.command, 0); }},
            {"the dialog shows", [&] { return (dialog = opened()) != nullptr; },
             [&] {
                 controls = Survey(dialog);
                 reached.insert(GetFocus());
             }},
            // Painting follows the showing: the texts are waited for, and the last look kept.
            {"every text draws on the screen", [&] { return (blank = BlankOnScreen(dialog)).empty(); }, {}},
        };
        // More Tabs than either dialog has controls: the walk comes round to where it began.
        for (int i = 0; i < 40; ++i)
            steps.push_back({"Tab", [&] { return opened() == dialog; }, [&] {
                                 reached.insert(GetFocus());
                                 AppScreenHarness::Key(XK_Tab);
                             }});
        steps.push_back({"Escape", [&] { return opened() == dialog; }, [&] {
                             reached.insert(GetFocus());
                             AppScreenHarness::Key(XK_Escape);
                         }});
        steps.push_back({"the dialog closes", [&] { return opened() == nullptr; }, {}});
        ASSERT_EQ(harness->Run(steps, 10), "") << "texts shown blank: " << ::testing::PrintToString(blank);
        EXPECT_EQ(controls.textless, std::vector<std::string>{});
        EXPECT_GE(controls.tabStops.size(), c.tabStops);
        std::vector<std::string> missed;
        for (HWND w : controls.tabStops)
            if (!reached.count(w))
                missed.push_back(hvn::win::WideToUtf8(ClassOf(w) + L" " + TextOf(w)) + " " +
                                 std::to_string(GetDlgCtrlID(w)));
        EXPECT_EQ(missed, std::vector<std::string>{}) << "controls Tab never reached";
    }
}

} // namespace

namespace {

// The direct children of a dialog a person should see, but its group boxes and drop
// containers (they lie behind what they hold).
std::vector<HWND> ShownControls(HWND dialog)
{
    std::vector<HWND> shown;
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const LONG style = LONG(GetWindowLongW(w, GWL_STYLE));
        const bool groupBox = ClassOf(w) == L"Button" && (style & 0x0F) == BS_GROUPBOX;
        if (!IsWindowVisible(w) || groupBox || dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(w)))
            continue;
        shown.push_back(w);
    }
    return shown;
}

} // namespace

// Translate puts its controls in a drop container: each shows at its centre on the screen, a
// click on the handle-axes box reaches it, and Tab keeps the template's order.
TEST_F(DialogsScreenTest, TranslateShowsItsDropContainersControlsTakesTheirClicksAndTabsInTemplateOrder)
{
    constexpr UINT kTranslateCommand = 38822, kHandleAxes = 5815;
    const std::set<HWND> before = ShownDialogs();
    const auto opened = [&before]() -> HWND {
        for (HWND w : ShownDialogs())
            if (!before.count(w) && GetDlgItem(w, int(kHandleAxes)))
                return w;
        return nullptr;
    };
    HWND dialog = nullptr, axes = nullptr;
    std::vector<std::string> hidden;
    size_t controls = 0, containers = 0;
    std::vector<HWND> order, walked;
    LRESULT ticked = BST_UNCHECKED;
    ASSERT_EQ(harness->Run({
                  {"the command", [&] { return opened() == nullptr; },
                   [&] { PostMessageW(frame, WM_COMMAND, kTranslateCommand, 0); }},
                  {"Translate shows", [&] { return (dialog = opened()) != nullptr; },
                   [&] {
                       for (HWND w : ShownControls(dialog)) {
                           ++controls;
                           POINT centre = app_screen::Centre(AppScreenHarness::ScreenRect(w));
                           ScreenToClient(dialog, &centre);
                           HWND at = hvn::win::WindowShownAt(dialog, centre);
                           if (at != w && !IsChild(w, at))
                               hidden.push_back(hvn::win::WideToUtf8(ClassOf(w) + L" ") + std::to_string(GetDlgCtrlID(w)));
                       }
                       for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                           containers += dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(w)) != nullptr;
                       axes = GetDlgItem(dialog, int(kHandleAxes));
                       ticked = SendMessageW(axes, BM_GETCHECK, 0, 0);
                       AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(axes)));
                   }},
                  {"the click ticks the box", [&] { return SendMessageW(axes, BM_GETCHECK, 0, 0) != ticked; },
                   [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(axes))); }},
                  {"a second click puts it back", [&] { return SendMessageW(axes, BM_GETCHECK, 0, 0) == ticked; },
                   [&] {
                       for (HWND w : ShownControls(dialog))
                           if ((GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) && IsWindowEnabled(w))
                               order.push_back(w);
                       if (!order.empty())
                           SetFocus(order.front());
                   }},
              },
              10),
              "");
    // Tab walks the template's order (the containers keep it).
    // How many take the focus depends on the selection the run's earlier cases leave.
    ASSERT_GT(order.size(), 1u);
    std::vector<Step> tabs;
    // The typed Tab reaches the dialog some time after it is sent: each step waits until the
    // focus has left the control the step before it saw.
    const auto tabTaken = [&] { return opened() == dialog && (walked.empty() || GetFocus() != walked.back()); };
    for (size_t i = 0; i < order.size(); ++i)
        tabs.push_back({"Tab", tabTaken, [&] {
                            walked.push_back(GetFocus());
                            AppScreenHarness::Key(XK_Tab);
                        }});
    tabs.push_back({"the last Tab", tabTaken, [&] { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }});
    tabs.push_back({"Translate closes", [&] { return opened() == nullptr; }, {}});
    EXPECT_EQ(harness->Run(tabs, 10), "");
    const auto ids = [](const std::vector<HWND>& windows) {
        std::vector<int> out;
        for (HWND w : windows)
            out.push_back(GetDlgCtrlID(w));
        return out;
    };
    EXPECT_EQ(ids(walked), ids(order));
    EXPECT_GE(containers, 1u);
    EXPECT_GE(controls, 20u) << "the template's edits, labels and buttons";
    EXPECT_EQ(hidden, std::vector<std::string>{}) << "controls another window covers";
}

// The repair pages of the fix wizard keep their manual steps in a group with a fold button
// beside its caption: the button and the caption show, a click on the button folds the group
// to its strip (its controls go, the page shows otherwise), and a second click brings back
// exactly the controls that were shown.
TEST_F(DialogsScreenTest, TheFixWizardsManualGroupsShowTheirFoldButtonAndFoldOnItsClick)
{
    app_screen::FixWizardOnScreen fix(*harness);
    ASSERT_EQ(fix.Open(), "");
    HWND wizard = fix.Wizard()->m_hWnd;
    const auto shownAt = [wizard](HWND w) {
        POINT centre = app_screen::Centre(AppScreenHarness::ScreenRect(w));
        ScreenToClient(wizard, &centre);
        return hvn::win::WindowShownAt(wizard, centre);
    };
    const auto shownInner = [](CDropContainer& group, HWND page) {
        std::vector<UINT> shown;
        for (const CInnerControl& inner : group.GetInnerControls())
            if (IsWindowVisible(GetDlgItem(page, int(inner.m_id))))
                shown.push_back(inner.m_id);
        return shown;
    };
    std::set<UINT> folded;
    for (int row = 0; row < fix.List()->GetItemCount(); ++row) {
        if (fix.IsSeparator(row))
            continue;
        CDlgFixWizardPage* page = fix.ShowRow(row);
        ASSERT_NE(page, nullptr) << "row " << row << " showed no page";
        HWND window = page->GetWindow()->m_hWnd;
        for (HWND w = GetWindow(window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            auto* group = dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(w));
            if (!group || !IsWindowVisible(w) || !group->HasButton())
                continue;
            const UINT id = UINT(GetDlgCtrlID(w));
            SCOPED_TRACE("page " + std::to_string(page->GetKey()) + " group " + std::to_string(id));
            HWND button = group->GetDropButton().m_hWnd, caption = group->GetCaption().m_hWnd;
            EXPECT_EQ(shownAt(button), button) << "the fold button does not show";
            EXPECT_EQ(shownAt(caption), caption) << "the caption does not show";
            EXPECT_FALSE(TextOf(caption).empty());
            // Opened first when the page keeps it folded, as a person would.
            for (int clicks = 0; clicks < 2 && !group->IsDrop(); ++clicks) {
                AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(button)));
                harness->PumpUntil([&] { return group->IsDrop(); }, 5);
            }
            ASSERT_TRUE(group->IsDrop()) << "clicks on the fold button did not open the group";
            harness->PumpUntil([] { return false; }, 1);
            const std::vector<UINT> open = shownInner(*group, window);
            ASSERT_FALSE(open.empty()) << "the open group shows no control";
            const RECT area = AppScreenHarness::ScreenRect(window);
            const uint64_t before = AppScreenHarness::PixelHash(area);

            AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(button)));
            ASSERT_TRUE(harness->PumpUntil([&] { return !group->IsDrop(); }, 5)) << "the click did not fold it";
            harness->PumpUntil([] { return false; }, 1);
            EXPECT_EQ(AppScreenHarness::ScreenRect(w).bottom - AppScreenHarness::ScreenRect(w).top,
                      CDropContainer::kCollapsedHeight);
            EXPECT_EQ(shownInner(*group, window), std::vector<UINT>{}) << "controls the folded group still shows";
            EXPECT_NE(AppScreenHarness::PixelHash(area), before) << "the page looks the same folded";
            EXPECT_EQ(shownAt(button), button) << "the folded group's button does not show";

            AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(button)));
            ASSERT_TRUE(harness->PumpUntil([&] { return group->IsDrop(); }, 5)) << "the second click did not open it";
            harness->PumpUntil([] { return false; }, 1);
            EXPECT_EQ(AppScreenHarness::ScreenRect(w).bottom - AppScreenHarness::ScreenRect(w).top,
                      group->GetFullHeight());
            EXPECT_EQ(shownInner(*group, window), open);
            folded.insert(id);
        }
    }
    EXPECT_TRUE(folded.count(1300)) << "the automatic page's manual group was never folded";
    EXPECT_TRUE(fix.Close()) << "Close left it open";
}

namespace {

// Where a modal dialog whose template gives no place of its own shows: centred on the frame
// (within a pixel of rounding); empty when it does, else where it is.
// A file dialog answered as a person would: the name typed into its box and Enter.
void AnswerFileDialog(HWND dialog, const std::string& path)
{
    SetDlgItemTextW(dialog, 104, hvn::win::Utf8ToWide(path).c_str());
    AppScreenHarness::FocusOnScreen(dialog);
    SetFocus(GetDlgItem(dialog, 104));
    AppScreenHarness::Key(XK_Return);
}

std::string OffTheFramesCentre(HWND dialog, HWND frame)
{
    const RECT d = AppScreenHarness::ScreenRect(dialog), f = AppScreenHarness::ScreenRect(frame);
    const int dx = (d.left + d.right) - (f.left + f.right), dy = (d.top + d.bottom) - (f.top + f.bottom);
    if (std::abs(dx) <= 2 && std::abs(dy) <= 2)
        return "";
    return "at " + std::to_string(d.left) + "," + std::to_string(d.top) + " " + std::to_string(d.right - d.left) +
           "x" + std::to_string(d.bottom - d.top) + " over the frame at " + std::to_string(f.left) + "," +
           std::to_string(f.top) + " " + std::to_string(f.right - f.left) + "x" + std::to_string(f.bottom - f.top);
}

} // namespace

namespace {

struct Row {
    const char* name;
    UINT command;
    int windows = 1;      // shown one after the other, each closed by Cancel
    bool centred = false; // modal with no place in its template: the first window centred on the frame
    // The only message a window of the row may show in place of a dialog (where the run
    // cannot give the dialog what it needs); any other message is the command refusing.
    const char* message = "";
    HWND control = nullptr; // the control whose notification the command is
    // A button of the first window that opens another over it, as a person clicks it: that
    // one is checked and closed by Cancel before the first is.
    UINT button = 0;
    // The same button found by its text, where the platform numbers it (a file dialog's own).
    const wchar_t* buttonText = nullptr;
    // A tab control of the first window: once its page in front is checked, a click on the
    // next tab brings the next page forward, which is checked in turn.
    UINT tabs = 0;
};

// The row's button on its first window, null when it has none or the window does not hold it.
HWND RowButton(HWND dialog, const Row& row)
{
    if (row.button)
        return GetDlgItem(dialog, int(row.button));
    if (row.buttonText)
        for (HWND w : app_screen::ChildrenOf(dialog))
            if (ClassOf(w) == L"Button" && TextOf(w) == row.buttonText)
                return w;
    return nullptr;
}

// The page a dialog shows in front (a shown dialog child), null when none.
HWND PageInFront(HWND dialog)
{
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (ClassOf(w) == L"#32770" && IsWindowVisible(w))
            return w;
    return nullptr;
}

// The text of a message box (a window of the platform's with nothing but texts and buttons),
// empty for a dialog of the program's or of the platform's (a file dialog).
std::string MessageOf(HWND w)
{
    if (dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(w)))
        return "";
    std::string text;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ClassOf(c) != L"Static" && ClassOf(c) != L"Button")
            return "";
        if (ClassOf(c) == L"Static")
            text += hvn::win::WideToUtf8(TextOf(c));
    }
    return text;
}

// A platform with a machine of its own and copies of the part list's parts, made as a person
// makes one: Platforms > Create platform from part list, the machine chosen in its list, OK.
// The machine is written into the user's machine folder first (`file`, for the caller to
// remove). Null when it could not be made; `why` says where it stopped.
CorvanCore::DataSet* PlatformOfThePartList(AppScreenHarness& harness, HWND frame, std::wstring& file, std::string& why)
{
    using machines_ui::CDlgMachineSelection;
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return why = "no preferences", nullptr;
    machines_ui::MachineFolders folders = machines_ui::FoldersFromPreferences(*preferences);
    if (folders.userFolder.empty()) {
        const std::string folder = harness.Folder() + "/machines";
        std::filesystem::create_directories(folder);
        machines_ui::StoreUserFolder(*preferences, hvn::win::Utf8ToWide(folder));
        folders = machines_ui::FoldersFromPreferences(*preferences);
    }
    // The program's folders are written the Windows way; a fresh home has none of them yet.
    std::string made = hvn::win::WideToUtf8(folders.userFolder);
    std::replace(made.begin(), made.end(), '\\', '/');
    std::error_code ignored;
    std::filesystem::create_directories(made, ignored);
    const std::wstring name = L"Screen printer";
    MSAXMachine machine;
    machine.SetName(name);
    machine.SetMachineClass(L"General");
    file = machines_ui::MachineFilePath(folders, name);
    if (!machine.Save(MFileName(file.c_str())))
        return why = "the machine file cannot be written: " +
                     hvn::win::WideToUtf8(machines_ui::MachineFilePath(folders, name)),
               nullptr;
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    HWND dialog = nullptr, list = nullptr;
    std::vector<Step> steps = {
        {"the command", [] { return true; }, [&] { PostMessageW(frame, WM_COMMAND, 38693, 0); }},
        {"the machine list",
         [&] {
             dialog = nullptr;
             EnumWindows(
                 [](HWND w, LPARAM l) -> BOOL {
                     if (IsWindowVisible(w) && GetDlgItem(w, CDlgMachineSelection::IDC_MACHINES)) {
                         *reinterpret_cast<HWND*>(l) = w;
                         return FALSE;
                     }
                     return TRUE;
                 },
                 LPARAM(&dialog));
             list = dialog ? GetDlgItem(dialog, CDlgMachineSelection::IDC_MACHINES) : nullptr;
             return list && SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str())) >= 0;
         },
         [&] {
             SendMessageW(list, CB_SETCURSEL, SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str())),
                          0);
             SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgMachineSelection::IDC_MACHINES, CBN_SELCHANGE),
                          LPARAM(list));
         }},
        {"OK offered for the machine", [&] { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; },
         [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(dialog, IDOK)))); }},
        {"the platform active", [&] { return !IsWindow(dialog) && db->GetActiveDataSet() != db->GetMainDataSet(); },
         {}},
    };
    why = harness.Run(steps, 10);
    return why.empty() ? db->GetActiveDataSet() : nullptr;
}

// Each row's command posted to the frame (or to the window `to` whose own commands they are),
// and each window it shows in turn checked and closed by Cancel; nothing else may open.
void CheckRows(AppScreenHarness& harness, HWND frame, const std::vector<Row>& rows, HWND to = nullptr)
{
    const std::set<HWND> before = ShownDialogs();
    const auto opened = [&before] { return ShownSince(before); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HWND dialog = nullptr, first = nullptr;
        int next = -1;
        std::vector<std::string> faults, titles, refused;
        std::string placed;
        std::vector<Step> steps = {{"the command", [&] { return opened() == nullptr; },
                                    [&] { PostMessageW(to ? to : frame, WM_COMMAND, row.command, LPARAM(row.control)); }}};
        for (int k = 0; k < row.windows; ++k) {
            steps.push_back({"a dialog shows", [&] { return (dialog = opened()) != nullptr; }, [&, k] {
                                 titles.push_back(hvn::win::WideToUtf8(TextOf(dialog)));
                                 if (const std::string text = MessageOf(dialog); !text.empty() && text != row.message)
                                     refused.push_back(text);
                                 if (row.centred && k == 0)
                                     placed = OffTheFramesCentre(dialog, frame);
                             }});
            // Painting follows the showing: the controls are waited for, the last look kept.
            const bool button = row.button || row.buttonText;
            if (button && k == 0) {
                steps.push_back({"every control shows, the button offered",
                                 [&] {
                                     HWND button = RowButton(dialog, row);
                                     faults = CoveredOrBlank(dialog);
                                     return faults.empty() && button && IsWindowVisible(button) && IsWindowEnabled(button);
                                 },
                                 [&] {
                                     first = dialog;
                                     AppScreenHarness::Click(
                                         app_screen::Centre(AppScreenHarness::ScreenRect(RowButton(dialog, row))));
                                 }});
                steps.push_back({"the button's dialog shows",
                                 [&] { return (dialog = ShownOver(before, first)) != nullptr; },
                                 [&] { titles.push_back(hvn::win::WideToUtf8(TextOf(dialog))); }});
            }
            if (row.tabs && k == 0) {
                steps.push_back({"every control of the first page shows",
                                 [&] {
                                     faults = CoveredOrBlank(dialog);
                                     return faults.empty() && (first = PageInFront(dialog)) != nullptr;
                                 },
                                 [&] {
                                     HWND tabs = GetDlgItem(dialog, int(row.tabs));
                                     const int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
                                     next = (int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) + 1) % std::max(count, 1);
                                     RECT item{};
                                     SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(next), LPARAM(&item));
                                     const RECT screen = AppScreenHarness::ScreenRect(tabs);
                                     AppScreenHarness::Click(POINT{screen.left + (item.left + item.right) / 2,
                                                                   screen.top + (item.top + item.bottom) / 2});
                                 }});
                steps.push_back({"the click brings the next page forward",
                                 [&] {
                                     HWND page = PageInFront(dialog);
                                     return SendMessageW(GetDlgItem(dialog, int(row.tabs)), TCM_GETCURSEL, 0, 0) == next &&
                                            page && page != first;
                                 },
                                 [&] { titles.push_back(hvn::win::WideToUtf8(TextOf(PageInFront(dialog)))); }});
            }
            steps.push_back({"every control shows", [&] { return (faults = CoveredOrBlank(dialog)).empty(); },
                             [&] { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }});
            steps.push_back({"Cancel closes it", [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, {}});
            if (button && k == 0) {
                steps.push_back({"the first still shows", [&] { return IsWindow(first) && IsWindowVisible(first); },
                                 [&] { PostMessageW(dialog = first, WM_COMMAND, IDCANCEL, 0); }});
                steps.push_back({"Cancel closes the first", [&] { return !IsWindow(first) || !IsWindowVisible(first); }, {}});
            }
        }
        steps.push_back({"nothing more opens", [&] { return opened() == nullptr; }, {}});
        const std::string stuck = harness.Run(steps, 6);
        EXPECT_EQ(stuck, "") << ::testing::PrintToString(faults) << " in " << ::testing::PrintToString(titles)
                             << (opened() ? " with " + hvn::win::WideToUtf8(TextOf(opened())) + " open" : "");
        EXPECT_EQ(placed, "") << "not centred on the frame";
        EXPECT_EQ(refused, std::vector<std::string>{}) << "messages shown instead of the dialog";
    }
}

// What a one-shot timer runs: a modal prompt asked outside the step that asked for it, as its
// caller's own message would run it.
std::function<void()>& PendingPrompt()
{
    static std::function<void()> pending;
    return pending;
}

void AskPendingPrompt(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    std::function<void()> ask = std::move(PendingPrompt());
    PendingPrompt() = nullptr;
    if (ask)
        ask();
}

struct Question {
    const char* name;
    std::function<void()> ask; // returns once the prompt is answered
    // A button of the prompt that asks a second one in its place, checked and cancelled in turn.
    UINT next = 0;
};

// Each prompt asked from a timer, checked as the rows' dialogs are and answered by Cancel;
// nothing else may open, and the asking returns.
void CheckPrompts(AppScreenHarness& harness, const std::vector<Question>& prompts)
{
    const std::set<HWND> before = ShownDialogs();
    for (const Question& prompt : prompts) {
        SCOPED_TRACE(prompt.name);
        HWND dialog = nullptr, first = nullptr;
        bool answered = false;
        std::vector<std::string> faults;
        std::vector<Step> steps = {
            {"the question", [&] { return ShownSince(before) == nullptr; },
             [&] {
                 PendingPrompt() = [&] {
                     prompt.ask();
                     answered = true;
                 };
                 SetTimer(nullptr, 0, 0, &AskPendingPrompt);
             }},
            {"a dialog shows", [&] { return (first = dialog = ShownSince(before)) != nullptr; }, {}},
        };
        if (prompt.next) {
            steps.push_back({"every control shows", [&] { return (faults = CoveredOrBlank(dialog)).empty(); },
                             [&] {
                                 AppScreenHarness::Click(app_screen::Centre(
                                     AppScreenHarness::ScreenRect(GetDlgItem(dialog, int(prompt.next)))));
                             }});
            steps.push_back({"the button asks the next", [&] {
                                 dialog = ShownSince(before);
                                 return dialog && dialog != first && !IsWindow(first);
                             },
                             {}});
        }
        steps.push_back({"every control shows", [&] { return (faults = CoveredOrBlank(dialog)).empty(); },
                         [&] { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }});
        steps.push_back({"Cancel answers it", [&] { return answered && ShownSince(before) == nullptr; }, {}});
        const std::string stuck = harness.Run(steps, 6);
        EXPECT_EQ(stuck, "") << ::testing::PrintToString(faults);
    }
}

} // namespace

// The dialogs of the main menus and the main tool bar, opened by their commands over the run's
// two selected parts: every control shows where its template puts it, uncovered, and draws
// something (a label its text, an edit its frame, a picture its picture); a label or button
// given a text shows it. A modal dialog whose template gives no place opens centred on the
// frame. Modeless tool dialogs and modal ones alike are closed again by Cancel.
TEST_F(DialogsScreenTest, EveryControlOfTheMenusDialogsShowsUncoveredAndDrawn)
{
    // Grouped by what each needs: the selected parts, then nothing but the program; last the
    // tools of a single part.
    // the machine and platform dialogs of a platform with a machine and copies of the run's
    // parts, the platform taken back by Undo
    {
        std::string why;
        std::wstring machineFile;
        const size_t steps = app_screen::UndoSteps();
        CorvanCore::DataSet* platform = PlatformOfThePartList(*harness, frame, machineFile, why);
        // The next rows find the machine library as the run made it.
        struct Removed {
            std::wstring& file;
            ~Removed()
            {
                if (!file.empty())
                    DeleteFileW(file.c_str());
            }
        } removed{machineFile};
        ASSERT_NE(platform, nullptr) << why;
        CheckRows(*harness, frame,
                  {// Change machine takes the same handler
                   {"MultiPlatform.SelectMachine", 38695},
                   {"MultiPlatform.MachineProperties", 38575},
                   {"MultiPlatform.AddPartToPlatform", 38577},
                   {"File.ExportPlatform", 33093},
                   {"MultiPlatform.PlatformSave", 40534}});
        // the support tools that need a machine with a platform: the angled supports' plane
        // first asks for its reference plane
        std::vector<CorvanCore::Part*> copies;
        CorvanCore::CollectPartsOfDataSet(copies, platform);
        for (CorvanCore::Part* part : copies)
            part->SetSelected(true);
        CheckRows(*harness, frame, {{"Support.EnterGenerateAngled", 41453}});
        // In the support module the tree tools' node slides ask for the trunk's and the
        // branch's parameters.
        constexpr UINT kEnterSupport = 38252, kExitSupport = 33023, kTrunkSlide = 934, kBranchSlide = 935;
        const auto enabled = [this](UINT id) {
            ReasonRecordingCmdUI ui;
            ui.m_nID = id;
            ui.m_bEnabled = TRUE;
            return harness->Frame()->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) && ui.m_bEnabled;
        };
        ASSERT_EQ(harness->Run({{"the support module offered", [&] { return enabled(kEnterSupport); },
                                 [&] { PostMessageW(frame, WM_COMMAND, kEnterSupport, 0); }},
                                {"the tree tools offered", [&] { return enabled(kTrunkSlide); }, {}}},
                               10),
                  "");
        CheckRows(*harness, frame, {{"Support.TreeTrunkSlide", kTrunkSlide}, {"Support.TreeBranchSlide", kBranchSlide}});
        ASSERT_EQ(harness->Run({{"the rows done", [] { return true; },
                                 [&] { PostMessageW(frame, WM_COMMAND, kExitSupport, 0); }},
                                {"out of the support module", [&] { return !enabled(kExitSupport); }, {}}},
                               10),
                  "");
        CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
        for (size_t left = app_screen::UndoSteps(); left > steps; --left) {
            PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
            ASSERT_TRUE(harness->PumpUntil([&] { return app_screen::UndoSteps() < left; }, 10)) << "Undo refused";
        }
        EXPECT_EQ(db->GetActiveDataSet(), db->GetMainDataSet()) << "the platform taken back";
    }
    // the support tools' dialogs and the mould tooling's dialogs the part list reaches (the
    // parting line, undercuts, the halves' offsets, the preview's settings), over the selected
    // parts of the part list
    {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
        std::vector<bool> selected;
        for (CorvanCore::Part* part : parts) {
            selected.push_back(part->IsSelected());
            part->SetSelected(true);
        }
        CheckRows(*harness, frame,
                  {// The zones dialog warns first (its own dialog, with a "do not show again" tick).
                   {"Velmora.NoSupportZones", 38819, 2},
                   {"Tools.PropGeneration", 38821},
                   {"Tooling.PartingLine", 38211},
                   {"Tooling.UndercutDetection", 33408},
                   {"Tooling.Offsets", 33199},
                   {"Tooling.PreviewSettings", 33403},
                   {"Tooling.IgesPoints", 33875},
                   // The volume removal wizard of the module it enters; its Cancel leaves it.
                   {"DivazozOdire.Enter", 33609}});
        for (size_t i = 0; i < parts.size(); ++i)
            parts[i]->SetSelected(selected[i]);
    }
    // the mould tooling's dialogs and windows of a set-up mould: those the parting-planes page
    // opens on its current surface, from its menus and its properties button, then those of
    // the 2D editor's tool bar in the feature step
    {
        using Page = ToolingDesign::CToolPageMouldPartingPlanes;
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
        std::vector<bool> selected;
        for (CorvanCore::Part* part : parts)
            selected.push_back(part->IsSelected());
        {
            tooling_screen::OneSurfaceSetUp setUp(*harness, frame);
            ASSERT_NE(setUp.tooling, nullptr);
            ASSERT_EQ(harness->Run(setUp.steps, 20), "");
            Page* page = Page::Instance();
            page->State().SelectNumber(1);
            CheckRows(*harness, frame,
                      {{"Planes.Properties", Page::IDC_PROPERTIES},
                       {"Planes.RangedHeights", 33410},
                       {"Planes.RangedSearch", 33411},
                       {"Planes.RangedFill", 33413},
                       {"Planes.AutomaticProjection", 33640}},
                      page->m_hWnd);
            // The fill type's list: the horizontal plane's window and the freeform dialog.
            for (const auto& [name, type] : {std::pair{"Planes.FillHorizontal", 4}, std::pair{"Planes.FillFreeform", 7}}) {
                SendDlgItemMessageW(page->m_hWnd, Page::IDC_FILL_TYPE, CB_SETCURSEL, WPARAM(type), 0);
                CheckRows(*harness, frame,
                          {{.name = name,
                            .command = MAKEWPARAM(Page::IDC_FILL_TYPE, CBN_SELCHANGE),
                            .control = GetDlgItem(page->m_hWnd, Page::IDC_FILL_TYPE)}},
                          page->m_hWnd);
            }
            // The range edits and the picked projection work on a range: one point of the
            // part's outline.
            MtlPartingSurface* current = page->State().Current();
            ASSERT_NE(current, nullptr);
            MtlPartingBorderContour* line = ToolingDesign::PartOutlineContour(*current);
            ASSERT_TRUE(line && line->head);
            current->selection.start = current->selection.end = {current, line, line->head};
            current->selection.wholeContour = false;
            CheckRows(*harness, frame,
                      {{"Planes.Refine", 33465},
                       {"Planes.Recompute", 33349},
                       {"Planes.Smooth", 33627},
                       {"Planes.RangeOffset", 33874},
                       {"Planes.OffsetCut", 38195},
                       {"Planes.ProjectPicked", 33385}},
                      page->m_hWnd);
        }
        CorvanCore::Part* box = nullptr;
        auto* document = dynamic_cast<CCorvanDoc*>(harness->Frame()->GetActiveDocument());
        ASSERT_NE(document, nullptr);
        MToolingGlobal* tooling = document->GetToolingGlobal();
        ToolingEditor2D::CToolingEdit2D* editor = nullptr;
        constexpr UINT kEditor = 33242, kPunching = 33195, kSweep = 33210;
        ASSERT_EQ(harness->Run({{"the feature step on a box",
                                 [] { return true; },
                                 [&] {
                                     box = tooling_screen::AddSelectedBox(0);
                                     tooling->SetMode(5);
                                     PostMessageW(frame, WM_COMMAND, kEditor, 0);
                                 }},
                                {"the editor shown",
                                 [&] {
                                     editor = dynamic_cast<ToolingEditor2D::CToolingEdit2D*>(
                                         harness->Frame()->GetToolWindow(FrameToolWindow::ToolingEdit2D));
                                     return editor && editor->View() && AppScreenHarness::Mapped(editor->m_hWnd);
                                 },
                                 {}}},
                               20),
                  "");
        CheckRows(*harness, frame, {{"Edit2D.Punching", kPunching}, {"Edit2D.Sweep", kSweep}}, editor->m_hWnd);
        tooling_screen::LeaveEditor(editor, *tooling, box);
        // The draft step's page: the marking's parameters.
        using DraftPage = ToolingDesign::CToolPageMouldDraft;
        constexpr UINT kDraftStep = 33255, kEndStep = 33153;
        DraftPage* draftPage = nullptr;
        ASSERT_EQ(harness->Run({{"the draft step from the cavities step",
                                 [] { return true; },
                                 [&] {
                                     MainFrameHooks::FrameHost().SwitchModule(MainFrameHooks::FrameHost().GetModule(), 2);
                                     tooling->SetMode(4);
                                     PostMessageW(frame, WM_COMMAND, kDraftStep, 0);
                                 }},
                                {"the draft page shown",
                                 [&] {
                                     draftPage = DraftPage::Instance();
                                     return tooling->GetMode() == 8 && draftPage && draftPage->m_hWnd &&
                                            IsWindowVisible(draftPage->m_hWnd);
                                 },
                                 {}}},
                               20),
                  "");
        CheckRows(*harness, frame, {{"Draft.MarkParameters", DraftPage::IDC_MARK_PARAMETERS}}, draftPage->m_hWnd);
        EXPECT_EQ(harness->Run({{"the draft step ended", [] { return true; },
                                 [&] { PostMessageW(frame, WM_COMMAND, kEndStep, 0); }},
                                {"back in the cavities step", [&] { return tooling->GetMode() == 4; }, {}}},
                               20),
                  "");
        tooling->SetMode(MToolingGlobal::NO_WORK);
        MainFrameHooks::FrameHost().SwitchModule(2, 0);
        for (size_t i = 0; i < parts.size(); ++i)
            parts[i]->SetSelected(selected[i]);
    }
    const std::vector<Row> rows = {
        // the machine and platform dialogs the part list reaches: a new platform first asks
        // for its machine
        {"MultiPlatform.NewPlatform", 38574},
        // the selected parts
        {"Tools.Rotate", 32776},
        // its other tab, brought forward by a click
        {.name = "Tools.Rotate.OtherTab", .command = 32776, .tabs = CDlgRotation::kTabs},
        {"Tools.Rescale", 32778, 1, true},
        {"Tools.Mirror", 32775},
        // The label tool asks first whether to go on without marked triangles.
        {"Tools.Label", 33508, 2, false, "No triangles of the selected parts are marked."},
        {"Tools.Cut", 32896},
        {"Tools.Boolean", 32852, 1, true},
        {"Tools.Perforator", 38760},
        {"Tools.Offset", 32975},
        {"Tools.Hollow", 32972, 1, true},
        {"Tools.TriangleReduction", 32959},
        {"Tools.SmallPartFilter", 33753, 1, true},
        {"Tools.BottomPlane", 32889},
        {"File.Part.SaveAllInDirectory", 33622},
        // The screen's X server has no printer.
        {"File.Print", 57607, 1, false, "There is no default printer. Please install a printer first."},
        {"View.ExportToJpeg", 33670},
        {"View.ExportToImage", 38705},
        {"Tools.Translate", 32777},
        {"Tools.AdvancedTranslate", 38449},
        {"Tools.Duplicate", 32891},
        {"Tools.Extrude", 32893},
        {"Tools.Smoothing", 33466},
        {"Tools.RefineAndSmoothParts", 38767},
        {"Tools.DoubleSurfaceDetection", 33524},
        {"Tools.FilterSharpTriangles", 33659},
        {"Tools.PaintPart", 33527},
        {"Tools.WallThicknessAnalysis", 38694},
        {"Tools.ZCompensation", 32834},
        {"Tools.CollisionDetection", 32895},
        {"Tools.DetectTrappedVolumes", 41500},
        {"Fluxmere.AspectRatioAnalysis", 38806},
        {"File.ExportCompressedMesh", 33504},
        {"Tools.UserCoordinateSystem", 33516},
        {"Tools.AnalyseParts", 41513},
        // the program alone
        {"Edit.Create", 32897, 1, true},
        {"File.Part.Import", 32925},
        // the import options of the CAD formats, by the import dialog's button
        {.name = "File.Part.Import.Options", .command = 32925, .buttonText = L"Options..."},
        {"File.BatchImport", 38669, 1, true},
        {"Fluxmere.UdmExport", 38259, 2},
        // The machines that come with the program are the user's: the setup lists them, and
        // its Library... opens the library over it.
        {"MultiPlatform.MachineLibrary", 32877, 1, false, "", nullptr, machines_ui::CDlgMachineSetup::IDC_LIBRARY},
        {"Options.Main.Customize.All", 38321},
        {"Tooling.Preprocessor", 33519, 1, true},
        {"View.Show.History", 38548},
        // its comment and its filter, each opened by its button
        {.name = "View.Show.History.AddComment", .command = 38548, .button = CDlgPartHistory::IDC_ADD_COMMENT},
        {.name = "View.Show.History.Filter", .command = 38548, .button = CDlgPartHistory::IDC_FILTER},
        {"Options.ImportCorvanProfile", 38768},
        {"Edit.CreateFromBitmap", 33671},
        {"Tools.UpdateMMCF", 38735},
    };
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
    ASSERT_GE(parts.size(), 2u);
    std::vector<bool> selected;
    for (CorvanCore::Part* part : parts) {
        selected.push_back(part->IsSelected());
        part->SetSelected(true);
    }
    // The rotation's other tab is left in front as the run had it: the tab shown last is kept.
    const int32_t rotationTab = CorvanCore::GetPreference<int32_t>(CDlgRotation::kChapter, L"cur_tab", 0);
    CheckRows(*harness, frame, rows);
    CorvanCore::IPreferences::GetInstance()->SetValue(CDlgRotation::kChapter, L"cur_tab", rotationTab);
    // The part sheet's tag page asks the new tag's name by its Add button, over the selected
    // parts.
    {
        CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
        ASSERT_NE(sheets, nullptr);
        PartTags::CToolPageQuenlyPartTags* page = nullptr;
        const bool shownBefore = [&] {
            CDockToolPage* p = sheets->GetPage(CToolSheetManager::PartTags);
            return p && sheets->IsShown(p);
        }();
        ASSERT_EQ(harness->Run({{"the part sheet's command", [] { return true; },
                                 [&] {
                                     if (!shownBefore)
                                         PostMessageW(frame, WM_COMMAND, 38466, 0); // View.Toolsheet.Part
                                 }},
                                {"the tag page shown",
                                 [&] {
                                     page = dynamic_cast<PartTags::CToolPageQuenlyPartTags*>(
                                         sheets->GetPage(CToolSheetManager::PartTags));
                                     return page && page->m_hWnd && sheets->IsShown(page);
                                 },
                                 [&] {
                                     if (CDockToolBox* box = page->GetParentToolBox())
                                         box->Activate(page);
                                 }},
                                {"the tag page in front", [&] { return page->IsWindowVisible() != FALSE; }, {}}},
                               10),
                  "");
        using Tags = PartTags::CToolPageQuenlyPartTags;
        CheckRows(*harness, frame,
                  {{.name = "PartTags.Add",
                    .command = MAKEWPARAM(Tags::kAdd, BN_CLICKED),
                    .control = GetDlgItem(page->m_hWnd, int(Tags::kAdd))}},
                  page->m_hWnd);
        if (!shownBefore)
            EXPECT_EQ(harness->Run({{"the part sheet's command again", [] { return true; },
                                     [&] { PostMessageW(frame, WM_COMMAND, 38466, 0); }},
                                    {"the tag page hidden", [&] { return !page->IsWindowVisible(); }, {}}},
                                   10),
                      "");
    }
    // The log window, shown and hidden again by its command (it stays for the log's lines);
    // its context menu opens the log options over it, whose OK gives the window the level
    // column ticked there.
    {
        const std::set<HWND> before = ShownDialogs();
        HWND log = nullptr, options = nullptr, level = nullptr;
        std::vector<std::string> faults;
        MLogManager* manager = MLogManager::GetManager();
        ASSERT_NE(manager, nullptr);
        const LONG show = manager->GetShow();
        bool levelShown = false;
        EXPECT_EQ(harness->Run({{"the command", [] { return true; }, [&] { PostMessageW(frame, WM_COMMAND, 873, 0); }},
                                {"the log window", [&] { return (log = ShownSince(before)) != nullptr; }, {}},
                                {"every control shows", [&] { return (faults = CoveredOrBlank(log)).empty(); },
                                 [&] {
                                     HWND view = GetDlgItem(log, CDlgLogging::IDC_LOG_VIEW);
                                     AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(view)), 3);
                                 }},
                                // "Log options..." is the last entry: the desktop edition's
                                // menu has no Test.
                                {"the context menu", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                                 [] {
                                     AppScreenHarness::Key(XK_Up);
                                     AppScreenHarness::Key(XK_Return);
                                 }},
                                {"the log options over it", [&] { return (options = ShownOver(before, log)) != nullptr; },
                                 {}},
                                {"every control of the options shows",
                                 [&] {
                                     level = GetDlgItem(options, CDlgPickLogOptions::IDC_WINDOW_OPTION3);
                                     return (faults = CoveredOrBlank(options)).empty() && IsWindowEnabled(level);
                                 },
                                 [&] {
                                     levelShown = manager->GetPutLevelLogWindow();
                                     AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(level)));
                                 }},
                                {"the level box changed",
                                 [&] { return (IsDlgButtonChecked(options, CDlgPickLogOptions::IDC_WINDOW_OPTION3) != 0) != levelShown; },
                                 [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(options, IDOK)))); }},
                                {"OK closes them", [&] { return !IsWindow(options) || !IsWindowVisible(options); },
                                 [&] { PostMessageW(frame, WM_COMMAND, 873, 0); }},
                                {"the command hides it", [&] { return !IsWindowVisible(log); }, {}}},
                               6),
                  "")
            << ::testing::PrintToString(faults);
        EXPECT_NE(manager->GetPutLevelLogWindow(), levelShown) << "OK kept the window's layout";
        manager->SetShow(show);
    }
    // The start's splash, made and shown as the start shows it (it is gone before a start's
    // first question, where a start could look at it).
    {
        CDlgSplashScreen splash(false);
        ASSERT_TRUE(splash.Create(CDlgSplashScreen::IDD));
        splash.ShowWindow(SW_SHOW);
        std::vector<std::string> faults;
        HWND picture = GetDlgItem(splash.m_hWnd, CDlgSplashScreen::IDC_PICTURE);
        EXPECT_TRUE(harness->PumpUntil(
            [&] {
                faults = CoveredOrBlank(splash.m_hWnd);
                if (picture && OnlyBackground(AppScreenHarness::ScreenPixels(AppScreenHarness::ScreenRect(picture))))
                    faults.push_back("the picture draws nothing");
                return AppScreenHarness::Mapped(splash.m_hWnd) && faults.empty();
            },
            6))
            << ::testing::PrintToString(faults);
        splash.DestroyWindow();
    }
    // The cut's coordinate entry, offered in the top view: the view the run had comes back.
    {
        CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
        const CorvanCore::ViewPoint view = set->GetViewPoint();
        constexpr UINT kTopView = 32790;
        SendMessageW(frame, WM_COMMAND, kTopView, 0);
        CheckRows(*harness, frame,
                  {{.name = "Tools.Cut.Coordinates", .command = 32896, .button = CDlgCutContainer::kCoordinates}});
        set->SetViewPoint(view);
        CorvanCore::RedrawAllViews();
    }
    // The coordinate systems' shift and turn of a new system, each asking its three values;
    // the new system is taken back by Undo.
    {
        using Systems = Alignment::CDlgUserCoordinateSystem;
        const size_t steps = app_screen::UndoSteps();
        const std::set<HWND> before = ShownDialogs();
        HWND systems = nullptr, values = nullptr;
        std::vector<std::string> faults;
        const auto click = [](HWND dialog, UINT id) {
            AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(dialog, int(id)))));
        };
        const auto offered = [](HWND dialog, UINT id) {
            HWND button = GetDlgItem(dialog, int(id));
            return button && IsWindowVisible(button) && IsWindowEnabled(button);
        };
        std::vector<Step> run = {
            {"the command", [] { return true; }, [&] { PostMessageW(frame, WM_COMMAND, 33516, 0); }},
            {"the coordinate systems",
             [&] { return (systems = ShownSince(before)) && offered(systems, Systems::kNew); },
             [&] { click(systems, Systems::kNew); }},
            {"a new system chosen",
             [&] { return app_screen::UndoSteps() > steps && offered(systems, Systems::kTranslate); },
             {}},
        };
        for (UINT button : {Systems::kTranslate, Systems::kRotate}) {
            run.push_back({"the button offered", [&, button] { return offered(systems, button); },
                           [&, button] { click(systems, button); }});
            run.push_back({"its values asked",
                           [&] { return (values = ShownOver(before, systems)) != nullptr; },
                           {}});
            run.push_back({"every control shows", [&] { return (faults = CoveredOrBlank(values)).empty(); },
                           [&] { PostMessageW(values, WM_COMMAND, IDCANCEL, 0); }});
            run.push_back({"Cancel closes it", [&] { return !IsWindow(values) || !IsWindowVisible(values); }, {}});
        }
        run.push_back({"the systems closed", [] { return true; },
                       [&] { PostMessageW(systems, WM_COMMAND, IDCANCEL, 0); }});
        run.push_back({"nothing more opens", [&] { return ShownSince(before) == nullptr; }, {}});
        EXPECT_EQ(harness->Run(run, 6), "") << ::testing::PrintToString(faults);
        for (size_t left = app_screen::UndoSteps(); left > steps; --left) {
            PostMessageW(frame, WM_COMMAND, 57643, 0); // Edit.Undo
            ASSERT_TRUE(harness->PumpUntil([&] { return app_screen::UndoSteps() < left; }, 10)) << "Undo refused";
        }
    }
    // The tools that work on one part: with two they say so instead of opening.
    for (CorvanCore::Part* part : parts)
        part->SetSelected(part == parts.front());
    CheckRows(*harness, frame, {{"Tools.TetraShell", 32770}, {"Tooling.MouldSetup", 33146}, {"Tools.ShrinkWrap", 38754}});
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->SetSelected(selected[i]);
    // the small modal prompts other work asks on its way: the folder choice of the fixtures'
    // export and the name its New folder button asks; the questions of an existing file, of
    // a part the unify cannot join and of an enciphered container's password, asked as their
    // callers ask them
    {
        const std::set<HWND> before = ShownDialogs();
        HWND folders = nullptr, name = nullptr;
        std::vector<std::string> faults;
        const std::string stuck = harness->Run(
            {
                {"the command", [] { return true; }, [&] { PostMessageW(frame, WM_COMMAND, 33544, 0); }},
                {"the folder choice", [&] { return (folders = ShownSince(before)) != nullptr; }, {}},
                {"every control of the folder choice shows", [&] { return (faults = CoveredOrBlank(folders)).empty(); },
                 [&] {
                     AppScreenHarness::Click(app_screen::Centre(
                         AppScreenHarness::ScreenRect(GetDlgItem(folders, CDlgDirectory::IDC_NEW_FOLDER))));
                 }},
                {"the new folder's name asked",
                 [&] {
                     name = nullptr;
                     for (HWND w : ShownDialogs())
                         if (w != folders && !before.count(w) && GetDlgItem(w, CDlgName::IDC_NAME))
                             name = w;
                     return name != nullptr;
                 },
                 {}},
                {"every control of the name shows", [&] { return (faults = CoveredOrBlank(name)).empty(); },
                 [&] { PostMessageW(name, WM_COMMAND, IDCANCEL, 0); }},
                {"Cancel closes the name", [&] { return !IsWindow(name) || !IsWindowVisible(name); },
                 [&] { PostMessageW(folders, WM_COMMAND, IDCANCEL, 0); }},
                {"Cancel closes the folder choice", [&] { return ShownSince(before) == nullptr; }, {}},
            },
            6);
        EXPECT_EQ(stuck, "") << ::testing::PrintToString(faults);
    }
    testsupport::TempFolder existing{"dialogs-exists-"};
    const std::string kept = existing.File("kept.stl");
    std::ofstream(kept) << "solid kept\nendsolid kept\n";
    const std::wstring keptPath = hvn::win::Utf8ToWide(kept);
    bool written = true, renamed = true;
    int unitsAnswer = -1, unloadAnswer = -1;
    std::wstring userValue = L"unasked";
    bool oversizedTaken = true, relinked = true;
    const std::string points = existing.File("points.asc");
    bool pointsWritten = true;
    const std::wstring projectPath = hvn::win::Utf8ToWide(existing.File("two parts.corvan"));
    ASSERT_TRUE(WritePartListProjectFile({parts[0], parts[1]}, projectPath));
    PartSelection partSelection;
    size_t projectRows = 0;
    CheckPrompts(*harness,
                 {{"FileExists", [&] {
                       std::wstring path = keptPath;
                       written = FileExistenceChecker().Check(path, true);
                   }},
                  // Its name button asks the new name in its place.
                  {"FileExists.NewName",
                   [&] {
                       std::wstring path = keptPath;
                       renamed = FileExistenceChecker().Check(path, true);
                   },
                   CDlgFileExists::kChooseName},
                  // the machine set-up's, the attachments' and the fix profiles' name question
                  {"TextEntry", [] {
                       CString text = L"Profile";
                       ShowTextEntryDialog(L"Name of the new profile", text);
                   }},
                  {"YesNoCancel", [] {
                       const auto& ask = Corvan::Fix::GetFixCommandServices().askYesNoCancel;
                       ASSERT_TRUE(ask) << "the program installs no question";
                       ask(L"The part cannot be joined. Go on?",
                                                                           L"Skip it", L"Stop");
                   }},
                  {"Password", [] { CDlgPassword::Ask(L"locked.cvx"); }},
                  // A part saved as a point cloud asks the file's layout first.
                  {"ExportPointCloud", [&] {
                       pointsWritten = ExportPointCloud(hvn::win::Utf8ToWide(points), parts.front()->GetStl());
                   }},
                  // Unloading a part changed since its file was written asks to save it first.
                  {"UnloadQuestion", [&] {
                       const auto& ask = GetUnloadServices().ask;
                       ASSERT_TRUE(ask) << "the program installs no question";
                       unloadAnswer = ask(OperationUnloadPart::kSavePart, keptPath);
                   }},
                  // Linking a quotation to a workbook that exists asks before it is overwritten.
                  {"ExcelOverwrite", [&] {
                       bool backup = true;
                       auto* document = dynamic_cast<ICorvanDoc*>(harness->Frame()->GetActiveDocument());
                       relinked = quotation::ScreenExcelLinkPrompts(document).confirmRelink(L"prices.xlsx", backup);
                   }},
                  // The parts of a project to import, as the import asks before reading it
                  // (every import confirms it at once, so it stands here on its own).
                  {"PartSelect", [&] {
                       CDlgPartSelect dialog(false);
                       dialog.m_path = projectPath;
                       dialog.m_selection = &partSelection;
                       dialog.DoModal();
                       projectRows = dialog.GetInformation().GetHandler().entries.size();
                   }},
                  // The laser power a laser machine's build-time estimate asks.
                  {"LaserPower", [] {
                       buildtime::CDlgLaserPower dialog(25.0f);
                       dialog.DoModal();
                   }},
                  // The start's advice to render with the graphics card, as the start asks it.
                  {"HardwareAdvice", [] {
                       CDlgHardwareAccelerationAdvise advice;
                       advice.DoModal();
                   }},
                  // A report's user tag asks its value.
                  {"UserValue", [&] { userValue = reports::AskUserValue(L"\"Batch\"", L""); }},
                  // The import asks it of a part too large for the mesh's coordinates.
                  {"PartOversized", [&] {
                       Confirmers::OversizedPartBox box;
                       box.minX = box.minY = box.minZ = 0;
                       box.maxX = box.maxY = box.maxZ = 1000000;
                       oversizedTaken = Confirmers::OversizedPart(1e10, 1.0, L"huge.stl", box, nullptr).Confirm();
                   }},
                  // The import asks it of a part that looks drawn in the other unit: limits
                  // the run's first part falls within in either unit.
                  {"WrongUnits", [&] {
                       WrongUnitsSettings limits;
                       limits.millimetreThreshold = 1e12;
                       limits.inchThreshold = 0;
                       unitsAnswer = WrongUnitsCheck(limits).Check(parts.front());
                   }}});
    EXPECT_FALSE(written) << "Cancel of the existing file's question wrote the file";
    EXPECT_FALSE(renamed) << "Cancel of the new name wrote the file";
    EXPECT_EQ(unitsAnswer, 2) << "Cancel of the units question did not end the load";
    EXPECT_EQ(userValue, L"") << "Cancel of the user value gave a value";
    EXPECT_FALSE(oversizedTaken) << "Cancel of the oversized part's question loads it";
    EXPECT_FALSE(relinked) << "Cancel of the workbook's question overwrites it";
    EXPECT_EQ(unloadAnswer, int(OperationUnloadPart::kCancel)) << "Cancel of the unload question unloads";
    EXPECT_FALSE(pointsWritten || std::filesystem::exists(points)) << "Cancel of the point cloud's layout wrote it";
    EXPECT_EQ(projectRows, 2u) << "the project's parts listed";
    // the stitching of marked triangles asks its gap and angle, the removal of repeated triangles
    // its two choices, over the selected parts
    for (CorvanCore::Part* part : parts)
        part->SetSelected(true);
    CheckRows(*harness, frame, {{"Tools.Mark.Connect", 33669}, {"Tools.RemoveDoubleTriangles", 33558}});
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->SetSelected(selected[i]);
}

// The menu commands whose dialogs need what the run's part list lacks (a platform, a machine)
// or whose work is not there: each is greyed and says why, never left clickable and silent.
// The log window's own menu, opened by a right click, Shift+F10 or the menu key and worked by
// mouse and keys: it writes the test lines, copies one entry or all, switches a column, saves
// and clears; the log options' layout box changes the drawn lines and their browse button
// moves the log file.
TEST_F(DialogsScreenTest, TheLogWindowsMenuCopiesSavesClearsAndItsOptionsMoveTheLogFile)
{
    testsupport::TempFolder into{"dialogs-log-"};
    const std::string saved = into.File("saved.txt"), moved = into.File("moved.txt");
    MLogManager* manager = MLogManager::GetManager();
    ASSERT_NE(manager, nullptr);
    const LONG show = manager->GetShow();
    const std::wstring logFile = manager->GetLogFileName().GET();
    const bool logging = manager->IsLogFile();
    const std::set<HWND> before = ShownDialogs();
    HWND log = nullptr, list = nullptr, options = nullptr, browse = nullptr, save = nullptr;
    CLogOutputWnd* view = nullptr;
    // The entry with this text and the list item it starts at.
    auto find = [&](const wchar_t* text, int& item) -> const CLogOutputWnd::TLogEntry* {
        item = 0;
        for (const CLogOutputWnd::TLogEntry& entry : view->GetEntries()) {
            if (entry.text == text)
                return &entry;
            item += int(entry.items);
        }
        return nullptr;
    };
    auto clipboard = [] {
        std::wstring text;
        GetTextFromClipboard(text);
        return text;
    };
    auto lineOf = [](const std::wstring& text, const wchar_t* message) {
        const size_t at = text.find(message);
        if (at == std::wstring::npos)
            return std::wstring();
        const size_t start = text.rfind(L"\r\n", at);
        return text.substr(start == std::wstring::npos ? 0 : start + 2,
                           at + std::wcslen(message) - (start == std::wstring::npos ? 0 : start + 2));
    };
    auto readFile = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    DWORD copies = 0;
    auto rightClick = [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(list)), 3); };
    // The menu by keys; the clipboard's count is taken first, so a copy shows as a new one.
    auto keysMenu = [&](bool shiftF10) {
        copies = GetClipboardSequenceNumber();
        AppScreenHarness::FocusOnScreen(log);
        SetFocus(list);
        if (shiftF10)
            AppScreenHarness::Key(XK_F10, {XK_Shift_L});
        else
            AppScreenHarness::Key(XK_Menu);
    };
    auto menuOpen = [] { return AppScreenHarness::MenuPopup() != nullptr; };
    const wchar_t* const info = L"# Debug: info";
    int item = -1;
    uint64_t picture = 0;
    std::wstring copied;
    const std::string stuck = harness->Run(
        {
            {"the command", [] { return true; }, [&] { PostMessageW(frame, WM_COMMAND, 873, 0); }},
            {"the log window with its list",
             [&] {
                 log = ShownSince(before);
                 list = log ? GetDlgItem(log, CDlgLogging::IDC_LOG_VIEW) : nullptr;
                 view = list ? dynamic_cast<CLogOutputWnd*>(CWnd::FromHandlePermanent(list)) : nullptr;
                 return view != nullptr;
             },
             [&] {
                 manager->SetShow((show & ~LONG(7)) | 7);
                 // The main edition's menu, with Test, whose lines the walk below reads.
                 view->SetOffersTestLines(true);
                 rightClick();
             }},
            // The last entry: Up from the top wraps to it.
            {"the menu by a right click", menuOpen,
             [] {
                 AppScreenHarness::Key(XK_Up);
                 AppScreenHarness::Key(XK_Return);
             }},
            {"Test wrote its lines", [&] { return !menuOpen() && find(info, item) != nullptr; },
             [&] {
                 // Each new entry scrolls itself to the top: the line is scrolled back into view.
                 SendMessageW(list, LB_SETTOPINDEX, WPARAM(item), 0);
                 RECT entry{};
                 SendMessageW(list, LB_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&entry));
                 MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&entry), 2);
                 AppScreenHarness::Click(app_screen::Centre(entry));
             }},
            {"a click selects the line", [&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == item; },
             [&] { keysMenu(true); }},
            {"the menu by Shift+F10", menuOpen, [] { AppScreenHarness::Key(XK_c); }},
            {"Copy put the line", [&] { return GetClipboardSequenceNumber() != copies && !menuOpen(); },
             [&] {
                 copied = clipboard();
                 keysMenu(false);
             }},
            {"the menu by the menu key", menuOpen, [] { AppScreenHarness::Key(XK_i); }},
            {"the plug-in column off", [&] { return !menuOpen() && !manager->GetPutPluginIDLogWindow(); },
             [&] { keysMenu(false); }},
            {"the menu again", menuOpen, [] { AppScreenHarness::Key(XK_a); }},
            {"Copy All put every line", [&] { return GetClipboardSequenceNumber() != copies && !menuOpen(); },
             [&] {
                 const CLogOutputWnd::TLogEntry* entry = find(info, item);
                 ASSERT_NE(entry, nullptr);
                 const std::wstring time = entry->time;
                 EXPECT_EQ(copied, time + L"|" + entry->plugInId + L"|INFO|" + info + L"\r\n");
                 const std::wstring all = clipboard();
                 EXPECT_EQ(lineOf(all, info), time + L"|INFO|" + info);
                 EXPECT_NE(lineOf(all, L"# Debug: error"), L"");
                 picture = AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(list));
                 rightClick();
             }},
            {"the menu for the options", menuOpen,
             [] {
                 AppScreenHarness::Key(XK_Up);
                 AppScreenHarness::Key(XK_Up);
                 AppScreenHarness::Key(XK_Return);
             }},
            {"the log options",
             [&] {
                 options = ShownOver(before, log);
                 return options && IsWindowEnabled(GetDlgItem(options, CDlgPickLogOptions::IDC_WINDOW_OPTION1));
             },
             [&] {
                 AppScreenHarness::Click(app_screen::Centre(
                     AppScreenHarness::ScreenRect(GetDlgItem(options, CDlgPickLogOptions::IDC_WINDOW_OPTION1))));
                 if (!IsDlgButtonChecked(options, CDlgPickLogOptions::IDC_LOG_TO_FILE))
                     AppScreenHarness::Click(app_screen::Centre(
                         AppScreenHarness::ScreenRect(GetDlgItem(options, CDlgPickLogOptions::IDC_LOG_TO_FILE))));
             }},
            {"the time box cleared, browse offered",
             [&] {
                 return !IsDlgButtonChecked(options, CDlgPickLogOptions::IDC_WINDOW_OPTION1) &&
                        IsWindowEnabled(GetDlgItem(options, CDlgPickLogOptions::IDC_BROWSE));
             },
             [&] {
                 AppScreenHarness::Click(app_screen::Centre(
                     AppScreenHarness::ScreenRect(GetDlgItem(options, CDlgPickLogOptions::IDC_BROWSE))));
             }},
            {"the log file's dialog", [&] { return (browse = ShownOver(before, options)) && GetDlgItem(browse, 104); },
             [&] { AnswerFileDialog(browse, moved); }},
            {"the path taken",
             [&] {
                 wchar_t path[512] = {};
                 GetDlgItemTextW(options, CDlgPickLogOptions::IDC_FILE_PATH, path, 512);
                 return !IsWindowVisible(browse) && hvn::win::ToFsPath(std::wstring_view(path)) == moved;
             },
             [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(options, IDOK)))); }},
            {"OK: the lines lose their time, the log moves",
             [&] {
                 return !IsWindow(options) || !IsWindowVisible(options);
             },
             {}},
            {"drawn anew",
             [&] {
                 return !manager->GetPutTimeStampLogWindow() &&
                        AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(list)) != picture &&
                        manager->IsLogFile() &&
                        hvn::win::ToFsPath(std::wstring_view(manager->GetLogFileName().GET())) == moved;
             },
             [&] {
                 ::truncate(moved.c_str(), 0);
                 keysMenu(true);
             }},
            {"the menu to test the moved file", menuOpen,
             [] {
                 AppScreenHarness::Key(XK_Up);
                 AppScreenHarness::Key(XK_Return);
             }},
            {"the moved file takes the lines", [&] { return !menuOpen() && !readFile(moved).empty(); },
             [&] { keysMenu(false); }},
            {"the menu to save", menuOpen, [] { AppScreenHarness::Key(XK_s); }},
            {"the save dialog", [&] { return (save = ShownOver(before, log)) && GetDlgItem(save, 104); },
             [&] { AnswerFileDialog(save, saved); }},
            {"the saved file", [&] { return !IsWindowVisible(save) && !readFile(saved).empty(); },
             [&] {
                 const std::string text = readFile(saved);
                 EXPECT_NE(text.find("\r\nINFO|# Debug: info\r\n"), std::string::npos) << text;
                 rightClick();
             }},
            {"the menu to clear", menuOpen, [] { AppScreenHarness::Key(XK_l); }},
            {"Clear empties the list",
             [&] { return view->GetEntries().empty() && SendMessageW(list, LB_GETCOUNT, 0, 0) == 0; },
             [&] { PostMessageW(frame, WM_COMMAND, 873, 0); }},
            {"the command hides it", [&] { return !IsWindowVisible(log); }, {}},
        },
        8);
    EXPECT_EQ(stuck, "");
    if (view)
        view->SetOffersTestLines(false);
    manager->SetShow(show);
    if (logging)
        manager->OpenLogFile(MFileName(logFile.c_str()), true);
    else
        manager->CloseLogFile();
}

TEST_F(DialogsScreenTest, MenuCommandsWithoutTheirDialogsAreGreyedWithTheirReason)
{
    const struct {
        const char* name;
        UINT command;
    } commands[] = {
        {"Tools.TetraShell", 32770},
        {"File.ExportPlatform", 33093},         {"MultiPlatform.AddPartToPlatform", 38577},
        {"MultiPlatform.MachineProperties", 38575}, {"MultiPlatform.SelectMachine", 38695},
        {"Tools.BuildTimeEstimator", 32866},     {"MultiPlatform.LoadPlatform", 41532},
    };
    CMainFrame* main = harness->Frame();
    ASSERT_NE(main, nullptr);
    // Every part selected: the tetra shell wants exactly one, whatever selection an earlier
    // case of the run left.
    const app_screen::PartSelectionKept kept;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
    ASSERT_GE(parts.size(), 2u);
    for (CorvanCore::Part* part : parts)
        part->SetSelected(true);
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        ReasonRecordingCmdUI ui;
        ui.m_nID = c.command;
        ui.m_bEnabled = TRUE;
        ASSERT_TRUE(main->OnCmdMsg(c.command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << "nothing answers its status";
        EXPECT_FALSE(ui.m_bEnabled);
        EXPECT_NE(ui.GetReason(), L"") << "greyed without a reason";
    }
}

// The platform export to a Pennox machine whose build envelope no connector machine has: the
// connection error names the machine with every control shown, its preferences button opens
// the preferences over it, and once it is closed the export dialog follows with no machine
// to send to.
TEST_F(DialogsScreenTest, TheConnectorsMatchingErrorShowsEveryControlAndItsPreferencesButtonOpensThem)
{
    using Error = Talbrook::DlgTalbrookConnectionError;
    CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
    testsupport::TempFolder folder("dialogs-connector-");
    const Talbrook::ConnectorPlaces savedPlaces = Talbrook::Places();
    Talbrook::Places().communicator = folder.WFile("no-communicator");
    Talbrook::Places().localFolder = hvn::win::Utf8ToWide(folder.Path()) + L"/";
    folder.Write("Defaults.pmt", "<Parameters></Parameters>");
    CPreferencesRPTalbrook* chapter = app_screen::AddConnectorMachine(L"Screen Vat", folder.Path());
    ASSERT_NE(chapter, nullptr);
    CorvanCore::DataSet* platform = app_screen::AddPennoxPlatform(db, L"Small Pennox", false, {3000000, 3000000, 3000000});
    db->ActivateDataSet(platform);
    const std::set<HWND> before = ShownDialogs();
    const auto openedWith = [&before](UINT id) -> HWND {
        for (HWND w : ShownDialogs())
            if (!before.count(w) && GetDlgItem(w, int(id)))
                return w;
        return nullptr;
    };
    HWND error = nullptr, preferences = nullptr, exporting = nullptr;
    std::vector<std::string> faults;
    std::wstring message;
    const std::string stuck = harness->Run(
        {
            {"the export", [] { return true; }, [&] { PostMessageW(frame, WM_COMMAND, 33093, 0); }},
            {"the connection error", [&] { return (error = openedWith(Error::kMachineProperties)) != nullptr; }, {}},
            {"every control of the error shows", [&] { return (faults = CoveredOrBlank(error)).empty(); },
             [&] {
                 message = TextOf(GetDlgItem(error, int(Error::kMessage)));
                 AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(error, int(Error::kPreferences)))));
             }},
            {"the preferences over it",
             [&] {
                 preferences = ShownOver(before, error);
                 return preferences && IsWindow(error) && (faults = CoveredOrBlank(preferences)).empty();
             },
             [&] { PostMessageW(preferences, WM_COMMAND, IDCANCEL, 0); }},
            {"the preferences closed, the error still open",
             [&] { return !IsWindow(preferences) && IsWindow(error) && IsWindowVisible(error); },
             [&] { PostMessageW(error, WM_COMMAND, IDCANCEL, 0); }},
            {"the export dialog after it",
             [&] {
                 exporting = ShownSince(before);
                 return !IsWindow(error) && exporting;
             },
             [&] { PostMessageW(exporting, WM_COMMAND, IDCANCEL, 0); }},
            {"nothing more opens", [&] { return ShownSince(before) == nullptr; }, {}},
        },
        10);
    chapter->ResetToDefaults();
    Talbrook::Places() = savedPlaces;
    app_screen::RemovePlatform(db, platform);
    CorvanCore::RedrawAllViews();
    EXPECT_EQ(stuck, "") << ::testing::PrintToString(faults);
    EXPECT_NE(message.find(L"Small Pennox"), std::wstring::npos) << "the error names the machine: " << hvn::win::WideToUtf8(message);
}

// File > Part > Save all in directory into a folder that already holds a file of each part's
// name: the existing-file question comes before anything is replaced, offers its answer for
// all the files, and a Cancel for all keeps every file and writes no other.
TEST_F(DialogsScreenTest, SavingAllPartsIntoAFolderAsksOnceForAllBeforeReplacingItsFiles)
{
    constexpr UINT kSaveAllInDirectory = 33622;
    testsupport::TempFolder into{"dialogs-save-all-"};
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetMainDataSet());
    std::set<std::string> names;
    for (CorvanCore::Part* part : parts)
        names.insert(hvn::win::WideToUtf8(part->GetName()) + ".stl");
    ASSERT_GE(names.size(), 2u) << "two parts of distinct names";
    for (const std::string& name : names)
        std::ofstream(into.File(name)) << "old";
    const std::filesystem::path here = std::filesystem::current_path();
    const std::set<HWND> before = ShownDialogs();
    HWND folder = nullptr, question = nullptr;
    std::vector<std::string> faults;
    const std::string stuck = harness->Run(
        {
            {"the command", [] { return true; },
             [&] {
                 // The folder choice opens in the working folder.
                 std::filesystem::current_path(into.Path());
                 PostMessageW(frame, WM_COMMAND, kSaveAllInDirectory, 0);
             }},
            {"the folder choice", [&] { return (folder = ShownSince(before)) != nullptr; },
             [&] {
                 std::filesystem::current_path(here);
                 AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(folder, IDOK))));
             }},
            {"the existing-file question",
             [&] {
                 question = ShownSince(before);
                 return question && question != folder && GetDlgItem(question, CDlgFileExists::kApplyToAll);
             },
             {}},
            {"every control of the question shows", [&] { return (faults = CoveredOrBlank(question)).empty(); },
             [&] {
                 AppScreenHarness::Click(app_screen::Centre(
                     AppScreenHarness::ScreenRect(GetDlgItem(question, CDlgFileExists::kApplyToAll))));
             }},
            {"the answer for all ticked",
             [&] { return IsDlgButtonChecked(question, CDlgFileExists::kApplyToAll) == BST_CHECKED; },
             [&] { AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(question, IDCANCEL)))); }},
            {"no second question", [&] { return ShownSince(before) == nullptr; }, {}},
        },
        10);
    std::filesystem::current_path(here);
    EXPECT_EQ(stuck, "") << ::testing::PrintToString(faults);
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(into.Path())) {
        found.insert(entry.path().filename().string());
        std::ifstream in(entry.path());
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(bytes == "old") << entry.path() << " was replaced";
    }
    EXPECT_EQ(found, names);
}

// File > Part > Save by its key, a typed name of an existing file and Enter: the program's
// existing-file question is the one question; its Cancel keeps the file.
TEST_F(DialogsScreenTest, SavingAPartOverAnExistingFileAsksOnce)
{
    testsupport::TempFolder into{"dialogs-save-over-"};
    const std::string existing = into.File("taken.stl");
    std::ofstream(existing) << "old";
    const app_screen::PartSelectionKept kept;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
    ASSERT_FALSE(parts.empty());
    for (CorvanCore::Part* part : parts)
        part->SetSelected(part == parts.front());
    const std::set<HWND> before = ShownDialogs();
    HWND save = nullptr, question = nullptr;
    const std::string stuck = harness->Run(
        {
            {"the key", [] { return true; },
             [&] {
                 AppScreenHarness::FocusOnScreen(frame);
                 AppScreenHarness::Key(XK_s, {XK_Control_L});
             }},
            {"the save dialog", [&] { return (save = ShownSince(before)) && GetDlgItem(save, 104); },
             [&] { AnswerFileDialog(save, existing); }},
            {"the first question is the program's",
             [&] {
                 question = ShownOver(before, save);
                 return question != nullptr;
             },
             [&] {
                 ASSERT_NE(GetDlgItem(question, CDlgFileExists::kApplyToAll), nullptr)
                     << "the file dialog's own replace question came first";
                 AppScreenHarness::Click(
                     app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(question, IDCANCEL))));
             }},
            {"no second question", [&] { return ShownSince(before) == nullptr; }, {}},
        },
        10);
    EXPECT_EQ(stuck, "");
    std::ifstream in(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old");
}

// The quotation's own dialogs, in a quotation of the first part alone (entering one asks for a
// single selected part): the currency rates and the snapshot of the proposed record.
TEST_F(DialogsScreenTest, EveryControlOfTheQuotationsDialogsShowsUncoveredAndDrawn)
{
    constexpr UINT kEnterQuotation = 33680, kLeaveQuotation = 33679;
    const auto quotation = [this]() -> MPricoraData* {
        CMainFrame* main = harness->Frame();
        auto* document = main ? dynamic_cast<ICorvanDoc*>(main->GetActiveDocument()) : nullptr;
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet());
    ASSERT_FALSE(parts.empty());
    std::vector<bool> selected;
    for (CorvanCore::Part* part : parts) {
        selected.push_back(part->IsSelected());
        part->SetSelected(part == parts.front());
    }
    // Each quotation is left unmodified, so that leaving asks nothing.
    const auto passQuotation = [&](UINT command, const char* what) {
        if (MPricoraData* data = quotation())
            data->modified = false;
        const bool entering = command == kEnterQuotation;
        return harness->Run({{what, [] { return true; }, [&, command] { PostMessageW(frame, WM_COMMAND, command, 0); }},
                             {entering ? "the quotation entered" : "out of the quotation",
                              [&, entering] { return (quotation() != nullptr) == entering; },
                              {}}},
                            10);
    };
    ASSERT_EQ(passQuotation(kEnterQuotation, "the program ready"), "");
    CheckRows(*harness, frame,
              {
                  {"Quotation.CurrencyRates", 4324},
                  {"Quotation.TakeSnapshot", 33718},
                  {"Quotation.Snapshots", 33706},
                  {"Quotation.AllAnalyses", 38077},
                  {"Quotation.TechnologySettings", 38078},
                  {"Quotation.InjectionMaterials", 38079},
                  {"Quotation.Machines", 38080},
                  {"Quotation.CustomTunedTags", 38081},
                  {"Quotation.Pricing", 33705},
              });
    // The pricing tuning of a technology, opened from the technology settings by its button,
    // and its automatic tuning over a folder holding this quotation as a reference: the
    // progress window while the references are read, the choice of the technologies to tune
    // and the report. A damaged reference read first holds the reading at its error message,
    // with the progress window naming that file, long enough to look at both.
    {
        using Progress = CDlgPQAutoTuneProgress;
        using Choice = CDlgPQAutoTuneTechChoose;
        using Report = CDlgPQAutotuneReport;
        constexpr UINT kTechnologySettings = 38078, kTuningButton = 44608, kAutoTune = 44676;
        testsupport::TempFolder references{"dialogs-autotune-"};
        // The tuning keeps the references' folder in the registry; a run that had no such
        // key gets none left behind, as later cases read the key as data to move.
        const wchar_t* const kTuningKey = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Tuning";
        struct KeyRemoved {
            const wchar_t* key;
            bool had = false;
            ~KeyRemoved()
            {
                if (!had)
                    RegDeleteTreeW(HKEY_CURRENT_USER, key);
            }
        } tuningKey{kTuningKey};
        if (HKEY key = nullptr; RegOpenKeyExW(HKEY_CURRENT_USER, kTuningKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            tuningKey.had = true;
            RegCloseKey(key);
        }
        const std::filesystem::path here = std::filesystem::current_path();
        MPricoraData* data = quotation();
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(WriteTuningReference(*data, hvn::win::Utf8ToWide(references.File("reference.mte"))));
        {
            std::ifstream in(references.File("reference.mte"), std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            const std::string header = "Pricora v. 1.0.2.1";
            const size_t at = bytes.find(header);
            ASSERT_NE(at, std::string::npos) << "the reference's calculation header";
            bytes.replace(at, header.size(), "Pricora v. 9.9.9.9");
            std::ofstream(references.File("damaged.mte"), std::ios::binary) << bytes;
        }
        const std::set<HWND> before = ShownDialogs();
        // The shown dialog opened since the rows' start holding both controls.
        const auto openedWith = [&before](UINT first, UINT second) -> HWND {
            for (HWND w : ShownDialogs())
                if (!before.count(w) && GetDlgItem(w, int(first)) && GetDlgItem(w, int(second)))
                    return w;
            return nullptr;
        };
        const auto click = [](HWND dialog, UINT id) {
            AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(dialog, int(id)))));
        };
        const std::wstring folderTitle = quotation::ResourceText(34481);
        HWND settings = nullptr, tuning = nullptr, folder = nullptr, progress = nullptr, damaged = nullptr,
             choice = nullptr, report = nullptr;
        std::wstring reading;
        std::vector<std::string> faults;
        const auto shows = [&faults](const char* what, HWND& dialog, std::function<void()> then) -> Step {
            return {what, [&faults, &dialog] { return (faults = CoveredOrBlank(dialog)).empty(); }, std::move(then)};
        };
        const std::string stuck = harness->Run(
            {
                {"the command", [] { return true; }, [&] { PostMessageW(frame, WM_COMMAND, kTechnologySettings, 0); }},
                {"the technology settings",
                 [&] { return (settings = openedWith(kTuningButton, IDCANCEL)) && IsWindowEnabled(GetDlgItem(settings, kTuningButton)); },
                 [&] { click(settings, kTuningButton); }},
                {"the tuning dialog", [&] { return (tuning = openedWith(kAutoTune, IDCANCEL)) != nullptr; }, {}},
                shows("every control of the tuning shows", tuning,
                      [&] {
                          // The folder choice opens in the working folder.
                          std::filesystem::current_path(references.Path());
                          click(tuning, kAutoTune);
                      }),
                {"the folder choice",
                 [&] {
                     folder = nullptr;
                     for (HWND w : ShownDialogs())
                         if (!before.count(w) && TextOf(w) == folderTitle)
                             folder = w;
                     return folder != nullptr;
                 },
                 [&] { click(folder, IDOK); }},
                {"the progress window over the damaged reference's message",
                 [&] {
                     progress = openedWith(Progress::kFileName, Progress::kContainer);
                     damaged = nullptr;
                     for (HWND w : ShownDialogs())
                         if (!before.count(w) && w != progress && !MessageOf(w).empty())
                             damaged = w;
                     return progress && damaged;
                 },
                 [&] {
                     // The message opens where the progress window is: it goes to a corner
                     // of the frame, so that the window under it can be looked at.
                     const RECT f = AppScreenHarness::ScreenRect(frame);
                     SetWindowPos(damaged, nullptr, f.left, f.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                 }},
                shows("every control of the progress shows", progress,
                      [&] {
                          reading = TextOf(GetDlgItem(progress, int(Progress::kFileName)));
                          PostMessageW(damaged, WM_COMMAND, IDOK, 0);
                      }),
                {"the technology choice", [&] { return (choice = openedWith(Choice::kList, IDOK)) != nullptr; }, {}},
                {"the progress window closed", [&] { return !IsWindow(progress) || !IsWindowVisible(progress); }, {}},
                shows("every control of the choice shows", choice,
                      [&] {
                          std::filesystem::current_path(here);
                          click(choice, IDOK);
                      }),
                {"the report", [&] { return (report = openedWith(Report::kList, Report::kNewScale)) != nullptr; }, {}},
                shows("every control of the report shows", report, [&] { click(report, IDOK); }),
                {"the report closed", [&] { return !IsWindow(report) || !IsWindowVisible(report); },
                 [&] { PostMessageW(tuning, WM_COMMAND, IDCANCEL, 0); }},
                {"Cancel closes the tuning", [&] { return !IsWindow(tuning) || !IsWindowVisible(tuning); },
                 [&] { PostMessageW(settings, WM_COMMAND, IDCANCEL, 0); }},
                {"the settings closed", [&] { return !IsWindow(settings) || !IsWindowVisible(settings); }, {}},
            },
            10);
        std::filesystem::current_path(here);
        EXPECT_EQ(stuck, "") << ::testing::PrintToString(faults);
        EXPECT_EQ(reading, L"damaged.mte") << "the progress names the file being read";
    }
    EXPECT_EQ(passQuotation(kLeaveQuotation, "the rows done"), "");
    // A second quotation of the run lists its own analyses: the window the first one left
    // does not stand in for it.
    ASSERT_EQ(passQuotation(kEnterQuotation, "the quotation again"), "");
    CheckRows(*harness, frame, {{"Quotation.AllAnalyses (the second quotation)", 38077}});
    EXPECT_EQ(passQuotation(kLeaveQuotation, "the second done"), "");
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i]->SetSelected(selected[i]);
}

// The tool boxes' pages, each opened by its command from the View menu's tool-sheet entries:
// every control of the page shows uncovered where its template puts it and draws something.
TEST_F(DialogsScreenTest, EveryControlOfTheToolBoxPagesShowsUncoveredAndDrawn)
{
    const struct {
        CToolSheetManager::Kind kind;
        UINT command;
    } pages[] = {
        {CToolSheetManager::View, 38274},
        {CToolSheetManager::Grid, 38277},
        {CToolSheetManager::Section, 38278},
        {CToolSheetManager::MultiSection, 38299},
        {CToolSheetManager::FixBasic, 38279},
        {CToolSheetManager::FixTriangle, 38280},
        {CToolSheetManager::FixHole, 38281},
        {CToolSheetManager::FixPoint, 38282},
        {CToolSheetManager::FixAutomatic, 38283},
        {CToolSheetManager::FixShells, 38272},
        {CToolSheetManager::FixOverlaps, 38273},
        {CToolSheetManager::PartList, 38284},
        {CToolSheetManager::PartInfo, 38297},
        {CToolSheetManager::PartFixInfo, 38298},
        {CToolSheetManager::Assemblies, 38307},
        {CToolSheetManager::MeasureDistance, 38285},
        {CToolSheetManager::MeasureRadius, 38286},
        {CToolSheetManager::MeasureAngle, 38287},
        {CToolSheetManager::MeasureAllInOne, 38261},
        {CToolSheetManager::MeasureAnnotation, 38301},
        {CToolSheetManager::MeasureInfo, 38288},
        {CToolSheetManager::MeasureReal, 38308},
        {CToolSheetManager::MeasureReport, 38275},
        {CToolSheetManager::Textures, 38270},
        {CToolSheetManager::Drawing, 38267},
        {CToolSheetManager::Attachments, 38269},
        {CToolSheetManager::CompanyLogo, 38309},
    };
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    ASSERT_NE(sheets, nullptr);
    const auto shown = [&](const wchar_t* name) {
        CDockToolPage* p = sheets->CreateToolPageByName(name, true);
        return p && sheets->IsShown(p);
    };
    const int modeBefore = CorvanCore::IMouseManager::GetInstance()->GetActiveModeIndex();
    std::set<UINT> shownBefore;
    for (const auto& row : pages)
        if (shown(CToolSheetManager::GetSheetName(row.kind)))
            shownBefore.insert(row.command);
    for (const auto& row : pages) {
        const wchar_t* name = CToolSheetManager::GetSheetName(row.kind);
        SCOPED_TRACE(hvn::win::WideToUtf8(name));
        std::vector<std::string> faults;
        unsigned long posted = 0;
        // On the screen: shown, and within its box's page area (a minimised box is its title
        // strip alone, and the page it shows lies beyond it).
        const auto page = [&]() -> HWND {
            CDockToolPage* p = sheets->CreateToolPageByName(name, true);
            if (!p || !p->m_hWnd || !IsWindowVisible(p->m_hWnd) || !AppScreenHarness::Mapped(GetAncestor(p->m_hWnd, GA_ROOT)))
                return nullptr;
            const RECT own = AppScreenHarness::ScreenRect(p->m_hWnd), area = AppScreenHarness::ScreenRect(GetParent(p->m_hWnd));
            // A page taller than its box scrolls inside it, from the box's page area down.
            const CDockToolBox* box = p->GetParentToolBox();
            if (box && box->IsPageScrolling())
                return own.top <= area.top + box->GetPageRect().top ? p->m_hWnd : nullptr;
            return own.top >= area.top && own.bottom <= area.bottom + 2 ? p->m_hWnd : nullptr;
        };
        // Every control the page shows: of a scrolling page, those within the band its box
        // shows at the place its bar stands.
        const auto faultsOf = [&](HWND shownPage) {
            if (!PageScrollBarOver(shownPage))
                return CoveredOrBlank(shownPage);
            const RECT band = PageBandOf(shownPage);
            return CoveredOrBlank(shownPage, &band);
        };
        // The command hides a page in sight and brings forward one out of sight, opening its
        // minimised box: a page selected in a minimised box is asked for twice.
        const auto ask = [&] {
            posted = GetTickCount();
            CDockToolPage* p = sheets->CreateToolPageByName(name, true);
            if (p && sheets->IsInSight(p))
                PostMessageW(frame, WM_COMMAND, row.command, 0);
            PostMessageW(frame, WM_COMMAND, row.command, 0);
        };
        const std::string stuck = harness->Run(
            {
                {"the command", [] { return true; },
                 [&] {
                     if (!page())
                         ask();
                 }},
                // While the frame still lays its boxes out a page may not come: the command
                // is given again after a while.
                {"the page shows",
                 [&] {
                     if (page())
                         return true;
                     if (GetTickCount() - posted > 2000)
                         ask();
                     return false;
                 },
                 {}},
                {"every control shows", [&] { HWND p = page(); return p && (faults = faultsOf(p)).empty(); }, {}},
            },
            6);
        EXPECT_EQ(stuck, "") << ::testing::PrintToString(faults);
        // A page taller than its box: the person turns the wheel over its bar a notch at a
        // time up to the bar's start, then down to its end, and every control that comes
        // into the band shows.
        HWND shownPage = stuck.empty() ? page() : nullptr;
        for (const int button : {4, 5})
            for (int notch = 0; shownPage && PageScrollBarOver(shownPage) && notch < 60; ++notch) {
                HWND bar = PageScrollBarOver(shownPage);
                const RECT before = AppScreenHarness::ScreenRect(shownPage);
                AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(bar)), button);
                if (!harness->PumpUntil([&] { return AppScreenHarness::ScreenRect(shownPage).top != before.top; }, 2))
                    break; // at the bar's end
                EXPECT_TRUE(harness->PumpUntil([&] { return (faults = faultsOf(shownPage)).empty(); }, 6))
                    << "at notch " << notch + 1 << " of the wheel's button " << button << ": "
                    << ::testing::PrintToString(faults);
            }
        if (shownPage && PageScrollBarOver(shownPage))
            if (CDockToolBox* box = sheets->CreateToolPageByName(name, true)->GetParentToolBox())
                box->ScrollPage(0);
    }
    // The pages the table opened go again by their commands: each box they opened in a
    // column of its own narrows the view, and the cases after this one work in the view.
    std::vector<Step> closing;
    for (const auto& row : pages) {
        const wchar_t* name = CToolSheetManager::GetSheetName(row.kind);
        if (shownBefore.count(row.command) || !shown(name))
            continue;
        // Out of sight (behind another tab, or its column scrolled away) the command first
        // brings the page forward, as for a person, and the second takes it away.
        closing.push_back({"the page's command", [] { return true; },
                           [&, row, name] {
                               CDockToolPage* p = sheets->CreateToolPageByName(name, true);
                               if (p && !sheets->IsInSight(p))
                                   PostMessageW(frame, WM_COMMAND, row.command, 0);
                               PostMessageW(frame, WM_COMMAND, row.command, 0);
                           }});
        closing.push_back({"the page hidden: " + hvn::win::WideToUtf8(name), [&, name] { return !shown(name); }, {}});
    }
    EXPECT_EQ(harness->Run(closing, 6), "");
    // The measuring pages start their modes, which outlast the pages: ended as the measuring
    // cases end theirs, so that the next case starts in the mode this one found.
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    for (int i = 0; i < 8 && mouse->GetActiveModeIndex() != modeBefore; ++i)
        mouse->PopMode(true);
    EXPECT_EQ(mouse->GetActiveModeIndex(), modeBefore);
}
