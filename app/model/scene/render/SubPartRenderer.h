#pragma once
// The sub-parts of a part whose mesh is an assembly: every placed instance of a sub-part's
// component is drawn with the component's mesh under the instance's placement combined
// with the owner part's transformation. The part renderer calls it layer by layer.
namespace CorvanCore {

class IRenderingContext;
class StlMaterial;
class SubPart;

class SubPartRenderer {
public:
    // Colours: the component's own "PartMaterialColor", else the part's, else the colour
    // record of the component's mesh.
    void DrawShaded(SubPart* subPart, IRenderingContext* context, const StlMaterial& options);
    void DrawWireframe(SubPart* subPart, IRenderingContext* context, const float colour[4]);
    void DrawGraphs(SubPart* subPart, IRenderingContext* context, const float colour[4]);
    // The viewing direction is mapped with the owner part's transformation only.
    void DrawPoints(SubPart* subPart, IRenderingContext* context);
    // The open-edge border: screen lines of the width unless hidden lines are shown and
    // nothing forces the edges.
    void DrawBadEdges(SubPart* subPart, IRenderingContext* context, const float colour[4],
                      const float selectedColour[4], int width);
    // Overlay pass: a white dot at the projected centre of the sub-part's box.
    void DrawCenterDot(IRenderingContext* context, SubPart* subPart);
};

} // namespace CorvanCore
