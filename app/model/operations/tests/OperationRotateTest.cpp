// Rotation of parts about a centre: the order of the three turns, copies outside the main
// data set, regrouped copies, and what ends the operation before any change.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PartOperationsTestSupport.h"
#include "model/operations/parts/OperationRotate.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Group.h"

using namespace CorvanCore;
using partops::Box;

namespace {

// Builds a closed box with one corner at the origin and the opposite one at (sx, sy, sz). With
// three different side lengths, the bounding box after a turn shows which side ended up along
// which axis.
MStlBase* RotateTestBlock(int32_t sx, int32_t sy, int32_t sz)
{
    auto* m = new MStlBase();
    // Corners 0 to 3 run round the bottom and 4 to 7 lie directly above them, so corner i + 4 is
    // above corner i.
    const int32_t v[8][3] = {{0, 0, 0},   {sx, 0, 0},   {sx, sy, 0},   {0, sy, 0},
                             {0, 0, sz},  {sx, 0, sz},  {sx, sy, sz},  {0, sy, sz}};
    // Two triangles per face, wound so that the normals point outwards. For example {0, 2, 1} on
    // the bottom faces down and {4, 5, 6} on the top faces up.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

class Rotation : public partops::Scene {
protected:
    // Angles are in degrees and the centre keeps its default. The raw pointer is kept in `last`
    // before Run gets the operation, because the results are read from the operation afterwards.
    bool Rotate(const std::vector<Part*>& parts, double ax, double ay, double az, bool copy = false)
    {
        RotationParameters p;
        p.angles[0] = ax, p.angles[1] = ay, p.angles[2] = az;
        p.copy = copy;
        p.parts = parts;
        auto* op = new OperationRotate(p);
        last = op;
        return Run(op, parts);
    }
    OperationRotate* last = nullptr;
};

} // namespace

// The 10000 x 20000 x 30000 block turned by 90 about Z spans x -20000..0, y 0..10000. The turn
// about X then maps y to -z and z to y, giving y -30000..0, z 0..10000. Turning about X first
// would give x 0..30000 instead, so the box settles the order.
TEST_F(Rotation, ZTurnsFirstThenYThenX)
{
    struct Case {
        double angles[3];
        int32_t box[6];
    } cases[] = {
        {{90, 0, 90}, {-20000, 0, -30000, 0, 0, 10000}},
        {{0, 90, 90}, {0, 30000, 0, 10000, 0, 20000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angles[0]);
        Part* part = Add(RotateTestBlock(10000, 20000, 30000), L"block");
        ASSERT_TRUE(Rotate({part}, c.angles[0], c.angles[1], c.angles[2]));
        const IntegerBox box = Box(part);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(box.v[i], c.box[i], 1) << i;
        // The turned block stays in the scene, so it is deselected before the next case adds its
        // own.
        part->SetSelected(false);
    }
}

TEST_F(Rotation, CopiesOutsideTheMainDataSetAreVirtualAndGroupedLikeTheirSources)
{
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    db.ActivateDataSet(platform);
    std::vector<Part*> parts;
    for (const wchar_t* name : {L"a", L"b", L"lone"}) {
        auto* part = new Part(RotateTestBlock(10000, 10000, 10000));
        part->SetName(name);
        db.MoveItemToDataSet(platform, part, false);
        part->SetSelected(true);
        parts.push_back(part);
    }
    // Only the first two parts are grouped; the third shows that a part without a group yields a
    // copy without one.
    const std::shared_ptr<Group> group = Group::Create({parts[0], parts[1]});
    ASSERT_TRUE(Rotate(parts, 0, 0, 90, true));
    // Results come in the order of the sources, which lets the loop compare copy i with part i.
    const std::vector<Part*>& copies = last->GetResults();
    ASSERT_EQ(copies.size(), 3u);
    for (size_t i = 0; i < copies.size(); ++i) {
        EXPECT_NE(copies[i], parts[i]);
        EXPECT_EQ(copies[i]->GetStl(), parts[i]->GetStl()) << "a virtual copy shares its source's mesh";
        EXPECT_EQ(copies[i]->GetDataSet(), platform);
    }
    ASSERT_NE(copies[0]->GetGroup(), nullptr);
    EXPECT_EQ(copies[0]->GetGroup(), copies[1]->GetGroup()) << "one new group per source group";
    EXPECT_NE(copies[0]->GetGroup(), group);
    EXPECT_EQ(copies[2]->GetGroup(), nullptr);
    const std::vector<std::string> told = heard.Take();
    EXPECT_NE(std::find(told.begin(), told.end(), "doc:33:0"), told.end());
    // The first message may come anywhere in the list, but this one has to be the last heard.
    EXPECT_EQ(told.back(), "doc:7:0");
}

TEST_F(Rotation, AnEmptyListOfPartsChangesNothing)
{
    EXPECT_FALSE(Rotate({}, 0, 0, 90));
    // A list holding nothing but a null pointer is refused just like an empty one.
    EXPECT_FALSE(Rotate({nullptr}, 0, 0, 90));
    EXPECT_TRUE(manager.GetUndoList().empty());
}
