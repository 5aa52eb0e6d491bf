#pragma once
// The checks the platform export runs before it writes anything: parts colliding with each
// other, parts outside the build envelope and parts in the machine's no-build zones, as the
// machine's export settings enable them. Findings are logged and shown in the build analysis
// report, where the user goes on or stops the export.
#include <cstdint>
#include <memory>
#include <vector>

namespace MachineLayer {
class IMachine;
}

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace ExportPlatform {

// `ran` is clear when the check could not be carried out.
struct CheckOutcome {
    bool ran = false;
    int32_t parts = 0;
};

class IPlatformChecks {
public:
    virtual ~IPlatformChecks() = default;
    // Clearance in internal units; 0 checks for touching or intersecting parts only.
    virtual CheckOutcome CollidedParts(const std::vector<CorvanCore::Part*>& parts, int32_t clearance) = 0;
    virtual CheckOutcome PartsOutOfBounds(const MachineLayer::IMachine& machine, const std::vector<CorvanCore::Part*>& parts) = 0;
    virtual CheckOutcome PartsInNoBuildZones(const MachineLayer::IMachine& machine, const std::vector<CorvanCore::Part*>& parts,
                                             CorvanCore::DataSet* set) = 0;
};

// The checks in use; the built-in ones until replaced. Null restores them.
IPlatformChecks& GetPlatformChecks();
void SetPlatformChecks(std::unique_ptr<IPlatformChecks> checks);

// True when the export may go on: nothing found, or the user went on past the report.
bool AnalyzePlatform(const MachineLayer::IMachine* machine, const std::vector<CorvanCore::Part*>& parts, CorvanCore::DataSet* set);

} // namespace ExportPlatform
