#pragma once
// Two curve sets traced over the triangle fans by one walk: the wireframe along the sharp
// and open edges of a mesh (followed through triangle insertions and removals), and the
// border around the regions of marked triangles (traced on request).
#include <cstdint>
#include <memory>
#include <boost/shared_ptr.hpp>
#include "stdbase/MBlockArray.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

class IProgressDelegate;
class IStlMarkTriangles;
class MStlBase;
class MStlMarkedTrianglesInfo;

class MStlDataWireFrame : public MStlSurfaceBorder {
public:
    static constexpr float DEFAULT_ANGLE = 30.0f;

    explicit MStlDataWireFrame(MStlBase* mesh);
    ~MStlDataWireFrame() override;

    void Calculate() override;
    void Notify(int event, void* data) override;
    void OnTriangleAdded(MStlTriangle* t);
    void OnTriangleRemoving(MStlTriangle* t);

    // Sharp or open: no neighbour across the edge, or the normals' dot product at most the
    // cosine stored in the neighbour cache. Otherwise `continuation` is the neighbour.
    bool IsContourEdge(MStlTriangle* t, int e, MStlTriangle*& continuation);
    // Calculates when the cache slot is not valid.
    void Refresh();
    // Empties the contours; incremental updates stop until the next Calculate.
    void Reset();

    float GetAngle() const { return m_angle; }
    // Takes effect at the next Calculate.
    void SetAngle(float degrees) { m_angle = degrees; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetProgressDelegate(boost::shared_ptr<IProgressDelegate> delegate) { m_progress = std::move(delegate); }
    // The contours describe the mesh as it is, so edits can be followed one by one.
    bool IsFollowingEdits() const { return m_inStep; }

private:
    void Update(MStlTriangle* t, bool added);

    boost::shared_ptr<IProgressDelegate> m_progress;
    bool m_enabled = true;
    // Set by Calculate; cleared by any change the incremental update cannot follow.
    bool m_inStep = false;
    MStlBase* m_wireMesh;
    float m_angle;
};

// The angle (degrees) every wireframe made from now on starts with, process-wide: the frame
// sets it from the preferences when it starts and when they change.
float MeshWireframeAngle();
void SetMeshWireframeAngle(float degrees);

// The marked triangles of a mesh (as one marking sees them) and the border around them.
class MStlMarkedTrianglesInfo {
public:
    // Without a marking, the mesh's own.
    MStlMarkedTrianglesInfo(MStlBase* mesh, IStlMarkTriangles* marking);
    ~MStlMarkedTrianglesInfo();
    MStlMarkedTrianglesInfo(const MStlMarkedTrianglesInfo&) = delete;
    MStlMarkedTrianglesInfo& operator=(const MStlMarkedTrianglesInfo&) = delete;

    void CollectMarkedTriangles();
    void CalculateBorder();
    // Collects (or traces) again when a slot says so.
    void RefreshMarkedTriangles();
    void RefreshBorder();

    IStlMarkTriangles* GetMarking() const { return m_marking; }
    MStlBase* GetMesh() const { return m_mesh; }
    MStlSurfaceBorder* GetBorder() const { return m_border.get(); }
    uint32_t GetMarkedCount() const { return m_markedCount; }
    MStlTriangle* GetMarkedTriangle(uint32_t i) const { return m_marked[i]; }
    MCacheSlotSet& GetInfoSlots() { return m_infoSlots; }
    MCacheSlotSet& GetBorderSlots() { return m_borderSlots; }
    // The border's contours go (their records reference mesh points); the list is dropped.
    void ReleaseContours();

private:
    IStlMarkTriangles* m_marking;
    MCacheSlotSet m_infoSlots;
    MCacheSlotSet m_borderSlots;
    MStlBase* m_mesh;
    std::unique_ptr<MStlSurfaceBorder> m_border;
    uint32_t m_markedCount = 0;
    MBlockArray<MStlTriangle*, 1024> m_marked;
};

// The marked-border predicate: a border edge leaves a marked triangle towards one with other
// marks, another visibility or none; otherwise `continuation` is the triangle to walk on.
bool IsMarkedBorderEdge(MStlMarkedTrianglesInfo& info, MStlTriangle* t, int e, MStlTriangle*& continuation);
