#include "document/RepairServices.h"

#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/fixes/MStlBaseOperatorMarkedTrianglesFixer.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/modelling/MStlBaseOperatorExtrude.h"
#include "kernel/modelling/PartSelfClearance.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include <cmath>
#include <unordered_map>
#include "model/operations/commands/OperationShells.h"
#include "model/scene/parts/Part.h"
#include "support/VertexOffset.h"

namespace DocumentRepair {

namespace {

bool FillPickedHole(CorvanCore::Part* part, MStlSurfaceBorderContour* contour, const HoleFillSettings& settings)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || !contour)
        return false;
    std::unique_ptr<MStlBaseOperatorHolefiller> filler = CreateHoleFiller(settings.fillType);
    if (!filler)
        return false;
    if (settings.fillType == HoleFillSettings::FreeForm)
        static_cast<MGridHoleFiller*>(filler.get())->SetCellSize(settings.gridSize, settings.gridSize);
    filler->SetMesh(mesh);
    filler->AddContour(contour, false);
    filler->SetSurface(FindContourSurface(*contour));
    // A border contour runs with the triangles around the hole; the fillers want it the
    // other way, as the hole-filling step of the repair gives it.
    filler->GetBorder()->ReverseContours();
    const uint32_t before = mesh->CountTriangles();
    return ExecuteHoleFiller(*filler) && mesh->CountTriangles() != before;
}

std::vector<MStlTriangle*> MarkedTriangles(CorvanCore::Part* part)
{
    std::vector<MStlTriangle*> out;
    CorvanCore::StlMarking* marking = part ? part->GetMarking() : nullptr;
    const uint32_t n = marking ? marking->CountMarkedTriangles() : 0;
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        if (MStlTriangle* t = marking->GetMarkedTriangle(i))
            out.push_back(t);
    return out;
}

// The parts with a mesh of their own where a copy outside the list shares it.
std::vector<CorvanCore::Part*> OwnMeshes(const std::vector<CorvanCore::Part*>& parts)
{
    std::vector<CorvanCore::Part*> out;
    CorvanCore::ResolveSharedMeshesSecondMode(out, parts);
    return out;
}

// The mesh's box, view data and revision follow its changed points and triangles.
void MeshChanged(MStlBase* mesh)
{
    mesh->Update(0x05);
    CorvanCore::MarkMeshRevisionChanged(mesh);
}

// Every point of the marked triangles moves by the distance along the angle-weighted normal
// of its marked triangles (stretched by their inverse mean cosine, at most 1.8, so that flat
// runs of the region keep their distance); the unmarked triangles around them stretch to
// follow, so the surface stays closed.
bool OffsetMarkedTriangles(MStlBase& mesh, const std::vector<MStlTriangle*>& marked, int32_t distance)
{
    struct Sum {
        double n[3] = {0, 0, 0};
        std::vector<const MStlTriangle*> triangles;
    };
    std::unordered_map<MStlPoint*, Sum> sums;
    sums.reserve(marked.size() * 2);
    for (MStlTriangle* t : marked)
        for (int k = 0; k < 3; ++k) {
            Sum& s = sums[t->points[k]];
            const double a = CornerAngle(*t, k);
            for (int j = 0; j < 3; ++j)
                s.n[j] += a * t->normal[j];
            s.triangles.push_back(t);
        }
    std::vector<std::pair<MStlPoint*, std::array<int32_t, 3>>> moves;
    moves.reserve(sums.size());
    for (auto& [point, s] : sums) {
        const double length = std::sqrt(s.n[0] * s.n[0] + s.n[1] * s.n[1] + s.n[2] * s.n[2]);
        if (!(length > 0))
            continue;
        double n[3] = {s.n[0] / length, s.n[1] / length, s.n[2] / length};
        double meanCos = 0;
        for (const MStlTriangle* t : s.triangles)
            meanCos += t->normal[0] * n[0] + t->normal[1] * n[1] + t->normal[2] * n[2];
        meanCos /= double(s.triangles.size());
        const double stretch = meanCos > 0 ? std::min(1.0 / meanCos, 1.8) : 1.0;
        std::array<int32_t, 3> to{point->x, point->y, point->z};
        for (int j = 0; j < 3; ++j)
            to[j] = int32_t(std::clamp(double(to[j]) + std::round(n[j] * stretch * distance), double(INT32_MIN),
                                       double(INT32_MAX)));
        moves.emplace_back(point, to);
    }
    bool changed = false;
    for (const auto& [point, to] : moves)
        if (point->x != to[0] || point->y != to[1] || point->z != to[2]) {
            mesh.MovePoint(point, to[0], to[1], to[2], false);
            changed = true;
        }
    if (changed)
        mesh.RecalculateNormals(false);
    return changed;
}

bool OffsetParts(const OperationOffsetPartParameters& p, const std::vector<CorvanCore::Part*>& input)
{
    if (p.local != 0) {
        // The marked triangles by the X distance; outward along the normals for direction 1.
        if (p.offsetX == 0 || (p.directionOutside != 1 && p.offsetX == INT32_MIN))
            return false;
        const int32_t distance = p.directionOutside == 1 ? p.offsetX : -p.offsetX;
        const std::vector<CorvanCore::Part*> parts = OwnMeshes(input);
        MProgress progress(0, double(parts.size()));
        bool changed = false;
        for (CorvanCore::Part* part : parts) {
            if (MProgress::GetAbortFlag())
                return false;
            MStlBase* mesh = part ? part->GetStl() : nullptr;
            const std::vector<MStlTriangle*> marked = MarkedTriangles(part);
            if (mesh && !marked.empty() && OffsetMarkedTriangles(*mesh, marked, distance)) {
                MeshChanged(mesh);
                changed = true;
            }
            progress.Increment();
        }
        return changed && !MProgress::GetAbortFlag();
    }
    const std::vector<CorvanCore::Part*> parts = OwnMeshes(input);
    const int32_t sign = p.directionOutside == 1 ? 1 : -1;
    const std::array<int32_t, 3> d = p.uniform ? std::array<int32_t, 3>{p.offsetX, p.offsetX, p.offsetX}
                                               : std::array<int32_t, 3>{p.offsetX, p.offsetY, p.offsetZ};
    if (d[0] == 0 && d[1] == 0 && d[2] == 0)
        return false;
    // The distances come from stored or scripted parameters; the lowest one has no negative.
    if (sign < 0 && std::find(d.begin(), d.end(), INT32_MIN) != d.end())
        return false;
    bool changed = false;
    MProgress progress(0, double(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        MStlBase* mesh = parts[i] ? parts[i]->GetStl() : nullptr;
        if (!mesh || mesh->CountTriangles() == 0)
            continue;
        VertexOffsetSettings settings;
        settings.mesh = mesh;
        for (int k = 0; k < 3; ++k)
            settings.outer[k] = sign * d[k];
        // One large part is one long pass: its window moves and hears Cancel within it.
        settings.stop = [&progress, i](double done) {
            progress.Increment(std::max(0.0, double(i) + done - progress.GetPosition()));
            return MProgress::GetAbortFlag();
        };
        const bool applied = p.createThickness ? ApplyThickeningInPlace(settings) : ApplyOffsetInPlace(settings);
        if (!applied || MProgress::GetAbortFlag())
            return false;
        MeshChanged(mesh);
        changed = true;
        progress.Increment(std::max(0.0, double(i + 1) - progress.GetPosition()));
    }
    return changed && !MProgress::GetAbortFlag();
}

// The marked triangles of each part become one surface that the extrude operator lifts by
// the offset along the direction. Connection 0 moves the surface and the triangles around
// it stretch to follow; 1 and 2 (the usual) raise straight walls from the region's border.
bool ExtrudeParts(const OperationExtrudeParameters& p, const std::vector<CorvanCore::Part*>& input)
{
    double d[3] = {p.direction[0], p.direction[1], p.direction[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0) || !std::isfinite(length) || p.offset == 0 || !std::isfinite(p.offset))
        return false;
    double mm = MUserUnit::GetInstance().ConvertFromUIToMm(double(p.offset));
    // A negative offset goes the other way along the direction.
    const double sense = mm < 0 ? -1.0 : 1.0;
    mm = std::fabs(mm);
    for (double& c : d)
        c = sense * c / length;
    const std::vector<CorvanCore::Part*> parts = OwnMeshes(input);
    MProgress progress(0, double(parts.size()));
    bool changed = false;
    for (CorvanCore::Part* part : parts) {
        if (MProgress::GetAbortFlag())
            return false;
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        const std::vector<MStlTriangle*> marked = MarkedTriangles(part);
        if (!mesh || marked.empty()) {
            progress.Increment();
            continue;
        }
        MStlSurface* region = mesh->GetSurfaceList().NewSurface();
        region->SetName(L"Extruded surface");
        for (MStlTriangle* t : marked)
            region->GetTriangles().Splice(t);
        MStlBaseOperatorExtrude extrude;
        extrude.SetMesh(mesh);
        extrude.topDistance = mm;
        std::copy(d, d + 3, extrude.direction);
        extrude.noSurfaceWalls = p.dialogChoice2 == 0;
        extrude.moveAttachedTriangles = p.dialogChoice2 == 0;
        extrude.AddSurface(region);
        if (extrude.Run()) {
            MeshChanged(mesh);
            changed = true;
        }
        progress.Increment();
    }
    return changed && !MProgress::GetAbortFlag();
}

} // namespace

void InstallRepairServices(const MStlBaseOperatorFixerProfile* profile)
{
    if (!profile) {
        RemoveRepairServices();
        return;
    }
    CorvanCore::GetPartOperationServices().detectDoubleSurfaces = [profile](MStlBase* mesh) {
        if (!mesh)
            return;
        MStlAnalyser& analyser = GetMeshAnalyser(mesh);
        analyser.profile = profile;
        analyser.InvalidateDoubleSurfaces();
        analyser.GetDoubleSurfacesCount(true);
    };
}

void RemoveRepairServices()
{
    CorvanCore::GetPartOperationServices().detectDoubleSurfaces = nullptr;
}

void InstallMarkedTrianglesFixer(bool install)
{
    if (!install) {
        Operations::SetMarkedTrianglesFixer(nullptr);
        return;
    }
    Operations::SetMarkedTrianglesFixer([](MStlBase& mesh, double angle, double maxEdgeLength) {
        MStlBaseOperatorMarkedTrianglesFixer fixer;
        fixer.SetMesh(&mesh);
        fixer.angle = angle;
        fixer.maxEdgeLength = maxEdgeLength;
        fixer.Fix();
    });
}

void InstallHoleFilling(bool install)
{
    GetOperationShellServices().fillHole = install ? FillPickedHole : nullptr;
}

void InstallPartOffset(bool install)
{
    GetOperationShellServices().offset = install ? OffsetParts : nullptr;
}

void InstallPartExtrusion(bool install)
{
    GetOperationShellServices().extrude = install ? ExtrudeParts : nullptr;
}

void InstallSelfClearance(bool install)
{
    CorvanCore::GetPartOperationServices().markSelfClearance = install ? MarkPartSelfClearance : nullptr;
}

} // namespace DocumentRepair
