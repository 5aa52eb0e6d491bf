/*
 * Drives a scene database through adding, moving, removing, detaching and clearing, and compares
 * the announcements, in exact order, with what is left behind. A recorder collects what the
 * database announces, History collects the platform history calls, and the undo store tells
 * whether an object is live, removed or untracked. Taking the recorded announcements empties the
 * recorder, so each check covers just the steps since the one before. Removed objects stay
 * allocated for undo, which is why the tests can still look into them; detached items are deleted
 * at once. The last test covers the application object, which can be reached only while it exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/core/Application.h"
#include "model/scene/render/PartRenderer.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/UniquePart.h"

using namespace CorvanCore;
using namespace scenetest;
using Heard = std::vector<std::wstring>;

namespace {

// Records the history calls as "added:<set index>:<part>" and "removed:...".
struct History : IPlatformHistoryRecorder {
    // Registers itself as the recorder for as long as it lives; the destructor sets null, so no
    // call reaches a History that is gone.
    explicit History(Database& database) : db(database) { SetPlatformHistoryRecorder(this); }
    ~History() override { SetPlatformHistoryRecorder(nullptr); }
    // Names a set by its position at the moment of the call, counted from 1: the first set added
    // is P1. A set that is not in the database's list gives a question mark.
    std::wstring Index(DataSet& s)
    {
        if (&s == db.GetMainDataSet())
            return L"main";
        for (size_t i = 0; i < db.GetDataSets().size(); ++i)
            if (db.GetDataSets()[i] == &s)
                return L"P" + std::to_wstring(i + 1);
        return L"?";
    }
    void RecordPartAddedToPlatform(DataSet& s, Part& p) override { calls.push_back(L"added:" + Index(s) + L":" + p.GetName()); }
    void RecordPartRemovedFromPlatform(DataSet& s, Part& p) override
    {
        calls.push_back(L"removed:" + Index(s) + L":" + p.GetName());
    }
    Database& db;
    Heard calls;
};

// An item that tells when it is deleted.
struct Watched : IDataItem {
    explicit Watched(bool& flag) : deleted(flag) {}
    ~Watched() override { deleted = true; }
    std::wstring GetDescription() const override { return L"watched"; }
    // Belongs to the test and is written by the destructor, so it must outlive the item. Where the
    // database is declared before the flag, the item has to be deleted before the test ends.
    bool& deleted;
};

} // namespace

TEST(Database, ScriptedChangesAnnounceInOrder)
{
    Database db;
    Recorder heard(db);
    History history(db);
    DataSet* main = db.GetMainDataSet();
    EXPECT_EQ(db.GetActiveDataSet(), main);
    EXPECT_TRUE(heard.heard.empty()); // construction is not announced

    auto* platform = new DataSet();
    db.AddDataSet(platform);
    EXPECT_EQ(heard.Take(), Heard{L"+set"});

    // A platform part first gets its main virtual copy.
    Part* a = NewPart(L"A");
    db.MoveItemToDataSet(platform, a, true);
    // Both entries read A because the virtual copy carries the same name; the history calls below
    // show that the copy in the main data set comes first.
    EXPECT_EQ(heard.Take(), (Heard{L"+item:A", L"+item:A"}));
    EXPECT_EQ(history.calls, (Heard{L"added:main:A", L"added:P1:A"}));
    Part* mainA = Database::FindMainPart(a, &db);
    ASSERT_TRUE(mainA && mainA != a);
    EXPECT_EQ(mainA->GetStl(), a->GetStl());
    // Moving a part to the set it is already in announces nothing and makes no further copy.
    db.MoveItemToDataSet(platform, a, true);
    EXPECT_TRUE(heard.Take().empty());

    // Into the main data set: the mesh merges its coincident points.
    Part* b = NewPart(L"B");
    b->GetStl()->AddTriangle(b->GetStl()->AddPoint(0, 0, 0, true), b->GetStl()->AddPoint(10, 0, 0, true),
                             b->GetStl()->AddPoint(0, 0, 10, true));
    // Counted after the extra triangle is in, so the drop checked below comes from the merge on
    // arrival.
    const int32_t points = b->GetStl()->CountPoints();
    db.MoveItemToDataSet(main, b, false);
    EXPECT_EQ(heard.Take(), Heard{L"+item:B"});
    EXPECT_LT(b->GetStl()->CountPoints(), points);

    db.ActivateDataSet(platform);
    db.ActivateDataSet(platform);
    // The second activation changes nothing, so one announcement is heard for two calls.
    EXPECT_EQ(heard.Take(), Heard{L"active"});

    // The active platform goes: announced, the main data set becomes active, its items go
    // and take the main part that existed only for them.
    history.calls.clear();
    // Both are read before the removal, which empties the shared mesh and gives it a new identity.
    UniquePart* shared = a->GetUniquePart();
    const MStlRevisionSystem::MGuid identity = MStlRevisionSystem::GetGlobalGuid(a->GetStl());
    db.RemoveItem(platform, true);
    EXPECT_EQ(heard.Take(), (Heard{L"-set", L"active", L"-item:A", L"-item:A"}));
    // The set is still found as P1 here, so its parts are recorded as removed while it is still in
    // the database's list, although its own removal was announced first.
    EXPECT_EQ(history.calls, (Heard{L"removed:P1:A", L"removed:main:A"}));
    EXPECT_EQ(db.GetActiveDataSet(), main);
    EXPECT_TRUE(db.GetDataSets().empty());
    EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(platform));
    EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(shared));
    EXPECT_EQ(shared->GetStl()->CountTriangles(), 0u);
    EXPECT_NE(MStlRevisionSystem::GetGlobalGuid(shared->GetStl()), identity);
    // A removed part still knows the set it was in, even though that set is itself removed.
    EXPECT_EQ(a->GetDataSet(), platform);

    db.RemoveItem(b, true);
    EXPECT_EQ(heard.Take(), Heard{L"-item:B"});

    db.Clear();
    EXPECT_EQ(heard.Take(), (Heard{L"clearing", L"active"}));
    // Clearing replaces the main data set, which is why a change of the active set is announced.
    // Pointers to items and sets taken before must not be followed any more.
    EXPECT_NE(db.GetMainDataSet(), main);
    EXPECT_EQ(db.GetActiveDataSet(), db.GetMainDataSet());
    // The one live object is the new main data set; what was kept for undo is gone as well.
    EXPECT_EQ(db.GetUndoPersistItems()->GetLive().size(), 1u);
    EXPECT_TRUE(db.GetUndoPersistItems()->GetRemoved().empty());
}

TEST(Database, MainPartsAndPlatformCopiesLeaveTogether)
{
    Database db;
    auto* p1 = new DataSet();
    auto* p2 = new DataSet();
    db.AddDataSet(p1);
    db.AddDataSet(p2);
    Part* main = NewPart(L"M");
    db.MoveItemToDataSet(db.GetMainDataSet(), main, true);
    Part* a = main->CreateVirtualCopy();
    Part* c = main->CreateVirtualCopy();
    db.MoveItemToDataSet(p1, a, true);
    db.MoveItemToDataSet(p2, c, true);
    // The copies already have a main part in the main data set, so placing them on platforms adds
    // no second one there.
    EXPECT_EQ(db.GetMainDataSet()->GetItemCount(), 1u);
    Recorder heard(db);

    // One of two platform copies goes alone.
    db.RemoveItem(c, true);
    EXPECT_EQ(heard.Take(), Heard{L"-item:M"});
    EXPECT_FALSE(main->IsRemoved());
    EXPECT_FALSE(main->GetUniquePart()->IsRemoved());
    // A main part takes its live platform copies with it, and the mesh goes with the last.
    db.AddDataSet(new DataSet());
    db.RemoveItem(main, true);
    // One entry is for the main part and one for the copy on the first platform; the copy removed
    // earlier is not announced again.
    EXPECT_EQ(heard.Take(), (Heard{L"+set", L"-item:M", L"-item:M"}));
    EXPECT_TRUE(a->IsRemoved());
    EXPECT_TRUE(main->GetUniquePart()->IsRemoved());
    EXPECT_EQ(main->GetStl()->CountTriangles(), 0u);
    EXPECT_EQ(p1->GetItemCount(), 0u);

    // A platform part whose other copy is on another platform, not in the main data set:
    // nothing more is removed.
    Database other;
    auto* q1 = new DataSet();
    auto* q2 = new DataSet();
    other.AddDataSet(q1);
    other.AddDataSet(q2);
    Part* x = NewPart(L"X");
    other.MoveItemToDataSet(q1, x, false);
    Part* xMain = Database::FindMainPart(x, &other);
    Part* y = x->CreateVirtualCopy();
    other.MoveItemToDataSet(q2, y, false);
    other.RemoveItem(xMain, false); // takes both platform copies
    EXPECT_TRUE(x->IsRemoved() && y->IsRemoved());
    Part* z = NewPart(L"Z");
    other.MoveItemToDataSet(q1, z, false);
    Part* zMain = Database::FindMainPart(z, &other);
    // Goes to the set and not through the database, so the part leaves the list without being
    // marked as removed. Removing z then finds no main part to take along, unlike a platform part
    // whose main part is listed.
    other.GetMainDataSet()->RemoveItem(zMain, false); // live, but no longer listed
    other.RemoveItem(z, false);
    EXPECT_TRUE(z->IsRemoved());
    EXPECT_FALSE(zMain->IsRemoved());
}

TEST(Database, OwningDatabaseOfAnItem)
{
    Database db;
    auto* p1 = new DataSet();
    auto* p2 = new DataSet();
    db.AddDataSet(p1);
    db.AddDataSet(p2);
    Untracked a, b, loose, pendingItem;
    // Added to the set directly, without a move through the database, so the owning database has
    // to be found by way of the set.
    p1->AddItem(&a);
    p2->AddItem(&b);
    DataSet pending; // not added to any database
    pending.AddItem(&pendingItem);
    EXPECT_EQ(GetItemDatabase(&a), &db);
    EXPECT_EQ(GetItemDatabase(&b), &db);
    EXPECT_EQ(GetItemDatabase(&loose), nullptr);
    EXPECT_EQ(GetItemDatabase(&pendingItem), nullptr);
    // These items live on the stack and are destroyed before the database, so they must leave
    // their sets first.
    p1->RemoveItem(&a, false);
    p2->RemoveItem(&b, false);
}

TEST(Database, RemoveKeepsDetachDeletes)
{
    Database db;
    bool removedDeleted = false, detachedDeleted = false, untrackedDeleted = false;
    auto* kept = new Watched(removedDeleted);
    auto* gone = new Watched(detachedDeleted);
    db.MoveItemToDataSet(db.GetMainDataSet(), kept, false);
    db.MoveItemToDataSet(db.GetMainDataSet(), gone, false);
    // Removing marks the item and keeps it, with its link to the data set, until DeleteUndoPersist
    // deletes it. Detaching, below, deletes it immediately.
    db.RemoveItem(kept, false);
    EXPECT_FALSE(removedDeleted);
    EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(kept));
    EXPECT_EQ(kept->GetDataSet(), db.GetMainDataSet());
    db.DetachItem(gone, false);
    EXPECT_TRUE(detachedDeleted);
    db.DeleteUndoPersist(kept);
    EXPECT_TRUE(removedDeleted);

    // Excluded from undo: untracked, left out of item lists' records, deleted on detach.
    struct Excluded : Watched {
        using Watched::Watched;
        bool IsExcludedFromUndo() const override { return true; }
    };
    auto* excluded = new Excluded(untrackedDeleted);
    db.MoveItemToDataSet(db.GetMainDataSet(), excluded, false);
    EXPECT_TRUE(db.GetUndoPersistItems()->IsUntracked(excluded));
    // An untracked item sits in its data set but has no registry, and GetAllItems leaves it out.
    EXPECT_EQ(excluded->GetRegistry(), nullptr);
    std::vector<IDataItem*> all;
    db.GetAllItems(all);
    EXPECT_TRUE(all.empty());
    db.DetachItem(excluded, false);
    EXPECT_TRUE(untrackedDeleted);
    EXPECT_EQ(db.GetMainDataSet()->GetItemCount(), 0u);

    // Detaching a part whose unique part stays removed for undo.
    Part* p = NewPart(L"P");
    db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
    // Read before the detach, which deletes the part. The unique part stays behind without parts
    // until it is deleted from the undo store.
    UniquePart* u = p->GetUniquePart();
    db.GetAllItems(all);
    EXPECT_EQ(all, std::vector<IDataItem*>{p});
    db.DetachItem(p, false);
    EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(u));
    EXPECT_TRUE(u->GetParts().empty());
    db.DeleteUndoPersist(u);
    EXPECT_TRUE(db.GetUndoPersistItems()->GetRemoved().empty());
}

TEST(Database, ABatchRemovalLeavesWhatSingleRemovalsWould)
{
    struct Named : IDataItem {
        explicit Named(std::wstring n) : name(std::move(n)) {}
        std::wstring GetDescription() const override { return name; }
        std::wstring name;
    };
    Database db;
    History history(db);
    DataSet* main = db.GetMainDataSet();
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    std::vector<IDataItem*> n;
    for (const wchar_t* name : {L"n0", L"n1", L"n2", L"n3", L"n4"}) {
        n.push_back(new Named(name));
        db.MoveItemToDataSet(main, n.back(), false);
    }
    auto* onPlatform = new Named(L"q");
    db.MoveItemToDataSet(platform, onPlatform, false);
    Part* part = NewPart(L"P");
    db.MoveItemToDataSet(main, part, false);
    Part* copy = part->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, copy, false);
    // Gone before the batch starts, so the batch meets an item that is already removed.
    db.RemoveItem(n[3], false);
    Recorder heard(db);
    history.calls.clear();

    // Out of order, over two data sets, with a part, a repeat and an item already gone.
    db.RemoveItems({n[4], part, n[1], onPlatform, n[1], n[3], nullptr}, true);
    EXPECT_EQ(main->GetItems(), (std::vector<IDataItem*>{n[0], n[2]}));
    EXPECT_TRUE(platform->GetItems().empty());
    // Items other than parts go first, in the order of the request and not of the set: n4, n1, q.
    // The parts follow, the main part bringing along a copy nobody listed. The second n1, the
    // removed n3 and the null add no entry.
    EXPECT_EQ(heard.Take(), (Heard{L"-item:n4", L"-item:n1", L"-item:q", L"-item:P", L"-item:P"}));
    EXPECT_EQ(history.calls, (Heard{L"removed:main:P", L"removed:P1:P"}));
    for (IDataItem* gone : {n[1], n[4], static_cast<IDataItem*>(onPlatform), static_cast<IDataItem*>(copy)})
        EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(gone)) << NameOf(gone);
    EXPECT_FALSE(db.GetUndoPersistItems()->IsRemoved(n[0]));

    // A removed data set takes its items in one batch, its parts after the rest.
    auto* second = new DataSet();
    db.AddDataSet(second);
    auto* r = new Named(L"r");
    Part* held = NewPart(L"H");
    db.MoveItemToDataSet(second, held, false);
    db.MoveItemToDataSet(second, r, false);
    heard.Take();
    db.RemoveItem(second, true);
    // r arrived after the part but leaves before it. H is heard twice because the part's main copy
    // goes too, and there is no change of active set since this one was never activated.
    EXPECT_EQ(heard.Take(), (Heard{L"-set", L"-item:r", L"-item:H", L"-item:H"}));
    EXPECT_TRUE(db.GetUndoPersistItems()->IsRemoved(r));
    EXPECT_TRUE(held->IsRemoved());

    // A set outside any database only compacts its list.
    DataSet loose;
    Untracked a, b, c;
    for (Untracked* u : {&a, &b, &c})
        loose.AddItem(u);
    loose.RemoveItems({&c, &a}, false);
    EXPECT_EQ(loose.GetItems(), std::vector<IDataItem*>{&b});
    // The items are declared after the set and destroyed before it, so the last one is taken out
    // as well.
    loose.RemoveItem(&b, false);
}

TEST(Database, ReleasingAUniquePartDeletesItsParts)
{
    Database db;
    bool deleted = false;
    struct WatchedPart : Part {
        WatchedPart(MStlBase* m, bool& flag) : Part(m), deleted(flag) {}
        ~WatchedPart() override { deleted = true; }
        bool& deleted;
    };
    auto* p = new WatchedPart(Cube(), deleted);
    db.MoveItemToDataSet(db.GetMainDataSet(), p, false);
    // Shares the unique part but is in no data set, so the unique part is what deletes it.
    Part* loose = p->CreateVirtualCopy(); // never in a data set
    UniquePart* u = p->GetUniquePart();
    db.GetUndoPersistItems()->Release(u);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(db.GetUndoPersistItems()->GetLive().size(), 1u); // the main data set alone
    (void)loose; // deleted with the unique part
}

namespace {
// Answers false for one preference and nothing for the rest. The callers pass true as the default,
// so a false result can only have come from here.
struct Prefs : IPreferences {
    std::optional<PreferenceValue> FindValue(const std::wstring& c, const std::wstring& n) const override
    {
        if (c == L"General/History" && n == L"enable_history")
            return PreferenceValue(false);
        return std::nullopt;
    }
    bool SetValue(const std::wstring&, const std::wstring&, const PreferenceValue&) override { return false; }
};
struct Mouse : IMouseManager {};
// Notes which items it is asked to draw and never touches the context, so a null context will do.
struct CountingRenderer : IDataItemRenderer {
    void Render(IRenderingContext*, IDataItem* item) override { drawn.push_back(item); }
    std::vector<IDataItem*> drawn;
};
} // namespace

TEST(Application, RootAndServices)
{
    EXPECT_EQ(Application::Instance(), nullptr);
    // Without an application there are no preferences to ask, and the default passed in comes
    // back.
    EXPECT_TRUE(GetPreference<bool>(L"General/History", L"enable_history", true));
    {
        Application app;
        EXPECT_EQ(Application::Instance(), &app);
        ASSERT_TRUE(app.GetDatabase());
        EXPECT_EQ(app.GetPreferencesRP(), nullptr);
        {
            // Creating the two services is enough for the application to find them, and the end of
            // this block makes it forget them again.
            Prefs prefs;
            Mouse mouse;
            EXPECT_EQ(app.GetPreferencesRP(), &prefs);
            EXPECT_EQ(app.GetMouseManager(), &mouse);
            EXPECT_FALSE(GetPreference<bool>(L"General/History", L"enable_history", true));
            // The stored value is a bool, so asking for an integer is not converted to 0 but gives
            // the default 7.
            EXPECT_EQ(GetPreference<int32_t>(L"General/History", L"enable_history", 7), 7); // another type
        }
        EXPECT_EQ(app.GetPreferencesRP(), nullptr);
        EXPECT_EQ(app.GetMouseManager(), nullptr);

        Part* p = NewPart(L"drawn");
        app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), p, false);
        p->Render(nullptr); // the part renderer is made; without a context it draws nothing
        auto renderer = std::make_unique<CountingRenderer>();
        // Kept because the unique pointer is moved away on the next line; the renderer itself
        // stays where it is.
        CountingRenderer* raw = renderer.get();
        std::unique_ptr<IDataItemRenderer> previous = app.GetRenderers()->SetPartRenderer(std::move(renderer));
        EXPECT_NE(dynamic_cast<PartRenderer*>(previous.get()), nullptr);
        p->Render(nullptr);
        // Checked before the swap back: that call returns this renderer in a temporary, which
        // deletes it at the end of the statement.
        EXPECT_EQ(raw->drawn, std::vector<IDataItem*>{p});
        // Put back, the first renderer draws again.
        EXPECT_EQ(app.GetRenderers()->SetPartRenderer(std::move(previous)).get(), raw);
        app.SetSlicePreview(true);
        EXPECT_TRUE(app.IsSlicePreview());
    }
    EXPECT_EQ(Application::Instance(), nullptr);
}
