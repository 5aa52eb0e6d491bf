/*
 * Draws a part in whichever pass the context offers: faces, edges, wires, marks and borders
 * through the renderer, or boxes, dots and corner marks through GDI. Render collects the visible
 * sub-parts into a set, passes it to Render3D or RenderOverlay, and then draws the section
 * contours in either pass. Render3D sets matrix, clip planes and materials before it calls the
 * drawing methods, which rely on that state and on the order of the calls. Colours and switches
 * come from the preferences on every call, while the part's drawing data sits in a cache that
 * virtual copies share.
 */
#include "model/scene/render/PartRenderer.h"

#include <cmath>

#include "base/MMaterial.h"
#include "kernel/formats/SurfaceZones.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "model/projectmodel/Object.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/BoxOverlays.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/SubPart.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/render/BorderDrawing.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/RenderingData.h"
#include "model/scene/render/SectionDrawing.h"
#include "model/scene/render/SubPartRenderer.h"
#include "model/scene/render/TriangleOverlays.h"
#include "platform/mfc/AfxGdi.h"
#include "render/ColorPacking.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "slicing/properties/PersistentProperties.h"

namespace CorvanCore {

namespace {

// The display switches of the "Mode" chapter under "View".
const wchar_t kMode[] = L"View/Mode";
// The triangle-angle tool's switch and angle.
const wchar_t kTriangleAngle[] = L"Dialog_Settings/VIsualiseTriangleAngle";

// Render3D asks this to leave out the shaded faces, and DrawTriangleOverlay to draw the coloured
// ones in their place, so both have to get the same answer.
bool AngleColouringOn()
{
    return GetPreference<bool>(kTriangleAngle, L"visualise_triangle_angle", false);
}
const wchar_t kStlColours[] = L"Visualisation/Colors/Stl";

bool ModeSwitch(const wchar_t* name, bool fallback)
{
    return GetPreference<bool>(kMode, name, fallback);
}

struct Colour {
    float rgba[4];
};

Colour StlColour(const wchar_t* name, const MColor& fallback)
{
    const MColor c = GetPreference<MColor>(kStlColours, name, fallback);
    return Colour{{c.red, c.green, c.blue, c.alpha}};
}

int StlWidth(const wchar_t* name, int fallback)
{
    return GetPreference<int32_t>(kStlColours, name, fallback);
}

bool BoolProperty(const Part* part, const wchar_t* name)
{
    // A property that is missing or holds another type counts as false.
    const auto* value = dynamic_cast<const SimplePropertyValue<bool>*>(part->GetProperty(name));
    return value && value->GetValue();
}

// The unique part holds the cache, so that virtual copies share it.
StlRenderingData* CacheOf(Part* part)
{
    // A part without a unique part holds its own cache.
    PropertyCollection* holder = part->GetUniquePart() ? static_cast<PropertyCollection*>(part->GetUniquePart())
                                                        : static_cast<PropertyCollection*>(part);
    return GetOrCreateRenderingData(*holder, part->GetStl());
}

// Null while there is no application. Callers then go on as if fast drawing and the forced modes
// were off and border lines were on, and sub-parts are skipped.
Renderers* TheRenderers()
{
    Application* app = Application::Instance();
    return app ? app->GetRenderers() : nullptr;
}

SubPartRenderer* SubParts()
{
    Renderers* renderers = TheRenderers();
    return renderers ? renderers->GetSubPartRenderer() : nullptr;
}

// Calls f(renderer, subPart) for every collected sub-part.
template <class F>
void ForEachSubPart(const PartRenderSet& set, F&& f)
{
    // The renderer is looked up once for the whole loop, and not at all when the set has no
    // sub-parts.
    if (SubPartRenderer* renderer = set.subParts.empty() ? nullptr : SubParts())
        for (SubPart* subPart : set.subParts)
            f(*renderer, subPart);
}

Colour Diffuse(const PartMaterial& material)
{
    Colour c;
    material.GetColors().GetDiffuse(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
    return c;
}

// A selected part is tinted towards this colour over its whole surface (and its wires and
// section contours take it): the selection shows at a glance at any zoom, and it costs only
// a material change, no further pass over the triangles.
Colour SelectionColour()
{
    return StlColour(L"selected_parts", MColor(1, 0.55f, 0, 1));
}

void TintTowards(float& r, float& g, float& b, const Colour& towards, float share)
{
    // Share 0 keeps the colour and 1 replaces it: 0.5 tinted towards 1 by 0.6 gives 0.8. Alpha is
    // not passed in, so a tint leaves transparency alone.
    r += (towards.rgba[0] - r) * share;
    g += (towards.rgba[1] - g) * share;
    b += (towards.rgba[2] - b) * share;
}

D3DCOLORVALUE Value(float r, float g, float b, float a)
{
    return D3DCOLORVALUE{r, g, b, a};
}

} // namespace

IVMaterial ToRenderMaterial(const MMaterial& m)
{
    IVMaterial out;
    float r, g, b, a, shininess;
    m.GetAmbient(r, g, b, a);
    out.ambient = Value(r, g, b, a);
    m.GetDiffuse(r, g, b, a);
    out.diffuse = Value(r, g, b, a);
    m.GetSpecular(r, g, b, a, shininess);
    out.specular = Value(r, g, b, a);
    out.shininess = shininess;
    m.GetEmissive(r, g, b, a);
    out.emission = Value(r, g, b, a);
    return out;
}

MMaterial SelectionTinted(const MMaterial& colours, bool selected)
{
    if (!selected)
        return colours;
    MMaterial out = colours;
    const Colour selection = SelectionColour();
    float r, g, b, a;
    // With the default selection colour (1, 0.55, 0), a grey of 0.5 turns into (0.8, 0.53, 0.2).
    out.GetDiffuse(r, g, b, a);
    TintTowards(r, g, b, selection, 0.6f);
    out.SetDiffuse(r, g, b, a);
    out.GetAmbient(r, g, b, a);
    TintTowards(r, g, b, selection, 0.6f);
    out.SetAmbient(r, g, b, a);
    // The glow keeps faces turned from the light (and vertex-coloured meshes, whose colours
    // replace the diffuse one) tinted too.
    out.GetEmissive(r, g, b, a);
    out.SetEmissive(r + 0.25f * selection.rgba[0], g + 0.25f * selection.rgba[1], b + 0.25f * selection.rgba[2], a);
    return out;
}

uint32_t SelectionTinted(uint32_t packed, bool selected)
{
    if (!selected)
        return packed;
    // Red sits in the low byte and alpha in the high one: 0xFF0000FF unpacks to (1, 0, 0, 1),
    // which the default selection colour turns into (1, 0.33, 0, 1).
    float rgba[4] = {(packed & 0xFF) / 255.f, (packed >> 8 & 0xFF) / 255.f, (packed >> 16 & 0xFF) / 255.f,
                     (packed >> 24 & 0xFF) / 255.f};
    TintTowards(rgba[0], rgba[1], rgba[2], SelectionColour(), 0.6f);
    return PackColorRGBA(rgba);
}

PartRenderSet MakePartRenderSet(Part* part)
{
    PartRenderSet set;
    SubPart* root = part && part->HasSubPartData() ? part->GetSubPart() : nullptr;
    // Without sub-part data the set goes back with its default values.
    if (!root)
        return set;
    set.drawSubParts = true;
    // The part's own mesh follows the build mode of the root component, where 0 leaves it out; the
    // loop below applies the same rule to the sub-parts one by one. The root must have a
    // component, since it is read without a test.
    set.drawPart = root->GetComponent()->buildMode.mode != 0;
    SubPartsQuery<> query{root};
    for (auto it = SubPartPreorderQuery<>::begin(query); it != SubPartPreorderQuery<>::end(query); ++it) {
        SubPart* subPart = *it;
        // The component is read last, so it has to exist just for sub-parts that are visible and
        // have geometry.
        if (subPart && subPart->IsVisible() && subPart->HasGeometry() && subPart->GetComponent()->buildMode.mode != 0)
            set.subParts.push_back(subPart);
    }
    return set;
}

bool ApplyPartBackFaces(IVRender* renderer, const PartMaterial& material)
{
    // A transparent part gets no back colour of its own, whatever the switch says. twoSided and
    // backFollowsFront are opposites here, and the three fields are set before ApplyFaceMode is
    // called to apply them.
    const bool distinctBack = ModeSwitch(L"show_flipped_triangles", true) && !material.IsTransparent();
    renderer->twoSided = distinctBack;
    renderer->backFollowsFront = !distinctBack;
    renderer->backFaceColours = ModeSwitch(L"use_native_color_flipped_triangles", false);
    renderer->ApplyFaceMode();
    // Tells the caller whether to follow up with SetFlippedBackMaterial. That has to wait until
    // the part's own materials are set, since these write the back side too.
    return distinctBack;
}

void SetFlippedBackMaterial(IVRender* renderer)
{
    const Colour back = StlColour(L"flipped_triangles", MColor(1, 0, 0, 1));
    renderer->SetBackMaterialColor(PackColorRGBA(back.rgba));
}

bool GetPartMaterialColor(const HvnAM::Object* object, uint32_t& packed)
{
    const PersistentProperties* properties = object ? object->GetProperties() : nullptr;
    // packed is left untouched when the result is false.
    if (!properties || !properties->HasProperty(L"PartMaterialColor"))
        return false;
    packed = properties->GetUnsigned(L"PartMaterialColor", 0);
    return true;
}

void DrawCentreDot(IRenderingContext* context, const IntegerBox& box, COLORREF colour)
{
    CDC* cdc = context ? context->GetDC() : nullptr;
    const ViewPoint* view = context ? context->GetViewPoint() : nullptr;
    if (!cdc || !view || !box.IsNonEmpty())
        return;
    MMTransformMatrix toScreen;
    view->GetViewMatrix(toScreen);
    MMPoint3d<double> centre;
    // The sums are formed in 64 bits, since two int32_t limits can overflow when added, and the
    // halving drops a remainder: 0 and 101 give 50.
    toScreen.Transform(centre,
                       MMPoint3d<double>((int64_t(box[0]) + box[1]) / 2, (int64_t(box[2]) + box[3]) / 2,
                                         (int64_t(box[4]) + box[5]) / 2),
                       false);
    HDC dc = cdc->GetSafeHdc();
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The 4 is added after the transformation, so the dot stays 8 across at any zoom: a centre at
    // (100, 50) gives the box from (96, 46) to (104, 54).
    Ellipse(dc, int(std::lround(centre.x - 4)), int(std::lround(centre.y - 4)), int(std::lround(centre.x + 4)),
            int(std::lround(centre.y + 4)));
    // A brush must not be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

bool IsLattrixPreview(const Part* part)
{
    return part && BoolProperty(part, L"lattrix_preview_mode");
}

void PartRenderer::Render(IRenderingContext* context, IDataItem* item)
{
    auto* part = dynamic_cast<Part*>(item);
    if (!context || !part || !part->IsVisible() || !part->GetStl())
        return;
    // One set serves both passes and the sections, so they agree on which meshes are shown.
    const PartRenderSet set = MakePartRenderSet(part);
    if (context->GetRenderer())
        Render3D(context, part, set);
    else
        RenderOverlay(context, part, set);
    const bool selected = part->IsSelected();
    const MMaterial colours = SelectionTinted(GetOrCreatePartMaterial(*part)->GetColors(), selected);
    const Colour selection = SelectionColour();
    // Points into the local colour above, which outlives the draw calls below.
    const float* highlight = selected ? selection.rgba : nullptr;
    // The section planes are the data set's: a part that came after they were switched on (or
    // moved in from another set) draws them all the same.
    SectionData* sections = part->GetDataSet() ? GetOrCreateSectionData(*part->GetDataSet()) : nullptr;
    const auto draw = [&](MStlSectionInfo* info) {
        if (!info)
            return;
        if (sections && info->GetSectionData() != sections) {
            // Contours cut by the former planes no longer hold once the section data changes, so
            // the change and the invalidation go together.
            info->SetSectionData(sections);
            info->InvalidateAllSections();
        }
        DrawSectionInfo(context, *info, colours, highlight);
    };
    // This also runs when Render3D has returned early, so the contours are still drawn when
    // SectionsOnly has hidden the surface.
    if (set.drawPart)
        draw(part->GetSectionInfo());
    for (SubPart* subPart : set.subParts)
        draw(subPart->GetSectionInfo());
}

namespace {

// The slice preview works on the active data set; parts of other data sets keep showing.
bool IsInActiveDataSet(const Part& part)
{
    Application* application = Application::Instance();
    Database* database = application ? application->GetDatabase() : nullptr;
    return database && part.GetDataSet() && part.GetDataSet() == database->GetActiveDataSet();
}

} // namespace

void PartRenderer::Render3D(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    MStlBase* mesh = part->GetStl();
    IVRender* renderer = context->GetRenderer();
    // A mesh that is on disk is not drawn here; RenderOverlay shows its box in its place.
    if (mesh->GetStorageState() == MStlStorageState::OnDisk)
        return;
    SectionData* sections = part->GetDataSet() ? GetOrCreateSectionData(*part->GetDataSet()) : nullptr;
    if (sections && sections->SectionsOnly) {
        // One enabled section out of the five is enough to hide the surface. With none enabled the
        // flag has no effect and the part is drawn as usual.
        for (int i = 0; i < 5; ++i)
            if (sections->sections[i].Enable)
                return;
    }
    if (SlicePreviewHidesParts() && IsInActiveDataSet(*part))
        return;
    Renderers* renderers = TheRenderers();
    const bool fast = renderers && renderers->IsFastDraw();

    // Both are scoped objects, so the early returns below need no clean-up of their own.
    ScopedModelMatrix model(context, part->GetTransformation());
    ScopedClipPlanes clip(context->GetClipPlaneState(), true);

    PartMaterial* material = GetOrCreatePartMaterial(*part);
    const bool distinctBack = ApplyPartBackFaces(renderer, *material);
    const bool selected = part->IsSelected();
    const IVMaterial colours = ToRenderMaterial(SelectionTinted(material->GetColors(), selected));
    // The order of the next steps matters: the material comes first, a colour stored with the
    // object then overrides it on both sides, and the flipped colour overrides the back last. Set
    // any earlier, the flipped colour would be overwritten.
    renderer->SetFrontMaterial(colours);
    renderer->SetBackMaterial(colours);
    uint32_t packed = 0;
    if (GetPartMaterialColor(part->GetObject(), packed)) {
        packed = SelectionTinted(packed, selected);
        renderer->SetMaterialColor(packed);
        renderer->SetBackMaterialColor(packed);
    }
    if (distinctBack)
        SetFlippedBackMaterial(renderer);

    if (fast) {
        // A fast frame takes the wires when the mesh already has them and points otherwise, so it
        // does not spend time on building a wireframe.
        if (mesh->GetWireframe())
            DrawWireframe(context, part, set);
        else
            DrawPoints(context, part, set);
        return;
    }
    if (sections && sections->SliceOnly) {
        DrawWireframe(context, part, set);
        return;
    }
    const int32_t mode = material->GetViewMode();
    const bool lattrix = IsLattrixPreview(part);
    if (!lattrix && material->IsShadedViewMode()) {
        // With angle colouring the faces come from DrawTriangleOverlay, so the plain shading is
        // left out. A part with sub-parts keeps the shading, because the overlay covers just the
        // part's own mesh and the sub-parts would otherwise have no faces.
        const bool angleColouring = AngleColouringOn() && part->IsSelected() &&
                                    !set.drawSubParts;
        if (!angleColouring)
            DrawShaded(context, part, set);
        // Sets the part's matrix again for the overlay, whatever matrix the shaded drawing of part
        // and sub-parts has left.
        model.Reapply();
        // A fast frame that drew the clustered copy has none of the mesh's own triangles to
        // lay marks and edges on: they would float off the coarser surface.
        if (DrawsClusteredCopy(renderer, *mesh) && !set.drawSubParts)
            return;
        if (set.drawPart)
            DrawTriangleOverlay(context, part, true);
        DrawFeatureEdges(context, part, set);
        model.Reapply();
    }
    // A lattrix preview is drawn as wires in every view mode, since the shaded branch above leaves
    // it out.
    if (lattrix || mode == Material::Wireframe || mode == Material::ShadedWireframe) {
        // The sharp edges alone leave a smooth part (a sphere) with next to nothing drawn:
        // the wireframe display shows every triangle edge under them.
        if (!lattrix && mode == Material::Wireframe)
            DrawTriangleEdges(context, part, set);
        DrawWireframe(context, part, set);
        model.Reapply();
    }
    // The clip guard ends here, ahead of its scope, so the borders and bad edges below are drawn
    // with the clip state that held before this part.
    clip.Restore();
    DrawMarkedBorders(context, part, set);
    DrawTextureBorders(context, part, set);
    DrawBadEdges(context, part, set);
}

void PartRenderer::DrawShaded(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    MStlBase* mesh = part->GetStl();
    PartMaterial* material = GetOrCreatePartMaterial(*part);
    StlMaterial options;
    options.SetRenderFlag(StlMaterial::kFaces, true);
    options.SetRenderFlag(StlMaterial::kSmooth, material->GetSmoothShading());
    options.SetRenderFlag(StlMaterial::kEdges, material->GetViewMode() == Material::ShadedEdges);
    // Mesh colours need both a mesh that has them and a material that shows them. The sub-parts
    // are given the same options, so the part's mesh and material decide for them as well.
    options.SetRenderFlag(StlMaterial::kModulateTexture, mesh->HasColours() && material->GetShowMeshColors());
    options.SetBaseColor(Diffuse(*material).rgba);
    options.SetEdgeColor(StlColour(L"triangles_border", MColor(0.196f, 0, 0.196f, 1)).rgba);
    if (set.drawPart)
        CacheOf(part)->Draw(context, options, !IsSoftwareRenderer(context->GetRenderer()),
                            material->GetShowMeshColors());
    ForEachSubPart(set, [&](SubPartRenderer& r, SubPart* s) { r.DrawShaded(s, context, options); });
}

void PartRenderer::DrawFeatureEdges(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    // This is the plain diffuse colour without the selection tint, so selecting a part does not
    // recolour its feature edges.
    const Colour diffuse = Diffuse(*GetOrCreatePartMaterial(*part));
    if (set.drawPart)
        CacheOf(part)->DrawGraphs(context, diffuse.rgba);
    ForEachSubPart(set, [&](SubPartRenderer& r, SubPart* s) { r.DrawGraphs(s, context, diffuse.rgba); });
}

void PartRenderer::DrawWireframe(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    Colour colour = part->IsSelected() ? SelectionColour() : StlColour(L"wireframe", MColor(0, 0, 0, 1));
    // The preview's white wins over both the selection colour and the wireframe preference; the
    // alpha stays as it was.
    if (IsLattrixPreview(part))
        colour.rgba[0] = colour.rgba[1] = colour.rgba[2] = 1.f;
    if (set.drawPart) {
        // The wires have to exist before the cache is asked to draw them.
        part->GetStl()->EnsureWireframe();
        CacheOf(part)->DrawWireframe(context, colour.rgba);
    }
    ForEachSubPart(set, [&](SubPartRenderer& r, SubPart* s) { r.DrawWireframe(s, context, colour.rgba); });
}

void PartRenderer::DrawTriangleEdges(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    PartMaterial* material = GetOrCreatePartMaterial(*part);
    StlMaterial options;
    // Faces off and edges on turn the shaded path into an edge pass, which is why the sub-parts
    // can go through the same DrawShaded call as filled ones.
    options.SetRenderFlag(StlMaterial::kFaces, false);
    options.SetRenderFlag(StlMaterial::kEdges, true);
    options.SetBaseColor(Diffuse(*material).rgba);
    const Colour edges = part->IsSelected() ? SelectionColour()
                                            : StlColour(L"triangles_border", MColor(0.196f, 0, 0.196f, 1));
    options.SetEdgeColor(edges.rgba);
    // The software back-end fills lit plain triangles whatever the fill switch says; it
    // leaves out the faces of coloured ones.
    if (set.drawPart) {
        if (IsSoftwareRenderer(context->GetRenderer()))
            CacheOf(part)->DrawColored(context, options);
        else
            CacheOf(part)->DrawPlain(context, options);
    }
    ForEachSubPart(set, [&](SubPartRenderer& r, SubPart* s) { r.DrawShaded(s, context, options); });
}

void PartRenderer::DrawPoints(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    if (set.drawPart)
        CacheOf(part)->DrawPoints(context, part->GetTransformation());
    ForEachSubPart(set, [&](SubPartRenderer& r, SubPart* s) { r.DrawPoints(s, context); });
}

void PartRenderer::DrawMarkedBorders(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    Renderers* renderers = TheRenderers();
    // Forcing overrules the preference switch and sets the width to 3. IsBorderLines still
    // applies: when it is off, the thick border is left out even if forced.
    const bool forced = renderers && renderers->IsForceMarkedBorders();
    if (!set.drawPart || (renderers && renderers->IsFastDraw()) ||
        (!ModeSwitch(L"show_borders_marked_triangles", true) && !forced))
        return;
    MStlSurfaceBorder* border = part->GetMarking() ? part->GetMarking()->GetMarkedBorder() : nullptr;
    if (!border)
        return;
    const Colour colour = StlColour(L"marked_triangles_borders", MColor(1, 0, 0, 1));
    // Hidden lines alone draw the plain lines and stop. With forcing the thick border follows on
    // top of them, and without hidden lines the thick border is drawn by itself.
    const bool hiddenLines = ModeSwitch(L"show_borders_marked_triangles_hidden_lines", false);
    if (hiddenLines)
        DrawSurfaceBorderLines(context, border, colour.rgba, colour.rgba);
    if (renderers && !renderers->IsBorderLines())
        return;
    if (hiddenLines && !forced)
        return;
    const int width = forced ? 3 : StlWidth(L"marked_border_thickness", 2);
    DrawSurfaceBorderThick(context, border, colour.rgba, colour.rgba, part->GetTransformation(), width);
}

void PartRenderer::DrawTextureBorders(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    Renderers* renderers = TheRenderers();
    const MStlTextureFactory* textures = part->GetStl()->FindTextureFactory();
    if (!set.drawPart || (renderers && renderers->IsFastDraw()) || !textures)
        return;
    const Colour colour = StlColour(L"marked_texture_border", MColor(0, 0, 1, 1));
    const int width = StlWidth(L"marked_textures_borders_thickness", 2);
    // Textures that are not selected are passed over, and the meshes of the sub-parts are not
    // asked for theirs.
    for (MStlTexture* texture : textures->GetTextures())
        if (texture && texture->IsSelected())
            DrawSurfaceBorderThick(context, texture->GetBorder(), colour.rgba, colour.rgba, part->GetTransformation(),
                                   width);
}

void PartRenderer::DrawBadEdges(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    Renderers* renderers = TheRenderers();
    const bool forced = renderers && renderers->IsForceBadEdges();
    if ((renderers && renderers->IsFastDraw()) || (!ModeSwitch(L"show_bad_edges", true) && !forced))
        return;
    const int width = forced ? 3 : 1;
    const Colour colour = StlColour(L"bad_edges", MColor(1, 1, 0, 1));
    const Colour selected = StlColour(L"bad_edges_selected", MColor(0, 1, 0, 1));
    // Null stands for a part whose own mesh is not drawn; its sub-parts still get their bad edges
    // below.
    MStlSurfaceBorder* border = set.drawPart ? &part->GetStl()->GetSurfaceBorder(true) : nullptr;
    if (border && border->GetFirst()) {
        // One style or the other is drawn, unlike the marked borders, which can get both: forcing
        // takes the thick one, 3 wide, even with hidden lines on. The sub-parts are handed the
        // width but not the hidden-line switch.
        if (ModeSwitch(L"show_bad_edges_hidden_lines", false) && !forced)
            DrawSurfaceBorderLines(context, border, colour.rgba, selected.rgba);
        else
            DrawSurfaceBorderThick(context, border, colour.rgba, selected.rgba, part->GetTransformation(), width);
    }
    ForEachSubPart(set, [&](SubPartRenderer& r, SubPart* s) {
        r.DrawBadEdges(s, context, colour.rgba, selected.rgba, width);
    });
}

void PartRenderer::RenderOverlay(IRenderingContext* context, Part* part, const PartRenderSet& set)
{
    CDC* cdc = context->GetDC();
    const ViewPoint* view = context->GetViewPoint();
    if (!cdc || !view)
        return;
    // Drawn before the box test below, so sub-parts get their dots even when the part's own box is
    // empty.
    ForEachSubPart(set, [&](SubPartRenderer& r, SubPart* s) { r.DrawCenterDot(context, s); });
    Renderers* renderers = TheRenderers();
    PartMaterial* material = GetOrCreatePartMaterial(*part);
    const bool showDimensions = renderers && renderers->IsShowPartDimensions() &&
                                !BoolProperty(part, L"part_dimensions_suppression");
    const bool onDisk = part->GetStl()->GetStorageState() == MStlStorageState::OnDisk;
    IntegerBox box;
    bool haveBox = false;
    // Three cases draw the box: the Box view mode, dimensions that are switched on and not
    // suppressed for this part, and a mesh on disk, which Render3D does not draw. haveBox saves
    // asking for the box a second time.
    if (material->GetViewMode() == Material::Box || showDimensions || onDisk) {
        part->GetBoundingBox(box, true, MMTransformMatrix());
        const Colour c = StlColour(L"bad_edges", MColor(1, 1, 0, 1));
        DrawDimensionBox(context, box, MColor(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]), showDimensions);
        haveBox = true;
    }
    Application* app = Application::Instance();
    const DataSet* main = app && app->GetDatabase() ? app->GetDatabase()->GetMainDataSet() : nullptr;
    const bool inMain = main && part->GetDataSet() == main;
    if (!haveBox)
        part->GetBoundingBox(box, false, MMTransformMatrix());
    if (!box.IsNonEmpty())
        return;

    // The centre dot, in the colour of the part's kind and selection.
    const bool selected = part->IsSelected();
    // The group goes before the data set: a grouped part is red even in the main set, an ungrouped
    // one there is green or grey, and one elsewhere is white or dark yellow. The first colour of
    // each pair is for a selected part.
    COLORREF dot = selected ? RGB(255, 255, 255) : RGB(125, 125, 0);
    if (part->GetGroup())
        dot = selected ? RGB(255, 0, 0) : RGB(125, 0, 0);
    else if (inMain)
        dot = selected ? RGB(0, 255, 0) : RGB(100, 100, 100);
    DrawCentreDot(context, box, dot);

    // What follows is for a selected part while the slice preview is on. A group draws its own
    // box, and the part then gets no corner marks.
    if (!selected || !app || !app->IsSlicePreview())
        return;
    if (const std::shared_ptr<Group>& group = part->GetGroup()) {
        group->DrawBox(context, part);
        return;
    }
    MStlBase* mesh = part->GetStl();
    // The mesh's own limits are taken untransformed and the eight corners are transformed
    // afterwards, so the marks turn with the part instead of following a box along the axes.
    const IntegerBox own(int32_t(mesh->GetBoundingBoxMinX()), int32_t(mesh->GetBoundingBoxMaxX()),
                         int32_t(mesh->GetBoundingBoxMinY()), int32_t(mesh->GetBoundingBoxMaxY()),
                         int32_t(mesh->GetBoundingBoxMinZ()), int32_t(mesh->GetBoundingBoxMaxZ()));
    double corners[8][3];
    GetTransformedBoxCorners(own, part->GetTransformation(), corners);
    DrawBoxCornerMarks(context, corners, inMain ? MColor(0, 1, 0, 1) : MColor(1, 1, 1, 1),
                       inMain ? MColor(0, 0.7058824f, 0, 1) : MColor(0.4901961f, 0.4901961f, 0, 1));
}

void PartRenderer::DrawTriangleOverlay(IRenderingContext* context, Part* part, bool twoSets)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    StlMarking* marking = part ? part->GetMarking() : nullptr;
    if (!renderer || !marking)
        return;
    const uint32_t marked = marking->CountMarkedTriangles();
    const bool angleMode = AngleColouringOn() && part->IsSelected();
    MColor zoneColour;
    bool showZones = false;
    PartMaterial::GetNoSupportZonesColor(zoneColour, showZones);
    SurfaceZone* zone = showZones ? GetSurfaceZone(part->GetStl(), false) : nullptr;
    if (zone)
        zone->EnsureTriangleList();
    const size_t zones = zone ? zone->GetTriangleList().size() : 0;
    // With nothing to lay over the part, this leaves before the front material is touched or a
    // batch is created.
    if (marked == 0 && zones == 0 && !angleMode)
        return;
    PartMaterial* material = GetOrCreatePartMaterial(*part);
    // The untinted material is set here, because the glow of the selection tint would otherwise be
    // added to the overlay colours.
    renderer->SetFrontMaterial(ToRenderMaterial(material->GetColors()));
    std::unique_ptr<IIVVertexStream<IVVertexPNC>> batch(CreateVertexStream<IVVertexPNC>(renderer, true, false));
    if (!batch)
        return;
    batch->fill = true;
    batch->wire = material->GetViewMode() == Material::ShadedEdges;
    batch->wireColour = PackColorRGBA(StlColour(L"triangles_border", MColor(0.196f, 0, 0.196f, 1)).rgba);
    // Angle colouring takes precedence over the zones, which are then not drawn; the marked
    // triangles follow in either case.
    if (angleMode) {
        DrawAngleColoring(*batch, part, *material);
    } else if (zones > 0) {
        const float colour[4] = {zoneColour.red, zoneColour.green, zoneColour.blue, zoneColour.alpha};
        renderer->SetBackMaterialColor(PackColorRGBA(colour));
        const bool smooth = material->GetSmoothShading();
        batch->BeginTriangles();
        // Marked triangles are left to the last batch, so that they are not drawn twice in the
        // same place.
        for (MStlTriangle* t : zone->GetTriangleList())
            if (t && !marking->IsMarked(t))
                DrawOverlayTriangle(*batch, t, colour, smooth);
        batch->End();
    }
    if (marked == 0)
        return;
    const Colour first = StlColour(L"marked_triangles", MColor(0, 1, 0, 1));
    const MColor secondFallback(1, 0, 1, 1);
    const MColor secondColour =
        GetPreference<MColor>(L"Visualisation/Colors/Tooling", L"undercut_detector_2nd_mark_color", secondFallback);
    const float second[4] = {secondColour.red, secondColour.green, secondColour.blue, secondColour.alpha};
    // With two sets the backs of the marked triangles take the first mark colour, those of the
    // second set included; with one set they take the flipped-triangle colour.
    const Colour back = twoSets ? first : StlColour(L"flipped_triangles", MColor(1, 0, 0, 1));
    renderer->SetBackMaterialColor(PackColorRGBA(back.rgba));
    const bool smooth = material->GetSmoothShading();
    batch->BeginTriangles();
    for (uint32_t i = 0; i < marked; ++i) {
        const MStlTriangle* t = marking->GetMarkedTriangle(i);
        if (!t)
            continue;
        const float* colour = first.rgba;
        // Declared outside the branches, because colour may point to it until the triangle is
        // drawn.
        float own[4];
        if (twoSets && marking->IsMarkedBit(t, 1)) {
            colour = second;
        } else if (!twoSets && t->HasColor()) {
            // Red is in the low byte: 0x0000FF gives (1, 0, 0).
            const uint32_t rgb = t->GetColorRGB();
            own[0] = (rgb & 0xFF) / 255.f;
            own[1] = ((rgb >> 8) & 0xFF) / 255.f;
            own[2] = ((rgb >> 16) & 0xFF) / 255.f;
            own[3] = 1.f;
            colour = own;
        }
        DrawOverlayTriangle(*batch, t, colour, smooth);
    }
    batch->End();
}

// Colours the triangles that face down within the set angle: the hue runs from the first colour
// for straight down to the second at the angle itself, and triangles beyond it keep the diffuse
// colour. The caller creates the batch and sets its fill and wire options; this method begins and
// ends it.
void PartRenderer::DrawAngleColoring(IIVVertexStream<IVVertexPNC>& batch, Part* part, const PartMaterial& material)
{
    const MColor begin = GetPreference<MColor>(L"Visualisation/Colors/Support", L"triangle_angle_color_range_begin",
                                               MColor(1, 0, 0, 1));
    const MColor end =
        GetPreference<MColor>(L"Visualisation/Colors/Support", L"triangle_angle_color_range_end", MColor(0, 0, 1, 1));
    float hsv[3];
    const float beginRgb[3] = {begin.red, begin.green, begin.blue}, endRgb[3] = {end.red, end.green, end.blue};
    RgbToHsv(beginRgb, hsv);
    const float h0 = hsv[0];
    RgbToHsv(endRgb, hsv);
    // The hue runs forward from the first colour to the second, past 1 if need be. With red at 0
    // and blue at 2/3, red to blue spans 2/3, while blue to red gives -2/3 + 1 = 1/3.
    float span = hsv[0] - h0;
    if (span < 0)
        span += 1;
    constexpr double pi = 3.14159265358979323846;
    double a = GetPreference<float>(kTriangleAngle, L"angle", 0.f);
    if (!std::isfinite(a))
        a = 0; // a damaged setting colours nothing
    // x below is the cosine between normal and up, -1 for straight down, and the angle is in
    // radians. For pi/4 the threshold is cos(3 pi/4) = -0.707, so normals within 45 degrees of
    // straight down get a hue. An angle of about 0 sets -2, which lies below any cosine, so the
    // triangles stay diffuse and the division by a is not reached.
    const double threshold = std::fabs(a) < 2.3841858e-7 ? -2.0 : std::cos(pi - a);
    MMPoint3d<double> up(0, 0, 1);
    MMPoint3d<double> mapped;
    // Bringing the up direction into the mesh's coordinates once saves transforming the normal of
    // each triangle. When the inverse transformation fails, up stays the plain z axis.
    if (part->GetTransformation().InverseTransform(mapped, up, true))
        up = mapped;
    // The transformation may scale, and the dot product with a unit normal is a cosine just when
    // up has length 1 too.
    const double length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    if (length > 0)
        up = MMPoint3d<double>(up.x / length, up.y / length, up.z / length);
    float r, g, b, alpha;
    material.GetColors().GetDiffuse(r, g, b, alpha);
    const float diffuse[4] = {r, g, b, alpha};
    const bool smooth = material.GetSmoothShading();
    // The diffuse colour above the threshold, else the hue of the angle from straight down.
    auto colourOf = [&](double x, float colour[4]) {
        if (x > threshold) {
            std::copy(diffuse, diffuse + 4, colour);
            return;
        }
        // s is 0 for straight down and 1 at the angle: with pi/4, a normal 30 degrees from
        // straight down gives 30/45 = 0.67. The clamp catches rounding just outside -1..1, where
        // acos has no result.
        const double s = (pi - std::acos(std::clamp(x, -1.0, 1.0))) / a;
        float hue = float(h0 + span * s);
        // With h0 = 2/3 and a span of 1/3, s = 1 arrives at hue 1, which is the same as 0.
        if (hue >= 1)
            hue -= 1;
        const float shade[3] = {hue, 0.5f, 1.f};
        HsvToRgb(shade, colour);
        colour[3] = 1.f;
    };
    MStlBase* mesh = part->GetStl();
    batch.BeginTriangles();
    // Two storage states are walked; in any other the batch is begun and ended empty.
    if (mesh->GetStorageState() == MStlStorageState::Compact) {
        const MStlCompact& compact = mesh->GetHybrid().GetCompact();
        for (uint32_t i = 0, n = compact.GetTriangleCount(); i < n; ++i) {
            const MStlCompactTriangle& t = compact.GetTriangle(i);
            float colour[4];
            // The compact form holds its normals as bytes, with -127 standing for -1, so one
            // division of the whole dot product brings it back to a cosine.
            colourOf((t.NormalByte(0) * up.x + t.NormalByte(1) * up.y + t.NormalByte(2) * up.z) / 127.0, colour);
            DrawOverlayCompactTriangle(batch, compact, t, colour);
        }
    } else if (mesh->GetStorageState() == MStlStorageState::Standard) {
        StlMarking* marking = part->GetMarking();
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            // These get their mark colour from DrawTriangleOverlay after this batch.
            if (marking && marking->IsMarked(t))
                return;
            float colour[4];
            colourOf(t->normal[0] * up.x + t->normal[1] * up.y + t->normal[2] * up.z, colour);
            DrawOverlayTriangle(batch, t, colour, smooth);
        });
    }
    batch.End();
}

} // namespace CorvanCore
