#pragma once
// Build profiles chosen for parts, assigned in one undoable operation: each part's property
// "ZUVProfileId" takes the text of its profile's identifier; undo and redo put the old or
// new texts back on the parts of the active data set, found by their global identity.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "model/operations/undo/Operation.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace ZUV::Profile {

// Parts by address (which part comes first carries no meaning) to their chosen profile.
using PartProfileMap = std::map<CorvanCore::Part*, MStlRevisionSystem::MGuid>;

struct Parameters {
    PartProfileMap partProfiles;
    CorvanCore::DataSet* dataSet = nullptr; // not owned
};

inline constexpr const wchar_t* PROFILE_PROPERTY = L"ZUVProfileId";

class AssignOperation : public CorvanCore::IOperation, public CorvanCore::IUndoProviderImpl<1> {
public:
    // The kind under which the assignment is recorded for undo.
    static constexpr int32_t KIND = 2006;

    AssignOperation() = default;
    Parameters& GetParameters() { return m_parameters; }

    void GetName(std::wstring& name) override { name = L"Assign build profiles"; }
    bool _DoOperation() override;
    bool RestoreStateBefore() override { return Apply(true); }
    bool RestoreStateAfter() override { return Apply(false); }
    CorvanCore::IUndoProvider* GetUndoProvider() override { return this; }
    int32_t GetKind() override { return KIND; }

private:
    struct Change {
        std::optional<std::wstring> before;
        std::wstring after;
    };
    bool Apply(bool before);

    Parameters m_parameters;
    // By the part's global identity: a part replaced by a later undo step (a new object of
    // the same identity) still gets its text back. An entry once made is kept.
    std::map<MStlRevisionSystem::MGuid, Change> m_changes;
};

// One assignment operation for the map, executed by the application's operation manager;
// nothing for an empty map. The caller's map is not changed.
void ExecuteAssignment(const PartProfileMap& map);

} // namespace ZUV::Profile
