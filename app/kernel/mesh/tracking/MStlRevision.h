#pragma once
// Revision identity of parts: the ID card (global GUID, revision GUID made on request,
// parent cards), the card of a mesh with its GUID indexes, and the process-wide store of
// revision relations.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"

class MStlBase;

namespace MStlRevisionSystem {

class MIDCard;

struct MIDCardTreeInfo {
    MIDCard* root = nullptr;
    int32_t cardCount = 0;
};

class MIDCard {
public:
    static constexpr int32_t MAX_DEPTH = 2;
    static constexpr int32_t MAX_CARDS = 1000;

    // Root form: the history belongs to the caller.
    explicit MIDCard(MHistory* history);
    // With an own, empty history; cards made for parent cards have no tree info of their own.
    explicit MIDCard(bool withTreeInfo);
    MIDCard(const MIDCard&) = delete;
    MIDCard& operator=(const MIDCard&) = delete;
    virtual ~MIDCard();

    virtual void MarkModified() { upToDate = false; }
    virtual bool IsUpToDate() { return upToDate && revisionGuid.IsSet(); }
    virtual void MarkUpToDate() { upToDate = true; }
    virtual void OnRevisionGuidChanged(const MRevGuid&, const MRevGuid*) {}
    virtual void OnGlobalGuidChanged(const MGlobalGuid&, const MGlobalGuid*) {}

    void NewRevision();
    const MRevGuid& GetRevisionGuid(bool update)
    {
        if (update)
            NewRevision();
        return revisionGuid;
    }
    void SetGlobalGuid(const MGlobalGuid& g);
    void RegenerateGlobalGuid();
    void SetRevisionGuid(const MRevGuid& r, bool upToDate);
    void CopyFrom(const MIDCard& src);
    MIDCard* AddParentCard();
    // Null at the depth and count limits.
    MIDCard* CopyParentCard(const MIDCard& src);
    void ClearParentCards();
    void ReparentParentCards();
    void StartNewIdentity();
    void CopyGuidsTo(MIDCard& other) const;

    MGlobalGuid globalGuid;
    MRevGuid revisionGuid;
    bool upToDate = false;
    bool ownsHistory = false;
    MHistory* history = nullptr;
    uint32_t lockCount = 0;
    bool modifiedWhileLocked = false;
    std::vector<MIDCard*> parentCards;
    bool ownsTreeInfo = false;
    MIDCardTreeInfo* treeInfo = nullptr;
    MIDCard* parent = nullptr;
    int32_t depth = 0;
};

// Keeps a card's identity and up-to-date state across a change (revisions refused meanwhile).
class RevisionFreezeScope {
public:
    explicit RevisionFreezeScope(MIDCard* card);
    ~RevisionFreezeScope();
    RevisionFreezeScope(const RevisionFreezeScope&) = delete;
    RevisionFreezeScope& operator=(const RevisionFreezeScope&) = delete;

private:
    MIDCard* m_card;
    MGlobalGuid m_savedGlobal;
    MRevGuid m_savedRevision;
    bool m_wasUpToDate;
};

class MStlIDCard : public MIDCard, public IStlDependency, public MStlCallback {
public:
    explicit MStlIDCard(MStlBase* mesh);
    ~MStlIDCard() override;

    bool IsUpToDate() override;
    void MarkUpToDate() override;
    void OnRevisionGuidChanged(const MRevGuid& old, const MRevGuid* now) override;
    void OnGlobalGuidChanged(const MGlobalGuid& old, const MGlobalGuid* now) override;
    void Notify(int event, void* data) override;
    MStlBase* GetCardMesh() const { return m_mesh; }

private:
    MCacheSlotSet m_watch;
    MStlBase* m_mesh;
    RevisionFreezeScope* m_freeze = nullptr;
};

MStlIDCard* GetIDCard(MStlBase* mesh);
const MRevGuid& GetRevisionGuid(MStlBase* mesh, bool update);
const MGlobalGuid& GetGlobalGuid(MStlBase* mesh);
void CopyIdentity(MStlBase* target, MStlBase* source);
MStlBase* FindMeshByRevisionGuid(const MGuid& g);
MStlBase* FindMeshByGlobalGuid(const MGuid& g);
MStlBase* FindMeshByName(const std::wstring& name);

// ---- relations ----

enum RelationType : int32_t { eRevision = 0, eSplit = 1, eMerge = 2 };

struct MRelation {
    RelationType type;
    MRevGuid parent;
    MRevGuid child;
    int16_t splitIndex;
    MSplitGuid* split;
};

struct CommitState {
    bool committed = false;
    int32_t parentId = 0;
};

using GuidSet = std::set<MGuid>;

MRelation* AddRevisionLink(const MRevGuid& parent, const MRevGuid& child);
MRelation* AddSplitLink(const MRevGuid& parent, const MRevGuid& child, MSplitGuid* split, int16_t index);
MRelation* AddMergeLink(const MRevGuid& parent, const MRevGuid& child);
MRelation* FindOrAddLink(RelationType type, int16_t index, const MGuid& splitGuid, int32_t quantity,
                         const MRevGuid& parent, const MRevGuid& child);
MSplitGuid* CreateSplitGuid(int32_t quantity);
MSplitGuid* GetOrCreateSplitGuid(const MGuid& g, int32_t quantity);
size_t GetParentLinks(const MGuid& revision, std::vector<MRelation*>& out);
void MarkCommitted(const MGuid& revision, int32_t parentId);
CommitState& GetCommitState(const MGuid& revision);
// Cycles in the relations are walked once (visited set).
bool HasCommittedAncestor(const MGuid& revision);
void CollectAncestry(const MGuid& revision, GuidSet& visited, GuidSet& committed, std::vector<MRelation*>& out,
                     bool all);
// "eRevision", "eSplit", "eMerge"; reading also takes "eClone" (as eRevision). False otherwise.
bool RelationTypeFromName(const std::wstring& name, RelationType& out);
const wchar_t* RelationTypeName(RelationType t);

} // namespace MStlRevisionSystem
