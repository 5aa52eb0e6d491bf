#pragma once
// The sizing grip: a bitmap static in the bottom-right corner of its parent's client area.
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

class HVN_GUI_API WCtrlSizing : public CStatic {
public:
    WCtrlSizing() = default;
    ~WCtrlSizing() override;

    // Loads the system's grip picture and shows the grip at the parent's client corner,
    // at the bottom of the Z order; false when the picture or the window cannot be had.
    bool Create(CWnd* parent);
    // Moves the grip to the parent's new client corner.
    void NewParentSize();

protected:
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Puts the normal rectangle's bottom-right corner on the parent's client corner.
    bool AlignToParentCorner();

    CBitmap m_bitmap;
};
