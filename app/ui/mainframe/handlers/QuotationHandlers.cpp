// The tooling quotation (module 6): entering it and taking a snapshot of the quoted part.
#include "document/CorvanDoc.h"
#include "document/FileNameParts.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CString.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace FrameHandling {

namespace {

constexpr int32_t kMainModule = 0;
constexpr int32_t kQuotationModule = 6;

IFrameServices& S() { return Services(); }

MPricoraData* QuotationOf(CMainFrame& frame)
{
    auto* document = dynamic_cast<ICorvanDoc*>(frame.GetActiveDocument());
    return document ? document->GetQuotationData() : nullptr;
}

void OnEnterQuotation(CMainFrame& frame)
{
    const int64_t selected = SelectedParts();
    if (selected == 0 && PartsPresent() > 0) {
        S().MessageBox(36297, MB_ICONINFORMATION);
        return;
    }
    if (selected > 1) {
        S().MessageBox(35482, MB_ICONINFORMATION);
        return;
    }
    // Yes: the user repairs the part first.
    if (selected == 1 && S().GetFact(Fact::SelectedPartMeshErrors) > 0 &&
        S().MessageBox(35591, MB_YESNO | MB_ICONQUESTION) == IDYES)
        return;
    S().Run(Action::ClearUndoWithoutRecovery);
    MainFrameHooks::IFrameHost& host = MainFrameHooks::FrameHost();
    host.SwitchModule(kMainModule, kQuotationModule);
    if (host.GetModule() != kQuotationModule)
        return;
    S().Run(Action::NewQuotation, selected == 1 ? 1 : 0);
    S().Run(Action::ResetViewInteraction);
    if (frame.m_hWnd)
        frame.DragAcceptFiles(FALSE);
    S().Run(Action::ShowMouldedPartWhenNoneShown);
    S().Run(Action::UpdateAllViews);
}

// The pictures go beside the quotation file, else into the working folder; never into
// whatever folder the process happens to stand in.
std::wstring SnapshotFolder(const MPricoraData& quotation)
{
    const std::wstring file = quotation.fileName;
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
    if (!S().WindowExists(Window::Quotation)) {
        CString text;
        text.LoadString(35593);
        description = static_cast<LPCWSTR>(text);
    }
    MPricoraSnapshot snapshot = quotation->PrepareSnapshot(SnapshotFolder(*quotation), description);
    const SnapshotEdit edit = S().EditSnapshot(snapshot.name, snapshot.description);
    if (!edit.accepted)
        return;
    quotation->snapshots.push_back(snapshot);
    quotation->snapshots.back().pictureSaved = S().SaveViewPicture(snapshot.pictureFile, edit.pictureOption);
    if (S().WindowExists(Window::QuotationSnapshots))
        S().Run(Action::RefreshSnapshotList);
    quotation->modified = true;
}

} // namespace

void BindQuotationHandlers(Binder& b)
{
    b.Command(33680, &OnEnterQuotation);
    b.Command(33718, &OnSnapshot);
}

} // namespace FrameHandling
