#pragma once
// A slice file as an item of a data set: it owns the layers read from the file, draws them
// with the slice colours, is shown, hidden, selected, moved and picked like a part, and
// takes part in undo by name, placement, selection and visibility. The importer reads a
// file into a stack by the format code of its extension.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/MMaterial.h"
#include "render/VertexFormats.h"
#include "render/VertexStream.h"
#include "model/scene/core/UndoPersist.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/InteractiveSliceStack.h"
#include "model/scene/items/ItemInterfaces.h"
#include "ui/sliceviewer/EntitySlices.h"
#include "ui/sliceviewer/SliceAttributeValues.h"
#include "ui/sliceviewer/SlicePicking.h"
#include "ui/sliceviewer/SliceRepresentations.h"

class IVRender;
class M2DSliceStack;

namespace SliceViewer {

// The bits of an operation's UndoStateInfoSlices: which aspects of an imported slice set
// its undo saves.
namespace UndoSlices {
enum : int32_t { Transformation = 0x01, Selection = 0x02, Visibility = 0x04, Name = 0x08 };
}

class ImportedSlices : public EntitySlices,
                       public CorvanCore::IBoundingBox,
                       public CorvanCore::IDataItem,
                       public CorvanCore::ISelectable,
                       public CorvanCore::ITransformable,
                       public CorvanCore::IVisible,
                       public CorvanCore::IInteractiveSliceStack {
public:
    enum DisplayMode : int32_t { FrameDisplay = 5, SliceDisplay = 6 };
    // Takes the stack's layers over; `stack` is left empty. The first form looks at every
    // layer for its attribute values; the second takes them as gathered while reading.
    explicit ImportedSlices(M2DSliceStack& stack);
    ImportedSlices(M2DSliceStack& stack, SliceAttributeValues attributes);
    ~ImportedSlices() override;

    // EntitySlices.
    const std::vector<int32_t>& CollectHeights(const SliceViewSettings& settings, bool flag) override;
    void SetHeights(const std::vector<int32_t>& heights) override { m_heights = heights; }
    void Prepare(const SliceViewSettings& settings) override;
    void Render(CorvanCore::IRenderingContext& context, SliceManager& manager) override;
    boost::shared_ptr<Corvan::PrimitivesPicker> CreatePicker(const SliceViewSettings& settings) override;
    // The box's twelve edges in the material's diffuse colour (the box is already placed).
    void RenderFrame(CorvanCore::IRenderingContext& context);

    // IDataItem.
    std::wstring GetDescription() const override { return m_name; }
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;

    // ITransformable: the box follows the placement.
    const MMTransformMatrix& GetTransform() const override { return m_transform; }
    void SetTransform(const MMTransformMatrix& transform) override;

    // Selecting shows the set; hiding deselects it. Changes are announced in the data set.
    void SetSelected(bool selected) override;
    void SetVisible(bool visible) override;

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name);
    const std::wstring& GetPath() const { return m_path; }
    void SetPath(const std::wstring& path) { m_path = path; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    const MMaterial& GetMaterial() const { return m_material; }
    void SetMaterial(const MMaterial& material) { m_material = material; }
    int32_t GetDisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int32_t mode) { m_displayMode = mode; }
    // For sets in slice display: 1 draws the frame as well, 2 the frame in place of the slices.
    int32_t GetFrameOverride() const { return m_frameOverride; }
    void SetFrameOverride(int32_t value) { m_frameOverride = value; }
    // Sets in slice display take the handles' states: while the handles are up the frame
    // shows as well, while dragged it stands in for the slices.
    int32_t GetSliceStackKind() const override { return m_displayMode; }
    int32_t GetInteractiveState() const override { return m_frameOverride; }
    void SetInteractiveState(int32_t state) override { m_frameOverride = state; }
    bool HasSkinVectors() const { return m_attributes.skinVectors; }
    const CorvanCore::IntegerBox& GetBox() const { return m_box; }
    M2DSliceStack& GetStack() { return *m_stack; }
    const std::shared_ptr<M2DSliceStack>& GetSharedStack() const { return m_stack; }
    const SolidSlices& GetSolid() const { return m_solid; }
    const Slices3D& Get3D() const { return m_3d; }
    // The vector attribute values (indices 0, 2, 6) the layers use, without "no value".
    const std::set<uint16_t>& GetAttributeValues(int index) const;
    // The placed heights the last drawing pass drew, in drawing order.
    const std::vector<int32_t>& GetDrawnHeights() const { return m_drawnHeights; }

protected:
    void _GetBoundingBox(CorvanCore::IntegerBox& box, bool exact, const MMTransformMatrix& reference) override;

private:
    // The layers' heights, as the box and the thickness were taken from.
    std::vector<int32_t> UpdateBoxAndThickness();
    CorvanCore::Database* GetDatabase() const;
    void DrawLines(IVRender& renderer, const std::vector<int32_t>& heights, const SliceViewSettings& settings,
                   int32_t offset);
    void DrawPoints(IVRender& renderer, const std::vector<int32_t>& heights, const SliceViewSettings& settings,
                    int32_t offset);

    std::shared_ptr<M2DSliceStack> m_stack;
    // The pickers' trees of the stack's layers; the stack never changes once swapped in.
    std::shared_ptr<SlicePickIndex> m_pickIndex = std::make_shared<SlicePickIndex>();
    std::wstring m_name;
    std::wstring m_path;
    bool m_modified = false;
    SolidSlices m_solid;
    Slices3D m_3d;
    CorvanCore::IntegerBox m_box;
    MMTransformMatrix m_transform;
    MMaterial m_material;
    int32_t m_displayMode = FrameDisplay;
    int32_t m_frameOverride = 0;
    std::vector<int32_t> m_heights;
    std::vector<int32_t> m_drawnHeights;
    SliceAttributeValues m_attributes;
};

// The frames of the data set's visible imported sets: of all of them when there are no
// slices to show, else of those in frame display or with a frame override.
void RenderImportedFrames(CorvanCore::IRenderingContext& context, const CorvanCore::DataSet& dataSet, bool hasSlices);

// The format code of a slice file's extension (without the dot, any case); -1 when none.
int16_t FormatCodeFromExtension(const std::wstring& extension);

// Reads slice files into a stack of its own, emptied before each read so that a failed
// read leaves nothing for the next.
class Importer {
public:
    Importer();
    ~Importer();
    bool Import(const std::wstring& path);
    M2DSliceStack& GetStack() { return *m_stack; }
    const std::wstring& GetBaseName() const { return m_baseName; }
    // The attribute values of the last file read, gathered during the read; taken out.
    SliceAttributeValues TakeAttributeValues() { return std::exchange(m_attributes, {}); }

private:
    std::unique_ptr<M2DSliceStack> m_stack;
    std::wstring m_baseName;
    SliceAttributeValues m_attributes;
};

// Reads the file and adds it to the data set as an imported slice set (AddImportedSlices);
// the item, or null when the file could not be read.
ImportedSlices* ImportSliceFile(Importer& importer, CorvanCore::DataSet& dataSet, const std::wstring& path);
// A set made of the stack's layers (the stack is left empty), named after the file it came
// from (the name without folder and extension, the path in full), with the next new part's
// colours, unmodified, moved into the data set through its database.
ImportedSlices* AddImportedSlices(CorvanCore::DataSet& dataSet, M2DSliceStack& stack, const std::wstring& path,
                                  SliceAttributeValues attributes);
ImportedSlices* AddImportedSlices(CorvanCore::DataSet& dataSet, M2DSliceStack& stack, const std::wstring& path);

// The model's test for imported slice sets.
void InstallImportedSlices();

} // namespace SliceViewer
