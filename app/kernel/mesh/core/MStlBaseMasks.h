#pragma once
// The mask containers of one mesh's elements, the mesh's mask owner, and the one
// process-wide container that gives every mesh its own mask index.
#include <memory>
#include <vector>
#include "common/Locking.h"
#include "stdbase/MDataMaskContainer.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;
class MStlSurface;
struct MStlGraphEdge;

class MStlTriangleMaskContainer : public MDataMaskContainer<MStlTriangle, StdBase::NoLocking> {
public:
    explicit MStlTriangleMaskContainer(MStlBase* mesh) : m_mesh(mesh) {}
    void CompactIndices() override;
    virtual void BuildIndexTable();
    virtual void FreeIndexTable() { FreeTable(); }
    MStlBase* GetMesh() const { return m_mesh; }

private:
    MStlBase* m_mesh;
};

class MStlPointMaskContainer : public MDataMaskContainer<MStlPoint, StdBase::NoLocking> {
public:
    explicit MStlPointMaskContainer(MStlBase* mesh) : m_mesh(mesh) {}
    void CompactIndices() override;
    virtual void BuildIndexTable();
    virtual void FreeIndexTable() { FreeTable(); }
    MStlBase* GetMesh() const { return m_mesh; }

private:
    MStlBase* m_mesh;
};

class MStlSurfaceMaskContainer : public MDataMaskContainer<MStlSurface, StdBase::NoLocking> {
public:
    explicit MStlSurfaceMaskContainer(MStlBase* mesh) : m_mesh(mesh) {}

private:
    [[maybe_unused]] MStlBase* m_mesh;
};

// Graph edges live in the graph feature's pool: every pooled element, free or not, holds
// an index.
class MStlGraphEdgeMaskContainer : public MDataMaskContainer<MStlGraphEdge, StdBase::NoLocking> {
public:
    explicit MStlGraphEdgeMaskContainer(MStlBase* mesh) : m_mesh(mesh) {}
    void CompactIndices() override;
    virtual void BuildIndexTable();
    virtual void FreeIndexTable() { FreeTable(); }

private:
    MStlBase* m_mesh;
};

class MStlBaseMasks : public IDataMaskOwner, public StdBase::LocalLocking {
public:
    explicit MStlBaseMasks(MStlBase* mesh);
    ~MStlBaseMasks() override;

    bool RegisterMask(IDataMask* mask) override;
    void UnregisterMask(IDataMask* mask) override;
    void ParkMasks();
    void RestoreMasks();
    bool IsParked() const { return m_parked; }

    MStlTriangleMaskContainer& Triangles() { return m_triangles; }
    MStlPointMaskContainer& Points() { return m_points; }
    MStlSurfaceMaskContainer& Surfaces() { return m_surfaces; }
    MStlGraphEdgeMaskContainer& GraphEdges() { return *m_graphEdges; }
    MStlTriangleMaskContainer& ParkedTriangles() { return m_parkedTriangles; }
    MStlPointMaskContainer& ParkedPoints() { return m_parkedPoints; }
    MStlGraphEdgeMaskContainer& ParkedGraphEdges() { return *m_parkedGraphEdges; }
    const std::vector<IDataMask*>& GetAllMasks() const { return m_all; }

private:
    [[maybe_unused]] MStlBase* m_mesh;
    MStlTriangleMaskContainer m_triangles;
    MStlPointMaskContainer m_points;
    MStlSurfaceMaskContainer m_surfaces;
    std::unique_ptr<MStlGraphEdgeMaskContainer> m_graphEdges;
    std::vector<IDataMask*> m_all;
    MStlTriangleMaskContainer m_parkedTriangles;
    MStlPointMaskContainer m_parkedPoints;
    std::unique_ptr<MStlGraphEdgeMaskContainer> m_parkedGraphEdges;
    // Set while the mesh is not in the standard storage state.
    bool m_parked = false;
};

class MStlBaseMaskContainer : public MDataMaskContainer<MStlBase, StdBase::LocalLocking>, public IDataMaskOwner {
public:
    bool RegisterMask(IDataMask* mask) override;
    void UnregisterMask(IDataMask* mask) override;
    // Entries point at the meshes when the table is kept.
    void BuildIndexTable() { MakeTable(); }
};

// The process-wide container of meshes.
MStlBaseMaskContainer& GetStlBaseMaskContainer();
