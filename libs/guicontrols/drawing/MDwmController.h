#pragma once
// Desktop composition through dwmapi.dll, loaded by name on first use and kept for the
// process's life; where the module is missing the queries answer false (and the load is not
// tried again); a missing function is looked up again next time. Not guarded for threads:
// callers stay on the user-interface thread.
#include "guicontrols/GuiControlsExport.h"
#include "platform/win/Types.h"

class HVN_GUI_API MDwmController {
public:
    static bool IsAeroEnabled();
    // Switches composition to the wish; true when it is (or already was) that way.
    static bool EnableAero(bool enable);

private:
    static bool _LoadDwmFunctions();

    using EnableComposition = HRESULT (*)(UINT);
    using IsCompositionEnabled = HRESULT (*)(BOOL*);
    static bool m_no_dwmapi;
    static HMODULE mh_dwmapi_dll;
    static EnableComposition mpDwmEnableComposition;
    static IsCompositionEnabled mpDwmIsCompositionEnabled;
};
