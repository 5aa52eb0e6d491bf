/*
 * Edits the injection moulding data of a calculation through a working copy, held.
 * ExchangeControls moves values between the controls and held, while ReadData and WriteData move
 * them between held and the calculation's record and have the costs computed on the way. Volumes
 * are kept in cubic millimetres and shown in cubic user units. Material and machine take another
 * path: they are selected by name in the calculation itself, and WriteData takes care not to
 * overwrite them with the copy. The cooling time dialog also works on the record, so the page
 * saves before it and reloads after it.
 */
#include "tooling/quotation/ui/costs/PricingPageInjPart.h"

#include <algorithm>

#include "common/MUserUnit.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/exchange/CostBlock.h"
#include "tooling/quotation/ui/costs/InjectionFigures.h"
#include "tooling/quotation/ui/costs/PricingPageCost.h"

using namespace quotation::pricing;

namespace {

// Cubic user units per cubic millimetre.
double VolumeScale()
{
    // The length factor is cubed: with inches 1 unit is 25.4 mm, so the scale is 1 / 16387.064 and
    // 16387.064 mm³ are shown as 1. A factor that is not positive falls back to 1, which also
    // keeps the divisions by this scale valid.
    const double mm = MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
    return mm > 0.0 ? 1.0 / (mm * mm * mm) : 1.0;
}

std::wstring CubedUnit()
{
    return hvn::win::FormatW(L"%s^3", MUserUnit::GetInstance().GetName());
}

// A missing control and a combo box without a selection both give -1.
int ComboIndex(CWnd* combo)
{
    return combo ? int(combo->SendMessage(CB_GETCURSEL, 0, 0)) : -1;
}

std::wstring ComboText(CWnd* combo)
{
    const int index = ComboIndex(combo);
    if (index < 0)
        return {};
    const int length = int(combo->SendMessage(CB_GETLBTEXTLEN, WPARAM(index), 0));
    // The message also writes a terminating null, so the buffer is one character longer than the
    // text. A failed length query gives a negative number and is treated as 0. The resize below
    // cuts the text at its null again.
    std::wstring text(size_t(std::max(length, 0)) + 1, L'\0');
    combo->SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

// Clearing the list also drops its selection, so it is set again at the end. A select of -1 leaves
// the combo box without a selection, which FillNames uses for an unknown name.
void SetItems(CWnd* combo, const std::vector<std::wstring>& items, int select)
{
    if (!combo)
        return;
    combo->SendMessage(CB_RESETCONTENT, 0, 0);
    for (const std::wstring& item : items)
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    combo->SendMessage(CB_SETCURSEL, WPARAM(select), 0);
}

} // namespace

// The cooling time dialog.

CDlgPQCoolingTime::CDlgPQCoolingTime(CPricoraMouldingProcess& process, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_process(process)
{
}

BOOL CDlgPQCoolingTime::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetDlgItemText(kUnit, MUserUnit::GetInstance().GetName());
    SetDlgItemText(kThickness, quotation::ShortNumberText(m_process.wallThickness).c_str());
    return TRUE;
}

void CDlgPQCoolingTime::OnOK()
{
    double thickness = 0.0;
    // A text that is no number has already been reported, and returning without EndDialog keeps
    // the dialog open. An empty edit reads as 0, which CoolingTime then refuses.
    if (!ReadNumberEdit(*this, kThickness, thickness))
        return;
    const std::optional<double> time = CoolingTime(thickness, m_process.material);
    if (!time) {
        // The stored time stays; the dialog stays open for another thickness or Cancel.
        quotation::Prompts().ShowError(quotation::ResourceText(kRefused));
        return;
    }
    // The thickness reaches the process only together with a valid time. The time itself is just
    // handed over in result, and OnCoolingTime stores it.
    m_process.wallThickness = thickness;
    result = time;
    EndDialog(IDOK);
}

// The page.

BEGIN_MESSAGE_MAP(CDlgPQPricingPageInjPart, CDlgPQPricingPage)
ON_CONTROL_RANGE(EN_KILLFOCUS, CDlgPQPricingPageInjPart::kParts, CDlgPQPricingPageInjPart::kBatch, OnEditLeft)
ON_CONTROL_RANGE(EN_KILLFOCUS, CDlgPQPricingPageInjPart::kSetup, CDlgPQPricingPageInjPart::kCooling, OnEditLeft)
ON_CONTROL_RANGE(EN_KILLFOCUS, CDlgPQPricingPageInjPart::kEjection, CDlgPQPricingPageInjPart::kExtra, OnEditLeft)
ON_EN_KILLFOCUS(CDlgPQPricingPageInjPart::kVolume, OnCommitAndReload)
ON_EN_KILLFOCUS(CDlgPQPricingPageInjPart::kWaste, OnCommitAndReload)
ON_EN_KILLFOCUS(CDlgPQPricingPageInjPart::kAdditional, OnCommitAndReload)
ON_CBN_SELCHANGE(CDlgPQPricingPageInjPart::kExtraMode, OnCommitAndReload)
ON_CBN_SELCHANGE(CDlgPQPricingPageInjPart::kWasteMode, OnCommitAndReload)
ON_CBN_SELCHANGE(CDlgPQPricingPageInjPart::kAdditionalMode, OnCommitAndReload)
ON_CBN_SELCHANGE(CDlgPQPricingPageInjPart::kMaterial, OnMaterialChosen)
ON_CBN_SELCHANGE(CDlgPQPricingPageInjPart::kMachine, OnMachineChosen)
ON_BN_CLICKED(CDlgPQPricingPageInjPart::kCoolingButton, OnCoolingTime)
END_MESSAGE_MAP()

bool CDlgPQPricingPageInjPart::HasPart() const
{
    // Both the subject and its callback may be absent, for instance in technology mode; that
    // counts as having no part.
    return m_subject && m_subject->hasPart && m_subject->hasPart();
}

std::optional<double> CDlgPQPricingPageInjPart::PartVolume() const
{
    return HasPart() && m_subject->partVolume ? m_subject->partVolume() : std::nullopt;
}

BOOL CDlgPQPricingPageInjPart::OnInitDialog()
{
    CDlgPQPricingPage::OnInitDialog();
    FillModes();
    return TRUE;
}

void CDlgPQPricingPageInjPart::FillModes()
{
    const std::wstring money = quotation::ExtraCostUnitText(0, held);
    // The index of an item is the unit value itself, so the order of the texts is fixed: for the
    // waste 0 is a volume and 1 a percentage. The selection comes from held, so a choice that has
    // not been read yet is replaced.
    SetItems(GetDlgItem(kWasteMode), {CubedUnit(), quotation::ResourceText(36096)}, held.wastedMaterialUnit);
    SetItems(GetDlgItem(kExtraMode), {money, quotation::ResourceText(36096)}, held.extraCostUnit);
    SetItems(GetDlgItem(kAdditionalMode),
             {quotation::AdditionalCostUnitText(0, held), quotation::AdditionalCostUnitText(1, held)},
             held.additionalCostUnit);
}

void CDlgPQPricingPageInjPart::FillNames(UINT id, const std::vector<std::wstring>& names, const std::wstring& current)
{
    const auto found = std::find(names.begin(), names.end(), current);
    // A current name that is not in the list leaves nothing selected instead of showing a wrong
    // entry.
    SetItems(GetDlgItem(id), names, found == names.end() ? -1 : int(found - names.begin()));
}

void CDlgPQPricingPageInjPart::ReadData(CPricoraCalc& calc)
{
    // The captions are loaded before the test below, so they are available even if the calculation
    // has no moulding process.
    CaptionsFrom(calc.CurrentTechnology());
    if (!calc.mouldingProcess)
        return;
    CPricoraMouldingProcess& record = *calc.mouldingProcess;
    // The current entries of the quotation's lists.
    std::vector<std::wstring> names;
    std::wstring current;
    // The current material and machine are selected again before the costs are computed. If a list
    // gives no names, the selection is not touched.
    if (calc.GetInjectionMaterialNames(names, current))
        calc.SelectInjectionMaterial(current);
    if (calc.GetMachineNames(names, current))
        calc.SelectMachine(current);
    // The costs are computed in the record and then copied, so held also carries the results that
    // the page displays.
    quotation::ComputeCostPerPart(record, PartVolume());
    held = record;
}

void CDlgPQPricingPageInjPart::WriteData(CPricoraCalc& calc)
{
    CaptionsInto(calc.CurrentTechnology());
    if (!calc.mouldingProcess)
        return;
    CPricoraMouldingProcess& record = *calc.mouldingProcess;
    // Assigning held below replaces the whole record, so what the page does not own is set aside
    // first. Material and machine were chosen directly in the calculation, and held may still have
    // the previous ones.
    const double volume = record.partVolume;
    const MPQPropertyInjMaterial material = record.material;
    const MPQPropertyMachine machine = record.machine;
    const auto captions = record.captions;
    record = held;
    // The copied back pointer must name the calculation that owns this record.
    record.calc = &calc;
    record.material = material;
    record.machine = machine;
    record.captions = captions;
    // With a part its volume is the part's.
    if (HasPart())
        record.partVolume = volume;
    // This has to follow the restored fields, or the costs would come from the old material and
    // machine. The copy afterwards brings the new results into held.
    quotation::ComputeCostPerPart(record, PartVolume());
    held = record;
}

bool CDlgPQPricingPageInjPart::ExchangeControls(bool read)
{
    const double cubic = VolumeScale();
    if (read) {
        // Reading goes into a second copy that replaces held only once the last field has been
        // read.
        CPricoraMouldingProcess next = held;
        struct Field {
            UINT id;
            double* value;
        };
        // These four cannot go straight into the copy: the counts need a range limit, and the
        // volumes may need conversion from user units.
        double parts = 0.0, batch = 0.0, volume = 0.0, waste = 0.0;
        const Field fields[] = {
            {kParts, &parts},
            {kBatch, &batch},
            {kSetup, &next.setupTime},
            {kBatchSetup, &next.batchSetupTime},
            {kWages, &next.operatorWages},
            {kInjection, &next.injectionTime},
            {kCooling, &next.coolingTime},
            {kEjection, &next.ejectionTime},
            {kFinishing, &next.finishingTime},
            {kExtra, &next.extraCost},
            {kVolume, &volume},
            {kWaste, &waste},
            {kAdditional, &next.additionalCostPerVolume},
        };
        // The first text that is no number stops the reading; the page keeps what it held.
        for (const Field& field : fields)
            if (!ReadNumberEdit(*this, field.id, *field.value))
                return false;
        // Zero, negative numbers and NaN give 0, fractions are dropped (2.9 gives 2) and large
        // values stop at 4294967295. Converting a double outside the range of uint32_t would be
        // undefined.
        const auto count = [](double v) { return v > 0.0 ? v >= 4294967295.0 ? 4294967295u : uint32_t(v) : 0u; };
        next.numberOfParts = count(parts);
        next.batchSize = count(batch);
        next.partVolume = volume / cubic;
        // The unit has to be known before the waste on the next line: 5 percent stays 5, while a
        // volume is converted to cubic millimetres.
        next.wastedMaterialUnit = int16_t(std::max(0, ComboIndex(GetDlgItem(kWasteMode))));
        next.wastedMaterial = next.wastedMaterialUnit == 1 ? waste : waste / cubic;
        next.extraCostUnit = int16_t(std::max(0, ComboIndex(GetDlgItem(kExtraMode))));
        next.additionalCostUnit = int16_t(std::max(0, ComboIndex(GetDlgItem(kAdditionalMode))));
        held = next;
        return true;
    }
    SetEditCount(kParts, held.numberOfParts);
    SetEditCount(kBatch, held.batchSize);
    // The cycle time, the costs per part and the totals are results; they are shown here but not
    // read back above.
    for (const auto& [id, value] :
         {std::pair{kSetup, held.setupTime}, {kBatchSetup, held.batchSetupTime}, {kWages, held.operatorWages},
          {kInjection, held.injectionTime}, {kCooling, held.coolingTime}, {kEjection, held.ejectionTime},
          {kCycle, held.cycleTime}, {kFinishing, held.finishingTime}, {kExtra, held.extraCost},
          {kVolume, held.partVolume * cubic},
          {kWaste, held.wastedMaterialUnit == 1 ? held.wastedMaterial : held.wastedMaterial * cubic},
          {kAdditional, held.additionalCostPerVolume}, {kCostPerPart, double(held.costPerPart)},
          {kTotal, double(held.totalCost)}, {kCostPerPart2nd, double(held.costPerPart2)},
          {kTotal2nd, double(held.totalCost2)}})
        SetEditNumber(id, value);
    for (const auto& [id, choice] : {std::pair{kWasteMode, int(held.wastedMaterialUnit)},
                                     {kExtraMode, int(held.extraCostUnit)}, {kAdditionalMode, int(held.additionalCostUnit)}})
        if (CWnd* combo = GetDlgItem(id); combo && ComboIndex(combo) != choice)
            combo->SendMessage(CB_SETCURSEL, WPARAM(choice), 0);
    return true;
}

void CDlgPQPricingPageInjPart::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    SetEditability({kParts, kBatch, kMaterial, kMachine, kSetup, kBatchSetup, kWages, kInjection, kCooling,
                    kCoolingButton, kEjection, kFinishing, kExtra, kExtraMode, kVolume, kWaste, kWasteMode, kAdditional,
                    kAdditionalMode});
    if (TechnologyMode() || !m_subject || !m_subject->calc)
        return;
    CPricoraCalc& calc = *m_subject->calc;
    std::vector<std::wstring> names;
    std::wstring current;
    calc.GetInjectionMaterialNames(names, current);
    FillNames(kMaterial, names, current);
    // This comes after SetEditability, so a list without names ends up disabled.
    if (CWnd* list = GetDlgItem(kMaterial))
        list->EnableWindow(!names.empty());
    calc.GetMachineNames(names, current);
    FillNames(kMachine, names, current);
    if (CWnd* list = GetDlgItem(kMachine))
        list->EnableWindow(!names.empty());
    // A part supplies its own volume, and WriteData would discard a typed one, so the edit is
    // read-only then.
    if (CWnd* volume = GetDlgItem(kVolume))
        volume->SendMessage(EM_SETREADONLY, HasPart() ? TRUE : FALSE, 0);
    SetTextIfDiffers(kVolumeUnit, CubedUnit());
    // The unit texts depend on held and may have changed, so the mode lists are built anew with
    // each update.
    FillModes();
    const CPricoraTuningParameters* t = calc.CurrentTechnology();
    const MCurrencyCode first = t ? t->Currency : MCurrencyCode{}, second = t ? t->Currency2nd : MCurrencyCode{};
    for (UINT i = 0; i < 3; ++i)
        SetTextIfDiffers(kCurrencyLabel + i, quotation::CodeText(first));
    for (UINT i = 0; i < 2; ++i)
        SetTextIfDiffers(kCurrency2ndLabel + i, quotation::CodeText(second));
    const bool differ = t && quotation::CodesDiffer(first, second);
    for (UINT id : {kCostPerPart2nd, kTotal2nd, kCostPerPart2ndCaption, kTotal2ndCaption, kCurrency2ndLabel,
                    kCurrency2ndLabel + 1})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(differ ? SW_SHOW : SW_HIDE);
}

// The identifier is not needed, since leaving any of these edits commits the whole page.
void CDlgPQPricingPageInjPart::OnEditLeft(UINT)
{
    OnCommitAndReload();
}

void CDlgPQPricingPageInjPart::OnCommitAndReload()
{
    if (m_filling)
        return;
    SaveToData();
    LoadFromData();
}

bool CDlgPQPricingPageInjPart::Apply()
{
    // The answer is true in any case, also when ExchangeControls refused a text.
    SaveToData();
    LoadFromData();
    return true;
}

bool CDlgPQPricingPageInjPart::Activate()
{
    // The shot check reads held, so the data has to be loaded first.
    LoadFromData();
    CheckShot();
    return true;
}

void CDlgPQPricingPageInjPart::UpdateFromAnalysis()
{
    // Reloading is enough to take over a new part volume, because ReadData asks the subject for it
    // again.
    if (m_subject && m_subject->calc)
        LoadFromData();
}

void CDlgPQPricingPageInjPart::CheckShot()
{
    if (TechnologyMode())
        return;
    const ShotCapacity shot = CheckShotCapacity(held);
    // This is a warning and blocks nothing. The resource text is used as a format and receives the
    // required and then the available volume, both as doubles.
    if (shot.shortOf)
        quotation::Prompts().ShowMessage(
            hvn::win::FormatW(quotation::ResourceText(kShotTooSmall).c_str(), shot.required, shot.available));
}

void CDlgPQPricingPageInjPart::OnMaterialChosen()
{
    if (m_filling || !m_subject || !m_subject->calc)
        return;
    // A name not in the list changes nothing.
    m_subject->calc->SelectInjectionMaterial(ComboText(GetDlgItem(kMaterial)));
    // The save keeps the new choice, because WriteData takes the material from the record and not
    // from held.
    SaveToData();
    LoadFromData();
}

void CDlgPQPricingPageInjPart::OnMachineChosen()
{
    if (m_filling || !m_subject || !m_subject->calc)
        return;
    m_subject->calc->SelectMachine(ComboText(GetDlgItem(kMachine)));
    SaveToData();
    LoadFromData();
    // The check comes last, since held has the new machine only after the reload.
    CheckShot();
}

void CDlgPQPricingPageInjPart::OnCoolingTime()
{
    if (TechnologyMode() || !m_subject || !m_subject->calc || !m_subject->calc->mouldingProcess)
        return;
    // Pending edits are saved first, so the dialog and the later computation start from what the
    // page shows.
    SaveToData();
    CPricoraMouldingProcess& record = *m_subject->calc->mouldingProcess;
    std::optional<double> time;
    if (runCoolingTime) {
        time = runCoolingTime(record);
    } else {
        CDlgPQCoolingTime dialog(record, this);
        if (dialog.DoModal() == IDOK)
            time = dialog.result;
    }
    if (time) {
        // The time goes into the record and not into held, so the page must be reloaded
        // afterwards. Saving at this point would write the old cooling time from held over it.
        // After a cancel the record keeps its time.
        record.coolingTime = *time;
        quotation::ComputeCostPerPart(record, std::nullopt);
        if (m_subject->changed)
            m_subject->changed();
    }
    LoadFromData();
}
