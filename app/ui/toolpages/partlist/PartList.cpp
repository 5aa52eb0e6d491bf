/*
 * Shows the part list controller's rows as a report table and turns header clicks into sort
 * requests. A bit mask, m_columnSet, decides which columns exist, and HeaderIndexOf and
 * ColumnBitAt translate between a bit and its place in the header, so mask and real columns have
 * to change together. For display, the controller changes its rows and calls SyncRows,
 * RefreshCells or ApplyRowOrder, and ComputeCell reads the values back through RowAt. Initialise
 * must run once the window exists; it attaches the list to the controller, and OnDestroy and the
 * destructor detach it again.
 */
#include "ui/toolpages/partlist/PartList.h"

#include <bit>
#include <string>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "model/operations/assemblies/AssemblyPermissions.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "ui/toolpages/ToolPageResources.h"

namespace {

constexpr int kLeft = LVCFMT_LEFT;
constexpr int kCentre = LVCFMT_CENTER;
constexpr int kNameWidth = 120;
bool g_showFullPaths = false;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

std::wstring Decimal(uint64_t value) { return std::to_wstring(value); }

// "%.0f mm^2" with millimetres, four decimals with inches.
std::wstring InUserUnit(double value, const wchar_t* power)
{
    // The value is only formatted here, not converted: callers pass it through FixedToUnitArea or
    // FixedToUnitVolume first.
    const MUserUnit& unit = MUserUnit::GetInstance();
    const wchar_t* format = unit.GetUnit() == MUserUnit::UNIT_MM ? L"%.0f %s^%s" : L"%.4f %s^%s";
    return hvn::win::FormatW(format, value, unit.GetName(), power);
}

HWND HeaderOf(const CWnd& list) { return reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER)); }

} // namespace

// One column of the table: its bit, header, width, alignment, kind of cell and pictures.
struct PartList::Column {
    // The order matters: kColumns stores these as the plain numbers 0 to 3, because Column is
    // private to PartList, and FindColumn casts them back.
    enum Cell { kText, kCheck, kPicture, kColour };
    uint32_t bit;
    UINT header;
    int width;
    int align;
    Cell cell;
    int offImage;
    int onImage;
    bool editable;
};

namespace {

// Checked pictures come second: the report list's flag pair is (off, on).
constexpr struct {
    uint32_t bit;
    UINT header;
    int width;
    int align;
    int cell;
    int off, on;
    bool edit;
} kColumns[] = {
    {0x1, 0, 25, kLeft, 0, -1, -1, false},
    {0x2, 0, 25, kCentre, 1, 8, 9, true},
    {0x4, ToolPageResources::kVisibleHeader, 25, kCentre, 1, 1, 0, true},
    {0x8, ToolPageResources::kShadingHeader, 35, kCentre, 2, -1, -1, true},
    {0x10, ToolPageResources::kColourHeader, 25, kCentre, 3, 7, 6, true},
    {0x20, ToolPageResources::kTransparentHeader, 25, kCentre, 1, 8, 9, true},
    {0x40, ToolPageResources::kMemoryStateHeader, 30, kCentre, 2, -1, -1, true},
    {0x80, ToolPageResources::kPartNameHeader, 50, kLeft, 0, -1, -1, true},
    {0x100, ToolPageResources::kMainPartHeader, 50, kLeft, 0, -1, -1, false},
    {0x400, ToolPageResources::kAssemblySurfaceHeader, 70, kLeft, 0, -1, -1, false},
    {0x800, ToolPageResources::kAssemblyVolumeHeader, 70, kLeft, 0, -1, -1, false},
    {0x1000, ToolPageResources::kPlacementVolumeHeader, 120, kLeft, 0, -1, -1, false},
    {0x2000, ToolPageResources::kAssemblyTrianglesHeader, 70, kLeft, 0, -1, -1, false},
    {0x4000, ToolPageResources::kPointsHeader, 70, kLeft, 0, -1, -1, false},
    {0x8000, ToolPageResources::kVisibleTrianglesHeader, 90, kLeft, 0, -1, -1, false},
    {0x10000, ToolPageResources::kBadEdgesHeader, 40, kLeft, 0, -1, -1, false},
    {0x20000, ToolPageResources::kBadContoursHeader, 40, kLeft, 0, -1, -1, false},
    {0x40000, ToolPageResources::kAssemblyShellsHeader, 70, kLeft, 0, -1, -1, false},
    {0x80000, ToolPageResources::kSavedHeader, 80, kLeft, 0, -1, -1, false},
    {0x100000, ToolPageResources::kWireframeAngleHeader, 70, kLeft, 0, -1, -1, true},
    {0x200000, ToolPageResources::kCopiesHeader, 70, kLeft, 0, -1, -1, false},
    {0x400000, ToolPageResources::kSupportHeader, 50, kCentre, 1, 8, 9, true},
    {0x800000, ToolPageResources::kSolidHeader, 35, kCentre, 1, 8, 9, true},
};

// The columns ShowColumn may add and HideColumn may take away.
constexpr uint32_t kAddable = 0xFFFD49;
// Compared with kAddable, 0x1 is missing and 0x20 is added: the row number can be inserted but not
// hidden, the transparent column hidden but not inserted. Bits 0x2, 0x4, 0x10 and 0x80 are in
// neither mask, so ShowColumn and HideColumn leave those columns alone.
constexpr uint32_t kRemovable = 0xFFFD68;

} // namespace

BEGIN_MESSAGE_MAP(PartList, MShadeMenuCtrlReport)
ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGING, OnCellChanging)
ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, OnCellChanged)
ON_NOTIFY_REFLECT_EX(NM_DBLCLK, OnCellDoubleClick)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

bool PartList::GetDefaultShowFullPaths() { return g_showFullPaths; }
void PartList::SetDefaultShowFullPaths(bool on) { g_showFullPaths = on; }

PartList::PartList(CorvanCore::Database* database)
    : m_controller(&GetPartListController(database)), m_showFullPaths(g_showFullPaths)
{
    MakeSortable(false); // the controller orders the rows
}

PartList::~PartList()
{
    StoreColumnSet();
    // While the list's handlers still run: the rows go with the window.
    if (m_hWnd)
        DestroyWindow();
    // Covers a list that never got a window and so had no OnDestroy; after OnDestroy there is
    // nothing left to erase.
    Detach();
}

void PartList::Detach()
{
    // The controller may be gone already at program exit.
    if (PartListController* controller = FindPartListController())
        controller->DetachList(this);
}

// Gives null for a bit without an entry, such as 0x200, and for a combination of bits. The pointer
// stays good, since the table is a static built on the first call and not changed afterwards.
const PartList::Column* PartList::FindColumn(uint32_t bit)
{
    static const std::vector<Column> table = [] {
        std::vector<Column> out;
        for (const auto& c : kColumns)
            out.push_back({c.bit, c.header, c.width, c.align, Column::Cell(c.cell), c.off, c.on, c.edit});
        return out;
    }();
    for (const Column& c : table)
        if (c.bit == bit)
            return &c;
    return nullptr;
}

// The window must exist, as its style is changed here. BuildColumns has to come last:
// InsertColumnAt hands out pointers to the menus and picture lists prepared above it.
void PartList::Initialise(CImageList* smallPictures)
{
    m_controller->AttachList(this);
    m_memoryMenu.CREATE(AfxGetResourceHandle(), ToolPageResources::kMemoryStateMenu, this);
    m_memoryMenu.AddToolBar(AfxGetResourceHandle(), ToolPageResources::kMemoryStatePictures,
                            ToolPageResources::kMemoryStatePictures, nullptr, 24, 24);
    // Without the pictures the memory-state and visibility cells show none.
    if (m_memoryPictures.Create(16, 16, ILC_COLOR16 | ILC_MASK, 0, 3)) {
        CBitmap pictures;
        if (pictures.LoadBitmap(ToolPageResources::kMemoryStatePictures))
            m_memoryPictures.Add(&pictures, RGB(255, 255, 255));
    }
    if (m_statePictures.Create(16, 16, ILC_COLOR4 | ILC_MASK, 0, 2)) {
        CBitmap pictures;
        if (pictures.LoadBitmap(ToolPageResources::kVisibilityBitmap))
            m_statePictures.Add(&pictures, RGB(192, 192, 192));
    }
    INIT(smallPictures);
    m_shadingMenu.CREATE(AfxGetResourceHandle(), ToolPageResources::kShadingMenu, this);
    m_shadingMenu.AddToolBar(AfxGetResourceHandle(), ToolPageResources::kShadingPictures,
                             ToolPageResources::kShadingPictures, nullptr, 16, 16);
    ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS, LVS_REPORT | LVS_OWNERDRAWFIXED);
    m_cellTip.Create(this);
    BuildColumns();
}

void PartList::BuildColumns()
{
    REMOVE_COLUMNS();
    // Set before the loop, because HeaderIndexOf answers -1 for a bit outside the mask. Going up
    // from the lowest bit, 0x97 places 0x1, 0x2, 0x4, 0x10 and 0x80 at indices 0 to 4, each behind
    // the ones already inserted.
    m_columnSet = kInitialColumns;
    for (uint32_t bit = 1; bit <= 0x800000; bit <<= 1)
        if ((m_columnSet & bit) && FindColumn(bit))
            InsertColumnAt(*FindColumn(bit));
    SyncRows();
    const int name = HeaderIndexOf(PartListColumn::kName);
    if (name >= 0)
        SetColumnWidth(name, kNameWidth);
    UpdateSortIndicator();
    SyncRows();
}

void PartList::InsertColumnAt(const Column& column)
{
    const int index = HeaderIndexOf(column.bit);
    const CString header = column.header ? Text(column.header) : CString();
    const bool flags = column.cell == Column::kCheck || column.cell == Column::kColour;
    const bool edit = column.editable && !(column.bit == PartListColumn::kName && m_showFullPaths);
    MCtrlReportColumn* added =
        INSERT_COLUMN(index, header.GetString(), column.width, edit, flags, column.offImage, column.onImage, column.align);
    if (!added)
        return;
    if (column.bit == PartListColumn::kVisible)
        added->SetImageList(&m_statePictures);
    // The shading menu and pictures depend on the kind of row, hence a provider that is asked per
    // row; the memory-state column below has one fixed menu.
    if (column.bit == PartListColumn::kShading) {
        added->SET_TYPE(MCtrlReportColumn::MENU);
        added->SetMenuProvider(GetShadingMenuProvider());
    }
    if (column.bit == PartListColumn::kMemoryState) {
        added->SET_TYPE(MCtrlReportColumn::MENU);
        added->SET_MENU(&m_memoryMenu);
        added->SetImageList(&m_memoryPictures);
    }
}

// The bit goes into the mask first so that HeaderIndexOf can place the column. Adding 0x8 to 0x97
// gives index 3, the count of 0x1, 0x2 and 0x4, and colour moves from 3 to 4. The rows are then
// rebuilt because their cells are found by the same index.
bool PartList::ShowColumn(uint32_t bit)
{
    const Column* column = FindColumn(bit);
    if (!column || !(bit & kAddable) || (m_columnSet & bit))
        return false;
    m_columnSet |= bit;
    InsertColumnAt(*column);
    for (int row = 0, n = GetItemCount(); row < n; ++row)
        RecomputeRow(row);
    Invalidate();
    return true;
}

bool PartList::HideColumn(uint32_t bit)
{
    // Taken before the bit is cleared; afterwards HeaderIndexOf would no longer find it. The -1
    // also turns away a column that is not shown.
    const int index = HeaderIndexOf(bit);
    if (index < 0 || !(bit & kRemovable))
        return false;
    DeleteColumn(index);
    m_columnSet &= ~bit;
    for (int row = 0, n = GetItemCount(); row < n; ++row)
        RecomputeRow(row);
    Invalidate();
    return true;
}

// Counts shown bits from the lowest up. With 0x97 and index 3, bits 0x1, 0x2 and 0x4 are passed
// and 0x10 is returned.
int PartList::ColumnBitAt(int headerIndex) const
{
    if (headerIndex < 0)
        return -1;
    int seen = 0;
    for (uint32_t bit = 1; bit <= 0x800000; bit <<= 1)
        if (m_columnSet & bit) {
            if (seen == headerIndex)
                return int(bit);
            ++seen;
        }
    return -1;
}

int PartList::HeaderIndexOf(uint32_t bit) const
{
    if (!std::has_single_bit(bit) || !(m_columnSet & bit))
        return -1;
    // The index is the number of shown columns with a lower bit: for 0x80 in 0x97, 0x97 & 0x7F is
    // 0x17, which has four bits set, so the index is 4.
    return std::popcount(m_columnSet & (bit - 1));
}

// Points into the controller's vector, so the result must not be kept across a rebuild or a sort.
// Null covers a row the list still shows but the controller has dropped.
const PartListController::Row* PartList::RowAt(int row) const
{
    const auto& rows = m_controller->GetRows();
    return row >= 0 && size_t(row) < rows.size() ? &rows[size_t(row)] : nullptr;
}

// Writes one column's value into the cell and leaves it untouched when the row is gone or the bit
// is unknown. The column is named by its bit, not its header index, so the switch does not depend
// on which columns are shown.
void PartList::ComputeCell(MCtrlReportCell& cell, int row, uint32_t bit)
{
    const PartListController::Row* r = RowAt(row);
    if (!r)
        return;
    PartListSource& s = *r->source;
    PartListSource::Item* item = r->item;
    const auto text = [&cell](const std::wstring& value) { cell.SetText(value.c_str()); };
    switch (bit) {
    case 0x1: text(Decimal(uint64_t(row) + 1)); break;
    case 0x2: cell.SetFlag(s.IsSelected(item)); break;
    case 0x4: cell.SetFlag(s.IsVisible(item)); break;
    // The picture depends on visibility as well as mode, so a visibility change has to refresh
    // this column too.
    case 0x8: cell.SetImage(RowShadingImage(RowKind(row), s.GetShadingMode(item), s.IsVisible(item))); break;
    case 0x10: {
        float red, green, blue, alpha;
        s.GetMaterial(item).GetDiffuse(red, green, blue, alpha);
        const auto channel = [](float v) { return uint32_t(int32_t(v * 255.0f)) & 0xFF; };
        cell.SetFlag(true);
        cell.SetBackgroundColor(RGB(channel(red), channel(green), channel(blue)));
        break;
    }
    case 0x20: cell.SetFlag(s.IsTransparent(item)); break;
    case 0x40: cell.SetImage(s.GetMemoryState(item)); break;
    case 0x80:
        text(m_showFullPaths ? s.GetFullPath(item) : s.GetName(item));
        cell.EnableEdit(!m_showFullPaths);
        break;
    case 0x100: text(s.GetMainPartName(item)); break;
    case 0x400: text(InUserUnit(Operations::FixedToUnitArea(s.GetSurfaceArea(item)), L"2")); break;
    case 0x800: text(InUserUnit(Operations::FixedToUnitVolume(s.GetVolume(item)), L"3")); break;
    case 0x1000: text(InUserUnit(Operations::FixedToUnitVolume(s.GetPlacementVolume(item)), L"3")); break;
    case 0x2000: text(Decimal(s.GetTriangleCount(item))); break;
    case 0x4000: text(Decimal(s.GetPointCount(item))); break;
    case 0x8000: text(Decimal(s.GetVisibleTriangleCount(item))); break;
    case 0x10000: text(Decimal(s.GetBadEdgeCount(item))); break;
    case 0x20000: text(Decimal(s.GetBadContourCount(item))); break;
    case 0x40000: {
        const uint32_t shells = s.GetShellCount(item);
        text(shells == 0 ? std::wstring(Text(ToolPageResources::kNoShells).GetString()) : Decimal(shells));
        break;
    }
    case 0x80000:
        text(Text(s.IsSavedToOriginalFile(item) ? ToolPageResources::kSavedYes : ToolPageResources::kSavedNo)
                 .GetString());
        break;
    case 0x100000: text(hvn::win::FormatW(L"%.3f", double(s.GetWireframeAngle(item)))); break;
    case 0x200000: text(std::to_wstring(s.GetCopyCount(item))); break;
    case 0x400000: cell.SetFlag(s.IsSupport(item)); break;
    case 0x800000: cell.SetFlag(s.IsSolid(item)); break;
    default: break;
    }
}

// Rebuilds the row's cells in bit order, so that a cell's position equals its column's header
// index, and compares them with copies taken before RESET.
bool PartList::RecomputeRow(int row)
{
    MCtrlReportRow* target = GET_ROW(row);
    if (!target)
        return false;
    std::vector<MCtrlReportCell> old;
    for (size_t i = 0; i < target->GetCellCount(); ++i)
        old.push_back(*target->GET_CELL(unsigned(i)));
    target->RESET();
    const uint32_t set = m_columnSet | PartListColumn::kNumber;
    bool changed = false;
    for (uint32_t bit = 1; bit <= 0x800000; bit <<= 1) {
        if (!(set & bit))
            continue;
        MCtrlReportCell fresh;
        fresh.SetFlag(false);
        ComputeCell(fresh, row, bit);
        // The position the new cell is about to take. It is tested against old.size() first, so a
        // column just added counts as changed without reading past the end.
        const size_t at = target->GetCellCount();
        changed |= at >= old.size() || !(old[at] == fresh);
        *target->ADD_CELL(false) = fresh;
    }
    return changed || old.size() != target->GetCellCount();
}

// Updates cells in place, with both row numbers inclusive; for an empty list SetShowFullPaths
// passes last as -1 and the loop does not run. Hidden columns are masked out first, because
// HeaderIndexOf would give -1 for them.
bool PartList::RefreshColumns(int first, int last, uint32_t columns)
{
    columns &= m_columnSet;
    if (!columns)
        return false;
    const int top = GetTopIndex(), page = GetCountPerPage();
    for (int row = first; row <= last; ++row) {
        for (uint32_t bit = 1; bit <= 0x800000; bit <<= 1)
            if (columns & bit)
                if (MCtrlReportCell* cell = GET_CELL(row, HeaderIndexOf(bit)))
                    ComputeCell(*cell, row, bit);
        // GetCountPerPage counts fully visible rows, so top + page also takes in a partly visible
        // row at the bottom.
        if (row >= top && row <= top + page)
            RedrawItems(row, row);
    }
    return true;
}

// Brings the rows into line with the controller. A different count rebuilds the list and puts the
// highlight back by index, not by item; an equal count recomputes the cells and leaves the
// highlight alone.
void PartList::SyncRows()
{
    if (m_syncing)
        return;
    m_syncing = true;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{m_syncing};
    const int rows = int(m_controller->GetRows().size());
    if (rows != GetItemCount()) {
        std::vector<int> selected;
        GetSelectedIndices(selected);
        DeleteAllItems();
        for (int row = 0; row < rows; ++row) {
            ADD_ROW(nullptr, true);
            RecomputeRow(row);
        }
        for (int index : selected)
            if (index < rows)
                SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
    } else {
        // The |= below does not short-circuit, so the remaining rows are still recomputed after
        // the first change.
        bool changed = false;
        for (int row = 0; row < rows; ++row)
            changed |= RecomputeRow(row);
        if (changed)
            Invalidate(TRUE);
    }
    UpdateDataSetColumns();
}

// m_lastDataSetState is -1 before the first run, then 1 for the main data set and 0 otherwise,
// including when there is no database; the work is done only when that value changes.
void PartList::UpdateDataSetColumns()
{
    CorvanCore::Database* database = m_controller->GetDatabase();
    const bool main = database && database->GetActiveDataSet() == database->GetMainDataSet();
    if (m_lastDataSetState != -1 && m_lastDataSetState == int(main))
        return;
    m_lastDataSetState = int(main);
    if (const int name = HeaderIndexOf(PartListColumn::kName); name >= 0 && m_hWnd) {
        CString header = Text(main ? ToolPageResources::kPartNameHeader : ToolPageResources::kAssemblyNameHeader);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<wchar_t*>(header.GetString());
        SetColumn(name, &column);
    }
    // HideColumn returns false for a column already hidden, so one that was taken away earlier is
    // not marked and does not come back.
    if (main) {
        if (HideColumn(PartListColumn::kMainPartName))
            m_mainPartAutoHidden = true;
    } else if (m_mainPartAutoHidden && !IsColumnShown(PartListColumn::kMainPartName)) {
        ShowColumn(PartListColumn::kMainPartName);
        m_mainPartAutoHidden = false;
    }
}

void PartList::SetShowFullPaths(bool on)
{
    if (on == m_showFullPaths)
        return;
    m_showFullPaths = on;
    const int name = HeaderIndexOf(PartListColumn::kName);
    if (name < 0)
        return;
    AccessColumn(name)->ENABLE_EDIT(!on);
    RefreshColumns(0, GetItemCount() - 1, PartListColumn::kName);
}

void PartList::UpdateSortIndicator()
{
    const HWND header = m_hWnd ? HeaderOf(*this) : nullptr;
    if (!header)
        return;
    // Sorting by row number has no comparison behind it, so no arrow is shown; a hidden sort
    // column gives -1 too and matches no item.
    const int sorted = m_sortColumn == PartListColumn::kNumber ? -1 : HeaderIndexOf(m_sortColumn);
    for (int i = 0, n = int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)); i < n; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == sorted)
            item.fmt |= m_sortForward ? HDF_SORTDOWN : HDF_SORTUP;
        ::SendMessageW(header, HDM_SETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
}

// newIndex maps an old row to its new place: with {2, 0, 1} the highlight of row 0 moves to row 2.
// The states are all read before one is written, since a target row may be a source not yet read.
// SyncRows then recomputes the cells and keeps the highlight by index.
void PartList::ApplyRowOrder(const std::vector<int>& newIndex)
{
    {
        m_applyingRowOrder = true;
        const int n = std::min(int(newIndex.size()), GetItemCount());
        constexpr UINT kMask = LVIS_SELECTED | LVIS_FOCUSED;
        std::vector<UINT> states(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            states[size_t(i)] = GetItemState(i, kMask);
        for (int i = 0; i < n; ++i) {
            const int target = newIndex[size_t(i)];
            if (target >= 0 && target < n)
                SetItemState(target, states[size_t(i)], kMask);
        }
        m_applyingRowOrder = false;
    }
    SyncRows();
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

int PartList::CollectSelectedParts(std::vector<CorvanCore::Part*>& parts) const
{
    parts.clear();
    std::vector<int> selected;
    GetSelectedIndices(selected);
    for (int row : selected)
        if (const PartListController::Row* r = RowAt(row))
            if (auto* part = dynamic_cast<CorvanCore::Part*>(r->item))
                parts.push_back(part);
    return int(parts.size());
}

int PartList::RowKind(int row) const
{
    const PartListController::Row* r = RowAt(row);
    if (!r)
        return 0;
    if (dynamic_cast<CorvanCore::Part*>(r->item))
        return 1;
    return r->source->IsSliceStack(r->item) ? 2 : 0;
}

// ShadingModeFromImage is the way back: a visible slice stack in mode 6 has picture 0, and picture
// 0 of kind 2 gives mode 6.
int PartList::RowShadingImage(int kind, int mode, bool visible)
{
    if (kind == 1)
        return ShadingImageIndex(unsigned(mode), visible);
    if (kind == 2)
        return !visible ? 2 : mode == 5 ? 1 : mode == 6 ? 0 : 3;
    return 3;
}

int PartList::ShadingModeFromImage(int kind, int picture)
{
    if (kind == 1) {
        // Indexed by picture number; pictures 0 and 6 both mean mode 1, which is also the fallback
        // outside 0 to 7.
        static constexpr int kModes[] = {1, 3, 2, 4, 5, 0, 1, 6};
        return picture >= 0 && picture < 8 ? kModes[picture] : 1;
    }
    if (kind == 2)
        return picture == 0 ? 6 : picture == 1 ? 5 : 0;
    return 0;
}

void PartList::StoreColumnSet() const
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(L"General/Other", L"part_list_columns", int32_t(m_columnSet | kStoredFixedColumns));
}

BOOL PartList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    // The header control is a child of the list, so its clicks arrive here. Either code may be
    // cast to NMHEADERW, as just iItem is read and it sits at the same place in both layouts.
    if (nm && m_hWnd && nm->hwndFrom == HeaderOf(*this) && (nm->code == HDN_ITEMCLICKW || nm->code == HDN_ITEMCLICKA)) {
        const auto* hn = reinterpret_cast<const NMHEADERW*>(lParam);
        const int bit = ColumnBitAt(hn->iItem);
        if (bit > 0)
            m_controller->OnHeaderClick(uint32_t(bit), this);
        *result = 0;
        return TRUE;
    }
    return MShadeMenuCtrlReport::OnNotify(wParam, lParam, result);
}

void PartList::OnDestroy()
{
    // Detached first, so the controller cannot call SyncRows on a list whose window is being torn
    // down.
    Detach();
    MCtrlReport::OnDestroy();
}
