/*
 * Holds named parameter sets in two nested maps and mirrors them in one XML file. ReadFile parses
 * through ParameterSetFileReader into a local map and takes it over only when the whole parse
 * succeeded, and this sets the ready flag that Save, Load and Modify ask for first. Save and
 * Modify change the maps in memory and then call Rewrite, which writes all entries through
 * WriteXml to a sibling file and swaps it in. SupportUtf16Less orders both map levels, so it also
 * fixes the order of elements in the file.
 */
#include "support/editing/parameters/SupportParameterSets.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "machines/support/MSaxSupportParameters.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

constexpr const wchar_t* kParameterSetsRoot = L"SupportParameterSets";
constexpr const wchar_t* kParameterSetName = L"Name";
constexpr const wchar_t* kParameterSetBlock = L"BuildParameters";

// The first UTF-16 unit of a character and, for one above U+FFFF, the second.
void ParameterSetUnits(wchar_t c, char16_t& first, char16_t& second)
{
    // With a 16-bit wchar_t the value cannot exceed 0xFFFF, so stored surrogates pass through
    // unchanged. With a 32-bit one, U+1F600 gives v = 0xF600 and the pair D83D, DE00, so both
    // widths compare alike.
    const uint32_t code = static_cast<uint32_t>(c);
    if (code > 0xFFFF && code <= 0x10FFFF) {
        const uint32_t v = code - 0x10000;
        first = static_cast<char16_t>(0xD800 + (v >> 10));
        second = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
        first = static_cast<char16_t>(code > 0x10FFFF ? 0xFFFD : code);
        second = 0;
    }
}

bool IsParameterSetKeyStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}

// Reads the file back into the key map: each key's element holds (Name, BuildParameters)
// pairs; a block without a preceding name and unknown elements are skipped.
class ParameterSetFileReader : public ISAXPersist {
public:
    explicit ParameterSetFileReader(SupportParameterSetLibrary::KeyMap& sets) : m_sets(sets) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        // Counted before any check, so the depth is raised for refused tags as well.
        ++m_depth;
        if (m_depth == 1) {
            m_rootSeen = tag == kParameterSetsRoot;
            return m_rootSeen;
        }
        if (m_depth == 2) {
            if (!IsSupportParameterSetKey(tag))
                return false;
            // A key element that occurs twice adds to the same name map. The pointer holds while
            // further keys are entered, because std::map does not move its nodes.
            m_names = &m_sets[tag];
            m_hasName = false;
            return true;
        }
        if (m_depth != 3 || !m_names)
            return false;
        if (tag == kParameterSetName) {
            reader.ReadValue(m_name);
            m_hasName = !m_name.empty();
            return true;
        }
        if (tag == kParameterSetBlock && m_hasName) {
            // One name serves one block; a second block without a new name is skipped.
            m_hasName = false;
            // A repeated name keeps its first set, as saving does.
            auto [it, added] = m_names->try_emplace(m_name);
            if (!added) {
                // The repeated block still needs a target to be parsed into. It is a member
                // because the handler goes on using it after this call returns.
                m_discard = std::make_unique<SupportBuildParameters>();
                reader.PushTagHandlerHelper(new MSaxSupportBuildParameters(m_discard.get(), nullptr));
            } else {
                reader.PushTagHandlerHelper(new MSaxSupportBuildParameters(&it->second, nullptr));
            }
            return true;
        }
        return false;
    }

    void HandleEndTag(const std::wstring&) override
    {
        // Leaving a key element drops its name map, so nothing at depth 3 is taken until the next
        // valid key opens.
        if (m_depth == 2)
            m_names = nullptr;
        if (m_depth > 0)
            --m_depth;
    }

    bool RootSeen() const { return m_rootSeen; }

private:
    SupportParameterSetLibrary::KeyMap& m_sets;
    SupportParameterSetLibrary::NameMap* m_names = nullptr;
    std::unique_ptr<SupportBuildParameters> m_discard;
    std::wstring m_name;
    bool m_hasName = false;
    bool m_rootSeen = false;
    int m_depth = 0;
};

} // namespace

bool SupportUtf16Less::operator()(const std::wstring& a, const std::wstring& b) const
{
    // The first differing character decides, by its first unit and then its second. If one text is
    // the beginning of the other, the shorter sorts first.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        char16_t a1, a2, b1, b2;
        ParameterSetUnits(a[i], a1, a2);
        ParameterSetUnits(b[i], b1, b2);
        if (a1 != b1)
            return a1 < b1;
        if (a2 != b2)
            return a2 < b2;
    }
    return a.size() < b.size();
}

bool IsSupportParameterSetKey(const std::wstring& key)
{
    if (key.empty() || !IsParameterSetKeyStart(key[0]))
        return false;
    for (wchar_t c : key)
        if (!IsParameterSetKeyStart(c) && !(c >= L'0' && c <= L'9') && c != L'-' && c != L'.')
            return false;
    // Names beginning with "xml" in any case are reserved.
    if (key.size() >= 3 && (key[0] | 0x20) == L'x' && (key[1] | 0x20) == L'm' && (key[2] | 0x20) == L'l')
        return false;
    return true;
}

SupportParameterSetLibrary::SupportParameterSetLibrary(std::wstring filePath) : m_filePath(std::move(filePath)) {}

// Not ready is the state on each early exit; only a missing file or a complete parse with the
// expected root sets the flag.
bool SupportParameterSetLibrary::ReadFile()
{
    m_sets.clear();
    m_ready = false;
    std::error_code error;
    const bool present = std::filesystem::exists(std::filesystem::path(hvn::win::WideToUtf8(m_filePath)), error);
    // exists() reports an absent file as false without an error. An error means the state is
    // unknown, so it must be tested before `present` is believed.
    if (error)
        return false;
    if (!present) {
        m_ready = true;
        return true;
    }
    // Parsing into a local map keeps the entries of a file that breaks off halfway out of the
    // library.
    KeyMap read;
    ParameterSetFileReader root(read);
    try {
        MSAXReader reader;
        reader.Parse(m_filePath.c_str(), &root);
        reader.InitHelpersAfterLoading();
    } catch (...) {
        return false;
    }
    if (!root.RootSeen())
        return false;
    m_sets = std::move(read);
    m_ready = true;
    return true;
}

const std::vector<std::wstring>& SupportParameterSetLibrary::ListTypeKeys()
{
    m_keyList.clear();
    for (const auto& entry : m_sets)
        m_keyList.push_back(entry.first);
    return m_keyList;
}

const std::vector<std::wstring>& SupportParameterSetLibrary::ListNames(const std::wstring& key)
{
    m_nameList.clear();
    if (const auto it = m_sets.find(key); it != m_sets.end())
        for (const auto& entry : it->second)
            m_nameList.push_back(entry.first);
    return m_nameList;
}

bool SupportParameterSetLibrary::Save(const std::wstring& key, const std::wstring& name,
                                      const SupportBuildParameters& set)
{
    // The key is checked before m_sets[key], which would otherwise create an entry that cannot be
    // written as an element.
    if (!m_ready || !IsSupportParameterSetKey(key) || name.empty())
        return false;
    // Saving under a taken name keeps the stored set, yet the file is rewritten and the answer can
    // be true. True therefore does not tell that `set` was entered.
    m_sets[key].try_emplace(name, set);
    return Rewrite();
}

bool SupportParameterSetLibrary::Load(const std::wstring& key, const std::wstring& name,
                                      SupportBuildParameters& set) const
{
    if (!m_ready)
        return false;
    if (const auto k = m_sets.find(key); k != m_sets.end())
        if (const auto n = k->second.find(name); n != k->second.end())
            set = n->second;
    return true;
}

bool SupportParameterSetLibrary::Modify(const std::wstring& oldName, const std::wstring& newName,
                                        const std::wstring& key, int mode)
{
    if (mode == ModifyNone || !m_ready)
        return false;
    const auto k = m_sets.find(key);
    if (k == m_sets.end())
        return true;
    NameMap& names = k->second;
    if (mode == ModifyRename) {
        const auto old = names.find(oldName);
        // A new name equal to the old one counts as taken, so nothing moves. Inserting before
        // erasing is fine, as a map insertion leaves `old` valid.
        if (old != names.end() && !newName.empty() && names.find(newName) == names.end()) {
            names.try_emplace(newName, old->second);
            names.erase(old);
        }
    } else if (mode == ModifyDelete) {
        // Deleting the last name leaves the key with an empty map, and ListTypeKeys still lists
        // it.
        names.erase(oldName);
    }
    return Rewrite();
}

SupportBuildParameters& SupportParameterSetLibrary::GetOrAdd(NameMap& names, const std::wstring& name)
{
    return names.try_emplace(name).first->second;
}

bool SupportParameterSetLibrary::WriteXml(MSAXWriter& writer) const
{
    for (const auto& [key, names] : m_sets) {
        MSAXTagWriter element(writer, key.c_str());
        for (const auto& [name, set] : names) {
            // The name must come before its block, since the reader accepts a block only after a
            // name.
            if (!writer.WriteValue(kParameterSetName, name))
                return false;
            MSaxSupportBuildParameters block(const_cast<SupportBuildParameters*>(&set), nullptr);
            if (!block.Write(writer))
                return false;
        }
    }
    return true;
}

bool SupportParameterSetLibrary::Rewrite() const
{
    hvn::win::SiblingFile file(m_filePath);
    if (!file.IsOpen())
        return false;
    {
        MSAXWriter writer;
        writer.SetProjectTag(kParameterSetsRoot);
        writer.SetProjectNamespaceName(L"");
        writer.SetProjectNamespaceValue(L"");
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        if (!writer.OpenXMLBase64(file.OpenPath().c_str()))
            return false;
        // Close is called even when WriteXml failed, because the test below evaluates it first.
        // The inner scope ends the writer's life before the sibling file replaces the target.
        const bool written = WriteXml(writer);
        if (!writer.Close() || !written)
            return false;
    }
    return file.ReplaceTarget();
}
