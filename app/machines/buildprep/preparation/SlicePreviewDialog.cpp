#include "machines/buildprep/preparation/SlicePreviewDialog.h"

#include <algorithm>
#include <cwchar>

#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "platform/win/window/Input.h"

namespace buildprep::preview {

bool PreviewState::SetLayersPerStep(int32_t layers)
{
    bool clamped = false;
    m_layersPerStep = ClampLayersPerStep(layers, clamped);
    return !clamped;
}

int32_t PreviewState::Snapped(int64_t height) const
{
    const int64_t step = int64_t(m_layersPerStep) * m_thickness;
    height = std::clamp<int64_t>(height, INT32_MIN, INT32_MAX);
    if (step <= 0 || step > INT32_MAX)
        return int32_t(height);
    return SnapToSteps(int32_t(height), int32_t(step), m_span);
}

void PreviewState::SetHeight(int32_t height) { m_height = Snapped(height); }

void PreviewState::Step(int direction)
{
    m_height = Snapped(int64_t(m_height) + int64_t(direction) * m_layersPerStep * m_thickness);
}

bool PreviewState::MoveSlider(int32_t position)
{
    const int32_t before = SliderPos();
    const int32_t height = m_height;
    SetHeight(SliderHeight(std::clamp(position, 0, 100), m_span));
    if (SliderPos() != before)
        return true;
    // Landing back on the same position leaves the preview where it was.
    m_height = height;
    return false;
}

PartSpan ActivePartSpan()
{
    PartSpan span;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return span;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(database->GetActiveDataSet())) {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, true, MMTransformMatrix());
        if (box.v[4] > box.v[5])
            continue;
        span.lowest = span.set ? std::min(span.lowest, box.v[4]) : box.v[4];
        span.highest = span.set ? std::max(span.highest, box.v[5]) : box.v[5];
        span.set = true;
    }
    return span;
}

} // namespace buildprep::preview

BEGIN_MESSAGE_MAP(CDlgPreviewSlicer, CDialogCorvan)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_DOWN, OnDown)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_UP, OnUp)
    ON_EN_KILLFOCUS(CDlgPreviewSlicer::IDC_HEIGHT, OnHeightKilled)
    ON_EN_KILLFOCUS(CDlgPreviewSlicer::IDC_LAYERS, OnLayersKilled)
END_MESSAGE_MAP()

CDlgPreviewSlicer::CDlgPreviewSlicer(CWnd* parent) : CDialogCorvan(IDD, parent) {}

BOOL CDlgPreviewSlicer::Create(CWnd* parent) { return CDialogCorvan::Create(IDD, parent); }

BOOL CDlgPreviewSlicer::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_slider.SubclassDlgItem(int(IDC_SLIDER), this);
    m_slider.SetRange(0, 100);
    m_slider.SetLineSize(1);
    m_slider.SetPageSize(10);
    SetDlgItemText(int(IDC_UNIT), L"mm");
    ShowValues();
    return TRUE;
}

namespace {

void MarkPreviewOpen(bool open)
{
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        application->SetSlicePreview(open);
}

} // namespace

void CDlgPreviewSlicer::Open()
{
    MarkPreviewOpen(true);
    m_state.SetSpan(buildprep::preview::ActivePartSpan());
    m_state.SetHeight(m_state.Height());
    ShowValues();
    ShowWindow(SW_SHOW);
    Apply();
}

void CDlgPreviewSlicer::ShowValues()
{
    if (!m_hWnd)
        return;
    wchar_t text[64];
    std::swprintf(text, 64, L"%.4f", double(m_state.Height()) / buildprep::preview::kUnitsPerMm);
    SetDlgItemText(int(IDC_HEIGHT), text);
    std::swprintf(text, 64, L"%d", int(m_state.LayersPerStep()));
    SetDlgItemText(int(IDC_LAYERS), text);
    if (m_slider.m_hWnd)
        m_slider.SetPos(m_state.SliderPos());
}

void CDlgPreviewSlicer::Apply()
{
    // The view cuts the parts at the height it reads back through GetCurrentHeight.
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

void CDlgPreviewSlicer::ReadHeight()
{
    CString text;
    GetDlgItemText(int(IDC_HEIGHT), text);
    wchar_t* end = nullptr;
    const double mm = std::wcstod(text.GetString(), &end);
    // Text that is no number leaves the height as it was and shows it again.
    if (end != text.GetString() && mm > -20000.0 && mm < 20000.0)
        m_state.SetHeight(int32_t(mm * buildprep::preview::kUnitsPerMm));
    ShowValues();
    Apply();
}

void CDlgPreviewSlicer::OnHeightKilled() { ReadHeight(); }

void CDlgPreviewSlicer::OnLayersKilled()
{
    CString text;
    GetDlgItemText(int(IDC_LAYERS), text);
    const long value = std::wcstol(text.GetString(), nullptr, 10);
    const bool inside = m_state.SetLayersPerStep(int32_t(std::clamp<long>(value, -1, 100000)));
    ShowValues();
    if (!inside) {
        CString format, message;
        format.LoadString(kLayersRangeText);
        message.Format(format.GetString(), int(buildprep::preview::kMinLayersPerStep),
                       int(buildprep::preview::kMaxLayersPerStep));
        AfxMessageBox(message.GetString(), MB_OK | MB_ICONWARNING);
    }
}

void CDlgPreviewSlicer::OnHScroll(UINT, UINT, CScrollBar*)
{
    if (m_slider.m_hWnd && m_state.MoveSlider(m_slider.GetPos())) {
        ShowValues();
        Apply();
    } else if (m_slider.m_hWnd) {
        m_slider.SetPos(m_state.SliderPos());
    }
}

void CDlgPreviewSlicer::OnDown()
{
    m_state.Step(-1);
    ShowValues();
    Apply();
}

void CDlgPreviewSlicer::OnUp()
{
    m_state.Step(1);
    ShowValues();
    Apply();
}

BOOL CDlgPreviewSlicer::PreTranslateMessage(MSG* message)
{
    // Enter in the height edit applies the typed height instead of closing the window.
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN) {
        if (CWnd* focus = CWnd::GetFocus(); focus && focus->m_hWnd == ::GetDlgItem(m_hWnd, int(IDC_HEIGHT))) {
            ReadHeight();
            return TRUE;
        }
        if (CWnd* focus = CWnd::GetFocus(); focus && focus->m_hWnd == ::GetDlgItem(m_hWnd, int(IDC_LAYERS))) {
            OnLayersKilled();
            return TRUE;
        }
    }
    return CDialogCorvan::PreTranslateMessage(message);
}

void CDlgPreviewSlicer::OnCancel()
{
    // Kept for the next opening; hiding drops the section plane from the view.
    ShowWindow(SW_HIDE);
    MarkPreviewOpen(false);
    Apply();
}

FrameTools::SlicePosition CDlgPreviewSlicer::GetSlicePosition() const
{
    FrameTools::SlicePosition position;
    position.layerMode = false;
    position.height = m_state.Height();
    position.step = m_state.LayersPerStep();
    position.factor = m_state.LayerThickness();
    return position;
}

void CDlgPreviewSlicer::SetSlicePosition(const FrameTools::SlicePosition& position)
{
    m_state.SetHeight(int32_t(std::clamp(position.height, double(INT32_MIN), double(INT32_MAX))));
    ShowValues();
    Apply();
}

bool CDlgPreviewSlicer::GetCurrentHeight(double& height) const
{
    height = m_state.Height();
    return true;
}

namespace buildprep {

namespace {

CDlgPreviewSlicer* OpenSlicePreview()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* preview = frame ? dynamic_cast<CDlgPreviewSlicer*>(frame->EnsureToolWindow(FrameToolWindow::SlicePreview)) : nullptr;
    if (preview && preview->m_hWnd)
        preview->Open();
    return preview;
}

} // namespace

void InstallSlicePreview(bool install)
{
    using FrameHandling::Action;
    CMainFrame::RegisterToolWindowFactory(
        FrameToolWindow::SlicePreview,
        install ? CMainFrame::ToolWindowFactory([](CMainFrame& frame) {
            auto preview = std::make_unique<CDlgPreviewSlicer>(&frame);
            preview->Create(&frame);
            return std::unique_ptr<CWnd>(std::move(preview));
        })
                : nullptr);
    // One handler serves all three commands; the frame keeps the two modes not built here greyed.
    FrameHandling::RegisterFrameAction(Action::SlicePreview,
                                       install ? FrameHandling::FrameActionRun([](int64_t mode, int64_t, int64_t) {
                                           if (mode == 0)
                                               OpenSlicePreview();
                                       })
                                               : nullptr);
}

} // namespace buildprep
