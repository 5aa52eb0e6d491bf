// The tetrahedral strut lattice: its layer count, its cells and node caps, the same mesh
// from one slab or many, a closed outward result, progress, parameters and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "common/progress/ProgressDelegate.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/structures/MStlOperatorTetraLattice.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"

namespace {

using Lattice = MStlOperatorTetraLattice<MStlBaseContainer>;

// The parameter set points at the caller's mesh and doesn't own it. The tests declare the mesh
// before the set and the operator, so these are destroyed first, and the triangles are read back
// from that same mesh.
std::unique_ptr<MStlTetraLatticeParams> LatticeParams(MStlBase* mesh, double x, double y, double z, double leg,
                                                      double width)
{
    auto set = std::make_unique<MStlTetraLatticeParams>();
    set->Find(TetraLatticeParamNames::kResult)->SetValue(boost::any(MStlBaseContainer(mesh)));
    // Filled by position: box X, Y, Z, then leg and width. All five are doubles, so a swapped pair
    // would still compile.
    set->Params() = {x, y, z, leg, width};
    return set;
}

// The mesh as coordinate lists: points in the mesh's order, then triangles' corners.
std::vector<std::array<int32_t, 3>> Dump(MStlBase& mesh)
{
    // Comparing two dumps is sensitive to order: the same surface with its points or triangles
    // stored in another sequence, or a triangle starting at another corner, counts as different.
    std::vector<std::array<int32_t, 3>> out;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        out.push_back({p->x, p->y, p->z});
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (MStlPoint* p : t->points)
            out.push_back({p->x, p->y, p->z});
    });
    return out;
}

// Records the ids of every progress started, nested ones included.
class IdRecorder : public IProgressDelegate {
public:
    // Held through a shared pointer by the test and by each recorder, so the ids stay readable
    // whichever recorder is released first.
    struct Log {
        std::mutex lock;
        std::vector<std::string> ids;
    };
    explicit IdRecorder(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    void OnProgressStarted(const ProgressInfo& info) override
    {
        // Progress may be started from worker threads, so appending takes the lock.
        std::lock_guard<std::mutex> g(m_log->lock);
        m_log->ids.push_back(info.GetProgressId());
    }
    boost::shared_ptr<IProgressDelegate> OnProgressNesting(const ProgressInfo&) override
    {
        // The nested recorder writes to the same log, which puts inner ids in one list with the
        // outer ones, in the order they started.
        return boost::shared_ptr<IProgressDelegate>(new IdRecorder(m_log));
    }

private:
    std::shared_ptr<Log> m_log;
};

TEST(TetraLattice, LayoutOfTheParameters)
{
    struct Case {
        double z, leg, width;
        int32_t layers;
    };
    // a = 2 (W + sqrt 6 L) / 3; a layer is sqrt(2/3) a high; layer nz is the first whose
    // lowest node vertex reaches box Z.
    const Case cases[] = {
        {0, 10000, 4000, 2},
        {1, 10000, 4000, 2},
        {200000, 10000, 4000, 13},
        {-0.0, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const TetraLatticeLayout layout(0, 0, c.z, c.leg, c.width);
        ASSERT_TRUE(layout.IsValid());
        EXPECT_NEAR(layout.CellEdge(), 2 * (c.width + std::sqrt(6.0) * c.leg) / 3, 1e-9 * layout.CellEdge());
        EXPECT_NEAR(layout.LayerHeight(), std::sqrt(2.0 / 3) * layout.CellEdge(), 1e-9 * layout.CellEdge());
        EXPECT_EQ(layout.LayerCount(), c.layers);
        // A node reaches a quarter of the node size below its own level, measured in layer
        // heights, so the top level counts as reaching box Z only if that lower vertex does.
        const double lowest = layout.LayerHeight() * (c.layers - 0.25 * layout.NodeSize());
        const double below = layout.LayerHeight() * (c.layers - 1 - 0.25 * layout.NodeSize());
        EXPECT_GE(lowest, c.z);
        // Two layers is the minimum. There one layer fewer could already reach Z, so the check
        // that the count is the smallest possible applies only above it.
        if (c.layers > 2) {
            EXPECT_LT(below, c.z);
        }
    }
}

// Each cell gives 24 leg triangles; each lattice node closes as many faces as its legs
// leave free (one leg: its end face; two or three: 4 - n; four: none), counted here from the
// cells with a map of the node's legs.
TEST(TetraLattice, LegsAndNodeCaps)
{
    MStlBase mesh;
    auto set = LatticeParams(&mesh, 60000, 50000, 40000, 10000, 4000);
    Lattice op(*set);
    ASSERT_TRUE(op.Operate());
    const TetraLatticeLayout& layout = op.GetLayout();
    // Lattice steps from a cell's index to the four nodes its legs end at. Cell (0, 0, 0) touches
    // nodes (0, 0, 1), (0, 0, 0), (1, 0, 0) and (0, 1, 0).
    const int e[4][3] = {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::map<std::tuple<int, int, int>, unsigned> legs;
    long cells = 0;
    layout.ForEachCell(0, layout.LayerCount(), [&](int32_t i, int32_t j, int32_t k) {
        ++cells;
        // Neighbouring cells meet at shared nodes, so each ORs its own bit into the node's mask.
        // An inner node collects all four bits, one at the border fewer.
        for (int t = 0; t < 4; ++t)
            legs[{i + e[t][0], j + e[t][1], k + e[t][2]}] |= 1u << t;
    });
    EXPECT_EQ(cells, layout.CellCount());
    long caps = 0;
    std::map<int, int> byLegs;
    for (const auto& [node, mask] : legs) {
        const int n = __builtin_popcount(mask);
        ++byLegs[n];
        // One leg needs 1 cap, two need 2, three need 1 and four need 0. The single leg is the
        // exception, since 4 - n would give 3.
        caps += n == 1 ? 1 : 4 - n;
    }
    // All four kinds of node occur in a box of this size.
    for (int n = 1; n <= 4; ++n)
        EXPECT_GT(byLegs[n], 0) << n;
    EXPECT_EQ(long(mesh.CountTriangles()), 24 * cells + caps);
    EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
}

TEST(TetraLattice, ThreeCellsEachWayIsClosedManifoldAndOutward)
{
    const double leg = 10000, width = 4000;
    // The cell edge, row height and layer height depend on leg and width, not on the box, so an
    // empty box is enough to learn the pitch before sizing the real one.
    const TetraLatticeLayout unit(0, 0, 0, leg, width);
    MStlBase mesh;
    auto set = LatticeParams(&mesh, 3 * unit.CellEdge(), 3 * unit.RowHeight(), 3 * unit.LayerHeight(), leg, width);
    Lattice op(*set);
    ASSERT_TRUE(op.Operate());
    EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
    // Closed edges alone would also pass for a mesh turned inside out; the sign of the volume
    // tells the two apart.
    EXPECT_GT(modellingtest::Volume(mesh), 0);
    EXPECT_EQ(solid_test::CountCrossing(mesh), 0);
    // No face twice, either way round.
    std::map<std::array<const MStlPoint*, 3>, int> faces;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        std::array<const MStlPoint*, 3> k{t->points[0], t->points[1], t->points[2]};
        // Sorting the corner pointers gives a face one key whatever its winding or first corner,
        // so two coincident faces turned opposite ways are caught as well.
        std::sort(k.begin(), k.end());
        ++faces[k];
    });
    for (const auto& [k, n] : faces)
        EXPECT_EQ(n, 1);
}

TEST(TetraLattice, OneSlabOrManyGiveTheSameMesh)
{
    std::vector<std::array<int32_t, 3>> dumps[2];
    int layers = 0;
    for (int run = 0; run < 2; ++run) {
        // The first run has one processor, the second four; the setting lasts for one pass of the
        // loop.
        ScopedProcessorCount processors(run == 0 ? 1 : 4);
        MStlBase mesh;
        auto set = LatticeParams(&mesh, 30000, 30000, 300000, 10000, 4000);
        Lattice op(*set);
        ASSERT_TRUE(op.Operate());
        layers = op.GetLayout().LayerCount();
        dumps[run] = Dump(mesh);
        EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
    }
    // Z = 300000 over a layer of about 15511 is 19.3, so 20 layers are built: slabs of 8, 8 and 4.
    // With too few layers the comparison would never cross a slab border.
    EXPECT_GT(layers, 16); // three slabs of eight
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST(TetraLattice, AppendsAndReportsProgress)
{
    MStlBase mesh;
    // A triangle already in the mesh, away from the lattice. Its corner is looked up afterwards to
    // show that the operator adds to the mesh instead of replacing its contents.
    mesh.AddTriangle(-900000, 0, 0, -800000, 0, 0, -900000, 100000, 0);
    auto set = LatticeParams(&mesh, 20000, 20000, 20000, 10000, 4000);
    Lattice op(*set);
    auto log = std::make_shared<IdRecorder::Log>();
    op.SetProgressDelegate(boost::shared_ptr<IProgressDelegate>(new IdRecorder(log)));
    ASSERT_TRUE(op.Operate());
    EXPECT_GT(mesh.CountTriangles(), 1u);
    EXPECT_NE(mesh.FindPoint(-900000, 100000, 0), nullptr);
    // The whole list is compared, so an extra, missing or reordered progress fails the test.
    EXPECT_EQ(log->ids, (std::vector<std::string>{"TetraShellProgress", "TetraShellAssemble"}));
}

TEST(TetraLattice, UnsoundParametersAppendNothing)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        std::string name;
        double x, y, z, leg, width;
    };
    const Case cases[] = {
        {"the defaults", 0, 0, 0, 0, 0},
        {"a negative leg", 10, 10, 10, -10, 1},
        {"a negative width", 10, 10, 10, 10, -1},
        {"a negative box", -10, 10, 10, 10, 1},
        {"not a number", 10, nan, 10, 10, 1},
        {"an endless box", 10, 10, inf, 10, 1},
        {"an endless leg", 10, 10, 10, inf, 1},
        {"too many cells", 1e6, 1e6, 1e6, 10, 4},
        {"just over the cell bound", 440, 440, 440, 0.5, 0.5},
        {"beyond 32-bit coordinates", 3e9, 10, 10, 1e8, 1e7},
    };
    // These two differ only in box size and bracket the cell bound: 390 is accepted with more than
    // half the permitted cells, while 440, with about 1.44 times the volume, is refused.
    const TetraLatticeLayout under(390, 390, 390, 0.5, 0.5), over(440, 440, 440, 0.5, 0.5);
    EXPECT_TRUE(under.IsValid());
    EXPECT_GT(under.CellCount(), TetraLatticeLayout::kMaxCells / 2);
    EXPECT_FALSE(over.IsValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        auto set = LatticeParams(&mesh, c.x, c.y, c.z, c.leg, c.width);
        Lattice op(*set);
        // Construction accepts unsound numbers; the refusal comes from Operate returning false. No
        // points may be left behind either, so it must happen before anything is added.
        EXPECT_FALSE(op.Operate());
        EXPECT_EQ(mesh.CountTriangles(), 0u);
        EXPECT_EQ(mesh.CountPoints(), 0);
    }
}

TEST(TetraLattice, ParametersAndCreator)
{
    MStlTetraLatticeCreator creator;
    std::unique_ptr<IDynamicParams> defaults(creator.CreateParameters());
    const std::vector<std::wstring> names = {L"Resulting mesh", L"Bounding Box X", L"Bounding Box Y",
                                             L"Bounding Box Z", L"Leg Length",     L"Leg Width"};
    for (const std::wstring& name : names) {
        const IParam* p = defaults->Find(name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetDescription(), name);
        EXPECT_EQ(p->GetConstraint(), nullptr);
        if (name != L"Resulting mesh") {
            // Zero is only a placeholder: a set left at these defaults is refused by Operate, as
            // the test above shows.
            EXPECT_EQ(GetParamValue<double>(*defaults, name), 0.0);
        }
    }
    EXPECT_EQ(defaults->GetName(), L"MStlOperatorTetraLattice");
    // No container, or another type: no operator.
    EXPECT_EQ(creator.CreateOperator(*defaults), nullptr);
    defaults->Find(L"Resulting mesh")->SetValue(boost::any(42));
    EXPECT_EQ(creator.CreateOperator(*defaults), nullptr);
    // Constructing the operator directly throws on a wrong type, where the creator returns null
    // for the same set.
    EXPECT_THROW(Lattice{*defaults}, boost::bad_any_cast);
    // A whole mesh: an operator that reads the numbers once, at construction.
    MStlBase mesh;
    auto set = LatticeParams(&mesh, 10000, 10000, 0, 10000, 4000);
    std::unique_ptr<IOperator> op(creator.CreateOperator(*set));
    ASSERT_NE(op, nullptr);
    // A negative box would make Operate fail if the set were read again, so success here proves
    // that the operator kept its own numbers. Box Z is 0, which is valid and gives the two-layer
    // minimum.
    set->Params().boxX = -1;
    EXPECT_TRUE(op->Operate());
    EXPECT_GT(mesh.CountTriangles(), 0u);
}

} // namespace
