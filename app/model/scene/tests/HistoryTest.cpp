// History events: scopes that share one event per history, discarding, the platform
// entries the database records, identity lines, rebinds, copies of histories and batches.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/UniquePart.h"
#include "SceneTestSupport.h"

using namespace CorvanCore;
using namespace CorvanCore::HistoryUtilities;
using scenetest::NewPart;

namespace {

// Returns the newest milestone, or null for a null or empty history, so index 0 - 1 is never
// requested. Callers that dereference the result have to know that the history holds an entry.
MHistoryMilestone* Last(MHistory* h)
{
    return h && h->GetCount() ? h->Get(h->GetCount() - 1) : nullptr;
}

// Builds one identity line, for example "[From] = guid" with a line break after it. Some tests
// compare a whole comment with several of these joined together, so the brackets, the spaces and
// the final break all count.
std::wstring Line(const std::wstring& label, const std::wstring& value)
{
    return L"[" + label + L"] = " + value + L"\n";
}

// Preferences that switch history recording off. The tests merely construct one in a block and
// never register it, so it is in force for the lifetime of the object and ends with the block.
class HistoryOff : public IPreferences {
public:
    std::optional<PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const override
    {
        if (chapter == L"General/History" && name == L"enable_history")
            return PreferenceValue(false);
        // An empty optional means that this object has no value for the setting, which differs
        // from answering false.
        return std::nullopt;
    }
    bool SetValue(const std::wstring&, const std::wstring&, const PreferenceValue&) override { return false; }
};

// Nested scopes on one mesh work on a single event. Descriptions are appended in call order,
// giving "outer\ninner\n". The key is the name that id 34 yields, the id passed by the inner
// scope. Text set after the event was written is dropped, so "late\n" appears nowhere.
TEST(HistoryScopes, ScopesOnOneHistoryShareOneEventWrittenOnce)
{
    std::unique_ptr<MStlBase> mesh(scenetest::Cube());
    MHistory* history = GetMeshHistory(mesh.get());
    ASSERT_TRUE(history);
    // Counts are compared with this starting value, so the test does not depend on what the
    // history of a new mesh already holds.
    const size_t before = history->GetCount();
    {
        ScopedOperationEvent outer(mesh.get(), 33);
        outer.SetDescription(L"outer\n");
        {
            ScopedOperationEvent inner(mesh.get(), 34);
            EXPECT_EQ(inner.GetEvent(), outer.GetEvent());
            inner.SetDescription(L"inner\n");
        }
        // The first scope to end wrote the event; the other finds nothing left.
        ASSERT_EQ(history->GetCount(), before + 1);
        outer.SetDescription(L"late\n");
    }
    ASSERT_EQ(history->GetCount(), before + 1);
    EXPECT_EQ(Last(history)->key, L"Mirror");
    EXPECT_EQ(Last(history)->comment, L"outer\ninner\n");
    // The manager is one shared instance, so an event left open here would still be counted in
    // later tests that expect zero.
    EXPECT_EQ(HistoryManager::Instance().CountOpenEvents(), 0u);
}

// Covers two ways in which a scope ends without writing: it was discarded, or its event was
// already written by another scope that shared it.
TEST(HistoryScopes, DiscardAndAnEventOpenedLaterAtTheSamePlace)
{
    std::unique_ptr<MStlBase> mesh(scenetest::Cube());
    MHistory* history = GetMeshHistory(mesh.get());
    const size_t before = history->GetCount();
    {
        ScopedOperationEvent dropped(mesh.get(), 1);
        dropped.SetDescription(L"dropped");
        dropped.Discard();
    }
    EXPECT_EQ(history->GetCount(), before);
    {
        // Held by pointer so that it can be destroyed in the middle of the block, while the later
        // scope is still open. It shares its event with the short scope on the next line, which
        // writes that event and leaves this one stale.
        auto stale = std::make_unique<ScopedOperationEvent>(mesh.get(), 2);
        { ScopedOperationEvent first(mesh.get(), 2); } // writes the shared event
        ScopedOperationEvent later(mesh.get(), 15);
        later.SetDescription(L"later\n");
        // The stale scope neither writes into the later event nor writes it.
        stale->SetDescription(L"stale\n");
        // Destroying the stale scope adds no entry: the count stays at before + 1, the entry from
        // the short scope. The second entry comes only when the later scope ends with the block.
        stale.reset();
        EXPECT_EQ(history->GetCount(), before + 1);
    }
    ASSERT_EQ(history->GetCount(), before + 2);
    EXPECT_EQ(Last(history)->key, L"DeleteTriangle");
    EXPECT_EQ(Last(history)->comment, L"later\n");
}

// Moving a part into a platform and removing it again each add one entry to the platform's
// history, without any scope opened by the test.
TEST(HistoryScopes, PlatformEntriesWithIdentityLines)
{
    Application app;
    Database& db = *app.GetDatabase();
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    MHistory* history = GetPlatformHistory(platform);
    Part* part = NewPart(L"p");
    db.MoveItemToDataSet(platform, part, true);
    // The count is exactly 1, so creating the data set and adding it to the database left no entry
    // of their own.
    ASSERT_EQ(history->GetCount(), 1u);
    EXPECT_EQ(Last(history)->key, L"AddParts");
    MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(part->GetStl());
    // The whole comment is compared, so the order is fixed: the part's own guid first, then the
    // global guid and the revision guid from the ID card of its mesh.
    EXPECT_EQ(Last(history)->comment, Line(L"Virtual Copy", part->GetGlobalGuid().ToString()) +
                                          Line(L"Global Guid", card->globalGuid.ToString()) +
                                          Line(L"Revision Guid", card->revisionGuid.ToString()));
    db.RemoveItem(part, true);
    ASSERT_EQ(history->GetCount(), 2u);
    EXPECT_EQ(Last(history)->key, L"RemoveParts");
    {
        // From here to the end of the block recording is off, so adding another part leaves the
        // count at 2.
        HistoryOff off;
        db.MoveItemToDataSet(platform, NewPart(L"q"), true);
        EXPECT_EQ(history->GetCount(), 2u);
        // Events are still opened and closed, only nothing is written.
        EXPECT_EQ(HistoryManager::Instance().CountOpenEvents(), 0u);
    }
}

// The identity text always has a revision line. It reads "N / A" while the mesh has no revision,
// and shows the guid once GetRevisionGuid has been called with true.
TEST(HistoryScopes, MeshIdentityWithoutARevision)
{
    std::unique_ptr<Part> part(NewPart(L"p"));
    {
        ScopedOperationEvent scope(part->GetStl(), 1);
        AppendMeshIdentity(scope, part.get());
        EXPECT_NE(std::wstring(scope.GetEvent()->GetDescription()).find(L"[Revision Guid] = N / A\n"),
                  std::wstring::npos);
        // The scope is needed only for its text. Without the discard its end would write an entry
        // into the history of the mesh.
        scope.Discard();
    }
    const MStlRevisionSystem::MRevGuid& revision = MStlRevisionSystem::GetRevisionGuid(part->GetStl(), true);
    // The event of the block above is gone, so this scope starts with an empty text and the guid
    // found below can come only from the second call.
    ScopedOperationEvent scope(part->GetStl(), 1);
    AppendMeshIdentity(scope, part.get());
    EXPECT_NE(std::wstring(scope.GetEvent()->GetDescription()).find(Line(L"Revision Guid", revision.ToString())),
              std::wstring::npos);
    scope.Discard();
}

// Copying an open event gives the target history an event of its own with the same name and text.
// Copying a history instead links the ID cards of the two meshes as child and parent.
TEST(HistoryScopes, CopyOpenEventAndCopiesOfHistories)
{
    std::unique_ptr<MStlBase> a(scenetest::Cube()), b(scenetest::Cube());
    HistoryManager& manager = HistoryManager::Instance();
    MHistory* ha = GetMeshHistory(a.get());
    MHistory* hb = GetMeshHistory(b.get());
    // With nothing open on the source, the copy does not open an empty event on the target.
    manager.CopyOpenEvent(hb, ha); // no open event on a
    EXPECT_EQ(manager.GetOpenEvent(hb), nullptr);
    ScopedOperationEvent scope(a.get(), 34);
    scope.SetDescription(L"text");
    // Source and target are the same history here. The text has to stay "text" and not become
    // "texttext", as appending it to itself would make it.
    manager.CopyOpenEvent(ha, ha);
    EXPECT_EQ(std::wstring(scope.GetEvent()->GetDescription()), L"text");
    manager.CopyOpenEvent(hb, ha);
    ASSERT_NE(manager.GetOpenEvent(hb), nullptr);
    EXPECT_EQ(std::wstring(manager.GetOpenEvent(hb)->GetName()), L"Mirror");
    EXPECT_EQ(std::wstring(manager.GetOpenEvent(hb)->GetDescription()), L"text");
    // No scope stands behind the copied event, so nothing would close it at the end of the test.
    // It has to be discarded by hand or it stays open in the shared manager.
    manager.DiscardEvent(manager.GetOpenEvent(hb));
    scope.Discard();

    MStlRevisionSystem::MStlIDCard* target = MStlRevisionSystem::GetIDCard(b.get());
    {
        HistoryOff off;
        // With history off no parent card is added. The same call after the block adds exactly
        // one, which carries the global guid of the source mesh.
        CopyHistory(b.get(), a.get());
        EXPECT_TRUE(target->parentCards.empty());
    }
    CopyHistory(b.get(), a.get());
    ASSERT_EQ(target->parentCards.size(), 1u);
    EXPECT_EQ(target->parentCards[0]->globalGuid, MStlRevisionSystem::GetIDCard(a.get())->globalGuid);
}

// Two parts share one mesh and only one of them moves to a new mesh while an operation is open.
// The old mesh must keep its open event for the part that stays, and the new mesh must get an
// event with the same text.
TEST(HistoryScopes, RebindKeepsTheOldEventWhileAPartStillUsesIt)
{
    Application app;
    Database& db = *app.GetDatabase();
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    Part* a = NewPart(L"a");
    db.MoveItemToDataSet(platform, a, false);
    Part* b = a->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, b, false);
    // The old unique part and its history have to be fetched before TakeUniquePartOf, because
    // afterwards the part leads to the new mesh.
    UniquePart* old = a->GetUniquePart();
    MHistory* oldHistory = GetMeshHistory(a->GetStl());
    ScopedOperationEvent operation(a->GetStl(), 34);
    operation.SetDescription(L"mirror\n");

    Part* fresh = NewPart(L"fresh");
    db.MoveItemToDataSet(db.GetMainDataSet(), fresh, false);
    a->TakeUniquePartOf(*fresh);
    MHistory* platformHistory = GetPlatformHistory(platform);
    const size_t entries = platformHistory->GetCount();
    // Both parts are passed in, but just one platform entry is expected, since only the first part
    // has changed its mesh.
    RecordRebindFromUniquePart({a, b}, old); // b still uses the old mesh
    EXPECT_NE(HistoryManager::Instance().GetOpenEvent(oldHistory), nullptr);
    ASSERT_EQ(platformHistory->GetCount(), entries + 1);
    EXPECT_EQ(Last(platformHistory)->key, L"Rebind");
    // The old mesh can still be read here because the second part keeps using it.
    const std::wstring oldGuid = MStlRevisionSystem::GetIDCard(old->GetStl())->globalGuid.ToString();
    const std::wstring newGuid = MStlRevisionSystem::GetIDCard(a->GetStl())->globalGuid.ToString();
    // b is not among the rebound parts of its own, but is listed under the old mesh.
    EXPECT_NE(Last(platformHistory)->comment.find(Line(L"Old Unique Part", oldGuid) + Line(L"New Unique Part", newGuid)),
              std::wstring::npos);
    // The operation's event continues on the new mesh.
    IHistoryEvent* continued = HistoryManager::Instance().GetOpenEvent(GetMeshHistory(a->GetStl()));
    ASSERT_NE(continued, nullptr);
    EXPECT_EQ(std::wstring(continued->GetDescription()), L"mirror\n");
    // The continued event belongs to no scope, while the scope opened above still refers to the
    // event on the old mesh. Both are discarded, so neither is written or left open.
    HistoryManager::Instance().DiscardEvent(continued);
    operation.Discard();
}

// A batch opens one event per mesh, not per part. The two copies and the main part share a mesh,
// so three parts give a count of 1 and a single entry.
TEST(HistoryScopes, BatchesUserCommentsAndTheirTexts)
{
    Application app;
    Database& db = *app.GetDatabase();
    Part* main = NewPart(L"m");
    db.MoveItemToDataSet(db.GetMainDataSet(), main, false);
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    Part* copy1 = main->CreateVirtualCopy();
    Part* copy2 = main->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, copy1, false);
    db.MoveItemToDataSet(platform, copy2, false);
    MHistory* history = GetMeshHistory(main->GetStl());
    const size_t before = history->GetCount();
    {
        BatchOfScopedEvents batch({copy1, copy2, main}, 47);
        EXPECT_EQ(batch.GetCount(), 1u);
        batch.SetDescription(L"smooth\n");
    }
    ASSERT_EQ(history->GetCount(), before + 1);
    EXPECT_EQ(Last(history)->comment, L"smooth\n");
    {
        BatchOfScopedEvents batch({copy1}, 47);
        // Discarding a batch drops its events, so the count stays at the one entry written by the
        // first batch.
        batch.Discard();
    }
    EXPECT_EQ(history->GetCount(), before + 1);

    // The table is declared before the provider that points to it, and so is destroyed after it.
    ResourceTextTable texts;
    texts.Set(11734, L"Comment: ");
    ScopedResourceTextProvider provider(&texts);
    {
        // This scope takes an ID card instead of a mesh, yet its entry lands in the same mesh
        // history. The header is the resource text followed by the comment: "Comment: " and
        // "checked" give "Comment: checked".
        ScopedUserDefEvent comment(MStlRevisionSystem::GetIDCard(main->GetStl()));
        comment.SetComment(L"checked");
    }
    ASSERT_EQ(history->GetCount(), before + 2);
    EXPECT_EQ(Last(history)->key, L"UserComments");
    EXPECT_EQ(Last(history)->header, L"Comment: checked");
}

// A data set created from another one records a "From" line with the guid of the source, and one
// created from nothing records an empty comment.
TEST(HistoryScopes, DataSetCreationAndTheFixWizardWriter)
{
    Application app;
    Database& db = *app.GetDatabase();
    auto* source = new DataSet();
    auto* copy = new DataSet();
    auto* fresh = new DataSet();
    db.AddDataSet(source);
    db.AddDataSet(copy);
    db.AddDataSet(fresh);
    RecordDataSetCreation(copy, source);
    RecordDataSetCreation(fresh, nullptr);
    // Fetched after the recording on purpose: the guid must equal the one already written, so the
    // call has to return the existing card and not make a new one.
    MStlRevisionSystem::MIDCard* card = GetOrCreateDataSetIDCard(*source);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(Last(GetPlatformHistory(copy)), nullptr);
    EXPECT_EQ(Last(GetPlatformHistory(copy))->comment, Line(L"From", card->globalGuid.ToString()));
    const size_t freshCount = GetPlatformHistory(fresh)->GetCount();
    EXPECT_GE(freshCount, 1u);
    EXPECT_EQ(Last(GetPlatformHistory(fresh))->comment, L"");

    // The wizard's writer: the selected parts of the active set, one milestone per mesh.
    Part* a = NewPart(L"a");
    Part* b = NewPart(L"b");
    db.MoveItemToDataSet(db.GetMainDataSet(), a, false);
    db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
    // The writer receives no parts and looks for the selected ones in the active data set, so
    // activation and selection must both come before its construction.
    db.ActivateDataSet(db.GetMainDataSet());
    a->SetSelected(true);
    const size_t aBefore = GetMeshHistory(a->GetStl())->GetCount();
    const size_t bBefore = GetMeshHistory(b->GetStl())->GetCount();
    {
        HistoryWriterForFixWizard writer;
        EXPECT_EQ(writer.GetParts(), std::vector<Part*>{a});
        writer.SetDescription(L"fixed\n");
    }
    EXPECT_EQ(GetMeshHistory(a->GetStl())->GetCount(), aBefore + 1);
    EXPECT_EQ(Last(GetMeshHistory(a->GetStl()))->comment, L"fixed\n");
    EXPECT_EQ(GetMeshHistory(b->GetStl())->GetCount(), bBefore);
}

// The one-shot functions open, describe and close their events in one call. Empty lists record
// nothing. Three parts on two meshes give one entry for each mesh.
TEST(HistoryShortcuts, OneShotEventsPerMeshAndPerDataSet)
{
    Application app;
    Database& db = *app.GetDatabase();
    Part* a = NewPart(L"a");
    db.MoveItemToDataSet(db.GetMainDataSet(), a, false);
    Part* copy = a->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
    Part* b = NewPart(L"b");
    db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    MHistory* ha = GetMeshHistory(a->GetStl());
    MHistory* hb = GetMeshHistory(b->GetStl());
    MHistory* hp = GetPlatformHistory(platform);
    const size_t aBefore = ha->GetCount(), bBefore = hb->GetCount(), pBefore = hp->GetCount();

    RecordOperationEventForParts(L"saved.corvan", {});
    RecordPlatformEventForDataSets(L"saved.corvan", {});
    EXPECT_EQ(ha->GetCount(), aBefore);
    EXPECT_EQ(hp->GetCount(), pBefore);

    RecordOperationEventForParts(L"saved.corvan", {a, copy, b});
    RecordPlatformEventForDataSets(L"saved.corvan", {platform});
    ASSERT_EQ(ha->GetCount(), aBefore + 1); // the virtual copy shares a's event
    ASSERT_EQ(hb->GetCount(), bBefore + 1);
    ASSERT_EQ(hp->GetCount(), pBefore + 1);
    EXPECT_EQ(Last(ha)->comment, L"saved.corvan");
    EXPECT_EQ(Last(hp)->comment, L"saved.corvan");
    // The keys are compared with each other, so the test requires the same kind of entry on both
    // meshes without fixing its name.
    EXPECT_EQ(Last(ha)->key, Last(hb)->key);
    EXPECT_EQ(HistoryManager::Instance().CountOpenEvents(), 0u);
}

// Closing works through the main parts and transferring works between two meshes. In both cases
// the test's own scope is still alive and must cope with what happens to its event.
TEST(HistoryShortcuts, ClosingAndTransferringOpenEvents)
{
    Application app;
    Database& db = *app.GetDatabase();
    Part* main = NewPart(L"m");
    db.MoveItemToDataSet(db.GetMainDataSet(), main, false);
    auto* platform = new DataSet();
    db.AddDataSet(platform);
    Part* onPlatform = main->CreateVirtualCopy();
    db.MoveItemToDataSet(platform, onPlatform, false);
    // This part enters no data set, so the test owns it, unlike the parts handed to the database.
    std::unique_ptr<Part> loose(NewPart(L"loose"));
    MHistory* history = GetMeshHistory(main->GetStl());
    HistoryManager& manager = HistoryManager::Instance();
    const size_t before = history->GetCount();

    // Nothing open: nothing changes; a part in no data set has no main part.
    CloseOpenEventsOfMainParts({main, onPlatform, loose.get()});
    EXPECT_EQ(history->GetCount(), before);

    ScopedOperationEvent scope(main->GetStl(), 34);
    scope.SetDescription(L"mirror\n");
    // Same mesh: nothing handed over, the open event comes back.
    EXPECT_EQ(TransferOpenEvent(main->GetStl(), main->GetStl()), scope.GetEvent());
    EXPECT_EQ(TransferOpenEvent(loose->GetStl(), loose->GetStl()), nullptr);
    // A transfer to another mesh opens a separate event there with the same text. The source event
    // stays open, since closing the main parts below still writes it once.
    IHistoryEvent* moved = TransferOpenEvent(main->GetStl(), loose->GetStl());
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, scope.GetEvent());
    EXPECT_EQ(std::wstring(moved->GetDescription()), L"mirror\n");
    manager.DiscardEvent(moved);

    // The platform copy leads to the main part: its one event is written once.
    CloseOpenEventsOfMainParts({onPlatform, main});
    ASSERT_EQ(history->GetCount(), before + 1);
    EXPECT_EQ(Last(history)->comment, L"mirror\n");
    EXPECT_EQ(manager.CountOpenEvents(), 0u);
}

} // namespace
