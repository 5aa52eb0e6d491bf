/*
 * Keeps a use flag and a weight for each of four criteria in step across check box, slider, edit
 * and preferences, and passes them to a cache object that the page owns. The edits hold what the
 * user typed, ValidateWeights moves the sliders to match, and UpdateData then reads the weights
 * from the sliders. A change of part, criterion choice or support angle invalidates the cache and
 * resets the page. A weight change leaves the cache valid and calls OnCalculate only while the
 * Calculate button is disabled.
 */
#include "ui/tooldialogs/orientation/OrientationOptimizePage.h"

#include <cstdlib>
#include <cwctype>
#include <string>

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/dialogs/FormatMessageBox.h"

namespace {

struct OptimizeRowLayout {
    UINT check, slider, edit, value, unit;
    std::vector<UINT> further;
    const wchar_t* useKey;
    const wchar_t* weightKey;
};

// Built once on first use; the index must lie in 0 to 3. The check box and edit identifiers are
// repeated as number ranges in the message map and in PreTranslateMessage, so a change here must
// be made there too.
const OptimizeRowLayout& OptimizeLayout(int index)
{
    static const OptimizeRowLayout layouts[4] = {
        {6768, 6815, 6827, 6772, 6834, {}, L"use_criterion_z_height", L"weight_z_height"},
        {6769, 6816, 6828, 6773, 6835, {}, L"use_criterion_support_surface", L"weight_support_surface"},
        {6770, 6817, 6829, 6774, 6836, {6968}, L"use_criterion_max_cross_section", L"weight_max_cross_section"},
        {6771, 6818, 6830, 6775, 6837, {6967}, L"use_criterion_xy_projection", L"weight_xy_projection"},
    };
    return layouts[index];
}

// Leading decimal digits with an optional sign; 0 when there are none, as the edit's text
// is read however the user left it.
long long OptimizeReadInteger(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(wint_t(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    long long value = 0;
    // Once the value reaches 1000000000 further digits are skipped, which rules out an overflow
    // while the number stays far above the accepted 100. Reading "12345678901" stops at
    // 1234567890, and " +42abc" gives 42.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value < 1000000000LL)
            value = value * 10 + (text[i] - L'0');
    return negative ? -value : value;
}

CString OptimizeIdleText()
{
    CString text;
    text.LoadString(CDlgOrientationToolOptimize::kIdleText);
    return text;
}

// The type of the value selects how it is stored, which is why callers cast to int32_t where
// LoadSettings reads an int32_t. Without a preferences object nothing is stored.
template <class T>
void OptimizeStore(const wchar_t* key, const T& value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(CDlgOrientationToolOptimize::kChapter, key, value);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgOrientationToolOptimize, CGradientTabDialog)
ON_WM_HSCROLL()
ON_BN_CLICKED(CDlgOrientationToolOptimize::kCalculate, OnCalculate)
ON_CONTROL_RANGE(BN_CLICKED, 6768, 6771, OnUseClicked)
ON_CBN_SELCHANGE(CDlgOrientationToolOptimize::kCombo, OnPartChanged)
ON_CONTROL_RANGE(BN_CLICKED, CDlgOrientationToolOptimize::kCurrentPart, CDlgOrientationToolOptimize::kSelectedParts,
                 OnPartsOptionClicked)
ON_BN_CLICKED(CDlgOrientationToolOptimize::kNextPart, OnNextPart)
ON_CONTROL_RANGE(EN_KILLFOCUS, 6827, 6830, OnWeightKillFocus)
END_MESSAGE_MAP()

CDlgOrientationToolOptimize::CDlgOrientationToolOptimize()
    : CGradientTabDialog(kTemplate, nullptr), m_cache(new OrientationOptimizerCache())
{
    for (int index = 0; index < 4; ++index) {
        const OptimizeRowLayout& layout = OptimizeLayout(index);
        OptimizeCriterionRow& row = m_rows[index];
        row.number = index + 1;
        // ApplyCriteria multiplies the slider's weight by this factor: a weight of 50 becomes
        // 5000000 for the first row and stays 50 for the others.
        row.weightFactor = index == 0 ? 100000 : 1;
        row.area = index != 0;
        row.checkId = layout.check;
        row.sliderId = layout.slider;
        row.editId = layout.edit;
        row.valueId = layout.value;
        row.unitId = layout.unit;
        row.furtherIds = layout.further;
    }
}

CDlgOrientationToolOptimize::~CDlgOrientationToolOptimize()
{
    // The constructor allocated the cache, and this page is its only owner.
    delete m_cache;
}

BOOL CDlgOrientationToolOptimize::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    LoadSettings();
    m_parts.CreateToolTip(this);
    m_parts.SetCompanion(::GetDlgItem(m_hWnd, int(kNextPart)));
    m_parts.UpdateParts();
    m_parts.SetActive(m_partsOption == 0);
    SetDlgItemText(int(kStatus), OptimizeIdleText());
    // The range is set before UpdateData(FALSE) moves the sliders to the loaded weights.
    // SyncWeightEdits must come after that, because it copies the slider positions into the edits.
    for (OptimizeCriterionRow& row : m_rows)
        row.slider.SetRange(0, 100);
    UpdateData(FALSE);
    SyncWeightEdits();
    ResetResults();
    return TRUE;
}

void CDlgOrientationToolOptimize::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    for (OptimizeCriterionRow& row : m_rows) {
        // The slider object has to be attached to its window before its position is exchanged
        // further down.
        DDX_Control(dx, int(row.sliderId), row.slider);
        int use = row.use ? 1 : 0;
        DDX_Check(dx, int(row.checkId), use);
        row.use = use != 0;
        DDX_Slider(dx, int(row.sliderId), row.weight);
    }
    DDX_Control(dx, int(kCombo), m_parts);
    DDX_Radio(dx, int(kCurrentPart), m_partsOption);
    // DDX_Radio yields -1 when no button of the group is chosen; that and any other unexpected
    // value count as the current part.
    m_partsOption = m_partsOption == 1 ? 1 : 0;
}

void CDlgOrientationToolOptimize::LoadSettings()
{
    using CorvanCore::GetPreference;
    m_algorithm = GetPreference<int32_t>(kChapter, L"option_optimize_algorithm", 1) != 0;
    m_partsOption = GetPreference<int32_t>(kChapter, L"option_current_part", 0) == 1 ? 1 : 0;
    for (int index = 0; index < 4; ++index) {
        const OptimizeRowLayout& layout = OptimizeLayout(index);
        // With nothing stored, only the first criterion is in use and each weight is 50.
        m_rows[index].use = GetPreference<bool>(kChapter, layout.useKey, index == 0);
        m_rows[index].weight = GetPreference<int32_t>(kChapter, layout.weightKey, 50);
    }
}

void CDlgOrientationToolOptimize::SaveSettings()
{
    OptimizeStore(L"option_optimize_algorithm", int32_t(m_algorithm ? 1 : 0));
    OptimizeStore(L"option_current_part", int32_t(m_partsOption));
    for (int index = 0; index < 4; ++index) {
        const OptimizeRowLayout& layout = OptimizeLayout(index);
        OptimizeStore(layout.useKey, m_rows[index].use);
        OptimizeStore(layout.weightKey, int32_t(m_rows[index].weight));
    }
}

// The weight handlers use this as their cue to calculate at once. While the button is enabled they
// leave the start to the user; a missing button counts as enabled.
bool CDlgOrientationToolOptimize::CalculateDisabled()
{
    CWnd* button = GetDlgItem(int(kCalculate));
    return button && !button->IsWindowEnabled();
}

BOOL CDlgOrientationToolOptimize::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (m_parts.AnswerToolTip(reinterpret_cast<NMHDR*>(lParam))) {
        *result = 0;
        return TRUE;
    }
    return CGradientTabDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgOrientationToolOptimize::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN) {
        // Without a focused window the identifier is 0, which lies outside the range, so the key
        // takes the normal path.
        const int focus = ::GetDlgCtrlID(::GetFocus());
        if (focus >= 6827 && focus <= 6830) {
            // Enter checks the weights but never reaches the dialog's default button.
            if (ValidateWeights(true) && CalculateDisabled())
                OnCalculate();
            return TRUE;
        }
    }
    if (m_parts.GetToolTip().m_hWnd)
        m_parts.GetToolTip().RelayEvent(message);
    return CGradientTabDialog::PreTranslateMessage(message);
}

void CDlgOrientationToolOptimize::ResetResults()
{
    EnableDialogControl(*this, kCalculate, true);
    SetDlgItemText(int(kStatus), OptimizeIdleText());
    for (const OptimizeCriterionRow& row : m_rows) {
        EnableDialogControl(*this, row.sliderId, true);
        EnableDialogControl(*this, row.editId, true);
        EnableDialogControl(*this, row.valueId, false);
        EnableDialogControl(*this, row.unitId, false);
    }
}

void CDlgOrientationToolOptimize::SetSupportAngle(double angle)
{
    // Setting the same angle again returns early and keeps the cache; a different one makes its
    // contents stale.
    if (angle == m_supportAngle)
        return;
    m_supportAngle = angle;
    m_cache->InvalidateAll();
    ResetResults();
}

void CDlgOrientationToolOptimize::SyncWeightEdits()
{
    for (OptimizeCriterionRow& row : m_rows)
        SetDlgItemText(int(row.editId), std::to_wstring(row.slider.GetPos()).c_str());
}

// Carries the edits' numbers over to the sliders, including rows that are not in use. It stops at
// the first number outside 0 to 100, by which time the sliders of earlier rows have already moved.
// An empty edit reads as 0 and is accepted.
bool CDlgOrientationToolOptimize::ValidateWeights(bool showMessages)
{
    for (OptimizeCriterionRow& row : m_rows) {
        CString text;
        GetDlgItemText(int(row.editId), text);
        const long long number = OptimizeReadInteger(std::wstring(text.GetString()));
        if (number < 0 || number > 100) {
            if (showMessages) {
                FormatMessageBoxId(MB_OK | MB_ICONERROR, kRangeMessage, L"0", L"100");
                if (CWnd* edit = GetDlgItem(int(row.editId))) {
                    // Selects the whole text, so that typing replaces the refused number.
                    edit->SendMessage(EM_SETSEL, 0, -1);
                    edit->SendMessage(EM_SCROLLCARET, 0, 0);
                    edit->SetFocus();
                }
            }
            return false;
        }
        // Setting a slider from code sends no WM_HSCROLL, so this does not lead back into
        // OnHScroll.
        if (int(number) != row.slider.GetPos())
            row.slider.SetPos(int(number));
    }
    return true;
}

// The result is empty when no part is selected or, for the selected-parts option, when there is no
// database. OnCalculate then ends without a message.
std::vector<CorvanCore::Part*> CDlgOrientationToolOptimize::CollectPartsToOptimize()
{
    std::vector<CorvanCore::Part*> parts;
    if (m_partsOption == 1) {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        if (database)
            CorvanCore::CollectSelectedPartsOfDataSet(parts, database->GetActiveDataSet());
    } else if (CorvanCore::Part* part = m_parts.GetSelectedPart()) {
        parts.push_back(part);
    }
    return parts;
}

void CDlgOrientationToolOptimize::ApplyCriteria()
{
    for (const OptimizeCriterionRow& row : m_rows) {
        m_cache->SetCriterionEnabled(row.number, row.use);
        // The weight is handed over for unused rows as well; the enabled flag set above tells them
        // apart.
        m_cache->GetCriterion(row.number).weight = row.weightFactor * row.weight;
    }
}

void CDlgOrientationToolOptimize::OnCalculate()
{
    // The order matters: ValidateWeights moves the sliders to the typed numbers, and UpdateData
    // reads the weights from the sliders. Swapped, the run would use the old weights.
    if (!ValidateWeights(true) || !UpdateData(TRUE))
        return;
    bool anyWeighted = false;
    for (const OptimizeCriterionRow& row : m_rows)
        anyWeighted = anyWeighted || (row.use && row.weight != 0);
    // At least one row must be both in use and weighted above 0. If the only ticked row has weight
    // 0, the run ends here.
    if (!anyWeighted)
        return;
    const std::vector<CorvanCore::Part*> parts = CollectPartsToOptimize();
    std::vector<CorvanCore::IDataItem*> items;
    for (CorvanCore::Part* part : parts)
        if (part)
            items.push_back(part);
    if (items.empty())
        return;
    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    CorvanCore::SetContractRequiresStdMode(contract, true);
    // Parts that carry support are refused, a condition the analyse page does not set.
    CorvanCore::SetContractRequiresNoSupport(contract, true);
    if (!CorvanCore::ValidateOperationContract(contract, items))
        return;
    // The cache receives the angle, the algorithm and the weights only after all checks have
    // passed, so a refused run leaves its settings alone.
    m_cache->SetCalculationValue(m_supportAngle);
    m_cache->SetAlgorithmOption(m_algorithm);
    ApplyCriteria();
    log4cxx::LoggerPtr logger = MLogManager::GetLogger();
    if (logger && logger->isErrorEnabled())
        LOG4CXX_ERROR(logger, L"Orientation tool optimizer: Precalculation failed");
}

void CDlgOrientationToolOptimize::OnUseClicked(UINT)
{
    // The new ticks must reach row.use before a later calculation hands them to the cache.
    UpdateData(TRUE);
    m_cache->InvalidateAll();
    ResetResults();
}

void CDlgOrientationToolOptimize::OnPartChanged()
{
    m_cache->InvalidateAll();
    ResetResults();
}

void CDlgOrientationToolOptimize::OnPartsOptionClicked(UINT)
{
    if (!UpdateData(TRUE))
        return;
    // The combo takes part only in the current-part option, so it follows the radio choice just
    // read.
    m_parts.SetActive(m_partsOption == 0);
    m_cache->InvalidateAll();
    ResetResults();
}

void CDlgOrientationToolOptimize::OnNextPart()
{
    m_cache->InvalidateAll();
    ResetResults();
    m_parts.SelectNextPart();
}

void CDlgOrientationToolOptimize::OnHScroll(UINT, UINT, CScrollBar*)
{
    // The edits must follow the sliders first. OnCalculate trusts the edits, so an old text would
    // push the slider just moved back to its former position.
    SyncWeightEdits();
    if (CalculateDisabled())
        OnCalculate();
}

void CDlgOrientationToolOptimize::OnWeightKillFocus(UINT)
{
    // Checked without messages when the focus leaves. A refused number stays in the edit and is
    // reported when Calculate or Enter validates it again.
    if (ValidateWeights(false) && CalculateDisabled())
        OnCalculate();
}
