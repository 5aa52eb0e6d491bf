// The internal-structure pattern filler: refusals before any work, the grid from the offsets,
// the prepared cell, joined cells that meet edge to edge, the placements-only mode, the
// variants built, the stitching profile, the final booleans and the parameter set.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

using Filler = MStlPatternFiller;
using Params = MStlOperatorInternalStructurePatternFillerBase::MParams;

// The parameter set holds pointers to these meshes, so they must outlive it and the filler; the
// tests declare them first for that reason.
struct Meshes {
    MStlBase basic, master, result;
};

// Copies the plain parameters into a set, then puts in the three mesh handles by name. The creator
// builds no operator unless all three are there.
std::unique_ptr<MStlPatternFillerParams> FillerSet(Meshes& m, const Params& p)
{
    auto set = std::make_unique<MStlPatternFillerParams>(p);
    set->Find(PatternFillerParamNames::kBasic)->SetValue(boost::any(PatternMeshHandle(&m.basic)));
    set->Find(PatternFillerParamNames::kMaster)->SetValue(boost::any(PatternMeshHandle(&m.master)));
    set->Find(PatternFillerParamNames::kResult)->SetValue(boost::any(PatternMeshHandle(&m.result)));
    return set;
}

// Union and stitching are off, so the result is the bare copies and its triangle count follows
// from the number of cells.
Params Plain()
{
    Params p;
    p.unify = false;
    p.stitch = false;
    return p;
}

// Subtraction needs unified cells without graphs. The first case breaks both rules and gets code
// 1, so graphs are tested before the union setting.
TEST(PatternFiller, SubtractionRefusalsComeFirst)
{
    struct Case {
        std::string name;
        bool graphs, unify;
        int32_t code;
    };
    const Case cases[] = {
        {"graphs, unify off", true, false, 1},
        {"graphs, unify on", true, true, 1},
        {"no graphs, unify off", false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meshes m;
        solid_test::AddBox(m.basic, 0, 0, 0, 10, 10, 10);
        if (c.graphs)
            m.basic.GetGraphFeature()->NewGraph()->GetEdges().AddEdge(m.basic.AddPoint(0, 0, 0),
                                                                      m.basic.AddPoint(10, 10, 10));
        solid_test::AddBox(m.master, 0, 0, 0, 40, 40, 40);
        m.result.SetName(L"Lattice");
        Params p = Plain();
        p.postBoolean = 2;
        p.unify = c.unify;
        auto set = FillerSet(m, p);
        Filler op(*set);
        EXPECT_FALSE(op.Operate());
        EXPECT_EQ(op.m_returnCode, c.code);
        EXPECT_EQ(m.result.CountTriangles(), 0u);
        // The master still has its 12 triangles: a refusal leaves the input alone as well as the
        // result.
        EXPECT_EQ(m.master.CountTriangles(), 12u);
        EXPECT_EQ(op.GetWorkingMesh(), nullptr); // no work done
    }
    EXPECT_EQ(std::wstring(Filler::ReturnCodeText(1)), L"RC_CANNOT_POST_SUBTRACT_IF_UNIT_CELL_CONTAINS_GRAPHS");
    EXPECT_EQ(std::wstring(Filler::ReturnCodeText(2)), L"RC_CANNOT_POST_SUBTRACT_WITHOUT_UNIFYING_UNIT_CELLS");
    EXPECT_EQ(std::wstring(Filler::ReturnCodeText(0)), L"RC_OK");
}

// The offset names any one grid line, not the start. The grid begins at the highest line not above
// the master's minimum and runs until it covers the maximum. Offset 20 gives lines at 20, 50, 80
// and 110, so the origin is 80, and four cells end at exactly 200. Offset 115 steps back to 85,
// and 115 / 30 rounds up to 4 cells.
TEST(PatternFiller, GridFromTheOffsets)
{
    struct Case {
        int32_t offset, origin, count;
    };
    // Master x from 100 to 200, pitch 30.
    const Case cases[] = {
        {Filler::kUnsetOffset, 100, 4}, // the master's minimum
        {10, 100, 4},                   // a grid line on the minimum
        {20, 80, 4},
        {115, 85, 4}, // the offset above the minimum: the line below it still
        {-5, 85, 4},
        {200, 80, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Meshes m;
        solid_test::AddBox(m.basic, 0, 0, 0, 30, 30, 30);
        solid_test::AddBox(m.master, 100, 100, 100, 200, 200, 200);
        Params p = Plain();
        p.offset[0] = c.offset;
        // Placements alone are enough to settle the grid, so no copies or booleans are needed
        // here.
        p.postBoolean = 3;
        auto set = FillerSet(m, p);
        Filler op(*set);
        // An unset offset is already resolved when the filler is constructed, before Operate runs.
        EXPECT_EQ(op.GetParams().offset[1], 100); // unset: the minimum
        ASSERT_TRUE(op.Operate());
        EXPECT_EQ(op.GetGrid().origin[0], c.origin);
        EXPECT_EQ(op.GetGrid().count[0], c.count);
        EXPECT_EQ(op.GetGrid().pitch[0], 30);
    }
}

// Unit cells that touch: a box cell stretched along x only, cells its own size. Without the
// union the copies stand face to face; with it they form one closed block.
TEST(PatternFiller, CellsTouchAndJoin)
{
    for (bool unify : {false, true}) {
        SCOPED_TRACE(unify);
        Meshes m;
        solid_test::AddBox(m.basic, 0, 0, 0, 10, 10, 10);
        solid_test::AddBox(m.master, 0, 0, 0, 40, 20, 20);
        m.result.SetName(L"Structure");
        Params p = Plain();
        // A stretched size of 0 keeps the cell's own size on that axis. Cells are thus 20 by 10 by
        // 10, and the master of 40 by 20 by 20 takes two per axis.
        p.stretched[0] = 20;
        p.unify = unify;
        auto set = FillerSet(m, p);
        Filler op(*set);
        ASSERT_TRUE(op.Operate());
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(op.GetGrid().pitch[a], a == 0 ? 20 : 10);
            EXPECT_EQ(op.GetGrid().count[a], 2);
        }
        // The volume is the same with and without the union, since the copies touch but do not
        // overlap.
        EXPECT_NEAR(modellingtest::Volume(m.result), 40.0 * 20 * 20, 1e-6);
        EXPECT_EQ(std::wstring(m.result.GetName()), L"Structure");
        // 2 x 2 x 2 cells, each with three neighbours: the eight corner codes, no other.
        uint64_t want = 0;
        // Each axis adds one bit of its pair: 1 or 8 for x, 2 or 16 for y, 4 or 32 for z. So s = 0
        // gives code 7 and s = 7 gives 56. The built codes are a 64-bit set in which code n is bit
        // n.
        for (int s = 0; s < 8; ++s)
            want |= uint64_t(1) << ((s & 1 ? 8 : 1) | (s & 2 ? 16 : 2) | (s & 4 ? 32 : 4));
        EXPECT_EQ(op.GetBuiltCodes(), want);
        const solid_test::Shape shape = solid_test::Measure(m.result);
        // No duplicates and no edges shared by more than two triangles: the walls between
        // neighbouring cells are gone.
        if (unify) {
            EXPECT_TRUE(shape.closed);
            EXPECT_EQ(shape.duplicates, 0u);
            EXPECT_EQ(shape.nonManifold, 0u);
        } else {
            // Eight boxes of 12 triangles each, with the touching walls still there twice.
            EXPECT_EQ(shape.triangles, 8u * 12);
        }
    }
}

// Two cells of 10000 fill the master along x, so the volume is 2 x 10^12. Neither the name nor the
// volume may be lost in the stitching step.
TEST(PatternFiller, StitchedResultKeepsItsName)
{
    Meshes m;
    solid_test::AddBox(m.basic, 0, 0, 0, 10000, 10000, 10000);
    solid_test::AddBox(m.master, 0, 0, 0, 20000, 10000, 10000);
    m.result.SetName(L"Stitched");
    Params p = Plain();
    p.stitch = true;
    auto set = FillerSet(m, p);
    Filler op(*set);
    ASSERT_TRUE(op.Operate());
    EXPECT_EQ(std::wstring(m.result.GetName()), L"Stitched");
    EXPECT_NEAR(modellingtest::Volume(m.result), 2e12, 1);
}

// With postBoolean 3 the filler records where copies would go and builds none. The caller's result
// mesh must come through untouched, both its triangles and its name.
TEST(PatternFiller, PlacementsOnly)
{
    Meshes m;
    // The basic cell starts at 5 and not at 0, so a placement that forgot to take off the cell's
    // own minimum would miss the grid.
    solid_test::AddBox(m.basic, 5, 5, 5, 15, 15, 15);
    solid_test::AddSphere(m.master, 0, 0, 0, 50, 24, 12);
    // Something already in the result, far from the master, so that clearing or adding would show
    // in the count.
    solid_test::AddBox(m.result, 900, 900, 900, 901, 901, 901);
    m.result.SetName(L"Kept");
    Params p = Plain();
    p.postBoolean = 3;
    p.stretched[2] = 20;
    p.fillMode = 1;
    auto set = FillerSet(m, p);
    Filler op(*set);
    ASSERT_TRUE(op.Operate());
    EXPECT_EQ(m.result.CountTriangles(), 12u);
    EXPECT_EQ(std::wstring(m.result.GetName()), L"Kept");
    ASSERT_FALSE(op.m_placements.empty());
    // Mode 1 leaves out cells the sphere does not reach, such as those at the grid's corners, so
    // there are fewer placements than cells.
    EXPECT_LT(op.m_placements.size(), size_t(op.GetGrid().count[0]) * op.GetGrid().count[1] * op.GetGrid().count[2]);
    // The first placement takes the basic cell onto its grid cell, stretched along z.
    MMPoint3d<double> low, high;
    op.m_placements[0].Transform(low, MMPoint3d<double>(5, 5, 5), false);
    op.m_placements[0].Transform(high, MMPoint3d<double>(15, 15, 15), false);
    // Along x the cell keeps its width of 10; along z the stretched size of 20 doubles it.
    EXPECT_DOUBLE_EQ(high.x - low.x, 10);
    EXPECT_DOUBLE_EQ(high.z - low.z, 20);
    const PatternGrid& g = op.GetGrid();
    // The moved minimum corner lies a whole number of pitches from the origin, so on a grid line.
    EXPECT_EQ(std::fmod(low.x - g.origin[0], g.pitch[0]), 0.0);
    EXPECT_EQ(std::fmod(low.z - g.origin[2], g.pitch[2]), 0.0);
}

// These failures have no code of their own: Operate returns false while m_returnCode stays 0, the
// code whose text is RC_OK. A caller must therefore go by the returned value.
TEST(PatternFiller, InputItCannotFill)
{
    struct Case {
        std::string name;
        bool emptyBasic, emptyMaster, flatBasic;
        int32_t cellX, fillMode;
    };
    const Case cases[] = {
        {"an empty unit cell", true, false, false, 0, 0},
        {"an empty master", false, true, false, 0, 1},
        {"a negative pitch", false, false, false, -5, 0},
        {"a flat cell stretched across", false, false, true, 0, 0},
        {"an unknown fill mode", false, false, false, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meshes m;
        // A single triangle in the plane z = 0 has no height, so no factor can stretch it to the
        // 10 asked for along z.
        if (c.flatBasic)
            m.basic.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
        else if (!c.emptyBasic)
            solid_test::AddBox(m.basic, 0, 0, 0, 10, 10, 10);
        if (!c.emptyMaster)
            solid_test::AddBox(m.master, 0, 0, 0, 40, 40, 40);
        Params p = Plain();
        p.cell[0] = c.cellX;
        // When x gets its negative pitch, y and z get a valid 10, so x alone causes the refusal.
        // Otherwise 0 leaves the pitch to be taken from the cell.
        p.cell[1] = p.cell[2] = c.cellX ? 10 : 0;
        p.stretched[2] = c.flatBasic ? 10 : 0;
        p.fillMode = c.fillMode;
        auto set = FillerSet(m, p);
        Filler op(*set);
        EXPECT_FALSE(op.Operate());
        EXPECT_EQ(op.m_returnCode, 0);
        EXPECT_EQ(m.result.CountTriangles(), 0u);
    }
}

// Runs the final intersection and subtraction along the paths that union and graphs select. Cells
// are 2000 wide and the master 3000, so two cells per axis reach 4000 and the last 1000 has to be
// cut away.
TEST(PatternFiller, FinalBooleansWithTheMaster)
{
    struct Case {
        std::string name;
        int32_t post;
        bool unify, graphs;
    };
    const Case cases[] = {
        {"intersected", 1, true, false},
        {"trimmed without union", 1, false, false},
        {"trimmed with graphs", 1, true, true},
        {"subtracted", 2, true, false},
    };
    // A cell of a plate and a post (overlapping); the master is a box the grid overhangs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Meshes m;
        solid_test::AddBox(m.basic, 0, 0, 0, 400, 400, 2000);
        solid_test::AddBox(m.basic, 0, 0, 0, 2000, 2000, 200);
        // Graphs are refused for subtraction but accepted for intersection, so this strut through
        // the middle of the cell appears in a case with post 1.
        if (c.graphs)
            m.basic.GetGraphFeature()->NewGraph()->GetEdges().AddEdge(m.basic.AddPoint(1000, 1000, 0),
                                                                      m.basic.AddPoint(1000, 1000, 2000));
        solid_test::AddBox(m.master, 0, 0, 0, 3000, 3000, 3000);
        Params p = Plain();
        p.postBoolean = c.post;
        p.unify = c.unify;
        auto set = FillerSet(m, p);
        Filler op(*set);
        ASSERT_TRUE(op.Operate());
        const solid_test::Shape s = solid_test::Measure(m.result);
        EXPECT_GT(s.triangles, 0u);
        // Starting from the opposite extremes lets the first corner set both bounds. Were there no
        // triangles, the bounds checks below would fail.
        int64_t low[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, high[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
        m.result.ForEachTriangle([&](MStlTriangle* t) {
            for (MStlPoint* q : t->points) {
                const int64_t v[3] = {q->x, q->y, q->z};
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], v[a]);
                    high[a] = std::max(high[a], v[a]);
                }
            }
        });
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(low[a], 0);
            EXPECT_LE(high[a], 3000);
        }
        // A closed solid is asked for where the cells were unified and carry no graphs; the other
        // cases are held to the bounds alone.
        if (c.unify && !c.graphs) {
            EXPECT_TRUE(s.closed);
            const double volume = modellingtest::Volume(m.result);
            // Strictly between nothing and the whole master: an empty result or an uncut master
            // would fail.
            EXPECT_GT(volume, 0);
            EXPECT_LT(volume, 3000.0 * 3000 * 3000);
        }
        // Trimming must keep the struts inside the master and not just the triangles.
        if (c.graphs) {
            EXPECT_GT(modellingtest::GraphEdges(m.result), 0);
        }
    }
}

// Fixes each setting the stitching step relies on. The remaining ones are compared with a freshly
// constructed profile and not with literals, so they may follow a change of the defaults.
TEST(PatternFiller, StitchProfile)
{
    MStlBaseOperatorFixerProfile defaults, profile;
    SetPatternStitchProfile(profile);
    EXPECT_FALSE(profile.automatic.normals);
    EXPECT_TRUE(profile.automatic.stitch);
    EXPECT_TRUE(profile.automatic.holes);
    EXPECT_FALSE(profile.automatic.unify);
    EXPECT_FALSE(profile.automatic.sharpTriangles);
    EXPECT_FALSE(profile.badEdges.selfEstimate);
    EXPECT_EQ(profile.holes.holesType, 0);
    EXPECT_TRUE(profile.holes.conditional);
    EXPECT_FALSE(profile.holes.markNewTriangles);
    EXPECT_FALSE(profile.holes.tangent);
    EXPECT_EQ(profile.holes.gridSize, 0);
    EXPECT_FALSE(profile.holes.onlyFlaggedBorders);
    EXPECT_FALSE(profile.triangles.conditionalUnify);
    // Nothing else moves.
    EXPECT_EQ(profile.automatic.removeNoiseShellsBeforeHoles, defaults.automatic.removeNoiseShellsBeforeHoles);
    EXPECT_EQ(profile.automatic.removeNoiseShellsAfterFilter, defaults.automatic.removeNoiseShellsAfterFilter);
    EXPECT_EQ(profile.holes.fillRemainingBorders, defaults.holes.fillRemainingBorders);
    EXPECT_EQ(profile.holes.treatAsOneHole, defaults.holes.treatAsOneHole);
    EXPECT_EQ(profile.badEdges.stitchMarked, defaults.badEdges.stitchMarked);
    EXPECT_EQ(profile.sharpTriangles.mode, defaults.sharpTriangles.mode);
    EXPECT_EQ(profile.triangles.color, defaults.triangles.color);
    EXPECT_EQ(profile.analysis.holes, defaults.analysis.holes);
}

TEST(PatternFiller, ParameterSetAndCreator)
{
    MStlPatternFillerCreator creator;
    std::unique_ptr<IDynamicParams> set(creator.CreateParameters());
    EXPECT_EQ(set->GetName(), L"MStlOperatorInternalStructurePatternFiller");
    // These names are lookup keys that callers pass to Find and GetParamValue, so changing even
    // one letter breaks them.
    const std::vector<std::wstring> names = {
        L"Basic mesh",        L"Master mesh",       L"Resulting mesh",  L"Basic Mesh Stretched Size X",
        L"Basic Mesh Stretched Size Y", L"Basic Mesh Stretched Size Z", L"Cell Size X", L"Cell Size Y",
        L"Cell Size Z",       L"Post Boolean",      L"Peform Unify Of Unit Cells", L"Peform Stitching Of Result",
        L"Grid offset X",     L"Grid offset Y",     L"Grid offset Z",   L"Select cells fill mode"};
    for (const std::wstring& name : names) {
        const IParam* p = set->Find(name);
        ASSERT_NE(p, nullptr) << std::string(name.begin(), name.end());
        // The fill mode explains its choices in its description; the other parameters repeat their
        // name there.
        if (name == L"Select cells fill mode") {
            EXPECT_EQ(p->GetDescription(), L"Specifies one of three fill modes (all unit cells | only where master "
                                           L"mesh present | only strictly inside of master mesh)");
        } else {
            EXPECT_EQ(p->GetDescription(), name);
        }
    }
    EXPECT_EQ(GetParamValue<int32_t>(*set, L"Grid offset Y"), 619925130);
    EXPECT_EQ(GetParamValue<bool>(*set, L"Peform Unify Of Unit Cells"), true);
    EXPECT_EQ(GetParamValue<int32_t>(*set, L"Cell Size X"), 0);
    EXPECT_TRUE(static_cast<MStlPatternFillerParams&>(*set).Params().mergeElements);
    // Not all three handles: no operator.
    EXPECT_EQ(creator.CreateOperator(*set), nullptr);
    Meshes m;
    solid_test::AddBox(m.basic, 0, 0, 0, 10, 10, 10);
    solid_test::AddBox(m.master, 0, 0, 0, 20, 20, 20);
    // A master of 20 over a cell of 10 takes 2 x 2 x 2 copies, hence the 8 times 12 triangles
    // expected below.
    auto full = FillerSet(m, Plain());
    std::unique_ptr<IOperator> op(creator.CreateOperator(*full));
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->Operate());
    EXPECT_EQ(m.result.CountTriangles(), 8u * 12);
    // A value of the wrong type in place of a mesh handle: the creator answers with null, while
    // constructing the filler directly lets the failed cast through as an exception.
    full->Find(L"Master mesh")->SetValue(boost::any(42));
    EXPECT_EQ(creator.CreateOperator(*full), nullptr);
    EXPECT_THROW(Filler{*full}, boost::bad_any_cast);
}

} // namespace
