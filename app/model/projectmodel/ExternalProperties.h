#pragma once
// Property sets from outside the project, keyed by the text of a GUID, merged into every
// project-model object whose revision or global GUID equals that key.
#include <map>
#include <string>

#include "slicing/properties/PersistentProperties.h"

namespace HvnAM {

class ExternalPropertiesDatabase {
public:
    // The set under the ID, made empty when missing.
    PersistentProperties& GetOrCreate(const std::wstring& id);
    const std::map<std::wstring, PersistentProperties>& GetSets() const { return m_sets; }

    // Reads "Properties" elements (attribute "ID") holding "Property" elements; two elements
    // with one ID add to one set. False on any read error; what was read before stays.
    // Readers of sets holding types of higher modules register their creators first.
    bool ReadFile(const std::wstring& path);

    // Every set, in ID order, merged with replacement into the objects carrying its ID as
    // revision GUID and then as global GUID. An ID that is no GUID matches nothing.
    void ApplyAll() const;

private:
    std::map<std::wstring, PersistentProperties> m_sets;
};

} // namespace HvnAM
