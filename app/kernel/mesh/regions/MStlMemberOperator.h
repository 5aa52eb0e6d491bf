#pragma once
// State that interactive repair tools keep for one mesh between user actions: a copy of
// the mesh's open contours to offer as targets and triangles shown as a preview only.
#include <cstdint>
#include "kernel/mesh/containers/DList.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;

// The least a tool object knows: its mesh.
class MStlMemberOperator {
public:
    explicit MStlMemberOperator(MStlBase* mesh = nullptr) : mesh(mesh) {}
    MStlMemberOperator(const MStlMemberOperator&) = delete;
    MStlMemberOperator& operator=(const MStlMemberOperator&) = delete;
    virtual ~MStlMemberOperator() = default;

    virtual void Reset() {}
    // A plain operator without a mesh.
    virtual MStlMemberOperator* CreateNew() const { return new MStlMemberOperator(); }
    // A plain operator on the same mesh.
    virtual MStlMemberOperator* Clone() const { return new MStlMemberOperator(mesh); }
    // Room for tools that take part in a three-, four- or two-step exchange; nothing here.
    virtual void Operation3(void*, void*, void*) {}
    virtual void Operation4(void*, void*, void*, void*) {}
    virtual void Operation2(void*, void*) {}

    MStlBase* GetMesh() const { return mesh; }

protected:
    MStlBase* mesh;
};

// Preview triangles: each node owns the three point records it stands on.
class MStlPreviewTriangleList : public D_LIST<MStlTriangle> {
public:
    ~MStlPreviewTriangleList() override { Clear(); }
    void DeleteNode(Node* node) override;
};

// The fixer of a mesh, one per mesh through its dependency entry; dies with the mesh.
class MRuzIvoerOperator : public MStlMemberOperator, public IStlDependency {
public:
    explicit MRuzIvoerOperator(MStlBase* mesh);
    ~MRuzIvoerOperator() override;

    // Empties the contour copy and frees the preview triangles.
    void Reset() override;

    // The copy of the mesh's open contours, rebuilt first when asked to refresh and stale.
    MStlBorder* GetBorder(bool refresh);
    void RebuildBorder();
    bool IsBorderValid() { return m_borderSlot.IsValid(); }

    // A display-only copy of the triangle on points of its own; the source is not changed.
    MStlTriangle* AddPreviewTriangle(const MStlTriangle* source);
    void FreePreviewTriangles();
    const MStlPreviewTriangleList& GetPreviewTriangles() const { return m_previewTriangles; }
    // Marked whenever a preview triangle comes or goes, for those who keep a drawing of them.
    MChangeTracker& GetPreviewTracker() { return m_previewTracker; }

    // The mesh's fixer, created on first use.
    static MRuzIvoerOperator* Get(MStlBase* mesh);

private:
    MCacheSlot m_borderSlot;
    [[maybe_unused]] bool m_flag0 = false;
    [[maybe_unused]] bool m_flag1 = true;
    MStlBorder m_border;
    MStlPreviewTriangleList m_previewTriangles;
    MChangeTracker m_previewTracker;
};

// Adds triangle (a, b, c) to the fixer's mesh, first two corners exchanged when most of its
// edges that have a single neighbour run the same way as that neighbour.
MStlTriangle* AddTriangleOrientedByNeighbours(MStlPoint* a, MStlPoint* b, MStlPoint* c, MRuzIvoerOperator* fixer);

// Adds 1 to the state byte of the mesh point under every contour record of the border.
void CountBorderPointUses(const MStlBorder& border);
