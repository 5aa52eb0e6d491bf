#pragma once
// A number as the user types it into the quotation's dialogs or as a catalogue cell holds it:
// the whole text (spaces aside) must read as one finite number; a comma counts as the point,
// whatever the locale.
#include <string>

namespace quotation::settings {

// False for an empty text, trailing characters or a number beyond double's range.
bool ParseTypedNumber(const std::wstring& text, double& value);

} // namespace quotation::settings
