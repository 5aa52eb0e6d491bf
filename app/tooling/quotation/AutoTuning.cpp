/*
 * Fits a technology's general scale so that the prices it yields come close to those of reference
 * quotations kept in a folder. AutoTune drives the run: it asks for the folder, reads the
 * quotations found there, lets the user choose among the technologies they use, then hands both to
 * TuneGeneralScale and shows the report. The calculations are shared working state: tuning swaps
 * the technology inside them, so figures that depend on a quotation's own technology must be taken
 * before the swap. The chosen folder is kept in the registry per technology name and offered again
 * on the next run.
 */
#include "tooling/quotation/AutoTuning.h"
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <limits>
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "common/strings/MString.h"
#include "platform/mfc/CString.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/Technology.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/exchange/QuotationSnapshots.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"

namespace {

constexpr unsigned kNoGoalText = 34483;
constexpr unsigned kNoModelText = 34486;
constexpr unsigned kOwnPriceText = 34490;
constexpr unsigned kFolderTitleText = 34481;
constexpr unsigned kNoReferenceText = 34482;
constexpr unsigned kCannotOpenText = 34484;
constexpr unsigned kUnreadableText = 35274;
constexpr unsigned char kToolingMajor = 7;

// The part of the price the technology's factors make: the cost lines with their
// percentage and the diverse costs taken off.
double Extras(const CPricoraCalc& q)
{
    // Callers subtract this sum. With cost lines of 200, 10 percent and diverse costs of 50 it is
    // 200 * 1.1 + 50 = 270, so a goal of 1000 leaves 730 to tune against.
    return double(q.GetDetailedCostsTotal()) * (double(q.additionalPercentage) / 100.0 + 1.0) + double(q.diverseCosts);
}

// Truncated toward zero, the 32-bit range first.
int64_t ModelValue(double value)
{
    // NaN would pass through the clamp below, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    const double lo = double(std::numeric_limits<int32_t>::min()), hi = double(std::numeric_limits<int32_t>::max());
    // Clamping comes before the cast because an out-of-range double has no defined integer value.
    // 12.9 gives 12, -12.9 gives -12 and 3e9 gives 2147483647.
    return int64_t(int32_t(std::trunc(std::min(std::max(value, lo), hi))));
}

float ToComparison(const CPricoraCalc& q, const CPricoraTuningParameters& t, const MCurrencyCode& currency, float amount)
{
    return quotation::Convert(q.currencies, t.Currency, currency, amount);
}

// The goal's figure in the tuning phase; otherwise the quotation's own price, which the
// run then reports with 34490.
float Target(const CPricoraCalc& q, double goal, bool& ownPrice)
{
    if (q.tuningPhase)
        return float(goal);
    // The flag is only ever set here, so one variable can collect the answer over all references
    // and both passes.
    ownPrice = true;
    return q.GetQuotation();
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

// The folder's plain file names with that extension, in name order.
std::vector<std::wstring> FilesWithExtension(const std::wstring& folder, const std::wstring& extension)
{
    namespace fs = std::filesystem;
    std::vector<std::wstring> names;
    std::error_code failed;
    // With the error code a missing or unreadable folder gives an empty list instead of an
    // exception.
    fs::directory_iterator it(fs::path(hvn::win::WideToUtf8(folder)), failed);
    if (failed)
        return names;
    const std::wstring wanted = Lower(extension);
    for (const fs::directory_entry& entry : it) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored))
            continue;
        const std::wstring name = hvn::win::Utf8ToWide(entry.path().filename().string());
        // The name must be longer than the extension, so a file called just ".mte" is left out,
        // while "Part.MTE" matches ".mte".
        if (name.size() > wanted.size() && Lower(name.substr(name.size() - wanted.size())) == wanted)
            names.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes the order of loading and of the
    // report rows repeatable. Capitals sort before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

MTag* TopLevelTag(MFileTagged& file, const char* name)
{
    MTag pattern(name, kToolingMajor, 0);
    return file.FIND_TAG(nullptr, pattern, 0, true);
}

// The file's quotation read into a bare calculation; none (told when it is damaged) when the
// file holds none.
std::unique_ptr<CPricoraCalc> ReadReference(MFileTagged& file, IQuotationPrompts& prompts)
{
    const char* calcTag = "PECALC";
    // The outer tag decides which calculation tag to look for. A file with neither outer tag is
    // passed over without a message.
    if (!TopLevelTag(file, "PEFILE")) {
        if (!TopLevelTag(file, "TSFILE"))
            return nullptr;
        calcTag = "TSCALC";
    }
    MTag* tag = TopLevelTag(file, calcTag);
    // An empty calculation tag (files of early versions) holds no quotation to compare with.
    if (!tag || tag->GetSkip() <= 0)
        return nullptr;
    auto calc = std::make_unique<CPricoraCalc>(true);
    std::wstring error;
    bool keptOwnRates = false;
    if (!calc->Read(file, error, tag->m_vminor, true, keptOwnRates, false)) {
        prompts.ShowError(error.empty() ? quotation::ResourceText(kUnreadableText) : error);
        return nullptr;
    }
    return calc;
}

const wchar_t* const kTuningDirectoryValue = L"Tuning Directory";

std::wstring TuningKey(const std::wstring& name)
{
    return L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Tuning\\" + name;
}

} // namespace

std::wstring ReadTuningDirectory(const std::wstring& technologyName)
{
    // The name becomes part of a registry path, so it is checked before the key is built. An
    // unusable name and a missing value both give an empty folder.
    if (!quotation::IsUsableKeyName(technologyName))
        return {};
    MString text;
    if (!text.LOAD_REG_STRING(HKEY_CURRENT_USER, TuningKey(technologyName).c_str(), kTuningDirectoryValue))
        return {};
    return text.C_STR() ? text.C_STR() : L"";
}

bool StoreTuningDirectory(const std::wstring& technologyName, const std::wstring& folder)
{
    if (!quotation::IsUsableKeyName(technologyName))
        return false;
    const MString text(folder.c_str());
    return text.SAVE_REG_STRING(HKEY_CURRENT_USER, TuningKey(technologyName).c_str(), kTuningDirectoryValue);
}

bool NoCaseLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    return quotation::CompareNoCase(a, b) < 0;
}

TuningReportRow MakeTuningReportRow(float target, float newPrice, std::wstring fileName)
{
    TuningReportRow row;
    row.target = target;
    row.newPrice = newPrice;
    row.difference = target - newPrice;
    row.fileName = std::move(fileName);
    row.hasDeviation = target != 0.0f;
    // A positive deviation means the new price lies above the target: target 200 and new price 210
    // give a difference of -10, -5 percent before the sign is turned, and so 5.
    if (row.hasDeviation)
        row.deviation = -int32_t(std::floor(100.0 * double(row.difference) / double(target) + 0.5));
    return row;
}

TechnologyNameSet ReferenceTechnologyNames(const std::vector<TuningReference>& references)
{
    TechnologyNameSet names;
    for (const TuningReference& r : references)
        if (const CPricoraTuningParameters* t = r.calc ? r.calc->CurrentTechnology() : nullptr)
            names.insert(t->Name);
    return names;
}

// Works in two passes: the first sums targets and model prices to find the scale, the second
// prices each reference with it for the report. The caller's list is cut down to the references
// that take part.
bool TuneGeneralScale(std::vector<TuningReference>& references, const TechnologyNameSet& chosen,
                      CPricoraTuningParameters& tuned, const MCurrencyCode& currency, IQuotationPrompts& prompts,
                      TuningReport& report)
{
    report = {};
    std::vector<TuningReference> kept;
    for (TuningReference& r : references) {
        const CPricoraTuningParameters* t = r.calc ? r.calc->CurrentTechnology() : nullptr;
        if (!t || !chosen.count(t->Name))
            continue;
        // In the tuning phase the goal is the target, so a goal of 0 gives nothing to tune to; the
        // user is told and the reference is dropped.
        if (r.calc->tuningPhase && r.calc->quotationGoal == 0) {
            CString text;
            text.Format(quotation::ResourceText(kNoGoalText).c_str(), r.fileName.c_str());
            prompts.ShowMessage(static_cast<LPCWSTR>(text));
            continue;
        }
        kept.push_back(std::move(r));
    }
    references = std::move(kept);

    report.previousScale = tuned.GeneralScale;
    // Models are priced at a scale of 100, so the ratio of the sums converts directly into the new
    // scale.
    tuned.GeneralScale = 100.0f;
    bool ownPrice = false;
    double targets = 0.0, models = 0.0;
    for (TuningReference& r : references) {
        CPricoraCalc& q = *r.calc;
        // A copy, since the technology is replaced below and has to be put back afterwards.
        const CPricoraTuningParameters own = *q.CurrentTechnology();
        const float target = Target(q, double(q.quotationGoal) - Extras(q), ownPrice);
        targets += ToComparison(q, own, currency, target);
        q.ApplyTunedTechnology(CPricoraTuningParameters(tuned));
        models += double(ModelValue(double(q.GetQuotation()) - Extras(q)));
        // The second pass reads the own technology's currency again and, outside the tuning phase,
        // the own price, so the swap must be undone here.
        q.ApplyTunedTechnology(own);
    }
    // Guards the division below and also catches the case that no reference was left. The scale
    // then stays at 100 and the report has no rows.
    if (models == 0.0) {
        prompts.ShowMessage(quotation::ResourceText(kNoModelText));
        report.newScale = tuned.GeneralScale;
        return false;
    }
    // Targets of 1200 against models of 1000 give a scale of 120. Summing first lets expensive
    // quotations weigh more than cheap ones.
    tuned.GeneralScale = float(targets / models) * 100.0f;
    report.newScale = tuned.GeneralScale;

    double absolute = 0.0, relative = 0.0;
    for (TuningReference& r : references) {
        CPricoraCalc& q = *r.calc;
        const CPricoraTuningParameters own = *q.CurrentTechnology();
        const float target = ToComparison(q, own, currency, Target(q, double(q.quotationGoal), ownPrice));
        // This time the tuned technology stays in the calculation. The target had to be taken
        // before, as it may be the quotation's own price.
        q.ApplyTunedTechnology(CPricoraTuningParameters(tuned));
        TuningReportRow row = MakeTuningReportRow(target, q.GetQuotation(), r.fileName);
        // A target of 0 has no relative deviation; counting its difference alone would
        // skew the mean difference against the mean deviation.
        if (row.hasDeviation) {
            absolute += std::fabs(double(row.difference));
            relative += std::fabs(double(row.difference) / double(target));
            ++report.meanRows;
        }
        report.rows.push_back(row);
    }
    if (ownPrice)
        prompts.ShowMessage(quotation::ResourceText(kOwnPriceText));
    if (report.meanRows > 0) {
        const double n = double(report.meanRows);
        // Absolute values keep prices above and below target from cancelling out. The mean
        // difference is rounded down, 12.7 to 12, the mean deviation to the nearest percent, so 4,
        // 5 and 5 percent give 5.
        report.meanDifference = std::floor(absolute / n);
        report.meanDeviation = int32_t(std::floor(100.0 * relative / n + 0.5));
    }
    return true;
}

// Appends to the list, so it can be called once per extension. A file that cannot be opened or
// holds no usable quotation is skipped and the rest are still read.
void LoadReferenceQuotations(const std::wstring& folder, const std::wstring& extension,
                             std::vector<TuningReference>& references, IQuotationPrompts& prompts)
{
    for (const std::wstring& name : FilesWithExtension(folder, extension)) {
        const std::wstring path = quotation::JoinFolder(folder, name);
        prompts.ShowTuningProgress(name);
        MFileTagged file;
        if (!file.OPEN_READ(MFileName(path.c_str()))) {
            prompts.ShowMessage(hvn::win::FormatW(quotation::ResourceText(kCannotOpenText).c_str(), path.c_str()));
            continue;
        }
        std::unique_ptr<CPricoraCalc> calc = ReadReference(file, prompts);
        file.CLOSE();
        if (calc)
            references.push_back({name, std::move(calc)});
    }
}

bool AutoTune(CPricoraTuningParameters& tuned, const MCurrencyCode& currency, IQuotationPrompts& prompts)
{
    std::wstring folder = ReadTuningDirectory(tuned.Name);
    if (!prompts.ChooseFolder(quotation::ResourceText(kFolderTitleText), folder))
        return false;
    // Stored only after the user has confirmed a folder; the result is ignored, so a failed store
    // does not stop the run.
    StoreTuningDirectory(tuned.Name, folder);
    std::vector<TuningReference> references;
    prompts.OpenTuningProgress();
    LoadReferenceQuotations(folder, L".mte", references, prompts);
    LoadReferenceQuotations(folder, L".mts", references, prompts);
    prompts.CloseTuningProgress();
    if (references.empty()) {
        prompts.ShowMessage(quotation::ResourceText(kNoReferenceText));
        return false;
    }
    TechnologyNameSet names = ReferenceTechnologyNames(references);
    // The set goes in holding the technologies found and is used afterwards as the choice. Up to
    // this point the tuned parameters are untouched, so cancelling leaves them as they were.
    if (!prompts.ChooseTuningTechnologies(names, tuned.Name))
        return false;
    TuningReport report;
    if (!TuneGeneralScale(references, names, tuned, currency, prompts, report))
        return false;
    prompts.ShowTuningReport(report);
    return true;
}
