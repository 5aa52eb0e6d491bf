/*
 * Follows the identity cards of meshes and the links between their revisions. A revision is made
 * when GetRevisionGuid is asked for one with true and the card is out of date; the new one is then
 * linked to its predecessor as parent. Links and commit marks are reached through free functions
 * by guid alone, so they are shared state, and the cases work with freshly made guids to stay
 * apart.
 */
#include <gtest/gtest.h>
#include "MeshFixtures.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/tracking/MStlRevision.h"

using namespace MStlRevisionSystem;

TEST(MStlIDCard, RevisionsAreMadeOnRequestAndLinkedAfterAChange)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    MStlIDCard* card = GetIDCard(&mesh);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(GetIDCard(&mesh), card);
    EXPECT_TRUE(card->globalGuid.IsSet());
    // A new card has its global guid from the start but no revision yet, which a serial of -1
    // marks.
    EXPECT_FALSE(card->revisionGuid.IsSet());
    EXPECT_EQ(card->revisionGuid.serial, -1);
    EXPECT_FALSE(card->IsUpToDate());
    const MRevGuid first = GetRevisionGuid(&mesh, true);
    EXPECT_TRUE(first.IsSet());
    std::vector<MRelation*> links;
    EXPECT_EQ(GetParentLinks(first, links), 0u);
    EXPECT_EQ(GetRevisionGuid(&mesh, true), first);
    EXPECT_EQ(GetRevisionGuid(&mesh, true).serial, first.serial);
    EXPECT_EQ(FindMeshByRevisionGuid(first), &mesh);

    MStlPoint* p = mesh.GetPointContainer().GetHead();
    mesh.MovePoint(p, p->x + 1, p->y, p->z, true);
    // The move made the card out of date, so this request creates a second revision; the repeated
    // requests above, with nothing changed between them, returned the first.
    const MRevGuid second = GetRevisionGuid(&mesh, true);
    EXPECT_NE(second, first);
    ASSERT_EQ(GetParentLinks(second, links), 1u);
    EXPECT_EQ(links[0]->type, eRevision);
    EXPECT_EQ(links[0]->parent, first);
    // The lookup knows a mesh by its current revision, so the replaced guid finds nothing, while
    // the global guid below still does.
    EXPECT_EQ(FindMeshByRevisionGuid(first), nullptr);
    EXPECT_EQ(FindMeshByRevisionGuid(second), &mesh);
    EXPECT_EQ(FindMeshByGlobalGuid(card->globalGuid), &mesh);
}

TEST(MStlIDCard, StorageConversionsFreezeTheIdentity)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    const MRevGuid r = GetRevisionGuid(&mesh, true);
    mesh.GetHybrid().SetStorageState(1);
    mesh.GetHybrid().SetStorageState(0);
    EXPECT_TRUE(GetIDCard(&mesh)->IsUpToDate());
    EXPECT_EQ(GetRevisionGuid(&mesh, true), r);
    {
        RevisionFreezeScope freeze(GetIDCard(&mesh));
        mesh.Translate(5, 0, 0);
        EXPECT_EQ(GetRevisionGuid(&mesh, true), r); // refused while locked
    }
    // The translation made under the lock stays absorbed: the card counts as up to date after the
    // scope ends, and no new revision follows from it.
    EXPECT_TRUE(GetIDCard(&mesh)->IsUpToDate());
}

TEST(MIDCard, SetGlobalGuidBlanksTheRevisionAndParentCardsAreBounded)
{
    MIDCard card(true);
    card.NewRevision();
    EXPECT_TRUE(card.revisionGuid.IsSet());
    card.SetGlobalGuid(MGlobalGuid());
    EXPECT_FALSE(card.revisionGuid.IsSet());
    EXPECT_FALSE(card.IsUpToDate());
    MIDCard src(true);
    MIDCard* d1 = card.CopyParentCard(src);
    ASSERT_NE(d1, nullptr);
    MIDCard* d2 = d1->CopyParentCard(src);
    ASSERT_NE(d2, nullptr);
    // Each copy sits one level below the card it was made on: d1 at depth 1, d2 at depth 2. A
    // further level is refused with null.
    EXPECT_EQ(d2->depth, 2);
    EXPECT_EQ(d2->CopyParentCard(src), nullptr);
    // The loop ends at the first count above the limit, 1001. AddParentCard goes past the limit,
    // whereas CopyParentCard then returns null even directly on the root card.
    while (card.treeInfo->cardCount <= MIDCard::MAX_CARDS)
        card.AddParentCard();
    EXPECT_EQ(card.treeInfo->cardCount, 1001);
    EXPECT_EQ(card.CopyParentCard(src), nullptr);
    card.ClearParentCards();
    EXPECT_EQ(card.treeInfo->cardCount, 0);
}

TEST(MIDCard, StartNewIdentityKeepsTheOldSelfAsParent)
{
    MIDCard card(true);
    card.NewRevision();
    card.AddParentCard();
    // Copied before the call, because StartNewIdentity overwrites both guids on the card itself.
    const MGlobalGuid oldGlobal = card.globalGuid;
    const MRevGuid oldRevision = card.revisionGuid;
    card.StartNewIdentity();
    ASSERT_EQ(card.parentCards.size(), 1u);
    MIDCard* self = card.parentCards[0];
    EXPECT_EQ(self->globalGuid, oldGlobal);
    EXPECT_EQ(self->revisionGuid, oldRevision);
    ASSERT_EQ(self->parentCards.size(), 1u);
    // The earlier parent moved below the card that keeps the old identity, so its depth grew from
    // 1 to 2.
    EXPECT_EQ(self->parentCards[0]->depth, 2);
    EXPECT_NE(card.globalGuid, oldGlobal);
    EXPECT_FALSE(card.revisionGuid.IsSet());
}

TEST(Relations, CyclesEndAndCommittedAncestorsAreFound)
{
    MRevGuid a, b, c;
    a.Generate();
    b.Generate();
    c.Generate();
    AddRevisionLink(a, b);
    AddRevisionLink(b, a); // a cycle
    AddMergeLink(b, c);
    EXPECT_FALSE(HasCommittedAncestor(c));
    GuidSet visited, committed;
    std::vector<MRelation*> out;
    CollectAncestry(c, visited, committed, out, true);
    // From c the walk takes the link from b, then the one from a to b, then the one from b to a. b
    // is already visited there, so it ends with three links.
    EXPECT_EQ(out.size(), 3u);
    // a lies two links above c, so the search has to go beyond the direct parent b.
    MarkCommitted(a, 7);
    EXPECT_TRUE(HasCommittedAncestor(c));
    EXPECT_EQ(GetCommitState(a).parentId, 7);
    RelationType t;
    // The name eClone is accepted as another name for eRevision, while an unknown name returns
    // false.
    ASSERT_TRUE(RelationTypeFromName(L"eClone", t));
    EXPECT_EQ(t, eRevision);
    EXPECT_FALSE(RelationTypeFromName(L"eOther", t));
}
