/*
 * Ends the module's session: a matching database notification, or a direct call, runs Reset, which
 * tells the observers, closes the tool page, undoes what the module did and clears the state.
 * GuardAllocation and RememberToolSheet store what Reset later puts back, so they have to be
 * called before the module changes those settings. The frame and view actions go through the
 * shared ControllerServices table. GetController returns the controller constructed last, until
 * that one is destroyed.
 */
#include "model/operations/commands/StructuresController.h"

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"

using namespace CorvanCore;

namespace Structures {

namespace {
Controller* g_controller = nullptr;
}

ControllerServices& GetControllerServices()
{
    static ControllerServices services;
    return services;
}

Controller* GetController()
{
    return g_controller;
}

Controller::Controller() : m_state(std::make_unique<State>())
{
    SetEnabled(false);
    Application* app = Application::Instance();
    if (Database* db = app ? app->GetDatabase() : nullptr) {
        db->AddListener(this);
        m_notifier = db;
    }
    g_controller = this;
}

Controller::~Controller()
{
    SetEnabled(false);
    if (m_notifier)
        m_notifier->RemoveListener(this);
    // A later controller may have taken the global pointer, and then it keeps it.
    if (g_controller == this)
        g_controller = nullptr;
    RestoreAllocation();
}

void Controller::GuardAllocation(int32_t currentNewMode)
{
    // Only the first call records; a second one would otherwise store the module's own handler as
    // the one to bring back.
    if (m_allocationGuard)
        return;
    m_allocationGuard = std::make_unique<AllocationGuard>();
    m_allocationGuard->handler = std::get_new_handler();
    m_allocationGuard->newMode = currentNewMode;
}

void Controller::RestoreAllocation()
{
    if (!m_allocationGuard)
        return;
    std::set_new_handler(m_allocationGuard->handler);
    if (const auto& setMode = GetControllerServices().setNewMode)
        setMode(m_allocationGuard->newMode);
    // Dropping the guard makes a second call do nothing, so the destructor can run this again
    // after Reset.
    m_allocationGuard.reset();
}

void Controller::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    bool reset = false;
    // A deletion counts only for the current subject; with no subject set, deletions are ignored.
    if (auto* deleted = dynamic_cast<ObjectDeletedNotificationT<IDataItem>*>(notification))
        reset = m_state->subject && deleted->GetObject() == m_state->subject;
    else if (dynamic_cast<ClearingDatabase*>(notification))
        reset = true;
    else if (auto* old = dynamic_cast<Old::Notification*>(notification))
        reset = old->GetCode() == 2;
    if (reset)
        Reset();
}

void Controller::Reset()
{
    ControllerServices& services = GetControllerServices();
    // Listening stops before anything is undone, so that notifications raised by the undo do not
    // start another reset.
    SetEnabled(false);
    for (IModuleObserver* observer : m_observers)
        if (observer)
            observer->OnModuleReset();
    if (services.isToolPageOpen && services.isToolPageOpen(TOOL_PAGE) && services.closeToolPage)
        services.closeToolPage(TOOL_PAGE, true);
    m_state->displayed = false;
    m_state->counter = 0;
    m_observers.clear();

    // Every entry after the module's first operation joins the one before it, so one undo
    // goes back to before the module started. Without its first entry nothing is undone.
    if (OperationManager* manager = GetGlobalOperationManager(); manager && m_state->firstOperation) {
        const auto& list = manager->GetUndoList();
        // The search runs to the end, so the last matching entry wins. With the list A, F, B, C
        // and F as the first operation, B and C are joined to the entry before them and a single
        // Undo takes back C, B and F, while A stays.
        auto first = list.end();
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)->GetOperation() == m_state->firstOperation)
                first = it;
        if (first != list.end()) {
            for (auto it = std::next(first); it != list.end(); ++it)
                (*it)->SetGroupedWithPrevious(true);
            m_state->currentOperation = list.back()->GetOperation();
            manager->Undo();
            m_state->currentOperation = nullptr;
        }
    }

    if (services.fitViewPointToDataSet && m_state->subject)
        services.fitViewPointToDataSet(m_state->subject->GetDataSet());
    if (m_toolSheet) {
        if (services.showToolSheet)
            services.showToolSheet(*m_toolSheet);
        m_toolSheet.reset();
    }
    RestoreAllocation();
    *m_state = State();
    // Called last, when the state already has its default values and the allocation settings are
    // back.
    if (services.moduleInactive)
        services.moduleInactive();
}

} // namespace Structures

namespace OperatorHelpers {

void CopyRevisionGuid(MStlRevisionSystem::MRevGuid& target, const MStlRevisionSystem::MRevGuid& source)
{
    target.guid = source.guid;
    target.serial = source.serial;
}

double ConvertFromInternalUnits(int32_t length, int32_t kind)
{
    // With 1000 internal units to the millimetre, for instance, a length of 25400 gives 25.4 for
    // kind 2 and 1 for kind 3.
    const double perMillimetre = StdBase::MInternalUnits::Get();
    switch (kind) {
    case 0:
        return length;
    case 1:
        return length / StdBase::MInternalUnits::GetUserUnits();
    case 2:
        return length / perMillimetre;
    case 3:
        return length / (perMillimetre * 25.4);
    default:
        return 0;
    }
}

double GetMeshExtentX(MStlBase& mesh)
{
    return mesh.GetBoundingBoxMaxX() - mesh.GetBoundingBoxMinX();
}

double GetMeshExtentY(MStlBase& mesh)
{
    return mesh.GetBoundingBoxMaxY() - mesh.GetBoundingBoxMinY();
}

double GetMeshExtentZ(MStlBase& mesh)
{
    return mesh.GetBoundingBoxMaxZ() - mesh.GetBoundingBoxMinZ();
}

} // namespace OperatorHelpers
