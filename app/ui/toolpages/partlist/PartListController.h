#pragma once
// The one process-wide controller behind every part list: it keeps the rows of the active
// data set (one per item a row source offers), sorts them by a list's sort column, keeps
// the attached lists in step and carries out the bulk actions as undoable steps. User
// interface thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "model/scene/core/Notifications.h"
#include "ui/toolpages/partlist/PartListSource.h"

namespace CorvanCore {
class Database;
}

// What the controller needs of an attached list control.
class IPartListView {
public:
    virtual ~IPartListView() = default;
    // A column bit (0x1 ... 0x800000) and the direction.
    virtual uint32_t GetSortColumn() const = 0;
    virtual void SetSortColumn(uint32_t column) = 0;
    virtual bool IsSortForward() const = 0;
    virtual void SetSortForward(bool forward) = 0;
    virtual void UpdateSortIndicator() = 0;
    // Sorting waits while the list handles a mouse click.
    virtual bool IsInMouseClick() const = 0;
    virtual void SyncRows() = 0;
    virtual void RefreshCells(int first, int last, uint32_t columns) = 0;
    // newIndex[old] for every row.
    virtual void ApplyRowOrder(const std::vector<int>& newIndex) = 0;
};

namespace PartListColumn {
constexpr uint32_t kNumber = 0x1;
constexpr uint32_t kSelected = 0x2;
constexpr uint32_t kVisible = 0x4;
constexpr uint32_t kShading = 0x8;
constexpr uint32_t kColour = 0x10;
constexpr uint32_t kTransparent = 0x20;
constexpr uint32_t kMemoryState = 0x40;
constexpr uint32_t kName = 0x80;
constexpr uint32_t kMainPartName = 0x100;
constexpr uint32_t kAreasAndVolumes = 0x1C00;
// The columns a change of selection can alter: selected, visible, shading, memory state.
constexpr uint32_t kSelectionColumns = 0x4E;
constexpr uint32_t kVisibilityColumns = 0xC;
} // namespace PartListColumn

// Registered with the user unit for its life: a change of unit rebuilds the rows and
// refreshes the area and volume cells. It outlives the model's database (it lives for the
// process): it listens to the database only to learn when it is gone, and then has no
// database and no rows until it is given the next one.
class PartListController : public IUserUnitDependent, private MListener {
public:
    struct Row {
        PartListSource::Item* item = nullptr;
        PartListSource* source = nullptr;
    };

    // The undoable action kinds of the bulk actions.
    static constexpr int32_t kSelectionKind = 34;
    static constexpr int32_t kVisibilityKind = 141;
    static constexpr int32_t kColourKind = 143;

    explicit PartListController(CorvanCore::Database* database);
    // Binds the controller to a database when its own is gone (or it had none).
    void BindDatabase(CorvanCore::Database* database);

    void AddSource(const std::shared_ptr<PartListSource>& source);
    void RemoveSource(const std::shared_ptr<PartListSource>& source);
    void AttachList(IPartListView* list);
    void DetachList(IPartListView* list);

    void Rebuild();
    void OnUserUnitChanged() override { OnUnitsChanged(); }
    void OnUnitsChanged();
    void SyncAllLists();
    // Rows first to last (inclusive); lists sorted by one of the columns sort again.
    void RefreshRows(int first, int last, uint32_t columns);
    void OnHeaderClick(uint32_t column, IPartListView* list);
    bool SortList(IPartListView* list);
    // Equal rows keep their order in both directions.
    void SortBy(bool forward, uint32_t column);

    // Per-row edits; true when the row changed.
    bool SetRowSelectedByCheck(int row, bool checked);
    // Hiding always reports a change: the selection column may change with it.
    bool SetRowVisible(int row, bool visible);
    bool SetRowShading(int row, int mode);
    // The rename dialog over the row's name; the row's source judges each proposal.
    void RenameRowWithDialog(int row);
    bool RenameRow(const std::wstring& name, int row);
    // A part row's material waits for CommitPendingMaterials (false); any other row's
    // applies at once.
    bool SetRowMaterial(int row, const MMaterial& material);
    // The pending materials as one undoable operation; false when none is pending.
    bool CommitPendingMaterials();

    bool SelectAll();
    bool InvertSelection();
    bool HideUnselected();
    bool ShowAll();
    // A random colour per row, never one of the two model colours of the preferences; true
    // when a visible item got a new colour.
    bool AssignRandomColours();

    // Notifications raised while the rows are rebuilt start no second rebuild.
    bool IsRebuilding() const { return m_rebuilding; }
    class RebuildScope {
    public:
        explicit RebuildScope(PartListController& controller) : m_controller(controller), m_was(controller.m_rebuilding)
        {
            controller.m_rebuilding = true;
        }
        ~RebuildScope() { m_controller.m_rebuilding = m_was; }
        RebuildScope(const RebuildScope&) = delete;
        RebuildScope& operator=(const RebuildScope&) = delete;

    private:
        PartListController& m_controller;
        bool m_was;
    };

    // None while the database is gone.
    const std::vector<Row>& GetRows() const;
    // Null once the database is gone.
    CorvanCore::Database* GetDatabase() const;

private:
    // A database being cleared frees its items after this notification: the rows go first
    // and no rebuild takes them back until the new main data set is active.
    void OnNotify(INotification* notification) override;
    // Rows of a database that is gone are dropped before anything reads them.
    void DropStaleRows();
    void RebuildAndSync();
    void ResortList(IPartListView* list);
    void RefreshAll(uint32_t columns);
    // Sorts the rows; order[new] is the row's old index.
    std::vector<int> SortOrder(bool forward, uint32_t column);

    CorvanCore::Database* m_database;
    std::vector<std::shared_ptr<PartListSource>> m_sources;
    std::vector<IPartListView*> m_lists;
    std::vector<Row> m_rows;
    bool m_rebuilding = false;
    bool m_clearing = false;
    std::map<CorvanCore::Part*, MMaterial> m_pendingMaterials;
};

// The controller of the process, made with the database on the first call.
PartListController& GetPartListController(CorvanCore::Database* database);
// The controller when it exists, else null (lists leaving it at exit).
PartListController* FindPartListController();
// Drops the controller (at exit, and between tests).
void ReleasePartListController();
// Appends the part rows and their row indices in row order; other rows still count.
void CollectPartsInPartListOrder(std::vector<CorvanCore::Part*>& parts, std::vector<int>& indices);
