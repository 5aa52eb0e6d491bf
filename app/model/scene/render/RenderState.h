#pragma once
// Renderer state handling the scene's renderers and the view share: an item's model
// matrix for the length of a scope, a view point's camera, the user clip planes saved and
// put back around a drawing, the per-triangle work bytes a container build overwrites, and
// markers at a mesh's loose points.
#include <cstdint>
#include <memory>
#include <vector>

class IVRender;
class MMTransformMatrix;
class MStlBase;

namespace CorvanCore {

class IRenderingContext;
class ViewPoint;

// The item's transformation is the renderer's model matrix from the push to the pop; the
// pop leaves the identity, whatever was set before the push.
struct ModelMatrixScope {
    IRenderingContext* context = nullptr;
    float matrix[16]{};
};
void PushModelMatrix(ModelMatrixScope& scope, IRenderingContext* context, const MMTransformMatrix& transformation);
void PopModelMatrix(ModelMatrixScope& scope);
// For code inside the scope that changed the model matrix.
void ReapplyModelMatrix(const ModelMatrixScope& scope);

class ScopedModelMatrix {
public:
    ScopedModelMatrix(IRenderingContext* context, const MMTransformMatrix& transformation)
    {
        PushModelMatrix(m_scope, context, transformation);
    }
    ~ScopedModelMatrix() { PopModelMatrix(m_scope); }
    ScopedModelMatrix(const ScopedModelMatrix&) = delete;
    ScopedModelMatrix& operator=(const ScopedModelMatrix&) = delete;
    void Reapply() const { ReapplyModelMatrix(m_scope); }

private:
    ModelMatrixScope m_scope;
};

void LoadViewPointMatrices(IVRender* renderer, const ViewPoint& viewPoint, const MMTransformMatrix& model);

// One bit per user clip plane of the renderer: set when this state gave the plane its
// coefficients. Planes enabled by others have no bit and are left alone by EnableAll.
class ClipPlaneState {
public:
    IVRender* GetRenderer() const { return m_renderer; }
    int GetCount() const { return int(m_bits.size()); }
    bool IsSet(int plane) const { return plane >= 0 && plane < GetCount() && m_bits[size_t(plane)]; }
    void SetPlane(int plane, float a, float b, float c, float d);
    void Enable(int plane, bool on);
    void Remove(int plane);
    void EnableAll(bool on);
    void Reset();

private:
    friend void InitClipPlaneState(ClipPlaneState&, IVRender*);
    friend void FreeClipPlaneState(ClipPlaneState&);
    friend void RestoreClipPlaneState(struct ClipPlaneSnapshot&);
    bool Valid(int plane) const { return m_renderer && plane >= 0 && plane < GetCount(); }

    IVRender* m_renderer = nullptr;
    std::vector<bool> m_bits;
};

void InitClipPlaneState(ClipPlaneState& state, IVRender* renderer);
void FreeClipPlaneState(ClipPlaneState& state);

struct ClipPlaneSnapshot {
    struct Plane {
        int index = 0;
        float coefficients[4]{};
        bool enabled = false;
    };
    ClipPlaneState* state = nullptr;
    std::vector<bool> bits;
    std::vector<Plane> planes; // the set planes only
};
// Takes the snapshot, then switches every set plane on or off for the scope.
void SaveClipPlaneState(ClipPlaneSnapshot& snapshot, ClipPlaneState* state, bool on);
// Puts the state back exactly as it was at the save and empties the snapshot.
void RestoreClipPlaneState(ClipPlaneSnapshot& snapshot);

class ScopedClipPlanes {
public:
    ScopedClipPlanes(ClipPlaneState* state, bool on) { SaveClipPlaneState(m_snapshot, state, on); }
    ~ScopedClipPlanes() { Restore(); }
    ScopedClipPlanes(const ScopedClipPlanes&) = delete;
    ScopedClipPlanes& operator=(const ScopedClipPlanes&) = delete;
    // Ends the scope early; the destructor then does nothing.
    void Restore() { RestoreClipPlaneState(m_snapshot); }

private:
    ClipPlaneSnapshot m_snapshot;
};

// Attribute bytes 2 and 3 of every triangle, written back in the same order when the
// snapshot goes.
class TriangleFlagSnapshot {
public:
    explicit TriangleFlagSnapshot(MStlBase* mesh);
    ~TriangleFlagSnapshot();
    TriangleFlagSnapshot(const TriangleFlagSnapshot&) = delete;
    TriangleFlagSnapshot& operator=(const TriangleFlagSnapshot&) = delete;

private:
    MStlBase* m_mesh;
    std::vector<uint8_t> m_bytes;
};
using TriangleFlagSnapshotHolder = std::unique_ptr<TriangleFlagSnapshot>;

// Axes of ±25000 units at kept points, double pyramids elsewhere; points used by a
// triangle get none. The whole set is one line list.
void DrawMeshPointMarkers(IRenderingContext* context, MStlBase* mesh, const float colour[4]);

} // namespace CorvanCore
