#pragma once
// The build-time estimation sets of a machine: the physical model of a stereolithography
// machine ("BuildTimeParameters": resin and machine constants, scan parameters of parts and
// supports, support height, recoating by height range) and the statistical model
// ("SelfLearningParameters": which part measures enter the regression, whether each depends
// on laser power, and the measured builds it learns from). Lengths are floats in internal
// units unless named millimetres.
#include <cstdint>
#include <list>
#include <span>
#include <string>

#include "machines/fields/MSaxParameterBlock.h"

class MACHINE_EN_RESIN_PARAMETERS : public MSaxParameterBlock<MACHINE_EN_RESIN_PARAMETERS> {
public:
    MACHINE_EN_RESIN_PARAMETERS() { SetDefaults(); }
    bool operator==(const MACHINE_EN_RESIN_PARAMETERS& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MACHINE_EN_RESIN_PARAMETERS>> Table();

    float Ec; // critical exposure of the resin
    float Dp; // penetration depth of the resin, mm
    float LaserPower;
    bool AskLaserPowerDuringEstimation;
    float LaserDiameter;
    float RecoatTimeNoSweep; // seconds, as the two below
    float RecoatTimeOneSweep;
    float RecoatTimeThreeSweeps;
};

// Scan parameters; one class for parts and for supports. The layer thickness defaults to
// 0.25 mm on a metric scale and 0.254 mm (a hundredth of an inch) otherwise.
class PART_PARAMETERS : public MSaxParameterBlock<PART_PARAMETERS> {
public:
    PART_PARAMETERS() { SetDefaults(); }
    bool operator==(const PART_PARAMETERS& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<PART_PARAMETERS>> Table();

    float BorderScanSpeed;
    float HatchScanSpeed;
    float BorderOC; // overcure
    float HatchOC;
    float HatchDistance;
    float LayerThickness;
    float RecoatTime; // seconds
};

// Recoater sweeps by layer height range; written range by range.
class RECOAT_PARAMETERS : public MSaxParameterBlock<RECOAT_PARAMETERS> {
public:
    RECOAT_PARAMETERS() { SetDefaults(); }
    bool operator==(const RECOAT_PARAMETERS& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<RECOAT_PARAMETERS>> Table();

    uint16_t NumberOfSweepsRange1;
    uint16_t NumberOfSweepsRange2;
    uint16_t NumberOfSweepsRange3;
    float EndRange1;
    float EndRange2;
    float EndRange3;
};

// No reset of its own: the nested sets reset when their elements are read, and the
// support height keeps its value until a file names it. It starts at 0 mm.
class BUILD_TIME_PARAMETERS : public MSaxParameterBlock<BUILD_TIME_PARAMETERS> {
public:
    BUILD_TIME_PARAMETERS() = default;
    bool operator==(const BUILD_TIME_PARAMETERS& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<BUILD_TIME_PARAMETERS>> Table();
    void SetDefaults() override {}

    // The drawing speed of the resin's working curve for a cure depth in millimetres.
    float ComputeScanSpeed(float cureDepth) const;

    MACHINE_EN_RESIN_PARAMETERS machineAndResin;
    PART_PARAMETERS part;
    PART_PARAMETERS support;
    RECOAT_PARAMETERS recoat;
    float SupportHeight = 0; // millimetres
};

// One measured build ("PlateauData").
class PLATEAU_DATA : public MSaxParameterBlock<PLATEAU_DATA> {
public:
    PLATEAU_DATA() { SetDefaults(); }
    bool operator==(const PLATEAU_DATA& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<PLATEAU_DATA>> Table();

    std::wstring Filename;
    double Volume;
    double SupportVolume;
    double MantleSurface;
    double XYSurface;
    double Height;
    double LaserPower;
    double RealTime;
    double DeltaX;
    double DeltaY;
    double DeltaZ;
    double NumberOfStls;
    double XMinimum;
    double YMinimum;
    double ZMinimum;
    double EstimatedTime;
    double AbsoluteError;
    double RelativeError;
};

// Reading the element empties the list before the file's records come; a "PlateauData"
// counts only inside "PlateauDataList".
class SELF_LEARNING_PARAMETERS : public MSaxParameterBlock<SELF_LEARNING_PARAMETERS> {
public:
    SELF_LEARNING_PARAMETERS() { SetDefaults(); }
    bool operator==(const SELF_LEARNING_PARAMETERS& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<SELF_LEARNING_PARAMETERS>> Table();

    // The measures in the regression: the Use flags but "ZMinimumUse".
    int CountRegressionColumns() const;

    // A list, so that the record a reader fills keeps its place while more are added.
    std::list<PLATEAU_DATA> plateaus;
    uint16_t LaserBased;
    bool FixedTimeUse, FixedTimeLaser;
    bool VolumeUse, VolumeLaser;
    bool ProjectAreaUse, ProjectAreaLaser;
    bool ZProjectAreaUse, ZProjectAreaLaser;
    bool SurfaceUse, SurfaceLaser;
    bool SupportVolumeUse, SupportVolumeLaser;
    bool ZMinimumUse, ZMinimumLaser;
    bool DeltaXUse, DeltaXLaser;
    bool DeltaYUse, DeltaYLaser;
    bool DeltaZUse, DeltaZLaser;
};

// How a platform's build time is estimated ("BuildTimeCalculation"): the method and the
// two sets it may use. The reset sets the method alone; the sets keep their values until
// their own elements are read. A method without a word cannot be written.
class BUILD_TIME_CALCULATIE : public MSaxParameterBlock<BUILD_TIME_CALCULATIE> {
public:
    enum Methods : int32_t { SlaParameters = 0, DrawingSpeed = 1, SelfLearning = 2, None = 3 };

    BUILD_TIME_CALCULATIE() { SetDefaults(); }
    bool operator==(const BUILD_TIME_CALCULATIE& o) const { return Equals(o); }
    bool operator!=(const BUILD_TIME_CALCULATIE& o) const { return !Equals(o); }
    static std::span<const MachineLayer::Fields::Field<BUILD_TIME_CALCULATIE>> Table();

    int32_t Method;
    BUILD_TIME_PARAMETERS buildTime;
    SELF_LEARNING_PARAMETERS selfLearning;
};

// A regression row of the build-time estimator, indexed by the cost fragments' dependency
// codes (0 the constant term, 13 the bounding-box volume; 19 unused).
struct PlateauRow {
    static constexpr int kColumns = 20;
    double values[kColumns] = {};
    std::wstring name;
};

// The record's "DeltaZ" goes to column 3 and its "Height" to column 8, and back; column 13
// is derived (delta X x height x delta Y) and column 0 is 1.
void PlateauToRow(const PLATEAU_DATA& plateau, PlateauRow& row);
void RowToPlateau(const PlateauRow& row, PLATEAU_DATA& plateau);
