/*
 * Computes how long a stereolithography platform takes from formulas, not from past builds.
 * FillBuildTimeCache walks the parts, measures them, passes the figures to PartScanTimes and sums
 * the results; PlatformRecoatTime then turns the collected height range into layer counts. A valid
 * cache is reused without looking at the parts or the machine again, so it must be cleared after
 * either changes. For the same reason MLazerPower has to ask for the power before the cache is
 * filled.
 */
#include "ui/machines/buildtime/SlaBuildTime.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"

namespace buildtime {

namespace {

constexpr int kUnitMillimetre = 2;

bool Positive(double v)
{
    return std::isfinite(v) && v > 0;
}

bool Refuse(IBuildTimeEstimatonErrorHandler* errors)
{
    if (errors)
        errors->Report2();
    return false;
}

// The wait cursor of the application while a platform is computed.
class WaitCursor {
public:
    WaitCursor() : m_app(AfxGetApp())
    {
        if (m_app)
            m_app->BeginWaitCursor();
    }
    ~WaitCursor()
    {
        if (m_app)
            m_app->EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CWinApp* m_app;
};

// A mesh kept on disk comes back into memory; false when it cannot.
bool InMemory(CorvanCore::Part* part)
{
    MStlBase* mesh = part->GetStl();
    if (!mesh)
        return false;
    if (mesh->GetStorageState() != MStlStorageState::OnDisk)
        return true;
    try {
        mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
    } catch (...) {
        return false;
    }
    return mesh->GetStorageState() != MStlStorageState::OnDisk;
}

} // namespace

bool BuildTimeEstimatonErrorHandlerBase::Report(int index, unsigned text, unsigned type)
{
    const bool question = index == 3;
    // The counter moves only while repeats are suppressed, because the test before it ends the
    // expression early.
    if (suppressRepeats && ++counters[index] > 1)
        return !question;
    const int answer = AfxMessageBox(text, type);
    return question ? answer == IDYES : true;
}

bool PartScanTimes(const MSAXMachine& machine, double supportHeight, double partVolume, double mantleSurface,
                   double supportVolume, ScanTimes& out, IBuildTimeEstimatonErrorHandler* errors)
{
    const BUILD_TIME_PARAMETERS& bt = machine.GetBuildTimeCalculation().buildTime;
    const MACHINE_EN_RESIN_PARAMETERS& resin = bt.machineAndResin;
    const double units = StdBase::MInternalUnits::Get();
    const double t = bt.part.LayerThickness / units;
    const double ts = bt.support.LayerThickness / units;
    const double hatch = bt.part.HatchDistance / units;
    const double supportHatch = bt.support.HatchDistance / units;
    // Each of these divides; none may be 0 (nor negative, which has no physical meaning).
    if (!Positive(t) || !Positive(ts) || !Positive(hatch) || !Positive(supportHatch) || !Positive(resin.Dp) ||
        !Positive(resin.Ec) || !Positive(resin.LaserDiameter) || !Positive(resin.LaserPower))
        return Refuse(errors);
    const double diameter = double(float(resin.LaserDiameter / units / 2)) * 2;
    const auto speed = [&](double cureDepth) { return double(bt.ComputeScanSpeed(float(cureDepth))); };

    // All layers together are treated as one rectangle with perimeter border and the given area,
    // and radicand is the squared difference of its sides. Border 100 and area 400 give 900, so
    // the short side is 25 - 15 = 10 and the long one 40. Below 0 no rectangle holds so much area
    // within that border.
    const double border = mantleSurface / t;
    const double area = partVolume / t;
    const double radicand = border * border * 0.25 - 4 * area;
    if (radicand < 0 || supportVolume < 0 || supportHeight < 0)
        return Refuse(errors);
    // The depth is one layer thickness plus the OC value, both in millimetres. The resulting
    // speeds are divisors further down, so they are tested too.
    const double borderSpeed = speed(bt.part.BorderOC / units + t);
    const double hatchSpeed = speed(bt.part.HatchOC / units + t);
    const double supportSpeed = speed(bt.support.BorderOC / units + ts);
    if (!Positive(borderSpeed) || !Positive(hatchSpeed) || !Positive(supportSpeed))
        return Refuse(errors);

    const double borderTime = border / (borderSpeed * 0.6449999809265137);
    const double shortSide = double(float(border * 0.25 - 0.5 * std::sqrt(radicand)));
    const double longSide = border * 0.5 - shortSide;
    const double hatchTime = ((longSide - diameter) * 2 * (shortSide - diameter)) / hatch / (hatchSpeed * 0.645);
    // out is first written here, after the last refusal, so a false result leaves it as the caller
    // had it.
    out.part = hatchTime + borderTime;

    const double z = supportVolume / ts;
    const double layers = std::round(supportHeight / ts);
    // With z 1000, 100 layers and a support hatch of 0.5, g is about 632 and length 4000; that
    // exceeds 3 * g, so about 3368 remains. The threshold keeps the result above 2 * g whenever g
    // is taken off. No support volume gives length 0.
    const double g = 2 * std::sqrt(z * layers);
    double length = 2 * z / supportHatch;
    if (length > 3 * g)
        length -= g;
    out.support = length / (supportSpeed * 0.4);
    return true;
}

double PlatformRecoatTime(const MBuildTimeCache& cache, const MSAXMachine& machine)
{
    const BUILD_TIME_PARAMETERS& bt = machine.GetBuildTimeCalculation().buildTime;
    double partLayers = 0, supportLayers = 0;
    // An unfilled cache has its top below its bottom (INT32_MIN and INT32_MAX) and so counts no
    // part layers. Otherwise a range of 2000 at thickness 100 gives 20 layers.
    if (cache.highestTop >= cache.lowestBottom && bt.part.LayerThickness > 0)
        partLayers = std::round((double(cache.highestTop) - cache.lowestBottom) / bt.part.LayerThickness);
    // SupportHeight is scaled to internal units to match the thickness. These layers count even
    // when there is no part.
    if (bt.support.LayerThickness > 0)
        supportLayers = std::round(bt.SupportHeight * StdBase::MInternalUnits::Get() / bt.support.LayerThickness);
    return bt.support.RecoatTime * supportLayers + bt.part.RecoatTime * partLayers;
}

bool FillBuildTimeCache(MBuildTimeCache& cache, const CorvanCore::DataSet* set, const MSAXMachine& machine,
                        IBuildTimeEstimatonErrorHandler* errors)
{
    if (cache.valid)
        return true;
    WaitCursor wait;
    // Results gather in a local cache that replaces the caller's at the very end, so a refusal
    // halfway leaves no partial sums behind.
    MBuildTimeCache filled;
    const float angle = machine.GetSupport().selection.SelectionAngle;
    const int32_t platformZ = machine.GetPlatform().position[2];
    const int32_t defaultZ = machine.GetPlatform().defaultPartPosition[2];
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set)) {
        if (!InMemory(part))
            continue;
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, false, MMTransformMatrix());
        if (!box.IsNonEmpty())
            continue;
        filled.lowestBottom = std::min(filled.lowestBottom, box[4]);
        filled.highestTop = std::max(filled.highestTop, box[5]);
        const double volume = Operations::GetPartVolumeWithSubParts(part, kUnitMillimetre);
        const double mantle = Operations::GetPartLateralAreaWithSubParts(part);
        double height = 0, area = 0, supportVolume = 0;
        const int32_t offset = platformZ + box[4] - defaultZ;
        Operations::GetPartDownFacingStatisticsWithSubParts(part, height, area, supportVolume, offset, angle,
                                                            kUnitMillimetre);
        ScanTimes times;
        if (!PartScanTimes(machine, height, volume, mantle, supportVolume, times, errors))
            return false;
        // The key is a plain pointer and keeps no part alive.
        filled.parts[part] = times;
        filled.partScanTime += times.part;
        filled.supportScanTime += times.support;
    }
    // Needs the final height range, so it comes after the loop.
    filled.recoatTime = PlatformRecoatTime(filled, machine);
    filled.valid = true;
    cache = std::move(filled);
    return true;
}

void CDlgLaserPower::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, int(kPower), power);
    // The limits are the smallest normal and the largest float, so 0 and negative powers are
    // refused. MFC expects this check right after the DDX call for the same field.
    DDV_MinMaxFloat(dx, power, 1.1754944e-38f, 3.4028235e38f);
}

bool MLazerPower::AskLaserPower(CWnd* parent)
{
    m_asked = false;
    if (!m_parameters.AskLaserPowerDuringEstimation)
        return false;
    // The dialog's own answer is not examined: Cancel leaves its field at the current power.
    CDlgLaserPower dialog(m_parameters.LaserPower, parent);
    dialog.DoModal();
    m_saved = m_parameters.LaserPower;
    m_parameters.LaserPower = dialog.power;
    m_parameters.AskLaserPowerDuringEstimation = false;
    m_asked = true;
    return true;
}

MLazerPower::~MLazerPower()
{
    // If the question is still off, the answered power stays in the parameters. They are held by
    // reference and must outlive this object.
    if (m_asked && m_parameters.AskLaserPowerDuringEstimation)
        m_parameters.LaserPower = float(m_saved);
}

} // namespace buildtime
