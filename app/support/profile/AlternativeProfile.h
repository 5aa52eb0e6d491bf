#pragma once
// The other way of computing a plane's profile: every segment stacks a candidate span from
// the bottom of its column up to itself, the stack becomes bands between successive
// segment heights, and only anchored bands survive. The first stage runs after the cut by
// the plane's own surface, the second after the cut by the rest of the part.
#include "support/SupportPlane.h"

// The initial spans and the anchor segments (those cut from the plane's own surface).
void AlternativeStageA(SupportPlane& plane);
// The end treatment by plane type, once every plane of the surface went through stage A.
void AlternativeFinish(SupportPlane& plane);
// The other segments, then at most one band per column, anchored, with small steps where
// the lower line drops.
void AlternativeStageB(SupportPlane& plane);
