#pragma once
// The alignment solver: turns an instruction (two entities and an operation) into a
// constraint, finds the rigid motion that meets it without breaking the constraints of
// earlier instructions, and keeps count of the translational and rotational freedom left.
// Motions are single-precision rotations followed by translations; geometry inside the
// solver is double precision.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/alignment/MAlignEntity.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"

#include <cstdint>
#include <memory>
#include <vector>

// Position classes (the translational freedom each takes away).
enum MAlignPositionClass : uint16_t {
    kAlignPositionNone = 0,
    kAlignOnPlane = 1,
    kAlignOnLine = 2,
    kAlignOnPoint = 3,
    kAlignPositionEmpty = 4,
};
// Orientation classes (the rotational freedom each takes away).
enum MAlignOrientationClass : uint16_t {
    kAlignOrientationNone = 0,
    kAlignPerpendicular = 1,
    kAlignParallel = 2,
    kAlignOrientationEmpty = 4,
};

// Result codes of the solver and its steps.
enum MAlignResult : int32_t {
    kAlignFailed = 0,
    kAlignPartial = 1,
    kAlignMet = 2,
    kAlignAbsent = 3, // inside ApplyConstraint only: this half of the constraint is absent
};

// The tolerances of the solver: single-precision constants compared in double precision.
namespace align {
// A direction is present when longer than this; a point is reached when closer.
inline constexpr double kLength = 0.001035800902172923;
// Parallel unit directions (1 - |a.b|), a line parallel to a plane (|n.d|), equal angles.
inline constexpr double kParallel = 0.0034526698291301727;
// Coincidence of parallel planes and of a line with a plane.
inline constexpr double kDistance = 0.003452669770922512;
// A direction lies along the rotation axis when |A x d| is below this.
inline constexpr double kAxis = 0.0013810679083690047;
} // namespace align

struct MAlignConstraint {
    uint16_t position = kAlignPositionEmpty;
    uint16_t orientation = kAlignOrientationEmpty;
    MMPoint3d<double> fixedDirection;
    MMPoint3d<double> movingDirection;
    MMPoint3d<double> fixedPoint;
    MMPoint3d<double> movingPoint;

    // A record with both directions normalised (one shorter than 2^-26 stays as it is,
    // so a missing direction stays zero).
    static MAlignConstraint Make(uint16_t positionClass, uint16_t orientationClass,
                                 const MMPoint3d<double>& fixedDirection, const MMPoint3d<double>& movingDirection,
                                 const MMPoint3d<double>& fixedPoint, const MMPoint3d<double>& movingPoint);
};

struct MAlignState {
    MMFloatTransform motion; // everything committed so far
    uint16_t translationFreedom = 3;
    uint16_t rotationFreedom = 3;
    // Slots 0-2 positional, 3-5 rotational.
    MAlignConstraint slots[6];
    uint16_t positionCount = 0;
    uint16_t rotationCount = 0;

    MAlignState() { motion.SetIdentity(); }
};

// (position class, orientation class) of a table entry.
struct MAlignClasses {
    uint16_t position = kAlignPositionEmpty;
    uint16_t orientation = kAlignOrientationEmpty;
};

// The table's pair for the moving kind, the fixed kind (0 for a first entity on its own)
// and the operation kind; (4, 4), which never fits, for kinds above 7 or operations above 5.
MAlignClasses ConstraintClasses(uint32_t movingKind, uint32_t fixedKind, uint32_t operationKind);

// Whether a pair can still be used in the state: 2 it fits the remaining freedom, 1 it
// fits in part, 0 not at all (or a class above 3).
int CheckConstraintFit(const MAlignClasses& classes, const MAlignState& state);

// A constraint record as the step solvers read it: the fixed point o, the moving point x,
// the line direction or plane normal (unit; zero for on point) and the class.
struct MAlignDecoded {
    MMPoint3d<double> fixedPoint;
    MMPoint3d<double> movingPoint;
    MMPoint3d<double> direction;
    uint16_t position = kAlignPositionNone;
};
// False for on plane or on line without a direction, and for any other class than those
// and on point.
bool DecodeConstraint(const MAlignConstraint& c, MAlignDecoded& out);

// The moving point and direction under t (double arithmetic on t's single-precision entries).
void TransformConstraint(MAlignConstraint& c, const MMFloatTransform& t);
// The same with the rotation only, in single precision.
void RotateConstraint(MAlignConstraint& c, const MMFloatTransform& t);

// Meets one constraint in the state: motion becomes the motion it takes (identity when
// nothing moves); the state's motion takes it on when the result is 2, or 1 with
// allowPartial. The step solvers use up freedom as they succeed, committed or not.
int ApplyConstraint(MAlignState& state, const MAlignConstraint& c, MMFloatTransform& motion, bool allowPartial);

class MAlignSolver {
public:
    MAlignSolver() = default;
    MAlignSolver(const MAlignSolver&) = delete;
    MAlignSolver& operator=(const MAlignSolver&) = delete;

    // Keeps a copy of the instruction, solves it into the instruction's motion and result,
    // and returns the result. The freedom left is read from State().
    int AddInstruction(MAlignInstruction& instruction, bool allowPartial);
    int SolveInstruction(const MAlignInstruction& instruction, MMFloatTransform& motion, bool allowPartial);

    const std::vector<std::unique_ptr<MAlignInstruction>>& Instructions() const { return m_instructions; }
    size_t InstructionCount() const { return m_instructions.size(); }
    const MAlignState& State() const { return m_state; }
    MAlignState& State() { return m_state; }

    // When a coordinate system rather than a part is aligned, the fixed entities are taken
    // through this motion first.
    void SetCoordinateSystemMotion(const MMFloatTransform& motion) { m_coordinateSystem.motion = motion; }
    const MMFloatTransform& CoordinateSystemMotion() const { return m_coordinateSystem.motion; }
    void SetCoordinateSystemFlag(bool on) { m_coordinateSystemFlag = on; }
    bool CoordinateSystemFlag() const { return m_coordinateSystemFlag; }

private:
    std::vector<std::unique_ptr<MAlignInstruction>> m_instructions;
    MAlignState m_state;
    MAlignState m_coordinateSystem; // only its motion is used
    bool m_coordinateSystemFlag = false;
};
