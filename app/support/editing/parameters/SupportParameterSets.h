#pragma once
// The library of named support parameter sets: copies of a set that the user keeps under a
// name, grouped by a support type key, held in memory and written whole to one XML file
// after every change. Window-free; the parameter pages' store asks the user for names.
#include <map>
#include <string>
#include <vector>

#include "machines/support/SupportParameters.h"

class MSAXWriter;

// Orders texts by their UTF-16 code units, so that the order is the same on every platform
// (a character above U+FFFF sorts by its high surrogate, before U+E000-U+FFFF).
struct SupportUtf16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// Whether a key can be an element name of the library file (letters, digits, '_', '-', '.',
// not starting with a digit, '-' or '.'; no ':').
bool IsSupportParameterSetKey(const std::wstring& key);

class SupportParameterSetLibrary {
public:
    enum ModifyMode : int { ModifyNone = 0, ModifyRename = 2, ModifyDelete = 3 };
    using NameMap = std::map<std::wstring, SupportBuildParameters, SupportUtf16Less>;
    using KeyMap = std::map<std::wstring, NameMap, SupportUtf16Less>;

    explicit SupportParameterSetLibrary(std::wstring filePath);
    virtual ~SupportParameterSetLibrary() = default;

    // Reads the library file. A missing file is an empty library; either way the library is
    // ready afterwards. A file that cannot be read leaves the library empty and not ready,
    // so that no later change overwrites the sets it may still hold.
    bool ReadFile();
    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }
    const std::wstring& FilePath() const { return m_filePath; }

    // Valid until the next call of the same kind.
    const std::vector<std::wstring>& ListTypeKeys();
    const std::vector<std::wstring>& ListNames(const std::wstring& key);

    // Enters a copy of `set` under (key, name), an existing entry of that name kept, then
    // rewrites the file. False when not ready, for a key that cannot name an element, an
    // empty name, or when the file could not be written (the entry then stays in memory).
    bool Save(const std::wstring& key, const std::wstring& name, const SupportBuildParameters& set);
    // Copies the set under (key, name) into `set`; an absent key or name leaves it as it
    // was and still answers true. False only when not ready.
    bool Load(const std::wstring& key, const std::wstring& name, SupportBuildParameters& set) const;
    // Rename (2) moves the old entry to a new name that is not taken; delete (3) removes
    // it; any other non-zero mode only rewrites. An absent key answers true unwritten.
    bool Modify(const std::wstring& oldName, const std::wstring& newName, const std::wstring& key, int mode);
    static SupportBuildParameters& GetOrAdd(NameMap& names, const std::wstring& name);

    // The keys in order, each holding its (Name, BuildParameters) pairs in order.
    bool WriteXml(MSAXWriter& writer) const;
    const KeyMap& Sets() const { return m_sets; }

private:
    // Writes beside the file and renames over it, so that a failed write keeps the old file.
    bool Rewrite() const;

    std::wstring m_filePath;
    bool m_ready = false;
    KeyMap m_sets;
    std::vector<std::wstring> m_keyList;
    std::vector<std::wstring> m_nameList;
};
