#pragma once
// Surfaces: feature items that own a live triangle list, and the mesh's surface list,
// the root feature that holds them.
#include <cstdint>
#include <vector>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/elements/MStlTriangleList.h"

class MStlBase;

// Optional data a user hangs on a surface; the surface owns it.
class IStlSurfaceUserData {
public:
    virtual ~IStlSurfaceUserData() = default;
    virtual IStlSurfaceUserData* Clone(int flags) const = 0;
};

class MStlSurface : public MStlFeatureItem,
                    public MRegisteredObject<MRegisteredID<MStlSurface>, MStlSurface>,
                    public MDataMaskIndex {
public:
    explicit MStlSurface(MStlBase* mesh);
    ~MStlSurface() override;

    const wchar_t* GetName() const override { return HasOwnName() ? MStlFeatureItem::GetName() : L"Surface"; }
    virtual void SetUserData(IStlSurfaceUserData* data, bool take);
    IStlSurfaceUserData* GetUserData() const { return m_userData; }

    MStlTriangleList& GetTriangles() { return m_triangles; }
    MStlSurfaceBorder& GetBorder() { return m_border; }
    // Deletes the triangles (removal mode 0) or parks them (mode 1).
    void ClearTriangles();
    // Every triangle of the surface, through the mesh's marking.
    void MarkTriangles();

    int32_t GetAttribute() const { return m_attribute; }
    void SetAttribute(int32_t a) { m_attribute = a; }
    int32_t m_reserved[4] = {0, 0, 0, 0};

private:
    MStlTriangleList m_triangles;
    MStlSurfaceBorder m_border;
    int32_t m_attribute = 0;
    IStlSurfaceUserData* m_userData = nullptr;
};

class MStlSurfaceList : public MStlFeature {
public:
    explicit MStlSurfaceList(MStlBase* mesh);
    ~MStlSurfaceList() override;
    MStlSurfaceBorderBadEdges& GetBadEdges() { return *m_badEdges; }
    // Contour upkeep when the mesh merges `from` into `to` or puts `point` on edge a-b.
    virtual void PointMerged(MStlPoint* from, MStlPoint* to, bool dropDegenerate);
    virtual void PointInsertedOnEdge(MStlPoint* point, MStlPoint* a, MStlPoint* b);

    MStlSurface* AddSurface() { return NewSurface(nullptr); }
    // Own surfaces (not those of sub-features).
    size_t GetCount() { return Surfaces().Count(); }
    MStlSurface* GetSurface(size_t i) { return Surfaces().Get(i); }

private:
    std::unique_ptr<MStlSurfaceBorderBadEdges> m_badEdges;
};

// Splits every surface of the mesh into pieces whose neighbouring normals differ by less
// than the angle.
void SplitSurfacesByAngle(MStlBase* mesh, double degrees);
// Recalculates the border of every surface of the feature and its sub-features.
void UpdateSurfaceBorders(MStlFeature* feature);
// Moves the region of `source` grown from its first triangle into `target`.
void GrowSurfaceByAngle(MStlSurface* target, MStlSurface* source, double degrees);
