/*
 * Gives cards a global GUID and a revision GUID that is made on request, and records which
 * revision came from which. A change merely leaves a card out of date; NewRevision then makes the
 * next GUID, links it to the previous one and marks the card current. Mesh cards add tracker
 * checks and feed two process-wide indexes, whose entries are tested against the live meshes and
 * their current GUIDs on lookup. The links sit in one shared store keyed by child, which the
 * ancestry functions walk from child to parent, stopping at committed revisions.
 */
#include "kernel/mesh/tracking/MStlRevision.h"
#include <algorithm>
#include <cstring>
#include "kernel/mesh/core/MStlBase.h"

namespace MStlRevisionSystem {

namespace {

int32_t g_revisionSerial = 0;
int32_t g_globalSerial = 0;
int32_t g_splitSerial = 0;

using Index = std::multimap<MGuid, MStlBase*>;

Index& GlobalGuidIndex()
{
    static Index* index = new Index;
    return *index;
}

Index& RevisionGuidIndex()
{
    static Index* index = new Index;
    return *index;
}

// Meshes whose card is alive: index entries of dead meshes read as null.
std::set<MStlBase*>& LiveMeshes()
{
    // Never destroyed, because ~MStlIDCard erases from it and may run during exit for a mesh held
    // in a static.
    static std::set<MStlBase*>* live = new std::set<MStlBase*>;
    return *live;
}

void FillGuid(MGuid& g)
{
    // Any result other than S_OK (0) throws, so callers that go on to draw a serial do so only for
    // a GUID that was really made.
    if (CoCreateGuid(&g.guid) != 0)
        throw std::runtime_error("no GUID from the system");
}

} // namespace

// ---- GUIDs ----

void MGuid::Generate()
{
    FillGuid(*this);
}

std::wstring MGuid::ToString() const
{
    // The braced text form has 38 characters; the 39th place is for the terminating null.
    // StringFromGUID2 returns 0 if the buffer is too small.
    wchar_t text[39];
    return StringFromGUID2(guid, text, 39) ? std::wstring(text) : std::wstring();
}

bool MGuid::FromString(const std::wstring& text)
{
    return IIDFromString(text.c_str(), &guid) == 0;
}

// Orders by the fields in turn, which gives the maps and sets a strict order. Like operator==, it
// looks at guid alone, so two values with the same GUID but different serials are one key.
bool MGuid::operator<(const MGuid& o) const
{
    if (guid.Data1 != o.guid.Data1)
        return guid.Data1 < o.guid.Data1;
    if (guid.Data2 != o.guid.Data2)
        return guid.Data2 < o.guid.Data2;
    if (guid.Data3 != o.guid.Data3)
        return guid.Data3 < o.guid.Data3;
    return std::memcmp(guid.Data4, o.guid.Data4, 8) < 0;
}

bool MGuid::operator==(const MGuid& o) const
{
    return guid.Data1 == o.guid.Data1 && guid.Data2 == o.guid.Data2 && guid.Data3 == o.guid.Data3 &&
           std::memcmp(guid.Data4, o.guid.Data4, 8) == 0;
}

void MRevGuid::Generate()
{
    FillGuid(*this);
    serial = ++g_revisionSerial;
}

void MRevGuid::SetBlank()
{
    guid = GUID{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    // Generate counts up from 1, so -1 cannot be mistaken for one of the first serials.
    serial = -1;
}

void MGlobalGuid::Generate()
{
    FillGuid(*this);
    serial = ++g_globalSerial;
}

void MSplitGuid::Generate()
{
    FillGuid(*this);
    serial = ++g_splitSerial;
}

// ---- cards ----

MIDCard::MIDCard(MHistory* h) : history(h)
{
    // The count starts at 0 because it covers the parent cards below the root, not the root
    // itself.
    treeInfo = new MIDCardTreeInfo{this, 0};
    ownsTreeInfo = true;
}

MIDCard::MIDCard(bool withTreeInfo)
{
    history = new MHistory();
    ownsHistory = true;
    if (withTreeInfo) {
        treeInfo = new MIDCardTreeInfo{this, 0};
        ownsTreeInfo = true;
    }
}

MIDCard::~MIDCard()
{
    if (ownsHistory)
        delete history;
    // Must come before treeInfo is deleted: this card and the cards below it all subtract from the
    // shared count as they go.
    ClearParentCards();
    if (ownsTreeInfo)
        delete treeInfo;
}

// Makes a new revision only if something changed since the last one and no RevisionFreezeScope
// holds the card. Otherwise the present GUID stays, so repeated requests without a change give the
// same answer.
void MIDCard::NewRevision()
{
    if (IsUpToDate() || lockCount != 0)
        return;
    MRevGuid next;
    next.Generate();
    // The first revision of a card has no predecessor and therefore gets no link.
    if (revisionGuid.IsSet())
        AddRevisionLink(revisionGuid, next);
    const MRevGuid old = revisionGuid;
    revisionGuid = next;
    // The hook needs both values: a mesh card removes its index entry under the old GUID and adds
    // one under the new.
    OnRevisionGuidChanged(old, &revisionGuid);
    MarkUpToDate();
}

void MIDCard::SetGlobalGuid(const MGlobalGuid& g)
{
    const MGlobalGuid old = globalGuid;
    globalGuid = g;
    OnGlobalGuidChanged(old, &globalGuid);
    const MRevGuid oldRevision = revisionGuid;
    // A revision belongs to the identity it was made under, so a new global GUID blanks it. The
    // next update request then makes a first revision with no parent link.
    revisionGuid.SetBlank();
    MarkModified();
    OnRevisionGuidChanged(oldRevision, &revisionGuid);
}

void MIDCard::RegenerateGlobalGuid()
{
    globalGuid.Generate();
    const MRevGuid oldRevision = revisionGuid;
    revisionGuid.SetBlank();
    MarkModified();
    OnRevisionGuidChanged(oldRevision, &revisionGuid);
}

void MIDCard::SetRevisionGuid(const MRevGuid& r, bool upToDateNow)
{
    const MRevGuid old = revisionGuid;
    revisionGuid = r;
    if (upToDateNow)
        MarkUpToDate();
    else
        MarkModified();
    OnRevisionGuidChanged(old, &revisionGuid);
}

void MIDCard::CopyFrom(const MIDCard& src)
{
    if (&src == this)
        return;
    // The order matters: SetGlobalGuid blanks the revision, so the copied revision has to be set
    // after it.
    SetGlobalGuid(src.globalGuid);
    SetRevisionGuid(src.revisionGuid, src.upToDate);
    if (history && src.history)
        history->CopyFrom(*src.history);
    ClearParentCards();
    // All direct parents are added before any of them is filled, so when the card limit is near,
    // the closer generation gets its places before the one behind it.
    std::vector<std::pair<MIDCard*, const MIDCard*>> added;
    for (const MIDCard* p : src.parentCards) {
        if (depth < MAX_DEPTH && treeInfo && treeInfo->cardCount <= MAX_CARDS)
            added.emplace_back(AddParentCard(), p);
    }
    for (auto& [mine, theirs] : added)
        mine->CopyFrom(*theirs);
}

// Appends an empty card that shares this card's tree info and has a history of its own. No limit
// is tested here; CopyFrom and CopyParentCard test depth and count before they call it.
MIDCard* MIDCard::AddParentCard()
{
    auto card = std::make_unique<MIDCard>(false);
    card->treeInfo = treeInfo;
    card->depth = depth + 1;
    card->parent = this;
    parentCards.push_back(card.get());
    if (treeInfo)
        ++treeInfo->cardCount;
    // parentCards holds the pointer now and ClearParentCards deletes it; until the push has
    // succeeded, the unique_ptr is the owner.
    return card.release();
}

MIDCard* MIDCard::CopyParentCard(const MIDCard& src)
{
    if (depth >= MAX_DEPTH || !treeInfo || treeInfo->cardCount > MAX_CARDS)
        return nullptr;
    MIDCard* c = AddParentCard();
    c->CopyFrom(src);
    return c;
}

void MIDCard::ClearParentCards()
{
    // Only direct parents are subtracted here; each deleted card subtracts its own in its
    // destructor. Two parents with three cards each: 8 - 2 - 3 - 3 = 0.
    if (treeInfo)
        treeInfo->cardCount -= int32_t(parentCards.size());
    std::vector<MIDCard*> cards;
    cards.swap(parentCards);
    for (MIDCard* c : cards)
        delete c;
}

void MIDCard::ReparentParentCards()
{
    // Cards at MAX_DEPTH (2) may have no parents, so whatever has been pushed below that level is
    // deleted.
    if (depth > 1) {
        ClearParentCards();
        return;
    }
    for (MIDCard* c : parentCards) {
        c->parent = this;
        c->depth = depth + 1;
        c->treeInfo = treeInfo;
        c->ReparentParentCards();
    }
}

// Turns the present identity into a parent card and starts a new one. The old parents move one
// level down, under the card of the old self: those at depth 1 go to depth 2, and those that were
// at depth 2 are dropped by ReparentParentCards.
void MIDCard::StartNewIdentity()
{
    std::vector<MIDCard*> old;
    old.swap(parentCards);
    if (treeInfo)
        treeInfo->cardCount -= int32_t(old.size());
    // The card of the old self, filled while this card has no parent cards of its own.
    auto self = std::make_unique<MIDCard>(false);
    self->treeInfo = treeInfo;
    self->depth = depth + 1;
    self->parent = this;
    // Has to run before the history is cleared and the GUIDs are replaced below. As parentCards is
    // empty at this point, only the GUIDs, the state and the history are copied.
    self->CopyFrom(*this);
    self->parentCards = std::move(old);
    // With three old parents holding two cards each, the count goes 9, 6, then 10 here;
    // reparenting deletes the six deepest and leaves 4.
    if (treeInfo)
        treeInfo->cardCount += 1 + int32_t(self->parentCards.size());
    MIDCard* c = self.release();
    parentCards.push_back(c);
    c->ReparentParentCards();
    if (history)
        history->Clear();
    SetGlobalGuid(MGlobalGuid());
}

void MIDCard::CopyGuidsTo(MIDCard& other) const
{
    other.globalGuid = globalGuid;
    other.revisionGuid = revisionGuid;
    // The receiver shares the revision GUID but counts as changed, so its next update request
    // makes a GUID of its own, linked to the shared one.
    other.MarkModified();
}

RevisionFreezeScope::RevisionFreezeScope(MIDCard* card)
    : m_card(card), m_savedGlobal(card->globalGuid), m_savedRevision(card->revisionGuid),
      m_wasUpToDate(card->IsUpToDate())
{
    ++card->lockCount;
}

RevisionFreezeScope::~RevisionFreezeScope()
{
    // Scopes may overlap; only the one that brings lockCount to 0 restores what it saved.
    if (m_card->lockCount > 0 && --m_card->lockCount == 0) {
        m_card->globalGuid = m_savedGlobal;
        m_card->revisionGuid = m_savedRevision;
        // For a mesh card MarkUpToDate also validates the tracker slots, so changes made during
        // the scope do not lead to a new revision.
        if (m_wasUpToDate)
            m_card->MarkUpToDate();
        else
            m_card->MarkModified();
    }
}

// ---- the card of a mesh ----

MStlIDCard::MStlIDCard(MStlBase* mesh) : MIDCard(mesh ? &mesh->GetHistory() : nullptr), IStlDependency(nullptr), m_mesh(mesh)
{
    // The null base argument keeps the card off the mesh's dependency list;
    // MStlDependency<MStlIDCard> owns it. Without a mesh there is nothing to watch or index.
    if (!mesh)
        return;
    Attach(mesh);
    m_watch.AddSlot(&mesh->GetTracker(TrackGeometry), L"ID card geometry");
    m_watch.AddSlot(&mesh->GetTracker(TrackCurves), L"ID card curves");
    for (int e : {STL_EVENT_DESTROYED, STL_EVENT_STORAGE_BEGIN, STL_EVENT_STORAGE_END, STL_EVENT_COPIED,
                  STL_EVENT_CLEARED})
        Subscribe(e);
    LiveMeshes().insert(mesh);
    // Entered directly, since no setter has run for the GUID the card starts with. The revision
    // index gets its entry once a revision is set.
    GlobalGuidIndex().emplace(globalGuid, mesh);
}

MStlIDCard::~MStlIDCard()
{
    // Deleting the scope can call back into MarkUpToDate, which uses m_watch, so it has to go
    // before the slots are cleared.
    delete m_freeze;
    m_freeze = nullptr;
    LiveMeshes().erase(m_mesh);
    m_watch.Clear();
}

// The flag alone is not enough: geometry and curve changes show up in the trackers without anyone
// calling MarkModified.
bool MStlIDCard::IsUpToDate()
{
    return MIDCard::IsUpToDate() && m_watch.CheckEntriesUpToDate();
}

void MStlIDCard::MarkUpToDate()
{
    MIDCard::MarkUpToDate();
    m_watch.ValidateAll();
}

void MStlIDCard::OnRevisionGuidChanged(const MRevGuid& old, const MRevGuid* now)
{
    Index& index = RevisionGuidIndex();
    if (old.IsSet()) {
        auto range = index.equal_range(old);
        // Several meshes can share one revision after a copy, so only this mesh's entries are
        // removed. The erase returns the next valid iterator.
        for (auto it = range.first; it != range.second;)
            it = it->second == m_mesh ? index.erase(it) : std::next(it);
    }
    index.emplace(*now, m_mesh);
}

void MStlIDCard::OnGlobalGuidChanged(const MGlobalGuid&, const MGlobalGuid* now)
{
    // The entry under the former GUID stays; Find skips it because the card's current GUID no
    // longer matches.
    GlobalGuidIndex().emplace(*now, m_mesh);
}

void MStlIDCard::Notify(int event, void* data)
{
    switch (event) {
    case STL_EVENT_CLEARED:
        ClearParentCards();
        break;
    case STL_EVENT_COPIED:
        if (auto* r = static_cast<MStlEventMesh*>(data))
            if (r->mesh && r->mesh != m_mesh)
                CopyGuidsTo(*GetIDCard(r->mesh));
        break;
    case STL_EVENT_STORAGE_BEGIN: {
        // The new scope is made before the old one is deleted, so lockCount goes 1, 2, 1 and the
        // old scope restores nothing in between.
        auto* scope = new RevisionFreezeScope(this);
        delete m_freeze;
        m_freeze = scope;
        break;
    }
    case STL_EVENT_STORAGE_END:
        delete m_freeze;
        m_freeze = nullptr;
        break;
    // STL_EVENT_DESTROYED needs nothing here, as MStlDependency::DetachAll deletes the card.
    default:
        break;
    }
}

MStlIDCard* GetIDCard(MStlBase* mesh)
{
    if (!mesh)
        return nullptr;
    return MStlDependency<MStlIDCard>::GetOrCreate(mesh)->data;
}

// The mesh must not be null. The result refers to the card's own field, so a caller that needs the
// value across later revisions has to copy it.
const MRevGuid& GetRevisionGuid(MStlBase* mesh, bool update)
{
    return GetIDCard(mesh)->GetRevisionGuid(update);
}

const MGlobalGuid& GetGlobalGuid(MStlBase* mesh)
{
    return GetIDCard(mesh)->globalGuid;
}

void CopyIdentity(MStlBase* target, MStlBase* source)
{
    MStlIDCard* t = GetIDCard(target);
    MStlIDCard* s = GetIDCard(source);
    t->globalGuid = s->globalGuid;
    t->revisionGuid = s->revisionGuid;
    t->MarkModified();
}

namespace {

template <class Current>
MStlBase* Find(Index& index, const MGuid& g, Current current)
{
    auto range = index.equal_range(g);
    for (auto it = range.first; it != range.second; ++it) {
        // Has to come first: GetIDCard would create a card for a mesh that has none, and the
        // pointer may belong to a mesh that is gone.
        if (!LiveMeshes().count(it->second))
            continue;
        if (current(GetIDCard(it->second)) == g)
            return it->second;
    }
    return nullptr;
}

} // namespace

MStlBase* FindMeshByRevisionGuid(const MGuid& g)
{
    return Find(RevisionGuidIndex(), g, [](MStlIDCard* c) -> const MGuid& { return c->revisionGuid; });
}

MStlBase* FindMeshByGlobalGuid(const MGuid& g)
{
    return Find(GlobalGuidIndex(), g, [](MStlIDCard* c) -> const MGuid& { return c->globalGuid; });
}

MStlBase* FindMeshByName(const std::wstring& name)
{
    // A mesh may appear under several GUIDs, which does no harm here; if names repeat, the first
    // in GUID order wins.
    for (const auto& [g, mesh] : GlobalGuidIndex())
        if (LiveMeshes().count(mesh) && name == mesh->GetName())
            return mesh;
    return nullptr;
}

// ---- relations ----

namespace {

struct Relations {
    // A deque keeps its elements in place when it grows at the end, so the MRelation pointers in
    // byChild and in callers' hands stay valid.
    std::deque<MRelation> store;
    std::multimap<MGuid, MRelation*> byChild;
    std::deque<std::unique_ptr<MSplitGuid>> splits;
    std::map<MGuid, CommitState> committed;
};

Relations& R()
{
    static Relations* r = new Relations;
    return *r;
}

MRelation* Append(const MRelation& rel)
{
    R().store.push_back(rel);
    MRelation* stored = &R().store.back();
    R().byChild.emplace(stored->child, stored);
    return stored;
}

} // namespace

MRelation* AddRevisionLink(const MRevGuid& parent, const MRevGuid& child)
{
    return Append(MRelation{eRevision, parent, child, 1, nullptr});
}

MRelation* AddSplitLink(const MRevGuid& parent, const MRevGuid& child, MSplitGuid* split, int16_t index)
{
    return Append(MRelation{eSplit, parent, child, index, split});
}

MRelation* AddMergeLink(const MRevGuid& parent, const MRevGuid& child)
{
    return Append(MRelation{eMerge, parent, child, 1, nullptr});
}

MSplitGuid* CreateSplitGuid(int32_t quantity)
{
    R().splits.push_back(std::make_unique<MSplitGuid>(quantity));
    return R().splits.back().get();
}

// A known GUID returns the existing entry and leaves its quantity as it was; the argument counts
// only for a new one.
MSplitGuid* GetOrCreateSplitGuid(const MGuid& g, int32_t quantity)
{
    for (auto& s : R().splits)
        if (*s == g)
            return s.get();
    MSplitGuid* s = CreateSplitGuid(quantity);
    s->guid = g.guid;
    return s;
}

MRelation* FindOrAddLink(RelationType type, int16_t index, const MGuid& splitGuid, int32_t quantity,
                         const MRevGuid& parent, const MRevGuid& child)
{
    // An existing link between the same two revisions is returned whatever its type, index or
    // split, so reading the same relations twice adds nothing.
    auto range = R().byChild.equal_range(child);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->child == child && it->second->parent == parent)
            return it->second;
    MSplitGuid* split = GetOrCreateSplitGuid(splitGuid, quantity);
    return Append(MRelation{type, parent, child, index, split});
}

size_t GetParentLinks(const MGuid& revision, std::vector<MRelation*>& out)
{
    out.clear();
    auto range = R().byChild.equal_range(revision);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    return out.size();
}

void MarkCommitted(const MGuid& revision, int32_t parentId)
{
    R().committed[revision] = CommitState{true, parentId};
}

CommitState& GetCommitState(const MGuid& revision)
{
    // Looking up an unknown revision inserts an uncommitted entry with parentId 0. The reference
    // stays valid, as map entries do not move.
    return R().committed[revision];
}

namespace {

bool HasCommittedAncestor(const MGuid& r, GuidSet& visited)
{
    // The starting revision counts too: if it is itself committed, the answer is true.
    if (GetCommitState(r).committed)
        return true;
    if (!visited.insert(r).second)
        return false;
    std::vector<MRelation*> links;
    GetParentLinks(r, links);
    for (MRelation* l : links)
        if (HasCommittedAncestor(l->parent, visited))
            return true;
    return false;
}

} // namespace

bool HasCommittedAncestor(const MGuid& revision)
{
    GuidSet visited;
    return HasCommittedAncestor(revision, visited);
}

void CollectAncestry(const MGuid& r, GuidSet& visited, GuidSet& committed, std::vector<MRelation*>& out, bool all)
{
    // A committed revision ends the walk and its own parents are not visited. If A is committed, B
    // came from A and C from B, starting at C gives the links B-C and A-B, in that order, and
    // committed holds A.
    if (GetCommitState(r).committed) {
        committed.insert(r);
        return;
    }
    if (!visited.insert(r).second)
        return;
    std::vector<MRelation*> links;
    GetParentLinks(r, links);
    for (MRelation* l : links)
        if (all || HasCommittedAncestor(l->parent)) {
            out.push_back(l);
            CollectAncestry(l->parent, visited, committed, out, all);
        }
}

bool RelationTypeFromName(const std::wstring& name, RelationType& out)
{
    // A relation read as eClone is named eRevision when written again. For an unknown name, out
    // keeps its value.
    if (name == L"eRevision" || name == L"eClone")
        out = eRevision;
    else if (name == L"eSplit")
        out = eSplit;
    else if (name == L"eMerge")
        out = eMerge;
    else
        return false;
    return true;
}

const wchar_t* RelationTypeName(RelationType t)
{
    switch (t) {
    case eSplit:
        return L"eSplit";
    case eMerge:
        return L"eMerge";
    default:
        return L"eRevision";
    }
}

} // namespace MStlRevisionSystem
