// The prompter in force.
#include "tooling/quotation/QuotationPrompts.h"

namespace {

IQuotationPrompts* g_installedQuotationPrompts = nullptr;

} // namespace

namespace quotation {

IQuotationPrompts& Prompts()
{
    static MScriptedQuotationPrompts fallback;
    return g_installedQuotationPrompts ? *g_installedQuotationPrompts : fallback;
}

void SetPrompts(IQuotationPrompts* prompts)
{
    g_installedQuotationPrompts = prompts;
}

} // namespace quotation
