#pragma once
// Whether segment a-b and segment c-d cross: the lines are not parallel and both parameters
// lie in [0, 1], but not both at an end at once (segments meeting end to end do not cross,
// an end inside the other segment does). Decided without dividing, exactly for integer
// types wide enough for the products.
template <class N>
bool SegmentsCross(N ax, N ay, N bx, N by, N cx, N cy, N dx, N dy)
{
    const N rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
    N denominator = rx * sy - ry * sx;
    if (denominator == 0)
        return false;
    const N qx = cx - ax, qy = cy - ay;
    N s = qx * sy - qy * sx;
    N t = qx * ry - qy * rx;
    if (denominator < 0) {
        denominator = -denominator;
        s = -s;
        t = -t;
    }
    if (s < 0 || s > denominator || t < 0 || t > denominator)
        return false;
    const bool sAtEnd = s == 0 || s == denominator;
    const bool tAtEnd = t == 0 || t == denominator;
    return !(sAtEnd && tAtEnd);
}
