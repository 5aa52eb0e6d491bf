#pragma once
// Borders drawn into a rendering context: as 3D lines through a renderer line batch, or as
// lines of a width in screen space through a drawer.
class MMTransformMatrix;
class MStlBorder;
class MStlSurfaceBorder;

namespace CorvanCore {

class IRenderingContext;

// A closed contour of n points has n segments, an open one n - 1.
void DrawBorderLines(IRenderingContext* context, const MStlBorder* border, const float colour[4]);
void DrawBorderThick(IRenderingContext* context, const MStlBorder* border, const float colour[4],
                     const MMTransformMatrix& transformation, int width);

// In standard storage a contour flagged as marked takes the marked colour; compact storage
// draws every segment in the colour; a mesh on disk draws nothing.
void DrawSurfaceBorderLines(IRenderingContext* context, const MStlSurfaceBorder* border, const float colour[4],
                            const float markedColour[4]);
// The same segments projected through the view and the item's transformation.
void DrawSurfaceBorderThick(IRenderingContext* context, const MStlSurfaceBorder* border, const float colour[4],
                            const float markedColour[4], const MMTransformMatrix& transformation, int width);

} // namespace CorvanCore
