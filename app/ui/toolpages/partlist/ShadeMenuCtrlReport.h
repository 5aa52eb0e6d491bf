#pragma once
// The base of the lists whose rows are scene objects with a shading column (the part list,
// the fixture lists): it owns the shading pictures and the shading pop-up menu and turns
// the menu's shading commands into one ApplyShading call that each list implements for
// the rows it acts on.
#include <cstdint>

#include "guicontrols/lists/MCtrlReport.h"
#include "guicontrols/menus/MPopupMenu.h"
#include "platform/mfc/AfxControls.h"

class MShadeMenuCtrlReport : public MCtrlReport {
public:
    // Shading commands and the mode each applies; the last two exist only in the pop-up
    // menus (38799 the sixth mode, 38439 hides).
    static constexpr UINT kCmdShade = 32783;
    static constexpr UINT kCmdShadeAndWire = 32782;
    static constexpr UINT kCmdWireframe = 32781;
    static constexpr UINT kCmdTriangle = 32784;
    static constexpr UINT kCmdBoundingBox = 33440;
    static constexpr UINT kCmdSixthMode = 38799;
    static constexpr UINT kCmdHide = 38439;
    // Picture index of a hidden row.
    static constexpr int kHiddenImage = 5;

    MShadeMenuCtrlReport();
    ~MShadeMenuCtrlReport() override;

    // Applies the mode to the rows the list acts on, or hides them when not visible, and
    // updates their pictures.
    virtual void ApplyShading(int mode, bool visible) = 0;

    // The picture that shows a row's state.
    static int ShadingImageIndex(unsigned mode, bool visible);
    // The mode a shading command applies: 1 to 6, 0 for hiding, -1 for other commands.
    static int ShadingModeOfCommand(UINT id);

    CImageList& GetShadingImages() { return m_shadingImages; }
    MPopupMenu& GetShadingMenu() { return m_shadingMenu; }

    // Carries out a shading command; false for other ids. The sixth mode waits while the
    // slice preview is open: the message shows and nothing changes.
    bool OnShadingCommand(UINT id);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    CImageList m_shadingImages;
    MPopupMenu m_shadingMenu;
};
