/*
 * Moves the selected parts so that a reference chosen for each axis comes to a typed destination.
 * Each axis has one of four reference modes, and the custom mode takes a typed reference
 * coordinate. The settings are loaded into plain members, and DoDataExchange carries them to the
 * controls and back. On OK they are saved, converted to internal units and run as one operation
 * through ExecuteOperation; a move that ran is then announced, written to the history and drawn.
 * Values stay in the user's unit until BuildParameters converts them.
 */
#include "tools/modification/transform/AdvancedTranslateDialog.h"

#include "common/MUserUnit.h"
#include "tools/modification/ToolSupport.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/operations/parts/PartCollection.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using ModificationTools::ActiveDataSet;
using ModificationTools::LengthDecimals;
using ModificationTools::SelectedParts;

// Indexed by axis, like the members they store. The destinations lie under the from_ keys and the
// custom references under the to_ keys; loading and saving must use the same pairing, or the
// stored values would change places.
const wchar_t* const kModeKeys[3] = {L"direction_x", L"direction_y", L"direction_z"};
const wchar_t* const kTargetKeys[3] = {L"from_x", L"from_y", L"from_z"};
const wchar_t* const kCustomKeys[3] = {L"to_x", L"to_y", L"to_z"};

} // namespace

// The moves are worked out once, here, from the parameters and the units, and handed to the base
// class. The parameters are kept beside them as they were given.
OperationAdvancedTranslate::OperationAdvancedTranslate(const CorvanCore::AdvancedTranslationParameters& p,
                                                       const CorvanCore::CompositeObjects& units)
    : OperationTranslateParts(CorvanCore::BuildCompositeMoves(p, units), kKind), m_parameters(p)
{
}

// Ids 1063 to 1074 are the twelve mode buttons, four for each of three axes; one handler gets the
// id and finds the axis.
BEGIN_MESSAGE_MAP(CDlgAdvancedTranslate, CDialogCorvan)
    ON_CONTROL_RANGE(BN_CLICKED, 1063, 1074, OnModeClicked)
END_MESSAGE_MAP()

CDlgAdvancedTranslate::CDlgAdvancedTranslate(CWnd* parent)
    : CDialogCorvan(kTemplate, parent), DialogWithLog(this), m_customs{{true, true}, {true, true}, {true, true}},
      m_targets{{true, true}, {true, true}, {true, true}}
{
}

CDlgAdvancedTranslate::~CDlgAdvancedTranslate() = default;

void CDlgAdvancedTranslate::LoadSettings()
{
    for (int axis = 0; axis < 3; ++axis) {
        modes[axis] = PreferenceValue<int32_t>(kChapter, kModeKeys[axis], 1);
        // The mode later serves as an index into the mode names, so a stored value outside the
        // range is replaced by 1.
        if (modes[axis] < 0 || modes[axis] > kCustomMode)
            modes[axis] = 1;
        // The values of the current unit as they were stored, not converted.
        if (auto* target = PreferenceDual<float>(kChapter, kTargetKeys[axis]))
            targets[axis] = target->GetCurrent();
        // Where no preference is found, the member keeps the value it has.
        if (auto* custom = PreferenceDual<float>(kChapter, kCustomKeys[axis]))
            customs[axis] = custom->GetCurrent();
    }
}

void CDlgAdvancedTranslate::SaveSettings()
{
    // GetCurrent gives access to the stored value itself, so assigning to it changes the value for
    // the current unit.
    for (int axis = 0; axis < 3; ++axis) {
        SetPreferenceValue<int32_t>(kChapter, kModeKeys[axis], modes[axis]);
        if (auto* target = PreferenceDual<float>(kChapter, kTargetKeys[axis]))
            target->GetCurrent() = float(targets[axis]);
        if (auto* custom = PreferenceDual<float>(kChapter, kCustomKeys[axis]))
            custom->GetCurrent() = float(customs[axis]);
    }
}

BOOL CDlgAdvancedTranslate::OnInitDialog()
{
    // Settings are read before the base class initialises, so that any transfer to the controls
    // already shows the stored values.
    LoadSettings();
    CDialogCorvan::OnInitDialog();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (int axis = 0; axis < 3; ++axis) {
        SetDlgItemText(int(kCustomUnits[axis]), unit);
        SetDlgItemText(int(kTargetUnits[axis]), unit);
    }
    // The drop container is set up only if the template has the control that holds its place.
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, true, true, true);
        InitDropContainers();
    }
    UpdateData(FALSE);
    UpdateEnabling();
    return TRUE;
}

// Runs in both directions. Numbers are shown with the decimals of the current length unit.
void CDlgAdvancedTranslate::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    for (int axis = 0; axis < 3; ++axis) {
        DDX_Control(dx, int(kCustomEdits[axis]), m_customs[axis]);
        DDX_Control(dx, int(kTargetEdits[axis]), m_targets[axis]);
        DDX(dx, int(kCustomEdits[axis]), customs[axis], LengthDecimals());
        DDX(dx, int(kTargetEdits[axis]), targets[axis], LengthDecimals());
        for (int mode = 0; mode < 4; ++mode) {
            const int id = int(kModeButtons[axis][mode]);
            if (dx->m_bSaveAndValidate) {
                // Only a checked button changes the mode, so an axis with no button checked keeps
                // its previous mode.
                if (IsDlgButtonChecked(id) == BST_CHECKED)
                    modes[axis] = mode;
            } else {
                CheckDlgButton(id, modes[axis] == mode ? BST_CHECKED : BST_UNCHECKED);
            }
        }
    }
}

// Only the custom reference follows the mode; the destination fields are not touched. A disabled
// field keeps its value, which is still saved.
void CDlgAdvancedTranslate::UpdateEnabling()
{
    for (int axis = 0; axis < 3; ++axis) {
        const BOOL custom = modes[axis] == kCustomMode;
        if (CWnd* edit = GetDlgItem(int(kCustomEdits[axis])))
            edit->EnableWindow(custom);
        if (CWnd* name = GetDlgItem(int(kCustomUnits[axis])))
            name->EnableWindow(custom);
    }
}

void CDlgAdvancedTranslate::OnModeClicked(UINT id)
{
    // Only the axis's own buttons change: its four are not neighbours in the id range.
    for (int axis = 0; axis < 3; ++axis)
        for (int mode = 0; mode < 4; ++mode)
            if (kModeButtons[axis][mode] == id) {
                for (int other = 0; other < 4; ++other)
                    CheckDlgButton(int(kModeButtons[axis][other]), other == mode ? BST_CHECKED : BST_UNCHECKED);
            }
    // The check marks are set above because this call reads the modes from them. If a typed value
    // is refused, the enabling stays as it was.
    if (!UpdateData(TRUE))
        return;
    UpdateEnabling();
    // Writing back shows the typed numbers in their standard number of decimals.
    UpdateData(FALSE);
}

// The custom coordinates are passed on for every axis, whatever its mode; referenceMode tells
// which applies.
CorvanCore::AdvancedTranslationParameters CDlgAdvancedTranslate::BuildParameters() const
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    CorvanCore::AdvancedTranslationParameters p;
    p.relative = false;
    p.x = UnitValueToFixed(unit, customs[0]);
    p.y = UnitValueToFixed(unit, customs[1]);
    p.z = UnitValueToFixed(unit, customs[2]);
    for (int axis = 0; axis < 3; ++axis) {
        p.target[axis] = UnitValueToFixed(unit, targets[axis]);
        p.referenceMode[axis] = modes[axis];
    }
    return p;
}

// Takes labels and values from the controls as displayed, so the window must still exist. A custom
// axis is logged with its typed value, another with the name of its mode.
void CDlgAdvancedTranslate::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.Stream() << log.GetControlText(int(kReferenceCaption)) << L"\n";
    for (int axis = 0; axis < 3; ++axis) {
        if (modes[axis] == kCustomMode)
            log.LogLabeledValue(1, int(kReferenceLabels[axis]), int(kCustomEdits[axis]));
        else
            log.Stream() << L"[" << log.GetControlText(int(kReferenceLabels[axis])) << L"] = "
                         << log.GetControlText(int(kModeNames[modes[axis]])) << L"\n";
    }
    log.Stream() << log.GetControlText(int(kDestinationCaption)) << L"\n";
    for (int axis = 0; axis < 3; ++axis)
        log.LogLabeledValue(1, int(kTargetLabels[axis]), int(kTargetEdits[axis]));
}

void CDlgAdvancedTranslate::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Saved before the move, so the settings are kept even when nothing is selected or the
    // operation fails.
    SaveSettings();
    const CorvanCore::AdvancedTranslationParameters p = BuildParameters();
    const std::vector<CorvanCore::Part*> parts = SelectedParts();
    CorvanCore::CompositeObjects units;
    CorvanCore::BuildCompositeObjects(parts, units);
    // The text is taken while the controls still exist, before EndDialog.
    const std::wstring description = BuildLogText();
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationAdvancedTranslate>(p, units);
    CorvanCore::LogTranslation(p);
    // The history entry is written only for a move that ran.
    if (!parts.empty() && ExecuteOperation(operation)) {
        CorvanCore::PostDocumentNotification(CorvanCore::kPartsMovedCode, nullptr);
        // Without an active data set only the history entry is left out; the move and the redraw
        // stand.
        if (CorvanCore::DataSet* set = ActiveDataSet()) {
            // The event lives to the end of this block, so the description and the parts are added
            // within it.
            CorvanCore::HistoryUtilities::ScopedPlatformEvent event(set, kPlatformHistoryEvent);
            event.SetDescription(description);
            for (CorvanCore::Part* part : parts)
                CorvanCore::HistoryUtilities::AppendPartIdentity(event, part);
        }
        CorvanCore::RedrawAllViews();
    }
    EndDialog(IDOK);
}

// Returns false without opening the dialog when nothing is selected, and also on Cancel. True
// means the dialog was confirmed, not that parts moved, because OnOK closes with IDOK either way.
// A null parent is replaced by the main window.
bool RunAdvancedTranslateDialog(CWnd* parent)
{
    if (SelectedParts().empty())
        return false;
    CDlgAdvancedTranslate dialog(parent ? parent : AfxGetMainWnd());
    return dialog.DoModal() == IDOK;
}
