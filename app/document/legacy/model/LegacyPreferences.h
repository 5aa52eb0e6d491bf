#pragma once
// What the model of older project files reads of the preferences and the language
// library: the fixture chapters ("Holdrex/General", "Holdrex/Fixtures", "Holdrex/Base",
// "Holdrex/Beams"), the "Measurements" chapter, and the texts it shows or compares.
#include <cstdint>
#include <string>

#include "common/MColor.h"

class CPreferencesRP;

namespace Old {

inline constexpr const wchar_t* kFixtureGeneral = L"Holdrex/General";
inline constexpr const wchar_t* kFixtureFixtures = L"Holdrex/Fixtures";
inline constexpr const wchar_t* kFixtureBase = L"Holdrex/Base";
inline constexpr const wchar_t* kFixtureBeams = L"Holdrex/Beams";
inline constexpr const wchar_t* kMeasurements = L"Measurements";

// Adds the elements with their defaults where missing. Lengths are 32-bit integers in
// internal units (10000 per millimetre).
void AddLegacyPreferences(CPreferencesRP& root);

// The element's value, the element's default when the preferences have no such element.
int32_t PreferenceInt(const wchar_t* chapter, const wchar_t* name);
bool PreferenceBool(const wchar_t* chapter, const wchar_t* name);
double PreferenceDouble(const wchar_t* chapter, const wchar_t* name);
MColor PreferenceColour(const wchar_t* chapter, const wchar_t* name);

// Texts of the language library, with the English text when it has none.
enum LegacyText : uint32_t {
    TextFixtureLabel = 34065,      // default user label of a fixture
    TextShapeRectangular = 34172,  // display name of a rectangular shape
    TextShapeRound = 34173,        // display name of a round shape
    TextBasePlateName = 34686,     // default base plate name, one integer
    TextNoneMachineExtension = 36782,
    TextNoneMachine = 37052,       // the language's name for no machine
    TextSceneName = 37273,         // base of the names of unnamed scenes
};
std::wstring LoadLegacyText(LegacyText id);

// Colour components times 255, rounded, packed as 0x00BBGGRR.
uint32_t PackColour(const MColor& colour);

} // namespace Old
