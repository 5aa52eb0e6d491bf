#pragma once
// The reports' build-time tags answered by the machine's own estimator: each report gets
// a fresh estimator on a copy of its data set's machine (a default machine without one).

namespace buildprep {

// Fills (true) or empties (false) the reports' build-time estimator slot.
void InstallReportBuildTime(bool install);

} // namespace buildprep
