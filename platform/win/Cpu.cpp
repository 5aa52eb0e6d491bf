#include "platform/win/system/Cpu.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace hvn::win {

bool CpuId(uint32_t leaf, uint32_t subLeaf, CpuIdRegisters& out)
{
    out = CpuIdRegisters{};
#if defined(__i386__) || defined(__x86_64__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(leaf, subLeaf, &a, &b, &c, &d))
        return false;
    out.eax = a;
    out.ebx = b;
    out.ecx = c;
    out.edx = d;
    return true;
#else
    (void)leaf;
    (void)subLeaf;
    return false;
#endif
}

} // namespace hvn::win
