#pragma once
// What the 2D tooling editor shows, without its window: the selected parts of a data set
// seen along X, Y or Z, their section at the level of the viewing axis, the levels of all
// three axes, the display switches and the editor's own camera. The view paints it onto a
// canvas (the window's back buffer, or a recording one in tests).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/scene/database/ViewPoint.h"
#include "slicing/sections/SectionWires.h"

class MToolingFeature;
namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace ToolingEditor2D {

// Axis colours of the section and the cross-hair (COLORREF: red in the low byte).
constexpr uint32_t kAxisColour[3] = {0x004040FFu, 0x0080FF80u, 0x00FF8080u};
constexpr uint32_t kWireframeColour = 0x00646464u;
constexpr uint32_t kSelectedColour = 0x00FF80FFu;
constexpr uint32_t kAttachedColour = 0x00FAFA7Du;
constexpr uint32_t kFreeColour = 0x00FFFF80u;
constexpr uint32_t kLegendTextColour = 0x00FAFAFAu;
constexpr uint32_t kWhite = 0x00FFFFFFu;

// The drawing the editor's picture needs, in pixels with y growing downwards.
class IEditorCanvas {
public:
    virtual ~IEditorCanvas() = default;
    virtual void Clear(int width, int height) = 0;
    // A solid pen of width 1; XOR mode inverts what lies beneath instead.
    virtual void SetPen(uint32_t colour, bool xorMode) = 0;
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    virtual void Text(int x, int y, const std::wstring& text, uint32_t colour) = 0;
};

// The selected parts of the set (in the set's order).
std::vector<CorvanCore::Part*> SelectedParts(CorvanCore::DataSet* set);

class EditorScene {
public:
    EditorScene();

    // 1 along X (screen axes Y and Z), 2 along Y (X and Z), 3 along Z (X and Y).
    int axisCode = 3;
    bool showWireframe = true;
    bool showSection = true;
    bool allLevels = false;
    // Indexed by axis (0 X, 1 Y, 2 Z); internal units.
    std::array<int32_t, 3> levels{};
    int32_t currentLevel = 0;
    std::array<int32_t, 3> boxMin;
    std::array<int32_t, 3> boxMax;
    // The camera's scale (pixels per unit) after the last fit, per axis code.
    std::array<double, 4> fitScale{};
    CorvanCore::ViewPoint viewPoint;
    SectionWireRecord section;

    // The viewing axis (0-2) and the two screen axes.
    int ViewingAxis() const { return axisCode - 1; }
    int HorizontalAxis() const { return axisCode == 1 ? 1 : 0; }
    int VerticalAxis() const { return axisCode == 3 ? 1 : 2; }

    // The camera turned for the axis code.
    void Orient();
    // The camera on the selected parts' box with a 5 % margin; the box's extent along the
    // viewing axis (min, max), or (0, 0) without a selected part.
    std::pair<int32_t, int32_t> Fit(CorvanCore::DataSet* set);
    // The section of the selected visible parts at the level, held within the parts' box
    // along the viewing axis; the level becomes the current one.
    void ComputeSection(CorvanCore::DataSet* set, int32_t level);
    // The level of an axis (0-2), the section recomputed when it is the viewing axis.
    void SetLevel(CorvanCore::DataSet* set, int axis, int32_t level);
    // The window scaled about its centre (1.25 out, 0.75 in).
    void Zoom(double factor);
    // The window on the section's extent in the screen axes, 5 % on each side; false
    // without a section.
    bool ZoomToSection();
    // The viewport follows a size with both sides non-zero; false (unchanged) otherwise.
    bool Resize(int width, int height);
    // A world point in pixels, half away from zero.
    std::pair<int, int> ToScreen(double x, double y, double z) const;
    // The picture: wireframe, section, features at the level, the legend and the cross-hair.
    void Paint(IEditorCanvas& canvas, CorvanCore::DataSet* set, const std::vector<MToolingFeature*>& features,
               int width, int height) const;
    // The shape a click would put down, at the pixel, inverted.
    void PaintPlacingShape(IEditorCanvas& canvas, MToolingFeature& shape, int x, int y) const;

private:
    void SetWindowOn(const std::array<double, 3>& low, const std::array<double, 3>& high, double margin);
    bool HasBox() const { return boxMin[0] <= boxMax[0]; }
};

// Whether the feature lies at the level for the axis code.
bool FeatureAtLevel(const MToolingFeature& feature, int axisCode, int32_t level);

} // namespace ToolingEditor2D
