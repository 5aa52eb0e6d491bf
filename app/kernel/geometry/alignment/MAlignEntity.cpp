/*
 * Builds, copies and clones the entities and instruction records that the alignment solver reads.
 * An instruction owns its two entities, so copying one deep-copies both through the virtual Clone,
 * while moving one hands the pointers over.
 */
#include "kernel/geometry/alignment/MAlignEntity.h"

#include "common/strings/LoadResourceText.h"
#include "kernel/geometry/VectorMath.h"

MAlignEntityBase::MAlignEntityBase(MAlignKind k, const MMPoint3d<double>& p, const MMPoint3d<double>& q)
    : kind(static_cast<uint32_t>(k)), point(p), direction(q)
{
}

void MAlignEntityBase::CopyGeometry(const MAlignEntityBase& other)
{
    // HasDirection is answered by the class and not by kind, so a MAlignPoint that takes a plane's
    // geometry stores the normal but SolverDirection still gives zero.
    kind = other.kind;
    point = other.point;
    direction = other.direction;
}

std::unique_ptr<MAlignEntityBase> MAlignEntityBase::Clone() const
{
    return std::make_unique<MAlignEntityBase>(*this);
}

MAlignLine::MAlignLine(const MMPoint3d<double>& p, const MMPoint3d<double>& d)
    : MAlignEntityBase(MAlignKind::Line, p, d)
{
    NormalizeVector(direction);
}

MAlignLine MAlignLine::Through(const MMPoint3d<double>& from, const MMPoint3d<double>& to)
{
    // Two coincident points give a zero direction, which the constructor's NormalizeVector leaves
    // as it is.
    return MAlignLine(from, to - from);
}

MAlignOperation::MAlignOperation(uint32_t k) : kind(k)
{
    if (k < 6)
        name = LoadResourceText(kAlignOperationNameIds[k]);
}

MAlignInstruction::MAlignInstruction()
{
    motion.SetIdentity();
}

MAlignInstruction::MAlignInstruction(std::unique_ptr<MAlignEntityBase> movingEntity,
                                     std::unique_ptr<MAlignEntityBase> fixedEntity, uint32_t operationKind)
    : moving(std::move(movingEntity)), fixed(std::move(fixedEntity)), operation(operationKind)
{
    motion.SetIdentity();
}

MAlignInstruction::MAlignInstruction(const MAlignInstruction& other)
    : moving(other.moving ? other.moving->Clone() : nullptr),
      fixed(other.fixed ? other.fixed->Clone() : nullptr),
      operation(other.operation),
      result(other.result),
      motion(other.motion)
{
}

MAlignInstruction& MAlignInstruction::operator=(const MAlignInstruction& other)
{
    if (this != &other) {
        // The clones are made before anything is overwritten, so an exception while copying leaves
        // this instruction as it was.
        MAlignInstruction copy(other);
        *this = std::move(copy);
    }
    return *this;
}
