/*
 * Runs one operation in two directions: it either copies each part's current transformation into
 * its mesh as the design position, or sets the parts back to that stored position. Both entry
 * functions build the operation around a caller-held part list and hand it to ExecuteOperation.
 * CheckParts may ask the user and records whether supports go; _DoOperation reads that flag, so
 * the check has to run first. Since the position sits on the mesh, parts sharing a mesh share it
 * too. Other subsystems take part through std::function hooks, which are tested before they are
 * called.
 */
#include "model/operations/parts/OriginalPositionOperation.h"

#include <memory>
#include <set>

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/items/Group.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace OriginalPosition {

namespace {

const wchar_t* const NO_BOUNDING_BOX_MEASUREMENTS = L"2C8C8180-794B-4D0F-8ABB-2165FA4F7648";

int Ask(uint32_t textId, UINT type)
{
    const std::wstring text = LoadResourceText(textId);
    const std::wstring caption = LoadResourceText(57344);
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
}

// Until a support test is installed each part counts as unsupported, so neither the question nor
// the removal comes up.
bool HasSupport(Part* part)
{
    const auto& test = GetKindScopeServices().hasSupport;
    return test && test(part);
}

Database* GetDatabase()
{
    Application* app = Application::Instance();
    return app ? app->GetDatabase() : nullptr;
}

// design x inverse(current); current stays as it is when it has no inverse.
MMTransformMatrix Delta(const MMTransformMatrix& design, const MMTransformMatrix& current)
{
    const double* b = current.invertible ? current.inverse : current.matrix;
    double m[16];
    // Row-by-column product of row-major 4x4 arrays. For pure translations, a design position at x
    // = 0 and a current one at x = 10 give a delta of -10 in x.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += design.matrix[4 * r + k] * b[4 * k + c];
            m[4 * r + c] = sum;
        }
    MMTransformMatrix delta;
    delta.SetMatrix(m);
    return delta;
}

} // namespace

OriginalPositionServices& GetOriginalPositionServices()
{
    static OriginalPositionServices services;
    return services;
}

OperationOriginalPosition::OperationOriginalPosition(OriginalPositionParameters parameters)
    : OperationUndoFileBase<OriginalPositionParameters>(KIND)
{
    m_infos.Add(new UndoStateInfoPart(205));
    m_infos.Add(new UndoStateInfoUniquePart(1));
    m_infos.Add(new UndoStateInfoDataSet(1));
    m_infos.Add(new UndoStateInfoMeasurements());
    m_parameters = parameters;
    m_recoveryPoint = true;
    m_merge = false;
    SetName(LoadResourceText(2151));
}

// Null entries are dropped before the contract sees the list. At most one question is asked: with
// a supported part and a grouped part, OK to the support question returns true at once, and
// _DoOperation still takes the grouped one out of its group when moving.
bool OperationOriginalPosition::CheckParts(bool /*reportToUser*/)
{
    std::vector<Part*> parts;
    if (m_parameters.parts)
        for (Part* p : *m_parameters.parts)
            if (p)
                parts.push_back(p);

    SetContractValidatorOverride(m_contract, NO_BOUNDING_BOX_MEASUREMENTS, true);
    SetContractRequiresNoAssembly(m_contract, false);
    if (!ValidateOperationContract(m_contract, std::vector<IDataItem*>(parts.begin(), parts.end())))
        return false;

    for (Part* p : parts)
        if (HasSupport(p)) {
            // Asked once; agreeing skips the group question.
            if (Ask(34930, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                return false;
            m_removeSupports = true;
            return true;
        }
    for (Part* p : parts)
        if (p->GetGroup()) {
            // Recording leaves the groups alone, so there is nothing to ask.
            if (m_parameters.store)
                return true;
            // The first button moves the parts out of their groups.
            return Ask(2259, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
        }
    return true;
}

bool OperationOriginalPosition::_DoOperation()
{
    if (!m_parameters.parts || m_parameters.parts->empty())
        return true;
    std::vector<Part*> parts;
    for (Part* p : *m_parameters.parts)
        if (p)
            parts.push_back(p);

    if (!m_parameters.store)
        for (Part* p : parts)
            if (std::shared_ptr<Group> group = p->GetGroup())
                group->RemoveMember(p);

    // The support test is repeated here, and the service receives the whole part list, not just
    // the supported parts.
    if (m_removeSupports) {
        bool any = false;
        for (Part* p : parts)
            any = any || HasSupport(p);
        const auto& remove = GetContractValidatorServices().removeSupportsOfParts;
        if (any && remove)
            remove(parts, false);
    }
    OriginalPositionServices& services = GetOriginalPositionServices();
    if (services.markDocumentModified)
        services.markDocumentModified();

    Database* db = GetDatabase();
    std::unique_ptr<ScopedNotificationSuspend> mute;
    if (db && db->GetNotificationProxy())
        mute = std::make_unique<ScopedNotificationSuspend>(*db->GetNotificationProxy());

    if (m_parameters.store) {
        // The set lets a shared mesh be written once: if A and B use the same mesh and A comes
        // first, A's transformation becomes the design position and B's is ignored.
        std::set<MStlBase*> done;
        for (Part* p : parts) {
            MStlBase* mesh = p->GetStl();
            if (mesh && done.insert(mesh).second)
                mesh->GetPosition().SetDesignPosition(p->GetTransformation());
        }
    } else {
        for (Part* p : parts) {
            MStlBase* mesh = p->GetStl();
            if (!mesh)
                continue;
            const MMTransformMatrix design = mesh->GetPosition().GetDesignPosition();
            // Must be taken before SetTransformation, because it reads the placement the part is
            // about to leave; the coordinate systems and measurements need that difference to
            // follow.
            const MMTransformMatrix delta = Delta(design, p->GetTransformation());
            p->SetTransformation(design);
            if (services.moveCoordinateSystems)
                services.moveCoordinateSystems(p, delta);
            if (services.updateMeasurements)
                services.updateMeasurements(MEASUREMENT_UPDATE_CODE, p, p->GetDataSet(), delta);
        }
    }
    // Ends the suspension first, so that the closing notification is not posted while
    // notifications are still held back.
    mute.reset();
    PostDocumentNotificationValue(9, 0);
    return true;
}

// The scope is the active data set with all its parts, not just the parts being changed.
// Measurements join it only when a measurement test is installed.
bool OperationOriginalPosition::SaveState(bool before)
{
    Database* db = GetDatabase();
    DataSet* set = db ? db->GetActiveDataSet() : nullptr;
    if (!set)
        return false;
    UndoScope scope;
    scope.insert(set);
    const auto& isMeasurement = GetKindScopeServices().isMeasurement;
    for (IDataItem* item : set->GetItems())
        if (dynamic_cast<Part*>(item) || (isMeasurement && isMeasurement(item)))
            scope.insert(item);
    return SaveScope(before, scope, m_infos);
}

bool StoreDesignPositionsOfSelection()
{
    Database* db = GetDatabase();
    DataSet* set = db ? db->GetActiveDataSet() : nullptr;
    if (!set)
        return false;
    std::vector<Part*> parts;
    for (IDataItem* item : set->GetItems())
        if (Part* p = dynamic_cast<Part*>(item))
            if (p->IsSelected())
                parts.push_back(p);
    // An empty selection is not turned away here, unlike in RestoreDesignPositions: the contract
    // check gets an empty list, and _DoOperation then changes nothing.
    std::unique_ptr<IOperation> op = std::make_unique<OperationOriginalPosition>(OriginalPositionParameters{true, &parts});
    return ExecuteOperation(op);
}

bool RestoreDesignPositions(const std::vector<Part*>& parts)
{
    if (parts.empty())
        return false;
    std::unique_ptr<IOperation> op =
        std::make_unique<OperationOriginalPosition>(OriginalPositionParameters{false, &parts});
    const bool ok = ExecuteOperation(op);
    if (ok)
        RedrawAllViews();
    return ok;
}

} // namespace OriginalPosition
