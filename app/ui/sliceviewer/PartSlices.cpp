/*
 * Cuts parts and their supports into layers on demand and draws, hatches and picks them.
 * CollectHeights refreshes the box and lists the heights in it, Prepare cuts the missing layers
 * among the shown ones, and Render draws from what is stored. The layers live in a stack, and the
 * solid, 3D, hatch and picking data are derived from them, so all of these are dropped together
 * when the mesh, the placement or the slice parameters change. Part layers are cut from the placed
 * mesh, while support layers are drawn and picked under the part's transformation.
 * InstallPartSlices registers the factory that makes both kinds.
 */
#include "ui/sliceviewer/PartSlices.h"

#include <algorithm>
#include <limits>

#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/SliceableStl.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "slicing/operations/M2DSliceOffset.h"
#include "ui/sliceviewer/PreferencesColors.h"
#include "ui/sliceviewer/SliceDrawing.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/sliceviewer/SlicePicking.h"
#include "support/MSupport.h"
#include "support/slicing/SupportSlicing.h"

namespace SliceViewer {

namespace {

constexpr int32_t kDisplayHatchSpacing = 1000;

bool ProgressAborted() { return MProgress::GetAbortFlag(); }

// The layer indices of the heights k t in [zMin, zMax) whose placed height the settings
// show.
LayerIndexRange PreparedRange(const CorvanCore::IntegerBox& box, int32_t t, int32_t offset,
                              const SliceViewSettings& settings)
{
    if (!box.IsNonEmpty() || t < 1)
        return {};
    // The top is exclusive. A box from 0 to 1000 with t = 300 gives indices 0 to 3, heights 0 to
    // 900; a box ending at exactly 900 gives 0 to 2, as 900 itself is left out.
    LayerIndexRange range{CeilDiv(box[4], t), CeilDiv(box[5], t) - 1};
    if (!settings.ShowAllHeights)
        range = Intersect(range, ShownLayerRange(settings.ShownFromHeight, settings.ShownToHeight, t, offset));
    return range;
}

// The layers of the box's shown heights: each missing one made with a Z range of
// `rangeThickness` and cut by `cut`, then completed in the forms the settings ask for;
// stops between layers once `aborted` says so.
template <class Cut>
void PrepareLayers(M2DSliceStack& stack, const CorvanCore::IntegerBox& box, int32_t rangeThickness,
                   const SliceViewSettings& settings, SolidSlices& solid, Slices3D& slabs,
                   const std::function<bool()>& aborted, Cut&& cut)
{
    const int32_t t = stack.GetSliceThickness();
    const LayerIndexRange range = PreparedRange(box, t, SliceDisplayOffset(t), settings);
    // Layers that left the range give their triangles back.
    const int64_t lowest = range.IsEmpty() ? 1 : range.first * t, highest = range.IsEmpty() ? 0 : range.last * t;
    // An empty range arrives here as 1 to 0, an interval that holds no height, so no layer counts
    // as inside it.
    solid.DropOutside(lowest, highest);
    slabs.DropOutside(lowest, highest);
    slabs.SetThickness(t);
    for (int64_t i = range.first; i <= range.last; ++i) {
        // Stopping here keeps the layers finished so far in the stack; the next call finds them
        // and goes on with the missing ones.
        if (aborted && aborted())
            break;
        // Multiplied in 64 bits so that the test below sees the true height: index 2147484 with a
        // thickness of 1000 gives 2147484000, which does not fit into 32 bits and is skipped.
        const int64_t h = i * int64_t(t);
        if (h < std::numeric_limits<int32_t>::min() || h > std::numeric_limits<int32_t>::max())
            continue;
        M2DSlice* layer = stack.FindSlice(int32_t(h));
        // A layer found in the stack is never cut again, even if its cut came out empty. Whatever
        // changes the result of a cut therefore has to clear the stack first.
        if (!layer) {
            layer = stack.GetOrCreateSlice(M2DSliceZRange(int32_t(h), rangeThickness));
            cut(*layer);
        }
        // Done for found layers as well as new ones, so switching a form on later completes the
        // stored layers without cutting them again.
        if (settings.ShowSolid)
            solid.Prepare(*layer);
        if (settings.Show3D)
            slabs.Prepare(*layer);
    }
}

void AddVectorLines(IIVVertexStream<IVVertexPNC>& stream, M2DSlice& layer, int32_t z, uint32_t packed)
{
    layer.LoadVectors();
    for (const M2DSliceVectorBlock* b = layer.GetVectors().GetLayer().head; b; b = b->next)
        for (const M2DSliceVector& v : *b)
            stream.AddLine(SliceVertex(v.x1, v.y1, z, packed), SliceVertex(v.x2, v.y2, z, packed));
}

MColor PartColour(CorvanCore::Part& part)
{
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part);
    // A part without a material is drawn in light grey.
    return material ? material->GetColor() : MColor(0.75f, 0.75f, 0.75f, 1);
}

boost::shared_ptr<Corvan::PrimitivesPicker> PickerOver(const std::shared_ptr<M2DSliceStack>& stack,
                                                       const SliceViewSettings& settings,
                                                       const MMTransformMatrix& toWorld,
                                                       const std::shared_ptr<SlicePickIndex>& index)
{
    // The layers made so far: indices of the picker run over the stack's own layers.
    const int32_t offset = SliceDisplayOffset(stack->GetSliceThickness());
    const LayerIndexRange layers = ShownStackLayers(*stack, settings, offset);
    // With no stored layer in the shown range there is nothing to pick, and the caller gets a null
    // picker.
    if (layers.IsEmpty())
        return {};
    return boost::shared_ptr<Corvan::PrimitivesPicker>(new SlicePicker(settings, stack, toWorld, layers, offset, index));
}

} // namespace

// The height above which the part is cut away when it is drawn clipped. `requested` must be sorted
// ascending, as its first entry is taken for the lowest. With heights 300 and 600, an offset of
// 150 and all heights shown, the result is 450; with a window starting at 600 it is 750. The sum
// is made in 64 bits so that it cannot overflow.
int64_t PartClipHeight(const SliceViewSettings& settings, const std::vector<int32_t>& requested, int32_t offset)
{
    const int64_t u = settings.ShowAllHeights ? (requested.empty() ? 0 : requested.front())
                                              : int64_t(settings.ShownFromHeight);
    return u + offset;
}

// The multiples of the thickness from the box's bottom up to, but not including, its top. A box
// from -250 to 600 with a thickness of 200 has first = -1 and end = 3, giving -200, 0, 200 and
// 400. Each product lies inside the box, so it fits into 32 bits. An empty box or a thickness
// below 1 gives no heights.
std::vector<int32_t> HeightsInBox(const CorvanCore::IntegerBox& box, int32_t thickness)
{
    std::vector<int32_t> heights;
    if (!box.IsNonEmpty() || thickness < 1)
        return heights;
    const int64_t first = CeilDiv(box[4], thickness), end = CeilDiv(box[5], thickness);
    heights.reserve(size_t(std::max<int64_t>(0, end - first)));
    for (int64_t k = first; k < end; ++k)
        heights.push_back(int32_t(k * thickness));
    return heights;
}

// ---- display hatch ----

std::vector<DisplayHatch::Line> MakeDisplayHatch(M2DSlice& layer, HatchLines& lines)
{
    std::vector<DisplayHatch::Line> out;
    layer.LoadContours();
    const M2DSliceContourLayer& contours = layer.GetContours().GetLayer();
    if (!contours.head)
        return out;
    // One pass per direction makes a cross hatch: the unturned pass gives lines of constant x, the
    // turned one lines of constant y. Both feed the same contours to a fresh hatcher.
    for (int32_t mode : {HatchLines::NoTurn, HatchLines::QuarterTurn}) {
        lines.SetRotationMode(mode);
        ScanLineHatcher hatcher(lines);
        hatcher.Begin(0, kDisplayHatchSpacing);
        // Only closed contours bound an area; an open one would be closed by a made-up edge.
        for (const M2DSliceContour* c = contours.head; c; c = c->next) {
            if (!c->closed || c->pointCount == 0)
                continue;
            const M2DSliceContourPoint* p = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
                hatcher.AddPoint(p->x, p->y);
            hatcher.EndContour();
        }
        hatcher.Finish();
        // Back from the quarter turn (x, y) -> (-y, x): (a, -s) to (b, -s).
        for (const HatchLines::Segment& s : lines.segments) {
            if (mode == HatchLines::NoTurn) {
                out.push_back({s.position, s.first, s.position, s.second});
            } else {
                // In the turned frame the position is -y, so a segment at -2000 from 100 to 900
                // becomes the line (100, 2000) to (900, 2000). The negation is done in 64 bits and
                // capped, because the lowest 32-bit value has no positive counterpart.
                const int32_t y = int32_t(std::min<int64_t>(-int64_t(s.position), std::numeric_limits<int32_t>::max()));
                out.push_back({s.first, y, s.second, y});
            }
        }
    }
    // `lines` is a working buffer that the caller uses again for other layers, so this layer's
    // segments are not left in it.
    lines.Clear();
    return out;
}

// Hatches a layer on first use and keeps the result, an empty one included. The key is the layer's
// address, so the map must be cleared whenever the stack is: a later layer could be created at the
// same address and would get the old lines.
const std::vector<DisplayHatch::Line>& DisplayHatch::Get(M2DSlice& layer)
{
    auto found = m_layers.find(&layer);
    if (found != m_layers.end())
        return found->second;
    return m_layers.emplace(&layer, MakeDisplayHatch(layer, m_lines)).first->second;
}

void DisplayHatch::Draw(IIVVertexStream<IVVertexPNC>& stream, M2DSlice& layer, int32_t z, uint32_t packed)
{
    for (const Line& l : Get(layer))
        stream.AddLine(SliceVertex(l.x1, l.y1, z, packed), SliceVertex(l.x2, l.y2, z, packed));
}

// ---- part slices ----

PartSlices::PartSlices(CorvanCore::Part& part)
    : isAborted(ProgressAborted), m_part(part), m_stack(std::make_shared<M2DSliceStack>()),
      m_pickIndex(std::make_shared<SlicePickIndex>())
{
    // Gives the part its box and slicing source at once, before the first call for heights.
    Invalidate(0);
}

PartSlices::~PartSlices() = default;

// Builds the slicer for the current mesh and placement. m_mesh and m_transform must be up to date
// before this is called; without a mesh there is no source, and layers stay empty.
void PartSlices::NewSource()
{
    m_source.reset();
    if (m_mesh)
        m_source = std::make_unique<HvnAM::SliceableStl>(&m_transform, m_mesh);
}

// Everything cleared here is derived from the layers or refers to them, so the five go together.
// Clearing the stack alone would leave triangles, hatch lines and picking data of layers that are
// gone.
void PartSlices::DropSlices()
{
    m_stack->Clear();
    m_solid.Clear();
    m_3d.Clear();
    m_hatch.Clear();
    m_pickIndex->Reset();
}

// Compares the part with what the layers were cut from, in three steps: another mesh, an edit of a
// tracked mesh, another placement. Any difference rebuilds the source, drops the layers and marks
// the box as outdated; the box itself is computed in Invalidate.
void PartSlices::UpdatePartBox()
{
    bool changed = false;
    MStlBase* mesh = m_part.GetStl();
    // A slot whose tracker is gone watched a mesh since freed, whatever is at its address now.
    bool trackerGone = false;
    for (size_t i = 0; i < m_changes.GetCount(); ++i)
        trackerGone = trackerGone || !m_changes[i].IsRegistered();
    // The address alone is not proof of the same mesh, because a new one can be allocated where
    // the old one was.
    if (mesh != m_mesh || trackerGone) {
        m_mesh = mesh;
        m_changes.Clear();
        auto track = [this](MStlBase* m) {
            for (MStlChangeKind kind : {TrackGeometry, TrackTopology, TrackPoints})
                m_changes.AddSlot(&m->GetTracker(kind), L"Part slices");
        };
        if (mesh)
            track(mesh);
        // The sub-part's mesh is watched too, so an edit there also drops the layers. When it is
        // the part's own mesh, it is not registered a second time.
        if (m_part.HasSubPartData())
            if (CorvanCore::SubPart* sub = m_part.GetSubPart())
                if (MStlBase* subMesh = sub->GetStl(); subMesh && subMesh != mesh)
                    track(subMesh);
        changed = true;
    }
    if (!m_changes.CheckEntriesUpToDate()) {
        // Marks the changes as seen; otherwise each later call would find the same edit again and
        // drop the layers it had just allowed to be cut.
        m_changes.ValidateAll();
        changed = true;
    }
    if (!AreTransformsEqual(m_part.GetTransformation(), m_transform)) {
        m_transform = m_part.GetTransformation();
        changed = true;
    }
    if (changed) {
        NewSource();
        DropSlices();
        // The box depends on the mesh and its placement only, not on the slice parameters.
        m_needsBox = true;
    }
}

// Brings the box up to date, doing nothing more when the part is unchanged. The argument is not
// used. A missing mesh or one without triangles leaves the box empty, which gives no heights, no
// layers and no picker.
void PartSlices::Invalidate(int32_t)
{
    UpdatePartBox();
    if (!m_needsBox)
        return;
    m_box = CorvanCore::IntegerBox();
    if (m_mesh && m_mesh->CountTriangles() > 0)
        m_box = CorvanCore::GetTransformedMeshBoundingBox(true, *m_mesh, m_transform, MMTransformMatrix(), false);
    m_needsBox = false;
}

const std::vector<int32_t>& PartSlices::CollectHeights(const SliceViewSettings&, bool)
{
    // A part moved or edited since the last call has other heights.
    Invalidate(0);
    // The returned reference is to a member that the next call overwrites.
    m_heights = HeightsInBox(m_box, m_stack->GetSliceThickness());
    return m_heights;
}

// m_parametersSet lets the first call through even if its values happen to equal the ones already
// held. The contour offset is applied while cutting, so a change of it needs new layers just as a
// change of thickness does. The box stays valid in both cases.
void PartSlices::SetSliceParameters(const ViewerSliceParameters& parameters)
{
    // The support thickness is not the part's: a change of it alone keeps the layers.
    if (m_parametersSet && parameters.partLayerThickness == m_stack->GetSliceThickness() &&
        parameters.contourOffset == m_contourOffset)
        return;
    m_parametersSet = true;
    DropSlices();
    m_stack->GetFileParameters() = MSliceFileParameters(parameters.partLayerThickness, parameters.contourOffset);
    m_contourOffset = parameters.contourOffset;
    m_stack->SetSliceThickness(parameters.partLayerThickness);
}

// Cuts the mesh at the layer's Z range and then applies the contour offset. Without a source the
// layer stays empty but remains in the stack, so it is not tried again until the layers are
// dropped.
void PartSlices::SliceIntoLayer(M2DSlice& layer)
{
    if (!m_source)
        return;
    ISliceable::ContextSlice context;
    context.target = &layer;
    context.layerZRange = layer.GetZRange();
    m_source->Slice(context);
    if (m_contourOffset == 0)
        return;
    layer.LoadContours();
    // An open contour has no inside to offset towards: the layer stays as it was cut.
    if (!layer.AllContoursClosed())
        return;
    // The layer is both input and output of the offset, and the sign is turned: a contour offset
    // of 50 is passed as -50.
    M2DSliceContoursAccess access = layer.EditContours();
    OffsetSliceContours(nullptr, *access, *access, -m_contourOffset);
}

void PartSlices::Prepare(const SliceViewSettings& settings)
{
    // Repeated here because the part may have been moved or edited since the heights were
    // collected; its old layers must go before new ones are added.
    Invalidate(0);
    PrepareLayers(*m_stack, m_box, m_stack->GetSliceThickness(), settings, m_solid, m_3d, isAborted,
                  [this](M2DSlice& layer) { SliceIntoLayer(layer); });
}

boost::shared_ptr<Corvan::PrimitivesPicker> PartSlices::CreatePicker(const SliceViewSettings& settings)
{
    if (!m_box.IsNonEmpty())
        return {};
    // The identity matrix, because these layers were cut from the placed mesh and are already in
    // world coordinates.
    return PickerOver(m_stack, settings, MMTransformMatrix(), m_pickIndex);
}

void PartSlices::DrawLines(IVRender& renderer, const std::vector<int32_t>& heights, const SliceViewSettings& settings,
                           int32_t offset)
{
    std::vector<int32_t> order;
    auto stream = BeginPass(renderer, m_drawnHeights, heights, order);
    if (!stream)
        return;
    const PreferencesColors& colours = SliceColours();
    const uint32_t hatching = PackedColour(colours.Get(PreferencesColors::NormalHatching));
    const uint32_t borders = PackedColour(colours.Get(PreferencesColors::Borders));
    const uint32_t open = PackedColour(colours.Get(PreferencesColors::OpenContour));
    stream->BeginLines();
    ForEachDrawnLayer(*m_stack, order, offset, m_drawnHeights, [&](M2DSlice* layer, int32_t z) {
        // Hatching has its own switch and is drawn even when borders are off.
        if (settings.ShowHatching)
            m_hatch.Draw(*stream, *layer, z, hatching);
        // Leaves this layer only, not the pass. The layer's vectors come after it, so the borders
        // switch hides them too, although they take the hatching colour.
        if (!settings.ShowBorders)
            return;
        layer->LoadContours();
        for (const M2DSliceContour* c = layer->GetContours().GetLayer().head; c; c = c->next)
            AddContourLines(*stream, *c, z, c->closed ? borders : open);
        AddVectorLines(*stream, *layer, z, hatching);
    });
    stream->End();
}

void PartSlices::DrawPoints(IVRender& renderer, const std::vector<int32_t>& heights, int32_t offset)
{
    DrawLayerPoints(renderer, *m_stack, m_drawnHeights, heights, offset,
                    PackedColour(SliceColours().Get(PreferencesColors::NormalHatching)));
}

// Draws the part's mesh along with its slices, in a view mode set just for this drawing.
// PartDisplay 2 clips the part at PartClipHeight; other values that reach this point draw it
// whole.
void PartSlices::DrawPart(CorvanCore::IRenderingContext& context, const SliceViewSettings& settings,
                          const std::vector<int32_t>& requested, int32_t offset)
{
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(m_part);
    const int32_t mode = material ? material->GetViewMode() : 0;
    if (material)
        material->SetViewMode(1);
    {
        CorvanCore::ScopedClipPlanes scope(context.GetClipPlaneState(), true);
        if (settings.PartDisplay == 2) {
            // Keeps z <= u + o.
            if (CorvanCore::ClipPlaneState* planes = context.GetClipPlaneState()) {
                // With the normal (0, 0, -1) a point is kept while d - z is not negative: for d =
                // 450, z = 400 stays and z = 500 is cut away.
                planes->SetPlane(5, 0, 0, -1, float(PartClipHeight(settings, requested, offset)));
                planes->Enable(5, true);
            }
        }
        m_part.Render(&context);
    }
    // Put back after drawing, as the material belongs to the part and other views of it would
    // otherwise keep the temporary mode.
    if (material)
        material->SetViewMode(mode);
}

// Draws the stored layers; cutting is left to Prepare. Nothing is drawn while the box is outdated.
void PartSlices::Render(CorvanCore::IRenderingContext& context, SliceManager& manager)
{
    if (m_needsBox)
        return;
    const SliceViewSettings settings = manager.GetSettings();
    std::vector<int32_t> requested = manager.GetEntityHeights(this);
    // PartClipHeight takes the first entry as the lowest, so the order matters beyond this
    // function.
    std::sort(requested.begin(), requested.end());
    const int32_t offset = SliceDisplayOffset(m_stack->GetSliceThickness());
    // Two offsets are in play: the window test uses the one for the manager's part thickness,
    // while drawing uses the one for the stack's own thickness.
    const std::vector<int32_t> kept =
        FilterHeightsToWindow(requested, settings, SliceDisplayOffset(manager.GetSliceParameters().partLayerThickness));
    if (IVRender* renderer = context.GetRenderer()) {
        const MColor colour = PartColour(m_part);
        // The 3D form replaces lines, points and solid areas; otherwise the solid areas are added
        // to the lines and points.
        if (settings.Show3D) {
            m_3d.Draw(context, kept, colour, offset);
        } else {
            DrawLines(*renderer, kept, settings, offset);
            DrawPoints(*renderer, kept, offset);
            if (settings.ShowSolid)
                m_solid.Draw(context, kept, colour, offset);
        }
    }
    // Gets the unfiltered heights, since PartClipHeight applies the window's lower end itself.
    if (settings.PartDisplay != 0)
        DrawPart(context, settings, requested, offset);
}

// ---- support slices ----

namespace {

// Reads straight from the support structure by reference, so the structure has to outlive this
// object.
class StructureSource : public SupportSource {
public:
    explicit StructureSource(MSupport& supports) : m_supports(supports) {}
    CorvanCore::IntegerBox GetBox() override
    {
        CorvanCore::IntegerBox box;
        GetSupportsBoundingBox(m_supports, box.v);
        // Every box without content becomes the same default box. UpdateSupportBox compares boxes
        // by value and so recognises "still no supports" as unchanged.
        return box.IsNonEmpty() ? box : CorvanCore::IntegerBox();
    }
    void SliceAt(int32_t height, M2DSlice& layer) override { m_supports.SliceAt(height, &layer, &layer); }

private:
    MSupport& m_supports;
};

} // namespace

std::unique_ptr<SupportSource> MakeSupportSource(MSupport& supports)
{
    return std::make_unique<StructureSource>(supports);
}

SupportSlices::SupportSlices(std::unique_ptr<SupportSource> supports, CorvanCore::Part& part)
    : isAborted(ProgressAborted), m_supports(std::move(supports)), m_part(part),
      m_stack(std::make_shared<M2DSliceStack>()), m_pickIndex(std::make_shared<SlicePickIndex>())
{
    // A usable thickness until SetSliceParameters brings the real one; HeightsInBox gives nothing
    // for values below 1.
    m_stack->SetSliceThickness(1);
}

SupportSlices::~SupportSlices() = default;

// Unlike its counterpart for parts, this also forgets the boxes. The next UpdateSupportBox then
// sees a difference and takes them anew, which is needed after a change of thickness.
void SupportSlices::DropSlices()
{
    m_stack->Clear();
    m_solid.Clear();
    m_3d.Clear();
    m_hatch.Clear();
    m_pickIndex->Reset();
    m_box = CorvanCore::IntegerBox();
    m_placedBox = CorvanCore::IntegerBox();
}

// Keeps two boxes: the supports' own, to notice a change of the structure, and the placed one,
// whose Z range gives the layer heights. If the placed range is 1000 to 5000, a shift along x
// keeps the layers, while a lift by 200 to 1200 to 5200 drops them.
void SupportSlices::UpdateSupportBox()
{
    const CorvanCore::IntegerBox box = m_supports ? m_supports->GetBox() : CorvanCore::IntegerBox();
    CorvanCore::IntegerBox placed = box;
    if (box.IsNonEmpty())
        CorvanCore::TransformIntegerBox(placed, m_part.GetTransformation());
    // The layers are drawn under the placement: a move that keeps the placed z range (along
    // or about z) keeps them; one that changes it changes the heights they were cut at.
    if (box == m_box && placed[4] == m_placedBox[4] && placed[5] == m_placedBox[5]) {
        // The placed x and y may have changed even though the Z range did not.
        m_placedBox = placed;
        return;
    }
    // Has to come before the boxes are stored, because it resets both.
    DropSlices();
    if (!box.IsNonEmpty())
        return;
    m_box = box;
    m_placedBox = placed;
}

const std::vector<int32_t>& SupportSlices::CollectHeights(const SliceViewSettings&, bool)
{
    UpdateSupportBox();
    m_heights = HeightsInBox(m_placedBox, m_stack->GetSliceThickness());
    return m_heights;
}

void SupportSlices::SetSliceParameters(const ViewerSliceParameters& parameters)
{
    // Only the support thickness counts here; the contour offset is not applied to supports.
    if (parameters.supportLayerThickness == m_stack->GetSliceThickness())
        return;
    m_stack->SetSliceThickness(parameters.supportLayerThickness);
    DropSlices();
}

void SupportSlices::Prepare(const SliceViewSettings& settings)
{
    UpdateSupportBox();
    // Supports are cut at a single height, so their layers are made with a Z range of thickness 0,
    // where a part's layer spans the slice thickness.
    PrepareLayers(*m_stack, m_placedBox, 0, settings, m_solid, m_3d, isAborted, [this](M2DSlice& layer) {
        if (m_supports)
            m_supports->SliceAt(layer.GetHeight(), layer);
    });
}

boost::shared_ptr<Corvan::PrimitivesPicker> SupportSlices::CreatePicker(const SliceViewSettings& settings)
{
    if (!m_placedBox.IsNonEmpty())
        return {};
    // The part's transformation is passed so that picking matches Render, which draws these layers
    // under the same matrix.
    return PickerOver(m_stack, settings, m_part.GetTransformation(), m_pickIndex);
}

void SupportSlices::Render(CorvanCore::IRenderingContext& context, SliceManager& manager)
{
    const SliceViewSettings settings = manager.GetSettings();
    IVRender* renderer = context.GetRenderer();
    if (!renderer)
        return;
    const uint32_t support = PackedColour(SliceColours().Get(PreferencesColors::Support));
    // Stays in force until the function returns and so covers the 3D, line, point and solid
    // drawing alike.
    CorvanCore::ScopedModelMatrix placement(&context, m_part.GetTransformation());
    std::vector<int32_t> requested = manager.GetEntityHeights(this);
    std::sort(requested.begin(), requested.end());
    const int32_t offset = SliceDisplayOffset(m_stack->GetSliceThickness());
    const std::vector<int32_t> kept = FilterHeightsToWindow(
        requested, settings, SliceDisplayOffset(manager.GetSliceParameters().supportLayerThickness));
    // The 3D form takes the part's colour, whereas the other forms use the support colour from the
    // preferences.
    if (settings.Show3D) {
        m_3d.Draw(context, kept, PartColour(m_part), offset);
        return;
    }
    std::vector<int32_t> order;
    // Without a stream only the line pass is skipped; the points and solid areas below are still
    // drawn.
    if (auto stream = BeginPass(*renderer, m_drawnHeights, kept, order)) {
        stream->BeginLines();
        // Supports are drawn whole: the borders switch does not apply to them.
        ForEachDrawnLayer(*m_stack, order, offset, m_drawnHeights, [&](M2DSlice* layer, int32_t z) {
            layer->LoadContours();
            for (const M2DSliceContour* c = layer->GetContours().GetLayer().head; c; c = c->next)
                AddContourLines(*stream, *c, z, support);
            AddVectorLines(*stream, *layer, z, support);
            if (settings.ShowHatching)
                m_hatch.Draw(*stream, *layer, z, support);
        });
        stream->End();
    }
    DrawLayerPoints(*renderer, *m_stack, m_drawnHeights, kept, offset, support);
    if (settings.ShowSolid)
        m_solid.Draw(context, kept, SliceColours().Get(PreferencesColors::Support), offset);
}

// ---- the manager's source ----

namespace {

// Null when the part's mesh has no supports attached; the callers that use the structure test for
// that.
MSupport* AttachedSupports(CorvanCore::Part& part)
{
    return MStlDependency<MSupport>::Get(part.GetStl())->support;
}

class CutPartSlices : public PartSliceSource {
public:
    std::unique_ptr<EntitySlices> MakePartSlices(CorvanCore::Part& part) override
    {
        return std::make_unique<PartSlices>(part);
    }
    const void* GetSupport(CorvanCore::Part& part) override { return AttachedSupports(part); }
    std::unique_ptr<EntitySlices> MakeSupportSlices(CorvanCore::Part& part) override
    {
        MSupport* supports = AttachedSupports(part);
        // A part without supports gets no support slices at all, rather than an object with an
        // empty box.
        return supports ? std::make_unique<SupportSlices>(MakeSupportSource(*supports), part) : nullptr;
    }
    CorvanCore::IntegerBox GetSupportBox(CorvanCore::Part& part) override
    {
        MSupport* supports = AttachedSupports(part);
        // The source is a temporary used only to read the box. The result is in placed
        // coordinates, and an empty box is returned without being transformed.
        CorvanCore::IntegerBox box = supports ? StructureSource(*supports).GetBox() : CorvanCore::IntegerBox();
        if (box.IsNonEmpty())
            CorvanCore::TransformIntegerBox(box, part.GetTransformation());
        return box;
    }
};

} // namespace

void InstallPartSlices()
{
    // Static because the installed pointer is used after this function has returned.
    static CutPartSlices source;
    InstallPartSliceSource(&source);
}

} // namespace SliceViewer
