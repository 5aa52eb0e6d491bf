/*
 * Hooks the user coordinate systems into project reading and writing, item kind checks and the
 * part tools by filling entries in four shared service tables with lambdas that capture nothing.
 * The element entries wrap an item or a data set in its persister. The part entries all go through
 * SystemsOfScene and pass the tool's move on to the manager, which applies it to the systems
 * attached to that part. Until installation, and after an uninstall, these entries are empty.
 */
#include "document/CoordinateSystemServices.h"

#include "document/project/ModuleItemsSax.h"
#include "model/operations/parts/OriginalPositionOperation.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystemSax.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"

namespace {

// The manager of the part's database, made only when a user system exists, so that a
// move in a scene without systems adds no item.
Corvan::CoordinateSystemManager* SystemsOfScene()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    // The count comes before GetOrCreate, which would otherwise make a manager for a scene that
    // needs none. A null return makes the part callbacks below do nothing.
    if (!database || Corvan::CountCoordinateSystems(database->GetMainDataSet()) == 0)
        return nullptr;
    return Corvan::CoordinateSystemManager::GetOrCreate(database);
}

} // namespace

void InstallCoordinateSystemServices(bool install)
{
    ModuleItemSlots& slots = GetModuleItemSlots();
    CorvanCore::KindScopeServices& kinds = CorvanCore::GetKindScopeServices();
    CorvanCore::PartOperationServices& parts = CorvanCore::GetPartOperationServices();
    auto& original = OriginalPosition::GetOriginalPositionServices();
    if (!install) {
        // This list mirrors the assignments further down. An entry added there needs its reset
        // here too, or it stays callable after an uninstall.
        slots.coordinateSystemManager = ModuleItemSlots::Kind();
        slots.coordinateSystem = ModuleItemSlots::Kind();
        kinds.isCoordinateSystem = nullptr;
        kinds.getOrCreateCoordinateSystemManager = nullptr;
        parts.translateAttachedSystems = nullptr;
        parts.rotateAttachedSystems = nullptr;
        parts.rescaleAttachedSystems = nullptr;
        parts.handOverAttachedSystems = nullptr;
        original.moveCoordinateSystems = nullptr;
        return;
    }
    // The cast decides: an item of another kind gets a null writer. The persister is made with new
    // and handed out as a bare pointer; nothing here keeps or frees it.
    slots.coordinateSystemManager.writer = [](CorvanCore::IDataItem* item, std::wstring&) -> ISAXPersist* {
        auto* manager = dynamic_cast<Corvan::CoordinateSystemManager*>(item);
        return manager ? new Corvan::CorvanSAXCoordinateSystemManager(manager) : nullptr;
    };
    slots.coordinateSystemManager.reader = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return new Corvan::CorvanSAXCoordinateSystemManager(set);
    };
    slots.coordinateSystem.writer = [](CorvanCore::IDataItem* item, std::wstring&) -> ISAXPersist* {
        auto* system = dynamic_cast<Corvan::CoordinateSystem*>(item);
        return system ? new SAXIDataItem<Corvan::CorvanSAXCoordinateSystem>(system) : nullptr;
    };
    slots.coordinateSystem.reader = [](CorvanCore::DataSet* set) -> ISAXPersist* {
        return new SAXIDataItem<Corvan::CorvanSAXCoordinateSystem>(set);
    };
    kinds.isCoordinateSystem = [](CorvanCore::IDataItem* item) {
        return dynamic_cast<Corvan::CoordinateSystem*>(item) != nullptr;
    };
    // Unlike the part callbacks, this one makes the manager even when the scene has no user
    // system.
    kinds.getOrCreateCoordinateSystemManager = [](CorvanCore::Database& database) -> CorvanCore::IDataItem* {
        return Corvan::CoordinateSystemManager::GetOrCreate(&database);
    };
    parts.translateAttachedSystems = [](CorvanCore::Part* part, const double vector[3]) {
        if (Corvan::CoordinateSystemManager* systems = SystemsOfScene())
            systems->TranslateAttachedSystems(part, vector[0], vector[1], vector[2]);
    };
    parts.rotateAttachedSystems = [](CorvanCore::Part* part, double ax, double ay, double az,
                                     const int32_t centre[3]) {
        // The tool gives the centre in whole numbers while the manager takes doubles; the values
        // are widened without scaling, so 1500 becomes 1500.0.
        const double c[3] = {double(centre[0]), double(centre[1]), double(centre[2])};
        if (Corvan::CoordinateSystemManager* systems = SystemsOfScene())
            systems->RotateAttachedSystems(part, ax, ay, az, c);
    };
    parts.rescaleAttachedSystems = [](CorvanCore::Part* part, const double centre[3], const double factors[3]) {
        if (Corvan::CoordinateSystemManager* systems = SystemsOfScene())
            systems->ScaleAttachedSystems(part, centre, factors);
    };
    // The order counts: systems attached to the first part end up on the second.
    parts.handOverAttachedSystems = [](CorvanCore::Part* from, CorvanCore::Part* to) {
        if (Corvan::CoordinateSystemManager* systems = SystemsOfScene())
            systems->ReattachSystems(from, to);
    };
    original.moveCoordinateSystems = [](CorvanCore::Part* part, const MMTransformMatrix& delta) {
        if (Corvan::CoordinateSystemManager* systems = SystemsOfScene())
            systems->TransformAttachedSystems(part, delta);
    };
}
