/*
 * Converts a border of mesh points to integer contours, runs them through an offsetter in up to
 * three passes and rebuilds the border from the result. The old contours are read in full before
 * they are deleted, and the height is saved first because the integer points carry x and y alone.
 */
#include "kernel/polygon2d/borders/OffsetBorder.h"
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/polygon2d/M2dOffsetter.h"

namespace {

template <class To, class From>
void CopyContourFlags(To& to, const From& from)
{
    to.closed = from.closed;
    to.outer = from.outer;
    to.group = from.group;
    to.spare = from.spare;
}

} // namespace

void OffsetBorder(MStlBorder& border, int32_t offset, MStlBase& mesh)
{
    int32_t z = 0;
    if (border.head && border.head->head && border.head->head->data.point)
        z = border.head->head->data.point->z;

    // The integer contours go straight into the offsetter's input, and each pass takes over
    // the last one's output contours as its input: a layer border of many small contours is
    // copied once, not once a pass.
    M2dOffsetter offsetter;
    for (const MStlBorderContour* c = border.head; c; c = c->next) {
        if (!c->head || c->pointCount == 0)
            continue;
        MIntBorderContour* out = offsetter.input.AddContour();
        CopyContourFlags(*out, *c);
        const MStlBorderPoint* p = c->head;
        // The casts cut fractions off toward zero.
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MStlBorderContour::Next(p))
            out->AddPoint(nullptr, int32_t(p->x), int32_t(p->y))->tag = p->tag;
    }
    offsetter.Offset(0);
    // Both passes use the same half: an offset of 7 gives 3 and -3, while 1 gives 0 twice and
    // leaves just the clean-up pass.
    for (const int32_t d : {offset / 2, -(offset / 2)}) {
        if (d == 0)
            continue;
        offsetter.TakeOutputAsInput();
        offsetter.Offset(d);
    }

    border.DeleteAllContours();
    for (const MIntBorderContour* c = offsetter.output->head; c; c = c->next) {
        if (c->pointCount == 0)
            continue;
        MStlBorderContour* out = border.AddContour();
        CopyContourFlags(*out, *c);
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            MStlBorderPointData data;
            // The input went in without mesh points, so each output point asks the mesh for one at
            // the saved height.
            data.point = mesh.AddPoint(p->x, p->y, z, false);
            out->AddPoint(data, double(p->x), double(p->y))->tag = p->tag;
        }
    }
}
