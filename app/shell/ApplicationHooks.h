#pragma once
// The application's answers to what the document asks of the layers above it: start-up
// state, frame and view, status texts (through the status record, WM_USER+1500), the
// memory-state questions and the unit utilities; the repair services that need no fix
// profile (the marked-triangles fixer, the hole fillers of the modelling operators and the
// fill-hole operation's step). Installed while the application runs.
#include <functional>
#include <string>

namespace Corvan {

// Installs every hook; null-safe to call again. `startingUp` tells whether start-up runs;
// `destroySplash` closes the start-up splash window when it still shows.
void InstallApplicationHooks(const bool* startingUp, std::function<void()> destroySplash = {});
void RemoveApplicationHooks();
// The main frame's hooks alone (InstallApplicationHooks installs them too): the automation
// service, the developer hot keys, the module and the product definition's facts, the
// application mode, the module controller and the printer vendor's module.
void InstallFrameHooks(bool install);
// The current project name the document last set.
const std::wstring& GetCurrentProjectName();

} // namespace Corvan
