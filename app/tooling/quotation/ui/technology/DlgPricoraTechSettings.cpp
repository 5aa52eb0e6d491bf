#include "tooling/quotation/ui/technology/DlgPricoraTechSettings.h"

#include <cwchar>

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/pricing/DlgPQPricing.h"
#include "tooling/quotation/ui/technology/DlgPricoraPickTechnology.h"
#include "tooling/quotation/ui/technology/DlgPricoraTuning.h"
#include "tooling/quotation/ui/technology/TechnologyEditing.h"
#include "tooling/quotation/ui/technology/TechnologyTexts.h"

using namespace quotation::technology;

BEGIN_MESSAGE_MAP(CDlgPricoraTechSettings, CDialogCorvan)
ON_BN_CLICKED(CDlgPricoraTechSettings::kNew, OnNew)
ON_BN_CLICKED(CDlgPricoraTechSettings::kRederive, OnRederive)
ON_BN_CLICKED(CDlgPricoraTechSettings::kDelete, OnDelete)
ON_BN_CLICKED(CDlgPricoraTechSettings::kSetDefault, OnSetDefault)
ON_BN_CLICKED(CDlgPricoraTechSettings::kTuning, OnTuning)
ON_BN_CLICKED(CDlgPricoraTechSettings::kPricingPage, OnPricingPage)
ON_BN_CLICKED(CDlgPricoraTechSettings::kAddMaterial, OnAddMaterial)
ON_BN_CLICKED(CDlgPricoraTechSettings::kDeleteMaterial, OnDeleteMaterial)
ON_BN_CLICKED(CDlgPricoraTechSettings::kApply, OnApply)
ON_LBN_SELCHANGE(CDlgPricoraTechSettings::kTechnologies, OnTechnologySelected)
END_MESSAGE_MAP()

namespace {

std::wstring FactorText(float factor)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.2f", double(factor));
    return text;
}

} // namespace

CDlgPricoraTechSettings::CDlgPricoraTechSettings(CPricoraCalc& calc, TechnologyFrame frame, bool editable,
                                                 CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_calc(calc), m_frame(std::move(frame)), m_editable(editable)
{
}

BOOL CDlgPricoraTechSettings::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    AddDropContainer(nullptr, kTechnologyGroup, false, true, true);
    AddDropContainer(nullptr, kMaterialGroup, false, true, true);
    InitDropContainers();
    m_list.SubclassDlgItem(kTechnologies, this);
    m_materials.SubclassDlgItem(kMaterials, this);
    m_materials.INIT(nullptr);
    m_materials.SetExtendedStyle(m_materials.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect area;
    m_materials.GetClientRect(&area);
    const int nameWidth = area.Width() * 2 / 3;
    m_materials.ADD_COLUMN(quotation::ResourceText(kTextMaterialColumn).c_str(), nameWidth, true, LVCFMT_LEFT);
    m_materials.ADD_COLUMN(quotation::ResourceText(kTextFactorColumn).c_str(), area.Width() - nameWidth, true,
                           LVCFMT_RIGHT);
    const int32_t current = m_calc.part.technologyIndex;
    m_technology = current >= 0 && size_t(current) < m_calc.technologies.technologies.size() ? current : -1;
    FillTechnologies();
    FillMaterials();
    m_changed = false;
    KeepBackup();
    UpdateEnabling();
    return TRUE;
}

void CDlgPricoraTechSettings::KeepBackup()
{
    m_backup = m_calc.technologies;
    if (m_frame.tags)
        m_backupTags = *m_frame.tags;
    m_backupTechnology = m_calc.part.technologyIndex;
    m_backupMaterial = m_calc.part.materialIndex;
}

CPricoraTuningParameters* CDlgPricoraTechSettings::Selected()
{
    auto& list = m_calc.technologies.technologies;
    return m_technology >= 0 && size_t(m_technology) < list.size() ? &list[size_t(m_technology)] : nullptr;
}

void CDlgPricoraTechSettings::FillTechnologies()
{
    if (!m_list.GetSafeHwnd())
        return;
    m_list.ResetContent();
    for (const CPricoraTuningParameters& t : m_calc.technologies.technologies)
        m_list.AddString(t.Name.c_str());
    m_list.SetCurSel(m_technology);
}

void CDlgPricoraTechSettings::FillMaterials()
{
    m_material = -1;
    if (!m_materials.GetSafeHwnd())
        return;
    m_filling = true;
    m_materials.DeleteAllItems();
    if (CPricoraTuningParameters* t = Selected()) {
        for (CPricoraMaterial& m : t->Materials) {
            MCtrlReportRow* row = m_materials.ADD_ROW(&m, m_editable);
            if (!row)
                break;
            row->ADD_CELL(m.Name.c_str(), false);
            row->ADD_CELL(FactorText(m.Factor).c_str(), false);
        }
        if (t->CurrentMaterial < t->Materials.size()) {
            m_material = int(t->CurrentMaterial);
            m_materials.SelectSingleItem(m_material);
        }
    }
    m_filling = false;
}

void CDlgPricoraTechSettings::UpdateEnabling()
{
    const bool technology = Selected() != nullptr;
    const bool material = technology && m_material >= 0 && size_t(m_material) < Selected()->Materials.size();
    auto enable = [&](UINT id, bool on) {
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(on);
    };
    for (UINT id : {UINT(IDOK), kApply, kNew})
        enable(id, m_editable);
    for (UINT id : {kDelete, kRederive, kPricingPage, kAddMaterial, kSetDefault})
        enable(id, m_editable && technology);
    // Without edit permission the tuning dialog still shows the values, greyed.
    enable(kTuning, technology);
    enable(kDeleteMaterial, m_editable && material);
    enable(kMaterials, technology);
}

void CDlgPricoraTechSettings::OnTechnologySelected()
{
    m_technology = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    FillMaterials();
    // A new selection starts at its first material.
    if (CPricoraTuningParameters* t = Selected(); t && !t->Materials.empty()) {
        m_material = 0;
        m_materials.SelectSingleItem(0);
    }
    UpdateEnabling();
}

bool CDlgPricoraTechSettings::RunPick(bool rederive, const std::wstring& presentName, CPricoraTuningParameters& result)
{
    CDlgPricoraPickTechnology pick(m_calc, rederive, presentName, this);
    if (pick.DoModal() != IDOK)
        return false;
    result = pick.Result();
    return true;
}

void CDlgPricoraTechSettings::RunTuning(CPricoraTuningParameters& technology)
{
    CDlgPricoraTuning tuning(technology, m_calc, m_editable, this);
    tuning.DoModal();
}

void CDlgPricoraTechSettings::OnNew()
{
    if (!m_editable)
        return;
    CPricoraTuningParameters made;
    if (!RunPick(false, std::wstring(), made))
        return;
    // The copy keeps the working values assignment would leave behind.
    m_calc.technologies.technologies.push_back(made);
    m_technology = int(m_calc.technologies.technologies.size() - 1);
    m_changed = true;
    FillTechnologies();
    FillMaterials();
    UpdateEnabling();
}

void CDlgPricoraTechSettings::OnRederive()
{
    CPricoraTuningParameters* t = Selected();
    if (!m_editable || !t)
        return;
    CPricoraTuningParameters made;
    if (!RunPick(true, t->Name, made))
        return;
    const bool wasDefault = m_calc.IsDefaultTechnologyName(t->Name);
    *t = made;
    // The default follows its technology through a new name.
    if (wasDefault)
        m_calc.technologies.DefaultTechnology = t->Name;
    m_changed = true;
    FillTechnologies();
    FillMaterials();
    UpdateEnabling();
}

void CDlgPricoraTechSettings::OnDelete()
{
    if (!m_editable || !Selected())
        return;
    switch (CheckDelete(m_calc, size_t(m_technology))) {
    case DeleteRefusal::Current:
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextDeleteCurrent));
        return;
    case DeleteRefusal::Default:
        quotation::Prompts().ShowMessage(quotation::ResourceText(kTextDeleteDefault));
        return;
    case DeleteRefusal::Missing:
        return;
    case DeleteRefusal::None:
        break;
    }
    const size_t next = EraseTechnology(m_calc, size_t(m_technology));
    m_technology = next < m_calc.technologies.technologies.size() ? int(next) : -1;
    m_changed = true;
    FillTechnologies();
    FillMaterials();
    UpdateEnabling();
}

void CDlgPricoraTechSettings::OnSetDefault()
{
    if (CPricoraTuningParameters* t = Selected(); t && m_editable) {
        m_calc.technologies.DefaultTechnology = t->Name;
        m_changed = true;
    }
}

void CDlgPricoraTechSettings::OnAddMaterial()
{
    CPricoraTuningParameters* t = Selected();
    if (!m_editable || !t)
        return;
    t->AddMaterial(quotation::ResourceText(kTextNewMaterial), 100.0f);
    m_changed = true;
    const int keep = m_material;
    FillMaterials();
    m_material = keep;
    if (m_material >= 0)
        m_materials.SelectSingleItem(m_material);
    UpdateEnabling();
}

void CDlgPricoraTechSettings::OnDeleteMaterial()
{
    CPricoraTuningParameters* t = Selected();
    if (!m_editable || !t || m_material < 0)
        return;
    if (!EraseMaterial(m_calc, size_t(m_technology), size_t(m_material)))
        return;
    const int erased = m_material;
    m_filling = true;
    m_materials.DeleteItem(erased);
    m_filling = false;
    const int count = int(t->Materials.size());
    m_material = count == 0 ? -1 : (erased < count ? erased : count - 1);
    if (m_material >= 0)
        m_materials.SelectSingleItem(m_material);
    m_changed = true;
    UpdateEnabling();
}

void CDlgPricoraTechSettings::OnMaterialEdited(int row, int column, const std::wstring& text)
{
    CPricoraTuningParameters* t = Selected();
    if (!m_editable || !t || row < 0 || size_t(row) >= t->Materials.size())
        return;
    CPricoraMaterial& m = t->Materials[size_t(row)];
    if (column == 0) {
        m.Name = text;
    } else if (column == 1) {
        m.Factor = float(std::wcstod(text.c_str(), nullptr));
        if (m_materials.GetSafeHwnd())
            m_materials.SetCell(row, 1, FactorText(m.Factor).c_str());
        // The quotation prices with its current material's factor.
        if (m_calc.CurrentTechnology() == t && t->CurrentMaterial == size_t(row))
            t->MaterialInfluence = m.Factor;
    }
    m_changed = true;
}

BOOL CDlgPricoraTechSettings::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == kMaterials && header->code == LVN_ITEMCHANGED && !m_filling) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (nm->uChanged & LVIF_TEXT) {
            const MCtrlReportCell* cell = m_materials.GET_CELL(nm->iItem, nm->iSubItem);
            if (cell)
                OnMaterialEdited(nm->iItem, nm->iSubItem, cell->GetText().C_STR());
        } else {
            m_material = m_materials.GetCurSel();
            UpdateEnabling();
        }
        *result = 0;
        return TRUE;
    }
    return CDialogCorvan::OnNotify(wParam, lParam, result);
}

void CDlgPricoraTechSettings::OnTuning()
{
    CPricoraTuningParameters* t = Selected();
    if (!t)
        return;
    RunTuning(*t);
    // The tuning may have renamed nothing but changed the factors of the materials.
    const int keep = m_material;
    FillMaterials();
    if (CPricoraTuningParameters* again = Selected(); again && keep >= 0 && size_t(keep) < again->Materials.size()) {
        m_material = keep;
        m_materials.SelectSingleItem(keep);
    }
    m_changed = true;
    UpdateEnabling();
}

void CDlgPricoraTechSettings::OnPricingPage()
{
    CPricoraTuningParameters* t = Selected();
    if (!m_editable || !t)
        return;
    CDlgPQPricing pricing(t, this);
    if (pricing.DoModal() == IDOK)
        m_changed = true;
}

void CDlgPricoraTechSettings::OnApply()
{
    if (!m_editable)
        return;
    if (m_changed && m_frame.markModified)
        m_frame.markModified();
    m_changed = false;
    if (m_frame.save && !m_frame.save())
        quotation::Prompts().ShowError(quotation::ResourceText(kTextSaveFailed));
    else
        KeepBackup();
    if (m_frame.refreshPricing)
        m_frame.refreshPricing();
}

void CDlgPricoraTechSettings::OnOK()
{
    if (!m_editable)
        return;
    OnApply();
    EndDialog(IDOK);
}

void CDlgPricoraTechSettings::OnCancel()
{
    // The file holds the list as last applied; without a readable one the copy kept then
    // stands in, so a cancel never keeps changes it was meant to drop.
    if (!m_frame.reload || !m_frame.reload()) {
        m_calc.technologies = m_backup;
        if (m_frame.tags)
            *m_frame.tags = m_backupTags;
        m_calc.part.technologyIndex = m_backupTechnology;
        m_calc.part.materialIndex = m_backupMaterial;
    }
    if (m_frame.refreshPricing)
        m_frame.refreshPricing();
    EndDialog(IDCANCEL);
}
