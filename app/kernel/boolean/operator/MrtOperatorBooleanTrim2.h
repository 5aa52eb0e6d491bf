#pragma once
// Cuts one mesh (the trimmed mesh) by the other operands and keeps only its part in one
// region (the winding label given: 1 inside the cutting meshes, 0 outside); the cutting
// meshes give nothing to the result. The trimmed mesh is the only target. All state is the
// operator's own (its pool is current on the running thread only), so trims on different
// threads do not meet.
//
// Trimmed triangles whose segments from one cutting triangle cross in its plane need no
// resolution step of their own: they cross each other at that point, their graphs changed,
// so the same-group pass intersects them with each other, and each one's triangulation
// meets the three planes at the same exact point.
#include <cstdint>

#include "kernel/boolean/operator/MrtOperatorBoolean.h"

class MrtOperatorBooleanTrim2 : public MrtOperatorBoolean {
public:
    // The trimmed mesh must be one of the operands of the set given later.
    MrtOperatorBooleanTrim2(MStlBase* trimmed, int32_t keptClass);

    MStlBase* GetTrimmedMesh() const { return m_trimmed; }

protected:
    bool KeepMeshTriangle(MStlTriangle* t, MStlBase* target) override;
    bool KeepPiece(MrtRationalStlTriangle* piece, MStlBase* target) override;

private:
    MStlBase* m_trimmed;
};
