#include "machines/buildprep/preparation/SlicePreviewDialog.h"

#include <algorithm>
#include <cwchar>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "guicontrols/resize/WindowPlacement.h"
#include "machines/MSAXMachine.h"
#include "machines/process/MSlicer.h"
#include "machines/buildprep/preparation/DivazozOdireDialog.h"
#include "machines/buildprep/preparation/ZuduvSchedule.h"
#include "machines/buildprep/preparation/ZuduvSlicerDialog.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "platform/win/window/Input.h"

namespace buildprep::preview {

bool PreviewState::SetLayersPerStep(int32_t layers)
{
    bool clamped = false;
    m_layersPerStep = ClampLayersPerStep(layers, clamped);
    return !clamped;
}

int32_t PreviewState::Snapped(int64_t height)
{
    const int64_t step = int64_t(m_layersPerStep) * m_thickness;
    height = std::clamp<int64_t>(height, INT32_MIN, INT32_MAX);
    if (m_scheduled) {
        if (m_layers.empty())
            return int32_t(height);
        m_index = NearestLayer(m_layers, int32_t(height));
        return m_layers[size_t(m_index)];
    }
    if (step <= 0 || step > INT32_MAX)
        return int32_t(height);
    return SnapToSteps(int32_t(height), int32_t(step), m_span);
}

void PreviewState::SetHeight(int32_t height) { m_height = Snapped(height); }

void PreviewState::SetSchedule(bool on, std::vector<int32_t> layers)
{
    m_scheduled = on;
    m_layers = on ? std::move(layers) : std::vector<int32_t>();
    m_index = m_layers.empty() ? 0 : std::clamp<int32_t>(m_index, 0, int32_t(m_layers.size()) - 1);
    m_height = Snapped(m_height);
}

void PreviewState::Step(int direction)
{
    if (m_scheduled) {
        if (m_layers.empty())
            return;
        // Past the last layer the preview stays on it.
        m_index = StepLayer(m_layers, m_index, int32_t(direction) * m_layersPerStep);
        m_height = m_layers[size_t(m_index)];
        return;
    }
    m_height = Snapped(int64_t(m_height) + int64_t(direction) * m_layersPerStep * m_thickness);
}

bool PreviewState::MoveSlider(int32_t position)
{
    const int32_t before = SliderPos();
    const int32_t height = m_height;
    const int32_t index = m_index;
    SetHeight(SliderHeight(std::clamp(position, 0, 100), m_span));
    if (SliderPos() != before)
        return true;
    // Landing back on the same position leaves the preview where it was.
    m_height = height;
    m_index = index;
    return false;
}

int32_t MachineLayerThickness(const CorvanCore::DataSet* set)
{
    static const int32_t fallback = MSAXMachine().GetSlicer().slice.Thickness;
    const MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
    const int32_t thickness = machine ? machine->GetMachineDefinition().GetSlicer().slice.Thickness : fallback;
    // No layer of no height: stepping would stand still and snapping would divide by it.
    return thickness > 0 ? thickness : fallback;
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

namespace {

constexpr const wchar_t* kOptionsChapter = L"Dialog_Settings/Preview_Slicer";

double UnitsPerMm() { return StdBase::MInternalUnits::Get(); }

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

void SaveOption(const wchar_t* name, bool value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kOptionsChapter, name, CorvanCore::PreferenceValue(value));
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPreviewSlicer, CDialogCorvan)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_SHOW_PARTS, OnOptionClicked)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_HIDE_FRONT, OnOptionClicked)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_FURTHER, OnOptionClicked)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_HATCHINGS, OnOptionClicked)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_SUPPORTS, OnOptionClicked)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_DOWN, OnDown)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_UP, OnUp)
    ON_EN_KILLFOCUS(CDlgPreviewSlicer::IDC_HEIGHT, OnHeightKilled)
    ON_EN_KILLFOCUS(CDlgPreviewSlicer::IDC_LAYERS, OnLayersKilled)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_DIVAZOZ, OnDivazozClicked)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_PROPERTIES, OnProperties)
    ON_BN_CLICKED(CDlgPreviewSlicer::IDC_VIEW_OPTIONS, OnViewOptions)
END_MESSAGE_MAP()

CDlgPreviewSlicer::CDlgPreviewSlicer(CWnd* parent) : CDialogCorvan(IDD, parent)
{
    ResetCLPredefinedParameters(m_record);
}

CDlgPreviewSlicer::~CDlgPreviewSlicer() = default;

BOOL CDlgPreviewSlicer::Create(CWnd* parent) { return CDialogCorvan::Create(IDD, parent); }

BOOL CDlgPreviewSlicer::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_slider.SubclassDlgItem(int(IDC_SLIDER), this);
    m_slider.SetRange(0, 100);
    m_slider.SetLineSize(1);
    m_slider.SetPageSize(10);
    SetDlgItemText(int(IDC_UNIT), MUserUnit::GetInstance().GetAbbreviation());
    using CorvanCore::GetPreference;
    m_options.showParts = GetPreference<bool>(kOptionsChapter, L"show_stl", true);
    m_options.hideFront = m_options.showParts && GetPreference<bool>(kOptionsChapter, L"hide_front", false);
    m_options.hatchings = GetPreference<bool>(kOptionsChapter, L"show_hatchings", false);
    m_options.supports = GetPreference<bool>(kOptionsChapter, L"show_supports", true);
    ShowOptions();
    ShowValues();
    return TRUE;
}

namespace {

void MarkPreviewOpen(bool open)
{
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        application->SetSlicePreview(open);
    if (CorvanCore::DataSet* set = ActiveDataSet())
        SliceViewer::GetSliceManager(*set).SetPreviewActive(open);
}

} // namespace

void CDlgPreviewSlicer::Open(Mode mode)
{
    MarkPreviewOpen(true);
    m_state.SetSpan(buildprep::preview::ActivePartSpan());
    m_state.SetLayerThickness(buildprep::preview::MachineLayerThickness(ActiveDataSet()));
    SetMode(mode);
    m_state.SetHeight(m_state.Height());

    ShowValues();
    ShowWindow(SW_SHOW);
    // Its first showing puts it where it was closed in an earlier run; without such a place
    // it goes to the bottom-right corner instead of the middle.
    if (!m_placed) {
        m_placed = true;
        if (!RestoreWindowPlacement(this, kPlacementSection) &&
            !CXPDialogManager::GetInstance()->GetDialogInfo(GetDialogId()))
            PlaceAtBottomRight();
    }
    Apply();
}

void CDlgPreviewSlicer::PlaceAtBottomRight()
{
    // The view's middle stays free: the window sits in the main window's bottom-right
    // corner, or in the desktop's when that corner lies off the screen.
    constexpr int kMargin = 20;
    RECT own{}, desktop{};
    GetWindowRect(&own);
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    const int width = own.right - own.left, height = own.bottom - own.top;
    int right = desktop.right - kMargin, bottom = desktop.bottom - kMargin;
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd && main != this) {
        RECT frame{};
        main->GetWindowRect(&frame);
        const POINT corner{frame.right - 1, frame.bottom - 1};
        if (::PtInRect(&desktop, corner)) {
            right = frame.right;
            bottom = frame.bottom - kMargin;
        }
    }
    POINT place{right - width, bottom - height};
    if (CWnd* parent = GetParent(); parent && (GetStyle() & WS_CHILD))
        parent->ScreenToClient(&place);
    SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgPreviewSlicer::ShowValues()
{
    if (!m_hWnd)
        return;
    wchar_t text[64];
    std::swprintf(text, 64, L"%.4f", MUserUnit::GetInstance().ConvertFromStlUnitsToUI(m_state.Height()));
    SetDlgItemText(int(IDC_HEIGHT), text);
    std::swprintf(text, 64, L"%d", int(m_state.LayersPerStep()));
    SetDlgItemText(int(IDC_LAYERS), text);
    if (m_slider.m_hWnd)
        m_slider.SetPos(m_state.SliderPos());
}

void CDlgPreviewSlicer::Apply(bool recompute)
{
    // The parts may have moved since the height was last snapped (it stays where it was put
    // then): a change of what the cut shows puts it back on their layers.
    if (recompute) {
        m_state.SetHeight(m_state.Height());
        ShowValues();
    }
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
    const double units = double(MUserUnit::GetInstance().ConvertFromUIToMm(mm)) * UnitsPerMm();
    if (end != text.GetString() && units > double(INT32_MIN) && units < double(INT32_MAX))
        m_state.SetHeight(int32_t(units));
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

void CDlgPreviewSlicer::ShowOptions()
{
    if (!m_hWnd)
        return;
    CheckDlgButton(int(IDC_SHOW_PARTS), m_options.showParts ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(IDC_HIDE_FRONT), m_options.hideFront ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(IDC_FURTHER), m_options.further ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(IDC_HATCHINGS), m_options.hatchings ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(IDC_SUPPORTS), m_options.supports ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(IDC_DIVAZOZ), m_mode == Mode::DivazozOdire ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* hide = GetDlgItem(int(IDC_HIDE_FRONT)))
        hide->EnableWindow(m_options.showParts);
    if (CWnd* further = GetDlgItem(int(IDC_FURTHER)))
        further->EnableWindow(m_options.hideFront);
    // These machines' contours have their own categories, no hatch lines.
    if (CWnd* hatchings = GetDlgItem(int(IDC_HATCHINGS)))
        hatchings->EnableWindow(m_mode != Mode::DivazozOdire);
    if (CWnd* box = GetDlgItem(int(IDC_DIVAZOZ)))
        box->ShowWindow(m_mode == Mode::Zuduv ? SW_HIDE : SW_SHOW);
    if (CWnd* options = GetDlgItem(int(IDC_VIEW_OPTIONS)))
        options->ShowWindow(m_mode == Mode::DivazozOdire ? SW_SHOW : SW_HIDE);
}

void CDlgPreviewSlicer::OnOptionClicked()
{
    const buildprep::preview::DisplayOptions before = m_options;
    m_options.showParts = IsDlgButtonChecked(int(IDC_SHOW_PARTS)) == BST_CHECKED;
    // Without the parts there is no front to hide.
    m_options.hideFront = m_options.showParts && IsDlgButtonChecked(int(IDC_HIDE_FRONT)) == BST_CHECKED;
    m_options.further = m_options.hideFront && IsDlgButtonChecked(int(IDC_FURTHER)) == BST_CHECKED;
    m_options.hatchings = m_mode != Mode::DivazozOdire && IsDlgButtonChecked(int(IDC_HATCHINGS)) == BST_CHECKED;
    m_options.supports = IsDlgButtonChecked(int(IDC_SUPPORTS)) == BST_CHECKED;
    ShowOptions();
    Apply(m_options.hideFront != before.hideFront || m_options.further != before.further);
}

void CDlgPreviewSlicer::SetMode(Mode mode)
{
    m_mode = mode;
    if (mode == Mode::DivazozOdire)
        m_options.hatchings = false;
    if (mode == Mode::Zuduv)
        RebuildSchedule();
    else
        m_state.SetSchedule(false);
    ShowOptions();
}

namespace {

// The active data set's machine, a new machine definition without one.
const MSAXMachine& MachineDefinition()
{
    static const MSAXMachine fallback;
    const CorvanCore::DataSet* set = ActiveDataSet();
    const MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
    return machine ? machine->GetMachineDefinition() : fallback;
}

} // namespace

void CDlgPreviewSlicer::RebuildSchedule()
{
    const MSAXMachine& definition = MachineDefinition();
    const buildprep::preview::PartSpan& span = m_state.Span();
    const buildprep::zuduv::Schedule schedule =
        span.set ? buildprep::zuduv::BuildSchedule(definition.GetSlicer().zuduv, span.lowest, span.highest)
                 : buildprep::zuduv::Schedule();
    m_state.SetSchedule(true, schedule.heights);
}

void CDlgPreviewSlicer::OnDivazozClicked()
{
    SetMode(IsDlgButtonChecked(int(IDC_DIVAZOZ)) == BST_CHECKED ? Mode::DivazozOdire : Mode::Plain);
    ShowValues();
    Apply(true);
}

void CDlgPreviewSlicer::OnProperties()
{
    switch (m_mode) {
    case Mode::Zuduv: {
        CorvanCore::DataSet* set = ActiveDataSet();
        MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
        if (!buildprep::zuduv::EditMachineSlicer(machine, this))
            return;
        RebuildSchedule();
        break;
    }
    case Mode::DivazozOdire: {
        // One dialog for the program's run: after the first OK it opens on the set taken back
        // instead of the default set.
        if (!m_parametersDialog)
            m_parametersDialog = std::make_unique<CDlgDivazozOdire>(this);
        m_parametersDialog->SetRecord(m_record);
        if (m_parametersDialog->DoModal() != IDOK)
            return;
        m_record = m_parametersDialog->GetRecord();
        m_parametersDialog->m_loadDefaultAtStart = false;
        // A set with no positive thickness would leave the steps standing still.
        if (m_record.sliceThickness > 0)
            m_state.SetLayerThickness(m_record.sliceThickness);
        m_state.SetHeight(m_state.Height());
        break;
    }
    case Mode::Plain:
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            if (CView* view = frame->GetActiveView(); view && view->m_hWnd)
                view->SetFocus();
        return;
    }
    ShowValues();
    Apply(true);
}

void CDlgPreviewSlicer::OnViewOptions()
{
    CDlgDivazozOdirePreviewViewOptions options(this);
    options.m_flags = m_categories;
    if (options.DoModal() != IDOK)
        return;
    m_categories = options.m_flags;
    Apply(true);
}

FrameTools::SlicePreviewDisplay CDlgPreviewSlicer::GetDisplay() const
{
    FrameTools::SlicePreviewDisplay display;
    display.hideFront = m_options.hideFront;
    display.hatchings = m_options.hatchings;
    display.showParts = m_options.showParts;
    display.supports = m_options.supports;
    display.kinds = m_categories;
    if (m_mode == Mode::Zuduv) {
        // The machine draws its further contours by layer: the layer shown decides.
        ZuduvLayerSettings layer;
        GetZuduvLayerSettings(m_state.Height(), MachineDefinition().GetSlicer().zuduv, layer);
        if (layer.AdditionalInternalContours && layer.AdditionalContoursCount > 0 && layer.OffsetBetweenContours > 0) {
            display.insideContours = layer.AdditionalContoursCount;
            display.insideOffset = layer.OffsetBetweenContours;
        }
    }
    return display;
}

void CDlgPreviewSlicer::TakePartSpan(bool any, int32_t lowest, int32_t highest)
{
    const buildprep::preview::PartSpan span{any, any ? lowest : 0, any ? highest : 0};
    const buildprep::preview::PartSpan before = m_state.Span();
    if (span.set == before.set && span.lowest == before.lowest && span.highest == before.highest)
        return;
    // The height stays where the user put it; the slider follows the parts' new span. The
    // Zuduv layers reach from the parts' new bottom to their new top.
    m_state.SetSpan(span);
    if (m_mode == Mode::Zuduv)
        RebuildSchedule();
    if (m_slider.m_hWnd)
        m_slider.SetPos(m_state.SliderPos());
    // The last part went: nothing is left to preview. Posted, as the view is drawing.
    if (before.set && !span.set && m_hWnd && IsWindowVisible())
        PostMessage(WM_COMMAND, IDCANCEL, 0);
}

void CDlgPreviewSlicer::OnCancel()
{
    SaveOption(L"show_stl", m_options.showParts);
    SaveOption(L"hide_front", m_options.hideFront);
    SaveOption(L"show_hatchings", m_options.hatchings);
    SaveOption(L"show_supports", m_options.supports);
    SaveOption(L"razedaz_izozo", m_mode == Mode::DivazozOdire);
    // Taken while it still shows, so that the next run opens it shown where it was.
    SaveWindowPlacement(this, kPlacementSection);
    // Kept for the next opening; hiding drops the section plane from the view.
    ShowWindow(SW_HIDE);
    MarkPreviewOpen(false);
    Apply();
}

FrameTools::SlicePosition CDlgPreviewSlicer::GetSlicePosition() const
{
    FrameTools::SlicePosition position;
    position.layerMode = m_state.HasSchedule();
    position.layer = m_state.LayerIndex();
    position.lastLayer = std::max<int32_t>(int32_t(m_state.Layers().size()) - 1, 0);
    position.height = m_state.Height();
    position.step = m_state.LayersPerStep();
    position.factor = m_state.LayerThickness();
    return position;
}

void CDlgPreviewSlicer::SetSlicePosition(const FrameTools::SlicePosition& position)
{
    const std::vector<int32_t>& layers = m_state.Layers();
    if (position.layerMode && m_state.HasSchedule() && !layers.empty())
        m_state.SetHeight(layers[size_t(std::clamp<int32_t>(position.layer, 0, int32_t(layers.size()) - 1))]);
    else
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

CDlgPreviewSlicer* ThePreview(bool make)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CWnd* window = !frame ? nullptr
                   : make ? frame->EnsureToolWindow(FrameToolWindow::SlicePreview)
                          : frame->GetToolWindow(FrameToolWindow::SlicePreview);
    return dynamic_cast<CDlgPreviewSlicer*>(window);
}

CDlgPreviewSlicer* OpenSlicePreview(CDlgPreviewSlicer::Mode mode)
{
    if (FrameHandling::RefuseSlicePreviewOverSlices())
        return nullptr;
    CDlgPreviewSlicer* preview = ThePreview(true);
    if (preview && preview->m_hWnd)
        preview->Open(mode);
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
    // One handler serves the three commands: plain, Zuduv and Divazoz Odire.
    using Mode = CDlgPreviewSlicer::Mode;
    FrameHandling::RegisterFrameAction(Action::SlicePreview,
                                       install ? FrameHandling::FrameActionRun([](int64_t mode, int64_t, int64_t) {
                                           OpenSlicePreview(mode == 1   ? Mode::Zuduv
                                                            : mode == 2 ? Mode::DivazozOdire
                                                                        : Mode::Plain);
                                       })
                                               : nullptr);
    FrameHandling::RegisterFrameFact(FrameHandling::Fact::SlicePreviewVendorMode,
                                     install ? FrameHandling::FrameFactAnswer([]() -> int64_t {
                                         const CDlgPreviewSlicer* preview = ThePreview(false);
                                         return preview && preview->GetMode() == Mode::Zuduv;
                                     })
                                             : nullptr);
}

} // namespace buildprep
