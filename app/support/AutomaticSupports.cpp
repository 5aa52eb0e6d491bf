#include "support/AutomaticSupports.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <list>
#include <memory>
#include <optional>
#include <unordered_set>
#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "machines/MSAXMachine.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/History.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/ObstacleSets.h"
#include "support/SupportPlane.h"
#include "support/SupportServices.h"
#include "support/meshes/LocalMinima.h"
#include "support/meshes/OverhangRegions.h"
#include "support/surface/ContourPlanes.h"
#include "support/surface/SurfaceGeometry.h"
#include "support/surface/SurfaceRegions.h"
#include "support/walls/HatchGrid.h"

namespace SupportGeneration {

namespace {

// The undo kind that records every part with its mesh and support before the change: the
// generation may lift parts as well as give them supports.
constexpr int32_t kGenerateSupportsKind = 100;
// Faces this close above the platform rest on it.
constexpr double kFloorToleranceMm = 0.05;
// A damaged pitch must not make one wall per unit of length.
constexpr int64_t kMaxHatchLines = 20000;
// Bit of "LocalMinima" that asks for point supports at the surface's small low points.
constexpr uint16_t kLocalMinimumPoints = 0x02;

// Twice the signed area of the triangle seen from above and its centroid's x and y.
struct Footprint {
    double area2 = 0, cx = 0, cy = 0;
};

Footprint FootprintOf(const MStlTriangle* t)
{
    const MStlPoint *a = t->points[0], *b = t->points[1], *c = t->points[2];
    Footprint f;
    f.area2 = std::fabs(double(b->x - a->x) * double(c->y - a->y) - double(c->x - a->x) * double(b->y - a->y));
    f.cx = (double(a->x) + b->x + c->x) / 3.0;
    f.cy = (double(a->y) + b->y + c->y) / 3.0;
    return f;
}

// Where the point support of a region stands: the centre of the triangle whose centre lies
// nearest to the region's area centre (on a bent region the area centre may be off it).
void PointSupportPosition(const std::vector<MStlTriangle*>& triangles, int32_t& x, int32_t& y)
{
    double area = 0, sx = 0, sy = 0;
    for (const MStlTriangle* t : triangles) {
        const Footprint f = FootprintOf(t);
        area += f.area2;
        sx += f.area2 * f.cx;
        sy += f.area2 * f.cy;
    }
    const Footprint first = FootprintOf(triangles.front());
    const double mx = area > 0 ? sx / area : first.cx, my = area > 0 ? sy / area : first.cy;
    double best = -1, bx = first.cx, by = first.cy;
    for (const MStlTriangle* t : triangles) {
        const Footprint f = FootprintOf(t);
        const double d = (f.cx - mx) * (f.cx - mx) + (f.cy - my) * (f.cy - my);
        if (best < 0 || d < best) {
            best = d;
            bx = f.cx;
            by = f.cy;
        }
    }
    x = int32_t(std::lround(bx));
    y = int32_t(std::lround(by));
}

double RegionArea(const std::vector<MStlTriangle*>& triangles)
{
    double area2 = 0;
    for (const MStlTriangle* t : triangles)
        area2 += FootprintOf(t).area2;
    return area2 / 2;
}

MSupportSurface* NewSurfaceOf(MSupport& support, std::vector<MStlTriangle*> triangles, int32_t type)
{
    MSupportSurface* s = support.NewSurface(type);
    s->triangles = std::move(triangles);
    s->selected = false;
    s->borderValid = false;
    s->ComputeBox();
    s->InvalidateRegions();
    return s;
}

void AddPointSupportAt(MSupportSurface& s, int32_t x, int32_t y)
{
    s.supportType = kGeneratedPointType;
    ::AddPointSupport(s, s.parameters.point, x, y, nullptr, 0.0f, 0.0, 0.0);
}

// One wall per stretch of the line inside the border contours.
void AddWallsAlongLine(MSupportSurface& s, const CONTOUR_LAYER& layer, const SideLine& line, uint8_t type)
{
    std::vector<float> crossings;
    LineContourCrossings(layer, crossings, line);
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const double x0 = line.x + double(crossings[i]) * line.dx, y0 = line.y + double(crossings[i]) * line.dy;
        const double x1 = line.x + double(crossings[i + 1]) * line.dx, y1 = line.y + double(crossings[i + 1]) * line.dy;
        auto plane = std::make_unique<SupportPlane>();
        const int32_t sx = int32_t(std::lround(x0)), sy = int32_t(std::lround(y0));
        MakePlaneLine(*plane, sx, sy, int32_t(std::lround(x1)) - sx, int32_t(std::lround(y1)) - sy);
        if (plane->length == 0.0f)
            continue;
        plane->type = type;
        s.planes.Append(std::move(plane));
    }
}

bool LayoutStopped(const MSupportSurface& s)
{
    return s.owner && s.owner->BuildStopped();
}

// The hatch families turn by "HatchOrientation" (degrees): type 3 runs along (sin a, cos a)
// and stands where x cos a - y sin a = XShift + k * XHatching; type 4 runs along
// (cos a, -sin a) and stands where x sin a + y cos a = YShift + k * YHatching. At 0 degrees
// type 3 stands at x positions and runs along y, type 4 at y positions along x. These are
// the frames the phase and crossing of a hatch plane are read back in, so the walls' teeth
// and a later shift update meet the lines made here.
void AddHatchFamily(MSupportSurface& s, const CONTOUR_LAYER& layer, uint8_t type)
{
    const SupportBlockParameters& block = s.parameters.block;
    const bool first = type == 3;
    const int64_t pitch0 = first ? block.XHatching : block.YHatching;
    const int64_t shift = first ? block.XShift : block.YShift;
    if (pitch0 <= 0 || s.box.IsEmpty())
        return;
    const float orientation = std::isfinite(block.HatchOrientation) ? block.HatchOrientation : 0.0f;
    const double a = double(std::fmod(orientation, 360.0f)) * (M_PI / 180.0);
    // Exact at the right angles, so that an upright grid stays on whole units.
    const auto exact = [](double v) {
        return std::fabs(v) < 1e-12 ? 0.0 : std::fabs(std::fabs(v) - 1.0) < 1e-12 ? std::copysign(1.0, v) : v;
    };
    const double sa = exact(std::sin(a)), ca = exact(std::cos(a));
    // n: across the lines (the grid coordinate), d: along them.
    const double nx = first ? ca : sa, ny = first ? 0.0 - sa : ca;
    const double dx = first ? sa : ca, dy = first ? ca : 0.0 - sa;
    double nLow = INFINITY, nHigh = -INFINITY, dLow = INFINITY, dHigh = -INFINITY;
    for (const double x : {double(s.box.xmin), double(s.box.xmax)})
        for (const double y : {double(s.box.ymin), double(s.box.ymax)}) {
            nLow = std::min(nLow, x * nx + y * ny);
            nHigh = std::max(nHigh, x * nx + y * ny);
            dLow = std::min(dLow, x * dx + y * dy);
            dHigh = std::max(dHigh, x * dx + y * dy);
        }
    const int64_t low = int64_t(std::ceil(nLow)), high = int64_t(std::floor(nHigh));
    const int64_t pitch = std::max(pitch0, (high - low) / kMaxHatchLines + 1);
    // The lines reach past the box so that their ends lie outside every contour.
    const double from = dLow - 1.0, length = dHigh - from + 2.0;
    for (int64_t c = NextGridPosition(low, pitch, shift % pitch); c <= high; c += pitch) {
        // A large region's lines each cross its whole border: a cancel must not wait for all.
        if (LayoutStopped(s))
            return;
        const SideLine line{double(c) * nx + from * dx, double(c) * ny + from * dy, length * dx, length * dy};
        AddWallsAlongLine(s, layer, line, type);
    }
}

// A chain of planes along each contour: `head` starts it, `rest` goes on.
void AddChains(MSupportSurface& s, const CONTOUR_LAYER& layer, uint8_t head, uint8_t rest)
{
    const size_t before = s.planes.Count();
    AddPlanesAlongContours(&layer, s, rest);
    for (size_t i = before; i < s.planes.Count(); ++i) {
        SupportPlane* p = s.planes.At(i);
        const SupportPlane* q = i > before ? s.planes.At(i - 1) : nullptr;
        if (!q || q->startX + q->dirX != p->startX || q->startY + q->dirY != p->startY)
            p->type = head;
    }
}

// The surface's border as a contour layer, seen from above.
struct BorderLayer {
    explicit BorderLayer(MSupportSurface& s)
    {
        InitContourLayer(&layer);
        s.EnsureBorder();
        s.RefreshBorderCoordinates();
        AppendBorderContours(s.border, layer, nullptr);
    }
    ~BorderLayer() { ClearContourLayer(&layer); }
    BorderLayer(const BorderLayer&) = delete;
    BorderLayer& operator=(const BorderLayer&) = delete;
    CONTOUR_LAYER layer;
};

// A cone surface: its cones on the cone grid, at its lowest lines and low points, each
// down to the platform or the part. False when none fits.
bool PlaceConesOn(MSupportSurface& s)
{
    s.supportType = kGeneratedConeType;
    s.PlaceCones();
    s.Rebuild();
    return !s.meshes.items.empty();
}

// A volume surface: the block under its outline (a chain of outline walls along the border)
// cut from the platform up to the part. False when the cut gives nothing.
bool CutVolumeUnder(MSupportSurface& s)
{
    s.supportType = kGeneratedVolumeType;
    {
        BorderLayer border(s);
        AddChains(s, border.layer, 28, 29);
    }
    s.Rebuild();
    return s.meshes.volumeItem != nullptr;
}

// Whatever another kind of support left, before walls or a point support take the surface.
void ClearStructure(MSupportSurface& s)
{
    s.planes.Clear();
    s.gussets.clear();
    s.meshes.items.clear();
    s.meshes.volumeItem.reset();
    s.supportType = kGeneratedBlockType;
}

} // namespace

float SelectionAngle(const SupportSelectionParameters& selection)
{
    const float a = selection.SelectionAngle;
    return std::isfinite(a) && a > 0.0f && a <= 90.0f ? a : kDefaultSelectionAngle;
}

float SelectionAngleOf(const MSupport& support)
{
    return SelectionAngle(support.selectionParameters);
}

bool LayOutBlockWalls(MSupportSurface& s)
{
    if (s.triangles.empty())
        return false;
    BorderLayer border(s);
    const size_t before = s.planes.Count();
    AddHatchFamily(s, border.layer, 3);
    AddHatchFamily(s, border.layer, 4);
    const bool hatched = s.planes.Count() > before;
    if (hatched && s.parameters.block.Border && !LayoutStopped(s))
        AddChains(s, border.layer, 1, 2);
    return hatched;
}

namespace {

// The search the support of the mesh asks for: its own angle and platform once it has
// surfaces, else the machine's; the triangles its surfaces hold are taken already.
OverhangSearch SearchFor(const MSupport* support, const MSAXMachine* machine)
{
    OverhangSearch search;
    const bool own = support && (support->SurfaceCount() > 0 || !machine);
    search.angle = own ? SelectionAngleOf(*support)
                       : machine ? SelectionAngle(machine->GetSupport().selection) : kDefaultSelectionAngle;
    search.hasFloor = true;
    search.floorZ = machine ? machine->GetPlatform().position[2]
                            : support ? support->platformHeight : MSupport::kDefaultPlatformHeight;
    search.floorTolerance = int32_t(std::lround(StdBase::MInternalUnits::Get() * kFloorToleranceMm));
    if (support)
        for (const auto& s : support->Surfaces())
            search.excluded.insert(search.excluded.end(), s->triangles.begin(), s->triangles.end());
    return search;
}

// A surface per region and per hanging corner, laid out and rebuilt; stops when the progress
// abort flag is set, between surfaces or (through the support's build surroundings) inside
// one, whose half-built structure the caller takes back with the rest.
AutomaticSupportCount BuildSurfaces(MSupport& support, OverhangFindings& found, int32_t method, MProgress& progress,
                                    const std::function<void()>& between)
{
    AutomaticSupportCount count;
    const double pointArea = double(support.selectionParameters.MaximumAreaForPointSupport);
    const bool localMinima = (support.buildParameters.localMinima.LocalMinima & kLocalMinimumPoints) != 0;
    for (std::vector<MStlTriangle*>& region : found.regions) {
        if ((count.cancelled = MProgress::GetAbortFlag()))
            return count;
        int32_t x = 0, y = 0;
        PointSupportPosition(region, x, y);
        const bool point = support.selectionParameters.Point && RegionArea(region) <= pointArea;
        MSupportSurface* s = NewSurfaceOf(support, std::move(region), kGeneratedBlockType);
        // The machine's kind of support where it fits, else walls, else a point support.
        bool done = !point && ((method == MSupportGlobal::ConeSupport && PlaceConesOn(*s)) ||
                               (method == MSupportGlobal::VolumeSupport && CutVolumeUnder(*s)));
        if (!done) {
            ClearStructure(*s);
            // A stop heard while the walls were laid leaves them half laid; the surface is
            // taken back with the rest, so it is neither finished nor rebuilt.
            const bool walls = !point && LayOutBlockWalls(*s);
            if ((count.cancelled = MProgress::GetAbortFlag() || LayoutStopped(*s)))
                return count;
            if (!walls) {
                AddPointSupportAt(*s, x, y);
            } else if (localMinima) {
                LocalMinimaFinder finder(*s, true);
                AddLocalMinimumPointSupports(finder);
            }
            s->Rebuild();
        }
        ++count.surfaces;
        progress.Increment();
        if (between)
            between();
    }
    for (const MStlPoint* p : found.minima) {
        if ((count.cancelled = MProgress::GetAbortFlag()))
            return count;
        std::vector<MStlTriangle*> fan;
        for (uint32_t i = 0; i < p->fanCount; ++i)
            if (p->fan[i]->normal[2] < 0.0f)
                fan.push_back(p->fan[i]);
        MSupportSurface* s = NewSurfaceOf(support, std::move(fan), kGeneratedPointType);
        AddPointSupportAt(*s, p->x, p->y);
        s->Rebuild();
        ++count.surfaces;
        progress.Increment();
        if (between)
            between();
    }
    support.boxDirty = true;
    // A cancel while the last surface was built counts too.
    count.cancelled = MProgress::GetAbortFlag();
    return count;
}

// The supports made for the generation that got nothing: an empty support would only ask
// to be deleted before every change of its part.
void DropEmpty(const std::vector<std::pair<MStlBase*, MSupport*>>& created)
{
    for (const auto& [mesh, support] : created)
        if (support->SurfaceCount() == 0)
            SupportAttachment::Remove(mesh, support);
}

} // namespace

AutomaticSupportCount GenerateSupports(const std::vector<CorvanCore::Part*>& parts, MachineLayer::IMachine* machine,
                                       const std::function<void()>& between,
                                       const std::vector<CorvanCore::Part*>& platform)
{
    AutomaticSupportCount total;
    std::vector<CorvanCore::Part*> resolved;
    CorvanCore::ResolveSharedMeshes(resolved, parts);
    const MSAXMachine* definition = machine ? &machine->GetMachineDefinition() : nullptr;
    const int32_t method = definition ? definition->GetSupport().SupportMethod : int32_t(MSupportGlobal::NoSupport);
    std::vector<CorvanCore::Part*> owners;
    std::unordered_set<const MStlBase*> seen;
    for (CorvanCore::Part* part : resolved)
        if (MStlBase* mesh = part ? part->GetStl() : nullptr; mesh && seen.insert(mesh).second)
            owners.push_back(part);
    // A large part takes long before its first surface and a region of one surface may take
    // long too: both ask as they go, letting the progress window's messages through now and
    // then. The first ask lets them through at once.
    std::chrono::steady_clock::time_point lastPump{};
    const auto stop = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (between && now - lastPump >= std::chrono::milliseconds(30)) {
            lastPump = now;
            between();
        }
        return MProgress::GetAbortFlag();
    };
    std::optional<CorvanCore::UndoableActionScope> step;
    // Supports made here, to be dropped again when they stay empty.
    std::vector<std::pair<MStlBase*, MSupport*>> created;
    const auto supportOf = [&](MStlBase* mesh) {
        MSupport* support = SupportAttachment::Get(mesh)->support;
        if (!support && (support = SupportAttachment::Create(nullptr, mesh)->support))
            created.emplace_back(mesh, support);
        return support;
    };
    // A cancel pressed before the work began: the lift below would be cancelled by it, the
    // flag cleared with it, and the generation would go on.
    if (stop()) {
        total.cancelled = true;
        return total;
    }
    // A part reaching below the platform cannot be built, nor supported from it: it rises to
    // the machine's default part height first, in the same step. It has its support by
    // then, so that it moves with its mesh, which the support follows.
    if (definition) {
        const int32_t platform = definition->GetPlatform().position[2];
        const int32_t target = std::max(platform, definition->GetPlatform().defaultPartPosition[2]);
        const int32_t tolerance = int32_t(std::lround(StdBase::MInternalUnits::Get() * kFloorToleranceMm));
        std::vector<CorvanCore::OperationTranslateParts::ItemMove> lifts;
        for (CorvanCore::Part* part : owners) {
            const double low = part->GetStl()->GetBoundingBoxMinZ();
            if (!(low < double(platform) - tolerance))
                continue;
            CorvanCore::OperationTranslateParts::ItemMove lift;
            lift.item = part;
            lift.offset[2] = int32_t(std::lround(double(target) - low));
            lifts.push_back(lift);
        }
        if (!lifts.empty()) {
            step.emplace(kGenerateSupportsKind);
            for (const auto& lift : lifts)
                supportOf(static_cast<CorvanCore::Part*>(lift.item)->GetStl());
            std::unique_ptr<CorvanCore::IOperation> move =
                std::make_unique<CorvanCore::OperationTranslateParts>(lifts, 0);
            ExecuteOperation(move);
        }
    }
    // Then what needs support, so that a platform of parts that need none gets no step and
    // no support.
    struct Need {
        CorvanCore::Part* part;
        OverhangFindings found;
    };
    std::vector<Need> needs;
    size_t work = 0;
    for (CorvanCore::Part* part : owners) {
        MStlBase* mesh = part->GetStl();
        const MSupport* support = SupportAttachment::Get(mesh)->support;
        if (support)
            total.kept += int(support->SurfaceCount());
        if (support && support->trianglesAsIndices)
            continue;
        Need need{part, {}};
        if (FindOverhangs(*mesh, SearchFor(support, definition), need.found) &&
            !(need.found.regions.empty() && need.found.minima.empty())) {
            work += need.found.regions.size() + need.found.minima.size();
            needs.push_back(std::move(need));
        }
        if ((total.cancelled = stop()))
            break;
    }
    // A cancel before the first surface takes back any lift with its step.
    const auto giveUp = [&] {
        DropEmpty(created);
        if (step)
            step->EndUnchanged();
        total.cancelled = true;
        return total;
    };
    if (total.cancelled)
        return giveUp();
    if (needs.empty()) {
        DropEmpty(created);
        return total;
    }
    if (!step)
        step.emplace(kGenerateSupportsKind);
    if (stop())
        return giveUp();
    struct Touched {
        MStlBase* mesh;
        MSupport* support;
        size_t before;
    };
    std::vector<Touched> touched;
    // The other parts where the walls may reach them: under the supported parts, after any
    // lift. Built once for all the supports made here.
    BoxTreeCore::Box reach;
    for (const Need& need : needs) {
        MStlBase* mesh = need.part->GetStl();
        int32_t* r = reach.v;
        r[0] = std::min(r[0], int32_t(std::floor(mesh->GetBoundingBoxMinX())));
        r[1] = std::max(r[1], int32_t(std::ceil(mesh->GetBoundingBoxMaxX())));
        r[2] = std::min(r[2], int32_t(std::floor(mesh->GetBoundingBoxMinY())));
        r[3] = std::max(r[3], int32_t(std::ceil(mesh->GetBoundingBoxMaxY())));
        r[5] = std::max(r[5], int32_t(std::ceil(mesh->GetBoundingBoxMaxZ())));
    }
    reach.v[4] = INT32_MIN;
    std::vector<std::pair<const MStlBase*, std::unique_ptr<ObstacleCache>>> neighbours;
    std::unordered_set<const MStlBase*> gathered;
    const auto withinReach = [&reach](MStlBase& mesh) {
        const int32_t* r = reach.v;
        return mesh.CountTriangles() > 0 && mesh.GetBoundingBoxMaxX() >= r[0] && mesh.GetBoundingBoxMinX() <= r[1] &&
               mesh.GetBoundingBoxMaxY() >= r[2] && mesh.GetBoundingBoxMinY() <= r[3] &&
               mesh.GetBoundingBoxMinZ() <= r[5];
    };
    for (CorvanCore::Part* part : platform)
        if (MStlBase* mesh = part ? part->GetStl() : nullptr;
            mesh && gathered.insert(mesh).second && withinReach(*mesh))
            if (auto cache = MakeNeighbourObstacles(*mesh, reach)) {
                neighbours.emplace_back(mesh, std::move(cache));
                if (stop())
                    return giveUp();
            }
    std::list<MSupport::BuildSurroundings> surroundings;
    MProgress progress(0, double(work));
    for (Need& need : needs) {
        MStlBase* mesh = need.part->GetStl();
        MSupport* support = supportOf(mesh);
        if (!support)
            continue;
        MSupport::BuildSurroundings& around = surroundings.emplace_back();
        around.stop = stop;
        for (const auto& [other, cache] : neighbours)
            if (other != mesh)
                around.neighbours.push_back(cache.get());
        support->SetBuildSurroundings(&around);
        // A support still empty takes the machine's parameters; one with surfaces keeps its own.
        if (definition && support->SurfaceCount() == 0) {
            support->buildParameters = definition->GetSupport().build;
            support->selectionParameters = definition->GetSupport().selection;
        }
        if (definition && support->platformHeight != definition->GetPlatform().position[2])
            support->SetPlatformHeight(definition->GetPlatform().position[2]);
        touched.push_back({mesh, support, support->SurfaceCount()});
        if (auto event = BeginSupportEditEvent(need.part))
            event->Close();
        const AutomaticSupportCount made = BuildSurfaces(*support, need.found, method, progress, between);
        total.surfaces += made.surfaces;
        if ((total.cancelled = made.cancelled))
            break;
    }
    for (const Touched& t : touched)
        t.support->SetBuildSurroundings(nullptr);
    if (total.cancelled)
        for (const Touched& t : touched)
            while (t.support->SurfaceCount() > t.before)
                t.support->DeleteSurface(t.support->Surface(t.support->SurfaceCount() - 1));
    DropEmpty(created);
    for (const Touched& t : touched)
        NotifySupportsChanged(t.mesh);
    if (total.cancelled) {
        total.surfaces = 0;
        step->EndUnchanged();
    }
    return total;
}

} // namespace SupportGeneration
