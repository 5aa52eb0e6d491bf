/*
 * Answers questions about one loop or a list of loops on a surface: whether it is closed, joined,
 * inside the domain, large enough and free of crossings, and how long or large it is. Small
 * predicates read the shared parameter record, and the CheckLoop and CheckLoopSet families chain
 * them, writing each outcome into a properties record and stopping at a failure. SelectLoop points
 * the record at a loop along with its face and surface, so the single-loop predicates depend on
 * the last selection. Several tests are borrowed from the correctors, which are handed the same
 * parameters.
 */
#include "cad/correction/MCADLoopAnalysis.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoop.h"
#include "cad/loops/MCADLoopMarks.h"
#include "cad/loops/MCADLoopMeasures.h"
#include "cad/core/MCADException.h"
#include "cad/correction/MCAD2dSweep.h"
#include "cad/correction/MCADPointCorrectors.h"
#include "cad/correction/MCADSetCorrectors.h"
#include "cad/loops/MCADPeriodicImages.h"
#include "cad/loops/MCADLoopPointEditing.h"
#include "cad/loops/MCADLoopSegmentIterator.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"

namespace {

// Reset leaves a state at 0, which is neither of these: 0 means the test was not reached.
constexpr int32_t kPassed = 1;
constexpr int32_t kFailed = 2;

// Records the state; the answer is whether it passed.
bool Record(int32_t& state, bool passed)
{
    // The stored state and the returned answer come from the same value, so calls can be chained
    // with && and the first failure ends the chain, with the later states left untouched.
    state = passed ? kPassed : kFailed;
    return passed;
}

MCADUV UVOf(const MCADUVLoopPoint& p)
{
    return MCADUV(p.m_u, p.m_v);
}

// The segments of the loop, or of every loop of the list, by the segment walk.
template <class Visit>
void ForEachSegment(MCADLoop* loop, Visit visit)
{
    if (loop)
        for (MCADLoopSegmentIterator s(loop, false); !s.IsAtEnd(); s.Next())
            visit(s);
}

template <class Visit>
void ForEachSegment(MCADLoopList* list, Visit visit)
{
    if (list)
        for (const AHandle<MCADLoop>& loop : *list)
            ForEachSegment(loop.Get(), visit);
}

} // namespace

void MCADLoopSetProperties::Reset()
{
    clear();
    m_intersections = m_closePoints = m_containment = m_loopDirections = m_loopErrors = m_degenerate = 0;
}

std::wstring MCADLoopSetProperties::Describe() const
{
    std::wstring text;
    if (m_degenerate == kFailed)
        text += L"degenerate";
    // The checks stop right after recording a loop that fails, so size() numbers that loop from
    // one: if the third recorded loop fails, the text says loop 3 and adds that loop's own
    // description.
    if (m_loopErrors == kFailed)
        text = L"error in loop " + std::to_wstring(size()) + L": " + (empty() ? std::wstring() : back().Describe());
    if (m_intersections == kFailed)
        text += L"intersections";
    if (m_closePoints == kFailed)
        text += L"close points";
    if (m_containment == kFailed)
        text += L"containment";
    if (m_loopDirections == kFailed)
        text += L"loop directions";
    return text;
}

MCADLoopAnalysis::MCADLoopAnalysis() : m_parameters(std::make_unique<MCADLoopCorrectorParameters>()) {}

MCADLoopAnalysis::MCADLoopAnalysis(MCADLoop* loop) : m_parameters(std::make_unique<MCADLoopCorrectorParameters>(loop))
{
}

MCADLoopAnalysis::MCADLoopAnalysis(MCADLoopList* list)
    : m_parameters(std::make_unique<MCADLoopCorrectorParameters>(list))
{
}

MCADLoopAnalysis::MCADLoopAnalysis(const MCADLoopCorrectorParameters& parameters)
    : m_parameters(std::make_unique<MCADLoopCorrectorParameters>(parameters))
{
}

// Changes the shared parameters, and the selection stays in place after the caller is done. A null
// loop clears only the loop and keeps the former face and surface. If the face is missing or its
// surface is not a UV surface, the surface becomes null, and the predicates treat that as a case
// of its own.
void MCADLoopAnalysis::SelectLoop(MCADLoop* loop)
{
    m_parameters->m_loop = loop;
    if (!loop)
        return;
    m_parameters->m_face = loop->GetFace();
    m_parameters->m_surface =
        m_parameters->m_face ? dynamic_cast<MCADUVSurface*>(m_parameters->m_face->GetSurface()) : nullptr;
}

// Hands neighbouring points to the visitor in pairs until it returns false. A closed loop A B C D
// A gives AB, BC, CD and DA, and the repeated A at the end starts no pair.
template <class Visit>
void MCADLoopAnalysis::ForEachPointAndSuccessor(Visit visit) const
{
    MCADLoop* loop = m_parameters->m_loop;
    if (!loop)
        return;
    // A closed loop's last point would pair with its second point and visit the first
    // segment twice: the parity of the seam crossings would be lost.
    MCADLoopPointIterator first(loop), last(loop);
    last.Last();
    const bool closed = !first.IsEnd() && !IsSameLoopIterator(first, last) && first->SamePosition(*last);
    for (MCADLoopPointIterator p(loop); !p.IsEnd(); p.Advance()) {
        if (closed && p->SamePosition(*last) && !IsSameLoopIterator(p, first))
            return;
        MCADLoopPointIterator q = p;
        q.NextCyclic(false);
        if (!q.IsEnd() && !visit(*p, *q))
            return;
    }
}

// A missing or degenerate loop counts as closed. This also keeps the dereference below away from a
// loop without enough points, so a caller that cares must ask HasEnoughPoints first, as CheckLoop
// does.
bool MCADLoopAnalysis::IsClosed() const
{
    MCADLoop* loop = m_parameters->m_loop;
    if (!loop || loop->IsDegenerate())
        return true;
    MCADLoopPointIterator first(loop), last(loop);
    last.Last();
    return first->SameStrict(*last);
}

bool MCADLoopAnalysis::HasEnoughPoints() const
{
    return m_parameters->m_loop && !m_parameters->m_loop->IsDegenerate();
}

bool MCADLoopAnalysis::AreFinsConnected() const
{
    MCADLoop* loop = m_parameters->m_loop;
    if (!loop)
        return false;
    if (loop->IsDegenerate())
        return true;
    // Fins without points are left out, so the fins on either side of one are compared directly.
    std::vector<const MCADFin*> fins;
    for (const AHandle<MCADFin>& fin : loop->Fins())
        if (fin && fin->HasPoints())
            fins.push_back(fin.Get());
    // The modulo makes the last fin meet the first: three fins are tested as 0-1, 1-2 and 2-0, and
    // a single fin must end at its own start.
    for (size_t i = 0; i < fins.size(); ++i)
        if (!fins[i]->EndsAtStartOf(fins[(i + 1) % fins.size()]))
            return false;
    return true;
}

bool MCADLoopAnalysis::IsInDomain() const
{
    MCADLoop* loop = m_parameters->m_loop;
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!loop || !surface)
        return false;
    for (MCADLoopPointIterator p(loop); !p.IsEnd(); p.Advance())
        if (!surface->GetUVLimits().Contains(UVOf(*p)))
            return false;
    return true;
}

// The looser twin of IsInDomain, used by CheckLoopAcceptable where CheckLoop uses the strict one.
// Both fail without a loop or surface, and both pass a loop that has no points.
bool MCADLoopAnalysis::IsInPeriodicDomain() const
{
    MCADLoop* loop = m_parameters->m_loop;
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!loop || !surface)
        return false;
    for (MCADLoopPointIterator p(loop); !p.IsEnd(); p.Advance())
        if (!surface->GetUVLimits().ContainsPeriodic(UVOf(*p)))
            return false;
    return true;
}

bool MCADLoopAnalysis::AreCrossingsMarked() const
{
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!m_parameters->m_loop)
        return false;
    // Without a closed direction there is no seam to cross, so nothing needs a mark.
    if (!surface || !surface->GetUVLimits().IsClosedAny())
        return true;
    bool marked = true;
    // A jump needs the seam mark on both of its ends. Returning the flag stops the walk at the
    // first jump that lacks one.
    ForEachPointAndSuccessor([&](const MCADUVLoopPoint& p, const MCADUVLoopPoint& q) {
        if (surface->IsPeriodJump(UVOf(p), UVOf(q), 0.51) &&
            !(p.HasPointFlags(MCADUVLoopPoint::kSeamMark) && q.HasPointFlags(MCADUVLoopPoint::kSeamMark)))
            marked = false;
        return marked;
    });
    return marked;
}

int MCADLoopAnalysis::CountCrossings(double fraction) const
{
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!surface || !surface->GetUVLimits().IsClosedAny())
        return 0;
    int count = 0;
    ForEachPointAndSuccessor([&](const MCADUVLoopPoint& p, const MCADUVLoopPoint& q) {
        count += surface->IsPeriodJump(UVOf(p), UVOf(q), fraction) ? 1 : 0;
        return true;
    });
    return count;
}

// Counts all period jumps and reports separately those with at least one end on a pole, so atPoles
// can't exceed the result. It is zeroed before the early return, so the caller gets a defined
// value there too.
int MCADLoopAnalysis::CountCrossingsWithPoles(int& atPoles, double fraction) const
{
    atPoles = 0;
    MCADUVSurface* surface = m_parameters->m_surface;
    if (!surface || !surface->GetUVLimits().IsPeriodicFlagAny())
        return 0;
    MCADUVSurfacePoles poles(surface);
    poles.Detect();
    constexpr double kOnPole = 2.220446049250313e-16;
    int count = 0;
    ForEachPointAndSuccessor([&](const MCADUVLoopPoint& p, const MCADUVLoopPoint& q) {
        if (surface->IsPeriodJump(UVOf(p), UVOf(q), fraction)) {
            ++count;
            if (poles.IsOnPole(UVOf(p), kOnPole) || poles.IsOnPole(UVOf(q), kOnPole))
                ++atPoles;
        }
        return true;
    });
    return count;
}

bool MCADLoopAnalysis::FinsJoin(const MCADFin* fin, const MCADFin* nextFin) const
{
    return fin && fin->EndsAtStartOf(nextFin);
}

// Having no list counts as success. The leading :: is needed because this member hides the free
// function of the same name; without it the call would not reach that function.
bool MCADLoopAnalysis::MarkBorderPoints(const MCADUVSurfaceLimits& field, const MCADTriangulationParameters& parameters)
{
    return !m_parameters->m_loopList ||
           ::MarkBorderPoints(*m_parameters->m_loopList, m_parameters->m_surface, field, parameters);
}

bool MCADLoopAnalysis::MarkSeamRuns(const MCADUVSurfaceLimits& field, const MCADTriangulationParameters& parameters)
{
    return !m_parameters->m_loopList ||
           ::MarkSeamRuns(*m_parameters->m_loopList, m_parameters->m_surface, field, parameters);
}

// Leaves the given loop selected, so later single-loop queries refer to it.
bool MCADLoopAnalysis::CheckFinJoints(MCADLoop* loop)
{
    SelectLoop(loop);
    return m_parameters->m_loop && AreFinJointsSound();
}

bool MCADLoopAnalysis::IsPositive() const
{
    return GetLoopOrientation(m_parameters->m_loop) == LoopOrientationPositive;
}

double MCADLoopAnalysis::GetArea() const
{
    return GetLoopArea(m_parameters->m_loop);
}

// Adds the areas as GetLoopArea gives them. PassesAreaTest takes the absolute value of one loop's
// area; here none is taken, so areas of opposite sign cancel.
double MCADLoopAnalysis::GetLoopListArea() const
{
    double area = 0.0;
    if (m_parameters->m_loopList)
        for (const AHandle<MCADLoop>& loop : *m_parameters->m_loopList)
            area += GetLoopArea(loop.Get());
    return area;
}

double MCADLoopAnalysis::GetLoopListLength() const
{
    double length = 0.0;
    ForEachSegment(m_parameters->m_loopList, [&](const MCADLoopSegmentIterator& s) { length += s.Length(); });
    return length;
}

double MCADLoopAnalysis::GetLoopListLength3D() const
{
    double length = 0.0;
    ForEachSegment(m_parameters->m_loopList, [&](const MCADLoopSegmentIterator& s) { length += s.Length3D(); });
    return length;
}

double MCADLoopAnalysis::GetLongestSegment() const
{
    double longest = 0.0;
    ForEachSegment(m_parameters->m_loopList,
                   [&](const MCADLoopSegmentIterator& s) { longest = std::max(longest, s.Length()); });
    return longest;
}

double MCADLoopAnalysis::GetSize3D() const
{
    return GetLoopSize3D(m_parameters->m_loop);
}

bool MCADLoopAnalysis::GetLoopListBounds(MCADUVRectangle& rectangle) const
{
    if (m_parameters->m_loopList)
        ::GetLoopListBounds(*m_parameters->m_loopList, rectangle);
    else
        rectangle.ResetInverted();
    return true;
}

bool MCADLoopAnalysis::CheckLoopWithIntersections(MCADLoop* loop)
{
    SelectLoop(loop);
    MCADLoopProperties properties;
    return CheckLoopWithIntersections(properties);
}

// Returns slightly less than half the shortest segment: for a shortest length of 2 it gives 0.98,
// so circles of that radius around the ends of a segment do not touch. Without a loop the result
// is the largest double, which callers must be ready for.
double MCADLoopAnalysis::GetShortestSegment() const
{
    double shortest = std::numeric_limits<double>::max();
    if (!m_parameters->m_loop)
        return shortest;
    ForEachSegment(m_parameters->m_loop,
                   [&](const MCADLoopSegmentIterator& s) { shortest = std::min(shortest, s.Length()); });
    return 0.49 * shortest;
}

// Finds how near a loop's end points come to the straight line through the adjoining segment,
// scaled by 0.9. If no pair of segments qualifies, the result is 0.9 times the largest double, not
// zero.
double MCADLoopAnalysis::GetNeighbourDistance() const
{
    double d = std::numeric_limits<double>::max();
    if (!m_parameters->m_loop)
        return d;
    MCADLoopSegmentIterator a(m_parameters->m_loop, false);
    if (a.IsAtEnd())
        return 0.9 * d;
    // The comma steps b before the end test, so a and b are consecutive segments throughout. Pairs
    // that do not share a point, or that turn by a right angle or more, are passed over; writing
    // the test as !(x > 0.0) also rejects a NaN cosine.
    for (MCADLoopSegmentIterator b = a; b.Next(), !b.IsAtEnd(); a = b) {
        if (!a.End()->SamePosition(*b.Start()) || !(a.CosineTo(b) > 0.0))
            continue;
        d = std::min({d, a.DistanceFromLine(*b.End()), b.DistanceFromLine(*a.Start())});
    }
    return 0.9 * d;
}

double MCADLoopAnalysis::GetLength() const
{
    double length = 0.0;
    ForEachSegment(m_parameters->m_loop, [&](const MCADLoopSegmentIterator& s) { length += s.Length(); });
    return length;
}

double MCADLoopAnalysis::GetLength3D() const
{
    double length = 0.0;
    ForEachSegment(m_parameters->m_loop, [&](const MCADLoopSegmentIterator& s) { length += s.Length3D(); });
    return length;
}

// Compares the direction in which one fin's curve arrives with that in which the next one leaves,
// using the two model points nearest the joint. The result is 1 for a smooth joint and -1 when the
// second curve runs straight back. Missing curves, a failed evaluation or fewer than two points
// give 0, which AreFinJointsSound accepts.
double GetFinJointCosine(const MCADFin* fin, const MCADFin* nextFin)
{
    if (!fin || !nextFin || !fin->GetCurve() || !nextFin->GetCurve())
        return 0.0;
    MCADPoint3dDoubleList a, b;
    // A curve that cannot give its points leaves the joint without a direction.
    try {
        const MCAD3DVUVSurfaceCurve& ca = *fin->GetCurve();
        const MCAD3DVUVSurfaceCurve& cb = *nextFin->GetCurve();
        ca.PointsInModelInRange(a, ca.GetStartParameter(), ca.GetEndParameter());
        cb.PointsInModelInRange(b, cb.GetStartParameter(), cb.GetEndParameter());
    } catch (const MCADException&) {
        return 0.0;
    }
    if (a.size() < 2 || b.size() < 2)
        return 0.0;
    // A zero vector is returned unchanged instead of being divided by zero, so coinciding points
    // lead to a cosine of 0.
    const auto unit = [](const MCADPoint3& v) {
        const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return n > 0.0 ? v / n : v;
    };
    // Both vectors point against the direction of travel, so their signs cancel in the product.
    // Arriving from (0,0,0) at (1,0,0) and going on to (2,0,0) gives (-1,0,0) twice and a cosine
    // of 1; going back to (0,0,0) gives -1.
    const MCADPoint3 da = unit(*std::next(a.rbegin()) - a.back());
    const MCADPoint3 db = unit(b.front() - *std::next(b.begin()));
    return da.x * db.x + da.y * db.y + da.z * db.z;
}

bool MCADLoopAnalysis::AreFinJointsSound() const
{
    MCADLoop* loop = m_parameters->m_loop;
    if (!loop)
        return false;
    if (loop->Fins().size() < 2)
        return true;
    const MCADUVSurface* surface = m_parameters->m_surface;
    // One hundredth of the shorter domain side: sides of 6 and 2 allow a gap of 0.02. Without a
    // surface the tolerance is 0 and the ends must match exactly.
    const double tol =
        surface ? std::min(surface->GetUVLimits().GetLengthU(), surface->GetUVLimits().GetLengthV()) / 100.0 : 0.0;
    // The step f = g++ gives f the old g before g moves on, so the two stay neighbours. The size
    // test above guarantees that std::next has an element to reach.
    for (auto f = loop->Fins().begin(), g = std::next(f); g != loop->Fins().end(); f = g++) {
        const MCAD3DVUVSurfaceCurve* cf = *f ? (*f)->GetCurve() : nullptr;
        const MCAD3DVUVSurfaceCurve* cg = *g ? (*g)->GetCurve() : nullptr;
        if (!cf || !cg)
            return false;
        MCADCurvePoint endF, startG;
        MCADUV endUV, startUV;
        cf->GetEndPoint(endF);
        cf->GetEndPointUV(endUV);
        cg->GetStartPoint(startG);
        cg->GetStartPointUV(startUV);
        // The two ends may be images of one point across a periodic seam.
        MCADSeamCrossing crossing;
        // A seam crossing settles the joint: the UV gap is then about a period wide and would fail
        // the distance test, so both remaining tests are skipped.
        if (surface) {
            MCADPoint3 onF, onG;
            surface->ProjectPointForCheck(onF, endF);
            surface->ProjectPointForCheck(onG, startG);
            if (FindSeamCrossing(crossing, startUV, surface, endUV, onF, onG))
                continue;
        }
        // The cosine limit rejects only a joint within about 0.00017 radians of a full reversal.
        // Sharp corners short of that are accepted.
        if (std::hypot(endUV.x - startUV.x, endUV.y - startUV.y) > tol ||
            GetFinJointCosine(f->Get(), g->Get()) < -0.9999999850988388)
            return false;
    }
    return true;
}

// Searches the points of all loops together for a pair no farther apart than tol. It uses a sorted
// list of grid cells, and falls back to a sweep over sorted points when the cell numbers can't be
// formed.
bool MCADLoopAnalysis::HasNoClosePointsInSet(double tol) const
{
    MCADLoopList* list = m_parameters->m_loopList;
    if (!list)
        return true;
    MCADPoint2dDoubleList collected;
    for (const AHandle<MCADLoop>& loop : *list)
        if (loop)
            loop->AppendUVPoints(collected, false);
    // A point with a coordinate that is not finite is near nothing.
    std::vector<MMPoint2d<double>> points;
    points.reserve(collected.size());
    for (const MMPoint2d<double>& p : collected)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            points.push_back(p);
    const auto close = [tol](const MMPoint2d<double>& a, const MMPoint2d<double>& b) {
        return std::hypot(a.x - b.x, a.y - b.y) <= tol;
    };

    // Cells of the tolerance's size: a close pair lies in one cell or in neighbouring ones,
    // so points sharing a u (a straight side of the domain) are not compared pairwise.
    constexpr double kLargestCell = 4.0e18;
    // A zero, negative or non-finite tolerance can't serve as a cell size. The limit on the
    // quotient keeps the conversion to int64_t, and the neighbour offsets of one, inside that
    // type's range; converting a larger double would be undefined.
    bool gridFits = tol > 0.0 && std::isfinite(tol);
    for (const MMPoint2d<double>& p : points)
        gridFits = gridFits && std::fabs(p.x / tol) < kLargestCell && std::fabs(p.y / tol) < kLargestCell;
    if (!gridFits) {
        std::sort(points.begin(), points.end(), [](const MMPoint2d<double>& a, const MMPoint2d<double>& b) {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        });
        for (size_t i = 0; i < points.size(); ++i)
            if (HasCloseFollower(points, i, tol))
                return false;
        return true;
    }
    struct Cell {
        int64_t i, j;
        size_t point;
    };
    std::vector<Cell> cells;
    cells.reserve(points.size());
    // Uses floor and not a plain cast, because a cast would round -0.5 and 0.5 both to cell 0. For
    // tol = 0.1, the values 0.19 and 0.21 fall in cells 1 and 2, so a pair 0.02 apart can still
    // straddle a border and neighbours must be searched.
    for (size_t k = 0; k < points.size(); ++k)
        cells.push_back({int64_t(std::floor(points[k].x / tol)), int64_t(std::floor(points[k].y / tol)), k});
    const auto before = [](const Cell& a, const Cell& b) { return a.i < b.i || (a.i == b.i && a.j < b.j); };
    std::sort(cells.begin(), cells.end(), before);
    for (const Cell& c : cells)
        for (int64_t di = 0; di <= 1; ++di)
            for (int64_t dj = -1; dj <= 1; ++dj) {
                if (di == 0 && dj < 0)
                    continue; // that pair is met from the other cell
                // The order looks only at i and j, so the point index in the key has no effect and
                // lower_bound lands on the first entry of the cell. Inside a single cell, the test
                // on the point index lets each pair be compared once.
                const Cell key{c.i + di, c.j + dj, 0};
                for (auto it = std::lower_bound(cells.begin(), cells.end(), key, before);
                     it != cells.end() && it->i == key.i && it->j == key.j; ++it)
                    if (it->point != c.point && (di != 0 || dj != 0 || it->point > c.point) &&
                        close(points[c.point], points[it->point]))
                        return false;
            }
    return true;
}

// Adds up the triangle areas that the first segment forms with each later one. A missing loop, or
// one with fewer than two segments, has size 0.
double GetLoopSize3D(const MCADLoop* loop)
{
    if (!loop)
        return 0.0;
    MCADLoopSegmentIteratorConst first(loop, false);
    if (first.IsAtEnd())
        return 0.0;
    double size = 0.0;
    MCADLoopSegmentIteratorConst s = first;
    for (s.Next(); !s.IsAtEnd(); s.Next())
        size += first.TriangleArea3D(s);
    return size;
}

// The analysis tolerance is a fraction of each domain length: 0.001 on lengths 2 and 5 gives sizes
// 0.002 and 0.005 and an area of 0.00001. On an unbounded domain there is no length to scale by,
// so the tolerance is used as it is. Without a surface the outputs stay unset.
bool MCADLoopAnalysis::GetMinimumSize(double sizes[2], double& area) const
{
    const MCADUVSurface* surface = m_parameters->m_surface;
    if (!surface)
        return false;
    const double t = m_parameters->GetAnalysisTolerance();
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    const bool unbounded = limits.IsUnboundedAny();
    sizes[0] = unbounded ? t : t * limits.GetLengthU();
    sizes[1] = unbounded ? t : t * limits.GetLengthV();
    area = sizes[0] * sizes[1];
    return true;
}

// Passes when there is nothing to measure. Otherwise the loop must reach the minimum extent in u,
// in v and in area; the absolute area is used so that the loop's direction does not matter.
bool MCADLoopAnalysis::PassesAreaTest() const
{
    MCADUVSurface* surface = m_parameters->m_surface;
    MCADLoop* loop = m_parameters->m_loop;
    if (!surface || !loop || MCADLoopPointIterator(loop).IsEnd())
        return true;
    double sizes[2];
    double minArea = 0.0;
    GetMinimumSize(sizes, minArea);
    MCADUVRectangle box;
    GetLoopBounds(loop, box);
    if (!(box.Length(0) < sizes[0] || box.Length(1) < sizes[1] || std::fabs(GetLoopArea(loop)) < minArea))
        return true;
    // Loops in a list with this flag get a second test in model space; in other lists, being too
    // small in UV is final.
    MCADLoopList* list = m_parameters->m_loopList;
    if (!list || !list->HasListFlags(4))
        return false;
    // Measures what the minimum UV step amounts to in 3D at the lower corner of the domain, and
    // requires the loop's 3D length to exceed it. The far point is moved into the domain so that
    // the surface is evaluated inside its limits.
    const MCADUVSurfaceLimits& limits = surface->GetUVLimits();
    const MCADUV r0(limits.GetLower(0), limits.GetLower(1));
    MCADUV r1(r0.x + sizes[0], r0.y + sizes[1]);
    limits.MoveIntoDomainBoth(r1);
    MCADPoint3 s0, s1;
    surface->Evaluate(s0, r0);
    surface->Evaluate(s1, r1);
    const MCADPoint3 d = s1 - s0;
    return GetLength3D() > std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Six or more points are enough once the area test has passed. A loop of four or five points must
// also have a 3D size of at least the squared 3D distance, so a distance of 0.1 asks for 0.01.
bool MCADLoopAnalysis::IsSignificant() const
{
    MCADLoop* loop = m_parameters->m_loop;
    if (!loop)
        return false;
    const int n = loop->GetPointCount(false);
    if (n < 4 || !loop->IsValidForFace() || !PassesAreaTest())
        return false;
    if (n >= 6)
        return true;
    const double d = m_parameters->GetDistance3D();
    return !(d * d > GetLoopSize3D(loop));
}

// One loop that has points but is not significant fails the whole list at once, while null loops
// and loops without points are ignored. A list made up only of those fails too. The last loop
// examined stays selected.
bool MCADLoopAnalysis::AreLoopsSignificant()
{
    MCADLoopList* list = m_parameters->m_loopList;
    bool significant = false;
    if (!list)
        return false;
    for (AHandle<MCADLoop>& loop : *list) {
        if (!loop)
            continue;
        SelectLoop(loop.Get());
        if (IsSignificant())
            significant = true;
        else if (!MCADLoopPointIterator(loop.Get()).IsEnd())
            return false;
    }
    return significant;
}

bool MCADLoopAnalysis::IsLoopSetFreeOfIntersections() const
{
    if (!m_parameters->m_loopList)
        return true;
    MCAD2dSweepAlgorithmNotifierIntersectionCheck check;
    MCAD2dSweepAlgorithm sweep(&check);
    AddLoops(sweep, *m_parameters->m_loopList);
    return sweep.Run();
}

// With fewer than three loops, or no cached outer loop, the sweep is skipped and the test passes.
// A caller that wants it to mean something must have the outer loop cached beforehand.
bool MCADLoopAnalysis::IsLoopSetContainmentValid() const
{
    MCADLoopList* list = m_parameters->m_loopList;
    if (!list || list->size() < 3 || !list->GetCachedOuterLoop())
        return true;
    MCAD2dSweepAlgorithmNotifierContainmentCheck check;
    check.m_outerLoop = list->GetCachedOuterLoop().Get();
    MCAD2dSweepAlgorithm sweep(&check);
    AddLoops(sweep, *list);
    return sweep.Run();
}

bool MCADLoopAnalysis::IsFreeOfSelfIntersections() const
{
    if (!m_parameters->m_loop)
        return true;
    // Wraps the loop in a list of one, so it goes through the same sweep as a whole set.
    MCADLoopList alone;
    alone.push_back(AHandle<MCADLoop>(m_parameters->m_loop));
    MCAD2dSweepAlgorithmNotifierIntersectionCheck check;
    MCAD2dSweepAlgorithm sweep(&check);
    AddLoops(sweep, alone);
    return sweep.Run();
}

// This and the next three tests ask the matching corrector for its own check, so analysis and
// correction judge by one rule. The corrector gets a plain pointer to the parameters, which
// outlive it here.
bool MCADLoopAnalysis::HasNoSmallFins() const
{
    MCADLoopCorrectorSmallFins corrector;
    corrector.SetParameters(m_parameters.get());
    return corrector.HasNoSmallFins();
}

bool MCADLoopAnalysis::HasNoSpikes() const
{
    MCADLoopCorrectorSpikes corrector;
    corrector.SetParameters(m_parameters.get());
    return corrector.IsSpikeFree();
}

bool MCADLoopAnalysis::HasNoClosePoints() const
{
    MCADLoopCorrectorClosePointsEpsilon corrector;
    corrector.SetParameters(m_parameters.get());
    return corrector.HasNoClosePoints();
}

bool MCADLoopAnalysis::HasConsistentLoopDirections() const
{
    MCADLoopSetCorrectorLoopDirection corrector;
    corrector.SetParameters(m_parameters.get());
    return corrector.CheckLoopDirections();
}

// The order matters. HasEnoughPoints comes first because IsClosed and AreFinsConnected let a
// degenerate loop pass, so a later position would hide the real cause. States after the first
// failure keep their reset value.
bool MCADLoopAnalysis::CheckLoop(MCADLoopProperties& properties)
{
    properties.Reset();
    return Record(properties.m_degenerate, HasEnoughPoints()) && Record(properties.m_closed, IsClosed()) &&
           Record(properties.m_finConnection, AreFinsConnected()) && Record(properties.m_inDomain, IsInDomain()) &&
           Record(properties.m_uvBoundaryCrossing, AreCrossingsMarked()) &&
           Record(properties.m_smallFinTest, HasNoSmallFins()) && Record(properties.m_spikes, HasNoSpikes()) &&
           Record(properties.m_closePoints, HasNoClosePoints());
}

// A milder set of tests than CheckLoop: it accepts points in the periodic domain and leaves out
// small fins, spikes and close points, but adds the area test. It does not test for degenerate
// loops itself.
bool MCADLoopAnalysis::CheckLoopAcceptable(MCADLoopProperties& properties)
{
    properties.Reset();
    if (!(Record(properties.m_closed, IsClosed()) && Record(properties.m_finConnection, AreFinsConnected()) &&
          Record(properties.m_inDomain, IsInPeriodicDomain()) &&
          Record(properties.m_uvBoundaryCrossing, AreCrossingsMarked())))
        return false;
    return Record(properties.m_areaTest, PassesAreaTest());
}

bool MCADLoopAnalysis::CheckLoopWithIntersections(MCADLoopProperties& properties)
{
    return CheckLoop(properties) && Record(properties.m_intersections, IsFreeOfSelfIntersections());
}

// Tests the loops one by one and the set as a whole only when all of them have passed, so the
// sweeps work on loops that are closed, joined and inside the domain. Loops without points are
// skipped and get no record, and so do not count in the number that Describe prints.
bool MCADLoopAnalysis::CheckLoopSet(MCADLoopSetProperties& properties)
{
    properties.Reset();
    MCADLoopList* list = m_parameters->m_loopList;
    if (!Record(properties.m_degenerate, list && !list->empty()))
        return false;
    for (AHandle<MCADLoop>& loop : *list) {
        if (!loop || MCADLoopPointIterator(loop.Get()).IsEnd())
            continue;
        SelectLoop(loop.Get());
        MCADLoopProperties record;
        const bool passed = CheckLoop(record);
        properties.push_back(record);
        if (!passed)
            return Record(properties.m_loopErrors, false);
    }
    properties.m_loopErrors = kPassed;
    if (!Record(properties.m_closePoints,
                HasNoClosePointsInSet(m_parameters->m_triangulationParameters.GetSegmentation().GetPointTolerance())))
        return false;
    return Record(properties.m_intersections, IsLoopSetFreeOfIntersections()) &&
           Record(properties.m_containment, IsLoopSetContainmentValid()) &&
           Record(properties.m_loopDirections, HasConsistentLoopDirections());
}

// Follows the same course as CheckLoopSet with the milder loop test, and without the search for
// close points across loops. Only null loops are skipped here, so a loop without points does get a
// record.
bool MCADLoopAnalysis::CheckLoopSetAcceptable(MCADLoopSetProperties& properties)
{
    properties.Reset();
    MCADLoopList* list = m_parameters->m_loopList;
    if (!list || list->empty())
        return Record(properties.m_degenerate, false);
    // Insignificant loops fail the set, but every loop is still tested and recorded.
    const bool significant = Record(properties.m_degenerate, AreLoopsSignificant());
    for (AHandle<MCADLoop>& loop : *list) {
        if (!loop)
            continue;
        SelectLoop(loop.Get());
        MCADLoopProperties record;
        const bool passed = CheckLoopAcceptable(record);
        properties.push_back(record);
        if (!passed)
            return Record(properties.m_loopErrors, false);
    }
    // Reached only when each loop passed its own test. The set still fails, and m_degenerate and
    // m_loopErrors are then both marked as failed.
    if (!significant)
        return Record(properties.m_loopErrors, false);
    properties.m_loopErrors = kPassed;
    return Record(properties.m_intersections, IsLoopSetFreeOfIntersections()) &&
           Record(properties.m_containment, IsLoopSetContainmentValid()) &&
           Record(properties.m_loopDirections, HasConsistentLoopDirections());
}
