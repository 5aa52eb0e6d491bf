/*
 * Carries out the commands of the platform tree on the database: activating platforms, showing,
 * hiding and dropping parts, and telling whether buttons may be used. No state is held between
 * calls; the functions work from the database and parts as they stand. DropParts is the one that
 * opens an undo step here and holds back notifications.
 */
#include "ui/machines/platforms/PlatformTree.h"

#include <algorithm>
#include <optional>

#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"

using CorvanCore::Database;
using CorvanCore::DataSet;
using CorvanCore::Part;

namespace platform_tree {

namespace {

// The undo step's kind: parts added to a platform.
constexpr int32_t kPlatformDropUndoKind = 154;

// The machine comes from the active platform, while the parts are counted in a set of the caller's
// choice: AddPartsEnabled passes the main set, where the parts to add lie.
bool ActiveHasMachineAndParts(const Database& database, const DataSet* counted)
{
    const DataSet* active = database.GetActiveDataSet();
    return active && MachineLayer::GetMachine(active) && DataSet::CountParts(counted, false) > 0;
}

} // namespace

const std::vector<DataSet*>& Platforms(const Database& database) { return database.GetDataSets(); }

std::vector<Part*> PartsOf(const DataSet* set)
{
    std::vector<Part*> parts;
    for (Part* part : CorvanCore::DataSetQuery<Part>(set))
        parts.push_back(part);
    return parts;
}

bool Activate(Database& database, DataSet* set)
{
    // False also covers the platform that is already active, so true means a switch was requested.
    if (!set || set == database.GetActiveDataSet() || !database.ContainsDataSet(set))
        return false;
    database.ActivateDataSet(set);
    return true;
}

bool MayToggleVisibility(const Part& part)
{
    // A hidden part may be shown at will; a visible one may be hidden only if its data set counts
    // two parts or more.
    return !part.IsVisible() || DataSet::CountParts(part.GetDataSet(), false) >= 2;
}

bool ToggleVisibility(Part& part)
{
    if (MayToggleVisibility(part))
        part.SetVisible(!part.IsVisible());
    return part.IsVisible();
}

std::vector<Part*> DropParts(Database& database, DataSet* target, const std::vector<Part*>& parts,
                             bool keepOriginals)
{
    std::vector<Part*> made;
    const auto& platforms = Platforms(database);
    if (!target || std::find(platforms.begin(), platforms.end(), target) == platforms.end())
        return made;
    std::vector<Part*> moving;
    // Leaves out null entries, parts already on the target and repeats, which would otherwise be
    // copied and removed twice: A, null, A gives A.
    for (Part* part : parts)
        if (part && part->GetDataSet() != target && std::find(moving.begin(), moving.end(), part) == moving.end())
            moving.push_back(part);
    if (moving.empty())
        return made;
    // The user interface hears of the drop once, afterwards: the proxy keeps the changes.
    std::optional<ScopedNotificationSuspend> quiet;
    if (MNotifier* proxy = database.GetNotificationProxy())
        quiet.emplace(*proxy);
    // Declared after quiet and so destroyed before it: the undo step closes while notifications
    // are still held back.
    CorvanCore::UndoableActionScope action(kPlatformDropUndoKind);
    for (Part* part : moving) {
        // The copy comes first, so that a part leaving its platform never takes its main
        // part with it as the last copy would.
        Part* copy = part->CreateVirtualCopy();
        database.MoveItemToDataSet(target, copy, true);
        made.push_back(copy);
        if (!keepOriginals)
            database.RemoveItem(part, true);
    }
    return made;
}

bool ApplyVisibility(Database& database, VisibilityAction action)
{
    DataSet* active = database.GetActiveDataSet();
    if (!active || active == database.GetMainDataSet())
        return false;
    bool changed = false;
    for (Part* part : PartsOf(active)) {
        bool visible = part->IsVisible();
        switch (action) {
        case VisibilityAction::ShowAll: visible = true; break;
        case VisibilityAction::Invert: visible = !visible; break;
        // Hides without showing: a selected part that was hidden stays hidden.
        case VisibilityAction::HideUnselected: visible = visible && part->IsSelected(); break;
        }
        // Setting only on a difference makes the result true just when some part had to change.
        if (visible != part->IsVisible()) {
            part->SetVisible(visible);
            changed = true;
        }
    }
    return changed;
}

bool PlatformButtonsEnabled(const Database& database, bool shellingOpen)
{
    return !shellingOpen && ActiveHasMachineAndParts(database, database.GetActiveDataSet());
}

bool AddPartsEnabled(const Database& database, bool shellingOpen)
{
    return !shellingOpen && ActiveHasMachineAndParts(database, database.GetMainDataSet());
}

} // namespace platform_tree
