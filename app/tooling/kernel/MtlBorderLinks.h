#pragma once
// Contour list surgery the border containers leave to their users.

// Links `c`, which is in no list, right after `after` in the border's contour list.
template <class Border, class Contour>
void LinkContourAfter(Border& border, Contour* after, Contour* c)
{
    c->previous = after;
    c->next = after->next;
    if (after->next)
        after->next->previous = c;
    else
        border.tail = c;
    after->next = c;
    ++border.contourCount;
}
