#pragma once
// The thin areas a wall-thickness analysis found, one row per area: marking an area's
// triangles, zooming onto it, deleting it from the list, isolating its part and running the
// analysis again with the same parameters. The list stays valid while the model changes:
// areas of replaced parts go, and areas of edited parts are found again by their triangles'
// corners.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace CorvanCore {
class DataSet;
class Part;
class ViewPoint;
struct IntegerBox;
} // namespace CorvanCore

namespace WallThickness {

// The analysis's own parameter record, kept as it came.
struct Parameters {
    std::array<uint8_t, 72> bytes{};
};

// One thin area of a part: indices of the part's mesh triangles in list order.
struct ThinArea {
    CorvanCore::Part* part = nullptr;
    std::vector<uint32_t> triangles;
};

// The analysis over parts, as the wall-thickness tool provides it (one undoable operation
// through the operation manager); false when it failed. Without one nothing is recomputed.
class IAnalysis {
public:
    virtual ~IAnalysis() = default;
    virtual bool Run(const std::vector<CorvanCore::Part*>& parts, const Parameters& parameters,
                     std::vector<ThinArea>& areas) = 0;
};
void InstallAnalysis(IAnalysis* analysis);

// What the frame lends the window: the active view's camera and its zoom onto a box.
struct Frame {
    std::function<CorvanCore::ViewPoint*()> activeViewPoint;
    std::function<void(const CorvanCore::IntegerBox&)> zoomToBox;
    // The active machine's properties dialog, modal (the machines' user interface owns it).
    std::function<void()> machineProperties;
};
void SetFrame(Frame frame);
// Whether the frame can open the machine's properties; opening them runs the dialog.
bool CanOpenMachineProperties();
void OpenMachineProperties();

struct PartResult;

struct BadArea {
    std::vector<uint32_t> triangles;
    PartResult* result = nullptr;
};

// The nine coordinates of a triangle's corners, in corner order.
using TriangleKey = std::array<int32_t, 9>;

struct PartResult {
    uint32_t part = 0; // undo reference: the part may go while the list is open
    MStlRevisionSystem::MRevGuid revision;
    std::map<TriangleKey, BadArea*> areaOf;
    bool visible = true;
};

} // namespace WallThickness

// The header of the result list: its first item shows whether all rows are checked (1),
// none (0) or some (2).
class CCheckHeadCtrl : public CHeaderCtrl {
public:
    enum Picture : int { kNone = 0, kAll = 1, kMixed = 2 };
    void SetPicture(int picture);
    int GetPicture() const { return m_picture; }

private:
    int m_picture = kAll;
};

class CDlgWallThicknessResults : public CDialogCorvan, public MListener {
public:
    static constexpr UINT kTemplate = 1444;
    static constexpr UINT kList = 6721, kRecompute = 6722, kIsolate = 6723, kCount = 6724, kFoldOut = 6725,
                          kAutozoom = 6798, kPictures = 1445, kCountFormat = 1443;
    enum Column : int { kMarked = 0, kPartName, kNumber, kZoom, kDelete };
    static constexpr COLORREF kChangedRow = RGB(255, 160, 160);

    explicit CDlgWallThicknessResults(CWnd* parent = nullptr);
    ~CDlgWallThicknessResults() override;

    // After a successful analysis: its parameters and areas, the list refilled and shown.
    void ShowResults(const WallThickness::Parameters& parameters, const std::vector<WallThickness::ThinArea>& areas);
    void RefillResults();

    MCtrlReport& GetList() { return m_list; }
    CCheckHeadCtrl& GetHeader() { return m_header; }
    size_t CountAreas() const { return m_areas.size(); }
    size_t CountPartResults() const { return m_results.size(); }
    const WallThickness::Parameters& GetParameters() const { return m_parameters; }
    bool IsHiddenForAnotherDataSet() const { return m_hiddenForOther; }
    // The header's click on its first item: every row checked or unchecked.
    void OnHeaderCheckClicked();

    bool isolate = true, autozoom = false;

    void OnNotify(INotification* notification) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    void OnShowWindow(BOOL show, UINT status);
    void OnDestroy();
    void OnRecompute();
    void OnIsolate();
    void OnAutozoom();
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnHeaderItemClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    using Area = WallThickness::BadArea;
    CorvanCore::Part* PartOf(const WallThickness::PartResult& result) const;
    Area* AreaOfRow(int row);
    int RowOfArea(const Area* area);
    void MarkArea(Area& area, bool marked);
    void MarkAreas(const std::vector<Area*>& areas, bool marked);
    void ZoomToArea(const Area& area);
    void DeleteArea(Area* area);
    void RemoveResult(WallThickness::PartResult* result);
    void IsolatePart(CorvanCore::Part* part);
    void ShowAllResultParts();
    void RestoreSnapshotVisibility();
    void DropChangedParts();
    void DropMeshesOutOfStandardStorage();
    void ReResolveTriangles();
    void CheckDataSet();
    void UpdateHeaderPicture();
    // The count text from the number of areas held.
    void UpdateCount();
    int FirstSelectedRow() const;

    struct Snapshot {
        uint32_t part = 0;
        MStlRevisionSystem::MRevGuid revision;
        bool visible = true;
    };

    std::list<std::unique_ptr<Area>> m_areas;
    std::list<std::unique_ptr<WallThickness::PartResult>> m_results;
    std::vector<Snapshot> m_snapshots;
    WallThickness::Parameters m_parameters;
    CorvanCore::DataSet* m_shownSet = nullptr;
    bool m_hiddenForOther = false;
    bool m_listening = false;
    MCtrlReport m_list;
    CCheckHeadCtrl m_header;
    CImageList m_rowPictures, m_headerPictures;
};
