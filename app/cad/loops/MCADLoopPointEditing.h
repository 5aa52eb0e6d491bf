#pragma once
// Editing a loop's points through an iterator while keeping fin junctions whole: the last
// point of a fin and the first point of the next fin with points are two copies of one
// point, and every insertion, removal or change here keeps the two equal. Also the
// iterator's construction, comparison and backward steps the correctors walk with.
//
// "The previous (next) fin with points" wraps round the fin list and may come back to the
// iterator's own fin, so a single closed fin keeps its closing copy too.
#include <cstdint>
#include <vector>

#include "cad/loops/MCADLoop.h"

// The loop's first point (atBegin) or the end position.
MCADLoopPointIterator MakeLoopIterator(MCADLoop* loop, bool atBegin);
// Both at the end position, or the same loop, fin and point.
bool IsSameLoopIterator(const MCADLoopPointIterator& a, const MCADLoopPointIterator& b);

// One stored point back, into the previous fin with points; no wrapping.
void StepBackRaw(MCADLoopPointIterator& it);
// Back past every copy of the current point; from the end, the loop's last point; the end
// position when nothing different lies before it.
void StepBackDistinct(MCADLoopPointIterator& it);
// Back to the first of the run of copies the iterator stands in; false at the end position.
bool MoveToRunStart(MCADLoopPointIterator& it);

// A copy before the iterator's point in its fin; the iterator then stands on it.
void InsertLoopPointBefore(MCADLoopPointIterator& it, const MCADUVLoopPoint& point);
// As above, except that a point at the current or the previous UV position is not inserted
// (the iterator moves onto that point), and that a point before a shared fin start also
// becomes the previous fin's last point. At the end position the point closes the last fin
// with points.
void InsertLoopPoint(MCADLoopPointIterator& it, const MCADUVLoopPoint& point);

// Removes the iterator's point; the iterator moves to the following one.
void EraseLoopPoint(MCADLoopPointIterator& it);
// Removes the point and, at a fin's start or end, its junction copies, re-joining the
// neighbouring fins.
void EraseLoopPointAt(MCADLoopPointIterator& it);
// raw: EraseLoopPoint. Otherwise every point of the run of copies the iterator stands in.
void EraseWithDuplicates(MCADLoopPointIterator& it, bool raw);

// Replaces the current point and the junction copy it has in a neighbouring fin.
void SetLoopPoint(MCADLoopPointIterator& it, const MCADUVLoopPoint& point);
void SetLoopPointUV(MCADLoopPointIterator& it, double u, double v);
void SetLoopPointBorderPosition(MCADLoopPointIterator& it, int position);
void SetLoopPointFlags(MCADLoopPointIterator& it, uint32_t mask, bool on);

// Copies of the loop's first and last points; only for loops with points.
MCADUVLoopPoint GetFirstLoopPoint(MCADLoop& loop);
MCADUVLoopPoint GetLastLoopPoint(MCADLoop& loop);

// Whether a point after index lies within tol of it, in a list sorted by u: the walk stops
// at the first point whose u is farther than tol.
bool HasCloseFollower(const std::vector<MMPoint2d<double>>& sortedByU, size_t index, double tol);
