/*
 * Puts an ownership test ahead of the base class's two keep tests, so those run only for triangles
 * of the trimmed mesh.
 */
#include "kernel/boolean/operator/MrtOperatorBooleanTrim2.h"

#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"
#include "kernel/mesh/core/MStlBase.h"

MrtOperatorBooleanTrim2::MrtOperatorBooleanTrim2(MStlBase* trimmed, int32_t keptClass) : m_trimmed(trimmed)
{
    SetKeepMode(0);
    SetKeepLabel(keptClass);
    if (trimmed)
        AddTarget(trimmed);
}

bool MrtOperatorBooleanTrim2::KeepMeshTriangle(MStlTriangle* t, MStlBase* target)
{
    return t->GetMesh() == m_trimmed && MrtOperatorBoolean::KeepMeshTriangle(t, target);
}

bool MrtOperatorBooleanTrim2::KeepPiece(MrtRationalStlTriangle* piece, MStlBase* target)
{
    // A piece with no source triangle is dropped; the null test must come before GetMesh.
    return piece->source && piece->source->GetMesh() == m_trimmed && MrtOperatorBoolean::KeepPiece(piece, target);
}
