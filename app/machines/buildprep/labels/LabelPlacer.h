#pragma once
// Putting a texture label on a part from a rectangle drawn over it in the view: the patch of
// surface under the rectangle, the walk along the rectangle's border over that patch, the
// label square's coordinates of every covered triangle (taken through the view at the
// moment of placing), the refusal to overlap another label of the mesh, and the texture and
// project-model label made from it. Also the label under a window point.
#include <array>
#include <cstdint>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "machines/buildprep/labels/LabelGeometry.h"

class MStlBase;
class MStlTexture;
struct MStlTriangle;

namespace HvnAM {
class Label;
class Labels;
} // namespace HvnAM

namespace LabelPlanning {

// The rectangle in window pixels (y down): top-left, top-right, bottom-right, bottom-left.
struct WindowRectangle {
    Point2 corners[4];
};

struct LabelPlacement {
    enum class Outcome {
        Ready,    // CreateLabel may run
        Nothing,  // no corner in the hit triangle, or the border leaves the surface under it
        Overlap,  // the new label would overlap another label of the mesh
    };
    Outcome outcome = Outcome::Nothing;
    // The covered triangles, sorted by address, and their label coordinates (u0 u1 u2 v0 v1 v2).
    std::vector<const MStlTriangle*> triangles;
    std::vector<std::array<float, 6>> uv;
    // Model units per pixel along the rectangle's sides: the texture's size.
    double width = 0, height = 0;
};

// The labels list of the mesh's assembly; null without one.
HvnAM::Labels* GetMeshLabels(MStlBase* mesh);
// The texture is the texture of a label of its own mesh.
bool IsLabelTexture(const MStlTexture* texture);

// Everything short of changing the mesh. `toWindow` maps mesh points to window pixels (the
// view matrix times the part's transformation); `unitsPerPixel` the view's scale; `ignore`
// the label being placed anew, whose area the new one may take.
LabelPlacement PrepareLabel(MStlBase& mesh, const MStlTriangle* hit, const WindowRectangle& rectangle,
                            const MMTransformMatrix& toWindow, double unitsPerPixel, const HvnAM::Label* ignore);
// A new label texture (hidden: the label shows through its outline and preview) on the
// prepared triangles and its project-model label with the preferences' parameters. The
// caller has opened the undoable action.
HvnAM::Label* CreateLabel(MStlBase& mesh, const LabelPlacement& placement);

// The first label of the list whose square holds the window point inside the triangle; a
// point on the left or bottom side (u or v exactly 0) is outside, on the right or top inside.
HvnAM::Label* FindLabelAtScreenPoint(const Point2& point, const HvnAM::Labels& labels, const MStlTriangle& triangle,
                                     const MMTransformMatrix& toWindow);

// The two label squares both cover some area of the triangle (touching edges do not count).
bool LabelSquaresOverlapInTriangle(const float a[6], const float b[6]);

} // namespace LabelPlanning
