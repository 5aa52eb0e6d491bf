#pragma once
// What the picking and construction modes hand on to windows and tools above this library:
// the section pages, the height page, the tooling module's section height and the main
// frame's user coordinate system. The owners fill their slots at start-up; an empty slot
// takes nothing, so the modes work without their receivers.
#include <cstdint>
#include <functional>

#include "kernel/geometry/MMPoint.h"

namespace ConstructServices {

// The height page's record: its own fields, then the picked height in internal units.
struct HeightRecord {
    int32_t fields[4] = {1, 0, 1, 10000};
    int32_t height = 0;
};

struct Services {
    // Each shown section page in a visible tool box takes the point.
    std::function<void(float x, float y, float z)> sectionPagesPoint;
    // The height page's values while it shows (false when it does not), and the record
    // written back (false when the page does not exist).
    std::function<bool(HeightRecord& record)> readHeightPage;
    std::function<bool(const HeightRecord& record)> writeHeightPage;
    // The tooling module's section height, and its handler at the end of an indication.
    std::function<void(int32_t z)> toolingSectionHeight;
    std::function<void()> toolingIndicationEnded;
    // Defines the user coordinate system as one undoable action: origin the first point,
    // x towards the second, the third fixing the xy plane.
    std::function<void(const MMPoint3d<double>& origin, const MMPoint3d<double>& onX, const MMPoint3d<double>& inPlane)>
        defineUserCoordinateSystem;
};

void SetServices(Services services);
const Services& GetServices();

} // namespace ConstructServices
