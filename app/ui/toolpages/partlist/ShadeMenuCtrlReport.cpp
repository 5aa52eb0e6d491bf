/*
 * Links shading modes, menu commands and row pictures for lists of scene objects. A command
 * arrives in OnCmdMsg, is turned into a mode and goes to the derived list's ApplyShading; ids that
 * are not shading commands continue to the base class.
 */
#include "ui/toolpages/partlist/ShadeMenuCtrlReport.h"

#include "platform/mfc/AfxGdi.h"
#include "ui/toolpages/view/SlicePreview.h"
#include "ui/toolpages/ToolPageResources.h"

MShadeMenuCtrlReport::MShadeMenuCtrlReport()
{
    // Without the bitmap the list stays empty and rows show no shading picture.
    if (m_shadingImages.Create(25, 16, ILC_COLOR16 | ILC_MASK, 0, 7)) {
        CBitmap pictures;
        if (pictures.LoadBitmap(ToolPageResources::kShadingBitmap))
            m_shadingImages.Add(&pictures, RGB(192, 192, 192));
    }
}

// The menu destroys the menu it loaded itself; the image list goes with its object.
MShadeMenuCtrlReport::~MShadeMenuCtrlReport() = default;

// Picture order differs from mode order, so the index must not be computed from the mode: visible
// mode 3 gives picture 1, mode 4 gives 3. Mode 1 and unknown modes share picture 0, and a hidden
// row gives 5 whatever its mode.
int MShadeMenuCtrlReport::ShadingImageIndex(unsigned mode, bool visible)
{
    if (!visible)
        return kHiddenImage;
    switch (mode) {
    case 2:
        return 2;
    case 3:
        return 1;
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
        return 7;
    default:
        return 0;
    }
}

int MShadeMenuCtrlReport::ShadingModeOfCommand(UINT id)
{
    switch (id) {
    case kCmdShade:
        return 1;
    case kCmdShadeAndWire:
        return 2;
    case kCmdWireframe:
        return 3;
    case kCmdTriangle:
        return 4;
    case kCmdBoundingBox:
        return 5;
    case kCmdSixthMode:
        return 6;
    case kCmdHide:
        return 0;
    default:
        return -1;
    }
}

bool MShadeMenuCtrlReport::OnShadingCommand(UINT id)
{
    const int mode = ShadingModeOfCommand(id);
    if (mode < 0)
        return false;
    if (mode == 6 && IsSlicePreviewOpen()) {
        ShowSlicePreviewOpenMessage();
        return true;
    }
    // Hiding travels as mode 0, so kCmdHide ends in ApplyShading(0, false) and kCmdWireframe in
    // ApplyShading(3, true).
    ApplyShading(mode, mode != 0);
    return true;
}

BOOL MShadeMenuCtrlReport::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A non-null pHandlerInfo means the framework only asks who handles the command, so nothing
    // may be carried out then.
    if (UINT(nCode) == CN_COMMAND && !pHandlerInfo && OnShadingCommand(nID))
        return TRUE;
    return MCtrlReport::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
