/*
 * Carries the values of the pricing pages in two hops. ExchangeControls moves them between the
 * dialog's controls and the page's members, and ReadData and WriteData move them between the
 * members and one parameter block of the calculation; the captions take the second hop through
 * m_captions. UpdateControls then decides which inputs are open, from the page's mode and, on some
 * pages, from what is checked or whether there is a part. Array positions carry the meaning of
 * many values, so the read and write sides of a page have to list them in the same order.
 */
#include "tooling/quotation/ui/pricing/PricingPages.h"

#include <algorithm>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CString.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/pricing/PricingValues.h"

using namespace quotation::pricing;

namespace {

// Resource text shown when the typed complexity is refused.
constexpr unsigned kComplexityRange = 43257;

// The position of a text becomes the value the page stores, so the order of the identifiers is
// part of the data format: for the draft list 43270 is choice 0 and 43271 is choice 1. A missing
// combo is skipped.
void FillCombo(CWnd* combo, std::initializer_list<unsigned> texts)
{
    if (!combo)
        return;
    // Emptied first, so that a second call does not double the entries.
    combo->SendMessage(CB_RESETCONTENT, 0, 0);
    for (unsigned id : texts) {
        const std::wstring text = quotation::ResourceText(id);
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

// Gives -1 both for a missing combo and for one without a selection, because CB_GETCURSEL then
// answers CB_ERR, which is -1.
int ComboChoice(CWnd* combo)
{
    return combo ? int(combo->SendMessage(CB_GETCURSEL, 0, 0)) : -1;
}

// A choice of -1 clears the selection. CB_SETCURSEL sends the parent no CBN_SELCHANGE, so filling
// the list this way does not start a commit.
void SetComboChoice(CWnd* combo, int choice)
{
    if (combo && ComboChoice(combo) != choice)
        combo->SendMessage(CB_SETCURSEL, WPARAM(choice), 0);
}

// Copies only as many captions as both sides have. With 10 in the block and 8 on the page, the
// last two of the block stay as they were, and an empty page list changes nothing in either
// direction.
template <size_t N>
void ExchangeCaptionsWithBlock(std::array<std::wstring, N>& block, std::vector<std::wstring>& page, bool toBlock)
{
    for (size_t i = 0; i < N && i < page.size(); ++i) {
        if (toBlock)
            block[i] = page[i];
        else
            page[i] = block[i];
    }
}

} // namespace

// Part geometry.

BEGIN_MESSAGE_MAP(CDlgPQPricingPagePartGeometry, CDlgPQPricingPage)
ON_CONTROL_RANGE(BN_CLICKED, CDlgPQPricingPagePartGeometry::kRibs, CDlgPQPricingPagePartGeometry::kRibs + 3,
                 OnRibsClicked)
ON_CONTROL_RANGE(EN_KILLFOCUS, CDlgPQPricingPagePartGeometry::kDimension, CDlgPQPricingPagePartGeometry::kDimension + 2,
                 OnEditLeft)
ON_CONTROL_RANGE(EN_KILLFOCUS, CDlgPQPricingPagePartGeometry::kRibHeight, CDlgPQPricingPagePartGeometry::kRibWidth,
                 OnEditLeft)
ON_BN_CLICKED(CDlgPQPricingPagePartGeometry::kEstimate, OnEstimate)
END_MESSAGE_MAP()

BOOL CDlgPQPricingPagePartGeometry::OnInitDialog()
{
    // The base call comes first; the two lists are filled before any value is selected in them,
    // since a selection in an empty list would not hold.
    CDlgPQPricingPage::OnInitDialog();
    FillCombo(GetDlgItem(kDraft), {43270, 43271});
    FillCombo(GetDlgItem(kQuality), {43272, 43273, 43274});
    return TRUE;
}

void CDlgPQPricingPagePartGeometry::UpdateControls()
{
    // The controls exist only with the window; a page that was never opened has just its members.
    if (!GetSafeHwnd())
        return;
    // This has to run before the lines below: it opens all inputs in document mode, and the rest
    // then closes those that do not apply.
    SetEditability({kDimension, kDimension + 1, kDimension + 2, kDraft, kQuality, kPartingPlane, kPartingPlane + 1,
                    kPartingPlane + 2, kPartingPlane + 3, kRibs, kRibs + 1, kRibs + 2, kRibs + 3, kRibHeight, kRibWidth,
                    kComplexity, kEstimate, kShutOffs, kShutOffs + 1, kShutOffs + 2});
    // In technology mode the inputs stay disabled, so the finer rules must not enable them again.
    if (TechnologyMode())
        return;
    // The class the user just clicked counts, before it reached the members.
    const int ribs = GetSafeHwnd() ? RadioChoice(kRibs, 4) : ribsClass;
    // Rib class 0 closes the height and width fields; classes 1 to 3 open them.
    for (UINT id : {kRibHeight, kRibWidth})
        if (CWnd* edit = GetDlgItem(id))
            edit->EnableWindow(ribs != 0);
    // A true result also proves that m_subject is not null, which the test for the estimator below
    // relies on.
    const bool part = m_subject && m_subject->hasPart && m_subject->hasPart();
    if (CWnd* estimate = GetDlgItem(kEstimate))
        estimate->EnableWindow(part && m_subject->estimate);
    // With a part the extents are fixed by it, so the three fields become read-only instead of
    // disabled and their text can still be selected and copied.
    for (UINT i = 0; i < 3; ++i)
        if (CWnd* edit = GetDlgItem(kDimension + i))
            edit->SendMessage(EM_SETREADONLY, part ? TRUE : FALSE, 0);
}

// Reads the calculation again after it was changed from outside the page. The members are
// overwritten, so anything typed but not yet saved gives way to the calculation's values. Without
// a calculation nothing happens.
void CDlgPQPricingPagePartGeometry::UpdateFromAnalysis()
{
    if (m_subject && m_subject->calc)
        LoadFromData();
}

// Ends with the new complexity in the member and the control only; it reaches the calculation with
// the next save. No part or no estimator gives 0, whereas an estimator that returns no value
// leaves the number on the page alone.
void CDlgPQPricingPagePartGeometry::OnEstimate()
{
    if (TechnologyMode())
        return;
    // Saved first so that the other fields' current text is in the members before the complexity
    // is replaced.
    SaveToData();
    const bool part = m_subject && m_subject->hasPart && m_subject->hasPart();
    if (part && m_subject->estimate) {
        const std::optional<double> estimate = m_subject->estimate();
        if (!estimate)
            return;
        complexity = ComplexityFromEstimate(*estimate);
    } else {
        complexity = 0;
    }
    m_filling = true;
    SetEditCount(kComplexity, complexity);
    m_filling = false;
}

// Only reading can fail, and only on the complexity. That check comes before the first assignment,
// so a refused read leaves all members at their former values rather than half updated.
bool CDlgPQPricingPagePartGeometry::ExchangeControls(bool read)
{
    if (read) {
        const double typed = EditNumber(kComplexity);
        // The value must be whole and within 0 to kMaxComplexity. The range is tested first, so
        // the conversion to int64_t sees only numbers that fit. A typed 12,5 is read as 12.5,
        // converts to 12, differs and is refused; an empty field reads as 0 and passes.
        if (typed < 0.0 || typed > double(kMaxComplexity) || typed != double(int64_t(typed))) {
            quotation::Prompts().ShowMessage(quotation::ResourceText(kComplexityRange));
            // The focus goes back to the field so that the user can correct it at once.
            if (CWnd* edit = GetDlgItem(kComplexity))
                edit->SetFocus();
            return false;
        }
        complexity = uint32_t(typed);
        for (UINT i = 0; i < 3; ++i)
            dimensions[i] = EditNumber(kDimension + i);
        // A list without a selection gives -1, which is stored as the first entry, 0.
        draftChoice = std::max(0, ComboChoice(GetDlgItem(kDraft)));
        quality = std::max(0, ComboChoice(GetDlgItem(kQuality)));
        partingPlane = RadioChoice(kPartingPlane, 4);
        ribsClass = RadioChoice(kRibs, 4);
        ribHeight = EditNumber(kRibHeight);
        ribWidth = EditNumber(kRibWidth);
        for (UINT i = 0; i < 3; ++i)
            shutOffs[i] = EditCount(kShutOffs + i);
        return true;
    }
    for (UINT i = 0; i < 3; ++i)
        SetEditNumber(kDimension + i, dimensions[i]);
    SetComboChoice(GetDlgItem(kDraft), draftChoice);
    SetComboChoice(GetDlgItem(kQuality), quality);
    SetRadioChoice(kPartingPlane, 4, partingPlane);
    SetRadioChoice(kRibs, 4, ribsClass);
    SetEditNumber(kRibHeight, ribHeight);
    SetEditNumber(kRibWidth, ribWidth);
    SetEditCount(kComplexity, complexity);
    for (UINT i = 0; i < 3; ++i)
        SetEditCount(kShutOffs + i, shutOffs[i]);
    return true;
}

void CDlgPQPricingPagePartGeometry::ReadData(CPricoraCalc& calc)
{
    CPricoraPage0Parameters b;
    calc.GetPage0Parameters(b);
    ExchangeCaptionsWithBlock(b.captions, m_captions, false);
    // The block keeps lengths in the internal unit and the page in the user's; WriteData converts
    // back with LengthToInternal.
    dimensions = {LengthFromInternal(b.deltaX), LengthFromInternal(b.deltaY), LengthFromInternal(b.deltaZ)};
    ribHeight = LengthFromInternal(b.ribsHeight);
    ribWidth = LengthFromInternal(b.ribsWidth);
    // Any value other than 0 becomes the second list entry, so a stored 5 is shown as choice 1 and
    // saved again as 1.
    draftChoice = b.draftToApply != 0 ? 1 : 0;
    quality = int(b.dataQuality);
    partingPlane = int(b.partingPlane);
    ribsClass = int(b.ribsCategory);
    complexity = b.geometricComplexity;
    shutOffs = {b.angledShutOffs, b.freeformShutOffs, b.horizontalShutOffs};
}

// The block starts fresh and is not filled from the calculation first, so a field without a line
// here would be sent with the block's initial value. A new field needs a line in both ReadData and
// WriteData.
void CDlgPQPricingPagePartGeometry::WriteData(CPricoraCalc& calc)
{
    CPricoraPage0Parameters b;
    ExchangeCaptionsWithBlock(b.captions, m_captions, true);
    b.deltaX = LengthToInternal(dimensions[0]);
    b.deltaY = LengthToInternal(dimensions[1]);
    b.deltaZ = LengthToInternal(dimensions[2]);
    b.ribsHeight = LengthToInternal(ribHeight);
    b.ribsWidth = LengthToInternal(ribWidth);
    b.draftToApply = draftChoice == 0 ? 0 : 1;
    b.dataQuality = quality;
    b.partingPlane = uint32_t(partingPlane);
    b.ribsCategory = uint32_t(ribsClass);
    b.geometricComplexity = complexity;
    b.angledShutOffs = shutOffs[0];
    b.freeformShutOffs = shutOffs[1];
    b.horizontalShutOffs = shutOffs[2];
    calc.SetPage0Parameters(b);
}

// Construction.

BEGIN_MESSAGE_MAP(CDlgPQPricingPageConstruction, CDlgPQPricingPage)
ON_CBN_SELCHANGE(CDlgPQPricingPageConstruction::kMaterial, OnMaterialChosen)
ON_BN_CLICKED(CDlgPQPricingPageConstruction::kPressureGiven, OnPressureClicked)
ON_EN_KILLFOCUS(CDlgPQPricingPageConstruction::kWallThickness, OnWallLeft)
ON_CONTROL_RANGE(EN_CHANGE, CDlgPQPricingPageConstruction::kSlides, CDlgPQPricingPageConstruction::kRemovals + 5,
                 OnCountChanged)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CDlgPQPricingPageConstruction::OnInitDialog()
{
    CDlgPQPricingPage::OnInitDialog();
    // Done after the base call, because loading looks up the placeholder controls and hides them.
    m_pictures.Load(*this, kPictures);
    return TRUE;
}

// Rebuilds the list in the order of the technology's Materials, which makes a list position usable
// as material index. Without a list or a technology the present entries stay.
void CDlgPQPricingPageConstruction::FillMaterials(const CPricoraCalc& calc)
{
    CWnd* list = GetDlgItem(kMaterial);
    const CPricoraTuningParameters* technology = calc.CurrentTechnology();
    if (!list || !technology)
        return;
    list->SendMessage(CB_RESETCONTENT, 0, 0);
    for (const CPricoraMaterial& m : technology->Materials)
        list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.Name.c_str()));
    // An index past the end clears the selection: with 4 materials, 0 to 3 select an entry and 4
    // gives -1.
    list->SendMessage(CB_SETCURSEL, technology->CurrentMaterial < technology->Materials.size() ? WPARAM(technology->CurrentMaterial) : WPARAM(-1),
                      0);
}

void CDlgPQPricingPageConstruction::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    SetEditability({kMaterial, kCavities, kFlow, kFlow + 1, kFlow + 2, kStrength, kStrength + 1, kStrength + 2,
                    kPressureGiven, kPressure, kWallThickness, kSlides, kSlides + 1, kSlides + 2, kSlides + 3,
                    kSlides + 4, kSlides + 5, kSlides + 6, kSlides + 7, kSlides + 8, kRemovals, kRemovals + 1,
                    kRemovals + 2, kRemovals + 3, kRemovals + 4, kRemovals + 5, kOther, kOther + 1, kOther + 2,
                    kPictures, kPictures + 1, kPictures + 2});
    if (TechnologyMode())
        return;
    // Asks the check box itself and not pressureGiven, so the fields follow what is on the screen.
    // Checked opens the pressure alone; unchecked opens flow, strength and wall thickness and
    // closes the pressure.
    const bool given = IsDlgButtonChecked(kPressureGiven) == BST_CHECKED;
    for (UINT id : {kFlow, kFlow + 1, kFlow + 2, kStrength, kStrength + 1, kStrength + 2, kWallThickness})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!given);
    if (CWnd* w = GetDlgItem(kPressure))
        w->EnableWindow(given);
}

void CDlgPQPricingPageConstruction::UpdateFromAnalysis()
{
    if (m_subject && m_subject->calc)
        LoadFromData();
}

// Runs on each change in the 15 neighbouring count fields, 43731 to 43745. The angled pin count is
// worked out from the slides and the other five removals, so a number typed into that field is
// replaced by the derived one.
void CDlgPQPricingPageConstruction::OnCountChanged(UINT)
{
    // Writing the fields below raises EN_CHANGE again; m_filling makes those notices return here
    // instead of recursing.
    if (m_filling || TechnologyMode())
        return;
    // Brings the typed counts into slides and removals, which the calculation on the next line
    // takes as its input.
    SaveToData();
    removals[0] = AngledPinRemovals(slides, removals[1], removals[2], removals[3], removals[4], removals[5]);
    m_filling = true;
    ExchangeControls(false);
    m_filling = false;
}

bool CDlgPQPricingPageConstruction::ExchangeControls(bool read)
{
    if (read) {
        // No selection is kept as -1 here, unlike the lists on the part geometry page, since no
        // material is a valid state.
        material = ComboChoice(GetDlgItem(kMaterial));
        cavities = int32_t(EditCount(kCavities));
        flowClass = RadioChoice(kFlow, 3);
        strength = RadioChoice(kStrength, 3);
        pressureGiven = IsDlgButtonChecked(kPressureGiven) == BST_CHECKED;
        pressure = float(EditNumber(kPressure));
        wallThickness = EditNumber(kWallThickness);
        for (UINT i = 0; i < 9; ++i)
            slides[i] = EditCount(kSlides + i);
        for (UINT i = 0; i < 6; ++i)
            removals[i] = EditCount(kRemovals + i);
        for (UINT i = 0; i < 3; ++i)
            other[i] = EditCount(kOther + i);
        return true;
    }
    SetComboChoice(GetDlgItem(kMaterial), material);
    // A negative count is shown as 0; cast directly, -1 would appear as 4294967295.
    SetEditCount(kCavities, uint32_t(std::max(0, cavities)));
    SetRadioChoice(kFlow, 3, flowClass);
    SetRadioChoice(kStrength, 3, strength);
    CheckDlgButton(kPressureGiven, pressureGiven ? BST_CHECKED : BST_UNCHECKED);
    SetEditNumber(kPressure, pressure);
    SetEditNumber(kWallThickness, wallThickness);
    for (UINT i = 0; i < 9; ++i)
        SetEditCount(kSlides + i, slides[i]);
    for (UINT i = 0; i < 6; ++i)
        SetEditCount(kRemovals + i, removals[i]);
    for (UINT i = 0; i < 3; ++i)
        SetEditCount(kOther + i, other[i]);
    // Has to follow the writes above, because it reads the check box that was just set to decide
    // which fields are open.
    UpdateControls();
    return true;
}

void CDlgPQPricingPageConstruction::ReadData(CPricoraCalc& calc)
{
    // The list is filled before the members are written to the controls, as selecting a material
    // needs its entry to be there. Without a window only the members are loaded.
    if (GetSafeHwnd())
        FillMaterials(calc);
    CPricoraPage1Parameters b;
    calc.GetPage1Parameters(b);
    ExchangeCaptionsWithBlock(b.captions, m_captions, false);
    pressure = b.injectionPressure;
    pressureGiven = b.injectionPressureGiven != 0;
    flowClass = int(b.flowClass);
    strength = int(b.strengthClass);
    wallThickness = LengthFromInternal(b.minimalWallThickness);
    cavities = b.cavityMultiplicity;
    slides = b.slides;
    // Position 0 is the derived angled pin count. OnCountChanged and WriteData use the same
    // positions, so a change of order has to be made in all three.
    removals = {b.angledPinRemovals, b.smallHydraulicRemovals, b.mediumHydraulicRemovals, b.largeHydraulicRemovals,
                b.manualRemovals, b.springRemovals};
    other = {b.unscrewingDevices, b.latchLocks, b.otherMechanism2};
    material = b.materialIndex;
}

void CDlgPQPricingPageConstruction::WriteData(CPricoraCalc& calc)
{
    CPricoraPage1Parameters b;
    ExchangeCaptionsWithBlock(b.captions, m_captions, true);
    b.injectionPressure = pressure;
    b.injectionPressureGiven = pressureGiven ? 1 : 0;
    b.flowClass = uint32_t(flowClass);
    b.strengthClass = uint32_t(strength);
    b.minimalWallThickness = LengthToInternal(wallThickness);
    b.cavityMultiplicity = cavities;
    b.slides = slides;
    b.angledPinRemovals = removals[0];
    b.smallHydraulicRemovals = removals[1];
    b.mediumHydraulicRemovals = removals[2];
    b.largeHydraulicRemovals = removals[3];
    b.manualRemovals = removals[4];
    b.springRemovals = removals[5];
    b.unscrewingDevices = other[0];
    b.latchLocks = other[1];
    b.otherMechanism2 = other[2];
    // Every negative index is sent as -1, the one value for no material.
    b.materialIndex = material < 0 ? -1 : material;
    calc.SetPage1Parameters(b);
}

// Electrodes.

BEGIN_MESSAGE_MAP(CDlgPQPricingPageElectrodes, CDlgPQPricingPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CDlgPQPricingPageElectrodes::OnInitDialog()
{
    CDlgPQPricingPage::OnInitDialog();
    // Needs the window's controls, as on the construction page.
    m_pictures.Load(*this, kPictures);
    return TRUE;
}

// No input here depends on another, so the page's mode alone decides.
void CDlgPQPricingPageElectrodes::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    SetEditability({kGraphite, kGraphite + 1, kGraphite + 2, kGraphite + 3, kGraphite + 4, kGraphite + 5, kGraphite + 6,
                    kGraphite + 7, kGraphite + 8, kCopper, kCopper + 1, kCopper + 2, kCopper + 3, kCopper + 4,
                    kCopper + 5, kCopper + 6, kCopper + 7, kCopper + 8, kPictures, kPictures + 1, kPictures + 2});
}

// Field i belongs to position i in both directions, that is, row by row as on the screen; the
// change to the block's order is left to ReadData and WriteData.
bool CDlgPQPricingPageElectrodes::ExchangeControls(bool read)
{
    for (UINT i = 0; i < 9; ++i) {
        if (read) {
            graphite[i] = EditCount(kGraphite + i);
            copper[i] = EditCount(kCopper + i);
        } else {
            SetEditCount(kGraphite + i, graphite[i]);
            SetEditCount(kCopper + i, copper[i]);
        }
    }
    return true;
}

// The block holds a material's counts size by size, the page complexity row by row.
void CDlgPQPricingPageElectrodes::ReadData(CPricoraCalc& calc)
{
    CPricoraPage3Parameters b;
    calc.GetPage3Parameters(b);
    ExchangeCaptionsWithBlock(b.captions, m_captions, false);
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) {
            // Swaps rows and columns. Row 0, column 1 is position 1 on the page and comes from
            // position 3 of the block; positions 0, 4 and 8 stay in place.
            graphite[r * 3 + c] = b.graphite[c * 3 + r];
            copper[r * 3 + c] = b.copper[c * 3 + r];
        }
}

void CDlgPQPricingPageElectrodes::WriteData(CPricoraCalc& calc)
{
    CPricoraPage3Parameters b;
    ExchangeCaptionsWithBlock(b.captions, m_captions, true);
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) {
            // The inverse of the swap in ReadData: row 2, column 0 goes from page position 6 to
            // block position 2, so loading and saving leaves the counts where they were.
            b.graphite[c * 3 + r] = graphite[r * 3 + c];
            b.copper[c * 3 + r] = copper[r * 3 + c];
        }
    calc.SetPage3Parameters(b);
}

// Moulding process.

void CDlgPQPricingPageMoldingProcess::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    SetEditability({kGate, kGate + 1, kGate + 2, kGate + 3, kGate + 4, kGate + 5, kGate + 6, kCooling, kCooling + 1,
                    kCooling + 2, kCooling + 3, kEjection, kEjection + 1, kEjection + 2, kPins, kPins + 1, kPins + 2});
}

// Nothing is refused in either direction. The button counts 7, 4 and 3 have to match the
// identifier runs that start at kGate, kCooling and kEjection.
bool CDlgPQPricingPageMoldingProcess::ExchangeControls(bool read)
{
    if (read) {
        gate = RadioChoice(kGate, 7);
        cooling = RadioChoice(kCooling, 4);
        ejection = RadioChoice(kEjection, 3);
        for (UINT i = 0; i < 3; ++i)
            pins[i] = EditCount(kPins + i);
        return true;
    }
    SetRadioChoice(kGate, 7, gate);
    SetRadioChoice(kCooling, 4, cooling);
    SetRadioChoice(kEjection, 3, ejection);
    for (UINT i = 0; i < 3; ++i)
        SetEditCount(kPins + i, pins[i]);
    return true;
}

void CDlgPQPricingPageMoldingProcess::ReadData(CPricoraCalc& calc)
{
    CPricoraPage2Parameters b;
    calc.GetPage2Parameters(b);
    ExchangeCaptionsWithBlock(b.captions, m_captions, false);
    // Profiled pins, sleeves, standard pins: WriteData takes the positions apart in this order.
    pins = {b.profiledEjectorPins, b.ejectorSleeves, b.standardEjectorPins};
    cooling = int(b.coolingClass);
    ejection = int(b.ejectionClass);
    gate = int(b.injectionClass);
}

void CDlgPQPricingPageMoldingProcess::WriteData(CPricoraCalc& calc)
{
    CPricoraPage2Parameters b;
    ExchangeCaptionsWithBlock(b.captions, m_captions, true);
    b.profiledEjectorPins = pins[0];
    b.ejectorSleeves = pins[1];
    b.standardEjectorPins = pins[2];
    b.coolingClass = uint32_t(cooling);
    b.ejectionClass = uint32_t(ejection);
    b.injectionClass = uint32_t(gate);
    calc.SetPage2Parameters(b);
}

// Requirements.

void CDlgPQPricingPageRequirements::UpdateControls()
{
    if (!GetSafeHwnd())
        return;
    SetEditability({kUpperSurface, kUpperSurface + 1, kUpperSurface + 2, kUpperSurface + 3, kUpperSurface + 4,
                    kLowerSurface, kLowerSurface + 1, kLowerSurface + 2, kLowerSurface + 3, kLowerSurface + 4,
                    kLowerSurface + 5, kTolerances, kTolerances + 1, kTolerances + 2, kTolerances + 3,
                    kTolerances + 4, kTolerances + 5});
}

// The level constants serve both directions, so a group is read over the same buttons it was
// written to.
bool CDlgPQPricingPageRequirements::ExchangeControls(bool read)
{
    if (read) {
        upperSurface = RadioChoice(kUpperSurface, kUpperLevels);
        lowerSurface = RadioChoice(kLowerSurface, kLowerLevels);
        tolerances = RadioChoice(kTolerances, kToleranceLevels);
    } else {
        SetRadioChoice(kUpperSurface, kUpperLevels, upperSurface);
        SetRadioChoice(kLowerSurface, kLowerLevels, lowerSurface);
        SetRadioChoice(kTolerances, kToleranceLevels, tolerances);
    }
    return true;
}

void CDlgPQPricingPageRequirements::ReadData(CPricoraCalc& calc)
{
    CPricoraPage4Parameters b;
    calc.GetPage4Parameters(b);
    ExchangeCaptionsWithBlock(b.captions, m_captions, false);
    upperSurface = int(b.surfaceUpper);
    lowerSurface = int(b.surfaceLower);
    tolerances = int(b.tolerances);
}

void CDlgPQPricingPageRequirements::WriteData(CPricoraCalc& calc)
{
    CPricoraPage4Parameters b;
    ExchangeCaptionsWithBlock(b.captions, m_captions, true);
    // Clamped before the cast, because a choice of -1 would turn into 4294967295 as an unsigned
    // level; it is stored as 0 instead.
    b.surfaceUpper = uint32_t(std::max(upperSurface, 0));
    b.surfaceLower = uint32_t(std::max(lowerSurface, 0));
    b.tolerances = uint32_t(std::max(tolerances, 0));
    calc.SetPage4Parameters(b);
}
