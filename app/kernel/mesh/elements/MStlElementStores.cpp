/*
 * Stores triangles and points in fixed-size chunks, so an element keeps its address until its
 * store is defragmented or its chunk is released. Chunk memory comes either from single heap
 * arrays or from large blocks holding many chunks, and a background thread can fault in the pages
 * of a reserved block early. New chunks get mask indices and join a free list, from which slots
 * are taken and to whose tail they return. Defragmenting copies the slots into new chunks in list
 * order, leaves the new address in each old slot, and redirects pointers through it before the old
 * chunks are freed. A block's memory may only be released after the background thread has stopped.
 */
#include "kernel/mesh/elements/MStlElementStores.h"
#include <algorithm>
#include <cstring>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <type_traits>
#include "kernel/mesh/containers/MLargeArray.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlRegisteredIDs.h"

// ---- backing memory ahead ----

void MStlMemoryBacker::Start(std::vector<std::pair<void*, size_t>> ranges)
{
#ifdef MADV_POPULATE_WRITE
    // There is one thread member, so an earlier run has to be joined before it is assigned again.
    Stop();
    // Below a few huge pages a thread costs more than it saves.
    size_t total = 0;
    for (const auto& range : ranges)
        total += range.second;
    if (total < (size_t(8) << 20))
        return;
    m_stop = false;
    try {
        m_thread = std::thread([this, ranges = std::move(ranges)] {
            // Slices small enough for a stop to be heard soon.
            constexpr size_t SLICE = size_t(4) << 20;
            for (const auto& [memory, bytes] : ranges) {
                char* p = static_cast<char*>(memory);
                for (size_t done = 0; done < bytes; done += SLICE) {
                    if (m_stop.load(std::memory_order_relaxed))
                        return;
                    // This advice faults pages in for writing without altering their contents, so
                    // nodes can be built in the same memory meanwhile. A failure gives up on this
                    // range and goes on with the next.
                    if (madvise(p + done, std::min(SLICE, bytes - done), MADV_POPULATE_WRITE) != 0)
                        break;
                }
            }
        });
    } catch (...) {
        // Without a thread the pages are made at first touch.
    }
#else
    (void)ranges;
#endif
}

// Returns only when the thread has ended, after at most the slice it is working on. Calling it
// with no thread running does nothing, so the release paths call it freely.
void MStlMemoryBacker::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
}

// ---- chunk memory ----

namespace {

// Below this many chunks at once a block is not worth its own mapping.
constexpr size_t BLOCK_CHUNKS = 16;

} // namespace

template <class Node, uint32_t CHUNK>
template <class Init>
void MStlChunkMemory<Node, CHUNK>::AllocateBlock(std::vector<Node*>& chunks, size_t k, Init init)
{
    if (k == 0)
        return;
    // Both vectors grow before the memory is taken, so recording the block cannot throw and lose
    // it.
    chunks.reserve(chunks.size() + k);
    const size_t bytes = k * CHUNK * sizeof(Node);
    m_blocks.reserve(m_blocks.size() + 1);
    Node* memory = static_cast<Node*>(LargeAllocate(bytes));
    // The block records the index its first chunk will have, how many chunks it holds and how many
    // are readied, none so far.
    m_blocks.push_back({chunks.size(), k, 0, memory, bytes});
    TakeSpare(chunks, k, init);
}

template <class Node, uint32_t CHUNK>
template <class Init>
size_t MStlChunkMemory<Node, CHUNK>::TakeSpare(std::vector<Node*>& chunks, size_t k, Init init)
{
    if (m_blocks.empty())
        return 0;
    // Only the last block can supply spare chunks, and only while its readied ones end exactly
    // where the chunk list ends; otherwise an index could no longer be matched to its block.
    Block& block = m_blocks.back();
    if (block.first + block.ready != chunks.size())
        return 0;
    // May hand out fewer than k; Add makes up the rest from new memory.
    const size_t n = std::min(k, block.count - block.ready);
    // Each chunk is readied right after it is built, while it is still in the cache: the
    // block as a whole is far larger than the cache.
    for (size_t c = 0; c < n; ++c) {
        Node* chunk = static_cast<Node*>(block.memory) + block.ready * CHUNK;
        // The memory is raw until here, so the nodes are constructed in place before init links
        // them.
        for (uint32_t i = 0; i < CHUNK; ++i)
            new (chunk + i) Node;
        chunks.push_back(chunk);
        ++block.ready;
        init(chunk);
    }
    return n;
}

template <class Node, uint32_t CHUNK>
template <class Init>
void MStlChunkMemory<Node, CHUNK>::ReserveAhead(std::vector<Node*>& chunks, size_t freeSlots, size_t n, Init init)
{
    const size_t spare = GetSpareCount();
    if (freeSlots + spare * CHUNK >= n)
        return;
    // Rounds the shortfall up to whole chunks. If CHUNK were 256, with 100 free slots and no
    // spare, n = 1000 gives (900 + 255) / 256 = 4 chunks, readied at once, while n = 5000 gives
    // 20, enough for a reserve.
    const size_t k = (n - freeSlots - spare * CHUNK + CHUNK - 1) / CHUNK;
    // Few chunks, or more than a reserve holds, are readied at once (a reserve first).
    if (k < BLOCK_CHUNKS || spare)
        Add(chunks, k + spare, init);
    else
        ReserveBlock(chunks, k);
}

// Takes memory without building nodes: the chunk list and the free slots stay as they are until
// TakeSpare readies chunks from it. The caller makes sure no spare is left in an earlier block,
// since only the last one is drawn on.
template <class Node, uint32_t CHUNK>
void MStlChunkMemory<Node, CHUNK>::ReserveBlock(const std::vector<Node*>& chunks, size_t k)
{
    m_backer.Stop();
    const size_t bytes = k * CHUNK * sizeof(Node);
    m_blocks.reserve(m_blocks.size() + 1);
    void* memory = LargeAllocate(bytes);
    m_blocks.push_back({chunks.size(), k, 0, memory, bytes});
    m_backer.Start({{memory, bytes}});
}

template <class Node, uint32_t CHUNK>
void MStlChunkMemory<Node, CHUNK>::TrimReserve()
{
    if (GetSpareCount() == 0)
        return;
    // A thread still running could fault in again the very pages given back below.
    m_backer.Stop();
    const Block& block = m_blocks.back();
    // Whole pages past the last readied chunk.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounded up so that a page shared with the last readied chunk is kept: with 4096-byte pages,
    // an end at offset 10000 moves to 12288. The dropped pages stay mapped and hold no nodes yet.
    const uintptr_t from = (uintptr_t(static_cast<Node*>(block.memory) + block.ready * CHUNK) + page - 1) & ~(page - 1);
    const uintptr_t to = uintptr_t(block.memory) + block.bytes;
    if (from < to)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

template <class Node, uint32_t CHUNK>
MStlChunkMemory<Node, CHUNK>::~MStlChunkMemory()
{
    // Only reserves nothing was taken from can be left: the stores release their chunks.
    m_backer.Stop();
    for (const Block& block : m_blocks)
        LargeFree(block.memory, block.bytes);
}

// Requires at least one chunk. Where the chunk came from decides how it goes: a heap chunk is
// deleted, the first chunk of a block takes the whole block with it, and a later one is only
// marked spare.
template <class Node, uint32_t CHUNK>
void MStlChunkMemory<Node, CHUNK>::FreeLast(std::vector<Node*>& chunks)
{
    const size_t i = chunks.size() - 1;
    // A reserve nothing was taken from yet lies behind the chunk: it goes first.
    if (!m_blocks.empty() && m_blocks.back().ready == 0) {
        // Its first index equals the current chunk count, which is about to drop, so the reserve
        // could no longer be drawn on.
        m_backer.Stop();
        LargeFree(m_blocks.back().memory, m_blocks.back().bytes);
        m_blocks.pop_back();
    }
    if (!m_blocks.empty() && i >= m_blocks.back().first && i < m_blocks.back().first + m_blocks.back().ready) {
        if (i == m_blocks.back().first) {
            m_backer.Stop();
            LargeFree(m_blocks.back().memory, m_blocks.back().bytes);
            m_blocks.pop_back();
        } else {
            // Its memory is spare again, to be readied anew.
            --m_blocks.back().ready;
        }
    } else {
        delete[] chunks[i];
    }
    chunks.pop_back();
}

template <class Node, uint32_t CHUNK>
void MStlChunkMemory<Node, CHUNK>::FreeAll(std::vector<Node*>& chunks)
{
    size_t b = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        // Chunks and blocks both ascend, so one pass tells them apart. With a block at first 3 and
        // ready 4, chunks 3 to 6 go with the block and the others are deleted singly; a block with
        // ready 0 matches no chunk.
        while (b < m_blocks.size() && i >= m_blocks[b].first + m_blocks[b].ready)
            ++b;
        if (b < m_blocks.size() && i >= m_blocks[b].first)
            continue;
        delete[] chunks[i];
    }
    // The thread may still be touching a reserve, so it ends before the blocks are freed.
    m_backer.Stop();
    for (const Block& block : m_blocks)
        LargeFree(block.memory, block.bytes);
    m_blocks.clear();
    chunks.clear();
}

// The quick way out: slots are visited only when some registered entry exists, and mask indices
// are not handed back as they are in ReleaseLast.
template <class Node, uint32_t CHUNK>
void MStlChunkMemory<Node, CHUNK>::DropAll(std::vector<Node*>& chunks)
{
    using Element = std::remove_reference_t<decltype(chunks[0]->value)>;
    if (!MElementEntryTable<Element>::Instance().IsEmpty())
        for (Node* chunk : chunks)
            for (uint32_t i = 0; i < CHUNK; ++i)
                ReleaseRegisteredEntry(&chunk[i].value);
    FreeAll(chunks);
    chunks.shrink_to_fit();
}

// Spare chunks go first, then one block if at least BLOCK_CHUNKS are still wanted, otherwise
// single heap chunks.
template <class Node, uint32_t CHUNK>
template <class Init>
void MStlChunkMemory<Node, CHUNK>::Add(std::vector<Node*>& chunks, size_t k, Init init)
{
    k -= TakeSpare(chunks, k, init);
    if (k >= BLOCK_CHUNKS) {
        AllocateBlock(chunks, k, init);
        return;
    }
    for (size_t i = 0; i < k; ++i) {
        // Room is made before the chunk is allocated, so push_back cannot fail and lose it.
        if (chunks.size() == chunks.capacity())
            chunks.reserve(chunks.size() + CHUNK);
        chunks.push_back(new Node[CHUNK]);
        init(chunks.back());
    }
}

// Slots are not unlinked from any list here, so the caller must have emptied the free list first,
// as both Clear methods do.
template <class Node, uint32_t CHUNK>
template <class Masks, class Element>
void MStlChunkMemory<Node, CHUNK>::ReleaseLast(std::vector<Node*>& chunks, Masks& masks, Element*& last)
{
    if (chunks.empty())
        return;
    Node* chunk = chunks.back();
    // Runs from the last slot to the first, so indices go back in the reverse of slot order.
    for (uint32_t i = CHUNK; i-- > 0;) {
        ReleaseElementEntry(&chunk[i].value);
        ReleaseIndex(masks, chunk[i].value.index);
        // The remembered last element must not point into freed memory.
        if (last == &chunk[i].value)
            last = nullptr;
    }
    FreeLast(chunks);
}

template <class Node, uint32_t CHUNK>
template <class Masks>
void MStlChunkMemory<Node, CHUNK>::TakeIndices(Node* chunk, Masks& masks)
{
    // The whole chunk's indices are fetched in one call, and the table from index to element is
    // filled in only if the masks keep one.
    uint32_t indices[CHUNK];
    masks.TakeIndices(indices, CHUNK);
    const bool table = masks.HasIndexTable();
    for (uint32_t i = 0; i < CHUNK; ++i) {
        chunk[i].value.index = indices[i];
        if (table)
            masks.SetElement(indices[i], &chunk[i].value);
    }
}

template <class Node, uint32_t CHUNK>
template <class Masks>
void MStlChunkMemory<Node, CHUNK>::ReleaseIndex(Masks& masks, uint32_t index)
{
    masks.ReleaseIndex(index);
    masks.SetElement(index, nullptr);
}

// Makes plain heap chunks without recording a block. If one allocation fails, those already made
// are deleted and the exception passes on, so a defragmentation stops before it has moved a slot.
template <class Node, uint32_t CHUNK>
std::vector<Node*> MStlChunkMemory<Node, CHUNK>::NewChunks(uint32_t slots, size_t capacity)
{
    const size_t count = (size_t(slots) + CHUNK - 1) / CHUNK;
    std::vector<Node*> chunks;
    chunks.reserve(std::max(capacity, count));
    try {
        for (size_t c = 0; c < count; ++c)
            chunks.push_back(new Node[CHUNK]);
    } catch (...) {
        for (Node* c : chunks)
            delete[] c;
        throw;
    }
    return chunks;
}

// ---- triangles ----

MStlTriangleStore::MStlTriangleStore(MStlBase* mesh) : m_mesh(mesh), m_free(new MStlTriangleList(mesh)) {}

MStlTriangleStore::~MStlTriangleStore()
{
    // Clear still works on the free list, so it has to run before that list is deleted.
    Clear();
    delete m_free;
}

void MStlTriangleStore::InitChunk(MStlTriangleNode* chunk)
{
    m_memory.TakeIndices(chunk, m_mesh->GetMasks().Triangles());
    // Linked in address order at the tail, so new slots are handed out in that order after the
    // ones already free.
    for (uint32_t i = 0; i < CHUNK_SIZE; ++i)
        m_free->LinkTail(&chunk[i].value);
}

void MStlTriangleStore::AddChunk()
{
    AddChunks(1);
}

void MStlTriangleStore::AddChunks(size_t k)
{
    m_memory.Add(m_chunks, k, [this](MStlTriangleNode* chunk) { InitChunk(chunk); });
}

MStlTriangle* MStlTriangleStore::TakeSlot()
{
    if (m_free->GetCount() == 0)
        AddChunk();
    MStlTriangleNode* node = m_free->Nodes().PopFront();
    MStlTriangle* t = &node->value;
    m_last = t;
    t->points[0] = t->points[1] = t->points[2] = nullptr;
    // Of the old attributes only the visible bit survives reuse.
    t->attributes[0] = t->attributes[2] = t->attributes[3] = 0;
    t->attributes[1] &= STL_TRI_VISIBLE;
    t->owner = nullptr;
    // The slot keeps its index for life, so mask data left by the previous user has to be wiped.
    for (IDataMask* m : m_mesh->GetMasks().Triangles().GetMasks())
        m->ResetInfo(t->index);
    return t;
}

// Unlike TakeSlot this resets nothing: corners, attributes, owner and mask data are as the slots
// last held them, and the caller has to set them.
void MStlTriangleStore::TakeSlots(size_t n, MStlTriangle** out)
{
    if (n == 0)
        return;
    // A chunk's slots join the free list's tail, so chunks added before the first slot is
    // taken are taken from in the same order as chunks added whenever the list runs dry.
    while (m_free->GetCount() < n)
        AddChunk();
    MStlTriangleNodes& nodes = m_free->Nodes();
    for (size_t k = 0; k < n; ++k)
        out[k] = &nodes.PopFront()->value;
    m_last = out[n - 1];
}

// Goes to the tail, so a slot just returned is reused after all others now free.
void MStlTriangleStore::ReturnSlot(MStlTriangle* t)
{
    ReleaseElementEntry(t);
    m_free->LinkTail(t);
}

void MStlTriangleStore::Preallocate(uint32_t n)
{
    // The comparison comes first because the difference is unsigned and would wrap if enough slots
    // were free.
    if (m_free->GetCount() < n)
        AddChunks((size_t(n) - m_free->GetCount() + CHUNK_SIZE - 1) / CHUNK_SIZE);
}

void MStlTriangleStore::ReserveAhead(uint32_t n)
{
    m_memory.ReserveAhead(m_chunks, m_free->GetCount(), n, [this](MStlTriangleNode* chunk) { InitChunk(chunk); });
}

void MStlTriangleStore::ReleaseLastChunk()
{
    m_memory.ReleaseLast(m_chunks, m_mesh->GetMasks().Triangles(), m_last);
}

void MStlTriangleStore::Clear()
{
    MStlTriangleNodes& nodes = m_free->Nodes();
    // The list is emptied in one step, since unlinking slots one by one would be wasted work on
    // chunks about to go.
    nodes.head = nodes.tail = nodes.current = nullptr;
    nodes.count = 0;
    while (!m_chunks.empty())
        ReleaseLastChunk();
    m_memory.FreeAll(m_chunks); // a reserve nothing was taken from
}

// Skips the per-slot index release that Clear does; m_last is reset by hand because no ReleaseLast
// runs here.
void MStlTriangleStore::DropAll()
{
    MStlTriangleNodes& nodes = m_free->Nodes();
    nodes.head = nodes.tail = nodes.current = nullptr;
    nodes.count = 0;
    m_memory.DropAll(m_chunks);
    m_last = nullptr;
}

// Exchanges the complete contents including links and owner, then repairs the neighbours and list
// ends. Afterwards pointer a refers to what b held, and the other way round.
void MStlTriangleStore::SwapSlots(MStlTriangle* a, MStlTriangle* b)
{
    if (a == b)
        return;
    MStlTriangleNode* na = MStlTriangleNode::FromValue(a);
    MStlTriangleNode* nb = MStlTriangleNode::FromValue(b);
    MStlTriangleList* la = a->owner;
    MStlTriangleList* lb = b->owner;
    // Noted before the copy, because a list's current entry has to follow its contents to the
    // other slot.
    const bool currentA = la && la->Nodes().current == na;
    const bool currentB = lb && lb->Nodes().current == nb;
    const MStlTriangleNode tmp = *na;
    *na = *nb;
    *nb = tmp;
    // Neighbouring slots pointed at each other: those links now point at themselves.
    for (MStlTriangleNode* n : {na, nb}) {
        // If a came right before b, the copy leaves nb->next pointing at nb and na->previous at
        // na; they become na and nb. This has to come before relinking, which writes through these
        // links.
        MStlTriangleNode* other = n == na ? nb : na;
        if (n->next == n)
            n->next = other;
        if (n->previous == n)
            n->previous = other;
    }
    auto relink = [](MStlTriangleNode* node, MStlTriangleList* list) {
        if (node->previous)
            node->previous->next = node;
        else if (list)
            list->Nodes().head = node;
        if (node->next)
            node->next->previous = node;
        else if (list)
            list->Nodes().tail = node;
    };
    // na now holds what b held, so its list is b's, and likewise for nb.
    relink(na, lb);
    relink(nb, la);
    if (currentA)
        la->Nodes().current = nb;
    if (currentB)
        lb->Nodes().current = na;
}

// Slots are copied into fresh chunks in their final order; each old slot's first link
// is then overwritten with its new address, so every pointer to it is forwarded in one
// step. The mask index travels with the contents.
void MStlTriangleStore::Defragment()
{
    m_mesh->GetTracker(TrackGeometry).MarkChanged();
    m_mesh->GetTracker(TrackTopology).MarkChanged();
    // Point fans hold triangle addresses, and the slots are about to move.
    m_mesh->SetKeepFans(false);
    if (m_chunks.empty())
        return;
    const uint32_t n = GetSlotCount();
    std::vector<MStlTriangleNode*> order;
    order.reserve(n);
    std::set<MStlTriangleList*> lists;
    // Kept apart from lists, which also gathers working lists: the sweep below skips surface
    // triangles already ordered, while the ends of all these lists get forwarded.
    std::set<MStlTriangleList*> surfaceLists;
    MStlSurfaceList& surfaces = m_mesh->GetSurfaceList();
    // Surfaces come first, in list order, so that each surface's triangles end up side by side in
    // memory.
    for (size_t s = 0; s < surfaces.GetCount(); ++s) {
        MStlTriangleList& list = surfaces.GetSurface(s)->GetTriangles();
        lists.insert(&list);
        surfaceLists.insert(&list);
        for (MStlTriangleNode* node = list.Nodes().head; node; node = node->next)
            order.push_back(node);
    }
    // Slots in working lists follow, in slot order, then the free ones.
    for (size_t c = 0; c < m_chunks.size(); ++c)
        for (uint32_t i = 0; i < CHUNK_SIZE; ++i) {
            MStlTriangleNode* node = &m_chunks[c][i];
            MStlTriangleList* owner = node->value.owner;
            if (owner == m_free || surfaceLists.count(owner))
                continue;
            // A slot taken but not yet linked has no owner; it still counts as used and is moved.
            if (owner)
                lists.insert(owner);
            order.push_back(node);
        }
    const uint32_t used = uint32_t(order.size());
    for (MStlTriangleNode* node = m_free->Nodes().head; node; node = node->next)
        order.push_back(node);
    if (order.size() != n)
        return; // a slot in two lists or none: leave the store as it is
    // Whole chunks of free slots at the end go back.
    const uint32_t freeCount = n - used;
    // If CHUNK_SIZE were 256, with 1024 slots of which 300 are used, 724 are free, so 2 whole
    // chunks go and 512 slots are kept, 212 of them free.
    const uint32_t kept = n - (freeCount / CHUNK_SIZE) * CHUNK_SIZE;
    std::vector<MStlTriangleNode*> chunks = m_memory.NewChunks(kept, m_chunks.capacity());
    auto slot = [&chunks](uint32_t r) { return &chunks[r / CHUNK_SIZE][r % CHUNK_SIZE]; };
    // The copies keep their links to old addresses for now. They must be made before the old next
    // links are overwritten below.
    for (uint32_t r = 0; r < kept; ++r)
        std::memcpy(static_cast<void*>(slot(r)), static_cast<void*>(order[r]), sizeof(MStlTriangleNode));
    // Forward addresses; dropped slots give their indices back, last slot first.
    MStlTriangleMaskContainer& masks = m_mesh->GetMasks().Triangles();
    for (uint32_t r = n; r-- > kept;) {
        m_memory.ReleaseIndex(masks, order[r]->value.index);
        // Null as forwarding address, so a link to a dropped slot turns into the end of the list.
        order[r]->next = nullptr;
    }
    for (uint32_t r = 0; r < kept; ++r)
        order[r]->next = slot(r);
    auto forward = [](MStlTriangleNode* old) { return old ? old->next : nullptr; };
    struct Ends {
        MStlTriangleList* list;
        MStlTriangleNode *head, *tail, *current;
    };
    std::vector<Ends> ends;
    // Ends are worked out from the old addresses first and written to the lists later.
    for (MStlTriangleList* l : lists)
        ends.push_back({l, forward(l->Nodes().head), forward(l->Nodes().tail), forward(l->Nodes().current)});
    for (uint32_t r = 0; r < kept; ++r) {
        MStlTriangleNode* node = slot(r);
        node->next = forward(node->next);
        node->previous = forward(node->previous);
    }
    // Becomes null when the last taken triangle sat in a slot that was dropped.
    if (m_last)
        m_last = forward(MStlTriangleNode::FromValue(m_last)) ? &forward(MStlTriangleNode::FromValue(m_last))->value
                                                             : nullptr;
    for (Ends& e : ends) {
        e.list->Nodes().head = e.head;
        e.list->Nodes().tail = e.tail;
        e.list->Nodes().current = e.current;
    }
    // Kept free slots fill the places from used to kept - 1 in their former order, so their
    // forwarded links already chain them; only count, ends and the last link need setting.
    MStlTriangleNodes& free = m_free->Nodes();
    free.count = kept - used;
    free.head = free.count ? slot(used) : nullptr;
    free.tail = free.current = free.count ? slot(kept - 1) : nullptr;
    if (free.tail)
        free.tail->next = nullptr;
    // Only now, because forwarding reads the old slots. It also clears the block records, which
    // suits the new chunks, as these come singly from the heap.
    m_memory.FreeAll(m_chunks);
    m_chunks.swap(chunks);
    // The table holds element addresses, which have changed, while the indices have not.
    if (masks.HasIndexTable())
        masks.BuildIndexTable();
}

// ---- points ----

void MStlPointStore::InitChunk(MStlPointNode* chunk)
{
    m_memory.TakeIndices(chunk, m_mesh->GetMasks().Points());
    for (uint32_t i = 0; i < CHUNK_SIZE; ++i) {
        // The free list is singly linked through next, with a tail pointer so that chunks and
        // returned slots can be appended.
        chunk[i].next = nullptr;
        if (m_freeTail)
            m_freeTail->next = &chunk[i];
        else
            m_freeHead = &chunk[i];
        m_freeTail = &chunk[i];
    }
    m_freeCount += CHUNK_SIZE;
}

void MStlPointStore::AddChunk()
{
    AddChunks(1);
}

void MStlPointStore::AddChunks(size_t k)
{
    m_memory.Add(m_chunks, k, [this](MStlPointNode* chunk) { InitChunk(chunk); });
}

MStlPoint* MStlPointStore::TakeSlot()
{
    if (!m_freeHead)
        AddChunk();
    MStlPointNode* node = m_freeHead;
    m_freeHead = node->next;
    // With a stale tail, the next chunk or returned slot would be linked behind a point in use.
    if (!m_freeHead)
        m_freeTail = nullptr;
    --m_freeCount;
    node->next = nullptr;
    MStlPoint* p = &node->value;
    m_last = p;
    // Only coordinates and mask data are reset here; owner, list flags and storage were already
    // dealt with in ReturnSlot.
    p->x = p->y = p->z = 0;
    for (IDataMask* m : m_mesh->GetMasks().Points().GetMasks())
        m->ResetInfo(p->index);
    return p;
}

// The point's own storage is released now and not at reuse, and of the flags only the list bits
// are cleared.
void MStlPointStore::ReturnSlot(MStlPoint* p)
{
    ReleaseElementEntry(p);
    p->ReleaseStorage();
    p->owner = nullptr;
    p->flags &= uint8_t(~STL_POINT_LIST_BITS);
    MStlPointNode* node = MStlPointNode::FromValue(p);
    node->next = nullptr;
    if (m_freeTail)
        m_freeTail->next = node;
    else
        m_freeHead = node;
    m_freeTail = node;
    ++m_freeCount;
}

void MStlPointStore::ReleaseLastChunk()
{
    m_memory.ReleaseLast(m_chunks, m_mesh->GetMasks().Points(), m_last);
}

void MStlPointStore::Clear()
{
    m_freeHead = m_freeTail = nullptr;
    m_freeCount = 0;
    while (!m_chunks.empty())
        ReleaseLastChunk();
    m_memory.FreeAll(m_chunks); // a reserve nothing was taken from
}

void MStlPointStore::DropAll()
{
    m_freeHead = m_freeTail = nullptr;
    m_freeCount = 0;
    m_memory.DropAll(m_chunks);
    m_last = nullptr;
}

void MStlPointStore::Reserve(uint32_t n)
{
    // This check must precede the subtraction, which is unsigned and would wrap.
    if (m_freeCount >= n)
        return;
    AddChunks((size_t(n - m_freeCount) + CHUNK_SIZE - 1) / CHUNK_SIZE);
}

void MStlPointStore::ReserveAhead(uint32_t n)
{
    m_memory.ReserveAhead(m_chunks, m_freeCount, n, [this](MStlPointNode* chunk) { InitChunk(chunk); });
}

// Same scheme as for triangles, with live points in container order followed by the free ones. In
// addition the corners of the triangles have to be redirected, as they hold point addresses.
void MStlPointStore::Defragment()
{
    m_mesh->GetTracker(TrackGeometry).MarkChanged();
    m_mesh->GetTracker(TrackTopology).MarkChanged();
    if (m_chunks.empty())
        return;
    MStlPointContainer& container = m_mesh->GetPointContainer();
    const uint32_t n = GetSlotCount();
    std::vector<MStlPointNode*> order;
    order.reserve(n);
    for (MStlPointNode* node = container.m_head; node; node = node->next)
        order.push_back(node);
    const uint32_t live = uint32_t(order.size());
    for (MStlPointNode* node = m_freeHead; node; node = node->next)
        order.push_back(node);
    if (order.size() != n)
        return; // a point in no list: leave the store as it is
    const uint32_t freeCount = n - live;
    const uint32_t kept = n - (freeCount / CHUNK_SIZE) * CHUNK_SIZE;
    std::vector<MStlPointNode*> chunks = m_memory.NewChunks(kept, m_chunks.capacity());
    auto slot = [&chunks](uint32_t r) { return &chunks[r / CHUNK_SIZE][r % CHUNK_SIZE]; };
    for (uint32_t r = 0; r < kept; ++r) {
        // Old slots may lie scattered, so the one needed eight steps later is fetched ahead.
        if (r + 8 < kept)
            __builtin_prefetch(order[r + 8]);
        std::memcpy(static_cast<void*>(slot(r)), static_cast<void*>(order[r]), sizeof(MStlPointNode));
        MStlPointNode* node = slot(r);
        // Links are built fresh and cut at two places, parting live points from free ones: with
        // live 3 and kept 5 they run 0, 1, 2 and 3, 4.
        node->next = (r + 1 < kept && r + 1 != live) ? slot(r + 1) : nullptr;
        node->value.flags &= uint8_t(~STL_POINT_LIST_BITS);
    }
    MStlPointMaskContainer& masks = m_mesh->GetMasks().Points();
    for (uint32_t r = n; r-- > kept;) {
        m_memory.ReleaseIndex(masks, order[r]->value.index);
        // A dropped slot has no copy to carry its storage on, so it is released here.
        order[r]->value.ReleaseStorage();
        order[r]->next = nullptr;
    }
    // From here an old slot's next is its new address, or null if it was dropped.
    for (uint32_t r = 0; r < kept; ++r)
        order[r]->next = slot(r);
    // The forwarding addresses now sit in the old slots, so the order's memory can go before the
    // pass over the triangles.
    std::vector<MStlPointNode*>().swap(order);
    // Corners of every triangle in a list follow their points; free slots forget theirs.
    MStlTriangleStore& triangles = m_mesh->GetElementStores().Triangles();
    MStlTriangleList* freeTriangles = &triangles.GetFreeList();
    // Going by chunks and not by lists also reaches triangles in working lists or in none.
    for (size_t c = 0; c < triangles.GetChunkCount(); ++c) {
        MStlTriangleNode* chunk = triangles.GetChunk(c);
        for (uint32_t i = 0; i < MStlTriangleStore::CHUNK_SIZE; ++i) {
            MStlTriangle& t = chunk[i].value;
            for (MStlPoint*& corner : t.points) {
                if (!corner)
                    continue;
                // A free triangle may still name a point that has since been returned, so its
                // corners become null without being followed.
                MStlPointNode* moved = t.owner == freeTriangles ? nullptr : MStlPointNode::FromValue(corner)->next;
                corner = moved ? &moved->value : nullptr;
            }
        }
    }
    if (m_last) {
        MStlPointNode* moved = MStlPointNode::FromValue(m_last)->next;
        m_last = moved ? &moved->value : nullptr;
    }
    container.m_head = live ? slot(0) : nullptr;
    container.m_tail = live ? slot(live - 1) : nullptr;
    // The cursor restarts at the head and does not keep its place.
    container.m_cursor = container.m_head;
    m_freeCount = kept - live;
    m_freeHead = m_freeCount ? slot(live) : nullptr;
    m_freeTail = m_freeCount ? slot(kept - 1) : nullptr;
    // Corners and m_last were redirected through the old slots, so these are freed only after
    // both.
    m_memory.FreeAll(m_chunks);
    m_chunks.swap(chunks);
    // The order is unchanged; only the addresses moved.
    container.RebuildIndex();
    if (masks.HasIndexTable())
        masks.BuildIndexTable();
}

// The ordinary members are defined in this file, so they are instantiated here for both node
// types. Members that are templates themselves are not covered by this and are instantiated where
// the stores above call them.
template class MStlChunkMemory<MStlTriangleNode, MStlTriangleStore::CHUNK_SIZE>;
template class MStlChunkMemory<MStlPointNode, MStlPointStore::CHUNK_SIZE>;
