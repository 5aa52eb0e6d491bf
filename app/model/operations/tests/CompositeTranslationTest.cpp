// Composite objects (groups and lone parts as units) and their moves.
#include "PartOperationsTestSupport.h"
#include "model/operations/assemblies/CompositeObjects.h"
#include "model/operations/assemblies/CompositeTranslation.h"
#include "model/scene/items/Group.h"

using namespace CorvanCore;
using partops::Box;

namespace {

// A closed cube of the edge with its lower corner at (x, y, z).
MStlBase* Cube(int32_t edge, int32_t x = 0, int32_t y = 0, int32_t z = 0)
{
    auto* m = new MStlBase();
    // Corners 0 to 3 go round the bottom, and 4 to 7 lie above them in the same order. The index
    // table below depends on this.
    const int32_t v[8][3] = {{x, y, z},
                             {x + edge, y, z},
                             {x + edge, y + edge, z},
                             {x, y + edge, z},
                             {x, y, z + edge},
                             {x + edge, y, z + edge},
                             {x + edge, y + edge, z + edge},
                             {x, y + edge, z + edge}};
    // Two triangles per side: bottom, top, low y, high x, high y, low x. The corner order makes
    // the normals point outward; for example 0, 2, 1 on the bottom faces down.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

class Composites : public partops::Scene {
protected:
    // Joins the parts of several units in unit order. A unit appends to the list and does not
    // clear it, which is what lets one list collect them.
    std::vector<Part*> PartsOf(const CompositeObjects& units)
    {
        std::vector<Part*> parts;
        for (const auto& unit : units)
            unit->AppendParts(parts);
        return parts;
    }
};

} // namespace

TEST_F(Composites, GroupsOnceInFirstAppearanceOrderThenLoneParts)
{
    Part* a = Add(Cube(10), L"a");
    Part* b = Add(Cube(10), L"b");
    Part* c = Add(Cube(10), L"c");
    Part* d = Add(Cube(10), L"d");
    Part* e = Add(Cube(10), L"e");
    // The members are given out of the order in which they were added, so the test can tell member
    // order from scene order.
    std::shared_ptr<Group> first = Group::Create({d, b});
    std::shared_ptr<Group> second = Group::Create({a, e});
    CompositeObjects units;
    // b brings in the first group and e the second; d and a then belong to groups already taken
    // and add nothing. c comes first in the list but is a lone part, so its unit goes last.
    BuildCompositeObjects({c, b, e, d, a}, units);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0]->GetName(), L"Group");
    EXPECT_EQ(PartsOf({units[0]}), (std::vector<Part*>{d, b})) << "members in member order";
    EXPECT_EQ(PartsOf({units[1]}), (std::vector<Part*>{a, e}));
    EXPECT_EQ(units[2]->GetName(), L"c");

    // A group unit stands for all members, selected or not.
    CompositeObjects partial;
    BuildCompositeObjects({b}, partial);
    ASSERT_EQ(partial.size(), 1u);
    std::vector<Part*> members;
    // b alone was listed, yet the unit yields both members of its group; the return value is the
    // number of parts appended.
    EXPECT_EQ(partial[0]->AppendParts(members), 2u);
    EXPECT_TRUE(partial[0]->IsInDataSet());

    // Dissolved: the unit goes stale and moves nothing.
    Group::Dissolve(first);
    std::vector<Part*> none;
    EXPECT_EQ(partial[0]->AppendParts(none), 0u);
    IntegerBox box;
    partial[0]->GetBoundingBox(box, true);
    // A stale unit leaves the box empty, so the result needs this check before it is used.
    EXPECT_FALSE(box.IsNonEmpty());
}

TEST_F(Composites, CopiesOfAGroupFormANewGroupSharingOrOwningMeshes)
{
    Part* a = Add(Cube(10), L"a");
    Part* b = Add(Cube(10, 100), L"b");
    Group::Create({a, b});
    CompositeObjects units;
    BuildCompositeObjects({a}, units);
    for (bool shared : {true, false}) {
        // The virtual copy shares the meshes of the originals, the full copy gets its own.
        std::shared_ptr<ICompositeObject> copy = shared ? units[0]->CreateVirtualCopy() : units[0]->CreateCopy();
        const std::vector<Part*> parts = PartsOf({copy});
        ASSERT_EQ(parts.size(), 2u);
        // The first half rules out two parts without a group, whose null groups would also compare
        // equal.
        EXPECT_TRUE(parts[0]->GetGroup() && parts[0]->GetGroup() == parts[1]->GetGroup());
        EXPECT_NE(parts[0]->GetGroup(), a->GetGroup());
        // One check serves both rounds: the mesh pointers must be equal for the virtual copy and
        // must differ for the full one.
        EXPECT_EQ(parts[0]->GetStl() == a->GetStl(), shared);
        // A copy starts outside the data sets and enters one through MoveToDataSet, so the caller
        // decides where it goes.
        EXPECT_FALSE(copy->IsInDataSet());
        copy->MoveToDataSet(db.GetMainDataSet());
        EXPECT_TRUE(copy->IsInDataSet());
    }
}

TEST(CompositeVector, RelativeAbsoluteKeepZAndAdvancedReferences)
{
    // The box is given as low and high per axis: x from -3 to 0, y from 10 to 20, z from 5 to 9.
    const IntegerBox box(-3, 0, 10, 20, 5, 9);
    struct Case {
        const char* name;
        bool relative, keepZ;
        int32_t expect[3];
    } cases[] = {
        {"relative", true, false, {7, 8, 9}},
        {"absolute", false, false, {10, -2, 4}},
        {"absolute keep Z", false, true, {10, -2, 0}},
    };
    for (const Case& c : cases) {
        TranslationParameters p;
        p.x = 7, p.y = 8, p.z = 9;
        p.relative = c.relative;
        p.keepZ = c.keepZ;
        int32_t v[3];
        // Relative takes the three numbers as the vector. Absolute subtracts the low corner: 7 -
        // (-3) = 10, 8 - 10 = -2, 9 - 5 = 4. Keep Z then sets the last one to 0.
        GetCompositeVector(p, box, v);
        EXPECT_EQ(std::vector<int32_t>(v, v + 3), std::vector<int32_t>(c.expect, c.expect + 3)) << c.name;
    }
    AdvancedTranslationParameters a;
    a.x = 1000, a.y = 2000, a.z = 3000; // the custom references
    // The mode is chosen per axis: 0 takes the low side, 1 the centre, 2 the high side and 3 the
    // custom reference. The vector is the negated reference, which brings that point to zero; the
    // last row mixes modes and gives -1000, -10 and -9.
    const struct {
        int32_t modes[3];
        int32_t expect[3];
    } advanced[] = {
        // The centre of -3..0 is -1 (toward zero), not -2.
        {{1, 1, 1}, {1, -15, -7}},
        {{0, 0, 0}, {3, -10, -5}},
        {{2, 2, 2}, {0, -20, -9}},
        {{3, 0, 2}, {-1000, -10, -9}},
    };
    for (const auto& c : advanced) {
        std::copy(c.modes, c.modes + 3, a.referenceMode);
        int32_t v[3];
        GetCompositeVector(a, box, v);
        EXPECT_EQ(std::vector<int32_t>(v, v + 3), std::vector<int32_t>(c.expect, c.expect + 3));
    }
}

TEST_F(Composites, TranslationMovesAGroupAsOneWithoutAnUndoEntryAtKindZero)
{
    Part* a = Add(Cube(100000, 0, 0, 0), L"a");
    Part* b = Add(Cube(100000, 300000, 0, 50000), L"b");
    Part* lone = Add(Cube(100000, -500000, 40000, 20000), L"lone");
    Group::Create({a, b});
    // Puts the function into the shared service table, through which the first call below goes;
    // later calls use it directly.
    InstallCompositeTranslation();
    ASSERT_TRUE(GetPartOperationServices().translateCompositeObjects);
    const int32_t target[3] = {10000, 20000, 30000};
    // Of the four flags the first means relative, the third the default position and the fourth
    // keep Z; the second stays 0 throughout this test.
    const uint8_t absolute[4] = {0, 0, 0, 0};
    ASSERT_TRUE(GetPartOperationServices().translateCompositeObjects({a, b, lone}, target, absolute, 0));
    EXPECT_TRUE(manager.GetUndoList().empty()) << "a nested step records nothing";
    // The group's lower corner lands on the target and its members keep their spacing.
    EXPECT_EQ(Box(a), IntegerBox(10000, 110000, 20000, 120000, 30000, 130000));
    // The group's low corner is (0, 0, 0), so both members move by the target itself: x 300000 +
    // 10000 = 310000 and z 50000 + 30000 = 80000.
    EXPECT_EQ(Box(b), IntegerBox(310000, 410000, 20000, 120000, 80000, 180000));
    // The lone part is a unit of its own with its own vector, 510000 in x, and therefore lands on
    // the same target as the group.
    EXPECT_EQ(Box(lone), IntegerBox(10000, 110000, 20000, 120000, 30000, 130000));

    // Relative with keep Z, as a recorded step that undo takes back.
    const uint8_t relativeKeepZ[4] = {1, 0, 0, 1};
    ASSERT_TRUE(TranslateCompositeObjects({lone}, target, relativeKeepZ, 40));
    // The box moves by 10000 in x and 20000 in y from its last place; z stays at 30000 despite the
    // 30000 in the vector.
    EXPECT_EQ(Box(lone), IntegerBox(20000, 120000, 40000, 140000, 30000, 130000));
    // The kind other than 0 makes this move a recorded step, and it is the first one, since the
    // move before left the list empty.
    EXPECT_EQ(manager.GetUndoList().size(), 1u);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Box(lone), IntegerBox(10000, 110000, 20000, 120000, 30000, 130000));

    // The default position of a data set without a machine: the default machine's.
    const uint8_t toDefault[4] = {0, 0, 1, 0};
    ASSERT_TRUE(TranslateCompositeObjects({lone}, target, toDefault, 0));
    // Entries 0 and 4 are the low x and low z. Both differ from the target of 10000 and 30000, so
    // the flag overrides the numbers passed in.
    EXPECT_EQ(Box(lone)[0], 100000);
    EXPECT_EQ(Box(lone)[4], 100000);

    const uint8_t relative[4] = {1, 0, 0, 0};
    EXPECT_FALSE(TranslateCompositeObjects({}, target, relative, 0)) << "nothing to move";
}
