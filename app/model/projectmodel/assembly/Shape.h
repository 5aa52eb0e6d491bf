#pragma once
// The geometry of a project-model object: a mesh and a slice stack, each owned or borrowed,
// with the flags later stages read; the placed instances of a shape; the preprocessed
// replacement a component may carry; and their persisters for project XML and undo.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "model/exchange/MSaxReferences.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/projectmodel/assembly/AMContext.h"
#include "xmlpersist/SAXPersist.h"

class M2DSliceStack;
class MStlBase;

namespace HvnAM {

class Shape {
public:
    // Owns a new empty mesh.
    Shape();
    // Shows the caller's mesh without owning it (none for null).
    explicit Shape(MStlBase* mesh);
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    virtual ~Shape();

    // The field itself, so that holders see a mesh the shape replaces.
    MStlBase* const& GetMesh() const { return m_mesh; }
    bool OwnsMesh() const { return m_ownsMesh; }
    // Takes the mesh; the old one goes when owned and not the same.
    void SetMesh(MStlBase* mesh, bool owned);
    // An owned mesh is kept; otherwise a new empty owned one replaces a borrowed one.
    void CreateMesh();
    // Gives the mesh up without deleting it; the shape holds none afterwards.
    MStlBase* ReleaseMesh();

    M2DSliceStack* GetSliceStack() const { return m_sliceStack; }
    bool OwnsSliceStack() const { return m_ownsSliceStack; }
    void SetSliceStack(M2DSliceStack* stack, bool owned);
    // A new empty owned stack; an owned previous one is deleted.
    void CreateSliceStack();

    // The flags copied by CopyTo of the holders.
    void CopyPropertiesFrom(const Shape& other);

    bool isSolid = true;
    bool unify = false;
    bool graphToPoints = true;
    int32_t thickness = 0;
    int32_t overlapOffset2D = 0;
    // Set by an undo read that met a borrowed mesh while the shape had none: the holder
    // (a component's preprocessed shape) lends its own.
    bool borrowsHolderMesh = false;

private:
    MStlBase* m_mesh = nullptr;
    M2DSliceStack* m_sliceStack = nullptr;
    bool m_ownsMesh = false;
    bool m_ownsSliceStack = true;
};

class ShapeInstance {
public:
    explicit ShapeInstance(Shape* shape) : shape(shape) {}
    Shape* shape;
    // Identity when made.
    MMTransformMatrix transform;
};

// The placements of a shape: one identity placement when made. As XML, one "Instance" per
// placement with its "Position"; it takes no part in undo records.
class ShapeInstances : public ISAXPersist {
public:
    explicit ShapeInstances(Shape* shape);

    ShapeInstance* Add();
    void Clear() { items.clear(); }
    size_t Count() const { return items.size(); }
    Shape* GetShape() const { return m_shape; }

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::vector<std::shared_ptr<ShapeInstance>> items;

private:
    Shape* m_shape;
};

// What preprocessing applied to a component; the defaults form an empty height range.
class ShapePreprocessedProperties : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    bool toLabel = false;
    bool texturesApplied = false;
    bool structuresApplied = false;
    bool labelsApplied = false;
    int32_t rangeFrom = INT32_MAX;
    int32_t rangeTo = INT32_MIN;
    // Cut the mesh to the height range; asked per request, never stored in the file.
    bool cut = false;

    // The range covers every height.
    bool IsRangeUnset() const { return rangeFrom == INT32_MIN || rangeTo == INT32_MAX; }
    bool operator==(const ShapePreprocessedProperties& other) const
    {
        return toLabel == other.toLabel && cut == other.cut && texturesApplied == other.texturesApplied &&
               structuresApplied == other.structuresApplied && labelsApplied == other.labelsApplied &&
               rangeFrom == other.rangeFrom && rangeTo == other.rangeTo;
    }
};

class ShapePreprocessed : public Shape, public ISAXPersist {
public:
    // With a new owned empty mesh, or with none.
    explicit ShapePreprocessed(bool withMesh);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // With `holderMeshImplied`, a borrowed mesh is the one the file is written with and is
    // left out instead of referenced.
    bool Write(MSAXWriter& writer, bool holderMeshImplied) const;

    ShapePreprocessedProperties properties;
    // Watches the trackers of the component the result was made for, so that a change of
    // the component makes it stale even under equal switches.
    MCacheSlotSet madeFor;
};

// Reads the children of a shape element, and a shape record of an undo stream. Mesh and
// slice-stack numbers are resolved once the file was read; an "id" in the shape element
// numbers the shape's mesh.
class ShapeSaxRead : public ISAXPersistHelper, public CorvanCore::ISaxMeshReference, public IUndoPersistRead {
public:
    ShapeSaxRead(const AMXFileObjectRead& context, Shape* shape) : m_context(context), m_shape(shape) {}
    explicit ShapeSaxRead(Shape* shape) : m_shape(shape) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    ISAXReference* GetReference() override { return static_cast<CorvanCore::ISaxMeshReference*>(this); }
    MStlBase* GetSaxMesh() const override;
    bool ReadUndo() override;
    // The first mesh of the project exchange file of that plain name in the read folder
    // ("MeshQVKN"); false, the shape unchanged, for another name, the file being read, or a
    // file without meshes or not readable.
    bool ReadMeshFile(const std::wstring& name, const std::wstring& fileRead);

private:
    AMXFileObjectRead m_context;
    Shape* m_shape;
    uint32_t m_meshId = 0;
    uint32_t m_sliceStackId = 0;
    bool m_hasMeshId = false;
    bool m_hasSliceStackId = false;
};

class ShapeSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite {
public:
    ShapeSaxWrite(const AMXFileObjectWrite& context, const Shape* shape) : m_context(context), m_shape(shape) {}
    explicit ShapeSaxWrite(const Shape* shape) : m_shape(shape) {}

    bool Write(MSAXWriter& writer) const override;
    bool WriteUndo() override;

    // The separate file's name for a mesh name: the name made safe to stand alone in a
    // folder (no separators, no "..", no control characters), "Shape" when that leaves
    // nothing, then ".HvnAMX".
    static std::wstring SeparateFileName(const std::wstring& meshName);

private:
    AMXFileObjectWrite m_context;
    const Shape* m_shape;
};

// The least record of a shape: no mesh, then its flags and two numbers.
constexpr uint64_t kMinShapeRecordBytes = 1 + 3 + 8;

} // namespace HvnAM
