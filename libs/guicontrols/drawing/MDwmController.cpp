#include "guicontrols/drawing/MDwmController.h"

#include "platform/win/modules/Module.h"

bool MDwmController::m_no_dwmapi = false;
HMODULE MDwmController::mh_dwmapi_dll = nullptr;
MDwmController::EnableComposition MDwmController::mpDwmEnableComposition = nullptr;
MDwmController::IsCompositionEnabled MDwmController::mpDwmIsCompositionEnabled = nullptr;

bool MDwmController::_LoadDwmFunctions()
{
    if (m_no_dwmapi)
        return false;
    if (!mh_dwmapi_dll) {
        mh_dwmapi_dll = LoadLibraryW(L"dwmapi.dll");
        if (!mh_dwmapi_dll) {
            m_no_dwmapi = true;
            return false;
        }
    }
    if (!mpDwmEnableComposition) {
        mpDwmEnableComposition =
            reinterpret_cast<EnableComposition>(GetProcAddress(mh_dwmapi_dll, "DwmEnableComposition"));
        if (!mpDwmEnableComposition)
            return false;
    }
    if (!mpDwmIsCompositionEnabled)
        mpDwmIsCompositionEnabled =
            reinterpret_cast<IsCompositionEnabled>(GetProcAddress(mh_dwmapi_dll, "DwmIsCompositionEnabled"));
    return mpDwmIsCompositionEnabled != nullptr;
}

bool MDwmController::IsAeroEnabled()
{
    BOOL enabled = FALSE;
    return _LoadDwmFunctions() && mpDwmIsCompositionEnabled(&enabled) == 0 && enabled == 1;
}

bool MDwmController::EnableAero(bool enable)
{
    BOOL enabled = FALSE;
    if (!_LoadDwmFunctions() || mpDwmIsCompositionEnabled(&enabled) != 0)
        return false;
    if ((enabled == 1) != enable && mpDwmEnableComposition(enable ? 1 : 0) != 0)
        return false;
    return true;
}
