#pragma once
// A part whose mesh carries an assembly is sliced through a tree of items that mirrors the
// assembly: the assembly holds its main component, a component one item per placement, and
// a placement its shape, volume structures, labels and sub-components. Each layer walks the
// tree: placements are sliced under their transforms, labels raised, engraved or added,
// structures tiled into the layer and sub-components combined with their parent by their
// build mode. Every contour carries the tag of its assembly, component and parameter sets.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/projectmodel/SourcePropertyHolder.h"
#include "slicing/slicer/ISliceable.h"
#include "slicing/slicer/MSliceableStlBase.h"

class MMTransform;
class PersistentProperties;

namespace HvnAM {

class Assembly;
class AssemblyComponent;
class Label;
class Shape;
class ShapePreprocessed;
class VolumeStructure;

// A layer request that also carries what the parent accumulated so far.
struct SliceContextAssemblyComponent : ISliceable::ContextSlice {
    M2DSlice* parent = nullptr; // not owned
};

// The mesh item set up for a shape: open when the shape is not solid, graph edges as
// points when it says so, open lines thickened by its wall thickness; afterwards the
// contours are united and offset inward by the shape's overlap when it asks.
class SliceableShape : public MSliceableStlBase {
public:
    // Neither is owned; a null transform slices the mesh where it lies.
    SliceableShape(const Shape* shape, const MMTransform* transform);
    bool Slice(ContextSlice& context) override;
    const Shape* GetShape() const { return m_shape; }

private:
    const Shape* m_shape;
};

class SliceableVolumeStructure : public SliceableShape {
public:
    explicit SliceableVolumeStructure(const VolumeStructure* structure);
    // One layer of the pattern over the region (x min, x max, y min, y max): the unit cell
    // sliced at the layer's height within the cell and repeated on the structure's pitch.
    // False, nothing added, for a flat cell or a pitch below one unit.
    bool TileLayer(M2DSlice& pattern, const M2DSliceZRange& layer, int32_t minX, int32_t maxX, int32_t minY,
                   int32_t maxY);
    const VolumeStructure* GetStructure() const { return m_structure; }

private:
    const VolumeStructure* m_structure;
};

class SliceableLabel : public ISliceable, public ISourcePropertyHolder {
public:
    // Neither is owned.
    SliceableLabel(const Label* label, const MMTransform* transform);
    ~SliceableLabel() override;
    void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                        int32_t& maxZ) override;
    bool Slice(ContextSlice& context) override;
    const Label* GetLabel() const { return m_label; }
    // The text the label mesh was made with (empty before first use).
    const std::wstring& GetText() const { return m_text; }

    M2DSliceVectorTypeInfo typeInfo;

private:
    void Build();

    const Label* m_label;
    const MMTransform* m_transform;
    std::unique_ptr<Shape> m_shape;
    std::unique_ptr<SliceableShape> m_sliceable;
    std::wstring m_text;
};

class SliceableAssemblyComponent;

class SliceableAssemblyComponentInstance : public ISliceable, public ISourcePropertyHolder {
public:
    // The transform is owned; the component is not.
    SliceableAssemblyComponentInstance(std::unique_ptr<MMTransform> transform, AssemblyComponent* component);
    ~SliceableAssemblyComponentInstance() override;

    void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                        int32_t& maxZ) override;
    bool Slice(ContextSlice& context) override;
    // Combines this placement's slice (the context's target) into the parent's.
    void ApplyBuildMode(SliceContextAssemblyComponent& context);

    AssemblyComponent* GetComponent() const { return m_component; }
    const MMTransform* GetTransform() const { return m_transform.get(); }
    const std::vector<std::shared_ptr<SliceableLabel>>& GetLabels();
    const std::vector<std::shared_ptr<SliceableAssemblyComponent>>& GetSubComponents();
    const std::vector<std::shared_ptr<SliceableVolumeStructure>>& GetVolumeStructures();
    // How often the per-layer preprocessing ran (for tests and benchmarks).
    int GetPreprocessCount() const { return m_preprocessRuns; }

    M2DSliceVectorTypeInfo typeInfo;

private:
    void Build();
    void MakeShapeAdapter();
    void UpdatePreprocessed(const M2DSliceZRange& layer);

    std::unique_ptr<MMTransform> m_transform;
    AssemblyComponent* m_component;
    std::unique_ptr<ShapePreprocessed> m_working;
    std::unique_ptr<SliceableShape> m_shape;
    std::unique_ptr<SliceableShape> m_limit;
    std::vector<std::shared_ptr<SliceableVolumeStructure>> m_structures;
    std::vector<std::shared_ptr<SliceableLabel>> m_labels;
    std::vector<std::shared_ptr<SliceableAssemblyComponent>> m_subComponents;
    bool m_built = false;
    int m_preprocessRuns = 0;
};

class SliceableAssemblyComponent : public ISliceable, public ISourcePropertyHolder {
public:
    // Neither is owned.
    SliceableAssemblyComponent(AssemblyComponent* component, const MMTransform* parentTransform);
    ~SliceableAssemblyComponent() override;

    void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                        int32_t& maxZ) override;
    bool Slice(ContextSlice& context) override;

    AssemblyComponent* GetComponent() const { return m_component; }
    // One item per placement, rebuilt when the component's placements changed in number.
    const std::vector<std::shared_ptr<SliceableAssemblyComponentInstance>>& GetInstances();

    M2DSliceVectorTypeInfo typeInfo;

private:
    AssemblyComponent* m_component;
    const MMTransform* m_parentTransform;
    std::vector<std::shared_ptr<SliceableAssemblyComponentInstance>> m_instances;
};

class SliceableAssembly : public ISliceable, public ISourcePropertyHolder {
public:
    // Neither is owned; the transform is the part's placement (null: none).
    SliceableAssembly(const MMTransform* transform, Assembly* assembly);
    ~SliceableAssembly() override;

    void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                        int32_t& maxZ) override;
    bool Slice(ContextSlice& context) override;
    // Writes the model, border, parameter-set and support tags into the placements and labels.
    void AssignIdentifiers(void* unused) override;

    SliceableAssemblyComponent& GetMainComponent();

    bool flag = false;
    bool secondFlag = false;
    int32_t tag = 0;
    M2DSliceVectorTypeInfo typeInfo;

private:
    const MMTransform* m_transform;
    Assembly* m_assembly;
    std::unique_ptr<MMTransform> m_identity;
    std::unique_ptr<SliceableAssemblyComponent> m_main;
};

// ---- helpers the items use, open for tests ----

// The template cut at every "%%": literal text at even positions, placeholder names at odd.
std::vector<std::wstring> SplitLabelTemplate(const std::wstring& text);
// Placeholders replaced by wide-text properties of the set (may be null), else by the date
// parts "YYYY", "YY", "MM", "DD" of the platform's local time; any other name stays as
// "%%name%%" and the answer is false.
bool ExpandLabelTemplate(const std::wstring& text, const PersistentProperties* properties, std::wstring& result);

// The running zone width over the component's surface textures (INT32_MAX without any).
int32_t SliceZoneWidth(const AssemblyComponent& component);
// The range preprocessed for a layer starting at `bottom` in zones of width `width`: from
// the zone's start minus the thickness to its end plus the thickness.
void SliceZoneRange(int32_t bottom, int32_t width, int32_t thickness, int32_t& from, int32_t& to);

// The component is sliced as support (its owner mesh is marked so, else its own flag).
bool IsSupportComponent(const AssemblyComponent& component);

} // namespace HvnAM
