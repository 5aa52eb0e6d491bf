#pragma once
// The questions and messages the quotation data put to the user. The quotation's dialogs
// answer them once the interface is up; until then (and in tests) a scripted prompter
// records every message and gives the answers it was handed.
#include <deque>
#include <set>
#include <string>
#include <vector>

class MCurrencyTable;
struct NoCaseLess;
struct TuningReport;
class MPQCustomTunedTag;
class MPQProperty;
class MPQTechnologyList;

// The answers of a question box.
enum class PromptAnswer
{
    Cancel,
    Yes,
    No,
};

class IQuotationPrompts {
public:
    virtual ~IQuotationPrompts() = default;
    // A message box with the error icon.
    virtual void ShowError(const std::wstring& text) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::wstring& text) = 0;
    // A record read from a file and the user's entry of the same name differ: 0 cancel,
    // 1 add the read one under another name, 2 take the read values into the list,
    // 3 take the list's values into the read record.
    virtual int ChoosePropertyConflict(const MPQProperty& read, const MPQProperty& present) = 0;
    // A question box with the exclamation icon, Yes and No (and Cancel when offered).
    virtual PromptAnswer Ask(const std::wstring& text, bool withCancel) = 0;
    // The new-technology-name dialog, started from `name`; false when cancelled.
    virtual bool ChooseTechnologyName(std::wstring& name, const MPQTechnologyList& list) = 0;
    // The currency conflict dialog: `own` becomes the table the user settles on; `keptOwn`
    // is set when the calculation's rates were kept. False when cancelled.
    virtual bool ResolveCurrencyConflict(MCurrencyTable& own, const MCurrencyTable& read, bool& keptOwn) = 0;
    // A tag read and the user's of the same name differ: 0 cancel, 1 add the read one
    // under another name, 2 replace the user's, 3 ignore the read one.
    virtual int ChooseTagConflict(const MPQCustomTunedTag& read, const MPQCustomTunedTag& present) = 0;
    // A one-line text entry started from `text`; false when cancelled.
    virtual bool AskText(const std::wstring& prompt, std::wstring& text) = 0;
    // The folder picker with the title, opened on `folder`; false when cancelled.
    virtual bool ChooseFolder(const std::wstring& title, std::wstring& folder) = 0;
    // A warning box with OK and Cancel; true for OK. Prompters without such a box take a
    // Yes of the question box as OK.
    virtual bool Confirm(const std::wstring& text) { return Ask(text, true) == PromptAnswer::Yes; }
    // The tuning run's progress window: opened before its reference files are read, told
    // each file's name, closed after.
    virtual void OpenTuningProgress() {}
    virtual void ShowTuningProgress(const std::wstring& /*fileName*/) {}
    virtual void CloseTuningProgress() {}
    // The technologies a tuning run takes: the prompt leaves in `names` only those chosen,
    // `current` offered ticked; false when cancelled.
    virtual bool ChooseTuningTechnologies(std::set<std::wstring, NoCaseLess>& /*names*/,
                                          const std::wstring& /*current*/)
    {
        return false;
    }
    // The tuning run's report.
    virtual void ShowTuningReport(const TuningReport& /*report*/) {}
};

// Records the messages in order and gives the conflict answers it was handed, then
// cancel.
class MScriptedQuotationPrompts : public IQuotationPrompts {
public:
    void ShowError(const std::wstring& text) override { errors.push_back(text); }
    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
    int ChoosePropertyConflict(const MPQProperty&, const MPQProperty&) override
    {
        if (conflictAnswers.empty())
            return 0;
        const int answer = conflictAnswers.front();
        conflictAnswers.pop_front();
        return answer;
    }
    // The answers handed, then No (Cancel when offered).
    PromptAnswer Ask(const std::wstring& text, bool withCancel) override
    {
        questions.push_back(text);
        if (askAnswers.empty())
            return withCancel ? PromptAnswer::Cancel : PromptAnswer::No;
        const PromptAnswer answer = askAnswers.front();
        askAnswers.pop_front();
        return answer;
    }
    // The names handed, then cancel.
    bool ChooseTechnologyName(std::wstring& name, const MPQTechnologyList&) override
    {
        if (technologyNames.empty())
            return false;
        name = technologyNames.front();
        technologyNames.pop_front();
        return true;
    }
    // Keeps the own table, or cancels when told to.
    bool ResolveCurrencyConflict(MCurrencyTable&, const MCurrencyTable&, bool& keptOwn) override
    {
        ++currencyConflicts;
        keptOwn = true;
        return !cancelCurrencyConflict;
    }
    // The answers handed, then cancel.
    int ChooseTagConflict(const MPQCustomTunedTag&, const MPQCustomTunedTag&) override
    {
        if (tagAnswers.empty())
            return 0;
        const int answer = tagAnswers.front();
        tagAnswers.pop_front();
        return answer;
    }
    // The texts handed, then cancel.
    bool AskText(const std::wstring& prompt, std::wstring& text) override
    {
        questions.push_back(prompt);
        if (texts.empty())
            return false;
        text = texts.front();
        texts.pop_front();
        return true;
    }
    // The folders handed, then cancel.
    bool ChooseFolder(const std::wstring& title, std::wstring& folder) override
    {
        questions.push_back(title);
        ++folderChoices;
        if (folders.empty())
            return false;
        folder = folders.front();
        folders.pop_front();
        return true;
    }
    void ShowTuningProgress(const std::wstring& fileName) override { progressFiles.push_back(fileName); }
    // Keeps those of the technologies handed (all when none were), or cancels when told to.
    bool ChooseTuningTechnologies(std::set<std::wstring, NoCaseLess>& names, const std::wstring& current) override;
    void ShowTuningReport(const TuningReport& report) override;
    std::vector<std::wstring> errors;
    std::vector<std::wstring> messages;
    std::vector<std::wstring> questions;
    std::deque<int> tagAnswers;
    std::deque<std::wstring> texts;
    std::deque<int> conflictAnswers;
    std::deque<PromptAnswer> askAnswers;
    std::deque<std::wstring> technologyNames;
    std::deque<std::wstring> folders;
    int folderChoices = 0;
    int currencyConflicts = 0;
    std::vector<std::wstring> progressFiles;
    std::vector<std::wstring> offeredTechnologies;
    std::wstring offeredCurrent;
    std::vector<std::wstring> tuningChoice;
    bool cancelTuningChoice = false;
    int tuningReports = 0;
    bool cancelCurrencyConflict = false;
};

namespace quotation {

// The prompter in force: the one installed, else a recording one of the module's own.
IQuotationPrompts& Prompts();
// Installs a prompter (not owned); null goes back to the module's own.
void SetPrompts(IQuotationPrompts* prompts);

} // namespace quotation
