#pragma once
// Trimming loops: a loop is a closed chain of fins whose points make its polygon in the UV
// domain of the face's surface; a face keeps its loops in an MCADLoopList. The point
// iterator walks a loop's points fin by fin; MCADLoopExtremes is the UV box of a loop or
// a loop list with the indices of its extreme points.
#include <cstdint>
#include <list>

#include "cad/core/MCADBoundingBox3D.h"
#include "cad/core/MCADEntity.h"
#include "cad/core/MCADParameters.h"
#include "cad/core/MCADPointLists.h"
#include "cad/loops/MCADFin.h"
#include "cad/surfaces/MCADUVRectangle.h"

class MCADFace;
class MCADLoop;
class MCADLoopList;
class MCADLoopExtremes;

class MCADLoopBase : public MCADEntityTransformable {
public:
    static AClass& Class();
    virtual int GetPointCount(const bool& all) const = 0;
    // The transformable part of another loop.
    virtual void CopyLoopBaseFrom(const MCADLoopBase& other) { CopyTransformableFrom(other); }

protected:
    MCADLoopBase() = default;
};

// A position among a loop's points: a fin of the loop's fin list (its end: past the last
// point) and a point of that fin.
template <class Loop, class FinIterator, class Point>
class MCADLoopPointIteratorT {
public:
    MCADLoopPointIteratorT() = default;
    explicit MCADLoopPointIteratorT(Loop* loop) : m_loop(loop) { Begin(); }

    // The first point of the first fin with points, or the end.
    MCADLoopPointIteratorT& Begin();
    MCADLoopPointIteratorT& SetToEnd();
    // The last point of the last fin with points, or the end.
    MCADLoopPointIteratorT& Last();
    bool IsEnd() const { return !m_loop || m_fin == FinsEnd(); }
    bool IsFirst() const;
    // One stored point on, crossing to the next fin with points; no wrap-around.
    MCADLoopPointIteratorT& AdvanceRaw();
    // On past every point equal (u, v, x, y, z) to the current one: fin junctions once.
    MCADLoopPointIteratorT& Advance();
    // One point back; from the end, the last point; back from the first point: the end.
    MCADLoopPointIteratorT& RetreatRaw();
    MCADLoopPointIteratorT& Retreat();
    // Cyclic steps: after the last point the walk goes on at the first point, skipping
    // (unless raw) the points equal to the last one, so the successor of a closed loop's
    // last point is its second point; and back the same way.
    MCADLoopPointIteratorT& NextCyclic(bool raw);
    MCADLoopPointIteratorT& PreviousCyclic(bool raw);

    Point& operator*() const { return (*m_fin)->Points()[m_point]; }
    Point* operator->() const { return &(*m_fin)->Points()[m_point]; }
    bool operator==(const MCADLoopPointIteratorT& o) const
    {
        return m_loop == o.m_loop && (IsEnd() ? o.IsEnd() : (!o.IsEnd() && m_fin == o.m_fin && m_point == o.m_point));
    }
    bool operator!=(const MCADLoopPointIteratorT& o) const { return !(*this == o); }
    Loop* GetLoop() const { return m_loop; }
    FinIterator GetFin() const { return m_fin; }
    size_t GetPointIndex() const { return m_point; }
    // Stands on the point of the fin (the caller knows it exists).
    void Set(FinIterator fin, size_t point)
    {
        m_fin = fin;
        m_point = point;
    }

private:
    FinIterator FinsBegin() const { return m_loop->Fins().begin(); }
    FinIterator FinsEnd() const { return m_loop->Fins().end(); }
    static bool FinHasPoints(FinIterator f) { return *f && (*f)->HasPoints(); }

    Loop* m_loop = nullptr;
    FinIterator m_fin{};
    size_t m_point = 0;
};

class MCADLoop : public MCADLoopBase {
public:
    static AClass& Class();
    MCADLoop();
    ~MCADLoop() override;

    int GetPointCount(const bool& all) const override;
    virtual bool HasProjectionDistances() const;
    // 1 UV based, 2 3D based when every fin agrees; 4 when they differ; 0 without fins.
    virtual int GetCommonCurveKind() const;
    int GetCommonCurveKindOf() const { return GetCommonCurveKind(); }
    virtual void SetFlags(uint32_t bits) { m_flags |= bits; }
    virtual bool HasFlags(uint32_t bits) const { return (m_flags & bits) == bits; }
    virtual void SetTag(const int32_t& tag) { m_tag = tag; }
    virtual AHandle<MCADLoop> CreateAlternative(const int32_t& kind);
    virtual int CopyTo(MCADLoopList& target, const bool& alternative);
    virtual bool AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const;
    virtual void CopyFrom(const MCADLoop& other);
    // Without fins, or with fewer than four points (fin junctions once).
    virtual bool IsDegenerate() const { return m_fins.empty() || !HasAtLeastPoints(4); }
    virtual bool HasPoints() const;
    virtual bool HasAtLeastPoints(const unsigned& n) const;
    virtual MCADLoopExtremes GetExtremes() const;
    virtual int CollectUVPoints(MCADPoint2dDoubleList& list) const;
    // The points after the first, then the first at the front unless the loop ends on it
    // and closeAgain is false; 0.
    virtual int AppendUVPoints(MCADPoint2dDoubleList& list, const bool& closeAgain) const;
    void SetScale(const double& scale, const bool& propagate) override;

    size_t AddFin(MCADFin* fin);
    void Reverse();
    bool IsValidForFace() const;
    void ClearSampling();

    MCADFace* GetFace() const { return m_face; }
    void SetFace(MCADFace* face) { m_face = face; }
    // The face and the fins' curve surfaces, as the face sets them.
    void AttachToFace(MCADFace* face);
    uint32_t GetFlags() const { return m_flags; }
    int32_t GetTag() const { return m_tag; }
    int32_t GetAlternativeKind() const { return m_alternativeKind; }
    const AHandle<MCADLoop>& GetAlternative() const { return m_alternative; }
    MCADFinList& Fins() { return m_fins; }
    const MCADFinList& Fins() const { return m_fins; }

private:
    uint32_t m_flags = 0;
    MCADFace* m_face = nullptr;
    MCADFinList m_fins;
    int32_t m_alternativeKind = 0;
    int32_t m_tag = 0;
    AHandle<MCADLoop> m_alternative;
};

using MCADLoopPointIterator = MCADLoopPointIteratorT<MCADLoop, MCADFinList::iterator, MCADUVLoopPoint>;
using MCADLoopPointIteratorConst =
    MCADLoopPointIteratorT<const MCADLoop, MCADFinList::const_iterator, const MCADUVLoopPoint>;

class MCADLoopList : public std::list<AHandle<MCADLoop>> {
public:
    MCADLoopList() = default;
    MCADLoopList(const MCADLoopList& other) : std::list<AHandle<MCADLoop>>(other) { CopyState(other); }
    MCADLoopList& operator=(const MCADLoopList& other)
    {
        Assign(other);
        return *this;
    }

    virtual MCADLoopList& Assign(const MCADLoopList& other);
    virtual void CopyState(const MCADLoopList& other);
    virtual void SetListFlags(uint32_t bits) { m_listFlags |= bits; }
    virtual bool HasListFlags(uint32_t bits) const { return (m_listFlags & bits) == bits; }
    virtual void Clear();
    // Needs a list with at least one loop; 0 for an empty one.
    virtual int GetCommonCurveKind() const;
    virtual void ResetLoops();
    virtual bool AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const;
    virtual ~MCADLoopList() = default;
    virtual void SetScale(const double& scale, const bool& propagate);
    virtual bool IsValid() const;
    virtual bool IsReversed() const { return m_reversed; }
    virtual void SetReversed(bool reversed) { m_reversed = reversed; }
    virtual int CopyTo(MCADLoopList& target, const bool& alternative) const;

    // The outer loop (also kept in the list): none with list flag 1 or for an empty list.
    MCADLoop* GetOuterLoop();
    // The outer loop and the loops of its orientation into same, the others into other;
    // the count of same.
    int SplitByOrientation(MCADLoopList& same, MCADLoopList& other) const;
    void AttachLoops(MCADFace* face);
    void SampleLoops(const MCADTriangulationParameters& parameters);
    uint32_t GetListFlags() const { return m_listFlags; }
    const AHandle<MCADLoop>& GetCachedOuterLoop() const { return m_outerLoop; }

private:
    AHandle<MCADLoop> m_outerLoop;
    bool m_reversed = false;
    uint32_t m_listFlags = 0;
};

class MCADLoopExtremes : public MCADUVRectangle {
public:
    MCADLoopExtremes() = default;
    explicit MCADLoopExtremes(const MCADLoop* loop);
    // The box of the list's points, or for list flag 1 the first loop's surface domain;
    // 1 when the box is not empty, else 0.
    static int Compute(MCADLoopExtremes& box, const MCADLoopList& list);

    int32_t m_minUIndex = 0;
    int32_t m_maxUIndex = 0;
    int32_t m_minVIndex = 0;
    int32_t m_maxVIndex = 0;
};

// Fills the extremes from one loop; false (inverted box) for a null loop or one without
// points.
bool ComputeLoopExtremes(const MCADLoop* loop, MCADLoopExtremes& extremes);

// Walks the fins of a loop that hold points.
class MCADFinListIteratorNoEmptyFins {
public:
    explicit MCADFinListIteratorNoEmptyFins(MCADLoop* loop) : m_node(loop->Fins().begin()), m_loop(loop) {}
    MCADFinListIteratorNoEmptyFins(MCADLoop* loop, MCADFinList::iterator node) : m_node(node), m_loop(loop) {}

    MCADFinListIteratorNoEmptyFins& Next();
    MCADFinListIteratorNoEmptyFins& Previous();
    MCADFinListIteratorNoEmptyFins& NextCyclic();
    virtual MCADFinListIteratorNoEmptyFins& SetToEnd()
    {
        m_node = m_loop->Fins().end();
        return *this;
    }
    bool IsEnd() const { return m_node == m_loop->Fins().end(); }
    MCADFinList::iterator GetNode() const { return m_node; }

private:
    static bool IsEmptyFin(MCADFinList::iterator node) { return !*node || (*node)->GetPointCount() == 0; }
    MCADFinList::iterator m_node;
    MCADLoop* m_loop;
};

// ---------------------------------------------------------------- point iterator

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::Begin()
{
    m_point = 0;
    if (!m_loop)
        return *this;
    m_fin = FinsBegin();
    while (m_fin != FinsEnd() && !FinHasPoints(m_fin))
        ++m_fin;
    return *this;
}

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::SetToEnd()
{
    if (m_loop)
        m_fin = FinsEnd();
    m_point = 0;
    return *this;
}

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::Last()
{
    SetToEnd();
    if (!m_loop)
        return *this;
    for (F f = FinsEnd(); f != FinsBegin();) {
        --f;
        if (FinHasPoints(f)) {
            m_fin = f;
            m_point = (*f)->Points().size() - 1;
            break;
        }
    }
    return *this;
}

template <class L, class F, class P>
bool MCADLoopPointIteratorT<L, F, P>::IsFirst() const
{
    MCADLoopPointIteratorT first(m_loop);
    return *this == first;
}

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::AdvanceRaw()
{
    if (IsEnd())
        return *this;
    if (++m_point < (*m_fin)->Points().size())
        return *this;
    m_point = 0;
    do
        ++m_fin;
    while (m_fin != FinsEnd() && !FinHasPoints(m_fin));
    return *this;
}

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::Advance()
{
    if (IsEnd())
        return *this;
    const MCADUVLoopPoint current = **this;
    AdvanceRaw();
    while (!IsEnd() && (**this).SamePosition(current))
        AdvanceRaw();
    return *this;
}

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::RetreatRaw()
{
    if (!m_loop)
        return *this;
    if (IsEnd())
        return Last();
    if (m_point > 0) {
        --m_point;
        return *this;
    }
    for (F f = m_fin; f != FinsBegin();) {
        --f;
        if (FinHasPoints(f)) {
            m_fin = f;
            m_point = (*f)->Points().size() - 1;
            return *this;
        }
    }
    return SetToEnd();
}

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::Retreat()
{
    if (IsEnd())
        return RetreatRaw();
    const MCADUVLoopPoint current = **this;
    RetreatRaw();
    while (!IsEnd() && (**this).SamePosition(current))
        RetreatRaw();
    return *this;
}

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::NextCyclic(bool raw)
{
    if (raw)
        AdvanceRaw();
    else
        Advance();
    if (!IsEnd())
        return *this;
    MCADLoopPointIteratorT last(m_loop);
    last.Last();
    Begin();
    if (raw || last.IsEnd())
        return *this;
    const MCADUVLoopPoint lastPoint = *last;
    while (!IsEnd() && (**this).SamePosition(lastPoint))
        AdvanceRaw();
    return *this;
}

template <class L, class F, class P>
MCADLoopPointIteratorT<L, F, P>& MCADLoopPointIteratorT<L, F, P>::PreviousCyclic(bool raw)
{
    if (!IsFirst())
        return raw ? RetreatRaw() : Retreat();
    if (IsEnd())
        return *this;
    const MCADUVLoopPoint firstPoint = **this;
    Last();
    if (raw)
        return *this;
    while (!IsEnd() && (**this).SamePosition(firstPoint))
        RetreatRaw();
    return *this;
}
