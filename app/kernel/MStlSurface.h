/*
 * Surfaces are owned by their list through raw pointers and reach the mesh through a back pointer.
 * The mesh's masks must outlive each surface, because its destructor hands the mask index back to
 * them.
 */
#pragma once
// The part of the feature tree the mesh core needs: feature items with their change
// tracker, surfaces holding a live triangle list, and the list of surfaces.
#include <cstdint>
#include <vector>
#include "kernel/MChangeTracker.h"
#include "kernel/MDataMask.h"
#include "kernel/MStlTriangleList.h"

class MStlBase;

class MStlFeatureItem {
public:
    explicit MStlFeatureItem(MStlBase* mesh) : m_mesh(mesh) {}
    MStlFeatureItem(const MStlFeatureItem&) = delete;
    MStlFeatureItem& operator=(const MStlFeatureItem&) = delete;
    virtual ~MStlFeatureItem() = default;
    MStlBase* GetMesh() const { return m_mesh; }
    MChangeTracker& GetTracker() { return m_tracker; }

protected:
    MStlBase* m_mesh;
    MChangeTracker m_tracker;
};

class MStlSurface : public MStlFeatureItem, public MDataMaskIndex {
public:
    explicit MStlSurface(MStlBase* mesh);
    ~MStlSurface() override;
    MStlTriangleList& GetTriangles() { return m_triangles; }

private:
    MStlTriangleList m_triangles;
};

class MStlSurfaceList {
public:
    explicit MStlSurfaceList(MStlBase* mesh) : m_mesh(mesh) {}
    // Copying is barred because two lists holding the same pointers would delete each surface
    // twice.
    MStlSurfaceList(const MStlSurfaceList&) = delete;
    MStlSurfaceList& operator=(const MStlSurfaceList&) = delete;
    ~MStlSurfaceList() { ClearSurfaces(); }

    MStlSurface* AddSurface();
    void ClearSurfaces();
    size_t GetCount() const { return m_surfaces.size(); }
    // No bounds check: i must be below GetCount(). The pointer stays owned by the list and dies in
    // ClearSurfaces.
    MStlSurface* GetSurface(size_t i) const { return m_surfaces[i]; }
    uint32_t CountTriangles() const;

private:
    MStlBase* m_mesh;
    std::vector<MStlSurface*> m_surfaces;
};
