/*
 * Runs the two catalogue dialogs on the records held by the CPricoraCalc itself; the workbook is
 * written on saving. m_current names the record on show: Take copies the controls into it before
 * another is shown or the list is saved, and Show fills the controls from the next. While code
 * fills controls, m_filling is above zero, so the change handlers don't mistake that for the
 * user's input. OnCommand routes notifications by the ids in the ManagerSpec, and the twins supply
 * the catalogue, its file and the preferred name through virtual methods.
 */
#include "tooling/quotation/ui/technology/DlgPQCatalogueManagers.h"

#include <cwchar>

#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/settings/PropertyListWorkbooks.h"
#include "tooling/quotation/ui/technology/DialogText.h"
#include "ui/preferences/chapters/PricoraChapters.h"

using quotation::catalogues::ManagerSpec;

namespace {

// Brings a currency text to the form in which it is looked up in the currency box. It ends at the
// first zero character, so a shorter code gives a shorter text.
std::wstring CodeOf(const std::wstring& text)
{
    const MCurrencyCode code = quotation::CurrencyCode(text);
    std::wstring out;
    for (size_t i = 0; i < 3 && code[i]; ++i)
        out += wchar_t(code[i]);
    return out;
}

// Null without Pricora preferences; the callers test this and the single setting before using
// either.
CPreferencesRPPricoraData* DataChapter()
{
    CPreferencesRPPricora* pricora = CurrentPricoraPreferences();
    return pricora ? pricora->data : nullptr;
}

} // namespace

// The spec is kept by reference, not copied, so it must outlive the dialog; the twins pass a
// function's static object. The same holds for the calc.
CDlgPQCatalogueManager::CDlgPQCatalogueManager(const ManagerSpec& spec, CPricoraCalc& calc, CWnd* parent)
    : CDialogCorvan(spec.templateId, parent), m_spec(spec), m_calc(calc)
{
}

BOOL CDlgPQCatalogueManager::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, m_spec.firstContainer, false, true, true);
    AddDropContainer(nullptr, m_spec.secondContainer, false, true, true);
    InitDropContainers();
    m_names.SubclassDlgItem(m_spec.nameBox, this);
    m_currencies.SubclassDlgItem(m_spec.currencyBox, this);
    ++m_filling;
    // The currencies have to be listed before FillNames runs, because showing a record selects its
    // currency in this box.
    for (const MCurrency& c : m_calc.currencies.items)
        m_currencies.AddString(c.Code().c_str());
    --m_filling;
    // A preferred name no longer listed falls back to the first one; the list stays as it is.
    std::wstring preferred = PreferredName();
    const std::vector<std::wstring> names = Names();
    if (!Has(preferred))
        preferred = names.empty() ? std::wstring() : names.front();
    FillNames(preferred);
    // The stored name is read again, so a fallback record is shown but not applied. If "B" is
    // preferred but only "A" is listed, "A" appears and the quotation's own choice stays.
    if (!m_current.empty() && m_current == PreferredName())
        Apply(m_current);
    EnableSave(false);
    return TRUE;
}

void CDlgPQCatalogueManager::FillNames(const std::wstring& select)
{
    // A counter rather than a flag, because Show raises it again through SetNumber and
    // SelectCurrency. It goes from 1 to 2 and back to 1, so the handlers stay quiet until the
    // outer fill is over.
    ++m_filling;
    m_names.ResetContent();
    for (const std::wstring& name : Names())
        m_names.AddString(name.c_str());
    m_hasEntries = m_names.GetCount() > 0;
    m_current.clear();
    // An unknown or empty name leaves no record current, and UpdateEnabling then disables the
    // value controls.
    if (m_hasEntries && Has(select)) {
        m_names.SetCurSel(m_names.FindStringExact(-1, select.c_str()));
        m_current = select;
        Show(m_current);
        // Remembers the currency in which the cost edit now stands; OnCurrencyChanged converts
        // from it.
        m_displayCurrency = ChosenCurrency();
    } else {
        m_names.SetCurSel(-1);
    }
    --m_filling;
    UpdateEnabling();
}

// The name box and the New button are left out on purpose of use: with an empty catalogue they are
// still needed to add the first record.
void CDlgPQCatalogueManager::UpdateEnabling()
{
    const bool on = m_hasEntries && !m_current.empty();
    std::vector<UINT> ids = m_spec.valueEdits;
    ids.push_back(m_spec.costEdit);
    ids.push_back(m_spec.currencyBox);
    ids.push_back(m_spec.deleteButton);
    for (UINT id : ids)
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(on);
}

void CDlgPQCatalogueManager::EnableSave(bool on)
{
    if (CWnd* save = GetDlgItem(int(m_spec.saveButton)))
        save->EnableWindow(on);
}

// The button's own state is the mark for unsaved changes; no separate flag is kept.
bool CDlgPQCatalogueManager::SaveEnabled()
{
    CWnd* save = GetDlgItem(int(m_spec.saveButton));
    return save && save->IsWindowEnabled();
}

void CDlgPQCatalogueManager::SetNumber(UINT id, double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%f", value);
    // Setting an edit's text sends EN_CHANGE before the call returns, which would otherwise enable
    // Save.
    ++m_filling;
    SetDlgItemText(int(id), text);
    --m_filling;
}

// Reads the number at the start of the text; an empty edit gives 0.
double CDlgPQCatalogueManager::Number(UINT id)
{
    CString text;
    GetDlgItemText(int(id), text);
    return std::wcstod(static_cast<LPCWSTR>(text), nullptr);
}

void CDlgPQCatalogueManager::SelectCurrency(const std::wstring& code)
{
    ++m_filling;
    // A code not in the list gives -1, which clears the selection. ChosenCurrency is then empty,
    // and Take leaves the record's currency as it is.
    m_currencies.SetCurSel(m_currencies.FindStringExact(-1, CodeOf(code).c_str()));
    --m_filling;
}

std::wstring CDlgPQCatalogueManager::ChosenCurrency()
{
    return quotation::technology::ComboText(m_currencies, m_currencies.GetCurSel());
}

void CDlgPQCatalogueManager::OnNameSelected()
{
    if (m_filling)
        return;
    // The box has already moved on, but the edits still hold the former record's values, so they
    // are stored before Show overwrites them. Has comes first because Take looks the record up
    // with at(), which throws for a missing name.
    if (!m_current.empty() && Has(m_current))
        Take(m_current);
    const int at = m_names.GetCurSel();
    m_current.clear();
    if (at >= 0) {
        CString text;
        m_names.GetLBText(at, text);
        m_current = static_cast<LPCWSTR>(text);
        Show(m_current);
    }
    m_displayCurrency = ChosenCurrency();
    UpdateEnabling();
}

void CDlgPQCatalogueManager::OnCurrencyChanged()
{
    if (m_filling || m_current.empty())
        return;
    // The box already holds the new currency when this runs, so the old one comes from
    // m_displayCurrency. Just the cost edit changes here; the record gets cost and currency
    // together at the next Take.
    const std::wstring target = ChosenCurrency();
    const float cost = quotation::Convert(m_calc.currencies, quotation::CurrencyCode(m_displayCurrency),
                                          quotation::CurrencyCode(target), float(Number(m_spec.costEdit)));
    SetNumber(m_spec.costEdit, double(cost));
    m_displayCurrency = target;
    EnableSave(true);
}

void CDlgPQCatalogueManager::OnValueEdited()
{
    if (!m_filling)
        EnableSave(true);
}

void CDlgPQCatalogueManager::OnNew()
{
    // FillNames will overwrite the controls, so the shown record takes its edits first, even if
    // the prompt is then cancelled.
    if (!m_current.empty() && Has(m_current))
        Take(m_current);
    std::wstring name = quotation::ResourceText(m_spec.promptName);
    // Asks until the name is new or the user cancels. An empty answer asks again without a
    // message, and a name already taken stays in the prompt to be changed.
    for (;;) {
        if (!quotation::Prompts().AskText(quotation::ResourceText(m_spec.promptCaption), name))
            return;
        if (name.empty())
            continue;
        if (!Has(name))
            break;
        quotation::Prompts().ShowMessage(quotation::ResourceText(m_spec.nameExists));
    }
    Add(name);
    FillNames(name);
    EnableSave(true);
}

void CDlgPQCatalogueManager::OnDelete()
{
    if (m_current.empty() || !Has(m_current))
        return;
    // The record the quotation prices with can't be deleted, whichever record is preferred.
    if (m_current == InUse()) {
        quotation::Prompts().ShowMessage(quotation::ResourceText(m_spec.inUse));
        return;
    }
    if (!quotation::Prompts().Confirm(quotation::ResourceText(m_spec.deleteQuestion)))
        return;
    // Read before the record goes, so that the one following it is selected next. Of A, B and C,
    // deleting B at 1 selects C, now at 1; deleting C at 2 finds only two names left and goes to
    // A.
    const int position = m_names.GetCurSel();
    Erase(m_current);
    const std::vector<std::wstring> names = Names();
    std::wstring next;
    if (!names.empty())
        next = position >= 0 && size_t(position) < names.size() ? names[size_t(position)] : names.front();
    FillNames(next);
    EnableSave(true);
}

void CDlgPQCatalogueManager::OnSave()
{
    // Comes first, so that both the workbook and the quotation get the values now in the controls.
    if (!m_current.empty() && Has(m_current))
        Take(m_current);
    SaveList();
    if (!m_current.empty() && Has(m_current)) {
        // Saving also makes the shown record the quotation's choice and the one preselected when
        // the dialog next opens.
        Apply(m_current);
        StorePreferredName(m_current);
    }
    EnableSave(false);
}

void CDlgPQCatalogueManager::OnOK()
{
    // Saves whether or not the Save button is enabled, so OK applies the shown record even without
    // an edit.
    OnSave();
    EndDialog(IDOK);
}

void CDlgPQCatalogueManager::OnCancel()
{
    // Edits, additions and deletions are already in the calc's catalogue, so reading the workbook
    // back is what undoes them. Changes written earlier with Save are in that workbook and stay.
    ReloadList();
    EndDialog(IDCANCEL);
}

BOOL CDlgPQCatalogueManager::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == m_spec.nameBox && code == CBN_SELCHANGE) {
        OnNameSelected();
        return TRUE;
    }
    if (id == m_spec.currencyBox && code == CBN_SELCHANGE) {
        OnCurrencyChanged();
        return TRUE;
    }
    // Unlike the cases that return TRUE, an edit's notification is also passed on to the base
    // class.
    if (code == EN_CHANGE) {
        for (UINT edit : m_spec.valueEdits)
            if (edit == id)
                OnValueEdited();
        if (id == m_spec.costEdit)
            OnValueEdited();
    }
    if (code == BN_CLICKED) {
        if (id == m_spec.newButton) {
            OnNew();
            return TRUE;
        }
        if (id == m_spec.deleteButton) {
            OnDelete();
            return TRUE;
        }
        if (id == m_spec.saveButton) {
            OnSave();
            return TRUE;
        }
    }
    // Commands not handled above, OK and Cancel among them, go on to the base class.
    return CDialogCorvan::OnCommand(wParam, lParam);
}

// ---- the injection materials ------------------------------------------------------------------

const ManagerSpec& CDlgPQInjMaterialManager::Spec()
{
    // The values follow the field order of ManagerSpec, with the inner braces for valueEdits. A
    // new value edit must be listed there as well as in Show and Take, or it neither enables Save
    // nor gets disabled without a record. The object is static because the dialog keeps a
    // reference to it.
    static const ManagerSpec spec{815,  4765, 4769, 4771, {4770, 4772, 4773, 4774, 4775}, 4766, 4767, 1321, 5580, 5621,
                                  34504, 44750, 34505, 34507, 34508};
    return spec;
}

CDlgPQInjMaterialManager::CDlgPQInjMaterialManager(CPricoraCalc& calc, CWnd* parent)
    : CDlgPQCatalogueManager(Spec(), calc, parent)
{
}

std::vector<std::wstring> CDlgPQInjMaterialManager::Names() const
{
    std::vector<std::wstring> names;
    for (const auto& [name, record] : m_calc.injectionMaterials)
        names.push_back(name);
    return names;
}

bool CDlgPQInjMaterialManager::Has(const std::wstring& name) const
{
    return m_calc.injectionMaterials.count(name) != 0;
}

void CDlgPQInjMaterialManager::Add(const std::wstring& name)
{
    // Would replace a record of the same name; OnNew rules that out with Has.
    m_calc.injectionMaterials[name] = std::make_unique<MPQPropertyInjMaterial>(name);
}

void CDlgPQInjMaterialManager::Erase(const std::wstring& name)
{
    m_calc.injectionMaterials.erase(name);
}

void CDlgPQInjMaterialManager::Show(const std::wstring& name)
{
    // Throws for a name not in the catalogue, so callers pass a listed one.
    const MPQPropertyInjMaterial& r = *m_calc.injectionMaterials.at(name);
    SetNumber(4771, r.Cost);
    SetNumber(4770, r.Density);
    SetNumber(4772, r.MeltingTemperature);
    SetNumber(4773, r.DemoldingTemperature);
    SetNumber(4774, r.MoldingTemperature);
    SetNumber(4775, r.Diffusivity);
    SelectCurrency(r.Currency);
}

// The mirror of Show: each field is read from the edit that Show writes it to, so the two lists of
// ids must stay in step.
void CDlgPQInjMaterialManager::Take(const std::wstring& name)
{
    MPQPropertyInjMaterial& r = *m_calc.injectionMaterials.at(name);
    r.Cost = Number(4771);
    r.Density = Number(4770);
    r.MeltingTemperature = Number(4772);
    r.DemoldingTemperature = Number(4773);
    r.MoldingTemperature = Number(4774);
    r.Diffusivity = Number(4775);
    // With no currency selected the record keeps its own.
    if (const std::wstring code = ChosenCurrency(); !code.empty())
        r.Currency = code;
}

bool CDlgPQInjMaterialManager::SaveList()
{
    return quotation::settings::SavePropertyList(hvn::win::Utf8ToWide(m_calc.GetInjectionMaterialListPath()),
                                                 m_calc.injectionMaterials);
}

void CDlgPQInjMaterialManager::ReloadList()
{
    // Reads the same path that SaveList writes.
    quotation::settings::LoadInjMaterialList(hvn::win::Utf8ToWide(m_calc.GetInjectionMaterialListPath()),
                                             m_calc.injectionMaterials);
}

void CDlgPQInjMaterialManager::Apply(const std::wstring& name)
{
    m_calc.SelectInjectionMaterial(name);
}

std::wstring CDlgPQInjMaterialManager::InUse() const
{
    // Without a moulding process the name is empty and OnDelete refuses no record as being in use.
    return m_calc.mouldingProcess ? m_calc.mouldingProcess->material.Name : std::wstring();
}

std::wstring CDlgPQInjMaterialManager::PreferredName() const
{
    CPreferencesRPPricoraData* data = DataChapter();
    // Empty when the chapter or the setting is missing; the dialog then opens on the first name.
    return data && data->currentInjectionMaterial ? data->currentInjectionMaterial->GetValue() : std::wstring();
}

void CDlgPQInjMaterialManager::StorePreferredName(const std::wstring& name)
{
    // Without the chapter or the setting the name is not remembered, and saving goes on.
    if (CPreferencesRPPricoraData* data = DataChapter(); data && data->currentInjectionMaterial)
        data->currentInjectionMaterial->SetValue(name);
}

// ---- the machines -----------------------------------------------------------------------------

const ManagerSpec& CDlgPQMachineManager::Spec()
{
    // Same field order as for the materials, with a single value edit beside the cost.
    static const ManagerSpec spec{813,  4748, 4747, 4746, {1383}, 4749, 4750, 1321, 5580, 5633,
                                  34510, 34515, 34511, 34513, 34514};
    return spec;
}

CDlgPQMachineManager::CDlgPQMachineManager(CPricoraCalc& calc, CWnd* parent)
    : CDlgPQCatalogueManager(Spec(), calc, parent)
{
}

std::vector<std::wstring> CDlgPQMachineManager::Names() const
{
    std::vector<std::wstring> names;
    for (const auto& [name, record] : m_calc.machines)
        names.push_back(name);
    return names;
}

bool CDlgPQMachineManager::Has(const std::wstring& name) const
{
    return m_calc.machines.count(name) != 0;
}

void CDlgPQMachineManager::Add(const std::wstring& name)
{
    // Replaces a record of the same name, so the name has to be checked with Has first.
    m_calc.machines[name] = std::make_unique<MPQPropertyMachine>(name);
}

void CDlgPQMachineManager::Erase(const std::wstring& name)
{
    m_calc.machines.erase(name);
}

void CDlgPQMachineManager::Show(const std::wstring& name)
{
    // The name must be in the catalogue, as at() throws otherwise.
    const MPQPropertyMachine& r = *m_calc.machines.at(name);
    SetNumber(4746, r.MachineCost);
    SetNumber(1383, r.MaxShotweight);
    SelectCurrency(r.MachineCurrency);
}

void CDlgPQMachineManager::Take(const std::wstring& name)
{
    MPQPropertyMachine& r = *m_calc.machines.at(name);
    // Both numbers come from the edits that Show filled; the ids must match there.
    r.MachineCost = Number(4746);
    r.MaxShotweight = Number(1383);
    if (const std::wstring code = ChosenCurrency(); !code.empty())
        r.MachineCurrency = code;
}

bool CDlgPQMachineManager::SaveList()
{
    return quotation::settings::SavePropertyList(hvn::win::Utf8ToWide(m_calc.GetMachineListPath()), m_calc.machines);
}

void CDlgPQMachineManager::ReloadList()
{
    // Cancel depends on this reading the file that SaveList writes.
    quotation::settings::LoadMachineList(hvn::win::Utf8ToWide(m_calc.GetMachineListPath()), m_calc.machines);
}

void CDlgPQMachineManager::Apply(const std::wstring& name)
{
    m_calc.SelectMachine(name);
}

std::wstring CDlgPQMachineManager::InUse() const
{
    // Taken from the moulding process, not from the preferences, so it is the machine now priced
    // with.
    return m_calc.mouldingProcess ? m_calc.mouldingProcess->machine.Name : std::wstring();
}

std::wstring CDlgPQMachineManager::PreferredName() const
{
    CPreferencesRPPricoraData* data = DataChapter();
    return data && data->currentMachineName ? data->currentMachineName->GetValue() : std::wstring();
}

void CDlgPQMachineManager::StorePreferredName(const std::wstring& name)
{
    // Called from OnSave after Apply, so the stored name is that of the machine just selected.
    if (CPreferencesRPPricoraData* data = DataChapter(); data && data->currentMachineName)
        data->currentMachineName->SetValue(name);
}
