/*
 * Sets up and runs several analyses from one modal dialog. OnInitDialog fills the controls from
 * the analysis window's pages and shared views, and the combo box handlers keep the column and row
 * lists in step with the chosen table. OnOK writes the entries back, closes the dialog and only
 * then runs the ticked analyses one after another. The pages and views belong to the analysis
 * window, which must outlive this dialog.
 */
#include "tooling/quotation/ui/analysis/DlgPQAllAnalyses.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "common/MUserUnit.h"
#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/analysis/AnalysisPages.h"
#include "tooling/quotation/ui/analysis/DlgPQAnalysis.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"

using Roughness = CDlgPQAnalysisPageSurfaceRoughness;
using quotation::analysis_ui::RoughnessTable;

namespace {

// An entry that does not parse yields the fallback. OnOK passes the present value there, so a bad
// entry leaves the setting as it was.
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

// A control missing from the template counts as not ticked.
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

// Inches get more decimals because the unit is larger: 0.001 inch is already 0.0254 mm.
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
    Check(*this, kPartingCheck, partingLine);
    Check(*this, kUndercutCheck, undercut);
    Check(*this, kMillCheck, mill);
    // The ids are 44630, 44631 and 44682; the third does not follow on from the others.
    for (UINT id : {kUnitFirst, kUnitFirst + 1, kUnitThird})
        SetDlgItemText(int(id), MUserUnit::GetInstance().GetName());
    quotation::analysis_ui::AnalysisViews& views = m_analyses->Views();
    // A dynamic_cast of null gives null, so an absent page and one of another type are both
    // skipped here.
    if (auto* parting = dynamic_cast<CDlgPQAnalysisPagePartingLine*>(
            m_analyses->FindPage(CDlgPQAnalysisPagePartingLine::kKey))) {
        SetNumber(*this, kPartingAngle, parting->bandAngle, 2);
        if (CWnd* box = GetDlgItem(int(kPartingRegion))) {
            // The position in the box is used as the region number, here and in OnOK, so the order
            // of these strings must match the values of region.
            for (UINT id : {44684u, 44685u, 44686u})
                box->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(quotation::ResourceText(id).c_str()));
            box->SendMessage(CB_SETCURSEL, WPARAM(parting->region));
        }
    }
    // The undercut length is kept in STL units and needs converting both ways; the mill sizes are
    // shown and stored without conversion.
    SetNumber(*this, kUndercutLength, MUserUnit::GetInstance().ConvertFromStlUnitsToUI(views.undercutLength), Decimals());
    SetNumber(*this, kMillDiameter, views.millDiameter, Decimals());
    SetNumber(*this, kMillLength, views.millLength, Decimals());
    // Only 1 means inside; any other value shows as outside, and OnOK stores that as 0.
    Check(*this, kMillInside, views.millSide == 1);
    Check(*this, kMillOutside, views.millSide != 1);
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
        // CB_SELECTSTRING answers below zero when nothing matches, for instance when the
        // remembered table is no longer in the set; the first table is then taken.
        if (views.roughnessTable.empty() ||
            ::SendMessageW(tables, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(views.roughnessTable.c_str())) < 0)
            ::SendMessageW(tables, CB_SETCURSEL, 0, 0);
        // Selecting by message raises no CBN_SELCHANGE, so the handlers are called by hand. The
        // table must come first because it fills the two boxes in which the remembered column and
        // row are then looked up.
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
    // With no selection or an unknown name the table is null, and both fill functions are still
    // called with it. The columns are filled and the first one selected before the rows, because
    // the row list is asked for by the selected column.
    const std::optional<std::wstring> name = Roughness::Selected(Box(kTableBox));
    const auto found = name ? m_analyses->Tables().find(*name) : m_analyses->Tables().end();
    const RoughnessTable* table = found != m_analyses->Tables().end() ? &found->second : nullptr;
    Roughness::FillColumnBox(table, Box(kColumnBox), std::nullopt);
    ::SendMessageW(Box(kColumnBox), CB_SETCURSEL, 0, 0);
    Roughness::FillRowBox(table, Box(kRowBox), Roughness::Selected(Box(kColumnBox)));
}

// Only the row box is filled again, for the column now selected; the column box keeps its list and
// selection.
void CDlgPQAllAnalyses::OnColumnChange()
{
    const std::optional<std::wstring> name = Roughness::Selected(Box(kTableBox));
    const auto found = name ? m_analyses->Tables().find(*name) : m_analyses->Tables().end();
    Roughness::FillRowBox(found != m_analyses->Tables().end() ? &found->second : nullptr, Box(kRowBox),
                          Roughness::Selected(Box(kColumnBox)));
}

// The chosen row is not passed on: the column list is requested with no restriction, just as in
// OnTableChange.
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

// Works in two halves around CDialog::OnOK. Everything is read from the controls first, while the
// dialog is still open; the analyses run afterwards from the pages, the views and local copies.
void CDlgPQAllAnalyses::OnOK()
{
    // The ticks go back into the public members, so the caller can read them after the dialog
    // closes and OnInitDialog would show them again.
    wallThickness = Checked(*this, kWallCheck);
    draft = Checked(*this, kDraftCheck);
    roughness = Checked(*this, kRoughnessCheck);
    partingLine = Checked(*this, kPartingCheck);
    undercut = Checked(*this, kUndercutCheck);
    mill = Checked(*this, kMillCheck);
    auto* parting =
        dynamic_cast<CDlgPQAnalysisPagePartingLine*>(m_analyses->FindPage(CDlgPQAnalysisPagePartingLine::kKey));
    if (parting) {
        parting->bandAngle = float(Number(*this, kPartingAngle, parting->bandAngle));
        // CB_GETCURSEL gives -1 without a selection; region then keeps its value.
        if (CWnd* box = GetDlgItem(int(kPartingRegion)); box && box->SendMessage(CB_GETCURSEL) >= 0)
            parting->region = int(box->SendMessage(CB_GETCURSEL));
    }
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
    // The fallback is converted to display units first because the whole result of Number is
    // converted back to STL units. A typed -2 comes out negative and is stored as 0.
    views.undercutLength = std::max(MUserUnit::GetInstance().ConvertFromUIToStlUnits(Number(
                                        *this, kUndercutLength,
                                        MUserUnit::GetInstance().ConvertFromStlUnitsToUI(views.undercutLength))),
                                    int32_t(0));
    views.millDiameter = Number(*this, kMillDiameter, views.millDiameter);
    views.millLength = Number(*this, kMillLength, views.millLength);
    views.millSide = Checked(*this, kMillInside) ? 1 : 0;
    // Copied as strings because they are used after the dialog has ended; an empty string stands
    // for no selection.
    const std::wstring table = Roughness::Selected(Box(kTableBox)).value_or(L""),
                       row = Roughness::Selected(Box(kRowBox)).value_or(L""),
                       column = Roughness::Selected(Box(kColumnBox)).value_or(L"");
    CDialog::OnOK();

    // Takes null for a page that was not found, so the calls below need no check of their own.
    const auto run = [](CDlgPQAnalysisPage* page) {
        if (!page)
            return;
        // The members the dialog set reach the page's controls first, so its own save
        // keeps them.
        page->LoadFromData();
        page->ShowAnalysisView();
        page->RunAnalysis(0);
    };
    if (partingLine)
        run(parting);
    if (undercut)
        run(m_analyses->FindPage(CDlgPQAnalysisPageUndercut::kTitle));
    if (wallThickness)
        run(wall);
    if (draft)
        run(m_analyses->FindPage(CDlgPQAnalysisPageDraft::kTitle));
    // This page does not go through run: its table, row and column were not written to the page
    // beforehand, so they are handed over with the call that starts the analysis. The argument
    // order is table, row, column.
    if (roughness)
        if (auto* page = dynamic_cast<Roughness*>(m_analyses->FindPage(Roughness::kKey))) {
            page->ShowAnalysisView();
            page->SetSelectionAndRun(table, row, column);
        }
    if (mill)
        run(m_analyses->FindPage(CDlgPQAnalysisPageMill::kTitle));
    // Comes last so that it replaces the view of whichever analysis ran before it; it happens even
    // when no box is ticked.
    if (CDlgPQAnalysisPage* orientation = m_analyses->FindPage(CDlgPQAnalysisPageOrientation::kTitle))
        orientation->ShowAnalysisView();
}
