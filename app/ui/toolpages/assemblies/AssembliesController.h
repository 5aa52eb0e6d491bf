#pragma once
// The assemblies page's controller: it owns the rows' items and the columns, listens to
// the model, rebuilds or refreshes the tree and runs the page's commands and drops as
// undoable operations. The drag and drop rules live here too, beside the selection they
// work on.
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/scene/core/Notifications.h"
#include "ui/toolpages/assemblies/AssemblyColumns.h"
#include "ui/toolpages/assemblies/AssemblyTreeItems.h"
#include "ui/toolpages/PageNotifications.h"
#include "ui/toolpages/partlist/PartListEvents.h"

class CtrlReportTree;
class CtrlReportTreeRow;
class CToolpageAssembliesController;
struct NMLISTVIEW;

namespace CorvanCore {
class DataSet;
class Database;
} // namespace CorvanCore

// What the tree shows and does needs of its page: the tree control and whether the page is
// shown (a hidden page ignores the model).
class IAssembliesPageHost {
public:
    virtual ~IAssembliesPageHost() = default;
    virtual CtrlReportTree* GetTree() = 0;
    virtual bool IsPageShown() const = 0;
    virtual void SetCaption(const CString& text) = 0;
};

namespace Assemblies {
class IDragData {
public:
    virtual ~IDragData() = default;
};

class IDropTargetItem {
public:
    virtual ~IDropTargetItem() = default;
    virtual bool CanDrop(const std::shared_ptr<IDragData>& data) = 0;
    virtual bool Drop(const std::shared_ptr<IDragData>& data) = 0;
};
} // namespace Assemblies

class CAssemblyDragData : public Assemblies::IDragData {
public:
    AssemblySelection dragged;
};

// Empty for the tree's background, one part for a part row, one (part, component) pair
// for a sub-part row.
class CAssemblyDropTarget : public Assemblies::IDropTargetItem {
public:
    explicit CAssemblyDropTarget(CToolpageAssembliesController& controller) : m_controller(controller) {}
    bool CanDrop(const std::shared_ptr<Assemblies::IDragData>& data) override;
    bool Drop(const std::shared_ptr<Assemblies::IDragData>& data) override;

    AssemblySelection target;

private:
    CToolpageAssembliesController& m_controller;
};

// The parts become whole-part items, the components join the first item of their part;
// with ensureInMemory the parts are loaded, asking first (false: the user declined).
bool BuildAssemblyOperationItems(const AssemblySelection& selection, bool ensureInMemory,
                                 Operations::AssemblySelection& items);

class CToolpageAssembliesController : public MListener {
public:
    // Change kinds whose columns refresh without a rebuild.
    enum Kind : int { kNames = 0, kUnits = 2, kShells = 3, kFigures = 4, kVisibility = 5 };
    static constexpr UINT kPermissionMessage = 2173;

    explicit CToolpageAssembliesController(IAssembliesPageHost& page);
    ~CToolpageAssembliesController() override;
    CToolpageAssembliesController(const CToolpageAssembliesController&) = delete;
    CToolpageAssembliesController& operator=(const CToolpageAssembliesController&) = delete;

    void InitializeReport();
    void RebuildTree();
    void ClearTree();
    void RefreshColumns(const std::vector<int>& columns);
    void RefreshKind(int kind);
    bool HasColumns(int kind) const;
    void SyncSelectionFromModel();
    void UpdateCaption();
    // False at the first selected row lacking the bit.
    bool CollectSelection(AssemblySelection& selection, int32_t bit) const;
    void CollectCollapsedItems(AssemblySelection& selection) const;

    void CreateAssembly();
    void UnloadAssembly();
    void ExplodeShells();
    void MergeAssembly();
    void FlattenAssembly();

    void OnItemChanged(const NMLISTVIEW& change);
    void OnDblClk(int row, int column);
    void OnNotify(INotification* notification) override;
    void Reconnect();

    std::shared_ptr<CAssemblyDragData> MakeDragData() const;
    // -1: the background.
    std::shared_ptr<CAssemblyDropTarget> MakeDropTarget(int row);

    IAssemblyTreeItem* ItemOf(int row) const;
    // Selected rows and whether some shown row has children, for the enable rules.
    int SelectedRowCount() const;
    bool SingleSelectedRowHasChildren() const;
    bool AnyShownRowHasChildren() const;

private:
    class PartListEvents : public IPartListEvents {
    public:
        explicit PartListEvents(CToolpageAssembliesController& owner) : m_owner(owner) {}
        void OnPartListSorted() override { m_owner.RebuildTree(); }
        void OnPartListReconnect() override { m_owner.Reconnect(); }

    private:
        CToolpageAssembliesController& m_owner;
    };

    template <class Operation>
    void RunCommand(int32_t bit, bool unload);
    void AddSubPartRows(CorvanCore::SubPart* subPart, CtrlReportTreeRow* parent,
                        const std::unordered_set<const HvnAM::AssemblyComponent*>& collapsed);
    CtrlReportTreeRow* AddTreeRow(CtrlReportTreeRow* parent, bool collapsed, uint32_t style,
                                  IAssemblyTreeItem& item);

    IAssembliesPageHost& m_page;
    std::vector<std::shared_ptr<IAssemblyTreeItem>> m_items;
    std::map<int, std::unique_ptr<IAssembliesColumnData>> m_columns;
    std::map<int, std::vector<int>> m_columnKinds;
    std::unique_ptr<PartListEvents> m_partListEvents;
    PageNotifications m_notifications{*this};
};
