#pragma once
// A machine definition: its names, unit and class, the platform block of its XML
// ("Platform": shape, build envelope, platform position, default part position, the Kyvern
// settings, the laser overlaps and an optional platform mesh) and every process parameter
// set, as the "Machine" element of a ".mmcf" file. Lengths are int32 internal units; the
// size queries answer single-precision floats. A definition is a value: copies hold their
// own platform mesh and powder-bed sets.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "machines/blocks/LockedAreas.h"
#include "machines/blocks/MSAXMachineExportPart.h"
#include "machines/blocks/MSAXMachineKyvernParameters.h"
#include "machines/blocks/MSAXMachineLaserOverlaps.h"
#include "machines/blocks/MSAXMachinePrepare.h"
#include "machines/blocks/MSAXMachineZCompensation.h"
#include "machines/blocks/MSaxMachineNesting.h"
#include "machines/blocks/MSaxMachineWTA.h"
#include "machines/blocks/MSaxVudezorIris.h"
#include "machines/fields/MSaxParameterBlock.h"
#include "machines/process/BuildTimeParameters.h"
#include "machines/process/MCostFragments.h"
#include "machines/process/MPostParameters.h"
#include "machines/process/MSlicer.h"
#include "machines/support/MSupportGlobal.h"
#include "slicing/formats/ZUVProfiles.h"

class MCLParameters;
class MFile;
class MFileName;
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

class MSAXMachine : public ISAXPersist {
public:
    enum Unit : int32_t { Millimetre = 0, Inch = 1 };

    // Name "Untitled", class "General", the unit of the current user unit, every parameter
    // set at its defaults.
    MSAXMachine();
    MSAXMachine(const MSAXMachine& other);
    MSAXMachine& operator=(const MSAXMachine& other);
    ~MSAXMachine() override;

    // The values directly in "Machine" only; the parameter sets keep theirs.
    void SetDefaults() override;
    // The content of "Machine": the values directly in it and a handler pushed for each
    // parameter set; an unknown element (or an unknown "Unit" word) is not handled.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The content of "Machine"; false at the first parameter set that cannot be written,
    // and then nothing after it is written.
    bool Write(MSAXWriter& writer) const override;

    // Names, comments, material, unit, Z compensation, platform, post-processing, support,
    // export part, cost fragments, build-time calculation and class. The slicer, hearing
    // aids, nesting, wall thickness, locked areas, ZUV and powder-bed sets take no part.
    virtual bool operator==(const MSAXMachine& o) const;
    virtual bool operator!=(const MSAXMachine& o) const { return !(*this == o); }
    // Everything but the preparation switches; the overlaps stay bound to this machine's
    // own machine-line settings.
    virtual void Assign(const MSAXMachine& other);

    // Reads a ".mmcf" file (any container the persistence library knows) into this
    // machine. False when the file cannot be opened, is damaged or is no project file;
    // with `showErrors` one message box tells so. What was read before an error stays.
    bool Load(const MFileName& path, bool showErrors);
    // Writes this machine as a ".mmcf" file: into a new file beside the target, put in its
    // place only when everything was written, so that a failure leaves the old file.
    bool Save(const MFileName& path);
    // Names the machine after the file (no folder, no extension), then saves.
    bool SaveAs(const MFileName& path);
    // 2150 x 720 x 800 mm exactly, with "TUSKOR" or "TUSKAAR" in the comments.
    bool IsTuskorMachine() const;

    // The whole definition as a binary record at the file's position (for undo): a version
    // and the "Machine" element's text, counted. False when the file refused a write.
    bool Serialize(MFile& file) const;
    // Reads such a record (or the older record of names and platform); false on a short,
    // damaged or oversized record, and then the definition keeps what it had.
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

    BUILD_TIME_CALCULATIE& GetBuildTimeCalculation() { return m_buildTime; }
    const BUILD_TIME_CALCULATIE& GetBuildTimeCalculation() const { return m_buildTime; }
    MSlicer& GetSlicer() { return m_slicer; }
    const MSlicer& GetSlicer() const { return m_slicer; }
    MPostParameters& GetPostParameters() { return m_post; }
    const MPostParameters& GetPostParameters() const { return m_post; }
    MSupportGlobal& GetSupport() { return m_support; }
    const MSupportGlobal& GetSupport() const { return m_support; }
    MSAXMachineExportPart& GetExportPart() { return m_exportPart; }
    const MSAXMachineExportPart& GetExportPart() const { return m_exportPart; }
    MCostFragments& GetCostFragments() { return m_costFragments; }
    const MCostFragments& GetCostFragments() const { return m_costFragments; }
    MSaxVudezorIris& GetVudezorIris() { return m_vudezorIris; }
    const MSaxVudezorIris& GetVudezorIris() const { return m_vudezorIris; }
    MSaxMachineNesting& GetNesting() { return m_nesting; }
    const MSaxMachineNesting& GetNesting() const { return m_nesting; }
    MSaxMachineWTA& GetWallThickness() { return m_wallThickness; }
    const MSaxMachineWTA& GetWallThickness() const { return m_wallThickness; }
    MSAXMachinePrepare& GetPrepareOptions() { return m_prepare; }
    const MSAXMachinePrepare& GetPrepareOptions() const { return m_prepare; }
    MSAXMachineZCompensation& GetZCompensation() { return m_zCompensation; }
    const MSAXMachineZCompensation& GetZCompensation() const { return m_zCompensation; }
    MSAXZuvSlicer& GetZuvSlicer() { return m_zuvSlicer; }
    const MSAXZuvSlicer& GetZuvSlicer() const { return m_zuvSlicer; }
    LockedAreas::SAX::AreasData& GetLockedAreas() { return m_lockedAreas; }
    const LockedAreas::SAX::AreasData& GetLockedAreas() const { return m_lockedAreas; }
    MCLParameters& GetDivazozOdire() { return *m_divazozOdire; }
    const MCLParameters& GetDivazozOdire() const { return *m_divazozOdire; }

    // 0 rectangular, 1 round; any other value is neither.
    int32_t IsRoundPlatform() const { return m_platform.shape; }
    // The envelope divided by the export part's scale factors when scaling applies to the
    // sizes (scaling on, and not stereo support unless the post-processing writes the
    // Pennox format); the diameter by the radius factor whenever scaling is on.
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
    float GetPlatformPositionX() const { return GetOriginX(); }
    float GetPlatformPositionY() const { return GetOriginY(); }
    float GetPlatformPositionZ() const { return GetOriginZ(); }
    void GetOriginPoint(int32_t out[3]) const;

private:
    // The factors the sizes are divided by (1 each unless scaling applies).
    std::array<float, 3> SizeFactors() const;
    void LinkOverlaps() { m_platform.overlaps.SetOlderOverlaps(&m_post.tuskor); }
    bool LoadOlderRecord(MFile& file);

    std::wstring m_materialName;
    std::wstring m_comments;
    int32_t m_unit = Millimetre;
    BUILD_TIME_CALCULATIE m_buildTime;
    MSlicer m_slicer;
    MPostParameters m_post;
    MSupportGlobal m_support;
    MSAXMachineExportPart m_exportPart;
    MCostFragments m_costFragments;
    MSaxVudezorIris m_vudezorIris;
    MSaxMachineNesting m_nesting;
    MSaxMachineWTA m_wallThickness;
    MSAXMachinePlatform m_platform;
    MSAXMachinePrepare m_prepare;
    MSAXMachineZCompensation m_zCompensation;
    MSAXZuvSlicer m_zuvSlicer;
    LockedAreas::SAX::AreasData m_lockedAreas;
    std::unique_ptr<MCLParameters> m_divazozOdire;
    std::wstring m_name = L"Untitled";
    std::wstring m_machineClass = L"General";
};
