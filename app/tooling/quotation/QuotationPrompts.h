#pragma once
// The questions and messages the quotation data put to the user. The quotation's dialogs
// answer them once the interface is up; until then (and in tests) a scripted prompter
// records every message and gives the answers it was handed.
#include <string>
#include <vector>

class IQuotationPrompts {
public:
    virtual ~IQuotationPrompts() = default;
    // A message box with the error icon.
    virtual void ShowError(const std::wstring& text) = 0;
};

// Records the messages in order.
class MScriptedQuotationPrompts : public IQuotationPrompts {
public:
    void ShowError(const std::wstring& text) override { errors.push_back(text); }
    std::vector<std::wstring> errors;
};

namespace quotation {

// The prompter in force: the one installed, else a recording one of the module's own.
IQuotationPrompts& Prompts();
// Installs a prompter (not owned); null goes back to the module's own.
void SetPrompts(IQuotationPrompts* prompts);

} // namespace quotation
