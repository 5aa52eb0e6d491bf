#pragma once
// The fit of a technology's general scale to reference quotations: the scale that makes
// the sum of the model's prices over the chosen references equal to the sum of their
// targets, and the report rows of target, new price and deviation per reference.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "tooling/quotation/CurrencyTable.h"

class CPricoraCalc;
class CPricoraTuningParameters;
class IQuotationPrompts;

// A reference quotation and the name of the file it came from (with its extension).
struct TuningReference {
    std::wstring fileName;
    std::unique_ptr<CPricoraCalc> calc;
};

// Names ordered and compared without regard to case.
struct NoCaseLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
using TechnologyNameSet = std::set<std::wstring, NoCaseLess>;

struct TuningReportRow {
    float target = 0;
    float newPrice = 0;
    float difference = 0;
    int32_t deviation = 0; // percent; 0 for a target of 0
    // A target of 0 gives no deviation; such a row stays out of both means.
    bool hasDeviation = true;
    std::wstring fileName;
};

struct TuningReport {
    std::vector<TuningReportRow> rows;
    double meanDifference = 0;
    int32_t meanDeviation = 0; // percent
    // Rows the means were taken over.
    size_t meanRows = 0;
    float previousScale = 0;
    float newScale = 0;
};

// The technology's tuning folder, the current user's value "Tuning Directory" under
// "SOFTWARE\Harrowgrove\PricoraExpert\Tuning\<name>"; empty when missing. A name that
// cannot be a registry key (empty, or with a backslash) has no folder: reading gives the
// empty text and storing is refused (false).
std::wstring ReadTuningDirectory(const std::wstring& technologyName);
bool StoreTuningDirectory(const std::wstring& technologyName, const std::wstring& folder);

// A report row: the difference target − new price and the new price's deviation from the
// target in whole percent, rounded half up before the sign turns.
TuningReportRow MakeTuningReportRow(float target, float newPrice, std::wstring fileName);

// The current technologies' names of the references.
TechnologyNameSet ReferenceTechnologyNames(const std::vector<TuningReference>& references);

// Keeps the references whose technology is chosen, leaving out (message 34483) those in
// their tuning phase without a goal; fits the tuned technology's GeneralScale in the
// comparison currency and fills the report. False when the model prices sum to 0 (message
// 34486; the scale is then 100). Message 34490 tells that a reference outside its tuning
// phase counted with its own price.
bool TuneGeneralScale(std::vector<TuningReference>& references, const TechnologyNameSet& chosen,
                      CPricoraTuningParameters& tuned, const MCurrencyCode& currency, IQuotationPrompts& prompts,
                      TuningReport& report);

// Appends every quotation read from the folder's files of that extension (letter case
// ignored, in name order), each file's name shown in the tuning progress. A file that cannot
// be opened is told (message 34484) and skipped, one without a quotation is skipped quietly,
// one whose quotation cannot be read shows the reader's error.
void LoadReferenceQuotations(const std::wstring& folder, const std::wstring& extension,
                             std::vector<TuningReference>& references, IQuotationPrompts& prompts);

// The whole tuning run over the technology: the folder (kept as its tuning folder), the
// reference files, the choice of technologies, the fit and its report. Only the technology's
// GeneralScale changes; false when the run stopped before a new scale was set.
bool AutoTune(CPricoraTuningParameters& tuned, const MCurrencyCode& currency, IQuotationPrompts& prompts);
