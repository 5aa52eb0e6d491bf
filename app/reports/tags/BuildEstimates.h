#pragma once
// The build estimates a report states: the print queue's consumption estimate, kept once
// per document parser, the machine's build-time estimator that the living document parser
// owns, and the duration text shared by the document and part tags.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/ReportServices.h"

namespace reports {

// Report output modes: documents (Word) and spreadsheets (Excel).
enum : int32_t { kOutputDocument = 0, kOutputSpreadsheet = 1 };

// Texts of the estimates.
enum : unsigned {
    kHighQualityText = 34535,
    kHighSpeedText = 34536,
    // Takes two floating-point numbers: hours, then minutes.
    kHoursMinutesFormat = 34537,
};

struct ConsumptionCache {
    enum State : int32_t { NotComputed = 0, Computed = 1, NotAvailable = 2 };
    std::vector<std::wstring> resinNames;
    std::wstring buildStyle;
    std::vector<float> modelAmounts;
    float supportAmount = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t state = NotComputed;
};

// Fills the cache from the print queue at the first call; true while it holds an estimate.
// A failed estimate is not tried again.
bool EnsureConsumptionEstimate(ConsumptionCache& cache, CorvanCore::DataSet* set);

// A text of the language library; the ASCII letters of a tag text folded to lower case.
std::wstring ReportText(unsigned id);
std::wstring LowerAscii(const std::wstring& text);

// Spreadsheets count days ("%.3f" of seconds / 86400); documents get hours and minutes
// through the resource format.
void FormatDuration(std::wstring& text, bool spreadsheet, double seconds);

// The estimator of the living document parser; null while none lives.
IBuildTimeEstimator* GetCurrentBuildTimeEstimator();

// Held by a document parser: makes the data set's estimator the current one and takes it
// away again at the end (a later holder's estimator replaces an earlier one's).
class BuildTimeEstimatorHold {
public:
    explicit BuildTimeEstimatorHold(CorvanCore::DataSet* set);
    ~BuildTimeEstimatorHold();
    BuildTimeEstimatorHold(const BuildTimeEstimatorHold&) = delete;
    BuildTimeEstimatorHold& operator=(const BuildTimeEstimatorHold&) = delete;

private:
    CorvanCore::DataSet* m_set;
};

// The consumption tags (ModelResin, BuildStyle, EstimatedModel, EstimatedSupport,
// EstimatedBuildingTime); false when the name is none of them or the estimate is missing.
bool IsConsumptionTag(const std::wstring& name);
bool ConsumptionTagValue(ConsumptionCache& cache, CorvanCore::DataSet* set, const std::wstring& name,
                         std::wstring& value);

// BuildTimeEstimation, ScanTimeEstimation, RecoatTimeEstimation of the data set.
bool IsDataSetDurationTag(const std::wstring& name);
bool DataSetDurationValue(CorvanCore::DataSet* set, const std::wstring& name, int32_t outputMode, std::wstring& value);
// StlScanTimeEstimation and its two parts for one part; `hasMachine` false leaves the value
// as it came in and succeeds.
bool PartDurationValue(CorvanCore::Part* part, CorvanCore::DataSet* set, bool hasMachine, const std::wstring& name,
                       int32_t outputMode, std::wstring& value);

} // namespace reports
