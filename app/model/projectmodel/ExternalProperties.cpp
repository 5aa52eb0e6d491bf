#include "model/projectmodel/ExternalProperties.h"

#include "model/projectmodel/Object.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXError.h"

namespace HvnAM {
namespace {

class ExternalPropertiesSax : public ISAXPersist {
public:
    explicit ExternalPropertiesSax(ExternalPropertiesDatabase& database) : m_database(database) {}

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag != L"Properties")
            return reader.GetNumParentTags() == 0;
        const std::wstring id = reader.ReadAttribute(L"ID");
        if (id.empty())
            return false;
        // The reader owns the helper and gives it the set's "Property" children.
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(&m_database.GetOrCreate(id), true));
        return true;
    }

private:
    ExternalPropertiesDatabase& m_database;
};

void MergeInto(const std::vector<Object*>& objects, const PersistentProperties& set)
{
    for (Object* object : objects)
        if (PersistentProperties* target = object->GetProperties())
            target->MergeSet(set, true);
}

} // namespace

PersistentProperties& ExternalPropertiesDatabase::GetOrCreate(const std::wstring& id)
{
    return m_sets[id];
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

void ExternalPropertiesDatabase::ApplyAll() const
{
    for (const auto& [id, set] : m_sets) {
        MStlRevisionSystem::MGuid guid;
        if (!guid.FromString(id))
            continue;
        MergeInto(FindObjectsByRevisionGuid(guid), set);
        MergeInto(FindObjectsByGlobalGuid(guid), set);
    }
}

} // namespace HvnAM
