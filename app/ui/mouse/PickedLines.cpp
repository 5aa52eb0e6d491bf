#include "ui/mouse/PickedLines.h"

#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/items/MStlSectionInfo.h"

namespace PickedLines {

bool IsOnLine(const MMPoint3d<double>& a, const MMPoint3d<double>& b, const MMPoint3d<double>& p, double tolerance)
{
    const MMPoint3d<double> d = b - a, v = p - a;
    if (!(VectorLength(d) > 0))
        return false;
    return VectorLength(Cross(d, v)) < tolerance && DotProduct(d, v) > 1;
}

namespace {

MMPoint3d<double> Of(const float p[3]) { return {p[0], p[1], p[2]}; }

template <class Point>
MMPoint3d<double> Of(const Point* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

MMLine BorderLine(const MStlContourPoint* start, const MStlSurfaceBorderContour* contour, double tolerance)
{
    const bool closed = contour->IsClosed();
    const MStlContourPoint* first = contour->GetFirst();
    auto next = [&](const MStlContourPoint* r) -> const MStlContourPoint* {
        if (!closed && r == contour->GetLast())
            return nullptr;
        return r->next ? r->next : first;
    };
    auto prev = [&](const MStlContourPoint* r) -> const MStlContourPoint* {
        return r == first && !closed ? nullptr : r->prev;
    };
    auto pointOf = [](const MStlContourPoint* r) { return Of(r->point); };
    return GrowLine(start, next, prev, pointOf, tolerance, contour->GetCount());
}

MMLine SectionLine(const MSliceContourPoint* start, const MSliceContour* contour, double tolerance)
{
    const MSliceContourPoint* head = contour->head;
    const MSliceContourPoint* tail = head ? MSliceContour::Previous(head) : nullptr;
    const bool closed = contour->closed != 0;
    auto next = [&](const MSliceContourPoint* p) -> const MSliceContourPoint* {
        return p == tail && !closed ? nullptr : MSliceContour::Next(p);
    };
    auto prev = [&](const MSliceContourPoint* p) -> const MSliceContourPoint* {
        return p == head && !closed ? nullptr : MSliceContour::Previous(p);
    };
    auto pointOf = [](const MSliceContourPoint* p) { return MMPoint3d<double>(p->data.x, p->data.y, p->data.z); };
    return GrowLine(start, next, prev, pointOf, tolerance, contour->pointCount);
}

} // namespace

bool LineFromHit(MSPicker& picker, const MSPicker::MIntersection& hit, MMLine& out)
{
    void* const* e = hit.elements;
    MMLine line;
    switch (hit.kind) {
    case MSPicker::KIND_OBJECT: {
        if (!hit.payload)
            return false;
        MSPicker::PickingContextImpl context(picker, false);
        Corvan::PickLine picked;
        if (!hit.payload->GetLine(context, picked))
            return false;
        line = MMLine({picked.first[0], picked.first[1], picked.first[2]},
                      {picked.second[0], picked.second[1], picked.second[2]});
        break;
    }
    case MSPicker::KIND_CONTOUR:
        if (!e[0] || !e[1])
            return false;
        line = SectionLine(static_cast<const MSliceContourPoint*>(e[0]), static_cast<const MSliceContour*>(e[1]),
                           picker.lineTolerance);
        break;
    case MSPicker::KIND_WIREFRAME:
    case MSPicker::KIND_BORDER:
        if (!e[0] || !e[1])
            return false;
        line = BorderLine(static_cast<const MStlContourPoint*>(e[0]),
                          static_cast<const MStlSurfaceBorderContour*>(e[1]), picker.lineTolerance);
        break;
    case MSPicker::KIND_WIREFRAME_SECOND:
    case MSPicker::KIND_BORDER_SECOND:
        if (!e[0] || !e[1])
            return false;
        line = MMLine(Of(static_cast<const MStlCompactPoint*>(e[0])), Of(static_cast<const MStlCompactPoint*>(e[1])));
        break;
    case MSPicker::KIND_SECTION_LINE: {
        if (!e[0])
            return false;
        const auto* segment = static_cast<const CorvanCore::MStlSectionInfo::Segment*>(e[0]);
        line = MMLine(Of(segment->first), Of(segment->second));
        break;
    }
    default:
        return false;
    }
    if (hit.item) {
        const MMTransformMatrix& placement = hit.item->GetPickTransformation();
        MMPoint3d<double> a, b;
        placement.Transform(a, line.A, false);
        placement.Transform(b, line.B, false);
        line = MMLine(a, b);
    }
    out = line;
    return true;
}

} // namespace PickedLines
