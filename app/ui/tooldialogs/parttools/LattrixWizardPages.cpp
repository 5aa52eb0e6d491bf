/*
 * Implements two wizard pages, the steps they prepare and the functions that create them. Each
 * page loads its settings into public members before its controls are filled, and PrepareStep
 * reads the controls back into those members, which SavePageSettings then stores. Lengths are held
 * in the user's unit on the page and as unit-independent integers in the preferences. Both pages
 * can run only while a part is selected.
 */
#include "ui/tooldialogs/parttools/LattrixWizardPages.h"

#include <cmath>
#include <vector>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "ui/mouse/MouseManager.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

std::wstring LattrixText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// How many millimetres one user unit has: 1 for millimetres, 25.4 for inches. Dividing a limit in
// millimetres by it gives the limit in the user's unit.
double MillimetresPerUserUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

double LattrixUserLength(int32_t stored)
{
    return FixedToUnitValue(MUserUnit::GetInstance(), stored);
}

int32_t LattrixStoredLength(double user)
{
    return UnitValueToFixed(MUserUnit::GetInstance(), user);
}

} // namespace

// ---------------------------------------------------------------- steps

bool OperationChooseType::_DoOperation()
{
    // The step changes nothing itself and just reports success; the choice is stored by the page's
    // SavePageSettings.
    return true;
}

namespace Operations {

// The answer is no in either case; the flag decides only whether the user is told, so a silent
// query shows no message box.
bool OperationCreateFreeform::CanExecute(bool reportToUser)
{
    if (reportToUser)
        AfxMessageBox(kNotAvailable, MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace Operations

namespace {

bool HasSelectedPart()
{
    return !GetSelectedPartsOfActiveDataSet().empty();
}

} // namespace

// ---------------------------------------------------------------- type page

LattrixPageSelectTypeImpl::LattrixPageSelectTypeImpl(CWnd* parent) : SimpleWizardPageBaseImpl(kTemplate, parent) {}

BOOL LattrixPageSelectTypeImpl::OnInitDialog()
{
    // Must precede the base class, whose data exchange sets the radio buttons from type.
    LoadPageSettings();
    return SimpleWizardPageBaseImpl::OnInitDialog();
}

void LattrixPageSelectTypeImpl::DoDataExchange(CDataExchange* dx)
{
    SimpleWizardPageBaseImpl::DoDataExchange(dx);
    // DDX_Radio counts within the group that starts at kBox, so 0 is the box and 1 the freeform
    // cage. The two buttons must stay in this order.
    DDX_Radio(dx, int(kBox), type);
}

int LattrixPageSelectTypeImpl::GetSelectedType()
{
    // Asks the button and not the member, because type follows a click only at the next data
    // exchange. The page's window must exist.
    return IsDlgButtonChecked(int(kBox)) == BST_CHECKED ? 0 : 1;
}

void LattrixPageSelectTypeImpl::GetPageTitle(std::wstring& title)
{
    title = LattrixText(kTitle);
}

CWnd* LattrixPageSelectTypeImpl::GetFirstPageControl()
{
    return GetDlgItem(int(type == 0 ? kBox : kFreeform));
}

bool LattrixPageSelectTypeImpl::CanExecutePage()
{
    return HasSelectedPart();
}

bool LattrixPageSelectTypeImpl::PrepareStep(OperationChooseType&, std::wstring& description)
{
    // A page without a window has no controls to read, so the loaded type stands and the
    // description stays empty. Otherwise the caption of the chosen button names the step.
    if (m_hWnd && !UpdateData(TRUE))
        return false;
    CString text;
    if (m_hWnd)
        GetDlgItemText(int(type == 0 ? kBox : kFreeform), text);
    description = text.GetString();
    return true;
}

void LattrixPageSelectTypeImpl::LoadPageSettings()
{
    // A stored value other than 1 falls back to the box, so type begins as a valid button index.
    type = CorvanCore::GetPreference<int32_t>(kChapter, L"m_lattrix_type", 0) == 1 ? 1 : 0;
}

void LattrixPageSelectTypeImpl::SavePageSettings()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, L"m_lattrix_type", int32_t(type));
}

// ---------------------------------------------------------------- freeform page

BEGIN_MESSAGE_MAP(LattrixPageFreeformImpl, SimpleWizardPageBaseImpl)
ON_BN_CLICKED(LattrixPageFreeformImpl::kPerforated, OnPerforationClicked)
ON_BN_CLICKED(LattrixPageFreeformImpl::kClosed, OnPerforationClicked)
END_MESSAGE_MAP()

LattrixPageFreeformImpl::LattrixPageFreeformImpl(CWnd* parent) : SimpleWizardPageBaseImpl(kTemplate, parent)
{
    for (MEdit& edit : m_edits) {
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
        edit.SetFailOnIncorrectNumber(true);
    }
}

BOOL LattrixPageFreeformImpl::OnInitDialog()
{
    // The members have to be loaded before the base class fills the controls, and UpdateControls
    // has to come after it, as it reads the radio button's state from the window.
    LoadPageSettings();
    SimpleWizardPageBaseImpl::OnInitDialog();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : {kMarginUnit, kThicknessUnit, kPoreUnit})
        SetDlgItemText(int(id), unit);
    UpdateControls();
    return TRUE;
}

void LattrixPageFreeformImpl::UpdateControls()
{
    // Taken from the button, since perforation still holds the old choice while a click is being
    // handled.
    const bool perforated = IsDlgButtonChecked(int(kPerforated)) == BST_CHECKED;
    for (UINT id : {kPoreLabel, kPoreSize, kPoreUnit, kSmoothing})
        EnableDialogControl(*this, id, perforated);
    ShowDialogControl(*this, kPerforatedPicture, perforated);
    ShowDialogControl(*this, kClosedPicture, !perforated);
}

void LattrixPageFreeformImpl::OnPerforationClicked()
{
    UpdateControls();
}

void LattrixPageFreeformImpl::DoDataExchange(CDataExchange* dx)
{
    SimpleWizardPageBaseImpl::DoDataExchange(dx);
    if (!m_attached) {
        DDX_Control(dx, int(kMargin), m_edits[0]);
        DDX_Control(dx, int(kThickness), m_edits[1]);
        DDX_Control(dx, int(kPoreSize), m_edits[2]);
        m_attached = true;
    }
    // The limits are set in millimetres and converted. In inches a margin may run from 1 / 25.4,
    // about 0.0394, to 100 / 25.4, about 3.937.
    const double perUnit = MillimetresPerUserUnit();
    const LONG decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
    DDX(dx, int(kMargin), margin, decimals);
    // Each check directly follows the exchange of its own edit, because MFC puts the focus back on
    // the control exchanged last when a value is refused.
    DDV_MinMaxDouble(dx, margin, 1.0 / perUnit, 100.0 / perUnit);
    DDX(dx, int(kThickness), thickness, decimals);
    DDV_MinMaxDouble(dx, thickness, 0.01 / perUnit, 100.0 / perUnit);
    DDX_Check(dx, int(kSmoothing), smoothing);
    // Has to be exchanged before the test below, which would otherwise go by the previous choice.
    // When a closed cage is read, poreSize keeps its earlier value, and that is what gets saved.
    DDX_Radio(dx, int(kPerforated), perforation);
    // A closed cage has no pores: what was typed for them is neither read nor checked.
    if (dx->m_bSaveAndValidate && perforation == 1)
        return;
    DDX(dx, int(kPoreSize), poreSize, decimals);
    DDV_MinMaxDouble(dx, poreSize, 1.0 / perUnit, 100.0 / perUnit);
}

void LattrixPageFreeformImpl::GetPageTitle(std::wstring& title)
{
    title = LattrixText(kTitle);
}

CWnd* LattrixPageFreeformImpl::GetFirstPageControl()
{
    return GetDlgItem(int(kMargin));
}

bool LattrixPageFreeformImpl::CanExecutePage()
{
    return HasSelectedPart();
}

void LattrixPageFreeformImpl::LoadPageSettings()
{
    using CorvanCore::GetPreference;
    margin = LattrixUserLength(GetPreference<int32_t>(kChapter, L"m_margin_freeform", 100000));
    thickness = LattrixUserLength(GetPreference<int32_t>(kChapter, L"m_thickness_freeform", 20000));
    poreSize = LattrixUserLength(GetPreference<int32_t>(kChapter, L"m_pore_size_freeform", 160000));
    // The preference says "perforated" while the member is a button index, so true becomes 0 and
    // false becomes 1. SavePageSettings turns it round again.
    perforation = GetPreference<bool>(kChapter, L"m_perforated_freeform", false) ? 0 : 1;
    smoothing = GetPreference<bool>(kChapter, L"m_auto_smooth", true) ? 1 : 0;
}

void LattrixPageFreeformImpl::SavePageSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    // Stores the members, not the controls: what was typed counts only after a successful
    // UpdateData(TRUE), such as the one in PrepareStep.
    preferences->SetValue(kChapter, L"m_margin_freeform", LattrixStoredLength(margin));
    preferences->SetValue(kChapter, L"m_thickness_freeform", LattrixStoredLength(thickness));
    preferences->SetValue(kChapter, L"m_pore_size_freeform", LattrixStoredLength(poreSize));
    preferences->SetValue(kChapter, L"m_perforated_freeform", perforation == 0);
    preferences->SetValue(kChapter, L"m_auto_smooth", smoothing != 0);
}

bool LattrixPageFreeformImpl::PrepareStep(Operations::OperationCreateFreeform&, std::wstring& description)
{
    // The edits are checked first, so a refused value ends the step before any part is brought
    // into memory. After that, the outcome of EnsurePartsInMemory decides whether the step is
    // ready.
    if (m_hWnd && !UpdateData(TRUE))
        return false;
    description = LattrixText(kTitle);
    return DocumentHooks::GetPartMemoryStates().EnsurePartsInMemory(GetSelectedPartsOfActiveDataSet(), true);
}

void LattrixPageFreeformImpl::ActivatePage()
{
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->ActivateMode(kSelectionMode);
}

// The counterpart of ActivatePage; without a mouse manager both do nothing.
void LattrixPageFreeformImpl::DeactivatePage()
{
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        mouse->PopAllModes();
}

// ---------------------------------------------------------------- creation

LattrixTypePageMade CreateLattrixTypePage(CWnd* wizard)
{
    auto page = std::make_unique<LattrixTypePage>();
    // When the window can't be made, the page is deleted on return and the caller gets a result
    // with both pointers null.
    if (!page->Create(wizard))
        return {};
    LattrixTypePageMade made;
    // Taken before the move, which leaves the local pointer null. The getter points into the page
    // and owns nothing, so it may be used only as long as the page lives.
    made.getter = page.get();
    made.page = std::move(page);
    return made;
}

std::unique_ptr<ISimpleWizardPage> CreateLattrixFreeformPage(CWnd* wizard)
{
    auto page = std::make_unique<LattrixFreeformPage>();
    if (!page->Create(wizard))
        return nullptr;
    return page;
}
