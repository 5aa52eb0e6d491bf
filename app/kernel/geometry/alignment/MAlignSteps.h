#pragma once
// The step solvers of the alignment solver: one rotation step and one translation step per
// constraint, picked by the constraint's classes and the freedom earlier instructions left,
// and the re-solving of the stored positional constraints. Each works on the solver's
// state and the output motion of the current instruction, and answers 0 (cannot), 1 (met
// in part) or 2 (met). A zero-length direction where a line, plane or turn needs one
// gives 0, never a NaN motion.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/alignment/MAlignSolver.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"

namespace align {

// Rotation steps; they write the rotation into `motion` (about the origin).
int RotatePerpendicularFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int RotateParallelFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int RotatePerpendicularKeep(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int RotateParallelKeep(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int RotatePerpendicularAxis(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int RotateParallelAxis(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);

// Translation steps; `motion` holds the rotation and the pivot translation on entry.
int MoveOnPlaneFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int MoveOnLineFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int MoveOnPointFree(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int MoveOnPlaneInPlane(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int MoveOnLineInPlane(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int MoveOnPointInPlane(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int MoveOnPlaneAlongLine(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int MoveOnLineAlongLine(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
int MoveOnPointAlongLine(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);
// With one line of freedom and two stored constraints: all three solved together.
int MoveGeneral(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion);

// Moves the records' moving parts by the motion and finds the one correction that puts
// every moving point back on its target within the freedom the earlier records leave.
// 3 for no records, 2 all met, 1 one met only approximately, 0 one cannot be met. The
// records are changed; `correction` is written in every case.
int ResolvePositions(MAlignConstraint* records, int count, const MMFloatTransform& motion,
                     MMPoint3d<double>& correction);
// TransformConstraint on the stored positional records.
void MoveStoredConstraints(MAlignState& state, const MMFloatTransform& motion);

// A unit x with x.a = c1 and x.b = c2 (a, b unit and not parallel), or false.
bool DirectionFromAngles(const MMPoint3d<double>& a, double c1, const MMPoint3d<double>& b, double c2,
                         MMPoint3d<double>& x);
// The foot of x on the line through q along d (d need not be unit; a zero d gives q).
MMPoint3d<double> ProjectOnLine(const MMPoint3d<double>& q, const MMPoint3d<double>& d, const MMPoint3d<double>& x);

// Helpers on the single-precision motion, in double arithmetic.
MMPoint3d<double> ApplyToPoint(const MMFloatTransform& t, const MMPoint3d<double>& p);
MMPoint3d<double> ApplyToDirection(const MMFloatTransform& t, const MMPoint3d<double>& d);
// translation += v, rounded to single precision.
void AddToTranslation(MMFloatTransform& t, const MMPoint3d<double>& v);
void SetTranslation(MMFloatTransform& t, const MMPoint3d<double>& v);

} // namespace align
