// Whether two meshes are the same revision by their histories, and the part of such a mesh.
#include "PartOperationsTestSupport.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "model/operations/parts/PartOperationServices.h"

using namespace CorvanCore;
using Scene = partops::Scene;

namespace {

MStlRevisionSystem::MGuid Guid()
{
    MStlRevisionSystem::MGuid g;
    g.Generate();
    return g;
}

// A mesh whose history holds one event per revision identity, in order.
MStlBase* WithHistory(const std::vector<MStlRevisionSystem::MGuid>& events)
{
    auto* mesh = new MStlBase();
    for (const auto& g : events)
        mesh->GetHistory().AddMilestone(L"k", L"h", L"", 0, L"u", L"c", L"a", g);
    return mesh;
}

} // namespace

TEST_F(Scene, SameRevisionByTheLastEventOfEqualHistories)
{
    const auto g0 = Guid(), g1 = Guid(), g2 = Guid();
    std::unique_ptr<MStlBase> empty1(WithHistory({})), empty2(WithHistory({}));
    std::unique_ptr<MStlBase> a(WithHistory({g0, g1})), b(WithHistory({g2, g1})), c(WithHistory({g1})),
        d(WithHistory({g0, g2}));
    const struct {
        MStlBase *x, *y;
        bool same;
    } cases[] = {
        {empty1.get(), empty1.get(), true},  // the same mesh, history or not
        {empty1.get(), empty2.get(), false}, // empty histories prove nothing
        {a.get(), b.get(), true},            // the last events decide
        {a.get(), c.get(), false},           // lengths differ
        {a.get(), d.get(), false},
        {a.get(), nullptr, false},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(HaveSameRevision(t.x, t.y), t.same);
        EXPECT_EQ(HaveSameRevision(t.y, t.x), t.same);
    }

    Add(WithHistory({g2}), L"other");
    Part* match = Add(WithHistory({g0, g1}), L"match");
    Add(WithHistory({g0, g1}), L"later");
    EXPECT_EQ(FindPartWithSameRevision(&db, a.get()), match);
    EXPECT_EQ(FindPartWithSameRevision(&db, empty1.get()), nullptr);
    EXPECT_EQ(FindPartWithSameRevision(nullptr, a.get()), nullptr);
}
