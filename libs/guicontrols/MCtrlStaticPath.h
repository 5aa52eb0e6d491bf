#pragma once
// A static that shows a path shortened with an ellipsis in its middle, so that it fits the
// control's width and keeps the file name at the end; ampersands show as themselves.
#include <string>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CWnd.h"

class HVN_GUI_API MCtrlStaticPath : public CWnd {
public:
    MCtrlStaticPath() = default;
    ~MCtrlStaticPath() override;

    void SetPath(const std::wstring& path);

protected:
    // Every text set is shortened to the client width first.
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
