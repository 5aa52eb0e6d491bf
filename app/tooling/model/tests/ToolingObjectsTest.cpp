/*
 * Tests the tooling objects in two respects: how they are stored as nested chunks, and how they
 * behave in memory. For storage, objects are written to bytes, parsed into a chunk tree, and read
 * back intact, in either byte order or after deliberate damage. The other tests cover the sweep's
 * level, box and outline, the links between an operation and its operands, and who deletes a
 * feature's part. Tests that read back let the written object go first, because the reader would
 * otherwise fill the live one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "tooling/model/ToolingModelHost.h"
#include "tooling/model/objects/ToolingObjects.h"
#include "tooling/model/tests/ToolingTestSupport.h"

using namespace tooling_test;

namespace {

// One object and the chunks it must write, listed with each parent before its children. The object
// is made only when its case runs.
struct LayoutCase {
    const char* what;
    std::function<std::unique_ptr<vis::MDynBase>()> make;
    // Every chunk as "path:size" (size only for DATA chunks).
    std::vector<std::string> chunks;
};

std::vector<std::string> Layout(const Bytes& bytes)
{
    const std::vector<ChunkNode> tree = ParseChunks(bytes, 0, bytes.size());
    std::vector<std::pair<std::string, const ChunkNode*>> all;
    Flatten(tree, "", all);
    std::vector<std::string> out;
    for (const auto& [path, node] : all) {
        const bool data = node->tag == "DATA";
        EXPECT_EQ(node->major, 2) << path;
        EXPECT_EQ(node->minor, data || node->tag == "MUID" ? 0 : 1) << path;
        out.push_back(data ? path + ":" + std::to_string(node->size) : path);
    }
    return out;
}

// The chunk at the path in the bytes (its head 12 bytes before its offset).
const ChunkNode* Find(const std::vector<ChunkNode>& tree, const std::string& path)
{
    // The list points into the caller's tree, so the returned node is valid only as long as that
    // tree. The first match wins, and null means there is no such path.
    std::vector<std::pair<std::string, const ChunkNode*>> all;
    Flatten(tree, "", all);
    for (const auto& [p, node] : all)
        if (p == path)
            return node;
    return nullptr;
}

// Counts refreshes, which shows whether deleting a part went through the database.
class CountingHost : public IToolingModelHost {
public:
    void SetModifiedAndRefresh() override { ++refreshed; }
    int refreshed = 0;
};

} // namespace

TEST(ToolingObjects, EachClassWritesItsChunkAroundItsBasesWithOneIdentityOutermost)
{
    RegisterToolingClasses();
    // The dependency chunk is written once per object, inside the innermost class chunk, so the
    // cases put their own path in front of it.
    const std::vector<std::string> dependency = {"MDEPD", "MDEPD/DATA:16"};
    const auto under = [&](const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& d : dependency)
            out.push_back(prefix + "/" + d);
        return out;
    };
    const auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<LayoutCase> cases = {
        {"operand",
         [] {
             // The two-letter name makes DATA 7 bytes, against 5 for the unnamed operands in the
             // cases below.
             auto o = std::make_unique<MToolingOperand>();
             o->SetName(L"ab");
             return o;
         },
         join({{"TLPRND", "TLPRND/MUID"}, under("TLPRND"), {"TLPRND/DATA:7"}})},
        {"sweep", [] { return std::make_unique<MToolingSweep>(); },
         join({{"TLSWP", "TLSWP/MUID", "TLSWP/TLFEAT", "TLSWP/TLFEAT/TLPRND"}, under("TLSWP/TLFEAT/TLPRND"),
               {"TLSWP/TLFEAT/TLPRND/DATA:5", "TLSWP/TLFEAT/DATA:0", "TLSWP/DATA:34"}})},
        {"mesh operand", [] { return std::make_unique<MToolingStlData>(); },
         join({{"TLSTLD", "TLSTLD/MUID", "TLSTLD/TLPRND"}, under("TLSTLD/TLPRND"),
               {"TLSTLD/TLPRND/DATA:5", "TLSTLD/DATA:5"}})},
        {"operation", [] { return std::make_unique<MToolingOperation>(); },
         join({{"TLPRTN", "TLPRTN/MUID"}, under("TLPRTN"), {"TLPRTN/DATA:8"}})},
    };
    for (const LayoutCase& c : cases) {
        auto object = c.make();
        EXPECT_EQ(Layout(WrittenBy(*object)), c.chunks) << c.what;
    }
}

TEST(ToolingObjects, RecordsReadBackInEitherByteOrder)
{
    // Each object goes before its record is read: a live object of the identifier would
    // be the one the reader fills.
    for (unsigned char order : {MSwap::MACHINE_ORDER, static_cast<unsigned char>(0)}) {
        const Bytes sweepBytes = [&] {
            // Side 1, the outline point and level 7 are given on purpose: finding 0, empty and 0
            // after reading proves that they are not stored.
            MToolingSweep sweep(1, {{1, 2}}, 25000, 100, 24000.5, 99, 7, 1, 1);
            sweep.SetName(L"Sweep \u00e4");
            sweep.visible = 0;
            sweep.reserved = -3;
            return WrittenBy(sweep, order);
        }();
        int result = 0;
        vis::MHDynBase read = ReadBack(sweepBytes, result, order);
        ASSERT_EQ(result, 1);
        auto* s = dynamic_cast<MToolingSweep*>(read.Get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->paramA, 25000);
        EXPECT_EQ(s->paramB, 100);
        EXPECT_EQ(s->paramC, 24000.5);
        EXPECT_EQ(s->paramD, 99);
        EXPECT_EQ(s->pairTwoEnabled, 1);
        EXPECT_EQ(s->modeFlag, 1);
        EXPECT_EQ(s->name, L"Sweep \u00e4");
        EXPECT_EQ(s->visible, 0);
        EXPECT_EQ(s->reserved, -3);
        // Neither the level, the side nor the outline is stored.
        EXPECT_EQ(s->level, 0);
        EXPECT_EQ(s->side, 0);
        EXPECT_TRUE(s->outline.empty());
        EXPECT_EQ(s->part, nullptr);

        const Bytes meshBytes = [&] {
            MToolingStlData mesh;
            // 300 does not fit into one byte, so reading it in the wrong byte order would show.
            mesh.isTarget = 0, mesh.flagTwo = 1, mesh.locked = 1, mesh.reserved = 300;
            return WrittenBy(mesh, order);
        }();
        // The handle is reused here, and s points to the object it held before, so s is not used
        // below.
        read = ReadBack(meshBytes, result, order);
        auto* m = dynamic_cast<MToolingStlData*>(read.Get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(std::vector<int>({m->isTarget, m->flagTwo, m->locked, m->reserved}), std::vector<int>({0, 1, 1, 300}));

        const Bytes operationBytes = [&] {
            MToolingOperation operation;
            // The negative kind checks that the sign survives. A 1 read in the wrong order would
            // come out as 256.
            operation.valueA = 1, operation.valueB = 2, operation.valueC = 3, operation.kind = -4;
            return WrittenBy(operation, order);
        }();
        read = ReadBack(operationBytes, result, order);
        auto* o = dynamic_cast<MToolingOperation*>(read.Get());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(std::vector<int>({o->valueA, o->valueB, o->valueC, o->kind}), std::vector<int>({1, 2, 3, -4}));
    }
    // The operation's values lie A, C, B, kind.
    MToolingOperation operation;
    operation.valueA = 1, operation.valueB = 2, operation.valueC = 3, operation.kind = 4;
    const Bytes bytes = WrittenBy(operation);
    const std::vector<ChunkNode> tree = ParseChunks(bytes, 0, bytes.size());
    const ChunkNode* data = Find(tree, "TLPRTN/DATA");
    ASSERT_NE(data, nullptr);
    int16_t values[4];
    // The 8 bytes are four 16-bit values. They are copied out because the chunk's offset need not
    // be aligned for int16_t.
    std::memcpy(values, &bytes[data->offset], 8);
    EXPECT_EQ(std::vector<int>(values, values + 4), std::vector<int>({1, 3, 2, 4}));
}

TEST(ToolingObjects, DamagedOrIncompleteRecords)
{
    struct Case {
        const char* what;
        // Changes the bytes of a written sweep.
        std::function<void(Bytes&, const std::vector<ChunkNode>&)> damage;
        // A result of 1 means the record was read, -4 that it was refused. The defaults flag is
        // looked at only when the result is 1; it tells whether the sweep's own values were left
        // at 0.
        int result;
        bool defaults;
    };
    // Gives the start of a chunk's 12-byte head: the tag comes first, the version is at 6, the
    // size at 8 and the contents at 12. A missing chunk fails the test and yields 0, which is
    // still a valid index.
    const auto at = [](const std::vector<ChunkNode>& tree, const char* path) {
        const ChunkNode* n = Find(tree, path);
        EXPECT_NE(n, nullptr) << path;
        return n ? n->offset - 12 : 0;
    };
    const std::vector<Case> cases = {
        {"intact", [](Bytes&, const std::vector<ChunkNode>&) {}, 1, false},
        {"no DATA of its own keeps the defaults",
         [&](Bytes& b, const std::vector<ChunkNode>& t) { b[at(t, "TLSWP/DATA") + 3] = 'X'; }, 1, true},
        {"class chunk of version 1",
         [&](Bytes& b, const std::vector<ChunkNode>& t) { b[at(t, "TLSWP") + 6] = 1; }, -4, true},
        {"DATA of another version",
         [&](Bytes& b, const std::vector<ChunkNode>& t) { b[at(t, "TLSWP/DATA") + 6] = 3; }, 1, true},
        {"DATA shorter than its fields",
         [&](Bytes& b, const std::vector<ChunkNode>& t) {
             const size_t head = at(t, "TLSWP/DATA");
             // The sweep's own DATA needs 34 bytes, so 20 end in the middle of its fields.
             const uint32_t shorter = 20;
             std::memcpy(&b[head + 8], &shorter, 4);
         },
         -4, true},
        {"name longer than its DATA",
         [&](Bytes& b, const std::vector<ChunkNode>& t) {
             const size_t head = at(t, "TLSWP/TLFEAT/TLPRND/DATA");
             const uint16_t n = 400;
             // The name's length is a 16-bit number after the first three bytes of DATA. With the
             // name "n" the chunk has 6 bytes, so a length of 400 runs far past its end.
             std::memcpy(&b[head + 12 + 3], &n, 2);
         },
         -4, true},
        {"base chunk of version 1 is not taken",
         [&](Bytes& b, const std::vector<ChunkNode>& t) { b[at(t, "TLSWP/TLFEAT") + 6] = 1; }, 1, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = [] {
            // The first parameter and the mode flag are 1, so a value that was read can be told
            // from the default 0.
            MToolingSweep sweep(3, {}, 1, 2, 3, 4, 0, 1, 1);
            sweep.SetName(L"n");
            return WrittenBy(sweep);
        }();
        // The tree is parsed while the bytes are intact; after the damage the chunks might no
        // longer be found.
        const std::vector<ChunkNode> tree = ParseChunks(bytes, 0, bytes.size());
        c.damage(bytes, tree);
        int result = 0;
        vis::MHDynBase read = ReadBack(bytes, result);
        EXPECT_EQ(result, c.result) << c.what;
        // For a refused record only the result counts; the object is not examined.
        if (result != 1)
            continue;
        auto* s = dynamic_cast<MToolingSweep*>(read.Get());
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->paramA, c.defaults ? 0 : 1) << c.what;
        EXPECT_EQ(s->modeFlag, c.defaults ? 0 : 1) << c.what;
    }
}

TEST(ToolingObjects, SweepKeepsItsLevelNegatedOnTheYSide)
{
    // Side 2 flips the sign and the others keep it. INT32_MIN has no positive counterpart, so it
    // is stored as INT32_MAX instead of overflowing.
    const struct {
        uint8_t side;
        int32_t level, stored;
    } cases[] = {{1, 5, 5}, {2, 5, -5}, {3, 5, 5}, {2, -7, 7}, {2, INT32_MIN, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(MToolingSweep(c.side, {}, 0, 0, 0, 0, c.level, 0, 0).level, c.stored) << int(c.side) << " " << c.level;
}

TEST(ToolingObjects, InsideTheBoxOnlyStrictlyAndOnTheThreeAxes)
{
    MToolingSweep sweep;
    EXPECT_FALSE(sweep.IsInsideBox(0, 1)) << "a sweep's box is empty";
    // Axes are numbered from 1, so axis 1 runs from 0 to 4, axis 2 from 10 to 20 and axis 3 from
    // -5 to 5.
    sweep.boxMin = {0, 10, -5};
    sweep.boxMax = {4, 20, 5};
    // A value on either limit is outside, for example 10 and 20 on axis 2. Axis numbers other than
    // 1 to 3 give false whatever the value.
    const struct {
        int32_t value;
        int axis;
        bool inside;
    } cases[] = {{2, 1, true}, {0, 1, false}, {4, 1, false}, {15, 2, true}, {10, 2, false}, {20, 2, false},
                 {0, 3, true}, {-5, 3, false}, {5, 3, false}, {2, 0, false}, {2, 4, false}, {2, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(sweep.IsInsideBox(c.value, c.axis), c.inside) << c.value << " axis " << c.axis;
    // The sweep hands back the distance passed in, here 17, unchanged.
    EXPECT_EQ(sweep.CornerDistance({0, 0}, 1, 17), 17);
}

TEST(ToolingObjects, SweepOutlineGoesIntoPartCoordinatesAtItsLevel)
{
    const CorvanCore::ViewPoint view = PlainView();
    MToolingSweep sweep(3, {{10, 20}, {-3, 4}}, 0, 0, 0, 0, 7, 0, 0);
    sweep.ProjectOutline(view);
    // In this plain view x and y pass through unchanged and the level 7 becomes z.
    EXPECT_EQ(sweep.viewOutline, (std::vector<ToolingPoint3>{{10, 20, 7}, {-3, 4, 7}}));
    sweep.outline.clear();
    // Projecting again replaces the earlier result, so an emptied outline leaves no old points
    // behind.
    sweep.ProjectOutline(view);
    EXPECT_TRUE(sweep.viewOutline.empty());
}

TEST(ToolingObjects, OperationDependsOnItsOperandsUntilEitherGoes)
{
    MToolingStlData target;
    auto tool = std::make_unique<MToolingSweep>();
    {
        MToolingOperation operation(&target, tool.get(), 2);
        EXPECT_EQ(operation.kind, 2);
        EXPECT_EQ(operation.extra, nullptr);
        ASSERT_EQ(operation.Sources().size(), 2u);
        EXPECT_EQ(operation.Sources()[0].Get(), static_cast<vis::MDynBase*>(tool.get())) << "the tool links first";
        // Linking leaves both counts at kStatic: the operation refers to its operands but does not
        // own them.
        EXPECT_EQ(tool->count, vis::HCNT::kStatic);
        EXPECT_EQ(target.count, vis::HCNT::kStatic);
        const MToolingOperation copy(operation);
        EXPECT_EQ(copy.target, &target);
        EXPECT_EQ(copy.kind, 2);
        // The copy makes links of its own, so the tool now has two dependents, and both must be
        // gone after the block.
        EXPECT_EQ(tool->Dependents().size(), 2u);
    }
    EXPECT_TRUE(tool->Dependents().empty());
    // A tool that goes first takes its link out of the operation.
    MToolingOperation operation(&target, tool.get(), 1);
    // Destroying the tool while the operation lives must leave no link to it; only the target's
    // remains.
    tool.reset();
    ASSERT_EQ(operation.Sources().size(), 1u);
    EXPECT_EQ(operation.Sources()[0].Get(), static_cast<vis::MDynBase*>(&target));
}

TEST(ToolingObjects, FeatureDeletesItsOwnPartOnlyAndCopiesStartWithout)
{
    CountingHost host;
    InstallToolingModelHost(&host);
    CorvanCore::Database database;
    {
        auto sweep = std::make_unique<MToolingSweep>(1, std::vector<ToolingPoint2>{{1, 1}}, 0, 0, 0, 0, 4, 0, 0);
        sweep->SetName(L"s");
        sweep->part = new CorvanCore::Part();
        // The name was set before there was a part, so it has to be passed on explicitly.
        sweep->ApplyNameToPart();
        EXPECT_EQ(sweep->part->GetName(), L"s");
        database.MoveItemToDataSet(database.GetMainDataSet(), sweep->part, false);
        const MToolingSweep copy(*sweep);
        // A copy that shared the part would delete it a second time, so it starts with none. Name,
        // level and side are copied, the outline is not.
        EXPECT_EQ(copy.part, nullptr);
        EXPECT_EQ(copy.name, L"s");
        EXPECT_EQ(copy.level, 4);
        EXPECT_EQ(copy.side, 1);
        EXPECT_TRUE(copy.outline.empty());
    }
    EXPECT_EQ(host.refreshed, 1) << "the part in the database went through it";
    std::vector<CorvanCore::IDataItem*> items;
    database.GetAllItems(items);
    // The part was not only deleted but also taken out of its data set, so the database holds no
    // item any more.
    EXPECT_TRUE(items.empty());
    {
        MToolingSweep loose;
        loose.part = new CorvanCore::Part(); // deleted with the sweep (the leak check sees it)
    }
    // A part outside a database is deleted without a refresh, so the count stays at 1.
    EXPECT_EQ(host.refreshed, 1);
    // The host is a local of this test and must be uninstalled before it goes out of scope.
    InstallToolingModelHost(nullptr);
}
