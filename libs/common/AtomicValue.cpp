/*
 * Works out during static initialisation whether 64-bit atomic values may take their fast form,
 * from the processor's vendor and feature bits, and leaves the answer in one global flag.
 */
#include "common/progress/AtomicValue.h"

#include <cstring>

#include "platform/win/system/Cpu.h"

namespace Private {

bool atomicValue64FastSupported = false;

bool IsAtomicValue64FastProcessor(const char vendor[12], uint32_t leaf1Edx)
{
    static const char* const vendors[] = {"GenuineIntel", "AuthenticAMD", "CyrixInstead"};
    bool known = false;
    for (const char* v : vendors)
        known = known || std::memcmp(vendor, v, 12) == 0;
    // Bit 8 of leaf 1 EDX reports CMPXCHG8B; both this bit and a listed vendor are required.
    return known && (leaf1Edx & (1u << 8)) != 0;
}

void DetectAtomicValue64Fast()
{
    atomicValue64FastSupported = false;
    hvn::win::CpuIdRegisters r;
    if (!hvn::win::CpuId(0, 0, r))
        return; // no identification: the mutex counter
    // Leaf 0 spells the vendor in EBX, EDX, ECX order; copying in ascending register order would
    // match no name.
    char vendor[12];
    std::memcpy(vendor, &r.ebx, 4);
    std::memcpy(vendor + 4, &r.edx, 4);
    std::memcpy(vendor + 8, &r.ecx, 4);
    hvn::win::CpuIdRegisters leaf1;
    if (!hvn::win::CpuId(1, 0, leaf1))
        return;
    atomicValue64FastSupported = IsAtomicValue64FastProcessor(vendor, leaf1.edx);
}

namespace {

// The check runs while the library loads, before any connection can exist.
struct ProcessorCheck {
    ProcessorCheck() { DetectAtomicValue64Fast(); }
} g_processorCheck;

} // namespace

} // namespace Private
