#pragma once
// What the section page does to the active data set's sections, apart from its controls:
// the axis choice, the display modes, the ranges from the scene's box, the slider and edit
// mappings, steps and the plane through a picked point. The multi-section page moves its
// rows by the same rules.
#include <cstdint>
#include <optional>
#include <string>

#include "model/scene/database/SectionData.h"
#include "model/scene/items/ItemInterfaces.h"

namespace CorvanCore {
class DataSet;
}

namespace SectionPage {

// The page edits sections 0 (x), 1 (y) and 2 (z) only.
bool IsAxisSection(int32_t index);
// The active section when it is one of the three axis sections, else null.
CorvanCore::SectionParameters* ActiveAxisSection(CorvanCore::SectionData& data);
bool AnyEnabled(const CorvanCore::SectionData& data);

// The off button: ActiveSection -1, sections 0 to 3 disabled, SectionsOnly cleared.
void SwitchOff(CorvanCore::SectionData& data);
// Axis 0, 1, 2: that section active, enabled and given the axis's unit normal; the other
// sections among 0 to 3 disabled.
void SelectAxis(CorvanCore::SectionData& data, int axis);

// Codes 0 whole, 1 front hidden and flipped, 2 front hidden, 3 contours only; sections 0
// to 2 change together.
void ApplyDisplayMode(CorvanCore::SectionData& data, int code);
// The code whose button shows pressed; -1: none (no active axis section, or a combination
// no button stands for).
int PressedDisplayMode(const CorvanCore::SectionData& data);

// Whether the off button is ticked: no active axis section or nothing enabled. When it is,
// every Enable is cleared; `cleared` tells whether one was set.
bool UpdateOffState(CorvanCore::SectionData& data, bool* cleared);

// The union of the boxes of the set's visible sliceable items that are selected, or of all
// of them when none is; empty without one.
CorvanCore::IntegerBox SliceableBox(const CorvanCore::DataSet& set);
// Every section's range: the least and the greatest corner of the box along its normal,
// truncated. An empty box keeps the old ranges (false). Worked in double, so neither the
// empty box's extremes nor scenes beyond 32 bits of span wrap.
bool ComputeRanges(CorvanCore::SectionData& data, const CorvanCore::IntegerBox& box);

// Slider 0 to 100 into the range, rounded half away from zero.
int32_t PositionOfSlider(const CorvanCore::SectionParameters& section, int slider);
// Brings Position into the range and answers its slider value; nullopt for an empty range
// (the controls stay as they are).
std::optional<int> SyncSlider(CorvanCore::SectionParameters& section);

// Position / units with "%f", trailing zeros removed (the separator stays), shown with the
// separator given.
std::wstring FormatPosition(int32_t position, int32_t units, wchar_t separator);
// The typed number (the separator given, at most 255 characters) times the units,
// truncated and brought into the range; nullopt for text that is no number.
std::optional<int32_t> ParsePosition(const std::wstring& text, wchar_t separator, int32_t units,
                                     const CorvanCore::SectionParameters& section);

// One user unit per spin step, downward for a positive delta; false, with Position kept,
// outside the range.
bool Spin(CorvanCore::SectionParameters& section, int delta, int32_t units);
// Position plus or minus Step in single precision; false, with Position kept, outside the
// range.
bool Step(CorvanCore::SectionParameters& section, int direction);
// The plane through the point: Position = t * |N|^2 with t the point's parameter along N.
void ThroughPoint(CorvanCore::SectionParameters& section, float x, float y, float z);

// The active data set and its section data; null without them.
CorvanCore::DataSet* ActiveDataSet();
CorvanCore::SectionData* ActiveSectionData();
// Drops the cached contours of sections [first, last) on every sliceable item of the active
// data set.
void InvalidateContours(int first, int last);
// Starts the point-placement mouse mode, or leaves it when it runs.
void ToggleMarkSectionMode();

// The locale's decimal separator, '.' when it cannot be read.
wchar_t LocaleDecimalSeparator();
// Internal units per user unit, as an integer.
int32_t UserUnits();

} // namespace SectionPage
