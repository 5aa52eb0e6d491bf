/*
 * Draws the view's frame in two passes: a 3D pass through the renderer, then an overlay pass on a
 * device context. Both walk the same data set items and run optional layers from one shared table,
 * some of which replace a built-in step. The 3D pass first fits the camera's depth to the scene's
 * box, then sets clip planes and lights, and only then draws; each pass has its own rendering
 * context, whose end switches the clip planes off. A camera other than the data set's own is drawn
 * by lending it to the data set for the duration, since the passes read and change the camera
 * there.
 */
#include "ui/view/FrameDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/LabelData.h"
#include "document/StatusMessages.h"
#include "document/commands/LockedAreas.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/GridParameters.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingData.h"
#include "model/scene/render/SliceRenderer.h"
#include "model/scene/render/GridDrawing.h"
#include "render/ColorPacking.h"
#include "render/DisplaySurface.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "ui/view/CorvanView.h"
#include "ui/view/CutPreview.h"
#include "ui/view/SlicePreviewCuts.h"
#include "slicing/layers/M2DSlice.h"
#include "support/MSupport.h"
#include "support/slicing/SupportSlicing.h"

using CorvanCore::DataSet;
using CorvanCore::IntegerBox;
using CorvanCore::IRenderingContext;

namespace {

constexpr uint32_t kScenePassText = 38897;
constexpr uint32_t kOverlayPassText = 38896;
constexpr int kSupportGenerationMode = 1;
constexpr int kToolingDesignMode = 2;
constexpr int kToolingQuotationMode = 6;
constexpr int kSectionPlanes = 5;
// Sections use the clip planes 0 to kSectionPlanes - 1, so the slice preview takes the next index.
// Raising the number of sections means moving this one too, or the two would overwrite each
// other's plane.
constexpr int kSlicePreviewPlane = 5;
constexpr int32_t kInitialStandardView = 7;

// Without a hook the result is 0, which equals none of the mode constants above, so every mode
// test then fails.
int ApplicationMode()
{
    const auto& mode = CCorvanView::Hooks().applicationMode;
    return mode ? mode() : 0;
}

bool FastFrames()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application && application->GetRenderSettings().fastFrame;
}

bool OrientationIndicatorShown()
{
    return CorvanCore::GetPreference<bool>(L"Visualisation/General", L"show_orientation_indicator", true);
}

// Ends the pass's status text on every way out.
class PassStatus {
public:
    explicit PassStatus(uint32_t text) { BeginStatusMessage(m_scope, text); }
    ~PassStatus() { EndStatusMessage(m_scope); }
    PassStatus(const PassStatus&) = delete;
    PassStatus& operator=(const PassStatus&) = delete;

private:
    // Filled by the begin call and needed again by the end call. Copying is forbidden so that one
    // begin is matched by one end.
    StatusMessageScope m_scope;
};

// Used by SceneBox when no layer supplies the items' box. An item without a box is passed over,
// and one that cannot say whether it is visible counts as visible.
void ItemsBox(DataSet& set, IntegerBox& box)
{
    const MMTransformMatrix identity;
    for (CorvanCore::IDataItem* item : set.GetItems()) {
        auto* bounded = dynamic_cast<CorvanCore::IBoundingBox*>(item);
        auto* visible = dynamic_cast<CorvanCore::IVisible*>(item);
        if (!bounded || (visible && !visible->IsVisible()))
            continue;
        IntegerBox itemBox;
        bounded->GetBoundingBox(itemBox, false, identity);
        box.Unite(itemBox);
    }
}

// The points no triangle uses, of every visible part, while the fix-point page shows them.
void DrawFreePoints(IRenderingContext& context, DataSet& set)
{
    if (!CorvanCore::GetPreference<bool>(L"Visualisation/General", L"show_free_points", false))
        return;
    const MColor c =
        CorvanCore::GetPreference<MColor>(L"Visualisation/Colors/Other", L"created_points", MColor(0.5f, 1, 1, 1));
    // The preference's own alpha is not used; the markers are drawn with alpha 1.
    const float colour[4] = {c.red, c.green, c.blue, 1};
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(&set)) {
        if (!part->IsVisible() || !part->GetStl())
            continue;
        CorvanCore::ScopedModelMatrix model(&context, part->GetTransformation());
        CorvanCore::DrawMeshPointMarkers(&context, part->GetStl(), colour);
    }
}

// The cuts of the active data set's parts, kept from frame to frame: the 3D pass runs every
// frame, also while the camera moves.
SlicePreviewCuts& PreviewCuts()
{
    // Made at the first call and shared by all views of the process.
    static SlicePreviewCuts cuts;
    return cuts;
}

// The part's supports cut at the scene height, as lines placed as the part is. Supports are
// cut in their part's own frame, so only a placement that keeps z upright (a shift, a turn
// about z) gives one flat layer; a tilted part's supports show no cut.
std::vector<CorvanCore::SliceRenderer::Polyline> SupportSectionLines(CorvanCore::Part& part, double height)
{
    std::vector<CorvanCore::SliceRenderer::Polyline> out;
    MStlBase* mesh = part.GetStl();
    MSupport* supports = mesh ? SupportAttachment::Get(mesh)->support : nullptr;
    if (!supports)
        return out;
    const MMTransformMatrix& placement = part.GetTransformation();
    MMPoint3d<double> origin, ex, ey, ez;
    // The last argument tells points from directions: false moves the point with the placement's
    // shift, true only turns and scales. The axes must be taken as directions, or a shifted part
    // would look tilted in the test below.
    placement.Transform(origin, MMPoint3d<double>(0, 0, 0), false);
    placement.Transform(ex, MMPoint3d<double>(1, 0, 0), true);
    placement.Transform(ey, MMPoint3d<double>(0, 1, 0), true);
    placement.Transform(ez, MMPoint3d<double>(0, 0, 1), true);
    constexpr double kFlat = 1e-9;
    // ex.z and ey.z at zero keep the part's level planes level, and ez.x and ez.y at zero keep its
    // z axis upright. Asking for a positive ez.z turns down parts standing on their head and also
    // keeps the division below away from zero.
    if (std::abs(ex.z) > kFlat || std::abs(ey.z) > kFlat || std::abs(ez.x) > kFlat || std::abs(ez.y) > kFlat ||
        ez.z <= kFlat)
        return out;
    // Takes the scene height back into the part's frame, in whole units because the supports are
    // cut at an integer height. With the origin at z 2000 and no scaling, a scene height of 5000
    // gives 3000; with ez.z at 2 it gives 1500.
    const double local = std::round((height - origin.z) / ez.z);
    // Tested while still a double, since converting a value outside the integer's range is
    // undefined.
    if (local < double(INT32_MIN) || local > double(INT32_MAX))
        return out;
    M2DSlice slice;
    // One slice receives both outputs; its contours and its single vectors are then read out
    // separately below.
    supports->SliceAt(int32_t(local), &slice, &slice);
    // Puts a point of the cut back into the scene. It uses the rounded local height, so the lines
    // lie exactly where the supports were cut.
    const auto placed = [&](double x, double y) {
        MMPoint3d<double> p;
        placement.Transform(p, MMPoint3d<double>(x, y, local), false);
        return p;
    };
    slice.LoadContours();
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next) {
        CorvanCore::SliceRenderer::Polyline line;
        line.closed = c->closed;
        const M2DSliceContourPoint* p = c->head;
        // The walk is counted by pointCount and does not look for a null link. The closing edge is
        // left to the closed flag, so no extra end point is added here.
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
            line.points.push_back(placed(p->x, p->y));
        if (!line.points.empty())
            out.push_back(std::move(line));
    }
    slice.LoadVectors();
    // Each vector becomes an open line of two points.
    for (const M2DSliceVectorBlock* b = slice.GetVectors().GetLayer().head; b; b = b->next)
        for (const M2DSliceVector& v : *b)
            out.push_back({{placed(v.x1, v.y1), placed(v.x2, v.y2)}, false});
    return out;
}

// The box grown by the part's supports as placed (unchanged without supports).
void ExtendBySupports(CorvanCore::Part& part, IntegerBox& box)
{
    MStlBase* mesh = part.GetStl();
    MSupport* supports = mesh ? SupportAttachment::Get(mesh)->support : nullptr;
    if (!supports)
        return;
    IntegerBox own;
    GetSupportsBoundingBox(*supports, own.v);
    if (!own.IsNonEmpty())
        return;
    // The supports' box is in the part's own frame until here. It has to be placed before it is
    // merged, because the box passed in is in scene coordinates.
    CorvanCore::TransformIntegerBox(own, part.GetTransformation());
    // The limits of an empty box mean nothing, so taking minimum and maximum with them could give
    // a wrong extent; the supports' box replaces it whole.
    if (!box.IsNonEmpty()) {
        box = own;
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Even entries are the low limits and odd ones the high limits. A box of 0 to 100 in x
        // merged with supports from -20 to 50 becomes -20 to 100.
        box.v[2 * axis] = std::min(box.v[2 * axis], own.v[2 * axis]);
        box.v[2 * axis + 1] = std::max(box.v[2 * axis + 1], own.v[2 * axis + 1]);
    }
}

// The slice preview's display: while the preview window shows, the view hands it the parts'
// lowest and highest point and, on a platform with a machine, draws every visible part's cut
// at the preview's height in the preview's colours, with its categories and hatch lines as
// the preview asks. The cut follows the part's placement, so with the front hidden the
// contour lies where the clipped part ends.
void DrawSlicePreviewContours(IRenderingContext& context, DataSet& set)
{
    const auto& slot = CorvanCore::GetSlicePreviewPlaneSlot();
    const CorvanCore::SlicePreviewPlane preview = slot ? slot() : CorvanCore::SlicePreviewPlane{};
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* database = app ? app->GetDatabase() : nullptr;
    // The cuts are made at whole units, so parts and supports below share this one rounded height.
    const double height = std::round(preview.height);
    // Emptying the cache here keeps no cuts alive once the preview closes or another data set is
    // drawn. The span is not reported on this way out.
    if (!preview.shown || !database || database->GetActiveDataSet() != &set) {
        PreviewCuts().Clear();
        return;
    }
    const CorvanCore::DataSetQuery<CorvanCore::Part> parts(&set);
    // Reported before the test for a machine, so the preview learns its range even where no cut
    // can be drawn. Hidden parts count as well, as visibility is not asked here.
    if (const auto& span = CorvanCore::GetSlicePreviewSpanSlot()) {
        bool any = false;
        int32_t lowest = 0, highest = 0;
        for (CorvanCore::Part* part : parts) {
            IntegerBox box;
            part->GetBoundingBox(box, true, MMTransformMatrix());
            // Supports shown, the preview reaches down to them: a lifted part's supports
            // stand below it.
            if (preview.supports)
                ExtendBySupports(*part, box);
            // A low z above the high z marks an empty box, which must not take part in the range.
            if (box.v[4] > box.v[5])
                continue;
            // The first box found sets both limits; starting from the zeros instead would always
            // pull height 0 into the range.
            lowest = any ? std::min(lowest, box.v[4]) : box.v[4];
            highest = any ? std::max(highest, box.v[5]) : box.v[5];
            any = true;
        }
        // Also called when nothing was found, with any false and both limits 0, so the receiver
        // must look at the flag first.
        span(any, lowest, highest);
    }
    // The height's range is tested here because it is converted to a 32-bit integer further down.
    if (!app->GetRenderers() || !MachineLayer::HasMachine(&set) || height < double(INT32_MIN) ||
        height > double(INT32_MAX)) {
        PreviewCuts().Clear();
        return;
    }
    // Only visible parts with at least one triangle are cut. The supports further down go over all
    // visible parts instead.
    std::vector<SlicePreviewCuts::Source> sources;
    for (CorvanCore::Part* part : parts)
        if (MStlBase* mesh = part->IsVisible() ? part->GetStl() : nullptr; mesh && mesh->CountTriangles() > 0)
            sources.push_back({part, mesh});
    const std::vector<const M2DSliceContourLayer*> shown = PreviewCuts().Update(sources, int32_t(height));
    CorvanCore::SliceRenderer* slices = app->GetRenderers()->GetSliceRenderer();
    const auto& k = preview.kinds;
    // The switches belong to the application's slice renderer and not to this preview, so they are
    // set anew in every pass before the first cut is drawn.
    slices->SetKindSwitches(k[0], k[1], k[2], k[3], k[4], k[5], k[6]);
    for (const M2DSliceContourLayer* cut : shown)
        slices->Draw(&context, *cut, preview.hatchings);
    // The contours inside each part are drawn without hatch lines, whatever the preview asks for
    // the cuts themselves.
    for (const SlicePreviewCuts::Source& source : sources)
        for (const M2DSliceContourLayer* inside :
             PreviewCuts().Inside(source.part, preview.insideContours, preview.insideOffset))
            slices->Draw(&context, *inside, false);
    if (preview.supports) {
        const MColor c = CorvanCore::GetPreference<MColor>(L"Visualisation/Colors/SliceViewer", L"Support",
                                                           MColor(1, 0.086f, 0.965f, 1));
        const float colour[4] = {c.red, c.green, c.blue, 1};
        for (CorvanCore::Part* part : parts)
            if (part->IsVisible())
                slices->DrawPolylines(&context, SupportSectionLines(*part, height), colour);
    }
    slices->DropUnusedLayers();
}

// The machine's locked areas, its manager made from the machine's definition when it has
// none yet.
LockedAreas::Manager* LockedAreasOf(DataSet& set)
{
    MachineLayer::IMachine* machine = MachineLayer::GetMachine(&set);
    if (!machine)
        return nullptr;
    // The manager is looked up again after it has been made, and the result may still be null, so
    // callers test it. Computing the scene's box comes through here as well, which means the
    // manager can be made before anything is drawn.
    if (!LockedAreas::GetManager(machine))
        LockedAreas::EnsureManager(machine);
    return LockedAreas::GetManager(machine);
}

// Draws the area meshes in the model's own frame with the material each area asks for.
class ContextAreaRenderer : public LockedAreas::IAreaRenderer {
public:
    explicit ContextAreaRenderer(IRenderingContext& context) : m_context(context) {}
    // The 17 floats are ambient, diffuse, specular and emission colours of four each, with the
    // shininess at index 12 between specular and emission. Both faces get the same material, so an
    // area looks alike from inside and outside.
    void DrawArea(MStlBase& mesh, const float m[17], uint32_t flags) override
    {
        IVRender* renderer = m_context.GetRenderer();
        if (!renderer)
            return;
        IVMaterial material;
        material.ambient = {m[0], m[1], m[2], m[3]};
        material.diffuse = {m[4], m[5], m[6], m[7]};
        material.specular = {m[8], m[9], m[10], m[11]};
        material.shininess = m[12];
        material.emission = {m[13], m[14], m[15], m[16]};
        renderer->SetFrontMaterial(material);
        renderer->SetBackMaterial(material);
        renderer->ApplyFrontMaterial();
        renderer->ApplyBackMaterial();
        // The areas are few small solids: their containers are made for the frame.
        CorvanCore::StlRenderingData data(&mesh);
        CorvanCore::StlMaterial options;
        options.flags = flags;
        data.DrawPlain(&m_context, options);
    }

private:
    // Only a reference: the renderer object must not outlive the context it was made for.
    IRenderingContext& m_context;
};

void DrawLockedAreas(IRenderingContext& context, DataSet& set)
{
    LockedAreas::Manager* areas = LockedAreasOf(set);
    IVRender* renderer = context.GetRenderer();
    if (!areas || !renderer || !context.GetViewPoint())
        return;
    // The last item may have left its own placement loaded.
    CorvanCore::LoadViewPointMatrices(renderer, *context.GetViewPoint(), MMTransformMatrix());
    ContextAreaRenderer drawer(context);
    areas->Draw(drawer);
}

// The machine's platform and, while they are enabled, its locked areas.
void MachineBoxes(DataSet& set, IntegerBox& box)
{
    MachineLayer::IMachine* machine = MachineLayer::GetMachine(&set);
    if (!machine)
        return;
    const MMTransformMatrix identity;
    box.Unite(CorvanCore::GetTransformedMeshBoundingBox(true, machine->GetPlatformMesh(true), identity, identity,
                                                        true));
    const LockedAreas::Manager* areas = LockedAreasOf(set);
    // Areas that are not enabled do not widen the scene's box, even though their manager may have
    // been made just above.
    if (!areas || !machine->GetMachineDefinition().GetLockedAreas().definitions.enabled)
        return;
    for (const auto& [name, unit] : areas->GetUnits()) {
        // The six limits come in the box's own order, low then high for x, y and z.
        const int32_t* b = unit->GetBox();
        box.Unite(IntegerBox(b[0], b[1], b[2], b[3], b[4], b[5]));
    }
}

// The lower limit is -INT32_MAX and not INT32_MIN, so a clamped value can still be negated without
// overflow.
int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX));
}

// Layers run in the order of the list and empty entries are skipped. The data set is handed on
// untested: in an overlay pass of a view without one, layers receive null.
void RunLayers(const std::vector<FrameLayer>& layers, IRenderingContext& context, DataSet* set)
{
    for (const FrameLayer& layer : layers)
        if (layer)
            layer(&context, set);
}

void RunLayer(const FrameLayer& layer, IRenderingContext& context, DataSet* set)
{
    if (layer)
        layer(&context, set);
}

} // namespace

RenderingContext::RenderingContext(IVRender* renderer_, IVDisplaySurface* surface_, CorvanCore::ViewPoint* viewPoint_)
{
    renderer = renderer_;
    surface = surface_;
    viewPoint = viewPoint_;
    regularMode = ApplicationMode() != kSupportGenerationMode;
    // Must come before the loop below, which takes the number of planes from this state.
    CorvanCore::InitClipPlaneState(m_clipPlaneState, renderer_);
    clipPlanes = &m_clipPlaneState;
    // Planes a drawing before this pass left on would clip the whole frame.
    if (renderer_)
        for (int plane = 0; plane < m_clipPlaneState.GetCount(); ++plane)
            renderer_->EnableClipPlane(unsigned(plane), false);
}

RenderingContext::RenderingContext(CDC* dc_, CorvanCore::ViewPoint* viewPoint_)
{
    dc = dc_;
    viewPoint = viewPoint_;
    // A device context pass has no renderer: the clip plane state is set up without one, and code
    // that asks the context for its renderer has to cope with null.
    regularMode = false;
    CorvanCore::InitClipPlaneState(m_clipPlaneState, nullptr);
    clipPlanes = &m_clipPlaneState;
}

RenderingContext::~RenderingContext()
{
    // What the pass switched on does not outlive it.
    m_clipPlaneState.EnableAll(false);
    // Freed last, since switching the planes off still works through the state.
    CorvanCore::FreeClipPlaneState(m_clipPlaneState);
}

// Gives the plane as a, b, c, d of ax + by + cz + d = 0, its normal of length 1. With the normal
// (0, 0, 1), Position 500 and no flip the result is 0, 0, 1, -500; FlipFront turns it into 0, 0,
// -1, 500, the same plane facing the other way. When false is returned, the array is left
// unwritten and must not be read.
bool SectionClipPlane(const CorvanCore::SectionParameters& section, double plane[4])
{
    if (!section.Enable || !section.HideFront)
        return false;
    const MMPoint3d<double>& u = section.NormalVector;
    const double s = section.FlipFront ? -1.0 : 1.0;
    const double n[3] = {s * u.x, s * u.y, s * u.z};
    const double p = double(section.Position);
    // The plane goes through the point Position times NormalVector, whose length need not be 1.
    // For (0, 0, 2) and Position 100 that point is z 200: d is -400, the length 2, and after
    // scaling the plane reads 0, 0, 1, -200.
    const double d = -(n[0] * p * u.x + n[1] * p * u.y + n[2] * p * u.z);
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero normal keeps the scale at 1, which avoids dividing by zero.
    const double scale = length > 0 ? 1.0 / length : 1.0;
    plane[0] = n[0] * scale;
    plane[1] = n[1] * scale;
    plane[2] = n[2] * scale;
    plane[3] = d * scale;
    return true;
}

// One table for all views, made at the first call. Whatever is registered in it therefore takes
// part in the frames of every view.
ViewFrameLayers& CCorvanView::FrameLayers()
{
    static ViewFrameLayers layers;
    return layers;
}

// The functions hold the bare view pointer, so they must not be called after the view is gone.
// Each call builds a fresh context and asks for the camera then, not when the passes are composed.
ComposedPaint CCorvanView::OwnPasses()
{
    ComposedPaint passes;
    passes.scene = [this](IVRender* renderer) {
        RenderingContext context(renderer, m_surface.get(), &GetViewPoint());
        Draw3DPass(context);
    };
    passes.overlay = [this](CDC* memory) {
        RenderingContext context(memory, &GetViewPoint());
        DrawOverlayPass(context, false);
    };
    return passes;
}

IntegerBox CCorvanView::SceneBox(DataSet& set)
{
    const int32_t mm = int32_t(StdBase::MInternalUnits::Get());
    // Starts from a small cube around the origin, so even an empty data set gives a box with some
    // extent in each axis for the camera to fit.
    IntegerBox box(-mm, mm, -mm, mm, -mm, mm);
    const int mode = ApplicationMode();
    // The flags reach only the itemBox layer; the built-in fallback takes no notice of them.
    uint32_t flags = 0;
    if (mode == kSupportGenerationMode)
        flags |= kSceneBoxSelectedOnly;
    const ViewFrameLayers& layers = FrameLayers();
    if (!(mode == kToolingQuotationMode && layers.toolingProjectSpecial && layers.toolingProjectSpecial()))
        flags |= kSceneBoxNoMachineExtra;
    if (mode != kToolingDesignMode)
        flags |= kSceneBoxNoPlatformOutline;
    if (layers.itemBox) {
        IntegerBox items;
        layers.itemBox(&set, items, flags);
        box.Unite(items);
    } else {
        ItemsBox(set, box);
    }
    // This layer takes the place of the machine's boxes and is not added to them.
    if (layers.extraBoxes)
        layers.extraBoxes(&set, box);
    else
        MachineBoxes(set, box);
    if (CorvanCore::GridParameters* grid = CorvanCore::GetOrCreateGridParameters(set)) {
        // The grid adapts to everything gathered so far, so it must follow the items and the
        // machine. It adapts even while hidden, but widens the box only when shown.
        grid->AdaptToBox(box);
        IntegerBox square;
        grid->GetBox(square);
        if (grid->IsShown())
            box.Unite(square);
    }
    // 2.5 per cent of the extent more in all, half on each side.
    for (int axis = 0; axis < 3; ++axis) {
        // Held in 64 bits because the difference of two 32-bit limits can overflow, as with
        // -2000000000 and 2000000000.
        const int64_t lo = box[2 * axis], hi = box[2 * axis + 1];
        // An extent of 20000 gives 500 in all and 250 on each side. The integer division leaves
        // extents below 80 without a margin.
        const int64_t margin = (hi - lo) * 5 / 200 / 2;
        box[2 * axis] = Clamp32(lo - margin);
        box[2 * axis + 1] = Clamp32(hi + margin);
    }
    return box;
}

// Runs at the start of each 3D pass, because the items' box and the rotation can both have changed
// since the last one. It writes to the data set's camera and not to a copy.
void CCorvanView::SetupCamera(DataSet& set, IVRender* renderer)
{
    const IntegerBox box = SceneBox(set);
    CorvanCore::ViewPoint& viewPoint = set.GetViewPoint();
    // Only a camera without a valid projection is fitted to the scene; otherwise the user's zoom,
    // centre and direction stay as they are.
    if (!viewPoint.IsProjectionValid()) {
        viewPoint.FitBox(box);
        // The first limit is made a double before adding, so the sum of two large integers cannot
        // overflow.
        viewPoint.SetCenter(MMPoint3d<double>((double(box[0]) + box[1]) / 2, (double(box[2]) + box[3]) / 2,
                                              (double(box[4]) + box[5]) / 2));
        viewPoint.SetStandardView(kInitialStandardView);
    }
    const MMTransformMatrix& rotation = viewPoint.GetRotationMatrix();
    double zMin = std::numeric_limits<double>::max(), zMax = -std::numeric_limits<double>::max();
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the counter choose low or high: bit 0 for x, bit 1 for y, bit 2 for z.
        // Corner 5, binary 101, takes box[1], box[2] and box[5].
        const MMPoint3d<double> p(box[corner & 1], box[2 + (corner >> 1 & 1)], box[4 + (corner >> 2 & 1)]);
        MMPoint3d<double> turned;
        rotation.Transform(turned, p, false);
        zMin = std::min(zMin, turned.z);
        zMax = std::max(zMax, turned.z);
    }
    // The turned corners bound the whole box along the viewing direction, so nothing inside it
    // falls outside the depth range. This has to be set before the matrices are loaded, or they
    // would carry the previous range.
    viewPoint.SetDepthRange(zMin, zMax);
    CorvanCore::LoadViewPointMatrices(renderer, viewPoint, MMTransformMatrix());
}

void CCorvanView::ApplySectionPlanes(IRenderingContext& context)
{
    DataSet* set = GetDataSet();
    CorvanCore::ClipPlaneState* planes = context.GetClipPlaneState();
    CorvanCore::SectionData* sections = set ? CorvanCore::GetOrCreateSectionData(*set) : nullptr;
    if (!planes || !sections)
        return;
    for (int i = 0; i < kSectionPlanes; ++i) {
        double plane[4];
        // Suppressed turns off all sections at once but leaves the slice preview's plane alone.
        // The array is read only when SectionClipPlane has filled it.
        if (!sections->Suppressed && SectionClipPlane(sections->sections[i], plane)) {
            planes->SetPlane(i, float(plane[0]), float(plane[1]), float(plane[2]), float(plane[3]));
            planes->Enable(i, true);
        } else if (planes->IsSet(i)) {
            planes->Enable(i, false);
        }
    }
    CorvanCore::SectionData::PreviewPlane& record = sections->previewPlane;
    const auto& slot = CorvanCore::GetSlicePreviewPlaneSlot();
    const CorvanCore::SlicePreviewPlane preview = slot ? slot() : CorvanCore::SlicePreviewPlane{};
    if (!preview.shown || !preview.planeOn) {
        if (planes->IsSet(kSlicePreviewPlane))
            planes->Enable(kSlicePreviewPlane, false);
        // Reset so that the section data does not go on describing a plane that no longer cuts.
        record = {};
        return;
    }
    // The side of the plane towards the viewer is cut away.
    MMPoint3d<double> up;
    const MMPoint3d<double> origin(0, 0, 0), z(0, 0, 1);
    MMPoint3d<double> o;
    const MMTransformMatrix& rotation = context.GetViewPoint()->GetRotationMatrix();
    rotation.Transform(up, z, false);
    rotation.Transform(o, origin, false);
    // Subtracting the turned origin removes any shift from the turned z axis, leaving its
    // direction. If it points towards the viewer, c is -1 and a height of 300 gives the plane 0,
    // 0, -1, 300: a point at z 400 yields -100 and is cut away, one at z 200 yields 100 and stays.
    const double c = up.z - o.z > 0 ? -1.0 : 1.0;
    planes->SetPlane(kSlicePreviewPlane, 0, 0, float(c), float(-c * preview.height));
    planes->Enable(kSlicePreviewPlane, true);
    record.active = true;
    record.normal = MMPoint3d<double>(0, 0, c);
    record.height = preview.height;
}

// Serves both passes; in the overlay there is no renderer, so the whole state handling drops out.
// Hidden items are called too, since visibility is not tested here.
void CCorvanView::DrawRenderableItems(IRenderingContext& context)
{
    DataSet* set = GetDataSet();
    if (!set)
        return;
    IVRender* renderer = context.GetRenderer();
    IVRenderState state;
    if (renderer) {
        renderer->SetFrontMaterial(IVMaterial());
        renderer->SetBackMaterial(IVMaterial());
        renderer->ApplyFrontMaterial();
        renderer->ApplyBackMaterial();
        renderer->SetTexture(nullptr);
        renderer->twoSided = false;
        renderer->ApplyFaceMode();
        CorvanCore::LoadViewPointMatrices(renderer, *context.GetViewPoint(), MMTransformMatrix());
        // The plain state just set up is kept and restored before each item, so materials,
        // textures or face modes left by one item do not carry over to the next.
        renderer->GetState(state);
    }
    // Items may add or remove items while drawing; the index walk stays in range.
    for (uint32_t i = 0; i < set->GetItemCount(); ++i) {
        auto* renderable = dynamic_cast<CorvanCore::IRenderable*>(set->GetItem(i));
        if (!renderable)
            continue;
        if (renderer)
            renderer->RestoreState(state);
        renderable->Render(&context);
    }
}

COLORREF MainSceneBackground()
{
    const MColor c =
        CorvanCore::GetPreference<MColor>(L"Visualisation/Colors/Other", L"background", MColor(0.784f, 0.784f, 1, 1));
    return RGB(ColorComponentByte(c.red), ColorComponentByte(c.green), ColorComponentByte(c.blue));
}

void ApplyViewLights(IVRender* renderer)
{
    const MColor ambient =
        CorvanCore::GetPreference<MColor>(L"Visualisation/Lighting", L"ambient", MColor(0.2f, 0.2f, 0.2f, 1));
    const MColor diffuse =
        CorvanCore::GetPreference<MColor>(L"Visualisation/Lighting", L"diffuse", MColor(0.8f, 0.8f, 0.8f, 1));
    const MColor specular =
        CorvanCore::GetPreference<MColor>(L"Visualisation/Lighting", L"specular", MColor(0.5f, 0.5f, 0.5f, 1));
    renderer->SetAmbientLight(ambient.red, ambient.green, ambient.blue);
    // Both lights share the diffuse colour, but only the head light gets the specular one. The
    // counter light's is zeroed, so it brightens the far side without adding highlights.
    for (IVLightColors* light : {&renderer->headLight, &renderer->counterLight}) {
        light->diffuse[0] = diffuse.red;
        light->diffuse[1] = diffuse.green;
        light->diffuse[2] = diffuse.blue;
    }
    renderer->headLight.specular[0] = specular.red;
    renderer->headLight.specular[1] = specular.green;
    renderer->headLight.specular[2] = specular.blue;
    std::fill(std::begin(renderer->counterLight.specular), std::end(renderer->counterLight.specular), 0.0f);
    renderer->ApplyLights();
    // A frame is lit; a drawing before it may have left the lights off.
    renderer->lighting = true;
    renderer->ApplyLightingSwitch();
}

void CCorvanView::Draw3DPass(IRenderingContext& context)
{
    // Made before the early returns, so the status text is ended on those as well.
    PassStatus status(kScenePassText);
    const bool fast = FastFrames();
    DataSet* set = GetDataSet();
    IVRender* renderer = context.GetRenderer();
    if (!set || !renderer)
        return;
    // The box and the camera come first: the slice preview's plane needs the final rotation to
    // know which side faces the viewer.
    SetupCamera(*set, renderer);
    ApplySectionPlanes(context);
    ApplyViewLights(renderer);
    // Reads the mode again for the context passed in, which need not have been built by this
    // view's own passes. Other kinds of context are left as they are.
    if (auto* fixed = dynamic_cast<CorvanCore::FixedRenderingContext*>(&context))
        fixed->regularMode = ApplicationMode() != kSupportGenerationMode;
    DrawRenderableItems(context);
    DrawSlicePreviewContours(context, *set);
    const ViewFrameLayers& layers = FrameLayers();
    RunLayers(layers.everyFrame, context, set);
    // Fast frames keep the items, the slice preview's cuts, the everyFrame layers and the
    // orientation indicator, and leave out everything in this block.
    if (!fast) {
        DrawLockedAreas(context, *set);
        RunLayers(layers.layers, context, set);
        if (layers.cutPreview)
            layers.cutPreview->Draw(&context, set);
        RunLayers(layers.layersBeforeGrid, context, set);
        CorvanCore::DrawGrid(*set, &context);
        DrawFreePoints(context, *set);
        RunLayers(layers.layersAfterGrid, context, set);
    }
    if (OrientationIndicatorShown())
        RunLayer(layers.orientationIndicator, context, set);
}

void CCorvanView::DrawOverlayPass(IRenderingContext& context, bool offScreen)
{
    // Optional because an off-screen drawing shows no status text.
    std::optional<PassStatus> status;
    if (!offScreen)
        status.emplace(kOverlayPassText);
    // The fast setting is ignored off screen, so a picture gets its annotations even while the
    // screen draws short frames.
    const bool fast = !offScreen && FastFrames();
    DataSet* set = GetDataSet();
    const ViewFrameLayers& layers = FrameLayers();
    if (!fast)
        RunLayers(layers.overlayBeforeItems, context, set);
    DrawRenderableItems(context);
    if (!offScreen) {
        // A registered layer replaces the built-in rulers. Neither is drawn off screen.
        if (layers.rulers)
            layers.rulers(&context, set);
        else
            DrawRulers(context);
    }
    // A fast frame ends here, with only the items and the rulers drawn.
    if (fast)
        return;
    RunLayers(layers.annotations, context, set);
    if (!offScreen)
        DrawLabelPreview(context);
    if (OrientationIndicatorShown())
        RunLayer(layers.orientationIndicator, context, set);
    // The marks of the running tool and of the mouse belong to the screen and stay out of
    // pictures.
    if (!offScreen) {
        RunLayer(layers.cutTool, context, set);
        RunLayer(layers.mouseMode, context, set);
    }
}

void CCorvanView::DrawLabelPreview(IRenderingContext& context)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    CDC* dc = context.GetDC();
    const CorvanCore::ViewPoint* viewPoint = context.GetViewPoint();
    if (!document || !document->HasLabelData() || !dc || !viewPoint)
        return;
    MMTransformMatrix view;
    viewPoint->GetViewMatrix(view);
    int32_t viewport[4];
    viewPoint->GetViewportRect(viewport);
    // The label is drawn straight on the device context, so it needs the camera's view matrix and
    // viewport to find its place in pixels.
    document->GetLabelData().DrawPreview(dc->GetSafeHdc(), label_outline::ViewMappingOf(view, viewport));
}

void CCorvanView::DrawRulers(IRenderingContext& context)
{
    CDC* dc = context.GetDC();
    const CorvanCore::ViewPoint* viewPoint = context.GetViewPoint();
    if (!dc || !viewPoint || !(m_rulerState.left || m_rulerState.bottom))
        return;
    int32_t viewport[4];
    viewPoint->GetViewportRect(viewport);
    double window[6];
    viewPoint->GetViewWindow(window);
    // The scale comes from the width and height of the camera's window, the differences of its
    // limit pairs, set against the viewport's size in pixels. The last two window values, the
    // depth, play no part.
    const double pixelsPerUnit = ViewRulers::PixelsPerUnit(GetUserUnitLength(), window[1] - window[0],
                                                           window[3] - window[2], viewport[2], viewport[3]);
    const MUserUnit& unit = MUserUnit::GetInstance();
    const ViewRulers::Scale scale =
        ViewRulers::ComputeScale(pixelsPerUnit, unit.GetAbbreviation(), unit.GetUnit() == MUserUnit::UNIT_MM);
    ViewRulers::Style style;
    style.background = GetBackgroundColour();
    ViewRulers::Draw(dc->GetSafeHdc(), m_rulerState, {viewport[0], viewport[1], viewport[2], viewport[3]}, scale,
                     style);
}

// Either target may be missing: without a surface or a renderer only the overlay is drawn, and
// without a device context there is no overlay. The caller's camera is not changed, as the passes
// work on the copy placed in the data set.
void CCorvanView::DrawViewPointInto(const CorvanCore::ViewPoint& viewPoint, IVDisplaySurface* surface, CDC* dc,
                                    std::optional<COLORREF> ownBackground)
{
    DataSet* set = GetDataSet();
    if (!set)
        return;
    // The data set's own camera comes back however the drawing ends.
    struct Restore {
        CCorvanView& view;
        DataSet& set;
        CorvanCore::ViewPoint saved;
        ~Restore()
        {
            set.GetViewPoint() = saved;
            // The screen has to be drawn again with the camera just put back.
            view.RequestRedraw();
        }
    } restore{*this, *set, set->GetViewPoint()};
    // Must follow the making of the guard above, which copies the old camera. SetupCamera takes
    // the camera from the data set, so passing this one only through the context would not be
    // enough.
    set->GetViewPoint() = viewPoint;
    const COLORREF background = ownBackground.value_or(MainSceneBackground());
    IIVRenderFactoryStub* stub = GetCurrentRenderFactoryStub();
    IVRender* renderer = stub ? stub->GetRender() : nullptr;
    if (renderer && surface && renderer->Attach(surface, dc)) {
        // Detaches once only: by the explicit call before presenting or, if drawing throws, by the
        // destructor. The flag makes the second call do nothing.
        struct Detach {
            IVRender* renderer;
            bool attached = true;
            void operator()()
            {
                if (std::exchange(attached, false))
                    renderer->Detach();
            }
            ~Detach() { (*this)(); }
        } detach{renderer};
        surface->Clear(background, true, true);
        {
            // The inner block ends this context before the renderer is detached, because its
            // destructor still switches the clip planes off.
            RenderingContext context(renderer, surface, &set->GetViewPoint());
            Draw3DPass(context);
        }
        detach();
        surface->Present(dc);
    }
    if (dc) {
        // Drawn after the surface has been presented, or the presented image would cover the
        // overlay. It uses the data set's camera as the 3D pass left it, so both layers of the
        // picture line up.
        RenderingContext context(dc, &set->GetViewPoint());
        DrawOverlayPass(context, true);
    }
}
