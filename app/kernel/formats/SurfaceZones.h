#pragma once
// No-support zones: a set of triangles of a mesh, attached to it as optional data. The
// zone follows mesh copies and travels in the native mesh file and in mesh XML
// ("SurfaceZones").
#include <cstdint>
#include <memory>
#include <string>
#include "stdbase/MBlockArray.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/formats/MStlDependencyParsers.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MStlFileIO;
class MStlSurfaceBorder;

// A triangle given by itself or by its mask index. Outside standard storage the mask index
// is what counts.
struct MStlTriangleRef {
    enum Kind : uint32_t { Triangle = 0, MaskIndex = 1 };
    static MStlTriangleRef Of(MStlTriangle* t) { return MStlTriangleRef{Triangle, t, t ? t->index : 0}; }
    static MStlTriangleRef AtMaskIndex(uint32_t i) { return MStlTriangleRef{MaskIndex, nullptr, i}; }
    Kind kind = Triangle;
    MStlTriangle* triangle = nullptr;
    uint32_t maskIndex = 0;
};

class SurfaceZone {
public:
    explicit SurfaceZone(MStlBase* mesh);
    SurfaceZone(const SurfaceZone&) = delete;
    SurfaceZone& operator=(const SurfaceZone&) = delete;
    ~SurfaceZone();

    bool Contains(const MStlTriangleRef& ref) const;
    // A mask index in standard storage is resolved to its triangle first, so that the
    // triangle list only ever holds triangles; references to no triangle change nothing.
    void Add(const MStlTriangleRef& ref);
    void Remove(const MStlTriangleRef& ref);

    // Members in triangle iteration order; standard storage only (else empty and invalid).
    void RebuildTriangleList();
    void EnsureTriangleList();
    bool IsTriangleListValid() { return m_listSlot.IsValid(); }
    const MBlockArray<MStlTriangle*, 1024>& GetTriangleList() const { return m_list; }

    // The border for display; out of date after every change of the zone.
    MStlSurfaceBorder& GetBorder() { return *m_border; }
    MCacheSlot& GetBorderSlot() { return m_borderSlot; }

    const MDataMaskBits<MStlTriangle>& GetMembers() const { return m_members; }
    MStlBase* GetMesh() const { return m_mesh; }
    uint32_t CountMembers() const;

private:
    // The member bit's index for the reference, with the triangle when there is one; false
    // when it names no triangle of the mesh.
    bool Resolve(const MStlTriangleRef& ref, uint32_t& index, MStlTriangle*& triangle) const;

    MStlBase* m_mesh;
    MDataMaskBits<MStlTriangle> m_members;
    MBlockArray<MStlTriangle*, 1024> m_list;
    MCacheSlot m_listSlot;
    std::unique_ptr<MStlSurfaceBorder> m_border;
    MCacheSlot m_borderSlot;
};

class SurfaceZones : public ISAXPersist, public MStlCallback {
public:
    explicit SurfaceZones(MStlBase* mesh);
    ~SurfaceZones() override;

    SurfaceZone* GetZoneIfAny() const { return m_zone.get(); }
    // Created, empty, when missing.
    SurfaceZone& GetZone();
    void ClearZone() { m_zone.reset(); }
    MStlBase* GetZonesMesh() const { return m_mesh; }

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    void Notify(int event, void* data) override;

protected:
    MStlBase* m_mesh;
    std::unique_ptr<SurfaceZone> m_zone;
};

class SurfaceZonesStlDependency : public SurfaceZones, public IStlDependency, public IStlDependencyFileIO {
public:
    explicit SurfaceZonesStlDependency(MStlBase* mesh);

    std::wstring GetName() const override { return L"SurfaceZones"; }
    bool Write(MSAXWriter& writer, void* settings) override;
    bool HandleElement(const std::wstring& element, MSAXReader& reader, void* settings) override;
    std::wstring GetFileTag() const override { return L"SurfaceZones"; }
    bool WriteToFile(MStlFileIO& io) override;
    bool ReadFromFile(MStlFileIO& io) override;
    using SurfaceZones::Write;
};

MStlDependency<SurfaceZonesStlDependency>* GetSurfaceZones(MStlBase* mesh, bool create);
// The mesh's zone; with create, the zones and the zone are made when missing.
SurfaceZone* GetSurfaceZone(MStlBase* mesh, bool create);

// "NoSupportZone" content and the zone part of the native section.
class SurfaceZoneSax : public ISAXPersistHelper {
public:
    explicit SurfaceZoneSax(SurfaceZone* zone) : m_zone(zone) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool ReadFromFile(MStlFileIO& io);
    bool WriteToFile(MStlFileIO& io);

private:
    SurfaceZone* m_zone;
    uint32_t m_count = 0;
};

class SurfaceZonesParser : public MStlDependencyParser<SurfaceZonesStlDependency, &GetSurfaceZones> {
public:
    SurfaceZonesParser() : MStlDependencyParser(L"SurfaceZones") {}
};
