#pragma once
// The text a measurement page shows for a measure information record: by the record's kind,
// its lengths and coordinates converted from internal units to the user's unit, angles in
// degrees, captions in the user's language.
#include <string>

namespace CorvanCore {
struct MeasureInfo;
}

namespace Measure {

// The text for the record; kinds that show no text of their own (5, 17, 18 and unknown
// ones, a three-point check of an unknown sense) answer `previous` unchanged.
std::wstring FormatMeasureInfo(const CorvanCore::MeasureInfo& info, const std::wstring& previous);

} // namespace Measure
