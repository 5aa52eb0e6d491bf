#pragma once
// The editor's hole work without its window: the stored and working hole templates of the
// five shapes, the punch values the punching dialog accepts and how they go into the
// templates, the names of new holes, adding a hole to the tooling and taking one out of it
// (with the operations that use it), and a screen point taken back onto the level's plane.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/objects/Holes.h"

namespace ToolingEditor2D {

class EditorScene;

// Tab order of the punching dialog.
enum HoleShape { BoxHole = 0, CutBoxHole = 1, RoundedBoxHole = 2, CylinderHole = 3, ConeHole = 4 };
constexpr int kHoleShapes = 5;

// A new hole of the shape, with the editor's defaults.
std::unique_ptr<MHole> MakeHole(int shape);
// The shape of a hole (-1 for none of the five).
int ShapeOfHole(const MHole* hole);

struct HoleTemplates {
    HoleTemplates();
    // The parameters of new holes, remembered between runs of the dialog.
    std::array<std::unique_ptr<MHole>, kHoleShapes> stored;
    // The ones the placing puts into the picture.
    std::array<std::unique_ptr<MHole>, kHoleShapes> working;
};

// The punching dialog's values, millimetres and degrees.
struct PunchValues {
    int shape = BoxHole;
    double sizeX = 0, sizeY = 0, cutX = 0, cutY = 0;
    double radius = 0;
    double tolerance = 0.01;
    double coneAngle = 0;
    double depthStart = 0, depthEnd = 0;
};

// The values as a page shows them for a hole (sizes from its parameters).
PunchValues ValuesOfHole(const MHole& hole, double unitsPerMm);
// The values checked for the shape, the derived sizes filled in (a cylinder or cone of
// radius r gives sizes 2r and cuts r); 0 when accepted, else the message to show.
unsigned ValidatePunch(PunchValues& values, double unitsPerMm);
// The accepted values into the stored and the working template of the shape; false when
// the working template refuses them (a cone whose far end has no positive radius). The
// depths are heights in the scene, so the holes' own level stays 0: their bodies are
// moved by it and would no longer span the depths given.
bool ApplyPunch(const PunchValues& values, HoleTemplates& templates, double unitsPerMm);

// The depth range offered for the viewing axis (1-3): half a millimetre beyond the lower
// and upper cavities' boxes, start above, end below; false without a cavity.
bool CavityDepthRange(const MToolingGlobal& tooling, int axisCode, double unitsPerMm, double& start, double& end);

// "Hole" and the number of holes the tooling holds plus one.
std::wstring NextHoleName(const MToolingGlobal& tooling);
// A copy of the template at the position, its outline for the view, named anew unless
// `keepName`, appended to the tooling's features. The copy, owned by the tooling.
MHole* AddEditorHole(MToolingGlobal& tooling, const MHole& hole, const CorvanCore::ViewPoint& view,
                     ToolingPoint3 position, int axisCode, bool keepName);
// The feature out of the tooling's operations and features, then deleted; false when the
// tooling does not hold it.
bool DeleteEditorFeature(MToolingGlobal& tooling, MToolingFeature* feature);

// The operations that used a feature about to be replaced (moved or edited), to be given
// to its replacement.
struct RememberedOperation {
    MToolingStlData* target = nullptr;
    // Null when it was the replaced feature itself.
    MToolingOperand* extra = nullptr;
    bool extraWasFeature = false;
    int16_t valueA = 0, valueB = 0, valueC = 0, kind = 0;
};
std::vector<RememberedOperation> RememberOperations(const MToolingGlobal& tooling, const MToolingFeature* feature);
// The remembered operations again, on the replacement.
void RelinkOperations(MToolingGlobal& tooling, const std::vector<RememberedOperation>& remembered,
                      MToolingFeature* replacement);

// A click picks a hole by its corners, not its inside: the nearest corner within this
// Manhattan distance of pixels wins.
constexpr int32_t kCornerPickBound = 100;

// The hole's corners as the editor shows it now, in pixels: its box's four corners, or the
// twelve points of its circle for the round kinds.
std::vector<ToolingPoint2> HoleCornerPixels(const MHole& hole, const EditorScene& scene);

// The hole of the viewing axis with a corner nearest the pixel, below kCornerPickBound
// (Manhattan); null for none. Each hole of the axis gets its corners as its outline; the
// distance of the hole picked goes to `distance` (the bound with none).
MHole* PickHole(const std::vector<MToolingFeature*>& features, const EditorScene& scene, int x, int y,
                int32_t* distance = nullptr);

// The point of the picture at pixel (x, y) on the plane of the viewing axis' current level.
ToolingPoint3 PointAtPixel(const EditorScene& scene, int x, int y);

} // namespace ToolingEditor2D
