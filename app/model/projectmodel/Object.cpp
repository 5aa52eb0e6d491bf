#include "model/projectmodel/Object.h"

#include <cstring>
#include <map>

#include "slicing/properties/PersistentProperties.h"

using MStlRevisionSystem::MGuid;

namespace HvnAM {

namespace {

struct Entry {
    int32_t serial;
    Object* owner;
};
using Registry = std::multimap<MGuid, Entry>;

Registry& GlobalRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

Registry& RevisionRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

bool IsAllZero(const MGuid& g)
{
    static const GUID zero{};
    return std::memcmp(&g.guid, &zero, sizeof zero) == 0;
}

void RemoveEntries(Registry& registry, const MGuid& g, const Object* owner)
{
    auto range = registry.equal_range(g);
    for (auto it = range.first; it != range.second;)
        it = it->second.owner == owner ? registry.erase(it) : std::next(it);
}

// A blank GUID names nothing: it is never entered, so no stale owner can be left behind.
void Replace(Registry& registry, const MGuid& old, const MGuid& now, int32_t serial, Object* owner)
{
    if (!IsAllZero(old))
        RemoveEntries(registry, old, owner);
    if (!IsAllZero(now))
        registry.emplace(now, Entry{serial, owner});
}

std::vector<Object*> Lookup(Registry& registry, const MGuid& g)
{
    std::vector<Object*> out;
    auto range = registry.equal_range(g);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second.owner);
    return out;
}

} // namespace

IDCard::IDCard(Object* owner) : MIDCard(true), m_owner(owner)
{
    OnGlobalGuidChanged(globalGuid, &globalGuid);
}

IDCard::~IDCard()
{
    if (!IsAllZero(globalGuid))
        RemoveEntries(GlobalRegistry(), globalGuid, m_owner);
    if (!IsAllZero(revisionGuid))
        RemoveEntries(RevisionRegistry(), revisionGuid, m_owner);
}

void IDCard::OnRevisionGuidChanged(const MStlRevisionSystem::MRevGuid& old, const MStlRevisionSystem::MRevGuid* now)
{
    if (now)
        Replace(RevisionRegistry(), old, *now, now->serial, m_owner);
}

void IDCard::OnGlobalGuidChanged(const MStlRevisionSystem::MGlobalGuid& old, const MStlRevisionSystem::MGlobalGuid* now)
{
    if (now)
        Replace(GlobalRegistry(), old, *now, now->serial, m_owner);
}

Object::Object(bool createProperties, bool createIDCard)
{
    if (createIDCard)
        m_idCard = std::make_unique<IDCard>(this);
    if (createProperties)
        m_properties = new PersistentProperties();
}

Object::~Object()
{
    if (m_ownsProperties)
        delete m_properties;
}

void Object::SetProperties(PersistentProperties* properties, bool owns)
{
    if (properties != m_properties && m_ownsProperties)
        delete m_properties;
    m_properties = properties;
    m_ownsProperties = owns;
}

std::vector<Object*> FindObjectsByGlobalGuid(const MGuid& guid)
{
    return Lookup(GlobalRegistry(), guid);
}

std::vector<Object*> FindObjectsByRevisionGuid(const MGuid& guid)
{
    return Lookup(RevisionRegistry(), guid);
}

} // namespace HvnAM
