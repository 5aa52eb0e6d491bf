#pragma once
// Element information of a mesh whose graph edges stand for round beams: default beam
// diameters at both ends of every edge, optional per-edge diameters and a tolerance, all in
// internal units. It widens the mesh's extended bounding box by the beams' radii and travels
// in the native mesh file and in mesh XML ("ElementInfo").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/formats/MStlDependencyParsers.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MStlFileIO;
struct MStlGraphEdge;

// Diameters at the edge's first and second end point; a first value of -1 means unset.
struct MStlGraphEdgeThickness {
    int32_t first = -1;
    int32_t second = -1;
    bool operator==(const MStlGraphEdgeThickness& o) const { return first == o.first && second == o.second; }
};

using MStlGraphEdgeThicknessMask = MDataMask<MStlGraphEdge, MStlGraphEdgeThickness>;

class MStlBaseElementInfo {
public:
    explicit MStlBaseElementInfo(MStlBase* mesh);
    MStlBaseElementInfo(const MStlBaseElementInfo&) = delete;
    MStlBaseElementInfo& operator=(const MStlBaseElementInfo&) = delete;
    ~MStlBaseElementInfo();

    MStlBase* GetInfoMesh() const { return m_mesh; }
    MStlGraphEdgeThicknessMask* GetEdgeThicknessMask() const { return m_edgeThickness.get(); }
    // Created with the default (-1, -1) and registered with the mesh's masks when missing.
    MStlGraphEdgeThicknessMask& EnsureEdgeThicknessMask();

    // The pair of the edge with this mask index: its own when set, else the defaults.
    MStlGraphEdgeThickness GetThicknessAt(uint32_t maskIndex) const;
    MStlGraphEdgeThickness GetThickness(const MStlGraphEdge& edge) const;
    void SetThickness(const MStlGraphEdge& edge, const MStlGraphEdgeThickness& value);
    // By mask index, the mask grown to hold it when needed (storage other than standard).
    void SetThicknessAt(uint32_t maskIndex, const MStlGraphEdgeThickness& value);

    // The mask index of every graph edge in the order the files use: the graphs' edge lists
    // in standard storage, stored position in compact storage; none on disk.
    void ForEachEdgeIndex(const std::function<void(uint32_t)>& f) const;
    uint32_t CountEdges() const;

    int32_t Diameter1 = 0;
    int32_t Diameter2 = 0;
    // 0.05 mm in internal units at creation.
    int32_t Tolerance = 0;

protected:
    MStlBase* m_mesh;
    std::unique_ptr<MStlGraphEdgeThicknessMask> m_edgeThickness;
};

// Reads or writes another object's native-file section.
class IStlFileIOPersist {
public:
    virtual ~IStlFileIOPersist() = default;
    virtual bool ReadFromFile(MStlFileIO& io) = 0;
    virtual bool WriteToFile(MStlFileIO& io) = 0;
};

class MStlBaseElementInfoStlDependency : public MStlBaseElementInfo, public IStlDependency, public IStlDependencyFileIO {
public:
    explicit MStlBaseElementInfoStlDependency(MStlBase* mesh);

    void ExtendBoundingBox(int32_t* minX, int32_t* maxX, int32_t* minY, int32_t* maxY, int32_t* minZ, int32_t* maxZ,
                           const void* transformation) override;

    std::wstring GetName() const override { return L"ElementInfo"; }
    bool Write(MSAXWriter& writer, void* settings) override;
    bool HandleElement(const std::wstring& element, MSAXReader& reader, void* settings) override;
    std::wstring GetFileTag() const override { return L"ElementInfo"; }
    bool WriteToFile(MStlFileIO& io) override;
    bool ReadFromFile(MStlFileIO& io) override;
};

// The mesh's registry entry; with create false and no information, a shared entry whose
// data is null.
MStlDependency<MStlBaseElementInfoStlDependency>* GetElementInfo(MStlBase* mesh, bool create);

// Content of "ElementInfo" and the native section.
class MStlBaseElementInfoSax : public ISAXPersistHelper, public IStlFileIOPersist {
public:
    // Reading form.
    explicit MStlBaseElementInfoSax(MStlBaseElementInfo* info) : m_read(info), m_write(info) {}
    // Writing form.
    explicit MStlBaseElementInfoSax(const MStlBaseElementInfo* info) : m_write(info) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool ReadFromFile(MStlFileIO& io) override;
    bool WriteToFile(MStlFileIO& io) override;

private:
    MStlBaseElementInfo* m_read = nullptr;
    const MStlBaseElementInfo* m_write;
};

class MStlBaseElementInfoParser : public MStlDependencyParser<MStlBaseElementInfoStlDependency, &GetElementInfo> {
public:
    MStlBaseElementInfoParser() : MStlDependencyParser(L"ElementInfo") {}
};
