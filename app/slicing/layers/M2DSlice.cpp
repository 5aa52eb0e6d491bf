/*
 * Holds the geometry of slices and moves it between memory and a temporary file. Each component
 * has a layer, a directory of where its items lie in the file, and two flags: m_loaded for data in
 * memory, m_storedValid for a record that matches it. Parking compares the layer with its old
 * record, writes a new one if they differ, and then empties the layer; loading reads the items
 * back through the directory. Record I/O runs under the registry lock. Edits reach the slice's
 * Changed methods, which invalidate the record and the bounds.
 */
#include "slicing/layers/M2DSlice.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>

#include "common/progress/IStatusCallback.h"

// ---- Z range ----

void M2DSliceZRange::UpdateLayerZRange()
{
    // Wraps like the 32-bit arithmetic it stands for instead of overflowing.
    const int64_t h = height, t = thickness;
    // Placement 0 puts the height at the top of the layer, 1 in its middle, others at its bottom.
    // With height 100, thickness 5 and placement 1, t / 2 is 2, so the layer runs from 98 to 103.
    const int64_t lower = heightPlacement == 0 ? h - t : heightPlacement == 1 ? h - t / 2 : h;
    // Going through unsigned keeps the low 32 bits; the upper edge is then derived from the
    // wrapped lower one, so both wrap in the same way.
    lowerZ = int32_t(uint32_t(uint64_t(lower)));
    upperZ = int32_t(uint32_t(uint64_t(int64_t(lowerZ) + t)));
    // Summed in 64 bits, since two large edges would overflow 32. Division drops the half: (98 +
    // 103) / 2 is 100.
    const int64_t middle = (int64_t(lowerZ) + int64_t(upperZ)) / 2;
    reportedValue = reportedZ == 0 ? upperZ : reportedZ == 2 ? lowerZ : int32_t(middle);
}

// ---- layers ----

M2DSliceContour::~M2DSliceContour()
{
    // The points live in the pool, so the ring is dropped as a whole without unlinking each point.
    // Head and count are cleared first so that they do not refer to released memory.
    head = nullptr;
    pointCount = 0;
    pool.ReleaseMemory(false);
}

void M2DSliceContour::CopyFrom(const M2DSliceContour& source)
{
    Base::CopyFrom(source);
    SetVectorType(source.GetVectorType());
}

M2DSliceContour* M2DSliceContourLayer::NewContour()
{
    // Returns null when the contour object cannot be allocated, so callers must check the result.
    auto* c = new (std::nothrow) M2DSliceContour();
    if (c)
        c->SetVectorType(GetDefaultVectorType());
    return c;
}

void M2DSliceBounds::Add(int32_t x, int32_t y)
{
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

void M2DSliceBounds::Add(const M2DSliceBounds& other)
{
    minX = std::min(minX, other.minX);
    maxX = std::max(maxX, other.maxX);
    minY = std::min(minY, other.minY);
    maxY = std::max(maxY, other.maxY);
}

namespace {

// Bytes per file transfer.
constexpr size_t kChunkBytes = M2DSliceTempFile::BUFFER_SIZE;
// The same transfer size counted in 32-bit values.
constexpr size_t kChunk = kChunkBytes / 4;

// Records hold little-endian values.
inline int32_t LittleEndian(int32_t v)
{
    // Swapping is its own inverse, so this function serves for writing and for reading.
    if constexpr (std::endian::native == std::endian::big)
        return int32_t(__builtin_bswap32(uint32_t(v)));
    return v;
}

inline void LittleEndian(int32_t* v, size_t n)
{
    if constexpr (std::endian::native == std::endian::big)
        for (size_t k = 0; k < n; ++k)
            v[k] = LittleEndian(v[k]);
}

// Transfer buffers, used under the registry lock only (all record I/O runs under it), so
// that parks and loads allocate nothing of their own.
unsigned char* ByteScratch()
{
    // Allocated on first use and kept for the life of the process. Each RecordWriter uses this one
    // buffer, so two must not be active at the same time.
    static unsigned char* buffer = new unsigned char[kChunkBytes];
    return buffer;
}

// What a comparison emits, beside the bytes it reads.
unsigned char* EmitScratch()
{
    // Separate from the reader's window: a comparison needs the emitted and the stored bytes side
    // by side.
    static unsigned char* buffer = new unsigned char[kChunkBytes];
    return buffer;
}

// Only a big-endian machine needs the scratch.
[[maybe_unused]] int32_t* ValueScratch()
{
    static int32_t* buffer = new int32_t[kChunk];
    return buffer;
}

// Copies bytes instead of storing through an int pointer, because the target may be unaligned: the
// "Vectors" header is 7 + 4 = 11 bytes long, and items follow directly behind it.
inline void PutPair(unsigned char* out, int32_t a, int32_t b)
{
    const int32_t v[2] = {LittleEndian(a), LittleEndian(b)};
    std::memcpy(out, v, sizeof v);
}

inline int32_t GetValue(const unsigned char* in)
{
    int32_t v;
    std::memcpy(&v, in, 4);
    return LittleEndian(v);
}

// A record goes out through a buffer that items are emitted into in runs, one write per
// full buffer, straight to the file.
struct RecordWriter {
    // `at` is the file position of the buffer's first byte and `n` the number of bytes waiting, so
    // the next byte belongs at at + n.
    RecordWriter(M2DSliceTempFile& file, int64_t position) : f(file), at(position) {}
    // Takes at most one buffer's worth, since a block is never split; it is used for the short
    // headers.
    void Bytes(const void* data, size_t bytes)
    {
        if (n + bytes > kChunkBytes)
            Flush();
        std::memcpy(buffer + n, data, bytes);
        n += bytes;
    }
    // Room for up to `bytes` bytes (whole units, at least one) at the end of the buffer.
    unsigned char* Reserve(size_t& bytes, size_t unit)
    {
        // When not even one unit fits, the buffer goes out early. That leaves no gap in the file,
        // because the position advances by the bytes really written.
        if (kChunkBytes - n < unit)
            Flush();
        // `bytes` goes in as a wish and comes back as the whole units that fit. With 40 bytes free
        // and 16-byte units, a wish for 64 becomes 32.
        bytes = std::min(bytes, (kChunkBytes - n) / unit * unit);
        return buffer + n;
    }
    void Commit(size_t bytes) { n += bytes; }
    // After one failure no further write is attempted and `ok` stays false, so callers can check
    // once at the end. The position still advances, which does no harm because a failed record is
    // discarded.
    void Flush()
    {
        if (n != 0 && ok)
            ok = f.WriteDirect(at, buffer, n);
        at += int64_t(n);
        n = 0;
    }
    M2DSliceTempFile& f;
    int64_t at;
    unsigned char* buffer = ByteScratch();
    size_t n = 0;
    bool ok = true;
};

// Reads the bytes of a record in [position, end) through the file's window, which fetches
// ahead in large reads; a jump within the window moves only the cursor. Reading past the
// end fails.
struct RecordReader {
    // `start` is the file position of the window's first byte, `n` the bytes it holds and `at` the
    // cursor within it. Nothing is fetched until the first Ensure.
    RecordReader(M2DSliceTempFile& file, int64_t position, int64_t end) : f(file), start(position), end(end) {}
    // At least `bytes` (at most a buffer) readable at the cursor.
    bool Ensure(size_t bytes)
    {
        if (n - at >= bytes)
            return true;
        const int64_t from = start + int64_t(at);
        // Refuses what lies beyond the record before the file is touched. It also guarantees that
        // `want` below is at least `bytes`.
        if (from < 0 || bytes > kChunkBytes || from + int64_t(bytes) > end)
            return false;
        const size_t want = size_t(std::min<int64_t>(end - from, int64_t(kChunkBytes)));
        // The window is emptied before the fetch, so a failed View leaves the cursor at the same
        // file position with nothing readable.
        start = from;
        n = at = 0;
        buffer = f.View(from, want);
        if (!buffer)
            return false;
        n = want;
        return true;
    }
    bool Read(void* out, size_t bytes)
    {
        if (!Ensure(bytes))
            return false;
        std::memcpy(out, buffer + at, bytes);
        at += bytes;
        return true;
    }
    // Up to `bytes` bytes at the cursor in whole units (at least one), read in place; null
    // when not even one unit is left before the end.
    const unsigned char* Take(uint64_t bytes, size_t unit, size_t& got)
    {
        // Only whole units are handed out. If 40 bytes remain in the window and the unit is 16,
        // the caller gets 32, and the next call fetches again from the 8 left over.
        if (!Ensure(unit))
            return nullptr;
        got = size_t(std::min<uint64_t>(bytes, (n - at) / unit * unit));
        const unsigned char* p = buffer + at;
        at += got;
        return p;
    }
    void Seek(int64_t position)
    {
        // A position just behind the last byte still counts as inside; the next Ensure then moves
        // the window there. Any other target drops the window.
        if (position >= start && position - start <= int64_t(n)) {
            at = size_t(position - start);
        } else {
            start = position;
            n = at = 0;
        }
    }
    M2DSliceTempFile& f;
    int64_t start;
    int64_t end;
    // In the file's window: valid while nothing else uses the file (all under its lock).
    const unsigned char* buffer = nullptr;
    size_t n = 0, at = 0;
};

// Takes what an item emits like a writer and compares it with the next `bytes` bytes of
// the record; stops looking at the first difference.
struct RecordComparer {
    // Has the same Reserve, Commit and `ok` as RecordWriter, so the Emit functions that write an
    // item can also compare it and the two cannot drift apart.
    RecordComparer(RecordReader& reader, uint64_t bytes) : r(reader), left(bytes) {}
    unsigned char* Reserve(size_t& bytes, size_t unit)
    {
        bytes = std::min(bytes, kChunkBytes / unit * unit);
        return buffer;
    }
    void Commit(size_t bytes)
    {
        // An item longer than its stored bytes fails here; one that is shorter is caught by Done,
        // which wants nothing left over.
        ok = ok && bytes <= left;
        for (size_t done = 0; ok && done < bytes;) {
            size_t got = 0;
            // The window may end in the middle of a run, so the comparison goes on in pieces as
            // they are delivered.
            const unsigned char* stored = r.Take(bytes - done, 1, got);
            ok = stored && std::memcmp(stored, buffer + done, got) == 0;
            done += got;
        }
        if (ok)
            left -= bytes;
    }
    bool Done() const { return ok && left == 0; }
    RecordReader& r;
    uint64_t left;
    unsigned char* buffer = EmitScratch();
    bool ok = true;
};

// `count` items of `unit` bytes into the sink in runs as long as it has room for;
// put(out) writes the next item.
template <class Sink, class Put>
void EmitRuns(Sink& sink, uint64_t count, size_t unit, Put put)
{
    // `left` stays a multiple of the unit, so each Reserve can grant at least one item and the
    // loop moves on. A failed sink ends it early; a count of zero touches nothing.
    for (uint64_t left = count * unit; left > 0 && sink.ok;) {
        size_t bytes = size_t(std::min<uint64_t>(left, kChunkBytes));
        unsigned char* out = sink.Reserve(bytes, unit);
        for (size_t k = 0; k < bytes; k += unit)
            put(out + k);
        sink.Commit(bytes);
        left -= bytes;
    }
}

// How far ahead (bytes) a walk along a ring fetches: the points of a ring mostly follow
// one another in their pool's pages, and those pages mostly follow one another in memory
// (pools take back the pages in the order they were given back), and a walk that waits
// for each one in turn is slow. Half a page ahead covers the memory's latency.
constexpr size_t kRingPrefetch = 2048;

// `count` points from little-endian x, y pairs at the end of the ring, linked as AddPoint
// links them, in one pass over the pool's fresh slots.
[[gnu::flatten]] void AppendRecordPoints(M2DSliceContour& c, const unsigned char* data, size_t count)
{
    M2DSliceContourPoint* first = c.head;
    // The list is a ring, so its last point is the one before the head. An empty contour starts
    // with both pointers null.
    M2DSliceContourPoint* last = first ? M2DSliceContour::Previous(first) : nullptr;
    size_t added = 0;
    // The ring is closed again however the loop ends, a failed allocation included.
    auto close = [&] {
        // Nothing was linked and the contour was empty, so there is no ring to close.
        if (!last)
            return;
        last->next = first;
        first->previous = last;
        c.head = first;
        c.pointCount += uint32_t(added);
    };
    try {
        // During this loop the ring is open: the newest point has no valid successor until close()
        // runs. `added` counts the points really linked, so pointCount stays right after a partial
        // allocation.
        c.pool.AllocateMany(uint32_t(count), [&](M2DSliceContourPoint* p, uint32_t k) {
            p->x = GetValue(data + 8 * size_t(k));
            p->y = GetValue(data + 8 * size_t(k) + 4);
            p->previous = last;
            if (last)
                last->next = p;
            else
                first = p;
            last = p;
            ++added;
        });
    } catch (...) {
        close();
        throw;
    }
    close();
}

template <class Layer>
struct LayerTraits;

template <>
struct LayerTraits<M2DSliceContourLayer> {
    using Item = M2DSliceContour;
    // These letters open each record and are part of its header size. Additional contours use the
    // same layer type, so their records carry the same letters.
    static constexpr const char* LETTERS = "Contours";
    static constexpr unsigned VALUES = 2;
    static Item* First(const M2DSliceContourLayer& l) { return l.head; }
    static Item* Next(const Item* i) { return i->next; }
    // Fills in what the directory keeps about an item except its position, which EmitRecord sets.
    // EqualsStoredCopy uses it too, so a new item property belongs here, in the comparison and in
    // Create.
    static void Describe(const Item& i, M2DSliceStoredEntry& e)
    {
        e.outer = i.outer;
        e.closed = i.closed;
        e.vectorType = i.GetVectorType();
        e.count = i.pointCount;
    }
    static constexpr size_t UNIT = 8;
    template <class Sink>
    static void Emit(const Item& i, Sink& sink)
    {
        const M2DSliceContourPoint* p = i.head;
        // Walks by count, since a ring has no null at its end.
        EmitRuns(sink, i.pointCount, UNIT, [&p](unsigned char* out) {
            // The address may lie outside the pool's memory; a prefetch is only a hint and does
            // not fault.
            __builtin_prefetch(reinterpret_cast<const char*>(p) + kRingPrefetch);
            PutPair(out, p->x, p->y);
            p = Item::Next(p);
        });
    }
    static Item* Create(M2DSliceContourLayer& l, const M2DSliceStoredEntry& e)
    {
        Item* c = l.AddContour();
        c->outer = e.outer;
        c->closed = e.closed;
        c->SetVectorType(e.vectorType);
        return c;
    }
    static void AddItems(Item& i, const unsigned char* data, size_t n) { AppendRecordPoints(i, data, n); }
    static void DeleteAll(M2DSliceContourLayer& l) { l.DeleteAllContours(); }
    static void Unlink(M2DSliceContourLayer& l, Item* i) { l.UnlinkContour(i); }
    static void Link(M2DSliceContourLayer& l, Item* i) { l.AppendContour(i); }
    static void AppendCopy(M2DSliceContourLayer& l, const Item& i) { l.AddContour()->CopyFrom(i); }
    // The count limits the walk, so an empty contour with a null head is never dereferenced.
    static void Bounds(const Item& i, M2DSliceBounds& b)
    {
        const M2DSliceContourPoint* p = i.head;
        for (uint32_t k = 0; k < i.pointCount; ++k, p = Item::Next(p))
            b.Add(p->x, p->y);
    }
};

// Shared by vector and point blocks. The derived traits add the letters, the unit size and the
// conversion of single items to and from bytes.
template <class Layer, class Block>
struct BlockTraits {
    using Item = Block;
    static Item* First(const Layer& l) { return l.head; }
    static Item* Next(const Item* i) { return i->next; }
    static void Describe(const Item& i, M2DSliceStoredEntry& e)
    {
        e.vectorType = i.GetVectorType();
        e.count = uint32_t(i.size());
    }
    static Item* Create(Layer& l, const M2DSliceStoredEntry& e)
    {
        Item* b = l.AddBlock();
        b->SetVectorType(e.vectorType);
        // Items arrive in portions as large as the read window gives; reserving the full count
        // avoids growing the block in between.
        b->reserve(e.count);
        return b;
    }
    static void DeleteAll(Layer& l) { l.DeleteAllBlocks(); }
    static void Unlink(Layer& l, Item* i) { l.UnlinkBlock(i); }
    static void Link(Layer& l, Item* i) { l.AppendBlock(i); }
    static void AppendCopy(Layer& l, const Item& i)
    {
        Item* b = l.AddBlock();
        b->SetVectorType(i.GetVectorType());
        // Assigns only the Base part, so the other members of the new block stay as AddBlock set
        // them.
        static_cast<typename Item::Base&>(*b) = i;
    }
};

template <>
struct LayerTraits<M2DSliceVectorLayer> : BlockTraits<M2DSliceVectorLayer, M2DSliceVectorBlock> {
    static constexpr const char* LETTERS = "Vectors";
    static constexpr unsigned VALUES = 4;
    static constexpr size_t UNIT = 16;
    template <class Sink>
    static void Emit(const Item& i, Sink& sink)
    {
        const M2DSliceVector* v = i.data();
        EmitRuns(sink, i.size(), UNIT, [&v](unsigned char* out) {
            PutPair(out, v->x1, v->y1);
            PutPair(out + 8, v->x2, v->y2);
            ++v;
        });
    }
    static void AddItems(Item& i, const unsigned char* data, size_t n)
    {
        // One 16-byte unit is x1, y1, x2, y2, in the order Emit puts them.
        for (size_t k = 0; k < n; ++k, data += UNIT)
            i.push_back({GetValue(data), GetValue(data + 4), GetValue(data + 8), GetValue(data + 12)});
    }
    static void Bounds(const Item& i, M2DSliceBounds& b)
    {
        for (const M2DSliceVector& v : i) {
            b.Add(v.x1, v.y1);
            b.Add(v.x2, v.y2);
        }
    }
};

template <>
struct LayerTraits<M2DSlicePointLayer> : BlockTraits<M2DSlicePointLayer, M2DSlicePointBlock> {
    static constexpr const char* LETTERS = "Points";
    static constexpr unsigned VALUES = 2;
    static constexpr size_t UNIT = 8;
    template <class Sink>
    static void Emit(const Item& i, Sink& sink)
    {
        size_t k = 0;
        EmitRuns(sink, i.size(), UNIT, [&](unsigned char* out) {
            PutPair(out, i[k].x, i[k].y);
            ++k;
        });
    }
    static void AddItems(Item& i, const unsigned char* data, size_t n)
    {
        for (size_t k = 0; k < n; ++k, data += UNIT)
            i.push_back({GetValue(data), GetValue(data + 4)});
    }
    static void Bounds(const Item& i, M2DSliceBounds& b)
    {
        for (const M2DSlicePoint& p : i)
            b.Add(p.x, p.y);
    }
};

template <class Layer>
void AppendLayer(Layer& target, Layer& source, bool move)
{
    using T = LayerTraits<Layer>;
    // Without this check a self-append would not end: moving would put the first item back at the
    // end again and again, and copying would keep meeting its own copies.
    if (&target == &source)
        return;
    if (move) {
        // Takes the first item until none is left, which keeps the order and leaves the source
        // empty.
        while (auto* i = T::First(source)) {
            T::Unlink(source, i);
            T::Link(target, i);
        }
    } else {
        for (auto* i = T::First(source); i; i = T::Next(i))
            T::AppendCopy(target, *i);
    }
}

} // namespace

template <class Layer>
M2DSliceComponent<Layer>::~M2DSliceComponent() = default;

// ---- components ----

template <class Layer>
uint32_t M2DSliceComponent<Layer>::GetCount() const
{
    // For parked data the directory has one entry per item, so the count is known without loading.
    return m_loaded ? m_layer.GetCount() : uint32_t(m_directory.size());
}

// Empties memory only; the record, its directory and the flags are left to the caller.
template <class Layer>
void M2DSliceComponent<Layer>::ClearData()
{
    LayerTraits<Layer>::DeleteAll(m_layer);
}

template <class Layer>
void M2DSliceComponent<Layer>::AssignLayer(Layer& source, bool move)
{
    // Clearing the layer first would destroy the very data to be assigned.
    if (&source == &m_layer)
        return;
    LayerTraits<Layer>::DeleteAll(m_layer);
    AppendLayer(m_layer, source, move);
}

template <class Layer>
void M2DSliceComponent<Layer>::Warn(const wchar_t* what, const M2DSliceTempFile::Ptr& file) const
{
    IStatusCallback::STATUS_WARNING(L"Slice data at height %d could not be %s the temporary file \"%s\".",
                                    m_slice ? m_slice->GetHeight() : 0, what,
                                    file && !file->GetPath().empty() ? file->GetPath().c_str() : L"(none)");
}

template <class Layer>
size_t M2DSliceComponent<Layer>::HeaderSize()
{
    // Letters plus a 4-byte height. "Contours" gives the longest header with 8 + 4 = 12 bytes; the
    // header buffers in this file hold 16, so longer letters would need larger buffers.
    return std::strlen(LayerTraits<Layer>::LETTERS) + 4;
}

template <class Layer>
size_t M2DSliceComponent<Layer>::MakeHeader(unsigned char* out) const
{
    const char* letters = LayerTraits<Layer>::LETTERS;
    const size_t n = std::strlen(letters);
    // A component without a slice writes the unset height, so header and check still agree.
    const int32_t height = LittleEndian(m_slice ? m_slice->GetHeight() : M2DSliceZRange::UNSET_HEIGHT);
    std::memcpy(out, letters, n);
    std::memcpy(out + n, &height, 4);
    return n + 4;
}

// Compares with a header made now, so the slice must still have the height under which the record
// was written. After a change of height the old record no longer matches.
template <class Layer>
bool M2DSliceComponent<Layer>::CheckHeader(const unsigned char* header) const
{
    unsigned char expected[16];
    const size_t n = MakeHeader(expected);
    return std::memcmp(header, expected, n) == 0;
}

template <class Layer>
int64_t M2DSliceComponent<Layer>::StoredEnd() const
{
    // Starts behind the header so that a record without items has a valid end too. The result is
    // the limit beyond which RecordReader refuses to read.
    int64_t end = m_position + int64_t(HeaderSize());
    for (const M2DSliceStoredEntry& e : m_directory)
        end = std::max(end, e.position + int64_t(e.count) * int64_t(LayerTraits<Layer>::UNIT));
    return end;
}

namespace {

// A record of the layer into the writer, from where the writer stands: header, then the
// items; the directory of what was written.
template <class Layer>
void EmitRecord(const Layer& layer, const unsigned char* header, size_t headerSize, RecordWriter& writer,
                std::vector<M2DSliceStoredEntry>& directory)
{
    using T = LayerTraits<Layer>;
    // Includes the bytes still waiting in the writer, because several records may share one
    // buffer.
    int64_t at = writer.at + int64_t(writer.n);
    writer.Bytes(header, headerSize);
    at += int64_t(headerSize);
    directory.reserve(layer.GetCount());
    for (auto* i = T::First(layer); i && writer.ok; i = T::Next(i)) {
        M2DSliceStoredEntry& e = directory.emplace_back();
        T::Describe(*i, e);
        // For a vector record at 1000 the header takes 11 bytes, so the first block lies at 1011;
        // if it has 3 vectors of 16 bytes, the next lies at 1059.
        e.position = at;
        at += int64_t(e.count) * int64_t(T::UNIT);
        T::Emit(*i, writer);
    }
}

} // namespace

template <class Layer>
bool M2DSliceComponent<Layer>::WriteStoredCopy(const M2DSliceTempFile::Ptr& file)
{
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    if (!file || !file->Access())
        return false;
    // New records go behind the end of the file; an earlier record is not overwritten.
    const int64_t position = file->GetEnd();
    RecordWriter writer(*file, position);
    unsigned char header[16];
    std::vector<M2DSliceStoredEntry> directory;
    EmitRecord(m_layer, header, MakeHeader(header), writer, directory);
    // Written through to the file before the data may go, so that a failure is known.
    writer.Flush();
    if (!writer.ok || !file->Flush())
        return false;
    // The component changes over to the new record only after the write succeeded. On failure it
    // still has its old file, position and directory.
    m_file = file;
    m_position = position;
    m_directory.swap(directory);
    return true;
}

template <class Layer>
size_t M2DSliceComponent<Layer>::ParkAllInTempFile(const std::vector<M2DSliceComponent*>& components,
                                                   const M2DSliceTempFile::Ptr& file)
{
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    // `write` gathers components whose data must go to the file first, `drop` those whose record
    // already matches and whose memory can be emptied.
    std::vector<M2DSliceComponent*> drop, write;
    for (M2DSliceComponent* c : components) {
        if (!c || c->IsEmpty() || c->IsPinned())
            continue;
        if (!c->m_storedValid) {
            // Neither a valid record nor data in memory: there is nothing to park.
            if (!c->m_loaded)
                continue;
            // A component marked as changed may still hold what its record holds, for instance
            // after an edit that altered nothing. The comparison then saves a write.
            if (!c->EqualsStoredCopy()) {
                write.push_back(c);
                continue;
            }
            c->m_storedValid = true;
        }
        drop.push_back(c);
    }
    if (!write.empty()) {
        bool ok = file && file->Access();
        std::vector<int64_t> positions;
        std::vector<std::vector<M2DSliceStoredEntry>> directories(write.size());
        if (ok) {
            // One writer serves the whole batch, so many small records go out together in a few
            // large transfers.
            RecordWriter writer(*file, file->GetEnd());
            for (size_t k = 0; k < write.size() && writer.ok; ++k) {
                positions.push_back(writer.at + int64_t(writer.n));
                unsigned char header[16];
                EmitRecord(write[k]->m_layer, header, write[k]->MakeHeader(header), writer, directories[k]);
            }
            writer.Flush();
            ok = writer.ok && file->Flush();
        }
        // The batch succeeds or fails as one. After a failure each component keeps its data in
        // memory and gives its own warning, and `positions`, which may then be incomplete, is not
        // used.
        for (size_t k = 0; k < write.size(); ++k) {
            M2DSliceComponent* c = write[k];
            if (!ok) {
                c->Warn(L"written to", file);
                continue;
            }
            c->m_file = file;
            c->m_position = positions[k];
            c->m_directory.swap(directories[k]);
            c->m_storedValid = true;
            drop.push_back(c);
        }
    }
    size_t parked = 0;
    for (M2DSliceComponent* c : drop) {
        // An edit may have begun meanwhile: its data stays, the record is kept until it changes.
        if (c->IsPinned())
            continue;
        c->ClearData();
        c->m_loaded = false;
        ++parked;
    }
    return parked;
}

template <class Layer>
bool M2DSliceComponent<Layer>::ReadStoredCopy()
{
    using T = LayerTraits<Layer>;
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    if (!m_file || !m_file->Access())
        return false;
    // Starts from an empty layer, since the items below are appended. The flags are untouched;
    // LoadFromTempFile sets m_loaded once this succeeds.
    ClearData();
    RecordReader reader(*m_file, m_position, StoredEnd());
    unsigned char header[16];
    bool ok = reader.Read(header, HeaderSize()) && CheckHeader(header);
    for (size_t k = 0; k < m_directory.size() && ok; ++k) {
        const M2DSliceStoredEntry& e = m_directory[k];
        auto* item = T::Create(m_layer, e);
        reader.Seek(e.position);
        // Feeds one item from as many windows as it spans. At the end of the readable data Take
        // returns null and `got` stays 0, so the loop stops through `ok`.
        for (uint64_t left = uint64_t(e.count) * T::UNIT; left > 0 && ok;) {
            size_t got = 0;
            const unsigned char* data = reader.Take(left, T::UNIT, got);
            ok = data != nullptr;
            if (ok)
                T::AddItems(*item, data, got / T::UNIT);
            left -= got;
        }
    }
    // Half a layer must not pass for the whole one, so a failed read leaves it empty. Record and
    // directory remain.
    if (!ok)
        ClearData();
    return ok;
}

template <class Layer>
bool M2DSliceComponent<Layer>::EqualsStoredCopy()
{
    using T = LayerTraits<Layer>;
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    // Equal counts are needed before the loop below, which steps through layer and directory
    // together and does not test the item pointer for null.
    if (!m_file || !m_loaded || !m_file->Access() || m_layer.GetCount() != m_directory.size())
        return false;
    RecordReader reader(*m_file, m_position, StoredEnd());
    unsigned char header[16];
    if (!reader.Read(header, HeaderSize()) || !CheckHeader(header))
        return false;
    auto* i = T::First(m_layer);
    for (const M2DSliceStoredEntry& stored : m_directory) {
        M2DSliceStoredEntry e;
        T::Describe(*i, e);
        // The cheap properties are compared first; coordinates are read only if they agree.
        if (e.outer != stored.outer || e.closed != stored.closed || e.vectorType != stored.vectorType ||
            e.count != stored.count)
            return false;
        reader.Seek(stored.position);
        RecordComparer comparer(reader, uint64_t(stored.count) * T::UNIT);
        T::Emit(*i, comparer);
        if (!comparer.Done())
            return false;
        i = T::Next(i);
    }
    return true;
}

template <class Layer>
bool M2DSliceComponent<Layer>::LoadFromTempFile()
{
    // A quick way out for data already in memory, so false does not by itself mean an error.
    if (m_loaded)
        return false;
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    // Checked again under the lock, because another thread may have loaded the data while this one
    // waited. ReadStoredCopy takes the same lock once more, so it has to be re-entrant.
    if (m_loaded || !m_storedValid || !m_file)
        return false;
    if (!ReadStoredCopy()) {
        Warn(L"read back from", m_file);
        return false;
    }
    // Set only after the layer is complete.
    m_loaded = true;
    return true;
}

template <class Layer>
bool M2DSliceComponent<Layer>::ParkInTempFile(const M2DSliceTempFile::Ptr& file)
{
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    // Pinned data is being edited and has to stay in memory.
    if (IsEmpty() || IsPinned())
        return false;
    if (!m_storedValid) {
        if (!m_loaded)
            return false;
        // The old record is reused if it still matches; otherwise a new one is written, and if
        // that fails the data stays in memory.
        if (!EqualsStoredCopy()) {
            if (!WriteStoredCopy(file)) {
                Warn(L"written to", file);
                return false;
            }
        }
        m_storedValid = true;
    }
    // Reached only with a valid record in the file, so the data can be read back.
    ClearData();
    m_loaded = false;
    return true;
}

template <class Layer>
bool M2DSliceComponent<Layer>::BeginOnDisk(const M2DSliceTempFile::Ptr& file)
{
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    if (!file)
        return false;
    unsigned char header[16];
    // The header goes out first, and the component is changed only if that worked; a failure
    // leaves its present data alone.
    const int64_t position = file->Append(header, MakeHeader(header));
    if (position < 0)
        return false;
    ClearData();
    m_directory.clear();
    m_file = file;
    m_position = position;
    // The place where the next item goes, directly behind the header for now. AddStoredItems moves
    // it on.
    m_streamEnd = position + int64_t(HeaderSize());
    // Not loaded but validly stored: from here the data exists in the file alone, filled by
    // AddStoredEntry followed by AddStoredItems.
    m_loaded = false;
    m_storedValid = true;
    return true;
}

template <class Layer>
uint32_t M2DSliceComponent<Layer>::AddStoredEntry()
{
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    M2DSliceStoredEntry& e = m_directory.emplace_back();
    // The new entry is empty and begins where the stream stands. AddStoredItems extends only the
    // last entry, so an entry must be filled before the next is added.
    e.position = m_streamEnd;
    return uint32_t(m_directory.size() - 1);
}

template <class Layer>
bool M2DSliceComponent<Layer>::AddStoredItem(const int32_t* values)
{
    return AddStoredItems(values, 1);
}

template <class Layer>
bool M2DSliceComponent<Layer>::AddStoredItems(const int32_t* values, uint32_t count)
{
    constexpr unsigned n = LayerTraits<Layer>::VALUES;
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    // Only while this record is still the last thing in the file.
    if (!m_file || m_directory.empty() || m_streamEnd < 0 || m_file->GetEnd() != m_streamEnd ||
        count > UINT32_MAX - m_directory.back().count)
        return false;
    // Counts single 32-bit values: 2 vectors are 8 values, or 32 bytes.
    const uint64_t total = uint64_t(count) * n;
    bool ok = true;
    if constexpr (std::endian::native == std::endian::little) {
        // Memory already has the order of the file here, so the caller's array goes out without a
        // detour.
        ok = total == 0 || m_file->WriteAt(m_streamEnd, values, total * 4);
    } else {
        int32_t* buffer = ValueScratch();
        for (uint64_t done = 0; done < total && ok;) {
            const size_t k = size_t(std::min<uint64_t>(total - done, kChunk));
            for (size_t j = 0; j < k; ++j)
                buffer[j] = LittleEndian(values[done + j]);
            ok = m_file->WriteAt(m_streamEnd + int64_t(done) * 4, buffer, k * 4);
            done += k;
        }
    }
    if (!ok)
        return false;
    // Stream end and item count advance together and only after a successful write, so the
    // directory does not list items whose write failed.
    m_streamEnd += int64_t(total) * 4;
    m_directory.back().count += count;
    return true;
}

template <class Layer>
bool M2DSliceComponent<Layer>::ReadStoredItem(uint32_t entry, uint32_t item, int32_t* values)
{
    return ReadStoredItems(entry, item, 1, values);
}

template <class Layer>
bool M2DSliceComponent<Layer>::ReadStoredItems(uint32_t entry, uint32_t first, uint32_t count, int32_t* values)
{
    constexpr unsigned n = LayerTraits<Layer>::VALUES;
    M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
    // `first` is checked before it is subtracted; otherwise the unsigned difference could wrap and
    // let a bad range pass. An empty range at the very end is accepted.
    if (!m_storedValid || entry >= m_directory.size() || first > m_directory[entry].count ||
        count > m_directory[entry].count - first)
        return false;
    if (count == 0)
        return true;
    if (!m_file)
        return false;
    // Items have a fixed size, so one can be reached without reading those before it: point 3 of
    // an entry starts 3 * 2 * 4 = 24 bytes behind its position.
    const int64_t at = m_directory[entry].position + int64_t(first) * n * 4;
    if (!m_file->ReadAt(at, values, size_t(count) * n * 4))
        return false;
    LittleEndian(values, size_t(count) * n);
    return true;
}

template <class Layer>
void M2DSliceComponent<Layer>::Reset()
{
    ClearData();
    // Takes the file reference out under the lock but outlives the inner block, so if it is the
    // last one the file is let go after this function's lock is released.
    M2DSliceTempFile::Ptr drop;
    {
        M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
        m_loaded = true;
        m_storedValid = false;
        drop.swap(m_file);
        m_position = m_streamEnd = -1;
        m_directory.clear();
    }
}

// Unlike Reset, which leaves an empty component that counts as loaded, this leaves one with
// neither data nor record; LoadFromTempFile then returns false.
template <class Layer>
void M2DSliceComponent<Layer>::Forget()
{
    Reset();
    m_loaded = false;
}

// The member templates are defined in this source file, so the kinds used elsewhere have to be
// instantiated here.
template class M2DSliceComponent<M2DSliceContourLayer>;
template class M2DSliceComponent<M2DSliceVectorLayer>;
template class M2DSliceComponent<M2DSlicePointLayer>;

// ---- the slice ----

M2DSlice::M2DSlice() = default;

M2DSlice::M2DSlice(const M2DSliceZRange& range) : m_zRange(range) {}

M2DSlice::M2DSlice(const M2DSlice& other) : m_zRange(other.m_zRange)
{
    // Copying may load parked components of the source, which changes where its data lives but not
    // the data, hence the cast.
    const_cast<M2DSlice&>(other).CopyTo(*this);
}

M2DSlice::~M2DSlice()
{
    Clear();
}

void M2DSlice::ResetHeight()
{
    m_zRange.height = M2DSliceZRange::UNSET_HEIGHT;
    m_zRange.UpdateLayerZRange();
}

bool M2DSlice::LoadContours() { return m_contours.LoadFromTempFile(); }
bool M2DSlice::LoadVectors() { return m_vectors.LoadFromTempFile(); }
bool M2DSlice::LoadPoints() { return m_points.LoadFromTempFile(); }
bool M2DSlice::LoadAdditionalContours() { return m_additionalContours.LoadFromTempFile(); }

// The record is only marked as stale, not given up, so the next parking can compare against it and
// may find it still right.
void M2DSlice::ContoursChanged()
{
    m_unchanged = false;
    InvalidateBounds();
    m_contours.SetStoredCopyValid(false);
}

void M2DSlice::VectorsChanged()
{
    m_unchanged = false;
    InvalidateBounds();
    m_vectors.SetStoredCopyValid(false);
}

void M2DSlice::PointsChanged()
{
    m_unchanged = false;
    InvalidateBounds();
    m_points.SetStoredCopyValid(false);
}

void M2DSlice::AdditionalContoursChanged()
{
    m_unchanged = false;
    InvalidateBounds();
    m_additionalContours.SetStoredCopyValid(false);
}

// An empty layer counts as closed.
bool AllContoursClosed(const M2DSliceContourLayer& layer)
{
    for (const M2DSliceContour* c = layer.head; c; c = c->next)
        if (!c->closed)
            return false;
    return true;
}

bool M2DSlice::AllContoursClosed()
{
    // The flags are read from the layer in memory, so parked contours are brought back first and
    // stay loaded.
    LoadContours();
    return ::AllContoursClosed(m_contours.GetLayer());
}

void M2DSlice::Clear()
{
    DetachSource();
    m_bounds = M2DSliceBounds();
    m_contours.Reset();
    m_vectors.Reset();
    m_points.Reset();
    m_additionalContours.Reset();
    // The resets empty the components; these calls then withdraw the slice's unchanged mark and
    // the validity of its bounds.
    ContoursChanged();
    VectorsChanged();
    PointsChanged();
    AdditionalContoursChanged();
    ResetHeight();
}

namespace {

// One component kind of a slice: how it is edited, loaded and reached.
template <class Layer>
struct Kind {
    // Member pointers let Transfer be written once for all four components.
    M2DSliceAccess<Layer> (M2DSlice::*edit)();
    bool (M2DSlice::*load)();
    M2DSliceComponent<Layer>& (*get)(M2DSlice&);
};

const Kind<M2DSliceContourLayer> kContours{&M2DSlice::EditContours, &M2DSlice::LoadContours,
                                           [](M2DSlice& s) -> M2DSliceComponent<M2DSliceContourLayer>& {
                                               return s.GetContours();
                                           }};
const Kind<M2DSliceVectorLayer> kVectors{&M2DSlice::EditVectors, &M2DSlice::LoadVectors,
                                         [](M2DSlice& s) -> M2DSliceComponent<M2DSliceVectorLayer>& {
                                             return s.GetVectors();
                                         }};
const Kind<M2DSlicePointLayer> kPoints{&M2DSlice::EditPoints, &M2DSlice::LoadPoints,
                                       [](M2DSlice& s) -> M2DSliceComponent<M2DSlicePointLayer>& {
                                           return s.GetPoints();
                                       }};
// Has the same layer type as kContours, so the choice of component has to come from the object and
// cannot come from the type.
const Kind<M2DSliceContourLayer> kAdditional{&M2DSlice::EditAdditionalContours, &M2DSlice::LoadAdditionalContours,
                                             [](M2DSlice& s) -> M2DSliceComponent<M2DSliceContourLayer>& {
                                                 return s.GetAdditionalContours();
                                             }};

// The source's component into the target's: replacing or appending, copied or moved. A
// moving source is edited (it ends empty); a copying one is only loaded.
template <class Layer>
void Transfer(const Kind<Layer>& kind, M2DSlice& target, M2DSlice& source, bool move, bool replace)
{
    // The access objects live to the end of the function, so both sides remain under edit while
    // items change hands.
    M2DSliceAccess<Layer> into = (target.*kind.edit)();
    M2DSliceAccess<Layer> from;
    if (move)
        from = (source.*kind.edit)();
    else
        (source.*kind.load)();
    // Fetched after the source was edited or loaded, since the layer of a parked component is
    // empty.
    Layer& sourceLayer = kind.get(source).GetLayer();
    if (replace)
        into.GetComponent()->AssignLayer(sourceLayer, move);
    else
        AppendLayer(*into, sourceLayer, move);
}

void TransferAll(M2DSlice& target, M2DSlice& source, bool move, bool replace)
{
    if (&target == &source)
        return;
    // The range is taken over only when replacing, and only by a target without a height: a target
    // at 500 stays at 500 when a slice at 1000 is assigned to it. Appending leaves the range
    // alone.
    if (replace && !target.GetZRange().IsHeightSet() && source.GetZRange().IsHeightSet())
        target.SetZRange(source.GetZRange());
    Transfer(kContours, target, source, move, replace);
    Transfer(kVectors, target, source, move, replace);
    Transfer(kPoints, target, source, move, replace);
    Transfer(kAdditional, target, source, move, replace);
}

} // namespace

void M2DSlice::CopyTo(M2DSlice& target)
{
    TransferAll(target, *this, false, true);
}

void M2DSlice::Assign(M2DSlice& target, M2DSlice& source, bool move)
{
    TransferAll(target, source, move, true);
}

void M2DSlice::Append(M2DSlice& target, M2DSlice& source, bool move)
{
    TransferAll(target, source, move, false);
}

void M2DSlice::UpdateBounds()
{
    if (m_boundsValid)
        return;
    // Parked components are loaded for this and remain in memory afterwards.
    LoadContours();
    LoadVectors();
    LoadAdditionalContours();
    LoadPoints();
    // Gathered in a local box and stored at the end together with the flag. A slice without points
    // ends up with the default box.
    M2DSliceBounds b;
    for (auto* c = m_contours.GetLayer().head; c; c = c->next)
        LayerTraits<M2DSliceContourLayer>::Bounds(*c, b);
    for (auto* v = m_vectors.GetLayer().head; v; v = v->next)
        LayerTraits<M2DSliceVectorLayer>::Bounds(*v, b);
    for (auto* p = m_points.GetLayer().head; p; p = p->next)
        LayerTraits<M2DSlicePointLayer>::Bounds(*p, b);
    for (auto* c = m_additionalContours.GetLayer().head; c; c = c->next)
        LayerTraits<M2DSliceContourLayer>::Bounds(*c, b);
    m_bounds = b;
    m_boundsValid = true;
}
