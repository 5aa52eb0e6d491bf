// Part utilities: name suffixes, the part-name generator, lookups, group copies and the
// shared-mesh resolution with the history it writes.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/core/Application.h"
#include "model/scene/items/Group.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/parts/UniquePartNames.h"
#include "SceneTestSupport.h"

using namespace CorvanCore;
using scenetest::NewPart;

namespace {

// A trailing number is raised by one and keeps its width through leading zeros, growing when it
// must: 007 becomes 008, 99 becomes 100. Without a number, "_1" is added, or just "1" after a
// separator or for an empty name. The last case is beyond 64 bits, so the digits cannot pass
// through an integer type.
TEST(Naming, IncrementNameSuffix)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"bracket", L"bracket_1"}, {L"bracket_1", L"bracket_2"}, {L"part 9", L"part 10"},
        {L"part_007", L"part_008"}, {L"part_09", L"part_10"},     {L"part_99", L"part_100"},
        {L"", L"1"},                {L"name_", L"name_1"},        {L"a ", L"a 1"},
        {L"v0", L"v1"},             {L"x_0099", L"x_0100"},       {L"big_99999999999999999999", L"big_100000000000000000000"},
    };
    for (const auto& [in, out] : cases) {
        std::wstring name = in;
        IncrementNameSuffix(name);
        EXPECT_EQ(name, out) << std::string(in.begin(), in.end());
    }
}

// Splits "Part_007" into the base "Part" and the number 7, dropping separator and zeros. It needs
// a base, a separator and digits; if one is lacking it returns false and leaves the text as it
// was.
TEST(Naming, ParseNameNumberSuffix)
{
    std::wstring name = L"Part_007";
    int64_t n = 0;
    ASSERT_TRUE(UniquePartNames::ParseNameNumberSuffix(name, n));
    EXPECT_EQ(name, L"Part");
    EXPECT_EQ(n, 7);
    for (const wchar_t* refused : {L"_12", L"Part12", L"Part_", L"123", L""}) {
        std::wstring text = refused;
        EXPECT_FALSE(UniquePartNames::ParseNameNumberSuffix(text, n)) << std::string(text.begin(), text.end());
        EXPECT_EQ(text, refused);
    }
}

TEST(Naming, GeneratorModes)
{
    struct Case {
        int32_t mode;
        bool keepSuffix;
        int32_t start;
        std::set<std::wstring> used;
        std::vector<std::pair<std::wstring, std::wstring>> requests;
    };
    // Mode 1 takes the first free number from `start` on, mode 0 goes one above the highest in
    // use: with Bolt_5 and Bolt_9 taken, Bolt_5 becomes Bolt_10 and not Bolt_1. With keepSuffix
    // the whole name is the base, so Part_1 turns into Part_1_1; without it Part_7 is cut to Part,
    // 1 is taken, and Part_2 results. A free name stays as it is, and mode 7 changes nothing even
    // for a name in use.
    const std::vector<Case> cases = {
        {1, true, 1, {L"Part"}, {{L"Part", L"Part_1"}, {L"Part", L"Part_2"}, {L"Bracket", L"Bracket"}}},
        {1, true, 1, {L"Part_1"}, {{L"Part_1", L"Part_1_1"}}},
        {1, false, 1, {L"Part_7", L"Part_1"}, {{L"Part_7", L"Part_2"}}},
        {0, true, 1, {L"Part", L"Part_2"}, {{L"Part", L"Part_3"}, {L"Part", L"Part_4"}}},
        {0, true, 2, {L"Gear"}, {{L"Gear", L"Gear_2"}}},
        {0, false, 1, {L"Bolt_5", L"Bolt_9"}, {{L"Bolt_5", L"Bolt_10"}, {L"Nut", L"Nut"}}},
        {7, true, 1, {L"Part"}, {{L"Part", L"Part"}}},
    };
    for (const Case& c : cases) {
        // One generator serves all requests of a case, since each name handed out counts as used
        // for the next. That is why asking for "Part" twice gives two different names.
        UniquePartNames names;
        names.InitUniquePartNamesFromSet(c.used, c.mode, c.keepSuffix, c.start);
        for (const auto& [requested, expected] : c.requests) {
            std::wstring name = requested;
            const bool changed = names.MakeUniquePartName(name);
            EXPECT_EQ(changed, name != requested);
            EXPECT_EQ(name, expected) << "mode " << c.mode;
            EXPECT_TRUE(names.GetUsedNames().count(name));
        }
    }
}

// M in the main data set; A and B, virtual copies of M, on platform P1; with `second`, C
// too on platform P2.
struct Platforms {
    // Has to stay the first member: the reference below is bound to its database during
    // construction, and members are initialized in the order of declaration.
    Application app;
    Database& db = *app.GetDatabase();
    Part* m = NewPart(L"M");
    DataSet* p1 = new DataSet();
    DataSet* p2 = nullptr;
    Part* a = nullptr;
    Part* b = nullptr;
    Part* c = nullptr;

    // Has to run before `a` and `b` are used; without `second`, `c` and `p2` stay null. Each
    // platform is added to the database before parts are moved to it, and all copies share M's
    // mesh, which is the situation the resolution functions start from.
    void Build(bool second)
    {
        db.MoveItemToDataSet(db.GetMainDataSet(), m, false);
        db.AddDataSet(p1);
        a = m->CreateVirtualCopy();
        b = m->CreateVirtualCopy();
        db.MoveItemToDataSet(p1, a, false);
        db.MoveItemToDataSet(p1, b, false);
        if (second) {
            p2 = new DataSet();
            db.AddDataSet(p2);
            c = m->CreateVirtualCopy();
            db.MoveItemToDataSet(p2, c, false);
        }
    }
    uint32_t MainParts() const { return DataSet::CountParts(db.GetMainDataSet(), false); }
};

TEST(Resolution, Scenarios)
{
    struct Case {
        const char* what;
        bool second;
        int32_t mode;
        double rotationB;
        // Expected: parts out, new main parts, A and B share one mesh, A keeps M's mesh,
        // B keeps M's mesh.
        size_t outCount;
        uint32_t newMains;
        bool abShare;
        bool aKeeps;
        bool bKeeps;
    };
    // Mode 0 treats A and B as one group, mode 1 treats them singly, mode 2 groups them by
    // orientation. A group may keep the old mesh as long as no part on another platform uses it.
    // Without P2 the first group keeps it and further groups get new meshes; with C on P2 every
    // group needs a new one. Hence mode 1 adds one main part without P2 and two with it. `out`
    // gets one part per resulting mesh.
    const Case cases[] = {
        {"mode 0 with P2", true, 0, 0, 1, 1, true, false, false},
        {"mode 0 without P2", false, 0, 0, 1, 0, true, true, true},
        {"mode 1 without P2", false, 1, 0, 2, 1, false, true, false},
        {"mode 1 with P2", true, 1, 0, 2, 2, false, false, false},
        {"mode 2 same orientation", false, 2, 0, 1, 0, true, true, true},
        {"mode 2 other orientation", false, 2, 90, 2, 1, false, true, false},
        {"mode 2 other orientation with P2", true, 2, 90, 2, 2, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Platforms world;
        world.Build(k.second);
        world.a->SetTransformation(scenetest::TurnAndShift(0, 100));
        // The shifts always differ, 100 against 300, so the row with the same orientation also
        // shows that mode 2 ignores position.
        world.b->SetTransformation(scenetest::TurnAndShift(k.rotationB, 300));
        MStlBase* old = world.m->GetStl();
        const uint32_t mainsBefore = world.MainParts();
        std::vector<Part*> out;
        if (k.mode == 0)
            ResolveSharedMeshes(out, {world.a, world.b});
        else if (k.mode == 1)
            ResolveSharedMeshesSecondMode(out, {world.a, world.b});
        else
            ResolveSharedMeshesBySameOrientation(out, {world.a, world.b});
        EXPECT_EQ(out.size(), k.outCount);
        EXPECT_EQ(world.MainParts() - mainsBefore, k.newMains);
        EXPECT_EQ(world.a->GetStl() == world.b->GetStl(), k.abShare);
        EXPECT_EQ(world.a->GetStl() == old, k.aKeeps);
        EXPECT_EQ(world.b->GetStl() == old, k.bKeeps);
        // M and C were not passed to the resolution, so they must still show the old mesh in every
        // scenario.
        EXPECT_EQ(world.m->GetStl(), old);
        if (world.c) {
            EXPECT_EQ(world.c->GetStl(), old);
        }
        // Every mesh that a part now shows has a main part.
        for (Part* p : {world.a, world.b})
            EXPECT_NE(Database::FindMainPart(p, &world.db), nullptr);
    }
}

TEST(Resolution, NamesCopiesAndWritesHistory)
{
    Platforms w;
    w.Build(true);
    MStlBase* old = w.m->GetStl();
    const std::wstring oldRevision = MStlRevisionSystem::GetRevisionGuid(old, true).ToString();
    MHistory* oldHistory = HistoryUtilities::GetMeshHistory(old);
    // The operation that changes the meshes has its event open on the old mesh.
    auto operation = std::make_unique<HistoryUtilities::ScopedOperationEvent>(old, 34);
    operation->SetDescription(L"mirrored\n");
    const size_t oldEntries = oldHistory->GetCount();
    const size_t rebinds = HistoryUtilities::GetPlatformHistory(w.p1)->GetCount();

    std::vector<Part*> out;
    // C on the second platform still uses the old mesh, so A and B have to move to a new one
    // together.
    ResolveSharedMeshes(out, {w.a, w.b});
    ASSERT_EQ(out.size(), 1u);
    MStlBase* fresh = w.a->GetStl();
    ASSERT_NE(fresh, old);
    Part* newMain = Database::FindMainPart(w.a, &w.db);
    ASSERT_NE(newMain, nullptr);
    // "M" is taken by the first main part, so the new one gets a number. Its placement is the
    // identity and not that of A or B.
    EXPECT_EQ(newMain->GetName(), L"M_1");
    EXPECT_TRUE(newMain->GetTransformation().IsIdentity());

    // The new mesh carries the old one's history as an ancestor and an entry "From" it.
    MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(fresh);
    ASSERT_FALSE(card->parentCards.empty());
    EXPECT_EQ(card->parentCards[0]->globalGuid, MStlRevisionSystem::GetIDCard(old)->globalGuid);
    MHistory* freshHistory = HistoryUtilities::GetMeshHistory(fresh);
    ASSERT_GE(freshHistory->GetCount(), 1u);
    // Looks at the newest entry, since the new mesh's history may already hold older ones. The
    // comment must name the revision the old mesh had before the resolution, which is why that
    // string was read at the start.
    const MHistoryMilestone* created = freshHistory->Get(freshHistory->GetCount() - 1);
    EXPECT_EQ(created->key, L"StlCreate");
    EXPECT_EQ(created->comment, L"[From] = " + oldRevision + L"\n");

    // One "Rebind" entry on the platform naming each part and both meshes.
    MHistory* platform = HistoryUtilities::GetPlatformHistory(w.p1);
    // Two parts were rebound, yet the platform gets a single entry listing both. The lines for the
    // two meshes have to close the comment; the order of the two part lines is left open.
    ASSERT_EQ(platform->GetCount(), rebinds + 1);
    const MHistoryMilestone* rebind = platform->Get(platform->GetCount() - 1);
    EXPECT_EQ(rebind->key, L"Rebind");
    const std::wstring expectedTail =
        L"[Old Unique Part] = " + MStlRevisionSystem::GetIDCard(old)->globalGuid.ToString() + L"\n" +
        L"[New Unique Part] = " + card->globalGuid.ToString() + L"\n";
    EXPECT_NE(rebind->comment.find(L"[Virtual Copy] = " + w.a->GetGlobalGuid().ToString() + L"\n"), std::wstring::npos);
    EXPECT_NE(rebind->comment.find(L"[Virtual Copy] = " + w.b->GetGlobalGuid().ToString() + L"\n"), std::wstring::npos);
    EXPECT_EQ(rebind->comment.substr(rebind->comment.size() - expectedTail.size()), expectedTail);

    // The operation's entry lands on the new mesh only.
    operation.reset();
    EXPECT_EQ(oldHistory->GetCount(), oldEntries);
    IHistoryEvent* open = HistoryManager::Instance().GetOpenEvent(HistoryUtilities::GetMeshHistory(fresh));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(std::wstring(open->GetDescription()), L"mirrored\n");
    HistoryManager::Instance().CommitEvent(open);
    EXPECT_EQ(freshHistory->Get(freshHistory->GetCount() - 1)->key, L"Mirror");
}

TEST(PartLookups, MainPartsCountsDistinctMeshesAndRenames)
{
    Platforms w;
    w.Build(false);
    Part* other = NewPart(L"other");
    w.db.MoveItemToDataSet(w.p1, other, false);
    std::vector<Part*> out;
    // A main part passed alone comes back unchanged. The two main parts counted next are M and the
    // one belonging to `other`, which was itself moved to the platform only.
    ResolveSharedMeshesSecondMode(out, {w.m});
    EXPECT_EQ(out, std::vector<Part*>{w.m});
    EXPECT_EQ(w.MainParts(), 2u);

    // `out` still holds M from the call above, so the expected result also shows that the list is
    // cleared first. B is left out because A already stands for their common mesh.
    CollectDistinctMeshes(out, {w.a, other, w.b});
    EXPECT_EQ(out, (std::vector<Part*>{w.a, other}));
    std::vector<Part*> mains;
    CollectMainPartsOfParts(mains, {w.b, other});
    EXPECT_EQ(mains.size(), 2u);
    EXPECT_EQ(mains[0], w.m);

    std::vector<Part*> copies;
    // M shares the mesh but lies in the main data set, so the count for the platform is two.
    EXPECT_EQ(Part::GetVirtualCopiesInDataSet(copies, w.m, w.p1), 2u);
    EXPECT_EQ(copies, (std::vector<Part*>{w.a, w.b}));
    // The lookup is case sensitive. HasParts below accepts a null data set and answers false; its
    // flag limits the question to selected parts.
    EXPECT_EQ(FindPartByName(w.p1, L"other"), other);
    EXPECT_EQ(FindPartByName(w.p1, L"OTHER"), nullptr);
    EXPECT_TRUE(HasParts(w.p1, false));
    EXPECT_FALSE(HasParts(w.p1, true));
    EXPECT_FALSE(HasParts(nullptr, false));
    w.a->SetSelected(true);
    EXPECT_EQ(DataSet::CountParts(w.p1, true), 1u);
    EXPECT_TRUE(HasParts(w.p1, true));
    DataSet::DeselectAllParts(w.p1);
    EXPECT_EQ(DataSet::CountParts(w.p1, true), 0u);

    // Renaming w.a main part renames its copies, with w.a name made unique first.
    RenamePartAndVirtualCopies(w.m, L"other");
    EXPECT_EQ(w.m->GetName(), L"other_1");
    EXPECT_EQ(w.a->GetName(), L"other_1");
    // Renaming a copy, unlike renaming the main part, affects that one part: B keeps the name it
    // got from M.
    RenamePartAndVirtualCopies(w.a, L"plain");
    EXPECT_EQ(w.a->GetName(), L"plain");
    EXPECT_EQ(w.b->GetName(), L"other_1");
}

TEST(GroupCopies, CopiesSplitsAndScopes)
{
    Platforms w;
    w.Build(false);
    std::shared_ptr<Group> group = Group::Create({w.a, w.b});
    Part* lone = NewPart(L"lone");
    w.db.MoveItemToDataSet(w.p1, lone, false);

    std::vector<std::shared_ptr<Group>> groups;
    std::vector<Part*> ungrouped;
    // A group appears once in the result although two of its members are in the list.
    SplitPartsByGroup(groups, ungrouped, {w.a, lone, w.b});
    EXPECT_EQ(groups, std::vector<std::shared_ptr<Group>>{group});
    EXPECT_EQ(ungrouped, std::vector<Part*>{lone});

    // Virtual copies of a group share the members' meshes and land in the given data set. The full
    // copies made next have their own meshes and, with a null data set, no owner, so the test
    // deletes them.
    std::shared_ptr<Group> copied = CopyGroupAsVirtualCopies(group, w.p1);
    ASSERT_EQ(copied->GetMembers().size(), 2u);
    EXPECT_EQ(copied->GetMembers()[0]->GetStl(), w.a->GetStl());
    EXPECT_EQ(copied->GetMembers()[0]->GetDataSet(), w.p1);
    std::shared_ptr<Group> deep = CopyGroupAsCopies(group, nullptr);
    EXPECT_NE(deep->GetMembers()[0]->GetStl(), w.a->GetStl());
    // Walks over a copy of the member list, because deleting a part can change the group's own
    // list during the loop.
    for (Part* p : std::vector<Part*>(deep->GetMembers()))
        delete p;

    groups.clear();
    CollectGroupsOfDataSet(groups, *w.p1);
    // Two groups are found, the original and its virtual copy. The full copy never entered the
    // platform.
    EXPECT_EQ(groups.size(), 2u);

    Part* c1 = w.a->CreateVirtualCopy();
    Part* c2 = w.b->CreateVirtualCopy();
    {
        // The copies are grouped when the scope ends, so the inner braces matter: the checks below
        // would come too early without them. A recorded part without a copy, as with `lone`, is
        // accepted. C1 and c2 end up together because their sources share a group, but in a new
        // group and not in that of the sources.
        GroupCopyScope scope;
        scope.Record(w.a, c1);
        scope.Record(lone, nullptr);
        scope.Record(w.b, c2);
    }
    ASSERT_TRUE(c1->GetGroup());
    EXPECT_EQ(c1->GetGroup(), c2->GetGroup());
    EXPECT_NE(c1->GetGroup(), group);
    delete c1;
    delete c2;
}

} // namespace
