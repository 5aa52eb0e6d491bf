/*
 * Joins, unlinks and counts the contours of a border, passing ownership along with the links.
 */
#include "kernel/mesh/regions/MStlBorder.h"

MStlBorder::~MStlBorder()
{
    DeleteAllContours();
}

void MStlBorder::TakeContours(MStlBorder& other)
{
    if (&other == this || !other.head)
        return;
    // Null when this border is empty, as the first contour's link must be.
    other.head->previous = tail;
    if (tail)
        tail->next = other.head;
    else
        head = other.head;
    tail = other.tail;
    contourCount += other.contourCount;
    // Emptied, so that its destructor does not delete the contours moved here.
    other.head = other.tail = nullptr;
    other.contourCount = 0;
}

void MStlBorder::RemoveContour(MStlBorderContour* contour, bool deleteIt)
{
    M3dBorder::RemoveContour(contour, deleteIt);
}

uint32_t MStlBorder::CountPoints() const
{
    uint32_t n = 0;
    for (const MStlBorderContour* c = head; c; c = c->next)
        n += c->pointCount;
    return n;
}
