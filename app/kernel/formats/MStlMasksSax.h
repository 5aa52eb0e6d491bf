#pragma once
// The named masks of a mesh inside its mesh element of project XML: "ColorMasks" and
// "DataMasks", dispatched by MSaxStlMasks to one handler per mask kind. Values travel in
// point list order, triangle table order or surface table order, which the mesh element
// keeps open while its children are written and read.
#include <cstdint>
#include <string>
#include "kernel/mesh/regions/MStlGraphMasks.h"
#include "kernel/mesh/regions/MStlNamedMaskPersister.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"

class MStlBase;
class IAmANamedStlMask;
class MSAXReader;
class MSAXWriter;

// Which elements a kind's records follow.
enum class MeshXmlMaskElements { Points, Triangles, Surfaces };

// One kind of the table: M the mask class, its records one value per element.
template <class M>
class MSaxStlElementMask : public MSaxStlNamedMaskBase {
public:
    MSaxStlElementMask(MStlBase* mesh, M* mask, MeshXmlMaskElements elements, int32_t dim, const wchar_t* kind,
                       const wchar_t* dataType, const wchar_t* dataElement, bool countFirst, bool everyStorage,
                       bool main = false);

    bool ReadData(MSAXStreamBinaryIn& stream) override;
    bool WriteData(MSAXStreamBinaryOut& stream) const override;
    bool HasUnitDimensions() const override;
    void ApplyUnitDimensions() override;
    M* GetTypedMask() const { return dynamic_cast<M*>(m_mask); }

protected:
    int32_t GetMaskUnitDimension() const override;
    // The mask to fill: the one of that name when it is of this kind, else a new one; null
    // when the name belongs to a mask of another kind.
    virtual M* ObtainMask();
    // The number of elements the records must cover.
    uint32_t RequiredCount() const;

    MeshXmlMaskElements m_elements;
    bool m_countFirst;
    bool m_everyStorage;
};

class MSaxStlColorMaskPoints : public MSaxStlElementMask<MStlColorMaskPoints> {
public:
    explicit MSaxStlColorMaskPoints(MStlBase* mesh, MStlColorMaskPoints* mask = nullptr);
};

// Also the main triangle colours ("MainTrianglesColorMask"), which compact and on-disk
// storage keep by stored triangle.
class MSaxStlColorMaskTriangles : public MSaxStlElementMask<MStlColorMaskTriangles> {
public:
    MSaxStlColorMaskTriangles(MStlBase* mesh, MStlColorMaskTriangles* mask = nullptr, bool main = false);
    bool ReadData(MSAXStreamBinaryIn& stream) override;
    bool WriteData(MSAXStreamBinaryOut& stream) const override;

protected:
    MStlColorMaskTriangles* ObtainMask() override;
};

class MSaxStlColorMaskTrianglePoints : public MSaxStlElementMask<MStlColorMaskTrianglePoints> {
public:
    explicit MSaxStlColorMaskTrianglePoints(MStlBase* mesh, MStlColorMaskTrianglePoints* mask = nullptr);
};

class MSaxStlColorMaskSurfaces : public MSaxStlElementMask<MStlColorMaskSurfaces> {
public:
    explicit MSaxStlColorMaskSurfaces(MStlBase* mesh, MStlColorMaskSurfaces* mask = nullptr);
};

class MSaxStlScalarMaskTriangles : public MSaxStlElementMask<MStlScalarMaskTriangles> {
public:
    explicit MSaxStlScalarMaskTriangles(MStlBase* mesh, MStlScalarMaskTriangles* mask = nullptr);
};

class MSaxStlScalarMaskPoints : public MSaxStlElementMask<MStlScalarMaskPoints> {
public:
    explicit MSaxStlScalarMaskPoints(MStlBase* mesh, MStlScalarMaskPoints* mask = nullptr);
};

class MSaxStlVectorMaskPoints : public MSaxStlElementMask<MStlVectorMaskPoints> {
public:
    explicit MSaxStlVectorMaskPoints(MStlBase* mesh, MStlVectorMaskPoints* mask = nullptr);
};

class MSaxStlIndexMaskPoints : public MSaxStlElementMask<MStlIndexMaskPoints> {
public:
    explicit MSaxStlIndexMaskPoints(MStlBase* mesh, MStlIndexMaskPoints* mask = nullptr);
};

// The writing handler for a mask of one of the ten kinds, bound to it; null otherwise.
MSaxStlNamedMaskBase* CreateMaskSax(IAmANamedStlMask* mask);
// A reading handler for a kind element, without a mask yet; null for other names.
MSaxStlNamedMaskBase* CreateMaskSaxForKind(MStlBase* mesh, const std::wstring& kindElement);

class MSaxStlMasks : public ISAXPersistHelper {
public:
    explicit MSaxStlMasks(MStlBase* mesh) : m_mesh(mesh) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter&) const override { return true; }
    // The content of "ColorMasks" and "DataMasks".
    bool WriteColorMasks(MSAXWriter& writer) const;
    bool WriteDataMasks(MSAXWriter& writer) const;

    // What the mesh element asks before writing each element.
    static bool HasColorMasksToWrite(MStlBase* mesh);
    static bool HasDataMasksToWrite(MStlBase* mesh);

private:
    void WriteListed(MSAXWriter& writer, const wchar_t* wrapper, bool colours) const;

    MStlBase* m_mesh;
};
