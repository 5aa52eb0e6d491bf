/*
 * Manages loops as ordered lists of fins, and lists of such loops for a face. Attaching a face
 * gives the fins' curves their surface, after which SampleLoops fills the fins' points, each fin
 * continuing from the one before. Bounds, outer-loop choice and splitting by orientation work on
 * those points, so they need sampling first and have little to go on after ClearSampling. Loops
 * and fins are held by handles that may be null, and the walks over them test for that. A fin's
 * pointer back to its loop is raw and is maintained by AddFin and the loop's destructor.
 */
#include "cad/loops/MCADLoop.h"

#include <algorithm>
#include <new>

#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoopMeasures.h"
#include "cad/surfaces/MCADSurface.h"

namespace {
AnObject* CreateCadLoop()
{
    return new (std::nothrow) MCADLoop();
}

// The kind every element answers when they agree, 4 when they differ, 0 without elements.
template <class Handles>
int CommonCadCurveKind(const Handles& elements)
{
    // Here -1 means that no element has been seen yet. A null element counts as kind 0, so kinds
    // 1, 1 give 1, while 1, 2 or 1 and a null give 4.
    int kind = -1;
    for (const auto& element : elements) {
        const int k = element ? element->GetCommonCurveKindOf() : 0;
        if (kind == -1)
            kind = k;
        else if (k != kind)
            return 4;
    }
    return kind == -1 ? 0 : kind;
}

// keep false: the first element empties the box; then every element adds itself.
template <class Handles>
bool AddCadElementsToBox(const Handles& elements, MCADBoundingBox3D& box, bool keep)
{
    // An empty list returns before touching the box, even when keep is false.
    if (elements.empty())
        return false;
    if (!keep && elements.front())
        elements.front()->AddToBoundingBox(box, false);
    for (const auto& element : elements)
        if (element)
            element->AddToBoundingBox(box, true);
    return true;
}
} // namespace

AClass& MCADLoopBase::Class()
{
    static AClass cls(L"CAD Loop Base Class", 520, int32_t(sizeof(MCADLoopBase)), nullptr,
                      {&MCADEntityTransformable::Class()});
    return cls;
}

AClass& MCADLoop::Class()
{
    static AClass cls(L"CAD Loop", 521, int32_t(sizeof(MCADLoop)), &CreateCadLoop, {&MCADLoopBase::Class()});
    return cls;
}

MCADLoop::MCADLoop() : _AnObject(Class()) {}

MCADLoop::~MCADLoop()
{
    // Fins are shared through handles and can outlive the loop, so their raw back pointer has to
    // be cleared. The comparison spares a fin that has since been added to another loop.
    for (AHandle<MCADFin>& fin : m_fins)
        if (fin && fin->GetLoop() == this)
            fin->SetLoop(nullptr);
}

int MCADLoop::GetPointCount(const bool& all) const
{
    int count = 0;
    // Counts stored points, including end points that neighbouring fins both hold: two fins of
    // three points give 6. Otherwise the count is what the point iterator visits.
    if (all) {
        for (const AHandle<MCADFin>& fin : m_fins)
            if (fin)
                count += fin->GetPointCount();
        return count;
    }
    for (MCADLoopPointIteratorConst p(this); !p.IsEnd(); p.Advance())
        ++count;
    return count;
}

bool MCADLoop::HasProjectionDistances() const
{
    for (const AHandle<MCADFin>& fin : m_fins)
        if (fin)
            for (const MCADUVLoopPoint& p : fin->Points())
                if (p.m_parameter >= 0.0)
                    return true;
    return false;
}

int MCADLoop::GetCommonCurveKind() const
{
    return CommonCadCurveKind(m_fins);
}

AHandle<MCADLoop> MCADLoop::CreateAlternative(const int32_t& kind)
{
    // 521 is the number under which MCADLoop::Class is registered. The cast gives null if nothing
    // was created.
    AHandle<MCADLoop> alternative(dynamic_cast<MCADLoop*>(CreateCadObject(521)));
    if (!alternative)
        return alternative;
    m_alternative = alternative;
    // The new loop has no fins yet, so this only sets its face; fins added later are not reached
    // by this call.
    alternative->AttachToFace(m_face);
    m_alternativeKind = kind;
    Touch();
    return alternative;
}

int MCADLoop::CopyTo(MCADLoopList& target, const bool& alternative)
{
    MCADLoopList temporary;
    int result = 0;
    // There is no early exit on 2, since a later fin's CheckCurve override may still add loops to
    // the temporary list.
    for (AHandle<MCADFin>& fin : m_fins)
        if (fin && fin->CheckCurve(temporary) == 2)
            result = 2;
    // Loops delivered by the curve checks take the place of this loop and of its alternative. When
    // an alternative is asked for and none exists, the target gets nothing.
    if (!temporary.empty()) {
        for (AHandle<MCADLoop>& loop : temporary)
            target.push_back(loop);
    } else if (!alternative) {
        target.push_back(AHandle<MCADLoop>(this));
    } else if (m_alternative) {
        target.push_back(m_alternative);
    }
    return result;
}

bool MCADLoop::AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const
{
    return AddCadElementsToBox(m_fins, box, keep);
}

void MCADLoop::CopyFrom(const MCADLoop& other)
{
    if (&other == this)
        return;
    // Fins are not copied: this loop keeps its own. The alternative is shared with the other loop.
    CopyTransformableFrom(other);
    m_flags = other.m_flags;
    m_face = other.m_face;
    m_alternativeKind = other.m_alternativeKind;
    m_tag = other.m_tag;
    m_alternative = other.m_alternative;
}

bool MCADLoop::HasPoints() const
{
    for (const AHandle<MCADFin>& fin : m_fins)
        if (fin && fin->HasPoints())
            return true;
    return false;
}

bool MCADLoop::HasAtLeastPoints(const unsigned& n) const
{
    MCADLoopPointIteratorConst p(this);
    if (p.IsEnd())
        return false;
    // Reaching this line proves there is one point, which settles n = 0 and n = 1. A loop without
    // points is therefore false even for n = 0. Beyond that, the walk stops at the n-th point.
    if (n <= 1)
        return true;
    unsigned count = 0;
    for (; !p.IsEnd(); p.Advance())
        if (++count >= n)
            return true;
    return false;
}

MCADLoopExtremes MCADLoop::GetExtremes() const
{
    return MCADLoopExtremes(this);
}

int MCADLoop::CollectUVPoints(MCADPoint2dDoubleList& list) const
{
    if (IsDegenerate())
        return 0;
    int count = 0;
    for (const AHandle<MCADFin>& fin : m_fins)
        if (fin)
            count += fin->CollectPointsExceptLast(list);
    return count;
}

int MCADLoop::AppendUVPoints(MCADPoint2dDoubleList& list, const bool& closeAgain) const
{
    if (IsDegenerate())
        return 0;
    MCADLoopPointIteratorConst p(this);
    const MCADUV first(p->m_u, p->m_v);
    for (p.Advance(); !p.IsEnd(); p.Advance())
        list.emplace_back(p->m_u, p->m_v);
    // If the walk came back to its start, the closing point already stands for it: A, B, C, A
    // gives B, C, A. With closeAgain set, the result is A, B, C, A.
    if (!closeAgain && !list.empty() && list.back() == first)
        return 0;
    // This puts the start ahead of whatever the list held on entry, so the points are in loop
    // order only if the list came in empty. The return value is 0 on each path and carries no
    // count.
    list.push_front(first);
    return 0;
}

void MCADLoop::SetScale(const double& scale, const bool& propagate)
{
    MCADLoopBase::SetScale(scale, propagate);
    if (!propagate)
        return;
    for (AHandle<MCADFin>& fin : m_fins)
        if (fin)
            fin->SetScale(scale, true);
    // CopyFrom can leave a loop as its own alternative, when the source's alternative was this
    // loop; without the comparison the call would recurse without end.
    if (m_alternative && m_alternative.Get() != this)
        m_alternative->SetScale(scale, true);
}

size_t MCADLoop::AddFin(MCADFin* fin)
{
    // A null fin is stored as well and takes up an index.
    m_fins.push_back(AHandle<MCADFin>(fin));
    // The fin finds its surface through this pointer, so add it before giving it a plain curve to
    // wrap.
    if (fin)
        fin->SetLoop(this);
    Touch();
    return m_fins.size() - 1;
}

void MCADLoop::Reverse()
{
    // Both levels have to turn round: fins A-B, B-C become C-B, B-A. Reversing just the list would
    // break the joints between fins.
    m_fins.reverse();
    for (AHandle<MCADFin>& fin : m_fins)
        if (fin)
            fin->Reverse();
    Touch();
}

bool MCADLoop::IsValidForFace() const
{
    if (m_fins.empty() || !m_face)
        return false;
    // One null fin, one fin without a valid curve or one on another surface or scale rejects the
    // whole loop.
    for (const AHandle<MCADFin>& fin : m_fins)
        if (!fin || !fin->IsCurveSurfaceValid() || !fin->IsOnSurfaceOf(*m_face))
            return false;
    return true;
}

void MCADLoop::ClearSampling()
{
    for (AHandle<MCADFin>& fin : m_fins)
        if (fin)
            fin->Points().clear();
}

void MCADLoop::AttachToFace(MCADFace* face)
{
    m_face = face;
    // The curves keep their own surface reference, which has to follow the face; a null face
    // clears it.
    for (AHandle<MCADFin>& fin : m_fins)
        if (fin)
            fin->SetSurfaceFromFace(face);
}

// ---------------------------------------------------------------- MCADLoopList

MCADLoopList& MCADLoopList::Assign(const MCADLoopList& other)
{
    if (&other == this)
        return *this;
    // Copies handles, so both lists refer to the same loops. The outer loop is not carried over,
    // as GetOuterLoop works it out on each call.
    std::list<AHandle<MCADLoop>>::operator=(other);
    CopyState(other);
    return *this;
}

void MCADLoopList::CopyState(const MCADLoopList& other)
{
    m_reversed = other.m_reversed;
    m_listFlags = other.m_listFlags;
}

void MCADLoopList::Clear()
{
    clear();
    m_outerLoop.Release();
    m_reversed = false;
    m_listFlags = 0;
}

int MCADLoopList::GetCommonCurveKind() const
{
    return CommonCadCurveKind(*this);
}

void MCADLoopList::ResetLoops()
{
    for (AHandle<MCADLoop>& loop : *this)
        if (loop)
            loop->ClearSampling();
}

bool MCADLoopList::AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const
{
    return AddCadElementsToBox(*this, box, keep);
}

void MCADLoopList::SetScale(const double& scale, const bool& propagate)
{
    // The list has no scale of its own, so without propagation there is nothing to do.
    if (!propagate)
        return;
    for (AHandle<MCADLoop>& loop : *this)
        if (loop)
            loop->SetScale(scale, true);
}

bool MCADLoopList::IsValid() const
{
    if (empty())
        return false;
    for (const AHandle<MCADLoop>& loop : *this)
        if (!loop || !loop->IsValidForFace())
            return false;
    return true;
}

int MCADLoopList::CopyTo(MCADLoopList& target, const bool& alternative) const
{
    // Clearing the target would otherwise destroy the source.
    if (&target == this)
        return 1;
    target.Clear();
    // Has to follow Clear, which resets the same flags.
    target.CopyState(*this);
    for (const AHandle<MCADLoop>& loop : *this)
        if (loop)
            loop->CopyTo(target, alternative);
    return 1;
}

MCADLoop* MCADLoopList::GetOuterLoop()
{
    // Released first so that the early return does not leave an earlier answer behind.
    m_outerLoop.Release();
    if (HasListFlags(1) || empty())
        return nullptr;
    if (size() == 1) {
        MCADLoop* only = front().Get();
        if (only && only->HasPoints())
            m_outerLoop = only;
        return m_outerLoop.Get();
    }
    // Loops marked with flag 2: each one toggles the mark; the last taken while it was
    // clear wins when the mark ends set.
    MCADLoop* taken = nullptr;
    MCADLoop* firstTaken = nullptr;
    bool mark = false;
    for (const AHandle<MCADLoop>& loop : *this) {
        if (!loop || !loop->HasFlags(2) || !loop->HasPoints())
            continue;
        // With marked loops A, B, C, A is taken, B clears the mark and C is taken, so C wins. With
        // only A and B the mark ends clear; the boxes decide below, and A remains as the fallback.
        if (!mark) {
            taken = loop.Get();
            if (!firstTaken)
                firstTaken = taken;
        }
        mark = !mark;
    }
    if (mark) {
        m_outerLoop = taken;
        return taken;
    }
    std::vector<MCADUVRectangle> boxes;
    std::vector<AHandle<MCADLoop>> loops;
    const int largest = FindLargestLoop(boxes, loops, *this);
    MCADLoop* candidate = loops.empty() ? nullptr : loops[size_t(largest)].Get();
    // The largest loop is accepted only if its UV box contains the box of each other loop that has
    // points. Boxes are compared, not outlines, and boxes and loops share one index.
    bool containsAll = candidate && candidate->HasPoints();
    for (size_t i = 0; containsAll && i < loops.size(); ++i)
        if (int(i) != largest && loops[i] && loops[i]->HasPoints() && !boxes[size_t(largest)].Contains(boxes[i]))
            containsAll = false;
    // Both choices can be null, in which case there is no outer loop.
    m_outerLoop = containsAll ? candidate : firstTaken;
    return m_outerLoop.Get();
}

int MCADLoopList::SplitByOrientation(MCADLoopList& same, MCADLoopList& other) const
{
    std::vector<MCADUVRectangle> boxes;
    std::vector<AHandle<MCADLoop>> loops;
    const int outer = FindLargestLoop(boxes, loops, *this);
    // Has to come before the indexing below, which needs at least one loop.
    if (loops.empty())
        return int(same.size());
    const LoopOrientation orientation = GetLoopOrientation(loops[size_t(outer)].Get());
    // The largest loop sets the reference orientation and goes in ahead of the others. With two
    // holes running the opposite way, same gains one loop and other gains two.
    same.push_back(loops[size_t(outer)]);
    for (size_t i = 0; i < loops.size(); ++i) {
        if (int(i) == outer)
            continue;
        if (GetLoopOrientation(loops[i].Get()) == orientation)
            same.push_back(loops[i]);
        else
            other.push_back(loops[i]);
    }
    // Neither list is cleared, so the count includes loops that were in same on entry.
    return int(same.size());
}

void MCADLoopList::AttachLoops(MCADFace* face)
{
    for (AHandle<MCADLoop>& loop : *this)
        if (loop)
            loop->AttachToFace(face);
}

void MCADLoopList::SampleLoops(const MCADTriangulationParameters& parameters)
{
    for (AHandle<MCADLoop>& loop : *this) {
        if (!loop)
            continue;
        // Starts afresh for each loop, so a loop's first fin is not tied to the end of the loop
        // before.
        const MCADFin* previous = nullptr;
        for (AHandle<MCADFin>& fin : loop->Fins()) {
            if (!fin)
                continue;
            fin->Segment(parameters.GetSegmentation(), previous);
            // A fin without a curve keeps its points in Segment and still gives the next fin its
            // start.
            previous = fin.Get();
        }
    }
}

// ---------------------------------------------------------------- extremes

MCADLoopExtremes::MCADLoopExtremes(const MCADLoop* loop)
{
    ComputeLoopExtremes(loop, *this);
}

int MCADLoopExtremes::Compute(MCADLoopExtremes& box, const MCADLoopList& list)
{
    // With list flag 1 the loops' points are not consulted and the surface's UV limits serve as
    // the box; GetOuterLoop likewise names no loop then.
    if (!list.HasListFlags(1)) {
        if (list.empty())
            return 0;
        GetLoopListBounds(list, box);
    } else if (!list.empty() && list.front() && list.front()->GetFace()) {
        if (const auto* surface = dynamic_cast<const MCADUVSurface*>(list.front()->GetFace()->GetSurface()))
            box.CopyFrom(surface->GetUVLimits());
    }
    return box.IsEmpty() ? 0 : 1;
}

bool ComputeLoopExtremes(const MCADLoop* loop, MCADLoopExtremes& extremes)
{
    // Done before the early return, so a null or unsampled loop leaves inverted extents rather
    // than old ones.
    extremes.ResetInverted();
    if (!loop || !loop->HasPoints())
        return false;
    int32_t k = 0;
    for (MCADLoopPointIteratorConst p(loop); !p.IsEnd(); p.Advance(), ++k) {
        const double u = p->m_u, v = p->m_v;
        // The first point sets both ends of both axes, so a later value cannot be below the
        // minimum and above the maximum at once, and else-if is enough.
        if (k == 0) {
            extremes.SetToPoint(MCADUV(u, v));
            extremes.m_minUIndex = extremes.m_maxUIndex = extremes.m_minVIndex = extremes.m_maxVIndex = 0;
            continue;
        }
        // Strict comparison keeps the first of equal extremes: u values 3, 1, 5, 1 give minimum 1
        // at index 1 and maximum 5 at index 2. Indices count along the whole loop, not within a
        // fin.
        if (u < extremes.RawUMin()) {
            extremes.Limits(0).SetMinRaw(u);
            extremes.m_minUIndex = k;
        } else if (u > extremes.RawUMax()) {
            extremes.Limits(0).SetMaxRaw(u);
            extremes.m_maxUIndex = k;
        }
        if (v < extremes.RawVMin()) {
            extremes.Limits(1).SetMinRaw(v);
            extremes.m_minVIndex = k;
        } else if (v > extremes.RawVMax()) {
            extremes.Limits(1).SetMaxRaw(v);
            extremes.m_maxVIndex = k;
        }
    }
    return true;
}

// ---------------------------------------------------------------- fin iterator

MCADFinListIteratorNoEmptyFins& MCADFinListIteratorNoEmptyFins::Next()
{
    MCADFinList& fins = m_loop->Fins();
    if (m_node == fins.end())
        return *this;
    // Steps at least once, even from a filled fin, then passes over empty ones. It may stop at the
    // end.
    do
        ++m_node;
    while (m_node != fins.end() && IsEmptyFin(m_node));
    return *this;
}

MCADFinListIteratorNoEmptyFins& MCADFinListIteratorNoEmptyFins::Previous()
{
    MCADFinList& fins = m_loop->Fins();
    // The end is a resting place here: calling this there does not step back to the last fin.
    if (m_node == fins.end())
        return *this;
    do {
        // Tested before each decrement, since a list iterator must not move before begin. Running
        // out of filled fins on the way back also lands on the end.
        if (m_node == fins.begin())
            return SetToEnd();
        --m_node;
    } while (IsEmptyFin(m_node));
    return *this;
}

MCADFinListIteratorNoEmptyFins& MCADFinListIteratorNoEmptyFins::NextCyclic()
{
    Next();
    // Next stays put at the end, so a call made there wraps to the first node too.
    if (m_node == m_loop->Fins().end() || IsEmptyFin(m_node))
        m_node = m_loop->Fins().begin();
    return *this;
}
