#include "shell/ApplicationPreferences.h"

#include <cstdint>
#include <string>

#include "ui/preferences/CPreferencesRP.h"

namespace Corvan {

void AddApplicationPreferences(CPreferencesRP& root)
{
    root.EnsureElement<int32_t>(L"Import", L"memory_state_stl", 0);
    root.EnsureElement<int32_t>(L"Import", L"memory_state_project", 0);
    root.EnsureElement<bool>(L"Import/STL", L"ask_mem_state_conversions", true);
    root.EnsureElement<bool>(L"Import/Auto_Unit_Conversion", L"link_to_machine_setup", true);
    root.EnsureElement<std::wstring>(L"General", L"working_folder", std::wstring());
    // Empty means millimetres until the user picks a unit (the unit names are language texts).
    root.EnsureElement<std::wstring>(L"General/Other", L"application_units", std::wstring());
}

} // namespace Corvan
