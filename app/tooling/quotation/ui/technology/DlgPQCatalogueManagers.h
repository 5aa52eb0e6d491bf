#pragma once
// The injection material and machine managers: one catalogue of the quotation edited by
// name, its cost shown in a chosen currency, records added, deleted and saved to the
// catalogue's workbook; Cancel reads the workbook back. The two are twins over their record
// type; the base holds what they share.
#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/PropertyListFiles.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CPricoraCalc;

namespace quotation::catalogues {

// The ids and texts that tell the twins apart.
struct ManagerSpec {
    UINT templateId, nameBox, currencyBox, costEdit;
    std::vector<UINT> valueEdits;
    UINT newButton, deleteButton, saveButton, firstContainer, secondContainer;
    unsigned promptCaption, promptName, deleteQuestion, nameExists, inUse;
};

} // namespace quotation::catalogues

class CDlgPQCatalogueManager : public CDialogCorvan {
public:
    CDlgPQCatalogueManager(const quotation::catalogues::ManagerSpec& spec, CPricoraCalc& calc, CWnd* parent);

    // The handlers, callable by id as the controls run them.
    void OnNameSelected();
    void OnCurrencyChanged();
    void OnValueEdited();
    void OnNew();
    void OnDelete();
    void OnSave();
    // The name of the record shown; empty for none.
    const std::wstring& Current() const { return m_current; }
    bool SaveEnabled();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The catalogue, as the twin keeps it.
    virtual std::vector<std::wstring> Names() const = 0;
    virtual bool Has(const std::wstring& name) const = 0;
    virtual void Add(const std::wstring& name) = 0;
    virtual void Erase(const std::wstring& name) = 0;
    // The record's values (cost first) and currency into the controls and back.
    virtual void Show(const std::wstring& name) = 0;
    virtual void Take(const std::wstring& name) = 0;
    virtual bool SaveList() = 0;
    virtual void ReloadList() = 0;
    virtual void Apply(const std::wstring& name) = 0;
    // The name of the record the quotation prices with.
    virtual std::wstring InUse() const = 0;
    virtual std::wstring PreferredName() const = 0;
    virtual void StorePreferredName(const std::wstring& name) = 0;

    // Shared by the twins: a number edit and the currency box's code.
    void SetNumber(UINT id, double value);
    double Number(UINT id);
    void SelectCurrency(const std::wstring& code);
    std::wstring ChosenCurrency();

    const quotation::catalogues::ManagerSpec& m_spec;
    CPricoraCalc& m_calc;

private:
    void FillNames(const std::wstring& select);
    void UpdateEnabling();
    void EnableSave(bool on);

    CComboBox m_names, m_currencies;
    std::wstring m_current;
    std::wstring m_displayCurrency;
    bool m_hasEntries = false;
    int m_filling = 0;
};

class CDlgPQInjMaterialManager : public CDlgPQCatalogueManager {
public:
    explicit CDlgPQInjMaterialManager(CPricoraCalc& calc, CWnd* parent = nullptr);
    static const quotation::catalogues::ManagerSpec& Spec();

protected:
    std::vector<std::wstring> Names() const override;
    bool Has(const std::wstring& name) const override;
    void Add(const std::wstring& name) override;
    void Erase(const std::wstring& name) override;
    void Show(const std::wstring& name) override;
    void Take(const std::wstring& name) override;
    bool SaveList() override;
    void ReloadList() override;
    void Apply(const std::wstring& name) override;
    std::wstring InUse() const override;
    std::wstring PreferredName() const override;
    void StorePreferredName(const std::wstring& name) override;
};

class CDlgPQMachineManager : public CDlgPQCatalogueManager {
public:
    explicit CDlgPQMachineManager(CPricoraCalc& calc, CWnd* parent = nullptr);
    static const quotation::catalogues::ManagerSpec& Spec();

protected:
    std::vector<std::wstring> Names() const override;
    bool Has(const std::wstring& name) const override;
    void Add(const std::wstring& name) override;
    void Erase(const std::wstring& name) override;
    void Show(const std::wstring& name) override;
    void Take(const std::wstring& name) override;
    bool SaveList() override;
    void ReloadList() override;
    void Apply(const std::wstring& name) override;
    std::wstring InUse() const override;
    std::wstring PreferredName() const override;
    void StorePreferredName(const std::wstring& name) override;
};
