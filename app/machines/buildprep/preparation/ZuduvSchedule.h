#pragma once
// The layers a Zuduv machine builds the parts in: their heights from the machine's height
// zones (or its one uniform zone) up to the parts' highest point, and which of them are
// hatched, from the first layer above the parts' lowest point on. Heights are internal units.
#include <cstddef>
#include <cstdint>
#include <vector>

class MVuvivOVParameters;

namespace buildprep::zuduv {

struct Schedule {
    std::vector<int32_t> heights;
    std::vector<bool> hatched;
};

// Empty when a zone the parts reach has no positive layer thickness (no layer could follow
// another), or when the layers would be more than kMaxLayers.
Schedule BuildSchedule(const MVuvivOVParameters& parameters, int32_t lowest, int32_t highest);

constexpr size_t kMaxLayers = 20'000'000;

} // namespace buildprep::zuduv
