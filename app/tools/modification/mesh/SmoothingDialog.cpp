/*
 * Runs the smoothing tool as two windows: an outer dialog that owns all values, and an embedded
 * page with the strength slider. The check boxes, angle and tab pass through DoDataExchange, but
 * the strength does not: WriteStrength sends it to the slider after loading, and ReadStrength
 * fetches it on OK. OK then saves the settings and runs the smoothing operation on the selected
 * parts.
 */
#include "tools/modification/mesh/SmoothingDialog.h"

#include "guicontrols/input/MEdit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "tools/modification/ToolSupport.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

BEGIN_MESSAGE_MAP(CDlgStlSmoothenerTab, CGradientTabDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CDlgStlSmoothenerTab::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    m_slider.SubclassDlgItem(kSlider, this);
    m_slider.SetRange(0, 100);
    m_slider.SetPos(50);
    // The owner embeds this page before loading its settings, so it calls WriteStrength again
    // afterwards.
    WriteStrength();
    return TRUE;
}

void CDlgStlSmoothenerTab::ShowPercent(int position)
{
    SetDlgItemText(int(kPercent), hvn::win::FormatW(L"%d%%", position).c_str());
}

// The text is taken back from the slider, not from the strength, so both agree: 0.505 is cut to
// 50%, and a stored 1.7 stops at the slider's end, 100%.
void CDlgStlSmoothenerTab::WriteStrength()
{
    if (!m_slider.m_hWnd)
        return;
    m_slider.SetPos(int(m_owner.strength * 100.0f));
    ShowPercent(m_slider.GetPos());
}

// Position 37 gives 0.37. Without a slider window the loaded strength stays.
void CDlgStlSmoothenerTab::ReadStrength()
{
    if (m_slider.m_hWnd)
        m_owner.strength = float(m_slider.GetPos()) / 100.0f;
}

// Only the text follows the drag; the owner's strength waits for OK.
void CDlgStlSmoothenerTab::OnHScroll(UINT, UINT, CScrollBar*)
{
    if (m_slider.m_hWnd)
        ShowPercent(m_slider.GetPos());
}

// Enter and Esc pressed inside the page would otherwise close the page alone, so both are passed
// on as the outer dialog's own commands.
void CDlgStlSmoothenerTab::OnOK()
{
    m_owner.SendMessage(WM_COMMAND, IDOK, 0);
}

void CDlgStlSmoothenerTab::OnCancel()
{
    m_owner.SendMessage(WM_COMMAND, IDCANCEL, 0);
}

BEGIN_MESSAGE_MAP(CDlgStlSmoothener, CDialogCorvan)
    ON_BN_CLICKED(4674, OnAvoidInvertedClicked)
    ON_NOTIFY(TCN_SELCHANGE, CDlgStlSmoothener::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CDlgStlSmoothener::CDlgStlSmoothener(CWnd* parent)
    : CDialogCorvan(kTemplate, parent), DialogWithLog(this), m_page(*this)
{
}

CDlgStlSmoothener::~CDlgStlSmoothener() = default;

BOOL CDlgStlSmoothener::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

// "global" is the opposite of `mode`. The fallbacks equal the fields' initial values in the
// header.
void CDlgStlSmoothener::LoadSettings()
{
    mode = PreferenceValue<bool>(kChapter, L"global", true) ? 0 : 1;
    strength = PreferenceValue<float>(kChapter, L"strength", 0.5f);
    avoidInverted = PreferenceValue<bool>(kChapter, L"avoid_inverted_triangles", false) ? 1 : 0;
    angle = PreferenceValue<float>(kChapter, L"angle", 30.0f);
    skipBadEdges = PreferenceValue<bool>(kChapter, L"skip_bad_edges", true) ? 1 : 0;
    curvature = PreferenceValue<bool>(kChapter, L"use_curvature_smoothing", false) ? 1 : 0;
}

void CDlgStlSmoothener::SaveSettings()
{
    SetPreferenceValue<bool>(kChapter, L"global", mode == 0);
    SetPreferenceValue<float>(kChapter, L"strength", strength);
    SetPreferenceValue<bool>(kChapter, L"avoid_inverted_triangles", avoidInverted != 0);
    SetPreferenceValue<float>(kChapter, L"angle", angle);
    SetPreferenceValue<bool>(kChapter, L"skip_bad_edges", skipBadEdges != 0);
    SetPreferenceValue<bool>(kChapter, L"use_curvature_smoothing", curvature != 0);
}

// Order matters: the page must exist before WriteStrength can reach its slider, and the settings
// must be loaded before the tab, the controls and the angle's state are set from them.
BOOL CDlgStlSmoothener::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    ModificationTools::AddModeTabs(*this, m_tabs, kTabs, kTabCaptions);
    EmbedTabPage(*this, m_tabs, m_page, CDlgStlSmoothenerTab::kTemplate);
    m_page.ShowWindow(SW_SHOW);
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, true, true, true);
        InitDropContainers();
    }
    LoadSettings();
    m_tabs.SetCurSel(mode);
    UpdateData(FALSE);
    m_page.WriteStrength();
    EnableAngle();
    return TRUE;
}

// The avoid-inverted box is exchanged first because its new state decides whether the angle is
// checked. If it is ticked and the angle reads 200, the check aborts the exchange: UpdateData
// returns FALSE and `angle` and `mode` keep their old values.
void CDlgStlSmoothener::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Check(dx, int(kAvoidInverted), avoidInverted);
    DDX_Check(dx, int(kSkipBadEdges), skipBadEdges);
    DDX_Check(dx, int(kCurvature), curvature);
    double value = angle;
    DDX(dx, int(kAngle), value, 2);
    // Two triangles can turn against each other by 0 to 180 degrees.
    if (avoidInverted != 0)
        DDV_MinMaxDouble(dx, value, 0.0, 180.0);
    angle = float(value);
    // Read only when saving; a pass that fills the controls must not replace the loaded mode.
    if (dx->m_bSaveAndValidate && m_tabs.m_hWnd)
        mode = m_tabs.GetCurSel() == 1 ? 1 : 0;
}

void CDlgStlSmoothener::EnableAngle()
{
    EnableDialogControl(*this, kAngleLabel, avoidInverted != 0);
    EnableDialogControl(*this, kAngle, avoidInverted != 0);
}

// The tick must be read before EnableAngle uses it. Writing back then shows the angle as the field
// holds it.
void CDlgStlSmoothener::OnAvoidInvertedClicked()
{
    UpdateData(TRUE);
    EnableAngle();
    UpdateData(FALSE);
}

// No layout change is needed, as both tabs share the same page and controls.
void CDlgStlSmoothener::OnTabChanged(NMHDR*, LRESULT* result)
{
    mode = m_tabs.GetCurSel() == 1 ? 1 : 0;
    if (result)
        *result = 0;
}

void CDlgStlSmoothener::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogTabControl(int(kTabs));
    log.LogCheckBox(int(kAvoidInverted));
    log.LogLabeledValue(0, int(kAngleLabel), int(kAngle));
    log.LogCheckBox(int(kSkipBadEdges));
    log.LogCheckBox(int(kCurvature));
}

// An invalid angle ends here with the dialog still open and nothing saved. The strength is fetched
// separately because the exchange above does not cover it.
void CDlgStlSmoothener::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_page.ReadStrength();
    if (mode == 1 && CorvanCore::DataSet::CountParts(ModificationTools::ActiveDataSet(), false) == 0) {
        AfxMessageBox(kNoMarkedTriangles, MB_OK | MB_ICONWARNING);
        return;
    }
    SaveSettings();
    auto operation = std::make_unique<OperationSmooth>();
    OperationSmoothParameters& p = operation->GetParameters();
    p.local = mode == 1;
    // SmoothParts uses this as the number of passes.
    p.mode = 3;
    p.reserved = 0;
    p.strength = strength;
    p.avoidInvertedTriangles = avoidInverted != 0;
    p.skipBadEdges = skipBadEdges != 0;
    // The angle edit is live only beside its check box, and only then in force.
    p.keepSharpEdges = avoidInverted != 0;
    p.featureAngle = angle;
    p.curvatureSmoothing = curvature != 0;
    p.logText = BuildLogText();
    for (CorvanCore::Part* part : ModificationTools::SelectedParts())
        operation->AddToUndoScope(part);
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    // The dialog hides whether or not the step succeeds. SmoothParts clears the abort flag itself
    // on a cancel, so no reset follows here.
    ExecuteOperation(owned);
    CorvanCore::RedrawAllViews();
    ShowWindow(SW_HIDE);
}

// Unlike OK, this stores nothing in the preferences.
void CDlgStlSmoothener::OnCancel()
{
    ShowWindow(SW_HIDE);
}
