/*
 * Connects four criterion rows to their controls and preferences, and turns the rows' internal
 * values into figures in the user unit. Calculate reads the check boxes, lets Analyze fill the row
 * values and calls ShowResults only after a complete run. Choosing another part clears the display
 * and also switches off the section plane in the active data set. The flag m_shown ties that plane
 * to the push button, so both are changed through SetMaxCrossSectionShown.
 */
#include "ui/tooldialogs/orientation/OrientationAnalyzePage.h"

#include <cmath>

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "model/operations/parts/OrientationCriteria.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"

namespace {

struct AnalyzeRowLayout {
    UINT check, value, unit;
    std::vector<UINT> further;
    const wchar_t* key;
};

// The table is built on the first call and shared afterwards. The index must lie in 0 to 3, as
// nothing checks it; the row's number is index + 1.
const AnalyzeRowLayout& AnalyzeLayout(int index)
{
    static const AnalyzeRowLayout layouts[4] = {
        {6768, 6772, 6834, {}, L"do_measurement_z_height"},
        {6769, 6773, 6835, {}, L"do_measurement_support_surface"},
        {6770, 6774, 6836, {6968, 6813}, L"do_measurement_max_cross_section"},
        {6771, 6775, 6837, {6967}, L"do_measurement_xy_projection"},
    };
    return layouts[index];
}

CorvanCore::DataSet* AnalyzeActiveSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgOrientationToolAnalyze, CGradientTabDialog)
ON_BN_CLICKED(CDlgOrientationToolAnalyze::kCalculate, OnCalculate)
ON_BN_CLICKED(CDlgOrientationToolAnalyze::kShowSection, OnViewMaxCrossSection)
ON_CBN_SELCHANGE(CDlgOrientationToolAnalyze::kCombo, OnPartChanged)
ON_BN_CLICKED(CDlgOrientationToolAnalyze::kNextPart, OnNextPart)
END_MESSAGE_MAP()

CDlgOrientationToolAnalyze::CDlgOrientationToolAnalyze()
    : CGradientTabDialog(kTemplate, nullptr), m_values{{true, true}, {true, true}, {true, true}, {true, true}}
{
    for (int index = 0; index < 4; ++index) {
        const AnalyzeRowLayout& layout = AnalyzeLayout(index);
        AnalyzeCriterionRow& row = m_rows[index];
        row.number = index + 1;
        // Only the first row is a length. The flag makes ShowResults divide the other three by the
        // unit factor twice.
        row.area = index != 0;
        row.checkId = layout.check;
        row.valueId = layout.value;
        row.unitId = layout.unit;
        row.furtherIds = layout.further;
    }
}

CDlgOrientationToolAnalyze::~CDlgOrientationToolAnalyze() = default;

BOOL CDlgOrientationToolAnalyze::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    // The stored ticks must be in the rows before UpdateData(FALSE) copies them to the check
    // boxes.
    LoadSettings();
    m_parts.CreateToolTip(this);
    m_parts.SetCompanion(::GetDlgItem(m_hWnd, int(kNextPart)));
    UpdateData(FALSE);
    m_parts.UpdateParts();
    // A push-like check box stays pressed while checked, so the button itself shows whether the
    // section is on.
    if (CWnd* button = GetDlgItem(int(kShowSection)))
        button->ModifyStyle(0, BS_PUSHLIKE | BS_AUTOCHECKBOX);
    ResetResults();
    return TRUE;
}

void CDlgOrientationToolAnalyze::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    for (int index = 0; index < 4; ++index) {
        AnalyzeCriterionRow& row = m_rows[index];
        // DDX_Check works on an int, so the bool passes through a local in both directions of the
        // exchange.
        int measure = row.measure ? 1 : 0;
        DDX_Check(dx, int(row.checkId), measure);
        row.measure = measure != 0;
        DDX_Control(dx, int(row.valueId), m_values[index]);
    }
    DDX_Control(dx, int(kCombo), m_parts);
}

void CDlgOrientationToolAnalyze::LoadSettings()
{
    for (int index = 0; index < 4; ++index)
        m_rows[index].measure = CorvanCore::GetPreference<bool>(kChapter, AnalyzeLayout(index).key, true);
}

void CDlgOrientationToolAnalyze::SaveSettings()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        for (int index = 0; index < 4; ++index)
            preferences->SetValue(kChapter, AnalyzeLayout(index).key, m_rows[index].measure);
}

BOOL CDlgOrientationToolAnalyze::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The combo gets the first look at each notification; one it has answered must not reach the
    // base class as well.
    if (m_parts.AnswerToolTip(reinterpret_cast<NMHDR*>(lParam))) {
        *result = 0;
        return TRUE;
    }
    return CGradientTabDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgOrientationToolAnalyze::PreTranslateMessage(MSG* message)
{
    // A tooltip control sees the mouse only through relayed messages, and there is nothing to
    // relay to until its window exists.
    if (m_parts.GetToolTip().m_hWnd)
        m_parts.GetToolTip().RelayEvent(message);
    return CGradientTabDialog::PreTranslateMessage(message);
}

// Greys the results but leaves their text in place; ShowResults is what blanks it. Since this also
// removes the section plane, calling it changes the active data set's view and not just the page.
void CDlgOrientationToolAnalyze::ResetResults()
{
    for (const AnalyzeCriterionRow& row : m_rows) {
        EnableDialogControl(*this, row.valueId, false);
        EnableDialogControl(*this, row.unitId, false);
    }
    SetMaxCrossSectionShown(false);
    EnableDialogControl(*this, kShowSection, false);
}

CorvanCore::Part* CDlgOrientationToolAnalyze::BuildGroupPart(const CorvanCore::Group& group)
{
    auto* mesh = new MStlBase();
    for (CorvanCore::Part* member : group.GetMembers()) {
        CorvanCore::Utilities::TempTransformedStl placed(member, true);
        CopyMeshKeepingName(mesh, member->GetStl(), 0);
    }
    // One update after the loop covers the merged mesh of all members.
    mesh->Update(0xFFFF);
    return new CorvanCore::Part(mesh);
}

double CDlgOrientationToolAnalyze::EvaluateCriterion(CorvanCore::Part* part, const AnalyzeCriterionRow& row)
{
    switch (row.number) {
    case 1:
    case 2:
        return 0.0;
    case 3: {
        // The rating the criterion could compute is not shown: the page reports 0.0 and
        // the height of the section to show stays at the criterion's own start value.
        OrientationCriterionMaxCrossSection criterion;
        SetUpMaxCrossSectionCriterion(part, criterion);
        m_height = 0.0;
        return 0.0;
    }
    case 4: {
        OrientationCriterionXYProjection criterion;
        SetUpXYProjectionCriterion(part, criterion);
        return 0.0;
    }
    default:
        return -1.0;
    }
}

bool CDlgOrientationToolAnalyze::Analyze()
{
    // Reset before the first early return, so after a refused or aborted run no row carries a
    // value from an earlier one.
    for (AnalyzeCriterionRow& row : m_rows)
        row.value = -1.0;
    CorvanCore::Part* part = m_parts.GetSelectedPart();
    if (!part)
        return false;
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    CorvanCore::SetContractRequiresStdMode(contract, true);
    if (!CorvanCore::ValidateOperationContract(contract, {part}))
        return false;
    // A part that belongs to a group is evaluated as the merged mesh of the whole group. The smart
    // pointer deletes that temporary part on each way out, including the abort below; for a single
    // part it stays empty.
    std::unique_ptr<CorvanCore::Part> groupPart;
    if (const std::shared_ptr<CorvanCore::Group>& group = part->GetGroup())
        groupPart.reset(BuildGroupPart(*group));
    CorvanCore::Part* evaluated = groupPart ? groupPart.get() : part;
    CString title;
    title.LoadString(kProgressTitle);
    MProgressController progress(title.GetString(), false, false, true, true, AfxGetMainWnd(), false);
    // The user's abort is looked at between two criteria.
    for (AnalyzeCriterionRow& row : m_rows) {
        if (row.measure)
            row.value = EvaluateCriterion(evaluated, row);
        // The flag is cleared here, otherwise the next run would stop after its first row. Rows
        // finished before the abort keep their values, but the false result keeps OnCalculate from
        // showing them.
        if (MProgressManager::GetAbortFlag()) {
            MProgressManager::ResetAbortFlag();
            return false;
        }
    }
    return true;
}

void CDlgOrientationToolAnalyze::ShowResults()
{
    ResetResults();
    // Millimetres in one user unit, for example 25.4 for inches. Dividing by 10000 turns internal
    // units into millimetres and dividing by this factor gives the user unit. A height of 2540000
    // becomes 254 mm and then 10 inches. An area needs both steps twice: 250000000 becomes 2.5
    // square millimetres when the factor is 1.
    const double factor = MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
    const LONG decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_MM ? 3 : 4;
    for (int index = 0; index < 4; ++index) {
        AnalyzeCriterionRow& row = m_rows[index];
        // Blanked before the check below, so a row that was not measured ends up empty and
        // disabled instead of keeping an old figure.
        m_values[index].SetWindowText(L"");
        if (!row.measure)
            continue;
        const double shown = row.area ? row.value / 10000.0 / factor / 10000.0 / factor
                                      : std::trunc(row.value) / 10000.0 / factor;
        m_values[index].SetValue(shown, decimals);
        EnableDialogControl(*this, row.valueId, true);
        EnableDialogControl(*this, row.unitId, true);
    }
    // Row 3 supplies the section, so the button needs that row ticked and its value different from
    // the -1.0 that marks an unmeasured row.
    EnableDialogControl(*this, kShowSection, m_rows[2].measure && m_rows[2].value != -1.0);
    UpdateData(FALSE);
}

void CDlgOrientationToolAnalyze::SetMaxCrossSectionShown(bool on)
{
    // ResetResults calls this each time, so an unchanged state returns early and spares the views
    // a redraw.
    if (on == m_shown)
        return;
    CorvanCore::DataSet* set = AnalyzeActiveSet();
    CorvanCore::SectionData* sections = set ? CorvanCore::GetOrCreateSectionData(*set) : nullptr;
    // Without an active data set or its section data, the button and the flag below still follow
    // the request.
    if (sections) {
        CorvanCore::SectionParameters& section = sections->sections[kSection];
        section.Enable = on;
        if (on) {
            // The plane lies flat, with its normal along Z, at m_height cut to a whole number.
            // Switching off clears Enable only, leaving the normal, position and active section as
            // they were.
            section.NormalVector = MMPoint3d<double>{0, 0, 1};
            section.Position = int32_t(m_height);
            sections->ActiveSection = kSection;
        }
        CorvanCore::InvalidateSectionOfDataSet(kSection, *set);
    }
    CheckDlgButton(int(kShowSection), on ? BST_CHECKED : BST_UNCHECKED);
    m_shown = on;
    CorvanCore::RedrawAllViews();
}

void CDlgOrientationToolAnalyze::OnCalculate()
{
    if (!UpdateData(TRUE))
        return;
    CWaitCursorScope wait(*this);
    if (Analyze())
        ShowResults();
}

void CDlgOrientationToolAnalyze::OnViewMaxCrossSection()
{
    log4cxx::LoggerPtr logger = MLogManager::GetLogger();
    if (logger && logger->isTraceEnabled())
        LOG4CXX_TRACE(logger, L"Show max cross section: " << m_height);
    // The new state comes from m_shown and not from the button, because the automatic check box
    // has already flipped itself when this click arrives.
    SetMaxCrossSectionShown(!m_shown);
}

void CDlgOrientationToolAnalyze::OnPartChanged()
{
    ResetResults();
}

void CDlgOrientationToolAnalyze::OnNextPart()
{
    // A selection set from code does not send CBN_SELCHANGE by itself, so the results of the old
    // part are cleared here explicitly.
    ResetResults();
    m_parts.SelectNextPart();
}
