#include "machines/process/BuildTimeParameters.h"

#include <cmath>

#include "common/MInternalUnits.h"

using namespace MachineLayer::Fields;

namespace {

constexpr Default kTrue = Fixed(1);

// A metric internal scale (a whole number of units per user unit) takes 0.25 mm layers,
// an inch-based one 0.254 mm.
constexpr Field<PART_PARAMETERS> LayerThicknessField()
{
    Field<PART_PARAMETERS> f = Value<&PART_PARAMETERS::LayerThickness>(L"LayerThickness");
    f.reset = [](const Field<PART_PARAMETERS>&, PART_PARAMETERS& x, int) {
        const double scale = std::trunc(StdBase::MInternalUnits::Get());
        const bool metric = scale == std::trunc(StdBase::MInternalUnits::GetUserUnits());
        SetDefault(x.LayerThickness, Mm(metric ? 0.25 : 0.254));
    };
    return f;
}

constexpr CodeWord kMethods[] = {
    {BUILD_TIME_CALCULATIE::SlaParameters, L"SlaParameters"},
    {BUILD_TIME_CALCULATIE::DrawingSpeed, L"DrawingSpeed"},
    {BUILD_TIME_CALCULATIE::SelfLearning, L"SelfLearning"},
    {BUILD_TIME_CALCULATIE::None, L"None"},
};

// The method word is taken as the other coded words are, but the element is answered as
// not handled: the reader has nothing more to give it.
constexpr Field<BUILD_TIME_CALCULATIE> MethodField()
{
    using R = BUILD_TIME_CALCULATIE;
    Field<R> f = Coded<&R::Method>(L"Type", kMethods, Fixed(R::None));
    f.read = [](const Field<R>& f, ReadContext<R>& c) {
        Coded<&R::Method>(f.tag, f.codes).read(f, c);
        return false;
    };
    return f;
}

} // namespace

std::span<const Field<BUILD_TIME_CALCULATIE>> BUILD_TIME_CALCULATIE::Table()
{
    using R = BUILD_TIME_CALCULATIE;
    static constexpr Field<R> fields[] = {
        MethodField(),
        Sub<&R::buildTime>(L"BuildTimeParameters"),
        Sub<&R::selfLearning>(L"SelfLearningParameters"),
    };
    return fields;
}

std::span<const Field<MACHINE_EN_RESIN_PARAMETERS>> MACHINE_EN_RESIN_PARAMETERS::Table()
{
    using R = MACHINE_EN_RESIN_PARAMETERS;
    static constexpr Field<R> fields[] = {
        Value<&R::Ec>(L"Ec", Fixed(0.095)),
        Value<&R::Dp>(L"Dp", Fixed(0.1651)),
        Value<&R::LaserPower>(L"LaserPower", Fixed(20)),
        Value<&R::AskLaserPowerDuringEstimation>(L"AskLaserPowerDuringEstimation", kTrue),
        Value<&R::LaserDiameter>(L"LaserDiameter", Mm(0.2)),
        Value<&R::RecoatTimeNoSweep>(L"RecoatTimeNoSweep", Fixed(25)),
        Value<&R::RecoatTimeOneSweep>(L"RecoatTimeOneSweep", Fixed(35)),
        Value<&R::RecoatTimeThreeSweeps>(L"RecoatTimeThreeSweeps", Fixed(45)),
    };
    return fields;
}

std::span<const Field<PART_PARAMETERS>> PART_PARAMETERS::Table()
{
    using R = PART_PARAMETERS;
    static constexpr Field<R> fields[] = {
        Value<&R::BorderScanSpeed>(L"BorderScanSpeed", Fixed(500)),
        Value<&R::HatchScanSpeed>(L"HatchScanSpeed", Fixed(500)),
        Value<&R::BorderOC>(L"BorderOC", Mm(0.03)),
        Value<&R::HatchOC>(L"HatchOC", Mm(-0.02)),
        Value<&R::HatchDistance>(L"HatchDistance", Mm(4)),
        LayerThicknessField(),
        Value<&R::RecoatTime>(L"RecoatTime", Fixed(25)),
    };
    return fields;
}

std::span<const Field<RECOAT_PARAMETERS>> RECOAT_PARAMETERS::Table()
{
    using R = RECOAT_PARAMETERS;
    static constexpr Field<R> fields[] = {
        Value<&R::NumberOfSweepsRange1>(L"NumberOfSweepsRange1", Fixed(0)),
        Value<&R::EndRange1>(L"EndRange1", Mm(10)),
        Value<&R::NumberOfSweepsRange2>(L"NumberOfSweepsRange2", Fixed(1)),
        Value<&R::EndRange2>(L"EndRange2", Mm(500)),
        Value<&R::NumberOfSweepsRange3>(L"NumberOfSweepsRange3", Fixed(1)),
        Value<&R::EndRange3>(L"EndRange3", Mm(1000)),
    };
    return fields;
}

std::span<const Field<BUILD_TIME_PARAMETERS>> BUILD_TIME_PARAMETERS::Table()
{
    using R = BUILD_TIME_PARAMETERS;
    static constexpr Field<R> fields[] = {
        Sub<&R::machineAndResin>(L"MachineAndResinParameters"),
        Sub<&R::part>(L"PartParameters"),
        Sub<&R::support>(L"SupportParameters"),
        Value<&R::SupportHeight>(L"SupportHeight"),
        Sub<&R::recoat>(L"RecoatParameters"),
    };
    return fields;
}

float BUILD_TIME_PARAMETERS::ComputeScanSpeed(float cureDepth) const
{
    // Each step rounds to float as the estimates have always been computed.
    const double scale = std::trunc(StdBase::MInternalUnits::Get());
    const MACHINE_EN_RESIN_PARAMETERS& m = machineAndResin;
    const float radius = float(double(m.LaserDiameter) / (2 * scale));
    const float depthRatio = cureDepth / m.Dp;
    const float exposure = float(std::exp(double(depthRatio)));
    return float((double(m.LaserPower) * 0.79788 / double(radius)) / double(exposure * m.Ec));
}

std::span<const Field<PLATEAU_DATA>> PLATEAU_DATA::Table()
{
    using R = PLATEAU_DATA;
    static constexpr Field<R> fields[] = {
        Value<&R::Filename>(L"Filename"),
        Value<&R::Volume>(L"Volume"),
        Value<&R::SupportVolume>(L"SupportVolume"),
        Value<&R::MantleSurface>(L"MantleSurface"),
        Value<&R::XYSurface>(L"XYSurface"),
        Value<&R::Height>(L"Height"),
        Value<&R::LaserPower>(L"LaserPower", Fixed(1)),
        Value<&R::RealTime>(L"RealTime"),
        Value<&R::DeltaX>(L"DeltaX"),
        Value<&R::DeltaY>(L"DeltaY"),
        Value<&R::DeltaZ>(L"DeltaZ"),
        Value<&R::NumberOfStls>(L"NumberOfStls"),
        Value<&R::XMinimum>(L"XMinimum"),
        Value<&R::YMinimum>(L"YMinimum"),
        Value<&R::ZMinimum>(L"ZMinimum"),
        Value<&R::EstimatedTime>(L"EstimatedTime"),
        Value<&R::AbsoluteError>(L"AbsoluteError"),
        Value<&R::RelativeError>(L"RelativeError"),
    };
    return fields;
}

std::span<const Field<SELF_LEARNING_PARAMETERS>> SELF_LEARNING_PARAMETERS::Table()
{
    using R = SELF_LEARNING_PARAMETERS;
    static constexpr Field<R> fields[] = {
        Value<&R::LaserBased>(L"LaserBased", Fixed(1)),
        Value<&R::FixedTimeUse>(L"FixedTimeUse"),
        Value<&R::FixedTimeLaser>(L"FixedTimeLaser"),
        Value<&R::VolumeUse>(L"VolumeUse", kTrue),
        Value<&R::VolumeLaser>(L"VolumeLaser", kTrue),
        Value<&R::ProjectAreaUse>(L"ProjectAreaUse", kTrue),
        Value<&R::ProjectAreaLaser>(L"ProjectAreaLaser", kTrue),
        Value<&R::ZProjectAreaUse>(L"ZProjectAreaUse", kTrue),
        Value<&R::ZProjectAreaLaser>(L"ZProjectAreaLaser", kTrue),
        Value<&R::SurfaceUse>(L"SurfaceUse"),
        Value<&R::SurfaceLaser>(L"SurfaceLaser"),
        Value<&R::SupportVolumeUse>(L"SupportVolumeUse", kTrue),
        Value<&R::SupportVolumeLaser>(L"SupportVolumeLaser", kTrue),
        Value<&R::ZMinimumUse>(L"ZMinimumUse"),
        Value<&R::ZMinimumLaser>(L"ZMinimumLaser"),
        Value<&R::DeltaXUse>(L"DeltaXUse"),
        Value<&R::DeltaXLaser>(L"DeltaXLaser"),
        Value<&R::DeltaYUse>(L"DeltaYUse"),
        Value<&R::DeltaYLaser>(L"DeltaYLaser"),
        Value<&R::DeltaZUse>(L"DeltaZUse", kTrue),
        Value<&R::DeltaZLaser>(L"DeltaZLaser"),
        ListOf<&R::plateaus>(L"PlateauDataList", L"PlateauData"),
        ItemOf<&R::plateaus>(L"PlateauData", L"PlateauDataList"),
    };
    return fields;
}

int SELF_LEARNING_PARAMETERS::CountRegressionColumns() const
{
    int n = 0;
    for (bool use : {FixedTimeUse, VolumeUse, ProjectAreaUse, ZProjectAreaUse, SurfaceUse, SupportVolumeUse, DeltaXUse,
                     DeltaYUse, DeltaZUse})
        n += use ? 1 : 0;
    return n;
}

void PlateauToRow(const PLATEAU_DATA& p, PlateauRow& row)
{
    double* v = row.values;
    v[0] = 1.0;
    v[1] = p.Volume;
    v[2] = p.SupportVolume;
    v[3] = p.DeltaZ;
    v[4] = p.MantleSurface;
    v[5] = p.XYSurface;
    v[6] = p.DeltaX;
    v[7] = p.DeltaY;
    v[8] = p.Height;
    v[9] = p.XMinimum;
    v[10] = p.YMinimum;
    v[11] = p.ZMinimum;
    v[12] = p.NumberOfStls;
    v[13] = p.DeltaX * p.Height * p.DeltaY;
    v[14] = p.RealTime;
    v[15] = p.EstimatedTime;
    v[16] = p.AbsoluteError;
    v[17] = p.RelativeError;
    v[18] = p.LaserPower;
    row.name = p.Filename;
}

void RowToPlateau(const PlateauRow& row, PLATEAU_DATA& p)
{
    const double* v = row.values;
    p.Volume = v[1];
    p.SupportVolume = v[2];
    p.DeltaZ = v[3];
    p.MantleSurface = v[4];
    p.XYSurface = v[5];
    p.DeltaX = v[6];
    p.DeltaY = v[7];
    p.Height = v[8];
    p.XMinimum = v[9];
    p.YMinimum = v[10];
    p.ZMinimum = v[11];
    p.NumberOfStls = v[12];
    p.RealTime = v[14];
    p.EstimatedTime = v[15];
    p.AbsoluteError = v[16];
    p.RelativeError = v[17];
    p.LaserPower = v[18];
    p.Filename = row.name;
}
