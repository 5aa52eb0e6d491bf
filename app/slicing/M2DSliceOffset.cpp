/*
 * Converts a contour layer to the border form of the 2D offsetter, offsets it there and converts
 * the result back, carrying over the vector type when the source contours share one.
 */
#include "slicing/operations/M2DSliceOffset.h"

#include "kernel/polygon2d/M2dOffsetter.h"
#include "slicing/operations/M2DSliceKernel.h"

bool OffsetSliceContours(const OffsetSliceContoursOptions* options, const M2DSliceContourLayer& source,
                         M2DSliceContourLayer& target, int32_t distance)
{
    // Settled before the target is filled: source and target may be one layer, whose old types are
    // then gone. An empty source gives false.
    bool sameType = source.head != nullptr;
    M2DSliceVectorTypeInfo type;
    if (sameType) {
        type = source.head->GetVectorType();
        for (const M2DSliceContour* c = source.head; c && sameType; c = c->next)
            sameType = c->GetVectorType() == type;
    }
    MIntBorder input, output;
    ContoursToOffsetContours(source, input);
    OffsetCornerStyle style;
    if (options) {
        style.roundCorners = options->roundCorners;
        style.chordTolerance = options->chordTolerance;
        style.miterRatio = options->miterRatio;
    }
    OffsetBorderWithCornerStyle(options ? &style : nullptr, input, output, distance);
    ContoursFromOffsetContours(output, target);
    if (sameType)
        for (M2DSliceContour* c = target.head; c; c = c->next)
            c->SetVectorType(type);
    return true;
}
