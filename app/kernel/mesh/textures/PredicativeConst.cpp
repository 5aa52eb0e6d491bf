#include "kernel/mesh/textures/PredicativeConst.h"
#include <mutex>
#include <random>

namespace HvnMesh::Generic::Handle {

namespace {
// Guards every name map and the registries' links to them. Never held while the
// dependency registry's own lock is taken, so mesh destruction cannot deadlock with it.
std::mutex& NameLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Our own generator: nobody else's seeding or draws change the names.
wchar_t RandomLetter()
{
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter(0, 25);
    return wchar_t(L'a' + letter(generator));
}

using NameMapDependency = MStlDependency<PropertyRegistry::NameMap>;
} // namespace

template <>
StlConstDependencyWrapper<PropertyRegistry*>::~StlConstDependencyWrapper()
{
    std::lock_guard<std::mutex> guard(NameLock());
    for (auto& entry : m_map)
        if (entry.second->m_nameMap == this)
            entry.second->m_nameMap = nullptr;
}

PropertyRegistry::PropertyRegistry(MStlBase* mesh, MStlBase* handleMesh) : m_mesh(mesh), m_handleMesh(handleMesh)
{
    if (!mesh)
        return;
    NameMap* map = NameMapDependency::GetOrCreate(mesh)->data;
    std::lock_guard<std::mutex> guard(NameLock());
    std::wstring name;
    while (map->m_map.count(name))
        name += RandomLetter();
    map->m_map.emplace(name, this);
    m_name = std::move(name);
    m_nameMap = map;
}

PropertyRegistry::~PropertyRegistry()
{
    for (auto& property : m_properties) {
        property->OnRegistryDestroyed(*this, m_name);
        property.reset();
    }
    m_properties.clear();
    std::lock_guard<std::mutex> guard(NameLock());
    if (!m_nameMap)
        return;
    // Only this registry's own entry: a name is unique while its registry lives.
    auto range = m_nameMap->m_map.equal_range(m_name);
    for (auto it = range.first; it != range.second;)
        it = it->second == this ? m_nameMap->m_map.erase(it) : std::next(it);
    m_nameMap = nullptr;
}

const PropertyRegistry::NameMap* PropertyRegistry::FindNameMap(MStlBase* mesh)
{
    return NameMapDependency::FindData(mesh);
}

} // namespace HvnMesh::Generic::Handle
