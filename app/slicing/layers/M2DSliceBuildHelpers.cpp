/*
 * Builds slice geometry and per-layer summaries, tidies contours, converts between contours and
 * vectors, and parses and formats numbers for text. The builder writes to two optional outputs, a
 * summary and a slice, and passes over whichever is null. Measured points feed only the summary
 * and are totalled when the polyline is finished, while contour points and vectors extend the
 * summary's bounds and go into the slice. Contour calls act on the last contour and vector calls
 * on the last block, so NewContour or EnsureBlock has to come before the data.
 */
#include "slicing/layers/M2DSliceBuildHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/files/MFile.h"
#include "common/MInternalUnits.h"

void M2DSliceLayerSummary::Extend(int32_t x, int32_t y)
{
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

// ---------------------------------------------------------------- builder

void M2DSliceBuilder::Start(M2DSliceLayerSummary* summary, M2DSlice* slice)
{
    m_summary = summary;
    m_slice = slice;
    if (m_summary) {
        // The height is the one field that outlives the reset, so it can be filled in before Start
        // is called.
        const int32_t height = m_summary->height;
        *m_summary = M2DSliceLayerSummary();
        m_summary->height = height;
    }
    m_count = 0;
    m_closed = m_outer = true;
    m_length = m_doubleArea = 0;
}

// Sums trapezoids between each edge and the x axis, which gives twice the signed area once the
// polyline is closed. Clockwise with y upwards is positive: (0,0), (0,10), (10,10), (10,0) adds 0
// + 200 + 0 + 0, an area of 100. Converting to double before subtracting keeps distant coordinates
// from overflowing 32 bits.
void M2DSliceBuilder::Measure(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
{
    const double dx = double(toX) - fromX, dy = double(toY) - fromY;
    m_length += std::sqrt(dx * dx + dy * dy);
    m_doubleArea += (double(toY) + fromY) * dx;
}

void M2DSliceBuilder::AddMeasuredPoint(int32_t x, int32_t y)
{
    if (m_summary)
        m_summary->Extend(x, y);
    // The first point has no edge yet. It only becomes the anchor that FinishPolyline measures
    // back to.
    if (m_count == 0) {
        m_firstX = m_lastX = x;
        m_firstY = m_lastY = y;
        m_count = 1;
        return;
    }
    Measure(m_lastX, m_lastY, x, y);
    m_lastX = x;
    m_lastY = y;
    ++m_count;
}

void M2DSliceBuilder::FinishPolyline()
{
    if (m_count > 0) {
        Measure(m_lastX, m_lastY, m_firstX, m_firstY);
        if (m_summary) {
            m_summary->length += m_length;
            // Holes are subtracted by flipping the sign, and open lines add no area.
            if (m_closed)
                m_summary->area += (m_outer ? m_doubleArea : -m_doubleArea) / 2;
        }
    }
    m_count = 0;
    m_length = m_doubleArea = 0;
    // Both flags hold for one polyline only. The next one starts out closed and outer again unless
    // it is told otherwise.
    m_closed = m_outer = true;
}

void M2DSliceBuilder::NewContour()
{
    if (!m_slice)
        return;
    M2DSliceContoursAccess c = m_slice->EditContours();
    M2DSliceVectorTypeInfo border;
    border.type = M2DSliceVectorTypeInfo::Border;
    c->AddContour()->SetVectorType(border);
}

void M2DSliceBuilder::AddContourPoint(int32_t x, int32_t y)
{
    if (m_summary)
        m_summary->Extend(x, y);
    if (!m_slice)
        return;
    M2DSliceContoursAccess c = m_slice->EditContours();
    if (c->tail)
        c->tail->AddPoint(x, y);
}

void M2DSliceBuilder::SetClosed(bool closed)
{
    if (!m_slice)
        return;
    M2DSliceContoursAccess c = m_slice->EditContours();
    if (c->tail)
        c->tail->closed = closed;
}

void M2DSliceBuilder::SetOuter(bool outer)
{
    if (!m_slice)
        return;
    M2DSliceContoursAccess c = m_slice->EditContours();
    if (c->tail)
        c->tail->outer = outer;
}

void M2DSliceBuilder::EnsureBlock(const M2DSliceVectorTypeInfo& type)
{
    if (!m_slice)
        return;
    M2DSliceVectorsAccess v = m_slice->EditVectors();
    // Only the last block is compared, so types A, B, A give three blocks and the order of the
    // vectors is kept.
    if (v->tail && v->tail->GetVectorType() == type)
        return;
    v->AddBlock()->SetVectorType(type);
}

void M2DSliceBuilder::AddVector(const M2DSliceVector& vector)
{
    // The bounds grow even when there is no slice or no block to take the vector.
    ExtendByVector(vector);
    if (!m_slice)
        return;
    M2DSliceVectorsAccess v = m_slice->EditVectors();
    if (v->tail)
        v->tail->push_back(vector);
}

void M2DSliceBuilder::ExtendByVector(const M2DSliceVector& v)
{
    if (!m_summary)
        return;
    m_summary->Extend(v.x1, v.y1);
    m_summary->Extend(v.x2, v.y2);
}

void M2DSliceBuilder::DropEmptyLastBlock()
{
    if (!m_slice)
        return;
    M2DSliceVectorsAccess v = m_slice->EditVectors();
    if (M2DSliceVectorBlock* b = v->tail; b && b->empty()) {
        // The block has to leave the list before it is deleted, or the layer would keep a dangling
        // tail.
        v->UnlinkBlock(b);
        delete b;
    }
}

// ---------------------------------------------------------------- thinning

bool ThinContour(M2DSliceContour& c)
{
    if (!c.closed)
        return true;
    using P = M2DSliceContourPoint;
    // The tolerance is 0.0005 mm in internal units.
    const double t = 0.0005 * StdBase::MInternalUnits::Get();
    const uint32_t n = c.pointCount;
    P* q = c.head;
    P* pending = nullptr;
    // Looks at each point q against the chord from its predecessor r to its successor. Every step
    // either removes a point or moves on, so the original point count bounds the pass, and it
    // stops before a contour with fewer than three points is examined.
    for (uint32_t step = 0; step < n && c.pointCount >= 3; ++step) {
        P* r = M2DSliceContour::Previous(q);
        P* next = M2DSliceContour::Next(q);
        // Of two coinciding neighbours the earlier goes, so q stays valid and is examined again
        // with its new predecessor. A pending pointer to the removed point must be cleared first.
        if (q->x == r->x && q->y == r->y) {
            if (r == pending)
                pending = nullptr;
            c.RemovePoint(r);
            continue;
        }
        const double cx = double(next->x) - r->x, cy = double(next->y) - r->y;
        const double L = std::sqrt(cx * cx + cy * cy);
        // Predecessor and successor coincide, so q is the tip of a spike. It is kept, and the
        // divisions by L below are avoided.
        if (L == 0) {
            q = next;
            continue;
        }
        const double px = double(q->x) - r->x, py = double(q->y) - r->y;
        // d is how far along the chord q projects, e its distance from the chord. For r (0,0), q
        // (50,3), next (100,0): L is 100, d is 50 and e is 3.
        const double d = (px * cx + py * cy) / L;
        const double e = std::fabs(cx * py - cy * px) / L;
        // A projection outside the chord means the path doubles back, as for q (120,0) in front of
        // next (100,0). Such a point shapes the outline and stays even though e is 0.
        if (!(d > 0 && d < L) || !(e < t)) {
            q = next;
            continue;
        }
        // The first removable point more than one unit off its chord is put on hold instead of
        // being removed, and serves as the predecessor for the next test.
        if (e > 1 && !pending) {
            pending = q;
            q = next;
            continue;
        }
        // The point after the held one is removable too, so the held point goes and q is tested
        // again against the longer chord.
        if (pending && pending == r) {
            c.RemovePoint(pending);
            pending = nullptr;
            continue;
        }
        P* examined = q;
        // Step on before removing, since the examined point's links are gone afterwards.
        q = next;
        if (q != pending)
            c.RemovePoint(examined);
    }
    // The held point is dropped at the end only if at least three points remain.
    if (c.pointCount > 3 && pending)
        c.RemovePoint(pending);
    return true;
}

bool TidyContourLayer(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.head; c;) {
        // Taken before the contour may be deleted.
        M2DSliceContour* next = c->next;
        ThinContour(*c);
        // Fewer than three points enclose no area. Open contours are kept whatever their size.
        if (c->closed && c->pointCount < 3) {
            layer.UnlinkContour(c);
            delete c;
        }
        c = next;
    }
    return true;
}

// ---------------------------------------------------------------- conversions

namespace {

// The point with the largest |m - 2| (m = 1 + cos for a left turn, 3 - cos for a right
// turn); points with a leg of length 0 are skipped.
const M2DSliceContourPoint* SharpestCorner(const M2DSliceContour& c)
{
    const M2DSliceContourPoint* best = c.head;
    // Lower than any real score, so the first usable corner wins. If no point is usable, the head
    // is returned.
    double bestValue = -1;
    const M2DSliceContourPoint* p = c.head;
    for (uint32_t k = 0; k < c.pointCount; ++k, p = M2DSliceContour::Next(p)) {
        const M2DSliceContourPoint* a = M2DSliceContour::Previous(p);
        const M2DSliceContourPoint* b = M2DSliceContour::Next(p);
        const double ix = double(p->x) - a->x, iy = double(p->y) - a->y;
        const double ox = double(b->x) - p->x, oy = double(b->y) - p->y;
        const double li = std::sqrt(ix * ix + iy * iy), lo = std::sqrt(ox * ox + oy * oy);
        if (li == 0 || lo == 0)
            continue;
        const double cosine = (ix * ox + iy * oy) / (li * lo);
        const bool left = ix * oy - iy * ox > 0;
        // For both directions |m - 2| comes to 1 - cosine: 0 going straight on, 1 at a right
        // angle, 2 on a full reversal. Equal corners keep the earliest, so a square starts at its
        // head.
        const double m = left ? 1 + cosine : 3 - cosine;
        if (std::fabs(m - 2) > bestValue) {
            bestValue = std::fabs(m - 2);
            best = p;
        }
    }
    return best;
}

} // namespace

void ContoursToVectors(const M2DSliceContourLayer& contours, M2DSliceVectorLayer& vectors,
                       bool startAtSharpestCorner)
{
    M2DSliceVectorBlock* block = nullptr;
    for (const M2DSliceContour* c = contours.head; c; c = c->next) {
        // Neighbouring contours of the same type share a block, and a change of type opens a new
        // one.
        if (!block || block->GetVectorType() != c->GetVectorType()) {
            block = vectors.AddBlock();
            block->SetVectorType(c->GetVectorType());
        }
        // A closed contour of 4 points gives 4 vectors, the last leading back to the start, while
        // an open one gives 3. The inner test keeps an empty contour from wrapping 0 - 1 to a huge
        // count.
        const uint32_t segments = c->closed ? c->pointCount : (c->pointCount ? c->pointCount - 1 : 0);
        const M2DSliceContourPoint* p =
            startAtSharpestCorner && c->closed && c->head ? SharpestCorner(*c) : c->head;
        for (uint32_t k = 0; k < segments; ++k, p = M2DSliceContour::Next(p)) {
            const M2DSliceContourPoint* q = M2DSliceContour::Next(p);
            block->push_back({p->x, p->y, q->x, q->y});
        }
        // Only a block just opened for a contour without segments can be empty here. Resetting the
        // pointer makes the next contour open its own.
        if (block->empty()) {
            vectors.UnlinkBlock(block);
            delete block;
            block = nullptr;
        }
    }
}

void VectorsToContours(const M2DSliceVectorLayer& vectors, M2DSliceContourLayer& contours)
{
    auto end = [](M2DSliceContour* c) {
        if (c && c->pointCount > 1) {
            const M2DSliceContourPoint* first = c->head;
            M2DSliceContourPoint* last = M2DSliceContour::Previous(first);
            if (first->x == last->x && first->y == last->y)
                c->RemovePoint(last);
        }
    };
    for (const M2DSliceVectorBlock* b = vectors.head; b; b = b->next) {
        M2DSliceContour* current = nullptr;
        for (size_t k = 0; k < b->size(); ++k) {
            const M2DSliceVector& v = (*b)[k];
            // A chain goes on only while a vector starts exactly where the previous one ended.
            // (0,0)-(5,0), (5,0)-(5,5), (9,9)-(9,0) give one contour of three points and one of
            // two. Chains never run across blocks.
            if (k == 0 || v.x1 != (*b)[k - 1].x2 || v.y1 != (*b)[k - 1].y2) {
                end(current);
                current = contours.AddContour();
                current->SetVectorType(b->GetVectorType());
                current->closed = 0;
                current->AddPoint(v.x1, v.y1);
            }
            current->AddPoint(v.x2, v.y2);
        }
        end(current);
    }
}

M2DSliceBounds GetSliceBounds(M2DSlice& slice)
{
    M2DSliceBounds b;
    // Parts of the slice may have been parked by the caching strategy, so all three kinds are
    // loaded before their lists are walked.
    slice.LoadContours();
    slice.LoadVectors();
    slice.LoadPoints();
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next) {
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
            b.Add(p->x, p->y);
    }
    for (const M2DSliceVectorBlock* v = slice.GetVectors().GetLayer().head; v; v = v->next)
        for (const M2DSliceVector& x : *v) {
            b.Add(x.x1, x.y1);
            b.Add(x.x2, x.y2);
        }
    for (const M2DSlicePointBlock* p = slice.GetPoints().GetLayer().head; p; p = p->next)
        for (const M2DSlicePoint& x : *p)
            b.Add(x.x, x.y);
    return b;
}

M2DSliceVectorBlock* CopyVectorBlock(const M2DSliceVectorBlock& source)
{
    auto* b = new M2DSliceVectorBlock;
    // Only the Base part and the type are taken over. The new block joins no layer here, so the
    // caller owns it.
    static_cast<M2DSliceVectorBlock::Base&>(*b) = source;
    b->SetVectorType(source.GetVectorType());
    return b;
}

// ---------------------------------------------------------------- numbers

namespace {

bool NextByte(MFile& file, char& c) { return file.READ(&c, 1) == 1; }

} // namespace

bool ReadUnsignedNumber(MFile& file, uint16_t& value)
{
    char c = 0;
    // Skips everything up to the first digit, a minus sign included.
    do {
        if (!NextByte(file, c))
            return false;
    } while (c < '0' || c > '9');
    uint32_t v = 0;
    bool overflow = false;
    while (c >= '0' && c <= '9') {
        v = v * 10 + uint32_t(c - '0');
        overflow |= v > 65535;
        // Holding v just above the limit stops it from wrapping while the remaining digits are
        // still consumed. For 70000 the result is false and value stays untouched.
        if (overflow)
            v = 65536;
        // The end of the file also ends the number. Otherwise the one character after it has been
        // consumed.
        if (!NextByte(file, c))
            break;
    }
    if (overflow)
        return false;
    value = uint16_t(v);
    return true;
}

bool ReadDecimalNumber(MFile& file, float& value)
{
    char c = 0;
    do {
        if (!NextByte(file, c))
            return false;
    } while (c < '0' || c > '9');
    float v = 0;
    bool more = true;
    // At the end of the file c still holds the last digit, so the flag, not c, has to end the
    // loop.
    while (more && c >= '0' && c <= '9') {
        v = v * 10 + float(c - '0');
        more = NextByte(file, c);
    }
    // Comma and point both start the fraction: 12,5 becomes 12 + 5 * 0.1.
    if (more && (c == ',' || c == '.')) {
        float scale = 0.1f;
        while (NextByte(file, c) && c >= '0' && c <= '9') {
            v += float(c - '0') * scale;
            scale /= 10;
        }
    }
    value = v;
    return true;
}

// Writes the number right-aligned in 16 characters, with as many decimals as fit, followed by the
// suffix. On failure text is left unchanged.
bool FormatNumber16(double value, const std::string& suffix, std::string& text)
{
    // The limit also keeps the conversions to int64_t below in range.
    if (!std::isfinite(value) || std::fabs(value) >= 1e16)
        return false;
    // A value that vanishes at 15 decimals gets no sign, such as -1e-16.
    const bool negative = value < 0 && std::trunc(value * 1e15) != 0;
    const double x = std::fabs(value);
    const int64_t v = int64_t(x);
    int n = 1;
    for (int64_t k = v; k >= 10; k /= 10)
        ++n;
    const int room = negative ? 15 : 16; // characters for digits and point
    std::string body;
    bool carried = false;
    for (; n < room - 1; ++n) {
        // n integer digits and room - 1 - n fraction digits, rounded at the next digit.
        const int fraction = room - 1 - n;
        const double scaled = x * std::pow(10.0, fraction);
        int64_t m = int64_t(scaled);
        // Rounds half up by the first digit that no longer fits.
        if (int64_t(x * std::pow(10.0, fraction + 1)) % 10 >= 5)
            ++m;
        std::string digits = std::to_string(m);
        // For 9.999999999999999 rounding gives 16 digits where 15 fit, so the loop retries with
        // two integer digits and yields 10.0000000000000.
        if (int(digits.size()) > room - 1) {
            carried = true; // the rounding added an integer digit
            continue;
        }
        // Restores the zeros lost in the integer: 0.05 scales to 13 digits, is padded to 15 and
        // becomes 0.05000000000000.
        digits.insert(0, size_t(room - 1) - digits.size(), '0');
        body = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
        break;
    }
    // No room is left for a decimal, so the integer stands alone, one higher if rounding had
    // carried into a new digit.
    if (body.empty()) {
        body = std::to_string(carried ? v + 1 : v);
        if (int(body.size()) >= room)
            return false;
    }
    if (negative)
        body = "-" + body;
    body.insert(0, 16 - body.size(), ' ');
    text = body + suffix;
    return true;
}
