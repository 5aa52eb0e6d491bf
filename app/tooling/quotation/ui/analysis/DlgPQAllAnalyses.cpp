#include "tooling/quotation/ui/analysis/DlgPQAllAnalyses.h"

#include <cstdio>
#include <optional>
#include <string>

#include "common/MUserUnit.h"
#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/ui/analysis/AnalysisPages.h"
#include "tooling/quotation/ui/analysis/DlgPQAnalysis.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"

using Roughness = CDlgPQAnalysisPageSurfaceRoughness;
using quotation::analysis_ui::RoughnessTable;

namespace {

double Number(CWnd& dialog, UINT id, double fallback)
{
    CString text;
    dialog.GetDlgItemText(int(id), text);
    double value = 0;
    return quotation::settings::ParseTypedNumber(std::wstring(text.GetString()), value) ? value : fallback;
}

void SetNumber(CWnd& dialog, UINT id, double value, int decimals)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f", decimals, value);
    dialog.SetDlgItemText(int(id), text);
}

bool Checked(CWnd& dialog, UINT id)
{
    CWnd* box = dialog.GetDlgItem(int(id));
    return box && box->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void Check(CWnd& dialog, UINT id, bool on)
{
    if (CWnd* box = dialog.GetDlgItem(int(id)))
        box->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
}

int Decimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 5 : 3;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPQAllAnalyses, CDialog)
ON_CBN_SELCHANGE(CDlgPQAllAnalyses::kTableBox, OnTableChange)
ON_CBN_SELCHANGE(CDlgPQAllAnalyses::kColumnBox, OnColumnChange)
ON_CBN_SELCHANGE(CDlgPQAllAnalyses::kRowBox, OnRowChange)
ON_BN_CLICKED(CDlgPQAllAnalyses::kAdvanced, OnAdvanced)
END_MESSAGE_MAP()

CDlgPQAllAnalyses::CDlgPQAllAnalyses(CDlgPQAnalysis* analyses, CWnd* parent)
    : CDialog(kTemplate, parent), m_analyses(analyses)
{
}

HWND CDlgPQAllAnalyses::Box(UINT id) const
{
    CWnd* box = GetDlgItem(int(id));
    return box ? box->GetSafeHwnd() : nullptr;
}

BOOL CDlgPQAllAnalyses::OnInitDialog()
{
    CDialog::OnInitDialog();
    Check(*this, kWallCheck, wallThickness);
    Check(*this, kDraftCheck, draft);
    Check(*this, kRoughnessCheck, roughness);
    for (UINT id = kUnitFirst; id < kUnitFirst + 2; ++id)
        SetDlgItemText(int(id), MUserUnit::GetInstance().GetName());
    if (CDlgPQAnalysisPageWallThickness* wall = m_analyses->WallThicknessPage()) {
        SetNumber(*this, kMaximum, wall->maximum, Decimals());
        SetNumber(*this, kMinimum, wall->minimum, Decimals());
    }
    SetNumber(*this, kDraftAngle, m_analyses->Views().draftAngle, 2);
    // The table box in the table set's order, then the page's selection where there is one.
    if (HWND tables = Box(kTableBox)) {
        for (const auto& [name, table] : m_analyses->Tables())
            ::SendMessageW(tables, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        const quotation::analysis_ui::AnalysisViews& views = m_analyses->Views();
        if (views.roughnessTable.empty() ||
            ::SendMessageW(tables, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(views.roughnessTable.c_str())) < 0)
            ::SendMessageW(tables, CB_SETCURSEL, 0, 0);
        OnTableChange();
        if (!views.roughnessColumn.empty() &&
            ::SendMessageW(Box(kColumnBox), CB_SELECTSTRING, WPARAM(-1),
                           reinterpret_cast<LPARAM>(views.roughnessColumn.c_str())) >= 0)
            OnColumnChange();
        if (!views.roughnessRow.empty() &&
            ::SendMessageW(Box(kRowBox), CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(views.roughnessRow.c_str())) >= 0)
            OnRowChange();
    }
    return TRUE;
}

void CDlgPQAllAnalyses::OnTableChange()
{
    const std::optional<std::wstring> name = Roughness::Selected(Box(kTableBox));
    const auto found = name ? m_analyses->Tables().find(*name) : m_analyses->Tables().end();
    const RoughnessTable* table = found != m_analyses->Tables().end() ? &found->second : nullptr;
    Roughness::FillColumnBox(table, Box(kColumnBox), std::nullopt);
    ::SendMessageW(Box(kColumnBox), CB_SETCURSEL, 0, 0);
    Roughness::FillRowBox(table, Box(kRowBox), Roughness::Selected(Box(kColumnBox)));
}

void CDlgPQAllAnalyses::OnColumnChange()
{
    const std::optional<std::wstring> name = Roughness::Selected(Box(kTableBox));
    const auto found = name ? m_analyses->Tables().find(*name) : m_analyses->Tables().end();
    Roughness::FillRowBox(found != m_analyses->Tables().end() ? &found->second : nullptr, Box(kRowBox),
                          Roughness::Selected(Box(kColumnBox)));
}

void CDlgPQAllAnalyses::OnRowChange()
{
    const std::optional<std::wstring> name = Roughness::Selected(Box(kTableBox));
    const auto found = name ? m_analyses->Tables().find(*name) : m_analyses->Tables().end();
    Roughness::FillColumnBox(found != m_analyses->Tables().end() ? &found->second : nullptr, Box(kColumnBox),
                             std::nullopt);
}

void CDlgPQAllAnalyses::OnAdvanced()
{
    if (CDlgPQAnalysisPageWallThickness* wall = m_analyses->WallThicknessPage())
        wall->OnAdvancedParameters();
}

void CDlgPQAllAnalyses::OnOK()
{
    wallThickness = Checked(*this, kWallCheck);
    draft = Checked(*this, kDraftCheck);
    roughness = Checked(*this, kRoughnessCheck);
    CDlgPQAnalysisPageWallThickness* wall = m_analyses->WallThicknessPage();
    if (wall) {
        wall->maximum = Number(*this, kMaximum, wall->maximum);
        wall->minimum = Number(*this, kMinimum, wall->minimum);
        // The legend spans what is analysed, as leaving the page's edits makes it.
        wall->legendMaximum = wall->maximum;
        wall->legendMinimum = wall->minimum;
    }
    quotation::analysis_ui::AnalysisViews& views = m_analyses->Views();
    views.draftAngle = float(Number(*this, kDraftAngle, views.draftAngle));
    const std::wstring table = Roughness::Selected(Box(kTableBox)).value_or(L""),
                       row = Roughness::Selected(Box(kRowBox)).value_or(L""),
                       column = Roughness::Selected(Box(kColumnBox)).value_or(L"");
    CDialog::OnOK();

    const auto run = [](CDlgPQAnalysisPage* page) {
        if (!page)
            return;
        // The members the dialog set reach the page's controls first, so its own save
        // keeps them.
        page->LoadFromData();
        page->ShowAnalysisView();
        page->RunAnalysis(0);
    };
    if (wallThickness)
        run(wall);
    if (draft)
        run(m_analyses->FindPage(CDlgPQAnalysisPageDraft::kTitle));
    if (roughness)
        if (auto* page = dynamic_cast<Roughness*>(m_analyses->FindPage(Roughness::kKey))) {
            page->ShowAnalysisView();
            page->SetSelectionAndRun(table, row, column);
        }
    if (CDlgPQAnalysisPage* orientation = m_analyses->FindPage(CDlgPQAnalysisPageOrientation::kTitle))
        orientation->ShowAnalysisView();
}
