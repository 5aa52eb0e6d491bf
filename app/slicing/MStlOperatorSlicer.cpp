/*
 * Explicitly instantiates the triangle and operator slicers for every combination in
 * CORVAN_SLICER_INSTANCES, plus the plain and placed graph slicers, so that other source files can
 * link against them.
 */
#include "slicing/slicer/MStlOperatorSlicer.h"

#define CORVAN_SLICER_INSTANTIATE(topology, slicer, source, target) \
    template class MSliceTriangleSlicer<topology, source, target, MSliceMediumZ, float>; \
    template class slicer<source, target, MSliceMediumZ, float>;
CORVAN_SLICER_INSTANCES(CORVAN_SLICER_INSTANTIATE)
template class MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandard, MSliceMediumZ, float>;
template class MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandardTransformed, MSliceMediumZ, float>;
