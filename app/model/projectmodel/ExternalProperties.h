#pragma once
// Property sets from outside the project, keyed by the text of a GUID, merged into every
// project-model object whose revision or global GUID equals that key; the same sets nest
// inside any property collection as "SubProperties".
#include <string>

#include "slicing/properties/PersistentProperties.h"

class MSAXWriter;

namespace HvnAM {

// A property set with the ID it is kept under.
class ExternalProperties : public PersistentProperties {
public:
    // Merged with replacement into the objects carrying the ID as revision GUID, then as
    // global GUID. An ID that is no GUID matches nothing.
    void ApplyToObjects() const;

    std::wstring id;
};

// The same set nested in another collection; only its type name differs.
class SubProperties : public ExternalProperties {};

// Makes the two kinds from their type names ("ExternalProperties", "SubProperties"), so
// that collections holding them read back; once, at start-up, before such sets are read.
void RegisterExternalPropertyCreators();

// The live nested set under the name (present, of that kind, not marked deleted), or null.
SubProperties* GetSubProperties(PersistentProperties& collection, const std::wstring& name);
// Whatever is under the name goes; a new empty nested set takes its place.
SubProperties& ReplaceSubProperties(PersistentProperties& collection, const std::wstring& name);

class ExternalPropertiesDatabase {
public:
    // The live set under the ID; else a new empty one replaces what was there (a set marked
    // deleted, or a property of another kind).
    ExternalProperties& GetOrCreate(const std::wstring& id);
    // The live set, else with `create` a new one, else null.
    ExternalProperties* Find(const std::wstring& id, bool create);
    ExternalProperties& Replace(const std::wstring& id);
    // The entries by ID; sets are PersistentProperty<ExternalProperties>.
    const PersistentProperties& GetEntries() const { return m_entries; }
    PersistentProperties& GetEntries() { return m_entries; }

    // Reads "Properties" elements (attribute or child "ID") holding "Property" elements
    // wherever they stand; two elements with one ID add to one set, and a "Properties"
    // without an ID adds to the set before it. Any container the persistence library knows.
    // False on any read error; what was read before stays. Readers of sets holding types
    // of higher modules register their creators first.
    bool ReadFile(const std::wstring& path);
    // One "Properties" element per set, in ID order, inside the open element.
    bool Write(MSAXWriter& writer) const;

    // Every set, in ID order, applied to the objects (deleted marks are not consulted).
    void ApplyAll() const;

private:
    PersistentProperties m_entries;
};

} // namespace HvnAM

namespace persistentproperties {
template <>
struct Traits<HvnAM::ExternalProperties> {
    static const wchar_t* Name() { return L"ExternalProperties"; }
    static bool Write(MSAXWriter& w, const HvnAM::ExternalProperties& v) { return Traits<PersistentProperties>::Write(w, v); }
    static bool Read(MSAXReader& r, HvnAM::ExternalProperties& v) { return Traits<PersistentProperties>::Read(r, v); }
    static bool Save(MFile& f, const HvnAM::ExternalProperties& v) { return v.SaveUndo(f); }
    static bool Load(MFile& f, HvnAM::ExternalProperties& v, int depth) { return v.LoadUndo(f, depth + 1); }
};
template <>
struct Traits<HvnAM::SubProperties> : Traits<HvnAM::ExternalProperties> {
    static const wchar_t* Name() { return L"SubProperties"; }
};
} // namespace persistentproperties
