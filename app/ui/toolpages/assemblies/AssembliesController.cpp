/*
 * Shows the parts of the active data set and their nested components as a tree, and runs the
 * assembly commands and drops on them. RebuildTree makes the rows from the model; each row points
 * to an item in m_items, through which cells, selection and permissions are reached. Selected rows
 * become an AssemblySelection, which is regrouped by part and handed to an operation, after which
 * the tree is built again. Notifications choose between a full rebuild and a refresh of a few
 * columns. Rows must be deleted before the items they point to.
 */
#include "ui/toolpages/assemblies/AssembliesController.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/assemblies/AssemblyOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/trees/CtrlReportTree.h"
#include "ui/toolpages/partlist/PartListController.h"
#include "ui/toolpages/ToolPageResources.h"

namespace {

CorvanCore::Database* AssembliesDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

CorvanCore::DataSet* AssembliesActiveSet()
{
    CorvanCore::Database* database = AssembliesDatabase();
    return database ? database->GetActiveDataSet() : nullptr;
}

template <class T>
bool Contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A component draws nothing without triangles or points of its own.
bool HasOwnGeometry(const HvnAM::AssemblyComponent* component)
{
    const MStlBase* mesh = component ? component->GetMesh() : nullptr;
    return mesh && (mesh->CountTriangles() > 0 || mesh->CountPoints() > 0);
}

// Without an application object the operation still runs, just without the wait cursor.
void RunWithWaitCursor(std::unique_ptr<CorvanCore::IOperation> operation)
{
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    ExecuteOperation(operation);
    if (app)
        app->EndWaitCursor();
}

// Fills the parameters that the assembly operations share. Callers pass a null part and an empty
// reference for a target that their operation does not have.
template <class Operation>
void RunAssemblyOperation(CorvanCore::DataSet* set, Operations::AssemblySelection items, CorvanCore::Part* targetPart,
                          Operations::ComponentReference target)
{
    auto operation = std::make_unique<Operation>();
    Operations::OperationAssemblyParameters& parameters = operation->GetParameters();
    parameters.dataSet = set;
    parameters.items = std::move(items);
    parameters.targetPart = targetPart;
    parameters.targetComponent = target;
    RunWithWaitCursor(std::move(operation));
}

} // namespace

// Regroups a selection into one entry per part. Parts {A} with components {A:c1, B:c2, B:c3}
// become A, marked as whole, with c1, and B, not marked as whole, with c2 and c3. The entries are
// appended, and they stay in the list when the memory check fails, so a caller must look at the
// result before using them.
bool BuildAssemblyOperationItems(const AssemblySelection& selection, bool ensureInMemory,
                                 Operations::AssemblySelection& items)
{
    for (CorvanCore::Part* part : selection.parts)
        items.push_back({part, true, {}});
    // Whole parts are entered first, so a component of such a part joins its entry and the whole
    // mark is kept.
    for (const auto& [part, component] : selection.components) {
        auto item = std::find_if(items.begin(), items.end(), [p = part](const auto& i) { return i.part == p; });
        if (item != items.end())
            item->components.push_back(component);
        else
            items.push_back({part, false, {component}});
    }
    if (!ensureInMemory)
        return true;
    std::vector<CorvanCore::Part*> parts;
    for (const auto& item : items)
        parts.push_back(item.part);
    return DocumentHooks::GetPartMemoryStates().EnsurePartsInMemory(parts, true);
}

CToolpageAssembliesController::CToolpageAssembliesController(IAssembliesPageHost& page)
    : m_page(page), m_partListEvents(std::make_unique<PartListEvents>(*this))
{
    RegisterPartListEvents(m_partListEvents.get());
    m_notifications.Start();
}

CToolpageAssembliesController::~CToolpageAssembliesController()
{
    // Notifications stop first so that none can rebuild the tree during the teardown. The rows go
    // before m_items because they hold plain pointers to those items.
    m_notifications.Stop();
    UnregisterPartListEvents(m_partListEvents.get());
    if (CtrlReportTree* tree = m_page.GetTree(); tree && tree->m_hWnd)
        tree->DeleteAllItems();
    m_columns.clear();
    m_items.clear();
}

// Restarts the notifications only; the registration for part list events made in the constructor
// stays.
void CToolpageAssembliesController::Reconnect()
{
    m_notifications.Stop();
    m_notifications.Start();
}

void CToolpageAssembliesController::InitializeReport()
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd)
        return;
    tree->ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS, LVS_REPORT | LVS_OWNERDRAWFIXED);
    tree->REMOVE_COLUMNS();
    if (CWnd* header = tree->GetHeaderCtrl())
        header->ModifyStyle(HDS_BUTTONS, 0);
    tree->DeleteAllItems();

    m_columns.clear();
    m_columns[0] = std::make_unique<AssembliesColumnDataID>();
    m_columns[1] = std::make_unique<AssembliesColumnDataVisibility>();
    m_columns[2] = std::make_unique<AssembliesColumnDataName>();
    m_columns[3] = std::make_unique<AssembliesColumnDataVolume>();
    m_columns[4] = std::make_unique<AssembliesColumnDataSurface>();
    m_columns[5] = std::make_unique<AssembliesColumnDataTrianglesNumber>();
    m_columns[6] = std::make_unique<AssembliesColumnDataShells>();
    // Maps a kind of change to the columns it touches, by the same numbers as the keys of
    // m_columns. Columns 3 and 4 belong to two kinds, since both a change of units and one of
    // figures alters them. A column that moves must be renumbered in both maps.
    m_columnKinds = {{kNames, {2}}, {kUnits, {3, 4}}, {kShells, {6}}, {kFigures, {3, 4}}, {kVisibility, {1}}};
    for (auto& [index, column] : m_columns)
        column->InsertColumn(*tree);
    // The rows were deleted above, so this rebuild finds no collapsed ones and the tree starts
    // fully expanded.
    RebuildTree();
    UpdateCaption();
}

IAssemblyTreeItem* CToolpageAssembliesController::ItemOf(int row) const
{
    CtrlReportTree* tree = m_page.GetTree();
    const CtrlReportTreeRow* treeRow = tree ? tree->GetTreeRow(row) : nullptr;
    // The row's data is an untyped pointer. The cast holds because AddTreeRow stores the address
    // as an IAssemblyTreeItem; storing a derived class pointer instead could give a different
    // address.
    return treeRow ? static_cast<IAssemblyTreeItem*>(treeRow->GET_DATA()) : nullptr;
}

// Gathers the collapsed rows that have children, using the selection type as a plain container.
// The walk starts at the top-level rows and follows the child links instead of the list's row
// numbers, so it also finds a collapsed row hidden beneath another collapsed row.
void CToolpageAssembliesController::CollectCollapsedItems(AssemblySelection& selection) const
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd)
        return;
    std::vector<const CtrlReportTreeRow*> stack;
    for (int i = 0, n = tree->GetItemCount(); i < n; ++i)
        if (const CtrlReportTreeRow* row = tree->GetTreeRow(i); row && !row->GetParent() && row->HasChildren())
            stack.push_back(row);
    while (!stack.empty()) {
        const CtrlReportTreeRow* row = stack.back();
        stack.pop_back();
        if (row->IsCollapsed() && row->HasChildren())
            static_cast<IAssemblyTreeItem*>(row->GET_DATA())->AddTo(selection);
        for (const CtrlReportTreeRow* child : row->GetChildren())
            stack.push_back(child);
    }
}

void CToolpageAssembliesController::ClearTree()
{
    if (CtrlReportTree* tree = m_page.GetTree(); tree && tree->m_hWnd)
        tree->DeleteAllItems();
    m_items.clear();
}

void CToolpageAssembliesController::RebuildTree()
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd)
        return;
    AssemblySelection collapsed;
    CollectCollapsedItems(collapsed);
    // The state is taken before ClearTree destroys the rows that hold it. These pointers serve
    // only as keys to compare with the new parts and components, and are not followed below.
    const std::unordered_set<CorvanCore::Part*> collapsedParts(collapsed.parts.begin(), collapsed.parts.end());
    std::unordered_set<const HvnAM::AssemblyComponent*> collapsedComponents;
    for (const auto& entry : collapsed.components)
        collapsedComponents.insert(entry.second);
    ClearTree();

    std::vector<CorvanCore::Part*> parts;
    if (CorvanCore::DataSet* set = AssembliesActiveSet())
        CorvanCore::CollectPartsOfDataSet(parts, set);
    std::vector<CorvanCore::Part*> listed;
    std::vector<int> listedRows;
    CollectPartsInPartListOrder(listed, listedRows);
    // A part listed twice keeps its first row.
    std::unordered_map<const CorvanCore::Part*, int> rowOf;
    rowOf.reserve(listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
        rowOf.emplace(listed[i], listedRows[i]);
    // Parts the list lacks number on after its largest row.
    int next = listedRows.empty() ? 0 : *std::max_element(listedRows.begin(), listedRows.end());
    std::vector<std::pair<int, CorvanCore::Part*>> numbered;
    numbered.reserve(parts.size());
    for (CorvanCore::Part* part : parts) {
        const auto at = rowOf.find(part);
        // If the part list has A at row 0 and B at row 2, a part C that it lacks gets 3. The tree
        // then shows the numbers 1, 3 and 4, so listed parts carry the same position in both
        // views, gaps included.
        numbered.emplace_back(at != rowOf.end() ? at->second : ++next, part);
    }
    // The sort is stable, so parts with the same row number stay in the order of the data set.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const ReportRedrawLock lock(*tree);
    m_items.reserve(parts.size());
    for (const auto& [index, part] : numbered) {
        auto item = std::make_shared<AssemblyTreeItemPart>(part);
        // m_items keeps the item alive for as long as its row exists, because the row itself
        // stores only a plain pointer.
        m_items.push_back(item);
        // The number must be set before AddTreeRow, which fills the cells from the item straight
        // away.
        item->SetNumber(index + 1);
        CtrlReportTreeRow* row = AddTreeRow(nullptr, collapsedParts.count(part) > 0, CtrlReportTreeRow::kBold, *item);
        if (row && part->HasSubPartData())
            AddSubPartRows(part->GetSubPart(), row, collapsedComponents);
    }
}

// Adds the children of one sub-part and, below each, its own children, so rows come depth-first
// with a parent ahead of its descendants. A null sub-part ends the descent, and a child whose row
// could not be added is left out with everything below it.
void CToolpageAssembliesController::AddSubPartRows(CorvanCore::SubPart* subPart, CtrlReportTreeRow* parent,
                                                   const std::unordered_set<const HvnAM::AssemblyComponent*>& collapsed)
{
    if (!subPart)
        return;
    for (uint32_t i = 0, n = subPart->GetChildCount(); i < n; ++i) {
        CorvanCore::SubPart* child = subPart->GetChild(i);
        if (!child)
            continue;
        auto item = std::make_shared<AssemblyTreeItemSubPart>(child);
        m_items.push_back(item);
        HvnAM::AssemblyComponent* component = child->GetComponent();
        // A component that only groups others is shown grey; it still gets a row, since its
        // children hang from it.
        const uint32_t style = HasOwnGeometry(component) ? 0u : uint32_t(CtrlReportTreeRow::kGrey);
        if (CtrlReportTreeRow* row = AddTreeRow(parent, collapsed.count(component) > 0, style, *item))
            AddSubPartRows(child, row, collapsed);
    }
}

// Makes the row, fills a cell for each column and takes over the selected state from the model. It
// uses the tree without a test, so callers must have checked that the tree exists.
CtrlReportTreeRow* CToolpageAssembliesController::AddTreeRow(CtrlReportTreeRow* parent, bool collapsed,
                                                             uint32_t style, IAssemblyTreeItem& item)
{
    CtrlReportTree* tree = m_page.GetTree();
    CtrlReportTreeRow* row = tree->AddRow(&item, collapsed ? CtrlReportTree::kStartCollapsed : CtrlReportTree::kStartExpanded,
                                          style, parent);
    if (!row)
        return nullptr;
    for (auto& [index, column] : m_columns)
        column->FillCell(*row, item);
    // Only a row that is on display has a list index to select. A row beneath a collapsed parent
    // is skipped here, while its selected state stays in the model.
    if (item.IsSelected() && (!parent || parent->ShowsChildren())) {
        // Rows come depth-first, so a shown row is the last one.
        int shown = tree->GetItemCount() - 1;
        if (shown < 0 || tree->GET_ROW(shown) != row)
            shown = tree->FindRow(row);
        if (shown >= 0)
            tree->SetItemState(shown, LVIS_SELECTED, LVIS_SELECTED);
    }
    return row;
}

bool CToolpageAssembliesController::HasColumns(int kind) const
{
    const auto it = m_columnKinds.find(kind);
    return it != m_columnKinds.end() && !it->second.empty();
}

void CToolpageAssembliesController::RefreshKind(int kind)
{
    // The test also guards the lookup: at() would throw for a kind without an entry.
    if (HasColumns(kind))
        RefreshColumns(m_columnKinds.at(kind));
}

// Rewrites the cells of the given columns in place. Rows, order and selection stay as they are,
// which makes this the cheaper path when no part or component was added or removed.
void CToolpageAssembliesController::RefreshColumns(const std::vector<int>& columns)
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd)
        return;
    for (int i = 0, n = tree->GetItemCount(); i < n; ++i) {
        MCtrlReportRow* row = tree->GET_ROW(i);
        IAssemblyTreeItem* item = ItemOf(i);
        if (!row || !item)
            continue;
        for (int index : columns) {
            const auto column = m_columns.find(index);
            MCtrlReportCell* cell = row->GET_CELL(unsigned(index));
            if (column != m_columns.end() && cell)
                column->second->SetCellValue(*cell, *item);
        }
        tree->Update(i);
    }
}

// Carries the selection from the model to the rows; OnItemChanged carries it the other way.
void CToolpageAssembliesController::SyncSelectionFromModel()
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd)
        return;
    for (int i = 0, n = tree->GetItemCount(); i < n; ++i) {
        IAssemblyTreeItem* item = ItemOf(i);
        if (!item)
            continue;
        const bool selected = (tree->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        // Rows that already agree are left alone, so they cause no further change notifications
        // from the list.
        if (item->IsSelected() != selected)
            tree->SetItemState(i, item->IsSelected() ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

void CToolpageAssembliesController::UpdateCaption()
{
    CString text;
    const CorvanCore::DataSet* set = AssembliesActiveSet();
    if (MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr) {
        text.LoadString(ToolPageResources::kMachineCaption);
        text += L": ";
        text += machine->GetName().c_str();
    }
    m_page.SetCaption(text);
}

// Every selected row with an item must carry the permission bit. The first one without it ends the
// walk with false, and the selection may then be partly filled, so it must not be used. No tree or
// no selected row gives true with an empty selection, which RunCommand catches later.
bool CToolpageAssembliesController::CollectSelection(AssemblySelection& selection, int32_t bit) const
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd)
        return true;
    std::vector<int> rows;
    tree->GetSelectedIndices(rows);
    for (int row : rows) {
        IAssemblyTreeItem* item = ItemOf(row);
        if (!item)
            continue;
        if (!(item->GetPermissions() & bit))
            return false;
        item->AddTo(selection);
    }
    return true;
}

int CToolpageAssembliesController::SelectedRowCount() const
{
    CtrlReportTree* tree = m_page.GetTree();
    return tree && tree->m_hWnd ? int(tree->GetSelectedCount()) : 0;
}

bool CToolpageAssembliesController::SingleSelectedRowHasChildren() const
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd || tree->GetSelectedCount() != 1)
        return false;
    std::vector<int> rows;
    tree->GetSelectedIndices(rows);
    const CtrlReportTreeRow* row = rows.empty() ? nullptr : tree->GetTreeRow(rows[0]);
    return row && row->HasChildren();
}

// Looking at the shown rows is enough: a hidden row with children lies beneath a shown top-level
// row, which then has children itself.
bool CToolpageAssembliesController::AnyShownRowHasChildren() const
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd)
        return false;
    for (int i = 0, n = tree->GetItemCount(); i < n; ++i)
        if (const CtrlReportTreeRow* row = tree->GetTreeRow(i); row && row->HasChildren())
            return true;
    return false;
}

// The common path of the commands. A selected row without the permission brings up a message, and
// a failed memory check or an empty selection ends the command quietly; in these cases nothing
// runs and the tree is not rebuilt. The inner block ends the pause before the rebuild at the
// bottom.
template <class Operation>
void CToolpageAssembliesController::RunCommand(int32_t bit, bool unload)
{
    AssemblySelection selection;
    if (!CollectSelection(selection, bit)) {
        AfxMessageBox(kPermissionMessage, MB_OK);
        return;
    }
    {
        // The proxy stays quiet while the command runs; the page rebuilds once at its end.
        const ProxyPause pause(AssembliesDatabase());
        CorvanCore::DataSet* set = AssembliesActiveSet();
        Operations::AssemblySelection items;
        // Unloading whole parts does not need them in memory, but taking a component out of a part
        // does. Unloading {A} gives false and unloading {A:c1} gives true; the other commands pass
        // unload as false and so get true.
        const bool ensure = !unload || !selection.components.empty();
        if (!BuildAssemblyOperationItems(selection, ensure, items) || items.empty())
            return;
        RunAssemblyOperation<Operation>(set, std::move(items), nullptr, {});
        // When an unload leaves exactly one part and that part has no assembly information, it
        // becomes selected. The temporary item only serves to reach SetSelected and never enters
        // the tree; RebuildTree then shows the selection when it reads the model.
        if (unload && set) {
            std::vector<CorvanCore::Part*> left;
            CorvanCore::CollectPartsOfDataSet(left, set);
            if (left.size() == 1 && !HvnAM::GetAssemblyInfo(left[0]->GetStl(), false))
                AssemblyTreeItemPart(left[0]).SetSelected(true);
        }
    }
    RebuildTree();
    CorvanCore::RedrawAllViews();
}

void CToolpageAssembliesController::CreateAssembly()
{
    RunCommand<Operations::OperationAssemblyCreate>(AssemblyPermission::kCreateAssembly, false);
}
void CToolpageAssembliesController::UnloadAssembly()
{
    RunCommand<Operations::OperationAssemblyUnload>(AssemblyPermission::kUnload, true);
}
void CToolpageAssembliesController::ExplodeShells()
{
    RunCommand<Operations::OperationAssemblyExplodeShells>(AssemblyPermission::kExplodeShells, false);
}
void CToolpageAssembliesController::MergeAssembly()
{
    RunCommand<Operations::OperationAssemblyMerge>(AssemblyPermission::kMerge, false);
}
void CToolpageAssembliesController::FlattenAssembly()
{
    RunCommand<Operations::OperationAssemblyFlatten>(AssemblyPermission::kFlatten, false);
}

void CToolpageAssembliesController::OnItemChanged(const NMLISTVIEW& change)
{
    IAssemblyTreeItem* item = ItemOf(change.iItem);
    if (!item)
        return;
    // A change of text, image or data is treated as a click on the cell, with iSubItem as the
    // column. It returns here, so such a change does not also alter the selection.
    if (change.uChanged & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM)) {
        const auto column = m_columns.find(change.iSubItem);
        if (column != m_columns.end() && column->second->IsClickable() && column->second->OnClick(*item))
            CorvanCore::RedrawAllViews();
        return;
    }
    if (!(change.uChanged & LVIF_STATE))
        return;
    const bool now = change.uNewState & LVIS_SELECTED, before = change.uOldState & LVIS_SELECTED;
    if (now && !before) {
        // Selecting an item can make it visible. In that case the views need a full redraw;
        // otherwise refreshing their overlays is enough to show the new selection.
        const bool wasHidden = !item->IsVisible();
        item->SetSelected(true);
        if (wasHidden && item->IsVisible())
            CorvanCore::RedrawAllViews();
        else
            DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    } else if (before && !now) {
        item->SetSelected(false);
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    }
}

void CToolpageAssembliesController::OnDblClk(int row, int column)
{
    IAssemblyTreeItem* item = ItemOf(row);
    const auto it = m_columns.find(column);
    if (item && it != m_columns.end() && it->second->IsDoubleClickable())
        it->second->OnDoubleClick(*item);
}

// Sorts notifications by type and does the least work that fits. A page that is not shown ignores
// them, so its tree stays as it was until something else rebuilds it.
void CToolpageAssembliesController::OnNotify(INotification* notification)
{
    if (!m_page.IsPageShown())
        return;
    namespace N = CorvanCore::Notifications;
    if (const auto* coded = dynamic_cast<const CCorvanDoc::Notification*>(notification)) {
        switch (coded->GetCode()) {
        case 1:
        case 2:
        case 5:
        case 37: RebuildTree(); break;
        case 9: RefreshKind(kFigures); break;
        case 25:
            // A change of names goes through a full rebuild and not a refresh of the name cells,
            // and is skipped if no column shows names.
            if (HasColumns(kNames))
                RebuildTree();
            break;
        case 32: RefreshKind(kShells); break;
        default: break;
        }
        return;
    }
    if (const auto* completed = dynamic_cast<const N::OperationCompleted*>(notification)) {
        const uint32_t changes = completed->GetChanges();
        if (changes & (0x400 | 0x200))
            UpdateCaption();
        // The change bits can be combined. 0x400 updates the caption and rebuilds, while 0x30 only
        // syncs the selection and refreshes the visibility column. For 0x14 the rebuild alone is
        // enough, since new rows take their cells and selection from the model.
        if (changes & (0x4 | 0x8 | 0x400)) {
            RebuildTree();
            return;
        }
        if (changes & 0x10)
            SyncSelectionFromModel();
        if (changes & 0x20)
            RefreshKind(kVisibility);
        return;
    }
    // The items were made from plain pointers to parts and sub-parts, so the tree is emptied
    // without waiting for a rebuild.
    if (dynamic_cast<const N::ClearingDatabase*>(notification)) {
        ClearTree();
        return;
    }
    if (dynamic_cast<const N::ObjectsChangedNotificationT<CorvanCore::DataSet>*>(notification) ||
        dynamic_cast<const N::ChangeNotificationT<CorvanCore::DataSet>*>(notification))
        UpdateCaption();
}

// Unlike CollectSelection, this leaves out selected rows that may not be dragged and goes on with
// the others. Null means that nothing is left to drag.
std::shared_ptr<CAssemblyDragData> CToolpageAssembliesController::MakeDragData() const
{
    CtrlReportTree* tree = m_page.GetTree();
    if (!tree || !tree->m_hWnd)
        return nullptr;
    auto data = std::make_shared<CAssemblyDragData>();
    std::vector<int> rows;
    tree->GetSelectedIndices(rows);
    for (int row : rows)
        if (IAssemblyTreeItem* item = ItemOf(row); item && (item->GetPermissions() & AssemblyPermission::kDrag))
            item->AddTo(data->dragged);
    if (data->dragged.parts.empty() && data->dragged.components.empty())
        return nullptr;
    return data;
}

// Row -1 is the background of the tree and gives a target with empty lists, which Drop reads as
// the data set itself. A row that takes no drops gives null. The target calls back into this
// controller after a drop, so it must not outlive it.
std::shared_ptr<CAssemblyDropTarget> CToolpageAssembliesController::MakeDropTarget(int row)
{
    auto target = std::make_shared<CAssemblyDropTarget>(*this);
    if (row == -1)
        return target;
    IAssemblyTreeItem* item = ItemOf(row);
    if (!item || !(item->GetPermissions() & AssemblyPermission::kDrop))
        return nullptr;
    item->AddTo(target->target);
    return target;
}

bool CAssemblyDropTarget::CanDrop(const std::shared_ptr<Assemblies::IDragData>& data)
{
    // Only a target that is a component can lie inside what is dragged, so the background and
    // whole parts are accepted here without looking at the data.
    if (target.components.empty())
        return true;
    const auto* drag = dynamic_cast<const CAssemblyDragData*>(data.get());
    if (!drag)
        return false;
    const auto& [owner, component] = target.components.front();
    if (Contains(drag->dragged.parts, owner))
        return false;
    // A component cannot move into its own descendant. With c3 inside c2 inside c1, dragging c1 or
    // c2 onto c3 is refused, and so is dragging the whole part that owns c3.
    const std::vector<HvnAM::AssemblyComponent*> ancestors = Operations::GetAncestors(component);
    for (const auto& dragged : drag->dragged.components)
        if (Contains(ancestors, dragged.second))
            return false;
    return true;
}

// Moves the dragged items to the data set, a part or a component, depending on which list of the
// target is filled. The dragged parts are brought into memory first, then the target's part; if
// either step fails, the drop returns false before any operation has run.
bool CAssemblyDropTarget::Drop(const std::shared_ptr<Assemblies::IDragData>& data)
{
    const auto* drag = dynamic_cast<const CAssemblyDragData*>(data.get());
    if (!drag)
        return false;
    CorvanCore::DataSet* set = AssembliesActiveSet();
    const bool background = target.parts.empty() && target.components.empty();
    // Whole parts are in the data set already: a drop of only those there changes nothing.
    if (background && (!set || drag->dragged.components.empty()))
        return false;
    Operations::AssemblySelection items;
    if (!BuildAssemblyOperationItems(drag->dragged, true, items))
        return false;
    DocumentHooks::IPartMemoryStates& memory = DocumentHooks::GetPartMemoryStates();
    if (background) {
        RunAssemblyOperation<Operations::OperationAssemblyMoveToDataSet>(set, std::move(items), nullptr, {});
    } else if (!target.parts.empty()) {
        // A target is made from one row, so its first entry is the one to use.
        CorvanCore::Part* part = target.parts.front();
        if (!memory.EnsurePartMemoryState(part, 0, false))
            return false;
        RunAssemblyOperation<Operations::OperationAssemblyMoveToPart>(set, std::move(items), part, {});
    } else {
        const auto& [owner, component] = target.components.front();
        if (!memory.EnsurePartMemoryState(owner, 0, false))
            return false;
        RunAssemblyOperation<Operations::OperationAssemblyMoveToComponent>(set, std::move(items), nullptr,
                                                                           {owner, component});
    }
    CorvanCore::RedrawAllViews();
    m_controller.RebuildTree();
    return true;
}
