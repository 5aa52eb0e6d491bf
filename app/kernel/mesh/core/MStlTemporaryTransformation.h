#pragma once
// A mesh moved into other coordinates for a while: every point (and every point of the
// compact representation) is transformed and remembered, and put back exactly when the
// object dies or the mesh is about to die. Points moved or added meanwhile have no
// remembered position and are mapped back through the inverse instead.
#include <cstdint>
#include <memory>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/geometry/MMPoint.h"

class MMTransform;

class MStlTempTransformation : public MStlCallback {
public:
    using SavedPositions = MDataMask<MStlPoint, MMPoint3d<int32_t>>;

    // `matrix`: 16 doubles, row-major, rows 0 to 2 used, the translation (column 3) in
    // millimetres. Null or the exact identity changes nothing.
    MStlTempTransformation(MStlBase* mesh, const double* matrix);
    // Always applied; the transformation is cloned.
    MStlTempTransformation(MStlBase* mesh, const MMTransform& transformation);
    ~MStlTempTransformation() override;

    void Notify(int event, void* data) override;

    bool IsApplied() const { return m_applied; }
    // The matrix in use, its translation in internal units.
    const double* GetMatrix() const { return m_matrix; }
    // When set, the mesh's OnUpdateData (true) ends the destructor.
    void SetUpdateDataOnRelease(bool on) { m_updateDataOnRelease = on; }
    // The mesh's box before the transformation: min x, y, z, max x, y, z.
    const int32_t* GetBoxBefore() const { return m_boxBefore; }

private:
    void Begin(MStlBase* mesh);
    // Saves, moves and subscribes; on failure puts back what was moved.
    void Apply();
    void SaveOriginalPositions();
    // Every point from its remembered position through the forward mapping.
    void ApplyForward();
    void Undo();
    // The forward mapping before truncation; false when it gives no point.
    bool MapForward(const MMPoint3d<int32_t>& in, double out[3]) const;

    bool m_applied = false;
    bool m_useTransform = false;
    MStlBase* m_mesh = nullptr;
    double m_matrix[16];
    std::unique_ptr<MMTransform> m_transform;
    std::unique_ptr<SavedPositions> m_savedPositions;
    std::unique_ptr<MBlockStorage<MMPoint3d<int32_t>>> m_savedCompactPositions;
    int32_t m_boxBefore[6] = {0, 0, 0, 0, 0, 0};
    MCacheSlot m_cacheSlot;
    bool m_updateDataOnRelease = false;
};
