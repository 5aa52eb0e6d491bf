#pragma once
// What the Kyvern pages change on the active machine: the tray size of a chosen material.
#include <cstdint>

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

private:
    MachineLayer::IMachine* m_machine;
};

} // namespace Kyvern
