#pragma once
// The curves and tables of the tool cost model. Every step rounds to single precision
// where the figures of saved quotations were rounded, so pages, reports and files agree.
// hi − 1 / (x·k + j): lo at x0, (lo + hi) / 2 at xh, tending to hi as x grows.
float PricoraSaturate(double x, double lo, double hi, double x0, double xh);
// x rounded half away from zero to a multiple of step; 0 when step is 0. The multiple
// is clamped to the 32-bit range first, so huge or undefined figures never wrap.
float PricoraRoundToStep(float x, float step);
// Hours of a tool of projected area a (cm², at least 1) and cavity complexity b in hour
// table t (0..3, clamped); outside the grid the outermost segment is extrapolated.
float PricoraHourTable(float a, float b, int t);

namespace quotation {

// 0 below x0, else the saturation curve from 0 towards hi.
float SaturateFrom(double x, double hi, double x0, double xh);
// The price of an area in the block (true) or the size price table (false), in the
// table currency; areas up to 1 cm² scale linearly from 0, areas beyond the last point
// follow its last segment.
float PriceTableLookup(bool blockTable, float area);
// The size-class factor (percent) of the class, clamped to 0..10.
float SizeClassFactor(int sizeClass);

} // namespace quotation
