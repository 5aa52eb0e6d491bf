#include "model/scene/items/CoordinateSystems.h"

#include "model/scene/database/Database.h"

namespace Corvan {

CoordinateSystemManager::CoordinateSystemManager(CorvanCore::Database* database) : m_database(database)
{
    m_world.name = L"World";
}

CoordinateSystemManager* CoordinateSystemManager::GetOrCreate(CorvanCore::Database* database)
{
    CorvanCore::DataSet* main = database ? database->GetMainDataSet() : nullptr;
    if (!main)
        return nullptr;
    for (CorvanCore::IDataItem* item : main->GetItems())
        if (auto* manager = dynamic_cast<CoordinateSystemManager*>(item))
            return manager;
    auto* manager = new CoordinateSystemManager(database);
    database->MoveItemToDataSet(main, manager, true);
    return manager;
}

std::vector<CoordinateSystem*> CoordinateSystemManager::GetSystems() const
{
    std::vector<CoordinateSystem*> systems;
    CorvanCore::DataSet* main = m_database ? m_database->GetMainDataSet() : nullptr;
    if (main)
        for (CorvanCore::IDataItem* item : main->GetItems())
            if (auto* system = dynamic_cast<CoordinateSystem*>(item))
                systems.push_back(system);
    return systems;
}

CoordinateSystem* CoordinateSystemManager::FindAttachedSystem(const CorvanCore::Part* part) const
{
    for (CoordinateSystem* system : GetSystems())
        if (part && system->attachedPart == part)
            return system;
    return nullptr;
}

size_t CoordinateSystemManager::TransformAttachedSystems(const CorvanCore::Part* part, const MMTransformMatrix& change)
{
    if (!part)
        return 0;
    const MMTransformMatrix& active = m_active->frame;
    MMTransformMatrix inverse = active;
    if (!inverse.Invert())
        return 0;
    size_t moved = 0;
    for (CoordinateSystem* system : GetSystems()) {
        if (system->attachedPart != part || system == m_active)
            continue;
        system->frame.PreMultiply(inverse);
        system->frame.PreMultiply(change);
        system->frame.PreMultiply(active);
        ++moved;
    }
    return moved;
}

void CoordinateSystemManager::ReattachSystems(const CorvanCore::Part* from, const CorvanCore::Part* to)
{
    if (!from)
        return;
    for (CoordinateSystem* system : GetSystems())
        if (system->attachedPart == from)
            system->attachedPart = to;
}

void CoordinateSystemManager::RemoveUserSystems()
{
    m_active = &m_world;
    if (m_database)
        for (CoordinateSystem* system : GetSystems())
            m_database->RemoveItem(system, true);
}

size_t CountCoordinateSystems(const CorvanCore::DataSet* set)
{
    size_t count = 0;
    if (set)
        for (CorvanCore::IDataItem* item : set->GetItems())
            count += dynamic_cast<CoordinateSystem*>(item) != nullptr;
    return count;
}

} // namespace Corvan
