#pragma once
// Measures of loops that the loop list and the correctors share: UV bounds, signed area,
// orientation and the loop with the largest box.
#include <vector>

#include "cad/loops/MCADLoop.h"

enum LoopOrientation : int32_t {
    LoopOrientationPositive = 0,
    LoopOrientationNegative = 1,
    LoopOrientationUnknown = 2,
};

// The inverted range extended by every point's UV position; true.
bool GetLoopBounds(const MCADLoop* loop, MCADUVRectangle& rectangle);
// The inverted range united with the bounds of every loop; true.
bool GetLoopListBounds(const MCADLoopList& list, MCADUVRectangle& rectangle);
// Sum over the segments of (s.v + e.v)(e.u - s.u) / 2: positive for a clockwise loop with
// U right and V up; 0 for a null loop.
double GetLoopArea(const MCADLoop* loop);
LoopOrientation GetLoopOrientation(const MCADLoop* loop);
// The index of the loop with the strictly largest box area (0 when none has an area);
// rectangles and loops are filled per loop of the list.
int FindLargestLoop(std::vector<MCADUVRectangle>& rectangles, std::vector<AHandle<MCADLoop>>& loops,
                    const MCADLoopList& list);
