/*
 * Slices one mesh, optionally placed, at one layer into the target M2DSlice. Run makes slicers for
 * the mesh's current storage state, cuts the triangles into contours, then handles the graph
 * edges: without element information they become clipped points or vectors, with it each edge
 * becomes a beam whose cross-section is united with the contours. The contour and graph passes
 * fill a temporary slice that is appended to the target, while the beam pass edits the target's
 * contours directly. Slicers, the beam index and the beams cutting the last layer are kept between
 * runs, so neighbouring layers cost less than the first.
 */
#include "slicing/slicer/MStlBaseOperatorCreateSlice.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "kernel/formats/MStlBaseElementInfo.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "slicing/operations/M2DSliceOperators.h"
#include "slicing/operations/MSliceContourUnion.h"

namespace {

using StandardSlicer =
    MStlOperatorSlicerTemplate<MSliceSourceStlStandardZOptimized, MSliceTargetM2DSlice, MSliceMediumZ, float>;
using PlacedSlicer =
    MStlOperatorSlicerTemplate<MSliceSourceStlStandardTransformedZOptimized, MSliceTargetM2DSlice, MSliceMediumZ, float>;
using CompactSlicer =
    MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompact, MSliceTargetM2DSlice, MSliceMediumZ, float>;
using CompactPlacedSlicer =
    MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompactTransformed, MSliceTargetM2DSlice, MSliceMediumZ, float>;
using GraphSlicer = MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandard, MSliceMediumZ, float>;
using PlacedGraphSlicer =
    MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandardTransformed, MSliceMediumZ, float>;

// Copies the target's tags into the temporary slice, lays the operator's tag over them for
// the scope and binds a writer with the operator's flags.
struct TemporarySlice {
    // The temporary slice takes the target's Z range. The default types are copied before the
    // override is laid on top, since copying later would write over the operator's tag. The writer
    // points at this object's own slice, so the object must stay where it was built.
    TemporarySlice(M2DSlice& target, const MStlBaseOperatorCreateSlice& op, bool pointsForGraphEdges)
        : slice(target.GetZRange())
    {
        CopyDefaultVectorTypes(target, slice);
        stamp.emplace(slice, op.vectorType, op.stampVectorType);
        writer.SetSlice(&slice);
        writer.vectorsInsteadOfContours = op.asVectors;
        writer.newVectorBlockPerPolyline = op.newBlockPerPolyline;
        writer.pointsForGraphEdges = pointsForGraphEdges;
    }
    // Everything moved after the target's own content.
    void MoveInto(M2DSlice& target)
    {
        // The override ends before the append, so the temporary slice has its own defaults back
        // when its content is moved out.
        stamp.reset();
        M2DSlice::Append(target, slice, true);
    }

    M2DSlice slice;
    // Declared after the slice it refers to, so on destruction it goes first, while the slice
    // still exists.
    std::optional<DefaultVectorTypeOverride> stamp;
    MSliceTargetM2DSlice writer;
};

} // namespace

// The slicer made for the storage and placement found at set-up, with the sources it keeps.
struct MStlBaseOperatorCreateSlice::Slicers {
    // The two sources stand before the slicers that hold raw pointers to them, so they are
    // destroyed after those slicers.
    std::unique_ptr<MSliceSourceStlStandardZOptimized> zSource;
    std::unique_ptr<MSliceSourceStlStandardTransformedZOptimized> placedSource;
    std::unique_ptr<StandardSlicer> standard;
    std::unique_ptr<PlacedSlicer> placed;
    std::unique_ptr<CompactSlicer> compact;
    std::unique_ptr<CompactPlacedSlicer> compactPlaced;
    // The compact sources are made per run; their triangle sweep stays.
    MSliceTriangleSweep compactSweep;
    std::unique_ptr<GraphSlicer> graph;
    std::unique_ptr<PlacedGraphSlicer> placedGraph;
    MSliceMediumZ medium;
};

// Constructor and destructor are defined here because Slicers is a complete type only from this
// point on, and deleting it through its owning pointer needs that.
MStlBaseOperatorCreateSlice::MStlBaseOperatorCreateSlice() = default;

MStlBaseOperatorCreateSlice::~MStlBaseOperatorCreateSlice() = default;

// A null transform and an identity one both count as not placed, so such meshes take the slicers
// that read points unplaced.
bool MStlBaseOperatorCreateSlice::IsPlaced() const { return transform && !transform->IsIdentity(); }

// Makes the contour slicer for one storage state and records that state, which Run compares to
// decide whether to come here again. An on-disk mesh gets no contour slicer. Targets start as null
// and are bound per run; the medium is shared by address, so each pass sets its levels before
// running a slicer.
void MStlBaseOperatorCreateSlice::SetUp()
{
    m_elementInfo = MStlDependency<MStlBaseElementInfoStlDependency>::FindData(mesh);
    m_slicers = std::make_unique<Slicers>();
    Slicers& s = *m_slicers;
    const MStlStorageState state = mesh->GetStorageState();
    m_setUpState = int(state);
    const bool placed = IsPlaced();
    if (state == MStlStorageState::Standard) {
        if (placed) {
            // The sources for standard storage are bound to the mesh and kept with the slicer; the
            // compact slicers get theirs only for the length of a run.
            s.placedSource = std::make_unique<MSliceSourceStlStandardTransformedZOptimized>(mesh, transform);
            s.placed = std::make_unique<PlacedSlicer>(nullptr, &s.medium, s.placedSource.get());
        } else {
            s.zSource = std::make_unique<MSliceSourceStlStandardZOptimized>(mesh);
            s.standard = std::make_unique<StandardSlicer>(nullptr, &s.medium, s.zSource.get());
        }
    } else if (state == MStlStorageState::Compact) {
        if (placed)
            s.compactPlaced = std::make_unique<CompactPlacedSlicer>(nullptr, &s.medium);
        else
            s.compact = std::make_unique<CompactSlicer>(nullptr, &s.medium);
    }
    if (placed)
        s.placedGraph = std::make_unique<PlacedGraphSlicer>(nullptr, &s.medium);
    else
        s.graph = std::make_unique<GraphSlicer>(nullptr, &s.medium);
}

// Returns 0 in every case; without a mesh or a target nothing is touched. The contour pass comes
// first because the beam pass unites whatever contours the target holds by then, joining beams to
// the body they enter.
int MStlBaseOperatorCreateSlice::Run(bool clearTarget)
{
    if (!mesh || !target)
        return 0;
    if (clearTarget) {
        // Clearing a free slice forgets its height; the caller's layer stays the slice's.
        const M2DSliceZRange range = target->GetZRange();
        target->Clear();
        target->SetZRange(range);
    }
    // A mesh that changed its storage since (brought in from disk, compacted) gets slicers
    // for what it is now; the old ones would read storage that is gone.
    if (!m_slicers || m_setUpState != int(mesh->GetStorageState()))
        SetUp();
    const int32_t z = layerZRange.reportedValue;
    ContourPass(z);
    if (!m_elementInfo)
        GraphPass(z);
    else
        BeamPass(z);
    return 0;
}

// Cuts the triangles with the plane at z. At most one of the four contour slicers exists after a
// set-up, so the branches only find out which.
void MStlBaseOperatorCreateSlice::ContourPass(int32_t z)
{
    Slicers& s = *m_slicers;
    const MStlStorageState state = MStlStorageState(m_setUpState);
    // An on-disk mesh adds no contours here; Run still goes on to its graph edges.
    if (state == MStlStorageState::OnDisk)
        return;
    const bool compact = state == MStlStorageState::Compact;
    TemporarySlice temp(*target, *this, compact ? false : graphEdgesAsPoints);
    // All three levels are equal: triangles are cut at a single height, not over the layer's
    // thickness.
    s.medium.level = s.medium.lowerZ = s.medium.upperZ = z;
    if (s.standard) {
        s.standard->SetTarget(&temp.writer);
        s.standard->Run(true);
    } else if (s.placed) {
        s.placed->SetTarget(&temp.writer);
        s.placed->Run(true);
    } else if (compact) {
        MStlCompact& c = mesh->GetHybrid().GetCompact();
        // Fans are added to the compact mesh itself when it has none, so the first run on such a
        // mesh modifies it.
        if (!c.HasFans())
            c.SetFans(true);
        if (s.compactPlaced) {
            MSliceSourceStlCompactTransformed source(&c, transform, &s.compactSweep);
            s.compactPlaced->SetTarget(&temp.writer);
            s.compactPlaced->SetSource(&source);
            s.compactPlaced->Run(true);
            // The source is a local of this block, so the slicer must let go of it before the
            // block ends or it would keep a dangling pointer. The other branches and the graph
            // pass do the same.
            s.compactPlaced->SetSource(nullptr);
        } else {
            MSliceSourceStlCompact source(&c, &s.compactSweep);
            s.compact->SetTarget(&temp.writer);
            s.compact->SetSource(&source);
            s.compact->Run(true);
            s.compact->SetSource(nullptr);
        }
    }
    temp.MoveInto(*target);
}

// Adds the graph edges as bare geometry, used when the mesh has no element information.
void MStlBaseOperatorCreateSlice::GraphPass(int32_t z)
{
    Slicers& s = *m_slicers;
    TemporarySlice temp(*target, *this, graphEdgesAsPoints);
    s.medium.level = z;
    // Points need only the crossing with the plane, so the range shrinks to z. Vectors use the
    // whole layer: for a layer from 100 to 150, an edge running from Z 0 to 300 is clipped against
    // 100 and 150.
    s.medium.lowerZ = graphEdgesAsPoints ? z : layerZRange.lowerZ;
    s.medium.upperZ = graphEdgesAsPoints ? z : layerZRange.upperZ;
    if (m_setUpState != int(MStlStorageState::Standard)) {
        StoredGraphEdges(temp.writer, s.medium);
    } else if (s.placedGraph) {
        MSliceSourceStlStandardTransformed source(mesh, transform);
        s.placedGraph->SetTarget(&temp.writer);
        s.placedGraph->SetSource(&source);
        s.placedGraph->Run(true);
        s.placedGraph->SetSource(nullptr);
    } else {
        MSliceSourceStlStandard source(mesh);
        s.graph->SetTarget(&temp.writer);
        s.graph->SetSource(&source);
        s.graph->Run(true);
        s.graph->SetSource(nullptr);
    }
    temp.MoveInto(*target);
}

// Reads edges by index from the hybrid storage, places and clips them, and writes the surviving
// ones as one block. Segments are gathered first because BeginBlock wants their number up front;
// with none left, no block is begun.
void MStlBaseOperatorCreateSlice::StoredGraphEdges(MSliceTargetM2DSlice& writer, const MSliceMediumZ& medium)
{
    // Compact and on-disk meshes keep their graph edges as point-index pairs in the storage,
    // not in the graphs' edge lists.
    std::vector<MStlGraph*> graphs;
    CollectStlGraphs(mesh->GetGraphFeature(), graphs);
    if (graphs.empty())
        return;
    MStlHybrid& hybrid = mesh->GetHybrid();
    const bool onDisk = m_setUpState == int(MStlStorageState::OnDisk);
    // Closes the store's files on every way out, including an exception. It is set up before the
    // files are opened, and its null pointer makes it do nothing for a compact mesh.
    struct Reading {
        MStlHybrid* hybrid;
        ~Reading()
        {
            if (hybrid)
                hybrid->GetStore().CloseFiles();
        }
    } reading{onDisk ? &hybrid : nullptr};
    if (onDisk)
        hybrid.GetStore().OpenForReading();
    const uint32_t points = hybrid.GetPointCount();
    const bool placed = IsPlaced();
    // Fetches one end of an edge as placed floats. An index past the point count or a failed read
    // gives false, and the caller then drops the whole edge.
    auto read = [&](uint32_t i, float out[3]) {
        int32_t x = 0, y = 0, z = 0;
        if (i >= points || !hybrid.GetPoint(i, x, y, z))
            return false;
        if (placed) {
            PlaceSlicePoint(*transform, x, y, z, out);
        } else {
            out[0] = float(x);
            out[1] = float(y);
            out[2] = float(z);
        }
        return true;
    };
    std::vector<GraphSlicer::Segment> segments;
    for (MStlGraph* g : graphs) {
        const uint32_t count = hybrid.GetGraphEdgeCount(g);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t a = 0, b = 0;
            GraphSlicer::Segment seg{};
            if (!hybrid.GetGraphEdge(i, a, b) || !read(a, seg.first) || !read(b, seg.second))
                continue;
            if (GraphSlicer::Clip(seg, medium.lowerZ, medium.upperZ))
                segments.push_back(seg);
        }
    }
    if (segments.empty())
        return;
    writer.BeginBlock(uint32_t(segments.size()));
    for (const GraphSlicer::Segment& seg : segments)
        writer.WriteSegment(seg.first, seg.second);
}

// ---- beams ----

void MStlBaseOperatorCreateSlice::ResetBeams()
{
    m_beamEdges.clear();
    m_byMin.clear();
    m_byMax.clear();
    m_beams.clear();
    m_active.clear();
    m_beamsIndexed = false;
    m_beamsStarted = false;
    m_beamCount = 0;
}

// Sets up a beam as far as its Z extent, which is all the index needs; the local frame is left to
// AdvanceBeams for beams that really get sliced. False means a compact edge names a point that
// does not exist. IndexBeams reuses one probe object for all edges, so each setter has to be
// called every time.
bool MStlBaseOperatorCreateSlice::BuildBeam(const BeamEdge& e, SlicerStlGraphEdge& beam) const
{
    MMPoint3d<double> a, b;
    MStlGraphEdgeThickness d;
    if (e.edge) {
        a = MMPoint3d<double>(e.edge->first->x, e.edge->first->y, e.edge->first->z);
        b = MMPoint3d<double>(e.edge->second->x, e.edge->second->y, e.edge->second->z);
        d = m_elementInfo->GetThickness(*e.edge);
    } else {
        // The first stored end takes the first diameter, as the element information pairs
        // them for both storages.
        const MStlCompact& c = mesh->GetHybrid().GetCompact();
        const MStlCompactEdge& ce = c.GetEdge(e.index);
        if (ce.a >= c.GetPointCount() || ce.b >= c.GetPointCount())
            return false;
        const MStlCompactPoint& p = c.GetPoint(ce.a);
        const MStlCompactPoint& q = c.GetPoint(ce.b);
        a = MMPoint3d<double>(p.x, p.y, p.z);
        b = MMPoint3d<double>(q.x, q.y, q.z);
        d = m_elementInfo->GetThicknessAt(e.index);
    }
    beam.SetDiameters(d.first, d.second);
    beam.SetPlacement(transform);
    beam.SetEnds(a, b);
    beam.SetTolerance(m_elementInfo->Tolerance);
    beam.ComputeZExtent();
    return true;
}

// Lists the beams' Z extents and sorts them by lowest and by highest Z, unless the existing index
// still fits the mesh, storage state and placement. Only extents are kept per edge; the beam
// objects stay null until a layer reaches them.
void MStlBaseOperatorCreateSlice::IndexBeams()
{
    const MStlStorageState state = MStlStorageState(m_setUpState);
    double matrix[16] = {};
    // Unlike IsPlaced, an identity transform counts as placed here. Without a transform the matrix
    // stays zero, so the comparison below still has defined values.
    const bool placed = transform != nullptr;
    if (placed)
        transform->GetMatrix(matrix);
    bool current = m_beamsIndexed && m_beamMesh == mesh && m_beamState == m_setUpState && m_beamPlaced == placed &&
                   std::memcmp(matrix, m_beamMatrix, sizeof(matrix)) == 0;
    // Edges held in memory can change between layers, so the index must also pass the geometry and
    // topology slots registered when it was built.
    if (current && state != MStlStorageState::OnDisk)
        current = m_beamGeometry.IsRegistered() && m_beamGeometry.IsValid() && m_beamTopology.IsValid();
    if (current)
        return;
    ResetBeams();
    m_beamMesh = mesh;
    m_beamState = m_setUpState;
    m_beamPlaced = placed;
    std::memcpy(m_beamMatrix, matrix, sizeof(matrix));
    SlicerStlGraphEdge probe;
    auto add = [&](MStlGraphEdge* edge, uint32_t index) {
        BeamEdge e{edge, index, 0, 0};
        if (!BuildBeam(e, probe))
            return;
        e.zmin = probe.GetZMin();
        e.zmax = probe.GetZMax();
        m_beamEdges.push_back(e);
    };
    if (state == MStlStorageState::Standard) {
        VisitStlGraphEdges(mesh->GetGraphFeature(), [&](MStlGraphEdge* e) { add(e, e->index); });
        m_beamGeometry.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"Beam index");
        m_beamTopology.RegisterCacheSlot(&mesh->GetTracker(TrackTopology), L"Beam index");
        m_beamGeometry.Validate();
        m_beamTopology.Validate();
    } else if (state == MStlStorageState::Compact) {
        const MStlCompact& c = mesh->GetHybrid().GetCompact();
        for (uint32_t i = 0, n = c.GetEdgeCount(); i < n; ++i)
            add(nullptr, i);
        m_beamGeometry.RegisterCacheSlot(&c.GetTrackers()[TrackGeometry], L"Beam index");
        m_beamTopology.RegisterCacheSlot(&c.GetTrackers()[TrackTopology], L"Beam index");
        m_beamGeometry.Validate();
        m_beamTopology.Validate();
    }
    const uint32_t n = uint32_t(m_beamEdges.size());
    m_byMin.resize(n);
    m_byMax.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        m_byMin[i] = m_byMax[i] = i;
    std::sort(m_byMin.begin(), m_byMin.end(),
              [&](uint32_t a, uint32_t b) { return m_beamEdges[a].zmin < m_beamEdges[b].zmin; });
    std::sort(m_byMax.begin(), m_byMax.end(),
              [&](uint32_t a, uint32_t b) { return m_beamEdges[a].zmax < m_beamEdges[b].zmax; });
    m_beams.resize(n);
    m_beamsIndexed = true;
}

// Brings the active set from the previous layer to z, touching only edges whose extent begins or
// ends in between. Afterwards m_beams[i] is set exactly for the indices in m_active. Layers may
// come in any order, and a repeated z changes nothing.
void MStlBaseOperatorCreateSlice::AdvanceBeams(int32_t z)
{
    auto holds = [&](uint32_t i) { return m_beamEdges[i].zmin <= z && z <= m_beamEdges[i].zmax; };
    // Beams the layer left behind (either way) go.
    size_t kept = 0;
    for (uint32_t i : m_active) {
        if (holds(i)) {
            // Compacts in place: the write position never passes the read position.
            m_active[kept++] = i;
        } else {
            m_beams[i].reset();
            --m_beamCount;
        }
    }
    m_active.resize(kept);
    auto enter = [&](uint32_t i) {
        // An edge in the examined range may still miss z: going from 100 to 150, one spanning 110
        // to 120 is looked at and rejected.
        if (m_beams[i] || !holds(i))
            return;
        auto beam = std::make_unique<SlicerStlGraphEdge>();
        if (!BuildBeam(m_beamEdges[i], *beam))
            return;
        beam->ComputeLocalFrame();
        m_beams[i] = std::move(beam);
        ++m_beamCount;
        ++m_beamBuilds;
        m_active.push_back(i);
    };
    // Position of the first entry in m_byMin with zmin above v. For lowest values 0, 10, 10, 20
    // and v = 10 it is 3, so entries equal to v count as reached.
    auto firstMinAbove = [&](int32_t v) {
        return size_t(std::upper_bound(m_byMin.begin(), m_byMin.end(), v,
                                       [&](int32_t x, uint32_t i) { return x < m_beamEdges[i].zmin; }) -
                      m_byMin.begin());
    };
    // The mirror for m_byMax: for highest values 5, 10, 10, 30 and v = 10 it is 1, so an edge
    // ending exactly at v is included.
    auto firstMaxAtLeast = [&](int32_t v) {
        return size_t(std::lower_bound(m_byMax.begin(), m_byMax.end(), v,
                                       [&](uint32_t i, int32_t x) { return m_beamEdges[i].zmax < x; }) -
                      m_byMax.begin());
    };
    if (!m_beamsStarted) {
        // First layer: every edge starting at or below z is examined once.
        for (size_t k = 0, e = firstMinAbove(z); k < e; ++k)
            enter(m_byMin[k]);
    } else if (z > m_beamZ) {
        // Upward: edges whose lowest Z the layers passed since.
        for (size_t k = firstMinAbove(m_beamZ), e = firstMinAbove(z); k < e; ++k)
            enter(m_byMin[k]);
    } else if (z < m_beamZ) {
        // Downward: edges whose highest Z the layers reached again.
        for (size_t k = firstMaxAtLeast(z), e = firstMaxAtLeast(m_beamZ); k < e; ++k)
            enter(m_byMax[k]);
    }
    m_beamsStarted = true;
    m_beamZ = z;
    // Index order makes the order of the sections independent of the direction the layers were
    // visited in.
    std::sort(m_active.begin(), m_active.end());
}

// Slices each active beam into a section of its own, moves the contours to the target and unites
// everything there, including contours that earlier passes or the caller left in it.
void MStlBaseOperatorCreateSlice::BeamPass(int32_t z)
{
    IndexBeams();
    AdvanceBeams(z);
    for (uint32_t i : m_active) {
        M2DSlice section(target->GetZRange());
        ISliceable::ContextSlice context;
        context.target = &section;
        context.layerZRange = layerZRange;
        m_beams[i]->Slice(context);
        M2DSliceContoursAccess from = section.EditContours();
        if (from->GetCount() == 0)
            continue;
        M2DSliceContoursAccess to = target->EditContours();
        TransferContours(*from, *to, true);
    }
    M2DSliceContoursAccess contours = target->EditContours();
    // Closed sections under three points go before the union, which could not use them.
    std::vector<M2DSliceContour*> degenerate;
    for (M2DSliceContour* c = contours->head; c; c = c->next)
        if (c->closed && c->pointCount < 3)
            degenerate.push_back(c);
    DeleteContours(*contours, degenerate);
    if (contours->GetCount() > 0)
        UniteOverlappingContours(*contours);
}
