// Grouping, connecting marked triangles, support selection and the collision check of
// compact parts.
#include <set>

#include "PartOperationsTestSupport.h"
#include "model/operations/commands/DocumentOperations.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;

namespace {

using Scene = partops::Scene;

MStlBase* Cube(int32_t s, int32_t x = 0, int32_t y = 0, int32_t z = 0)
{
    return scenetest::Cube(s, x, y, z);
}

// Which parts share a group with which: each part's fellow members by name, "-" alone.
std::vector<std::wstring> Membership(const std::vector<Part*>& parts)
{
    std::vector<std::wstring> out;
    for (Part* p : parts) {
        std::wstring s;
        // The names are joined in member order, so with a and b in one group both parts give "ab".
        // A part without a group leaves the text empty and becomes "-".
        if (p->GetGroup())
            for (Part* m : p->GetGroup()->GetMembers())
                s += m->GetName();
        out.push_back(s.empty() ? L"-" : s);
    }
    return out;
}

// Support elements as flags by (surface, kind, element); surfaces 0..1, elements 0..2.
struct FakeSupports : Operations::ISupportElementSelection {
    // Refuses parts other than withSupport and surfaces outside 0..1. The element index counts for
    // kind 0 alone; for other kinds it is neither checked nor kept, so (1, 1, 7) is stored under
    // {1, 1, 0}. A refusal leaves the flags untouched.
    bool SetElementSelected(Part& part, int32_t surface, int32_t kind, int32_t element, bool selected) override
    {
        if (&part != withSupport || surface < 0 || surface > 1 || (kind == 0 && (element < 0 || element > 2)))
            return false;
        flags[{surface, kind, kind == 0 ? element : 0}] = selected;
        return true;
    }
    // Compared by address. While it is null no part matches, so each call is refused.
    Part* withSupport = nullptr;
    std::map<std::tuple<int, int, int>, bool> flags;
};

} // namespace

TEST_F(Scene, GroupingJoinsDissolvesAndUndoes)
{
    Part* a = Add(Cube(10), L"a");
    Part* b = Add(Cube(10), L"b");
    Part* c = Add(Cube(10), L"c");
    Part* d = Add(Cube(10), L"d");
    const std::vector<Part*> all = {a, b, c, d};

    // One part is not a group: refused before anything is recorded.
    EXPECT_FALSE(Run(new Operations::OperationGroup(), {a}));
    // The empty list shows that the refused command left no step for Undo to find.
    EXPECT_TRUE(manager.GetUndoList().empty());

    ASSERT_TRUE(Run(new Operations::OperationGroup(), {a, b}));
    ASSERT_TRUE(Run(new Operations::OperationGroup(), {c, d}));
    EXPECT_EQ(Membership(all), (std::vector<std::wstring>{L"ab", L"ab", L"cd", L"cd"}));

    // Parts of two groups: both groups go, one new group of the parts; the partners left
    // alone are in no group.
    ASSERT_TRUE(Run(new Operations::OperationGroup(), {a, c}));
    // a leaves "ab" and c leaves "cd" to form "ac". b and d would each be a group of one, so both
    // read "-".
    EXPECT_EQ(Membership(all), (std::vector<std::wstring>{L"ac", L"-", L"ac", L"-"}));
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), Operations::kOperationGroupKind);

    // One Undo brings back both old groups, so dissolving them and forming the new one are a
    // single step.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Membership(all), (std::vector<std::wstring>{L"ab", L"ab", L"cd", L"cd"}));
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(Membership(all), (std::vector<std::wstring>{L"ac", L"-", L"ac", L"-"}));

    // Only c is passed, yet a loses its group as well: the command dissolves the whole group of
    // any part it is given.
    ASSERT_TRUE(Run(new Operations::OperationUnGroup(), {c}));
    EXPECT_EQ(Membership(all), (std::vector<std::wstring>{L"-", L"-", L"-", L"-"}));
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Membership(all), (std::vector<std::wstring>{L"ac", L"-", L"ac", L"-"}));
}

TEST_F(Scene, RemovingOneOfTwoDissolvesTheGroup)
{
    Part* a = Add(Cube(10), L"a");
    Part* b = Add(Cube(10), L"b");
    Part* c = Add(Cube(10), L"c");
    ASSERT_TRUE(Run(new Operations::OperationGroup(), {a, b, c}));

    auto* remove = new Operations::OperationRemoveFromGroup();
    // The parts to take out are set on the operation itself, in addition to the list passed to
    // Run.
    remove->GetPartsToRemove() = {a};
    ASSERT_TRUE(Run(remove, {a}));
    EXPECT_EQ(Membership({a, b, c}), (std::vector<std::wstring>{L"-", L"bc", L"bc"}));

    remove = new Operations::OperationRemoveFromGroup();
    // Taking b out of "bc" would leave c alone, so the group goes altogether. a stays outside
    // after the Undo below because its removal was an earlier step of its own.
    remove->GetPartsToRemove() = {b};
    ASSERT_TRUE(Run(remove, {b}));
    EXPECT_EQ(Membership({a, b, c}), (std::vector<std::wstring>{L"-", L"-", L"-"}));
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Membership({a, b, c}), (std::vector<std::wstring>{L"-", L"bc", L"bc"}));
}

TEST_F(Scene, ConnectMarkedRunsOncePerMeshAndRefusesZeroLength)
{
    std::vector<std::pair<double, double>> runs;
    // The fixer replaces the real mesh work by a record of its arguments, so the test can count
    // the calls and see the values that arrive.
    Operations::SetMarkedTrianglesFixer([&](MStlBase&, double angle, double length) {
        runs.push_back({angle, length});
    });
    Part* a = Add(Cube(10), L"a");
    // The virtual copy shares the mesh of a, so the three parts a, copy and b have two meshes
    // between them.
    Part* copy = a->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
    Part* b = Add(Cube(10), L"b");

    auto* refused = new Operations::OperationConnectMarked();
    // The parameters hold the length first and the angle second, while the fixer receives the
    // angle first. A length of 0 must be refused before the fixer is called.
    refused->GetParameters() = {0, 5.0f};
    EXPECT_FALSE(Run(refused, {a, b}));
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(manager.GetUndoList().empty());

    auto* op = new Operations::OperationConnectMarked();
    op->GetParameters() = {1000, 5.0f};
    ASSERT_TRUE(Run(op, {a, copy, b}));
    // Three parts but two runs: a and its copy count once, b once. {1000, 5.0f} reaches the fixer
    // as angle 5 and length 1000.
    EXPECT_EQ(runs, (std::vector<std::pair<double, double>>{{5.0, 1000.0}, {5.0, 1000.0}}));
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), Operations::kOperationConnectMarkedKind);
    // The fixer is installed globally and refers to the local list of runs, so it has to be taken
    // out before that list goes out of scope.
    Operations::SetMarkedTrianglesFixer(nullptr);
}

TEST_F(Scene, SupportSelectionUndoAppliesTheInverse)
{
    Part* a = Add(Cube(10), L"a");
    Part* bare = Add(Cube(10), L"bare");
    FakeSupports supports;
    supports.withSupport = a;
    // Installed by address and shared by all such operations, so it must be removed again before
    // this local object ends.
    Operations::InstallSupportElementSelection(&supports);

    // The helper takes kind before element, but the parameters are filled as part, surface,
    // element, state, kind. Swapping the two integers would still compile.
    auto select = [](Part* p, int32_t surface, int32_t kind, int32_t element, bool on) {
        auto* op = new Operations::OperationSelectSupport();
        op->GetParameters() = {p, surface, element, on, kind};
        return op;
    };
    supports.flags[{1, 0, 2}] = true; // already selected
    auto* op = select(a, 1, 0, 2, true);
    std::unique_ptr<IOperation> owned(op);
    ASSERT_TRUE(ExecuteOperation(owned));
    ASSERT_TRUE(manager.Undo());
    // The flag was true before the command as well, so restoring the earlier state would leave it
    // true. False proves that Undo applies the opposite selection.
    EXPECT_FALSE(supports.flags.at({1, 0, 2})); // the inverse, not the previous state
    ASSERT_TRUE(manager.Redo());
    EXPECT_TRUE(supports.flags.at({1, 0, 2}));

    // A part without support, an index outside the surfaces or the element list: the step
    // fails and nothing is recorded.
    const size_t steps = manager.GetUndoList().size();
    // Each case breaks one condition. Surface 0 with kind 1 is valid, so the first fails by its
    // part alone; surface 2 is past 1; element 3 is past 2 and matters because its kind is 0. The
    // null part cannot be left to the fake, which takes a reference.
    for (IOperation* bad :
         {static_cast<IOperation*>(select(bare, 0, 1, 0, true)), static_cast<IOperation*>(select(a, 2, 1, 0, true)),
          static_cast<IOperation*>(select(a, 0, 0, 3, true)),
          static_cast<IOperation*>(select(nullptr, 0, 1, 0, true))}) {
        std::unique_ptr<IOperation> p(bad);
        EXPECT_FALSE(ExecuteOperation(p));
    }
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    Operations::InstallSupportElementSelection(nullptr);
}

TEST_F(Scene, CompactCheckListsEachCollidingPartOnce)
{
    Part* a = Add(Cube(10000), L"a");
    Part* b = Add(Cube(10000), L"b");
    Part* c = Add(Cube(10000), L"c");
    Part* far = Add(Cube(10000), L"far");
    // The cubes have edges of 10000. b is shifted against a by half an edge on each axis and c by
    // half an edge in x and y, so both overlap a; far is ten edges away.
    b->Translate(5000, 5000, 5000);
    c->Translate(-5000, 5000, 0); // meets a and b
    far->Translate(100000, 0, 0);

    // A marker that is only compared by address and must not be dereferenced. It shows whether the
    // result list was replaced or left alone.
    Part* earlier = reinterpret_cast<Part*>(0x10);
    auto check = [&](const std::vector<Part*>& parts, std::vector<Part*>& result) {
        auto* op = new Operations::OperationCollisionDetectionForCompact();
        op->GetParameters().collidingParts = &result;
        return Run(op, parts);
    };
    std::vector<Part*> result = {earlier};
    // One part is packed beforehand, so the check has to cope with a compact mesh and leave it
    // compact afterwards.
    b->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_TRUE(check({a, b, c, far}, result));
    EXPECT_EQ(b->GetStl()->GetStorageState(), MStlStorageState::Compact);
    EXPECT_EQ(std::set<Part*>(result.begin(), result.end()), (std::set<Part*>{a, b, c}));
    // The set above would hide a part listed twice, so the size is checked too. It also confirms
    // that the earlier marker is gone.
    EXPECT_EQ(result.size(), 3u);

    // Nothing collides, or nothing to check: the list stays as it was.
    result = {earlier};
    EXPECT_TRUE(check({a, far}, result));
    EXPECT_EQ(result, std::vector<Part*>{earlier});
    // A single part has nothing to collide with and the command fails, whereas two parts without a
    // collision succeed. Both leave the marker in place.
    EXPECT_FALSE(check({far}, result));
    EXPECT_EQ(result, std::vector<Part*>{earlier});
    EXPECT_TRUE(manager.GetUndoList().size() <= 2u);
}

TEST_F(Scene, CompactCheckAppliesTheClearance)
{
    Part* a = Add(Cube(10000), L"a");
    Part* b = Add(Cube(10000), L"b");
    // The edge is 10000, so a shift of 10100 leaves a gap of 100.
    b->Translate(10100, 0, 0); // 100 units apart
    b->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
    struct Case {
        double clearance;
        size_t colliding;
    } cases[] = {{0.0, 0}, {99.0, 0}, {101.0, 2}};
    // Clearances of 0 and 99 are below the gap of 100 and list nothing. 101 exceeds it, so both
    // parts are listed, which gives 2.
    for (const Case& c : cases) {
        std::vector<Part*> result;
        auto* op = new Operations::OperationCollisionDetectionForCompact();
        op->GetParameters().collidingParts = &result;
        op->GetParameters().clearance = c.clearance;
        ASSERT_TRUE(Run(op, {a, b}));
        EXPECT_EQ(result.size(), c.colliding) << c.clearance;
    }
    EXPECT_EQ(b->GetStl()->GetStorageState(), MStlStorageState::Compact);
}
