#pragma once
// Teeth cut into the tops and feet of a plane chain's spans from a fitted tooth context,
// and the plain solid strip a perforated wall keeps there.
#include "support/walls/ToothSetUp.h"

struct ProfileSpan;
class SupportGusset;

// Three depths below the tooth top at one position: the first forward flank, a backward
// (undercut) flank, a second forward flank; 0 where none covers the position.
struct ToothDepths {
    double first = 0.0, backward = 0.0, second = 0.0;
};

// One period of the outline: flank, waist, top, waist, flank, gap; its breakpoints.
void BuildToothOutline(ToothContext& c);
void AddToothOutlineSegment(ToothContext& c, double x0, double y0, double x1, double y1);
ToothDepths ToothDepthsAt(const ToothContext& c, bool closedRight, double x);
// The chain position of the next breakpoint after x; the context's phase walks with it.
double NextToothBreakpoint(ToothContext& c, double x, double& breakpointPhase);

// Strip of heights a (at x1) and b (at x2) split off the span's side; the span left, or
// the strip when nothing else is left.
ProfileSpan* CutSolidStrip(const ToothContext& c, ProfileSpan* span, SupportPlane& plane, double a, double b);
void CutSolidStripAll(const ToothContext& c);
void RemoveBelowPlatform(const ToothContext& c);

// One side of the chain; `otherSide` keeps the cut above the spans' middle line.
void CutTeeth(ToothContext& c, bool otherSide);

// CutTeeth on a copy of the context starting at phase 0, its tooth height multiplied by
// `heightFactor`.
void CutTeethScaled(const ToothContext& c, bool otherSide, double heightFactor);

// Upper then lower teeth of the chain the plane heads; nothing for continuation planes.
void SetUpPlaneTeeth(ToothContext& upper, ToothContext& lower, const SupportPlane& plane);

// The same for a gusset, with contexts of its own; its lower teeth follow its slope.
void SetUpItemTeeth(const SupportGusset& gusset);
