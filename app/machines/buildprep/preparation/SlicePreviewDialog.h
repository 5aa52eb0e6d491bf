#pragma once
// The slice preview: a small modeless window that chooses the build height the 3D view cuts
// the parts at, by slider, height edit and step buttons, in whole layers above the lowest
// point of the parts, or on the layers of a Zuduv machine's schedule. A Divazoz Odire
// machine's mode takes its step from a parameter set and draws its contour categories. The
// frame keeps one instance in its slice-preview slot; the step commands and the view's
// section plane read it through ISlicePreviewWindow.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "machines/buildprep/preparation/DivazozOdireSets.h"
#include "machines/buildprep/preparation/SlicePreviewHeights.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/mainframe/toolwindows/FrameToolWindows.h"

namespace CorvanCore {
class DataSet;
}

namespace buildprep::preview {

constexpr int32_t kDefaultLayerThickness = 10000;

// The slice layer thickness of the data set's machine (the "Thickness" of its slicer), a new
// machine definition's when the data set has none or its machine's is not positive.
int32_t MachineLayerThickness(const CorvanCore::DataSet* set);

// What the preview draws besides the height. Hide front needs the parts shown; the further
// option goes with hide front and is kept for the view, which draws nothing by it.
struct DisplayOptions {
    bool showParts = true;
    bool hideFront = false;
    bool further = false;
    bool hatchings = false;
    // The parts' supports cut at the height as well.
    bool supports = true;
};

// The preview's position, apart from its controls: every change leaves the height snapped.
class PreviewState {
public:
    void SetSpan(const PartSpan& span) { m_span = span; }
    const PartSpan& Span() const { return m_span; }
    void SetLayerThickness(int32_t thickness) { m_thickness = thickness; }
    int32_t LayerThickness() const { return m_thickness; }
    // False (and the value clamped to 1 to 1000) when it lay outside.
    bool SetLayersPerStep(int32_t layers);
    int32_t LayersPerStep() const { return m_layersPerStep; }

    void SetHeight(int32_t height);
    int32_t Height() const { return m_height; }
    // direction -1 down, +1 up, by layers per step times the layer thickness.
    void Step(int direction);
    // True when the snapped height lands on another slider position than before.
    bool MoveSlider(int32_t position);
    int32_t SliderPos() const { return SliderPosition(m_height, m_span); }

    // With a schedule the heights are its layers and a step moves by layers per step along
    // it; without, whole layers of the thickness above the lowest point.
    void SetSchedule(bool on, std::vector<int32_t> layers = {});
    bool HasSchedule() const { return m_scheduled; }
    const std::vector<int32_t>& Layers() const { return m_layers; }
    int32_t LayerIndex() const { return m_index; }

private:
    int32_t Snapped(int64_t height);

    bool m_scheduled = false;
    std::vector<int32_t> m_layers;
    int32_t m_index = 0;
    PartSpan m_span;
    int32_t m_thickness = kDefaultLayerThickness;
    int32_t m_layersPerStep = 1;
    int32_t m_height = 0;
};

// The lowest and highest point of the active data set's parts.
PartSpan ActivePartSpan();

} // namespace buildprep::preview

class CDlgPreviewSlicer : public CDialogCorvan, public FrameTools::ISlicePreviewWindow {
public:
    enum : UINT {
        IDD = 712,
        IDC_SLIDER = 1001,
        IDC_HEIGHT = 1002,
        IDC_UNIT = 1003,
        IDC_DOWN = 1004,
        IDC_UP = 1005,
        IDC_LAYERS = 1006,
        IDC_SHOW_PARTS = 1007,
        IDC_HIDE_FRONT = 1008,
        IDC_FURTHER = 1009,
        IDC_HATCHINGS = 1010,
        IDC_DIVAZOZ = 1011,
        IDC_PROPERTIES = 1012,
        IDC_VIEW_OPTIONS = 1013,
        IDC_SUPPORTS = 1014,
    };
    static constexpr UINT kLayersRangeText = 41380;
    enum class Mode { Plain, Zuduv, DivazozOdire };
    // Where the window was closed, for its first opening in the next run.
    static constexpr const wchar_t* kPlacementSection = L"Position\\Dlg_PreviewSlicer";

    explicit CDlgPreviewSlicer(CWnd* parent = nullptr);
    ~CDlgPreviewSlicer() override;
    BOOL Create(CWnd* parent);

    // Takes the parts' span and the machine's layer thickness (in Zuduv mode the layers of
    // its schedule) and shows the window in that mode.
    void Open(Mode mode = Mode::Plain);
    Mode GetMode() const { return m_mode; }
    const buildprep::preview::PreviewState& State() const { return m_state; }
    const buildprep::preview::DisplayOptions& Options() const { return m_options; }
    // The Divazoz Odire parameter set the preview works with, and which of its contour
    // categories the view draws.
    const MCLPredefinedParameters& DivazozOdireRecord() const { return m_record; }
    const std::array<bool, 7>& Categories() const { return m_categories; }

    FrameTools::SlicePosition GetSlicePosition() const override;
    void SetSlicePosition(const FrameTools::SlicePosition& position) override;
    bool GetCurrentHeight(double& height) const override;
    FrameTools::SlicePreviewDisplay GetDisplay() const override;
    void TakePartSpan(bool any, int32_t lowest, int32_t highest) override;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnDown();
    void OnUp();
    void OnHeightKilled();
    void OnLayersKilled();
    void OnOptionClicked();
    void OnDivazozClicked();
    void OnProperties();
    void OnViewOptions();
    DECLARE_MESSAGE_MAP()

private:
    void ReadHeight();
    void ShowValues();
    void ShowOptions();
    // With `recompute` the height is first snapped again onto the parts' layers.
    void Apply(bool recompute = false);
    void SetMode(Mode mode);
    void PlaceAtBottomRight();
    void RebuildSchedule();

    Mode m_mode = Mode::Plain;
    bool m_placed = false;
    MCLPredefinedParameters m_record;
    std::array<bool, 7> m_categories{true, true, true, true, true, true, true};
    std::unique_ptr<class CDlgDivazozOdire> m_parametersDialog;
    buildprep::preview::PreviewState m_state;
    buildprep::preview::DisplayOptions m_options;
    CSliderCtrl m_slider;
};

namespace buildprep {

// The frame's slice preview (the window factory and "Tools.Slice.Preview") filled or emptied.
void InstallSlicePreview(bool install);

} // namespace buildprep
