/*
 * Builds a hollow box mesh round a set of parts and cuts square openings through its walls.
 * ContentsBox measures the parts in the box's own unturned frame, BuildBoxMesh subtracts a cavity
 * block from an outer block there, and the turn from BoxRotation is left for the caller to put on
 * the part. PerforateBoxMesh derives the cavity again from the mesh's extents and the BoxValues,
 * so it needs the same values the box was built with. FindLattrixPart and GetBoxValues recover the
 * box and its values between those steps.
 */
#include "tools/advanced/wizards/LattrixBox.h"

#include <algorithm>
#include <climits>

#include "common/MInternalUnits.h"
#include "document/parts/PartHelpers.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"

namespace Lattrix {

namespace {

// Cutters reach this far past both faces of a wall, so that no face of a cutter lies in a
// face of the box.
constexpr int32_t kCutOverlap = 500;

// A block from its box (internal units) appended as its own closed shell.
bool AddBlock(std::vector<std::unique_ptr<MStlBase>>& blocks, const double lo[3], const double hi[3])
{
    const double perMm = StdBase::MInternalUnits::Get();
    double centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = (lo[i] + hi[i]) / 2.0 / perMm;
    auto mesh = std::make_unique<MStlBase>();
    const MStlPrimitiveBoxOptions options;
    if (!CreateBoxPrimitive(mesh.get(), centre, options, (hi[0] - lo[0]) / perMm, (hi[1] - lo[1]) / perMm,
                            (hi[2] - lo[2]) / perMm))
        return false;
    blocks.push_back(std::move(mesh));
    return true;
}

} // namespace

MMTransformMatrix BoxRotation(const BoxValues& values)
{
    MMTransformMatrix rotation;
    if (values.rotationEnabled)
        rotation.RotateXYZ(values.rotationX, values.rotationY, values.rotationZ);
    return rotation;
}

CorvanCore::IntegerBox ContentsBox(const std::vector<CorvanCore::Part*>& parts, const MMTransformMatrix& rotation)
{
    CorvanCore::IntegerBox box;
    // Null parts and parts without a mesh add nothing; if no part adds anything the box stays
    // empty and BuildBoxMesh rejects it with -1.
    for (CorvanCore::Part* part : parts)
        if (MStlBase* mesh = part ? part->GetStl() : nullptr)
            box.Unite(CorvanCore::GetTransformedMeshBoundingBox(true, *mesh, part->GetTransformation(), rotation, false));
    return box;
}

int BuildBoxMesh(const CorvanCore::IntegerBox& contents, const BoxValues& values, MStlBase& out,
                 const boost::shared_ptr<IProgressDelegate>& progress)
{
    out.Clear(true);
    if (!contents.IsNonEmpty() || values.wallThickness <= 0 || values.coverThickness <= 0 || values.margin < 0)
        return -1;
    double innerLo[3], innerHi[3], outerLo[3], outerHi[3];
    for (int axis = 0; axis < 3; ++axis) {
        // With contents from 0 to 100000, margin 60000 and wall 10000, the cavity runs from -60000
        // to 160000 and the outer block from -70000 to 170000. Only the top of Z takes the cover
        // thickness; the floor is a wall.
        innerLo[axis] = double(contents.v[2 * axis]) - values.margin;
        innerHi[axis] = double(contents.v[2 * axis + 1]) + values.margin;
        outerLo[axis] = innerLo[axis] - values.wallThickness;
        outerHi[axis] = innerHi[axis] + (axis == 2 ? values.coverThickness : values.wallThickness);
    }
    std::vector<std::unique_ptr<MStlBase>> blocks;
    if (!AddBlock(blocks, outerLo, outerHi) || !AddBlock(blocks, innerLo, innerHi))
        return -1;
    int code = 0;
    // The mesh to take away comes first: blocks[1] is the cavity, blocks[0] the outer block.
    AddAndSubtractMesh(blocks[1].get(), blocks[0].get(), &code, &out, progress);
    return code;
}

int32_t CellsAlong(int32_t length, int32_t cell, int32_t interval)
{
    if (cell <= 0 || interval < 0)
        return 0;
    // Each cell but the first brings one more interval, hence the interval added back before
    // dividing. Length 200000, cell 50000, interval 20000: usable is 160000, then 180000 / 70000
    // gives 2 cells. The 64-bit sums cannot overflow for 32-bit arguments.
    const int64_t usable = int64_t(length) - 2 * int64_t(interval);
    if (usable < cell)
        return 0;
    return int32_t((usable + interval) / (int64_t(cell) + interval));
}

int PerforateBoxMesh(MStlBase& box, const BoxValues& values, int32_t cell, int32_t interval,
                     const boost::shared_ptr<IProgressDelegate>& progress)
{
    const double outerLo[3] = {box.GetBoundingBoxMinX(), box.GetBoundingBoxMinY(), box.GetBoundingBoxMinZ()};
    const double outerHi[3] = {box.GetBoundingBoxMaxX(), box.GetBoundingBoxMaxY(), box.GetBoundingBoxMaxZ()};
    double innerLo[3], innerHi[3];
    for (int axis = 0; axis < 3; ++axis) {
        innerLo[axis] = outerLo[axis] + values.wallThickness;
        innerHi[axis] = outerHi[axis] - (axis == 2 ? values.coverThickness : values.wallThickness);
        if (innerHi[axis] <= innerLo[axis])
            return -1;
    }
    // One cutter per cell of each wall: through the wall (normal axis n), a grid over the
    // cavity's extent along the two other axes, an interval kept from the cavity's edges so
    // that cutters of neighbouring walls never meet.
    std::vector<std::unique_ptr<MStlBase>> cutters;
    // A cutter reaches kCutOverlap into the cavity, so the interval has to be larger than that for
    // cutters of adjoining walls to stay apart.
    for (int n = 0; n < 3; ++n) {
        const int a = (n + 1) % 3, b = (n + 2) % 3;
        const int32_t lengthA = int32_t(innerHi[a] - innerLo[a]), lengthB = int32_t(innerHi[b] - innerLo[b]);
        const int32_t countA = CellsAlong(lengthA, cell, interval), countB = CellsAlong(lengthB, cell, interval);
        if (countA == 0 || countB == 0)
            continue;
        const double spanA = double(countA) * cell + double(countA - 1) * interval;
        const double spanB = double(countB) * cell + double(countB - 1) * interval;
        // The row is centred: with length 200000 and two cells of 50000 at interval 20000 the span
        // is 120000, so the openings lie at 40000 to 90000 and 110000 to 160000 from the cavity's
        // edge.
        const double startA = innerLo[a] + (lengthA - spanA) / 2.0, startB = innerLo[b] + (lengthB - spanB) / 2.0;
        const double walls[2][2] = {{outerLo[n] - kCutOverlap, innerLo[n] + kCutOverlap},
                                    {innerHi[n] - kCutOverlap, outerHi[n] + kCutOverlap}};
        for (const auto& wall : walls)
            for (int32_t i = 0; i < countA; ++i)
                for (int32_t j = 0; j < countB; ++j) {
                    double lo[3], hi[3];
                    lo[n] = wall[0];
                    hi[n] = wall[1];
                    lo[a] = startA + double(i) * (cell + interval);
                    hi[a] = lo[a] + cell;
                    lo[b] = startB + double(j) * (cell + interval);
                    hi[b] = lo[b] + cell;
                    if (!AddBlock(cutters, lo, hi))
                        return -1;
                }
    }
    if (cutters.empty())
        return 0;
    std::vector<MStlBase*> remove;
    remove.reserve(cutters.size());
    for (auto& cutter : cutters)
        remove.push_back(cutter.get());
    MStlBase result;
    int code = 0;
    // The box is itself an operand, so the boolean writes to a separate mesh and the box is
    // replaced only on code 0. The raw pointers in remove stay valid because cutters still owns
    // the blocks.
    MergeAndSubtract({&box}, &code, remove, &result, progress);
    if (code == 0)
        box.CopyFrom(result);
    return code;
}

// Only selected parts are searched, so the box has to stay selected for the wizard's later steps
// to find it.
CorvanCore::Part* FindLattrixPart()
{
    for (CorvanCore::Part* part : GetSelectedPartsOfActiveDataSet())
        if (part && part->GetProperty(kProperty))
            return part;
    return nullptr;
}

const BoxValues* GetBoxValues(const CorvanCore::Part* part)
{
    // The result points into the property's own value; do not keep it past a change or removal of
    // the property.
    auto* property = part ? dynamic_cast<BoxProperty*>(part->GetProperty(kProperty)) : nullptr;
    return property ? &property->GetValue() : nullptr;
}

int32_t GetLattrixMaxCellSize(int32_t wallThickness, int32_t coverThickness)
{
    CorvanCore::Part* part = FindLattrixPart();
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return INT32_MAX;
    // The box's own extents: a turned box is no larger than it was built.
    const double extent = std::min({mesh->GetBoundingBoxMaxX() - mesh->GetBoundingBoxMinX(),
                                    mesh->GetBoundingBoxMaxY() - mesh->GetBoundingBoxMinY(),
                                    mesh->GetBoundingBoxMaxZ() - mesh->GetBoundingBoxMinZ()});
    return int32_t(extent) - (wallThickness + coverThickness);
}

} // namespace Lattrix
