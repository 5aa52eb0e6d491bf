#pragma once
// The graphs a support surface's structure meshes carry (the line networks tree and cone
// supports are built from), for drawing them as lines.
#include <functional>

class MSupportSurface;
struct MStlPoint;

// Every graph edge of the current mesh of each of the surface's mesh items (volume,
// thickness, then the items in order; graph by graph in feature order), its two ends.
void ForEachSurfaceGraphEdge(const MSupportSurface& surface,
                             const std::function<void(const MStlPoint& first, const MStlPoint& second)>& visit);
