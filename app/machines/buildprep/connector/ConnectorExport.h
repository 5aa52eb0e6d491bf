#pragma once
// The connector's part of a platform export to a Pennox machine: it prepares one parameter
// set per export for the export dialog (machines, destinations, defaults, job template),
// checks the job when the dialog is confirmed and prepares its destination folders.
#include <string>
#include <vector>

class MSAXMachine;
namespace CorvanCore {
class Part;
}

namespace Talbrook {

class TalbrookParameters;

// Once per export: job name, part map, preferences, machine defaults, matching, template.
void InitForMachine(TalbrookParameters& set, const std::vector<const CorvanCore::Part*>& parts, MSAXMachine& machine,
                    bool showErrors);
// The check on OK; false keeps the dialog open. Adjusts the machine's export settings when
// the job goes to the machine only.
bool ValidateAndAdjustParams(TalbrookParameters& set, MSAXMachine& machine);
// The disk folder and the machine's jobs and profiles folders; false, told, when one is
// missing or cannot be made.
bool PrepareDestinations(TalbrookParameters& set);
// The parts of the active platform.
std::vector<const CorvanCore::Part*> CollectExportParts();

// Fills the export's connector interface (true) or empties it.
void InstallConnectorExport(bool install);

} // namespace Talbrook
