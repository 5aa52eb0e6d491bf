/*
 * Runs the support rescale dialog, whose two tab pages edit one shared set of values as factors or
 * as size changes. The pages hold no numbers of their own: they report each edit to the dialog,
 * which updates m_values and writes both pages again through ShowValues. While it writes,
 * m_updating keeps the resulting change messages from coming back as typed input. The structure is
 * measured whenever the dialog is shown, and OK rescales it, saves the settings and hides the
 * window.
 */
#include "support/editing/dialogs/RescaleSupportDialog.h"

#include "common/MUserUnit.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/MouseManager.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// Factors need the finer display: a change of 0.004 mm on a 200 mm side is a factor of 1.00002,
// which four decimals would show as 1.
constexpr int kFactorDecimals = 6, kChangeDecimals = 4;

} // namespace

// ---- page ----

BEGIN_MESSAGE_MAP(CDlgRescaleSupportTab, CGradientTabDialog)
ON_CONTROL_RANGE(EN_CHANGE, 1167, 1172, OnEditChanged)
ON_BN_CLICKED(CDlgRescaleSupport::kUniform, OnUniform)
END_MESSAGE_MAP()

CDlgRescaleSupportTab::CDlgRescaleSupportTab(CDlgRescaleSupport& owner, bool sizes)
    : CGradientTabDialog(sizes ? CDlgRescaleSupport::kSizeTemplate : CDlgRescaleSupport::kFactorTemplate, nullptr),
      m_owner(owner), m_sizes(sizes),
      m_edits{MEdit(MEdit::eDecimal | MEdit::eSigned), MEdit(MEdit::eDecimal | MEdit::eSigned),
              MEdit(MEdit::eDecimal | MEdit::eSigned)}
{
}

BOOL CDlgRescaleSupportTab::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    UpdateData(FALSE);
    if (m_sizes)
        for (UINT id : CDlgRescaleSupport::kUnitNames)
            SetDlgItemText(int(id), MUserUnit::GetInstance().GetAbbreviation());
    return TRUE;
}

// Binds the three edits and moves no values. The numbers are written by the dialog's ShowValues
// and read in OnValueTyped.
void CDlgRescaleSupportTab::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    const UINT* ids = m_sizes ? CDlgRescaleSupport::kSizeEdits : CDlgRescaleSupport::kFactorEdits;
    for (int i = 0; i < 3; ++i)
        DDX_Control(dx, int(ids[i]), m_edits[i]);
}

// Turns the control id into an axis: on the size page 1171 is the second entry of kSizeEdits, so
// the dialog is told axis 1. An id of the other page matches nothing.
void CDlgRescaleSupportTab::OnEditChanged(UINT id)
{
    const UINT* ids = m_sizes ? CDlgRescaleSupport::kSizeEdits : CDlgRescaleSupport::kFactorEdits;
    for (int i = 0; i < 3; ++i)
        if (ids[i] == id)
            m_owner.OnValueTyped(m_sizes, i);
}

void CDlgRescaleSupportTab::OnUniform()
{
    m_owner.OnUniformChanged(IsDlgButtonChecked(int(CDlgRescaleSupport::kUniform)) == BST_CHECKED);
}

// The page is itself a dialog, and the default OnOK would end it alone inside the tab. Enter is
// therefore passed on to the owning dialog, and OnCancel does the same for Escape.
void CDlgRescaleSupportTab::OnOK()
{
    m_owner.OnOK();
}

void CDlgRescaleSupportTab::OnCancel()
{
    m_owner.OnCancel();
}

// ---- dialog ----

BEGIN_MESSAGE_MAP(CDlgRescaleSupport, CDialogCorvan)
ON_NOTIFY(TCN_SELCHANGE, CDlgRescaleSupport::kTabs, OnSelChange)
END_MESSAGE_MAP()

CDlgRescaleSupport::CDlgRescaleSupport()
    : ModelessDialogSingleton(kTemplate, nullptr), m_factorPage(*this, false), m_sizePage(*this, true)
{
}

CDlgRescaleSupport::~CDlgRescaleSupport() = default;

CDlgRescaleSupport* CDlgRescaleSupport::Open()
{
    CDlgRescaleSupport* dialog = GetOrCreate(kTemplate);
    if (dialog && dialog->m_hWnd)
        dialog->ShowDialog();
    return dialog;
}

void CDlgRescaleSupport::LoadSettings()
{
    const int32_t page = CorvanCore::GetPreference<int32_t>(kChapter, L"tab", 0);
    // Any stored number other than 1 falls back to the factor page, so m_page is always 0 or 1.
    // The factors are not read here and keep what m_values holds.
    m_page = page == 1 ? 1 : 0;
    m_values.uniform = CorvanCore::GetPreference<bool>(kChapter, L"uniform_rescale", true);
}

void CDlgRescaleSupport::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    preferences->SetValue(kChapter, L"tab", int32_t(m_page));
    preferences->SetValue(kChapter, L"uniform_rescale", m_values.uniform);
    static const wchar_t* const keys[3] = {L"scale_x", L"scale_y", L"scale_z"};
    for (size_t i = 0; i < 3; ++i)
        preferences->SetValue(kChapter, keys[i], float(m_values.factors[i]));
}

// Has to run before the values are shown, since the size changes depend on it: a factor of 1.5 on
// a 40 mm side gives a change of 20. Without a structure the sizes, and with them the changes, are
// 0 whatever the factors are.
void CDlgRescaleSupport::Measure()
{
    SupportGeneration::StructureBox box;
    SupportStlItem* structure = SupportGeneration::CurrentStructure();
    if (structure && SupportGeneration::MeasureStructure(*structure, box))
        m_values.sizes = box.SizeInMillimetres();
    else
        m_values.sizes = {0, 0, 0};
    // The size changes follow the factors for the sizes now measured.
    for (size_t a = 0; a < 3; ++a)
        m_values.sizeChanges[a] = (m_values.factors[a] - 1.0) * m_values.sizes[a];
}

BOOL CDlgRescaleSupport::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    LoadSettings();
    m_tabs.SubclassDlgItem(kTabs, this);
    for (int tab = 0; tab < 2; ++tab) {
        CString caption;
        caption.LoadString(kPageCaptions[tab]);
        m_tabs.InsertItem(tab, caption);
    }
    // Both pages need their windows before ShowValues runs, because it skips a page that has none.
    // They start hidden, and ShowPage below brings up the chosen one.
    for (CDlgRescaleSupportTab* page : {&m_factorPage, &m_sizePage}) {
        EmbedTabPage(*this, m_tabs, *page, page->IsSizePage() ? kSizeTemplate : kFactorTemplate);
        page->ShowWindow(SW_HIDE);
    }
    Measure();
    ShowValues(false, -1);
    ShowValues(true, -1);
    UpdateEnabling();
    ShowPage(m_page);
    return TRUE;
}

// Measures again but does not reload the settings, so factors typed earlier come back, even those
// left behind by Cancel.
void CDlgRescaleSupport::ShowDialog()
{
    if (!m_hWnd)
        return;
    Measure();
    ShowValues(false, -1);
    ShowValues(true, -1);
    UpdateEnabling();
    ShowPage(m_page);
    ShowWindow(SW_SHOWNORMAL);
}

// Writes one page from m_values. The axis in `except` is the edit being typed in; rewriting it
// would disturb the caret and half-typed text. -1 writes all three.
void CDlgRescaleSupport::ShowValues(bool sizes, int except)
{
    CDlgRescaleSupportTab& page = sizes ? m_sizePage : m_factorPage;
    if (!page.m_hWnd)
        return;
    // SetValue changes the edit's text, which sends EN_CHANGE at once and ends up in OnValueTyped.
    // With the flag set that call returns without treating the number as typed.
    m_updating = true;
    for (int i = 0; i < 3; ++i)
        if (i != except) {
            if (sizes)
                page.Edit(i).SetValue(m_values.sizeChanges[size_t(i)], kChangeDecimals);
            else
                page.Edit(i).SetValue(m_values.factors[size_t(i)], kFactorDecimals);
        }
    page.CheckDlgButton(int(kUniform), m_values.uniform ? BST_CHECKED : BST_UNCHECKED);
    m_updating = false;
}

void CDlgRescaleSupport::ShowPage(int page)
{
    m_page = page == 1 ? 1 : 0;
    // SetCurSel sends no TCN_SELCHANGE, so this does not lead back into OnSelChange.
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != m_page)
        m_tabs.SetCurSel(m_page);
    CDlgRescaleSupportTab& shown = m_page == 0 ? m_factorPage : m_sizePage;
    CDlgRescaleSupportTab& hidden = m_page == 0 ? m_sizePage : m_factorPage;
    if (hidden.m_hWnd)
        hidden.ShowWindow(SW_HIDE);
    if (shown.m_hWnd) {
        shown.ShowWindow(SW_SHOW);
        shown.Edit(0).SetFocus();
    }
}

void CDlgRescaleSupport::OnSelChange(NMHDR*, LRESULT* result)
{
    ShowPage(m_tabs.GetCurSel());
    Invalidate();
    *result = 0;
}

void CDlgRescaleSupport::UpdateEnabling()
{
    // Starts at 1 because x stays editable in uniform mode: its factor is the one the other axes
    // take.
    for (int i = 1; i < 3; ++i) {
        for (CDlgRescaleSupportTab* page : {&m_factorPage, &m_sizePage})
            if (page->Edit(i).m_hWnd)
                page->Edit(i).EnableWindow(m_values.uniform ? FALSE : TRUE);
        if (m_sizePage.m_hWnd)
            EnableDialogControl(m_sizePage, kUnitNames[i], !m_values.uniform);
    }
}

void CDlgRescaleSupport::OnValueTyped(bool sizes, int axis)
{
    // The edits the coupling writes report changes as well: they are not typed values.
    if (m_updating)
        return;
    CDlgRescaleSupportTab& page = sizes ? m_sizePage : m_factorPage;
    double typed = 0.0;
    // Text that is not a number yet, such as a lone minus sign, leaves the values and the other
    // edits as they were.
    if (!page.Edit(axis).GetValue(typed))
        return;
    if (sizes)
        m_values.SizeChangeTyped(axis, typed);
    else
        m_values.FactorTyped(axis, typed);
    // Both pages are written each time, sparing only the typed edit. For a size change typed in y,
    // the factor page is written in full and the size page without axis 1.
    ShowValues(false, sizes ? -1 : axis);
    ShowValues(true, sizes ? axis : -1);
}

void CDlgRescaleSupport::OnUniformChanged(bool checked)
{
    if (m_updating)
        return;
    // Switching uniform off changes no factor; it only opens the y and z edits.
    m_values.uniform = checked;
    // Uniform again: every axis takes the x factor.
    if (checked)
        m_values.FactorTyped(0, m_values.factors[0]);
    ShowValues(false, -1);
    ShowValues(true, -1);
    UpdateEnabling();
}

void CDlgRescaleSupport::OnOK()
{
    for (const double f : m_values.factors)
        if (!(f > 0.0)) {
            // A factor of 0 or less would collapse or mirror the structure.
            AfxMessageBox(kFactorsNotPositive, MB_OK | MB_ICONEXCLAMATION);
            // Leaves the dialog open with the typed values, and nothing is scaled or saved.
            return;
        }
    SupportGeneration::RescaleCurrentStructure(m_values.factors);
    SaveSettings();
    // OK ends the rescale: the mode that was active while it was open goes with it.
    if (MMouseManager* mouse = MMouseManager::GetInstance(); mouse && mouse->HasModes())
        mouse->PopMode(true);
    ShowWindow(SW_HIDE);
}

void CDlgRescaleSupport::OnCancel()
{
    // Hides the window instead of destroying it, as PostNcDestroy would delete the object. The
    // settings are not saved, but the values stay in memory for the next showing.
    ShowWindow(SW_HIDE);
}
