/*
 * Inserts, erases and replaces points of a loop through an iterator while keeping its fins joined.
 * Adjoining fins each store a copy of their junction point, and a closed loop repeats its first
 * point at the end, so a change at a fin's start or end is carried to the neighbouring fin as
 * well. An iterator is a fin and an index, so it survives a reallocated point vector but may be
 * left behind the fin's last point; Normalize then moves it on. Other iterators the caller holds
 * on a changed fin are not adjusted.
 */
#include "cad/loops/MCADLoopPointEditing.h"

#include <cmath>

namespace {

using FinIt = MCADFinList::iterator;

bool HasPoints(FinIt f)
{
    return *f && (*f)->HasPoints();
}

std::vector<MCADUVLoopPoint>& PointsOf(FinIt f)
{
    return (*f)->Points();
}

// Walking back from the fin before f, round the list: the first fin with points (f itself
// when no other has any); the list's end when none has.
FinIt PreviousFinWithPoints(MCADLoop& loop, FinIt f)
{
    MCADFinList& fins = loop.Fins();
    if (fins.empty())
        return fins.end();
    FinIt g = f;
    // As many steps as there are fins, so the walk comes back to f last. With fins A, B, C and B
    // empty, the fin before C is A and the one before A is C.
    for (size_t steps = 0; steps < fins.size(); ++steps) {
        if (g == fins.begin())
            g = fins.end();
        --g;
        if (HasPoints(g))
            return g;
    }
    return fins.end();
}

FinIt NextFinWithPoints(MCADLoop& loop, FinIt f)
{
    MCADFinList& fins = loop.Fins();
    if (fins.empty())
        return fins.end();
    FinIt g = f;
    for (size_t steps = 0; steps < fins.size(); ++steps) {
        // The end is tested before the increment, so f may itself be the list's end.
        if (g == fins.end() || ++g == fins.end())
            g = fins.begin();
        if (HasPoints(g))
            return g;
    }
    return fins.end();
}

// After removals: onto the first point of the next fin with points when the iterator's
// point no longer exists (no wrapping).
void Normalize(MCADLoopPointIterator& it)
{
    // IsEnd looks at the fin alone, so an iterator whose index has become too large still gets
    // past this test.
    if (it.IsEnd())
        return;
    MCADLoop& loop = *it.GetLoop();
    FinIt f = it.GetFin();
    // After erasing index 2 of a three-point fin, index 2 is no longer below the size and the
    // iterator moves to a later fin. After erasing index 1 it already stands on the follower.
    if (HasPoints(f) && it.GetPointIndex() < PointsOf(f).size())
        return;
    for (++f; f != loop.Fins().end(); ++f)
        if (HasPoints(f)) {
            it.Set(f, 0);
            return;
        }
    it.SetToEnd();
}

bool IsFinStart(const MCADLoopPointIterator& it)
{
    return !it.IsEnd() && it.GetPointIndex() == 0;
}

bool IsFinEnd(const MCADLoopPointIterator& it)
{
    // The point of a one-point fin is both start and end.
    return !it.IsEnd() && it.GetPointIndex() + 1 == PointsOf(it.GetFin()).size();
}

bool IsLoopLast(const MCADLoopPointIterator& it)
{
    MCADLoopPointIterator last(it.GetLoop());
    last.Last();
    return !it.IsEnd() && IsSameLoopIterator(it, last);
}

int FinsWithPoints(MCADLoop& loop)
{
    int n = 0;
    for (FinIt f = loop.Fins().begin(); f != loop.Fins().end(); ++f)
        n += HasPoints(f) ? 1 : 0;
    return n;
}

// Erases, over the run of copies the iterator stands in, every point strictly equal to the
// point; the iterator ends on the first point after the run.
void EraseRunOf(MCADLoopPointIterator& it, const MCADUVLoopPoint& point)
{
    MoveToRunStart(it);
    while (!it.IsEnd() && it->SamePosition(point)) {
        // Copies at the same position that differ otherwise stay and are stepped over. After an
        // erasure no step is needed, because the iterator already stands on the following point.
        if (it->SameStrict(point))
            EraseLoopPoint(it);
        else
            it.AdvanceRaw();
    }
}

void EraseFinStart(MCADLoopPointIterator& it)
{
    MCADLoop& loop = *it.GetLoop();
    // All of this is read before the erasures, which change what is first and whether the fins
    // still meet. The point is copied because its storage goes away.
    const bool wasFirst = it.IsFirst();
    const MCADUVLoopPoint start = *it;
    const FinIt fin = it.GetFin();
    const FinIt previous = PreviousFinWithPoints(loop, fin);
    const bool shared = previous != loop.Fins().end() && (*fin)->StartsAtEndOf(previous->Get());

    // The run begins in the previous fin when the junction is shared, so that fin's closing copy
    // is erased here too.
    EraseRunOf(it, start);
    if (wasFirst) {
        // The loop closes at its first point: its copies at the loop's end go as well.
        MCADLoopPointIterator last(&loop);
        last.Last();
        while (!last.IsEnd() && last->SameStrict(start)) {
            const FinIt f = last.GetFin();
            PointsOf(f).pop_back();
            (*f)->Touch();
            // Sought anew each time, since the fin may have become empty.
            last.Last();
        }
        // The copies removed at the end may have included the point the iterator stood on.
        Normalize(it);
    }
    // Both fins lost their common point, so the previous one is joined to the fin the iterator now
    // stands in. It is left alone if the erasure emptied it.
    if (shared && !it.IsEnd() && HasPoints(previous)) {
        (*previous)->AppendFirstPointOf(it.GetFin()->Get());
        MoveToRunStart(it);
    }
}

void EraseFinEnd(MCADLoopPointIterator& it)
{
    MCADLoop& loop = *it.GetLoop();
    const MCADUVLoopPoint end = *it;
    const FinIt fin = it.GetFin();
    const FinIt next = NextFinWithPoints(loop, fin);
    const bool wasLast = IsLoopLast(it);
    // A fin that is its own successor has no junction with another fin to restore.
    const bool shared = next != loop.Fins().end() && next != fin && (*fin)->EndsAtStartOf(next->Get());

    // A copy does the moving; the caller's iterator is set once, at the end.
    MCADLoopPointIterator follower = it;
    EraseRunOf(follower, end);
    // The run doesn't reach round the loop's closure, so the copies at the loop's start are erased
    // separately.
    if (wasLast) {
        follower.Begin();
        while (!follower.IsEnd() && follower->SameStrict(end))
            EraseLoopPoint(follower);
    }
    bool finCleared = false;
    if (shared && HasPoints(next)) {
        if (!(*fin)->AppendFirstPointOf(next->Get()) && !follower.IsEnd() && PointsOf(follower.GetFin()).size() < 2) {
            PointsOf(fin).clear();
            Normalize(follower);
        }
        // A single point makes no segment, so the next fin is emptied. An iterator standing there
        // is moved off first, to the next fin with points or to the end.
        if (PointsOf(next).size() < 2) {
            if (!follower.IsEnd() && follower.GetFin() == next) {
                FinIt f = next;
                for (++f; f != loop.Fins().end() && !HasPoints(f); ++f) {}
                if (f == loop.Fins().end())
                    follower.SetToEnd();
                else
                    follower.Set(f, 0);
            }
            PointsOf(next).clear();
        }
        // Two points enclose nothing: if this is the last fin with points, the loop is left
        // without any.
        if (PointsOf(fin).size() <= 2 && HasPoints(fin) && FinsWithPoints(loop) == 1) {
            PointsOf(fin).clear();
            finCleared = true;
        }
        Normalize(follower);
        MoveToRunStart(follower);
    }
    (*fin)->Touch();
    // Nothing follows the loop's last point without wrapping, so the iterator goes to the end
    // although follower was sent to the start.
    if (wasLast || finCleared)
        it.SetToEnd();
    else
        it = follower;
}

} // namespace

MCADLoopPointIterator MakeLoopIterator(MCADLoop* loop, bool atBegin)
{
    MCADLoopPointIterator it(loop);
    if (!atBegin)
        it.SetToEnd();
    return it;
}

bool IsSameLoopIterator(const MCADLoopPointIterator& a, const MCADLoopPointIterator& b)
{
    // Two end iterators match even for different loops, unlike with operator==, which compares the
    // loops too.
    if (a.IsEnd() || b.IsEnd())
        return a.IsEnd() && b.IsEnd();
    return a.GetLoop() == b.GetLoop() && a.GetFin() == b.GetFin() && a.GetPointIndex() == b.GetPointIndex();
}

void StepBackRaw(MCADLoopPointIterator& it)
{
    it.RetreatRaw();
}

void StepBackDistinct(MCADLoopPointIterator& it)
{
    if (!it.GetLoop())
        return;
    if (it.IsEnd()) {
        it.Last();
        return;
    }
    const MCADUVLoopPoint start = *it;
    do {
        // Stepping back from the loop's first point gives the end, not the last point.
        if (it.IsFirst()) {
            it.SetToEnd();
            return;
        }
        // In A A B the step from B lands on the second A, the last copy of the previous position;
        // the next step gives the end.
        it.RetreatRaw();
    } while (!it.IsEnd() && it->SamePosition(start));
}

bool MoveToRunStart(MCADLoopPointIterator& it)
{
    if (it.IsEnd())
        return false;
    // Stops at the loop's first point without wrapping, so copies at the loop's end don't belong
    // to the run.
    while (!it.IsFirst()) {
        MCADLoopPointIterator before = it;
        before.RetreatRaw();
        if (before.IsEnd() || !before->SamePosition(*it))
            break;
        it = before;
    }
    return true;
}

void InsertLoopPointBefore(MCADLoopPointIterator& it, const MCADUVLoopPoint& point)
{
    if (it.IsEnd())
        return;
    std::vector<MCADUVLoopPoint>& points = PointsOf(it.GetFin());
    // The index is unchanged, so the iterator now stands on the new point. Copies in neighbouring
    // fins are not touched.
    points.insert(points.begin() + std::ptrdiff_t(it.GetPointIndex()), point);
    (*it.GetFin())->Touch();
}

void InsertLoopPoint(MCADLoopPointIterator& it, const MCADUVLoopPoint& point)
{
    MCADLoop* loop = it.GetLoop();
    if (!loop || loop->Fins().empty())
        return;
    if (it.IsEnd()) {
        MCADLoopPointIterator last(loop);
        last.Last();
        // With no points in the loop, the last fin receives the first one.
        const FinIt f = last.IsEnd() ? std::prev(loop->Fins().end()) : last.GetFin();
        if (!*f)
            return;
        // Just U and V are compared. A point already there is not stored again, whatever its other
        // values, and the iterator is set onto the existing one.
        if (!last.IsEnd() && last->m_u == point.m_u && last->m_v == point.m_v) {
            it = last;
            return;
        }
        (*f)->AppendPoint(point);
        it.Set(f, PointsOf(f).size() - 1);
        return;
    }
    if (it->m_u == point.m_u && it->m_v == point.m_v)
        return;
    // The point before may also be the one wanted. At the loop's first point no such check is
    // made, as it would have to wrap round.
    if (!it.IsFirst()) {
        MCADLoopPointIterator previous = it;
        StepBackDistinct(previous);
        if (!previous.IsEnd() && previous->m_u == point.m_u && previous->m_v == point.m_v) {
            it = previous;
            return;
        }
    }
    const FinIt fin = it.GetFin();
    if (IsFinStart(it) && PointsOf(fin).size() > 1) {
        const FinIt previousFin = PreviousFinWithPoints(*loop, fin);
        // Asked before the insertion, which gives this fin a new first point.
        const bool shared = previousFin != loop->Fins().end() && (*fin)->StartsAtEndOf(previousFin->Get());
        InsertLoopPointBefore(it, point);
        // One copy in this fin (the walks would skip a second) and one closing the previous.
        if (shared)
            (*previousFin)->AppendPoint(point);
        return;
    }
    InsertLoopPointBefore(it, point);
}

// Removes one stored point and leaves copies in adjoining fins as they are; EraseLoopPointAt takes
// care of those.
void EraseLoopPoint(MCADLoopPointIterator& it)
{
    if (it.IsEnd())
        return;
    const FinIt fin = it.GetFin();
    std::vector<MCADUVLoopPoint>& points = PointsOf(fin);
    if (it.GetPointIndex() < points.size()) {
        points.erase(points.begin() + std::ptrdiff_t(it.GetPointIndex()));
        (*fin)->Touch();
    }
    Normalize(it);
}

void EraseLoopPointAt(MCADLoopPointIterator& it)
{
    // Start is tested first, so a one-point fin is handled as a start. Inner points have no copy
    // in another fin to keep in step.
    if (IsFinStart(it))
        EraseFinStart(it);
    else if (IsFinEnd(it))
        EraseFinEnd(it);
    else
        EraseLoopPoint(it);
}

void EraseWithDuplicates(MCADLoopPointIterator& it, bool raw)
{
    if (raw) {
        EraseLoopPoint(it);
        return;
    }
    if (!MoveToRunStart(it))
        return;
    // Taken by value, since the erasure removes the original.
    const MCADUVLoopPoint point = *it;
    EraseLoopPointAt(it);
    // The iterator may have come to rest on a further identical copy.
    while (!it.IsEnd() && it->SameStrict(point))
        EraseLoopPointAt(it);
}

void SetLoopPoint(MCADLoopPointIterator& it, const MCADUVLoopPoint& point)
{
    if (it.IsEnd())
        return;
    MCADLoop& loop = *it.GetLoop();
    const FinIt fin = it.GetFin();
    std::vector<MCADUVLoopPoint>& points = PointsOf(fin);
    const size_t index = it.GetPointIndex();
    // The old value is needed for both neighbour tests, and with a single fin the writes below
    // change this same vector.
    const MCADUVLoopPoint current = points[index];
    if (index == 0) {
        const FinIt previous = PreviousFinWithPoints(loop, fin);
        // The search wraps round, so the closing copy follows too: replacing index 0 of the single
        // fin A B C A by X gives X B C X. The size test keeps a lone point from being its own
        // neighbour.
        if (previous != loop.Fins().end() && (previous != fin || points.size() > 1) &&
            PointsOf(previous).back().SameStrict(current)) {
            PointsOf(previous).back() = point;
            (*previous)->Touch();
        }
    }
    // Not an alternative to the test above, because a one-point fin may have copies on both sides.
    if (index + 1 == points.size()) {
        const FinIt next = NextFinWithPoints(loop, fin);
        if (next != loop.Fins().end() && (next != fin || points.size() > 1) &&
            PointsOf(next).front().SameStrict(current)) {
            PointsOf(next).front() = point;
            (*next)->Touch();
        }
    }
    points[index] = point;
    (*fin)->Touch();
}

void SetLoopPointUV(MCADLoopPointIterator& it, double u, double v)
{
    // An unchanged position returns early, so the fins aren't touched for nothing.
    if (it.IsEnd() || (it->m_u == u && it->m_v == v))
        return;
    // Starts from the stored point, so its 3D position and flags stay as they were.
    MCADUVLoopPoint point = *it;
    point.m_u = u;
    point.m_v = v;
    SetLoopPoint(it, point);
}

void SetLoopPointBorderPosition(MCADLoopPointIterator& it, int position)
{
    if (it.IsEnd())
        return;
    MCADUVLoopPoint point = *it;
    point.SetBorderPosition(position);
    // Written through SetLoopPoint so that the copies at a junction get the same border position.
    SetLoopPoint(it, point);
}

void SetLoopPointFlags(MCADLoopPointIterator& it, uint32_t mask, bool on)
{
    if (it.IsEnd() || it->HasPointFlags(mask) == on)
        return;
    MCADUVLoopPoint point = *it;
    point.SetPointFlags(mask, on);
    SetLoopPoint(it, point);
}

MCADUVLoopPoint GetFirstLoopPoint(MCADLoop& loop)
{
    MCADLoopPointIterator it(&loop);
    // A loop without points gives a default point, which the caller can't tell from a stored one
    // by the call alone.
    return it.IsEnd() ? MCADUVLoopPoint() : *it;
}

MCADUVLoopPoint GetLastLoopPoint(MCADLoop& loop)
{
    MCADLoopPointIterator it(&loop);
    it.Last();
    return it.IsEnd() ? MCADUVLoopPoint() : *it;
}

// Needs the points in ascending x. Just the points after the index are looked at, so finding all
// close pairs takes a call for each index.
bool HasCloseFollower(const std::vector<MMPoint2d<double>>& sortedByU, size_t index, double tol)
{
    if (index >= sortedByU.size())
        return false;
    const MMPoint2d<double>& p = sortedByU[index];
    for (size_t i = index + 1; i < sortedByU.size(); ++i) {
        const MMPoint2d<double>& q = sortedByU[i];
        // No later point can be nearer in x, so the search ends. With tol 0.1 and p.x = 1, a point
        // at x = 1.05 is measured and one at 1.2 stops the loop.
        if (std::fabs(q.x - p.x) > tol)
            return false;
        if (std::hypot(q.x - p.x, q.y - p.y) <= tol)
            return true;
    }
    return false;
}
