#pragma once
// The rules of the multi-platform page, apart from its window: which platform becomes active,
// how parts move or are copied between platforms, when a part's visibility may be switched,
// the visibility actions on the active platform and when the page's buttons are enabled.
#include <vector>

namespace CorvanCore {
class Database;
class DataSet;
class Part;
} // namespace CorvanCore

namespace platform_tree {

// The platforms the page lists, in database order (the part list is none of them).
const std::vector<CorvanCore::DataSet*>& Platforms(const CorvanCore::Database& database);
std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet* set);

// Makes the set the database's active one unless it is already; true when it changed.
bool Activate(CorvanCore::Database& database, CorvanCore::DataSet* set);

// A part's check box may hide it only while another part of its platform is left; showing
// is always allowed. The visibility afterwards.
bool MayToggleVisibility(const CorvanCore::Part& part);
bool ToggleVisibility(CorvanCore::Part& part);

// Each part not yet on the target gets a virtual copy there (sharing its mesh); unless
// `keepOriginals`, the part then leaves its own platform. One undoable step; the copies made,
// in the order of `parts`. Nothing for a target that is no platform of the database. The
// database's notification proxy is muted meanwhile; it keeps the changes for its next report.
std::vector<CorvanCore::Part*> DropParts(CorvanCore::Database& database, CorvanCore::DataSet* target,
                                         const std::vector<CorvanCore::Part*>& parts, bool keepOriginals);

// The visibility buttons on the active platform; nothing while the part list is active.
// True when a part changed.
enum class VisibilityAction { ShowAll, Invert, HideUnselected };
bool ApplyVisibility(CorvanCore::Database& database, VisibilityAction action);

// The export and visibility buttons: the active platform has a machine and parts, and the
// shelling dialog is not open. The add-part button counts the part list's parts instead.
bool PlatformButtonsEnabled(const CorvanCore::Database& database, bool shellingOpen);
bool AddPartsEnabled(const CorvanCore::Database& database, bool shellingOpen);

} // namespace platform_tree
