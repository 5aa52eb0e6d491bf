#pragma once
// The currency tables of the program and of a quotation file side by side, when the file's
// table has a currency the program lacks or rates one differently: the user keeps one table
// and picks the currencies found in only one of them to carry over. OK rewrites the program's
// table and stores it; Cancel leaves both tables alone (the file is then not read).
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/CurrencyTable.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgPQConflictCurrency : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 820, kProgramList = 1340, kFileList = 1341, kOnlyOneList = 1342,
                          kDisplay = 4793, kChoice = 1063;

    // `keptOwn` is set when the program keeps its table.
    CDlgPQConflictCurrency(bool& keptOwn, MCurrencyTable& program, const MCurrencyTable& file, CWnd* parent = nullptr);

    // A row of a list: the currency's code and its value against the display currency.
    struct Row {
        std::wstring code;
        double value = 0.0;
        bool fromFile = false;
    };
    const std::vector<Row>& ProgramRows() const { return m_program; }
    const std::vector<Row>& FileRows() const { return m_file; }
    const std::vector<Row>& OnlyOneRows() const { return m_onlyOne; }
    const MCurrencyCode& Display() const { return m_display; }

    // The display currency handler, after the combo box's selection changed.
    void OnDisplayChanged();
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowRows();

    bool& m_keptOwn;
    MCurrencyTable& m_programTable;
    MCurrencyTable m_fileTable;
    MCurrencyCode m_display;
    std::vector<Row> m_program, m_file, m_onlyOne;
    CListCtrl m_programList, m_fileList, m_onlyOneList;
    CComboBox m_displayBox;
};

namespace quotation::ui {

// A currency's rate expressed against the display currency: rate(X) · rate(base) / rate(D),
// all from the table; the rate itself when D is not in the table.
double CurrencyValue(const MCurrencyTable& table, const MCurrency& currency, const MCurrencyCode& display);

} // namespace quotation::ui
