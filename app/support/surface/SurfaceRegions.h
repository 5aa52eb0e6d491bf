#pragma once
// The 2D regions of a support surface and the contour-layer helpers that make them. Region
// offsets follow the offsetter's sign: a positive distance moves a clockwise outline
// inward.
#include <cstdint>
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "support/AngledTransformation.h"

// One contour per border contour appended (points taken back through the active angled
// transformation at their heights, plus a point where an edge crosses its top); the
// layer's bounds refreshed.
void AppendBorderContours(const MStlBorder& border, CONTOUR_LAYER& layer, const AngledTransformation* angled);
// The source offset into the target (which may be the source), straight and turn-back
// points then removed and the contours simplified with 0.001 mm; `clean` cleans and
// orients the source first.
void OffsetRegionLayer(CONTOUR_LAYER& source, CONTOUR_LAYER& target, int32_t distance, bool clean);
struct CombineOptions {
    bool keepTouching = false;
    bool orient = true;
};
// a := a op b: '+' union, '-' difference, '^' intersection, 'T' ('t') b's contours as
// lines outside (inside) the region a. Other characters leave a alone.
void CombineContourLayers(CONTOUR_LAYER& a, char op, const CONTOUR_LAYER& b, CombineOptions options = {});
// Each contour turned as its first flag byte asks, nested, self-overlaps removed.
void CleanContourLayer(CONTOUR_LAYER& layer);
double ContourLength(const CONTOUR& contour);
// Links a contour that is in no list at the head of the border.
template <class Border, class Contour>
void LinkContourFirst(Border& border, Contour* c)
{
    c->previous = nullptr;
    c->next = border.head;
    if (border.head)
        border.head->previous = c;
    else
        border.tail = c;
    border.head = c;
    ++border.contourCount;
}
double BorderLength(const MIntBorder& border);
double BorderArea(const MIntBorder& border);
