#pragma once
// The small local low points of a support surface (a dimple, the tip of a bump) that the
// regular pattern of its supports may miss: the centres of the small closed contours in
// which horizontal cuts every 0.1 mm meet the surface's own triangles.
#include <cstdint>

class MSupportSurface;

struct LocalMinimaFinder {
    // Cuts 0.1 mm apart; contours of 6 mm or more in x or in y are not small.
    LocalMinimaFinder(MSupportSurface& surface, bool keepWhenFalse);

    MSupportSurface& surface;
    int32_t step;
    int32_t largest;
    // A centre is kept when its test (below) holds and keepWhenTrue is set, or fails and
    // keepWhenFalse is set. The test: the part's first face above the surface's lowest
    // height at the centre lies above the cut for a centre outside its contour, at or
    // below it for one inside.
    bool keepWhenTrue = true;
    bool keepWhenFalse;
};

// The surface's local minima into its list, once: nothing while the list is valid and
// was kept by the same test results.
void FindLocalMinima(LocalMinimaFinder& finder);
// The local minima found, then a point support at each, in order.
void AddLocalMinimumPointSupports(LocalMinimaFinder& finder);
