// The tooling quotation (module 6): entering and leaving it, taking a snapshot of the
// quoted part, its currencies and the hooks its pages call.
#include "document/CorvanDoc.h"
#include "document/FileNameParts.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CString.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/tooling/MouldToolingDesign.h"

namespace FrameHandling {

namespace {

// Takes the frame into the quotation and out again, and serves the pages in between. Entering
// tests the selection, switches from module 0 to module 6 and has a quotation made; the handlers
// then work on the active document's MPricoraData; leaving settles unsaved changes, closes the
// windows, releases the data and switches back. Two variables carry state between these calls:
// g_saved, set when the parting-line analysis begins or the quotation is reloaded, and
// g_modifiedBeforeQuotation, set on entry. Leaving resets both.
constexpr int32_t kMainModule = 0;
constexpr int32_t kQuotationModule = 6;

IFrameServices& S() { return Services(); }

// Null when there is no active document, when it is of another kind, or when it holds no
// quotation; callers test this one pointer for all three.
MPricoraData* QuotationOf(CMainFrame& frame)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    return document ? document->GetQuotationData() : nullptr;
}

MToolingGlobal* ToolingOf(CMainFrame& frame)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    return document ? document->GetToolingGlobal() : nullptr;
}

bool QuotationActive(CMainFrame& frame)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    return document && document->HasQuotationData();
}

// What the parting-line analysis found of the tool sheets when it began; the quotation's
// end forgets it, and so does an accepted alignment.
struct SavedToolSheets {
    bool planesPageVisible = false;
};
SavedToolSheets g_saved;
// Whether the project had unsaved changes when the quotation began: discarding the quotation
// must leave those changes marked.
bool g_modifiedBeforeQuotation = false;

// A kind of analysis page, not a module: it equals kQuotationModule in value only, and the two
// must not be swapped.
constexpr int32_t kPartingLineAnalysis = 6;

void OnEnterQuotation(CMainFrame& frame) { frame.EnterQuotationMode(); }

constexpr const wchar_t* kNoQuotation = CommandReason::kNoQuotation;

// The currency rates and a snapshot work on the document's quotation: without one they
// would do nothing when clicked.
void OnUpdateWithQuotation(CMainFrame& frame, CCmdUI& ui) { Enable(ui, QuotationOf(frame) != nullptr, kNoQuotation); }

// Leaving also takes the frame out of the quotation module, which may outlive the data.
void OnUpdateLeave(CMainFrame& frame, CCmdUI& ui)
{
    // Example: the data is already released but the module is still 6. The first test fails, the
    // second holds, and the user can still get out.
    Enable(ui, QuotationOf(frame) || MainFrameHooks::FrameHost().GetModule() == kQuotationModule, kNoQuotation);
}

void OnUpdateSnapshot(CMainFrame& frame, CCmdUI& ui)
{
    // With no snapshot editor in the slot, the button is greyed with that reason whether or not
    // there is a quotation.
    if (!GetServiceSlots().editSnapshot)
        GreyCommand(ui, CommandReason::Pending(L"the quotation snapshot dialog"));
    else
        Enable(ui, QuotationOf(frame) != nullptr, kNoQuotation);
}

// The pictures go beside the quotation file, else into the working folder; never into
// whatever folder the process happens to stand in.
std::wstring SnapshotFolder(const MPricoraData& quotation)
{
    const std::wstring file = quotation.fileName;
    // Either kind of slash counts. In D:\Jobs\Q1\quote.dat the last one is at index 10, which
    // gives D:\Jobs\Q1 without the closing slash. A bare or empty file name has none and falls
    // through to the working folder.
    const size_t slash = file.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        return file.substr(0, slash);
    return S().GetWorkingFolder();
}

void OnSnapshot(CMainFrame& frame)
{
    MPricoraData* quotation = QuotationOf(frame);
    if (!quotation)
        return;
    CWaitCursorScope wait(frame);
    std::wstring description = S().GetAnalysisPageTitle();
    // Without the quotation window the page title is replaced by a fixed text from the resources.
    if (!S().WindowExists(Window::Quotation)) {
        CString text;
        text.LoadString(35593);
        description = static_cast<LPCWSTR>(text);
    }
    // Prepared and edited as a local value, so a cancelled dialog leaves the quotation's list
    // untouched.
    MPricoraSnapshot snapshot = quotation->PrepareSnapshot(SnapshotFolder(*quotation), description);
    const SnapshotEdit edit = S().EditSnapshot(snapshot);
    if (!edit.accepted)
        return;
    quotation->snapshots.push_back(snapshot);
    // Taken after push_back, because growing the vector may move its elements. The picture flags
    // below are set on the stored entry, not on the local copy.
    MPricoraSnapshot& added = quotation->snapshots.back();
    // The view is saved only after the user has accepted. If saving fails, the snapshot stays in
    // the list, marked as neither saved nor owned.
    added.pictureSaved = S().SaveViewPicture(added.pictureFile, edit.pictureOption);
    added.pictureOwned = added.pictureSaved;
    if (S().WindowExists(Window::QuotationSnapshots))
        S().Run(Action::RefreshSnapshotList);
    // This flag is what makes LeaveQuotationMode ask about saving.
    quotation->modified = true;
}

// False means the program goes on, so the frame returns to the main module.
void OnLeaveQuotation(CMainFrame& frame) { frame.LeaveQuotationMode(false); }

// The dialog edits a copy: a cancelled edit leaves the quotation as it was.
void OnCurrencyRates(CMainFrame& frame)
{
    MPricoraData* quotation = QuotationOf(frame);
    if (!quotation)
        return;
    std::vector<MCurrency> currencies = quotation->currencies;
    int32_t selected = quotation->selectedCurrency;
    if (!S().EditCurrencies({currencies, selected}))
        return;
    quotation->currencies = std::move(currencies);
    quotation->selectedCurrency = selected;
}

} // namespace

void BindQuotationHandlers(Binder& b)
{
    // Entry has no update function: EnterQuotationMode checks the selection at the click and tells
    // the user what is wrong.
    b.Command(33680, &OnEnterQuotation);
    b.Both(33679, &OnLeaveQuotation, &OnUpdateLeave);
    b.Both(33718, &OnSnapshot, &OnUpdateSnapshot);
    b.Both(4324, &OnCurrencyRates, &OnUpdateWithQuotation);
}

} // namespace FrameHandling

using FrameHandling::Action;
using FrameHandling::Window;
using ToolingPages::ToolingPage;

void CMainFrame::EnterQuotationMode()
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    const int64_t selected = FrameHandling::SelectedParts();
    // An empty project may start a quotation, but one with parts needs exactly one selected. With
    // three parts, selecting none stops here and selecting two stops at the next test.
    if (selected == 0 && FrameHandling::PartsPresent() > 0) {
        services.MessageBox(36297, MB_ICONINFORMATION);
        return;
    }
    if (selected > 1) {
        services.MessageBox(35482, MB_ICONINFORMATION);
        return;
    }
    // Yes: the user repairs the part first.
    if (selected == 1 && services.GetFact(FrameHandling::Fact::SelectedPartMeshErrors) > 0 &&
        services.MessageBox(35591, MB_YESNO | MB_ICONQUESTION) == IDYES)
        return;
    // Read before the module switch and the new quotation, so that a change they mark is not taken
    // for one the user had made earlier.
    if (CDocument* document = GetActiveDocument())
        FrameHandling::g_modifiedBeforeQuotation = document->IsModified();
    services.Run(Action::ClearUndoWithoutRecovery);
    MainFrameHooks::IFrameHost& host = MainFrameHooks::FrameHost();
    host.SwitchModule(FrameHandling::kMainModule, FrameHandling::kQuotationModule);
    // The module is read back to learn whether the switch took place; if it did not, no quotation
    // is made.
    if (host.GetModule() != FrameHandling::kQuotationModule)
        return;
    // The argument is 1 when a selected part is to be quoted and 0 for an empty project.
    services.Run(Action::NewQuotation, selected == 1 ? 1 : 0);
    services.Run(Action::ResetViewInteraction);
    // Dropped files are refused for as long as the quotation lasts; LeaveQuotationMode accepts
    // them again.
    if (m_hWnd)
        DragAcceptFiles(FALSE);
    services.Run(Action::ShowMouldedPartWhenNoneShown);
    services.Run(Action::UpdateAllViews);
}

// Cancelling the question or failing to save returns before anything is taken down, so the
// quotation goes on as it was. After that point the order matters: pages and windows go first,
// then the data, then the module.
void CMainFrame::LeaveQuotationMode(bool quit)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    auto* document = dynamic_cast<CCorvanDoc*>(GetActiveDocument());
    MPricoraData* quotation = document ? document->GetQuotationData() : nullptr;
    if (quotation && quotation->modified) {
        switch (services.MessageBox(kSaveQuotationQuestion, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            if (!document->SaveToolingFile())
                return;
            break;
        case IDNO:
            // The project's own flag is cleared only if it was clean on entry. Example: a part was
            // moved before the quotation began, so answering No drops the quotation's changes and
            // the project still counts as modified.
            quotation->modified = false;
            if (!FrameHandling::g_modifiedBeforeQuotation)
                document->SetModifiedFlag(FALSE);
            break;
        default:
            return;
        }
    }
    if (quotation) {
        // Done while the data still exists; after ReleaseQuotationData below, this pointer must
        // not be used.
        quotation->analysisDisplay = 0;
        quotation->Link(nullptr);
    }
    // Reset only now, because the No answer above still reads the entry flag and a cancelled leave
    // must keep both values.
    FrameHandling::g_saved = {};
    FrameHandling::g_modifiedBeforeQuotation = false;
    ToolingPages::IMouldToolingDesign& design = ToolingPages::Design();
    design.ShowPage(ToolingPage::PartingPlanes, false);
    design.ShowPage(ToolingPage::Draft, false);
    if (MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
        tooling && tooling->GetMode() != MToolingGlobal::NO_WORK) {
        CWaitCursorScope wait(*this);
        design.ShowEditWindow(false);
        design.ResetPartingPlanesPage();
        design.ClearFeatures();
        tooling->SetMode(MToolingGlobal::NO_WORK);
    }
    // These windows go before the quotation data is released, so none is left open on data that is
    // gone.
    for (Window w : {Window::Quotation, Window::QuotationPricing, Window::QuotationSnapshots, Window::Alignment})
        if (services.WindowExists(w))
            services.DestroyWindow(w);
    services.Run(Action::RemoveAlignmentData);
    if (document)
        document->ReleaseQuotationData();
    // The program is closing: nothing is switched back that the ending would have to undo. The
    // ending itself is the close's, after the project's own save question, which may still be
    // cancelled.
    if (!quit)
        MainFrameHooks::FrameHost().SwitchModule(FrameHandling::kQuotationModule, FrameHandling::kMainModule);
    services.Run(Action::UpdateAllViews);
    services.Run(Action::ZoomToFit);
    if (m_hWnd)
        DragAcceptFiles(TRUE);
    if (document)
        document->ConfigureOperationManager();
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->ClearUndoHistory();
}

// An existing window is left as it is, whatever show says; the argument counts only when one is
// made.
void CMainFrame::CreateAnalysisWindow(bool show)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    if (!services.WindowExists(Window::Quotation))
        services.Run(Action::MakeAnalysisWindow, show ? 1 : 0);
}

// Kind 0 hides two platform windows, the parting-line kind sets up its view, and other kinds
// change nothing.
void CMainFrame::OnAnalysisPageEnter(int32_t kind)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    if (kind == 0) {
        for (Window w : {Window::BottomPlane, Window::UserCoordinateSystem})
            if (services.IsWindowVisible(w))
                services.ShowWindow(w, false);
        return;
    }
    if (kind != FrameHandling::kPartingLineAnalysis)
        return;
    // Must be read before the page is hidden below, or OnAnalysisPageLeave would have nothing to
    // restore.
    FrameHandling::g_saved.planesPageVisible = services.IsWindowVisible(Window::ToolingPage);
    ToolingPages::IMouldToolingDesign& design = ToolingPages::Design();
    if (FrameHandling::g_saved.planesPageVisible)
        design.ShowPage(ToolingPage::PartingPlanes, false);
    // Only the first of the five flags is on. The document's own displayFlags are not changed
    // here, which lets OnAnalysisPageLeave show the parts from them again.
    design.ShowParts({true, false, false, false, false});
    if (FrameHandling::QuotationActive(*this))
        services.Run(Action::ViewPartingLine, 1);
}

void CMainFrame::OnAnalysisPageLeave(int32_t kind)
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    const bool quotation = FrameHandling::QuotationActive(*this);
    const bool partingLine = quotation && kind == FrameHandling::kPartingLineAnalysis;
    if (partingLine) {
        ToolingPages::IMouldToolingDesign& design = ToolingPages::Design();
        const bool visible = services.IsWindowVisible(Window::ToolingPage);
        // Example: the page was visible on entry and was hidden for the analysis. Saved is true
        // and visible is false, so they differ and ShowPage gets !false, which brings the page
        // back. If they are equal, nothing is shown or hidden.
        if (visible != FrameHandling::g_saved.planesPageVisible) {
            design.ShowPage(ToolingPage::PartingPlanes, !visible);
            FrameHandling::g_saved.planesPageVisible = visible;
        }
        if (MToolingGlobal* tooling = FrameHandling::ToolingOf(*this))
            design.ShowParts(tooling->displayFlags);
    }
    if (quotation)
        services.Run(Action::RefreshViews);
    if (partingLine)
        services.Run(Action::ViewPartingLine, 0);
    // Runs on leaving any kind of page, with or without a quotation.
    services.Run(Action::ZoomToFit);
}

void CMainFrame::OnQuotationReloaded()
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    // Replaces the value from before the reload, so a later leave compares with the page as it
    // stands now.
    FrameHandling::g_saved.planesPageVisible = services.IsWindowVisible(Window::ToolingPage);
    if (MToolingGlobal* tooling = FrameHandling::ToolingOf(*this))
        tooling->displayFlags[0] = true;
    services.Run(Action::RefreshAnalysisPage);
    if (services.WindowExists(Window::QuotationSnapshots)) {
        services.Run(Action::RefreshSnapshotList);
        // Stays empty when no part is selected, which clears the label instead of keeping an old
        // part name.
        CString label;
        if (CorvanCore::Part* part = FrameHandling::FirstSelectedPart())
            label.Format(L"%s", part->GetName().c_str());
        services.SetSnapshotsLabel(static_cast<LPCWSTR>(label));
    }
    if (auto* document = dynamic_cast<CCorvanDoc*>(GetActiveDocument()))
        PostDocumentNotification(27, document, nullptr);
    services.Run(Action::ShadeAndWire);
}

// With the saved state back to false, OnAnalysisPageLeave finds no difference for a hidden page
// and does not bring it back.
void CMainFrame::ForgetQuotationToolSheets()
{
    FrameHandling::g_saved = {};
}

void CMainFrame::RefreshPricingPage()
{
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    if (services.WindowExists(Window::QuotationPricing))
        services.Run(Action::RefreshPricingPage);
}

// Settings load before the pricing page is refreshed, so the page shows the new values. The
// refresh runs even without a quotation, provided the page's window exists.
void CMainFrame::LoadQuotationSettingsAndRefresh()
{
    if (FrameHandling::QuotationActive(*this))
        FrameHandling::Services().Run(Action::LoadQuotationSettings);
    RefreshPricingPage();
}

void CMainFrame::SaveQuotationSettings()
{
    if (FrameHandling::QuotationActive(*this))
        FrameHandling::Services().Run(Action::SaveQuotationSettings);
}
