#include "support/editing/dialogs/SupportStructureEdits.h"

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/commands/SupportCommands.h"

namespace SupportGeneration {

namespace {

std::vector<MStlBase*> MeshesOf(SupportStlItem& structure)
{
    std::vector<MStlBase*> meshes;
    for (MStlBase* mesh : {structure.raw.get(), structure.trimmed.get(), structure.postProcessed.get()})
        if (mesh)
            meshes.push_back(mesh);
    return meshes;
}

// The step's changes reach the display, the document and the views.
void AfterStructureEdit(CorvanCore::Part* part)
{
    RefreshAfterSupportEdit(part ? part->GetStl() : nullptr);
}

} // namespace

SupportStlItem* CurrentStructure(CorvanCore::Part** partOut)
{
    CorvanCore::Part* part = FirstSelectedPart();
    if (partOut)
        *partOut = part;
    return StructureOf(part);
}

void MoveStructureMeshes(SupportStlItem& structure, const std::array<int32_t, 3>& move)
{
    for (MStlBase* mesh : MeshesOf(structure))
        mesh->Translate(move[0], move[1], move[2]);
}

void RotateStructureMeshes(SupportStlItem& structure, const std::array<float, 3>& degrees,
                           const std::array<int32_t, 3>& centre)
{
    const int32_t c[3] = {centre[0], centre[1], centre[2]};
    for (MStlBase* mesh : MeshesOf(structure))
        mesh->Rotate(degrees[0], degrees[1], degrees[2], c);
}

SupportStlItem* StructureOf(CorvanCore::Part* part)
{
    MSupport* support = GetPartSupport(part);
    MSupportSurface* surface = support ? support->currentSurface : nullptr;
    if (!surface || surface->meshes.items.empty())
        return nullptr;
    SupportStlItem* structure = surface->meshes.items.front().get();
    return structure && structure->CurrentMesh() ? structure : nullptr;
}

std::array<int32_t, 3> StructureBox::Centre() const
{
    std::array<int32_t, 3> centre{};
    for (int a = 0; a < 3; ++a)
        centre[size_t(a)] = int32_t((int64_t(min[size_t(a)]) + max[size_t(a)]) / 2);
    return centre;
}

std::array<double, 3> StructureBox::SizeInMillimetres() const
{
    std::array<double, 3> size{};
    for (size_t a = 0; a < 3; ++a)
        size[a] = double(int64_t(max[a]) - min[a]) / kUnitsPerMillimetre;
    return size;
}

bool MeasureStructure(const SupportStlItem& structure, StructureBox& box)
{
    MStlBase* mesh = structure.CurrentMesh();
    if (!mesh || mesh->CountTriangles() == 0)
        return false;
    const CorvanCore::IntegerBox b =
        CorvanCore::GetTransformedMeshBoundingBox(true, *mesh, MMTransformMatrix(), MMTransformMatrix(), false);
    if (!b.IsNonEmpty())
        return false;
    box.min = {b.v[0], b.v[2], b.v[4]};
    box.max = {b.v[1], b.v[3], b.v[5]};
    return true;
}

bool RescaleCurrentStructure(const std::array<double, 3>& factors)
{
    for (double f : factors)
        if (!(f > 0.0) || !std::isfinite(f))
            return false;
    CorvanCore::Part* part = nullptr;
    SupportStlItem* structure = CurrentStructure(&part);
    StructureBox box;
    if (!structure || !MeasureStructure(*structure, box))
        return false;
    // The scaled box must stay inside the integer range about the centre.
    const std::array<int32_t, 3> centre = box.Centre();
    for (size_t a = 0; a < 3; ++a) {
        const double low = centre[a] + (double(box.min[a]) - centre[a]) * factors[a];
        const double high = centre[a] + (double(box.max[a]) - centre[a]) * factors[a];
        if (low < double(INT32_MIN) || high > double(INT32_MAX))
            return false;
    }
    {
        CorvanCore::UndoableActionScope step(kRescaleStructureKind);
        const int32_t c[3] = {centre[0], centre[1], centre[2]};
        for (MStlBase* mesh : MeshesOf(*structure))
            mesh->Scale(float(factors[0]), float(factors[1]), float(factors[2]), c);
    }
    if (part)
        part->SetSelected(true);
    AfterStructureEdit(part);
    return true;
}

bool RotateCurrentStructure(const std::array<float, 3>& degrees, const std::array<int32_t, 3>& centre)
{
    CorvanCore::Part* part = nullptr;
    SupportStlItem* structure = CurrentStructure(&part);
    if (!structure)
        return false;
    {
        CorvanCore::UndoableActionScope step(kRotateStructureKind);
        const int32_t c[3] = {centre[0], centre[1], centre[2]};
        for (MStlBase* mesh : MeshesOf(*structure))
            mesh->Rotate(degrees[0], degrees[1], degrees[2], c);
    }
    AfterStructureEdit(part);
    return true;
}

bool TranslateCurrentStructure(const std::array<int32_t, 3>& move)
{
    CorvanCore::Part* part = nullptr;
    SupportStlItem* structure = CurrentStructure(&part);
    if (!structure)
        return false;
    // An empty mesh has no box to keep in range.
    StructureBox box;
    if (MeasureStructure(*structure, box))
        for (size_t a = 0; a < 3; ++a)
            if (int64_t(box.min[a]) + move[a] < INT32_MIN || int64_t(box.max[a]) + move[a] > INT32_MAX)
                return false;
    {
        CorvanCore::UndoableActionScope step(kTranslateStructureKind);
        for (MStlBase* mesh : MeshesOf(*structure))
            mesh->Translate(move[0], move[1], move[2]);
    }
    AfterStructureEdit(part);
    return true;
}

CentreBounds RotationCentreBounds(const StructureBox& box)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    CentreBounds bounds;
    for (size_t a = 0; a < 3; ++a) {
        bounds.upper[a] = int32_t(box.max[a] >= 0 ? (kMax - box.max[a]) / kUnitsPerMillimetre : kMax / kUnitsPerMillimetre);
        bounds.lower[a] = int32_t(box.min[a] <= 0 ? (kMin - box.min[a]) / kUnitsPerMillimetre : kMin / kUnitsPerMillimetre);
    }
    return bounds;
}

void RescaleValues::FactorTyped(int axis, double factor)
{
    const size_t typed = size_t(axis);
    factors[typed] = factor;
    for (size_t a = 0; a < 3; ++a) {
        if (uniform)
            factors[a] = factor;
        if (uniform || a == typed)
            sizeChanges[a] = (factors[a] - 1.0) * sizes[a];
    }
}

void RescaleValues::SizeChangeTyped(int axis, double change)
{
    const size_t typed = size_t(axis);
    sizeChanges[typed] = change;
    if (sizes[typed] == 0.0)
        return;
    const double factor = (sizes[typed] + change) / sizes[typed];
    factors[typed] = factor;
    if (!uniform)
        return;
    for (size_t a = 0; a < 3; ++a)
        if (a != typed) {
            factors[a] = factor;
            sizeChanges[a] = (factor - 1.0) * sizes[a];
        }
}

} // namespace SupportGeneration
