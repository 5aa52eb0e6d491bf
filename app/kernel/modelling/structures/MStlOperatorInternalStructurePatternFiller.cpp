/*
 * Turns one unit cell into a filled part in stages that run strictly in order from Operate:
 * prepare the cell, lay the grid, build the variants, place them, then stitch and combine. Each
 * stage leaves its outcome in a member that the next one reads: the prepared cell in m_working,
 * the grid in m_grid and the filled cells in m_cells. A six-bit code for a cell's filled
 * neighbours links the later stages, since it picks which variant is built and which one is
 * placed. Coordinates are 32-bit integers, while boxes, spans and positions are worked out in 64
 * bits and narrowed at the end.
 */
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/modelling/structures/PatternPointProcessors.h"
#include "kernel/modelling/structures/VolumeStructureTrim.h"
#include "kernel/repair/profile/AutomaticFix.h"

namespace {

using Base = MStlOperatorInternalStructurePatternFillerBase;

// Minimum x, y, z, maximum x, y, z of the points the triangles and graph edges use; false
// for a mesh with neither.
bool UsedBox(MStlBase* mesh, int64_t box[6])
{
    // Until the first point arrives the box holds nothing, so that point sets all six values and
    // later ones only widen them. When false is returned the box is still unset and must not be
    // read.
    bool any = false;
    const auto widen = [&](const MStlPoint* p) {
        const int64_t c[3] = {p->x, p->y, p->z};
        for (int a = 0; a < 3; ++a) {
            box[a] = any ? std::min(box[a], c[a]) : c[a];
            box[a + 3] = any ? std::max(box[a + 3], c[a]) : c[a];
        }
        any = true;
    };
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            widen(p);
    });
    // Graph edges count as well as triangles, so a cell made only of graphs still has an extent to
    // stretch and repeat.
    std::vector<MStlGraph*> graphs;
    CollectStlGraphs(mesh->GetGraphFeature(), graphs);
    for (MStlGraph* g : graphs)
        for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next()) {
            widen(e->first);
            widen(e->second);
        }
    return any;
}

bool HasGraphs(MStlBase* mesh)
{
    std::vector<MStlGraph*> graphs;
    CollectStlGraphs(mesh->GetGraphFeature(), graphs);
    return !graphs.empty();
}

// A copy of the source's triangles and graphs into the target through the mapping.
void CopyThrough(MStlBase* source, MStlBase* target, MStlCloner::Transformation& mapping)
{
    // The cloner keeps only a pointer to the mapping, so the mapping has to outlive it; both
    // copies below therefore finish inside this call.
    MStlCloner cloner(source, target);
    cloner.mergePoints = true;
    cloner.transformation = &mapping;
    CopyPatternSurfaces(source, cloner, false);
    CopyPatternGraphs(cloner, source, false);
}

// A parameter missing from the set is treated as an empty value, so the cast throws
// boost::bad_any_cast just as it does for a value of another type.
PatternMeshHandle HandleParam(const IDynamicParams& set, const wchar_t* name)
{
    const IParam* p = set.Find(name);
    return boost::any_cast<PatternMeshHandle>(p ? p->GetValue() : boost::any());
}

} // namespace

const wchar_t* MStlOperatorInternalStructurePatternFillerBase::ReturnCodeText(int32_t code)
{
    switch (code) {
    case RC_OK: return L"RC_OK";
    case RC_CANNOT_POST_SUBTRACT_IF_UNIT_CELL_CONTAINS_GRAPHS: return L"RC_CANNOT_POST_SUBTRACT_IF_UNIT_CELL_CONTAINS_GRAPHS";
    case RC_CANNOT_POST_SUBTRACT_WITHOUT_UNIFYING_UNIT_CELLS: return L"RC_CANNOT_POST_SUBTRACT_WITHOUT_UNIFYING_UNIT_CELLS";
    default: return L"";
    }
}

// The names registered here are the ones the constructor looks up, so both places must change
// together. mergeElements is not registered and reaches the constructor only through the set's own
// MParams.
void MStlOperatorInternalStructurePatternFillerBase::MParams::DeclareParameters(MDynamicParams<MParams>& set)
{
    using namespace PatternFillerParamNames;
    MParams& p = set.Params();
    for (const wchar_t* name : {kBasic, kMaster, kResult})
        set.AddParam(new MParamVariableType(name, name));
    const wchar_t* stretched[3] = {kStretchedX, kStretchedY, kStretchedZ};
    const wchar_t* cells[3] = {kCellX, kCellY, kCellZ};
    const wchar_t* offsets[3] = {kOffsetX, kOffsetY, kOffsetZ};
    for (int a = 0; a < 3; ++a)
        set.AddParam(new MParamByRef<int32_t>(stretched[a], stretched[a], p.stretched[a]));
    for (int a = 0; a < 3; ++a)
        set.AddParam(new MParamByRef<int32_t>(cells[a], cells[a], p.cell[a]));
    set.AddParam(new MParamByRef<int32_t>(kPostBoolean, kPostBoolean, p.postBoolean));
    set.AddParam(new MParamByRef<bool>(kUnify, kUnify, p.unify));
    set.AddParam(new MParamByRef<bool>(kStitch, kStitch, p.stitch));
    for (int a = 0; a < 3; ++a)
        set.AddParam(new MParamByRef<int32_t>(offsets[a], offsets[a], p.offset[a]));
    set.AddParam(new MParamByRef<int32_t>(kFillMode, kFillModeText, p.fillMode));
}

// Only the fields named here are set; every other field keeps what the profile already held, so
// the caller should pass a fresh one.
void SetPatternStitchProfile(MStlBaseOperatorFixerProfile& profile)
{
    profile.automatic.normals = false;
    profile.automatic.stitch = true;
    profile.automatic.holes = true;
    profile.automatic.unify = false;
    profile.automatic.sharpTriangles = false;
    profile.badEdges.selfEstimate = false;
    profile.holes.holesType = 0;
    profile.holes.conditional = true;
    profile.holes.markNewTriangles = false;
    profile.holes.tangent = false;
    profile.holes.gridSize = 0;
    profile.holes.onlyFlaggedBorders = false;
    profile.triangles.conditionalUnify = false;
}

MStlPatternFiller::MStlOperatorInternalStructurePatternFiller(const IDynamicParams& set)
    : m_basic(HandleParam(set, PatternFillerParamNames::kBasic)),
      m_master(HandleParam(set, PatternFillerParamNames::kMaster)),
      m_result(HandleParam(set, PatternFillerParamNames::kResult))
{
    using namespace PatternFillerParamNames;
    const wchar_t* stretched[3] = {kStretchedX, kStretchedY, kStretchedZ};
    const wchar_t* cells[3] = {kCellX, kCellY, kCellZ};
    const wchar_t* offsets[3] = {kOffsetX, kOffsetY, kOffsetZ};
    // A set of another type can't supply mergeElements, so the default stays in force there.
    if (const auto* own = dynamic_cast<const MStlPatternFillerParams*>(&set))
        m_params.mergeElements = own->Params().mergeElements;
    for (int a = 0; a < 3; ++a) {
        m_params.stretched[a] = GetParamValue<int32_t>(set, stretched[a]);
        m_params.cell[a] = GetParamValue<int32_t>(set, cells[a]);
        m_params.offset[a] = GetParamValue<int32_t>(set, offsets[a]);
    }
    m_params.postBoolean = GetParamValue<int32_t>(set, kPostBoolean);
    m_params.unify = GetParamValue<bool>(set, kUnify);
    m_params.stitch = GetParamValue<bool>(set, kStitch);
    m_params.fillMode = GetParamValue<int32_t>(set, kFillMode);
    // The master is measured here, at construction, so an unset offset follows the master as it is
    // now and not as it may be when Operate runs. Each axis is handled alone: one given offset
    // doesn't stop the other two from being filled in.
    int64_t box[6];
    if (MStlBase* master = m_master.GetMesh(); master && UsedBox(master, box))
        for (int a = 0; a < 3; ++a)
            if (m_params.offset[a] == kUnsetOffset)
                m_params.offset[a] = int32_t(box[a]);
}

MStlPatternFiller::~MStlOperatorInternalStructurePatternFiller() = default;

// Works in two passes, stretch and then snap, because the box to snap to is known only once the
// stretched cell has been measured. The basic mesh is only read; false means it is empty or flat
// on an axis to be stretched.
bool MStlPatternFiller::PrepareUnitCell()
{
    MStlBase* basic = m_basic.GetMesh();
    int64_t box[6];
    if (!UsedBox(basic, box))
        return false;
    // The scale is wanted size over present extent: a cell 2000 wide with a stretched size of 5000
    // gets 2.5. Size 0 is tested first, so a flat axis is accepted as long as it isn't stretched.
    double scale[3];
    for (int a = 0; a < 3; ++a) {
        const double extent = double(box[a + 3] - box[a]);
        if (m_params.stretched[a] == 0) {
            scale[a] = 1.0;
        } else if (extent == 0) {
            return false; // a flat cell cannot be stretched across its flat axis
        } else {
            scale[a] = double(m_params.stretched[a]) / extent;
        }
    }
    // No shift is applied, so the prepared cell need not start at 0; PlaceCells and the placement
    // matrices subtract its minimum themselves.
    const int32_t none[3] = {0, 0, 0};
    PatternAffineProcessor stretch(scale, none);
    MStlBase stretchedCell;
    CopyThrough(basic, &stretchedCell, stretch);
    int64_t sbox[6];
    if (!UsedBox(&stretchedCell, sbox))
        return false;
    int32_t snapBox[6];
    for (int i = 0; i < 6; ++i)
        snapBox[i] = int32_t(sbox[i]);
    PatternBoundaryProcessor snap(snapBox);
    m_working = std::make_unique<MStlBase>();
    CopyThrough(&stretchedCell, m_working.get(), snap);
    return true;
}

bool MStlPatternFiller::BuildGrid()
{
    int64_t work[6], master[6];
    if (!UsedBox(m_working.get(), work) || !UsedBox(m_master.GetMesh(), master))
        return false;
    // The cell's own extents are used only when all three sizes are 0. With sizes such as 1000,
    // 1000, 0 the third pitch is 0 and the grid is refused below.
    const bool fromCell = m_params.cell[0] == 0 && m_params.cell[1] == 0 && m_params.cell[2] == 0;
    for (int a = 0; a < 3; ++a) {
        const int64_t c = fromCell ? work[a + 3] - work[a] : m_params.cell[a];
        if (c < 1 || c > INT32_MAX)
            return false;
        const int64_t o = m_params.offset[a];
        // Finds how far the master's minimum lies past the grid line at or below it. C++
        // remainders take the sign of the dividend, so c is added before the second remainder.
        // With c 1000, offset 0 and minimum -300: -300 + 1000 gives r = 700, and the origin
        // becomes -1000.
        const int64_t r = (c + (master[a] - o) % c) % c;
        const int64_t origin = master[a] - r;
        const int64_t span = master[a + 3] - origin;
        // Rounds up so that the last, partly covered cell is included: from origin -1000 to a
        // maximum of 2500 the span is 3500, which gives 3 + 1 = 4 cells. A span of 0, from a
        // master flat on this axis and lying on a grid line, gives 0 cells and is refused.
        const int64_t count = span / c + (span % c != 0);
        if (count < 1 || count > INT32_MAX)
            return false;
        m_grid.origin[a] = int32_t(origin);
        m_grid.pitch[a] = int32_t(c);
        m_grid.count[a] = int32_t(count);
    }
    // Only the low byte selects the mode, so 0x101 acts as mode 1. Mode 0 starts with every cell
    // filled and needs no selection; the others start empty and leave the filling to
    // SelectPatternCells.
    const int mode = m_params.fillMode & 0xFF;
    if (mode > 2 || !m_cells.Reset(m_grid, mode == 0 ? 1 : 0))
        return false;
    return mode == 0 || SelectPatternCells(m_master.GetMesh(), m_cells, mode);
}

// Bits 0 to 2 stand for the filled neighbours at +x, +y, +z and bits 3 to 5 for those at -x, -y,
// -z. Neighbours at +x and -z give 1 + 32 = 33. Border cells also ask for indices -1 and count,
// which must not read as 1.
int MStlPatternFiller::NeighbourCode(int64_t i, int64_t j, int64_t k) const
{
    const int64_t steps[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    int code = 0;
    for (int b = 0; b < 6; ++b)
        if (m_cells.Get(i + steps[b][0], j + steps[b][1], k + steps[b][2]) == 1)
            code |= 1 << b;
    return code;
}

// Builds the cell together with its filled neighbours in a scratch mesh, unites them, and keeps
// only what came from the cell itself. The faces between joined cells can thus be settled once per
// code instead of once per placed cell.
void MStlPatternFiller::BuildVariant(int code, MStlBase& variant) const
{
    MStlBase cell;
    MStlSurface* centre = cell.GetSurfaceList().NewSurface();
    centre->SetName(kCentreSurfaceName);
    MStlSurface* neighbours = cell.GetSurfaceList().NewSurface();
    const int32_t p[3] = {m_grid.pitch[0], m_grid.pitch[1], m_grid.pitch[2]};
    // Entry e belongs to bit e - 1 of the code, so this order must match the steps in
    // NeighbourCode. Entry 0 is the cell itself and is added for every code.
    const int32_t shifts[7][3] = {{0, 0, 0},     {p[0], 0, 0},  {0, p[1], 0}, {0, 0, p[2]},
                                  {-p[0], 0, 0}, {0, -p[1], 0}, {0, 0, -p[2]}};
    m_working->ForEachTriangle([&](MStlTriangle* t) {
        for (int e = 0; e < 7; ++e) {
            if (e > 0 && !(code & (1 << (e - 1))))
                continue;
            MStlPoint* corner[3];
            for (int c = 0; c < 3; ++c)
                corner[c] = cell.AddPoint(t->points[c]->x + shifts[e][0], t->points[c]->y + shifts[e][1],
                                          t->points[c]->z + shifts[e][2]);
            // Corners are compared as points of the scratch mesh, so a triangle with two corners
            // on the same point is dropped before the union sees it.
            if (corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2])
                cell.AddTriangle(corner[0], corner[1], corner[2], e == 0 ? centre : neighbours);
        }
    });
    if (m_params.unify)
        UnifyMesh(&cell);
    // Only the cell's own share stays: joined with its neighbours and cut where it meets
    // them, or the plain cell.
    std::vector<MStlTriangle*> others;
    // The cell's share is recognised by its surface name, not by the pointer from above, so the
    // name has to be one that no other surface carries. Triangles without a surface are removed
    // too.
    cell.ForEachTriangle([&](MStlTriangle* t) {
        const MStlSurface* s = PatternMeshHandle::SurfaceOf(t);
        if (!s || std::wstring(s->GetName()) != kCentreSurfaceName)
            others.push_back(t);
    });
    // Removal waits until the walk over the triangles is over, so the list isn't changed while it
    // is being traversed.
    for (MStlTriangle* t : others)
        cell.RemoveTriangle(t);
    const double one[3] = {1, 1, 1};
    const int32_t none[3] = {0, 0, 0};
    PatternAffineProcessor identity(one, none);
    {
        MStlCloner cloner(&cell, &variant);
        cloner.mergePoints = true;
        cloner.transformation = &identity;
        CopyPatternSurfaces(&cell, cloner, false);
    }
    // The graphs are taken from the prepared cell because the scratch mesh received triangles
    // only. They are therefore copied whole, neither united with the neighbours nor cut by them.
    MStlCloner graphs(m_working.get(), &variant);
    graphs.mergePoints = true;
    graphs.transformation = &identity;
    CopyPatternGraphs(graphs, m_working.get(), false);
}

// Expects a built variant for the code of every filled cell, and the same m_cells from which
// Operate worked out the codes; a change in between would pick an empty variant.
void MStlPatternFiller::PlaceCells(const std::vector<std::unique_ptr<MStlBase>>& variants)
{
    MStlBase* result = m_result.GetMesh();
    int64_t work[6];
    UsedBox(m_working.get(), work);
    // One cloner per code, made at first use and kept for all cells that share the code. The
    // cloners refer to the variants, which must live until this returns.
    std::vector<std::unique_ptr<MStlCloner>> cloners(variants.size());
    const double one[3] = {1, 1, 1};
    const PatternGrid& g = m_grid;
    for (int64_t i = 0; i < g.count[0]; ++i)
        for (int64_t j = 0; j < g.count[1]; ++j)
            for (int64_t k = 0; k < g.count[2]; ++k) {
                if (m_cells.Get(i, j, k) != 1)
                    continue;
                const int code = NeighbourCode(i, j, k);
                std::unique_ptr<MStlCloner>& cloner = cloners[size_t(code)];
                if (!cloner) {
                    cloner = std::make_unique<MStlCloner>(variants[size_t(code)].get(), result);
                    cloner->mergePoints = true;
                    cloner->skipDuplicateEdges = true;
                }
                const int64_t idx[3] = {i, j, k};
                int32_t shift[3];
                // Moves the prepared cell's minimum onto the grid corner. With origin -1000, index
                // 2, pitch 1000 and a minimum of 50 the shift is 950, so 50 lands on 1000.
                for (int a = 0; a < 3; ++a)
                    shift[a] = int32_t(int64_t(g.origin[a]) + idx[a] * g.pitch[a] - work[a]);
                PatternAffineProcessor place(one, shift);
                cloner->transformation = &place;
                CopyPatternSurfaces(variants[size_t(code)].get(), *cloner, m_params.mergeElements);
                CopyPatternGraphs(*cloner, variants[size_t(code)].get(), m_params.mergeElements);
                // The mapping lives only for this round of the loop while the cloner stays, so the
                // pointer is cleared before it would dangle.
                cloner->transformation = nullptr;
            }
}

bool MStlPatternFiller::Operate()
{
    m_returnCode = RC_OK;
    m_builtCodes = 0;
    MStlBase* basic = m_basic.GetMesh();
    MStlBase* master = m_master.GetMesh();
    MStlBase* result = m_result.GetMesh();
    // These refusals come before the test for missing meshes, so a subtraction without unifying
    // reports its code even when there is no master.
    if (m_params.postBoolean == 2) {
        if (basic && HasGraphs(basic)) {
            m_returnCode = RC_CANNOT_POST_SUBTRACT_IF_UNIT_CELL_CONTAINS_GRAPHS;
            return false;
        }
        if (!m_params.unify) {
            m_returnCode = RC_CANNOT_POST_SUBTRACT_WITHOUT_UNIFYING_UNIT_CELLS;
            return false;
        }
    }
    // The order matters: BuildGrid measures the cell that PrepareUnitCell makes. A failure here
    // leaves the return code at RC_OK, so callers need the returned bool as well.
    if (!basic || !master || !result || !PrepareUnitCell() || !BuildGrid())
        return false;

    if (m_params.postBoolean == 3) {
        m_placements.clear();
        int64_t b[6], w[6];
        UsedBox(basic, b);
        UsedBox(m_working.get(), w);
        double stretch[3];
        // The stretch is measured from the prepared cell instead of taken from the parameters, so
        // the matrices agree with the snapped size. A flat axis gets 1.0, which avoids a division
        // by zero.
        for (int a = 0; a < 3; ++a) {
            const double extent = double(b[a + 3] - b[a]);
            stretch[a] = extent == 0 ? 1.0 : double(w[a + 3] - w[a]) / extent;
        }
        for (int64_t i = 0; i < m_grid.count[0]; ++i)
            for (int64_t j = 0; j < m_grid.count[1]; ++j)
                for (int64_t k = 0; k < m_grid.count[2]; ++k) {
                    if (m_cells.Get(i, j, k) != 1)
                        continue;
                    const int64_t idx[3] = {i, j, k};
                    double m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
                    for (int a = 0; a < 3; ++a) {
                        const double corner = double(m_grid.origin[a]) + double(idx[a]) * m_grid.pitch[a];
                        // The scale sits on the diagonal and the shift in the last column of each
                        // row. With a basic minimum of 100, stretch 2.5 and corner 1000 the shift
                        // is 750, and 100 * 2.5 + 750 gives 1000 again.
                        m[5 * a] = stretch[a];
                        m[4 * a + 3] = corner - double(b[a]) * stretch[a];
                    }
                    MMTransformMatrix placement;
                    placement.SetMatrix(m);
                    m_placements.push_back(placement);
                }
        return true;
    }

    // Kept so that the result bears its own name again after the steps below, also when the
    // boolean fails.
    const std::wstring name = result->GetName();
    // One bit per code, 64 in all. Two filled cells side by side along x have codes 1 and 8, so
    // used is 2 + 256 = 258 and just two variants are built.
    uint64_t used = 0;
    for (int64_t i = 0; i < m_grid.count[0]; ++i)
        for (int64_t j = 0; j < m_grid.count[1]; ++j)
            for (int64_t k = 0; k < m_grid.count[2]; ++k)
                if (m_cells.Get(i, j, k) == 1) // only the cells that are placed need their variant
                    used |= uint64_t(1) << NeighbourCode(i, j, k);
    std::vector<std::unique_ptr<MStlBase>> variants;
    for (int code = 0; code < 64; ++code) {
        // Codes that don't occur still get an empty mesh, which keeps the index in the list equal
        // to the code.
        variants.push_back(std::make_unique<MStlBase>());
        if (used & (uint64_t(1) << code)) {
            BuildVariant(code, *variants.back());
            m_builtCodes |= uint64_t(1) << code;
        }
    }
    PlaceCells(variants);
    // The result now holds its own copies, so the variants' memory is released before stitching
    // and the boolean.
    variants.clear();

    if (m_params.stitch) {
        AutomaticFixTarget target;
        target.mesh = result;
        SetPatternStitchProfile(target.ownProfile);
        RunAutomaticFix(target);
    }
    // Stays at kDone when no boolean is asked for, so the run then counts as successful.
    int code = MrtOperatorBoolean::kDone;
    if (m_params.postBoolean == 1) {
        // Cells that weren't united, or that contain graphs, are trimmed against the master; only
        // united cells made purely of triangles go through the mesh boolean.
        if (!m_params.unify || HasGraphs(basic))
            code = TrimMeshByMesh(result, master, false);
        else
            CombineMeshList(&code, result, {master, result});
    } else if (m_params.postBoolean == 2) {
        // The subtraction works on a copy of the master, so the caller's part isn't handed over
        // for change, while the pattern is both the tool and the mesh that receives the outcome.
        MStlBase part;
        part.CopyFrom(*master);
        MergeAndSubtract({&part}, &code, {result}, result);
    }
    result->SetName(name.c_str());
    return code == MrtOperatorBoolean::kDone;
}
