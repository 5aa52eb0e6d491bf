#pragma once
// The Excel stand-in: "Excel.Application" served in-process, over workbooks in Office Open XML
// files. It answers the members the reports call, by their dispatch identifiers; macros are
// never run (Run records an error and fails).
#include "platform/com/Automation.h"

namespace reports::office {

// A new application object (one reference, the caller's).
IDispatch* CreateExcelApplication();

} // namespace reports::office
