#include "model/projectmodel/ExternalProperties.h"

#include <memory>

#include "model/projectmodel/Object.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

namespace HvnAM {
namespace {

using ExternalEntry = PersistentProperty<ExternalProperties>;
using SubEntry = PersistentProperty<SubProperties>;

class ExternalPropertiesCreator : public IPersistentPropertyCreator {
public:
    IPersistentProperty* Create(const std::wstring& typeName) const override
    {
        if (typeName == persistentproperties::Traits<ExternalProperties>::Name())
            return new ExternalEntry();
        if (typeName == persistentproperties::Traits<SubProperties>::Name())
            return new SubEntry();
        return nullptr;
    }
};

// Reads sets wherever "Properties" stands; the set's "Property" elements, with everything
// inside them, go to the reader of the set started last.
class ExternalPropertiesSax : public ISAXPersist {
public:
    explicit ExternalPropertiesSax(ExternalPropertiesDatabase& database) : m_database(database) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Properties") {
            const std::wstring id = reader.ReadAttribute(L"ID");
            if (!id.empty())
                Start(id);
            return true;
        }
        if (tag == L"ID" && reader.GetParentTag(1) == L"Properties") {
            std::wstring id;
            if (reader.ReadValue(id) && !id.empty())
                Start(id);
            return true;
        }
        if (tag == L"Property")
            return reader.GetParentTag(1) == L"Properties" && m_reader && m_reader->HandleTag(tag, reader);
        // The children of a set's "Property" belong to the set's reader; anything else is
        // looked into, as sets are found wherever they stand.
        if (m_reader && InsideProperty(reader))
            return m_reader->HandleTag(tag, reader);
        return true;
    }

private:
    static bool InsideProperty(MSAXReader& reader)
    {
        const unsigned depth = reader.GetNumParentTags();
        for (unsigned level = 1; level <= depth; ++level)
            if (reader.GetParentTag(int(level)) == L"Property")
                return true;
        return false;
    }

    void Start(const std::wstring& id)
    {
        m_reader = std::make_unique<PersistentPropertiesSax>(&m_database.GetOrCreate(id), true);
    }

    ExternalPropertiesDatabase& m_database;
    std::unique_ptr<PersistentPropertiesSax> m_reader;
};

void MergeExternalInto(const std::vector<Object*>& objects, const PersistentProperties& set)
{
    for (Object* object : objects)
        if (PersistentProperties* target = object->GetProperties())
            target->MergeSet(set, true);
}

} // namespace

void ExternalProperties::ApplyToObjects() const
{
    MStlRevisionSystem::MRevGuid revision;
    if (revision.FromString(id))
        MergeExternalInto(FindObjectsByRevisionGuid(revision), *this);
    MStlRevisionSystem::MGlobalGuid global;
    if (global.FromString(id))
        MergeExternalInto(FindObjectsByGlobalGuid(global), *this);
}

void RegisterExternalPropertyCreators()
{
    static const ExternalPropertiesCreator creator;
}

SubProperties* GetSubProperties(PersistentProperties& collection, const std::wstring& name)
{
    auto* entry = dynamic_cast<SubEntry*>(collection.Find(name));
    return entry && !entry->IsDeleted() ? &entry->GetValue() : nullptr;
}

SubProperties& ReplaceSubProperties(PersistentProperties& collection, const std::wstring& name)
{
    collection.Remove(name);
    auto* entry = static_cast<SubEntry*>(collection.Insert(name, std::make_unique<SubEntry>()));
    entry->GetValue().id = name;
    return entry->GetValue();
}

ExternalProperties& ExternalPropertiesDatabase::GetOrCreate(const std::wstring& id)
{
    if (ExternalProperties* live = Find(id, false))
        return *live;
    return Replace(id);
}

ExternalProperties* ExternalPropertiesDatabase::Find(const std::wstring& id, bool create)
{
    auto* entry = dynamic_cast<ExternalEntry*>(m_entries.Find(id));
    if (entry && !entry->IsDeleted())
        return &entry->GetValue();
    return create ? &Replace(id) : nullptr;
}

ExternalProperties& ExternalPropertiesDatabase::Replace(const std::wstring& id)
{
    m_entries.Remove(id);
    auto* entry = static_cast<ExternalEntry*>(m_entries.Insert(id, std::make_unique<ExternalEntry>()));
    entry->GetValue().id = id;
    return entry->GetValue();
}

bool ExternalPropertiesDatabase::ReadFile(const std::wstring& path)
{
    try {
        ExternalPropertiesSax root(*this);
        MSAXReader reader;
        reader.Parse(path.c_str(), &root);
        return true;
    } catch (...) {
        return false;
    }
}

bool ExternalPropertiesDatabase::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (const auto& [id, property] : m_entries.GetEntries()) {
        const auto* entry = dynamic_cast<const ExternalEntry*>(property.get());
        if (!entry)
            continue;
        MSAXTagWriter element(writer, L"Properties");
        ok = writer.WriteAttribute(L"ID", id) && ok;
        ok = PersistentPropertiesSax(const_cast<ExternalProperties*>(&entry->GetValue()), true).Write(writer) && ok;
    }
    return ok;
}

void ExternalPropertiesDatabase::ApplyAll() const
{
    for (const auto& [id, property] : m_entries.GetEntries())
        if (const auto* entry = dynamic_cast<const ExternalEntry*>(property.get()))
            entry->GetValue().ApplyToObjects();
}

} // namespace HvnAM
