#include "machines/MSAXMachine.h"

#include "common/MInternalUnits.h"

namespace {

// d millimetres at the current scale, from the integer part of the units per millimetre.
int32_t Millimetres(int32_t d)
{
    return int32_t(StdBase::MInternalUnits::Get()) * d;
}

} // namespace

MSAXMachineEnvelope::MSAXMachineEnvelope()
{
    Dx = Dy = Dz = D = Millimetres(10000);
}

MSAXMachinePlatform::MSAXMachinePlatform()
{
    SetDefaults();
}

void MSAXMachinePlatform::SetDefaults()
{
    shape = Box;
    position[0] = position[1] = 0;
    position[2] = Millimetres(4);
    defaultPartPosition[0] = defaultPartPosition[1] = defaultPartPosition[2] = Millimetres(10);
}

bool MSAXMachinePlatform::operator==(const MSAXMachinePlatform& o) const
{
    for (int k = 0; k < 3; ++k)
        if (position[k] != o.position[k] || defaultPartPosition[k] != o.defaultPartPosition[k])
            return false;
    return shape == o.shape && envelope == o.envelope;
}

MSAXMachine::MSAXMachine() = default;

// The export part's scale factors divide these sizes once that parameter set exists; until
// then every factor is 1.
float MSAXMachine::GetPlatformSizeX() const
{
    return float(m_platform.envelope.Dx);
}

float MSAXMachine::GetPlatformSizeY() const
{
    return float(m_platform.envelope.Dy);
}

float MSAXMachine::GetPlatformSizeZ() const
{
    return float(m_platform.envelope.Dz);
}

float MSAXMachine::GetPlatformDiameter() const
{
    return float(m_platform.envelope.D);
}

float MSAXMachine::GetPlatformCenterX() const
{
    return float(m_platform.envelope.Dx) / 2.0f + float(m_platform.position[0]);
}

float MSAXMachine::GetPlatformCenterY() const
{
    return float(m_platform.envelope.Dy) / 2.0f + float(m_platform.position[1]);
}

void MSAXMachine::GetOriginPoint(int32_t out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = m_platform.position[k];
}
