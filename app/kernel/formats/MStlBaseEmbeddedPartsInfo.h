#pragma once
// Embedded parts: named selections of a mesh's surfaces and triangles describing parts
// embedded in it. Attached to the mesh as a dependency, carried through triangle copies and
// mesh cloning, saved in the native mesh file ("EmbeddedParts") and in mesh XML
// ("EmbeddedPartInfo").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/formats/MStlDependencyParsers.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "xmlpersist/SAXPersist.h"

class MFile;
class MStlBase;
class MStlSurface;

// Triangle values: 0 not in the part, 1 decided by the surface, 2 in, 3 in and flagged.
// Surface values: 0 not in the part, 1 or 2 in, 3 in and flagged.
class MStlEmbeddedPart {
public:
    explicit MStlEmbeddedPart(MStlBase* mesh);
    MStlEmbeddedPart(const MStlEmbeddedPart&) = delete;
    MStlEmbeddedPart& operator=(const MStlEmbeddedPart&) = delete;
    ~MStlEmbeddedPart();

    bool GetTriangleState(const MStlTriangle& t, bool& flagged) const;
    // Nothing when the triangle is in the part already (whatever its flag).
    void SetTriangleState(MStlTriangle& t, bool flagged);
    void CopyTriangleState(const MStlTriangle& from, const MStlTriangle& to);
    MDataMaskBits<MStlTriangle>& EnsureTriangleStates();
    MDataMaskBits<MStlTriangle>* GetTriangleStates() const { return m_triangleStates.get(); }
    MDataMaskBits<MStlSurface>& GetSurfaceStates() { return m_surfaceStates; }
    uint8_t GetSurfaceState(const MStlSurface& s) const;
    void SetSurfaceState(const MStlSurface& s, uint8_t value);

    std::wstring GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    MCacheSlot& GetCacheSlot() { return m_cacheSlot; }
    MStlBase* GetMesh() const { return m_mesh; }

    bool reserved = false;

private:
    MStlBase* m_mesh;
    std::unique_ptr<MDataMaskBits<MStlTriangle>> m_triangleStates;
    MDataMaskBits<MStlSurface> m_surfaceStates;
    MCacheSlot m_cacheSlot;
    std::wstring m_name;
};

class MStlBaseEmbeddedPartsInfo : public IStlDependency, public IStlDependencyFileIO, public MStlCallback {
public:
    explicit MStlBaseEmbeddedPartsInfo(MStlBase* mesh);
    ~MStlBaseEmbeddedPartsInfo() override;

    MStlEmbeddedPart* AddRecord();
    void Clear();
    size_t GetCount() const { return m_records.size(); }
    MStlEmbeddedPart* GetRecord(size_t i) const { return m_records[i].get(); }
    MStlBase* GetInfoMesh() const { return m_mesh; }

    // Appends a copy of every record to the target, through the correspondence of the
    // cloner running for (this mesh, target mesh).
    void CopyTo(MStlBaseEmbeddedPartsInfo& target);

    void Notify(int event, void* data) override;

    // Mesh XML.
    std::wstring GetName() const override { return L"EmbeddedPartInfo"; }
    bool Write(MSAXWriter& writer, void* data) override;
    bool HandleElement(const std::wstring& element, MSAXReader& reader, void* attributes) override;

    // The native section's content after the version (writing starts at the has-info
    // byte's successor; see the plug-in). False when the data ends early or is impossible.
    bool WriteRecords(MFile& stream) const;
    bool ReadRecords(MFile& stream);

    // Every triangle's mask index in the order the files use: the triangle list in standard
    // storage, stored order otherwise.
    template <class F>
    void ForEachTriangleIndex(F&& f) const;
    uint32_t CountFileTriangles() const;

private:
    MStlBase* m_mesh;
    std::vector<std::unique_ptr<MStlEmbeddedPart>> m_records;
};

// The mesh's dependency object; with create false and no info, a shared empty one whose
// data is null.
MStlDependency<MStlBaseEmbeddedPartsInfo>* GetEmbeddedPartsInfo(MStlBase* mesh, bool create);

class MStlBaseEmbeddedPartsInfoSax : public ISAXPersistHelper {
public:
    explicit MStlBaseEmbeddedPartsInfoSax(MStlBaseEmbeddedPartsInfo* info) : m_info(info) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    MStlBaseEmbeddedPartsInfo* m_info;
    MStlEmbeddedPart* m_current = nullptr;
};

class MStlBaseEmbeddedPartsInfoSaxParser
    : public MStlDependencyParser<MStlBaseEmbeddedPartsInfo, &GetEmbeddedPartsInfo> {
public:
    MStlBaseEmbeddedPartsInfoSaxParser() : MStlDependencyParser(L"EmbeddedPartInfo") {}
};
