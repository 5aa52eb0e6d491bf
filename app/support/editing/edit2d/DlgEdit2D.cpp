#include "support/editing/edit2d/DlgEdit2D.h"

#include <memory>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/commands/SupportCommands.h"
#include "platform/win/controls/CommCtrl.h"
#include "support/editing/edit2d/Edit2DWindows.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/LineMode.h"
#include "ui/controlkit/controls/SmallControls.h"

namespace {

constexpr uint32_t kSurfacesFormat = 34412;
constexpr UINT kEdit2DSelectAll = 2612, kEdit2DDeselectAll = 2613;
CDlgEdit2D* g_edit2DInstance = nullptr;

} // namespace

CString SupportSurfacesCountText(size_t count)
{
    std::wstring format = LoadResourceText(kSurfacesFormat);
    size_t conversions = 0;
    bool integer = false;
    for (size_t i = 0; i + 1 < format.size(); ++i)
        if (format[i] == L'%') {
            if (format[i + 1] == L'%') {
                ++i;
                continue;
            }
            ++conversions;
            integer = format[i + 1] == L'd' || format[i + 1] == L'i' || format[i + 1] == L'u';
        }
    if (conversions != 1 || !integer)
        format = L"Surfaces: %d";
    CString text;
    text.Format(format.c_str(), int(count));
    return text;
}

BEGIN_MESSAGE_MAP(CDlgEdit2D, CDialogCorvan)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgEdit2D::CDlgEdit2D(CWnd* parent) : CDialogCorvan(kTemplate, parent)
{
    autoApply = Edit2DSetting(L"AutoApplyEdit2D", true);
    showAll = Edit2DSetting(L"ShowAllEdit2D", false);
    autoZoom = Edit2DSetting(L"AutoZoomEdit2D", false);
    autoUnzoom = Edit2DSetting(L"AutoUnzoomEdit2D", false);
    showSurrounding = Edit2DSetting(L"ShowSurrounding", false);
    m_fromAbove = Edit2DSetting(L"SupportViewOrientation2D", true);
    circleSegments = Edit2DIntSetting(L"m_edit2d_num_circle_segments", 32);
    cornerLines = Edit2DIntSetting(L"m_edit2d_num_reinforcement_corner_lines", 3);
    cornerDistance = Edit2DFloatSetting(L"m_edit2d_reinforcement_corner_distance", 5.0f);
    m_cornerMm = MUserUnit::GetInstance().ConvertFromUIToMm(cornerDistance);
    gussetToBlock = Edit2DSetting(L"m_edit2d_gusset_to_block", false) ? 1 : 0;
    g_edit2DInstance = this;
}

CDlgEdit2D::~CDlgEdit2D()
{
    if (g_edit2DInstance == this)
        g_edit2DInstance = nullptr;
}

CDlgEdit2D* CDlgEdit2D::Instance()
{
    return g_edit2DInstance;
}

MSupport* CDlgEdit2D::FindSupport()
{
    m_support = FindEditedSupport();
    return m_support;
}

bool CDlgEdit2D::IsSurfaceEditable() const
{
    const MSupportSurface* surface = m_support ? m_support->currentSurface : nullptr;
    return surface && surface->supportType >= 0 && surface->supportType <= 12;
}

BOOL CDlgEdit2D::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kEdit2DIcon)))
        SetIcon(icon, FALSE);
    m_view = dynamic_cast<CItemView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, int(kView))));
    if (m_view) {
        m_view->SetSupport(FindSupport());
        m_view->SetOrientation(!m_fromAbove);
        m_view->DiscardPendingLines();
    }
    std::vector<Edit2DButton> buttons = Edit2DViewButtons();
    // The select tools keep their captions alone: their tips name other acts.
    const wchar_t* const tools = kEdit2DToolStrip;
    buttons.insert(buttons.end(), {{2605, tools, 0, 41309}, {1383, tools, 1, 41310}, {2606, tools, 2, 41311},
                                   {1380, tools, 3, 41312}, {1384, tools, 4, 41314}, {1389, tools, 23, 41312},
                                   {1386, tools, 5, 41318}, {1385, tools, 6, 41313}, {2616, tools, 7, 41315},
                                   {2617, tools, 8, 41316}, {1381, tools, 9, 41329}, {1391, tools, 10, 41330},
                                   {kCutBox, tools, 11, 41319}, {kCutPolygon, tools, 12, 41320},
                                   {kFocusMainView, tools, 13, 41304}, {kFocusMainView2, tools, 13, 41305},
                                   {kEdit2DSelectAll, tools, 14, 41328}, {kEdit2DDeselectAll, tools, 15, 41306}});
    m_buttons = MakeEdit2DButtons(*this, buttons);
    ::EnableWindow(::GetDlgItem(m_hWnd, int(kApply)), !autoApply);
    ShowExtraRow(kNoRow);
    UpdateData(FALSE);
    OnAutoApply();
    return TRUE;
}

void CDlgEdit2D::OnDestroy()
{
    m_view = nullptr;
    CDialogCorvan::OnDestroy();
}

void CDlgEdit2D::RefreshFromSupport(bool zoom)
{
    MSupport* support = FindSupport();
    if (!support || !support->currentSurface || !m_view)
        return;
    surfaceNumber = support->currentSurface->index + 1;
    m_surfacesText = SupportSurfacesCountText(support->SurfaceCount());
    m_view->ResetModes();
    m_view->SetSupport(support);
    if (zoom) {
        // A view never fitted has no window to show: the whole support at first.
        if (autoUnzoom || !m_view->GetViewPoint().IsProjectionValid())
            m_view->ZoomToSupport();
        if (autoZoom)
            m_view->ZoomToActiveSurface(showSurrounding);
    }
    m_view->SetShowAll(showAll);
    m_view->SetDrawActiveContent(true);
    m_view->RequestRedraw();
    if (m_hWnd)
        UpdateData(FALSE);
}

void CDlgEdit2D::SetOrientation(bool fromAbove)
{
    if (fromAbove == m_fromAbove)
        return;
    m_fromAbove = fromAbove;
    if (!m_view)
        return;
    m_view->SetSupport(FindSupport());
    LayoutControls();
    // Walls drawn but not applied are model points: they stay, only their pixels move.
    m_view->SetOrientation(!fromAbove);
    RefreshFromSupport(true);
}

void CDlgEdit2D::Refresh()
{
    if (!m_view)
        return;
    // A redo leaves walls drawn but not applied as they were: they are applied later.
    m_view->SetSupport(FindSupport());
    m_view->ResetModes();
    m_view->ZoomToSupport();
}

void CDlgEdit2D::ResetEditor()
{
    surfaceNumber = 0;
    m_support = nullptr;
    if (m_view)
        EmptyEdit2DView(*m_view);
    if (m_hWnd)
        UpdateData(FALSE);
}

void CDlgEdit2D::Discard()
{
    if (!autoApply && m_view)
        m_view->DiscardPendingLines();
}

void CDlgEdit2D::FocusView()
{
    if (m_view)
        m_view->SetFocus();
}

void CDlgEdit2D::EnableEditing()
{
    if (!FindSupport() || !m_support->currentSurface)
        return;
    const bool editable = IsSurfaceEditable();
    for (const UINT id : kLineTools)
        ::EnableWindow(::GetDlgItem(m_hWnd, int(id)), editable);
    for (const UINT id : {kEdit2DSelectAll, kEdit2DDeselectAll, kAutoApply, kCutBox, kCutPolygon, kSelectSingle, kSelectChain})
        ::EnableWindow(::GetDlgItem(m_hWnd, int(id)), editable);
    ::EnableWindow(::GetDlgItem(m_hWnd, int(kApply)), editable && !autoApply);
}

void CDlgEdit2D::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate)
        EnableEditing();
    const std::pair<UINT, bool*> checks[] = {{kAutoApply, &autoApply},   {kShowAll, &showAll},
                                             {kAutoZoom, &autoZoom},     {kAutoUnzoom, &autoUnzoom},
                                             {kShowSurrounding, &showSurrounding}, {kLineWidth, &lineWidthByScale}};
    for (const auto& [id, value] : checks)
        ExchangeCheckBox(dx, m_hWnd, id, *value);
    DDX_Text(dx, int(kSurfaceNumber), surfaceNumber);
    if (!dx->m_bSaveAndValidate)
        DDX_Text(dx, int(kSurfacesText), m_surfacesText);
    DDX_Radio(dx, int(kGussetToPart), gussetToBlock);
    // The counts are plain numbers; the distance is a length in the user's unit.
    const bool validate = dx->m_bSaveAndValidate && IsWindowVisible();
    const bool inch = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    // Read into copies: a value that fails its check leaves every member as it was.
    int segments = circleSegments, lines = cornerLines;
    float distance = cornerDistance;
    DDX_Text(dx, int(kCircleSegments), segments);
    if (validate)
        DDV_MinMaxInt(dx, segments, 0, 200000);
    DDX_Text(dx, int(kCornerLines), lines);
    if (validate)
        DDV_MinMaxInt(dx, lines, 0, 200000);
    DDX_Text(dx, int(kCornerDistance), distance);
    if (validate)
        DDV_MinMaxFloat(dx, distance, 0.0f, inch ? 8000.0f : 200000.0f);
    circleSegments = segments;
    cornerLines = lines;
    if (distance != cornerDistance)
        m_cornerMm = MUserUnit::GetInstance().ConvertFromUIToMm(distance);
    cornerDistance = distance;
    SetEdit2DIntSetting(L"m_edit2d_num_circle_segments", circleSegments);
    SetEdit2DIntSetting(L"m_edit2d_num_reinforcement_corner_lines", cornerLines);
    SetEdit2DFloatSetting(L"m_edit2d_reinforcement_corner_distance", cornerDistance);
    SetEdit2DSetting(L"m_edit2d_gusset_to_block", gussetToBlock != 0);
    if (!dx->m_bSaveAndValidate)
        AppendUnitToLabel();
}

void CDlgEdit2D::OnUserUnitChanged()
{
    cornerDistance = float(MUserUnit::GetInstance().ConvertFromMmToUI(m_cornerMm));
    SetEdit2DFloatSetting(L"m_edit2d_reinforcement_corner_distance", cornerDistance);
    if (m_hWnd) {
        CDataExchange show(this, FALSE);
        DDX_Text(&show, int(kCornerDistance), cornerDistance);
        AppendUnitToLabel();
    }
}

void CDlgEdit2D::AppendUnitToLabel()
{
    HWND label = ::GetDlgItem(m_hWnd, int(kCornerDistanceLabel));
    if (!label)
        return;
    wchar_t buffer[256] = {};
    ::GetWindowTextW(label, buffer, 256);
    std::wstring text = buffer;
    // A unit appended before goes, with the space before it.
    if (!text.empty() && text.back() == L')') {
        const size_t open = text.rfind(L'(');
        if (open != std::wstring::npos)
            text.erase(open > 0 ? open - 1 : open);
    }
    // A unit not named yet (before the preferences set it) by its kind.
    const MUserUnit& unit = MUserUnit::GetInstance();
    std::wstring name = unit.GetName();
    if (name.empty())
        name = unit.GetAbbreviation();
    if (name.empty())
        name = unit.GetUnit() == MUserUnit::UNIT_INCH ? L"in" : L"mm";
    text += L" (" + name + L")";
    ::SetWindowTextW(label, text.c_str());
}

void CDlgEdit2D::ShowExtraRow(ExtraRow row)
{
    m_row = row;
    const struct {
        UINT id;
        ExtraRow row;
    } controls[] = {{kCircleSegments, kCircleRow},   {kCircleLabel, kCircleRow},
                    {kCornerLines, kCornerRow},      {kCornerLinesLabel, kCornerRow},
                    {kCornerDistance, kCornerRow},   {kCornerDistanceLabel, kCornerRow},
                    {kGussetToPart, kGussetRow},     {kGussetToBlock, kGussetRow}};
    for (const auto& c : controls)
        if (HWND control = ::GetDlgItem(m_hWnd, int(c.id)))
            ::ShowWindow(control, c.row == row ? SW_SHOW : SW_HIDE);
    LayoutControls();
}

void CDlgEdit2D::OnAutoApply()
{
    UpdateData(TRUE);
    MMouse2DLine* line = m_view ? m_view->GetLineMode() : nullptr;
    if (autoApply && line)
        line->ApplyPendingLines();
    ::EnableWindow(::GetDlgItem(m_hWnd, int(kApply)), !autoApply);
    SetEdit2DSetting(L"AutoApplyEdit2D", autoApply);
    if (line)
        line->SetAutomaticApply(autoApply);
}

BOOL CDlgEdit2D::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = UINT(wParam & 0xFFFF);
    const UINT code = UINT((wParam >> 16) & 0xFFFF);
    if (code == EN_KILLFOCUS && (id == kCircleSegments || id == kCornerLines || id == kCornerDistance)) {
        // A value that fails its check gives way to the one kept.
        if (!UpdateData(TRUE))
            UpdateData(FALSE);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CDialogCorvan::OnCommand(wParam, lParam);
    if (id == kGussetToPart || id == kGussetToBlock) {
        UpdateData(TRUE);
        return TRUE;
    }
    for (int kind = 0; kind < 12; ++kind)
        if (kLineTools[kind] == id) {
            if (!m_view)
                return TRUE;
            if (kind == 3) {
                m_view->ResetModes();
                Discard();
            }
            ShowExtraRow(kind == 9 ? kCircleRow : kind == 11 ? kCornerRow : kind == 3 ? kGussetRow : kNoRow);
            m_view->SelectLineTool(kind);
            FocusView();
            return TRUE;
        }
    switch (id) {
    case kCutBox:
    case kCutPolygon:
        if (!m_view)
            return TRUE;
        m_view->ResetModes();
        Discard();
        m_view->SelectCutTool(id == kCutBox ? 0 : 1);
        FocusView();
        return TRUE;
    case kSelectSingle:
    case kSelectChain:
        if (!m_view)
            return TRUE;
        Discard();
        m_view->SelectSelectTool(id == kSelectSingle ? 0 : 1);
        FocusView();
        return TRUE;
    case kZoomWindow:
    case kFit:
    case kZoomIn:
    case kZoomOut:
        if (!m_view)
            return TRUE;
        m_view->ResetModes();
        Discard();
        if (id == kZoomWindow)
            m_view->ActivateZoomWindow();
        else if (id == kFit)
            m_view->ZoomToSupport();
        else
            m_view->ZoomBy(id == kZoomIn ? 0.8 : 1.25);
        FocusView();
        return TRUE;
    case kApply:
        if (MMouse2DLine* line = m_view ? m_view->GetLineMode() : nullptr)
            line->ApplyPendingLines();
        FocusView();
        return TRUE;
    case kAutoApply:
        OnAutoApply();
        FocusView();
        return TRUE;
    case kShowAll:
        Discard();
        UpdateData(TRUE);
        SetEdit2DSetting(L"ShowAllEdit2D", showAll);
        RefreshFromSupport(false);
        FocusView();
        return TRUE;
    case kAutoZoom:
    case kAutoUnzoom:
        UpdateData(TRUE);
        // Never both: the one switched on switches the other off.
        if (id == kAutoZoom && autoZoom)
            autoUnzoom = false;
        if (id == kAutoUnzoom && autoUnzoom)
            autoZoom = false;
        SetEdit2DSetting(L"AutoZoomEdit2D", autoZoom);
        SetEdit2DSetting(L"AutoUnzoomEdit2D", autoUnzoom);
        if (m_view && (autoZoom || autoUnzoom)) {
            Discard();
            if (autoZoom)
                m_view->ZoomToActiveSurface(showSurrounding);
            else
                m_view->ZoomToSupport();
        }
        UpdateData(FALSE);
        FocusView();
        return TRUE;
    case kShowSurrounding:
        UpdateData(TRUE);
        SetEdit2DSetting(L"ShowSurrounding", showSurrounding);
        if (autoZoom && m_view) {
            Discard();
            m_view->ZoomToActiveSurface(showSurrounding);
        }
        UpdateData(FALSE);
        FocusView();
        return TRUE;
    case kLineWidth:
        UpdateData(TRUE);
        if (m_view) {
            m_view->SetLineWidthByScale(lineWidthByScale);
            m_view->RequestRedraw();
            m_view->ResetModes();
        }
        Discard();
        FocusView();
        return TRUE;
    case kFocusMainView:
    case kFocusMainView2:
        if (m_view)
            m_view->ResetModes();
        Discard();
        FocusThroughMainView(m_view);
        return TRUE;
    case kEdit2DSelectAll:
        Discard();
        SupportGeneration::SelectAllSurfaceElements();
        FocusView();
        return TRUE;
    case kEdit2DDeselectAll:
        Discard();
        SupportGeneration::DeselectAllSurfaceElements();
        FocusView();
        return TRUE;
    default:
        return CDialogCorvan::OnCommand(wParam, lParam);
    }
}

BOOL CDlgEdit2D::PreTranslateMessage(MSG* msg)
{
    return OfferKeyToFrame(*this, m_view, msg) || CDialogCorvan::PreTranslateMessage(msg);
}

void CDlgEdit2D::OnOK()
{
    // Enter in the surface number only checks the number: the dialog stays open.
    if (::GetFocus() == ::GetDlgItem(m_hWnd, int(kSurfaceNumber))) {
        const int previous = surfaceNumber;
        UpdateData(TRUE);
        const size_t count = FindSupport() ? m_support->SurfaceCount() : 0;
        if (surfaceNumber < 1 || size_t(surfaceNumber) > count) {
            surfaceNumber = previous;
            UpdateData(FALSE);
        } else if (m_view) {
            m_view->ResetModes();
            Discard();
        }
        return;
    }
    ShowWindow(SW_HIDE);
}

void CDlgEdit2D::OnCancel()
{
    ShowWindow(SW_HIDE);
}

void CDlgEdit2D::OnSize(UINT type, int cx, int cy)
{
    CDialogCorvan::OnSize(type, cx, cy);
    if (!m_view)
        return;
    LayoutControls();
    // A new size is no reason to lose walls drawn but not applied.
    m_view->SetOrientation(!m_fromAbove);
}

void CDlgEdit2D::LayoutControls()
{
    if (!m_view || !m_hWnd)
        return;
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // The extra rows stand along the bottom: edits 8 pixels above it, labels 5, radios 10.
    const LONG bottom = client.bottom;
    const struct {
        UINT id;
        LONG above;
    } rows[] = {{kCircleSegments, 8},  {kCornerLines, 8},      {kCornerDistance, 8},     {kCircleLabel, 5},
                {kCornerLinesLabel, 5}, {kCornerDistanceLabel, 5}, {kGussetToPart, 10}, {kGussetToBlock, 10}};
    for (const auto& row : rows)
        if (HWND control = ::GetDlgItem(m_hWnd, int(row.id))) {
            const RECT r = ControlRectInDialog(*this, row.id);
            ::MoveWindow(control, r.left, bottom - row.above - (r.bottom - r.top), r.right - r.left, r.bottom - r.top,
                         TRUE);
        }
    // The buttons stand along the left and the top; the view takes the rest.
    const LONG limit = m_row != kNoRow ? ControlRectInDialog(*this, kCircleSegments).top : bottom;
    PlaceEdit2DView(*this, *m_view, 2611, 1380, limit);
}

std::unique_ptr<CWnd> MakeSupportEdit2DWindow(CWnd* parent)
{
    RegisterEdit2DWindowParts();
    auto dialog = std::make_unique<CDlgEdit2D>(parent);
    dialog->Create(CDlgEdit2D::kTemplate, parent);
    return std::unique_ptr<CWnd>(std::move(dialog));
}
