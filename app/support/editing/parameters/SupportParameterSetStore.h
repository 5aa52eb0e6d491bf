#pragma once
// The parameter pages' access to the library of named sets: the library, read from its
// file when the store is made, and the type key of the support type chosen on the Type page.
#include <map>
#include <memory>
#include <string>

#include "support/editing/parameters/SupportParameterSets.h"

// What the store asks of the Type page: its type choice 0-9 (0: none chosen), after the
// page took in its control values.
class CWnd;

class ISupportTypeChoice {
public:
    virtual ~ISupportTypeChoice() = default;
    virtual int GetSelectedType() = 0;
};

class SupportParameterSetStore {
public:
    // `typeChoice` may be null (no Type page yet: no type is chosen). The library is read
    // from `libraryFile` at once; see SupportParameterSetLibrary::ReadFile.
    SupportParameterSetStore(ISupportTypeChoice* typeChoice, std::wstring libraryFile);

    // The Type page's choice, 0 without page.
    int SelectedType() const;
    // The key of the chosen type, "UNKNOWN" for a choice without key (0 among them).
    std::wstring KeyOfSelectedType() const;
    // The key of a type choice, empty for one without key.
    std::wstring KeyOfType(int choice) const;

    SupportParameterSetLibrary& Library() { return *m_library; }

    // Asks for a name the chosen type does not hold yet and saves a copy of `set` under
    // it. False without a chosen type, on cancel, or when the library refused.
    bool SaveNamed(const SupportBuildParameters& set, CWnd* parent = nullptr);
    // Lets the user choose a set of the chosen type and copies it into `set`. False without
    // a chosen type or target, on cancel, or when the library refused.
    bool LoadNamed(SupportBuildParameters* set, CWnd* parent = nullptr);

private:
    ISupportTypeChoice* m_typeChoice;
    std::map<int, std::wstring> m_typeKeys;
    std::unique_ptr<SupportParameterSetLibrary> m_library;
};
