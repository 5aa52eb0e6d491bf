/*
 * Splits the marked triangles of a part into a new part and then closes that part as an inverted
 * solid. MRemoveVolumeWizard does the model work and the dialog drives it. The page number ties
 * them together: 0 before the split, 1 after it, 2 once the new part is closed. The buttons and
 * the Enter key all lead to OnNext, which picks the step from the page, and ShowPage sets the
 * controls from the same number. The dialog asks the frame for the hole filling, the undo and its
 * own end by command messages.
 */
#include "machines/buildprep/preparation/VolumeRemovalWizard.h"

#include "common/strings/LoadResourceText.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/AutomaticFix.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartPropertySnapshot.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "ui/mainframe/MainFrame.h"

namespace {

using CorvanCore::Part;
using LogScope = CorvanCore::LogUtilities::ScopedLogOperation;

// The undo kinds of the two steps.
constexpr int32_t kMoveKind = 91;
constexpr int32_t kCloseKind = 88;
constexpr UINT kNewNameText = 45366;
constexpr int32_t kCreatedNotification = 14;
constexpr int32_t kChangedNotification = 17;

CorvanCore::Database* Db()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

Part* FirstSelectedPart()
{
    CorvanCore::Database* db = Db();
    CorvanCore::DataSet* set = db ? db->GetActiveDataSet() : nullptr;
    if (!set)
        return nullptr;
    for (Part* part : CorvanCore::DataSetQuery<Part>(set))
        if (part->IsSelected())
            return part;
    return nullptr;
}

// A missing part or a part without marking counts as nothing marked.
uint32_t MarkedCount(const Part* part)
{
    return part && part->GetMarking() ? part->GetMarking()->CountMarkedTriangles() : 0;
}

} // namespace

// The source is fixed here, so a later change of selection does not alter which part is worked on.
// The profile is kept as a plain pointer and must outlive the wizard; Repair reads it at each
// call.
MRemoveVolumeWizard::MRemoveVolumeWizard(MStlBaseOperatorFixerProfile* fixProfile)
    : m_source(FirstSelectedPart()), m_fixProfile(fixProfile)
{
}

// Both refusals come before the undo scope opens and before anything changes, so the page stays 0
// and the user can mark triangles and try again.
MRemoveVolumeWizard::Step MRemoveVolumeWizard::MoveMarkedTriangles(bool copy)
{
    CorvanCore::Database* db = Db();
    MStlBase* mesh = m_source ? m_source->GetStl() : nullptr;
    if (!db || !mesh)
        return Step::NoPart;
    if (MarkedCount(m_source) == 0)
        return Step::NothingMarked;
    m_copy = copy;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(kMoveKind, scope);

    std::wstring name = hvn::win::FormatW(LoadResourceText(kNewNameText).c_str(), m_source->GetName().c_str());
    // The name is adjusted in place, so the log entry below and the new part carry the same final
    // name.
    CorvanCore::MakePartNameUniqueInDatabase(name, db);
    CorvanCore::LogUtilities::LogParameters(hvn::win::FormatW(L"Marked triangles of the \"%s\" part moved to the \"%s\" part.",
                                                             m_source->GetName().c_str(), name.c_str()));

    // The count above came from the part's marking, but the extraction works on the mesh, so the
    // marking has to be brought over first.
    Part::SyncMarkingToMesh(m_source);
    std::unique_ptr<MStlBase> extracted(mesh->ExtractMarked(!copy));
    // Triangles that left the mesh can leave points behind that no other triangle uses; a copy
    // takes nothing out, so it skips this.
    if (!copy)
        mesh->RemoveUnusedPointsAndUpdate(false);
    Part* made = m_source->CreateVirtualCopy();
    made->DetachToEmptyMesh();
    // The new part starts as a copy of the source and is detached before it gets the extracted
    // mesh. The release ends the local ownership, so the mesh is not deleted at the end of this
    // method.
    made->ReplaceMesh(extracted.release());
    if (!copy) {
        Repair(m_source, false);
        CorvanCore::PostDocumentNotification(kChangedNotification, m_source);
    }
    // The new part takes over the source's status before the source's own is changed below. In the
    // other order it would receive the derived status instead.
    CorvanCore::SetZCompensationStatusFrom(made, m_source);
    if (CorvanCore::HasZCompensationStatus(m_source))
        CorvanCore::SetZCompensationStatus(m_source, ZCompensation::DerivedFromCompensated);
    made->SetName(name);
    made->SetSelected(false);
    db->MoveItemToDataSet(m_source->GetDataSet(), made, true);
    if (CorvanCore::StlMarking* marking = m_source->GetMarking())
        marking->UnmarkAll();
    // The marks are cleared on the part and on the mesh, since both hold them after the
    // synchronisation above.
    mesh->UnmarkAllTriangles();
    CorvanCore::PostDocumentNotification(kCreatedNotification, made);
    m_new = made;
    m_page = 1;
    scope.End(true);
    return Step::Done;
}

// Does nothing without a mesh or a profile. The normals switch is changed on the target's profile,
// so the repair of one part does not affect the settings for the other.
void MRemoveVolumeWizard::Repair(Part* part, bool keepOrientation)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || !m_fixProfile)
        return;
    AutomaticFixTarget target;
    target.mesh = mesh;
    target.ownProfile = *m_fixProfile;
    // The new part is turned inside out on purpose: the normals step would turn it back.
    if (keepOrientation)
        target.ownProfile.automatic.normals = false;
    RunAutomaticFix(target);
    mesh->UpdateAll(true);
}

// Runs only on page 1 and ends on page 2, so a second call cannot invert the new part again. The
// source is repaired here only if the triangles were taken out of it; after a copy its mesh stays
// as it was.
void MRemoveVolumeWizard::CloseNewPart()
{
    MStlBase* mesh = m_new ? m_new->GetStl() : nullptr;
    if (!mesh || m_page != 1)
        return;
    LogScope scope(LogScope::Execution);
    CorvanCore::RegisterUndoableAction(kCloseKind, scope);
    if (!m_copy)
        Repair(m_source, false);
    mesh->InvertNormals();
    Repair(m_new, true);
    CorvanCore::PostDocumentNotification(kChangedNotification, m_source);
    CorvanCore::PostDocumentNotification(kChangedNotification, m_new);
    m_page = 2;
    scope.End(true);
}

// Next and Finish share one handler because the wizard's page, not the button, decides which step
// runs.
BEGIN_MESSAGE_MAP(CDlgDivazozOdireRemoveVolumeWizard, CDialogCorvan)
    ON_BN_CLICKED(CDlgDivazozOdireRemoveVolumeWizard::IDC_NEXT, OnNext)
    ON_BN_CLICKED(CDlgDivazozOdireRemoveVolumeWizard::IDC_FINISH, OnNext)
    ON_BN_CLICKED(CDlgDivazozOdireRemoveVolumeWizard::IDC_HELP_TEXT, OnHelpText)
END_MESSAGE_MAP()

CDlgDivazozOdireRemoveVolumeWizard::CDlgDivazozOdireRemoveVolumeWizard(CWnd* parent) : CDialogCorvan(IDD, parent) {}

CDlgDivazozOdireRemoveVolumeWizard::~CDlgDivazozOdireRemoveVolumeWizard() = default;

BOOL CDlgDivazozOdireRemoveVolumeWizard::Create(CWnd* parent)
{
    // The wizard is made before the window, because initialising the dialog calls ShowPage, which
    // reads its page. This is also the moment at which the source part is chosen.
    m_wizard = std::make_unique<MRemoveVolumeWizard>(GetCurrentFixProfile());
    return CDialogCorvan::Create(IDD, parent);
}

BOOL CDlgDivazozOdireRemoveVolumeWizard::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The choice is an offset from the first radio button: 1 gives 1002, the remove button.
    CheckRadioButton(int(IDC_COPY), int(IDC_REMOVE), int(IDC_COPY) + m_choice);
    ShowPage();
    return TRUE;
}

void CDlgDivazozOdireRemoveVolumeWizard::ShowPage()
{
    // Without a wizard the first page is shown; pages 1 and 2 look the same.
    const bool first = !m_wizard || m_wizard->GetPage() == 0;
    for (UINT id : {IDC_COPY, IDC_REMOVE, IDC_FIRST_TEXT})
        if (CWnd* control = GetDlgItem(int(id))) {
            control->ShowWindow(first ? SW_SHOW : SW_HIDE);
            control->EnableWindow(first);
        }
    if (CWnd* second = GetDlgItem(int(IDC_SECOND_TEXT)))
        second->ShowWindow(first ? SW_HIDE : SW_SHOW);
    if (CWnd* next = GetDlgItem(int(IDC_NEXT)))
        next->ShowWindow(first ? SW_SHOW : SW_HIDE);
    if (CWnd* finish = GetDlgItem(int(IDC_FINISH)))
        finish->ShowWindow(first ? SW_HIDE : SW_SHOW);
}

// A sent command has been handled by the time this returns, while a posted one waits in the
// message queue. Without a frame window the command is dropped.
void CDlgDivazozOdireRemoveVolumeWizard::SendToFrame(UINT command, bool post)
{
    CWnd* frame = AfxGetMainWnd();
    if (!frame || !frame->m_hWnd)
        return;
    // The end takes this window down: it must come after the handler that asks for it.
    if (post)
        frame->PostMessage(WM_COMMAND, command, 0);
    else
        frame->SendMessage(WM_COMMAND, command, 0);
}

void CDlgDivazozOdireRemoveVolumeWizard::OnNext()
{
    if (!m_wizard)
        return;
    if (m_wizard->GetPage() == 0) {
        m_choice = IsDlgButtonChecked(int(IDC_COPY)) == BST_CHECKED ? 0 : 1;
        const MRemoveVolumeWizard::Step step = m_wizard->MoveMarkedTriangles(m_choice == 0);
        // A refused step leaves the dialog on its first page after the message, with no command
        // sent and no redraw.
        if (step != MRemoveVolumeWizard::Step::Done) {
            const UINT text = step == MRemoveVolumeWizard::Step::NoPart ? kNoPartText : kNothingMarkedText;
            AfxMessageBox(LoadResourceText(text).c_str(), MB_OK | MB_ICONERROR);
            return;
        }
        SendToFrame(kFillHoleCommand, false);
        ShowPage();
    } else if (m_wizard->GetPage() == 1) {
        m_wizard->CloseNewPart();
        // The window still exists until the posted command is handled. The page is 2 by then, so
        // another click only redraws the views.
        SendToFrame(kEndWizardCommand, true);
    }
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

// Enter acts like the button of the current page; the base handler is not called.
void CDlgDivazozOdireRemoveVolumeWizard::OnOK() { OnNext(); }

void CDlgDivazozOdireRemoveVolumeWizard::OnCancel()
{
    // The first step is one undo step: taking it back leaves the parts as they were.
    if (m_wizard && m_wizard->GetPage() == 1)
        SendToFrame(ID_EDIT_UNDO, false);
    // The undo above was sent, not posted, so it has finished before the wizard and its part
    // pointers go. With the wizard gone, OnNext returns at once while the end command is still
    // waiting. After page 2 nothing is undone.
    m_wizard.reset();
    SendToFrame(kEndWizardCommand, true);
}

void CDlgDivazozOdireRemoveVolumeWizard::OnHelpText()
{
    AfxMessageBox(LoadResourceText(kHelpText).c_str(), MB_OK | MB_ICONINFORMATION);
}

namespace buildprep {

// The factory builds a new dialog each time it runs, so the source part is taken from the
// selection at that moment. Ownership of the window passes to the caller of the factory.
// Uninstalling registers an empty factory in the same slot.
void InstallVolumeRemovalWizard(bool install)
{
    CMainFrame::RegisterToolWindowFactory(
        FrameToolWindow::VolumeRemovalWizard,
        install ? CMainFrame::ToolWindowFactory([](CMainFrame& frame) {
            auto wizard = std::make_unique<CDlgDivazozOdireRemoveVolumeWizard>(&frame);
            wizard->Create(&frame);
            return std::unique_ptr<CWnd>(std::move(wizard));
        })
                : nullptr);
}

} // namespace buildprep
