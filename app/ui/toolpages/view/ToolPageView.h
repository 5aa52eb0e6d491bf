#pragma once
// The docked view page: a cube whose faces and corners choose the viewing direction, and
// three picture buttons that drop down the shading of the parts, the display of bad edges
// and the display of flipped triangles, each with a text naming the current choice. It
// follows the active data set: the buttons show its parts' common state, the cube the
// current direction.
#include <functional>
#include <map>

#include "guicontrols/buttons/MButtonBitmap.h"
#include "guicontrols/menus/MPopupMenu.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/toolpages/view/HotSpotButton.h"
#include "ui/toolpages/PageNotifications.h"

namespace CorvanCore {
class DataSetView;
}

class CToolPageView : public CDockToolPage, public MListener {
public:
    static constexpr const wchar_t* kToolSheetId = L"View.Toolsheet.View.View";
    static constexpr UINT kTemplate = 4976;
    static constexpr UINT kCube = 1054, kShadingButton = 2939, kBadEdgesButton = 1141, kFlippedButton = 1062;
    static constexpr UINT kShadingText = 5660, kBadEdgesText = 5661, kFlippedText = 5662;
    static constexpr UINT kShadingMenu = 5163, kBadEdgesMenu = 5164, kFlippedMenu = 5160;
    // Shading frames beyond the modes': no parts, and parts that differ.
    static constexpr int kNoPartsFrame = 6, kMixedFrame = 8;
    static constexpr UINT kNoPartsText = 37135, kMixedText = 38891, kBadEdgesMissingText = 37129;
    static constexpr UINT kBadEdgesOn = 38441, kBadEdgesOff = 38442, kBadEdgesHiddenLines = 38443,
                          kRedrawNow = 38444;
    static constexpr UINT kFlippedOff = 38445, kFlippedOn = 38446, kFlippedNative = 38447;
    // The view's own smooth shading, the page's, field overlaps and the machine's display.
    static constexpr UINT kViewSmoothShading = 33512, kSmoothShading = 38440, kFieldOverlaps = 38786,
                          kMachineDisplay = 32861;

    CToolPageView();
    ~CToolPageView() override;

    // The 3D view the page follows (default: the main frame's active view).
    static void SetActiveViewQuery(std::function<CorvanCore::DataSetView*()> query);
    // The 3D view the pages follow: the query's, else the main frame's active view.
    static CorvanCore::DataSetView* ActiveView();

    BOOL OnInitDialog() override;
    void OnUpdateCmdUI() override;
    void OnNotify(INotification* notification) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    MButtonMenuHotSpot& GetCube() { return m_cube; }
    MPopupMenu& GetShadingPopup() { return m_shadingMenu; }
    int GetShadingFrame() const { return m_shadingFrame; }
    int GetCommonShadingMode() const { return m_commonMode; }
    int GetBadEdgesState() const { return m_badEdges; }
    int GetFlippedState() const { return m_flipped; }
    CString GetControlText(UINT id) const;

    void UpdateShadingState();
    void UpdateBadEdgesState();
    void UpdateFlippedState();
    void UpdateViewingDirection();
    // The shading command's mode, 0 for other commands.
    static int ShadingModeOf(UINT command);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AddHotSpots();
    void RunShading(int mode);
    void SetBadEdges(bool show, bool hiddenLines, UINT status);
    void SetFlipped(int state);
    void DropMenu(MPopupMenu& menu, UINT button);
    // The preference into the materials of the active view's parts, and that view redrawn.
    void ApplySmoothShading(bool on);
    bool UpdateCommand(UINT id, CCmdUI& ui);
    CString MenuText(UINT command);

    MButtonMenuHotSpot m_cube;
    MButtonBitmap m_shadingButton, m_badEdgesButton, m_flippedButton;
    MPopupMenu m_shadingMenu, m_badEdgesMenu, m_flippedMenu;
    // The menus' item texts as loaded: a menu that has been shown draws its items itself and
    // no longer gives them.
    std::map<UINT, CString> m_menuTexts;
    int m_shadingFrame = kNoPartsFrame;
    int m_commonMode = 0;
    int m_badEdges = 0;
    int m_flipped = 1;
    PageNotifications m_notifications{*this};
};
