#pragma once
// How a part looks in each view mode: the layers of the 3D pass in their order, with their
// colours, widths and preference switches, and the overlay pass's boxes and centre dot.
#include "model/scene/core/Application.h"

#include <cstdint>
#include <vector>

#include "model/scene/items/ItemInterfaces.h"
#include "platform/win/Types.h"
#include "render/VertexFormats.h"

class IVRender;
class MMaterial;
struct IVMaterial;
namespace HvnAM {
class Object;
}
template <class V> class IIVVertexStream;

namespace CorvanCore {

class Part;
class PartMaterial;
class SubPart;

// What one draw of a part covers: its own mesh unless its assembly's root is not built,
// and the visible sub-parts with geometry whose components are built.
struct PartRenderSet {
    bool drawPart = true;
    bool drawSubParts = false;
    std::vector<SubPart*> subParts;
};

class PartRenderer : public IDataItemRenderer {
public:
    void Render(IRenderingContext* context, IDataItem* item) override;

    virtual void DrawShaded(IRenderingContext* context, Part* part, const PartRenderSet& set);
    virtual void DrawFeatureEdges(IRenderingContext* context, Part* part, const PartRenderSet& set);
    virtual void DrawWireframe(IRenderingContext* context, Part* part, const PartRenderSet& set);
    // Every triangle edge, without the faces.
    virtual void DrawTriangleEdges(IRenderingContext* context, Part* part, const PartRenderSet& set);
    virtual void DrawPoints(IRenderingContext* context, Part* part, const PartRenderSet& set);
    virtual void DrawMarkedBorders(IRenderingContext* context, Part* part, const PartRenderSet& set);
    virtual void DrawTextureBorders(IRenderingContext* context, Part* part, const PartRenderSet& set);
    virtual void DrawBadEdges(IRenderingContext* context, Part* part, const PartRenderSet& set);
    virtual void RenderOverlay(IRenderingContext* context, Part* part, const PartRenderSet& set);
    // Marked triangles (with two mark sets) or the angle colouring over the shaded part.
    void DrawTriangleOverlay(IRenderingContext* context, Part* part, bool twoSets);
    void DrawAngleColoring(IIVVertexStream<IVVertexPNC>& batch, Part* part, const PartMaterial& material);

private:
    void Render3D(IRenderingContext* context, Part* part, const PartRenderSet& set);
};

// The set of one draw of the part.
PartRenderSet MakePartRenderSet(Part* part);
// Distinct back faces when the preferences show flipped triangles and the material is not
// see-through; the renderer's face mode follows. Returns whether they are distinct.
bool ApplyPartBackFaces(IVRender* renderer, const PartMaterial& material);
// The back material in the flipped triangles' colour.
void SetFlippedBackMaterial(IVRender* renderer);
// The persistent "PartMaterialColor" of a project-model object, when it has one.
bool GetPartMaterialColor(const HvnAM::Object* object, uint32_t& packed);

// Overlay pass: a filled circle from -4 to +4 pixels around the box's projected centre
// (the integer mean per axis).
void DrawCentreDot(IRenderingContext* context, const IntegerBox& box, COLORREF colour);

// The property "lattrix_preview_mode" holds true.
bool IsLattrixPreview(const Part* part);
// The part's colours as drawn: a selected part's tinted towards the selection colour.
MMaterial SelectionTinted(const MMaterial& colours, bool selected);
uint32_t SelectionTinted(uint32_t packedRgba, bool selected);
// The renderer's material from the model's one.
IVMaterial ToRenderMaterial(const MMaterial& material);

} // namespace CorvanCore
