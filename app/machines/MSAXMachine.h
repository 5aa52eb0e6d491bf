#pragma once
// A machine definition, so far its names, unit and platform, with the size queries the
// scene reads, and the platform block of its XML ("Platform"): shape, build envelope,
// platform position, default part position, the Kyvern settings, the laser overlaps and an
// optional platform mesh. Lengths are int32 internal units; the queries answer
// single-precision floats. A definition is a value: copies hold their own platform mesh.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "machines/blocks/MSAXMachineKyvernParameters.h"
#include "machines/blocks/MSAXMachineLaserOverlaps.h"
#include "machines/fields/MSaxParameterBlock.h"

class MFile;
class MStlBase;

// The build envelope ("Envelope"): extents along x, y and z, and the reference size (the
// diameter of a round platform), which follows "Dx" whenever that is read and is neither
// written nor compared.
class MSAXMachineEnvelope : public MSaxParameterBlock<MSAXMachineEnvelope> {
public:
    MSAXMachineEnvelope() { SetDefaults(); }
    bool operator==(const MSAXMachineEnvelope& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSAXMachineEnvelope>> Table();

    int32_t Dx, Dy, Dz;
    int32_t D;
};

// The platform's own mesh ("PlatformStl", its "Mesh"), owned; a copy holds a copy of it.
class MSAXMachinePlatformStl : public ISAXPersist {
public:
    MSAXMachinePlatformStl();
    MSAXMachinePlatformStl(const MSAXMachinePlatformStl& other);
    MSAXMachinePlatformStl& operator=(const MSAXMachinePlatformStl& other);
    ~MSAXMachinePlatformStl() override;

    // "Mesh" reads into the mesh, made empty first when there is none; a mesh that is
    // there already takes what is read in addition.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // "Mesh" when there is a mesh; false when the mesh could not be written.
    bool Write(MSAXWriter& writer) const override;

    MStlBase* EnsurePlatformMesh();
    bool HasPlatformMesh() const { return m_mesh != nullptr; }
    MStlBase* GetMesh() const { return m_mesh.get(); }
    // Takes the mesh (null removes it).
    void SetMesh(MStlBase* mesh);

private:
    std::unique_ptr<MStlBase> m_mesh;
};

// The reset gives shape box, position (0, 0, 4 mm), default part position 10 mm on each
// axis and resets the Kyvern settings and the laser overlaps; the envelope and the platform
// mesh stay.
class MSAXMachinePlatform : public MSaxParameterBlock<MSAXMachinePlatform> {
public:
    enum Shape : int32_t { Box = 0, Circle = 1 };

    MSAXMachinePlatform() { SetDefaults(); }
    // Shape, envelope extents, positions, Kyvern settings and laser overlaps; the platform
    // mesh takes no part.
    bool operator==(const MSAXMachinePlatform& o) const { return Equals(o); }
    bool operator!=(const MSAXMachinePlatform& o) const { return !Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MSAXMachinePlatform>> Table();

    // Null when the platform has no mesh of its own.
    MStlBase* GetPlatformMesh() const { return platformStl.GetMesh(); }
    // Takes the mesh (null removes it).
    void SetPlatformMesh(MStlBase* mesh) { platformStl.SetMesh(mesh); }

    int32_t shape = Box;
    MSAXMachineKyvernParameters kyvern;
    std::array<int32_t, 3> position = {0, 0, 0};
    std::array<int32_t, 3> defaultPartPosition = {0, 0, 0};
    MSAXMachineEnvelope envelope;
    MSAXMachineLaserOverlaps overlaps;
    MSAXMachinePlatformStl platformStl;
};

class MSAXMachine {
public:
    enum Unit : int32_t { Millimetre = 0, Inch = 1 };

    // Name "Untitled", class "General", the unit of the current user unit.
    MSAXMachine();
    MSAXMachine(const MSAXMachine& other);
    MSAXMachine& operator=(const MSAXMachine& other);
    ~MSAXMachine();

    // Names, comments, material, unit, class and the platform, in that order.
    bool operator==(const MSAXMachine& o) const;
    bool operator!=(const MSAXMachine& o) const { return !(*this == o); }
    void Assign(const MSAXMachine& other);

    // The definition as a binary record at the file's position: values in the file's
    // byte order, texts as counted UTF-8, the platform mesh as a native mesh image. False
    // when the file refused a write.
    bool Serialize(MFile& file) const;
    // Reads such a record; false on a short, damaged or oversized record, and then the
    // definition keeps what it had.
    bool Load(MFile& file);

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const std::wstring& GetComments() const { return m_comments; }
    void SetComments(const std::wstring& text) { m_comments = text; }
    const std::wstring& GetMaterialName() const { return m_materialName; }
    void SetMaterialName(const std::wstring& name) { m_materialName = name; }
    const std::wstring& GetMachineClass() const { return m_machineClass; }
    void SetMachineClass(const std::wstring& name) { m_machineClass = name; }
    int32_t GetUnit() const { return m_unit; }
    void SetUnit(int32_t unit) { m_unit = unit; }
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
    std::wstring m_materialName;
    std::wstring m_comments;
    int32_t m_unit = Millimetre;
    std::wstring m_name = L"Untitled";
    std::wstring m_machineClass = L"General";
    MSAXMachinePlatform m_platform;
};
