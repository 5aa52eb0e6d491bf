// The technology settings dialog as a person works it in a quotation: command 38078 opens it
// over the quotation's technologies, New asks a name in the pick dialog and lists the new
// technology, Delete of the current one puts its refusal on the screen, Cancel drops the new
// technology again. The tuning dialog's Auto-tune runs over a folder of reference quotations
// with the technology choice and the report on the screen.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"
#include "QuotationOnScreen.h"

#include <X11/keysym.h>

#include <filesystem>
#include <functional>
#include <string>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Window.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/technology/DlgPQAutoTune.h"
#include "tooling/quotation/ui/technology/DlgPricoraPickTechnology.h"
#include "tooling/quotation/ui/technology/DlgPricoraSnapshots.h"
#include "tooling/quotation/ui/technology/DlgPricoraTechSettings.h"
#include "tooling/quotation/ui/technology/DlgPricoraTuning.h"
#include "tooling/quotation/ui/technology/TechnologyTexts.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

// The harness and frame that the tests use come from the base class. Each test ends its run by
// leaving the quotation again, so the next one can start with the same entering step.
class QuotationTechnologyScreenTest : public app_screen::SharedRunTest {};

constexpr UINT kEnterQuotation = 33680, kLeaveQuotation = 33679, kTechnologySettings = 38078, kSnapshots = 33706;

// Null when there is no frame, when the active document is no ICorvanDoc or when it holds no
// quotation data. The steps therefore use it as their probe: non-null means the quotation is
// entered, null means it is left. They ask again at each use instead of keeping the pointer.
MPricoraData* Quotation(AppScreenHarness& harness)
{
    CMainFrame* frame = harness.Frame();
    auto* document = frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
    return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
}

// Entering the quotation wants one selected part.
void SelectOnlyTheFirstPart()
{
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    bool first = true;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
        // Only the first pass sees true, so a selection left on other parts is cleared in the same
        // loop. An empty data set selects nothing.
        part->SetSelected(first);
        first = false;
    }
}

// Once the program is ready: the quotation entered over the first part.
app_screen::Step EnterTheQuotation(HWND frame)
{
    // A step is a name, a condition to wait for and an action to run once it holds. The frame
    // handle is captured by value because the lambdas outlive this call; a reference to the
    // parameter would dangle.
    return {"the program ready",
            [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
            [frame] {
                // The selection has to be in place before the command is handled. The command is
                // posted, not sent, so this action returns at once instead of waiting for the
                // handler.
                SelectOnlyTheFirstPart();
                ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
            }};
}

bool Shown(HWND w)
{
    // A null handle gives false, so a condition can assign the result of a search and test it in
    // one expression. Mapped is asked about the root window, which lets a child control be passed
    // as well.
    return w && ::IsWindowVisible(w) && AppScreenHarness::Mapped(::GetAncestor(w, GA_ROOT));
}

// The last shown top window that matches.
HWND ShownWindow(const std::function<bool(HWND)>& matches)
{
    // The callback must be a plain function pointer and so cannot capture; predicate and result
    // travel through the LPARAM. Pointing at locals is fine because EnumWindows returns before
    // they go out of scope.
    struct Search {
        const std::function<bool(HWND)>* matches;
        HWND found;
    } search{&matches, nullptr};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            // Visibility is tested first, so the predicate runs only on windows that are on the
            // screen.
            if (Shown(w) && (*s->matches)(w))
                s->found = w;
            // TRUE keeps the enumeration going after a match, so a later match replaces an earlier
            // one.
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

// The shown top window holding both controls.
HWND WindowWith(UINT first, UINT second)
{
    // One id is a weak mark, since ids such as IDCANCEL recur from dialog to dialog; a pair tells
    // them apart. GetDlgItem looks at direct children only.
    return ShownWindow([&](HWND w) { return ::GetDlgItem(w, int(first)) && ::GetDlgItem(w, int(second)); });
}

std::wstring TextOf(HWND w)
{
    // Zero-filled, so a window without text gives an empty string. Text beyond 511 characters is
    // cut, which matters to the exact comparisons below.
    wchar_t text[512] = {};
    ::GetWindowTextW(w, text, 512);
    return text;
}

// A shown top window with a child showing the text: the message box.
HWND BoxSaying(const std::wstring& text)
{
    // Walks the direct children only and wants the whole text equal, not a part of it.
    return ShownWindow([&](HWND w) {
        for (HWND child = ::GetWindow(w, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (TextOf(child) == text)
                return true;
        return false;
    });
}

// A shown top window of that caption.
HWND WindowTitled(const std::wstring& caption)
{
    return ShownWindow([&](HWND w) { return TextOf(w) == caption; });
}

int ListCount(HWND dialog)
{
    return int(::SendMessageW(::GetDlgItem(dialog, int(CDlgPricoraTechSettings::kTechnologies)), LB_GETCOUNT, 0, 0));
}

void ClickControl(HWND dialog, UINT id)
{
    // The click goes to a screen point, not to the control's handle, so whatever lies there
    // receives it. That is why the steps wait until a dialog is shown before clicking in it.
    AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(id)))));
}

TEST_F(QuotationTechnologyScreenTest, NewListsTheTechnologyAndDeletingTheCurrentOneIsRefusedOnScreen)
{
    using Settings = CDlgPricoraTechSettings;
    using Pick = CDlgPricoraPickTechnology;
    // Declared outside the step list because conditions fill these handles and later steps use
    // them through reference captures.
    HWND dialog = nullptr, pick = nullptr, box = nullptr;
    int countBefore = 0, countAfterNew = 0;
    size_t technologiesBefore = 0, technologiesAfterCancel = 0;
    std::wstring lastListed;
    // Taken from the resources instead of spelled out, so the search follows the wording the
    // program itself loads.
    const std::wstring refusal = quotation::ResourceText(quotation::technology::kTextDeleteCurrent);
    const std::string stuck = harness->Run({
        EnterTheQuotation(frame),
        {"in the quotation", [&] { return Quotation(*harness) != nullptr; },
         [&] {
             // Counted in the data before the dialog opens; both the list's first count and the
             // count after Cancel are measured against it.
             technologiesBefore = Quotation(*harness)->Calculation().technologies.technologies.size();
             ::PostMessageW(frame, WM_COMMAND, kTechnologySettings, 0);
         }},
        {"the technology settings dialog", [&] { return Shown(dialog = WindowWith(Settings::kTechnologies, Settings::kNew)); },
         [&] {
             countBefore = ListCount(dialog);
             ClickControl(dialog, Settings::kNew);
         }},
        {"the pick dialog", [&] { return Shown(pick = WindowWith(Pick::kName, Pick::kValues)); },
         [&] {
             ::SetDlgItemTextW(pick, int(Pick::kName), L"Screen technology");
             ClickControl(pick, IDOK);
         }},
        {"the new technology listed", [&] { return !Shown(pick) && ListCount(dialog) == countBefore + 1; },
         [&] {
             // The condition waited for the pick dialog to close and for one more row. With 3 rows
             // before, the count is now 4 and the text is read from row 3, so the new technology
             // is expected at the end.
             countAfterNew = ListCount(dialog);
             HWND list = ::GetDlgItem(dialog, int(Settings::kTechnologies));
             wchar_t text[256] = {};
             ::SendMessageW(list, LB_GETTEXT, WPARAM(countAfterNew - 1), LPARAM(text));
             lastListed = text;
             // The quotation's current technology, chosen by a click on its row.
             const int current = Quotation(*harness)->Calculation().part.technologyIndex;
             RECT row{};
             ::SendMessageW(list, LB_GETITEMRECT, WPARAM(current), LPARAM(&row));
             // The row's rectangle is in the list's client coordinates, while Click takes a screen
             // point. A row from (0, 32) to (200, 48) gives (100, 40), which is then converted.
             POINT p{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
             ::ClientToScreen(list, &p);
             AppScreenHarness::Click(p);
         }},
        {"the current technology selected",
         [&] {
             HWND list = ::GetDlgItem(dialog, int(Settings::kTechnologies));
             // The technology index is compared directly with the list row, so the list must keep
             // the order of the quotation's technologies. Waiting here keeps Delete from being
             // clicked while another row is selected.
             return int(::SendMessageW(list, LB_GETCURSEL, 0, 0)) == Quotation(*harness)->Calculation().part.technologyIndex;
         },
         [&] { ClickControl(dialog, Settings::kDelete); }},
        {"the refusal on the screen", [&] { return (box = BoxSaying(refusal)) != nullptr; },
         [&] { ClickControl(box, IDOK); }},
        {"the refusal closed", [&] { return BoxSaying(refusal) == nullptr; },
         [&] { ClickControl(dialog, IDCANCEL); }},
        {"the dialog closed", [&] { return !Shown(dialog); },
         [&] {
             technologiesAfterCancel = Quotation(*harness)->Calculation().technologies.technologies.size();
             // Cleared before the leave command is posted, so the quotation is not flagged as
             // changed when it is left.
             Quotation(*harness)->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return Quotation(*harness) == nullptr; }, [] {}},
    });
    // Empty means every step was passed. The checks below do not stop the test, and after a stuck
    // run they see the starting values of the steps not reached.
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(countBefore, int(technologiesBefore));
    EXPECT_EQ(countAfterNew, countBefore + 1);
    EXPECT_EQ(lastListed, L"Screen technology");
    EXPECT_EQ(technologiesAfterCancel, technologiesBefore) << "Cancel drops the new technology";
}

std::wstring ControlText(HWND dialog, UINT id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, int(id), text, 256);
    return text;
}

TEST_F(QuotationTechnologyScreenTest, AutoTuneOffersTheReferencesTechnologyAndReportsTheNewScale)
{
    using Settings = CDlgPricoraTechSettings;
    using Tuning = CDlgPricoraTuning;
    using Choice = CDlgPQAutoTuneTechChoose;
    using Report = CDlgPQAutotuneReport;
    // A folder of its own, so the tuning finds just the one reference written below; the expected
    // counts of 1 rest on that.
    testsupport::TempFolder references{"autotune-screen-"};
    // The working folder belongs to the whole process, so it is kept here to be put back.
    const std::filesystem::path here = std::filesystem::current_path();
    HWND settings = nullptr, tuning = nullptr, folder = nullptr, choice = nullptr, report = nullptr;
    bool written = false, ticked = false;
    int offered = 0, rows = 0;
    std::wstring before, reported, shownAfter;
    const std::string stuck = harness->Run({
        EnterTheQuotation(frame),
        {"in the quotation", [&] { return Quotation(*harness) != nullptr; },
         [&] {
             // The reference is written from the entered quotation itself, before any dialog
             // opens.
             written = WriteTuningReference(*Quotation(*harness), hvn::win::Utf8ToWide(references.File("reference.mte")));
             ::PostMessageW(frame, WM_COMMAND, kTechnologySettings, 0);
         }},
        {"the technology settings dialog", [&] { return Shown(settings = WindowWith(Settings::kTechnologies, Settings::kTuning)); },
         [&] { ClickControl(settings, Settings::kTuning); }},
        {"the tuning dialog", [&] { return Shown(tuning = WindowWith(Tuning::kAutoTune, Tuning::kCurrencyRates)); },
         [&] {
             // Read before the tuning starts, to show at the end that the field really changed.
             before = ControlText(tuning, Tuning::kFirstField);
             // The folder choice opens in the working folder.
             std::filesystem::current_path(references.Path());
             ClickControl(tuning, Tuning::kAutoTune);
         }},
        {"the folder choice", [&] { return (folder = WindowTitled(quotation::ResourceText(34481))) != nullptr; },
         [&] { ClickControl(folder, IDOK); }},
        {"the technology choice", [&] { return Shown(choice = WindowWith(Choice::kList, IDCANCEL)); },
         [&] {
             // Put back as soon as the folder choice has been passed, so the rest of the run works
             // in the usual folder.
             std::filesystem::current_path(here);
             HWND list = ::GetDlgItem(choice, int(Choice::kList));
             offered = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
             // The state image index sits in bits 12 to 15: 1 is an empty check box, 2 a ticked
             // one, so 0x2000 >> 12 gives 2. Row 0 is asked only if the list has a row.
             ticked = offered > 0 && (::SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK) >> 12) == 2;
             ClickControl(choice, IDOK);
         }},
        {"the report", [&] { return Shown(report = WindowWith(Report::kList, Report::kNewScale)); },
         [&] {
             rows = int(::SendMessageW(::GetDlgItem(report, int(Report::kList)), LVM_GETITEMCOUNT, 0, 0));
             // Read while the report is still open, since OK closes it.
             reported = ControlText(report, Report::kNewScale);
             ClickControl(report, IDOK);
         }},
        {"the report closed", [&] { return !Shown(report); },
         [&] {
             // The report is gone and the tuning dialog still open, so its first field can be
             // compared with the reported scale.
             shownAfter = ControlText(tuning, Tuning::kFirstField);
             ClickControl(tuning, IDCANCEL);
         }},
        {"the tuning dialog closed", [&] { return !Shown(tuning); }, [&] { ClickControl(settings, IDCANCEL); }},
        {"the settings closed", [&] { return !Shown(settings); },
         [&] {
             Quotation(*harness)->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return Quotation(*harness) == nullptr; }, [] {}},
    });
    // Needed again for a run that got stuck between changing the folder and restoring it.
    std::filesystem::current_path(here);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(written);
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(ticked) << "the tuned technology is ticked";
    EXPECT_EQ(rows, 1);
    // Fatal, unlike the checks around it, because std::stod throws on an empty string.
    ASSERT_FALSE(reported.empty());
    EXPECT_NE(reported, L"100.00") << "the goal above the price raises the scale";
    // Compared as numbers with a tolerance, as the two fields may round differently: 93.457 and
    // 93.46 still agree.
    EXPECT_NEAR(std::stod(shownAfter), std::stod(reported), 0.01) << "the tuning dialog shows the new scale";
    EXPECT_NE(shownAfter, before);
}

// Command 33706 shows the snapshots window at the view's right edge, top with the view's; a
// second one hides it.
TEST_F(QuotationTechnologyScreenTest, TheSnapshotsWindowSitsAtTheViewsRightEdge)
{
    using Snapshots = CDlgPricoraSnapshots;
    HWND window = nullptr;
    RECT view{}, shown{};
    bool hidden = false;
    const std::string stuck = harness->Run({
        EnterTheQuotation(frame),
        {"in the quotation", [&] { return Quotation(*harness) != nullptr; },
         [&] { ::PostMessageW(frame, WM_COMMAND, kSnapshots, 0); }},
        {"the snapshots window", [&] { return Shown(window = WindowWith(Snapshots::kList, Snapshots::kRetake)); },
         [&] {
             // Both rectangles are taken before the second command is posted, while the window is
             // still in place.
             shown = AppScreenHarness::ScreenRect(window);
             if (CWnd* active = harness->Frame()->GetActiveView())
                 view = AppScreenHarness::ScreenRect(active->GetSafeHwnd());
             ::PostMessageW(frame, WM_COMMAND, kSnapshots, 0);
         }},
        {"the window hidden", [&] { return !::IsWindowVisible(window); },
         [&] {
             // Reached only after the window found earlier stopped being visible, so a run stuck
             // before that leaves it false.
             hidden = true;
             Quotation(*harness)->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return Quotation(*harness) == nullptr; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    // Without an active view the rectangle stays all zero; this check keeps the edge comparisons
    // from passing on empty rectangles.
    EXPECT_GT(view.right, view.left);
    EXPECT_EQ(shown.right, view.right);
    EXPECT_EQ(shown.top, view.top);
    EXPECT_TRUE(hidden);
}

} // namespace
