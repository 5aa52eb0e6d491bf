/*
 * Shows a support's surfaces as an owner-drawn report list whose columns, widths and visibility
 * come from the preferences. m_rows holds borrowed surface pointers in shown order, and row i of
 * the control always stands for m_rows[i], so each reordering refills the control and then
 * restores the selection from the surfaces' own flags. User changes travel the other way:
 * OnRowStateChanging asks the support editors, and OnRowStateChanged writes the flag and the
 * current surface. m_react is off while the code itself changes rows, and a Gesture groups the
 * changes of one press, key or command under one question. As an undo can replace the support,
 * Revalidate or DrawnSurface checks the pointers before they are read.
 */
#include "support/editing/pages/SurfaceListCtrl.h"

#include <algorithm>
#include <cwctype>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "kernel/mesh/core/MStlBase.h"
#include "platform/win/controls/CommCtrl.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/edit2d/SupportEditors.h"
#include "support/editing/parameters/SupportParametersManager.h"
#include "support/editing/parameters/SupportParametersPage.h"
#include "support/editing/parameters/SupportParametersTypePage.h"
#include "support/editing/view/SupportDrawing.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

constexpr const wchar_t* kColumnsChapter = L"Support_Generation_Module";

// The title is a text id; the name is the tail of the preference keys for visibility and width, so
// changing a name loses the stored settings of that column.
struct ColumnRow {
    uint32_t title;
    const wchar_t* name;
};
// By bit position.
constexpr ColumnRow kColumns[CSurfaceListCtrl::kColumnCount] = {
    {33939, L"id"},   {34262, L"type"},    {36346, L"triangles"}, {36391, L"xmin"},
    {36393, L"ymin"}, {36353, L"zmin"},    {36392, L"xmax"},      {36394, L"ymax"},
    {36354, L"zmax"}, {34599, L"surface"}, {36403, L"border_length"}, {1567, L"touches_part"},
    {1568, L"touches_platform"},
};
constexpr uint32_t kYes = 34083, kNo = 34084;
constexpr int kChooserWidth = 25;

// Turns a column bit into its index in kColumns; -1 for zero, an unknown bit or several bits
// together.
int PositionOf(uint16_t bit)
{
    for (int i = 0; i < CSurfaceListCtrl::kColumnCount; ++i)
        if (CSurfaceListCtrl::ColumnBit(i) == bit)
            return i;
    return -1;
}

// One sort state for every list of the process.
uint16_t g_sortColumn = CSurfaceListCtrl::Id;
bool g_ascending = true;

// Surfaces of these types take their box from a mesh and show 0 for area and border length.
bool IsStructureSurface(const MSupportSurface& surface)
{
    return surface.supportType == 15 || surface.supportType == 16;
}

// Cones and imported structures show the box of their first structure mesh.
SupportBox ShownBox(const MSupportSurface& surface)
{
    if (!IsStructureSurface(surface))
        return surface.box;
    const SupportStlItem* item = surface.meshes.items.empty() ? nullptr : surface.meshes.items.front().get();
    MStlBase* mesh = item ? item->CurrentMesh() : nullptr;
    SupportBox box;
    if (mesh && mesh->CountTriangles() > 0) {
        // The conversion drops the fraction: 12.9 becomes 12 and -12.9 becomes -12.
        box.xmin = int32_t(mesh->GetBoundingBoxMinX());
        box.ymin = int32_t(mesh->GetBoundingBoxMinY());
        box.zmin = int32_t(mesh->GetBoundingBoxMinZ());
        box.xmax = int32_t(mesh->GetBoundingBoxMaxX());
        box.ymax = int32_t(mesh->GetBoundingBoxMaxY());
        box.zmax = int32_t(mesh->GetBoundingBoxMaxZ());
    } else {
        // Without a mesh, or with an empty one, all six cells show zero.
        box.xmin = box.ymin = box.zmin = box.xmax = box.ymax = box.zmax = 0;
    }
    return box;
}

// A length (or an area, with `power` 2) from millimetres into the display unit: three
// decimals for millimetres, four for inches.
std::wstring Millimetres(double value, int power = 1)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    const bool inches = unit.GetUnit() == MUserUnit::UNIT_INCH;
    // An area needs the squared factor: one inch is 25.4 mm, but one square inch is 645.16 square
    // millimetres.
    const double shown = power == 2 ? unit.ConvertFromMmSquareToUI(value) : unit.ConvertFromMmToUI(value);
    wchar_t text[64];
    swprintf(text, 64, inches ? L"%.4f" : L"%.3f", shown);
    return text;
}

// A type without a text id gives an empty name, which sorts before the named types when ascending.
std::wstring TypeName(const MSupportSurface& surface)
{
    const uint32_t id = CToolPageSupportParametersType::TypeNameId(surface.supportType);
    return id ? SupportParameterPageText(id) : std::wstring();
}

// A fold that does not depend on the C locale.
int CompareFolded(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(wint_t(a[i])), y = std::towlower(wint_t(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is the start of the other, the shorter comes first: "ab" against "abc" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The default case answers for ZMax and for any bit that is no box column, so callers pass box
// bits only.
int32_t BoxValue(const SupportBox& box, uint16_t bit)
{
    switch (bit) {
    case CSurfaceListCtrl::XMin: return box.xmin;
    case CSurfaceListCtrl::YMin: return box.ymin;
    case CSurfaceListCtrl::ZMin: return box.zmin;
    case CSurfaceListCtrl::XMax: return box.xmax;
    case CSurfaceListCtrl::YMax: return box.ymax;
    default: return box.zmax;
    }
}

// A missing or empty picture list counts as 0 by 0, which lets DrawItem add widths without testing
// for one.
SIZE PictureSize(const CImageList* pictures)
{
    int cx = 0, cy = 0;
    if (!pictures || !pictures->GetSafeHandle() || !ImageList_GetIconSize(pictures->GetSafeHandle(), &cx, &cy))
        return SIZE{0, 0};
    return SIZE{cx, cy};
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

} // namespace

CSurfaceListCtrl::CSurfaceListCtrl() = default;
CSurfaceListCtrl::~CSurfaceListCtrl() = default;

uint32_t CSurfaceListCtrl::TitleId(uint16_t bit)
{
    const int i = PositionOf(bit);
    return i < 0 ? 0 : kColumns[i].title;
}

const wchar_t* CSurfaceListCtrl::PreferenceName(uint16_t bit)
{
    const int i = PositionOf(bit);
    return i < 0 ? L"" : kColumns[i].name;
}

// Makes the text of one cell. Both the fill of the control and the painting use it, so stored and
// drawn text agree. An unknown bit, such as the chooser column's 0, gives an empty text.
std::wstring CSurfaceListCtrl::FormatCell(const MSupportSurface& surface, uint16_t bit)
{
    // Internal units in a millimetre. If it were 1000, a length of 12500 would read 12.5 mm, and
    // an area would be divided by 1000 * 1000.
    const double units = double(int32_t(StdBase::MInternalUnits::Get()));
    switch (bit) {
    case Id:
        // The index counts from 0 and the shown number from 1.
        return std::to_wstring(surface.index + 1);
    case Type:
        return TypeName(surface);
    case Triangles:
        return std::to_wstring(surface.TriangleCount());
    case XMin: case YMin: case ZMin: case XMax: case YMax: case ZMax:
        return Millimetres(double(BoxValue(ShownBox(surface), bit)) / units);
    case Area:
        return Millimetres(IsStructureSurface(surface) ? 0.0 : double(surface.area) / (units * units), 2);
    case BorderLength:
        return Millimetres(IsStructureSurface(surface) ? 0.0 : double(surface.borderLength) / units);
    case TouchesPart:
        return SupportParameterPageText(surface.flagged ? kYes : kNo);
    case TouchesPlatform:
        return SupportParameterPageText(surface.onPlatform ? kYes : kNo);
    default:
        return std::wstring();
    }
}

// A strict comparison for std::sort: equal surfaces give false in both directions. Descending
// order therefore swaps the operands, since negating the result would make equal surfaces each
// come before the other.
bool CSurfaceListCtrl::Before(const MSupportSurface& first, const MSupportSurface& second, uint16_t column,
                              bool ascending)
{
    const MSupportSurface& a = ascending ? first : second;
    const MSupportSurface& b = ascending ? second : first;
    switch (column) {
    case Id:
        return a.index < b.index;
    case Type:
        return CompareFolded(TypeName(a), TypeName(b)) < 0;
    // Counts, areas and border lengths run the other way: "ascending" puts the largest first. With
    // 10 and 40 triangles, the surface with 40 leads.
    case Triangles:
        return a.TriangleCount() > b.TriangleCount();
    case XMin: case YMin: case ZMin: case XMax: case YMax: case ZMax:
        return BoxValue(a.box, column) < BoxValue(b.box, column);
    case Area:
        if (a.area != b.area)
            return a.area > b.area;
        // Surfaces of equal area are ordered by border length, the longer first.
        return a.borderLength > b.borderLength;
    case BorderLength:
        return a.borderLength > b.borderLength;
    case TouchesPart:
        // Surfaces with the flag come before those without; two alike are equal.
        return a.flagged && !b.flagged;
    case TouchesPlatform:
        return a.onPlatform && !b.onPlatform;
    default:
        return false;
    }
}

uint16_t CSurfaceListCtrl::SortColumn()
{
    return g_sortColumn;
}

bool CSurfaceListCtrl::SortAscending()
{
    return g_ascending;
}

BOOL CSurfaceListCtrl::CreateList(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // LVS_OWNERDRAWFIXED hands the painting to DrawItem, and LVS_SHOWSELALWAYS is read there again
    // to keep the highlight without the focus.
    if (!Create(style | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED, rect, parent, id))
        return FALSE;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The id column is always present, so the loop starts at 1; the other columns stay hidden
    // unless a preference shows them.
    m_columns = Id;
    for (int i = 1; i < kColumnCount; ++i)
        if (PreferenceValue<bool>(kColumnsChapter, (std::wstring(L"m_surface_list_show_column_") + kColumns[i].name).c_str(),
                                  false))
            m_columns = uint16_t(m_columns | ColumnBit(i));
    // Loaded before the columns are inserted, because InsertColumns puts the picture on the
    // chooser title only when the list has a handle. If loading fails, the list works without the
    // picture.
    if (m_headerImages.Create(kHeaderImages, 10, 1, RGB(255, 0, 255)) && m_headerImages.GetImageCount() > 0)
        if (CHeaderCtrl* header = GetHeaderCtrl())
            header->SetImageList(&m_headerImages);
    InsertColumns();
    SyncSelection();
    return TRUE;
}

// Builds the columns again from m_columns, in bit order, with the stored widths. The cells' texts
// are not restored here, so a list with rows needs FillRows afterwards.
void CSurfaceListCtrl::InsertColumns()
{
    if (!m_hWnd)
        return;
    // Column 0 is removed until none is left; the loop needs no count.
    while (DeleteColumn(0)) {
    }
    int shown = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        if (!(m_columns & ColumnBit(i)))
            continue;
        const int width = PreferenceValue<int32_t>(
            kColumnsChapter, (std::wstring(L"m_surface_list_width_column_") + kColumns[i].name).c_str(), 47);
        InsertColumn(shown++, SupportParameterPageText(kColumns[i].title).c_str(), LVCFMT_LEFT, width);
    }
    // After the last shown column comes an untitled one, whose title opens the column chooser; its
    // index equals the number of shown columns.
    InsertColumn(shown, L"", LVCFMT_RIGHT, kChooserWidth);
    CHeaderCtrl* header = GetHeaderCtrl();
    if (header && m_headerImages.GetSafeHandle()) {
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        item.fmt = HDF_RIGHT | HDF_STRING | HDF_IMAGE;
        item.iImage = 0;
        header->SetItem(shown, &item);
    }
}

// With id, type and zmax shown at 0, 1 and 2, the chooser is column 3.
int CSurfaceListCtrl::ChooserColumn() const
{
    int shown = 0;
    for (int i = 0; i < kColumnCount; ++i)
        shown += (m_columns & ColumnBit(i)) ? 1 : 0;
    return shown;
}

// The reverse of the numbering InsertColumns gives. With id, type and zmax shown, index 2 gives
// ZMax, and index 3, the chooser, gives 0.
uint16_t CSurfaceListCtrl::GetColumnBit(int shownIndex) const
{
    int shown = 0;
    for (int i = 0; i < kColumnCount; ++i)
        if (m_columns & ColumnBit(i)) {
            if (shown == shownIndex)
                return ColumnBit(i);
            ++shown;
        }
    return 0;
}

void CSurfaceListCtrl::SaveColumnSettings()
{
    int shown = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        const bool on = (m_columns & ColumnBit(i)) != 0;
        const std::wstring name = kColumns[i].name;
        SetPreferenceValue<bool>(kColumnsChapter, (L"m_surface_list_show_column_" + name).c_str(), on);
        // A width can only be read from a column that exists, so a hidden column keeps the width
        // stored earlier. The shown index advances for visible columns only.
        if (on && m_hWnd)
            SetPreferenceValue<int32_t>(kColumnsChapter, (L"m_surface_list_width_column_" + name).c_str(),
                                        GetColumnWidth(shown));
        shown += on ? 1 : 0;
    }
}

void CSurfaceListCtrl::ToggleColumn(uint16_t bit)
{
    // The id column cannot be hidden: FillRows and DrawItem take column 0 to be the id.
    if (bit == Id || PositionOf(bit) < 0)
        return;
    // Hiding stores the widths while the column still exists; InsertColumns reads them back for
    // the others now, and for this one when it is shown again.
    if (m_columns & bit)
        SaveColumnSettings();
    m_columns = uint16_t(m_columns ^ bit);
    InsertColumns();
    FillRows();
    SyncSelection();
}

// Takes the rows in the support's own order, dropping any sorting or dragged order. The list
// borrows the pointers and the support keeps the surfaces. The selection is not restored here;
// SyncSelection does that.
void CSurfaceListCtrl::SetSurfaces(MSupport* support)
{
    m_support = support;
    m_rows.clear();
    if (support)
        for (const auto& surface : support->Surfaces())
            if (surface)
                m_rows.push_back(surface.get());
    FillRows();
}

void CSurfaceListCtrl::FillRows()
{
    if (!m_hWnd)
        return;
    // Deleting and inserting items raises state changes; with m_react on they would be taken for
    // the user's and clear the surfaces' selection flags.
    m_react = false;
    SetRedraw(FALSE);
    DeleteAllItems();
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const MSupportSurface& surface = *m_rows[row];
        InsertItem(int(row), FormatCell(surface, Id).c_str());
        // The control numbers only the visible columns, so its index runs separately from the bit
        // position.
        int column = 1;
        for (int i = 1; i < kColumnCount; ++i)
            if (m_columns & ColumnBit(i))
                SetItemText(int(row), column++, FormatCell(surface, ColumnBit(i)).c_str());
    }
    SetRedraw(TRUE);
    m_react = true;
}

// Reads the surfaces behind every row, so callers revalidate first. Refilling drops the control's
// selection, which SyncSelection then restores from the surfaces.
void CSurfaceListCtrl::Sort()
{
    const uint16_t column = g_sortColumn;
    const bool ascending = g_ascending;
    std::sort(m_rows.begin(), m_rows.end(), [column, ascending](const MSupportSurface* a, const MSupportSurface* b) {
        return Before(*a, *b, column, ascending);
    });
    FillRows();
    SyncSelection();
}

void CSurfaceListCtrl::SortBy(uint16_t bit)
{
    Revalidate();
    // The same title again turns the direction round; another column starts ascending.
    if (bit == g_sortColumn) {
        g_ascending = !g_ascending;
    } else {
        g_sortColumn = bit;
        g_ascending = true;
    }
    Sort();
}

// Brings back the numbering order, also after rows were dragged.
void CSurfaceListCtrl::SortById()
{
    Revalidate();
    g_sortColumn = Id;
    g_ascending = true;
    Sort();
}

void CSurfaceListCtrl::ReverseOrder()
{
    Revalidate();
    g_ascending = !g_ascending;
    // Turns round what is shown instead of sorting again, so an order made by dragging is kept,
    // only reversed.
    std::reverse(m_rows.begin(), m_rows.end());
    FillRows();
    SyncSelection();
}

// Compares addresses without reading the surface, so a pointer the list no longer holds simply
// gives -1.
int CSurfaceListCtrl::RowOf(const MSupportSurface* surface) const
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), surface);
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

// Brings the rows in line with the support before they are read. Without a support the rows are
// emptied; with a changed set of surfaces they are made again in the support's order.
void CSurfaceListCtrl::Revalidate()
{
    // An undo may have replaced the first part's support: the old one is not read again.
    if (m_support && SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart()) != m_support)
        m_support = nullptr;
    if (!m_support) {
        if (!m_rows.empty())
            SetSurfaces(nullptr);
        return;
    }
    std::vector<const MSupportSurface*> held;
    for (const auto& surface : m_support->Surfaces())
        held.push_back(surface.get());
    std::vector<const MSupportSurface*> shown(m_rows.begin(), m_rows.end());
    // Sorted copies compare which surfaces there are, not their order: rows 3, 1, 2 against
    // surfaces 1, 2, 3 count as equal, so a sorted or dragged order survives.
    std::sort(held.begin(), held.end());
    std::sort(shown.begin(), shown.end());
    if (held != shown)
        SetSurfaces(m_support);
}

// Copies the surfaces' flags and the current surface into the control. It revalidates first, which
// may refill the rows, so the loop sees the final ones.
void CSurfaceListCtrl::SyncSelection()
{
    if (!m_hWnd)
        return;
    Revalidate();
    m_react = false;
    const MSupportSurface* current = m_support ? m_support->currentSurface : nullptr;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const UINT state = (m_rows[row]->selected ? LVIS_SELECTED : 0u) | (m_rows[row] == current ? LVIS_FOCUSED : 0u);
        // The mask names both states, so a row that is neither selected nor current loses them
        // too.
        SetItemState(int(row), state, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_react = true;
    Invalidate(FALSE);
}

// The outermost gesture clears the answer and notes each surface's selection and the current
// surface; nested ones only count, so they share that answer and that saved state.
CSurfaceListCtrl::Gesture::Gesture(CSurfaceListCtrl& list) : m_list(list)
{
    if (m_list.m_gestures++ > 0)
        return;
    m_list.m_asked = m_list.m_refused = false;
    m_list.m_savedSelection.clear();
    m_list.m_savedCurrent = m_list.m_support ? m_list.m_support->currentSurface : nullptr;
    if (m_list.m_support)
        for (const auto& surface : m_list.m_support->Surfaces())
            m_list.m_savedSelection.emplace_back(surface.get(), surface->selected);
}

CSurfaceListCtrl::Gesture::~Gesture()
{
    // Only the end of the outermost gesture repairs the control, and only after a refusal. Doing
    // it earlier would let the rest of the same action change the rows again.
    if (--m_list.m_gestures > 0 || !m_list.m_refused)
        return;
    // The rows the list already changed show the kept selection again.
    m_list.SyncSelection();
}

// Selects or deselects rows 0 to `last` inclusive: `last` 4 touches five rows and returns 5. An
// empty list or a row out of range gives 0, a refusal -1.
int CSurfaceListCtrl::SelectRange(bool select, int last)
{
    if (m_rows.empty() || last < 0 || size_t(last) >= m_rows.size())
        return 0;
    Gesture gesture(*this);
    int count = 0;
    // The refusal is set from within SetItemState, through the changing handler, so it is tested
    // before each row.
    for (int row = 0; row <= last && !m_refused; ++row) {
        SetItemState(row, select ? LVIS_SELECTED : 0u, LVIS_SELECTED);
        ++count;
    }
    return m_refused ? -1 : count;
}

// Returns how many rows were unselected before, which is how many are selected afterwards: 3 for
// five rows with two selected. A refusal gives -1.
int CSurfaceListCtrl::InvertSelection()
{
    Gesture gesture(*this);
    int unselected = 0;
    for (size_t row = 0; row < m_rows.size() && !m_refused; ++row) {
        const bool selected = (GetItemState(int(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        unselected += selected ? 0 : 1;
        SetItemState(int(row), selected ? 0u : LVIS_SELECTED, LVIS_SELECTED);
    }
    return m_refused ? -1 : unselected;
}

// Decides whether a row may change; false refuses it. The question is put only when the change
// would move the current surface, and its answer holds for the whole gesture.
bool CSurfaceListCtrl::OnRowStateChanging(int row, UINT oldState, UINT newState)
{
    if (!m_react)
        return true;
    Gesture gesture(*this);
    if (m_refused)
        return false;
    // Rows of a support that went are left to the change handler, which makes them again.
    MSupportSurface* surface = DrawnSurface(row);
    if (!surface)
        return true;
    // A change of focus alone is neither gained nor lost, so it passes without a question.
    const bool gained = (newState & LVIS_SELECTED) && !(oldState & LVIS_SELECTED);
    const bool lost = !(newState & LVIS_SELECTED) && (oldState & LVIS_SELECTED);
    const bool movesCurrent =
        (gained && m_support->currentSurface != surface) || (lost && m_support->currentSurface == surface);
    // Asked while the row still shows the surface as it was: the volume window reloads its
    // outlines from the new one.
    if (!movesCurrent || m_asked)
        return true;
    m_asked = true;
    if (SupportGeneration::SupportEditorsAllowSurfaceChange())
        return true;
    // From here on the gesture's remaining row changes are turned down at the top of this method.
    m_refused = true;
    // Rows this gesture already changed (another row deselected first) are put back.
    const auto holds = [this](const MSupportSurface* s) {
        // Only addresses are compared: a saved surface that the support no longer holds must not
        // be written to.
        return std::any_of(m_support->Surfaces().begin(), m_support->Surfaces().end(),
                           [s](const auto& held) { return held.get() == s; });
    };
    for (const auto& [kept, selected] : m_savedSelection)
        if (holds(kept))
            kept->selected = selected;
    // No current surface is a valid saved state too, so null is put back as it was.
    if (!m_savedCurrent || holds(m_savedCurrent))
        m_support->currentSurface = m_savedCurrent;
    return false;
}

// Carries an accepted change into the surfaces. A true result means the row was valid and handled,
// even if only its focus changed.
bool CSurfaceListCtrl::OnRowStateChanged(int row, UINT oldState, UINT newState)
{
    if (!m_react || !m_support)
        return false;
    Gesture gesture(*this);
    if (m_refused)
        return false;
    Revalidate();
    if (row < 0 || size_t(row) >= m_rows.size())
        return false;
    MSupportSurface* surface = m_rows[size_t(row)];
    const bool gained = (newState & LVIS_SELECTED) && !(oldState & LVIS_SELECTED);
    const bool lost = !(newState & LVIS_SELECTED) && (oldState & LVIS_SELECTED);
    if (gained) {
        surface->selected = true;
        // The row selected last becomes current, so after a range is selected the current surface
        // is its last changed row.
        m_support->currentSurface = surface;
    } else if (lost) {
        surface->selected = false;
        if (m_support->currentSurface == surface) {
            // The last selected surface in the support's order takes over.
            m_support->currentSurface = nullptr;
            // The loop runs on without a break, so the last match stays; if nothing is selected
            // the current surface remains null.
            for (const auto& other : m_support->Surfaces())
                if (other->selected)
                    m_support->currentSurface = other.get();
        }
    }
    return true;
}

// The numbers come in shown order, not sorted: after dragging, the result may be 3, 1, 2.
std::vector<int32_t> CSurfaceListCtrl::SelectedNumbers() const
{
    std::vector<int32_t> numbers;
    if (!m_hWnd)
        return numbers;
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (GetItemState(int(row), LVIS_SELECTED) & LVIS_SELECTED)
            numbers.push_back(m_rows[row]->index + 1);
    return numbers;
}

// Gathers the selected rows and puts them as one block at the target, both groups keeping their
// order. For A B C D E with B and D selected, dropping on C's lower half gives A C B D E, on its
// upper half A B D C E. An invalid target or mismatched sizes return the rows unchanged.
std::vector<MSupportSurface*> CSurfaceListCtrl::MovedRows(const std::vector<MSupportSurface*>& rows,
                                                         const std::vector<bool>& selected, int target, bool lowerHalf)
{
    if (target < 0 || size_t(target) >= rows.size() || selected.size() != rows.size())
        return rows;
    std::vector<MSupportSurface*> moving, staying;
    size_t insertAt = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (selected[row]) {
            moving.push_back(rows[row]);
            continue;
        }
        staying.push_back(rows[row]);
        // The place is counted among the staying rows, since the moving ones are taken out. A
        // target that is itself selected leaves the block behind the staying rows above it.
        if (int(row) < target || (int(row) == target && lowerHalf))
            insertAt = staying.size();
    }
    staying.insert(staying.begin() + std::ptrdiff_t(insertAt), moving.begin(), moving.end());
    return staying;
}

void CSurfaceListCtrl::BeginRowDrag(int row)
{
    if (!m_hWnd || row < 0 || size_t(row) >= m_rows.size())
        return;
    m_dragging = true;
    m_dropTarget = -1;
    // With the mouse captured, moves and the release reach WindowProc even outside the list.
    SetCapture();
}

void CSurfaceListCtrl::SetDropHighlight(int row)
{
    if (row == m_dropTarget)
        return;
    // The highlight is a row state too; it must not pass for a user's change.
    m_react = false;
    if (m_dropTarget >= 0 && size_t(m_dropTarget) < m_rows.size())
        SetItemState(m_dropTarget, 0, LVIS_DROPHILITED);
    m_dropTarget = row;
    if (row >= 0)
        SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
    m_react = true;
}

void CSurfaceListCtrl::CancelRowDrag()
{
    if (!m_dragging)
        return;
    // Cleared before the capture is released, because releasing sends WM_CAPTURECHANGED, whose
    // handler calls this method again and then returns at once.
    m_dragging = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    SetDropHighlight(-1);
    Invalidate(FALSE);
}

// Finds the row under a client point, or -1 beside the columns or off the rows.
int CSurfaceListCtrl::DropTargetAt(POINT client, bool& lowerHalf)
{
    lowerHalf = false;
    int columnsWidth = 0;
    for (int column = 0; column <= ChooserColumn(); ++column)
        columnsWidth += GetColumnWidth(column);
    if (client.x < 0 || client.x >= columnsWidth)
        return -1;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        RECT bounds{};
        if (!GetItemRect(int(row), &bounds, LVIR_BOUNDS))
            continue;
        if (client.y >= bounds.top && client.y < bounds.bottom) {
            // For a row from 40 to 57 the middle is 48: y 47 is the upper half, y 48 the lower.
            lowerHalf = client.y >= (bounds.top + bounds.bottom) / 2;
            return int(row);
        }
    }
    return -1;
}

// Only the shown order changes; the surfaces keep their index. Selection is read from the
// surfaces, after revalidating, so the flags and the rows have equal length.
void CSurfaceListCtrl::DropSelectedAt(int target, bool lowerHalf)
{
    Revalidate();
    std::vector<bool> selected(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row)
        selected[row] = m_rows[row]->selected;
    m_rows = MovedRows(m_rows, selected, target, lowerHalf);
    FillRows();
    SyncSelection();
}

BOOL CSurfaceListCtrl::PreTranslateMessage(MSG* msg)
{
    const bool press = msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
    // Tab leaves the list for the page's next control (Shift: the one before), or for the
    // frame when the page has no other.
    if (press && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_hWnd) {
        const bool back = ::GetKeyState(VK_SHIFT) < 0;
        HWND page = ::GetParent(m_hWnd);
        HWND next = page ? ::GetNextDlgTabItem(page, m_hWnd, back ? TRUE : FALSE) : nullptr;
        if (next && next != m_hWnd)
            ::SetFocus(next);
        else if (CWnd* frame = AfxGetMainWnd(); frame && frame != this)
            ::SetFocus(frame->m_hWnd);
        return TRUE;
    }
    // Only Up and Down go the list's normal way; other key presses are offered to the frame.
    if (!press || msg->wParam == VK_UP || msg->wParam == VK_DOWN)
        return CListCtrlForGradient::PreTranslateMessage(msg);
    // The frame's shortcuts (deleting, the support tools) work while the list has the focus.
    CWnd* frame = AfxGetMainWnd();
    const bool taken = frame && frame != this && frame->PreTranslateMessage(msg);
    // An Alt key the frame did not take still opens the menus.
    return taken || msg->message == WM_KEYDOWN;
}

LRESULT CSurfaceListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // What a press or a key does to the rows is asked about at most once.
    switch (message) {
    case WM_SETFOCUS: case WM_KILLFOCUS: {
        // The selected rows' highlight and the focus rectangle follow the keyboard focus.
        const LRESULT result = CListCtrlForGradient::WindowProc(message, wParam, lParam);
        const HWND other = reinterpret_cast<HWND>(wParam);
        // Focus moving between the list and a child window of its own needs no repaint.
        if (m_hWnd && !(other && ::IsChild(m_hWnd, other)))
            Invalidate(FALSE);
        return result;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_KEYDOWN:
        // The gesture spans the base class's whole handling, in which one click may deselect
        // several rows and select another. All of them share one question.
        if (!m_dragging) {
            Gesture gesture(*this);
            return CListCtrlForGradient::WindowProc(message, wParam, lParam);
        }
        break;
    default:
        break;
    }
    if (m_dragging) {
        // These are coordinates only for the mouse messages; for WM_CAPTURECHANGED the same
        // parameter is a window handle and is read as such below.
        const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        bool lower = false;
        switch (message) {
        case WM_MOUSEMOVE: {
            const int target = DropTargetAt(client, lower);
            // Crossing a row's middle changes the insertion edge but not the target, so both are
            // compared.
            if (target != m_dropTarget || lower != m_dropLower) {
                m_dropLower = lower;
                SetDropHighlight(target);
                Invalidate(FALSE);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            POINT screen = client;
            ::ClientToScreen(m_hWnd, &screen);
            // Only this list's own rows take the drop.
            const bool here = ::WindowFromPoint(screen) == m_hWnd;
            const int target = DropTargetAt(client, lower);
            // The drag ends before the rows are reordered, so the highlight is taken off the row
            // that carries it.
            CancelRowDrag();
            if (here && target >= 0)
                DropSelectedAt(target, lower);
            return 0;
        }
        case WM_RBUTTONDOWN:
            // A right press ends the drag without moving rows and then continues to the base
            // class.
            CancelRowDrag();
            break;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != m_hWnd)
                CancelRowDrag();
            break;
        default:
            break;
        }
    }
    return CListCtrlForGradient::WindowProc(message, wParam, lParam);
}

void CSurfaceListCtrl::SetHighlightMode(int mode)
{
    // A mode outside the range is moved to the nearest end.
    m_highlightMode = std::clamp(mode, int(HighlightLabel), int(HighlightToClientEdge));
    if (m_hWnd)
        Invalidate(FALSE);
}

// Half of each component darkens the preference colour, over which DrawItem writes in the system's
// highlight text colour.
COLORREF CSurfaceListCtrl::HighlightColour(bool current)
{
    MColor colour = SupportGeneration::SupportPreferenceColour(current ? L"current_support" : L"normal_support");
    colour.red *= 0.5f;
    colour.green *= 0.5f;
    colour.blue *= 0.5f;
    return COLORREF(ColorToColorref(colour));
}

COLORREF CSurfaceListCtrl::BumpsIntoPartColour()
{
    return COLORREF(ColorToColorref(SupportGeneration::SupportPreferenceColour(L"support_bumps_into_part")));
}

MSupportSurface* CSurfaceListCtrl::DrawnSurface(int row) const
{
    // A paint may come between an undo that took the support or a surface away and the
    // page's refresh: nothing of a support the first part no longer has is read.
    if (!m_support || row < 0 || size_t(row) >= m_rows.size() ||
        SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart()) != m_support)
        return nullptr;
    MSupportSurface* surface = m_rows[size_t(row)];
    // The row's address is looked up among the held surfaces before anything is read through it.
    const auto& held = m_support->Surfaces();
    return std::any_of(held.begin(), held.end(), [surface](const auto& s) { return s.get() == surface; }) ? surface
                                                                                                           : nullptr;
}

// Paints one row: the background, the first column with its pictures and id, the other cells, then
// the focus frame and the drop line on top. The surface comes from DrawnSurface, since painting
// can happen at any moment.
void CSurfaceListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || !m_hWnd || int(dis->itemID) < 0)
        return;
    const int row = int(dis->itemID);
    HDC dc = dis->hDC;
    const RECT item = dis->rcItem;
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    const MSupportSurface* surface = DrawnSurface(row);
    // A row whose surface is gone is painted blank, as wide as the client area.
    if (!surface) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        FillSolid(dc, RECT{item.left, item.top, std::max(item.right, client.right), item.bottom}, window);
        return;
    }
    HGDIOBJ oldFont = nullptr;
    if (CFont* font = GetFont())
        oldFont = ::SelectObject(dc, font->GetSafeHandle());
    SIZE space{};
    ::GetTextExtentPoint32W(dc, L" ", 1, &space);
    const std::wstring id = FormatCell(*surface, Id);

    const UINT state = GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED);
    const bool focused = ::GetFocus() == m_hWnd;
    const bool highlighted = (state & LVIS_SELECTED) && (focused || (GetStyle() & LVS_SHOWSELALWAYS));
    RECT label{};
    if (!GetItemRect(row, &label, LVIR_LABEL))
        label = item;
    CImageList* states = GetImageList(LVSIL_STATE);
    CImageList* smalls = GetImageList(LVSIL_SMALL);
    RECT lit = label;
    // How far the highlight reaches: the id text, the row's columns, or the client edge. In label
    // mode, with a label from 0 to 47, no pictures, a 14 pixel text and 4 pixel spaces, it ends at
    // 14 + 2 * 4 = 22; the label's right edge is the limit.
    if (m_highlightMode == HighlightLabel) {
        SIZE text{};
        ::GetTextExtentPoint32W(dc, id.c_str(), int(id.size()), &text);
        const LONG pictures = PictureSize(states).cx + PictureSize(smalls).cx;
        lit.right = std::min(label.right, label.left + pictures + text.cx + 2 * space.cx);
    } else if (m_highlightMode == HighlightRow) {
        lit.right = item.right;
    } else {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        lit.right = std::max(item.right, client.right);
    }
    lit.top = item.top;
    lit.bottom = item.bottom;

    FillSolid(dc, lit, highlighted ? HighlightColour(surface == m_support->currentSurface) : window);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, highlighted ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ::GetSysColor(COLOR_WINDOWTEXT));
    constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // The first column's pictures, for a list given picture lists: the row's state picture
    // (state index 1 is the first picture), then its own, in the selected style when lit.
    LONG textLeft = label.left;
    const auto picture = [&](CImageList* pictures, int index, UINT style) {
        if (!pictures)
            return;
        if (index >= 0)
            pictures->Draw(CDC::FromHandle(dc), index, POINT{textLeft, (label.top + label.bottom - PictureSize(pictures).cy) / 2},
                           style);
        // The place is used up even when no picture is drawn, so the ids of all rows line up.
        textLeft += PictureSize(pictures).cx;
    };
    // The state index sits in bits 12 to 15: 0x2000 gives 2, hence picture 1. Index 0 means none
    // and becomes -1, which draws nothing.
    picture(states, int((GetItemState(row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) - 1, ILD_TRANSPARENT);
    if (smalls) {
        LVITEMW entry{};
        entry.mask = LVIF_IMAGE;
        entry.iItem = row;
        picture(smalls, GetItem(&entry) ? entry.iImage : -1, ILD_TRANSPARENT | (highlighted ? ILD_BLEND50 : 0u));
    }
    RECT idRect{textLeft + space.cx, label.top, label.right - 2 * space.cx, label.bottom};
    ::DrawTextW(dc, id.c_str(), int(id.size()), &idRect, kFormat | DT_LEFT);

    // In label mode the other cells lie outside the highlight and need the normal text colour.
    if (m_highlightMode == HighlightLabel)
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    // Set after the id is drawn, so the warning colour applies to the other cells only, and there
    // it replaces the highlight text colour.
    if (surface->flagged)
        ::SetTextColor(dc, BumpsIntoPartColour());
    const int chooser = ChooserColumn();
    // Column 0 is already drawn and the chooser column has no text, so both are left out.
    for (int column = 1; column < chooser; ++column) {
        RECT cell{};
        if (!GetSubItemRect(row, column, LVIR_BOUNDS, cell))
            continue;
        // The fill above covered only the label here; in the other modes it has already painted
        // behind these cells.
        if (m_highlightMode == HighlightLabel)
            FillSolid(dc, cell, window);
        const std::wstring text = FormatCell(*surface, GetColumnBit(column));
        if (text.empty())
            continue;
        RECT inside{cell.left + 2 * space.cx, cell.top, cell.right - 2 * space.cx, cell.bottom};
        ::DrawTextW(dc, text.c_str(), int(text.size()), &inside, kFormat | DT_LEFT);
    }
    if ((state & LVIS_FOCUSED) && focused)
        ::DrawFocusRect(dc, &lit);
    if (m_dragging && row == m_dropTarget) {
        // The dragged rows go in along this edge.
        const LONG y = m_dropLower ? lit.bottom - 1 : lit.top;
        FillSolid(dc, RECT{lit.left, y, lit.right, y + 1}, RGB(255, 0, 0));
    }
    // The device context belongs to the caller, so its font is put back.
    if (oldFont)
        ::SelectObject(dc, oldFont);
}
