/*
 * Extracts contours by choosing the adapters for one shared chain walk: integer coordinates for
 * ExtractBorder and ExtractPolylines, exact ones for ExtractDoubleBorder. Each call empties the
 * target border before it writes.
 */
#include "kernel/polygon2d/M2dGraphBorderConvert.h"

namespace {

void ExtractIntegers(M2dBoolean& boolean, MIntBorder& border, int16_t winding, bool keepOpen, bool matchPayloads)
{
    // A boolean with values per point writes their means as the points' data.
    if (auto* z = dynamic_cast<M2dBooleanWithZInfo*>(&boolean)) {
        M2dGraphBorderConvert<M2dGraphBorderExtractSource2dBoolWithZInfo, M2dGraphExtractTargetBorderLongVoid> c(
            {*z}, {border});
        c.Convert(winding, keepOpen, matchPayloads, true);
        return;
    }
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractTargetBorderLongVoid> c({boolean},
                                                                                                    {border});
    c.Convert(winding, keepOpen, matchPayloads, true);
}

} // namespace

void M2dBoolean::ExtractBorder(MIntBorder& border)
{
    // With NO_WINDING the walk takes the winding of the graph's first line and passes over lines
    // of other windings; an empty graph gives an empty border.
    ExtractIntegers(*this, border, NO_WINDING, true, false);
}

void M2dBoolean::ExtractPolylines(MIntBorder& border, bool matchPayloads)
{
    ExtractIntegers(*this, border, NO_WINDING, true, matchPayloads);
}

void M2dBoolean::ExtractDoubleBorder(int16_t winding, MDoubleBorder& border)
{
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractTargetBorderDoubleVoid> c({*this},
                                                                                                      {border});
    // Chains that do not close are dropped, and payloads do not decide where a chain goes on.
    c.Convert(winding, false, false, true);
}
