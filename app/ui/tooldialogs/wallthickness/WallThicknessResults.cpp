/*
 * Shows the thin areas of an analysis as rows of a list and ties each row to marks, zoom and
 * visibility in the scene. ShowResults stores the areas by part; RefillResults then hides the
 * parts without results, builds the rows and marks the triangles. Rows, areas and part results
 * refer to one another by plain pointers into m_areas and m_results, so a row's data is cleared
 * before its area is freed. Edits arrive through OnNotify, which drops or re-resolves areas by
 * mesh revision and corner coordinates. The installed analysis and the frame's callbacks are kept
 * here too, for recomputing, zooming and opening the machine's properties.
 */
#include "ui/tooldialogs/wallthickness/WallThicknessResults.h"

#include <algorithm>
#include <cmath>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/geometry/transforms/ViewMapping.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/tooldialogs/analysis/AnalysisSupport.h"

namespace WallThickness {

namespace {

// Not owned here: whoever installs the analysis has to keep it alive while it is installed. With
// null, OnRecompute takes its failure path.
IAnalysis* g_analysis = nullptr;
// Holds optional callbacks. Each is tested before it is called, so one that is not set simply does
// nothing.
Frame g_frame;

} // namespace

void InstallAnalysis(IAnalysis* analysis)
{
    g_analysis = analysis;
}

void SetFrame(Frame frame)
{
    g_frame = std::move(frame);
}

bool CanOpenMachineProperties()
{
    return bool(g_frame.machineProperties);
}

void OpenMachineProperties()
{
    if (g_frame.machineProperties)
        g_frame.machineProperties();
}

} // namespace WallThickness

using namespace WallThickness;

namespace {

using AnalysisSupport::ActiveDataSet;
using AnalysisSupport::ApplicationDatabase;
using AnalysisSupport::PartsOf;

// Turns positions in the mesh's list into pointers. Areas store such positions, which hold only
// until an edit changes the list, so the result is built anew for each use and not kept.
std::vector<MStlTriangle*> TrianglesInListOrder(MStlBase& mesh)
{
    std::vector<MStlTriangle*> triangles;
    triangles.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&triangles](MStlTriangle* t) { triangles.push_back(t); });
    return triangles;
}

// Identifies a triangle by the exact coordinates of its three corners in their stored order, nine
// numbers in all, so it can be found again after its position in the list has changed. A moved
// corner or a different corner order gives another key.
TriangleKey KeyOf(const MStlTriangle& t)
{
    TriangleKey key{};
    for (int k = 0; k < 3; ++k) {
        key[size_t(3 * k)] = t.points[k]->x;
        key[size_t(3 * k + 1)] = t.points[k]->y;
        key[size_t(3 * k + 2)] = t.points[k]->z;
    }
    return key;
}

MStlRevisionSystem::MRevGuid RevisionOf(CorvanCore::Part& part)
{
    MStlBase* mesh = part.GetStl();
    return mesh ? MStlRevisionSystem::GetRevisionGuid(mesh, true) : MStlRevisionSystem::MRevGuid();
}

} // namespace

// The number is stored first, so it is known even while the header has no window; item 0 is the
// check column.
void CCheckHeadCtrl::SetPicture(int picture)
{
    m_picture = picture;
    if (!m_hWnd)
        return;
    HDITEMW item{};
    item.mask = HDI_IMAGE | HDI_FORMAT;
    item.fmt = HDF_IMAGE | HDF_CENTER;
    item.iImage = picture;
    SetItem(0, &item);
}

BEGIN_MESSAGE_MAP(CDlgWallThicknessResults, CDialogCorvan)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgWallThicknessResults::kList, OnItemChanged)
ON_NOTIFY(HDN_ITEMCLICKW, CDlgWallThicknessResults::kList, OnHeaderItemClick)
ON_BN_CLICKED(CDlgWallThicknessResults::kRecompute, OnRecompute)
ON_BN_CLICKED(CDlgWallThicknessResults::kIsolate, OnIsolate)
ON_BN_CLICKED(CDlgWallThicknessResults::kAutozoom, OnAutozoom)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgWallThicknessResults::CDlgWallThicknessResults(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

CDlgWallThicknessResults::~CDlgWallThicknessResults() = default;

BOOL CDlgWallThicknessResults::OnInitDialog()
{
    // Comes first, because the base class's data exchange attaches m_list to its control and the
    // lines below use the list.
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(kFoldOut)) {
        AddDropContainer(nullptr, kFoldOut, false, true, false);
        InitDropContainers();
    }
    m_rowPictures.Create(kPictures, 16, 5, RGB(255, 0, 255));
    m_headerPictures.Create(kPictures, 16, 5, RGB(255, 0, 255));
    m_list.INIT(&m_rowPictures);
    m_list.EnableMultipleSelection(false);
    m_list.MakeSortable(true);
    if (CHeaderCtrl* header = m_list.GetHeaderCtrl()) {
        // A window can be attached to m_header only once, so one already attached is left as it
        // is.
        if (!m_header.m_hWnd)
            m_header.SubclassWindow(header->m_hWnd);
        m_header.SetImageList(&m_headerPictures);
    }
    // RefillResults adds its five cells in the order of these five columns, and kMarked, kZoom and
    // kDelete have to name the matching positions.
    m_list.ADD_COLUMN(L"", 32, false, true, 0, 1, LVCFMT_CENTER);
    m_list.ADD_COLUMN(L"Part", 151, false, LVCFMT_LEFT);
    m_list.ADD_COLUMN(L"ID", 35, false, LVCFMT_LEFT)->SET_TYPE(MCtrlReportColumn::INTEGER);
    m_list.ADD_COLUMN(L"", 40, false, true, 3, 3, LVCFMT_LEFT);
    m_list.ADD_COLUMN(L"", 18, false, true, 4, 4, LVCFMT_CENTER);
    m_header.SetPicture(CCheckHeadCtrl::kAll);
    AnalysisSupport::BindListCountAndClose(*this, kList, kCount);
    using R = CResizeParams;
    BindToByID(kRecompute, R::eGripTopLeft, this, R::eGripTopRight, R::eBindMove);
    Bind();
    // OnNotify is fed by two sources, the database and the document; OnDestroy has to take this
    // window off both.
    if (CorvanCore::Database* database = ApplicationDatabase(); database && database->GetNotificationProxy())
        database->GetNotificationProxy()->AddListener(this);
    if (MNotifier* document = CorvanCore::GetDocumentNotifier())
        document->AddListener(this);
    m_listening = true;
    SetEnabled(true);
    return TRUE;
}

void CDlgWallThicknessResults::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    int isolated = isolate ? 1 : 0, zoomed = autozoom ? 1 : 0;
    DDX_Check(dx, kIsolate, isolated);
    DDX_Check(dx, kAutozoom, zoomed);
    isolate = isolated != 0;
    autozoom = zoomed != 0;
    // UpdateData comes through here again and again, but the list may be attached only once, hence
    // the test of its window.
    if (!m_list.m_hWnd)
        DDX_Control(dx, kList, m_list);
}

// Looks the part up by its undo reference each time instead of keeping a pointer, so a part that
// no longer exists gives null and not a stale address. Callers must be ready for null.
CorvanCore::Part* CDlgWallThicknessResults::PartOf(const PartResult& result) const
{
    CorvanCore::Database* database = ApplicationDatabase();
    return database ? dynamic_cast<CorvanCore::Part*>(database->GetUndoPersistItems()->Find(result.part)) : nullptr;
}

void CDlgWallThicknessResults::ShowResults(const Parameters& parameters, const std::vector<ThinArea>& areas)
{
    std::vector<Area*> held;
    for (auto& area : m_areas)
        held.push_back(area.get());
    // The old marks come off while the old areas still exist; once the lists are cleared, nothing
    // would know which triangles to unmark.
    MarkAreas(held, false);
    m_areas.clear();
    m_results.clear();
    m_parameters = parameters;
    // Each mesh's triangles listed once, however many areas it has.
    std::map<const MStlBase*, std::vector<MStlTriangle*>> listed;
    for (const ThinArea& thin : areas) {
        MStlBase* mesh = thin.part ? thin.part->GetStl() : nullptr;
        if (!mesh || thin.triangles.empty())
            continue;
        const uint32_t reference = thin.part->GetUndoReference();
        auto found = std::find_if(m_results.begin(), m_results.end(),
                                  [reference](const auto& r) { return r->part == reference; });
        PartResult* result = nullptr;
        if (found == m_results.end()) {
            auto made = std::make_unique<PartResult>();
            made->part = reference;
            made->revision = RevisionOf(*thin.part);
            made->visible = thin.part->IsVisible();
            result = made.get();
            m_results.push_back(std::move(made));
        } else {
            result = found->get();
        }
        auto [entry, made] = listed.try_emplace(mesh);
        if (made)
            entry->second = TrianglesInListOrder(*mesh);
        const std::vector<MStlTriangle*>& triangles = entry->second;
        auto area = std::make_unique<Area>();
        area->result = result;
        // Positions beyond the end of the list are skipped. Each triangle is also filed under its
        // coordinates for ReResolveTriangles; if two areas claim the same key, the later one holds
        // it.
        for (uint32_t index : thin.triangles)
            if (index < triangles.size()) {
                area->triangles.push_back(index);
                result->areaOf[KeyOf(*triangles[index])] = area.get();
            }
        // An area without a usable triangle is dropped here. It has filed no keys, so nothing
        // points to it afterwards.
        if (!area->triangles.empty())
            m_areas.push_back(std::move(area));
    }
    RefillResults();
    ShowWindow(SW_SHOW);
}

void CDlgWallThicknessResults::RefillResults()
{
    CorvanCore::DataSet* set = ActiveDataSet();
    // The snapshot is taken before the loop below hides anything, since it is the state
    // RestoreSnapshotVisibility goes back to.
    m_snapshots.clear();
    for (CorvanCore::Part* part : PartsOf(set))
        m_snapshots.push_back({part->GetUndoReference(), RevisionOf(*part), part->IsVisible()});
    for (CorvanCore::Part* part : PartsOf(set)) {
        const uint32_t reference = part->GetUndoReference();
        if (std::none_of(m_results.begin(), m_results.end(),
                         [reference](const auto& r) { return r->part == reference; }))
            part->SetVisible(false);
    }
    CorvanCore::RedrawAllViews();
    UpdateCount();
    if (!m_list.m_hWnd)
        return;
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    m_header.SetPicture(CCheckHeadCtrl::kAll);
    const PartResult* previous = nullptr;
    int number = 0;
    std::vector<Area*> shown;
    for (auto& area : m_areas) {
        // Counts within one part and starts again at 1 for the next: areas of parts A, A, B get 1,
        // 2, 1. This relies on a part's areas being next to each other in m_areas.
        number = area->result == previous ? number + 1 : 1;
        previous = area->result;
        CorvanCore::Part* part = PartOf(*area->result);
        MCtrlReportRow* row = m_list.ADD_ROW(area.get(), false);
        CString text;
        row->ADD_CELL(true);
        row->ADD_CELL(part ? part->GetName().c_str() : L"", false);
        text.Format(L"%d", number);
        row->ADD_CELL(text, false);
        row->ADD_CELL(false);
        row->ADD_CELL(false);
        shown.push_back(area.get());
    }
    // The check shows the marks: a checked row's triangles are marked.
    MarkAreas(shown, true);
    m_list.SetRedraw(TRUE);
}

void CDlgWallThicknessResults::UpdateCount()
{
    CString format, count;
    format.LoadString(kCountFormat);
    // Without the string resource the bare number is shown.
    count.Format(format.IsEmpty() ? L"%d" : format.GetString(), int(m_areas.size()));
    SetDlgItemText(int(kCount), count);
}

CDlgWallThicknessResults::Area* CDlgWallThicknessResults::AreaOfRow(int row)
{
    const MCtrlReportRow* data = m_list.GET_ROW(row);
    return data ? static_cast<Area*>(data->GET_DATA()) : nullptr;
}

// Searched each time, because sorting the list moves rows away from the order of m_areas. Gives -1
// when the area has no row.
int CDlgWallThicknessResults::RowOfArea(const Area* area)
{
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        if (AreaOfRow(r) == area)
            return r;
    return -1;
}

int CDlgWallThicknessResults::FirstSelectedRow() const
{
    std::vector<int> rows;
    m_list.GetSelectedIndices(rows);
    return rows.empty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

void CDlgWallThicknessResults::MarkArea(Area& area, bool marked)
{
    MarkAreas({&area}, marked);
}

void CDlgWallThicknessResults::MarkAreas(const std::vector<Area*>& areas, bool marked)
{
    // One walk of each part's triangles, however many of its areas change.
    std::map<PartResult*, std::vector<Area*>> byResult;
    for (Area* area : areas)
        byResult[area->result].push_back(area);
    for (auto& [result, its] : byResult) {
        CorvanCore::Part* part = PartOf(*result);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        CorvanCore::StlMarking* marking = part ? part->GetMarking() : nullptr;
        // A part that is gone, or a mesh that is not in standard storage, is passed over without
        // touching its marks.
        if (!mesh || !marking || mesh->GetStorageState() != MStlStorageState::Standard)
            continue;
        const std::vector<MStlTriangle*> triangles = TrianglesInListOrder(*mesh);
        for (Area* area : its)
            for (uint32_t index : area->triangles)
                if (index < triangles.size() && marking->IsMarked(triangles[index]) != marked) {
                    if (marked)
                        marking->Mark(triangles[index]);
                    else
                        marking->Unmark(triangles[index]);
                }
        // Sent once for each part and not for each triangle, even when no mark had to change.
        CorvanCore::PostDocumentNotification(CorvanCore::DocMarkingChanged, part);
    }
    CorvanCore::RedrawAllViews();
}

// Builds a box around the area and a mean normal, turns the camera to face the area and zooms to
// the box. Without a camera or a usable normal the viewing direction stays as it is, and the zoom
// still happens.
void CDlgWallThicknessResults::ZoomToArea(const Area& area)
{
    CorvanCore::Part* part = PartOf(*area.result);
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || area.triangles.empty())
        return;
    const std::vector<MStlTriangle*> triangles = TrianglesInListOrder(*mesh);
    CorvanCore::IntegerBox box;
    MMPoint3d<double> n(0, 0, 0), first(0, 0, 0);
    bool haveFirst = false;
    size_t count = 0;
    for (uint32_t index : area.triangles) {
        if (index >= triangles.size())
            continue;
        const MStlTriangle& t = *triangles[index];
        for (int k = 0; k < 3; ++k) {
            const int32_t* p = &t.points[k]->x;
            for (int a = 0; a < 3; ++a) {
                box.v[2 * a] = std::min(box.v[2 * a], p[a]);
                box.v[2 * a + 1] = std::max(box.v[2 * a + 1], p[a]);
            }
        }
        const MMPoint3d<double> normal(t.normal[0], t.normal[1], t.normal[2]);
        if (!haveFirst) {
            first = normal;
            haveFirst = true;
        }
        // Large triangles count for more, so a few slivers with odd normals barely turn the view.
        // The later division by count changes only the length of the sum, not its direction.
        const double weight = t.CalculateArea();
        n = MMPoint3d<double>(n.x + normal.x * weight, n.y + normal.y * weight, n.z + normal.z * weight);
        ++count;
    }
    if (!count)
        return;
    n = MMPoint3d<double>(n.x / double(count), n.y / double(count), n.z / double(count));
    // Normals can cancel out, as with two equal triangles facing up and down; the first triangle's
    // normal then decides.
    if (n.x == 0 && n.y == 0 && n.z == 0)
        n = first;
    // Looking at the area from outside: along the inverted mean normal.
    MMPoint3d<double> d(-n.x, -n.y, -n.z);
    if (CorvanCore::ViewPoint* camera = g_frame.activeViewPoint ? g_frame.activeViewPoint() : nullptr;
        camera && NormalizeVector(d)) {
        const MMPoint3d<double> down(0, 0, -1);
        MMTransformMatrix turn;
        // The turn brings d onto straight down, around the axis perpendicular to both. For a wall
        // facing +x, d is (-1, 0, 0), the axis is (0, -1, 0) and the angle a quarter turn.
        // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp.
        const double angle = std::acos(std::clamp(DotProduct(d, down), -1.0, 1.0));
        // When d is parallel to down, the cross product is zero and gives no axis. If both point
        // the same way the angle is 0 and no turn is needed; if they are opposite it is pi, which
        // is above 1, and the x axis serves for the half turn.
        if (!turn.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), Cross(d, down), angle) && angle > 1)
            turn.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(1, 0, 0), angle);
        double a1 = 0, a2 = 0, a3 = 0;
        ExtractRotationAngles(turn, a1, a2, a3);
        camera->SetAngles(a1, a2, a3);
    }
    // The box placed like the part.
    std::vector<MMPoint3d<double>> corners;
    // The bits of k choose the low or high side of each axis: k = 5 takes high x, low y and high
    // z. All eight corners are needed, because a rotation can make any of them the outermost.
    for (int k = 0; k < 8; ++k)
        corners.emplace_back(box.v[(k & 1) ? 1 : 0], box.v[(k & 2) ? 3 : 2], box.v[(k & 4) ? 5 : 4]);
    part->GetTransformation().TransformPoints(corners);
    CorvanCore::IntegerBox placed;
    for (const auto& c : corners) {
        const double v[3] = {c.x, c.y, c.z};
        for (int a = 0; a < 3; ++a) {
            // Rounded outwards so that the box never cuts into the corners: -1.2 gives -2 as low
            // and -1 as high. The clamp comes before the cast, since converting an out-of-range
            // double to int32_t is undefined.
            const double lo = std::clamp(std::floor(v[a]), double(INT32_MIN), double(INT32_MAX));
            const double hi = std::clamp(std::ceil(v[a]), double(INT32_MIN), double(INT32_MAX));
            placed.v[2 * a] = std::min(placed.v[2 * a], int32_t(lo));
            placed.v[2 * a + 1] = std::max(placed.v[2 * a + 1], int32_t(hi));
        }
    }
    if (g_frame.zoomToBox)
        g_frame.zoomToBox(placed);
}

// Frees the result, so an area that still refers to it must not use it afterwards.
void CDlgWallThicknessResults::RemoveResult(PartResult* result)
{
    m_results.remove_if([result](const auto& r) { return r.get() == result; });
}

void CDlgWallThicknessResults::DeleteArea(Area* area)
{
    if (!area)
        return;
    // Unmarking comes first, because it needs the area's triangles and its result.
    MarkArea(*area, false);
    if (const int row = RowOfArea(area); row >= 0) {
        m_list.SetItemState(row, 0, LVIS_FOCUSED);
        // With the data cleared, a message the list sends during the deletion finds no area for
        // this row.
        if (MCtrlReportRow* data = m_list.GET_ROW(row))
            data->SET_DATA(nullptr);
        m_list.DeleteItem(row);
    }
    PartResult* result = area->result;
    const bool others = std::any_of(m_areas.begin(), m_areas.end(),
                                    [&](const auto& a) { return a.get() != area && a->result == result; });
    if (others) {
        // Takes out the keys that lead to this area; otherwise ReResolveTriangles would write into
        // freed memory. When no other area shares the result, the keys go with it.
        for (auto it = result->areaOf.begin(); it != result->areaOf.end();)
            it = it->second == area ? result->areaOf.erase(it) : std::next(it);
    } else {
        RemoveResult(result);
    }
    m_areas.remove_if([area](const auto& a) { return a.get() == area; });
    UpdateCount();
    // If the deleted row was the selected one, there is no part left to isolate, so the parts with
    // results are all shown again.
    if (FirstSelectedRow() < 0 && isolate)
        ShowAllResultParts();
}

void CDlgWallThicknessResults::IsolatePart(CorvanCore::Part* part)
{
    for (CorvanCore::Part* other : PartsOf(ActiveDataSet()))
        if (other != part && other->IsVisible())
            other->SetVisible(false);
    if (part)
        part->SetVisible(true);
    CorvanCore::RedrawAllViews();
}

void CDlgWallThicknessResults::ShowAllResultParts()
{
    for (auto& result : m_results)
        if (CorvanCore::Part* part = PartOf(*result))
            part->SetVisible(true);
    CorvanCore::RedrawAllViews();
}

// Only switches parts on: a part that was hidden when the snapshot was taken is not touched, even
// if it is visible now.
void CDlgWallThicknessResults::RestoreSnapshotVisibility()
{
    const std::vector<CorvanCore::Part*> parts = PartsOf(ActiveDataSet());
    for (const Snapshot& snapshot : m_snapshots) {
        if (!snapshot.visible)
            continue;
        // The part itself while it exists (copies share their mesh's revision); else found by
        // its mesh's revision: an edit that replaced the part keeps the mesh's.
        auto found = std::find_if(parts.begin(), parts.end(),
                                  [&](CorvanCore::Part* p) { return p->GetUndoReference() == snapshot.part; });
        if (found == parts.end())
            found = std::find_if(parts.begin(), parts.end(),
                                 [&](CorvanCore::Part* p) { return RevisionOf(*p) == snapshot.revision; });
        if (found != parts.end())
            (*found)->SetVisible(true);
    }
    CorvanCore::RedrawAllViews();
}

void CDlgWallThicknessResults::UpdateHeaderPicture()
{
    int checked = 0;
    const int rows = m_list.GetItemCount();
    for (int r = 0; r < rows; ++r)
        if (const MCtrlReportCell* cell = m_list.GET_CELL(r, kMarked); cell && cell->GetFlag())
            ++checked;
    // An empty list shows as all checked, because 0 of 0 meets the first test; 2 of 3 gives the
    // mixed picture.
    m_header.SetPicture(checked == rows ? CCheckHeadCtrl::kAll
                        : checked == 0  ? CCheckHeadCtrl::kNone
                                        : CCheckHeadCtrl::kMixed);
}

void CDlgWallThicknessResults::OnHeaderCheckClicked()
{
    // From none or mixed, a click checks every row; only from all does it clear them.
    const bool on = m_header.GetPicture() != CCheckHeadCtrl::kAll;
    m_header.SetPicture(on ? CCheckHeadCtrl::kAll : CCheckHeadCtrl::kNone);
    std::vector<Area*> changed;
    for (int r = 0; r < m_list.GetItemCount(); ++r) {
        MCtrlReportCell* cell = m_list.GET_CELL(r, kMarked);
        if (!cell || cell->GetFlag() == on)
            continue;
        cell->SetFlag(on);
        m_list.RedrawItems(r, r);
        if (Area* area = AreaOfRow(r))
            changed.push_back(area);
    }
    MarkAreas(changed, on);
}

void CDlgWallThicknessResults::OnHeaderItemClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (reinterpret_cast<const NMHEADERW*>(header)->iItem == 0)
        OnHeaderCheckClicked();
}

// Serves two kinds of change. A picture change is a click on a cell picture, and the column
// decides the action; a state change is a new selection. One message may carry both, and zoomed
// keeps the second part from zooming again.
void CDlgWallThicknessResults::OnItemChanged(NMHDR* header, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    *result = 0;
    const int r = nm->iItem;
    bool zoomed = false;
    if (nm->uChanged & LVIF_IMAGE) {
        Area* area = AreaOfRow(r);
        switch (nm->iSubItem) {
        case kMarked: {
            const MCtrlReportCell* cell = m_list.GET_CELL(r, kMarked);
            const bool on = cell && cell->GetFlag();
            UpdateHeaderPicture();
            if (area)
                MarkArea(*area, on);
            break;
        }
        case kZoom:
            if (area)
                ZoomToArea(*area);
            zoomed = true;
            break;
        case kDelete:
            DeleteArea(area);
            // The row and the area are gone now, so the code below must not run on them.
            return;
        default:
            break;
        }
        if (r != FirstSelectedRow()) {
            m_list.SetFocus();
            // Chosen by the click, not for an automatic zoom.
            zoomed = true;
            m_list.SelectSingleItem(r);
        }
    }
    if ((nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) && r == FirstSelectedRow()) {
        // Selecting a row removes the highlight that ReResolveTriangles gives to a changed area.
        if (MCtrlReportRow* row = m_list.GET_ROW(r))
            row->ClearBackgroundColor();
        Area* area = AreaOfRow(r);
        if (area && isolate)
            IsolatePart(PartOf(*area->result));
        if (area && autozoom && !zoomed)
            ZoomToArea(*area);
    }
}

void CDlgWallThicknessResults::OnRecompute()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, ActiveDataSet());
    // Has to come before new results are shown: RefillResults takes its snapshot from what is
    // visible then, and parts hidden by the present results would be recorded as hidden for good.
    RestoreSnapshotVisibility();
    std::vector<ThinArea> areas;
    if (g_analysis && g_analysis->Run(parts, m_parameters, areas)) {
        ShowResults(m_parameters, areas);
        return;
    }
    // A failed run was reported by the operation manager; the areas held are shown again.
    RefillResults();
}

void CDlgWallThicknessResults::OnIsolate()
{
    UpdateData(TRUE);
    const int row = FirstSelectedRow();
    Area* area = row >= 0 ? AreaOfRow(row) : nullptr;
    // Switching on without a selected row hides nothing; switching off shows every part that has
    // results.
    if (isolate && area)
        IsolatePart(PartOf(*area->result));
    else if (!isolate)
        ShowAllResultParts();
    CorvanCore::RedrawAllViews();
}

void CDlgWallThicknessResults::OnAutozoom()
{
    UpdateData(TRUE);
    const int row = FirstSelectedRow();
    if (autozoom && row >= 0)
        if (Area* area = AreaOfRow(row))
            ZoomToArea(*area);
}

// Closing only hides the window: the areas and rows are kept, and OnShowWindow brings back the
// visibility of the parts.
void CDlgWallThicknessResults::OnCancel()
{
    ShowWindow(SW_HIDE);
}

void CDlgWallThicknessResults::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    // A status other than 0 means that the system or a parent window caused the change, for
    // instance by being minimised, so options and visibility stay as they are.
    if (status != 0)
        return;
    if (show) {
        isolate = true;
        autozoom = false;
        m_hiddenForOther = false;
        m_shownSet = ActiveDataSet();
        UpdateData(FALSE);
        m_listening = true;
    } else {
        RestoreSnapshotVisibility();
        // Closed by the user, the window stops listening; hidden for another data set, it goes on,
        // or it would miss the return to its own set.
        m_listening = m_hiddenForOther;
    }
}

void CDlgWallThicknessResults::OnDestroy()
{
    SetEnabled(false);
    CorvanCore::Database* database = ApplicationDatabase();
    // Taken off both notifiers while the window is still whole, so neither calls it after it has
    // gone.
    if (database && database->GetNotificationProxy() && IsListeningTo(database->GetNotificationProxy()))
        database->GetNotificationProxy()->RemoveListener(this);
    if (MNotifier* document = CorvanCore::GetDocumentNotifier(); document && IsListeningTo(document))
        document->RemoveListener(this);
    CDialogCorvan::OnDestroy();
}

// A result stays as long as some part of the active data set has its mesh revision, even if that
// is not the part it came from. Otherwise its rows, its areas and then the result itself are
// removed, without touching marks.
void CDlgWallThicknessResults::DropChangedParts()
{
    const std::vector<CorvanCore::Part*> parts = PartsOf(ActiveDataSet());
    // Collected first and removed afterwards, because RemoveResult takes items out of the list
    // being walked.
    std::vector<PartResult*> gone;
    for (auto& result : m_results)
        if (std::none_of(parts.begin(), parts.end(),
                         [&](CorvanCore::Part* p) { return RevisionOf(*p) == result->revision; }))
            gone.push_back(result.get());
    for (PartResult* result : gone) {
        std::vector<Area*> areas;
        for (auto& area : m_areas)
            if (area->result == result)
                areas.push_back(area.get());
        for (Area* area : areas) {
            if (const int row = RowOfArea(area); row >= 0) {
                if (MCtrlReportRow* data = m_list.GET_ROW(row))
                    data->SET_DATA(nullptr);
                m_list.DeleteItem(row);
            }
            m_areas.remove_if([area](const auto& a) { return a.get() == area; });
        }
        RemoveResult(result);
    }
    if (!gone.empty())
        UpdateCount();
}

void CDlgWallThicknessResults::DropMeshesOutOfStandardStorage()
{
    // A result also counts as gone when its part no longer exists or has no mesh.
    std::vector<PartResult*> gone;
    for (auto& result : m_results) {
        CorvanCore::Part* part = PartOf(*result);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard)
            gone.push_back(result.get());
    }
    for (PartResult* result : gone) {
        // The revision no part matches any more: the whole result goes as a changed one.
        result->revision = MStlRevisionSystem::MRevGuid();
    }
    if (!gone.empty())
        DropChangedParts();
}

// Rebuilds the positions after an edit: each triangle of a mesh is looked up by its coordinates
// and, if known, joins its area under its new position. Of an area with 10 triangles, 7 found
// again give a coloured row, 10 leave the row as it was, and none deletes the area.
void CDlgWallThicknessResults::ReResolveTriangles()
{
    std::map<const Area*, size_t> before;
    for (auto& area : m_areas) {
        before[area.get()] = area->triangles.size();
        area->triangles.clear();
    }
    for (auto& result : m_results) {
        CorvanCore::Part* part = PartOf(*result);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        // The areas of a result skipped here stay empty, so the end of the method deletes them.
        if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard)
            continue;
        uint32_t index = 0;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            const auto found = result->areaOf.find(KeyOf(*t));
            if (found != result->areaOf.end() && found->second)
                found->second->triangles.push_back(index);
            // Counts every triangle, known or not, because the position must match the order of
            // TrianglesInListOrder.
            ++index;
        });
    }
    std::vector<Area*> empty;
    for (auto& area : m_areas) {
        if (area->triangles.empty()) {
            empty.push_back(area.get());
        } else if (area->triangles.size() != before[area.get()]) {
            if (const int row = RowOfArea(area.get()); row >= 0)
                if (MCtrlReportRow* data = m_list.GET_ROW(row)) {
                    data->SetBackgroundColor(kChangedRow);
                    m_list.RedrawItems(row, row);
                }
        }
    }
    for (Area* area : empty)
        DeleteArea(area);
}

void CDlgWallThicknessResults::CheckDataSet()
{
    CorvanCore::DataSet* active = ActiveDataSet();
    if (m_hiddenForOther) {
        if (active != m_shownSet)
            return;
        // Showing the window runs OnShowWindow, which resets both options, so they are saved here
        // and put back afterwards.
        const bool wasIsolate = isolate, wasAutozoom = autozoom;
        ShowWindow(SW_SHOW);
        isolate = wasIsolate;
        autozoom = wasAutozoom;
        UpdateData(FALSE);
        m_listening = true;
        // Catches up on edits made while the window was hidden, since OnNotify passes over the
        // numbered notifications during that time.
        DropChangedParts();
        DropMeshesOutOfStandardStorage();
        ReResolveTriangles();
        m_hiddenForOther = false;
    } else if (active != m_shownSet) {
        // Set before hiding, because OnShowWindow reads it to decide whether to keep listening.
        m_hiddenForOther = true;
        ShowWindow(SW_HIDE);
    }
}

// A completed operation matters here only when it changed the active data set, and it is heeded
// even while the window is hidden for another set. The numbered notifications count only while the
// window is listening and not hidden that way; the code decides whether revisions, triangle
// positions or storage are checked.
void CDlgWallThicknessResults::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    if (auto* done = dynamic_cast<OperationCompleted*>(notification)) {
        if ((m_listening || m_hiddenForOther) && (done->GetChanges() & ActiveDataSetChanged))
            CheckDataSet();
        return;
    }
    auto* coded = dynamic_cast<Old::Notification*>(notification);
    if (!coded || !m_listening || m_hiddenForOther)
        return;
    switch (coded->GetCode()) {
    case 2:
    case 12:
    case 16:
        DropChangedParts();
        break;
    case 5:
    case 14:
        DropChangedParts();
        ReResolveTriangles();
        break;
    case 10:
    case 13:
    case 17:
    case 19:
    case 23:
        ReResolveTriangles();
        break;
    case 32:
        DropMeshesOutOfStandardStorage();
        break;
    default:
        break;
    }
}
