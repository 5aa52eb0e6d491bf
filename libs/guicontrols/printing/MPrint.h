#pragma once
// A printable document: the preview and the application's print loop ask it for its page
// count and let it draw the current page on the settings' target context.
#include "guicontrols/GuiControlsExport.h"

class MPrintInfo;

class HVN_GUI_API MPrint {
public:
    MPrint() = default;
    MPrint(const MPrint&) = default;
    MPrint& operator=(const MPrint&) = default;
    virtual ~MPrint() = default;

    // In the mapping the caller has set up on the target context.
    virtual void DrawPage(MPrintInfo& info) = 0;
    virtual unsigned long CalculateNumberOfPages(const MPrintInfo&) { return 1; }
};
