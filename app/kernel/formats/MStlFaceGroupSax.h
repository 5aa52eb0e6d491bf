#pragma once
// Face group identifiers ("FaceIDs" of the mesh element) and the triangle marks a part
// writes beside its mesh ("MarkedTriangles") in project XML.
#include <cstdint>
#include <string>
#include <vector>
#include "kernel/formats/MStlSaxArrays.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MStlBaseFaceGroupInfo;
class IStlMarkTriangles;

// Identifiers in triangle table order; compact and on-disk storage write zeros.
class MStlBaseFaceGroupInfoSaxPersist : public ISAXPersistHelper {
public:
    explicit MStlBaseFaceGroupInfoSaxPersist(MStlBase* mesh);
    // False when the mesh has no face group information.
    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    bool ReadIds(MSAXReader& reader);

    MStlBaseFaceGroupInfo* m_info;
    MStlBase* m_mesh;
};

class MStlMarkTrianglesSax : public ISAXPersistHelper {
public:
    // For reading.
    MStlMarkTrianglesSax() = default;
    // For writing the marks of `marking` over the triangles of `mesh`.
    MStlMarkTrianglesSax(IStlMarkTriangles* marking, MStlBase* mesh) : m_marking(marking), m_mesh(mesh) {}

    bool Write(MSAXWriter& writer) const override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // Sets the marks read on the mesh's triangles in list order (standard storage only).
    void Apply(IStlMarkTriangles* marking, MStlBase* mesh) const;
    const std::vector<uint8_t>& GetMarksRead() const { return m_marks; }

private:
    IStlMarkTriangles* m_marking = nullptr;
    MStlBase* m_mesh = nullptr;
    MeshXmlArrayLayout m_layout{1, L"byte"};
    std::vector<uint8_t> m_marks;
};
