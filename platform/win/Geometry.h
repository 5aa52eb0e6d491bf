#pragma once
// Points, sizes and rectangles with Windows widths, shared by the window system and GDI,
// and the rectangle helpers of the Windows interface. A rectangle excludes its right and
// bottom edges; one whose right <= left or bottom <= top is empty.
#include "platform/win/Export.h"
#include "platform/win/Types.h"

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Mouse coordinates packed into a message parameter: signed 16-bit halves.
struct POINTS {
    SHORT x;
    SHORT y;
};

static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16 && sizeof(POINTS) == 4);

#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELRESULT(lo, hi) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi))))

extern "C" {
HVN_PLATFORM_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
HVN_PLATFORM_API BOOL SetRectEmpty(LPRECT rect);
HVN_PLATFORM_API BOOL CopyRect(LPRECT dst, const RECT* src);
HVN_PLATFORM_API BOOL IsRectEmpty(const RECT* rect);
HVN_PLATFORM_API BOOL EqualRect(const RECT* a, const RECT* b);
HVN_PLATFORM_API BOOL PtInRect(const RECT* rect, POINT pt);
HVN_PLATFORM_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
HVN_PLATFORM_API BOOL InflateRect(LPRECT rect, int dx, int dy);
// FALSE and an empty destination when the two do not overlap.
HVN_PLATFORM_API BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The smallest rectangle holding both; an empty source does not count.
HVN_PLATFORM_API BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// a less b when that leaves a rectangle (b covers a whole side of a), else a unchanged.
HVN_PLATFORM_API BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
}
