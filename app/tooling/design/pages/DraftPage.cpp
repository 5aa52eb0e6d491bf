/*
 * Runs the tool page that sets up draft analysis, marks faces and drafts the cavities. The page
 * keeps its own copies of the three edit values; ReadEdits fills them from the controls and the
 * apply methods pass them on to the attached draft, so reading comes before applying. Check boxes
 * work the other way round: a click changes the draft, and Synchronise then sets the controls from
 * it. Refresh at last has the tooling state rebuild its parts from the draft.
 */
#include "tooling/design/pages/DraftPage.h"

#include <cmath>
#include <limits>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/StatusMessages.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "tooling/design/CavityDraft.h"
#include "tooling/design/dialogs/DraftMarkParametersDialog.h"
#include "tooling/model/ToolingGlobal.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/view/CorvanView.h"

namespace ToolingDesign {

namespace {
// Set by the constructor and cleared by the destructor, so it is null while no page exists.
CToolPageMouldDraft* g_draftPage = nullptr;
// The type whose button state was shown last: the buttons are only set when it changes.
int32_t g_shownType = -1;
constexpr int32_t kDraftModule = 2, kDraftStep = 8;

CorvanCore::Part* Side(const MToolingDraft& draft, bool upper)
{
    return upper ? draft.UpperCavity() : draft.LowerCavity();
}
} // namespace

// Choosing the current type again sends nothing and returns false. Otherwise the type goes to
// `send` first and into the draft second; the page's `send` only posts a message, so the view acts
// on it after the draft has changed.
bool DraftPageRules::HandMarkingType(MToolingDraft& draft, int32_t type, const IToolingDraftPage* caller,
                                     const std::function<void(int32_t)>& send)
{
    if (type == draft.draftType)
        return false;
    if (send)
        send(type);
    draft.SetDraftType(type, caller);
    return true;
}

// The smallest int32 stands for "no reference height". It is returned for an unused height and
// also for one that is not finite or does not fit.
int32_t DraftPageRules::ReferenceHeight(bool used, float millimetres)
{
    if (!used)
        return std::numeric_limits<int32_t>::min();
    const float scaled = millimetres * float(StdBase::MInternalUnits::Get());
    // 2147483520 is the largest float below 2 to the power of 31, so what passes this test can be
    // rounded and cast without overflow. At a scale of 1000, for instance, 12.3456 becomes 12346.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483520.f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(std::lround(scaled));
}

bool DraftPageRules::CanAnalyse(const MToolingDraft& draft)
{
    // A side counts only when its cavity exists, has a mesh and is ticked. One such side is
    // enough.
    const auto valid = [&](bool upper) {
        CorvanCore::Part* part = Side(draft, upper);
        return part && part->GetStl() && (upper ? draft.doUpper : draft.doLower);
    };
    return valid(true) || valid(false);
}

// Ranges of a single control are used so that the handler receives the id and can serve several
// buttons. The ranges with two different ends rely on the numeric order of the ids, so renumbering
// the controls can let other ids in or leave some out.
BEGIN_MESSAGE_MAP(CToolPageMouldDraft, CDockToolPage)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_MARK_2, CToolPageMouldDraft::IDC_MARK_3, OnMarkingButton)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_MARK_1, CToolPageMouldDraft::IDC_MARK_1, OnMarkingButton)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_MARK_4, CToolPageMouldDraft::IDC_MARK_4, OnMarkingButton)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_MARK, CToolPageMouldDraft::IDC_MARK, OnCommandButton)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_CLEAR_MARKS, CToolPageMouldDraft::IDC_CLEAR_MARKS, OnCommandButton)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_MARK_PARAMETERS, CToolPageMouldDraft::IDC_MARK_PARAMETERS,
                 OnCommandButton)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_APPLY_ANALYSE, CToolPageMouldDraft::IDC_ANALYSE, OnCommandButton)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_DRAFT_CAVITIES, CToolPageMouldDraft::IDC_DRAFT_CAVITIES,
                 OnCommandButton)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_UPPER, CToolPageMouldDraft::IDC_LOWER, OnSideCheck)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_SIDE_SET, CToolPageMouldDraft::IDC_SIDE_CLEAR, OnSideCheck)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_DISPLAY_1, CToolPageMouldDraft::IDC_DISPLAY_1, OnDisplayCheck)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_DISPLAY_2, CToolPageMouldDraft::IDC_DISPLAY_2, OnDisplayCheck)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_DISPLAY_3, CToolPageMouldDraft::IDC_DISPLAY_3, OnDisplayCheck)
ON_CONTROL_RANGE(BN_CLICKED, CToolPageMouldDraft::IDC_DISPLAY_4, CToolPageMouldDraft::IDC_DISPLAY_4, OnDisplayCheck)
ON_BN_CLICKED(CToolPageMouldDraft::IDC_USE_REFERENCE, OnUseReference)
ON_CONTROL_RANGE(EN_CHANGE, CToolPageMouldDraft::IDC_VERTICAL_ANGLE, CToolPageMouldDraft::IDC_REFERENCE_HEIGHT,
                 OnEditChanged)
ON_CONTROL_RANGE(EN_KILLFOCUS, CToolPageMouldDraft::IDC_VERTICAL_ANGLE, CToolPageMouldDraft::IDC_REFERENCE_HEIGHT,
                 OnEditLeft)
END_MESSAGE_MAP()

CToolPageMouldDraft::CToolPageMouldDraft() : CDockToolPage(L"Tooling.View.Toolsheets.Draft", IDD)
{
    m_height = 440;
    g_draftPage = this;
    // No draft type is -1, so the next Synchronise sets the four marking buttons in any case.
    g_shownType = -1;
    for (MEdit& edit : m_edits)
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
}

CToolPageMouldDraft::~CToolPageMouldDraft()
{
    // Both pointers are cleared only if they still name this page; a newer page that has taken its
    // place stays registered.
    if (m_draft && m_draft->page == this)
        m_draft->page = nullptr;
    if (g_draftPage == this)
        g_draftPage = nullptr;
}

CToolPageMouldDraft* CToolPageMouldDraft::Instance() { return g_draftPage; }

BOOL CToolPageMouldDraft::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    // This order fixes the meaning of the index in m_edits: 0 is the reference height, 1 the
    // vertical angle and 2 the draft angle. ShowEdits and ReadEdits depend on it.
    const int ids[3] = {IDC_REFERENCE_HEIGHT, IDC_VERTICAL_ANGLE, IDC_DRAFT_ANGLE};
    for (int i = 0; i < 3; ++i)
        m_edits[i].SubclassDlgItem(ids[i], this);
    if (CWnd* edit = GetDlgItem(IDC_REFERENCE_HEIGHT))
        edit->EnableWindow(useReferenceHeight != 0);
    // The controls are new and show nothing yet, so the remembered type must not let Synchronise
    // skip the buttons.
    g_shownType = -1;
    ShowEdits();
    Synchronise();
    return TRUE;
}

bool CToolPageMouldDraft::IsToolpageOffered() const
{
    const CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application && application->GetActiveModule() == kDraftModule;
}

bool CToolPageMouldDraft::IsToolpageAvailable() const
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    return IsToolpageOffered() && tooling && tooling->GetMode() == kDraftStep;
}

bool CToolPageMouldDraft::AttachDraft(MToolingDraft* draft)
{
    // A null draft is refused and the one attached before stays.
    if (!draft)
        return false;
    m_draft = draft;
    // The page's copies are taken before ShowEdits writes them into the controls. Before the
    // window exists both calls below return at once, and OnInitDialog fills the controls later.
    draftAngle = draft->draftAngle;
    verticalAngle = draft->markRange;
    g_shownType = -1;
    Synchronise();
    ShowEdits();
    return true;
}

// The argument is not used: Synchronise reads the type from the draft, which must hold the new one
// by the time this is called.
void CToolPageMouldDraft::DraftTypeChanged(int32_t) { Synchronise(); }

void CToolPageMouldDraft::Synchronise()
{
    if (!m_hWnd || !m_draft)
        return;
    if (m_draft->draftType != g_shownType) {
        g_shownType = m_draft->draftType;
        // Type 1 belongs to the first button and type 4 to the last, so type 3 checks index 2
        // alone and type 0 clears all four.
        for (int i = 0; i < 4; ++i)
            CheckDlgButton(int(kMarkingButtons[i]), g_shownType == i + 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    CheckDlgButton(IDC_LOWER, m_draft->doLower ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_UPPER, m_draft->doUpper ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SIDE_SET, m_draft->reverseFlag ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SIDE_CLEAR, m_draft->reverseFlag ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_DISPLAY_1, m_draft->flagA ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DISPLAY_2, m_draft->flagB ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DISPLAY_3, m_draft->flagC ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DISPLAY_4, m_draft->showDrafted ? BST_CHECKED : BST_UNCHECKED);
    // The second display option can be used only while the first is on.
    if (CWnd* second = GetDlgItem(IDC_DISPLAY_2))
        second->EnableWindow(m_draft->flagA != 0);
}

void CToolPageMouldDraft::ShowEdits()
{
    if (!m_hWnd)
        return;
    // Setting an edit's text raises EN_CHANGE during the call. The flag makes OnEditChanged ignore
    // it, or values shown by the program would count as typed by the user.
    m_showing = true;
    const bool inch = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    m_edits[0].SetValue(referenceHeight, inch ? 5 : 3);
    m_edits[1].SetValue(verticalAngle, 2);
    m_edits[2].SetValue(draftAngle, 2);
    CheckDlgButton(IDC_USE_REFERENCE, useReferenceHeight ? BST_CHECKED : BST_UNCHECKED);
    m_showing = false;
}

bool CToolPageMouldDraft::ReadEdits()
{
    // Starting from the present fields keeps the value of an edit that has no window. All three
    // are checked before any is stored, so one bad entry leaves every field as it was.
    float values[3] = {referenceHeight, verticalAngle, draftAngle};
    for (int i = 0; i < 3; ++i)
        if (m_edits[i].m_hWnd && (!m_edits[i].GetValue(values[i]) || !std::isfinite(values[i]))) {
            AfxMessageBox(455, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    referenceHeight = values[0];
    verticalAngle = values[1];
    draftAngle = values[2];
    useReferenceHeight = IsDlgButtonChecked(IDC_USE_REFERENCE) == BST_CHECKED ? 1 : 0;
    return true;
}

void CToolPageMouldDraft::Refresh(bool fit)
{
    if (m_draft && m_draft->toolingState)
        m_draft->toolingState->RefreshToolingParts(fit);
}

void CToolPageMouldDraft::SendMarking(int32_t type)
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CView* view = frame ? frame->GetActiveView() : nullptr;
    // Posting returns at once; the view handles the type from its queue.
    if (view && view->m_hWnd)
        view->PostMessage(WM_VIEW_DRAFT_MARKING, WPARAM(type), 0);
}

void CToolPageMouldDraft::OnMarkingButton(UINT id)
{
    if (!m_draft)
        return;
    int32_t number = 0;
    for (int i = 0; i < 4; ++i)
        if (kMarkingButtons[i] == id)
            number = i + 1;
    // The button's state after the click decides: checked hands on its number, unchecked hands on
    // 0, which ends the marking. Clicking the second button on gives 2, clicking it off gives 0.
    const int32_t type = IsDlgButtonChecked(int(id)) == BST_CHECKED ? number : 0;
    DraftPageRules::HandMarkingType(*m_draft, type, this, [this](int32_t t) { SendMarking(t); });
    // The click itself altered a button, so the shown state can no longer be relied on and all
    // four are set again.
    g_shownType = -1;
    Synchronise();
}

void CToolPageMouldDraft::ApplyReferenceHeight()
{
    // The typed height goes from the user's unit to millimetres and then to internal units. It
    // comes from the page's fields, so ReadEdits must have run.
    if (m_draft)
        m_draft->draftDistance = DraftPageRules::ReferenceHeight(
            useReferenceHeight != 0, float(MUserUnit::GetInstance().ConvertFromUIToMm(referenceHeight)));
}

void CToolPageMouldDraft::ApplyVerticalAngle()
{
    if (!m_draft)
        return;
    // The marker takes the range, and the views show it.
    m_draft->SetMarkRange(verticalAngle);
}

void CToolPageMouldDraft::ApplyAndAnalyse()
{
    if (!m_draft || !ReadEdits())
        return;
    // Angle and height reach the draft even if no side can be analysed; only the refresh is left
    // out then.
    m_draft->draftAngle = draftAngle;
    ApplyReferenceHeight();
    if (!DraftPageRules::CanAnalyse(*m_draft)) {
        SetStatusMessage(kNoSide);
        return;
    }
    // Both objects last to the end of the function, so the wait cursor and the message cover the
    // whole refresh.
    CWaitCursorScope wait(*this);
    DocumentHooks::ScopedStatusMessage status(kAnalysing);
    Refresh(false);
}

void CToolPageMouldDraft::DraftCavities()
{
    if (!m_draft || !ReadEdits())
        return;
    m_draft->draftAngle = draftAngle;
    ApplyReferenceHeight();
    // A zero angle leaves nothing to tilt, so it ends here without a message, after the values
    // have been stored.
    if (draftAngle == 0 || !m_draft->toolingState)
        return;
    ToolingDesign::CavityDraftRequest request;
    request.angle = draftAngle;
    // Already in internal units, or the smallest int32 when no reference height is used.
    request.referenceHeight = m_draft->draftDistance;
    request.outside = m_draft->reverseFlag != 0;
    request.lower = m_draft->doLower != 0;
    request.upper = m_draft->doUpper != 0;
    CavityDraftResult result;
    {
        // The inner block ends this message before the switch below sets one of its own.
        DocumentHooks::ScopedStatusMessage status(kDrafting);
        result = DraftCavityResults(*m_draft->toolingState, request);
    }
    switch (result) {
    // Only this result calls for a refresh; the others leave the shown parts alone, and a cancel
    // passes without a message.
    case CavityDraftResult::Drafted:
        Refresh(false);
        break;
    case CavityDraftResult::NoCavity:
        SetStatusMessage(kNoSide);
        break;
    case CavityDraftResult::NoWalls:
        SetStatusMessage(kNoWalls);
        break;
    case CavityDraftResult::WallsWouldCross:
        AfxMessageBox(kWallsWouldCross, MB_OK | MB_ICONEXCLAMATION);
        break;
    case CavityDraftResult::Cancelled:
        break;
    }
}

void CToolPageMouldDraft::OnCommandButton(UINT id)
{
    if (!m_draft)
        return;
    switch (id) {
    case IDC_APPLY_ANALYSE:
        ApplyAndAnalyse();
        break;
    // Unlike the button above, this one does not read the edits: it analyses with the values
    // applied last.
    case IDC_ANALYSE: {
        DocumentHooks::ScopedStatusMessage status(kAnalysing);
        Refresh(false);
        break;
    }
    case IDC_DRAFT_CAVITIES:
        DraftCavities();
        break;
    case IDC_CHECK_FIT:
        Refresh(true);
        break;
    case IDC_MARK:
    case IDC_CLEAR_MARKS:
        if (id == IDC_MARK)
            m_draft->MarkAllOfKind();
        else
            m_draft->UnmarkCavities();
        // Marking and clearing share this tail, so the count is reported after the change and
        // before the refresh.
        m_draft->ReportMarkedCount();
        Refresh(false);
        break;
    case IDC_MARK_PARAMETERS: {
        CDlgMouldDraftMarkParameters dialog(m_draft, this);
        if (dialog.DoModal() == IDOK) {
            // The dialog may have changed the draft's range. Without this copy the page would show
            // the old angle and write it back at the next apply.
            verticalAngle = m_draft->markRange;
            ShowEdits();
        }
        break;
    }
    default:
        break;
    }
}

void CToolPageMouldDraft::OnSideCheck(UINT id)
{
    if (!m_draft || !ReadEdits())
        return;
    // These two buttons set one flag between them, and Synchronise shows them as opposites.
    // Nothing is refreshed for this choice.
    if (id == IDC_SIDE_SET || id == IDC_SIDE_CLEAR) {
        m_draft->reverseFlag = id == IDC_SIDE_SET ? 1 : 0;
        Synchronise();
        return;
    }
    uint8_t& flag = id == IDC_LOWER ? m_draft->doLower : m_draft->doUpper;
    // Remembered before the flag flips, as the steps below depend on whether the side was just
    // switched off.
    const bool removed = flag != 0;
    flag = flag ? 0 : 1;
    m_draft->NoteChanged();
    // A side that is switched off loses its marks, so none stay behind on a cavity that no longer
    // takes part.
    if (removed)
        if (CorvanCore::Part* part = Side(*m_draft, id == IDC_UPPER))
            if (CorvanCore::StlMarking* marking = part->GetMarking())
                marking->UnmarkAll();
    // Switching a side on while flagC is off therefore causes no refresh.
    if (m_draft->flagC || removed)
        Refresh(false);
    Synchronise();
}

void CToolPageMouldDraft::OnDisplayCheck(UINT id)
{
    if (!m_draft)
        return;
    // The reference picks the flag to flip; an id other than the first three falls to showDrafted,
    // and the message map sends only the fourth besides them.
    uint8_t& flag = id == IDC_DISPLAY_1   ? m_draft->flagA
                    : id == IDC_DISPLAY_2 ? m_draft->flagB
                    : id == IDC_DISPLAY_3 ? m_draft->flagC
                                          : m_draft->showDrafted;
    flag = flag ? 0 : 1;
    m_draft->NoteChanged();
    Synchronise();
    Refresh(false);
}

void CToolPageMouldDraft::OnUseReference()
{
    // The draft is not touched here; the choice reaches it with the next ApplyReferenceHeight.
    useReferenceHeight = IsDlgButtonChecked(IDC_USE_REFERENCE) == BST_CHECKED ? 1 : 0;
    if (CWnd* edit = GetDlgItem(IDC_REFERENCE_HEIGHT))
        edit->EnableWindow(useReferenceHeight != 0);
}

void CToolPageMouldDraft::OnEditChanged(UINT id)
{
    if (m_showing)
        return;
    // The draft angle needs no flag, because it is read when the user analyses or drafts.
    if (id == IDC_VERTICAL_ANGLE)
        m_verticalChanged = true;
    else if (id == IDC_REFERENCE_HEIGHT)
        m_referenceChanged = true;
}

void CToolPageMouldDraft::OnEditLeft(UINT id)
{
    if (id == IDC_VERTICAL_ANGLE && m_verticalChanged) {
        // Cleared before reading, since ReadEdits may open a message box: the focus moves then,
        // and a flag still set could start the same apply again.
        m_verticalChanged = false;
        if (ReadEdits())
            ApplyVerticalAngle();
    } else if (id == IDC_REFERENCE_HEIGHT && m_referenceChanged) {
        m_referenceChanged = false;
        if (ReadEdits())
            ApplyReferenceHeight();
    }
}

// Enter: a changed vertical angle or reference height is applied; otherwise Enter in the
// draft angle applies it and analyses.
void CToolPageMouldDraft::OnOK()
{
    // The base class is not called, as the standard dialog's OnOK would close the page. The flag
    // goes down first for the same reason as in OnEditLeft.
    if (m_verticalChanged) {
        m_verticalChanged = false;
        if (ReadEdits())
            ApplyVerticalAngle();
    }
    if (m_referenceChanged) {
        m_referenceChanged = false;
        if (ReadEdits())
            ApplyReferenceHeight();
        // A changed height ends the handling here, so this Enter starts no analysis; a changed
        // vertical angle alone goes on to the focus test.
        return;
    }
    CWnd* focus = GetFocus();
    if (focus && focus->GetDlgCtrlID() == IDC_DRAFT_ANGLE)
        ApplyAndAnalyse();
}

BOOL CToolPageMouldDraft::PreTranslateMessage(MSG* message)
{
    // Enter is taken before the normal dialog handling sees it, and only when the key went to a
    // control inside this page. TRUE says the message is done with, so the edit does not get it as
    // well.
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && m_hWnd &&
        ::IsChild(m_hWnd, message->hwnd)) {
        OnOK();
        return TRUE;
    }
    return CDockToolPage::PreTranslateMessage(message);
}

} // namespace ToolingDesign
