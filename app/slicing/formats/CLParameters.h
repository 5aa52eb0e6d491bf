#pragma once
// Process parameters of Divazoz Odire powder-bed machines. The system stores, copies and
// exchanges them without computing with them: a machine definition owns one root set,
// scene properties carry sets by type name, and the root set can stand alone as a
// "CLParameterFile". Lengths go through the length-value rule, so the same set holds
// integer units inside a machine or project and millimetres in its own file.
#include <cstdint>
#include <map>
#include <string>

#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/SAXPersist.h"

class MFile;
class MSAXReader;
class MSAXWriter;

// A set whose fields are listed once, in write order; the one list drives reading,
// writing, comparing and the binary snapshot, so none of them can drift apart. In a
// chained set the first failing scalar write skips the remaining scalars (nested sets are
// written all the same).
template <class Set, bool Chained = false>
class MCLFieldSet : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // Every field equal, nested sets too; values derived from fields do not count.
    bool Equals(const Set& other) const;
    // Between two sets of the kind only (a member taking the derived set would compare
    // through the base both ways round, which C++20 finds ambiguous).
    friend bool operator==(const Set& a, const Set& b) { return a.Equals(b); }
    // The values of a new set.
    void Clear() { static_cast<Set&>(*this) = Set(); }
    // The fields in the file's byte order (texts 32-bit counted UTF-8), for undo. Loading
    // replaces the set only when the whole record was read.
    bool SaveSnapshot(MFile& file) const;
    bool LoadSnapshot(MFile& file);
};

// Layer thickness.
class MCLSliceParameters : public MCLFieldSet<MCLSliceParameters> {
public:
    MCLSliceParameters();

    int32_t Thickness;
    int32_t ThicknessFine;
};

// Laser parameters of one exposure kind, in the machine's own units.
class MCLBuildParameters : public MCLFieldSet<MCLBuildParameters> {
public:

    int32_t LaserPower = 100;
    double LaserFocus = 0.2;
    int32_t LaserSpeed = 600;
    int32_t LaserExposureTime = 300;
    int32_t LaserOnDelay = 80;
    int32_t LaserOffDelay = 300;
    int32_t LaserMarkDelay = 0;
    int32_t LaserPolygonDelay = 0;
    int32_t LaserJumpDelay = 0;
    int32_t LaserJumpDelayMin = 500;
    int32_t LaserJumpDelayMax = 1000;
    int32_t LaserSaturationTime = 5;
};

// The exposures of one component.
class MCLScanningParameters : public MCLFieldSet<MCLScanningParameters> {
public:

    MCLBuildParameters BorderProcessParameters;
    MCLBuildParameters HatchingProcessParameters;
    MCLBuildParameters UpHatchingProcessParameters;
    MCLBuildParameters DownHatchingProcessParameters;
};

class MCLHatchingParameters : public MCLFieldSet<MCLHatchingParameters> {
public:
    MCLHatchingParameters();

    bool HatchingEnabled = true;
    int32_t HatchingDistance;
    int32_t HatchingOffset;
    int32_t HatchingRetract = 0;
    bool HatchingAlternated = true;
};

class MCLIslandParameters : public MCLFieldSet<MCLIslandParameters> {
public:
    MCLIslandParameters();
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

    bool IslandsEnabled = true;
    int32_t IslandsSizeX;
    int32_t IslandsSizeY;
    int32_t IslandsSizeEdge;
    int32_t IslandsShiftX = 0;
    int32_t IslandsShiftY = 0;
    int32_t InterIslandGap = 0;
    double IslandsOrientation = 15.0;
    // The rotation about Z by IslandsOrientation degrees; follows each read of the angle,
    // is copied with the set and never written.
    MMTransformMatrix Orientation;

    void UpdateOrientation();
};

class MCLQuadrantParameters : public MCLFieldSet<MCLQuadrantParameters> {
public:
    MCLQuadrantParameters();

    bool QuadrantsEnabled = false;
    int32_t QuadrantSizeX;
    int32_t QuadrantSizeY;
    int32_t QuadrantOverlapX;
    int32_t QuadrantOverlapY;
};

// Post-processing of one component's layers.
class MCLPostProcessParameters : public MCLFieldSet<MCLPostProcessParameters, true> {
public:
    MCLPostProcessParameters();

    int32_t SkinWidth;
    int32_t BeamCompensation;
    bool Offset3DEnabled = true;
    int32_t Offset3DValue;
    uint32_t InsideOffsetCount = 0;
    int32_t InsideOffsetInterval = 0;
    uint32_t OutsideOffsetCount = 0;
    int32_t OutsideOffsetInterval = 0;
    int32_t DataMinValueX = 0;
    int32_t DataMinValueY = 0;
    int32_t DataMinValueZ = 0;
    int32_t DataMaxValueX = 0;
    int32_t DataMaxValueY = 0;
    int32_t DataMaxValueZ = 0;
    MCLIslandParameters IslandParameters;
    MCLHatchingParameters HatchingParameters;
};

class MCLPlatformParameters : public MCLFieldSet<MCLPlatformParameters, true> {
public:

    std::wstring BuildReference;
    std::wstring MachineID;
    int32_t PlatformX = 0;
    int32_t PlatformY = 0;
    int32_t PlatformZ = 0;
    double PowderDoseFactor = 1.0;
    bool PreprocessSlices = false;
    MCLPostProcessParameters PlatformProcessParameters;
    MCLQuadrantParameters QuadrantParameters;
};

class MCLTracingParameters : public MCLFieldSet<MCLTracingParameters> {
public:

    bool TracingEnabled = true;
    std::wstring TraceFileName = L"C:/cl_parameters.log";
    bool FilterUnique = true;
};

// The root set: the sets above, the component sets by name and the default component set
// (addressed by the name "Default", never a key of the map).
class MCLParameters : public ISAXPersist {
public:
    MCLParameters() = default;
    // The reading state stays with the set being read.
    MCLParameters(const MCLParameters& other);
    MCLParameters& operator=(const MCLParameters& other);

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // The whole set as a "CLParameterFile" in millimetres; false when the file does not
    // open or a write fails.
    virtual bool SaveParameterFile(const std::wstring& path);
    // Reads a "CLParameterFile" into this set and names it after the file; false on a
    // reading error, with what was read before it kept and the name unchanged.
    virtual bool LoadParameterFile(const std::wstring& path);

    // Every field and set equal, the named sets in name order; the reading state aside.
    bool operator==(const MCLParameters& other) const;
    // As MCLFieldSet's snapshot, with the named sets counted.
    bool SaveSnapshot(MFile& file) const;
    bool LoadSnapshot(MFile& file);

    MCLScanningParameters& FindOrAddParameterSet(const std::wstring& name);
    MCLPostProcessParameters& FindOrAddPostProcessParameters(const std::wstring& name);

    std::wstring ParametersName;
    int32_t FileSizeLimit = 500;
    MCLSliceParameters SliceParameters;
    MCLPlatformParameters PlatformParameters;
    MCLTracingParameters TracingParameters;
    std::map<std::wstring, MCLScanningParameters> ParameterSets;
    std::map<std::wstring, MCLPostProcessParameters> ComponentPostProcessParameters;
    MCLScanningParameters DefaultParameterSet;

private:
    MCLScanningParameters* m_currentSet = nullptr;
    MCLPostProcessParameters* m_currentPostProcess = nullptr;
};
