#include "kernel/boolean/labels/MrtDirectionOrder.h"

namespace {

uint64_t Magnitude(int64_t v)
{
    return v < 0 ? 0 - uint64_t(v) : uint64_t(v);
}

} // namespace

int MrtCompareFractions(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    // Continued fractions: compare the integer parts, then the reciprocals of the remainders
    // in the opposite sense. Each round shrinks the numbers as Euclid's algorithm does.
    int sense = 1;
    for (;;) {
        if (b == 0 || d == 0) {
            if (b == 0 && d == 0)
                return 0;
            return sense * (b == 0 ? 1 : -1);
        }
        const uint64_t q1 = a / b, q2 = c / d;
        if (q1 != q2)
            return sense * (q1 < q2 ? -1 : 1);
        const uint64_t r1 = a % b, r2 = c % d;
        // a/b - c/d has the sign of d/r2 - b/r1.
        a = b;
        b = r1;
        c = d;
        d = r2;
        sense = -sense;
    }
}

bool MrtCoincidentLess(bool rFacesAlong, const MrtOwnerKey& r, bool sFacesAlong, const MrtOwnerKey& s)
{
    if (rFacesAlong != sFacesAlong)
        return !rFacesAlong;
    if (r.group != s.group)
        return rFacesAlong ? r.group > s.group : r.group < s.group;
    if (r.key != s.key)
        return rFacesAlong ? r.key > s.key : r.key < s.key;
    return rFacesAlong ? r.serial > s.serial : r.serial < s.serial;
}

bool MrtDirectionTieLess(const MrtDirectionRecord& r, const MrtDirectionRecord& s)
{
    return MrtCoincidentLess(r.forward != 0, {r.ownerGroup, r.ownerKey, r.ownerSerial}, s.forward != 0,
                             {s.ownerGroup, s.ownerKey, s.ownerSerial});
}

bool MrtDirectionLess(const MrtDirectionRecord& r, const MrtDirectionRecord& s)
{
    const int64_t a1 = r.a, b1 = r.b, a2 = s.a, b2 = s.b;
    if (a1 == 0) {
        if (b1 >= 0) { // (0, 1), and (0, 0)
            if (a2 != 0)
                return a2 < 0;
            return b2 <= 0 ? false : MrtDirectionTieLess(r, s);
        }
        // (0, -1) leads.
        if (a2 != 0 || b2 >= 0)
            return true;
        return MrtDirectionTieLess(r, s);
    }
    int c = 0;
    if (a1 > 0) {
        if (a2 < 0)
            return true;
        if (a2 == 0)
            return b2 > 0;
        if (b1 >= 0 && b2 < 0)
            return false;
        if (b1 < 0 && b2 >= 0)
            return true;
        // Slope b/a: the smaller comes first; with both b negative the larger magnitude.
        c = MrtCompareFractions(Magnitude(b1), uint64_t(a1), Magnitude(b2), uint64_t(a2));
        if (b1 < 0)
            c = -c;
    } else {
        if (a2 >= 0)
            return false;
        if (b1 >= 0 && b2 < 0)
            return true;
        if (b1 < 0 && b2 >= 0)
            return false;
        c = MrtCompareFractions(Magnitude(b1), Magnitude(a1), Magnitude(b2), Magnitude(a2));
        // Both b >= 0: the steeper first; both b < 0: the flatter first.
        if (b1 >= 0)
            c = -c;
    }
    if (c != 0)
        return c < 0;
    return MrtDirectionTieLess(r, s);
}
