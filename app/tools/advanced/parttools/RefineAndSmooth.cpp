/*
 * Splits the triangles of the selected parts until no edge exceeds a given length, with optional
 * smoothing, and supplies the modeless window that starts this. Apply reads the page, saves the
 * preferences and runs an undoable operation, which first estimates the triangle count of every
 * part and then refines them one by one. One page serves both tabs; the tab only decides whether
 * smoothing is on. A single window exists at a time, tracked by a global pointer, and it deletes
 * itself once its native window is gone.
 */
#include "tools/advanced/parttools/RefineAndSmooth.h"
#include "tools/advanced/parttools/RefineAndSmoothJewel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandStatus.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/subdivision/MStlBaseOperatorSubdivide.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "tools/advanced/parttools/PartToolText.h"
#include "tools/advanced/parttools/FilterSharpTriangles.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

using namespace CorvanCore;

namespace {

// Set by the window's constructor and cleared by its destructor; the window owns itself, so
// nothing may delete it through this pointer.
CDlgRefineAndSmoothParts* g_instance = nullptr;

// Kept outside the window, since the handler is called after the window object has been deleted.
std::function<void()>& EndedHandler()
{
    static std::function<void()> ended;
    return ended;
}

using PartTools::SelectedParts;

// The coordinates are widened before subtracting, so far apart points cannot overflow an integer
// difference.
double EdgeLength(const MStlPoint* a, const MStlPoint* b)
{
    const double dx = double(a->x) - b->x, dy = double(a->y) - b->y, dz = double(a->z) - b->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// ---- the treatment ----

namespace RefineAndSmooth {

// Visits every side of every triangle, so an edge shared by two is measured twice, which does not
// alter the maximum. An empty mesh gives 0.
double LongestEdge(MStlBase& mesh)
{
    double longest = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int i = 0; i < 3; ++i)
            longest = std::max(longest, EdgeLength(t->points[i], t->points[(i + 1) % 3]));
    });
    return longest;
}

// Assumes that each pass halves the longest edge: from 10 down to a limit of 3 goes 10, 5, 2.5, so
// two passes and up to 16 times the triangles. Returns -1 when the budget would be exceeded and
// also when the limit is not positive or is NaN.
int EstimatePasses(MStlBase& mesh, double maximumEdge, uint64_t triangleBudget)
{
    if (!(maximumEdge > 0))
        return -1;
    const double longest = LongestEdge(mesh);
    int passes = 0;
    for (double edge = longest; edge > maximumEdge; edge /= 2)
        ++passes;
    // Every pass splits a triangle into at most four.
    double triangles = double(mesh.CountTriangles());
    // Counted in double, because repeated multiplication by four would soon wrap an integer.
    for (int i = 0; i < passes; ++i)
        triangles *= 4;
    return triangles > double(triangleBudget) ? -1 : passes;
}

// Changes the mesh in place. The limit must be positive; the operation makes sure of that through
// its own estimate beforehand. False means cancelled, and nothing else.
bool RefineMesh(MStlBase& mesh, const RefineRequest& request, const std::function<bool()>& cancelled)
{
    // Takes the tolerances of the sharp-triangle tool from the fix profile but always repairs,
    // even if deleting or marking is stored there. Without a profile the defaults of the parameter
    // struct apply.
    if (request.preprocess) {
        OperationFilterSharpTrianglesParameters sharp;
        sharp.method = 0;
        if (MStlBaseOperatorFixerProfile* profile = DocumentHooks::GetFixUtilities().GetCurrentFixProfile()) {
            sharp.tolerance = profile->sharpTriangles.tolerances.distance;
            sharp.angle = double(profile->sharpTriangles.tolerances.angle);
        }
        OperationFilterSharpTriangles::FilterMesh(mesh, sharp);
    }
    // The budget is opened fully here, as only the number of passes is wanted. It is counted after
    // the preprocessing, which may have changed the longest edge.
    const int passes = EstimatePasses(mesh, request.maximumEdge, ~uint64_t(0));
    // Smoothing moves points, so a pass may leave an edge a little long: a few more passes
    // are allowed, never an endless run.
    for (int pass = 0; pass < passes + 4; ++pass) {
        if (cancelled && cancelled())
            return false;
        // The real edges decide when to stop, not the estimate, so a mesh that is already fine
        // enough gets no pass at all.
        if (LongestEdge(mesh) <= request.maximumEdge)
            break;
        MStlBaseOperatorSubdivide<MStlBaseContainer> op(&mesh, false, request.preserveFeatures, false, kCreaseAngle,
                                                       request.smooth ? kSmoothingFactor : 0.0);
        op.lengthSelection = true;
        op.maximumEdgeThreshold = request.maximumEdge;
        op.minimumEdgeThreshold = 0.0;
        // One iteration per run hands control back after each pass, so that the loop can measure
        // the edges and ask for a cancel.
        op.iterations = 1;
        op.Run();
    }
    mesh.UpdateAll(true);
    return true;
}

} // namespace RefineAndSmooth

void OperationRefineAndSmooth::GetName(std::wstring& name)
{
    name = LoadResourceText(kCaption);
}

// Tests the current selection for the message, while the contract is validated on the undo scope
// that the caller filled.
bool OperationRefineAndSmooth::_PreOperation()
{
    if (SelectedParts().empty()) {
        AfxMessageBox(kNoSelection, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

// Two loops over the same parts: the first only estimates, the second refines. Keeping them apart
// means that a part too large at the end of the list stops the step before an earlier one has been
// refined.
bool OperationRefineAndSmooth::_DoOperation()
{
    const OperationRefineAndSmoothParameters& p = m_parameters;
    std::wstring title;
    GetName(title);
    MProgressController progressWindow(title.c_str(), false, false, true, true, nullptr, false);
    std::vector<Part*> selected, parts;
    CollectPartsOfUndoSet(selected, m_undoScope);
    LogUtilities::LogParameters(p.logText);
    ResolveSharedMeshesSecondMode(parts, selected);
    RefineRequest request;
    // The error is typed in user units, while the mesh is measured in internal ones. It serves
    // directly as the longest edge allowed.
    request.maximumEdge = p.geometricalError * StdBase::MInternalUnits::GetUserUnits();
    request.smooth = p.secondTab;
    request.preserveFeatures = p.preserveFeatures;
    request.preprocess = p.preprocessTriangles;
    // The memory check first: a tiny error on a large part would fill the memory.
    for (Part* part : parts)
        if (MStlBase* mesh = part ? part->GetStl() : nullptr;
            mesh && RefineAndSmooth::EstimatePasses(*mesh, request.maximumEdge, RefineAndSmooth::kTriangleBudget) < 0) {
            AfxMessageBox(kTooManyTriangles, MB_OK | MB_ICONWARNING);
            return false;
        }
    MProgress progress(0, double(parts.size()));
    progress.SetText(L"");
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        // Declared before the refinement, so that its scope covers the whole change to this mesh.
        HistoryUtilities::ScopedOperationEvent event(mesh, kHistoryEvent);
        event.SetDescription(p.logText);
        // The abort flag is passed as a callback and is asked before each pass. A cancel returns
        // past the document refresh below.
        if (!RefineAndSmooth::RefineMesh(*mesh, request, [] { return MProgress::GetAbortFlag(); }))
            return false;
        mesh->Update(0x05);
        MarkMeshRevisionChanged(mesh);
        progress.Increment();
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        document->SetModifiedAndRefresh();
        document->UpdateAllViews(nullptr, 0, nullptr);
    }
    RedrawAllViews();
    return true;
}

// ---- the page ----

CDlgRefineAndSmoothPartsTab::CDlgRefineAndSmoothPartsTab(CDlgRefineAndSmoothParts& owner)
    : CGradientTabDialog(kTemplate, nullptr), DialogWithLog(this), m_owner(owner)
{
}

BOOL CDlgRefineAndSmoothPartsTab::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    SetDlgItemText(int(kUnit), MUserUnit::GetInstance().GetAbbreviation());
    UpdateData(FALSE);
    return TRUE;
}

// The error is formatted by hand on the way out to fix its decimals: three as a rule, four in
// inches, five in inches once fineInches is set.
void CDlgRefineAndSmoothPartsTab::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate) {
        DDX_Text(dx, int(kError), error);
    } else {
        const int decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? (fineInches ? 5 : 4) : 3;
        SetDlgItemText(int(kError), hvn::win::FormatW(L"%.*f", decimals, error).c_str());
    }
    // DDX_Check works on int, so the flags go through temporaries in both directions.
    int pre = preprocess ? 1 : 0, keep = preserve ? 1 : 0;
    DDX_Check(dx, int(kPreprocess), pre);
    DDX_Check(dx, int(kPreserve), keep);
    preprocess = pre != 0;
    preserve = keep != 0;
}

// Reading and writing back rounds what is seen: 0.12345 typed in millimetres becomes 0.123, and
// that is what a later Apply reads.
BOOL CDlgRefineAndSmoothPartsTab::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Leaving the edit shows the value as it was read.
    if (HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == kError && UpdateData(TRUE))
        UpdateData(FALSE);
    return CGradientTabDialog::OnCommand(wParam, lParam);
}

// Enter inside the page must not end the page alone, so it is passed on as a click on the window's
// apply button. The notification code in the high word is 0, which equals BN_CLICKED.
void CDlgRefineAndSmoothPartsTab::OnOK()
{
    m_owner.SendMessage(WM_COMMAND, CDlgRefineAndSmoothParts::kApply, 0);
}

// Closing belongs to the owner as well, which saves the settings and destroys both windows.
void CDlgRefineAndSmoothPartsTab::OnCancel()
{
    m_owner.SendMessage(WM_COMMAND, IDCANCEL, 0);
}

void CDlgRefineAndSmoothPartsTab::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, int(kLabel), int(kError));
    log.LogCheckBox(int(kPreprocess));
    log.LogCheckBox(int(kPreserve));
}

// ---- the window ----

BEGIN_MESSAGE_MAP(CDlgRefineAndSmoothParts, CDialogCorvan)
    ON_NOTIFY(TCN_SELCHANGE, CDlgRefineAndSmoothParts::kTabs, OnTabChanged)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgRefineAndSmoothParts::CDlgRefineAndSmoothParts(UINT templateId, CWnd* parent)
    : CDialogCorvan(templateId, parent), DialogWithLog(this), m_page(*this)
{
    g_instance = this;
    // Only fills members, as no native window exists yet; OnInitDialog puts them into the controls
    // later. Called from a constructor, it runs this class's version even for a derived window.
    LoadSettings();
}

CDlgRefineAndSmoothParts::~CDlgRefineAndSmoothParts()
{
    // The test keeps an older window from clearing the pointer of a newer one.
    if (g_instance == this)
        g_instance = nullptr;
}

CDlgRefineAndSmoothParts* CDlgRefineAndSmoothParts::Instance()
{
    return g_instance;
}

// Returns the visible window, shows a hidden one again or creates a new one, and gives null when
// creation fails. The returned window keeps its own lifetime, so callers must not delete it.
CDlgRefineAndSmoothParts* CDlgRefineAndSmoothParts::Open(CWnd* parent)
{
    CDlgRefineAndSmoothParts* dialog = g_instance;
    // Showing a shown window tells it nothing: the edit gets the focus again here.
    if (dialog && dialog->IsWindowVisible()) {
        dialog->FocusError();
        return dialog;
    }
    if (!dialog) {
        if (RefineTool::UsesJewelleryWindow()) {
            auto* jewel = new CDlgRefineAndSmoothJewel(parent);
            dialog = jewel;
            if (!jewel->Create(CDlgRefineAndSmoothJewel::kTemplate, parent))
                dialog = nullptr, delete jewel;
        } else {
            dialog = new CDlgRefineAndSmoothParts(parent);
            if (!dialog->Create(parent))
                delete dialog, dialog = nullptr;
        }
        if (!dialog)
            return nullptr;
    }
    // Showing the window triggers OnShowWindow, which puts the focus on the error edit.
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

void CDlgRefineAndSmoothParts::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (show)
        FocusError();
}

// Selects the whole number so that typing replaces it, and makes the apply button the default one
// for Enter.
void CDlgRefineAndSmoothParts::FocusError()
{
    if (CWnd* edit = m_page.GetDlgItem(int(CDlgRefineAndSmoothPartsTab::kError))) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
    }
    SendMessage(DM_SETDEFID, kApply, 0);
}

// fineInches must be set before UpdateData, which picks the number of decimals from it.
void CDlgRefineAndSmoothParts::BeginMarkingWork()
{
    tab = 1;
    m_page.fineInches = true;
    m_page.UpdateData(FALSE);
    ShowTabPicture();
}

BOOL CDlgRefineAndSmoothParts::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

void CDlgRefineAndSmoothParts::LoadSettings()
{
    tab = ::PreferenceValue<int32_t>(kChapter, L"opened_tab_id", 0);
    // There are just two tabs, so any other stored index falls back to the first.
    if (tab != 0 && tab != 1)
        tab = 0;
    // Both unit counts as whole numbers, so the stored and shown error agree at the defaults.
    const double internal = std::trunc(StdBase::MInternalUnits::Get());
    const double user = std::trunc(StdBase::MInternalUnits::GetUserUnits());
    const float stored = ::PreferenceValue<float>(kChapter, L"geometrical_error", 0.1f);
    // The stored error does not depend on the user unit. With an internal count of 1000 and a user
    // count of 25400, a stored 0.1 becomes 0.1 * 1000 / 25400, about 0.0039.
    m_page.error = user > 0 ? double(stored) * internal / user : double(stored);
    m_page.preprocess = ::PreferenceValue<bool>(kChapter, L"preprocess_triangles", true);
    m_page.preserve = ::PreferenceValue<bool>(kChapter, L"preserve_features", true);
}

// Applies the reverse factor of LoadSettings. Both must change together, or the error would drift
// each time the window is opened and closed.
void CDlgRefineAndSmoothParts::SaveSettings()
{
    ::SetPreferenceValue<int32_t>(kChapter, L"opened_tab_id", tab);
    const double internal = std::trunc(StdBase::MInternalUnits::Get());
    const double user = std::trunc(StdBase::MInternalUnits::GetUserUnits());
    ::SetPreferenceValue<float>(kChapter, L"geometrical_error",
                              float(internal > 0 ? m_page.error * user / internal : m_page.error));
    ::SetPreferenceValue<bool>(kChapter, L"preprocess_triangles", m_page.preprocess);
    ::SetPreferenceValue<bool>(kChapter, L"preserve_features", m_page.preserve);
}

BOOL CDlgRefineAndSmoothParts::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The tab control has to be attached before captions can be inserted, and the page embedded
    // before its controls can be filled.
    m_tabs.SubclassDlgItem(kTabs, this);
    for (int i = 0; i < 2; ++i) {
        CString caption;
        caption.LoadString(kTabCaptions[i]);
        m_tabs.InsertItem(i, caption);
    }
    EmbedTabPage(*this, m_tabs, m_page, CDlgRefineAndSmoothPartsTab::kTemplate);
    m_page.ShowWindow(SW_SHOW);
    m_page.UpdateData(FALSE);
    // SetCurSel sends no TCN_SELCHANGE, so the picture has to be switched by hand afterwards.
    m_tabs.SetCurSel(tab);
    ShowTabPicture();
    return TRUE;
}

void CDlgRefineAndSmoothParts::ShowTabPicture()
{
    // May be called while the page has no window yet; OnInitDialog calls again once it has.
    if (!m_page.m_hWnd)
        return;
    ShowDialogControl(m_page, CDlgRefineAndSmoothPartsTab::kRefinePicture, tab == 0);
    ShowDialogControl(m_page, CDlgRefineAndSmoothPartsTab::kSmoothPicture, tab == 1);
}

void CDlgRefineAndSmoothParts::OnTabChanged(NMHDR*, LRESULT* result)
{
    // A missing selection, reported as -1, counts as the first tab.
    tab = m_tabs.GetCurSel() == 1 ? 1 : 0;
    ShowTabPicture();
    if (result)
        *result = 0;
}

// The apply command arrives here both from the button and from Enter in the page. Help is handed
// on to the main window under the same id.
BOOL CDlgRefineAndSmoothParts::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kApply && HIWORD(wParam) == BN_CLICKED) {
        Apply();
        return TRUE;
    }
    if (LOWORD(wParam) == kHelp && HIWORD(wParam) == BN_CLICKED) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kHelp, 0);
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

// Takes the members as they are, so the caller must have read the page first. The log text needs
// the controls and stays empty without a window.
OperationRefineAndSmoothParameters CDlgRefineAndSmoothParts::BuildParameters()
{
    OperationRefineAndSmoothParameters p;
    p.firstTab = tab == 0;
    p.secondTab = tab == 1;
    p.preprocessTriangles = m_page.preprocess;
    p.preserveFeatures = m_page.preserve;
    p.geometricalError = m_page.error;
    if (m_hWnd) {
        std::wstring log = BuildLogText();
        p.logText = log + m_page.BuildLogText();
    }
    return p;
}

void CDlgRefineAndSmoothParts::WriteLog()
{
    GetLogWriter(-1).LogTabControl(int(kTabs));
}

// Reads and checks the input, saves it, then runs the step; the window stays open for another run.
// False covers rejected input as well as a step that did not succeed.
bool CDlgRefineAndSmoothParts::Apply()
{
    if (m_page.m_hWnd && !m_page.UpdateData(TRUE))
        return false;
    // Negated so that NaN is refused together with zero and negative errors.
    if (!(m_page.error > 0)) {
        if (CWnd* edit = m_page.GetDlgItem(int(CDlgRefineAndSmoothPartsTab::kError))) {
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, -1);
            edit->SendMessage(EM_SCROLLCARET, 0, 0);
        }
        AfxMessageBox(kErrorNotPositive, MB_OK | MB_ICONWARNING);
        return false;
    }
    // Saved before the step runs, so the values are kept even if it is cancelled or refused.
    SaveSettings();
    auto operation = std::make_unique<OperationRefineAndSmooth>();
    operation->GetParameters() = BuildParameters();
    // The selection is taken anew for each run, as it can change while this modeless window is
    // open. If it is empty, _PreOperation gives the message.
    for (Part* part : SelectedParts())
        operation->AddToUndoScope(part);
    std::unique_ptr<IOperation> owned = std::move(operation);
    return ExecuteOperation(owned);
}

// The base class is left out on purpose: its EndDialog is meant for modal dialogs and would only
// hide this window.
void CDlgRefineAndSmoothParts::OnOK()
{
    Apply();
}

// The result of UpdateData is ignored, so an unreadable number cannot keep the window open; the
// last good value is saved instead.
void CDlgRefineAndSmoothParts::OnCancel()
{
    if (m_page.m_hWnd)
        m_page.UpdateData(TRUE);
    SaveSettings();
    DestroyWindow();
}

// There is one handler for all windows. A new one replaces the old, and an empty function removes
// it.
void CDlgRefineAndSmoothParts::SetEndedHandler(std::function<void()> ended)
{
    EndedHandler() = std::move(ended);
}

void CDlgRefineAndSmoothParts::PostNcDestroy()
{
    CDialogCorvan::PostNcDestroy();
    // A copy: whoever is told may set another handler.
    const std::function<void()> ended = EndedHandler();
    // Deleting first clears the global pointer, so the handler finds no window and may open a new
    // one. After this line only the local copy may be used, no member.
    delete this;
    if (ended)
        ended();
}

namespace RefineTool {

namespace {
// Read only when Open creates a window, so a change does not affect one that already exists.
bool g_jewellery = false;
}

void UseJewelleryWindow(bool jewellery)
{
    g_jewellery = jewellery;
}

bool UsesJewelleryWindow()
{
    return g_jewellery;
}

void RegisterRefineAndSmoothCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(kCommand);
    command.run = [] { CDlgRefineAndSmoothParts::Open(AfxGetMainWnd()); };
    // Unlike the sharp-triangle command, this one stays enabled when there is no definite answer.
    command.enabled = [] { return IsDocumentCommandEnabled(kCommand, GatherCommandFacts()).value_or(true); };
}

} // namespace RefineTool
