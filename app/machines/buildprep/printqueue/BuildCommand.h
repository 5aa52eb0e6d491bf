#pragma once
// "Build" (the flow toolbar's button, command 38845 "Zirov3I.Print"): bound on the main
// frame's command dispatcher for the flow toolbar (the print menu binds it again with the
// other print-queue commands); it sends the active platform to its printer's queue.
#include <functional>
#include <string>

#include "platform/win/Types.h"

namespace MFCA {
class CmdMessageDispatcher;
}
namespace CorvanCore {
class DataSet;
}

namespace printqueue {

constexpr unsigned kBuildCommandId = 38845;

// The data set the print-queue commands work on: the active one.
CorvanCore::DataSet* ActivePlatform();
// The server's codes for a user who cancelled inside it.
bool IsServerCancellation(HRESULT hr);
// Why "Build" may not run for the platform, in a sentence for the user; empty when the queue
// list is ready and the platform holds a part and has a printer. Never throws.
std::wstring BuildRefusal(CorvanCore::DataSet* platform);
bool CanBuild(CorvanCore::DataSet* platform);
// The command's work for the active document's active platform; a cancellation inside the
// server ends it silently, any other failure reaches the user as CorvanException.
void RunBuild();
void BindBuildCommand(MFCA::CmdMessageDispatcher& commands);
// Runs a print-queue command's work for the dispatcher: the frame's routing catches nothing,
// so a failure is shown here as an error box instead of leaving the message loop.
void RunReportingFailure(const std::function<void()>& work);

} // namespace printqueue
