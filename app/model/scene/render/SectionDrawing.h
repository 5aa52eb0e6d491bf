#pragma once
// An item's section information drawn for the first five section planes of its data set:
// the cut contours and loose cut segments as GDI lines in the overlay pass, the filled cut
// faces as triangles in the 3D pass. The sixth plane is the slice preview's and is drawn
// elsewhere.
class MMaterial;

namespace CorvanCore {

class IRenderingContext;
class MStlSectionInfo;

// Contours in the overlay pass; cut faces in the 3D pass, only with solid sections on.
// `colours` is the item's material; `highlight`, when given, is the colour of a selected
// item's contours, drawn two pixels wider so that they stand out from the others.
void DrawSectionInfo(IRenderingContext* context, MStlSectionInfo& info, const MMaterial& colours,
                     const float* highlight = nullptr);
// Contours of kind 's' three pixels wide, all others one; in the plane's colour, or the
// item's diffuse colour with the preference "m_as_part" ("View/Section").
void DrawSectionContours(IRenderingContext* context, MStlSectionInfo& info, const MMaterial& colours,
                         const float* highlight = nullptr);
// The faces of the planes that hide their front side (all enabled ones in sections-only
// mode), each triangle on both sides.
void DrawSectionFaces(IRenderingContext* context, MStlSectionInfo& info, const MMaterial& colours);

} // namespace CorvanCore
