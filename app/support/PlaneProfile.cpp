/*
 * Keeps the spans of a support plane in sorted chunks and cuts them, backed by a pool that owns
 * their memory. A span is taken from the pool, filled in, placed by InsertAt and handed back
 * through RemoveSpan or ReleaseSpans; the profile itself holds plain pointers. KeyPlace and Locate
 * turn a span into a chunk and offset, and such a place is stale after the next insertion or
 * erasure. The flag m_x2Rising decides whether FindSpan may search by halves. SplitAt ties these
 * together, with InterpolateHeight giving the heights at a cut.
 */
#include "support/PlaneProfile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include "support/profile/PlaneSegments.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"

// ---------------------------------------------------------------- pool

SpanPool::~SpanPool()
{
    FreeBlocks();
}

ProfileSpan* SpanPool::Take()
{
    if (m_freeHead == m_free.size()) {
        m_free.clear();
        m_freeHead = 0;
        // The block array grows by a thousand entries at a time.
        if (m_blocks.size() == m_blocks.capacity())
            m_blocks.reserve(m_blocks.capacity() + 1000);
        // Everything that can throw happens before the first pointer is queued: the block has an
        // owner, and both vectors have their room reserved. A failed allocation therefore leaves
        // an empty queue and no pointer into freed memory.
        std::unique_ptr<ProfileSpan[]> block(new ProfileSpan[kBlockSpans]);
        m_free.reserve(kBlockSpans);
        for (size_t i = 0; i < kBlockSpans; ++i)
            m_free.push_back(&block[i]);
        m_blocks.push_back(std::move(block));
    }
    ProfileSpan* s = m_free[m_freeHead++];
    // Keep the queue from growing without bound: drop the taken front now and then.
    if (m_freeHead > 4096 && m_freeHead * 2 > m_free.size()) {
        // Fewer entries are moved than were taken since the last trim, so the cost per Take stays
        // constant on average. With 4097 taken of 8000 queued, the remaining 3903 move to the
        // front.
        m_free.erase(m_free.begin(), m_free.begin() + std::ptrdiff_t(m_freeHead));
        m_freeHead = 0;
    }
    // Only bytes 0 and 1 are cleared. Byte 2 and the coordinates of a reused span still hold their
    // former values, so the taker must set them.
    s->marks &= 0xFFFF0000u;
    ++m_out;
    m_releasePending = m_releasePending && m_out != 0;
    return s;
}

void SpanPool::Give(ProfileSpan* span)
{
    if (!span)
        return;
    m_free.push_back(span);
    if (m_out > 0)
        --m_out;
    // The last span to come back carries out a release that had to wait. Its own memory goes with
    // the blocks, so a span must not be read after it was given back.
    if (m_out == 0 && m_releasePending)
        FreeBlocks();
}

void SpanPool::Release()
{
    if (m_out != 0) {
        m_releasePending = true;
        return;
    }
    FreeBlocks();
}

void SpanPool::FreeBlocks()
{
    // Swapping with a temporary gives up the capacity too, which clear() would keep. The queue
    // points into the blocks, so the two are always emptied together.
    std::vector<ProfileSpan*>().swap(m_free);
    m_freeHead = 0;
    std::vector<std::unique_ptr<ProfileSpan[]>>().swap(m_blocks);
    m_releasePending = false;
}

SpanPool& GetSpanPool()
{
    return GetSupportContext().spanPool;
}

ProfileSpan* TakeSpan()
{
    return GetSpanPool().Take();
}

// ---------------------------------------------------------------- profile

namespace {

// The strict order behind all key searches; floats are compared exactly, without a tolerance.
bool KeyBelow(const ProfileSpan* a, const ProfileSpan* b)
{
    return a->x1 < b->x1 || (a->x1 == b->x1 && a->lower1 < b->lower1);
}

} // namespace

PlaneProfile::~PlaneProfile()
{
    ReleaseSpans(*this);
}

ProfileSpan* PlaneProfile::At(size_t i) const
{
    for (const auto& c : m_chunks) {
        if (i < c.size())
            return c[i];
        i -= c.size();
    }
    return nullptr;
}

PlaneProfile::Place PlaneProfile::EndPlace() const
{
    // The end is the offset past the last chunk's last span, not a chunk past the last, because
    // InsertAt indexes m_chunks with it. The empty profile's {0, 0} is handled there separately.
    return m_chunks.empty() ? Place{} : Place{m_chunks.size() - 1, m_chunks.back().size()};
}

PlaneProfile::Place PlaneProfile::KeyPlace(const ProfileSpan* span) const
{
    // The first chunk whose last key is not below the span's must hold the place, so only that
    // chunk is searched further. For keys (0, 0), (0, 5), (0.5, 0) and a span at (0, 5) the result
    // is offset 1, before the equal key.
    auto chunk = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                      [span](const std::vector<ProfileSpan*>& c) { return KeyBelow(c.back(), span); });
    if (chunk == m_chunks.end())
        return EndPlace();
    auto at = std::lower_bound(chunk->begin(), chunk->end(), span, KeyBelow);
    return Place{size_t(chunk - m_chunks.begin()), size_t(at - chunk->begin())};
}

bool PlaneProfile::Locate(const ProfileSpan* span, Place& place) const
{
    if (!span)
        return false;
    // Ordered by key: the run of equal keys first, then everything (a caller may have
    // changed a span's key in place). A key above every key gives the end place.
    for (Place p = KeyPlace(span); p.chunk < m_chunks.size() && p.offset < m_chunks[p.chunk].size();) {
        const ProfileSpan* s = m_chunks[p.chunk][p.offset];
        if (s == span) {
            place = p;
            return true;
        }
        // Beyond the run of equal keys the span can only be out of order, which leaves the linear
        // search below.
        if (KeyBelow(span, s))
            break;
        if (++p.offset == m_chunks[p.chunk].size()) {
            ++p.chunk;
            p.offset = 0;
        }
    }
    for (size_t c = 0; c < m_chunks.size(); ++c) {
        auto it = std::find(m_chunks[c].begin(), m_chunks[c].end(), span);
        if (it != m_chunks[c].end()) {
            place = Place{c, size_t(it - m_chunks[c].begin())};
            return true;
        }
    }
    return false;
}

size_t PlaneProfile::IndexOf(const ProfileSpan* span) const
{
    Place p;
    if (!Locate(span, p))
        return m_count;
    size_t i = p.offset;
    for (size_t c = 0; c < p.chunk; ++c)
        i += m_chunks[c].size();
    return i;
}

ProfileSpan* PlaneProfile::Next(const ProfileSpan* span) const
{
    Place p;
    // Null means either that the span is the last one or that it is not in this profile; callers
    // that must tell these apart can use IndexOf.
    if (!Locate(span, p))
        return nullptr;
    if (p.offset + 1 < m_chunks[p.chunk].size())
        return m_chunks[p.chunk][p.offset + 1];
    return p.chunk + 1 < m_chunks.size() ? m_chunks[p.chunk + 1].front() : nullptr;
}

ProfileSpan* PlaneProfile::Previous(const ProfileSpan* span) const
{
    Place p;
    if (!Locate(span, p))
        return nullptr;
    if (p.offset > 0)
        return m_chunks[p.chunk][p.offset - 1];
    return p.chunk > 0 ? m_chunks[p.chunk - 1].back() : nullptr;
}

void PlaneProfile::CheckOrder()
{
    m_x2Rising = true;
    const ProfileSpan* previous = nullptr;
    for (const ProfileSpan* s : Spans()) {
        // Equal x2 values are fine, since spans standing one above the other share them.
        if (previous && s->x2 < previous->x2) {
            m_x2Rising = false;
            return;
        }
        previous = s;
    }
}

const ProfileSpan* PlaneProfile::Before(Place place) const
{
    if (place.offset > 0)
        return m_chunks[place.chunk][place.offset - 1];
    return place.chunk > 0 ? m_chunks[place.chunk - 1].back() : nullptr;
}

void PlaneProfile::InsertAt(Place place, ProfileSpan* span)
{
    if (m_chunks.empty()) {
        m_chunks.emplace_back(1, span);
        m_count = 1;
        return;
    }
    // The order held before, so comparing with the two neighbours is enough. Once the flag is
    // false an insertion never sets it again.
    if (m_x2Rising) {
        const ProfileSpan* before = Before(place);
        const std::vector<ProfileSpan*>& c = m_chunks[place.chunk];
        const ProfileSpan* after = place.offset < c.size()             ? c[place.offset]
                                   : place.chunk + 1 < m_chunks.size() ? m_chunks[place.chunk + 1].front()
                                                                       : nullptr;
        if ((before && span->x2 < before->x2) || (after && after->x2 < span->x2))
            m_x2Rising = false;
    }
    std::vector<ProfileSpan*>& c = m_chunks[place.chunk];
    c.insert(c.begin() + std::ptrdiff_t(place.offset), span);
    ++m_count;
    if (c.size() > 2 * kChunk) {
        // The 513th span triggers the split: 256 stay and 257 move. The upper half is copied out
        // before m_chunks.insert, which may reallocate and leave the reference c dangling.
        std::vector<ProfileSpan*> upper(c.begin() + std::ptrdiff_t(kChunk), c.end());
        c.resize(kChunk);
        m_chunks.insert(m_chunks.begin() + std::ptrdiff_t(place.chunk + 1), std::move(upper));
    }
}

ProfileSpan* PlaneProfile::EraseAt(Place place)
{
    std::vector<ProfileSpan*>& c = m_chunks[place.chunk];
    c.erase(c.begin() + std::ptrdiff_t(place.offset));
    --m_count;
    if (c.empty()) {
        m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(place.chunk));
        if (m_chunks.empty())
            m_x2Rising = true;
        // With the emptied chunk gone, the next chunk has taken its index, so the follower is
        // found at the same place.
        return place.chunk < m_chunks.size() ? m_chunks[place.chunk].front() : nullptr;
    }
    if (place.offset < c.size())
        return c[place.offset];
    return place.chunk + 1 < m_chunks.size() ? m_chunks[place.chunk + 1].front() : nullptr;
}

void ReleaseSpans(PlaneProfile& profile)
{
    SpanPool& pool = GetSpanPool();
    for (const auto& c : profile.m_chunks)
        for (ProfileSpan* s : c)
            pool.Give(s);
    profile.m_chunks.clear();
    profile.m_count = 0;
    profile.m_x2Rising = true;
}

ProfileSpan* RemoveSpan(PlaneProfile& profile, ProfileSpan* span, bool toPool)
{
    PlaneProfile::Place p;
    if (!profile.Locate(span, p))
        return nullptr;
    // The follower is fetched before the span goes to the pool. Without toPool the span still
    // counts as out, and the caller has to give it back or insert it again.
    ProfileSpan* next = profile.EraseAt(p);
    if (toPool)
        GetSpanPool().Give(span);
    return next;
}

void InsertSpanAfter(ProfileSpan* span, ProfileSpan* after, PlaneProfile& profile)
{
    if (!span)
        return;
    PlaneProfile::Place p;
    if (profile.Locate(after, p))
        ++p.offset;
    else
        p = PlaneProfile::Place{};
    // The key is not compared here, so the caller must pick a neighbour that keeps the (x1,
    // lower1) order the binary searches depend on.
    profile.InsertAt(p, span);
}

void InsertSpanOrdered(ProfileSpan* span, ProfileSpan* /*hint*/, PlaneProfile& profile)
{
    if (span)
        profile.InsertAt(profile.KeyPlace(span), span);
}

void CopySpans(const PlaneProfile& source, PlaneProfile& target)
{
    for (const ProfileSpan* s : source.Spans()) {
        ProfileSpan* copy = TakeSpan();
        *copy = *s;
        // Copies are appended without a key search; the order carries over if the target was empty
        // or ends below the source's first key. Source and target must be different profiles, as
        // the walk reads the source's chunks meanwhile.
        target.InsertAt(target.EndPlace(), copy);
    }
}

ProfileSpan* FindSpan(const PlaneProfile& profile, float x)
{
    const auto below = [x](const ProfileSpan* s) { return s->x2 < x; };
    if (profile.m_x2Rising) {
        const auto& chunks = profile.m_chunks;
        auto chunk = std::partition_point(chunks.begin(), chunks.end(),
                                          [&](const std::vector<ProfileSpan*>& c) { return below(c.back()); });
        if (chunk == chunks.end())
            return nullptr;
        // Never the chunk's end, because its last span is known to reach x. The span found may end
        // exactly at x, or start behind x where the profile has a gap.
        return *std::partition_point(chunk->begin(), chunk->end(), below);
    }
    for (ProfileSpan* s : profile.Spans())
        if (!below(s))
            return s;
    return nullptr;
}

ProfileSpan* SplitAt(PlaneProfile& profile, const SupportPlane* plane, float x)
{
    // Written as a negated range so that NaN is turned away too.
    if (!(x > 0.0f && x < 1.0f))
        return nullptr;
    ProfileSpan* from = FindSpan(profile, x);
    PlaneProfile::Place p;
    if (!from || !profile.Locate(from, p))
        return nullptr;
    // The spans to cut first: inserting the right parts may move spans between chunks.
    std::vector<ProfileSpan*> cut;
    for (; p.chunk < profile.m_chunks.size();) {
        ProfileSpan* s = profile.m_chunks[p.chunk][p.offset];
        // x1 does not decrease along the order, so no later span can contain x.
        if (!(s->x1 < x))
            break;
        if (x < s->x2)
            cut.push_back(s);
        if (++p.offset == profile.m_chunks[p.chunk].size()) {
            ++p.chunk;
            p.offset = 0;
        }
    }
    for (ProfileSpan* s : cut) {
        // Both heights are worked out before s is shortened, as they need its old ends. Without a
        // plane, a lower line from 0 at 0.2 to 8 at 0.6 cut at 0.3 gives 2.
        const float lower = InterpolateHeight(plane, -1, x, s->x1, s->lower1, s->x2, s->lower2);
        const float upper = InterpolateHeight(plane, -1, x, s->x1, s->upper1, s->x2, s->upper2);
        ProfileSpan* right = TakeSpan();
        right->marks = s->marks;
        right->x1 = x;
        right->x2 = s->x2;
        right->lower1 = lower;
        right->lower2 = s->lower2;
        right->upper1 = upper;
        right->upper2 = s->upper2;
        // The left part stays in the same object with its x1 and lower1, so its key and its place
        // in the order do not change; only the right part is inserted.
        s->x2 = x;
        s->lower2 = lower;
        s->upper2 = upper;
        InsertSpanOrdered(right, s, profile);
    }
    return cut.empty() ? nullptr : cut.front();
}

// ---------------------------------------------------------------- geometry

namespace {

double SegmentHeightAt(const PlaneSegment& s, float x)
{
    return InterpolateHeight(nullptr, 0, x, s.x1, s.z1, s.x2, s.z2);
}

float Crossing(const PlaneSegment& segment, const ProfileSpan& span, float line1, float line2)
{
    const double d1 = SegmentHeightAt(segment, span.x1) - line1;
    const double d2 = SegmentHeightAt(segment, span.x2) - line2;
    if (d2 == d1)
        return FLT_MAX;
    // The distance between the lines is linear in x, so its zero follows from the two end values:
    // -2 at 0.2 and 6 at 0.6 cross at 0.3. With equal signs the result lies outside the span, so
    // callers must check the range.
    return float(span.x1 + (0.0 - d1) * (double(span.x2) - span.x1) / (d2 - d1));
}

} // namespace

double SpanHeightAtEnd(const PlaneProfile& profile, const ProfileSpan& span, int end)
{
    double height = end ? double(span.upper2) - span.lower2 : double(span.upper1) - span.lower1;
    if (end == 0) {
        // Only the direct neighbour in the order is looked at, and x must match exactly. For a
        // span outside the profile, Previous and Next give null and its own height stands.
        if (const ProfileSpan* p = profile.Previous(&span); p && p->x2 == span.x1)
            height = std::max(height, double(p->upper2) - p->lower2);
    } else if (const ProfileSpan* n = profile.Next(&span); n && n->x1 == span.x2) {
        height = std::max(height, double(n->upper1) - n->lower1);
    }
    return height;
}

float InterpolateHeight(const SupportPlane* plane, int mode, float x, float xa, float za, float xb, float zb)
{
    double w = 1.0;
    if (plane) {
        const double ratio = AngledLengthRatio(*plane, mode, za, zb);
        if (std::isfinite(ratio))
            w = ratio;
    }
    const double a = double(xa) - x;
    // The weight bends the course between the ends but not the ends themselves: x = xa gives za
    // and x = xb gives zb for a nonzero weight. From 0 to 10 over 0 to 1, x = 0.5 gives 5 with w =
    // 1 and about 3.33 with w = 2.
    const double denominator = a + w * (double(x) - xb);
    if (denominator == 0.0 || !std::isfinite(denominator))
        return za;
    return float(za + a / denominator * (double(zb) - za));
}

void NormaliseSegment(PlaneSegment& segment)
{
    if (segment.x2 < segment.x1 || (segment.x2 == segment.x1 && segment.z2 < segment.z1)) {
        std::swap(segment.x1, segment.x2);
        std::swap(segment.z1, segment.z2);
    }
}

float LowerCrossing(const PlaneSegment& segment, const ProfileSpan& span)
{
    return Crossing(segment, span, span.lower1, span.lower2);
}

float UpperCrossing(const PlaneSegment& segment, const ProfileSpan& span)
{
    return Crossing(segment, span, span.upper1, span.upper2);
}
