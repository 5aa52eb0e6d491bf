#include "machines/buildprep/ReportBuildTime.h"

#include <memory>

#include "machines/MSAXMachine.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "reports/ReportServices.h"
#include "ui/machines/buildtime/BuildTimeEstimator.h"

namespace buildprep {

namespace {

// The report's questions in the estimator's own terms; each kind of estimation error is
// told once while the report is written.
class ReportEstimator : public reports::IBuildTimeEstimator {
public:
    explicit ReportEstimator(const MSAXMachine& machine)
        : m_estimator(machine, std::make_unique<buildtime::BuildTimeEstimatonErrorHandlerBase>())
    {
    }

    bool EstimatePart(double& partScan, double& supportScan, CorvanCore::Part* part,
                      CorvanCore::DataSet* set) override
    {
        double times[2] = {};
        if (!m_estimator.GetPartBuildTime(times, part, set))
            return false;
        partScan = times[0];
        supportScan = times[1];
        return true;
    }
    bool EstimateDataSet(double& partScan, double& supportScan, double& recoat, CorvanCore::DataSet* set) override
    {
        double times[3] = {};
        if (!m_estimator.GetBuildTimes(times, set))
            return false;
        partScan = times[0];
        supportScan = times[1];
        recoat = times[2];
        return true;
    }
    bool EstimateTotal(double& buildTime, CorvanCore::DataSet* set) override
    {
        return m_estimator.GetTotalBuildTime(buildTime, set);
    }

private:
    buildtime::BuildTimeEstimatorCached m_estimator;
};

} // namespace

void InstallReportBuildTime(bool install)
{
    auto& slot = reports::GetReportServices().makeBuildTimeEstimator;
    if (!install) {
        slot = nullptr;
        return;
    }
    slot = [](CorvanCore::DataSet* set) -> std::unique_ptr<reports::IBuildTimeEstimator> {
        const MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
        return std::make_unique<ReportEstimator>(machine ? machine->GetMachineDefinition() : MSAXMachine());
    };
}

} // namespace buildprep
