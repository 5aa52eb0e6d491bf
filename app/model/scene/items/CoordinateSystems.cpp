/*
 * Keeps the user coordinate systems in step with the parts they are attached to and switches the
 * active one. Frames are stored in reference space while parts lie in the coordinates of the
 * active system, so each move of attached systems goes through MoveAttachedSystems, which converts
 * there and back. The systems themselves are items of the main data set and are looked up afresh
 * by GetSystems; the manager holds just the world system and a pointer to the active one. OnNotify
 * keeps that pointer and the part pointers valid when items are deleted.
 */
#include "model/scene/items/CoordinateSystems.h"

#include <functional>

#include "common/strings/LoadResourceText.h"
#include "model/scene/core/UndoPersist.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePartNames.h"

namespace Corvan {

// Without a database the manager hears no notifications and GetSystems stays empty, so only the
// world system exists.
CoordinateSystemManager::CoordinateSystemManager(CorvanCore::Database* database) : m_database(database)
{
    m_world.name = L"World";
    if (m_database) {
        m_database->AddListener(this);
        SetEnabled(true);
    }
}

// LoadState must read the same fields in this order. The manager writes its world system with this
// method too, behind its own reference.
void CoordinateSystem::SaveState(CorvanCore::UndoStreamOut& stream) const
{
    stream.WriteString(name);
    stream.WriteWord(visible ? 1 : 0);
    stream.WriteReference(attachedPart);
    stream.WriteTransform(frame);
}

void CoordinateSystem::LoadState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoPersistItems* registry)
{
    std::wstring readName;
    uint16_t shown = 1;
    CorvanCore::UndoReference part = 0;
    MMTransformMatrix readFrame;
    // A record that does not read whole changes nothing.
    if (!stream.ReadString(readName) || !stream.ReadWord(shown) || !stream.ReadDword(part) ||
        !stream.ReadTransform(readFrame))
        return;
    name = readName;
    // Only 1 means visible; any other number hides the system.
    visible = shown == 1;
    // The system becomes free when the reference is 0, when there is no registry, or when the
    // registry finds nothing or something that is not a part.
    attachedPart = part && registry ? dynamic_cast<const CorvanCore::Part*>(registry->Find(part)) : nullptr;
    frame = readFrame;
}

void CoordinateSystem::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo&)
{
    SaveState(stream);
}

void CoordinateSystem::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo&)
{
    LoadState(stream, GetRegistry());
}

void CoordinateSystemManager::SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo&)
{
    // The world system lives inside the manager and is not looked up through the registry, so a
    // null reference stands for it.
    stream.WriteReference(m_active == &m_world ? nullptr : m_active);
    m_world.SaveState(stream);
}

void CoordinateSystemManager::LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo&)
{
    CorvanCore::UndoReference active = 0;
    if (!stream.ReadDword(active))
        return;
    CorvanCore::UndoPersistItems* registry = GetRegistry();
    auto* system = active && registry ? dynamic_cast<CoordinateSystem*>(registry->Find(active)) : nullptr;
    // A reference that finds no coordinate system falls back to the world, so m_active is never
    // null.
    m_active = system ? system : &m_world;
    m_world.LoadState(stream, registry);
}

void CoordinateSystemManager::NameNewSystem(CoordinateSystem& system)
{
    if (!system.name.empty())
        return;
    std::set<std::wstring> taken;
    // The new system may already be among the items, so it is left out; its own name must not
    // count as taken.
    for (const CoordinateSystem* other : GetSystems())
        if (other != &system)
            taken.insert(other->name);
    std::wstring name = LoadResourceText(kNewSystemName);
    if (name.empty())
        name = L"UCS";
    // Only a clash is renamed: with "UCS" as the text, the first system is called just that, and
    // the next one goes through the unique-name helper.
    if (taken.count(name)) {
        CorvanCore::UniquePartNames names;
        names.InitUniquePartNamesFromSet(taken, 1, false, 1);
        names.MakeUniquePartName(name);
    }
    system.name = name;
}

void CoordinateSystemManager::OnNotify(INotification* notification)
{
    using Added = CorvanCore::Notifications::NewObjectNotificationT<CorvanCore::IDataItem>;
    if (const auto* added = dynamic_cast<Added*>(notification)) {
        auto* system = dynamic_cast<CoordinateSystem*>(added->GetObject());
        // Systems in other data sets keep an empty name, as the names are compared within the main
        // data set only.
        if (system && m_database && system->GetDataSet() == m_database->GetMainDataSet())
            NameNewSystem(*system);
        return;
    }
    using Deleted = CorvanCore::Notifications::ObjectDeletedNotificationT<CorvanCore::IDataItem>;
    const auto* deleted = dynamic_cast<Deleted*>(notification);
    CorvanCore::IDataItem* item = deleted ? deleted->GetObject() : nullptr;
    if (!item)
        return;
    // Without this m_active would point to a deleted system. The cast to Part below needs an item
    // that is still whole, so the notification has to arrive before its destruction.
    if (item == m_active)
        m_active = &m_world;
    if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
        ReattachSystems(part, nullptr);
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

// The list is a snapshot, so a caller may remove items from the data set while walking it. The
// world system is not in it.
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
    // The test of part keeps a null argument from matching the free systems, whose attachedPart is
    // null too.
    for (CoordinateSystem* system : GetSystems())
        if (part && system->attachedPart == part)
            return system;
    return nullptr;
}

CoordinateSystemManager::Activation CoordinateSystemManager::Activate(
    CoordinateSystem* system, const std::function<bool(const CorvanCore::Part*)>& hasSupport, MMTransformMatrix* moved)
{
    CoordinateSystem* target = system ? system : &m_world;
    CorvanCore::DataSet* main = m_database ? m_database->GetMainDataSet() : nullptr;
    std::vector<CorvanCore::Part*> parts;
    if (main)
        for (CorvanCore::IDataItem* item : main->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                parts.push_back(part);
    // Supports are checked before anything else, so even choosing the system that is already
    // active is refused while a part carries them.
    if (hasSupport)
        for (const CorvanCore::Part* part : parts)
            if (hasSupport(part))
                return Activation::RefusedForSupports;
    if (target == m_active)
        return Activation::AlreadyActive;
    MMTransformMatrix change = target->frame;
    if (!change.Invert())
        return Activation::AlreadyActive;
    // A point p of the old world lies at A p in reference space and at B^-1 A p in the new world.
    // From the world to a system with its origin at x = 10, the change is a shift by -10, and a
    // part at 10 lands at 0. The old frame is needed here, so m_active may change only afterwards.
    // The frames themselves stay as they are.
    change.PostMultiply(m_active->frame, false);
    m_active = target;
    for (CorvanCore::Part* part : parts)
        part->ApplyTransform(change);
    if (moved)
        *moved = change;
    return Activation::Activated;
}

bool CoordinateSystemManager::AlignToWorld(CoordinateSystem* system)
{
    if (!system || !system->attachedPart)
        return false;
    MMTransformMatrix move = system->frame;
    if (!move.Invert())
        return false;
    auto* part = const_cast<CorvanCore::Part*>(system->attachedPart);
    part->ApplyTransform(move);
    // Worked out before TransformAttachedSystems, which may change this system's frame along with
    // the others. With S a shift by 5 the move is a shift by -5, and the product is the identity
    // up to rounding.
    const MMTransformMatrix aligned = [&] {
        MMTransformMatrix m = system->frame;
        m.PreMultiply(move);
        return m;
    }();
    TransformAttachedSystems(part, move);
    system->frame = aligned;
    return true;
}

// Example: with the active origin at x = 10 and a system at 12, the system lies at 2 in world
// coordinates; a shift by 3 takes it to 5, and the way back gives 15.
size_t CoordinateSystemManager::MoveAttachedSystems(const CorvanCore::Part* part,
                                                    const std::function<void(MMTransformMatrix&)>& moveInWorld)
{
    const MMTransformMatrix& active = m_active->frame;
    MMTransformMatrix inverse = active;
    if (!part || !inverse.Invert())
        return 0;
    size_t moved = 0;
    for (CoordinateSystem* system : GetSystems()) {
        // The active frame defines the world coordinates used here. Moving it inside the loop
        // would also change `active`, which refers to it, for the systems that follow.
        if (system->attachedPart != part || system == m_active)
            continue;
        system->frame.PreMultiply(inverse);
        moveInWorld(system->frame);
        system->frame.PreMultiply(active);
        ++moved;
    }
    return moved;
}

size_t CoordinateSystemManager::TransformAttachedSystems(const CorvanCore::Part* part, const MMTransformMatrix& change)
{
    return MoveAttachedSystems(part, [&change](MMTransformMatrix& frame) { frame.PreMultiply(change); });
}

size_t CoordinateSystemManager::TranslateAttachedSystems(const CorvanCore::Part* part, double dx, double dy, double dz)
{
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(dx, dy, dz));
    return TransformAttachedSystems(part, shift);
}

size_t CoordinateSystemManager::ScaleAttachedSystems(const CorvanCore::Part* part, const double centre[3],
                                                     const double factors[3])
{
    // o' = c + (o - c) s: the axes keep their directions and lengths, only origins move.
    return MoveAttachedSystems(part, [centre, factors](MMTransformMatrix& frame) {
        // Elements 3, 7 and 11 hold the origin. With centre 10 and factor 2, an origin at 13 goes
        // to 10 + 3 * 2 = 16. Update follows because the elements were written directly.
        for (int i = 0; i < 3; ++i)
            frame.matrix[i * 4 + 3] = centre[i] + (frame.matrix[i * 4 + 3] - centre[i]) * factors[i];
        frame.Update();
    });
}

size_t CoordinateSystemManager::RotateAttachedSystems(const CorvanCore::Part* part, double ax, double ay, double az,
                                                      const double centre[3])
{
    MMTransformMatrix rotation;
    rotation.RotateZYX(ax, ay, az);
    // Set after the rotation, since the translation that holds the centre in place depends on it.
    rotation.SetFixedPoint(MMPoint3d<double>(centre[0], centre[1], centre[2]));
    return TransformAttachedSystems(part, rotation);
}

void CoordinateSystemManager::ReattachSystems(const CorvanCore::Part* from, const CorvanCore::Part* to)
{
    // A null `from` would match every free system and attach them all to `to`.
    if (!from)
        return;
    for (CoordinateSystem* system : GetSystems())
        if (system->attachedPart == from)
            system->attachedPart = to;
}

void CoordinateSystemManager::RemoveUserSystems()
{
    // Reset before the removals, so that m_active never points to a system that is being removed.
    // The parts stay where they are.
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
