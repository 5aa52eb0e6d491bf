/*
 * Changes a calculation's technology list while keeping the indices into it right, and carries the
 * tuning data between the calculation, an XML file and the registry. A file load reads into a
 * holder of its own and replaces the caller's lists after the parse has succeeded; a save writes a
 * side file and renames it. The registry functions serve a move in three steps:
 * LoadTuningFromRegistry reads, SaveTuningData stores, and ForgetRegistryTuning deletes the keys,
 * which must come last because nothing else keeps the data until then.
 */
#include "tooling/quotation/ui/technology/TechnologyEditing.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "common/strings/MString.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/Technology.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/tags/CustomTunedTags.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

namespace fs = std::filesystem;

namespace quotation::technology {

namespace {

constexpr const wchar_t* kRootTag = L"PricoraTuningData";
// Marks a technology without a current material. Cast to int32_t, as EraseMaterial does for the
// quotation's index, it becomes -1.
constexpr uint32_t kNoMaterial = UINT32_MAX;

// The file's two lists, read into the holder's own so that a file broken half way through
// leaves the quotation's as they were.
class TuningDataRoot : public ISAXPersist {
public:
    void SetDefaults() override {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == kRootTag)
            return true;
        // The pushed list receives the tags nested in its section. A section the file lacks leaves
        // the copy LoadTuningData put in, so that list stays the caller's.
        if (tag == L"Technologies") {
            technologies.SetDefaults();
            reader.PushTagHandler(&technologies);
            return true;
        }
        if (tag == L"CustomTags") {
            tags.SetDefaults();
            reader.PushTagHandler(&tags);
            return true;
        }
        return false;
    }
    // This root serves reading; SaveTuningData writes the two sections itself.
    bool Write(MSAXWriter&) const override { return false; }

    MPQTechnologyList technologies;
    MPQCustomTunedTagList tags;
};

} // namespace

// The own name is tested before the list is searched, because the technology's own entry would
// match there. Renaming "Steel" to "STEEL" is therefore allowed, while another technology's
// "steel" is refused for a new one.
bool NameTaken(const MPQTechnologyList& list, const std::wstring& name, const std::wstring* ownName)
{
    if (ownName && EqualNoCase(name, *ownName))
        return false;
    for (const CPricoraTuningParameters& t : list.technologies)
        if (EqualNoCase(t.Name, name))
            return true;
    return false;
}

// The range test comes first because the default test reads the list at that index. A technology
// that is both current and default is reported as current. A negative current index means none is
// current and must be tested before the cast to size_t.
DeleteRefusal CheckDelete(const CPricoraCalc& calc, size_t index)
{
    const auto& list = calc.technologies.technologies;
    if (index >= list.size())
        return DeleteRefusal::Missing;
    if (calc.part.technologyIndex >= 0 && size_t(calc.part.technologyIndex) == index)
        return DeleteRefusal::Current;
    if (calc.IsDefaultTechnologyName(list[index].Name))
        return DeleteRefusal::Default;
    return DeleteRefusal::None;
}

size_t EraseTechnology(CPricoraCalc& calc, size_t index)
{
    auto& list = calc.technologies.technologies;
    if (CheckDelete(calc, index) != DeleteRefusal::None)
        return list.size();
    // Read before the erase so that it can be compared with the erased place. With 3 current and 1
    // erased, the same technology is then found at 2. The current one itself cannot be erased,
    // since CheckDelete has refused it.
    const int32_t current = calc.part.technologyIndex;
    list.erase(list.begin() + std::ptrdiff_t(index));
    // The current technology moved up one place with the others; its material stays the
    // quotation's.
    if (current > 0 && size_t(current) > index)
        calc.part.technologyIndex = current - 1;
    else if (current >= 0 && size_t(current) >= list.size() && !list.empty())
        calc.SelectTechnology(int32_t(list.size() - 1));
    if (list.empty())
        return 0;
    // Erasing row 3 of four leaves three rows, so row 2 is returned; erasing row 1 returns 1, now
    // held by the next technology.
    return index < list.size() ? index : list.size() - 1;
}

bool EraseMaterial(CPricoraCalc& calc, size_t technology, size_t material)
{
    auto& list = calc.technologies.technologies;
    if (technology >= list.size())
        return false;
    CPricoraTuningParameters& t = list[technology];
    if (material >= t.Materials.size())
        return false;
    // The current material is protected in the current technology alone. Another technology may
    // lose its own and is then left with kNoMaterial.
    const bool isCurrent = calc.part.technologyIndex >= 0 && size_t(calc.part.technologyIndex) == technology;
    if (isCurrent && t.CurrentMaterial == material)
        return false;
    t.Materials.erase(t.Materials.begin() + std::ptrdiff_t(material));
    // With material 2 current, erasing 0 makes it 1 and erasing 3 changes nothing. The marker is
    // excluded from the step down, or it would turn into an ordinary large index.
    if (t.CurrentMaterial == material)
        t.CurrentMaterial = kNoMaterial;
    else if (t.CurrentMaterial != kNoMaterial && t.CurrentMaterial > material)
        --t.CurrentMaterial;
    if (isCurrent)
        calc.part.materialIndex = int32_t(t.CurrentMaterial);
    return true;
}

// With three technologies, rows 0 to 2 are the list, row 3 is the default and row 4 gives null.
// The pointer leads into the list, so it holds only until the list changes.
const CPricoraTuningParameters* PickedSource(const MPQTechnologyList& list, size_t row)
{
    if (row < list.technologies.size())
        return &list.technologies[row];
    if (row != list.technologies.size())
        return nullptr;
    const size_t found = list.FindTechnology(list.DefaultTechnology);
    return found < list.technologies.size() ? &list.technologies[found] : nullptr;
}

bool LoadTuningData(const std::wstring& path, CPricoraCalc& calc, MPQCustomTunedTagList& tags, std::wstring& error)
{
    TuningDataRoot root;
    root.technologies = calc.technologies;
    root.tags = tags;
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), &root);
    } catch (const MSAXError::MGeneric& e) {
        error = e.message.empty() ? ResourceText(34034) : e.message;
        return false;
    }
    const CPricoraTuningParameters* current = calc.CurrentTechnology();
    // The name is copied because the pointer leads into the list that is replaced on the next
    // line.
    const std::wstring currentName = current ? current->Name : std::wstring();
    calc.technologies = std::move(root.technologies);
    tags = std::move(root.tags);
    // The quotation keeps pricing with the technology it had, as long as the file has it.
    const size_t same = current ? calc.technologies.FindTechnology(currentName) : calc.technologies.technologies.size();
    if (same < calc.technologies.technologies.size())
        calc.SelectTechnology(int32_t(same));
    else
        calc.SelectDefaultTechnology();
    return true;
}

namespace {

constexpr const wchar_t* kRegistryTuningKey = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Tuning";
constexpr const wchar_t* kRegistryTagsKey = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Custom tags";

bool RegistryKeyExists(const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace

RegistryTuning LoadTuningFromRegistry(CPricoraCalc& calc, MPQCustomTunedTagList& tags)
{
    RegistryTuning outcome;
    // The tags are read whether or not the technologies' key is there: the migration that
    // follows drops both keys, and tags left unread would be lost with them.
    if (RegistryKeyExists(kRegistryTagsKey)) {
        outcome.found = true;
        MPQCustomTunedTagList read;
        // Tags that could not be read whole leave the caller's list alone and mark the outcome
        // incomplete.
        outcome.complete = read.LoadFromRegistry();
        if (outcome.complete)
            tags = std::move(read);
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistryTuningKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return outcome;
    outcome.found = true;
    MString currentName;
    currentName.LOAD_REG_STRING(HKEY_CURRENT_USER, kRegistryTuningKey, nullptr);
    const std::wstring current = currentName.C_STR() ? currentName.C_STR() : L"";
    std::vector<CPricoraTuningParameters> read;
    size_t currentIndex = 0;
    for (DWORD index = 0;; ++index) {
        wchar_t name[1024] = {};
        DWORD chars = 1024;
        // The call writes the name's length into its count argument, so the buffer size has to be
        // set again for each key.
        if (RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_ALL_ACCESS, &sub) != ERROR_SUCCESS)
            continue;
        CPricoraTuningParameters technology;
        technology.Name = name;
        if (technology.ReadFromRegistry(sub) != ERROR_SUCCESS)
            outcome.complete = false;
        RegCloseKey(sub);
        // The place this technology is about to take in the vector, not its registry index; the
        // two differ once a subkey has been skipped.
        if (EqualNoCase(technology.Name, current))
            currentIndex = read.size();
        read.push_back(std::move(technology));
    }
    RegCloseKey(key);
    // A key that lists no technology leaves the calculation its standard ones: a quotation
    // without any technology could price nothing.
    if (!read.empty()) {
        calc.technologies.technologies = std::move(read);
        calc.SelectTechnology(int32_t(currentIndex));
    }
    return outcome;
}

void ForgetRegistryTuning()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryTuningKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryTagsKey);
}

bool SaveTuningData(const std::wstring& path, const CPricoraCalc& calc, const MPQCustomTunedTagList& tags,
                    std::wstring& error)
{
    // No file named (no shared file chosen): nothing is written beside the working folder.
    if (path.empty()) {
        error = ResourceText(34033);
        return false;
    }
    const fs::path target(hvn::win::WideToUtf8(path));
    std::error_code ignored;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ignored);
    const std::wstring partial = path + L".partial";
    bool written = false;
    try {
        MSAXWriter writer;
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        writer.SetProjectTag(kRootTag);
        if (writer.OpenXMLBase64(partial.c_str())) {
            bool ok = writer.WriteStartTag(L"Technologies");
            // The call stands before the flag, so the later writes still run after a failure and
            // the start tags get their end tags. One failure keeps the flag false to the end.
            ok = calc.technologies.Write(writer) && ok;
            ok = writer.WriteEndTag(L"Technologies") && ok;
            ok = writer.WriteStartTag(L"CustomTags") && ok;
            ok = tags.Write(writer) && ok;
            ok = writer.WriteEndTag(L"CustomTags") && ok;
            written = writer.Close() && ok;
        }
    } catch (const MSAXError::MGeneric& e) {
        error = e.message;
        written = false;
    }
    const fs::path partialPath(hvn::win::WideToUtf8(partial));
    if (written) {
        // The writer is closed by now, and the side file lies in the target's own folder, so the
        // rename replaces the old file without copying.
        fs::rename(partialPath, target, ignored);
        if (!ignored)
            return true;
    }
    // Reached when the writing or the rename failed. A message from the writer is kept; the
    // general text fills in when there is none.
    fs::remove(partialPath, ignored);
    if (error.empty())
        error = ResourceText(34033);
    return false;
}

} // namespace quotation::technology
