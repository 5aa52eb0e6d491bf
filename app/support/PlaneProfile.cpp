#include "support/PlaneProfile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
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
        std::unique_ptr<ProfileSpan[]> block(new ProfileSpan[kBlockSpans]);
        m_free.reserve(kBlockSpans);
        for (size_t i = 0; i < kBlockSpans; ++i)
            m_free.push_back(&block[i]);
        m_blocks.push_back(std::move(block));
    }
    ProfileSpan* s = m_free[m_freeHead++];
    // Keep the queue from growing without bound: drop the taken front now and then.
    if (m_freeHead > 4096 && m_freeHead * 2 > m_free.size()) {
        m_free.erase(m_free.begin(), m_free.begin() + std::ptrdiff_t(m_freeHead));
        m_freeHead = 0;
    }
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

bool KeyBelow(const ProfileSpan* a, const ProfileSpan* b)
{
    return a->x1 < b->x1 || (a->x1 == b->x1 && a->lower1 < b->lower1);
}

} // namespace

PlaneProfile::~PlaneProfile()
{
    ReleaseSpans(*this);
}

size_t PlaneProfile::IndexOf(const ProfileSpan* span) const
{
    if (!span)
        return m_spans.size();
    // Ordered by key: search the run of equal keys first, then everything (a caller may
    // have changed a span's key in place).
    auto it = std::lower_bound(m_spans.begin(), m_spans.end(), span, KeyBelow);
    for (; it != m_spans.end() && !KeyBelow(span, *it); ++it)
        if (*it == span)
            return size_t(it - m_spans.begin());
    auto found = std::find(m_spans.begin(), m_spans.end(), span);
    return size_t(found - m_spans.begin());
}

ProfileSpan* PlaneProfile::Next(const ProfileSpan* span) const
{
    const size_t i = IndexOf(span);
    return i + 1 < m_spans.size() ? m_spans[i + 1] : nullptr;
}

void PlaneProfile::CheckOrder()
{
    m_x2Rising = true;
    for (size_t i = 1; i < m_spans.size() && m_x2Rising; ++i)
        m_x2Rising = !(m_spans[i]->x2 < m_spans[i - 1]->x2);
}

void PlaneProfile::InsertAt(size_t position, ProfileSpan* span)
{
    m_spans.insert(m_spans.begin() + std::ptrdiff_t(position), span);
    if (!m_x2Rising)
        return;
    if (position > 0 && span->x2 < m_spans[position - 1]->x2)
        m_x2Rising = false;
    if (position + 1 < m_spans.size() && m_spans[position + 1]->x2 < span->x2)
        m_x2Rising = false;
}

void ReleaseSpans(PlaneProfile& profile)
{
    SpanPool& pool = GetSpanPool();
    for (ProfileSpan* s : profile.m_spans)
        pool.Give(s);
    profile.m_spans.clear();
    profile.m_x2Rising = true;
}

ProfileSpan* RemoveSpan(PlaneProfile& profile, ProfileSpan* span, bool toPool)
{
    const size_t i = profile.IndexOf(span);
    if (i == profile.m_spans.size())
        return nullptr;
    profile.m_spans.erase(profile.m_spans.begin() + std::ptrdiff_t(i));
    if (toPool)
        GetSpanPool().Give(span);
    if (profile.m_spans.empty())
        profile.m_x2Rising = true;
    return i < profile.m_spans.size() ? profile.m_spans[i] : nullptr;
}

void InsertSpanAfter(ProfileSpan* span, ProfileSpan* after, PlaneProfile& profile)
{
    if (!span)
        return;
    const size_t i = profile.IndexOf(after);
    profile.InsertAt(i == profile.m_spans.size() ? 0 : i + 1, span);
}

void InsertSpanOrdered(ProfileSpan* span, ProfileSpan* /*hint*/, PlaneProfile& profile)
{
    if (!span)
        return;
    auto it = std::lower_bound(profile.m_spans.begin(), profile.m_spans.end(), span, KeyBelow);
    profile.InsertAt(size_t(it - profile.m_spans.begin()), span);
}

void CopySpans(const PlaneProfile& source, PlaneProfile& target)
{
    for (const ProfileSpan* s : source.Spans()) {
        ProfileSpan* copy = TakeSpan();
        *copy = *s;
        target.InsertAt(target.Count(), copy);
    }
}

ProfileSpan* FindSpan(const PlaneProfile& profile, float x)
{
    const std::vector<ProfileSpan*>& spans = profile.m_spans;
    if (profile.m_x2Rising) {
        auto it = std::partition_point(spans.begin(), spans.end(), [x](const ProfileSpan* s) { return s->x2 < x; });
        return it == spans.end() ? nullptr : *it;
    }
    for (ProfileSpan* s : spans)
        if (s->x2 >= x)
            return s;
    return nullptr;
}

ProfileSpan* SplitAt(PlaneProfile& profile, const SupportPlane* plane, float x)
{
    if (!(x > 0.0f && x < 1.0f))
        return nullptr;
    ProfileSpan* from = FindSpan(profile, x);
    if (!from)
        return nullptr;
    ProfileSpan* first = nullptr;
    // Right parts start at x and go behind every span that starts before x, so the walk
    // over the spans starting before x never meets them.
    for (size_t i = profile.IndexOf(from); i < profile.m_spans.size() && profile.m_spans[i]->x1 < x; ++i) {
        ProfileSpan* s = profile.m_spans[i];
        if (!(x < s->x2))
            continue;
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
        s->x2 = x;
        s->lower2 = lower;
        s->upper2 = upper;
        InsertSpanOrdered(right, s, profile);
        if (!first)
            first = s;
    }
    return first;
}

// ---------------------------------------------------------------- geometry

namespace {

// Length of the plane's line with both ends transformed at the height.
double LineLengthAt(const SupportPlane& plane, const AngledTransformation& t, double height, int mode)
{
    double ax, ay, bx, by;
    PointAtHeight(plane.startX, plane.startY, t, height, mode == 1 ? 1 : -1, ax, ay);
    PointAtHeight(double(plane.startX) + plane.dirX, double(plane.startY) + plane.dirY, t, height, mode == 1 ? 1 : -1,
                  bx, by);
    return std::hypot(bx - ax, by - ay);
}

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
    return float(span.x1 + (0.0 - d1) * (double(span.x2) - span.x1) / (d2 - d1));
}

} // namespace

float InterpolateHeight(const SupportPlane* plane, int mode, float x, float xa, float za, float xb, float zb)
{
    double w = 1.0;
    if (plane && (mode == 1 || mode == -1)) {
        const AngledTransformation* t = GetAngledTransformation(*plane);
        if (t && t->Active) {
            const double la = LineLengthAt(*plane, *t, za, mode);
            const double lb = LineLengthAt(*plane, *t, zb, mode);
            if (la > 0.0 && std::isfinite(lb / la))
                w = lb / la;
        }
    }
    const double a = double(xa) - x;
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
