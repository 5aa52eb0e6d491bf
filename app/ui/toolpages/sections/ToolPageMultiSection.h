#pragma once
// The docked multi-section page: five section planes of the active data set in a section
// list, each with enable, direction, clipping, position and step; the selected row is the
// active section, moved by the slider, the arrow keys, steps and picked points.
#include <memory>

#include "guicontrols/menus/MPopupMenu.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/FrameRelays.h"
#include "ui/mouse/construct/SectionMode.h"
#include "ui/toolpages/sections/MultiListCtrl.h"
#include "ui/toolpages/PageNotifications.h"

namespace CorvanCore {
class SectionData;
}

class CToolPageMultiSection : public CDockToolPage, public MListener, public ISectionPlaneListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.View.MultiSection";
    static constexpr UINT kTemplate = 4978;
    static constexpr UINT kSlider = 1013, kList = 1340, kSectionsOnlyBox = 1057, kPlacementButton = 1266;
    static constexpr int kRows = CMultiListCtrl::kRows;
    enum Column { EnableColumn = 1, DirectionColumn = 2, ClipColumn = 3, ColourColumn = 4, PositionColumn = 5, StepColumn = 6 };
    // The pop-up menu's exports of the section contours and the button that opens it.
    static constexpr UINT kExportMenu = 5156, kExportIges = 5154, kExportDxf = 5155, kExportButton = 3311;
    // Turns the active view to look along the active section's normal.
    static constexpr UINT kLookAlongButton = 1267;

    CToolPageMultiSection();
    ~CToolPageMultiSection() override;

    CMultiListCtrl& GetList() { return m_list; }

    BOOL OnInitDialog() override;
    // With no section on, "sections only" would show nothing: it goes off.
    BOOL OnSetActive() override;
    void OnUpdateCmdUI() override;
    void OnNotify(INotification* notification) override;

    void StepSectionBackward();
    void StepSectionForward();
    void SetSectionThroughPoint(float x, float y, float z);
    void SwitchOffAllSections();
    void RecomputeSectionRanges();
    // The data into the list's cells.
    void RefreshSectionList();
    // Positions into their range, the active one into the slider, changed ones into cells.
    void SyncSectionPositions();
    // A cell's new value, as the list's owner message brings it.
    void ApplyCell(int row, int column);
    // The row becomes the active section (the list's selection); a click in the colour
    // column asks for the row's colour.
    void ActivateRow(int row, int column = -1);
    MPopupMenu& GetExportMenu() { return m_exportMenu; }
    // A click on a row that changes its state, judged by where the mouse is: in the
    // check, direction, clip and colour cells only their pictures count (and the clip
    // menu's arrow); a click on the clip picture cycles the clip choice. True refuses it.
    bool RefuseClick(const NMLISTVIEW& change);
    // The list turned a row's check or colour cell on a click.
    void OnCellClicked(int row, int column);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ISectionPlaneListener
    void OnSectionPlaneChanged(double a, double b, double c) override;
    void OnSectionUpdateRequest() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CorvanCore::SectionData* Data() const;
    double CellNumber(int row, int column);
    void AfterMove(bool recompute);
    // The row's section takes the colour, and so does its colour preference.
    void SetRowColour(int row, COLORREF colour);
    void ToggleSolidSections();
    // The section mode lets every listener go on a reset: the page joins it again whenever
    // it is not among them.
    void JoinSectionMode();
    // A plane the section mode defined: its normal to the active section of the data it
    // carries, its point to the point placement of the section pages.
    void TakeDefinedPlane(const MMouseSection::Notification& defined);
    void LookAlongActiveNormal();

    CMultiListCtrl m_list;
    MPopupMenu m_exportMenu;
    // Set while a row's activation selects rows itself.
    bool m_activating = false;
    PageNotifications m_notifications{*this};
};
