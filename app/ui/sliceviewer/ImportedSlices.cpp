/*
 * Holds the layers of an imported slice file as a scene item and covers its import, drawing,
 * picking and undo. Importer reads a file into a stack, and AddImportedSlices moves that stack
 * into a new item and puts the item into a data set. For display, CollectHeights lists the layers,
 * Prepare builds the solid or 3D form for those in the height window, and Render draws that form
 * or the lines and points. The stored box is already transformed while the layers are not, so each
 * change of transform has to go through UpdateBoxAndThickness.
 */
#include "ui/sliceviewer/ImportedSlices.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <limits>

#include "common/progress/MProgress.h"
#include "model/operations/commands/ProjectModelBridge.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "render/ColorPacking.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"
#include "slicing/formats/SliceFormatCodes.h"
#include "slicing/formats/SliceFormatImport.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/PreferencesColors.h"
#include "ui/sliceviewer/SliceDrawing.h"
#include "ui/sliceviewer/SlicePicking.h"
#include "ui/preferences/chapters/PreferenceChapters.h"

namespace SliceViewer {

namespace {

// The first match wins, so facing outranks support and support outranks the type number. An open
// contour of type 2 gets the open contour colour because that test comes before the types; closed,
// it counts as a border. Types above 5 end up as normal hatching.
PreferencesColors::Colour ContourColour(const M2DSliceContour& c)
{
    const M2DSliceVectorTypeInfo& t = c.GetVectorType();
    if (IsUpfacing(t))
        return PreferencesColors::Upfacing;
    if (IsDownfacing(t))
        return PreferencesColors::Downfacing;
    if (t.flags & M2DSliceVectorTypeInfo::IsSupport)
        return PreferencesColors::Support;
    if (!c.closed)
        return PreferencesColors::OpenContour;
    if (t.type >= 0 && t.type <= 3)
        return PreferencesColors::Borders;
    if (t.type == 4 || t.type == 5)
        return PreferencesColors::AdditionalBorders;
    return PreferencesColors::NormalHatching;
}

// Follows the order of ContourColour without the closed test: types 1 to 3 take the open contour
// colour, and type 0 falls through to normal hatching.
PreferencesColors::Colour VectorColour(const M2DSliceVectorTypeInfo& t)
{
    if (IsUpfacing(t))
        return PreferencesColors::Upfacing;
    if (IsDownfacing(t))
        return PreferencesColors::Downfacing;
    if (t.flags & M2DSliceVectorTypeInfo::IsSupport)
        return PreferencesColors::Support;
    if (t.type >= 1 && t.type <= 3)
        return PreferencesColors::OpenContour;
    if (t.type == 4 || t.type == 5)
        return PreferencesColors::AdditionalBorders;
    return PreferencesColors::NormalHatching;
}

} // namespace

// The attribute values are gathered as an argument, before the other constructor's body swaps the
// layers out of `stack`.
ImportedSlices::ImportedSlices(M2DSliceStack& stack) : ImportedSlices(stack, GatherAttributeValues(stack)) {}

ImportedSlices::ImportedSlices(M2DSliceStack& stack, SliceAttributeValues attributes)
    : m_stack(std::make_shared<M2DSliceStack>()), m_attributes(std::move(attributes))
{
    // Takes the layers over without copying them; the caller's stack is left with the content of
    // the new, empty one.
    m_stack->Swap(stack);
    m_material.SetAmbient(0.5f, 0.5f, 0.5f, 1);
    m_material.SetDiffuse(0.75f, 0.75f, 0.75f, 1);
    m_material.SetSpecular(0.5f, 0.5f, 0.5f, 1, 20);
    m_material.SetEmissive(0, 0, 0, 1);
    UpdateBoxAndThickness();
}

ImportedSlices::~ImportedSlices()
{
    // The representations point at the stack's layers.
    m_solid.Clear();
    // Both forms have to be cleared here, while m_stack still keeps the layers alive.
    m_3d.Clear();
}

const std::set<uint16_t>& ImportedSlices::GetAttributeValues(int index) const { return m_attributes.Get(index); }

// Recomputes the box and the thickness from the stack and returns the heights, so that
// CollectHeights need not gather them again. Without layers or bounds the box stays empty, which
// CollectHeights, CreatePicker and RenderFrame take as nothing to show.
std::vector<int32_t> ImportedSlices::UpdateBoxAndThickness()
{
    std::vector<int32_t> heights = StackHeights(*m_stack);
    const M2DSliceBounds& bounds = m_stack->GetBounds();
    CorvanCore::IntegerBox box;
    if (!heights.empty() && !bounds.IsEmpty()) {
        box = CorvanCore::IntegerBox(bounds.minX, bounds.maxX, bounds.minY, bounds.maxY, heights.front(),
                                     heights.back());
        CorvanCore::TransformIntegerBox(box, m_transform);
    }
    m_box = box;
    // The thinnest step between consecutive layers; a single layer has none.
    int64_t thickness = 0;
    for (size_t i = 1; i < heights.size(); ++i) {
        // Computed in 64 bits, since the distance between two int32 heights can exceed an int32;
        // the result is clamped when it is stored.
        const int64_t step = int64_t(heights[i]) - heights[i - 1];
        // The first step seeds the minimum, because the initial 0 would otherwise win. Heights 0,
        // 30 and 50 give steps 30 and 20, so the thickness is 20.
        thickness = i == 1 ? step : std::min(thickness, step);
    }
    m_stack->SetSliceThickness(int32_t(std::min<int64_t>(thickness, std::numeric_limits<int32_t>::max())));
    return heights;
}

// Refreshes box and thickness along the way. It has to run before Prepare, which takes its layers
// from m_heights; a set with an empty box reports no heights. The returned reference is to that
// member and changes with the next call.
const std::vector<int32_t>& ImportedSlices::CollectHeights(const SliceViewSettings&, bool)
{
    std::vector<int32_t> heights = UpdateBoxAndThickness();
    m_heights = m_box.IsNonEmpty() ? std::move(heights) : std::vector<int32_t>();
    return m_heights;
}

void ImportedSlices::Prepare(const SliceViewSettings& settings)
{
    // Layers are drawn shifted by this offset, so window limits must be shifted back before they
    // are compared with stack heights.
    const int32_t offset = SliceDisplayOffset(m_stack->GetSliceThickness());
    // Layers that left the window give their triangles back; Render draws nothing else.
    if (!settings.ShowAllHeights) {
        // The upper limit of the window is exclusive, hence the 1 taken off. A window from 100 to
        // 200 with offset 10 keeps stack heights 90 to 189. The 64-bit arithmetic keeps extreme
        // limits from overflowing.
        m_solid.DropOutside(int64_t(settings.ShownFromHeight) - offset, int64_t(settings.ShownToHeight) - 1 - offset);
        m_3d.DropOutside(int64_t(settings.ShownFromHeight) - offset, int64_t(settings.ShownToHeight) - 1 - offset);
    }
    // Render draws the 3D form in place of the solid one, so only the drawn form is built.
    SliceRepresentation* form = settings.Show3D ? static_cast<SliceRepresentation*>(&m_3d)
                                : settings.ShowSolid ? static_cast<SliceRepresentation*>(&m_solid)
                                                     : nullptr;
    if (!form)
        return;
    m_3d.SetThickness(m_stack->GetSliceThickness());
    for (int32_t h : FilterHeightsToWindow(m_heights, settings, offset)) {
        // On an abort the layers built so far stay in the form.
        if (MProgress::GetAbortFlag())
            break;
        if (M2DSlice* layer = m_stack->FindSlice(h))
            form->Prepare(*layer);
    }
}

void ImportedSlices::DrawLines(IVRender& renderer, const std::vector<int32_t>& heights,
                               const SliceViewSettings& settings, int32_t offset)
{
    std::vector<int32_t> order;
    // Fills `order` with the layers to draw; without a stream nothing is drawn.
    auto stream = BeginPass(renderer, m_drawnHeights, heights, order);
    if (!stream)
        return;
    const PreferencesColors& colours = SliceColours();
    stream->BeginLines();
    ForEachDrawnLayer(*m_stack, order, offset, m_drawnHeights, [&](M2DSlice* layer, int32_t z) {
        // Contours, vectors and additional contours are each loaded right before their list is
        // walked.
        layer->LoadContours();
        auto contour = [&](const M2DSliceContour& c, uint32_t packed) { AddContourLines(*stream, c, z, packed); };
        for (const M2DSliceContour* c = layer->GetContours().GetLayer().head; c; c = c->next)
            if (IsSliceElementShown(c->GetVectorType(), settings, true))
                contour(*c, PackedColour(colours.Get(ContourColour(*c))));
        layer->LoadVectors();
        for (const M2DSliceVectorBlock* b = layer->GetVectors().GetLayer().head; b; b = b->next) {
            if (!IsSliceElementShown(b->GetVectorType(), settings, false))
                continue;
            // The vector type belongs to the block, so one colour serves all its vectors.
            const uint32_t packed = PackedColour(colours.Get(VectorColour(b->GetVectorType())));
            for (const M2DSliceVector& v : *b)
                stream->AddLine(SliceVertex(v.x1, v.y1, z, packed), SliceVertex(v.x2, v.y2, z, packed));
        }
        // Additional contours are drawn only when flagged as support, and then in the support
        // colour whatever their type or facing.
        if (settings.ShowSupport) {
            layer->LoadAdditionalContours();
            const uint32_t packed = PackedColour(colours.Get(PreferencesColors::Support));
            for (const M2DSliceContour* c = layer->GetAdditionalContours().GetLayer().head; c; c = c->next)
                if (c->GetVectorType().flags & M2DSliceVectorTypeInfo::IsSupport)
                    contour(*c, packed);
        }
    });
    stream->End();
}

// All points share the normal hatching colour, unlike the lines, which are coloured by type.
void ImportedSlices::DrawPoints(IVRender& renderer, const std::vector<int32_t>& heights,
                                const SliceViewSettings& settings, int32_t offset)
{
    DrawLayerPoints(renderer, *m_stack, m_drawnHeights, heights, offset,
                    PackedColour(SliceColours().Get(PreferencesColors::NormalHatching)), &settings);
}

void ImportedSlices::Render(CorvanCore::IRenderingContext& context, SliceManager& manager)
{
    // A copy, so the whole pass works with one state of the settings.
    const SliceViewSettings settings = manager.GetSettings();
    // A frame override of 2 suppresses the layers, while RenderImportedFrames draws a frame for
    // any override but 0. So 2 shows the frame alone, and another non-zero value shows the frame
    // along with the layers.
    if (m_displayMode != SliceDisplay || m_frameOverride == 2)
        return;
    const std::vector<int32_t> requested = manager.GetEntityHeights(this);
    IVRender* renderer = context.GetRenderer();
    if (requested.empty() || !renderer)
        return;
    // The layers are kept untransformed, so the item's transform has to be in force for the
    // drawing calls below.
    CorvanCore::ScopedModelMatrix placement(&context, m_transform);
    const int32_t offset = SliceDisplayOffset(m_stack->GetSliceThickness());
    const std::vector<int32_t> kept = FilterHeightsToWindow(requested, settings, offset);
    const MColor diffuse = DiffuseOf(m_material);
    // The 3D form replaces lines, points and solid form alike, which is why Prepare builds just
    // one form.
    if (settings.Show3D) {
        m_3d.Draw(context, kept, diffuse, offset);
        return;
    }
    DrawLines(*renderer, kept, settings, offset);
    DrawPoints(*renderer, kept, settings, offset);
    if (settings.ShowSolid)
        m_solid.Draw(context, kept, diffuse, offset);
}

// Returns an empty pointer when the window shows no layer or the box is empty. It uses the same
// offset as Render, so picking meets the layers where they are drawn.
boost::shared_ptr<Corvan::PrimitivesPicker> ImportedSlices::CreatePicker(const SliceViewSettings& settings)
{
    const int32_t offset = SliceDisplayOffset(m_stack->GetSliceThickness());
    const LayerIndexRange layers = ShownStackLayers(*m_stack, settings, offset);
    if (layers.IsEmpty() || !m_box.IsNonEmpty())
        return {};
    return boost::shared_ptr<Corvan::PrimitivesPicker>(
        new SlicePicker(settings, m_stack, m_transform, layers, offset, m_pickIndex));
}

// Sets no model matrix, because m_box is already transformed; applying the transform here would do
// it twice.
void ImportedSlices::RenderFrame(CorvanCore::IRenderingContext& context)
{
    IVRender* renderer = context.GetRenderer();
    if (!renderer || !m_box.IsNonEmpty())
        return;
    std::unique_ptr<IIVVertexStream<IVVertexPNC>> stream(CreateVertexStream<IVVertexPNC>(renderer, true, false));
    if (!stream)
        return;
    const uint32_t packed = PackedColour(DiffuseOf(m_material));
    auto corner = [&](int k) {
        // Bits 0, 1 and 2 of k choose the maximum in x, y and z. For k = 5 that reads entries 1, 2
        // and 5: x maximum, y minimum, z maximum.
        return SliceVertex(m_box[(k & 1) ? 1 : 0], m_box[(k & 2) ? 3 : 2], m_box[(k & 4) ? 5 : 4], packed);
    };
    stream->BeginLines();
    // Corners differing in one coordinate bit share an edge.
    for (int k = 0; k < 8; ++k)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(k & bit))
                stream->AddLine(corner(k), corner(k | bit));
    stream->End();
}

// When `hasSlices` is false each visible set gets a frame; otherwise just those in frame display
// or with a frame override. Hidden sets get none.
void RenderImportedFrames(CorvanCore::IRenderingContext& context, const CorvanCore::DataSet& dataSet, bool hasSlices)
{
    for (ImportedSlices* set : CorvanCore::DataSetQuery<ImportedSlices>(&dataSet))
        if (set->IsVisible() && (!hasSlices || set->GetDisplayMode() == ImportedSlices::FrameDisplay ||
                                 set->GetFrameOverride() != 0))
            set->RenderFrame(context);
}

// Hands out the stored box and ignores the other parameters, so the box has to be kept current by
// UpdateBoxAndThickness.
void ImportedSlices::_GetBoundingBox(CorvanCore::IntegerBox& box, bool, const MMTransformMatrix&) { box = m_box; }

void ImportedSlices::SetTransform(const MMTransformMatrix& transform)
{
    m_transform = transform;
    // The stored box includes the transform, so it would be stale without this call.
    UpdateBoxAndThickness();
    m_modified = true;
}

void ImportedSlices::SetName(const std::wstring& name)
{
    m_name = name;
    m_modified = true;
}

// Null while the item is in no data set; selection and visibility then change without a
// notification.
CorvanCore::Database* ImportedSlices::GetDatabase() const
{
    CorvanCore::DataSet* set = GetDataSet();
    return set ? set->GetDatabase() : nullptr;
}

// Together with SetVisible this keeps a selected item visible: selecting shows it first, hiding
// deselects it first. The two call each other but cannot loop, since SetVisible(true) never
// touches the selection and SetSelected(false) never touches the visibility.
void ImportedSlices::SetSelected(bool selected)
{
    if (selected == IsSelected())
        return;
    if (selected && !IsVisible())
        SetVisible(true);
    // Stored before the notification, so receivers that ask the item see the new state.
    m_selected = selected;
    if (CorvanCore::Database* db = GetDatabase()) {
        CorvanCore::Notifications::ChangeNotificationT<CorvanCore::ISelectable> n(this);
        db->Notify(&n);
    }
}

void ImportedSlices::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return;
    if (!visible && IsSelected())
        SetSelected(false);
    m_visible = visible;
    if (CorvanCore::Database* db = GetDatabase()) {
        CorvanCore::Notifications::ChangeNotificationT<CorvanCore::IVisible> n(this);
        db->Notify(&n);
    }
}

// Writes just the fields that the info names, in the order name, transform, selection, visibility.
// LoadUndoState must read them in the same order and with the same info, or it would take one
// field for another.
void ImportedSlices::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos)
{
    const UndoStateInfoSlices* info = infos.Find<UndoStateInfoSlices>();
    if (!info)
        return;
    if (info->Has(UndoSlices::Name))
        stream.WriteString(m_name);
    if (info->Has(UndoSlices::Transformation))
        stream.WriteTransform(m_transform);
    if (info->Has(UndoSlices::Selection))
        stream.WriteWord(IsSelected() ? 1 : 0);
    if (info->Has(UndoSlices::Visibility))
        stream.WriteWord(IsVisible() ? 1 : 0);
}

// Restores through the setters, so that the box follows the transform and the item is marked as
// modified. A failed read ends the restore, and fields read before it keep their new values.
void ImportedSlices::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos)
{
    const UndoStateInfoSlices* info = infos.Find<UndoStateInfoSlices>();
    if (!info)
        return;
    if (info->Has(UndoSlices::Name)) {
        std::wstring name;
        if (!stream.ReadString(name))
            return;
        SetName(name);
    }
    if (info->Has(UndoSlices::Transformation)) {
        MMTransformMatrix t;
        if (!stream.ReadTransform(t))
            return;
        SetTransform(t);
    }
    CorvanCore::Database* db = GetDatabase();
    // Declared outside the test so that it lasts until the method returns, early returns included,
    // and covers both setters below.
    std::unique_ptr<ScopedNotificationSuspend> mute;
    if (db)
        mute = std::make_unique<ScopedNotificationSuspend>(*db);
    uint16_t flag = 0;
    if (info->Has(UndoSlices::Selection)) {
        if (!stream.ReadWord(flag))
            return;
        SetSelected(flag == 1);
    }
    // Comes after the selection: a stored visibility of 0 then also clears any selection, through
    // SetVisible.
    if (info->Has(UndoSlices::Visibility)) {
        if (!stream.ReadWord(flag))
            return;
        SetVisible(flag == 1);
    }
}

// Expects the extension without its dot, in any case: "cli" becomes "CLI" and matches the first
// row. Unknown or empty extensions give -1, which Import treats as a failure.
int16_t FormatCodeFromExtension(const std::wstring& extension)
{
    struct Row {
        const wchar_t* extension;
        int16_t code;
    };
    static const Row rows[] = {{L"CLI", SliceFormat::Cli}, {L"SLI", SliceFormat::Sli3d}, {L"SLC", SliceFormat::Slc3d},
                               {L"SSL", SliceFormat::Ssl}, {L"CLS", SliceFormat::Cls},  {L"ZUV", SliceFormat::ZuvImport}};
    std::wstring upper = extension;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(c));
    for (const Row& r : rows)
        if (upper == r.extension)
            return r.code;
    return -1;
}

Importer::Importer() : m_stack(std::make_unique<M2DSliceStack>()) {}
Importer::~Importer() = default;

// Starts by replacing the results of the previous call, so after a missing file or an unknown
// extension the stack and the attribute values are empty.
bool Importer::Import(const std::wstring& path)
{
    namespace fs = std::filesystem;
    // With an error code the file test reports problems as false instead of throwing.
    std::error_code error;
    const fs::path file(path);
    const bool exists = fs::is_regular_file(file, error);
    m_baseName = exists ? file.stem().wstring() : std::wstring();
    std::wstring extension = exists ? file.extension().wstring() : std::wstring();
    // The path's extension comes with its dot, which the table in FormatCodeFromExtension does not
    // have: ".cli" becomes "cli".
    if (!extension.empty() && extension[0] == L'.')
        extension.erase(0, 1);
    // What a failed read left must not join the next file's layers.
    m_stack = std::make_unique<M2DSliceStack>();
    m_attributes = {};
    if (!exists)
        return false;
    const int16_t code = FormatCodeFromExtension(extension);
    if (code < 0)
        return false;
    SliceImportRequest request;
    request.fileName = path;
    request.target = m_stack.get();
    request.bufferSize = -1;
    M2DSliceTypeGatherer gatherer;
    // Has to start before the read so that the gatherer is in place while layers arrive. Finish
    // runs even after a failed read.
    gatherer.Watch(*m_stack);
    const bool read = ReadSliceFileByFormat(request, code);
    m_attributes = AttributeValuesOf(gatherer.Finish(*m_stack));
    return read;
}

// Returns null when the file cannot be read, and the data set stays untouched. On success the
// importer's stack has been emptied into the item.
ImportedSlices* ImportSliceFile(Importer& importer, CorvanCore::DataSet& dataSet, const std::wstring& path)
{
    if (!importer.Import(path))
        return nullptr;
    return AddImportedSlices(dataSet, importer.GetStack(), path, importer.TakeAttributeValues());
}

// The new item is handed to the data set as a raw pointer, and the caller gets the same pointer
// back. `stack` loses its layers to the item.
ImportedSlices* AddImportedSlices(CorvanCore::DataSet& dataSet, M2DSliceStack& stack, const std::wstring& path,
                                  SliceAttributeValues attributes)
{
    auto* item = new ImportedSlices(stack, std::move(attributes));
    item->SetName(std::filesystem::path(path).stem().wstring());
    item->SetPath(path);
    item->SetMaterial(CPreferencesRPColorsStl::NextPartColor());
    // SetName has marked the item as modified, which a fresh import should not be.
    item->SetModified(false);
    if (CorvanCore::Database* db = dataSet.GetDatabase())
        db->MoveItemToDataSet(&dataSet, item, true);
    else
        dataSet.AddItem(item);
    return item;
}

// For callers without gathered attribute values: the stack is scanned here, before the other
// overload empties it.
ImportedSlices* AddImportedSlices(CorvanCore::DataSet& dataSet, M2DSliceStack& stack, const std::wstring& path)
{
    return AddImportedSlices(dataSet, stack, path, GatherAttributeValues(stack));
}

// Fills the service slots with functions, so that code using them can recognise, list and add
// imported slices without knowing this class. Must run before those slots are used.
void InstallImportedSlices()
{
    CorvanCore::GetKindScopeServices().isImportedSlice = [](CorvanCore::IDataItem* item) {
        return dynamic_cast<ImportedSlices*>(item) != nullptr;
    };
    ImportedSliceSlots& slots = GetImportedSliceSlots();
    slots.list = [](CorvanCore::DataSet& set) {
        std::vector<HvnAM::SliceSet> sets;
        // The sets share the items' stacks instead of copying layers. The types are left empty,
        // which makes the add slot scan the stack for attribute values.
        for (ImportedSlices* slices : CorvanCore::DataSetQuery<ImportedSlices>(&set))
            sets.push_back({slices->GetSharedStack(), {}, slices->GetName(), slices->GetTransform()});
        return sets;
    };
    slots.add = [](CorvanCore::DataSet& target, const HvnAM::SliceSet& set, const std::wstring& sourceName) {
        // The layers are swapped out of set.Stack, so the set passed in holds an empty stack
        // afterwards.
        ImportedSlices* item = AddImportedSlices(target, *set.Stack, sourceName,
                                                 set.Types ? AttributeValuesOf(*set.Types) : GatherAttributeValues(*set.Stack));
        if (!item)
            return;
        // An empty name keeps the one AddImportedSlices took from the source name, such as "part1"
        // for "part1.cli".
        if (!set.Name.empty())
            item->SetName(set.Name);
        item->SetTransform(set.Transform);
        // SetName and SetTransform mark the item as modified, so the flag has to be cleared again
        // at the end.
        item->SetModified(false);
    };
}

} // namespace SliceViewer
