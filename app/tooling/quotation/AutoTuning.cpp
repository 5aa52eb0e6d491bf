#include "tooling/quotation/AutoTuning.h"
#include <cmath>
#include <limits>
#include "common/strings/MString.h"
#include "platform/mfc/CString.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/Technology.h"
#include "tooling/quotation/TextRules.h"

namespace {

constexpr unsigned kNoGoalText = 34483;
constexpr unsigned kNoModelText = 34486;
constexpr unsigned kOwnPriceText = 34490;

// The part of the price the technology's factors make: the cost lines with their
// percentage and the diverse costs taken off.
double Extras(const CPricoraCalc& q)
{
    return double(q.GetDetailedCostsTotal()) * (double(q.additionalPercentage) / 100.0 + 1.0) + double(q.diverseCosts);
}

// Truncated toward zero, the 32-bit range first.
int64_t ModelValue(double value)
{
    if (std::isnan(value))
        return 0;
    const double lo = double(std::numeric_limits<int32_t>::min()), hi = double(std::numeric_limits<int32_t>::max());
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
    ownPrice = true;
    return q.GetQuotation();
}

const wchar_t* const kTuningDirectoryValue = L"Tuning Directory";

std::wstring TuningKey(const std::wstring& name)
{
    return L"SOFTWARE\\Harrowgrove\\PricoraExpert\\Tuning\\" + name;
}

} // namespace

std::wstring ReadTuningDirectory(const std::wstring& technologyName)
{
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

TechnologyNameSet ReferenceTechnologyNames(const std::vector<TuningReference>& references)
{
    TechnologyNameSet names;
    for (const TuningReference& r : references)
        if (const CPricoraTuningParameters* t = r.calc ? r.calc->CurrentTechnology() : nullptr)
            names.insert(t->Name);
    return names;
}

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
    tuned.GeneralScale = 100.0f;
    bool ownPrice = false;
    double targets = 0.0, models = 0.0;
    for (TuningReference& r : references) {
        CPricoraCalc& q = *r.calc;
        const CPricoraTuningParameters own = *q.CurrentTechnology();
        const float target = Target(q, double(q.quotationGoal) - Extras(q), ownPrice);
        targets += ToComparison(q, own, currency, target);
        q.ApplyTunedTechnology(CPricoraTuningParameters(tuned));
        models += double(ModelValue(double(q.GetQuotation()) - Extras(q)));
        q.ApplyTunedTechnology(own);
    }
    if (models == 0.0) {
        prompts.ShowMessage(quotation::ResourceText(kNoModelText));
        report.newScale = tuned.GeneralScale;
        return false;
    }
    tuned.GeneralScale = float(targets / models) * 100.0f;
    report.newScale = tuned.GeneralScale;

    double absolute = 0.0, relative = 0.0;
    for (TuningReference& r : references) {
        CPricoraCalc& q = *r.calc;
        const CPricoraTuningParameters own = *q.CurrentTechnology();
        const float target = ToComparison(q, own, currency, Target(q, double(q.quotationGoal), ownPrice));
        q.ApplyTunedTechnology(CPricoraTuningParameters(tuned));
        TuningReportRow row;
        row.target = target;
        row.newPrice = q.GetQuotation();
        row.difference = target - row.newPrice;
        row.fileName = r.fileName;
        absolute += std::fabs(double(row.difference));
        if (target != 0.0f) {
            relative += std::fabs(double(row.difference) / double(target));
            row.deviation = -int32_t(std::floor(100.0 * double(row.difference) / double(target) + 0.5));
        }
        report.rows.push_back(row);
    }
    if (ownPrice)
        prompts.ShowMessage(quotation::ResourceText(kOwnPriceText));
    const double n = double(report.rows.size());
    report.meanDifference = std::floor(absolute / n);
    report.meanDeviation = int32_t(std::floor(100.0 * relative / n + 0.5));
    return true;
}
