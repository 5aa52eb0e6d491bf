// The user's injection-material and machine lists: where their files are, the current
// entries of the moulding record and the merge of a record's entry into a list.
#include <algorithm>

#include "common/strings/MString.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"

namespace {

// The list's file name and extension from the user's registry; a value that is not a
// plain name (empty, a folder separator, a parent folder) falls back to the default, so
// the file always stays in the user's own folder.
std::string ListPath(const wchar_t* nameValue, const wchar_t* defaultName, const wchar_t* extValue)
{
    auto plain = [](const wchar_t* valueName, const wchar_t* fallback) {
        MString text;
        std::wstring value;
        if (text.LOAD_REG_STRING(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\PricoraExpert\\", valueName))
            value = text.C_STR() ? text.C_STR() : L"";
        const bool usable = !value.empty() && value.find_first_of(L"/\\") == std::wstring::npos &&
                            value.find(L"..") == std::wstring::npos;
        return usable ? value : std::wstring(fallback);
    };
    const std::wstring file = plain(nameValue, defaultName) + L"." + plain(extValue, L"xls");
    return hvn::win::UserConfigFolder() + "/Pricora/" + hvn::win::WideToUtf8(file);
}

// The name made unique with text 35246 until the map has it no more.
template <class Map>
std::wstring UnusedListName(const Map& map, std::wstring name)
{
    const std::wstring format = quotation::ResourceText(35246);
    while (map.count(name)) {
        std::wstring next = hvn::win::FormatW(format.c_str(), name.c_str());
        // A wording without the name's place must still move on.
        name = next == name || next.empty() ? name + L"+" : next;
    }
    return name;
}

// Steps 1 and 2 of the merge; false when the user cancelled. The read record is the
// moulding record's own entry. `listChanged` false: the list has nothing to be written.
template <class Map, class Property>
bool MergeIntoList(Map& map, Property& read, bool silent, unsigned newEntryText, bool& listChanged)
{
    listChanged = true;
    auto found = map.find(read.Name);
    if (found != map.end()) {
        Property& present = *found->second;
        if (!quotation::ValuesDiffer(present, read))
            return true;
        if (silent) {
            read = present;
            return true;
        }
        switch (quotation::Prompts().ChoosePropertyConflict(read, present)) {
        case 0: return false;
        case 1:
            read.Name = UnusedListName(map, read.Name);
            map.emplace(read.Name, std::make_unique<Property>(read));
            return true;
        case 2: present = read; return true;
        default: read = present; return true;
        }
    }
    // A quotation saved before any material or machine was chosen carries the placeholder:
    // it is no entry of the user's, and announcing it as one would come back every time.
    if (read.Name == CPricoraMouldingProcess::kUnspecified && !quotation::ValuesDiffer(read, Property(read.Name))) {
        listChanged = false;
        return true;
    }
    if (!silent)
        quotation::Prompts().ShowMessage(
            hvn::win::FormatW(quotation::ResourceText(newEntryText).c_str(), read.Name.c_str()));
    map.emplace(read.Name, std::make_unique<Property>(read));
    return true;
}

template <class Map>
void ListNames(const Map& map, std::vector<std::wstring>& names)
{
    names.clear();
    for (const auto& entry : map)
        names.push_back(entry.first);
}

} // namespace

std::string CPricoraCalc::GetInjectionMaterialListPath() const
{
    return ListPath(L"PreferencesInjMaterialsFileName", L"InjMaterials", L"PreferencesInjMaterialsFileExt");
}

std::string CPricoraCalc::GetMachineListPath() const
{
    return ListPath(L"PreferencesMachinesFileName", L"Machine", L"PreferencesMachinesFileExt");
}

bool CPricoraCalc::SelectInjectionMaterial(const std::wstring& name)
{
    const auto found = injectionMaterials.find(name);
    if (found == injectionMaterials.end())
        return false;
    mouldingProcess->material = *found->second;
    return true;
}

bool CPricoraCalc::SelectMachine(const std::wstring& name)
{
    const auto found = machines.find(name);
    if (found == machines.end())
        return false;
    if (found->second.get() != &mouldingProcess->machine)
        mouldingProcess->machine = *found->second;
    return true;
}

bool CPricoraCalc::GetInjectionMaterialNames(std::vector<std::wstring>& names, std::wstring& current) const
{
    ListNames(injectionMaterials, names);
    current = mouldingProcess->material.Name;
    return true;
}

bool CPricoraCalc::GetMachineNames(std::vector<std::wstring>& names, std::wstring& current) const
{
    ListNames(machines, names);
    current = mouldingProcess->machine.Name;
    return true;
}

bool CPricoraCalc::MergeInjectionMaterial(bool silent)
{
    MPQPropertyInjMaterial& read = mouldingProcess->material;
    bool listChanged = true;
    if (!MergeIntoList(injectionMaterials, read, silent, 35247, listChanged))
        return false;
    SelectInjectionMaterial(read.Name);
    if (!silent && listChanged)
        if (IPropertyListFiles* files = quotation::PropertyListFiles())
            files->WritePropertyListFile(GetInjectionMaterialListPath(), injectionMaterials);
    return true;
}

bool CPricoraCalc::MergeMachine(bool silent)
{
    MPQPropertyMachine& read = mouldingProcess->machine;
    bool listChanged = true;
    if (!MergeIntoList(machines, read, silent, 35248, listChanged))
        return false;
    SelectMachine(read.Name);
    if (!silent && listChanged)
        if (IPropertyListFiles* files = quotation::PropertyListFiles())
            files->WritePropertyListFile(GetMachineListPath(), machines);
    return true;
}
