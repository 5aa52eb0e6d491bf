#pragma once
// The registry entries that make the shell use the router: its AppID, its class with the
// library as in-process server, the project document's context-menu, thumbnail, info-tip
// and property-sheet handlers, and the type library's record.
#include <string>

#include "platform/com/ShellExtensions.h"
#include "platform/win/files/Registry.h"

namespace hvn::shellext {

// Under HKEY_CLASSES_ROOT, or with perUser under HKEY_CURRENT_USER\Software\Classes. The
// machine-wide registration first enters the class on the shell's Approved list, a key it
// opens but never creates; when that cannot be written, E_ACCESSDENIED and nothing else.
HRESULT RegisterShellExtension(const std::wstring& modulePath, bool perUser);
// Removes what registration made but the Approved value and the parent keys others share.
HRESULT UnregisterShellExtension(bool perUser);

} // namespace hvn::shellext
