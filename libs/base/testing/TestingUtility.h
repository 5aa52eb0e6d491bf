#pragma once
// Logging for test programs: a log manager with its debugger output, and a log file
// "log.txt" in a folder for the run named after its start time (and a run name).
#include <string>

#include "base/BaseExport.h"

namespace TestingUtility {

// Ends an earlier set-up first. Uses the current log manager, or makes one. False when
// baseFolder does not exist (nothing is created) or the run folder cannot be made; the
// manager then stays recorded with its debugger output open. runFolder receives
// baseFolder + "/" + start time ("2012-Oct-01 10_12_41") + ("_" + runName unless empty).
HVN_BASE_API bool SetupLoggingForTesting(std::wstring& runFolder, const std::wstring& baseFolder,
                                         const std::wstring& runName);
// The same under GetDefaultPathForTesting with no run name.
HVN_BASE_API bool SetupLoggingForTesting();
// "Z:/ZRTesterOut".
HVN_BASE_API std::wstring GetDefaultPathForTesting();
// Deletes the manager the set-up made; one it found current belongs to its owner and
// stays. Without a set-up it does nothing.
HVN_BASE_API void EndLoggingForTesting();

} // namespace TestingUtility
