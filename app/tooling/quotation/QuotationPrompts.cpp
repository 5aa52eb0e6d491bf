// The prompter in force.
#include "tooling/quotation/QuotationPrompts.h"

#include <iterator>

#include "tooling/quotation/AutoTuning.h"

namespace {

IQuotationPrompts* g_installedQuotationPrompts = nullptr;

} // namespace

bool MScriptedQuotationPrompts::ChooseTuningTechnologies(TechnologyNameSet& names, const std::wstring& current)
{
    // Recorded before the cancel test, so the offer can be checked after a cancelled choice too.
    offeredTechnologies.assign(names.begin(), names.end());
    offeredCurrent = current;
    if (cancelTuningChoice)
        return false;
    if (tuningChoice.empty())
        return true;
    const TechnologyNameSet kept(tuningChoice.begin(), tuningChoice.end());
    // Drops each offered name that was not chosen; a chosen name that was not offered is not
    // added. The erase returns the next iterator, as the erased one is no longer valid.
    for (auto it = names.begin(); it != names.end();)
        it = kept.count(*it) ? std::next(it) : names.erase(it);
    return true;
}

void MScriptedQuotationPrompts::ShowTuningReport(const TuningReport&)
{
    ++tuningReports;
}

namespace quotation {

IQuotationPrompts& Prompts()
{
    // Made on the first call and kept, so its records outlast a prompter installed in between.
    static MScriptedQuotationPrompts fallback;
    return g_installedQuotationPrompts ? *g_installedQuotationPrompts : fallback;
}

void SetPrompts(IQuotationPrompts* prompts)
{
    g_installedQuotationPrompts = prompts;
}

} // namespace quotation
