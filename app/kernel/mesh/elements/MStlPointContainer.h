#pragma once
// The mesh's points in one singly linked list, kept sorted by coordinates with a sparse
// index of buckets (about 20 nodes each) over it, held in a segmented array.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include "kernel/mesh/containers/DList.h"
#include "kernel/mesh/containers/MSegmentedArray.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;
class MStlBasePoints;

// Sign of key minus node.
using MStlPointCompare = int (*)(const MStlPoint& key, const MStlPoint& node);

class MStlPointIndex {
public:
    static constexpr int32_t BUCKET_SIZE = 20;

    struct Bucket {
        MStlPointNode* first;
        int32_t count;
    };
    using Pos = MSegmentedArray<Bucket>::Pos;

    bool Empty() const { return m_buckets.Empty(); }
    uint32_t GetBucketCount() const { return m_buckets.Size(); }
    Bucket& At(Pos p) { return m_buckets.At(p); }
    const Bucket& At(Pos p) const { return m_buckets.At(p); }
    uint32_t Ordinal(Pos p) const { return m_buckets.IndexOf(p); }
    Pos PosOf(uint32_t k) const { return m_buckets.PosOf(k); }
    Pos FirstPos() const { return m_buckets.FirstPos(); }
    Pos LastPos() const { return m_buckets.LastPos(); }
    bool Next(Pos& p) const { return m_buckets.Next(p); }
    bool Prev(Pos& p) const { return m_buckets.Prev(p); }
    // Bucket by running number (for inspection).
    Bucket GetBucket(uint32_t k) const;

    void Clear() { m_buckets.Clear(); }
    void PushBack(MStlPointNode* first, int32_t count) { m_buckets.PushBack({first, count}); }
    // The last bucket whose first node is not greater than the key (the first bucket when
    // every first node is greater). Sets `equal` when that first node equals the key.
    Pos Search(const MStlPoint& key, MStlPointCompare cmp, bool& equal) const;
    // Splits an overfull bucket (10 stay, the rest start a new bucket) or drops an empty one.
    void Rebalance(Pos p);
    // Cuts a bucket that many insertions at once left too long into buckets of BUCKET_SIZE
    // nodes (the last one shorter).
    void SplitLong(Pos p);

private:
    MSegmentedArray<Bucket> m_buckets;
};

// A stretch of the point list: `count` nodes from `first` on, the last of them `last` once
// a walk has been through it.
struct MStlPointRun {
    MStlPointNode* first = nullptr;
    int32_t count = 0;
    MStlPointNode* last = nullptr;
};

// Runs body(part) once for every part < parts, on as many threads at once as it likes.
using MStlShareParts = std::function<void(size_t parts, const std::function<void(size_t part)>& body)>;

// Where a key stands in the list as it is: the node equal to it, or else the node it would
// follow (null: before the head), the running number of that node's bucket and how many
// nodes into the bucket it lies (-1 before the head).
struct MStlPointPlace {
    MStlPointNode* equal = nullptr;
    MStlPointNode* pred = nullptr;
    uint32_t bucket = 0;
    int32_t step = 0;
};

class MStlPointContainer {
public:
    MStlPointContainer(MStlBase* mesh, MStlBasePoints* owner);
    MStlPointContainer(const MStlPointContainer&) = delete;
    MStlPointContainer& operator=(const MStlPointContainer&) = delete;
    ~MStlPointContainer();

    static MStlPointCompare ComparatorOf(int mode);

    // Node slots from the mesh's point store.
    MStlPointNode* NewNode();
    void FreeNode(MStlPointNode* node);
    // While a sink is set, the nodes the list lets go of are handed to it, unlinked, instead
    // of to the store: a record of an edit links them in again when it takes the edit back.
    void SetFreedNodeSink(std::vector<MStlPointNode*>* sink) { m_freedSink = sink; }
    std::vector<MStlPointNode*>* GetFreedNodeSink() const { return m_freedSink; }

    void SetIndexMode(int mode, bool merge);
    int GetMode() const { return m_mode; }
    bool IsSorted() const { return m_sorted; }
    void SetUnsorted() { m_sorted = false; }
    // For a caller that moved points for a while and has put every one back exactly where
    // it was, adding, removing and reordering none: the order and the index hold again.
    void RestoreSorted() { m_sorted = true; }

    // Predecessor of the node equal to the key; null when that is the head or none is equal.
    MStlPointNode* Find(const MStlPoint& key);
    MStlPointNode* FindNode(const MStlPoint& key);
    // The equal node, or a new one with the key's contents; `inserted` tells which.
    MStlPointNode* FindOrInsert(const MStlPoint& key, bool& inserted);
    // Many FindOrInsert calls at once; `share` runs the parts of the work that only read the
    // list. PrepareToPlace readies the list as a lookup would and
    // tells whether it can be placed into (ordered, not empty). Place only reads, so it may run
    // on several threads at once while nothing changes the list. InsertPlaced then leaves the
    // list, its nodes and their slots as FindOrInsert on keys[0], keys[1], ... in turn would:
    // new nodes take their slots in the keys' order, a key equal to an earlier one gets that
    // one's node, and the cursor rests on the last key's node. Only the index's buckets may be
    // cut differently.
    bool PrepareToPlace();
    MStlPointPlace Place(const MStlPoint& key) const;
    void InsertPlaced(const MStlPoint* keys, const MStlPointPlace* places, size_t n, MStlPointNode** nodes,
                      uint8_t* inserted, const MStlShareParts& share);
    // False (and nothing done) when an equal node is present.
    bool InsertNode(MStlPointNode* node);
    MStlPointNode* InsertNodeResolving(MStlPointNode* node, bool merge);
    MStlPointNode* PushBack(const MStlPoint& p);
    MStlPointNode* PushFront(const MStlPoint& p);
    MStlPointNode* InsertAfterCursor(const MStlPoint& p);
    // Copies every point of another mesh's container; equal points are shared when both
    // are sorted in the same order. Pairs (other point, point here) go into the map.
    void AppendPoints(MStlPointContainer& other, std::map<MStlPoint*, MStlPoint*>& correspondence);
    void AppendNode(MStlPointNode* node);
    MStlPointNode* UnlinkAfter(MStlPointNode* link);
    // Removes the node after `link` (the head for null): event 18, unlinked; returns the
    // node that followed it.
    MStlPointNode* RemovePoint(MStlPointNode* link, bool release);
    // Removes the node wherever it stands, as RemovePoint does; its predecessor is found
    // through the index while the list is sorted, else by walking the list. False when the
    // node is not in this list.
    bool RemoveNode(MStlPointNode* node, bool release);
    void RebuildIndex();
    // The list cut at the index's buckets into stretches of at least `atLeast` nodes, in
    // order, so that walks of a long list can share it among threads (WalkPointRuns). One
    // stretch, the whole list, when it is no longer or there is no sound index to cut by.
    std::vector<MStlPointRun> Runs(int32_t atLeast) const;
    // The index's buckets in order when they cover the list from its head on (their counts
    // summing to the list's), else none.
    std::vector<MStlPointIndex::Bucket> Buckets() const;
    void Resort(bool merge);
    // Unlinks every node (handed back to the store) and resets the index.
    void RemoveAll();
    // Forgets every node without touching it (the store is dropped whole afterwards).
    void ForgetAll();
    // An empty list takes a chain of nodes, already in the list's order, whole; the index
    // is rebuilt once.
    void AdoptChain(MStlPointNode* head, MStlPointNode* tail, int32_t count);
    // The list's order of two keys in the current mode (z, x, y when unindexed); rank
    // included.
    int CompareKeys(const MStlPoint& a, const MStlPoint& b) const;
    bool IsZFirst() const { return m_mode != 2 && m_mode != 5; }

    int32_t GetCount() const { return m_count; }
    // Above this many points a merging sort drops the mesh's fans and rebuilds them once.
    static constexpr int32_t BIG_LIST = 100000;
    MStlPointNode* GetHeadNode() const { return m_head; }
    MStlPoint* GetHead() const { return m_head ? &m_head->value : nullptr; }
    MStlPointNode* GetTailNode() const { return m_tail; }
    MStlPointNode* GetCursor() const { return m_cursor; }
    const MStlPointIndex* GetIndex() const { return m_index; }

private:
    friend class MStlPointStore;
    int Compare(const MStlPoint& key, const MStlPointNode* node) const { return m_compare(key, node->value); }
    // Search; inserts `node` (when given) where the key belongs unless an equal node exists.
    MStlPointNode* Locate(const MStlPoint& key, MStlPointNode* insert, bool& found, MStlPointNode** pred);
    // Links the node after `prev`, inside the bucket at `pos`.
    void LinkInBucket(MStlPointIndex::Pos pos, MStlPointNode* prev, MStlPointNode* node);
    void Enter(MStlPointNode* node);
    void MergeDuplicates(std::vector<MStlPointNode*>& merged);

    MStlBase* m_mesh;
    MStlBasePoints* m_owner;
    int32_t m_count = 0;
    MStlPointNode* m_head = nullptr;
    MStlPointNode* m_cursor = nullptr;
    MStlPointNode* m_tail = nullptr;
    MStlPointIndex* m_index = nullptr;
    MStlPointCompare m_compare = nullptr;
    int32_t m_mode = 1;
    bool m_sorted = true;
    bool m_indexBroken = false;
    std::vector<MStlPointNode*>* m_freedSink = nullptr;
    // Where the last search that found nothing inside the list would link the key, so that
    // a new node goes there without a second search; only until the list changes.
    struct Gap {
        MStlPointIndex::Pos pos{};
        MStlPointNode* prev = nullptr;
        bool valid = false;
    };
    Gap m_gap;
};

class MStlBasePoints {
public:
    explicit MStlBasePoints(MStlBase* mesh);
    MStlBasePoints(const MStlBasePoints&) = delete;
    MStlBasePoints& operator=(const MStlBasePoints&) = delete;
    ~MStlBasePoints();

    MStlPointContainer& Container() const { return *m_container; }
    MStlBase* GetMesh() const { return m_mesh; }
    MStlPoint& Key() { return m_key; }

private:
    std::unique_ptr<MStlPointContainer> m_container;
    MStlBase* m_mesh;
    MStlPoint m_key;
};
