/*
 * Checks the records that undo is built on, from the registry up to the whole database. The
 * registry gives its objects references, keeps a live and a removed set, and writes both as counts
 * followed by references; reading a record moves objects between the sets and calls their hooks.
 * The stream test fixes the byte layout of single values. The last two tests cover the database's
 * record, where the data set lists come before the registry's sets, and check that reading it
 * restores lists, sets and active data set and announces what changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "model/scene/core/UndoPersist.h"
#include "model/scene/parts/UniquePart.h"

using namespace CorvanCore;
using namespace scenetest;
using Heard = std::vector<std::wstring>;

namespace {

// Counts its hooks in a log shared by the test.
struct Hooked : IDataItem {
    Hooked(std::wstring n, std::vector<std::wstring>& l) : name(std::move(n)), log(l) {}
    // The destructor logs too, so the log has to outlive the items; the tests declare it before
    // the registry or the database.
    ~Hooked() override { log.push_back(L"deleted:" + name); }
    std::wstring GetDescription() const override { return name; }
    void OnRegister() override { log.push_back(L"register:" + name); }
    void OnRemove() override { log.push_back(L"remove:" + name); }
    void OnRestore() override { log.push_back(L"restore:" + name); }
    // Adds a question mark if the registry link is already gone when the hook runs; the plain
    // "unregister:" entries expected below prove that it is still set.
    void OnUnregister() override { log.push_back(L"unregister:" + name + (GetRegistry() ? L"" : L"?")); }
    std::wstring name;
    std::vector<std::wstring>& log;
};

std::vector<unsigned char> StateOf(const UndoPersistItems& r)
{
    Record rec;
    UndoStreamOut out(rec.Out());
    r.WriteState(out);
    EXPECT_TRUE(out.IsOk());
    return rec.Bytes();
}

bool ReadStateInto(UndoPersistItems& r, std::vector<unsigned char> bytes)
{
    MFileMemory f;
    f.OPEN_READ(int32_t(bytes.size()), bytes.data());
    UndoStreamIn in(&f);
    return r.ReadState(in);
}

} // namespace

TEST(UndoPersist, RegistryHooksAndSets)
{
    std::vector<std::wstring> log;
    auto r = std::make_unique<UndoPersistItems>();
    EXPECT_EQ(Words(StateOf(*r)), (std::vector<uint32_t>{0, 0}));
    auto* a = new Hooked(L"a", log);
    auto* b = new Hooked(L"b", log);
    auto* c = new Hooked(L"c", log);
    r->Register(a);
    // Registering or removing an object a second time has no effect: the log shows one hook for
    // each.
    r->Register(a);
    r->Register(b);
    r->Register(c);
    EXPECT_EQ(a->GetRegistry(), r.get());
    EXPECT_LT(a->GetUndoReference(), b->GetUndoReference());
    r->MarkRemoved(b);
    r->MarkRemoved(b);
    EXPECT_TRUE(b->IsRemoved());
    EXPECT_EQ(r->Find(b->GetUndoReference()), b);
    EXPECT_EQ(r->Find(0), nullptr);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"register:a", L"register:b", L"register:c", L"remove:b"}));
    log.clear();

    // Write, change, read back: added objects go back to removed, removed ones come back,
    // each with one hook.
    const std::vector<unsigned char> before = StateOf(*r);
    // Two live objects with their references, then one removed object with its own: {2, a, c, 1,
    // b}.
    EXPECT_EQ(Words(before), (std::vector<uint32_t>{2, a->GetUndoReference(), c->GetUndoReference(), 1,
                                                    b->GetUndoReference()}));
    auto* d = new Hooked(L"d", log);
    r->Register(d);
    r->MarkRemoved(a);
    log.clear();
    ASSERT_TRUE(ReadStateInto(*r, before));
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"remove:d", L"restore:a"}));
    EXPECT_EQ(StateOf(*r), StateOf(*r));
    UndoPersistSet live, removed;
    r->GetSets(&live, &removed);
    EXPECT_EQ(live, (UndoPersistSet{a, c}));
    // d was registered after the record was written, so the record lists it nowhere; it goes to
    // the removed set rather than being deleted.
    EXPECT_EQ(removed, (UndoPersistSet{b, d}));
    // Unknown references are ignored; a short record changes nothing.
    log.clear();
    // The record names two live objects, neither of them known, and no removed ones. a and c were
    // live and are missing from it, so both are removed.
    ASSERT_TRUE(ReadStateInto(*r, {2, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"remove:a", L"remove:c"}));
    log.clear();
    // One live object is promised but its reference is cut off; the next record claims far more
    // than it holds. Both fail before a hook runs.
    EXPECT_FALSE(ReadStateInto(*r, {1, 0, 0, 0}));
    EXPECT_FALSE(ReadStateInto(*r, {0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(log.empty());

    // Release deletes after the hook, with the registry still set; unknown objects stay.
    Hooked outsider(L"o", log);
    // outsider lives on the stack and was not registered, so deleting it here would be an error;
    // Release leaves it alone.
    r->Release(&outsider);
    r->Release(c);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"unregister:c", L"deleted:c"}));
    log.clear();
    r.reset();
    // a, b and d are all in the removed set by now; the registry still owns them and deletes each
    // right after its hook.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"unregister:a", L"deleted:a", L"unregister:b", L"deleted:b",
                                              L"unregister:d", L"deleted:d"}));
    log.clear();
}

TEST(UndoPersist, StreamsWriteInTheFilesByteOrder)
{
    for (unsigned char order : {MSwap::MACHINE_ORDER, static_cast<unsigned char>(0)}) {
        MFileMemory f;
        f.SET_FILESWAP(order);
        f.OPEN_WRITE(64, nullptr);
        UndoStreamOut out(&f);
        // The count is in UTF-16 units: one for the letter and two for U+1F600 (D83D, DE00), so 3.
        // That makes 4 bytes of count, 6 of text and 2 for the word, the 12 compared below; the
        // transform adds 128, sixteen doubles of 8 bytes.
        out.WriteString(L"a\U0001F600");
        out.WriteWord(1);
        MMTransformMatrix t;
        t.SetTranslation(MMPoint3d<double>(1, 2, 3));
        out.WriteTransform(t);
        ASSERT_TRUE(out.IsOk());
        std::vector<unsigned char> bytes(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
        const std::vector<unsigned char> little = {3, 0, 0, 0, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 1, 0};
        const std::vector<unsigned char> big = {0, 0, 0, 3, 0, 'a', 0xD8, 0x3D, 0xDE, 0x00, 0, 1};
        // Zero selects big-endian here; the other order is the machine's own, and the expected
        // bytes take that to be little-endian.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 12, (order ? little : big).begin()));
        EXPECT_EQ(bytes.size(), 12u + 128u);

        MFileMemory back;
        back.SET_FILESWAP(order);
        back.OPEN_READ(int32_t(bytes.size()), bytes.data());
        UndoStreamIn in(&back);
        std::wstring text;
        uint16_t word = 0;
        MMTransformMatrix read;
        ASSERT_TRUE(in.ReadString(text) && in.ReadWord(word) && in.ReadTransform(read));
        EXPECT_EQ(text, L"a\U0001F600");
        EXPECT_EQ(word, 1);
        EXPECT_TRUE(AreTransformsEqual(read, t));
        EXPECT_FALSE(in.ReadWord(word));
        EXPECT_FALSE(in.IsOk());
    }
    // A string count beyond the bytes left fails before anything is allocated.
    std::vector<unsigned char> hostile = {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0};
    MFileMemory f;
    f.OPEN_READ(int32_t(hostile.size()), hostile.data());
    UndoStreamIn in(&f);
    std::wstring text = L"kept";
    // The count claims 2147483647 units while two bytes remain; the target string keeps its old
    // value.
    EXPECT_FALSE(in.ReadString(text));
    EXPECT_EQ(text, L"kept");
}

TEST(UndoPersist, StructureRecordLayout)
{
    Database db;
    DataSet* main = db.GetMainDataSet();
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    Part* a = NewPart(L"a");
    auto* untracked = new Untracked();
    auto* machine = new Machine();
    auto* removed = new Machine();
    db.MoveItemToDataSet(main, a, false);
    db.MoveItemToDataSet(main, untracked, false);
    db.MoveItemToDataSet(main, machine, false);
    db.MoveItemToDataSet(main, removed, false);
    db.RemoveItem(removed, false);
    Part* copy = a->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, copy, false);
    db.ActivateDataSet(platform);

    Record rec;
    ASSERT_TRUE(db.WriteUndoState(rec.Out()));
    auto ref = [](const IUndoPersist* o) { return o->GetUndoReference(); };
    // The virtual copy shares the part's unique part, so six objects are live: two data sets,
    // part, machine, copy and one unique part.
    std::vector<uint32_t> live;
    for (const IUndoPersist* o : {static_cast<const IUndoPersist*>(main), static_cast<const IUndoPersist*>(platform),
                                  static_cast<const IUndoPersist*>(a), static_cast<const IUndoPersist*>(machine),
                                  static_cast<const IUndoPersist*>(copy),
                                  static_cast<const IUndoPersist*>(a->GetUniquePart())})
        live.push_back(ref(o));
    std::sort(live.begin(), live.end());
    // In order: the active data set, the main list with its count, the number of other data sets,
    // then for each its reference, count and items, and last the registry's live and removed sets.
    // The untracked item appears in none of them.
    std::vector<uint32_t> expected = {ref(platform), 2, ref(a), ref(machine), 1, ref(platform), 1, ref(copy), 6};
    expected.insert(expected.end(), live.begin(), live.end());
    expected.insert(expected.end(), {1, ref(removed)});
    EXPECT_EQ(Words(rec.Bytes()), expected);

    // Read back: the untracked item leaves the main list, nothing else changes.
    Recorder heard(db);
    ASSERT_TRUE(db.ReadUndoState(rec.In()));
    EXPECT_EQ(heard.Take(), Heard{L"changed-set"});
    EXPECT_EQ(main->GetItems(), (std::vector<IDataItem*>{a, machine}));
}

TEST(UndoPersist, StructureRecordRestoresSetsListsAndActive)
{
    std::vector<std::wstring> log; // outlives the items
    Database db;
    DataSet* main = db.GetMainDataSet();
    auto* p1 = new DataSet();
    db.AddDataSet(p1);
    auto* kept = new Hooked(L"kept", log);
    auto* onPlatform = new Hooked(L"onPlatform", log);
    db.MoveItemToDataSet(main, kept, false);
    db.MoveItemToDataSet(p1, onPlatform, false);
    db.ActivateDataSet(p1);
    Record rec;
    ASSERT_TRUE(db.WriteUndoState(rec.Out()));

    // The "operation": the main item goes, a new platform and item come, main is active.
    db.RemoveItem(kept, false);
    auto* p2 = new DataSet();
    db.AddDataSet(p2);
    auto* added = new Hooked(L"added", log);
    db.MoveItemToDataSet(p2, added, false);
    db.ActivateDataSet(main);
    log.clear();

    Recorder heard(db);
    ASSERT_TRUE(db.ReadUndoState(rec.In()));
    // Main's list changed, the platform's did not; the new platform leaves (its hook), the
    // old active data set returns.
    EXPECT_EQ(heard.Take(), (Heard{L"changed-set", L"-set", L"active"}));
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"remove:added", L"restore:kept"}));
    EXPECT_EQ(main->GetItems(), std::vector<IDataItem*>{kept});
    EXPECT_EQ(db.GetDataSets(), std::vector<DataSet*>{p1});
    EXPECT_EQ(db.GetActiveDataSet(), p1);
    EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(p2));
    // Both are only marked as removed and stay alive in the registry, which lets the test go on
    // using p2 and added.
    EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(added));
    // Item owners stay as they were.
    EXPECT_EQ(added->GetDataSet(), p2);

    // The same record again changes nothing and announces nothing.
    log.clear();
    ASSERT_TRUE(db.ReadUndoState(rec.In()));
    EXPECT_TRUE(heard.Take().empty());
    EXPECT_TRUE(log.empty());

    // Truncated records fail cleanly.
    const std::vector<unsigned char> whole = rec.Bytes();
    // Tries each shorter length in steps of one 4-byte word, the empty record included.
    for (size_t n = 0; n < whole.size(); n += 4) {
        std::vector<unsigned char> part(whole.begin(), whole.begin() + long(n));
        MFileMemory f;
        f.OPEN_READ(int32_t(part.size()), part.data());
        EXPECT_FALSE(db.ReadUndoState(&f)) << n;
    }
    log.clear();
}
