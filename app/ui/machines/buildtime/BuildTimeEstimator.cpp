/*
 * Estimates how long a data set takes to build on one machine, and prices the active platform by
 * that machine's cost fragments. Scan time queries first settle the laser power, then fill a cache
 * that serves later queries until SetMachine or a new laser power empties it. The total falls back
 * on the self-learning fit when the SLA times can't be had. Pricing creates its own estimator when
 * a fragment depends on time, and leaves its results in one program-wide MPricesCache, which a new
 * laser power also drops.
 */
#include "ui/machines/buildtime/BuildTimeEstimator.h"

#include <vector>

#include "machines/MSAXMachine.h"
#include "machines/process/MCostFragments.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "ui/machines/buildtime/SelfLearningEstimate.h"

namespace buildtime {

namespace {

std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet* set)
{
    return CorvanCore::ItemsOf<CorvanCore::Part>(set);
}

} // namespace

BuildTimeEstimatorCached::BuildTimeEstimatorCached(const MSAXMachine& machine,
                                                   std::unique_ptr<IBuildTimeEstimatonErrorHandler> errors)
    : m_errors(std::move(errors))
{
    if (!m_errors)
        m_errors = std::make_unique<BuildTimeEstimatonErrorHandlerBase>();
    SetMachine(machine);
}

// The laser-power scope goes before the copy it restores into.
BuildTimeEstimatorCached::~BuildTimeEstimatorCached()
{
    m_laserPower.reset();
}

void BuildTimeEstimatorCached::SetMachine(const MSAXMachine& machine)
{
    m_laserPowerAsked = false;
    // The scope restores into the present copy, so it has to go before that copy is replaced.
    m_laserPower.reset();
    // The new copy is complete before the old one is released, so a caller may pass Machine()
    // itself.
    m_machine = std::make_unique<MSAXMachine>(machine);
    m_cache.Clear();
}

void BuildTimeEstimatorCached::AskLaserPowerOnce()
{
    if (m_laserPowerAsked)
        return;
    // The scope works on the private copy's machine and resin data, so the caller's definition
    // keeps its own power.
    auto scope = std::make_unique<MLazerPower>(m_machine->GetBuildTimeCalculation().buildTime.machineAndResin);
    if (scope->AskLaserPower()) {
        // Prices remembered with the old power are computed again.
        PlatformPrices().Drop();
        m_cache.Clear();
    }
    // Kept as a member so that the power stays in force for later fills; letting the scope end
    // here would restore the old value.
    m_laserPower = std::move(scope);
    // Set whatever the answer was: a false from AskLaserPower isn't followed by a second question
    // until SetMachine.
    m_laserPowerAsked = true;
}

bool BuildTimeEstimatorCached::FillCache(const CorvanCore::DataSet* set)
{
    // The set isn't compared with the one used for the fill, so one estimator serves one data set
    // per machine setting.
    if (m_cache.valid)
        return true;
    if (!FillBuildTimeCache(m_cache, set, *m_machine, m_errors.get()))
        return false;
    ++m_fills;
    return true;
}

bool BuildTimeEstimatorCached::GetPartBuildTime(double times[2], const CorvanCore::Part* part,
                                                const CorvanCore::DataSet* set)
{
    AskLaserPowerOnce();
    if (!FillCache(set))
        return false;
    // Parts are looked up by address; for an unknown one the times stay unwritten.
    const auto found = m_cache.parts.find(part);
    if (found == m_cache.parts.end())
        return false;
    times[0] = found->second.part;
    times[1] = found->second.support;
    return true;
}

bool BuildTimeEstimatorCached::GetBuildTimes(double times[3], const CorvanCore::DataSet* set)
{
    AskLaserPowerOnce();
    if (!FillCache(set))
        return false;
    times[0] = m_cache.partScanTime;
    times[1] = m_cache.supportScanTime;
    times[2] = m_cache.recoatTime;
    return true;
}

bool BuildTimeEstimatorCached::GetTotalBuildTime(double& seconds, const CorvanCore::DataSet* set)
{
    switch (m_machine->GetBuildTimeCalculation().Method) {
    case BUILD_TIME_CALCULATIE::SlaParameters: {
        double times[3];
        if (GetBuildTimes(times, set)) {
            seconds = times[0] + times[1] + times[2];
            return true;
        }
        // The SLA path failed, so the measured platforms are tried before giving up.
        return EstimateSelfLearning(set, seconds);
    }
    case BUILD_TIME_CALCULATIE::SelfLearning:
        return EstimateSelfLearning(set, seconds);
    default:
        return false;
    }
}

bool BuildTimeEstimatorCached::EstimateSelfLearning(const CorvanCore::DataSet* set, double& seconds)
{
    const SELF_LEARNING_PARAMETERS& learned = m_machine->GetBuildTimeCalculation().selfLearning;
    if (learned.plateaus.size() < 2) {
        AfxMessageBox(kTextTooFewSamples, MB_OK);
        return false;
    }
    // The fit needs at least as many records as it has columns: 4 records for 5 columns are
    // refused, 5 are accepted.
    if (int(learned.plateaus.size()) < learned.CountRegressionColumns()) {
        AfxMessageBox(kTextFewerSamplesThanFactors, MB_OK);
        return false;
    }
    PLATEAU_DATA record;
    if (learned.LaserBased) {
        CDlgLaserPower dialog(0.0f);
        dialog.DoModal();
        // Only the power decides here, not the result of DoModal; zero counts as no power given.
        if (dialog.power == 0) {
            AfxMessageBox(kTextNoLaserPower, MB_OK);
            return false;
        }
        record.LaserPower = dialog.power;
    }
    MeasurePlatform(PartsOf(set), record);
    // The qualification is needed, as the member of the same name hides the namespace function.
    seconds = buildtime::EstimateSelfLearning(*m_machine, record);
    return true;
}

MPricesCache& PlatformPrices()
{
    static MPricesCache prices;
    return prices;
}

bool ComputePlatformPrices(CorvanCore::Database* database)
{
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
    if (!machine)
        return false;
    const MSAXMachine& definition = machine->GetMachineDefinition();
    const MCostFragments& fragments = definition.GetCostFragments();

    double estimated = 0;
    bool needsTime = false;
    // Looked up first so that a machine without a time-based fragment is priced with no estimate
    // and no question about laser power.
    for (const MCostFragment& f : fragments.fragments)
        needsTime = needsTime || f.Dependency == DependencyEstimatedTime;
    if (needsTime) {
        BuildTimeEstimatorCached estimator(definition, std::make_unique<BuildTimeEstimatonErrorHandlerBase>());
        const int32_t method = definition.GetBuildTimeCalculation().Method;
        bool known = false;
        if (method == BUILD_TIME_CALCULATIE::SlaParameters) {
            double times[3];
            if (estimator.GetBuildTimes(times, set)) {
                estimated = times[0] + times[1] + times[2];
                known = true;
            }
        }
        // Other methods give no time, and the function then returns false before it touches the
        // prices.
        if (!known && (method == BUILD_TIME_CALCULATIE::SlaParameters || method == BUILD_TIME_CALCULATIE::SelfLearning))
            known = estimator.EstimateSelfLearning(set, estimated);
        if (!known)
            return false;
    }

    MPricesCache& prices = PlatformPrices();
    // Tested only after the estimate, because a new laser power given there drops the held prices
    // and they must then be computed again.
    if (prices.held)
        return true;
    PLATEAU_DATA record;
    MeasurePlatform(PartsOf(set), record);
    PlateauRow row;
    PlateauToRow(record, row);
    prices.Drop();
    prices.count = int32_t(fragments.fragments.size());
    const double* v = row.values;
    for (size_t i = 0; i < fragments.fragments.size(); ++i) {
        const MCostFragment& f = fragments.fragments[i];
        // The row is indexed by dependency code, the same codes the fragments carry. The estimate
        // is still 0 when no fragment needs it.
        const double quantity = GetCostQuantity(int(i), v[DependencyVolume], v[DependencySupportVolume],
                                                v[DependencySurface], v[DependencyDeltaX], v[DependencyDeltaY],
                                                v[DependencyDeltaZ], v[DependencyNumberOfStls],
                                                v[DependencyBoundingBoxVolume], fragments, estimated);
        // The estimate is in seconds and its unit cost is per hour: 5400 s at a unit cost of 40
        // give 40 * 1.5 = 60.
        const double price = f.Dependency == DependencyEstimatedTime ? f.UnitCost * (quantity / 3600.0)
                                                                     : quantity * f.UnitCost;
        // The array has 20 places. Code 3 fills prices[3] and sets mask bit 8; a code outside 0 to
        // 19 counts in the total only.
        if (f.Dependency >= 0 && f.Dependency < 20) {
            prices.prices[f.Dependency] = price;
            prices.mask |= 1u << f.Dependency;
        }
        prices.total += price;
    }
    prices.held = true;
    return true;
}

bool GetPlatformPrice(CorvanCore::Database* database, int32_t code, double& price)
{
    MPricesCache& prices = PlatformPrices();
    const bool computed = ComputePlatformPrices(database);
    bool found = false;
    if (computed && prices.count > 0) {
        // A single fragment answers for whatever code is asked, even one outside the array.
        if (prices.count == 1) {
            price = prices.total;
            // The mask tells a price of zero from a code that no fragment priced; in the second
            // case price stays unwritten.
            found = true;
        } else if (code >= 0 && code < 20 && (prices.mask & (1u << code))) {
            price = prices.prices[code];
            found = true;
        }
    }
    prices.Drop();
    return found;
}

} // namespace buildtime
