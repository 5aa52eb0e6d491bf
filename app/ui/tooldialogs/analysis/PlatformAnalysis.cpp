/*
 * Runs the checks enabled in the machine's export settings and opens the report if one of them
 * finds something. AnalyzePlatform obtains the checks through GetPlatformChecks, so a replacement
 * set with SetPlatformChecks takes effect at the next analysis. Each outcome is copied into the
 * report dialog, which doubles as the record from which the log text is made.
 */
#include "ui/tooldialogs/analysis/PlatformAnalysis.h"

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "ui/tooldialogs/analysis/BuildAnalysisDialog.h"
#include "ui/tooldialogs/analysis/CollisionRun.h"

namespace ExportPlatform {

namespace {

using CorvanCore::Part;
using MachineLayer::IMachine;

class BuiltInChecks : public IPlatformChecks {
public:
    CheckOutcome CollidedParts(const std::vector<Part*>& parts, int32_t clearance) override
    {
        CheckOutcome outcome;
        // One part or none cannot collide, so this counts as a check that ran and found nothing;
        // the detection and its complaint about too few parts are avoided.
        if (parts.size() < 2) {
            outcome.ran = true;
            return outcome;
        }
        std::vector<Part*> colliding;
        // This is the full undoable detection, so colliding parts end up selected as well as
        // counted.
        outcome.ran = CollisionDetection::ExecuteCollisionDetection(parts, &colliding, double(clearance),
                                                                    CollisionDetection::MakeSilentUserInterface());
        outcome.parts = int32_t(colliding.size());
        return outcome;
    }
    CheckOutcome PartsOutOfBounds(const IMachine& machine, const std::vector<Part*>& parts) override
    {
        CheckOutcome outcome{true, 0};
        for (Part* part : parts)
            if (part && !MachineLayer::IsItemInEnvelope(part, &machine))
                ++outcome.parts;
        return outcome;
    }
    // Machine definitions here carry no no-build zones to test against.
    CheckOutcome PartsInNoBuildZones(const IMachine&, const std::vector<Part*>&, CorvanCore::DataSet*) override
    {
        // The default outcome has `ran` false, so the report can tell this apart from a check that
        // found zero parts.
        return {};
    }
};

// The static is built on first use, so the built-in checks are in place even if SetPlatformChecks
// is never called.
std::unique_ptr<IPlatformChecks>& Checks()
{
    static std::unique_ptr<IPlatformChecks> checks = std::make_unique<BuiltInChecks>();
    return checks;
}

} // namespace

IPlatformChecks& GetPlatformChecks()
{
    return *Checks();
}

void SetPlatformChecks(std::unique_ptr<IPlatformChecks> checks)
{
    // The previous object is destroyed here, so references obtained earlier from GetPlatformChecks
    // must no longer be used.
    Checks() = checks ? std::move(checks) : std::make_unique<BuiltInChecks>();
}

bool AnalyzePlatform(const MachineLayer::IMachine* machine, const std::vector<Part*>& parts, CorvanCore::DataSet* set)
{
    if (!machine)
        return true;
    const MSAXMachineExportPart& settings = machine->GetMachineDefinition().GetExportPart();
    IPlatformChecks& checks = GetPlatformChecks();
    CDlgBuildAnalysis analysis;
    bool found = false;
    // Stores each outcome in the report, but only a check that ran and counted at least one part
    // makes the report appear.
    const auto take = [&found](const CheckOutcome& outcome, bool& ran, int32_t& count) {
        ran = outcome.ran;
        count = outcome.parts;
        found = found || (outcome.ran && outcome.parts > 0);
    };
    // Without the clearance option 0 is passed, whatever clearance the settings hold.
    if (settings.CheckCollisions)
        take(checks.CollidedParts(parts, settings.CheckCollisionsWithClearance ? settings.CollisionClearance : 0),
             analysis.collisionsChecked, analysis.collidedParts);
    if (settings.CheckOutOfPlatform)
        take(checks.PartsOutOfBounds(*machine, parts), analysis.boundsChecked, analysis.partsOutOfBounds);
    if (settings.PylonixNoBuildZones)
        take(checks.PartsInNoBuildZones(*machine, parts, set), analysis.noBuildZonesChecked,
             analysis.partsInNoBuildZones);
    if (!found)
        return true;
    LOG4CXX_WARN(MLogManager::GetLogger(), BuildAnalysisReportText(analysis));
    return analysis.DoModal() == IDOK;
}

} // namespace ExportPlatform
