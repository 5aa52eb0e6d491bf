#pragma once
// The workbook linked to a quotation: made from a template beside the exchange file, its
// tagged cells filled with the quotation's values, and bound cells read back for the custom
// tuned tags.
#include <functional>
#include <string>

#include "platform/mfc/CDialog.h"

class ICorvanDoc;
class MPricoraData;
class MPQCustomTunedTag;
namespace CorvanCore {
class DataSet;
}

namespace quotation {

// The asking and telling of the link, given by the caller so that the steps run without a
// screen in tests.
struct ExcelLinkPrompts {
    // Saves the exchange file when it does not exist yet; false when not saved.
    std::function<bool()> saveExchangeFile;
    // The quotation is already linked: true to go on, `makeBackup` as the user left it.
    std::function<bool(const std::wstring& workbook, bool& makeBackup)> confirmRelink;
    // The template the new workbook is made from; false when the user cancels.
    std::function<bool(std::wstring& templatePath)> chooseTemplate;
    // A message box with the text and the MB_ flags; its answer.
    std::function<int(const std::wstring& text, unsigned type)> message;
};

// Links the quotation to a new workbook made from a template (command 38072): the exchange
// file is saved first when it is missing; an existing link is replaced after the question,
// its workbook kept as ".xlk" when asked; a re-link cancelled or failed on the way leaves the
// old workbook and link as they were. True when the link is made and written into the
// exchange file.
bool LinkExcelWorkbook(MPricoraData& data, ICorvanDoc* document, CorvanCore::DataSet* set,
                       const ExcelLinkPrompts& prompts);

// The linked workbook brought up to date (command 38074 and the output page's Excel button):
// the workbook's bound cells read back, the quotation's values, custom tuned tag estimates
// among them, written into their cells. False when not linked or when the workbook could not
// be read or written (the user has been told).
bool RefreshWorkbook(MPricoraData& data, ICorvanDoc* document, CorvanCore::DataSet* set,
                     const ExcelLinkPrompts& prompts);

// The number the linked workbook holds for the custom tag's "_postcalc" cell; false when not
// linked, not bound, not a number or zero.
bool ReadLinkedValue(const MPQCustomTunedTag& tag, MPricoraData& data, float* value, const ExcelLinkPrompts& prompts);

// The question before a linked workbook is replaced.
class CDlgPQWarningExcelOverwrite : public CDialog {
public:
    enum { IDD = 4932, IDC_FILE_NAME = 4826, IDC_MAKE_BACKUP = 4827 };
    explicit CDlgPQWarningExcelOverwrite(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    int makeBackup = 1;
    CString fileName;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The link's prompts with the program's dialogs and message boxes over `document`.
ExcelLinkPrompts ScreenExcelLinkPrompts(ICorvanDoc* document);

} // namespace quotation
