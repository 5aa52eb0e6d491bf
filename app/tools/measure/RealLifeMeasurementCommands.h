#pragma once
// The main window's two commands of the real-life measurement: the measurement of the parts
// and the preferences page of its settings. The real measurements page and the flow
// toolbar's verify step both carry them.
#include <cstdint>

namespace Measure {

constexpr uint32_t kRealLifeMeasurementCommand = 41514;
constexpr uint32_t kRealLifeMeasurementPreferencesCommand = 41515;

} // namespace Measure
