// The tooling quotation's pricing window and currency rates dialog, as a person works them in
// a quotation: the Modules menu offers the quotation's commands (the rates greyed before one),
// a click in the page tree shows the construction page's controls, rib class 0 greys the rib
// sizes on the screen, and Add in the currency dialog adds a row inside its group.
// In the analysis window a wall-thickness run colours the part and its legend shows the ramp;
// the undercut slabs the all-analyses run makes stand in the part list as a part of their own.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"
#include "PartListOnScreen.h"
#include "ReportScreenHelpers.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "tooling/quotation/ui/settings/QuotationPaths.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/preferences/chapters/PricoraChapters.h"
#include "platform/win/files/Registry.h"
#include "common/strings/MString.h"
#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/CodePage.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "platform/tests/TempFolder.h"
#include "reports/engine/office/excel/ExcelWorkbook.h"
#include "reports/engine/office/word/WordDocument.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/tags/CustomTunedTags.h"
#include "tooling/quotation/ui/conflicts/DlgPQConflict.h"
#include "tooling/quotation/ui/costs/DlgPricoraDetailedCosts.h"
#include "tooling/quotation/ui/costs/PricingPageCost.h"
#include "platform/tests/x11/XServer.h"
#include "tooling/quotation/ui/analysis/AnalysisPages.h"
#include "tooling/quotation/ui/analysis/DlgPQAllAnalyses.h"
#include "tooling/quotation/ui/analysis/ColorLegend.h"
#include "tooling/quotation/ui/analysis/DlgPQAnalysis.h"
#include "ui/controlkit/controls/ColorMapControls.h"
#include "tooling/quotation/ui/pricing/DlgPQPricing.h"
#include "tooling/quotation/ui/pricing/PricingPages.h"
#include "tooling/quotation/ui/settings/DlgCurrencyRate.h"
#include "tooling/quotation/ui/technology/DlgPQCatalogueManagers.h"
#include "tools/advanced/parttools/FilterSharpTriangles.h"
#include "tooling/quotation/ui/technology/DlgPricoraSnapshot.h"
#include "tooling/quotation/PropertyRecords.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

// The cases follow one another in one run of the program. A case therefore has to leave the
// quotation and put back what it changed in the scene, the files or the registry, or a later one
// starts from a different state.
class QuotationScreenTest : public app_screen::SharedRunTest {};

// Command ids, posted to the frame as WM_COMMAND. Posting returns at once, so a command that opens
// a dialog does not hold up the step that sent it, and the next step can wait for that dialog.
constexpr UINT kEnterQuotation = 33680, kLeaveQuotation = 33679, kPricing = 33705, kCurrencyRates = 4324,
               kSnapshot = 33718, kExcelLink = 38072, kExcelDocument = 38074;

ICorvanDoc* Document(AppScreenHarness& harness)
{
    CMainFrame* frame = harness.Frame();
    return frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
}

// The screen point of the tree item with the text; false when there is none.
bool TreeItemPoint(HWND tree, const std::wstring& text, POINT& point)
{
    // The walk covers the top-level items alone: TVGN_ROOT gives the first of them and TVGN_NEXT
    // its siblings. An item below another one is not looked at.
    for (auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(
             ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        wchar_t label[80] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = label;
        tv.cchTextMax = 80;
        ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        if (text != label)
            continue;
        // The message takes the item's handle in the first bytes of the RECT and overwrites them
        // with the answer, so r is refilled for the item that matched. It fails for an item that
        // is not visible; the function then returns false and a waiting step tries again.
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = item;
        if (!::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
            return false;
        point = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(tree, &point);
        return true;
    }
    return false;
}

// As the frame's idle pass asks it: "enabled", else why it is greyed.
std::wstring CommandState(AppScreenHarness& harness, UINT id)
{
    CMainFrame* frame = harness.Frame();
    if (!frame)
        return L"no frame";
    // Sends the same update request the menu code uses and reads the answer off the object instead
    // of a menu. No handler along the frame's command route gives "unanswered"; a handler that
    // disables the command leaves its reason here, as "no quotation" does for the currency rates.
    ReasonRecordingCmdUI ui;
    ui.m_nID = id;
    if (!frame->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr))
        return L"unanswered";
    return ui.m_bEnabled ? L"enabled" : ui.GetReason();
}

// Entering the quotation wants one selected part.
void SelectOnlyTheFirstPart()
{
    // Goes through the parts in data set order, selecting the first and deselecting the rest, so a
    // selection left by an earlier case does not matter. The application and its database must be
    // there already.
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    bool first = true;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
        part->SetSelected(first);
        first = false;
    }
}

// The parts of the active data set.
std::vector<CorvanCore::Part*> ActiveParts()
{
    // The result is a list of its own, not a view of the data set, so a caller can detach parts
    // while going through it, as SceneKept::PutBack does. The pointers stay owned elsewhere.
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
        parts.push_back(part);
    return parts;
}

// The shown part list holds a row for every part of the active data set.
// The part list's tab brought to the front of its box, as a person clicks it when an earlier
// case left another page of the box in front.
void PartListToFront(HWND frame)
{
    HWND list = app_screen::PartListControl(frame);
    if (!list || ::IsWindowVisible(list))
        return;
    // Climbs from the list to the nearest parent that is a dock page and activates that page in
    // its box. The climb ends at this first page whether or not it has a box, and reaching the top
    // without one leaves things as they were.
    for (HWND w = ::GetParent(list); w; w = ::GetParent(w))
        if (auto* page = dynamic_cast<CDockToolPage*>(CWnd::FromHandlePermanent(w))) {
            if (CDockToolBox* box = page->GetParentToolBox())
                box->Activate(page);
            return;
        }
}

bool PartListShowsEveryPart(HWND frame)
{
    // Compares numbers, not names: with three parts in the data set the list must have three rows.
    // A hidden part counts too, since ActiveParts does not look at visibility. A list that is
    // missing or behind another tab gives false.
    HWND list = app_screen::PartListControl(frame);
    return list && ::IsWindowVisible(list) &&
           ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == LRESULT(ActiveParts().size());
}

bool Shown(HWND w)
{
    // The visible flag of the window and the mapped state of its root on the screen are asked
    // separately, because a click or a pixel read needs the window to be really there. Null gives
    // false, so lookups can be passed straight in.
    return w && ::IsWindowVisible(w) && AppScreenHarness::Mapped(::GetAncestor(w, GA_ROOT));
}

// A workbook whose one text cell holds the text.
void WriteOneCellWorkbook(const std::string& path, int row, int column, const std::wstring& text)
{
    auto book = reports::office::ExcelWorkbook::Blank();
    reports::office::ExcelCell cell;
    cell.kind = reports::office::ExcelCell::Kind::Text;
    cell.text = text;
    book->Sheets()[0].SetValue(row, column, cell);
    book->SaveAs(hvn::win::Utf8ToWide(path), reports::office::kExcelFormatOpenXml);
}

// The currency rates dialog while it is open.
HWND CurrencyDialog()
{
    HWND found = nullptr;
    // The dialog is recognised by its Add button and its first code field together. The callback
    // cannot capture, so the address of found travels in the LPARAM. Null also serves as the sign
    // that the dialog has closed.
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            if (::IsWindowVisible(w) && ::GetDlgItem(w, int(CDlgCurrencyRate::kAdd)) &&
                ::GetDlgItem(w, int(CDlgCurrencyRate::kCode)))
                *reinterpret_cast<HWND*>(l) = w;
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

TEST_F(QuotationScreenTest, PricingPagesAndCurrencyRatesInAQuotation)
{
    using Geometry = CDlgPQPricingPagePartGeometry;
    using Construction = CDlgPQPricingPageConstruction;
    using Requirements = CDlgPQPricingPageRequirements;
    CDlgPQPricing* window = nullptr;
    HWND tree = nullptr, dialog = nullptr;
    uint64_t enabledLook = 0;
    std::wstring ratesBefore, ratesDuring, ratesAfter;
    HMENU menu = nullptr;
    bool ratesGreyedInMenu = false;
    int quotationEntries = 0;
    const auto page = [&]() -> CDlgPQPricingPage* { return window ? window->ActivePage() : nullptr; };
    // Looks the control up on the page that is active at the moment of the call. Nothing is
    // cached, because a click in the tree changes the page; before the window exists, or on a page
    // without that control, the result is null and Shown turns it into false.
    const auto control = [&](UINT id) -> HWND {
        CDlgPQPricingPage* p = page();
        return p && p->GetSafeHwnd() ? ::GetDlgItem(p->GetSafeHwnd(), int(id)) : nullptr;
    };
    const auto clickItem = [&](UINT title) {
        POINT p{};
        if (TreeItemPoint(tree, quotation::ResourceText(title), p))
            AppScreenHarness::Click(p);
    };
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             SelectOnlyTheFirstPart();
             // Asked before the enter command is posted, so the answer belongs to the state
             // without a quotation. The same question follows inside the quotation and after
             // leaving it, giving "no quotation", "enabled" and "no quotation" in turn.
             ratesBefore = CommandState(*harness, kCurrencyRates);
             // The menu bar's pop-up that carries the quotation.
             menu = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Quotation.Enter");
         }},
        {"the menu with the quotation open", [&] { return menu && AppScreenHarness::MenuPopup() != nullptr; },
         [&] {
             for (const wchar_t* command : {L"Quotation.Enter", L"Quotation.Leave", L"Quotation.Pricing",
                                            L"Quotation.CurrencyRates"})
                 if (AppScreenHarness::MenuPosition(harness->Frame(), menu, command) >= 0)
                     ++quotationEntries;
             const int rates = AppScreenHarness::MenuPosition(harness->Frame(), menu, L"Quotation.CurrencyRates");
             // The position is tested first because GetMenuState answers a missing entry with all
             // bits set, which would pass for greyed. The state is read while the menu is open,
             // after the program has had its chance to update the entries.
             ratesGreyedInMenu = rates >= 0 && (::GetMenuState(menu, UINT(rates), MF_BYPOSITION) & MF_GRAYED) != 0;
             AppScreenHarness::Key(XK_Escape);
         }},
        // Entering asks for a machine, which the program on the screen has not got: posted.
        {"the menu closed", [] { return !AppScreenHarness::MenuPopup(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0); }},
        {"in the quotation", [&] { return Document(*harness) && Document(*harness)->HasQuotationData(); },
         [&] {
             ratesDuring = CommandState(*harness, kCurrencyRates);
             ::PostMessageW(frame, WM_COMMAND, kPricing, 0);
         }},
        {"the pricing window shown",
         [&] {
             // The frame hands out its tool window by kind, and the cast yields null until the
             // pricing window exists. The wait also requires the construction title in the tree,
             // so the click in the action has an item to land on.
             window = dynamic_cast<CDlgPQPricing*>(harness->Frame()->GetToolWindow(FrameToolWindow::QuotationPricing));
             tree = window && window->GetSafeHwnd() ? ::GetDlgItem(window->GetSafeHwnd(), int(CDlgPreferences::kTree))
                                                   : nullptr;
             POINT p{};
             return Shown(tree) && TreeItemPoint(tree, quotation::ResourceText(36311), p);
         },
         [&] { clickItem(36311); }},
        {"the construction page's controls",
         [&] {
             return dynamic_cast<Construction*>(page()) && Shown(control(Construction::kCavities)) &&
                    Shown(control(Construction::kSlides + 8));
         },
         [&] { clickItem(36310); }},
        {"the part geometry page", [&] { return dynamic_cast<Geometry*>(page()) && Shown(control(Geometry::kRibs + 1)); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(Geometry::kRibs + 1)))); }},
        {"rib sizes enabled by class 1", [&] { return ::IsWindowEnabled(control(Geometry::kRibHeight)); },
         [&] {
             // The look of the enabled field is hashed before class 0 is clicked. The next step
             // then requires a different hash besides the disabled flag, so a field that is
             // disabled but still painted as before does not pass.
             enabledLook = AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(control(Geometry::kRibHeight)));
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(Geometry::kRibs))));
         }},
        {"rib sizes greyed by class 0",
         [&] {
             return !::IsWindowEnabled(control(Geometry::kRibHeight)) && !::IsWindowEnabled(control(Geometry::kRibWidth)) &&
                    AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(control(Geometry::kRibHeight))) != enabledLook;
         },
         [&] { clickItem(36313); }},
        // In a quotation the level texts are the technology's, read-only; the levels are chosen.
        {"the requirements page",
         [&] {
             // A control of this id is looked up before the page type is known; on another page it
             // is null, and the Shown test stops the chain before its style is read. The level
             // texts must be read-only while the surface choices stay enabled.
             HWND text = control(quotation::pricing::kCaptionEdit + 74);
             return dynamic_cast<Requirements*>(page()) && Shown(control(Requirements::kTolerances + 5)) && Shown(text) &&
                    (::GetWindowLongW(text, GWL_STYLE) & ES_READONLY) != 0 &&
                    ::IsWindowEnabled(control(Requirements::kUpperSurface)) &&
                    ::IsWindowEnabled(control(Requirements::kLowerSurface + 5));
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, kCurrencyRates, 0); }},
        {"the currency rates dialog", [&] { return Shown(dialog = CurrencyDialog()); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(CDlgCurrencyRate::kAdd))))); }},
        {"a fifth row inside the grown group",
         [&] {
             // Row ids count from kCode, so kCode + 4 is the fifth row. The screen rectangles are
             // compared vertically: a row from 300 to 320 passes in a group from 100 to 330 and
             // fails in one that ends at 310, which is how a group that did not grow would show.
             HWND row = ::GetDlgItem(dialog, int(CDlgCurrencyRate::kCode + 4));
             HWND group = ::GetDlgItem(dialog, int(CDlgCurrencyRate::kGroup));
             if (!Shown(row) || !group)
                 return false;
             const RECT r = AppScreenHarness::ScreenRect(row), g = AppScreenHarness::ScreenRect(group);
             return g.top <= r.top && r.bottom <= g.bottom;
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL)))); }},
        {"the dialog closed", [&] { return CurrencyDialog() == nullptr; },
         [&] {
             // With the flag cleared the quotation counts as unchanged when the posted leave
             // command reaches it. The flag goes first because the command may be handled as soon
             // as the step returns.
             if (MPricoraData* quotation = Document(*harness)->GetQuotationData())
                 quotation->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return !Document(*harness)->HasQuotationData(); },
         [&] { ratesAfter = CommandState(*harness, kCurrencyRates); }},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    // The rates work on the quotation: greyed, and saying why, without one.
    EXPECT_EQ(ratesBefore, L"no quotation");
    EXPECT_EQ(quotationEntries, 4) << "on the menu";
    EXPECT_TRUE(ratesGreyedInMenu) << "the open menu greys them too";
    EXPECT_EQ(ratesDuring, L"enabled");
    EXPECT_EQ(ratesAfter, L"no quotation");
}

// What ImageMagick's identify says of the file: "JPEG 640x480", empty when it cannot tell.
std::string Identify(const std::string& path)
{
    // The format ends without a line break, so the output can be compared with a plain string as
    // it stands. The tool's error text is thrown away, and a missing tool or an unreadable picture
    // leaves the result empty, which fails the comparison in the snapshot case.
    const std::string command = "identify -format '%m %wx%h' '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

HWND WindowWith(int first, int second);
std::wstring ControlText(HWND dialog, int id);

TEST_F(QuotationScreenTest, ASnapshotWritesTheViewAsAJpegOfItsSize)
{
    std::wstring before, during, proposedName;
    std::string picture;
    RECT client{};
    size_t taken = 0;
    HWND dialog = nullptr;
    const auto quotation = [&]() -> MPricoraData* {
        ICorvanDoc* document = Document(*harness);
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             SelectOnlyTheFirstPart();
             before = CommandState(*harness, kSnapshot);
             ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
         }},
        {"in the quotation", [&] { return quotation() != nullptr; },
         [&] {
             during = CommandState(*harness, kSnapshot);
             ::PostMessageW(frame, WM_COMMAND, kSnapshot, 0);
         }},
        // The snapshot dialog shows the proposed record; OK takes it as it is.
        {"the snapshot dialog",
         [&] {
             dialog = WindowWith(int(CDlgPricoraSnapshot::kName), int(CDlgPricoraSnapshot::kPictureFile));
             return Shown(dialog);
         },
         [&] {
             proposedName = ControlText(dialog, int(CDlgPricoraSnapshot::kName));
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"the snapshot taken", [&] { return quotation() && !quotation()->snapshots.empty(); },
         [&] {
             // Everything the checks need is copied out here, since the snapshots belong to the
             // quotation and go out of reach when it is left. The view's client size is taken in
             // the same step, so it is the size at the time of the snapshot and not after a later
             // change of layout.
             const MPricoraSnapshot& shot = quotation()->snapshots.back();
             taken = quotation()->snapshots.size();
             if (shot.pictureSaved)
                 picture = hvn::win::WideToUtf8(shot.pictureFile);
             if (CWnd* view = harness->Frame()->GetActiveView())
                 ::GetClientRect(view->GetSafeHwnd(), &client);
             quotation()->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return quotation() == nullptr; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(before, L"no quotation");
    EXPECT_EQ(during, L"enabled");
    EXPECT_EQ(taken, 1u);
    EXPECT_EQ(proposedName, L"snap");
    ASSERT_FALSE(picture.empty()) << "the picture was not written";
    // The expected text is built from the view: a client area of 640 by 480 gives "JPEG 640x480".
    // The comparison thus checks the file's real format and the picture's size in one go, not just
    // its name.
    EXPECT_EQ(Identify(picture), "JPEG " + std::to_string(client.right - client.left) + "x" +
                                     std::to_string(client.bottom - client.top));
    std::remove(picture.c_str());
}

// The visible top window holding both controls.
HWND WindowWith(int first, int second)
{
    // Carries the two ids in and the handle out, because the enumeration callback has no captures.
    // The enumeration is not stopped at a match, so of several fitting windows the last one
    // visited stays in found.
    struct Search {
        int first, second;
        HWND found;
    } search{first, second, nullptr};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            if (::IsWindowVisible(w) && ::GetDlgItem(w, s->first) && ::GetDlgItem(w, s->second))
                s->found = w;
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

std::wstring ControlText(HWND dialog, int id)
{
    // The buffer starts zeroed, so a missing dialog or control reads as an empty string. A text
    // longer than 1023 characters would be cut, which is ample for the names and paths compared
    // here.
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

// Re-linking a linked quotation asks in dialog 4932 with the workbook's path: the backup check
// cleared by a click leaves no ".xlk" copy, left set it keeps one.
TEST_F(QuotationScreenTest, ReLinkingTheWorkbookAsksWhetherToKeepACopy)
{
    namespace fs = std::filesystem;
    constexpr int kOverwritePath = 4826, kMakeBackup = 4827, kFileName = 104;
    testsupport::TempFolder folder{"quotation-relink-"};
    const std::string exchange = folder.Path() + "/relinked.mte", workbook = folder.Path() + "/relinked.xls",
                      backup = folder.Path() + "/relinked.xlk", templatePath = folder.Path() + "/quote.xlsx";
    {
        // The template holds one placeholder cell. Its copy under the linked workbook's name gives
        // the new link something to overwrite; the question this case is about concerns that file.
        WriteOneCellWorkbook(templatePath, 1, 1, L"%%CurrentDate%%");
        fs::copy_file(templatePath, workbook);
    }
    const auto quotation = [&]() -> MPricoraData* {
        ICorvanDoc* document = Document(*harness);
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    HWND dialog = nullptr;
    std::wstring shownPath, enabled, documentEnabled;
    bool presetChecked = false;
    // One entry per pass through the question: the first clears the backup check, the second
    // leaves it set. The results are written into the same entry while the steps run and are
    // compared after the run.
    struct Round {
        bool clear;
        bool copied = false, relinked = false;
    } rounds[] = {{true}, {false}};
    // A linked quotation saved as an exchange file, its bindings emptied so that the new link shows.
    const auto linked = [&] {
        // Brings the quotation back to the same start for each round. The empty bindings are what
        // the step "linked anew" watches fill up, and the old backup is removed so that the second
        // round's copy cannot be mistaken for one made earlier. The workbook is named without a
        // folder; the question is expected to show it beside the exchange file saved here.
        MPricoraData* data = quotation();
        data->excelLinked = true;
        data->workbookName = L"relinked.xls";
        data->valueBindings.Clear();
        MFileTagged file;
        std::wstring error;
        if (file.OPEN_WRITE(MFileName(hvn::win::Utf8ToWide(exchange).c_str()))) {
            data->Save(file, error, hvn::win::Utf8ToWide(exchange), false);
            file.CLOSE();
        }
        fs::remove(backup);
    };
    std::vector<app_screen::Step> steps = {
        {"the program ready", [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             SelectOnlyTheFirstPart();
             ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
         }},
    };
    // `round` refers to an element of the array, not to a copy. The steps run after this loop has
    // ended, and what they store still lands in the entries that the checks at the end read.
    for (Round& round : rounds) {
        steps.push_back({"in the linked quotation", [&] { return quotation() != nullptr; },
                         [&] {
                             linked();
                             enabled = CommandState(*harness, kExcelLink);
                             // The workbook's update command works while the link stands.
                             documentEnabled = CommandState(*harness, kExcelDocument);
                             ::PostMessageW(frame, WM_COMMAND, kExcelLink, 0);
                         }});
        steps.push_back({"the overwrite question", [&] { return Shown(dialog = WindowWith(kOverwritePath, kMakeBackup)); },
                         [&] {
                             shownPath = ControlText(dialog, kOverwritePath);
                             presetChecked = ::SendMessageW(::GetDlgItem(dialog, kMakeBackup), BM_GETCHECK, 0, 0) == BST_CHECKED;
                             if (round.clear)
                                 AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, kMakeBackup))));
                         }});
        // The check must be the opposite of round.clear. With clear true an unchecked box gives
        // false != true and passes; with clear false the untouched, checked box gives true !=
        // false and passes. Waiting for it keeps OK from being clicked before the first click has
        // taken effect.
        steps.push_back({"the check as wanted",
                         [&] {
                             return (::SendMessageW(::GetDlgItem(dialog, kMakeBackup), BM_GETCHECK, 0, 0) == BST_CHECKED) != round.clear;
                         },
                         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK)))); }});
        // The overwrite question has an OK button too, so the absence of the backup check is
        // required as well before the window is taken for the file dialog. The dialog variable is
        // reused and from here on means the file dialog.
        steps.push_back({"the template's file dialog", [&] { return Shown(dialog = WindowWith(kFileName, IDOK)) && !::GetDlgItem(dialog, kMakeBackup); },
                         [&] {
                             ::SetDlgItemTextW(dialog, kFileName, hvn::win::Utf8ToWide(templatePath).c_str());
                             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
                         }});
        // The bindings were emptied before the command, so their return marks the new link as
        // done. The backup is looked for now, before the next round deletes it.
        steps.push_back({"linked anew", [&] { return quotation() && !quotation()->valueBindings.IsEmpty(); },
                         [&] {
                             round.copied = fs::exists(backup);
                             round.relinked = quotation()->excelLinked && fs::exists(workbook);
                             EXPECT_EQ(shownPath, hvn::win::Utf8ToWide(workbook));
                             EXPECT_TRUE(presetChecked);
                             EXPECT_EQ(enabled, L"enabled");
                             EXPECT_EQ(documentEnabled, L"enabled");
                         }});
    }
    steps.push_back({"left", [] { return true; },
                     [&] {
                         quotation()->modified = false;
                         ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
                     }});
    steps.push_back({"out of the quotation", [&] { return quotation() == nullptr; }, [] {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.clear ? "backup cleared" : "backup kept");
        EXPECT_TRUE(round.relinked);
        // A cleared check must leave no copy and a set one must leave it, so the two rounds are
        // expected to differ in this value and in nothing else.
        EXPECT_EQ(round.copied, !round.clear);
    }
}

// The centre of a report cell on the screen.
POINT CellPoint(HWND list, int row, int column)
{
    // The RECT carries the question before it carries the answer: top holds the column and left
    // the kind of rectangle. Column 0 would come back as wide as the row, so its right edge is set
    // from the column width; with left 0 and width 120 the click goes to 60.
    RECT r{};
    r.top = column;
    r.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    if (column == 0)
        r.right = r.left + int(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(list, &p);
    return p;
}

void Type(const std::string& text)
{
    // Turns characters into key symbols by their distance from '0' or 'a'. The text may hold
    // digits, full stops and lower-case letters; a capital or a blank would fall into the letter
    // branch and press some other key.
    for (char c : text)
        AppScreenHarness::Key(c == '.' ? XK_period : (c >= '0' && c <= '9') ? XK_0 + (c - '0') : XK_a + (c - 'a'));
}

// The cost page of the pricing window opens the detailed costs, where clicks into the cells and
// typed numbers give the line's total and a new blank row; the quotation conflict the program's
// prompter shows closes with the choice clicked.
TEST_F(QuotationScreenTest, DetailedCostsFromTheCostPageAndTheConflictChoice)
{
    const auto quotationData = [&]() -> MPricoraData* {
        ICorvanDoc* document = Document(*harness);
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    CDlgPQPricing* window = nullptr;
    HWND tree = nullptr, costs = nullptr, list = nullptr, conflict = nullptr;
    MCtrlReport* report = nullptr;
    std::wstring total, pageTotal;
    int rowsAfter = 0, choice = -1;
    std::chrono::steady_clock::time_point clicked;
    const auto page = [&]() { return window ? dynamic_cast<CDlgPQPricingPageCost*>(window->ActivePage()) : nullptr; };
    const auto cell = [&](int row, int column) {
        const MCtrlReportCell* c = report ? report->GET_CELL(row, column) : nullptr;
        return c ? std::wstring(c->GetText().C_STR()) : std::wstring();
    };
    const auto editing = [&] { return report && report->IsEditing(); };
    // A cell edit: a click selects the row, a second opens the edit, the text typed and Enter.
    const auto editCell = [&](const char* what, int column, const char* text) {
        // The returned steps outlive this call, so column and text are copied into them, while
        // list, report and clicked are reached by reference in the test body. That also lets a
        // step built now use a list handle that is found later, during the run.
        return std::vector<app_screen::Step>{
            {what, [&] { return report != nullptr && !editing(); },
             [&, column] {
                 AppScreenHarness::Click(CellPoint(list, 0, column));
                 clicked = std::chrono::steady_clock::now();
             }},
            // Apart by more than the double-click time, as two single clicks.
            {"the row selected", [&] { return report->GetCurSel() == 0 && std::chrono::steady_clock::now() - clicked > std::chrono::milliseconds(800); },
             [&, column] { AppScreenHarness::Click(CellPoint(list, 0, column)); }},
            {"the cell's edit open", editing,
             [&, text] {
                 Type(text);
                 AppScreenHarness::Key(XK_Return);
             }},
        };
    };
    std::vector<app_screen::Step> steps = {
        {"the program ready",
         [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             SelectOnlyTheFirstPart();
             ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
         }},
        {"in the quotation", [&] { return quotationData() != nullptr; },
         [&] {
             // Clearing the lines makes the dialog open with one blank row, whatever the quotation
             // brought along. The next waits count on it: one item on opening, two after the first
             // line has been filled in.
             quotationData()->Calculation().detailedCosts.clear();
             ::PostMessageW(frame, WM_COMMAND, kPricing, 0);
         }},
        {"the pricing window with its cost page",
         [&] {
             window = dynamic_cast<CDlgPQPricing*>(harness->Frame()->GetToolWindow(FrameToolWindow::QuotationPricing));
             tree = window && window->GetSafeHwnd() ? ::GetDlgItem(window->GetSafeHwnd(), int(CDlgPreferences::kTree))
                                                   : nullptr;
             POINT p{};
             return Shown(tree) && TreeItemPoint(tree, quotation::ResourceText(CDlgPQPricingPageCost::kTitle), p);
         },
         [&] {
             POINT p{};
             TreeItemPoint(tree, quotation::ResourceText(CDlgPQPricingPageCost::kTitle), p);
             AppScreenHarness::Click(p);
         }},
        {"the cost page's button",
         [&] { return page() && Shown(::GetDlgItem(page()->GetSafeHwnd(), int(CDlgPQPricingPageCost::kDetailedCosts))); },
         [&] {
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(
                 ::GetDlgItem(page()->GetSafeHwnd(), int(CDlgPQPricingPageCost::kDetailedCosts)))));
         }},
        {"the detailed costs dialog",
         [&] {
             // The dialog is found by its list and its import button. The list handle is then
             // resolved to the program's own control object, because the steps ask it for the
             // current row, the editing state and cell texts; the lookup gives null for a handle
             // without a permanent object.
             costs = WindowWith(int(CDlgPricoraDetailedCosts::kList), int(CDlgPricoraDetailedCosts::kImport));
             list = costs ? ::GetDlgItem(costs, int(CDlgPricoraDetailedCosts::kList)) : nullptr;
             report = list ? dynamic_cast<MCtrlReport*>(CWnd::FromHandlePermanent(list)) : nullptr;
             return Shown(list) && report && report->GetItemCount() == 1;
         },
         [&] { AppScreenHarness::FocusOnScreen(costs); }},
    };
    // The three groups are appended in the order of the columns, three steps each. Their first
    // condition requires that no edit is open, so the Enter of one cell has been dealt with before
    // the next cell is clicked.
    for (auto part : {editCell("the description cell", 0, "slide"), editCell("the price cell", 1, "12.5"),
                      editCell("the quantity cell", 2, "4")})
        steps.insert(steps.end(), part.begin(), part.end());
    // The line comes to 12.5 * 4 = 50, shown without decimals. Requiring that no edit is open
    // makes sure the quantity has been accepted, and the second row shows that filling the blank
    // one brought a new blank one.
    steps.push_back({"the total and a new blank row",
                     [&] { return !editing() && cell(0, 3) == L"50" && report->GetItemCount() == 2; },
                     [&] {
                         total = cell(0, 3);
                         rowsAfter = report->GetItemCount();
                         AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(costs, IDOK))));
                     }});
    steps.push_back({"the page reloaded",
                     [&] {
                         // The field is read again on each try, so the step waits for the page to
                         // catch up after the dialog has gone. What was read last stays in
                         // pageTotal for the check at the end.
                         wchar_t text[32] = {};
                         ::GetDlgItemTextW(page()->GetSafeHwnd(), int(CDlgPQPricingPageCost::kDetailedTotal), text, 32);
                         pageTotal = text;
                         return !Shown(costs) && pageTotal == L"50";
                     },
                     [&] {
                         // The program's own prompter puts the question, as a file's differing tag does.
                         MPQCustomTunedTag read(L"Gate", L"hot runner"), present(L"Gate", L"cold");
                         read.TuningParameters.GeneralScale = 150.0f;
                         choice = quotation::Prompts().ChooseTagConflict(read, present);
                     }});
    steps.push_back({"the conflict dialog",
                     [&] { return Shown(conflict = WindowWith(int(CDlgPQConflict::kReplace), int(CDlgPQConflict::kLoadedList))); },
                     [&] {
                         AppScreenHarness::Click(
                             Centre(AppScreenHarness::ScreenRect(::GetDlgItem(conflict, int(CDlgPQConflict::kReplace)))));
                     }});
    steps.push_back({"the choice made", [&] { return choice >= 0; },
                     [&] {
                         if (window)
                             window->ShowWindow(SW_HIDE);
                         quotationData()->modified = false;
                         ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
                     }});
    steps.push_back({"out of the quotation", [&] { return quotationData() == nullptr; }, [] {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(total, L"50");
    EXPECT_EQ(rowsAfter, 2);
    EXPECT_EQ(pageTotal, L"50");
    EXPECT_EQ(choice, CDlgPQConflict::Replace) << "the second choice";
}

// The analysis window (33704): a click on the wall-thickness page and on Run colours the part in
// the view; the legend button shows the legend, its bar red at the bottom and yellow at the top.
constexpr UINT kAnalysisWindowCommand = 33704;

bool Reddish(unsigned long p)
{
    // The channels are cut out of a pixel laid out as 0xRRGGBB. Red alone has to be strong; a pure
    // yellow, 0xFFFF00, is turned away by its green of 255, so the two ends of the bar cannot be
    // confused.
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
}

bool Yellowish(unsigned long p)
{
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 80;
}

// Into the quotation with the first part, the analysis window from 33704, a click on the
// page's title in its tree; `window` is the window once shown.
std::vector<app_screen::Step> OpenAnalysisPage(AppScreenHarness& harness, HWND frame, const std::wstring& title,
                                   CDlgPQAnalysis*& window)
{
    // Two steps share the tree's handle, but this function has returned by the time they run, so
    // the handle lives in shared storage held by both. The title and the frame are copied for the
    // same reason. The harness and `window` are captured by reference and must outlive the run;
    // the condition writes the found window into the caller's variable.
    auto tree = std::make_shared<HWND>(nullptr);
    return {
        {"the program ready",
         [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [frame] {
             SelectOnlyTheFirstPart();
             ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
         }},
        {"in the quotation with its part",
         [&harness] {
             ICorvanDoc* document = Document(harness);
             return document && document->HasQuotationData() && document->GetQuotationData()->currentPart;
         },
         [frame] { ::PostMessageW(frame, WM_COMMAND, kAnalysisWindowCommand, 0); }},
        {"the analysis window shown",
         [&harness, &window, tree, title] {
             window = dynamic_cast<CDlgPQAnalysis*>(harness.Frame()->GetToolWindow(FrameToolWindow::QuotationAnalysis));
             *tree = window && window->GetSafeHwnd() ? ::GetDlgItem(window->GetSafeHwnd(), int(CDlgPreferences::kTree))
                                                    : nullptr;
             POINT p{};
             return Shown(*tree) && TreeItemPoint(*tree, title, p);
         },
         [tree, title] {
             POINT p{};
             TreeItemPoint(*tree, title, p);
             AppScreenHarness::Click(p);
         }},
    };
}

TEST_F(QuotationScreenTest, AnalysisWindowWallThicknessColoursThePartAndShowsTheLegend)
{
    using Wall = CDlgPQAnalysisPageWallThickness;
    CDlgPQAnalysis* window = nullptr;
    HWND view = nullptr;
    uint64_t viewBefore = 0;
    unsigned long bottom = 0, top = 0;
    const auto wall = [&]() -> Wall* { return window ? dynamic_cast<Wall*>(window->ActivePage()) : nullptr; };
    const auto control = [&](UINT id) -> HWND {
        Wall* page = wall();
        return page && page->GetSafeHwnd() ? ::GetDlgItem(page->GetSafeHwnd(), int(id)) : nullptr;
    };
    std::vector<app_screen::Step> steps = OpenAnalysisPage(*harness, frame, quotation::ResourceText(Wall::kTitle), window);
    steps.insert(steps.end(), {
        {"the wall-thickness page", [&] { return Shown(control(Wall::kRun)) && ::IsWindowEnabled(control(Wall::kRun)); },
         [&] {
             if (CView* active = harness->Frame()->GetActiveView())
                 view = active->GetSafeHwnd();
             // The picture of the view before the run, kept for the comparison in the legend step.
             // Without an active view it is 0, and that step then fails on its test of view
             // instead of comparing meaningless hashes.
             viewBefore = view ? AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(view)) : 0;
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(Wall::kRun))));
         }},
        {"the results shown", [&] { return wall() && wall()->ResultsShown() && ::IsWindowEnabled(control(Wall::kLegendUpdate)); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(Wall::kLegend)))); }},
        {"the legend on the screen with the part coloured",
         [&] {
             CDlgColorLegend* legend = wall() ? wall()->Legend() : nullptr;
             HWND bar = legend && legend->GetSafeHwnd() ? legend->Bar().GetSafeHwnd() : nullptr;
             if (!Shown(bar) || !legend->Bar().HasBar())
                 return false;
             RECT r = legend->Bar().GetBarRect();
             // The sample points sit in the middle of the bar, a little inside each end: a bar
             // from 0 to 200 is read at 198 and at 1. They are in the bar's own coordinates and
             // have to be converted before the screen is read.
             POINT low{(r.left + r.right) / 2, r.bottom - 2}, high{(r.left + r.right) / 2, r.top + 1};
             ::ClientToScreen(bar, &low);
             ::ClientToScreen(bar, &high);
             // The colours are stored outside the step, so a run that gets stuck here can print
             // the last values it saw in hexadecimal next to the step's name.
             bottom = x11_test::ScreenPixel(low.x, low.y);
             top = x11_test::ScreenPixel(high.x, high.y);
             return Reddish(bottom) && Yellowish(top) && view &&
                    AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(view)) != viewBefore;
         },
         [&] {
             if (MPricoraData* quotation = Document(*harness)->GetQuotationData())
                 quotation->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return !Document(*harness)->HasQuotationData(); }, [] {}},
    });
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << std::hex << " bottom " << bottom << " top " << top;
}

// A wall-thickness result saved in the exchange file (33707 and its file dialog) comes back
// into the analysis window when the file is opened again (33720), the window's own result
// dropped before.
// Opening an exchange file makes the document anew with the file's part alone. The run's
// later tests expect the scene it started with (a lone part is always selected, so they
// could not choose theirs): the parts as they were are put back.
class SceneKept {
public:
    // Takes copies, since the parts themselves do not survive the opening of another document.
    // Visibility and selection are noted from the originals and set again explicitly in PutBack.
    // The object has to be made before the step that opens the file.
    SceneKept()
    {
        for (CorvanCore::Part* part : ActiveParts())
            m_parts.push_back({std::unique_ptr<CorvanCore::Part>(part->CreateCopy()), part->IsVisible(), part->IsSelected()});
    }
    void PutBack()
    {
        CorvanCore::Database* db = CorvanCore::Application::Instance()->GetDatabase();
        // The parts that came with the opened file leave the data set first, so that what stands
        // there afterwards is the kept parts alone.
        for (CorvanCore::Part* part : ActiveParts())
            db->DetachItem(part, false);
        for (Kept& kept : m_parts)
            db->MoveItemToDataSet(db->GetActiveDataSet(), kept.part.get(), false);
        // Visibility and selection are set in a second pass, when the kept parts are all in the
        // data set. Set while a part stood there alone, the selection would be overruled. The
        // release gives up ownership here, since the part now belongs to the scene and would
        // otherwise be deleted with this list.
        for (Kept& kept : m_parts) {
            CorvanCore::Part* part = kept.part.release();
            part->SetVisible(kept.visible);
            part->SetSelected(kept.selected);
        }
        // The kept parts are used up, so PutBack is meant for one call: another would detach the
        // parts in the scene and have none to put in their place.
        m_parts.clear();
    }

private:
    struct Kept {
        std::unique_ptr<CorvanCore::Part> part;
        bool visible, selected;
    };
    std::vector<Kept> m_parts;
};

TEST_F(QuotationScreenTest, AnAnalysisSavedInTheExchangeFileComesBackIntoTheWindow)
{
    SceneKept scene;
    using Wall = CDlgPQAnalysisPageWallThickness;
    constexpr UINT kSaveExchangeFile = 33707, kOpenExchangeFile = 33720;
    constexpr int kFileName = 104;
    testsupport::TempFolder folder{"quotation-analyses-"};
    const std::string file = folder.Path() + "/analysed.mte";
    const std::wstring path = hvn::win::Utf8ToWide(file);
    CDlgPQAnalysis* window = nullptr;
    HWND dialog = nullptr;
    const auto wall = [&]() -> Wall* { return window ? dynamic_cast<Wall*>(window->ActivePage()) : nullptr; };
    const auto control = [&](UINT id) -> HWND {
        Wall* page = wall();
        return page && page->GetSafeHwnd() ? ::GetDlgItem(page->GetSafeHwnd(), int(id)) : nullptr;
    };
    const auto quotation = [&]() -> MPricoraData* {
        ICorvanDoc* document = Document(*harness);
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    // Besides a thickness mesh, the window must be looking at the part of the reopened quotation.
    // The part is a new object after the file has been opened, so this comparison tells a restored
    // result from one that hangs on an earlier part.
    const auto resultBack = [&] {
        MPricoraData* data = quotation();
        return data && data->currentPart && window->Views().ThicknessResultPart().mesh &&
               window->Views().Part() == data->currentPart;
    };
    // Serves the save dialog and the open dialog alike, since both take the file name in the same
    // control and close with OK. Using one path in both ensures that the file read is the one just
    // written.
    const auto answer = [&] {
        ::SetDlgItemTextW(dialog, kFileName, path.c_str());
        AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
    };
    std::vector<app_screen::Step> steps = OpenAnalysisPage(*harness, frame, quotation::ResourceText(Wall::kTitle), window);
    steps.insert(steps.end(), {
        {"the wall-thickness page", [&] { return Shown(control(Wall::kRun)) && ::IsWindowEnabled(control(Wall::kRun)); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(Wall::kRun)))); }},
        {"the result shown", [&] { return wall() && wall()->ResultsShown(); },
         [&] { ::PostMessageW(frame, WM_COMMAND, kSaveExchangeFile, 0); }},
        {"the save dialog", [&] { return Shown(dialog = WindowWith(kFileName, IDOK)); }, answer},
        {"saved", [&] { return std::filesystem::exists(file) && !quotation()->modified; },
         [&] {
             // The result in the window is dropped, and the next step waits until its mesh is
             // gone. Whatever shows up after the opening must therefore have come from the file.
             // Clearing the document's modified flag keeps the opening from being held up by a
             // question about unsaved changes.
             window->ResetAnalyses();
             if (auto* document = dynamic_cast<CDocument*>(Document(*harness)))
                 document->SetModifiedFlag(FALSE);
             ::PostMessageW(frame, WM_COMMAND, kOpenExchangeFile, 0);
         }},
        {"the open dialog", [&] { return !window->Views().ThicknessResultPart().mesh && Shown(dialog = WindowWith(kFileName, IDOK)); },
         answer},
    });
    // The quotation was saved before a material and a machine were chosen: reading it tells
    // of no new entries for the user's lists.
    steps.insert(steps.end(), {
        {"the result back in the window, no message box shown", resultBack, [] {}},
        {"the probe offered over the result", [&] { return ::IsWindowEnabled(control(Wall::kProbe)); },
         [&] {
             quotation()->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return !Document(*harness)->HasQuotationData(); },
         [&] {
             // The scene is restored after the quotation has been left, so the parts are not
             // exchanged while the quotation still refers to one of them. Putting them back
             // changes the document, hence the modified flag is cleared afterwards.
             scene.PutBack();
             if (auto* document = dynamic_cast<CDocument*>(Document(*harness)))
                 document->SetModifiedFlag(FALSE);
         }},
    });
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
}

// The parting-line page from the tree: Run colours the part in the view; then the frame's
// all-analyses command (38077) opens its dialog, whose OK runs the ticked analyses through
// their pages and ends on the orientation view.
constexpr UINT kAllAnalysesCommand = 38077;

TEST_F(QuotationScreenTest, PartingLinePageAndAllAnalysesRunThroughTheWindow)
{
    using Parting = CDlgPQAnalysisPagePartingLine;
    CDlgPQAnalysis* window = nullptr;
    HWND view = nullptr, all = nullptr;
    std::string resultState;
    CorvanCore::Part* seenSlabs = nullptr;
    uint64_t viewBefore = 0;
    const auto page = [&]() -> Parting* { return window ? dynamic_cast<Parting*>(window->ActivePage()) : nullptr; };
    const auto control = [&](UINT id) -> HWND {
        Parting* p = page();
        return p && p->GetSafeHwnd() ? ::GetDlgItem(p->GetSafeHwnd(), int(id)) : nullptr;
    };
    std::vector<app_screen::Step> steps = OpenAnalysisPage(*harness, frame, quotation::ResourceText(Parting::kTitle), window);
    steps.insert(steps.end(), {
        {"the parting-line page", [&] { return Shown(control(Parting::kRun)) && ::IsWindowEnabled(control(Parting::kRun)); },
         [&] {
             if (CView* active = harness->Frame()->GetActiveView())
                 view = active->GetSafeHwnd();
             viewBefore = view ? AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(view)) : 0;
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(control(Parting::kRun))));
         }},
        {"the part coloured by its draft groups",
         [&] {
             // Both signs are needed: the flag tells that the analysis has produced its groups,
             // the changed hash that the view has been redrawn with them. The all-analyses command
             // goes out after that.
             return window->Views().partingSet && view &&
                    AppScreenHarness::PixelHash(AppScreenHarness::ScreenRect(view)) != viewBefore;
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, kAllAnalysesCommand, 0); }},
        {"the all-analyses dialog",
         [&] { return Shown(all = WindowWith(int(CDlgPQAllAnalyses::kPartingCheck), int(CDlgPQAllAnalyses::kMillCheck))); },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(all, IDOK)))); }},
        {"the ticked analyses run, the orientation view shown, the projected surface kept for the reports",
         [&] {
             const auto& v = window->Views();
             const MPricoraData* quotation = Document(*harness)->GetQuotationData();
             // The dialog must be gone and the undercut, thickness, draft and mill results all be
             // there. The projected surface is compared exactly because the quotation is expected
             // to hold the view's own number; the test for more than 0 rules out two untouched
             // zeros agreeing with each other.
             return !::IsWindow(all) && v.undercutSet && v.thicknessSet && v.draftSet && v.millSet &&
                    v.ViewKind() == quotation::analysis_ui::kOrientationView && quotation &&
                    quotation->projectedSurface > 0.0 && quotation->projectedSurface == v.projectedSurface;
         },
         [] {}},
        {"the undercut slabs a part of their own in the part list, hidden outside their view",
         [&] {
             PartListToFront(harness->Frame()->GetSafeHwnd());
             // The pointer is remembered for the last step, and the state text is refreshed on
             // each try for the message of a stuck run. The slabs have to be in the data set and
             // counted by the list even though they are hidden.
             CorvanCore::Part* slabs = seenSlabs = window->Views().UndercutPart();
             resultState = !slabs ? "no undercut part" : slabs->IsVisible() ? "shown" : "not in the list";
             const std::vector<CorvanCore::Part*> parts = ActiveParts();
             return slabs && !slabs->IsVisible() && std::find(parts.begin(), parts.end(), slabs) != parts.end() &&
                    PartListShowsEveryPart(harness->Frame()->GetSafeHwnd());
         },
         [&] {
             if (MPricoraData* quotation = Document(*harness)->GetQuotationData())
                 quotation->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation, the slabs out of the scene with the window",
         [&] {
             const std::vector<CorvanCore::Part*> parts = ActiveParts();
             // The old pointer is compared with those in the data set and not dereferenced,
             // because the part it named may be gone by now.
             return !Document(*harness)->HasQuotationData() && std::find(parts.begin(), parts.end(), seenSlabs) == parts.end();
         },
         [] {}},
    });
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << " (" << resultState << ")";
}

// After a run, stuck or not: no menu left open and the quotation left without saving.
void CloseTheMenuAndLeaveTheQuotation(AppScreenHarness& harness, HWND frame)
{
    // An open menu is closed first, so the leave command is not handled while a menu still has the
    // keyboard. When the steps already left the quotation, the rest does nothing; otherwise it
    // pumps messages until the posted command has been carried out or the waiting ends.
    if (AppScreenHarness::MenuPopup())
        AppScreenHarness::Key(XK_Escape);
    const auto quotation = [&]() -> MPricoraData* {
        ICorvanDoc* document = Document(harness);
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    if (MPricoraData* data = quotation()) {
        data->modified = false;
        ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
        harness.PumpUntil([&] { return quotation() == nullptr; });
    }
}

// Through the Modules menu in a quotation: the command of the registrar name, the template
// typed into its file dialog, then the folder "quotes" of the working folder picked in the
// folder choice of the title; done once `made` holds, then out of the quotation again. The
// step it got stuck at, else empty.
std::string FolderCommandSteps(AppScreenHarness& harness, HWND frame, const wchar_t* command,
                               const std::string& templatePath, const wchar_t* folderTitle,
                               const std::function<bool()>& made)
{
    const auto quotation = [&]() -> MPricoraData* {
        ICorvanDoc* document = Document(harness);
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    HMENU menu = nullptr;
    UINT bar = 0;
    // Goes through the menu bar and stops at the first pop-up that holds the command, keeping both
    // the pop-up and its place on the bar. The place is needed to click the bar entry, the pop-up
    // to find the command in it. It starts afresh on each try, so a menu rebuilt on entering the
    // quotation is found too.
    const auto findMenu = [&] {
        menu = nullptr;
        HMENU top = ::GetMenu(frame);
        for (int i = 0; top && i < ::GetMenuItemCount(top) && !menu; ++i)
            if (AppScreenHarness::MenuPosition(harness.Frame(), ::GetSubMenu(top, i), command) >= 0) {
                menu = ::GetSubMenu(top, i);
                bar = UINT(i);
            }
        return menu != nullptr;
    };
    HWND dialog = nullptr, choice = nullptr;
    int row = -1;
    // Looks the window up by its exact title on each call and stores it in choice, which the later
    // steps use. The result is null until the window is really on the screen.
    const auto folderChoice = [&] {
        choice = ::FindWindowW(nullptr, folderTitle);
        return Shown(choice) ? choice : nullptr;
    };
    return harness.Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             SelectOnlyTheFirstPart();
             ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
         }},
        {"in the quotation, the spreadsheet on a menu", [&] { return quotation() && findMenu(); },
         [&] {
             RECT item{};
             ::GetMenuItemRect(frame, ::GetMenu(frame), bar, &item);
             AppScreenHarness::Click(Centre(item));
         }},
        {"the menu open", [] { return AppScreenHarness::MenuPopup() != nullptr; },
         [&] {
             const int at = AppScreenHarness::MenuPosition(harness.Frame(), menu, command);
             // A missing command ends this action alone, as the assertion returns from the lambda
             // and not from the run. The failure is recorded, and the next step then waits for a
             // file dialog that does not come.
             ASSERT_GE(at, 0);
             RECT item{};
             ::GetMenuItemRect(frame, menu, UINT(at), &item);
             AppScreenHarness::Click(Centre(item));
         }},
        {"the template's file dialog", [&] { return !folderChoice() && Shown(dialog = WindowWith(104, IDOK)); },
         [&] {
             ::SetDlgItemTextW(dialog, 104, hvn::win::Utf8ToWide(templatePath).c_str());
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"the folder choice with the quotation folder", [&] {
             if (!folderChoice())
                 return false;
             HWND list = ::GetDlgItem(choice, 103);
             // The rows are searched again on each try, because the list may still be filling. A
             // row left from an earlier try must not survive, so the index goes back to -1 first.
             row = -1;
             for (int i = 0; list && i < int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++i) {
                 wchar_t text[260] = {};
                 LVITEMW item{};
                 item.iSubItem = 0;
                 item.pszText = text;
                 item.cchTextMax = 260;
                 ::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
                 if (std::wstring(text) == L"quotes")
                     row = i;
             }
             return row >= 0;
         },
         [&] {
             HWND list = ::GetDlgItem(choice, 103);
             // LVM_GETITEMRECT takes the kind of rectangle in left. The click goes 20 pixels in
             // from the row's left edge rather than to the middle, so it lands near the name even
             // where the row is much wider than its text.
             RECT r{LVIR_BOUNDS, 0, 0, 0};
             ::SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
             POINT at{r.left + 20, (r.top + r.bottom) / 2};
             ::ClientToScreen(list, &at);
             AppScreenHarness::Click(at);
         }},
        {"the quotation folder chosen", [&] {
             // Asks for the first selected row after -1, that is, from the top. OK is clicked once
             // this is the row of "quotes"; with nothing selected the answer is -1, which cannot
             // equal the row found before.
             return folderChoice() && ::SendMessageW(::GetDlgItem(choice, 103), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) == row;
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(choice, IDOK)))); }},
        {"the result made and handed to the opener", made,
         [&] {
             quotation()->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return quotation() == nullptr; }, [] {}},
    });
}

// The same from the folder holding "quotes" as the working folder (the folder choice opens
// there, so the quotation folder is a row of it), the finished files handed to the opener;
// afterwards no menu is left open and the quotation is left.
std::string RunFolderCommand(AppScreenHarness& harness, HWND frame, const std::string& folder, const wchar_t* command,
                             const std::string& templatePath, const wchar_t* folderTitle,
                             app_screen::OpenerRecorder& opener, const std::function<bool()>& made)
{
    // The working folder and the launcher belong to the whole process, so both are remembered and
    // put back whether the steps finished or got stuck. The recorder belongs to the caller, and
    // leaving it installed would keep a pointer to it after its end. Leaving the quotation comes
    // last, as it may still have to pump messages.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&opener);
    const std::string stuck = FolderCommandSteps(harness, frame, command, templatePath, folderTitle, made);
    hvn::win::SetLauncherForTesting(previous);
    std::filesystem::current_path(here);
    CloseTheMenuAndLeaveTheQuotation(harness, frame);
    return stuck;
}

// Quotation files in the folder "quotes" of `folder`, each with its project name.
void WriteQuotationFiles(const std::string& folder, std::initializer_list<const char*> names)
{
    std::filesystem::create_directories(folder + "/quotes");
    for (const char* name : names) {
        MPricoraData data;
        // The project name is made from the file's name, "alpha" giving "project alpha", so a
        // value found in a result can be traced to its file. Each file is closed before the next
        // is opened and before the program reads the folder.
        data.Calculation().part.projectName = hvn::win::Utf8ToWide(std::string("project ") + name);
        const std::wstring path = hvn::win::Utf8ToWide(folder + "/quotes/" + name + ".mte");
        MFileTagged file;
        std::wstring error;
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(path.c_str())));
        ASSERT_TRUE(data.Save(file, error, path, false));
        file.CLOSE();
    }
}

} // namespace

// The comparison workbook as a person makes it in a quotation: the Modules menu's spreadsheet
// from a chosen template, the template named in the file dialog, the folder of quotation files
// clicked in the folder choice; the workbook appears in the documents folder with a column per
// quotation file and goes to the desktop's opener.
TEST_F(QuotationScreenTest, TheComparisonWorkbookFromTheModulesMenu)
{
    namespace fs = std::filesystem;
    testsupport::TempFolder folder{"quotation-compare-"};
    const std::string templatePath = folder.Path() + "/compare.xlsx";
    WriteOneCellWorkbook(templatePath, 2, 2, L"PEProjectName");
    WriteQuotationFiles(folder.Path(), {"alpha", "beta"});
    const std::string output = hvn::win::SpecialFolderPath(CSIDL_PERSONAL) + "/compare 1.xlsx";
    // The appearance of this file is the sign that the command has finished, so a leftover must go
    // first. It would also stand in the way of the name, which is expected to carry the number 1.
    fs::remove(output);
    app_screen::OpenerRecorder opener;
    const std::string stuck =
        RunFolderCommand(*harness, frame, folder.Path(), L"Quotation.Spreadsheet.Template", templatePath,
                         L"Choose the folder of the tooling quotations to compare", opener,
                         [&] { return fs::exists(output) && !opener.requests.empty(); });
    ASSERT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    ASSERT_FALSE(opener.requests.empty());
    EXPECT_EQ(opener.requests.back().arguments.back(), output);
    auto book = reports::office::ExcelWorkbook::Open(hvn::win::Utf8ToWide(output), true);
    const reports::office::ExcelSheet& sheet = book->Sheets()[0];
    // Row 1 names the quotation files, one column each from column 2 on. The placeholder from 2, 2
    // of the template is looked for at row 3, where "project alpha" and "project beta" stand under
    // their files. The empty column 4 shows that two files gave two columns and no more.
    EXPECT_EQ(sheet.DisplayText(1, 2), L"alpha");
    EXPECT_EQ(sheet.DisplayText(1, 3), L"beta");
    EXPECT_EQ(sheet.DisplayText(3, 2), L"project alpha");
    EXPECT_EQ(sheet.DisplayText(3, 3), L"project beta");
    EXPECT_EQ(sheet.DisplayText(3, 4), L"");
    fs::remove(output);
}

// The reports of a folder from the Modules menu: the Word template, then the folder; each
// quotation file there gets a report of its own over its own quotation.
TEST_F(QuotationScreenTest, TheReportsOfAFolderFromTheModulesMenu)
{
    namespace fs = std::filesystem;
    testsupport::TempFolder folder{"quotation-folder-reports-"};
    const std::string templatePath = folder.Path() + "/quote report.dotx";
    reports_test::WriteWordTemplate(hvn::win::Utf8ToWide(templatePath), reports_test::Para("Project %%PEProjectName%%"));
    WriteQuotationFiles(folder.Path(), {"alpha", "beta"});
    const std::string documents = hvn::win::SpecialFolderPath(CSIDL_PERSONAL);
    const std::string first = documents + "/quote report 1.docx", second = documents + "/quote report 2.docx";
    // Both names are cleared beforehand, since the run is taken as finished when the second report
    // exists and two requests have reached the opener. A leftover would satisfy the first half too
    // early and could shift the numbering.
    fs::remove(first);
    fs::remove(second);
    app_screen::OpenerRecorder opener;
    const std::string stuck =
        RunFolderCommand(*harness, frame, folder.Path(), L"Quotation.Reports.Folder", templatePath,
                         L"Choose the folder of the tooling quotations to report on", opener,
                         [&] { return fs::exists(second) && opener.requests.size() >= 2; });
    ASSERT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    // The template's own word "Project" stands before the value, so alpha's report reads "Project
    // project alpha". The pairs also fix the order: the first report belongs to alpha and the
    // second to beta.
    const std::pair<std::string, std::u16string> reports[] = {{first, u"Project project alpha"},
                                                              {second, u"Project project beta"}};
    for (const auto& [path, text] : reports) {
        auto written = reports::office::WordDocument::Open(hvn::win::Utf8ToWide(path), true);
        ASSERT_TRUE(written) << path;
        EXPECT_NE(written->StoryText().find(text), std::u16string::npos) << path;
        fs::remove(path);
    }
}

// A person whose earlier installation kept the tuning data in the registry enters a
// quotation on a computer without a tuning-data file: the quotation prices with the
// registry's technology and knows its custom tag, the data moves into the file and the old
// keys go.
TEST_F(QuotationScreenTest, TuningDataLeftInTheRegistryMovesIntoTheFileOnEntering)
{
    namespace fs = std::filesystem;
    // Asks for the same file the program would use: the one named by the preferences if there are
    // tuning parameters, else the private one. An empty path is refused at once, because the steps
    // below rename and delete at that path.
    const CPreferencesRPPricora* pricora = CurrentPricoraPreferences();
    const std::wstring path = pricora && pricora->tuningParameters
                                  ? quotation::settings::GetTechnologyFilePath(*pricora->tuningParameters)
                                  : quotation::settings::GetPricoraPrivateTechnologyFile();
    ASSERT_FALSE(path.empty());
    const fs::path file(hvn::win::WideToUtf8(path)), kept(hvn::win::WideToUtf8(path + L".kept"));
    std::error_code ignored;
    // A tuning file already there is moved aside under another name, so the program meets a
    // computer without one. Having none is fine as well, which is why the error is collected and
    // not looked at.
    fs::rename(file, kept, ignored);
    const std::wstring tuning = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Tuning";
    const std::wstring cast = tuning + L"\\Die casting";
    // Builds the old data by hand: the technology's name under the tuning key, the technology's
    // own key below it, and one material, Zamak with the value 95. The technology is one that the
    // check at the end can recognise by its name.
    ASSERT_TRUE(MString(L"Die casting").SAVE_REG_STRING(HKEY_CURRENT_USER, tuning.c_str(), nullptr));
    ASSERT_TRUE(MString(L"Die casting").SAVE_REG_STRING(HKEY_CURRENT_USER, cast.c_str(), nullptr));
    ASSERT_TRUE(MString(L"95").SAVE_REG_STRING(HKEY_CURRENT_USER, (cast + L"\\List of Materials").c_str(), L"Zamak"));
    MPQCustomTunedTagList stored;
    MPQCustomTunedTag tag(L"Inserts", L"from the registry");
    tag.RelevantTechnologies = {L"Die casting"};
    stored.Insert(tag);
    ASSERT_TRUE(stored.SaveToRegistry());
    const auto quotation = [&]() -> MPricoraData* {
        ICorvanDoc* document = Document(*harness);
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    std::wstring technology;
    bool tagKnown = false;
    const std::string stuck = harness->Run({
        {"the program ready", [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             SelectOnlyTheFirstPart();
             ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
         }},
        {"in the quotation", [&] { return quotation() != nullptr; },
         [&] {
             // Read while the quotation stands, as it is gone at the time of the checks. Without a
             // current technology the name stays empty and the comparison fails. The tag was
             // stored as "Inserts" and is looked up as "inserts", so the lookup has to disregard
             // case.
             const CPricoraTuningParameters* current = quotation()->Calculation().CurrentTechnology();
             technology = current ? current->Name : L"";
             tagKnown = quotation()->customTags.Find(L"inserts") != nullptr;
             quotation()->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return quotation() == nullptr; }, [] {}},
    });
    HKEY key = nullptr;
    // Either key still opening counts as something left behind. The second is tried when the first
    // does not open, so at most one handle is held here, and it is closed below.
    const bool keysLeft = RegOpenKeyExW(HKEY_CURRENT_USER, tuning.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ||
                          RegOpenKeyExW(HKEY_CURRENT_USER, quotation::kCustomTagsKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (key)
        RegCloseKey(key);
    const bool written = fs::exists(file);
    // The findings are in keysLeft and written by now, so the clean-up can remove what they were
    // read from. It stands before the checks, because a failing assertion would end the test with
    // the keys and the file still in place. Removing the new file first also clears it when there
    // was no earlier file to bring back.
    RegDeleteTreeW(HKEY_CURRENT_USER, tuning.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, quotation::kCustomTagsKey);
    fs::remove(file, ignored);
    fs::rename(kept, file, ignored);
    CloseTheMenuAndLeaveTheQuotation(*harness, frame);
    ASSERT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(technology, L"Die casting");
    EXPECT_TRUE(tagKnown);
    EXPECT_TRUE(written);
    EXPECT_FALSE(keysLeft);
}

// The injection material manager as a person works it in a quotation: the catalogue commands
// and the analysis refresh are offered (the technology settings greyed before the quotation),
// the Modules menu opens the manager, a typed cost is saved by its button and stays after
// Cancel, which reads the saved catalogue back. The filtered refresh from the same menu shows
// the sharp-triangle filter and measures the quoted part again; the reduced one shows the
// reduction window, whose run measures it again.
TEST_F(QuotationScreenTest, TheMaterialManagerFromTheModulesMenuSavesATypedCost)
{
    using Manager = CDlgPQInjMaterialManager;
    constexpr UINT kTechnology = 38078, kMaterials = 38079, kMachines = 38080, kRefreshFiltered = 38075,
                   kRefreshReduced = 38076, kUndo = 57643;
    const auto quotation = [&]() -> MPricoraData* {
        ICorvanDoc* document = Document(*harness);
        return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
    };
    // Reads the catalogue behind the dialog, not the text in the edit. Without a quotation or
    // without the material it gives -1, a value that cannot be taken for the 100 put in or the 250
    // awaited.
    const auto cost = [&]() -> double {
        MPricoraData* q = quotation();
        if (!q)
            return -1.0;
        const auto found = q->Calculation().injectionMaterials.find(L"Screen ABS");
        return found == q->Calculation().injectionMaterials.end() ? -1.0 : found->second->Cost;
    };
    std::wstring technologyBefore;
    std::vector<std::wstring> during;
    HMENU menu = nullptr;
    bool greyedInMenu = true;
    HWND dialog = nullptr;
    double saved = 0.0;
    // The open menu's entry clicked; whether it showed greyed.
    const auto clickEntry = [&](const wchar_t* command) {
        // A command missing from the menu is reported as greyed, so the later check that the entry
        // was not greyed fails for it as well instead of passing unnoticed. The state is read
        // before the click, since the click closes the menu.
        const int at = AppScreenHarness::MenuPosition(harness->Frame(), menu, command);
        if (at < 0)
            return true;
        const bool greyed = (::GetMenuState(menu, UINT(at), MF_BYPOSITION) & MF_GRAYED) != 0;
        RECT item{};
        ::GetMenuItemRect(frame, menu, UINT(at), &item);
        AppScreenHarness::Click(Centre(item));
        return greyed;
    };
    const std::string stuck = harness->Run({
        {"the program ready",
         [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             technologyBefore = CommandState(*harness, kTechnology);
             SelectOnlyTheFirstPart();
             ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
         }},
        {"in the quotation", [&] { return quotation() && quotation()->currentPart; },
         [&] {
             for (UINT id : {kTechnology, kMaterials, kMachines, kRefreshFiltered, kRefreshReduced})
                 during.push_back(CommandState(*harness, id));
             auto& materials = quotation()->Calculation().injectionMaterials;
             // The catalogue is reduced to one record with a cost of 100, so the manager has just
             // this material to show and the result does not depend on which materials the user
             // has.
             materials.clear();
             auto record = std::make_unique<MPQPropertyInjMaterial>(L"Screen ABS");
             record->Cost = 100.0;
             record->Currency = L"EUR";
             materials[L"Screen ABS"] = std::move(record);
             menu = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Quotation.InjectionMaterials");
         }},
        {"the menu open", [&] { return menu && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { greyedInMenu = clickEntry(L"Quotation.InjectionMaterials"); }},
        {"the material manager",
         [&] { return Shown(dialog = WindowWith(int(Manager::Spec().nameBox), int(Manager::Spec().costEdit))); },
         [&] {
             // The cost typed over the shown one.
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(Manager::Spec().costEdit)))));
             // End puts the caret behind the last character, from where twelve backspaces clear
             // the shown cost, more than "100" needs even with decimals. Then 2, 5 and 0 are
             // typed. The next step demands exactly "250", so a character left over would be
             // noticed.
             AppScreenHarness::Key(XK_End);
             for (int i = 0; i < 12; ++i)
                 AppScreenHarness::Key(XK_BackSpace);
             for (unsigned long key : {XK_2, XK_5, XK_0})
                 AppScreenHarness::Key(key);
         }},
        {"the cost typed",
         [&] {
             return ControlText(dialog, int(Manager::Spec().costEdit)) == L"250" &&
                    ::IsWindowEnabled(::GetDlgItem(dialog, int(Manager::Spec().saveButton)));
         },
         [&] {
             AppScreenHarness::Click(
                 Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, int(Manager::Spec().saveButton)))));
         }},
        {"the cost saved", [&] { return cost() == 250.0; },
         [&] {
             saved = cost();
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL))));
         }},
        {"the manager closed", [&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); },
         [&] {
             // The refresh measures the quoted part again, even when the filter is cancelled.
             quotation()->Calculation().part.deltaX = 0;
             // The menu is opened anew through the refresh command, and the handle from the first
             // opening is replaced. The size in x was set to 0 just before, so a positive value
             // later can come from nothing but a new measurement.
             menu = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Quotation.Analysis.RefreshFiltered");
         }},
        {"the menu open again", [&] { return menu && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { clickEntry(L"Quotation.Analysis.RefreshFiltered"); }},
        {"the sharp-triangle filter",
         [&] {
             return Shown(
                 dialog = WindowWith(int(CDlgFilterSharpTriangles::kTolerance), int(CDlgFilterSharpTriangles::kAngle)));
         },
         [&] { AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDCANCEL)))); }},
        {"the part measured again", [&] { return !Shown(dialog) && quotation()->Calculation().part.deltaX > 0; },
         [&] { menu = AppScreenHarness::OpenMenuHolding(harness->Frame(), L"Quotation.Analysis.RefreshReduced"); }},
        {"the menu open a third time", [&] { return menu && AppScreenHarness::MenuPopup() != nullptr; },
         [&] { clickEntry(L"Quotation.Analysis.RefreshReduced"); }},
        // The window outlives the command: the reduction itself has the part measured again.
        {"the reduction window",
         [&] {
             CWnd* window = harness->Frame()->GetToolWindow(FrameToolWindow::TriangleReduction);
             dialog = window ? window->m_hWnd : nullptr;
             return dialog && Shown(dialog);
         },
         [&] {
             // Set back to 0 here because the filtered refresh has filled it in the meantime.
             // Doing it while the window is up, right before OK, ties the new value to the
             // reduction's own run and not to the command that merely opened the window.
             quotation()->Calculation().part.deltaX = 0;
             AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK))));
         }},
        {"the reduced part measured again",
         [&] { return !Shown(dialog) && quotation()->Calculation().part.deltaX > 0; },
         [&] {
             ::PostMessageW(frame, WM_COMMAND, kUndo, 0);
             // The undo was posted ahead of the leave command, and posted messages are handled in
             // their order, so the reduction is taken back while the quotation still stands.
             quotation()->modified = false;
             ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
         }},
        {"out of the quotation", [&] { return quotation() == nullptr; }, [] {}},
    });
    CloseTheMenuAndLeaveTheQuotation(*harness, frame);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(technologyBefore, L"no quotation") << "greyed, saying why, outside a quotation";
    // One answer for each of the five commands asked in the quotation, in the order of the loop;
    // the position of a different text tells which command was not offered.
    EXPECT_EQ(during, std::vector<std::wstring>(5, L"enabled"));
    EXPECT_FALSE(greyedInMenu);
    EXPECT_EQ(saved, 250.0);
}
