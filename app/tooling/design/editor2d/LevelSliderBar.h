#pragma once
// The level slider bar of the 2D tooling editor: per axis X, Y, Z a vertical slider over
// −100..0 and an edit in millimetres. The slider's range is one hundred steps of a hundredth
// of the parts' extent from the base the editor gives; each change goes to the editor's
// level of that axis.
#include <array>
#include <cstdint>
#include <functional>

#include "guicontrols/input/MEdit.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CControlBar.h"

namespace ToolingEditor2D {

// One axis of the bar without its controls.
struct LevelSliderAxis {
    int32_t base = 0;  // lower end of the range (internal units), written by the editor
    int32_t level = 0; // internal units
    double step = 1;   // internal units per slider position
    double value = 0;  // millimetres, as the edit shows it

    // The level in the middle of the range, a hundredth of it per step (at least one unit,
    // so that an empty range never divides by zero); the slider position it gives.
    int SetRange(int32_t low, int32_t high, double units);
    // The level of a slider position (−100..0).
    int32_t LevelAt(int position, double units);
    // A typed value (millimetres): the level and the slider position it gives.
    int TakeValue(double millimetres, double units);
};

class CDlgMouldSliderBar : public CDialogBar {
public:
    static constexpr UINT kTemplate = 443;
    static constexpr UINT kSliders[3] = {1373, 1374, 1375};
    static constexpr UINT kEdits[3] = {3044, 3045, 3043};

    // Where a level goes: axis 0-2 and internal units.
    std::function<void(int axis, int32_t level)> onLevel;

    BOOL Create(CWnd* parent, UINT style, UINT id);
    void SetLevelRange(int axis, int32_t low, int32_t high);
    LevelSliderAxis& Axis(int axis) { return m_axes[size_t(axis)]; }
    CSliderCtrl& Slider(int axis) { return m_sliders[size_t(axis)]; }
    MEdit& Edit(int axis) { return m_edits[size_t(axis)]; }
    // A slider at a position, as its scroll notification reports it.
    void OnSliderMoved(int axis);
    // The first changed edit, in the order X, Y, Z, applied.
    bool ApplyChangedEdit();
    void ApplyEdit(int axis);

protected:
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowValue(int axis);

    std::array<LevelSliderAxis, 3> m_axes;
    CSliderCtrl m_sliders[3];
    MEdit m_edits[3];
    CStatic m_labels[3];
    std::array<bool, 3> m_changed{};
};

} // namespace ToolingEditor2D
