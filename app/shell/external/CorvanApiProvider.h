#pragma once
// The service through which modules working outside the normal command flow reach the
// application: data set names, saving a data set as an additive-manufacturing project,
// applying a file of outside part properties, and blocking the user interface.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/Types.h"
#include "ui/view/CommandBlocker.h"

namespace CorvanCore {
class DataSet;
}

// Blocks every command of the active 3D view from construction to destruction. Blockers
// nest; each takes only its own entry out of the view's list.
class ScopedUIBlocker : public ICommandBlocker {
public:
    class CommandBlocker : public ICommandBlocker {
    public:
        bool IsBlocked(UINT) const override { return true; }
    };

    ScopedUIBlocker();
    ~ScopedUIBlocker() override;
    ScopedUIBlocker(const ScopedUIBlocker&) = delete;
    ScopedUIBlocker& operator=(const ScopedUIBlocker&) = delete;

    bool IsBlocked(UINT commandId) const override { return m_inner->IsBlocked(commandId); }

private:
    std::unique_ptr<CommandBlocker> m_inner;
};

class CorvanApiProvider {
public:
    virtual ~CorvanApiProvider() = default;

    virtual std::wstring GetDataSetName(const CorvanCore::DataSet* set);
    // Levels 1, 3 and 5 write the packed container, 2 and 4 plain XML with the meshes'
    // identifiers. Throws CorvanException for another level or when the file cannot be
    // written; true otherwise.
    virtual bool SaveProject(CorvanCore::DataSet* set, const std::wstring& path, int32_t level);
    virtual void Reserved(void*, void*, void*) {}
    // Adds the project's parts to the main data set and its platforms as data sets (one with
    // the same identity link is replaced). Throws CorvanException when the file cannot be read.
    virtual void LoadProject(void* unused, const std::wstring& path, void* unusedToo);
    // Merges the file's property sets into the set's parts by identity; "PartPosition"
    // moves a part and "Selected" selects it, and both are removed again. Throws
    // CorvanException when the file cannot be read.
    virtual void ApplyExternalProperties(CorvanCore::DataSet* set, const std::wstring& path);
    virtual void CreateUIBlocker(std::unique_ptr<ICommandBlocker>& blocker);
};

// The save behind SaveProject: false when the file could not be written. The temporary
// part-state properties are gone again when it returns, also after a failure.
bool SaveDataSetAsAMProject(CorvanCore::DataSet& set, const std::wstring& path, bool plain);

// The part-state properties kept on the parts' identity cards while a save or an apply
// runs: "PartPosition", "Selected", "PartName".
void StorePartStateProperties(CorvanCore::DataSet& set);
void ApplyPartStateProperties(CorvanCore::DataSet& set);
void RemovePartStateProperties(CorvanCore::DataSet& set);
