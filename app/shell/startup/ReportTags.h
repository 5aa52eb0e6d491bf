#pragma once
// The document-level report tags the program answers: the machine of the active platform
// and how densely its parts fill it. Registered once at start-up, withdrawn at exit.

void RegisterProgramReportTags();
void UnregisterProgramReportTags();
