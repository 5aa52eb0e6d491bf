#include "cad/loops/MCADUVLoopPoint.h"

void MCADUVLoopPoint::SetBorderPosition(int position)
{
    static const uint32_t kBorderPositionBits[8] = {0x100000u, 0x200000u, 0x400000u, 0x800000u,
                                                    0x500000u, 0x600000u, 0xA00000u, 0x900000u};
    m_pointFlags &= ~kBorderBits;
    if (position >= 0 && position < 8)
        m_pointFlags |= kBorderPositionBits[position];
}
