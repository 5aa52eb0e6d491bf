#pragma once
// The connector's part of a platform export to a Pennox machine: it prepares one parameter
// set per export for the export dialog (machines, destinations, defaults, job template),
// checks the job when the dialog is confirmed and prepares its destination folders.
#include <string>
#include <utility>
#include <vector>

class MSAXMachine;
namespace CorvanCore {
class IOperation;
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
// The parts of the active platform. Parts an earlier run of the support-generation program
// left (tagged "PylonixResult") are taken off the platform first, in one undo step, which
// `removalStep` receives (null when nothing was removed).
std::vector<const CorvanCore::Part*> CollectExportParts(CorvanCore::IOperation** removalStep = nullptr);
// The export was cancelled: the parts the preparation took off come back, as long as
// nothing has been done since.
void RestoreRemovedResults(TalbrookParameters& set);
// What the export operation is given: each part of the part map whose profile names a
// support parameter file, with that file, in the map's order.
std::vector<std::pair<const CorvanCore::Part*, std::wstring>> PartSupportFiles(const TalbrookParameters& set);

// Fills the export's connector interface (true) or empties it.
void InstallConnectorExport(bool install);

} // namespace Talbrook
