#pragma once
// The processor identification instruction.
#include <cstdint>

#include "platform/win/Export.h"

namespace hvn::win {

// Registers EAX, EBX, ECX, EDX after CPUID with the given leaf and sub-leaf.
struct CpuIdRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// False where the processor has no such instruction or does not offer the leaf
// (then the registers stay zero).
HVN_PLATFORM_API bool CpuId(uint32_t leaf, uint32_t subLeaf, CpuIdRegisters& out);

} // namespace hvn::win
