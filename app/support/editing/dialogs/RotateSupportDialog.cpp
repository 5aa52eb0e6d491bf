/*
 * Runs the dialog that turns the current support structure by three angles about a centre, either
 * the middle of its box or a typed point. MeasureAndCentre refreshes the box and its centre, and
 * the settings, the range check and the rotation all build on that, so it has to run first. Angles
 * and centre pass between edits and members in DoDataExchange, and Apply turns the structure from
 * the members alone. m_notApplied records whether OK still has to do the rotation.
 */
#include "support/editing/dialogs/RotateSupportDialog.h"

#include <cmath>

#include "common/MUserUnit.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "platform/mfc/CWinApp.h"
#include "ui/toolpages/view/ToolPageView.h"
#include "support/SupportStlSet.h"

namespace {

// Millimetres per user unit: the centre is typed in the user unit.
double MillimetresPerUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgRotateSupport, CDialogCorvan)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(CDlgRotateSupport::kApply, OnApplyButton)
ON_BN_CLICKED(CDlgRotateSupport::kUseCentre, OnUseCentre)
ON_BN_CLICKED(CDlgRotateSupport::kReset, OnReset)
END_MESSAGE_MAP()

CDlgRotateSupport::CDlgRotateSupport()
    : ModelessDialogSingleton(kTemplate, nullptr), DialogWithLog(this),
      m_angleEdits{MEdit(MEdit::eDecimal | MEdit::eSigned), MEdit(MEdit::eDecimal | MEdit::eSigned),
                   MEdit(MEdit::eDecimal | MEdit::eSigned)},
      m_centreEdits{{true, true}, {true, true}, {true, true}},
      m_unitNames{MStaticUnit(CString(L"{unit}")), MStaticUnit(CString(L"{unit}")), MStaticUnit(CString(L"{unit}"))}
{
}

CDlgRotateSupport::~CDlgRotateSupport()
{
    // Works from the members alone, since the edits may have no windows any more by now.
    SaveSettings();
}

CDlgRotateSupport* CDlgRotateSupport::Open()
{
    CDlgRotateSupport* dialog = GetOrCreate(kTemplate);
    if (dialog && dialog->m_hWnd)
        dialog->ShowDialog(SW_SHOWNORMAL);
    return dialog;
}

// Angles start at 0 each time and are not stored. Call it after MeasureAndCentre: with the box
// centre in use, the stored centre is replaced by m_boxCentre, which must be up to date.
void CDlgRotateSupport::LoadSettings()
{
    m_angles = {0, 0, 0};
    m_useCentre = CorvanCore::GetPreference<bool>(kChapter, L"use_center_part", true) ? 1 : 0;
    m_keepZ = CorvanCore::GetPreference<bool>(kChapter, L"keep_original_z", true) ? 1 : 0;
    static const wchar_t* const keys[3] = {L"center_x", L"center_y", L"center_z"};
    for (size_t i = 0; i < 3; ++i)
        m_centre[i] = CorvanCore::GetPreference<float>(kChapter, keys[i], 0.0f);
    if (m_useCentre)
        m_centre = m_boxCentre;
}

void CDlgRotateSupport::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"use_center_part", m_useCentre != 0);
    preferences->SetValue(kChapter, L"keep_original_z", m_keepZ != 0);
    static const wchar_t* const keys[3] = {L"center_x", L"center_y", L"center_z"};
    for (size_t i = 0; i < 3; ++i)
        preferences->SetValue(kChapter, keys[i], m_centre[i]);
}

void CDlgRotateSupport::MeasureAndCentre()
{
    SupportStlItem* structure = SupportGeneration::CurrentStructure();
    // Without a structure, or when measuring fails, a default box takes the place of the old one,
    // so no stale size is used.
    if (!structure || !SupportGeneration::MeasureStructure(*structure, m_box))
        m_box = SupportGeneration::StructureBox{};
    // Internal units per user unit. With inches that is 25.4 times kUnitsPerMillimetre, so a box
    // centre at 50.8 mm is shown as 2.
    const double perUnit = double(SupportGeneration::kUnitsPerMillimetre) * MillimetresPerUnit();
    for (size_t a = 0; a < 3; ++a)
        m_boxCentre[a] = float((double(m_box.max[a]) + m_box.min[a]) * 0.5 / perUnit);
    if (m_useCentre)
        m_centre = m_boxCentre;
}

BOOL CDlgRotateSupport::OnInitDialog()
{
    // Comes before the base call because an exchange may already run there, and DoDataExchange
    // takes the centre's limits from m_box.
    MeasureAndCentre();
    CDialogCorvan::OnInitDialog();
    LoadSettings();
    UpdateData(FALSE);
    // Reads the check box, so it has to follow UpdateData(FALSE), which sets it from the loaded
    // settings.
    OnUseCentre();
    return TRUE;
}

void CDlgRotateSupport::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    for (size_t i = 0; i < 3; ++i) {
        DDX_Control(dx, int(kAngleEdits[i]), m_angleEdits[i]);
        DDX_Control(dx, int(kCentreEdits[i]), m_centreEdits[i]);
        DDX_Control(dx, int(kUnitNames[i]), m_unitNames[i]);
    }
    DDX_Check(dx, int(kUseCentre), m_useCentre);
    DDX_Check(dx, int(kKeepZ), m_keepZ);
    // An angle that is no number keeps its value rather than stopping the exchange.
    for (size_t i = 0; i < 3; ++i) {
        if (!dx->m_bSaveAndValidate)
            m_angleEdits[i].SetValue(m_angles[i], 4);
        else if (float typed = 0; m_angleEdits[i].GetValue(typed))
            m_angles[i] = typed;
    }
    // The centre must keep the turned box inside the integer range.
    const SupportGeneration::CentreBounds bounds = SupportGeneration::RotationCentreBounds(m_box);
    // Brings the limits into the unit the user types in: with inches, a limit of 254 becomes 10.
    const double perUnit = MillimetresPerUnit();
    for (size_t i = 0; i < 3; ++i) {
        DDX(dx, int(kCentreEdits[i]), m_centre[i], 4);
        // MFC expects the check right after the exchange of the same control, so that a failure
        // puts the focus on that edit. A failed check makes UpdateData return FALSE, and
        // OnApplyButton and OnOK then stop.
        if (dx->m_bSaveAndValidate)
            DDV_MinMaxDouble(dx, double(m_centre[i]), bounds.lower[i] / perUnit, bounds.upper[i] / perUnit);
    }
}

void CDlgRotateSupport::SetCancelText(UINT id)
{
    CString text;
    text.LoadString(id);
    SetDlgItemText(IDCANCEL, text);
}

void CDlgRotateSupport::ShowDialog(int command)
{
    if (!m_hWnd)
        return;
    // Each showing starts afresh: the box is measured, the settings are read again and the angles
    // return to 0. Hiding skips all of this and leaves the members alone.
    if (command != SW_HIDE) {
        MeasureAndCentre();
        LoadSettings();
        UpdateData(FALSE);
        OnUseCentre();
        m_notApplied = true;
        SetCancelText(kCancelText);
    }
    ShowWindow(command);
}

void CDlgRotateSupport::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (!show)
        return;
    if (CWnd* edit = GetDlgItem(int(kAngleEdits[0]))) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(EM_SCROLLCARET, 0, 0);
    }
}

void CDlgRotateSupport::OnUseCentre()
{
    // Asks the check box directly instead of calling UpdateData(TRUE), so a half-typed centre does
    // not bring up a message just because the box was clicked.
    if (CWnd* box = GetDlgItem(int(kUseCentre)))
        m_useCentre = box->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    if (m_useCentre) {
        m_centre = m_boxCentre;
        for (size_t i = 0; i < 3; ++i)
            if (m_centreEdits[i].m_hWnd)
                m_centreEdits[i].SetValue(m_centre[i], 4);
    }
    // The edits are locked while the box centre is in use. Once they open again they still show
    // the last centre, as a starting point for typing.
    for (UINT id : kCentreEdits)
        if (CWnd* edit = GetDlgItem(int(id)))
            edit->EnableWindow(m_useCentre ? FALSE : TRUE);
}

// Changes only the numbers in the dialog; the structure does not move until the angles are
// applied.
void CDlgRotateSupport::OnReset()
{
    m_angles = m_resetAngles;
    for (size_t i = 0; i < 3; ++i)
        if (m_angleEdits[i].m_hWnd)
            m_angleEdits[i].SetValue(m_angles[i], 4);
}

// Turns the structure by the members, so the caller must have run UpdateData(TRUE). It measures
// again first, as the structure may have changed since the dialog was shown, and a centre taken
// from the box follows it.
bool CDlgRotateSupport::Apply()
{
    MeasureAndCentre();
    if (!SupportGeneration::CurrentStructure())
        return false;
    const double perUnit = double(SupportGeneration::kUnitsPerMillimetre) * MillimetresPerUnit();
    std::array<int32_t, 3> centre{};
    for (size_t a = 0; a < 3; ++a)
        centre[a] = int32_t(std::trunc(double(m_centre[a]) * perUnit));
    // The history entry below is written only when the rotation succeeded.
    if (!SupportGeneration::RotateCurrentStructure(m_angles, centre))
        return false;
    if (CorvanCore::DataSet* set = ActiveDataSet()) {
        const std::wstring description = BuildLogText();
        CorvanCore::HistoryUtilities::ScopedPlatformEvent event(set, kHistoryEvent);
        event.SetDescription(description);
    }
    return true;
}

void CDlgRotateSupport::OnApplyButton()
{
    if (!UpdateData(TRUE))
        return;
    if (!Apply())
        return;
    // The turned structure has a different box, so its centre is measured again before it is saved
    // and shown.
    MeasureAndCentre();
    SaveSettings();
    UpdateData(FALSE);
    // From here on OK finishes without calling Apply again, and the cancel button carries its
    // other caption.
    m_notApplied = false;
    SetCancelText(kCloseText);
}

void CDlgRotateSupport::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // When the rotation fails the dialog hides without saving the settings.
    if (m_notApplied && !Apply()) {
        ShowDialog(SW_HIDE);
        return;
    }
    // Angles back at their reset values: the user is looking for the structure's upright state, so the
    // view turns to the front-facing standard view to show it.
    if (m_angles == m_resetAngles)
        ShowStandardView();
    MeasureAndCentre();
    SaveSettings();
    ShowDialog(SW_HIDE);
}

void CDlgRotateSupport::ShowStandardView()
{
    CorvanCore::DataSetView* view = CToolPageView::ActiveView();
    if (!view || !view->GetDataSet())
        return;
    view->GetViewPoint().SetStandardView(kStandardView);
    // Posted, not sent, so the frame handles the camera change after this handler has returned.
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        ::PostMessageW(frame->m_hWnd, kCameraChangedMessage, 0, 0);
    view->RequestRedraw();
}

void CDlgRotateSupport::OnCancel()
{
    // A rotation already made with Apply stays; this only hides the window.
    ShowDialog(SW_HIDE);
}

// Logs labels and values from the controls themselves, so the text carries the numbers as
// displayed: the angles first, then the centre, then the two check boxes.
void CDlgRotateSupport::WriteLog()
{
    LogWriter& writer = GetLogWriter(-1);
    writer.Stream() << writer.GetControlText(int(kAngleGroup)) << L'\n';
    for (size_t i = 0; i < 3; ++i)
        writer.LogLabeledValue(2, int(kAngleLabels[i]), int(kAngleEdits[i]));
    writer.Stream() << writer.GetControlText(int(kCentreGroup)) << L'\n';
    for (size_t i = 0; i < 3; ++i)
        writer.LogLabeledValue(1, int(kCentreLabels[i]), int(kCentreEdits[i]));
    writer.LogCheckBox(int(kUseCentre));
    writer.LogCheckBox(int(kKeepZ));
}
