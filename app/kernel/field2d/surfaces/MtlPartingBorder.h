#pragma once
// The parting border of a parting surface: closed contours whose points carry heights and
// stand on a point element, the pair of a lower and an upper half-field point. Points of
// neighbouring contours on the same elements are linked: a height set on one is seen by
// the others, and a point whose outgoing segment another contour runs the other way has
// that point as its twin.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>
#include "kernel/mesh/containers/M3dBorder.h"

struct MtlPartingBorderElement;
class MtlPartingBorderContour;
class MtlPartingBorder;
struct MPartingBorderPointElement;
using MtlPartingBorderPoint = M3dBorderPoint<double, MtlPartingBorderElement>;

// The heights of a border point.
struct MtlPartingBorderPointZData {
    int32_t height = 0;
    int32_t lower[2] = {0, 0}; // where the lower half meets it from the previous / towards the next segment
    int32_t upper[2] = {0, 0};
    uint8_t heightSet = 0;
};

// Kind bits of a border point.
enum : uint8_t { BORDER_POINT_INSERTED = 1, BORDER_POINT_DETACHED = 2, BORDER_POINT_PROJECTED = 8 };

struct MtlPartingBorderElement : MtlPartingBorderPointZData {
    int32_t scratch = 0;
    uint8_t mark = 0;
    uint8_t linked = 1;
    uint8_t kind = 0;
    uint8_t inherited = 0; // taken over from the point a new point follows
    uint32_t tag = 0xFFFF;
    MPartingBorderPointElement* pointElement = nullptr;
    MtlPartingBorderPoint* twin = nullptr;
    MtlPartingBorderContour* contour = nullptr;
    MtlPartingBorder* border = nullptr;
    int32_t spare = 0;
};

// A pair of field points (numbers in the lower and upper half-field, NONE when missing)
// and the border points placed on it.
struct MPartingBorderPointElement {
    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    uint32_t lower = NONE;
    uint32_t upper = NONE;
    uint32_t counter = 0; // tells apart elements of one pair
    std::vector<MtlPartingBorderPoint*> points;
};

// The point elements of a parting-surface list, ordered by lower point, upper point and
// counter; they stay where they are while the list lives.
class MPartingBorderPointElements {
public:
    // The element of the pair with this counter, made when missing.
    MPartingBorderPointElement* FindOrAdd(uint32_t lower, uint32_t upper, uint32_t counter = 0);
    MPartingBorderPointElement* Find(uint32_t lower, uint32_t upper, uint32_t counter = 0) const;
    // A new element of the pair with a counter no element of the pair has.
    MPartingBorderPointElement* AddDistinct(uint32_t lower, uint32_t upper);
    size_t size() const { return m_elements.size(); }
    // The element without field points that free points share.
    MPartingBorderPointElement* Free()
    {
        return FindOrAdd(MPartingBorderPointElement::NONE, MPartingBorderPointElement::NONE);
    }

private:
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::unique_ptr<MPartingBorderPointElement>> m_elements;
};

class MtlPartingBorderContour
    : public M3dBorderContourBase<double, MtlPartingBorderElement, MtlPartingBorderPoint, MtlPartingBorderContour> {
public:
    // One more than the number of contours made before in this process (the first is 1).
    MtlPartingBorderContour();
    const uint32_t number;
};

class MtlPartingSurface;
class M2dField;

class MtlPartingBorder : public M3dBorder<double, MtlPartingBorderElement, MtlPartingBorderContour> {
public:
    explicit MtlPartingBorder(MtlPartingSurface* surface = nullptr) : m_surface(surface) {}
    ~MtlPartingBorder() override;
    MtlPartingSurface* GetSurface() const { return m_surface; }

    // A point value on the element at (x, y): heights clear, linked, tag 0xFFFF.
    static MtlPartingBorderPoint NewPoint(MPartingBorderPointElement* element, double x, double y);
    // A copy of `point` right after `after` in its contour, entered in its element's list;
    // the twins around the change are recomputed. Returns the new point.
    MtlPartingBorderPoint* InsertPointAfter(const MtlPartingBorderPoint& point, MtlPartingBorderPoint* after);
    // At the end of the last contour (a new contour when there is none).
    MtlPartingBorderPoint* AppendPoint(const MtlPartingBorderPoint& point);
    // At the end of the last contour, on the shared element without field points (not
    // entered in its list).
    MtlPartingBorderPoint* AppendFreePoint(MPartingBorderPointElements& elements, double x, double y);
    // Takes the point out of its element's list and its contour (it is given back to the
    // contour's pool) and recomputes the twins around its old neighbours.
    void RemovePoint(MtlPartingBorderPoint* point);
    // Inserts after `after`; when asked and `after` has a twin, a point on the same element
    // goes after the twin as well, so both contours keep one course. Returns the first.
    MtlPartingBorderPoint* InsertPointWithTwins(const MtlPartingBorderPoint& point, MtlPartingBorderPoint* after,
                                                bool followTwin);
    // A new point on the element of the pair (made when missing), at the lower point's
    // position (else the upper's), appended to the last contour.
    MtlPartingBorderPoint* AppendPointAt(MPartingBorderPointElements& elements, const M2dField* lowerField,
                                         uint32_t lower, const M2dField* upperField, uint32_t upper);
    // A copy of the point on a new element of the same pair, kind detached, inserted after
    // it (and after its twin).
    MtlPartingBorderPoint* DetachPoint(MPartingBorderPointElements& elements, MtlPartingBorderPoint* point);
    MtlPartingBorderContour* AppendNewContour() { return AddContour(); }
    // Unlinks every point from its element and its twin, then deletes the contour. (A
    // contour's points always leave their elements: the elements' lists must never name
    // a point that is gone.)
    void RemoveContour(MtlPartingBorderContour* contour);
    void RecomputeTwins();

private:
    void RecomputeTwinsAround(std::initializer_list<MPartingBorderPointElement*> elements);
    MtlPartingSurface* m_surface;
};

// The height, both pairs too when asked; with `propagate` and the linked flag, every
// other point on the same element gets the same.
void SetBorderPointHeight(MtlPartingBorderPoint& p, int32_t height, bool setPairs, bool propagate);
// result = a + (b - a) t for the height and, from a's outgoing and b's incoming values, the
// pairs; truncated.
void InterpolateBorderHeights(const MtlPartingBorderPoint& a, MtlPartingBorderPoint& result,
                              const MtlPartingBorderPoint& b, double t);
// Heights, flags, scratch, mark, kind and references; the inherited byte and the twin are
// cleared and the tag becomes 0xFFFF; the linked flag stays.
void CopyBorderElementData(MtlPartingBorderPoint& target, const MtlPartingBorderPoint& source);
void CopyBorderZData(MtlPartingBorderPoint& target, const MtlPartingBorderPoint& source);

// The first point after (before) p in its ring at another position, or p itself when the
// walk comes back to it.
template <class P>
P* FirstDistinct(P* p, P* P::*step)
{
    for (P* q = p->*step; q && q != p; q = q->*step)
        if (q->x != p->x || q->y != p->y)
            return q;
    return p;
}

template <class P>
P* NextDistinct(P* p)
{
    return FirstDistinct(p, &P::next);
}

template <class P>
P* PreviousDistinct(P* p)
{
    return FirstDistinct(p, &P::previous);
}
