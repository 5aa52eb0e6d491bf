#pragma once
// The currency rates dialog: one row per currency of its own copy of the table (base radio,
// code, name, rate and, from the fifth row on, a remove button), an add button below. Rows
// past the table's count are hidden and the dialog shrinks by their pitch. The caller copies
// the quotation's table in and, after OK, hands the edited table to the quotation.
#include "tooling/quotation/CurrencyTable.h"
#include "tooling/quotation/ui/settings/CurrencyRates.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CPricoraCalc;

class CDlgCurrencyRate : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 43250;
    static constexpr UINT kRadio = 43300, kCode = 43330, kName = 43360, kRate = 43390, kRemove = 43420;
    static constexpr UINT kAdd = 43251, kGroup = 43252, kHelp = 9;

    // The calculation only answers which currencies are in use; it may be null.
    explicit CDlgCurrencyRate(const CPricoraCalc* calc, CWnd* parent = nullptr);

    MCurrencyTable table;
    // Whether the table was saved to the registry at OK.
    bool savedToRegistry = false;

    // The row's edits into the table, as their focus loss does; false when refused.
    bool CommitRow(int row);
    void OnAdd();
    void OnRemove(UINT id);
    void OnBaseChosen(UINT id);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnRowEditLeft(UINT id);
    void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    void FillRow(int row);
    void ShowRow(int row, bool show);
    void MarkBase();
    // Moves the add and bottom buttons by `rows` row pitches and resizes the frame and group.
    void Grow(int rows);

    const CPricoraCalc* m_calc;
    int m_pitch = 0;
    int m_shownRows = quotation::settings::kMaxCurrencies;
    bool m_filling = false;
};
