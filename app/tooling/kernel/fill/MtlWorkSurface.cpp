/*
 * Turns a list of points into the border of a list's work surface, fills that border and lays the
 * two sides flat. The border's points stand either on half-field points or free, and the list's
 * pairMode records which. Each appended point sets pairMode; committing acts only while it is
 * false, and then sets it. Preparing borrows the half-fields' work sides and fills whatever border
 * is there, so the border has to be built first.
 */
#include "tooling/kernel/fill/MtlWorkSurface.h"
#include <memory>
#include "tooling/kernel/fill/MtlFillDispatch.h"

namespace {

M2dField* WorkSideField(MtlPartingSurfaceList& list, int32_t kind)
{
    M2dField* f = list.GetField();
    return f ? f->Root().GetChild(kind) : nullptr;
}

void ReverseWorkContours(MtlPartingBorder& b)
{
    for (MtlPartingBorderContour* c = b.head; c; c = c->next)
        c->Reverse();
}

void RemoveWorkContours(MtlPartingBorder& b)
{
    while (b.head)
        b.RemoveContour(b.head);
}

} // namespace

void PrepareWorkSurface(MtlPartingSurfaceList& list)
{
    MtlPartingSurface& work = list.WorkSurface();
    M2dField* lowerField = WorkSideField(list, FIELD_KIND_LOWER);
    M2dField* upperField = WorkSideField(list, FIELD_KIND_UPPER);
    work.lowerSide = lowerField ? &lowerField->WorkSide() : nullptr;
    work.upperSide = upperField ? &upperField->WorkSide() : nullptr;
    for (MtlSinglePartingSurface* side : {work.lowerSide, work.upperSide})
        if (side)
            side->SetSurface(&work);
    // Reversed only for the fill: the second call below undoes this, so the border keeps its
    // direction.
    ReverseWorkContours(work.Border());
    work.fillType = FILL_TYPE_HORIZONTAL;
    // A surface with no applied fill stays at FILL_TYPE_NONE.
    if (work.appliedFillType != FILL_TYPE_NONE)
        work.appliedFillType = FILL_TYPE_HORIZONTAL;
    FillSurface(work, false);
    ReverseWorkContours(work.Border());
    const M2dFieldBox* box = list.GetField() ? list.GetField()->Root().GetBox() : nullptr;
    // Without a field or a box both heights are 0, and both sides land on one plane.
    const double floor = box ? box->minZ : 0, lid = box ? box->maxZ : 0;
    // Each side alone (the other detached meanwhile) on its level, turned round.
    MtlSinglePartingSurface* const sides[2] = {work.lowerSide, work.upperSide};
    // The projection reaches the sides through the surface's pointers, so the other one is nulled;
    // otherwise the second pass would lift the lower side to the lid as well.
    for (int i = 0; i < 2; ++i) {
        if (!sides[i])
            continue;
        (i == 0 ? work.upperSide : work.lowerSide) = nullptr;
        work.SetHorizontalPlane(i == 0 ? floor : lid, false);
        work.ProjectSidesOntoPlane();
        for (M2dFieldTriangle& t : sides[i]->Triangles())
            if (!t.zdata.empty())
                t.zdata[0].facing ^= 1;
        // Restored in each pass, since the second needs the upper pointer that the first nulled.
        work.lowerSide = sides[0];
        work.upperSide = sides[1];
    }
}

void AddWorkPoint(MtlPartingSurfaceList& list, double x, double y)
{
    M2dField* lowerField = WorkSideField(list, FIELD_KIND_LOWER);
    M2dField* upperField = WorkSideField(list, FIELD_KIND_UPPER);
    // A missing half-field gives NONE, so a border point can stand on one half-field alone.
    const uint32_t lp = lowerField ? lowerField->AddPoint(x, y, 0, 0) : MPartingBorderPointElement::NONE;
    const uint32_t up = upperField ? upperField->AddPoint(x, y, 0, 0) : MPartingBorderPointElement::NONE;
    MtlPartingBorder& b = list.WorkSurface().Border();
    if (const MtlPartingBorderContour* c = b.head; c && c->head) {
        // Contours are rings: the point before the head is the last, or the head itself when it is
        // alone.
        const MtlPartingBorderPoint* last = MtlPartingBorderContour::Previous(c->head);
        if ((c->head->x == x && c->head->y == y) || (last->x == x && last->y == y))
            return;
    }
    if (lowerField || upperField) {
        b.AppendPointAt(list.PointElements(), lowerField, lp, upperField, up);
        list.pairMode = true;
    } else {
        MtlPartingBorderPoint* p = b.AppendFreePoint(list.PointElements(), x, y);
        b.tail->head = p;
        list.pairMode = false;
    }
}

void BuildWorkBorder(MtlPartingSurfaceList& list, const std::vector<std::pair<int32_t, int32_t>>& points)
{
    MtlPartingBorder& b = list.WorkSurface().Border();
    RemoveWorkContours(b);
    // AddWorkPoint makes no contour itself, and its free-point branch writes through the tail.
    b.AppendNewContour();
    for (const auto& [x, y] : points)
        AddWorkPoint(list, x, y);
}

void CommitWorkBorder(MtlPartingSurfaceList& list)
{
    MtlPartingBorder& b = list.WorkSurface().Border();
    if (list.pairMode || b.contourCount != 1)
        return;
    M2dField* lowerField = WorkSideField(list, FIELD_KIND_LOWER);
    M2dField* upperField = WorkSideField(list, FIELD_KIND_UPPER);
    // The free points' places, then the border anew on the field points there.
    std::vector<std::pair<double, double>> places;
    const MtlPartingBorderPoint* p = b.head->head;
    // A ring has no null end, so the count stops the walk. The places are copied because the
    // contour is removed before its points are remade.
    for (uint32_t i = 0; i < b.head->pointCount; ++i, p = MtlPartingBorderContour::Next(p))
        places.emplace_back(p->x, p->y);
    RemoveWorkContours(b);
    b.AppendNewContour();
    for (const auto& [x, y] : places) {
        const uint32_t lp = lowerField ? lowerField->AddPoint(x, y, 0, 0) : MPartingBorderPointElement::NONE;
        const uint32_t up = upperField ? upperField->AddPoint(x, y, 0, 0) : MPartingBorderPointElement::NONE;
        MtlPartingBorderPoint* q = b.AppendPointAt(list.PointElements(), lowerField, lp, upperField, up);
        q->x = x;
        q->y = y;
    }
    list.pairMode = true;
}
