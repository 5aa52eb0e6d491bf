#pragma once
// The coordinate-system window: lists the world and the user systems (active, visible,
// name, attached part) and creates, deletes, activates, attaches, detaches, aligns to the
// world, loads and saves them; its Align button opens the alignment of the selected system.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "kernel/geometry/MMPoint.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace Corvan {
class CoordinateSystem;
class CoordinateSystemManager;
} // namespace Corvan
namespace CorvanCore {
class Database;
class Part;
} // namespace CorvanCore

namespace CorvanCore {
class ViewPoint;
}
class MMTransformMatrix;

namespace Alignment {

// After every part moved by `change` (an activation), the view point follows so that the
// picture stays: its rotation takes the change's rotation out, its centre moves with the
// parts and its window shifts by what is left.
void FollowPartsMove(CorvanCore::ViewPoint& view, const MMTransformMatrix& change);

// Three numbers with their axis and unit labels, under a caption.
class CDlgManipulateXYZ : public CDialog {
public:
    static constexpr UINT kTemplate = 610;
    static constexpr int kEdits[3] = {3734, 1375, 1400}, kAxes[3] = {3738, 3739, 3740}, kUnits[3] = {3735, 3736, 3737};
    explicit CDlgManipulateXYZ(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    double values[3] = {0, 0, 0};
    std::wstring axes[3], units[3], caption;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CDlgUserCoordinateSystem : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 607, kList = 1340, kNew = 3726, kDelete = 3727, kTranslate = 1384,
                          kRotate = 1386, kAlign = 1378, kPick = 1379, kAttach = 3741, kDetach = 3742,
                          kAlignToWorld = 3743, kLoad = 3725, kSave = 1382, kShowNames = 3753, kHideAttached = 3754;
    static constexpr uint32_t kAskReplace = 34519, kLoadFailed = 34520, kSaveFailed = 34522, kTwoOnOnePart = 34531,
                              kSupports = 34532, kActivationRefused = 34780,
                              kOutOfRange = 35430;

    CDlgUserCoordinateSystem(CorvanCore::Database* database, CWnd* parent);

    // The system of the first selected row, or the world system; null without a manager.
    Corvan::CoordinateSystem* GetSelectedSystem() const;
    // Set by Align, cleared by OK: the alignment then moves the selected system.
    bool alignmentRequested = false;

    void Refill();
    void UpdateButtons();
    // The rows, in order, as the list shows them (the world first).
    std::vector<Corvan::CoordinateSystem*> Rows() const { return m_rows; }
    void SelectRows(const std::vector<int>& rows);
    // The list: active and visible cells, the editable name, the attached part.
    MCtrlReport& List() { return m_list; }
    static constexpr int kActiveColumn = 0, kVisibleColumn = 1, kNameColumn = 2, kPartColumn = 3;
    // The name typed into a system's cell, as an undoable step; the world keeps its name.
    void Rename(Corvan::CoordinateSystem* system, const std::wstring& name);
    // A visible cell's new state, as an undoable step.
    void SetVisible(Corvan::CoordinateSystem* system, bool visible);

    // The actions of the buttons; Load and Save take the file the dialog would ask for.
    void NewSystem();
    void DeleteSelected();
    bool Activate(Corvan::CoordinateSystem* system);
    void AttachSelected();
    void DetachSelected();
    void AlignSelectedToWorld();
    bool LoadFile(const std::wstring& path);
    bool SaveFile(const std::wstring& path);
    // The selected systems moved along their own axes by values in the user's unit, and
    // turned about their own origin and axes by angles in degrees; the parts follow the
    // active system so that it stays on the world axes. Nothing for a selection with the
    // world or for zeros.
    void TranslateSelected(const double values[3]);
    // The selected system redefined by three points in world coordinates: the origin, a
    // point on its x axis and one in its xy plane; nothing when they span no frame.
    bool DefineSelectedFromPoints(const MMPoint3d<double>& origin, const MMPoint3d<double>& onX,
                                  const MMPoint3d<double>& inPlane);
    void RotateSelected(const double angles[3]);

    // Whether a part carries supports (activation and alignment to the world refuse them).
    static std::function<bool(const CorvanCore::Part*)>& SupportTest();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnShowWindow(BOOL show, UINT status);
    void OnNewClicked() { NewSystem(); }
    void OnDeleteClicked() { DeleteSelected(); }
    void OnAlignClicked();
    void OnAttachClicked() { AttachSelected(); }
    void OnDetachClicked() { DetachSelected(); }
    void OnAlignToWorldClicked() { AlignSelectedToWorld(); }
    void OnPickClicked();
    void OnTranslateClicked();
    void OnRotateClicked();
    void OnLoadClicked();
    void OnSaveClicked();
    void OnShowNamesClicked();
    void OnHideAttachedClicked();
    // The report's cell changes: the active cell is asked first (and always refused, the
    // model's answer refills the list), visibility and names are taken after the change.
    void OnListChanging(NMHDR* header, LRESULT* result);
    void OnListChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    Corvan::CoordinateSystemManager* Manager() const;
    std::vector<Corvan::CoordinateSystem*> SelectedSystems() const;
    void Redraw();

    CorvanCore::Database* m_database;
    MCtrlReport m_list;
    CImageList m_images;
    std::vector<Corvan::CoordinateSystem*> m_rows;
    bool m_filling = false;
};

} // namespace Alignment
