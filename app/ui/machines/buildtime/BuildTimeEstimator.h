#pragma once
// The one way the program asks how long a build takes: IBuildTimeEstimator, answered by
// BuildTimeEstimatorCached on a private copy of the machine definition. The per-part times
// of a data set are computed once and kept; the laser power is asked at most once per
// machine setting; the total comes from the SLA model or from the self-learning fit.
// And the platform prices the machine's cost fragments give.
#include <cstdint>
#include <memory>

#include "ui/machines/buildtime/SlaBuildTime.h"

class MSAXMachine;
namespace CorvanCore {
class Database;
class DataSet;
class Part;
} // namespace CorvanCore

namespace buildtime {

class IBuildTimeEstimator {
public:
    virtual ~IBuildTimeEstimator() = default;
    // Part scan time and support scan time of a part of the data set the cache was filled
    // for; false for another part.
    virtual bool GetPartBuildTime(double times[2], const CorvanCore::Part* part, const CorvanCore::DataSet* set) = 0;
    // Part scan, support scan and recoat time of the data set.
    virtual bool GetBuildTimes(double times[3], const CorvanCore::DataSet* set) = 0;
    // Seconds; false (nothing written) when the machine's method gives none.
    virtual bool GetTotalBuildTime(double& seconds, const CorvanCore::DataSet* set) = 0;
};

class BuildTimeEstimatorCached : public IBuildTimeEstimator {
public:
    // Texts of the self-learning path's refusals.
    enum Text : unsigned { kTextTooFewSamples = 2196, kTextFewerSamplesThanFactors = 2197, kTextNoLaserPower = 2198 };

    // Takes over the error handler (null: a message-box reporter with repeats suppressed).
    BuildTimeEstimatorCached(const MSAXMachine& machine, std::unique_ptr<IBuildTimeEstimatonErrorHandler> errors);
    ~BuildTimeEstimatorCached() override;
    BuildTimeEstimatorCached(const BuildTimeEstimatorCached&) = delete;
    BuildTimeEstimatorCached& operator=(const BuildTimeEstimatorCached&) = delete;

    // A new private copy; the cache empties and the laser power will be asked again.
    void SetMachine(const MSAXMachine& machine);
    const MSAXMachine& Machine() const { return *m_machine; }

    bool GetPartBuildTime(double times[2], const CorvanCore::Part* part, const CorvanCore::DataSet* set) override;
    bool GetBuildTimes(double times[3], const CorvanCore::DataSet* set) override;
    bool GetTotalBuildTime(double& seconds, const CorvanCore::DataSet* set) override;

    // The fit of the measured platforms applied to the data set's parts; false, with a
    // message, when the machine has too few records or no laser power is given.
    bool EstimateSelfLearning(const CorvanCore::DataSet* set, double& seconds);

    // How often the cache was filled (one fill per machine setting).
    int CacheFills() const { return m_fills; }

private:
    void AskLaserPowerOnce();
    bool FillCache(const CorvanCore::DataSet* set);

    std::unique_ptr<MSAXMachine> m_machine;
    std::unique_ptr<MLazerPower> m_laserPower;
    MBuildTimeCache m_cache;
    std::unique_ptr<IBuildTimeEstimatonErrorHandler> m_errors;
    bool m_laserPowerAsked = false;
    int m_fills = 0;
};

// The prices of the active platform, one per priced dependency code, and their total.
struct MPricesCache {
    double prices[20] = {};
    uint32_t mask = 0; // bit = dependency code
    double total = 0;
    int32_t count = 0;
    bool held = false;

    void Drop() { *this = MPricesCache{}; }
};
MPricesCache& PlatformPrices();

// Prices the active platform by its machine's cost fragments. False when the platform has
// no machine, or a fragment needs the estimated build time and none can be estimated.
bool ComputePlatformPrices(CorvanCore::Database* database);
// The price of one dependency code (the total when the machine has one fragment); the held
// prices are dropped afterwards, so the next query computes again.
bool GetPlatformPrice(CorvanCore::Database* database, int32_t code, double& price);

} // namespace buildtime
