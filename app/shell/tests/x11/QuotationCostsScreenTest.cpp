// The quotation's cost dialogs as a person works them: the cost page of the pricing window
// opens the detailed costs, where clicks into the cells and typed numbers give the line's
// total and a new blank row; the quotation conflict the program's prompter shows closes
// with the choice clicked.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <string>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Window.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/tags/CustomTunedTags.h"
#include "tooling/quotation/ui/conflicts/DlgPQConflict.h"
#include "tooling/quotation/ui/costs/DlgPricoraDetailedCosts.h"
#include "tooling/quotation/ui/costs/PricingPageCost.h"
#include "tooling/quotation/ui/pricing/DlgPQPricing.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

class QuotationCostsScreenTest : public app_screen::SharedRunTest {};

constexpr UINT kEnterQuotation = 33680, kLeaveQuotation = 33679, kPricing = 33705;

// Null without a frame, without a document of the right type, or outside a quotation, so one call
// serves both the wait for entering and the wait for leaving.
MPricoraData* Quotation(AppScreenHarness& harness)
{
    CMainFrame* frame = harness.Frame();
    auto* document = frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
    return document && document->HasQuotationData() ? document->GetQuotationData() : nullptr;
}

void SelectOnlyTheFirstPart()
{
    // The first part met in the data set is selected and the others are deselected; an empty set
    // is left as it is. The database has to exist, which the step named "the program ready" waits
    // for before it calls this.
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    bool first = true;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
        part->SetSelected(first);
        first = false;
    }
}

bool Shown(HWND w)
{
    return w && ::IsWindowVisible(w) && AppScreenHarness::Mapped(::GetAncestor(w, GA_ROOT));
}

// Finds a dialog by two control ids that it holds together, so no title is needed. The enumeration
// goes on after a match, so with several matching windows the last one visited is returned; null
// means there is none yet, and the waiting step asks again.
HWND WindowWith(int first, int second)
{
    struct Search {
        int first, second;
        HWND found;
    } search{first, second, nullptr};
    // EnumWindows takes a plain function, so the lambda captures nothing and gets the ids and the
    // result slot through its LPARAM.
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

bool TreeItemPoint(HWND tree, const std::wstring& text, POINT& point)
{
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

// The centre of a report cell on the screen.
POINT CellPoint(HWND list, int row, int column)
{
    // LVM_GETSUBITEMRECT takes its input in the RECT it fills: the column in top and the kind of
    // rectangle in left. For column 0 the bounds span the whole row, so the right edge is cut back
    // to the column's own width; otherwise the centre would fall into a later column.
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
    // Knows the full stop, digits and lower-case letters; another character would be taken for a
    // letter and give a wrong key. "12.5" becomes XK_1, XK_2, XK_period, XK_5, and 's' becomes
    // XK_a + 18.
    for (char c : text)
        AppScreenHarness::Key(c == '.' ? XK_period : (c >= '0' && c <= '9') ? XK_0 + (c - '0') : XK_a + (c - 'a'));
}

TEST_F(QuotationCostsScreenTest, DetailedCostsFromTheCostPageAndTheConflictChoice)
{
    CDlgPQPricing* window = nullptr;
    HWND tree = nullptr, costs = nullptr, list = nullptr, conflict = nullptr;
    MCtrlReport* report = nullptr;
    std::wstring total, pageTotal;
    int rowsAfter = 0, choice = -1;
    const auto page = [&]() { return window ? dynamic_cast<CDlgPQPricingPageCost*>(window->ActivePage()) : nullptr; };
    const auto cell = [&](int row, int column) {
        const MCtrlReportCell* c = report ? report->GET_CELL(row, column) : nullptr;
        return c ? std::wstring(c->GetText().C_STR()) : std::wstring();
    };
    const auto editing = [&] { return report && report->IsEditing(); };
    // A cell edit: a click selects the row, a second opens the edit, the text typed and Enter.
    const auto editCell = [&](const char* what, int column, const char* text) {
        // The steps run after editCell has returned, so its parameters column and text are
        // captured by copy. The list, the report and the editing test belong to the test body,
        // which outlives the run, and are captured by reference because they are filled in by an
        // earlier step.
        return std::vector<app_screen::Step>{
            {what, [&] { return report != nullptr && !editing(); },
             [&, column] {
                 AppScreenHarness::Click(CellPoint(list, 0, column));
             }},
            {"the row selected", [&] { return report->GetCurSel() == 0; },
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
        {"in the quotation", [&] { return Quotation(*harness) != nullptr; },
         [&] {
             // With the stored lines cleared, the dialog opens on a single blank row. The wait for
             // one item and the later expectation of two rows both rest on this.
             Quotation(*harness)->Calculation().detailedCosts.clear();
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
             costs = WindowWith(int(CDlgPricoraDetailedCosts::kList), int(CDlgPricoraDetailedCosts::kImport));
             list = costs ? ::GetDlgItem(costs, int(CDlgPricoraDetailedCosts::kList)) : nullptr;
             report = list ? dynamic_cast<MCtrlReport*>(CWnd::FromHandlePermanent(list)) : nullptr;
             return Shown(list) && report && report->GetItemCount() == 1;
         },
         [&] { AppScreenHarness::FocusOnScreen(costs); }},
    };
    // Three steps per cell, nine in all, go in after the dialog is up. The first condition of each
    // group waits until the previous edit has closed, so typed keys do not run into the cell
    // before. Price 12.5 times quantity 4 gives the 50 awaited next.
    for (auto part : {editCell("the description cell", 0, "slide"), editCell("the price cell", 1, "12.5"),
                      editCell("the quantity cell", 2, "4")})
        steps.insert(steps.end(), part.begin(), part.end());
    steps.push_back({"the total and a new blank row",
                     [&] { return !editing() && cell(0, 3) == L"50" && report->GetItemCount() == 2; },
                     [&] {
                         // The total and the row count are copied while the dialog is still open,
                         // since the checks at the end run after it has been closed.
                         total = cell(0, 3);
                         rowsAfter = report->GetItemCount();
                         AppScreenHarness::Click(Centre(AppScreenHarness::ScreenRect(::GetDlgItem(costs, IDOK))));
                     }});
    steps.push_back({"the page reloaded",
                     [&] {
                         // Two things are awaited: the dialog gone from the screen, and the page's
                         // own field showing 50. The second shows that OK carried the sum from the
                         // dialog back to the page.
                         wchar_t text[32] = {};
                         ::GetDlgItemTextW(page()->GetSafeHwnd(), int(CDlgPQPricingPageCost::kDetailedTotal), text, 32);
                         pageTotal = text;
                         return !Shown(costs) && pageTotal == L"50";
                     },
                     [&] {
                         // The program's own prompter puts the question, as a file's differing tag does.
                         MPQCustomTunedTag read(L"Gate", L"hot runner"), present(L"Gate", L"cold");
                         // Both tags are named "Gate" but differ in their second text and in this
                         // scale, which makes them a conflict to decide. The answer is the return
                         // value of the call below, so choice stays at -1 until the Replace button
                         // has been clicked in the following step.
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
                         // The pricing window is hidden and the modified flag cleared before the
                         // leave command is posted, so the quotation counts as unchanged when the
                         // command reaches it.
                         if (window)
                             window->ShowWindow(SW_HIDE);
                         Quotation(*harness)->modified = false;
                         ::PostMessageW(frame, WM_COMMAND, kLeaveQuotation, 0);
                     }});
    steps.push_back({"out of the quotation", [&] { return Quotation(*harness) == nullptr; }, [] {}});
    const std::string stuck = harness->Run(steps);
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(total, L"50");
    EXPECT_EQ(rowsAfter, 2);
    EXPECT_EQ(pageTotal, L"50");
    EXPECT_EQ(choice, CDlgPQConflict::Replace) << "the second choice";
}

} // namespace
