// Custom tuned tags: XML, file record, registry and the merge of a file's tags.
#include "tooling/quotation/tags/CustomTunedTags.h"

#include <algorithm>

#include "common/files/MFile.h"
#include "common/strings/MString.h"
#include "platform/win/Format.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/Technology.h"
#include "tooling/quotation/TextRules.h"

namespace {

constexpr const wchar_t* kRelevantKey = L"Relevant technologies";

bool WriteString(MFile& file, const std::wstring& text)
{
    return MString(text.c_str()).WRITE(file);
}

bool ReadString(MFile& file, std::wstring& text)
{
    MString read;
    if (!read.READ(file))
        return false;
    text = read.C_STR();
    return true;
}

bool ReadCount(MFile& file, uint32_t& count)
{
    // Every entry takes at least its 16-bit length.
    return file.READ(&count, 1) == 1 && int64_t(count) * 2 <= int64_t(file.SIZE()) - int64_t(file.TELL());
}

bool LoadText(HKEY root, const std::wstring& key, const wchar_t* value, std::wstring& text)
{
    MString read;
    if (!read.LOAD_REG_STRING(root, key.c_str(), value))
        return false;
    text = read.C_STR();
    return true;
}

bool SaveText(HKEY root, const std::wstring& key, const wchar_t* value, const std::wstring& text)
{
    return MString(text.c_str()).SAVE_REG_STRING(root, key.c_str(), value);
}

// The subkey names of a key; empty when it cannot be opened.
std::vector<std::wstring> SubkeyNames(HKEY root, const std::wstring& path, bool& opened)
{
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    opened = RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS;
    if (!opened)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, chars);
    }
    RegCloseKey(key);
    return names;
}

// Removes the subkeys of the key that `keep` does not accept.
template <typename Keep> void PruneSubkeys(HKEY root, const std::wstring& path, Keep keep)
{
    bool opened = false;
    for (const std::wstring& name : SubkeyNames(root, path, opened))
        if (!keep(name))
            RegDeleteTreeW(root, (path + L"\\" + name).c_str());
}

} // namespace

namespace quotation {

const wchar_t* const kCustomTagsKey = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Custom tags";

} // namespace quotation

MPQCustomTunedTagTuningParameters::MPQCustomTunedTagTuningParameters()
{
    MPQCustomTunedTagTuningParameters::SetDefaults();
}

void MPQCustomTunedTagTuningParameters::SetDefaults()
{
    Reproduction1 = 45.0f;
    Reproduction2 = 45.0f;
    TuningDirectory.clear();
}

bool MPQCustomTunedTagTuningParameters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (MPQTuningParameters::HandleTag(tag, reader))
        return true;
    if (tag == L"Reproduction1")
        return reader.ReadValue(Reproduction1);
    if (tag == L"Reproduction2")
        return reader.ReadValue(Reproduction2);
    if (tag == L"TuningDirectory")
        return reader.ReadValue(TuningDirectory);
    return false;
}

bool MPQCustomTunedTagTuningParameters::Write(MSAXWriter& writer) const
{
    const bool base = MPQTuningParameters::Write(writer);
    writer.WriteValue(L"Reproduction1", Reproduction1, 8, false);
    writer.WriteValue(L"Reproduction2", Reproduction2, 8, false);
    return writer.WriteValue(L"TuningDirectory", TuningDirectory) && base;
}

bool MPQCustomTunedTagTuningParameters::ReadBinary(MFile& file, int version)
{
    if (!MPQTuningParameters::ReadBinary(file, version))
        return false;
    return version <= 1 || (file.READ(&Reproduction1, 1) == 1 && file.READ(&Reproduction2, 1) == 1);
}

bool MPQCustomTunedTagTuningParameters::WriteBinary(MFile& file) const
{
    return MPQTuningParameters::WriteBinary(file) && file.WRITE(&Reproduction1, 1) == 1 &&
           file.WRITE(&Reproduction2, 1) == 1;
}

bool MPQCustomTunedTagTuningParameters::ReadRegistry(HKEY root, const wchar_t* keyPath)
{
    std::wstring one, two;
    if (!MPQTuningParameters::ReadRegistry(root, keyPath) || !LoadText(root, keyPath, L"Reproduction factor 1", one) ||
        !LoadText(root, keyPath, L"Reproduction factor 2", two) ||
        !LoadText(root, keyPath, L"Tuning directory", TuningDirectory))
        return false;
    Reproduction1 = float(quotation::LeadingNumber(one));
    Reproduction2 = float(quotation::LeadingNumber(two));
    return true;
}

bool MPQCustomTunedTagTuningParameters::WriteRegistry(HKEY root, const wchar_t* keyPath) const
{
    return MPQTuningParameters::WriteRegistry(root, keyPath) &&
           SaveText(root, keyPath, L"Reproduction factor 1", quotation::FixedText(Reproduction1)) &&
           SaveText(root, keyPath, L"Reproduction factor 2", quotation::FixedText(Reproduction2)) &&
           SaveText(root, keyPath, L"Tuning directory", TuningDirectory);
}

MPQCustomTunedTag::MPQCustomTunedTag(std::wstring name, std::wstring description)
    : Name(std::move(name)), Description(std::move(description))
{
}

void MPQCustomTunedTag::SetDefaults()
{
    Name = L"Untitled";
    Description.clear();
    RelevantTechnologies.clear();
    TuningParameters.MPQTuningParameters::SetDefaults();
    TuningParameters.SetDefaults();
}

bool MPQCustomTunedTag::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Name")
        return reader.ReadValue(Name);
    if (tag == L"Description")
        return reader.ReadValue(Description);
    if (tag == L"TuningParameters") {
        reader.PushTagHandler(&TuningParameters);
        return true;
    }
    if (tag == L"RelevantTechnologies")
        return true;
    if (tag == L"TechnologyName" && reader.GetParentTag(1) == L"RelevantTechnologies") {
        std::wstring technology;
        if (!reader.ReadValue(technology))
            return false;
        RelevantTechnologies.insert(technology);
        return true;
    }
    return false;
}

bool MPQCustomTunedTag::Write(MSAXWriter& writer) const
{
    if (!writer.WriteValue(L"Name", Name) || !writer.WriteValue(L"Description", Description))
        return false;
    writer.WriteStartTag(L"TuningParameters");
    const bool tuning = TuningParameters.Write(writer);
    writer.WriteEndTag(L"TuningParameters");
    writer.WriteStartTag(L"RelevantTechnologies");
    for (const std::wstring& technology : RelevantTechnologies)
        writer.WriteValue(L"TechnologyName", technology);
    writer.WriteEndTag(L"RelevantTechnologies");
    return tuning;
}

bool MPQCustomTunedTag::ReadBinary(MFile& file, int version)
{
    uint32_t count = 0;
    if (!ReadString(file, Name) || !ReadString(file, Description) || !TuningParameters.ReadBinary(file, version) ||
        !ReadCount(file, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring technology;
        if (!ReadString(file, technology))
            return false;
        RelevantTechnologies.insert(std::move(technology));
    }
    return true;
}

bool MPQCustomTunedTag::WriteBinary(MFile& file) const
{
    const uint32_t count = uint32_t(RelevantTechnologies.size());
    if (!WriteString(file, Name) || !WriteString(file, Description) || !TuningParameters.WriteBinary(file) ||
        file.WRITE(&count, 1) != 1)
        return false;
    for (const std::wstring& technology : RelevantTechnologies)
        if (!WriteString(file, technology))
            return false;
    return true;
}

bool MPQCustomTunedTag::WriteRegistry(HKEY root, const std::wstring& keyPath) const
{
    if (!quotation::IsUsableKeyName(Name))
        return false;
    const std::wstring key = keyPath + L"\\" + Name;
    const std::wstring relevant = key + L"\\" + kRelevantKey;
    if (!SaveText(root, key, L"Description", Description) || !TuningParameters.WriteRegistry(root, key.c_str()))
        return false;
    for (const std::wstring& technology : RelevantTechnologies) {
        if (!quotation::IsUsableKeyName(technology))
            return false;
        HKEY created = nullptr;
        if (RegCreateKeyExW(root, (relevant + L"\\" + technology).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &created, nullptr) != ERROR_SUCCESS)
            return false;
        RegCloseKey(created);
    }
    PruneSubkeys(root, relevant, [this](const std::wstring& name) { return IsRelevantTo(name); });
    return true;
}

bool MPQCustomTunedTag::ReadRegistry(HKEY root, const std::wstring& keyPath, const std::wstring& subkey)
{
    Name = subkey;
    const std::wstring key = keyPath + L"\\" + subkey;
    if (!LoadText(root, key, L"Description", Description) || !TuningParameters.ReadRegistry(root, key.c_str()))
        return false;
    // A tag relevant to no technology has no key of them (the set writes one subkey per
    // technology): that is an empty set, not a damaged tag that would end the whole list.
    bool opened = false;
    const std::vector<std::wstring> names = SubkeyNames(root, key + L"\\" + kRelevantKey, opened);
    RelevantTechnologies = std::set<std::wstring>(names.begin(), names.end());
    return true;
}

bool MPQCustomTunedTagList::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"CustomTag")
        return false;
    reader.PushTagHandler(&m_scratch);
    return true;
}

void MPQCustomTunedTagList::HandleEndTag(const std::wstring& tag)
{
    if (tag == L"CustomTag")
        Insert(m_scratch);
}

bool MPQCustomTunedTagList::Write(MSAXWriter& writer) const
{
    for (const MPQCustomTunedTag& tag : tags) {
        writer.WriteStartTag(L"CustomTag");
        const bool written = tag.Write(writer);
        writer.WriteEndTag(L"CustomTag");
        if (!written)
            return false;
    }
    return true;
}

MPQCustomTunedTag* MPQCustomTunedTagList::Find(const std::wstring& name)
{
    for (MPQCustomTunedTag& tag : tags)
        if (quotation::EqualNoCase(tag.Name, name))
            return &tag;
    return nullptr;
}

const MPQCustomTunedTag* MPQCustomTunedTagList::Find(const std::wstring& name) const
{
    return const_cast<MPQCustomTunedTagList*>(this)->Find(name);
}

bool MPQCustomTunedTagList::Insert(const MPQCustomTunedTag& tag)
{
    if (Find(tag.Name))
        return false;
    const auto before = [](const MPQCustomTunedTag& a, const std::wstring& name) {
        return quotation::CompareNoCase(a.Name, name) < 0;
    };
    tags.insert(std::lower_bound(tags.begin(), tags.end(), tag.Name, before), tag);
    return true;
}

size_t MPQCustomTunedTagList::EraseKey(const std::wstring& name)
{
    const size_t before = tags.size();
    std::erase_if(tags, [&name](const MPQCustomTunedTag& tag) { return quotation::EqualNoCase(tag.Name, name); });
    return before - tags.size();
}

bool MPQCustomTunedTagList::WriteBinary(MFile& file) const
{
    const uint32_t count = uint32_t(tags.size());
    if (file.WRITE(&count, 1) != 1)
        return false;
    for (const MPQCustomTunedTag& tag : tags)
        if (!tag.WriteBinary(file))
            return false;
    return true;
}

bool MPQCustomTunedTagList::WriteSelectedCustomTags(MFile& file, const reports::MExcelTagAddressList& selection,
                                                    const std::wstring& technology) const
{
    MPQCustomTunedTagList chosen;
    for (const MPQCustomTunedTag& tag : tags)
        if (selection.Find(reports::MExcelTagAddressBinding(tag.Name, 0, std::wstring())) != selection.End() ||
            tag.RelevantTechnologies.count(technology) != 0)
            chosen.tags.push_back(tag);
    return chosen.WriteBinary(file);
}

bool MPQCustomTunedTagList::ReadBinary(MFile& file, int version)
{
    uint32_t count = 0;
    if (!ReadCount(file, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        MPQCustomTunedTag tag;
        if (!tag.ReadBinary(file, version))
            return false;
        Insert(tag);
    }
    return true;
}

bool MPQCustomTunedTagList::WriteRegistry(HKEY root, const std::wstring& keyPath) const
{
    for (const MPQCustomTunedTag& tag : tags)
        if (!tag.WriteRegistry(root, keyPath))
            return false;
    return true;
}

bool MPQCustomTunedTagList::ReadRegistry(HKEY root, const std::wstring& keyPath)
{
    bool opened = false;
    const std::vector<std::wstring> names = SubkeyNames(root, keyPath, opened);
    if (!opened)
        return false;
    tags.clear();
    for (const std::wstring& name : names) {
        MPQCustomTunedTag tag;
        if (!tag.ReadRegistry(root, keyPath, name))
            return false;
        Insert(tag);
    }
    return true;
}

bool MPQCustomTunedTagList::SaveToRegistry() const
{
    if (!WriteRegistry(HKEY_CURRENT_USER, quotation::kCustomTagsKey))
        return false;
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, quotation::kCustomTagsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                        nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(created);
    PruneSubkeys(HKEY_CURRENT_USER, quotation::kCustomTagsKey,
                 [this](const std::wstring& name) { return Find(name) != nullptr; });
    return true;
}

bool MPQCustomTunedTagList::LoadFromRegistry()
{
    return ReadRegistry(HKEY_CURRENT_USER, quotation::kCustomTagsKey);
}

bool MPQCustomTunedTagList::MergeCustomTags(MFile& file, std::wstring& error, int version, bool silent,
                                            bool tuningWritable)
{
    uint32_t count = 0;
    if (!ReadCount(file, count))
        return false;
    bool added = false;
    std::wstring addedNames;
    for (uint32_t i = 0; i < count; ++i) {
        MPQCustomTunedTag read;
        if (!read.ReadBinary(file, version))
            return false;
        MPQCustomTunedTag* present = Find(read.Name);
        if (!present) {
            Insert(read);
            added = true;
            addedNames += read.Name + L"\n  ";
            continue;
        }
        if (present->Name == read.Name && present->TuningParameters.IsEqual(read.TuningParameters))
            continue;
        if (silent || !tuningWritable)
            continue;
        switch (quotation::Prompts().ChooseTagConflict(read, *present)) {
        case 0:
            error = quotation::ResourceText(35268);
            return false;
        case 1:
            while (Find(read.Name)) {
                std::wstring name = read.Name;
                // Cancelling the name ends the merge rather than asking again for ever.
                if (!quotation::Prompts().AskText(
                        hvn::win::FormatW(quotation::ResourceText(35246).c_str(), read.Name.c_str()), name)) {
                    error = quotation::ResourceText(35268);
                    return false;
                }
                read.Name = name;
            }
            Insert(read);
            break;
        case 2:
            EraseKey(read.Name);
            Insert(read);
            break;
        default:
            break;
        }
    }
    if (added && !silent) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(34029) + addedNames);
        SaveToRegistry();
    }
    return true;
}
