// The quotation's analysis window as a person works it: in a quotation, 33704 shows the
// window; a click on the wall-thickness page and on Run colours the part in the view, and the
// legend button shows the legend, its bar red at the bottom and yellow at the top.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <string>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/analysis/AnalysisPages.h"
#include "tooling/quotation/ui/analysis/ColorLegend.h"
#include "tooling/quotation/ui/analysis/DlgPQAnalysis.h"
#include "ui/controlkit/controls/ColorMapControls.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace {

class QuotationAnalysisScreenTest : public app_screen::SharedRunTest {};

constexpr UINT kEnterQuotation = 33680, kLeaveQuotation = 33679, kAnalysisWindow = 33704;

// Null while there is no frame or when the active document is not an ICorvanDoc. The step that
// waits for the quotation checks for this; the later steps dereference the result directly, since
// they run after that wait has succeeded.
ICorvanDoc* Document(AppScreenHarness& harness)
{
    CMainFrame* frame = harness.Frame();
    return frame ? dynamic_cast<ICorvanDoc*>(frame->GetActiveDocument()) : nullptr;
}

// Walks the top-level items from TVGN_ROOT along TVGN_NEXT, so a title nested under another item
// is not found. The label buffer holds 79 characters and the terminator, so a longer title would
// not compare equal. A match gives the centre of the item's text in screen coordinates.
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
        // TVM_GETITEMRECT reads the item's handle from the start of the same RECT that it then
        // fills, so the handle has to be written there before the message goes out. TRUE asks for
        // the rectangle of the text alone, which puts the click on the label rather than on the
        // blank rest of the row.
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

void SelectOnlyTheFirstPart()
{
    CorvanCore::DataSet* set = CorvanCore::Application::Instance()->GetDatabase()->GetActiveDataSet();
    bool first = true;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
        part->SetSelected(first);
        first = false;
    }
}

bool Shown(HWND w)
{
    // A window counts as shown when the toolkit calls it visible and its root window is also
    // mapped on the screen. The null test comes first, so the result of a failed lookup can be
    // passed in as it is.
    return w && ::IsWindowVisible(w) && AppScreenHarness::Mapped(::GetAncestor(w, GA_ROOT));
}

bool Reddish(unsigned long p)
{
    // Reads the pixel as 0xRRGGBB: 0xFF0000 splits into 255, 0, 0 and passes, while 0xFFFF00 fails
    // on its green of 255. The wide limits let a slightly shaded red through.
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
}

bool Yellowish(unsigned long p)
{
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 80;
}

TEST_F(QuotationAnalysisScreenTest, WallThicknessRunColoursThePartAndShowsTheLegend)
{
    using Wall = CDlgPQAnalysisPageWallThickness;
    // The steps below hand their findings on through these locals. The condition that waits for a
    // window also stores it, so the click that follows uses the handle that was just seen on the
    // screen.
    CDlgPQAnalysis* window = nullptr;
    HWND tree = nullptr, view = nullptr;
    uint64_t viewBefore = 0;
    unsigned long bottom = 0, top = 0;
    const auto wall = [&]() -> Wall* { return window ? dynamic_cast<Wall*>(window->ActivePage()) : nullptr; };
    const auto control = [&](UINT id) -> HWND {
        Wall* page = wall();
        return page && page->GetSafeHwnd() ? ::GetDlgItem(page->GetSafeHwnd(), int(id)) : nullptr;
    };
    const std::string stuck = harness->Run({
        {"the program ready",
         [] { return CorvanCore::Application::Instance() && CorvanCore::Application::Instance()->GetDatabase(); },
         [&] {
             SelectOnlyTheFirstPart();
             ::PostMessageW(frame, WM_COMMAND, kEnterQuotation, 0);
         }},
        {"in the quotation with its part",
         [&] {
             ICorvanDoc* document = Document(*harness);
             return document && document->HasQuotationData() && document->GetQuotationData()->currentPart;
         },
         [&] { ::PostMessageW(frame, WM_COMMAND, kAnalysisWindow, 0); }},
        {"the analysis window shown",
         [&] {
             window = dynamic_cast<CDlgPQAnalysis*>(harness->Frame()->GetToolWindow(FrameToolWindow::QuotationAnalysis));
             tree = window && window->GetSafeHwnd() ? ::GetDlgItem(window->GetSafeHwnd(), int(CDlgPreferences::kTree))
                                                   : nullptr;
             POINT p{};
             return Shown(tree) && TreeItemPoint(tree, quotation::ResourceText(Wall::kTitle), p);
         },
         [&] {
             POINT p{};
             TreeItemPoint(tree, quotation::ResourceText(Wall::kTitle), p);
             AppScreenHarness::Click(p);
         }},
        {"the wall-thickness page", [&] { return Shown(control(Wall::kRun)) && ::IsWindowEnabled(control(Wall::kRun)); },
         [&] {
             if (CView* active = harness->Frame()->GetActiveView())
                 view = active->GetSafeHwnd();
             // The view is hashed just before Run is clicked; the last wait compares against this
             // value to tell that the part has been coloured. Taken after the click, the hash
             // could already hold the coloured part and the difference would not show.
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
             // Both points lie in the middle of the bar's width, just inside its ends. For a bar
             // from 10 to 210 the low point is at 208 and the high one at 11, which keeps the
             // samples off the outermost rows.
             POINT low{(r.left + r.right) / 2, r.bottom - 2}, high{(r.left + r.right) / 2, r.top + 1};
             ::ClientToScreen(bar, &low);
             ::ClientToScreen(bar, &high);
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
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck << std::hex << " bottom " << bottom << " top " << top;
}

} // namespace
