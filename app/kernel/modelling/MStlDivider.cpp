/*
 * Splits the triangles of a mesh into groups by one criterion and then performs one action on
 * those groups. Run drops the previous results, claims the triangles' scratch byte, lets one
 * Divide method fill m_groups, and passes control to one action method that reads m_groups. The
 * groups hold pointers to the mesh's own triangles, so an action that moves, colours or marks them
 * changes the mesh itself. A group's position carries meaning: it numbers the output file, selects
 * the colour, and after the draft criterion stands for side (0), down (1) or up (2).
 */
#include "kernel/modelling/MStlDivider.h"
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "platform/win/Format.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The triangle's scratch byte holds its group code while the divider runs.
uint8_t& Flag(MStlTriangle* t)
{
    // The codes depend on the criterion. Growing uses 0 for free and nonzero for taken; the draft
    // criterion uses 0 side, 1 down and 2 up, with 3 and 4 appearing only while side regions are
    // being reassigned.
    return t->attributes[3];
}

// Needed before Grow is used: it takes a nonzero byte as already grouped, so a leftover value
// would keep a triangle out of its group.
void ClearFlags(const std::vector<MStlTriangle*>& all)
{
    for (MStlTriangle* t : all)
        Flag(t) = 0;
}

// For unit normals this is the cosine of the angle between the triangles, so callers compare it
// with the cosine of their limit, and a larger value means a flatter edge.
double Dot(const MStlTriangle* a, const MStlTriangle* b)
{
    return double(a->normal[0] * b->normal[0] + a->normal[1] * b->normal[1] + a->normal[2] * b->normal[2]);
}

// The neighbour across edge k: the one other triangle on the edge, running it the other way.
MStlTriangle* Neighbour(const MStlTriangle* t, int k)
{
    return t->GetConsistentNeighbourAcrossEdge(k);
}

// Whether edge k of t, interpolated over the plan, passes above t's third corner.
bool EdgeAbove(const MStlTriangle* t, int k)
{
    const MStlPoint& p = *t->points[k];
    const MStlPoint& q = *t->points[(k + 1) % 3];
    const MStlPoint& r = *t->points[(k + 2) % 3];
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y, dz = double(q.z) - p.z;
    const double rx = double(r.x) - p.x, ry = double(r.y) - p.y, rz = double(r.z) - p.z;
    // The third corner's foot on the edge lies at the fraction (e.r)/(e.e), where the edge has
    // height dz times that fraction. Multiplying by e.e avoids the division. With p (0,0,10), q
    // (10,0,10) and r (5,0,0) the result is 0 + 100 * 10 = 1000, so the edge is above. An edge
    // that is vertical in space makes both terms 0 and counts as not above.
    return dz * (ex * rx + ey * ry) - (ex * ex + ey * ey) * rz > 0;
}

// Breadth first from the seed across the neighbours that `take` (triangle, neighbour)
// accepts, each flagged 1 as it joins the group.
template <class Take>
void Grow(MStlTriangle* seed, std::deque<MStlTriangle*>& queue, std::vector<MStlTriangle*>& group, Take&& take)
{
    Flag(seed) = 1;
    queue.push_back(seed);
    while (!queue.empty()) {
        MStlTriangle* t = queue.front();
        queue.pop_front();
        group.push_back(t);
        for (int k = 0; k < 3; ++k) {
            MStlTriangle* n = Neighbour(t, k);
            if (n && !Flag(n) && take(t, n)) {
                // Flagged when queued, not when taken out, so a triangle reached from two
                // neighbours enters the group once. The queue is empty again on return, which lets
                // callers reuse it for the next seed.
                Flag(n) = 1;
                queue.push_back(n);
            }
        }
    }
}

double Area(const std::vector<MStlTriangle*>& group)
{
    double a = 0;
    for (const MStlTriangle* t : group)
        a += t->CalculateArea();
    return a;
}

float ClampedDraftAngle(float degrees)
{
    // NaN is tested first because std::clamp would return it unchanged. An angle of -5 becomes 0
    // and 120 becomes 90.
    return std::isnan(degrees) ? 0.0f : std::clamp(degrees, 0.0f, 90.0f);
}

} // namespace

bool MStlDivider::Run()
{
    m_groups.clear();
    m_written.clear();
    m_failed.clear();
    // Without a mesh there is nothing to divide, which counts as success except for writing files,
    // where the caller expects output.
    if (!mesh)
        return action != WriteFiles;
    // The claim is a local object and so lasts until Run returns, covering the division and the
    // action alike.
    MStlScratchClaim claim(mesh, MStlScratch::TriangleByte, "mesh divider", this);
    // The criteria that look at each triangle once take it straight from the walk over the
    // mesh; the others keep the walk's order at hand.
    std::vector<MStlTriangle*> all;
    if (criterion == ByNormalAngle || criterion == ByDraftDirection || criterion == ByShell) {
        all.reserve(mesh->CountTriangles());
        mesh->ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
    }

    switch (criterion) {
    case ByNormalAngle:
        DivideByNormalAngle(all);
        break;
    case ByColour:
        DivideByColour();
        break;
    case ByMarking:
        DivideByMarking();
        break;
    case BySurface:
        DivideBySurface();
        break;
    case ByDraftDirection:
        DivideByDraftDirection(all);
        break;
    case ByShell:
        DivideByShell(all);
        break;
    default:
        break;
    }

    switch (action) {
    case WriteFiles:
        // With a mesh present, this is the one action whose outcome reaches the caller. The others
        // end in true even when they found nothing to do, such as registering collections without
        // a matching holder.
        return WriteGroupFiles();
    case MakeSurfaces:
        MakeGroupSurfaces();
        break;
    case ColourGroups:
        ColourGroupTriangles();
        break;
    case MarkDraft:
        MarkDraftGroups();
        break;
    case KeepLargest:
        KeepLargestGroups();
        break;
    case MarkDraftWithColours:
        MarkDraftWithSteepness();
        break;
    case RegisterCollections:
        RegisterGroupCollections();
        break;
    default:
        break;
    }
    return true;
}

// ---- criteria ----

void MStlDivider::DivideByNormalAngle(const std::vector<MStlTriangle*>& all)
{
    ClearFlags(all);
    const double c = std::cos(double(angle) * kPi / 180.0);
    std::deque<MStlTriangle*> queue;
    // Each neighbour is compared with the triangle it was reached from, not with the seed. With a
    // limit of 30 degrees, a strip bending 20 degrees at each edge stays one group however far it
    // turns in total, while a single edge of 40 degrees separates two groups unless another path
    // joins them.
    for (MStlTriangle* seed : all)
        if (!Flag(seed))
            Grow(seed, queue, m_groups.emplace_back(), [c](const MStlTriangle* t, const MStlTriangle* n) {
                return Dot(n, t) > c;
            });
}

void MStlDivider::DivideByColour()
{
    // The map stores group indexes rather than pointers, because m_groups may move its elements as
    // it grows.
    std::unordered_map<uint32_t, size_t> groupOf;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        const uint32_t colour = *t->GetColor();
        // Colours with the top bit set share one key whatever their other bits hold. The remaining
        // colours are compared by their low 24 bits, so their keys cannot equal 0xFFFFFFFF.
        const uint32_t key = (colour & 0x80000000u) ? 0xFFFFFFFFu : colour & 0x00FFFFFFu;
        const auto [it, added] = groupOf.emplace(key, m_groups.size());
        if (added)
            m_groups.emplace_back();
        m_groups[it->second].push_back(t);
    });
}

void MStlDivider::DivideByMarking()
{
    // A group per (marked, lowest mark bit), in the order the keys first appear: what a scan
    // from each new key's first triangle to the end would gather, in one pass.
    IStlMarkTriangles& marking = mesh->GetMarking();
    std::unordered_map<int, size_t> groupOf;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        // Marked and unmarked triangles with the same lowest bit get different keys: bit 2 gives
        // 18 when marked and 2 when not. The two ranges stay apart as long as the bit values span
        // no more than 16 numbers.
        const int key = (marking.IsMarked(t) ? 16 : 0) + t->GetFirstMarkBit();
        const auto [it, added] = groupOf.emplace(key, m_groups.size());
        if (added)
            m_groups.emplace_back();
        m_groups[it->second].push_back(t);
        Flag(t) = 1;
    });
}

void MStlDivider::DivideBySurface()
{
    const MStlTriangleList* current = nullptr;
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        // A group is a run of consecutive triangles with one owner, so the result depends on the
        // walk visiting a surface's triangles together. The empty test covers a first triangle
        // without an owner, whose null would equal the initial `current` and leave no group to
        // append to.
        if (m_groups.empty() || t->owner != current) {
            // A run is at most its surface's triangles.
            m_groups.emplace_back().reserve(t->owner ? t->owner->GetCount() : 0);
            current = t->owner;
        }
        m_groups.back().push_back(t);
    });
}

void MStlDivider::DivideByDraftDirection(const std::vector<MStlTriangle*>& all)
{
    // The z of a unit normal is the sine of its angle to the horizontal, so comparing it with the
    // sine of the draft angle needs no asin per triangle. For 5 degrees s is about 0.087: a z of
    // -0.5 is down, 0.05 is side, and a z of exactly s is still side.
    const double s = std::sin(double(ClampedDraftAngle(angle)) * kPi / 180.0);
    mesh->RecalculateNormals(true);
    // The three groups exist even when empty, since the colour table and the draft marking address
    // them by fixed index.
    m_groups.resize(3);
    for (MStlTriangle* t : all)
        Flag(t) = t->normal[2] < -s ? 1 : t->normal[2] > s ? 2 : 0;
    if (reassignSideRegions)
        ReassignSideRegions(all);
    size_t counts[3] = {0, 0, 0};
    for (MStlTriangle* t : all)
        ++counts[Flag(t)];
    for (int g = 0; g < 3; ++g)
        m_groups[size_t(g)].reserve(counts[g]);
    for (MStlTriangle* t : all)
        m_groups[Flag(t)].push_back(t);
}

// Gathers each smoothly connected region of side triangles, notes how it meets the down and up
// triangles around it, and then moves the region as a whole to down or up or leaves it as side.
void MStlDivider::ReassignSideRegions(const std::vector<MStlTriangle*>& all)
{
    // Provisional codes of regions already given away: later regions neither grow into them
    // nor count them as down or up.
    constexpr uint8_t kToDown = 3, kToUp = 4;
    const double cs = std::cos(double(sideRegionAngle) * kPi / 180.0);
    MDataMask<MStlTriangle, uint8_t> inRegion(&mesh->GetMasks(), 0);
    std::deque<MStlTriangle*> queue;
    std::vector<MStlTriangle*> region;
    for (MStlTriangle* seed : all) {
        // A region that stays side keeps flag 0, so the mask is what prevents its other triangles
        // from seeding the same region again.
        if (Flag(seed) != 0 || inRegion.GetInfo(*seed))
            continue;
        bool touchesDown = false, touchesUp = false, hangsBelowDown = false, standsOnUp = false;
        bool smoothToDown = false, smoothToUp = false;
        region.clear();
        region.push_back(seed);
        inRegion.SetInfo(*seed, 1);
        queue.push_back(seed);
        while (!queue.empty()) {
            MStlTriangle* t = queue.front();
            queue.pop_front();
            for (int k = 0; k < 3; ++k) {
                MStlTriangle* n = Neighbour(t, k);
                if (!n)
                    continue;
                // Smoothness limits growth within the side triangles and also serves as evidence
                // towards down or up. A side neighbour across a sharp edge is neither joined nor
                // counted; it belongs to another region unless a smooth path leads to it.
                const bool smooth = Dot(t, n) > cs;
                switch (Flag(n)) {
                case 1:
                    touchesDown = true;
                    // The shared edge lies above the rest of t, so here the wall hangs from a down
                    // triangle. The up case below asks the opposite, and an edge level with the
                    // third corner therefore counts as standing.
                    hangsBelowDown = hangsBelowDown || EdgeAbove(t, k);
                    smoothToDown = smoothToDown || smooth;
                    break;
                case 2:
                    touchesUp = true;
                    standsOnUp = standsOnUp || !EdgeAbove(t, k);
                    smoothToUp = smoothToUp || smooth;
                    break;
                case 0:
                    if (!inRegion.GetInfo(*n) && smooth) {
                        inRegion.SetInfo(*n, 1);
                        region.push_back(n);
                        queue.push_back(n);
                    }
                    break;
                default:
                    break;
                }
            }
        }
        // The tests run from strongest to weakest: contact with one kind only, then height, then
        // smoothness, then defaultSide. A wall that both hangs from down and stands on up stays
        // side without smoothness being asked. A region touching neither kind fails every test and
        // takes defaultSide, where a value other than 1 or 2 means side.
        int to = 0; // 1 down, 2 up, 0 side
        if (touchesDown && !touchesUp)
            to = 1;
        else if (touchesUp && !touchesDown)
            to = 2;
        else if (hangsBelowDown && !standsOnUp)
            to = 1;
        else if (hangsBelowDown && standsOnUp)
            to = 0;
        else if (standsOnUp)
            to = 2;
        else if (smoothToDown && !smoothToUp)
            to = 1;
        else if (smoothToUp && !smoothToDown)
            to = 2;
        else
            to = defaultSide == 1 || defaultSide == 2 ? defaultSide : 0;
        if (to)
            for (MStlTriangle* t : region)
                Flag(t) = to == 1 ? kToDown : kToUp;
    }
    // The provisional codes must be gone before returning, because the caller uses the flag as an
    // index into three groups.
    for (MStlTriangle* t : all)
        if (Flag(t) == kToDown)
            Flag(t) = 1;
        else if (Flag(t) == kToUp)
            Flag(t) = 2;
}

void MStlDivider::DivideByShell(const std::vector<MStlTriangle*>& all)
{
    ClearFlags(all);
    // Each shell is gathered breadth first and then put in mesh order by the triangles'
    // places in the walk, rather than by a scan of the whole mesh per shell.
    MDataMask<MStlTriangle, uint32_t> place(&mesh->GetMasks(), 0);
    for (size_t i = 0; i < all.size(); ++i)
        place.SetInfo(*all[i], uint32_t(i));
    std::deque<MStlTriangle*> queue;
    for (MStlTriangle* seed : all) {
        if (Flag(seed))
            continue;
        std::vector<MStlTriangle*>& group = m_groups.emplace_back();
        // With every neighbour accepted, a shell ends only where Neighbour finds no triangle
        // across an edge.
        Grow(seed, queue, group, [](const MStlTriangle*, const MStlTriangle*) { return true; });
        std::sort(group.begin(), group.end(),
                  [&place](const MStlTriangle* a, const MStlTriangle* b) { return place.GetInfo(*a) < place.GetInfo(*b); });
        for (MStlTriangle* t : group)
            Flag(t) = 2;
    }
}

// ---- actions ----

bool MStlDivider::WriteGroupFiles()
{
    // Files are written only where the caller says, never into whatever folder is current.
    if (outputFolder.empty())
        return false;
    const bool byColour = criterion == ByColour;
    const bool sourceColours = mesh->GetTriangleColors().GetMask() != nullptr;
    MStlBase work;
    bool ok = true;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        const std::vector<MStlTriangle*>& group = m_groups[i];
        MStlDisplayAttributes material = mesh->GetDisplayAttributes();
        // Grouped by colour, a file has a single colour, so it goes into the material and the
        // triangles get none of their own. For other criteria the mesh's material is kept and
        // triangle colours are copied one by one.
        if (byColour && !group.empty()) {
            material = MStlDisplayAttributes{};
            material.material0 = 0xFF808080u;
            material.colour = *group.front()->GetColor() & 0x00FFFFFFu;
            material.material2 = 0xFF808080u;
            material.material3 = 0xFF000000u;
            material.materialValue = 20.0f;
            material.hasColour = true;
        }
        work.SetDisplayAttributes(material);
        for (MStlTriangle* t : group) {
            MStlPoint* a = work.AddPoint(t->points[0]->x, t->points[0]->y, t->points[0]->z);
            MStlPoint* b = work.AddPoint(t->points[1]->x, t->points[1]->y, t->points[1]->z);
            MStlPoint* c = work.AddPoint(t->points[2]->x, t->points[2]->y, t->points[2]->z);
            MStlTriangle* copy = work.AddTriangle(a, b, c);
            if (copy && !byColour && sourceColours && !(*t->GetColor() & 0x80000000u))
                SetTriangleColor(work, copy, *t->GetColor());
        }
        work.Update(0xFFFF);
        // The number is the group's index padded to three digits: group 0 gives test000, group 12
        // test012 and group 1000 test1000. An empty group still gets its file.
        const std::wstring name = hvn::win::FormatW(L"test%03d", int32_t(i));
        const MFileName fileName(outputFolder.c_str(), name.c_str(), L"stl");
        MFile file(262144);
        bool written = file.OPEN_WRITE(fileName);
        written = written && work.WriteBinaryStl(file, true);
        file.CLOSE();
        // The result is read after closing, so an error that shows only when the file is closed
        // also counts. A failed file does not stop the loop; its name goes to m_failed and the
        // next group is written.
        written = written && file.GET_RESULT() == 0;
        (written ? m_written : m_failed).push_back(fileName.GET());
        ok = ok && written;
        work.Clear(false);
    }
    return ok;
}

void MStlDivider::MakeGroupSurfaces()
{
    MStlSurfaceList& root = mesh->GetSurfaceList();
    // A mesh whose root takes no new surfaces moves its groups into its default surface;
    // one without any surface leaves its triangles where they are.
    MStlSurface* fallback = root.MayHoldSurfaces() ? nullptr : root.GetCount() ? root.GetSurface(0) : nullptr;
    for (const std::vector<MStlTriangle*>& group : m_groups) {
        MStlSurface* target = root.MayHoldSurfaces() ? root.NewSurface() : fallback;
        if (!target)
            return;
        MStlTriangleList& list = target->GetTriangles();
        for (MStlTriangle* t : group) {
            if (t->owner == &list)
                continue;
            // Must come before the splice, while t->owner still names the list the triangle is
            // leaving.
            if (t->owner && t->owner->GetItem())
                t->owner->GetItem()->GetTracker().MarkChanged();
            list.Splice(t);
        }
    }
}

void MStlDivider::ColourGroupTriangles()
{
    const size_t n = m_groups.size();
    for (size_t i = 0; i < n; ++i) {
        MStlColor colour = 0;
        // Groups without a table entry get evenly spaced hues: four groups get 0, 0.25, 0.5 and
        // 0.75. The fraction never reaches 1, which on a colour wheel would repeat the first hue.
        if (criterion == ByDraftDirection && i < m_colourCount)
            colour = m_colourTable[i] & 0x00FFFFFFu;
        else
            HlsToColorRef(colour, float(i) / float(n), 0.5f, 1.0f);
        for (MStlTriangle* t : m_groups[i])
            SetTriangleColor(*mesh, t, colour);
    }
}

void MStlDivider::MarkDraftGroups()
{
    IStlMarkTriangles& marking = mesh->GetMarking();
    // Side triangles lose their mark, down triangles get bit 0 and up triangles bit 1. After
    // another criterion only the first three groups are touched.
    for (size_t g = 0; g < m_groups.size() && g < 3; ++g)
        for (MStlTriangle* t : m_groups[g]) {
            if (g == 0)
                marking.Unmark(t);
            else
                marking.MarkBit(t, int(g) - 1);
        }
}

void MStlDivider::KeepLargestGroups()
{
    const auto measure = [this](size_t g) {
        // A measure other than 0 or 1 rates every group 0, and the loop below then simply keeps
        // the first keepCount groups.
        return keepMeasure == 0 ? double(m_groups[g].size()) : keepMeasure == 1 ? Area(m_groups[g]) : 0.0;
    };
    std::vector<size_t> kept;
    std::vector<double> measures;
    // A count of zero or less leaves no room, so every group's triangles are removed from the
    // mesh.
    const size_t room = keepCount > 0 ? size_t(keepCount) : 0;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        if (kept.size() < room) {
            kept.push_back(g);
            measures.push_back(measure(g));
            continue;
        }
        if (room == 0 || (keepMeasure != 0 && keepMeasure != 1))
            continue;
        const size_t smallest = size_t(std::min_element(measures.begin(), measures.end()) - measures.begin());
        const double m = measure(g);
        // Strictly greater, so on a tie the earlier group stays. Keeping 2 of groups sized 5, 3, 8
        // and 3: the first two fill the room, 8 replaces 3, and the last 3 does not beat 5, which
        // leaves groups 0 and 2.
        if (m > measures[smallest]) {
            kept[smallest] = g;
            measures[smallest] = m;
        }
    }
    std::vector<bool> keep(m_groups.size(), false);
    for (size_t g : kept)
        keep[g] = true;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        if (keep[g])
            continue;
        for (MStlTriangle* t : m_groups[g])
            mesh->RemoveTriangle(t);
        // The deleted triangles' records are gone: the group keeps its place, empty.
        m_groups[g].clear();
    }
}

void MStlDivider::MarkDraftWithSteepness()
{
    const double radians = double(ClampedDraftAngle(angle)) * kPi / 180.0;
    mesh->RecalculateNormals(true);
    IStlMarkTriangles& marking = mesh->GetMarking();
    for (size_t g = 0; g < m_groups.size() && g < 3; ++g)
        for (MStlTriangle* t : m_groups[g]) {
            if (g != 0) {
                // Down and up share bit 0 here, unlike in MarkDraftGroups; the shading is for the
                // side group alone.
                marking.MarkBit(t, 0);
                continue;
            }
            marking.Unmark(t);
            // Vertical walls are red; walls within the draft angle of vertical shade to yellow.
            const double tilt = std::fabs(std::asin(std::clamp(double(t->normal[2]), -1.0, 1.0)));
            // A zero draft angle would divide by zero, so a tilt above 0 then counts as full. With
            // a draft angle of 10 degrees, a tilt of 4 gives 0.4, green 102 and the colour
            // 0x0066FF, whose low byte is red.
            const double g01 = radians > 0 ? std::min(1.0, tilt / radians) : tilt > 0 ? 1.0 : 0.0;
            const uint32_t green = uint32_t(std::lround(255.0 * g01));
            SetTriangleColor(*mesh, t, 0x0000FFu | (green << 8));
        }
}

void MStlDivider::RegisterGroupCollections()
{
    MStlTriangleCollectionManagerBase* holder = collectionHolder;
    // The mask and the collections belong to the holder's mesh, so a holder of a different mesh is
    // left untouched.
    if (!holder || holder->GetMesh() != mesh)
        return;
    holder->DeleteCollections();
    const int32_t mid = MStlTriangleCollectionManagerBase::MidHeight(mesh);
    MStlCollectionMask& mask = holder->GetCollectionMask();
    for (const std::vector<MStlTriangle*>& group : m_groups) {
        auto c = std::make_unique<MMTriangleGroupDivider>(holder);
        c->SetKeepsArray(true);
        for (MStlTriangle* t : group) {
            // The mask keeps a plain pointer to the collection. It stays valid after the release
            // below, which hands the same object to the holder.
            mask.SetInfo(*t, c.get());
            c->AddTriangle(t, mid);
        }
        holder->AdoptCollection(c.release());
    }
}
