#pragma once
// Paths: between BeginPath and EndPath, lines, Béziers, rectangles, polygons, ellipses, arcs and text
// (the outlines of their glyphs) add figures to the context's path instead of drawing.
// GetPath hands the points in logical coordinates with their types; FlattenPath turns each
// Bézier into lines within a quarter of a device unit. Rectangles and ellipses run
// counter-clockwise on the screen; glyph contours keep the font's direction (outer contours
// clockwise on the screen, holes the other way).
#include "platform/win/gdi/Gdi.h"

#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

extern "C" {
// Discards any earlier path and opens a new one.
HVN_PLATFORM_API BOOL BeginPath(HDC dc);
// Closes the open path for reading; FALSE (ERROR_CAN_NOT_COMPLETE) when none is open.
HVN_PLATFORM_API BOOL EndPath(HDC dc);
HVN_PLATFORM_API BOOL AbortPath(HDC dc);
// Closes the open figure with a line back to its start.
HVN_PLATFORM_API BOOL CloseFigure(HDC dc);
// size 0: the number of points. Otherwise copies them when size holds them all and answers
// their number; -1 with no closed path (ERROR_CAN_NOT_COMPLETE) or a short buffer
// (ERROR_BUFFER_OVERFLOW).
HVN_PLATFORM_API int GetPath(HDC dc, LPPOINT points, LPBYTE types, int size);
// Only on a closed path.
HVN_PLATFORM_API BOOL FlattenPath(HDC dc);
// count - 1 a multiple of 3: a start point, then two controls and an end for each curve.
HVN_PLATFORM_API BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
// From the current position: count a multiple of 3; the position ends at the last point.
HVN_PLATFORM_API BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
}
