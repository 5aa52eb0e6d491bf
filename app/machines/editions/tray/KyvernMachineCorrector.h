#pragma once
// What the Kyvern pages change on the active machine: the tray size of a chosen material,
// and the check that the parts fit it before the job manager gets the tray.
#include <cstdint>
#include <vector>

class CWnd;

namespace CorvanCore {
class Part;
}

namespace MachineLayer {
class IMachine;
}

namespace Kyvern {

class CKyvernMachineCorrector {
public:
    // The machine item of the active data set; null leaves every call without effect.
    explicit CKyvernMachineCorrector(MachineLayer::IMachine* machine) : m_machine(machine) {}
    virtual ~CKyvernMachineCorrector() = default;

    // The platform takes the three lengths of material `index` of the definition's list and
    // the tray is drawn anew; false for an index outside the list.
    bool ApplyMaterial(int32_t index);

    // Checks the parts against the machine on a worker thread while the calling thread keeps
    // its messages flowing; the parts it cannot make fit join `uncorrected`. The page's status
    // says the outcome. True when some part was left unfit. No rule leaves a part unfit yet.
    bool CorrectParts(const std::vector<CorvanCore::Part*>& parts, std::vector<CorvanCore::Part*>& uncorrected,
        CWnd* page);

private:
    MachineLayer::IMachine* m_machine;
};

} // namespace Kyvern
