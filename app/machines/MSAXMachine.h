#pragma once
// A machine definition, so far as its platform: shape, build envelope, platform position
// and default part position, with the size queries the scene reads. Lengths are int32
// internal units; the queries answer single-precision floats.
#include <cstdint>
#include <string>

// The build envelope: extents along x, y and z, and the reference size (the diameter of a
// round platform), which follows "Dx" whenever that is read.
struct MSAXMachineEnvelope {
    MSAXMachineEnvelope();
    bool operator==(const MSAXMachineEnvelope& o) const { return Dx == o.Dx && Dy == o.Dy && Dz == o.Dz; }

    int32_t Dx, Dy, Dz;
    int32_t D;
};

class MSAXMachinePlatform {
public:
    enum Shape : int32_t { Box = 0, Circle = 1 };

    MSAXMachinePlatform();
    // Shape box, position (0, 0, 4 mm), default part position 10 mm on each axis; the
    // envelope stays.
    void SetDefaults();
    // The reference size is not compared.
    bool operator==(const MSAXMachinePlatform& o) const;
    bool operator!=(const MSAXMachinePlatform& o) const { return !(*this == o); }

    int32_t shape = Box;
    int32_t position[3] = {0, 0, 0};
    int32_t defaultPartPosition[3] = {0, 0, 0};
    MSAXMachineEnvelope envelope;
};

class MSAXMachine {
public:
    MSAXMachine();

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    MSAXMachinePlatform& GetPlatform() { return m_platform; }
    const MSAXMachinePlatform& GetPlatform() const { return m_platform; }

    // 0 rectangular, 1 round; any other value is neither.
    int32_t IsRoundPlatform() const { return m_platform.shape; }
    float GetPlatformSizeX() const;
    float GetPlatformSizeY() const;
    float GetPlatformSizeZ() const;
    float GetBuildHeight() const { return GetPlatformSizeZ(); }
    float GetPlatformDiameter() const;
    float GetPlatformRadius() const { return GetPlatformDiameter() / 2.0f; }
    float GetPlatformCenterX() const;
    float GetPlatformCenterY() const;
    // The platform position, which is the origin of the envelope.
    float GetOriginX() const { return float(m_platform.position[0]); }
    float GetOriginY() const { return float(m_platform.position[1]); }
    float GetOriginZ() const { return float(m_platform.position[2]); }
    void GetOriginPoint(int32_t out[3]) const;

private:
    std::wstring m_name = L"Untitled";
    MSAXMachinePlatform m_platform;
};
