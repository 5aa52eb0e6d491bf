#include "tooling/quotation/ui/analysis/AnalysisPages.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/MUserUnit.h"
#include "document/parts/EjectorPins.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/analysis/AnalysisViews.h"
#include "tooling/quotation/ui/analysis/ColorLegend.h"
#include "tooling/quotation/ui/analysis/ResultExport.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"
#include "ui/controlkit/controls/ColorMapControls.h"
#include "ui/mouse/marking/MarkTriangle.h"
#include "ui/mouse/marking/TriangleMarking.h"
#include "ui/preferences/PricoraChapters.h"

using quotation::ResourceText;
using namespace quotation::analysis_ui;

namespace {

CString Text(UINT id)
{
    return CString(ResourceText(id).c_str());
}

int Decimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 5 : 3;
}

double ToUser(double internal)
{
    return MUserUnit::GetInstance().ConvertFromStlUnitsToUI(int32_t(std::lround(internal)));
}

int32_t ToInternal(double user)
{
    return MUserUnit::GetInstance().ConvertFromUIToStlUnits(user);
}

MStlColor Colorref(const MColor& c)
{
    return ColourToColorref(c.red, c.green, c.blue);
}

} // namespace

CDlgPQAnalysisPage::CDlgPQAnalysisPage(UINT templateId, AnalysisViews* views)
    : CDialog(templateId), m_views(views), m_template(templateId)
{
}

void CDlgPQAnalysisPage::SaveToData()
{
    if (GetSafeHwnd())
        ExchangeControls(true);
}

void CDlgPQAnalysisPage::LoadFromData()
{
    if (!GetSafeHwnd())
        return;
    UpdateControls();
    ExchangeControls(false);
}

bool CDlgPQAnalysisPage::Activate()
{
    LoadFromData();
    ShowAnalysisView();
    return true;
}

bool CDlgPQAnalysisPage::Deactivate()
{
    SaveToData();
    return true;
}

bool CDlgPQAnalysisPage::CreatePageWindow(CWnd* parent, const RECT*)
{
    return CreateChildPage(*this, parent);
}

double CDlgPQAnalysisPage::EditNumber(UINT id) const
{
    CString text;
    if (CWnd* edit = GetDlgItem(int(id)))
        edit->GetWindowText(text);
    double value = 0.0;
    return quotation::settings::ParseTypedNumber(std::wstring(text.GetString()), value) ? value : 0.0;
}

void CDlgPQAnalysisPage::SetEditNumber(UINT id, double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f", Decimals(), value);
    if (CWnd* edit = GetDlgItem(int(id))) {
        CString old;
        edit->GetWindowText(old);
        if (old != text)
            edit->SetWindowText(text);
    }
}

void CDlgPQAnalysisPage::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(int(id)))
        control->EnableWindow(on ? TRUE : FALSE);
}

std::wstring CDlgPQAnalysisPage::AskExportPath()
{
    std::wstring filter = ResourceText(kFilterText);
    for (wchar_t& c : filter)
        if (c == L'|')
            c = L'\0';
    filter.append(2, L'\0');
    const std::wstring extension = ResourceText(kExtensionText);
    std::vector<wchar_t> buffer(4096, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetSafeHwnd();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrDefExt = extension.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&ofn))
        return {};
    return buffer.data();
}

bool CDlgPQAnalysisPage::ExportResultPart(MStlBase* part)
{
    if (!part) {
        AfxMessageBox(kNoResultText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::wstring path = AskExportPath();
    if (path.empty())
        return false;
    const MStlColor first = Colorref(CorvanCore::PartMaterial::GetMarkedTrianglesColor());
    const MStlColor second = Colorref(CorvanCore::PartMaterial::GetSecondMarkColor());
    ColourMarkedTriangles(*part, part->GetMarking(), first, second);
    if (WriteColouredStl(*part, path) != ExportOutcome::Written) {
        AfxMessageBox(kCannotOpenText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (CorvanCore::Part* quoted = m_views->Part())
        EjectorPins::WriteEjectorPinIdFile(*quoted, path);
    return true;
}

// The orientation page.

CDlgPQAnalysisPageOrientation::CDlgPQAnalysisPageOrientation(AnalysisViews* views)
    : CDlgPQAnalysisPage(kTemplate, views)
{
}

CString CDlgPQAnalysisPageOrientation::GetPageTitle() const
{
    return Text(kTitle);
}

void CDlgPQAnalysisPageOrientation::ShowAnalysisView()
{
    m_views->ShowView(kOrientationView);
}

bool CDlgPQAnalysisPageOrientation::Deactivate()
{
    m_views->LeaveView(kOrientationView);
    return CDlgPQAnalysisPage::Deactivate();
}

BOOL CDlgPQAnalysisPageOrientation::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CDlgPQAnalysisPageOrientation::UpdateControls()
{
    // The user coordinate system needs no part; the placement commands do.
    const bool part = m_views->Part() != nullptr;
    for (UINT id : kCommands)
        Enable(id, id == 33516 || part);
}

BOOL CDlgPQAnalysisPageOrientation::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    for (UINT command : kCommands)
        if (id == command && HIWORD(wParam) == BN_CLICKED) {
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, command, 0);
            UpdateControls();
            return TRUE;
        }
    return CDlgPQAnalysisPage::OnCommand(wParam, lParam);
}

// The wall-thickness page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPageWallThickness, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
ON_BN_CLICKED(CDlgPQAnalysisPage::kProbe, OnProbe)
ON_BN_CLICKED(CDlgPQAnalysisPageWallThickness::kLegend, OnLegendButton)
ON_BN_CLICKED(CDlgPQAnalysisPageWallThickness::kLegendUpdate, OnLegendUpdate)
ON_EN_KILLFOCUS(CDlgPQAnalysisPageWallThickness::kMaximum, OnMaximumLeft)
ON_EN_KILLFOCUS(CDlgPQAnalysisPageWallThickness::kMinimum, OnMinimumLeft)
ON_EN_KILLFOCUS(CDlgPQAnalysisPageWallThickness::kLegendMaximum, OnLegendMaximumLeft)
ON_EN_KILLFOCUS(CDlgPQAnalysisPageWallThickness::kLegendMinimum, OnLegendMinimumLeft)
END_MESSAGE_MAP()

CDlgPQAnalysisPageWallThickness::CDlgPQAnalysisPageWallThickness(AnalysisViews* views)
    : CDlgPQAnalysisPage(kTemplate, views)
{
    m_legend = std::make_unique<CDlgColorLegend>(Text(kLegendCaption).GetString(), 1, nullptr);
    // A new window starts from the user's last values, not from what the settings held.
    if (CPreferencesRPPricora* pricora = CurrentPricoraPreferences()) {
        const CPreferencesRPPricoraAnalyses& a = *pricora->analyses;
        maximum = ToUser(a.wallMaxThickness->GetValue());
        minimum = ToUser(a.wallMinThickness->GetValue());
        legendMaximum = ToUser(a.wallMaxVisualisation->GetValue());
        legendMinimum = ToUser(a.wallMinVisualisation->GetValue());
        m_views->thickness.wallAngle = a.wallAngle->GetValue();
        m_views->thickness.passes = std::max(a.iterations->GetValue(), 1);
        m_views->thickness.maxEdge = int32_t(std::lround(a.maxEdgeSize->GetValue()));
        m_views->colours.thin = Colorref(a.colorRangeBegin->GetValue());
        m_views->colours.thick = Colorref(a.colorRangeEnd->GetValue());
    } else {
        maximum = ToUser(m_views->thickness.maximum);
        minimum = ToUser(m_views->thickness.minimum);
        legendMaximum = maximum;
        legendMinimum = minimum;
    }
    SaveToData();
}

CDlgPQAnalysisPageWallThickness::~CDlgPQAnalysisPageWallThickness()
{
    StorePreferences();
}

void CDlgPQAnalysisPageWallThickness::StorePreferences() const
{
    CPreferencesRPPricora* pricora = CurrentPricoraPreferences();
    if (!pricora)
        return;
    CPreferencesRPPricoraAnalyses& a = *pricora->analyses;
    a.wallMaxThickness->SetValue(float(ToInternal(maximum)));
    a.wallMinThickness->SetValue(float(ToInternal(minimum)));
    a.wallMaxVisualisation->SetValue(float(ToInternal(legendMaximum)));
    a.wallMinVisualisation->SetValue(float(ToInternal(legendMinimum)));
}

CString CDlgPQAnalysisPageWallThickness::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPageWallThickness::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* unit = GetDlgItem(int(kUnitLabel)))
        unit->SetWindowText(MUserUnit::GetInstance().GetName());
    LoadFromData();
    if (!m_legend->GetSafeHwnd())
        m_legend->Create(AfxGetMainWnd());
    return TRUE;
}

void CDlgPQAnalysisPageWallThickness::ExchangeControls(bool read)
{
    const std::pair<UINT, double*> fields[] = {
        {kMaximum, &maximum}, {kMinimum, &minimum}, {kLegendMinimum, &legendMinimum}, {kLegendMaximum, &legendMaximum}};
    for (const auto& [id, value] : fields) {
        if (read)
            *value = EditNumber(id);
        else
            SetEditNumber(id, *value);
    }
}

void CDlgPQAnalysisPageWallThickness::SaveToData()
{
    CDlgPQAnalysisPage::SaveToData();
    ThicknessSettings& s = m_views->thickness;
    s.maximum = ToInternal(maximum);
    s.minimum = ToInternal(minimum);
    s.colourUpper = ToInternal(legendMaximum);
    s.colourLower = ToInternal(legendMinimum);
}

void CDlgPQAnalysisPageWallThickness::LoadFromData()
{
    CDlgPQAnalysisPage::LoadFromData();
}

void CDlgPQAnalysisPageWallThickness::UpdateControls()
{
    Enable(kRun, m_views->PartMesh() != nullptr);
    Enable(kProbe, m_views->thicknessSet);
    Enable(kLegendUpdate, m_resultsShown);
}

void CDlgPQAnalysisPageWallThickness::ShowAnalysisView()
{
    m_views->ShowView(kWallThicknessView);
    if (m_legendVisibleOnLeave && m_legend->GetSafeHwnd() && !m_legend->IsWindowVisible())
        OnLegendButton();
}

bool CDlgPQAnalysisPageWallThickness::Deactivate()
{
    EndTriangleMarking(MarkTriangleSubMode::Angle, MarkTriangleSubMode::AnalysedValue);
    m_legendVisibleOnLeave = m_legend->GetSafeHwnd() && m_legend->IsWindowVisible();
    if (m_legendVisibleOnLeave)
        m_legend->ShowWindow(SW_HIDE);
    SaveToData();
    return true;
}

void CDlgPQAnalysisPageWallThickness::SetLegendScale()
{
    m_legend->SetScale(float(legendMinimum), float(legendMaximum));
}

void CDlgPQAnalysisPageWallThickness::RunAnalysis(int)
{
    SaveToData();
    SetLegendScale();
    m_legend->Refresh();
    CWaitCursorScope wait(*this);
    if (m_views->RunThickness() == ThicknessOutcome::Done)
        m_resultsShown = true;
    UpdateControls();
}

void CDlgPQAnalysisPageWallThickness::OnExport()
{
    ExportResultPart(m_views->ThicknessResultPart().mesh.get());
}

void CDlgPQAnalysisPageWallThickness::OnProbe()
{
    ToggleTriangleMarking(MarkTriangleSubMode::AnalysedValue);
}

void CDlgPQAnalysisPageWallThickness::OnMaximumLeft()
{
    maximum = EditNumber(kMaximum);
    m_resultsShown = false;
    legendMaximum = maximum;
    ExchangeControls(false);
    UpdateControls();
}

void CDlgPQAnalysisPageWallThickness::OnMinimumLeft()
{
    minimum = EditNumber(kMinimum);
    m_resultsShown = false;
    legendMinimum = minimum;
    ExchangeControls(false);
    UpdateControls();
}

void CDlgPQAnalysisPageWallThickness::OnLegendMaximumLeft()
{
    legendMaximum = EditNumber(kLegendMaximum);
    maximum = EditNumber(kMaximum);
    if (maximum < legendMaximum) {
        AfxMessageBox(kLegendAboveText, MB_OK | MB_ICONEXCLAMATION);
        legendMaximum = maximum;
        ExchangeControls(false);
    }
}

void CDlgPQAnalysisPageWallThickness::OnLegendMinimumLeft()
{
    legendMinimum = EditNumber(kLegendMinimum);
    minimum = EditNumber(kMinimum);
    if (minimum > legendMinimum) {
        AfxMessageBox(kLegendBelowText, MB_OK | MB_ICONEXCLAMATION);
        legendMinimum = minimum;
        ExchangeControls(false);
    }
}

void CDlgPQAnalysisPageWallThickness::OnLegendButton()
{
    SaveToData();
    CStaticColorMap& bar = m_legend->Bar();
    bar.bottomColour = m_views->colours.thin;
    bar.topColour = m_views->colours.thick;
    SetLegendScale();
    bar.unitText = MUserUnit::GetInstance().GetName();
    if (!m_legend->GetSafeHwnd())
        return;
    const bool visible = m_legend->IsWindowVisible();
    m_legend->ShowWindow(visible ? SW_HIDE : SW_SHOW);
    m_legend->Refresh();
}

void CDlgPQAnalysisPageWallThickness::OnLegendUpdate()
{
    SaveToData();
    SetLegendScale();
    m_legend->Refresh();
    m_views->RecolourThickness();
}
