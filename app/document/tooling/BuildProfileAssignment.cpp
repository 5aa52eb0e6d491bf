/*
 * Writes profile identifiers onto parts as a text property and keeps the old and new text of each,
 * keyed by global identity. ExecuteAssignment packs the map into an operation for the manager;
 * _DoOperation makes the change and fills m_changes, from which Apply later restores either side.
 */
#include "document/tooling/BuildProfileAssignment.h"

#include <memory>
#include <vector>

#include "document/project/ModuleItemsSax.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace ZUV::Profile {

namespace {

// A missing property and one of another value type both fail the cast and count as "no text".
std::optional<std::wstring> CurrentText(const CorvanCore::Part* part)
{
    auto* value = dynamic_cast<CorvanCore::SimplePropertyValue<std::wstring>*>(part->GetProperty(PROFILE_PROPERTY));
    return value ? std::optional<std::wstring>(value->GetValue()) : std::nullopt;
}

} // namespace

bool AssignOperation::_DoOperation()
{
    m_changes.clear();
    for (const auto& [part, profile] : m_parameters.partProfiles) {
        if (!part)
            continue;
        const std::wstring text = profile.ToString();
        // The old text has to be read before SetProperty replaces it. If two parts share an
        // identity, emplace keeps the first entry.
        m_changes.emplace(MStlRevisionSystem::MGuid(part->GetGlobalGuid()), Change{CurrentText(part), text});
        part->SetProperty(PROFILE_PROPERTY, new CorvanCore::SimplePersistPropertyValue<std::wstring>(PROFILE_PROPERTY, text));
    }
    return true;
}

bool AssignOperation::Apply(bool before)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    std::vector<CorvanCore::Part*> parts;
    if (database)
        CorvanCore::CollectPartsOfDataSet(parts, database->GetActiveDataSet());
    for (CorvanCore::Part* part : parts) {
        const auto found = m_changes.find(MStlRevisionSystem::MGuid(part->GetGlobalGuid()));
        if (found == m_changes.end())
            continue;
        const Change& change = found->second;
        // Both branches yield a temporary, which the const reference keeps alive. An empty value
        // means the part had no text before, so undo removes the property instead of storing an
        // empty string.
        const std::optional<std::wstring>& text = before ? change.before : std::optional<std::wstring>(change.after);
        if (text)
            part->SetProperty(PROFILE_PROPERTY,
                              new CorvanCore::SimplePersistPropertyValue<std::wstring>(PROFILE_PROPERTY, *text));
        else
            part->RemoveProperty(PROFILE_PROPERTY);
    }
    return true;
}

void ExecuteAssignment(const PartProfileMap& map)
{
    if (map.empty())
        return;
    PartProfileMap copy = map;
    auto operation = std::make_unique<AssignOperation>();
    // Read from the copy before it is moved away on the next line. The first key may be null,
    // which gives a null data set.
    operation->GetParameters().dataSet = copy.begin()->first ? copy.begin()->first->GetDataSet() : nullptr;
    operation->GetParameters().partProfiles = std::move(copy);
    std::unique_ptr<CorvanCore::IOperation> holder(std::move(operation));
    // Without a manager nothing is assigned, and the holder deletes the operation on return.
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->Execute(holder);
}

} // namespace ZUV::Profile
