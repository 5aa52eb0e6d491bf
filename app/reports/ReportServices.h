#pragma once
// What the report tags ask of subsystems that sit beside the report module: the machine's
// build-time estimator, the print queue's consumption estimate, the cost texts of the
// document, the fixture module's loops and the rows of the part list. The shell fills the
// slots at start-up with what the program has; an empty slot makes its tags fail, as a
// missing estimator or print queue does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CorvanCore {
class DataSet;
class IDataItem;
class Part;
} // namespace CorvanCore

namespace reports {

class IDocGenLoopParser;
class IDocGenPlainParser;
struct MSViewParams;

// Durations in seconds; false when the estimate cannot be made.
class IBuildTimeEstimator {
public:
    virtual ~IBuildTimeEstimator() = default;
    virtual bool EstimatePart(double& partScan, double& supportScan, CorvanCore::Part* part,
                              CorvanCore::DataSet* set) = 0;
    virtual bool EstimateDataSet(double& partScan, double& supportScan, double& recoat, CorvanCore::DataSet* set) = 0;
    virtual bool EstimateTotal(double& buildTime, CorvanCore::DataSet* set) = 0;
};

// The print queue's estimate of one build.
struct PrintConsumptionEstimation {
    struct Material {
        std::wstring name;
        double amount = 0;
    };
    std::vector<Material> materials;
    double supportAmount = 0;
    double printSeconds = 0;
    // Shown to the user when not empty; the estimate then counts as failed.
    std::wstring error;
};

struct ReportServices {
    // A new estimator for the data set's machine (a default machine when it has none); the
    // document parser owns it while it lives. Unset: no estimator, the time tags fail.
    std::function<std::unique_ptr<IBuildTimeEstimator>(CorvanCore::DataSet*)> makeBuildTimeEstimator;
    // Called when a document parser's estimator goes, for the machine of the data set.
    std::function<void(CorvanCore::DataSet*)> estimatorReleased;
    // The print queue serving the data set's printer fills the estimate; false when there
    // is no print queue or printer (a thrown error counts as false too).
    std::function<bool(CorvanCore::DataSet*, PrintConsumptionEstimation&)> consumptionEstimate;
    // A text property of the print queue's printer for the part (then the data set):
    // "KyvernDriver.SurfaceStyle" and the like. Unset: the print queue is not there.
    std::function<bool(CorvanCore::Part*, CorvanCore::DataSet*, const std::wstring& name, std::wstring& value)>
        printerProperty;
    // The document's cost estimation text for a cost code; false without a price.
    std::function<bool(int32_t code, std::wstring& text)> costEstimation;
    // The fixture module's loop of a kind (4 base plates, 5 fixtures, 6 beams); null when
    // the data set holds none of them.
    std::function<IDocGenLoopParser*(int32_t kind, IDocGenPlainParser* next, CorvanCore::DataSet*)> fixtureLoop;
    // The rows of the part list in order (rows that are not parts count); unset: the parts
    // of the data set in its order.
    std::function<std::vector<CorvanCore::IDataItem*>(CorvanCore::DataSet*)> partListRows;
    // Whether the project document has its measurement manager; unset: it has.
    std::function<bool()> hasMeasurementManager;
    // Parts swapped to disk are loaded before bad edges are counted; false when the user
    // declined. Unset: nothing to load.
    std::function<bool()> ensurePartsInMemory;
    // Pictures of report tags: a JPEG of the part (or of the data set's platform) under
    // the picture parameters; true with its path. The part snapshot renderer fills them.
    std::function<bool(CorvanCore::Part*, CorvanCore::DataSet*, const MSViewParams&, bool showDimensions,
                       std::wstring& path)>
        renderPartPicture;
    std::function<bool(CorvanCore::DataSet*, const MSViewParams&, bool showDimensions, std::wstring& path)>
        renderPlatformPicture;
    // The user's answer to a prompt tag: true with the typed value on OK. Unset: the
    // prompt dialog over the main window.
    std::function<bool(const std::wstring& prompt, const std::wstring& caption, std::wstring& value)> askUserValue;
};

ReportServices& GetReportServices();

} // namespace reports
