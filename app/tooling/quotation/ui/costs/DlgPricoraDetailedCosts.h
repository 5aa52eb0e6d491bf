#pragma once
// The detailed cost lines of a quotation in a report list: description, unit price in the
// quotation's main currency, quantity and the line's total. The dialog works on the list in
// place, so OK and Cancel both only close it; it keeps one blank line at the end for new
// input and can append the lines of another quotation file, converted to its currency.
#include <functional>
#include <string>
#include <vector>

#include "guicontrols/lists/MCtrlReport.h"
#include "tooling/quotation/CavityParameters.h"
#include "tooling/quotation/CurrencyTable.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CPricoraCalc;

class CDlgPricoraDetailedCosts : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 44100, kList = 44101, kDelete = 44102, kImport = 44103;
    static constexpr UINT kDescriptionTitle = 44110, kPriceTitle = 44111, kQuantityTitle = 44112,
                          kTotalTitle = 44113, kFilter = 44114, kImportTitle = 44115, kNotAQuotation = 44116,
                          kErrorCaption = 44117, kImportFailed = 44118;

    CDlgPricoraDetailedCosts(const CPricoraCalc& calc, std::vector<CPricoraDetailedCost>& lines,
                             const MCurrencyCode& currency, CWnd* parent = nullptr);

    // The file the import button reads; empty when the user cancels. The open-file dialog
    // unless replaced (tests).
    std::function<std::wstring()> chooseImportFile;

    // The rows read back into the lines, totals computed, a blank line kept at the end.
    void Recalculate();
    // The selected row's line removed, the rows filled again.
    void DeleteLine();
    // Appends the lines of the quotation file; false (the user told) when it fails.
    bool Import(const std::wstring& path);
    MCtrlReport& Report() { return m_report; }

protected:
    BOOL OnInitDialog() override;
    void OnDelete() { DeleteLine(); }
    void OnImport();
    void OnListChanged(NMHDR*, LRESULT* result);
    void OnListReturn(NMHDR*, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void Fill();
    void AddRow(const CPricoraDetailedCost& line);
    void SetRow(int row, const CPricoraDetailedCost& line);

    const CPricoraCalc& m_calc;
    std::vector<CPricoraDetailedCost>& m_lines;
    MCurrencyCode m_currency;
    MCtrlReport m_report;
    bool m_busy = false;
};
