/*
 * Registers a window class under the module that holds this code and unregisters it on
 * destruction.
 */
#include "mfcext/ViewClass.h"

#include "platform/win/window/Input.h"
#include "platform/win/modules/Module.h"

namespace MFCA::Private {

namespace {
// Only its address matters: it lies inside this module, which tells a DLL from the executable that
// loaded it.
const int g_moduleAnchor = 0;
}

ViewClass::ViewClass(const wchar_t* name, UINT style, WNDPROC procedure)
    : instance_(reinterpret_cast<HINSTANCE>(hvn::win::ModuleOfAddress(&g_moduleAnchor)))
{
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance_;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    atom_ = ::RegisterClassW(&wc);
}

ViewClass::~ViewClass()
{
    // A failed registration leaves the atom at 0.
    if (atom_)
        ::UnregisterClassW(MAKEINTATOM(atom_), instance_);
}

} // namespace MFCA::Private
