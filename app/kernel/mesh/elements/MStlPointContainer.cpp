/*
 * Keeps a mesh's points as one linked list, in plain order or sorted by coordinates, with an index
 * of buckets over it so that a lookup is a bucket search and a short walk. Keyed lookups go
 * through Locate, which first resorts an unsorted list and rebuilds a broken index. Inserting and
 * removing keep links, head, tail, cursor, count and bucket counts in step. Bulk insertion runs
 * PrepareToPlace, then Place per key, then InsertPlaced, with the list unchanged in between.
 * Resort can merge equal points; otherwise they stand side by side, told apart by duplicateRank.
 */
#include "kernel/mesh/elements/MStlPointContainer.h"
#include <algorithm>
#include <cstring>
#include <optional>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElementStores.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"

namespace {

// Compares instead of subtracting: the difference of two distant coordinates, such as 2000000000
// and -2000000000, does not fit in 32 bits.
template <class A>
int Sign(A a, A b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// z decides first, then x, then y: a point with z 1, x 9 comes before one with z 2, x 0. The rank
// comes last, so that points at the same place can both be listed although no two keys in the list
// may be equal.
int CompareZXY(const MStlPoint& k, const MStlPoint& n)
{
    if (int c = Sign(k.z, n.z)) return c;
    if (int c = Sign(k.x, n.x)) return c;
    if (int c = Sign(k.y, n.y)) return c;
    return Sign(k.duplicateRank, n.duplicateRank);
}

int CompareXYZ(const MStlPoint& k, const MStlPoint& n)
{
    if (int c = Sign(k.x, n.x)) return c;
    if (int c = Sign(k.y, n.y)) return c;
    if (int c = Sign(k.z, n.z)) return c;
    return Sign(k.duplicateRank, n.duplicateRank);
}

// Whether every node from `head` on comes before the next in the order (no two equal).
bool ListedInOrder(const MStlPointNode* head, MStlPointCompare compare)
{
    for (const MStlPointNode* n = head; n && n->next; n = n->next)
        if (compare(n->next->value, n->value) <= 0)
            return false;
    return true;
}

// The contents a new node takes from its key.
void CopyPointContents(MStlPoint& to, const MStlPoint& from);

} // namespace

// ---- bucket index ----

MStlPointIndex::Bucket MStlPointIndex::GetBucket(uint32_t k) const
{
    // A number that names no bucket gives a null node and a count of 0.
    const Pos p = m_buckets.PosOf(k);
    return m_buckets.Valid(p) ? m_buckets.At(p) : Bucket{nullptr, 0};
}

// Finds the last bucket whose first node is not after the key, the only one that can hold it;
// `equal` tells that the key is that first node's own. This holds only while the list is sorted by
// `cmp`. A key before the head has no such bucket, which is why Locate and Place compare with the
// head beforehand.
MStlPointIndex::Pos MStlPointIndex::Search(const MStlPoint& key, MStlPointCompare cmp, bool& equal) const
{
    return m_buckets.SearchLastNotAfter([&](const Bucket& b) { return cmp(key, b.first->value); }, equal);
}

// Called after a bucket's count has changed and the links are in place, because the cut walks the
// list. If BUCKET_SIZE were 64, a count of 65 would be cut into 32 and 33. An empty bucket is
// erased unless it is the only one; UnlinkAfter clears the index when the list itself runs empty.
void MStlPointIndex::Rebalance(Pos p)
{
    Bucket& b = At(p);
    if (b.count > BUCKET_SIZE) {
        MStlPointNode* n = b.first;
        const int32_t keep = BUCKET_SIZE / 2;
        for (int32_t i = 0; i < keep && n; ++i)
            n = n->next;
        if (!n)
            return;
        const Bucket split{n, b.count - keep};
        b.count = keep;
        m_buckets.InsertAfter(p, split);
    } else if (b.count <= 0 && m_buckets.Size() > 1) {
        m_buckets.Erase(p);
    }
}

// For a bucket that got many nodes at once: it is cut into full pieces, not halves. If BUCKET_SIZE
// were 64, a count of 150 would become 64, 64 and 22. Only the list's links are read, so the nodes
// must be linked before this runs.
void MStlPointIndex::SplitLong(Pos p)
{
    Bucket& b = At(p);
    if (b.count <= BUCKET_SIZE)
        return;
    MStlPointNode* n = b.first;
    int32_t left = b.count - BUCKET_SIZE;
    for (int32_t i = 0; i < BUCKET_SIZE && n; ++i)
        n = n->next;
    if (!n)
        return;
    b.count = BUCKET_SIZE;
    while (left > 0) {
        const int32_t take = std::min(left, BUCKET_SIZE);
        p = m_buckets.InsertAfter(p, {n, take});
        left -= take;
        // Behind the last piece there is no further start to look for, so the walk is skipped once
        // nothing is left.
        for (int32_t i = 0; i < take && left > 0; ++i)
            n = n->next;
    }
}

// ---- container ----

MStlPointContainer::MStlPointContainer(MStlBase* mesh, MStlBasePoints* owner)
    : m_mesh(mesh), m_owner(owner), m_index(new MStlPointIndex()), m_compare(ComparatorOf(1))
{
}

MStlPointContainer::~MStlPointContainer()
{
    // The mesh has emptied the list before its stores went.
    delete m_index;
}

// Modes 1 and 4 share one order and 2 and 5 the other, so a switch within a pair leaves a sorted
// list sorted. Null means no order: Locate then finds nothing and FindOrInsert appends.
MStlPointCompare MStlPointContainer::ComparatorOf(int mode)
{
    switch (mode) {
    case 1:
    case 4:
        return CompareZXY;
    case 2:
    case 5:
        return CompareXYZ;
    default:
        return nullptr;
    }
}

// The slot may hold an earlier point's data, so the fields are reset one by one. The coordinates
// are not: the caller must fill them before the node is linked by key. The owner stays null until
// Enter sets it.
MStlPointNode* MStlPointContainer::NewNode()
{
    MStlPoint* p = m_mesh->GetElementStores().Points().TakeSlot();
    p->flags &= uint8_t(~(STL_POINT_LIST_BITS | STL_POINT_KEEP));
    p->state = 0;
    p->duplicateRank = 0;
    p->fanCount = 0;
    p->fanCapacity = 0;
    p->fan = nullptr;
    p->owner = nullptr;
    p->users = nullptr;
    return MStlPointNode::FromValue(p);
}

// With a sink set, the node is not given back but collected there, without owner or link.
// Otherwise its slot returns to the store and the node must not be used afterwards. The caller has
// unlinked it already.
void MStlPointContainer::FreeNode(MStlPointNode* node)
{
    if (m_freedSink) {
        node->value.flags &= uint8_t(~STL_POINT_LIST_BITS);
        node->value.owner = nullptr;
        node->next = nullptr;
        m_freedSink->push_back(node);
        return;
    }
    node->value.owner = m_owner; // so that the fan goes back to this mesh's allocator
    m_mesh->GetElementStores().Points().ReturnSlot(&node->value);
}

void MStlPointContainer::Enter(MStlPointNode* node)
{
    node->value.flags &= uint8_t(~STL_POINT_LIST_BITS);
    node->value.owner = m_owner;
}

// Mode 0 drops the index and keeps the nodes where they are. For the other modes `merge` counts
// only if the list has to be resorted: going from 1 to 4 with a sorted list just rebuilds the
// index and merges nothing. Coming from mode 0, a list with points in it counts as unsorted.
void MStlPointContainer::SetIndexMode(int mode, bool merge)
{
    if (mode == m_mode)
        return;
    const MStlPointCompare previous = m_compare;
    m_mode = mode;
    if (mode == 0) {
        delete m_index;
        m_index = nullptr;
        m_compare = nullptr;
        if (m_count > 0)
            m_sorted = false;
        return;
    }
    m_compare = ComparatorOf(mode);
    // A list sorted in another order is not sorted in this one.
    if (previous != m_compare && m_count > 0)
        m_sorted = false;
    if (m_sorted) {
        RebuildIndex();
    } else {
        m_mesh->GetTracker(TrackGeometry).MarkChanged();
        m_mesh->GetTracker(TrackPoints).MarkChanged();
        Resort(merge);
    }
}

// Looks up the key and, if it is missing and `insert` is given, links that node at its place.
// `found` tells the two results apart: when true, the equal node is returned and `insert` stays
// unlinked. With `pred`, the node before the match is reported, null for the head. A search that
// ends inside the list without inserting leaves its place in m_gap; each new call makes the old
// one invalid.
MStlPointNode* MStlPointContainer::Locate(const MStlPoint& key, MStlPointNode* insert, bool& found,
                                          MStlPointNode** pred)
{
    found = false;
    m_gap.valid = false;
    if (pred)
        *pred = nullptr;
    if (!m_compare)
        return nullptr;
    // The order comes before the index: buckets over an unsorted list could not be searched.
    // Resort also rebuilds the index, so the next test then has nothing to do.
    if (!m_sorted)
        Resort(false);
    if (m_indexBroken)
        RebuildIndex();
    if (!m_head) {
        if (!insert)
            return nullptr;
        insert->next = nullptr;
        m_head = m_tail = m_cursor = insert;
        m_count = 1;
        m_index->Clear();
        m_index->PushBack(insert, 1);
        return insert;
    }
    int c = Compare(key, m_head);
    if (c == 0) {
        found = true;
        return m_cursor = m_head;
    }
    if (c < 0) {
        if (!insert)
            return nullptr;
        insert->next = m_head;
        m_head = m_cursor = insert;
        ++m_count;
        // The first bucket has to start at the new head, otherwise the node would be in the list
        // but in no bucket.
        MStlPointIndex::Pos first = m_index->FirstPos();
        m_index->At(first).first = insert;
        ++m_index->At(first).count;
        m_index->Rebalance(first);
        return insert;
    }
    // Keys that arrive in rising order are settled here with one comparison and no bucket search.
    // With `pred` wanted the shortcut is left out, since the tail's predecessor is not known
    // without a walk.
    if (!pred) {
        c = Compare(key, m_tail);
        if (c == 0) {
            found = true;
            return m_cursor = m_tail;
        }
        if (c > 0) {
            if (!insert)
                return nullptr;
            AppendNode(insert);
            return insert;
        }
    }
    bool equal = false;
    MStlPointIndex::Pos pos = m_index->Search(key, m_compare, equal);
    MStlPointNode* first = m_index->At(pos).first;
    if (equal) {
        found = true;
        if (pred) {
            // The match starts its bucket, so its predecessor is the last node of the bucket
            // before, reached by walking that bucket.
            MStlPointIndex::Pos before = pos;
            if (m_index->Prev(before)) {
                MStlPointNode* n = m_index->At(before).first;
                while (n && n->next != first)
                    n = n->next;
                *pred = n;
            }
        }
        return m_cursor = first;
    }
    MStlPointNode* prev = first;
    MStlPointNode* n = first->next;
    // The walk ends at the next bucket's first node at the latest, because the search showed that
    // node to be after the key.
    while (n && (c = Compare(key, n)) > 0) {
        prev = n;
        n = n->next;
    }
    if (n && c == 0) {
        found = true;
        if (pred)
            *pred = prev;
        return m_cursor = n;
    }
    if (!insert) {
        m_gap = {pos, prev, true};
        return nullptr;
    }
    LinkInBucket(pos, prev, insert);
    return insert;
}

// `prev` must lie in the bucket at `pos` and the new key between `prev` and its successor. The
// links and the count are set before Rebalance, which walks them and may cut the bucket.
void MStlPointContainer::LinkInBucket(MStlPointIndex::Pos pos, MStlPointNode* prev, MStlPointNode* node)
{
    node->next = prev->next;
    prev->next = node;
    if (m_tail == prev)
        m_tail = node;
    ++m_count;
    m_cursor = node;
    ++m_index->At(pos).count;
    m_index->Rebalance(pos);
}

// Returns the node before the match, as UnlinkAfter and RemovePoint take it. Null stands both for
// a key that is missing and for one at the head; FindNode tells those two apart.
MStlPointNode* MStlPointContainer::Find(const MStlPoint& key)
{
    bool found = false;
    MStlPointNode* pred = nullptr;
    Locate(key, nullptr, found, &pred);
    return found ? pred : nullptr;
}

// Without an order there is nothing to search by, so the list is walked and the first point with
// the same coordinates and rank taken. A match becomes the cursor.
MStlPointNode* MStlPointContainer::FindNode(const MStlPoint& key)
{
    if (!m_compare) {
        for (MStlPointNode* n = m_head; n; n = n->next)
            if (n->value.x == key.x && n->value.y == key.y && n->value.z == key.z &&
                n->value.duplicateRank == key.duplicateRank)
                return m_cursor = n;
        return nullptr;
    }
    bool found = false;
    MStlPointNode* n = Locate(key, nullptr, found, nullptr);
    return found ? n : nullptr;
}

// Without an order a new node is appended with no look for an equal one. Otherwise a node is taken
// only after the search has failed, so a key already listed costs no slot.
MStlPointNode* MStlPointContainer::FindOrInsert(const MStlPoint& key, bool& inserted)
{
    inserted = false;
    if (!m_compare) {
        inserted = true;
        return PushBack(key);
    }
    bool found = false;
    MStlPointNode* result = Locate(key, nullptr, found, nullptr);
    if (found)
        return result;
    // Valid only if the key falls between two listed points or the search ended inside the index.
    // For an empty list or a key beyond either end it is not, and the second Locate links the node
    // there with a comparison or two.
    const Gap gap = m_gap;
    MStlPointNode* node = NewNode();
    MStlPoint& p = node->value;
    p.x = key.x;
    p.y = key.y;
    p.z = key.z;
    p.duplicateRank = key.duplicateRank;
    p.state = key.state;
    // Taking a slot leaves the list as the search saw it.
    if (gap.valid) {
        LinkInBucket(gap.pos, gap.prev, node);
        inserted = true;
        return node;
    }
    result = Locate(p, node, found, nullptr);
    inserted = !found;
    return result;
}

// Does the repairs that Place, being const, cannot do itself. False means that there is no order
// or no point to place against, and Place must then not be called.
bool MStlPointContainer::PrepareToPlace()
{
    if (!m_compare || !m_head)
        return false;
    if (!m_sorted)
        Resort(false);
    if (m_indexBroken)
        RebuildIndex();
    m_gap.valid = false;
    return m_head && m_index && !m_index->Empty();
}

// Changes neither the cursor nor m_gap, so many threads can place keys while nobody alters the
// list. Head, tail and index are used unchecked, hence PrepareToPlace. A listed key sets `equal`;
// for others, bucket, step and pred name the gap. A key before the head gets step -1 and so sorts
// ahead of all other places in its bucket.
MStlPointPlace MStlPointContainer::Place(const MStlPoint& key) const
{
    MStlPointPlace at;
    int c = Compare(key, m_head);
    if (c <= 0) {
        if (c == 0)
            at.equal = m_head;
        else
            at.step = -1;
        return at;
    }
    c = Compare(key, m_tail);
    if (c >= 0) {
        if (c == 0) {
            at.equal = m_tail;
        } else {
            // After the tail: the last bucket's end, behind every other place in it.
            at.pred = m_tail;
            at.bucket = m_index->GetBucketCount() - 1;
            at.step = INT32_MAX;
        }
        return at;
    }
    bool equal = false;
    const MStlPointIndex::Pos pos = m_index->Search(key, m_compare, equal);
    MStlPointNode* prev = m_index->At(pos).first;
    if (equal) {
        at.equal = prev;
        return at;
    }
    // Counts the nodes passed behind the bucket's first. In a bucket 10, 20, 30 the key 25 passes
    // 20, giving pred 20 and step 1; the key 15 passes none and gets step 0.
    int32_t step = 0;
    MStlPointNode* n = prev->next;
    while (n && (c = Compare(key, n)) > 0) {
        prev = n;
        n = n->next;
        ++step;
    }
    if (n && c == 0) {
        at.equal = n;
        return at;
    }
    at.pred = prev;
    at.bucket = m_index->Ordinal(pos);
    at.step = step;
    return at;
}

// Has the same result as inserting the keys one after another: nodes[i] is the node for keys[i],
// and inserted[i] is 1 only where that key brought a new one. The places must come from Place on
// the list as it still stands, because their pred nodes and bucket numbers are used as they are.
void MStlPointContainer::InsertPlaced(const MStlPoint* keys, const MStlPointPlace* places, size_t n,
                                      MStlPointNode** nodes, uint8_t* inserted, const MStlShareParts& share)
{
    if (n == 0)
        return;
    // The keys to insert by bucket, then by place within the bucket and by key: the order
    // they take in the list. Keys equal to each other stand side by side, the first given
    // first. The places were found on other threads: they are read once, in order, and what
    // the sorting needs is copied out beside it.
    struct Entry {
        MStlPointNode* pred;
        int32_t step;
        uint32_t key;
        int32_t c[3]; // the key's coordinates, most significant first in the list's order
        uint16_t rank;
    };
    const bool zFirst = IsZFirst();
    const uint32_t buckets = m_index->GetBucketCount();
    // A counting sort by bucket. Shifted by one, the counts add up to starts: with 2, 0 and 3 keys
    // in three buckets `start` becomes 0, 2, 2, 5, and bucket b owns the entries from start[b] up
    // to start[b + 1].
    std::vector<uint32_t> start(size_t(buckets) + 1, 0);
    for (size_t i = 0; i < n; ++i)
        if (!places[i].equal)
            ++start[places[i].bucket + 1];
    for (uint32_t b = 0; b < buckets; ++b)
        start[b + 1] += start[b];
    std::vector<Entry> order(start[buckets]);
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const MStlPointPlace& at = places[i];
            if (at.equal)
                continue;
            const MStlPoint& k = keys[i];
            order[fill[at.bucket]++] = zFirst ? Entry{at.pred, at.step, uint32_t(i), {k.z, k.x, k.y}, k.duplicateRank}
                                              : Entry{at.pred, at.step, uint32_t(i), {k.x, k.y, k.z}, k.duplicateRank};
        }
    }
    // The step takes part so that only entries of one gap compare equal. Rank counts as well: the
    // same coordinates with another rank are another point.
    auto same = [](const Entry& a, const Entry& b) {
        return a.step == b.step && a.c[0] == b.c[0] && a.c[1] == b.c[1] && a.c[2] == b.c[2] && a.rank == b.rank;
    };
    auto before = [](const Entry& a, const Entry& b) {
        if (a.step != b.step)
            return a.step < b.step;
        for (int j = 0; j < 3; ++j)
            if (a.c[j] != b.c[j])
                return a.c[j] < b.c[j];
        if (a.rank != b.rank)
            return a.rank < b.rank;
        // Equal keys fall back on their input number, which makes the order definite and puts the
        // first given at the front.
        return a.key < b.key;
    };
    // Most buckets get a few keys, sorted in place; a bucket a whole row of them falls into
    // gets a general sort. Each bucket's keys are sorted apart, so runs of buckets are shared.
    // Below some ten thousand keys the sorting costs less than a job for threads.
    const uint32_t perPart = order.size() < 16384 ? buckets : 1024;
    auto sortBuckets = [&](size_t part) {
        const uint32_t last = std::min(buckets, uint32_t(part + 1) * perPart);
        for (uint32_t b = uint32_t(part) * perPart; b < last; ++b) {
            if (start[b + 1] - start[b] > 16) {
                std::sort(order.begin() + start[b], order.begin() + start[b + 1], before);
                continue;
            }
            for (uint32_t k = start[b] + 1; k < start[b + 1]; ++k) {
                const Entry e = order[k];
                uint32_t j = k;
                for (; j > start[b] && before(e, order[j - 1]); --j)
                    order[j] = order[j - 1];
                order[j] = e;
            }
        }
    };
    if (perPart == buckets)
        sortBuckets(0);
    else
        share((buckets + perPart - 1) / perPart, sortBuckets);
    // A key equal to an earlier one finds that one's node.
    std::vector<uint32_t> first(n);
    for (size_t i = 0; i < n; ++i)
        first[i] = uint32_t(i);
    // Equal entries are neighbours, so the first one's number is handed down a run of any length.
    // It is never larger than the key's own number, which lets the next loop read nodes[first[i]]
    // as already filled.
    for (size_t k = 1; k < order.size(); ++k)
        if (order[k].pred == order[k - 1].pred && same(order[k], order[k - 1]))
            first[order[k].key] = first[order[k - 1].key];
    // Slots in the keys' order, as one insertion after another takes them.
    for (size_t i = 0; i < n; ++i) {
        if (places[i].equal) {
            nodes[i] = places[i].equal;
            inserted[i] = 0;
        } else if (first[i] != i) {
            nodes[i] = nodes[first[i]];
            inserted[i] = 0;
        } else {
            MStlPointNode* node = NewNode();
            CopyPointContents(node->value, keys[i]);
            nodes[i] = node;
            inserted[i] = 1;
        }
    }
    // Linked gap by gap, from the last bucket back, so that buckets cut behind the one being
    // filled leave the running numbers of those still to come as they were.
    for (uint32_t b = buckets; b-- > 0;) {
        const uint32_t end = start[b + 1];
        if (start[b] == end)
            continue;
        const MStlPointIndex::Pos pos = m_index->PosOf(b);
        MStlPointIndex::Bucket& bucket = m_index->At(pos);
        for (uint32_t k = start[b]; k < end;) {
            MStlPointNode* const pred = order[k].pred;
            const int32_t step = order[k].step;
            // Read before anything is linked into this gap. A null pred is the gap before the
            // head, which ends at the old head.
            MStlPointNode* const after = pred ? pred->next : m_head;
            MStlPointNode* last = pred;
            int32_t added = 0;
            for (; k < end && order[k].pred == pred && order[k].step == step; ++k) {
                if (k + 8 < end)
                    __builtin_prefetch(order[k + 8].pred);
                const uint32_t i = order[k].key;
                if (first[i] != i)
                    continue;
                if (last)
                    last->next = nodes[i];
                else
                    m_head = nodes[i];
                last = nodes[i];
                ++added;
            }
            // `last` is not null here even before the head: the first entry of a gap is equal to
            // none before it and so has always brought a node.
            last->next = after;
            if (!after)
                m_tail = last;
            if (!pred)
                bucket.first = m_head;
            bucket.count += added;
            m_count += added;
        }
        // Only now is the bucket cut, when all its gaps are linked and `bucket` is no longer used.
        m_index->SplitLong(pos);
    }
    m_cursor = nodes[n - 1];
    m_gap.valid = false;
}

// False means that an equal point is listed already; the node is then still unlinked and stays
// with the caller.
bool MStlPointContainer::InsertNode(MStlPointNode* node)
{
    if (!m_compare) {
        AppendNode(node);
        return true;
    }
    bool found = false;
    Locate(node->value, node, found, nullptr);
    return !found;
}

// Links the node in any case but one: a merge that leaves it without triangles frees it and
// returns the equal point, so the caller must go on with the returned node. Otherwise the rank
// rises until the key is free: with ranks 0 and 1 listed, a node arriving with rank 0 is tried as
// 0 and 1 and enters as 2.
MStlPointNode* MStlPointContainer::InsertNodeResolving(MStlPointNode* node, bool merge)
{
    for (;;) {
        bool found = false;
        MStlPointNode* equal = m_compare ? Locate(node->value, node, found, nullptr) : nullptr;
        if (!m_compare)
            AppendNode(node);
        if (!found) {
            Enter(node);
            return node;
        }
        if (merge) {
            Enter(node);
            m_mesh->ReplacePoint(&node->value, &equal->value);
            if (node->value.fanCount == 0) {
                FreeNode(node);
                return equal;
            }
            // Triangles the mesh would not let go keep the point, as a duplicate.
        }
        ++node->value.duplicateRank;
    }
}

// Appends without comparing, and m_sorted keeps its value. In a sorted list this suits only a
// point that comes after the tail.
MStlPointNode* MStlPointContainer::PushBack(const MStlPoint& p)
{
    MStlPointNode* node = NewNode();
    node->value.x = p.x;
    node->value.y = p.y;
    node->value.z = p.z;
    node->value.duplicateRank = p.duplicateRank;
    node->value.state = p.state;
    AppendNode(node);
    return node;
}


namespace {
void CopyPointContents(MStlPoint& to, const MStlPoint& from)
{
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
    to.duplicateRank = from.duplicateRank;
    to.state = from.state;
}
} // namespace

// The counterpart of PushBack: the order is not checked, and the first bucket is moved to start at
// the new node.
MStlPointNode* MStlPointContainer::PushFront(const MStlPoint& p)
{
    MStlPointNode* node = NewNode();
    CopyPointContents(node->value, p);
    node->next = m_head;
    m_head = m_cursor = node;
    if (!m_tail)
        m_tail = node;
    ++m_count;
    if (m_index) {
        if (m_index->Empty()) {
            m_index->PushBack(node, 1);
        } else {
            MStlPointIndex::Pos first = m_index->FirstPos();
            m_index->At(first).first = node;
            ++m_index->At(first).count;
            m_index->Rebalance(first);
        }
    }
    return node;
}

// With no cursor, or with the cursor at the tail, this is an append and the index stays exact. In
// the middle, the cursor's bucket is not known, so the index is marked broken. The new node
// becomes the cursor, so that repeated calls keep the given order.
MStlPointNode* MStlPointContainer::InsertAfterCursor(const MStlPoint& p)
{
    if (!m_cursor || m_cursor == m_tail)
        return PushBack(p);
    MStlPointNode* node = NewNode();
    CopyPointContents(node->value, p);
    node->next = m_cursor->next;
    m_cursor->next = node;
    m_cursor = node;
    ++m_count;
    // The order may no longer hold; the buckets are recounted at the next lookup.
    m_indexBroken = m_index != nullptr;
    return node;
}

// Copies the other list's points and records for each which point stands for it here. The other
// list is left unchanged.
void MStlPointContainer::AppendPoints(MStlPointContainer& other, std::map<MStlPoint*, MStlPoint*>& correspondence)
{
    const bool tell = m_mesh->HasObservers(STL_EVENT_POINT_ADDED);
    auto added = [&](MStlPointNode* node) {
        Enter(node);
        if (tell) {
            MStlEventPoint record{&node->value};
            m_mesh->Notify(STL_EVENT_POINT_ADDED, &record);
        }
    };
    correspondence.clear();
    // Only with the same order on both sides, and points here to compare with, are equal points
    // joined: the other point is then mapped to the one already listed. Observers hear only of
    // points that were added.
    if (m_compare && m_compare == other.m_compare && other.m_sorted && m_head) {
        if (!m_sorted)
            Resort(false);
        for (MStlPointNode* o = other.m_head; o; o = o->next) {
            bool found = false;
            MStlPointNode* node = Locate(o->value, nullptr, found, nullptr);
            if (!found) {
                node = NewNode();
                CopyPointContents(node->value, o->value);
                Locate(node->value, node, found, nullptr);
                added(node);
            }
            correspondence.emplace(&o->value, &node->value);
        }
    } else {
        for (MStlPointNode* o = other.m_head; o; o = o->next) {
            MStlPointNode* node = PushBack(o->value);
            added(node);
            correspondence.emplace(&o->value, &node->value);
        }
        // Nodes keep their addresses in a resort without merging, so the correspondence stays
        // valid; equal points just get higher ranks. An empty list that took over points sorted in
        // its own order needs neither branch.
        if (m_compare && m_compare != other.m_compare)
            Resort(false);
        else if (m_compare && !other.m_sorted)
            m_sorted = false;
    }
    RebuildIndex();
}

void MStlPointContainer::AppendNode(MStlPointNode* node)
{
    node->next = nullptr;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = m_cursor = node;
    ++m_count;
    if (m_index) {
        if (m_index->Empty()) {
            m_index->PushBack(node, 1);
        } else {
            MStlPointIndex::Pos last = m_index->LastPos();
            ++m_index->At(last).count;
            m_index->Rebalance(last);
        }
    }
}

// Takes the node behind `link`, or the head for null, out of list and index without freeing it.
// The index is corrected first, while the node's own link still leads to its successor.
MStlPointNode* MStlPointContainer::UnlinkAfter(MStlPointNode* link)
{
    MStlPointNode* node = link ? link->next : m_head;
    if (!node)
        return nullptr;
    if (m_index && !m_indexBroken) {
        bool located = false;
        // The bucket search needs the order. Without it the node's bucket cannot be told from its
        // key, and the index is marked broken instead.
        if (m_sorted && m_compare && !m_index->Empty()) {
            bool equal = false;
            MStlPointIndex::Pos pos = m_index->Search(node->value, m_compare, equal);
            MStlPointIndex::Bucket& b = m_index->At(pos);
            MStlPointNode* n = b.first;
            for (int32_t i = 0; i < b.count && n; ++i, n = n->next) {
                if (n == node) {
                    located = true;
                    break;
                }
            }
            if (located) {
                if (b.first == node)
                    b.first = node->next;
                --b.count;
                if (b.count == 0 || !b.first)
                    m_index->Rebalance(pos);
            }
        }
        // An index that lost track of the node is rebuilt at the next lookup.
        if (!located)
            m_indexBroken = true;
    }
    if (link)
        link->next = node->next;
    else
        m_head = node->next;
    if (m_tail == node)
        m_tail = link;
    node->next = nullptr;
    --m_count;
    // The cursor may have been the removed node, so it steps back to the one before, or to the new
    // head.
    m_cursor = link ? link : m_head;
    if (m_count == 0 && m_index) {
        m_index->Clear();
        m_indexBroken = false;
    }
    return node;
}

// Since a node has no link back, its predecessor has to be found. `known` is kept beside `pred`
// because a null `pred` is a valid answer for the head. A node that is not in this list is looked
// for to the end and gives false.
bool MStlPointContainer::RemoveNode(MStlPointNode* node, bool release)
{
    if (!node || !m_head)
        return false;
    MStlPointNode* pred = nullptr;
    bool known = node == m_head;
    if (!known && m_compare && m_sorted && !m_indexBroken && m_index && !m_index->Empty()) {
        // The bucket that holds the node's key (the one before when the node starts it),
        // then along the list to the node.
        bool equal = false;
        MStlPointIndex::Pos pos = m_index->Search(node->value, m_compare, equal);
        MStlPointNode* n = m_index->At(pos).first;
        if (n == node)
            n = m_index->Prev(pos) ? m_index->At(pos).first : nullptr;
        while (n && n->next && n->next != node && Compare(node->value, n->next) > 0)
            n = n->next;
        if (n && n->next == node) {
            pred = n;
            known = true;
        }
    }
    // Without a usable index, or if the search missed the node, the whole list is walked.
    if (!known) {
        for (MStlPointNode* n = m_head; n; n = n->next)
            if (n->next == node) {
                pred = n;
                known = true;
                break;
            }
    }
    if (!known)
        return false;
    RemovePoint(pred, release);
    return true;
}

// Returns the node behind the removed one, so a loop can keep the same `link` and go on. Without
// `release` the node is left to the caller, unlinked and without an owner.
MStlPointNode* MStlPointContainer::RemovePoint(MStlPointNode* link, bool release)
{
    MStlPointNode* node = link ? link->next : m_head;
    if (!node)
        return nullptr;
    m_mesh->GetTracker(TrackBoundingBox).MarkChanged();
    // Observers are told while the point is still linked and has its owner.
    if (m_mesh->HasObservers(STL_EVENT_POINT_REMOVED)) {
        MStlEventPoint record{&node->value};
        m_mesh->Notify(STL_EVENT_POINT_REMOVED, &record);
    }
    UnlinkAfter(link);
    node->value.flags &= uint8_t(~STL_POINT_LIST_BITS);
    node->value.owner = nullptr;
    if (release)
        FreeNode(node);
    return link ? link->next : m_head;
}

// Cuts the list into full buckets from the head, the last one taking the rest. It does not look at
// the order, so an unsorted list must be resorted before the result is searched.
void MStlPointContainer::RebuildIndex()
{
    m_indexBroken = false;
    if (!m_compare) {
        delete m_index;
        m_index = nullptr;
        return;
    }
    if (!m_index)
        m_index = new MStlPointIndex();
    m_index->Clear();
    int32_t i = 0;
    for (MStlPointNode* n = m_head; n; n = n->next, ++i) {
        if (i % MStlPointIndex::BUCKET_SIZE == 0)
            m_index->PushBack(n, 0);
        ++m_index->At(m_index->LastPos()).count;
    }
}

// A copy of the buckets, or nothing if they do not cover the list exactly. Unlike Locate, this is
// const and repairs nothing, so callers need a way to go on without them.
std::vector<MStlPointIndex::Bucket> MStlPointContainer::Buckets() const
{
    std::vector<MStlPointIndex::Bucket> out;
    if (!m_head || !m_index || m_indexBroken || !m_sorted || !m_compare || m_index->Empty())
        return out;
    out.reserve(m_index->GetBucketCount());
    int64_t covered = 0;
    MStlPointIndex::Pos p = m_index->FirstPos();
    do {
        const MStlPointIndex::Bucket& b = m_index->At(p);
        if (b.count <= 0 || !b.first)
            return {};
        out.push_back(b);
        covered += b.count;
    } while (m_index->Next(p));
    // An index that does not start at the head or miscounts the list is not gone by.
    if (covered != m_count || out.front().first != m_head)
        out.clear();
    return out;
}

// Joins buckets into stretches of at least `atLeast` points; only the last may be shorter. Five
// buckets of 40 with `atLeast` 64 give 80, 80 and 40. A list shorter than twice `atLeast`, or one
// without usable buckets, is a single run, and an empty list has none.
std::vector<MStlPointRun> MStlPointContainer::Runs(int32_t atLeast) const
{
    std::vector<MStlPointRun> runs;
    if (!m_head)
        return runs;
    if (m_count >= 2 * atLeast)
        for (const MStlPointIndex::Bucket& b : Buckets()) {
            if (runs.empty() || runs.back().count >= atLeast)
                runs.push_back(MStlPointRun{b.first, 0, nullptr});
            runs.back().count += b.count;
        }
    if (runs.empty())
        runs.push_back(MStlPointRun{m_head, m_count, nullptr});
    return runs;
}

// Takes all nodes out and puts them back in order. With `merge`, equal points become one where the
// mesh lets their triangles go; without it they get different ranks.
void MStlPointContainer::Resort(bool merge)
{
    // A merge parks points with a flag in their state byte.
    std::optional<MStlScratchClaim> claim;
    if (merge)
        claim.emplace(m_mesh, MStlScratch::PointByte, "point merge", this);
    const int32_t n = m_count;
    const bool big = n > BIG_LIST;
    // Many merges would move fans one triangle at a time: without fans the merged
    // points' triangles are found in one walk afterwards and the fans rebuilt once.
    const bool fansWereOn = m_mesh->GetKeepFans();
    // The two early returns below cannot leave the fans off: one needs `merge` to be false, the
    // other needs m_compare to be null, and neither gets here.
    if (merge && big && fansWereOn && m_compare)
        m_mesh->SetKeepFans(false);
    // A list already in order (a copy of a sorted mesh arrives so) would come back node for
    // node as it is: placing every node again costs a search each.
    if (!merge && m_compare && ListedInOrder(m_head, m_compare)) {
        for (MStlPointNode* n = m_head; n; n = n->next)
            Enter(n);
        m_sorted = true;
        m_cursor = m_tail;
        RebuildIndex();
        return;
    }
    MStlPointNode* node = m_head;
    m_count = 0;
    m_head = m_cursor = m_tail = nullptr;
    // Must be true before the first node is placed, or Locate would start another resort from
    // inside this one.
    m_sorted = true; // the list is rebuilt in order below
    RebuildIndex();
    if (!m_compare) {
        // No order: the nodes go back as they were.
        while (node) {
            MStlPointNode* next = node->next;
            AppendNode(node);
            node = next;
        }
        return;
    }
    const bool defer = merge && !m_mesh->GetKeepFans();
    std::vector<MStlPointNode*> merged;
    auto place = [&](MStlPointNode* p) {
        if (!defer) {
            InsertNodeResolving(p, merge);
            return;
        }
        bool found = false;
        // When an equal point is found the node stays unlinked, so its `next` is free to carry the
        // forward link. The equal point is in the list and not parked itself, so one step always
        // reaches the point that stays.
        MStlPointNode* equal = Locate(p->value, p, found, nullptr);
        Enter(p);
        if (found) {
            // Parked with a forward link to the point it merges into.
            p->value.state |= STL_POINT_STATE_MERGED;
            p->next = equal;
            if (!big)
                merged.push_back(p);
        }
    };
    if (big) {
        // Stable radix sort of the keys (least significant digit first), so equal
        // points keep their old order, as inserting them one by one would.
        struct Key {
            uint32_t k[3];
            uint32_t seq;
        };
        const bool zFirst = m_compare == ComparatorOf(1);
        std::vector<MStlPointNode*> nodes;
        nodes.reserve(size_t(n));
        std::vector<Key> keys;
        keys.reserve(size_t(n));
        bool ranks = false;
        while (node) {
            MStlPointNode* next = node->next;
            node->next = nullptr;
            const MStlPoint& v = node->value;
            // Flipping the top bit makes signed coordinates sort as unsigned numbers: -1 becomes
            // 0x7FFFFFFF and 0 becomes 0x80000000, so negative values come first.
            const uint32_t bias = 0x80000000u;
            if (zFirst)
                keys.push_back({{uint32_t(v.z) ^ bias, uint32_t(v.x) ^ bias, uint32_t(v.y) ^ bias}, uint32_t(nodes.size())});
            else
                keys.push_back({{uint32_t(v.x) ^ bias, uint32_t(v.y) ^ bias, uint32_t(v.z) ^ bias}, uint32_t(nodes.size())});
            ranks |= v.duplicateRank != 0;
            nodes.push_back(node);
            node = next;
        }
        std::vector<Key> buffer(keys.size());
        std::vector<uint32_t> counts(65536);
        // One stable counting pass over a 16-bit digit. The counts turn into start positions, 3,
        // 0, 2 becoming 0, 3, 3, and each key then goes to the next free position of its digit.
        auto pass = [&](auto digit) {
            std::fill(counts.begin(), counts.end(), 0u);
            for (const Key& k : keys)
                ++counts[digit(k)];
            uint32_t sum = 0;
            for (uint32_t& c : counts) {
                const uint32_t here = c;
                c = sum;
                sum += here;
            }
            for (const Key& k : keys)
                buffer[counts[digit(k)]++] = k;
            keys.swap(buffer);
        };
        // The rank is the least significant part of the key and so has to go first. With all ranks
        // 0 the pass would change nothing.
        if (ranks)
            pass([&nodes](const Key& k) { return uint32_t(nodes[k.seq]->value.duplicateRank); });
        // The last coordinate comes first, and its low half before its high half: six passes,
        // after which k[0] decides.
        for (int i = 2; i >= 0; --i) {
            pass([i](const Key& k) { return k.k[i] & 0xFFFFu; });
            pass([i](const Key& k) { return k.k[i] >> 16; });
        }
        std::vector<Key>().swap(buffer);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i + 8 < keys.size())
                __builtin_prefetch(nodes[keys[i + 8].seq]);
            // The nodes arrive in rising order, so Locate settles each one at the tail without a
            // bucket search.
            place(nodes[keys[i].seq]);
        }
        // Merged points in their old order: a walk through memory, not across it.
        if (defer) {
            std::vector<Key>().swap(keys);
            for (MStlPointNode* p : nodes)
                if (p->value.state & STL_POINT_STATE_MERGED)
                    merged.push_back(p);
        }
    } else {
        while (node) {
            MStlPointNode* next = node->next;
            node->next = nullptr;
            place(node);
            node = next;
        }
    }
    m_sorted = true;
    if (!merged.empty())
        MergeDuplicates(merged);
    if (fansWereOn && !m_mesh->GetKeepFans())
        m_mesh->SetKeepFans(true);
}

// Moves the corners of all triangles from the parked points to the points they merge into, then
// frees the parked ones. Until the second loop clears it, a parked node's `next` is that forward
// link, not a list link.
void MStlPointContainer::MergeDuplicates(std::vector<MStlPointNode*>& merged)
{
    MStlSurfaceList& surfaces = m_mesh->GetSurfaceList();
    for (size_t s = 0; s < surfaces.GetCount(); ++s) {
        MStlTriangleList& list = surfaces.GetSurface(s)->GetTriangles();
        MStlTriangle* t = list.GetHead();
        while (t) {
            // Taken beforehand, because replacing a corner may take the triangle out of the list.
            // The owner test ends the corner loop in that case.
            MStlTriangle* next = t->Next();
            for (int k = 0; k < 3 && t->owner == &list; ++k) {
                MStlPoint* p = t->points[k];
                if (p->state & STL_POINT_STATE_MERGED)
                    m_mesh->ReplaceCorner(p, &MStlPointNode::FromValue(p)->next->value, t);
            }
            t = next;
        }
    }
    const bool tell = m_mesh->HasObservers(STL_EVENT_POINT_REPLACED);
    for (size_t i = 0; i < merged.size(); ++i) {
        if (i + 8 < merged.size())
            __builtin_prefetch(merged[i + 8]);
        MStlPointNode* node = merged[i];
        MStlPointNode* target = node->next;
        // Link and flag are cleared before the node is freed or listed again, since both still
        // carry the parking state.
        node->next = nullptr;
        node->value.state &= uint8_t(~STL_POINT_STATE_MERGED);
        if (tell) {
            MStlEventPointReplaced record{&node->value, &target->value};
            m_mesh->Notify(STL_EVENT_POINT_REPLACED, &record);
        }
        if (node->value.fanCount == 0)
            FreeNode(node);
        else
            InsertNodeResolving(node, false); // still used: kept as a duplicate
    }
}

// The list is emptied before the first node is freed. Observers are not told and no tracker is
// marked here.
void MStlPointContainer::RemoveAll()
{
    MStlPointNode* node = m_head;
    m_head = m_cursor = m_tail = nullptr;
    m_count = 0;
    while (node) {
        MStlPointNode* next = node->next;
        node->next = nullptr;
        FreeNode(node);
        node = next;
    }
    m_sorted = true;
    RebuildIndex();
}

// Drops the list without freeing or changing a node, for nodes whose slots are dealt with
// elsewhere.
void MStlPointContainer::ForgetAll()
{
    m_head = m_cursor = m_tail = nullptr;
    m_count = 0;
    m_sorted = true;
    RebuildIndex();
}

// Takes over a ready chain, and only into an empty list; otherwise it does nothing. Neither order
// nor count is checked: the chain must be sorted in the current order without equal points, end at
// `tail` and have `count` nodes. Owners are left as they are.
void MStlPointContainer::AdoptChain(MStlPointNode* head, MStlPointNode* tail, int32_t count)
{
    if (m_head || !head)
        return;
    tail->next = nullptr;
    m_head = m_cursor = head;
    m_tail = tail;
    m_count = count;
    m_sorted = true;
    RebuildIndex();
}

int MStlPointContainer::CompareKeys(const MStlPoint& a, const MStlPoint& b) const
{
    return IsZFirst() ? CompareZXY(a, b) : CompareXYZ(a, b);
}

MStlBasePoints::MStlBasePoints(MStlBase* mesh)
    : m_container(std::make_unique<MStlPointContainer>(mesh, this)), m_mesh(mesh)
{
}

MStlBasePoints::~MStlBasePoints()
{
    m_container.reset(); // its points go before the key's storage
    m_key.ReleaseStorage();
}
