/*
 * Keeps one table of preference elements, each with a chapter, a name and a typed default, and
 * serves it from two sides. AddLegacyPreferences walks the table to create the elements in a
 * preferences root, while the typed getters search it for the fallback they hand to the preference
 * lookup, so both work from the same defaults. Two helpers stand apart from the table: one loads a
 * text by its id with an English fallback, the other packs a float colour into an integer.
 */
#include "document/legacy/model/LegacyPreferences.h"

#include <cmath>
#include <cstring>
#include <variant>

#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CString.h"
#include "ui/preferences/CPreferencesRP.h"

namespace Old {

namespace {

using Value = std::variant<int32_t, bool, double, MColor>;

// The alternative that value holds is the element's type, so a default must be written in the type
// its getter asks for: int32_t(1) and 1.0 make different elements.
struct Element {
    const wchar_t* chapter;
    const wchar_t* name;
    Value value;
};

// Every element the legacy model reads, with its default.
const Element kElements[] = {
    {kFixtureGeneral, L"reference_point_x", int32_t(0)},
    {kFixtureGeneral, L"reference_point_y", int32_t(0)},
    {kFixtureGeneral, L"reference_point_z", int32_t(0)},
    {kFixtureFixtures, L"contact_type", int32_t(0)},
    {kFixtureFixtures, L"contact_dx", int32_t(100000)},
    {kFixtureFixtures, L"contact_dy", int32_t(100000)},
    {kFixtureFixtures, L"contact_height", int32_t(20000)},
    {kFixtureFixtures, L"contact_remove_undercuts", true},
    {kFixtureFixtures, L"contact_clearance_x", int32_t(10000)},
    {kFixtureFixtures, L"contact_clearance_y", int32_t(10000)},
    {kFixtureFixtures, L"contact_clearance_z", int32_t(10000)},
    {kFixtureFixtures, L"contact_radius", int32_t(50000)},
    {kFixtureFixtures, L"contact_cylinder_tolerance", int32_t(1000)},
    {kFixtureFixtures, L"contact_undercut_orientation", int32_t(5)},
    {kFixtureFixtures, L"hollow", false},
    {kFixtureFixtures, L"hollow_shell_thickness_circle", int32_t(20000)},
    {kFixtureFixtures, L"hollow_starting_from", int32_t(0)},
    {kFixtureFixtures, L"global_color", MColor(0.5f, 0.5f, 0.75f, 1.0f)},
    {kFixtureFixtures, L"base_type", int32_t(0)},
    {kFixtureFixtures, L"base_grids_dx", int32_t(1)},
    {kFixtureFixtures, L"base_grids_dy", int32_t(1)},
    {kFixtureFixtures, L"base_height", int32_t(200000)},
    {kFixtureFixtures, L"base_grids_z", int32_t(0)},
    {kFixtureFixtures, L"base_ovr_height", int32_t(100000)},
    {kFixtureFixtures, L"base_ovr_grids_z", int32_t(0)},
    {kFixtureFixtures, L"base_orientation", int32_t(4)},
    {kFixtureFixtures, L"base_is_from_file", false},
    {kFixtureBase, L"normal_outer_diameter", int32_t(200000)},
    {kFixtureBase, L"normal_inner_diameter", int32_t(110000)},
    {kFixtureBase, L"screw_head_diameter", int32_t(180000)},
    {kFixtureBase, L"screw_head_height", int32_t(110000)},
    {kFixtureBase, L"screw_remove", true},
    {kFixtureBase, L"normal_depth", int32_t(150000)},
    {kFixtureBase, L"caps_diameter", int32_t(200000)},
    {kFixtureBase, L"caps_offset", int32_t(10000)},
    {kFixtureBeams, L"beam_pos_x", int32_t(0)},
    {kFixtureBeams, L"beam_pos_y", int32_t(0)},
    {kFixtureBeams, L"beam_pos_z", int32_t(0)},
    {kFixtureBeams, L"beam_size_x", int32_t(100000)},
    {kFixtureBeams, L"beam_size_y", int32_t(1000000)},
    {kFixtureBeams, L"beam_size_z", int32_t(100000)},
    {kMeasurements, L"color_measurement", MColor(0.0f, 0.0f, 1.0f, 1.0f)},
    {kMeasurements, L"color_extension", MColor(0.0f, 0.0f, 0.5f, 1.0f)},
    {kMeasurements, L"color_text", MColor(0.0f, 0.0f, 0.0f, 1.0f)},
    {kMeasurements, L"arrows", int32_t(1)},
    {kMeasurements, L"arrow_width", 2.0},
    {kMeasurements, L"grip_size", int32_t(6)},
    {kMeasurements, L"anno_color_text", MColor(0.0f, 0.0f, 0.0f, 1.0f)},
    {kMeasurements, L"anno_arrows", int32_t(1)},
    {kMeasurements, L"anno_arrow_width", 2.0},
    {kMeasurements, L"anno_arrow_height", 4.0},
    {kMeasurements, L"text_aligned", false},
    {kMeasurements, L"show_label", false},
    {kMeasurements, L"xyz_distances", false},
    {kMeasurements, L"brush_color", MColor(1.0f, 0.0f, 0.0f, 1.0f)},
    {kMeasurements, L"brush_size", int32_t(2)},
};

// Linear search with an exact, case-sensitive match on both strings, neither of which may be null.
// If a pair were listed twice, the first entry would win.
const Element* Find(const wchar_t* chapter, const wchar_t* name)
{
    for (const Element& e : kElements)
        if (std::wcscmp(e.chapter, chapter) == 0 && std::wcscmp(e.name, name) == 0)
            return &e;
    return nullptr;
}

template <class T>
T Get(const wchar_t* chapter, const wchar_t* name)
{
    const Element* e = Find(chapter, name);
    // std::get_if gives null when the table holds another type than T, and the fallback is then
    // T() just as for an unlisted name. Asking for "arrow_width" as an int32_t falls back to 0,
    // not 2, because its default is the double 2.0.
    const T* fallback = e ? std::get_if<T>(&e->value) : nullptr;
    return CorvanCore::GetPreference<T>(chapter, name, fallback ? *fallback : T());
}

} // namespace

void AddLegacyPreferences(CPreferencesRP& root)
{
    // std::visit passes the default in its stored type, so EnsureElement receives an int32_t,
    // bool, double or MColor rather than the variant.
    for (const Element& e : kElements)
        std::visit([&](const auto& v) { root.EnsureElement(e.chapter, e.name, v); }, e.value);
}

int32_t PreferenceInt(const wchar_t* chapter, const wchar_t* name)
{
    return Get<int32_t>(chapter, name);
}

bool PreferenceBool(const wchar_t* chapter, const wchar_t* name)
{
    return Get<bool>(chapter, name);
}

double PreferenceDouble(const wchar_t* chapter, const wchar_t* name)
{
    return Get<double>(chapter, name);
}

MColor PreferenceColour(const wchar_t* chapter, const wchar_t* name)
{
    return Get<MColor>(chapter, name);
}

std::wstring LoadLegacyText(LegacyText id)
{
    CString text;
    // An empty resource text counts as no text, so it leads to the English one as well.
    if (text.LoadString(UINT(id)) && !text.IsEmpty())
        return std::wstring(text.GetString());
    // The "%d" of the base plate name is returned unformatted; the caller has to put the number
    // in.
    switch (id) {
    case TextFixtureLabel: return L"Fixture";
    case TextShapeRectangular: return L"Rectangular";
    case TextShapeRound: return L"Round";
    case TextBasePlateName: return L"Base plate %d";
    case TextNoneMachineExtension: return L".mdf";
    case TextNoneMachine: return L"No machine";
    case TextSceneName: return L"Scene";
    }
    // Reached for an id outside the enumeration, which gives an empty string.
    return std::wstring();
}

uint32_t PackColour(const MColor& colour)
{
    // Rounds to the nearest integer, halves away from zero, then clamps to 0..255: 0.5 gives 127.5
    // and so 128, 1.2 gives 306 and so 255. Without the clamp a value above 255 would spill into
    // the bits of the next channel.
    const auto channel = [](float v) {
        const long c = std::lround(double(v) * 255.0);
        return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
    };
    // Red takes the lowest byte and alpha is left out. The colour (0.5, 0.5, 0.75) has the
    // channels 128, 128 and 191 and packs to 0x00BF8080.
    return channel(colour.red) | channel(colour.green) << 8 | channel(colour.blue) << 16;
}

} // namespace Old
