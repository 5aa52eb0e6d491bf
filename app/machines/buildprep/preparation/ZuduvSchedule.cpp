/*
 * Turns a machine's layer settings and the parts' lowest and highest points into layer heights
 * with a parallel list of hatch marks. The heights are laid out from zero first, each with the
 * zone it came from. The marks are then counted from the first layer above the lowest point, and
 * the layers before that one are cut from both lists at the end.
 */
#include "machines/buildprep/preparation/ZuduvSchedule.h"

#include <algorithm>

#include "machines/process/MSlicer.h"

namespace buildprep::zuduv {

Schedule BuildSchedule(const MVuvivOVParameters& p, int32_t lowest, int32_t highest)
{
    Schedule s;
    std::vector<int> zoneOf;
    if (p.UniformSlicing) {
        const int64_t thickness = p.uniformZone.LayerThickness;
        if (thickness <= 0)
            return s;
        // Rounds up, so the last layer still starts below the highest point: 1000 with thickness
        // 300 gives 4 layers, at 0, 300, 600 and 900.
        const int64_t count = highest > 0 ? (int64_t(highest) + thickness - 1) / thickness : 0;
        if (count > int64_t(kMaxLayers))
            return s;
        for (int64_t i = 0; i < count; ++i)
            s.heights.push_back(int32_t(i * thickness));
        zoneOf.assign(s.heights.size(), -1);
    } else {
        int zone = 0;
        for (int64_t z = 0; z < highest;) {
            while (zone < MVuvivOVParameters::kZones - 1 && z >= p.zones[zone + 1].StartHeight)
                ++zone;
            const int64_t thickness = p.zones[zone].LayerThickness;
            if (thickness <= 0 || s.heights.size() >= kMaxLayers)
                return {};
            s.heights.push_back(int32_t(z));
            zoneOf.push_back(zone);
            z += thickness;
        }
    }

    // Internal contours replace the hatching unless it is asked for as well.
    const bool hatching = p.IncludeInternalHatchings || p.AdditionalContoursCount == 0;
    s.hatched.assign(s.heights.size(), false);
    int64_t number = 0;
    int zone = zoneOf.empty() ? -1 : zoneOf.front();
    size_t first = s.heights.size();
    for (size_t i = 0; i < s.heights.size(); ++i) {
        if (s.heights[i] <= lowest)
            continue;
        first = std::min(first, i);
        // The count starts afresh in each zone: with HatchingEvery 3, its third, sixth and ninth
        // counted layers are hatched.
        if (zoneOf[i] != zone) {
            zone = zoneOf[i];
            number = 0;
        }
        const MZuduvSliceZone& own = zone < 0 ? p.uniformZone : p.zones[zone];
        ++number;
        if (hatching && own.HatchingEvery > 0 && number % own.HatchingEvery == 0) {
            s.hatched[i] = true;
            number = 0;
        }
    }
    s.heights.erase(s.heights.begin(), s.heights.begin() + std::ptrdiff_t(first));
    s.hatched.erase(s.hatched.begin(), s.hatched.begin() + std::ptrdiff_t(first));
    return s;
}

} // namespace buildprep::zuduv
