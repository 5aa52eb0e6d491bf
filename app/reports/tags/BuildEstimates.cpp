/*
 * Turns build estimates into tag text, drawing on two sources reached through GetReportServices().
 * Consumption figures are copied once into a ConsumptionCache that the caller keeps, and
 * ConsumptionTagValue formats them from there. Durations come from the estimator in a process-wide
 * slot, which a BuildTimeEstimatorHold fills on construction and empties on destruction, so a hold
 * has to be alive when a duration is asked for. The name tests tell whether a tag belongs here; a
 * false result from a value function means that there is no text to print.
 */
#include "reports/tags/BuildEstimates.h"

#include <cmath>

#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "reports/engine/template/DocGenParser.h"

namespace reports {

namespace {

// Handed out by reference so that a hold can replace or reset the owned estimator in place. The
// slot is empty until a hold fills it.
std::unique_ptr<IBuildTimeEstimator>& CurrentEstimator()
{
    static std::unique_ptr<IBuildTimeEstimator> estimator;
    return estimator;
}

// The data set's wide-string property, when it has one.
bool TextProperty(const CorvanCore::PropertyCollection& properties, const std::wstring& name, std::wstring& value)
{
    // A missing property and one of another type both end as a null pointer here, and the value
    // then stays as it was.
    if (const auto* text = dynamic_cast<const CorvanCore::SimplePropertyValue<std::wstring>*>(properties.GetProperty(name))) {
        value = text->GetValue();
        return true;
    }
    return false;
}

std::wstring Joined(const std::vector<std::wstring>& pieces)
{
    std::wstring joined;
    for (const std::wstring& piece : pieces) {
        // The comma depends on the text so far, not on the position: "A" and "B" give "A, B",
        // while an empty first piece leaves no leading comma.
        if (!joined.empty())
            joined += L", ";
        joined += piece;
    }
    return joined;
}

} // namespace

std::wstring ReportText(unsigned id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// Characters outside A to Z stay as they are and the length does not change, so the result is
// independent of the locale and a position found in it also holds in the original text.
std::wstring LowerAscii(const std::wstring& text)
{
    std::wstring lower = text;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return lower;
}

bool EnsureConsumptionEstimate(ConsumptionCache& cache, CorvanCore::DataSet* set)
{
    if (cache.state == ConsumptionCache::Computed)
        return true;
    if (cache.state == ConsumptionCache::NotAvailable)
        return false;
    // Failure is recorded before the work starts, so the early returns below, and an exception
    // thrown on the way, leave the cache marked. The error box is therefore shown at most once per
    // cache.
    cache.state = ConsumptionCache::NotAvailable;
    const auto& estimate = GetReportServices().consumptionEstimate;
    if (!set || !estimate)
        return false;
    PrintConsumptionEstimation estimation;
    bool filled = false;
    // An exception from the service counts as an estimate that was not filled, so it does not
    // break off the report.
    try {
        filled = estimate(set, estimation);
    } catch (...) {
        filled = false;
    }
    if (!filled)
        return false;
    if (!estimation.error.empty()) {
        ::MessageBoxW(nullptr, estimation.error.c_str(), nullptr, MB_OK | MB_ICONERROR);
        return false;
    }
    for (const PrintConsumptionEstimation::Material& material : estimation.materials) {
        cache.resinNames.push_back(material.name);
        // Kept as a thousandth of the queue's amount; ConsumptionTagValue divides by 1000 once
        // more, so 2500000 is stored as 2500 and printed as 2.500.
        cache.modelAmounts.push_back(float(material.amount / 1000.0));
    }
    cache.supportAmount = float(estimation.supportAmount / 1000.0);
    // NaN, infinity and negative times become 0 first, because converting NaN or infinity to an
    // integer is undefined. 5430 seconds give 1 hour and 30 minutes; the seconds left over are
    // dropped.
    const int64_t seconds = std::isfinite(estimation.printSeconds) && estimation.printSeconds > 0
                                ? int64_t(estimation.printSeconds)
                                : 0;
    cache.hours = int32_t(seconds / 3600);
    cache.minutes = int32_t((seconds / 60) % 60);
    // The quality is the data set's own choice, else its printer's; nothing in the program
    // has to set it for the amounts and the time to be told.
    std::wstring quality;
    const auto& printerProperty = GetReportServices().printerProperty;
    if (TextProperty(*set, L"KyvernDriver.PrintQuality", quality) ||
        (printerProperty && printerProperty(nullptr, set, L"KyvernDriver.PrintQuality", quality) && !quality.empty())) {
        if (quality == L"HighQuality")
            cache.buildStyle = ReportText(kHighQualityText);
        else if (quality == L"HighSpeed")
            cache.buildStyle = ReportText(kHighSpeedText);
        else
            cache.buildStyle = quality;
    }
    // Set last, so that the state says Computed only once the fields are complete.
    cache.state = ConsumptionCache::Computed;
    return true;
}

// 5430 seconds become "0.063" days for a spreadsheet, and 1 hour and 30 minutes for a document.
// Both parts are rounded down but stay doubles, because the resource format reads floating-point
// arguments.
void FormatDuration(std::wstring& text, bool spreadsheet, double seconds)
{
    if (spreadsheet) {
        text = hvn::win::FormatW(L"%.3f", seconds / 86400.0);
        return;
    }
    const double quotient = seconds / 3600.0;
    const double hours = std::floor(quotient);
    const double minutes = std::floor((quotient - hours) * 60.0);
    CString formatted;
    formatted.Format(ReportText(kHoursMinutesFormat).c_str(), hours, minutes);
    text = formatted.GetString();
}

IBuildTimeEstimator* GetCurrentBuildTimeEstimator() { return CurrentEstimator().get(); }

BuildTimeEstimatorHold::BuildTimeEstimatorHold(CorvanCore::DataSet* set) : m_set(set)
{
    const auto& make = GetReportServices().makeBuildTimeEstimator;
    // Without a factory service the slot becomes null, and the duration functions then report
    // false.
    CurrentEstimator() = make ? make(set) : nullptr;
}

BuildTimeEstimatorHold::~BuildTimeEstimatorHold()
{
    // The estimator is destroyed before the service hears of it, so the callback already finds no
    // current estimator.
    CurrentEstimator().reset();
    if (const auto& released = GetReportServices().estimatorReleased)
        released(m_set);
}

bool IsConsumptionTag(const std::wstring& name)
{
    for (const wchar_t* tag : {L"ModelResin", L"BuildStyle", L"EstimatedModel", L"EstimatedSupport",
                               L"EstimatedBuildingTime"})
        if (tags::EqualNoCase(name, tag))
            return true;
    return false;
}

bool ConsumptionTagValue(ConsumptionCache& cache, CorvanCore::DataSet* set, const std::wstring& name,
                         std::wstring& value)
{
    // The name is tested first, so that a foreign tag does not set off the estimate.
    if (!IsConsumptionTag(name) || !EnsureConsumptionEstimate(cache, set))
        return false;
    if (tags::EqualNoCase(name, L"ModelResin")) {
        value = Joined(cache.resinNames);
    } else if (tags::EqualNoCase(name, L"BuildStyle")) {
        // With no quality found the tag fails instead of printing a blank.
        if (cache.buildStyle.empty())
            return false;
        value = cache.buildStyle;
    } else if (tags::EqualNoCase(name, L"EstimatedModel")) {
        std::vector<std::wstring> amounts;
        for (float amount : cache.modelAmounts)
            amounts.push_back(hvn::win::FormatW(L"%.3f", double(amount) / 1000.0));
        value = Joined(amounts);
    } else if (tags::EqualNoCase(name, L"EstimatedSupport")) {
        value = hvn::win::FormatW(L"%.3f", double(cache.supportAmount) / 1000.0);
    } else {
        // EstimatedBuildingTime is the one name left, so a tag added to IsConsumptionTag needs its
        // own branch above. The minutes are padded to two digits: 1 hour and 5 minutes print as
        // 1:05.
        value = hvn::win::FormatW(L"%d:%2.2d", cache.hours, cache.minutes);
    }
    return true;
}

bool IsDataSetDurationTag(const std::wstring& name)
{
    return tags::EqualNoCase(name, L"BuildTimeEstimation") || tags::EqualNoCase(name, L"ScanTimeEstimation") ||
           tags::EqualNoCase(name, L"RecoatTimeEstimation");
}

bool DataSetDurationValue(CorvanCore::DataSet* set, const std::wstring& name, int32_t outputMode, std::wstring& value)
{
    value.clear();
    IBuildTimeEstimator* estimator = GetCurrentBuildTimeEstimator();
    if (!estimator || !set)
        return false;
    double seconds = 0;
    if (tags::EqualNoCase(name, L"BuildTimeEstimation")) {
        if (!estimator->EstimateTotal(seconds, set))
            return false;
    } else {
        double partScan = 0, supportScan = 0, recoat = 0;
        if (!estimator->EstimateDataSet(partScan, supportScan, recoat, set))
            return false;
        seconds = tags::EqualNoCase(name, L"ScanTimeEstimation") ? partScan + supportScan : recoat;
    }
    FormatDuration(value, outputMode == kOutputSpreadsheet, seconds);
    return true;
}

bool PartDurationValue(CorvanCore::Part* part, CorvanCore::DataSet* set, bool hasMachine, const std::wstring& name,
                       int32_t outputMode, std::wstring& value)
{
    if (!hasMachine)
        return true;
    value.clear();
    IBuildTimeEstimator* estimator = GetCurrentBuildTimeEstimator();
    double partScan = 0, supportScan = 0;
    if (!estimator || !part || !estimator->EstimatePart(partScan, supportScan, part, set))
        return false;
    // The sum stands for names other than the two tested below.
    double seconds = partScan + supportScan;
    if (tags::EqualNoCase(name, L"StlPartScanTimeEstimation"))
        seconds = partScan;
    else if (tags::EqualNoCase(name, L"StlSupportScanTimeEstimation"))
        seconds = supportScan;
    FormatDuration(value, outputMode == kOutputSpreadsheet, seconds);
    return true;
}

} // namespace reports
