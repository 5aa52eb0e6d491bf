#include "dyndialog/layout/CellPlacement.h"

#include <algorithm>
#include <climits>

#include "dyndialog/layout/GridLayout.h"

namespace hvn::dyn {

namespace {

LONG Edge(long long value)
{
    return static_cast<LONG>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// (a + b ± size + 1) × 0.5, truncated toward zero.
long long Centre(long long a, long long b, long long size)
{
    return static_cast<long long>(static_cast<double>(a + b + size + 1) * 0.5);
}

} // namespace

CRect PlaceInCell(const CRect& cell, long width, long height, unsigned flags, const CRect& start,
                  const CellInsets& anchored, const CellInsets& filled)
{
    long long left = start.left, top = start.top, right = start.right, bottom = start.bottom;
    if (flags & GP_LEFT) {
        left = static_cast<long long>(cell.left) + anchored.left;
        right = left + width;
    }
    if (flags & GP_RIGHT) {
        right = static_cast<long long>(cell.right) - anchored.right;
        left = right - width;
    }
    if (flags & GP_TOP) {
        top = static_cast<long long>(cell.top) + anchored.top;
        bottom = top + height;
    }
    if (flags & GP_BOTTOM) {
        bottom = static_cast<long long>(cell.bottom) - anchored.bottom;
        top = bottom - height;
    }
    if (flags & GP_HCENTER) {
        left = Centre(cell.left, cell.right, -static_cast<long long>(width));
        right = Centre(cell.left, cell.right, width);
    }
    if (flags & GP_VCENTER) {
        top = Centre(cell.top, cell.bottom, -static_cast<long long>(height));
        bottom = Centre(cell.top, cell.bottom, height);
    }
    if (flags & GP_HFILL) {
        left = static_cast<long long>(cell.left) + filled.left;
        right = static_cast<long long>(cell.right) - filled.right;
    }
    if (flags & GP_VFILL) {
        top = static_cast<long long>(cell.top) + filled.top;
        bottom = static_cast<long long>(cell.bottom) - filled.bottom;
    }
    return CRect(Edge(left), Edge(top), Edge(right), Edge(bottom));
}

} // namespace hvn::dyn
