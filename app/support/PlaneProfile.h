#pragma once
// The profile of a support plane: trapezoid spans over ranges of the line parameter x
// (0 at the plane's start, 1 at its end), each between a lower and an upper line of
// heights. Spans may stand one above the other over the same x range.
//
// A profile keeps its spans ordered by (x1, lower1) in chunks of a few hundred. Spans that
// overlap in x share x1 and x2, so x2 does not decrease along the order either, and finding
// the span at an x is a binary search rather than a walk, inserting one moves a chunk's
// worth of pointers at most: clipping a plane by many segments stays n log n. Spans come
// from the process-wide span pool in blocks and go back to it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class SupportPlane;
struct PlaneSegment;

struct ProfileSpan {
    // Byte 0 is "marks 0", byte 1 "marks 1", byte 2 a further mark byte; copied whole.
    uint32_t marks = 0;
    float x1 = 0.0f, x2 = 0.0f;
    float lower1 = 0.0f, lower2 = 0.0f;
    float upper1 = 0.0f, upper2 = 0.0f;

    uint8_t Marks0() const { return uint8_t(marks); }
    uint8_t Marks1() const { return uint8_t(marks >> 8); }
    uint8_t Marks2() const { return uint8_t(marks >> 16); }
};

class PlaneProfile {
public:
    // Walks the spans in profile order.
    class Iterator {
    public:
        ProfileSpan* operator*() const { return (*m_chunks)[m_chunk][m_offset]; }
        Iterator& operator++()
        {
            if (++m_offset == (*m_chunks)[m_chunk].size()) {
                ++m_chunk;
                m_offset = 0;
            }
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_chunk == o.m_chunk && m_offset == o.m_offset; }

    private:
        friend class PlaneProfile;
        Iterator(const std::vector<std::vector<ProfileSpan*>>* chunks, size_t chunk, size_t offset)
            : m_chunks(chunks), m_chunk(chunk), m_offset(offset)
        {
        }
        const std::vector<std::vector<ProfileSpan*>>* m_chunks;
        size_t m_chunk, m_offset;
    };
    struct Range {
        Iterator b, e;
        Iterator begin() const { return b; }
        Iterator end() const { return e; }
    };

    PlaneProfile() = default;
    PlaneProfile(const PlaneProfile&) = delete;
    PlaneProfile& operator=(const PlaneProfile&) = delete;
    // Spans still held go back to the pool.
    ~PlaneProfile();

    size_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    ProfileSpan* First() const { return m_chunks.empty() ? nullptr : m_chunks.front().front(); }
    ProfileSpan* Last() const { return m_chunks.empty() ? nullptr : m_chunks.back().back(); }
    ProfileSpan* At(size_t i) const;
    Range Spans() const { return Range{Iterator(&m_chunks, 0, 0), Iterator(&m_chunks, m_chunks.size(), 0)}; }
    // The span's position; Count() when it is not in this profile.
    size_t IndexOf(const ProfileSpan* span) const;
    // The span behind `span`, or null.
    ProfileSpan* Next(const ProfileSpan* span) const;
    // The span before `span`, or null.
    ProfileSpan* Previous(const ProfileSpan* span) const;
    // For callers that changed the x range of spans in place: finds out again whether x2
    // still rises along the order (FindSpan's binary search relies on it).
    void CheckOrder();

private:
    friend void ReleaseSpans(PlaneProfile& profile);
    friend ProfileSpan* RemoveSpan(PlaneProfile& profile, ProfileSpan* span, bool toPool);
    friend void InsertSpanAfter(ProfileSpan* span, ProfileSpan* after, PlaneProfile& profile);
    friend void InsertSpanOrdered(ProfileSpan* span, ProfileSpan* hint, PlaneProfile& profile);
    friend ProfileSpan* FindSpan(const PlaneProfile& profile, float x);
    friend ProfileSpan* SplitAt(PlaneProfile& profile, const SupportPlane* plane, float x);
    friend void CopySpans(const PlaneProfile& source, PlaneProfile& target);

    // A place between spans: chunk and offset in it.
    struct Place {
        size_t chunk = 0, offset = 0;
    };
    // Chunks are split when they pass twice this size, so that an insertion moves a few
    // hundred pointers whatever the profile's size.
    static constexpr size_t kChunk = 256;

    bool Locate(const ProfileSpan* span, Place& place) const;
    // Before the first span whose key is not below the span's.
    Place KeyPlace(const ProfileSpan* span) const;
    Place EndPlace() const;
    void InsertAt(Place place, ProfileSpan* span);
    // The span that followed the erased one, or null.
    ProfileSpan* EraseAt(Place place);
    const ProfileSpan* Before(Place place) const;

    std::vector<std::vector<ProfileSpan*>> m_chunks; // none empty
    size_t m_count = 0;
    // x2 does not decrease along the order; false once an insertion broke that, until the
    // profile is emptied or CheckOrder finds it restored.
    bool m_x2Rising = true;
};

// The pool all profiles take their spans from: blocks of 1000, reused first in, first out.
class SpanPool {
public:
    static constexpr size_t kBlockSpans = 1000;

    SpanPool() = default;
    SpanPool(const SpanPool&) = delete;
    SpanPool& operator=(const SpanPool&) = delete;
    ~SpanPool();

    // A span with both mark bytes cleared (std::bad_alloc when no block can be made).
    ProfileSpan* Take();
    void Give(ProfileSpan* span);
    // Frees every block once no span is out; while spans are still held by profiles the
    // release waits for the last of them to come back.
    void Release();

    size_t BlockCount() const { return m_blocks.size(); }
    size_t FreeCount() const { return m_free.size() - m_freeHead; }
    size_t SpansOut() const { return m_out; }

private:
    void FreeBlocks();

    // A queue: spans are taken at m_freeHead and given back at the end.
    std::vector<ProfileSpan*> m_free;
    size_t m_freeHead = 0;
    std::vector<std::unique_ptr<ProfileSpan[]>> m_blocks;
    size_t m_out = 0;
    bool m_releasePending = false;
};

SpanPool& GetSpanPool();

ProfileSpan* TakeSpan();
// Every span of the profile back to the pool, in order; the profile is empty afterwards.
void ReleaseSpans(PlaneProfile& profile);
// Unlinks the span (to the pool when asked) and returns the span that followed it.
ProfileSpan* RemoveSpan(PlaneProfile& profile, ProfileSpan* span, bool toPool);
// Links the span right behind `after` (at the front when `after` is null or not here).
void InsertSpanAfter(ProfileSpan* span, ProfileSpan* after, PlaneProfile& profile);
// Inserts by (x1, lower1), before every span with an equal key. The hint is accepted for
// callers that have one; the position does not depend on it.
void InsertSpanOrdered(ProfileSpan* span, ProfileSpan* hint, PlaneProfile& profile);
// A fresh copy of every span of `source` appended to `target`, in order.
void CopySpans(const PlaneProfile& source, PlaneProfile& target);
// The first span, in profile order, whose x2 >= x; null when none.
ProfileSpan* FindSpan(const PlaneProfile& profile, float x);
// Cuts every span that strictly contains x in two at x (nothing unless 0 < x < 1); the
// first span cut, or null.
ProfileSpan* SplitAt(PlaneProfile& profile, const SupportPlane* plane, float x);
// The height at x on the line (xa, za)-(xb, zb); with an angled plane and mode -1 or +1
// weighted by the plane's line lengths at the two heights. za when the line has no extent.
float InterpolateHeight(const SupportPlane* plane, int mode, float x, float xa, float za, float xb, float zb);
// The wall's height (upper - lower) at the span's start (end 0) or end (end 1). Where the
// span before (end 0) or behind (end 1) it in the list meets it at that very x, the wall
// there is as high as the taller of the two: a short piece beside a tall one does not
// make the wall short.
double SpanHeightAtEnd(const PlaneProfile& profile, const ProfileSpan& span, int end);
// Orders a segment's ends by x, then by height.
void NormaliseSegment(PlaneSegment& segment);
// Where the segment crosses the span's lower (upper) line; the largest float when the
// two are parallel.
float LowerCrossing(const PlaneSegment& segment, const ProfileSpan& span);
float UpperCrossing(const PlaneSegment& segment, const ProfileSpan& span);
