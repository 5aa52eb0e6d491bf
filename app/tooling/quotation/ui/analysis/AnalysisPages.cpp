/*
 * Runs the analysis pages, each of which edits the settings of one analysis, starts it and exports
 * its result. Settings and results are kept in the AnalysisViews object that the pages share,
 * while a page mostly holds the values its controls show. Saving goes from the controls to the
 * page's members and on to the views, and loading goes the other way. The run handlers save first
 * when the controls are to count, since the analysis takes its settings from the views. Activating
 * a page loads it and then shows its view; deactivating saves it. Lengths mostly appear in the
 * user's unit and are converted to whole internal units on the way to the settings.
 */
#include "tooling/quotation/ui/analysis/AnalysisPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/MUserUnit.h"
#include "document/parts/EjectorPins.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "tooling/quotation/analysis/AngleAnalyses.h"
#include "tooling/quotation/ui/analysis/AnalysisViews.h"
#include "tooling/quotation/ui/analysis/ColorLegend.h"
#include "tooling/quotation/ui/analysis/ResultExport.h"
#include "tooling/quotation/ui/settings/TypedNumber.h"
#include "ui/controlkit/controls/ColorMapControls.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/mouse/marking/MarkTriangle.h"
#include "ui/mouse/marking/TriangleMarking.h"
#include "ui/preferences/chapters/PricoraChapters.h"

using quotation::ResourceText;
using namespace quotation::analysis_ui;

namespace {

CString Text(UINT id)
{
    return CString(ResourceText(id).c_str());
}

int Decimals()
{
    // An inch needs more places: at three decimals one step would be 0.001 inch, or 0.0254 mm,
    // against 0.001 mm in the metric case.
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 5 : 3;
}

double ToUser(double internal)
{
    // The value is rounded to a whole internal unit before it is converted, so a fraction of a
    // unit does not survive.
    return MUserUnit::GetInstance().ConvertFromStlUnitsToUI(int32_t(std::lround(internal)));
}

int32_t ToInternal(double user)
{
    return MUserUnit::GetInstance().ConvertFromUIToStlUnits(user);
}

bool CheckState(const CWnd& page, UINT id, bool fallback)
{
    CWnd* box = page.GetDlgItem(int(id));
    // A page without this control, or without a window yet, keeps the value it already has in
    // place of reading an unchecked box.
    return box ? box->SendMessage(BM_GETCHECK) == BST_CHECKED : fallback;
}

void SetCheckState(CWnd& page, UINT id, bool on)
{
    if (CWnd* box = page.GetDlgItem(int(id)))
        box->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
}

MStlColor Colorref(const MColor& c)
{
    return ColourToColorref(c.red, c.green, c.blue);
}

} // namespace

CDlgPQAnalysisPage::CDlgPQAnalysisPage(UINT templateId, AnalysisViews* views)
    : CDialog(templateId), m_views(views), m_template(templateId)
{
}

CDlgPQAnalysisPage::~CDlgPQAnalysisPage() = default;

void CDlgPQAnalysisPage::AttachUnitEdits(std::initializer_list<UINT> ids, bool squared)
{
    for (UINT id : ids) {
        // Ids that the template does not contain are passed over, so a missing control is no
        // error.
        if (!GetDlgItem(int(id)))
            continue;
        std::unique_ptr<MEditUnit> edit;
        if (squared)
            edit = std::make_unique<MEditUnitSquared>(true, false);
        else
            edit = std::make_unique<MEditUnit>(true, false);
        edit->SubclassDlgItem(int(id), this);
        // Once subclassed, the control sends its messages through this object, so the page keeps
        // it in a list of its own rather than letting it go at the end of the loop.
        m_unitEdits.push_back(std::move(edit));
    }
}

void CDlgPQAnalysisPage::SaveToData()
{
    // Without a window there is nothing to read. Overrides that call this first still go on to
    // copy their members into the views, which the wall-thickness constructor relies on.
    if (!GetSafeHwnd())
        return;
    ExchangeControls(true);
    m_views->StoreRecord();
}

void CDlgPQAnalysisPage::LoadFromData()
{
    // The overrides fill their members from the views before they come here, so without a window a
    // load still refreshes the members and leaves out the controls.
    if (!GetSafeHwnd())
        return;
    UpdateControls();
    ExchangeControls(false);
}

bool CDlgPQAnalysisPage::Activate()
{
    LoadFromData();
    ShowAnalysisView();
    return true;
}

bool CDlgPQAnalysisPage::Deactivate()
{
    SaveToData();
    return true;
}

// Shared by the pages that own a legend window. The legend floats outside the page and would stay
// on the screen when another page is shown, so it is hidden here.
bool CDlgPQAnalysisPage::LeaveWithLegend(CDlgColorLegend& legend, bool& visibleOnLeave)
{
    EndTriangleMarking(MarkTriangleSubMode::Angle, MarkTriangleSubMode::AnalysedValue);
    // Noted before the legend is hidden. ShowAnalysisView looks at the flag when the page comes
    // back and shows the legend again if it was open.
    visibleOnLeave = legend.GetSafeHwnd() && legend.IsWindowVisible();
    if (visibleOnLeave)
        legend.ShowWindow(SW_HIDE);
    SaveToData();
    return true;
}

bool CDlgPQAnalysisPage::CreatePageWindow(CWnd* parent, const RECT*)
{
    return CreateChildPage(*this, parent);
}

double CDlgPQAnalysisPage::EditNumber(UINT id) const
{
    // A missing control, an empty field and text that is no number all give 0, so callers cannot
    // tell these from a typed 0.
    CString text;
    if (CWnd* edit = GetDlgItem(int(id)))
        edit->GetWindowText(text);
    double value = 0.0;
    return quotation::settings::ParseTypedNumber(std::wstring(text.GetString()), value) ? value : 0.0;
}

void CDlgPQAnalysisPage::SetEditNumber(UINT id, double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f", Decimals(), value);
    if (CWnd* edit = GetDlgItem(int(id))) {
        CString old;
        edit->GetWindowText(old);
        // Setting the text makes the edit send EN_CHANGE, which several pages handle as a change
        // of the value. Writing only a different text avoids that and leaves the caret where the
        // user had it.
        if (old != text)
            edit->SetWindowText(text);
    }
}

void CDlgPQAnalysisPage::EnableRunWithPart()
{
    Enable(kRun, m_views->PartMesh() != nullptr);
}

void CDlgPQAnalysisPage::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(int(id)))
        control->EnableWindow(on ? TRUE : FALSE);
}

bool CDlgPQAnalysisPage::FrameTakes(const CWnd& window, MSG* msg)
{
    CWnd* frame = AfxGetMainWnd();
    // The main frame gets the message first, so its shortcut keys work while a page has the focus.
    // The comparison with the window itself stops the call from coming back here without end.
    return frame && frame != &window && frame->PreTranslateMessage(msg);
}

BOOL CDlgPQAnalysisPage::PreTranslateMessage(MSG* msg)
{
    if (FrameTakes(*this, msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

std::wstring CDlgPQAnalysisPage::AskExportPath()
{
    // The resource separates its entries with bars, while the file dialog wants null characters
    // and a double null at the end. A filter such as "Mesh|*.stl" becomes two null-terminated
    // strings followed by the closing null.
    std::wstring filter = ResourceText(kFilterText);
    for (wchar_t& c : filter)
        if (c == L'|')
            c = L'\0';
    filter.append(2, L'\0');
    const std::wstring extension = ResourceText(kExtensionText);
    // The buffer is both input and output for the dialog. Its first character is null, so no file
    // name is proposed.
    std::vector<wchar_t> buffer(4096, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetSafeHwnd();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrDefExt = extension.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT;
    // Cancel and failure both return an empty path, and the callers take that as a quiet end of
    // the export.
    if (!GetSaveFileNameW(&ofn))
        return {};
    return buffer.data();
}

// Common end of the export handlers. Pages pass null while their result is not set, which becomes
// the message about a missing result; the return value is true only after the file has been
// written.
bool CDlgPQAnalysisPage::ExportResultPart(MStlBase* part)
{
    if (!part) {
        AfxMessageBox(kNoResultText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::wstring path = AskExportPath();
    if (path.empty())
        return false;
    const MStlColor first = Colorref(CorvanCore::PartMaterial::GetMarkedTrianglesColor());
    const MStlColor second = Colorref(CorvanCore::PartMaterial::GetSecondMarkColor());
    // The marks have to be turned into triangle colours before the write, because the file carries
    // colours. The two colours come from the current material settings at each export.
    ColourMarkedTriangles(*part, part->GetMarking(), first, second);
    if (WriteColouredStl(*part, path) != ExportOutcome::Written) {
        AfxMessageBox(kCannotOpenText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The pin file belongs to the quoted part, not to the result, and is left out when there is no
    // part. It is written after the mesh succeeded, and its outcome does not change the return
    // value.
    if (CorvanCore::Part* quoted = m_views->Part())
        EjectorPins::WriteEjectorPinIdFile(*quoted, path);
    return true;
}

// The orientation page.

CDlgPQAnalysisPageOrientation::CDlgPQAnalysisPageOrientation(AnalysisViews* views)
    : CDlgPQAnalysisPage(kTemplate, views)
{
}

CString CDlgPQAnalysisPageOrientation::GetPageTitle() const
{
    return Text(kTitle);
}

void CDlgPQAnalysisPageOrientation::ShowAnalysisView()
{
    m_views->ShowView(kOrientationView);
}

bool CDlgPQAnalysisPageOrientation::Deactivate()
{
    // The view is left before the base class saves the page, as on the design-study page.
    m_views->LeaveView(kOrientationView);
    return CDlgPQAnalysisPage::Deactivate();
}

BOOL CDlgPQAnalysisPageOrientation::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CDlgPQAnalysisPageOrientation::UpdateControls()
{
    // The user coordinate system needs no part; the placement commands do.
    const bool part = m_views->Part() != nullptr;
    for (UINT id : kCommands)
        Enable(id, id == 33516 || part);
}

BOOL CDlgPQAnalysisPageOrientation::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    for (UINT command : kCommands)
        if (id == command && HIWORD(wParam) == BN_CLICKED) {
            // The click is passed on to the main window as if it came from a menu. SendMessage
            // returns after the command has been handled, so UpdateControls then sees the state
            // the command left. Without a main window the click still counts as handled.
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, command, 0);
            UpdateControls();
            return TRUE;
        }
    return CDlgPQAnalysisPage::OnCommand(wParam, lParam);
}

// The wall-thickness page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPageWallThickness, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
ON_BN_CLICKED(CDlgPQAnalysisPage::kProbe, OnProbe)
ON_BN_CLICKED(CDlgPQAnalysisPageWallThickness::kLegend, OnLegendButton)
ON_BN_CLICKED(CDlgPQAnalysisPageWallThickness::kLegendUpdate, OnLegendUpdate)
ON_BN_CLICKED(CDlgPQAnalysisPageWallThickness::kAdvanced, OnAdvancedParameters)
ON_BN_CLICKED(CDlgPQAnalysisPageWallThickness::kDisplay, OnDisplayCheck)
ON_BN_CLICKED(CDlgPQAnalysisPageWallThickness::kHideThick, OnHideCheck)
ON_BN_CLICKED(CDlgPQAnalysisPageWallThickness::kHideThin, OnHideCheck)
ON_EN_KILLFOCUS(CDlgPQAnalysisPageWallThickness::kMaximum, OnMaximumLeft)
ON_EN_KILLFOCUS(CDlgPQAnalysisPageWallThickness::kMinimum, OnMinimumLeft)
ON_EN_KILLFOCUS(CDlgPQAnalysisPageWallThickness::kLegendMaximum, OnLegendMaximumLeft)
ON_EN_KILLFOCUS(CDlgPQAnalysisPageWallThickness::kLegendMinimum, OnLegendMinimumLeft)
END_MESSAGE_MAP()

CDlgPQAnalysisPageWallThickness::CDlgPQAnalysisPageWallThickness(AnalysisViews* views)
    : CDlgPQAnalysisPage(kTemplate, views)
{
    // Only the object is made here. Its window follows in OnInitDialog, so code that may run
    // earlier checks the handle first.
    m_legend = std::make_unique<CDlgColorLegend>(Text(kLegendCaption).GetString(), 1, nullptr);
    // A new window starts from the user's last values, not from what the settings held.
    if (CPreferencesRPPricora* pricora = CurrentPricoraPreferences()) {
        const CPreferencesRPPricoraAnalyses& a = *pricora->analyses;
        // The preferences hold lengths in internal units as floats, and the page's members hold
        // them in the user's unit. StorePreferences converts back.
        maximum = ToUser(a.wallMaxThickness->GetValue());
        minimum = ToUser(a.wallMinThickness->GetValue());
        legendMaximum = ToUser(a.wallMaxVisualisation->GetValue());
        legendMinimum = ToUser(a.wallMinVisualisation->GetValue());
        wallAngle = a.wallAngle->GetValue();
        iterations = a.iterations->GetValue();
        maxEdgeSize = ToUser(a.maxEdgeSize->GetValue());
        filterDistance = ToUser(a.filterDistance->GetValue());
        hideThick = a.hideThickSections->GetValue() != 0;
        hideThin = a.hideThinSections->GetValue() != 0;
        // The two colours have no member in the page. They go straight into the views, from where
        // OnLegendButton takes them for the colour bar.
        m_views->colours.thin = Colorref(a.colorRangeBegin->GetValue());
        m_views->colours.thick = Colorref(a.colorRangeEnd->GetValue());
    } else {
        // Without preferences the settings supply the values and the legend covers the whole
        // analysed range. The filter distance and the two hide flags keep what they were
        // initialised with.
        maximum = ToUser(m_views->thickness.maximum);
        minimum = ToUser(m_views->thickness.minimum);
        legendMaximum = maximum;
        legendMinimum = minimum;
        wallAngle = m_views->thickness.wallAngle;
        iterations = m_views->thickness.passes;
        maxEdgeSize = ToUser(m_views->thickness.maxEdge);
    }
    // There is no window yet, so the base part returns at once and the call just copies the
    // members into the thickness settings.
    SaveToData();
}

CDlgPQAnalysisPageWallThickness::~CDlgPQAnalysisPageWallThickness()
{
    // Storing in the destructor covers the different ways the window can be closed, and also a
    // page that was made but not opened.
    StorePreferences();
}

void CDlgPQAnalysisPageWallThickness::StorePreferences() const
{
    CPreferencesRPPricora* pricora = CurrentPricoraPreferences();
    if (!pricora)
        return;
    // The largest edge size and the two colours are missing from this list. The edge size is
    // stored by OnAdvancedParameters as soon as its dialog closes.
    CPreferencesRPPricoraAnalyses& a = *pricora->analyses;
    a.wallMaxThickness->SetValue(float(ToInternal(maximum)));
    a.wallMinThickness->SetValue(float(ToInternal(minimum)));
    a.wallMaxVisualisation->SetValue(float(ToInternal(legendMaximum)));
    a.wallMinVisualisation->SetValue(float(ToInternal(legendMinimum)));
    a.wallAngle->SetValue(wallAngle);
    a.iterations->SetValue(iterations);
    a.filterDistance->SetValue(float(ToInternal(filterDistance)));
    a.hideThickSections->SetValue(hideThick ? 1 : 0);
    a.hideThinSections->SetValue(hideThin ? 1 : 0);
}

CString CDlgPQAnalysisPageWallThickness::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPageWallThickness::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The edits are subclassed before LoadFromData writes the first numbers into them.
    AttachUnitEdits({kMaximum, kMinimum, kLegendMinimum, kLegendMaximum});
    if (CWnd* unit = GetDlgItem(int(kUnitLabel)))
        unit->SetWindowText(MUserUnit::GetInstance().GetName());
    LoadFromData();
    if (!m_legend->GetSafeHwnd())
        m_legend->Create(AfxGetMainWnd());
    // Comes after the load because it sets the display flag anew and writes the check box itself.
    SetBackEndKind(kProgramBackEnd);
    return TRUE;
}

void CDlgPQAnalysisPageWallThickness::SetBackEndKind(int kind)
{
    // Kinds 3 to 7 can show the thickness. Kind 5 takes over the state kept in the views, while
    // kind 2 or 8 clears the flag and disables the box.
    const bool shows = kind >= 3 && kind <= 7;
    if (!shows)
        display = false;
    else
        display = m_views->thicknessDisplayed;
    Enable(kDisplay, shows);
    SetCheckState(*this, kDisplay, display);
}

void CDlgPQAnalysisPageWallThickness::OnDisplayCheck()
{
    // The flag has to be read from the box first, as display still holds the state from before the
    // click.
    SaveToData();
    m_views->SetThicknessDisplayed(display);
}

void CDlgPQAnalysisPageWallThickness::OnHideCheck()
{
    // Recolouring works from the settings, so the new check states must be in them before the
    // call.
    SaveToData();
    m_views->RecolourThickness();
}

void CDlgPQAnalysisPageWallThickness::ExchangeControls(bool read)
{
    // One list serves both directions, which keeps reading and writing from using different
    // controls. A new check or length needs a single entry here.
    const std::pair<UINT, bool*> checks[] = {{kDisplay, &display}, {kHideThick, &hideThick}, {kHideThin, &hideThin}};
    for (const auto& [id, on] : checks) {
        if (read)
            *on = CheckState(*this, id, *on);
        else
            SetCheckState(*this, id, *on);
    }
    const std::pair<UINT, double*> fields[] = {
        {kMaximum, &maximum}, {kMinimum, &minimum}, {kLegendMinimum, &legendMinimum}, {kLegendMaximum, &legendMaximum}};
    for (const auto& [id, value] : fields) {
        if (read)
            *value = EditNumber(id);
        else
            SetEditNumber(id, *value);
    }
}

void CDlgPQAnalysisPageWallThickness::SaveToData()
{
    CDlgPQAnalysisPage::SaveToData();
    ThicknessSettings& s = m_views->thickness;
    // The analysis works in whole internal units, so the page's values are rounded in this step
    // while the members keep what was typed.
    s.maximum = ToInternal(maximum);
    s.minimum = ToInternal(minimum);
    s.colourUpper = ToInternal(legendMaximum);
    s.colourLower = ToInternal(legendMinimum);
    s.wallAngle = wallAngle;
    // At least one pass is made: 0 or a negative number becomes 1 in the settings, and
    // LoadFromData brings that 1 back to the page.
    s.passes = std::max(iterations, 1);
    s.maxEdge = ToInternal(maxEdgeSize);
    s.searchDistance = ToInternal(filterDistance);
    s.hideThick = hideThick;
    s.hideThin = hideThin;
}

void CDlgPQAnalysisPageWallThickness::LoadFromData()
{
    // The lengths stay the page's (user units); these come back from the settings.
    const ThicknessSettings& s = m_views->thickness;
    iterations = s.passes;
    wallAngle = s.wallAngle;
    hideThick = s.hideThick;
    hideThin = s.hideThin;
    CDlgPQAnalysisPage::LoadFromData();
}

void CDlgPQAnalysisPageWallThickness::UpdateControls()
{
    EnableRunWithPart();
    // Probing needs a thickness result in the views. Updating the legend depends on the page's own
    // flag, which falls when the analysed range is edited.
    Enable(kProbe, m_views->thicknessSet);
    Enable(kLegendUpdate, m_resultsShown);
}

void CDlgPQAnalysisPageWallThickness::ShowAnalysisView()
{
    m_views->ShowView(kWallThicknessView);
    // OnLegendButton switches the legend over, so it may be called only while the legend is
    // hidden; otherwise it would close it. Going through it also refreshes colours, unit and
    // scale.
    if (m_legendVisibleOnLeave && m_legend->GetSafeHwnd() && !m_legend->IsWindowVisible())
        OnLegendButton();
}

bool CDlgPQAnalysisPageWallThickness::Deactivate()
{
    return LeaveWithLegend(*m_legend, m_legendVisibleOnLeave);
}

void CDlgPQAnalysisPageWallThickness::SetLegendScale()
{
    m_legend->SetScale(float(legendMinimum), float(legendMaximum));
}

void CDlgPQAnalysisPageWallThickness::RunAnalysis(int)
{
    // The controls are taken before the run, since the settings in the views are what RunThickness
    // has to work with.
    SaveToData();
    SetLegendScale();
    m_legend->Refresh();
    CWaitCursorScope wait(*this);
    // Any other outcome leaves the flag as it was, so an earlier result can still be recoloured
    // after a run that did not finish.
    if (m_views->RunThickness() == ThicknessOutcome::Done)
        m_resultsShown = true;
    UpdateControls();
}

void CDlgPQAnalysisPageWallThickness::OnExport()
{
    ExportResultPart(m_views->ThicknessResultPart().mesh.get());
}

void CDlgPQAnalysisPageWallThickness::OnProbe()
{
    ToggleTriangleMarking(MarkTriangleSubMode::AnalysedValue);
}

void CDlgPQAnalysisPageWallThickness::OnMaximumLeft()
{
    maximum = EditNumber(kMaximum);
    // Runs whenever the field loses the focus, even with the text unchanged. The shown result
    // counts as out of date from here on, and the legend update stays disabled until the next
    // completed run.
    m_resultsShown = false;
    // The legend's end follows the analysed end, which discards a narrower legend range typed
    // earlier.
    legendMaximum = maximum;
    ExchangeControls(false);
    UpdateControls();
}

void CDlgPQAnalysisPageWallThickness::OnMinimumLeft()
{
    minimum = EditNumber(kMinimum);
    m_resultsShown = false;
    // As for the maximum, the lower end of the legend is moved along and has to be narrowed again
    // if wanted.
    legendMinimum = minimum;
    ExchangeControls(false);
    UpdateControls();
}

void CDlgPQAnalysisPageWallThickness::OnLegendMaximumLeft()
{
    KeepLegendEndInside(kLegendMaximum, legendMaximum, kMaximum, maximum, true, kLegendAboveText);
}

void CDlgPQAnalysisPageWallThickness::OnLegendMinimumLeft()
{
    KeepLegendEndInside(kLegendMinimum, legendMinimum, kMinimum, minimum, false, kLegendBelowText);
}

// The legend's range lies inside the analysed one: an end beyond it is told and set back.
void CDlgPQAnalysisPageWallThickness::KeepLegendEndInside(UINT legendId, double& legendEnd, UINT endId, double& end,
                                                          bool upper, UINT warning)
{
    // Both ends are read afresh from the edits, so the check does not depend on which field was
    // left before.
    legendEnd = EditNumber(legendId);
    end = EditNumber(endId);
    // With a maximum of 4, a legend maximum of 5 is reported and set back to 4. With a minimum of
    // 1, a legend minimum of 0.5 becomes 1. Equal ends pass without a message.
    if (upper ? end < legendEnd : end > legendEnd) {
        AfxMessageBox(warning, MB_OK | MB_ICONEXCLAMATION);
        legendEnd = end;
        ExchangeControls(false);
    }
}

void CDlgPQAnalysisPageWallThickness::OnLegendButton()
{
    SaveToData();
    // The bar is brought up to date even when there is no legend window, as the object already
    // exists. Only the switching below needs the window.
    CStaticColorMap& bar = m_legend->Bar();
    bar.bottomColour = m_views->colours.thin;
    bar.topColour = m_views->colours.thick;
    SetLegendScale();
    bar.unitText = MUserUnit::GetInstance().GetName();
    if (!m_legend->GetSafeHwnd())
        return;
    // The state is read once and then reversed, so the button both opens and closes the legend.
    const bool visible = m_legend->IsWindowVisible();
    m_legend->ShowWindow(visible ? SW_HIDE : SW_SHOW);
    m_legend->Refresh();
}

void CDlgPQAnalysisPageWallThickness::OnLegendUpdate()
{
    // Saving first puts the new colour range into the settings. The existing result is then
    // recoloured with it, without a new analysis.
    SaveToData();
    SetLegendScale();
    m_legend->Refresh();
    m_views->RecolourThickness();
}

// The draft page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPageDraft, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
ON_BN_CLICKED(CDlgPQAnalysisPage::kProbe, OnProbe)
ON_BN_CLICKED(CDlgPQAnalysisPageDraft::kLegend, OnLegendButton)
ON_BN_CLICKED(CDlgPQAnalysisPageDraft::kBorders, OnBorders)
ON_BN_CLICKED(CDlgPQAnalysisPageDraft::kHiddenBorders, OnHiddenBorders)
ON_BN_CLICKED(CDlgPQAnalysisPageDraft::kRedraw, OnRedraw)
ON_BN_CLICKED(CDlgPQAnalysisPageDraft::kFilter, OnFilter)
ON_EN_CHANGE(CDlgPQAnalysisPageDraft::kAngle, UpdateControls)
END_MESSAGE_MAP()

CDlgPQAnalysisPageDraft::CDlgPQAnalysisPageDraft(AnalysisViews* views) : CDlgPQAnalysisPage(kTemplate, views)
{
    m_legend = std::make_unique<CDlgColorLegend>(Text(kLegendCaption).GetString(), 0, nullptr);
    angle = m_views->draftAngle;
}

CDlgPQAnalysisPageDraft::~CDlgPQAnalysisPageDraft()
{
    // The marking mode works in the 3D view and not in this window, so it would go on after the
    // page is gone.
    EndTriangleMarking(MarkTriangleSubMode::Angle, MarkTriangleSubMode::AnalysedValue);
}

CString CDlgPQAnalysisPageDraft::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPageDraft::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadFromData();
    CStaticColorMap& bar = m_legend->Bar();
    // The scale is symmetric, so red stands for an angle of zero and yellow for both ends of the
    // range.
    bar.bottomColour = RGB(255, 0, 0);
    bar.topColour = RGB(255, 255, 0);
    SetLegendScale();
    bar.unitText = Text(kLegendTitle);
    if (!m_legend->GetSafeHwnd())
        m_legend->Create(AfxGetMainWnd());
    return TRUE;
}

void CDlgPQAnalysisPageDraft::ExchangeControls(bool read)
{
    if (read) {
        angle = float(EditNumber(kAngle));
        borders = CheckState(*this, kBorders, borders);
        hiddenBorders = CheckState(*this, kHiddenBorders, hiddenBorders);
        // The filter flag is read straight into the views because the roughness page offers the
        // same switch; whichever page is opened next shows the common state.
        m_views->draftFilter = CheckState(*this, kFilter, m_views->draftFilter);
    } else {
        SetEditNumber(kAngle, angle);
        SetCheckState(*this, kBorders, borders);
        SetCheckState(*this, kHiddenBorders, hiddenBorders);
        SetCheckState(*this, kFilter, m_views->draftFilter);
    }
}

void CDlgPQAnalysisPageDraft::OnBorders()
{
    SaveToData();
    // The preference is set before the redraw so that the new drawing already follows it.
    SetMarkedBorderPreference(kBorders, borders);
    m_views->Redraw();
    // The hidden-border check and the redraw button are usable only while borders are on, so they
    // change with this click.
    UpdateControls();
}

void CDlgPQAnalysisPageDraft::OnHiddenBorders()
{
    SaveToData();
    SetMarkedBorderPreference(kHiddenBorders, hiddenBorders);
    m_views->Redraw();
}

void CDlgPQAnalysisPageDraft::OnRedraw()
{
    m_views->Redraw();
}

void CDlgPQAnalysisPageDraft::OnFilter()
{
    // The page is saved first because ExchangeControls is what carries the check into the shared
    // filter flag.
    SaveToData();
    m_views->ApplyDraftFilter();
}

void CDlgPQAnalysisPageDraft::SaveToData()
{
    CDlgPQAnalysisPage::SaveToData();
    // Must follow the base call, which reads the edit into angle; before it, the old angle would
    // be stored.
    m_views->draftAngle = angle;
}

void CDlgPQAnalysisPageDraft::LoadFromData()
{
    angle = m_views->draftAngle;
    CDlgPQAnalysisPage::LoadFromData();
}

void CDlgPQAnalysisPageDraft::UpdateControls()
{
    EnableRunWithPart();
    // The box is asked rather than the member, since this also runs from the angle edit's change
    // message without a save in between.
    const bool on = CheckState(*this, kBorders, borders);
    Enable(kHiddenBorders, on);
    Enable(kRedraw, on);
}

void CDlgPQAnalysisPageDraft::ShowAnalysisView()
{
    m_views->ShowView(kDraftView);
    if (m_legendVisibleOnLeave && m_legend->GetSafeHwnd() && !m_legend->IsWindowVisible())
        m_legend->ShowWindow(SW_SHOW);
}

bool CDlgPQAnalysisPageDraft::Deactivate()
{
    return LeaveWithLegend(*m_legend, m_legendVisibleOnLeave);
}

void CDlgPQAnalysisPageDraft::SetLegendScale()
{
    // Symmetric: the start colour in the middle, the end colour at both ends.
    CStaticColorMap& bar = m_legend->Bar();
    const float a = std::fabs(angle);
    bar.symmetric = true;
    bar.minimum = -a;
    bar.maximum = a;
    // The range is cut into ten steps. An angle of 5 gives a scale from -5 to 5, a value range of
    // 10 and a label at every 1.
    bar.labelStep = angle * 2.0f / 10.0f;
    bar.valueRange = 2.0f * a;
}

void CDlgPQAnalysisPageDraft::RunAnalysis(int flag)
{
    SaveToData();
    // Zero is accepted and a negative angle stops the run. The field gets the focus with its whole
    // text selected, so that typing replaces it.
    if (angle < 0.0f) {
        AfxMessageBox(kNegativeText, MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* edit = GetDlgItem(int(kAngle))) {
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, -1);
        }
        return;
    }
    CWaitCursorScope wait(*this);
    double area = 0.0;
    // The run comes first in the condition, so it also happens with flag 0; the flag only decides
    // whether the area is reported. The area comes back in square millimetres and is converted for
    // the message.
    if (m_views->RunDraft(area) && flag) {
        const std::wstring text =
            AreaMessage(DraftMessageId(area), MUserUnit::GetInstance().ConvertFromMmSquareToUI(area),
                        MUserUnit::GetInstance().GetAbbreviation());
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    }
    SetLegendScale();
    m_legend->Refresh();
    UpdateControls();
}

void CDlgPQAnalysisPageDraft::OnExport()
{
    // Until a draft result is set, null is passed and the export ends with the message about a
    // missing result.
    ExportResultPart(m_views->draftSet ? m_views->DraftResultPart() : nullptr);
}

void CDlgPQAnalysisPageDraft::OnProbe()
{
    ToggleTriangleMarking(MarkTriangleSubMode::Angle);
}

void CDlgPQAnalysisPageDraft::OnLegendButton()
{
    if (!m_legend->GetSafeHwnd())
        return;
    m_legend->ShowWindow(m_legend->IsWindowVisible() ? SW_HIDE : SW_SHOW);
    m_legend->Refresh();
}

void CDlgPQAnalysisPageWallThickness::OnAdvancedParameters()
{
    // Takes over what is typed on the page before the dialog opens, because LoadFromData at the
    // end rewrites the controls.
    SaveToData();
    CDlgPQAnalysisPageWallThicknessAdvParms dialog(this);
    dialog.angle = wallAngle;
    dialog.filterDistance = filterDistance;
    dialog.iterations = iterations;
    dialog.maxEdgeSize = maxEdgeSize;
    dialog.DoModal();
    // After Cancel the values are the ones given, so copying back changes nothing.
    wallAngle = dialog.angle;
    filterDistance = dialog.filterDistance;
    iterations = dialog.iterations;
    maxEdgeSize = dialog.maxEdgeSize;
    // This value has to be stored here, since StorePreferences leaves it out. It is stored after
    // Cancel as well, then with the value it had before.
    if (CPreferencesRPPricora* pricora = CurrentPricoraPreferences())
        pricora->analyses->maxEdgeSize->SetValue(float(ToInternal(maxEdgeSize)));
    // Saving and then loading sends the values through the settings once, so 0 iterations come
    // back as 1.
    SaveToData();
    LoadFromData();
}

CDlgPQAnalysisPageWallThicknessAdvParms::CDlgPQAnalysisPageWallThicknessAdvParms(CWnd* parent)
    : CDialog(kTemplate, parent)
{
}

BOOL CDlgPQAnalysisPageWallThicknessAdvParms::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Each field has its own number of decimals: one for the angle, none for the iterations, and
    // the unit's own for the two lengths.
    const auto set = [this](UINT id, double value, int decimals) {
        wchar_t text[64];
        std::swprintf(text, 64, L"%.*f", decimals, value);
        SetDlgItemText(int(id), text);
    };
    set(kAngle, angle, 1);
    set(kFilterDistance, filterDistance, Decimals());
    set(kIterations, iterations, 0);
    set(kMaxEdgeSize, maxEdgeSize, Decimals());
    for (UINT label : {4333u, 4334u})
        if (CWnd* unit = GetDlgItem(int(label)))
            unit->SetWindowText(MUserUnit::GetInstance().GetName());
    return TRUE;
}

void CDlgPQAnalysisPageWallThicknessAdvParms::OnOK()
{
    const auto read = [this](UINT id, double& value) {
        CString text;
        GetDlgItemText(int(id), text);
        return quotation::settings::ParseTypedNumber(std::wstring(text.GetString()), value);
    };
    double a = 0, filter = 0, passes = 0, edge = 0;
    // Both limits are allowed, so 45 and 90 pass and 44.9 does not. Returning without the base
    // call keeps the dialog open for a correction.
    if (!read(kAngle, a) || a < 45.0 || a > 90.0) {
        CString text;
        text.Format(ResourceText(kRangeText).c_str(), 45.0, 90.0);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* edit = GetDlgItem(int(kAngle))) {
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, -1);
        }
        return;
    }
    // Only the angle is checked. The results of these three reads are not looked at.
    read(kFilterDistance, filter);
    read(kIterations, passes);
    read(kMaxEdgeSize, edge);
    // The members change after the check has passed, so a refused angle followed by Cancel leaves
    // the values the caller put in.
    angle = float(a);
    filterDistance = filter;
    // The count is read as a general number and rounded, so 2.6 becomes 3.
    iterations = int(std::lround(passes));
    maxEdgeSize = edge;
    CDialog::OnOK();
}

// The surface-roughness page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPageSurfaceRoughness, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
ON_CBN_SELCHANGE(CDlgPQAnalysisPageSurfaceRoughness::kTableBox, OnTableChange)
ON_CBN_SELCHANGE(CDlgPQAnalysisPageSurfaceRoughness::kColumnBox, OnColumnChange)
ON_CBN_SELCHANGE(CDlgPQAnalysisPageSurfaceRoughness::kRowBox, OnRowChange)
ON_BN_CLICKED(CDlgPQAnalysisPageSurfaceRoughness::kFilter, OnFilter)
END_MESSAGE_MAP()

CDlgPQAnalysisPageSurfaceRoughness::CDlgPQAnalysisPageSurfaceRoughness(AnalysisViews* views,
                                                                       const RoughnessTables* tables)
    : CDlgPQAnalysisPage(kTemplate, views), m_tables(tables)
{
    angle = m_views->roughnessAngle;
}

CString CDlgPQAnalysisPageSurfaceRoughness::GetPageTitle() const
{
    return Text(kTitle);
}

HWND CDlgPQAnalysisPageSurfaceRoughness::Box(UINT id) const
{
    CWnd* box = GetDlgItem(int(id));
    return box ? box->GetSafeHwnd() : nullptr;
}

std::optional<std::wstring> CDlgPQAnalysisPageSurfaceRoughness::Selected(HWND box)
{
    if (!box)
        return std::nullopt;
    // A box without a selection answers -1, which gives no value. That stays distinct from an item
    // whose text is empty.
    const LRESULT index = ::SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return std::nullopt;
    const LRESULT length = ::SendMessageW(box, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length < 0)
        return std::nullopt;
    // One extra character makes room for the terminator that the box writes; the resize afterwards
    // removes it from the string.
    std::wstring text(size_t(length) + 1, L'\0');
    ::SendMessageW(box, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

namespace {

void FillBox(HWND box, const std::vector<std::wstring>& keys)
{
    if (!box)
        return;
    // The selection must be read before the reset, which empties the box.
    const std::optional<std::wstring> before = CDlgPQAnalysisPageSurfaceRoughness::Selected(box);
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& key : keys)
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key.c_str()));
    ::SendMessageW(box, CB_SETCURSEL, 0, 0);
    // The first item is already selected at this point, so it stays if the earlier text is not in
    // the new list. Setting a selection by message sends no change notice, which is why callers go
    // on to the dependent steps themselves.
    if (before)
        ::SendMessageW(box, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(before->c_str()));
}

} // namespace

void CDlgPQAnalysisPageSurfaceRoughness::FillColumnBox(const RoughnessTable* table, HWND box,
                                                       const std::optional<std::wstring>& rowKey)
{
    // Without a table the box is emptied rather than left with the columns of the previous one.
    FillBox(box, table ? ColumnKeys(*table, rowKey) : std::vector<std::wstring>{});
}

void CDlgPQAnalysisPageSurfaceRoughness::FillRowBox(const RoughnessTable* table, HWND box,
                                                    const std::optional<std::wstring>& columnKey)
{
    FillBox(box, table ? RowKeys(*table, columnKey) : std::vector<std::wstring>{});
}

const RoughnessTable* CDlgPQAnalysisPageSurfaceRoughness::SelectedTable() const
{
    const std::optional<std::wstring> name = Selected(Box(kTableBox));
    if (!name || !m_tables)
        return nullptr;
    // The pointer leads into the page's table collection, so it is good only as long as that
    // collection is not changed. No selection, no tables and an unknown name all give null.
    const auto found = m_tables->find(*name);
    return found == m_tables->end() ? nullptr : &found->second;
}

BOOL CDlgPQAnalysisPageSurfaceRoughness::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The box fills save the page: the shared switch must show its state before.
    SetCheckState(*this, kFilter, m_views->draftFilter);
    // The boxes sort nothing themselves: the tables' orders hold.
    if (HWND tables = Box(kTableBox); tables && m_tables) {
        for (const auto& [name, table] : *m_tables)
            ::SendMessageW(tables, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        ::SendMessageW(tables, CB_SETCURSEL, 0, 0);
    }
    // Picking the first table sent no notice, so the column and row boxes are filled by this
    // direct call.
    OnTableChange();
    LoadFromData();
    return TRUE;
}

void CDlgPQAnalysisPageSurfaceRoughness::OnTableChange()
{
    const RoughnessTable* table = SelectedTable();
    HWND columns = Box(kColumnBox);
    // The order matters: columns first, then one is selected, and the rows are then chosen to fit
    // that column.
    FillColumnBox(table, columns, std::nullopt);
    // FillBox may have kept a column of the same name from the previous table. A new table starts
    // at its first column instead.
    if (columns)
        ::SendMessageW(columns, CB_SETCURSEL, 0, 0);
    FillRowBox(table, Box(kRowBox), Selected(columns));
    UpdateAngle();
}

void CDlgPQAnalysisPageSurfaceRoughness::OnColumnChange()
{
    // The rows are limited to those that go with the chosen column. FillBox keeps the earlier row
    // if it is still in the list.
    FillRowBox(SelectedTable(), Box(kRowBox), Selected(Box(kColumnBox)));
    UpdateAngle();
}

void CDlgPQAnalysisPageSurfaceRoughness::OnRowChange()
{
    // No row key is passed, so the row does not narrow the columns. The user can still move to
    // another column, and FillBox keeps the present one selected.
    FillColumnBox(SelectedTable(), Box(kColumnBox), std::nullopt);
    UpdateAngle();
}

void CDlgPQAnalysisPageSurfaceRoughness::UpdateAngle()
{
    // Saving reads the angle edit into the member, so it has to come before the lookup; afterwards
    // it would replace the table's angle with the old text.
    SaveToData();
    const RoughnessTable* table = SelectedTable();
    const std::optional<std::wstring> column = Selected(Box(kColumnBox)), row = Selected(Box(kRowBox));
    if (table && column && row)
        angle = LookUpAngle(*table, *column, *row);
    UpdateControls();
    // Shows the angle found. The copy in the views follows at the next save, for example the one
    // at the start of RunAnalysis(1).
    ExchangeControls(false);
}

void CDlgPQAnalysisPageSurfaceRoughness::OnFilter()
{
    SaveToData();
    m_views->ApplyDraftFilter();
}

void CDlgPQAnalysisPageSurfaceRoughness::ExchangeControls(bool read)
{
    if (read)
        m_views->draftFilter = CheckState(*this, kFilter, m_views->draftFilter);
    else
        SetCheckState(*this, kFilter, m_views->draftFilter);
    if (read) {
        double value = 0;
        CString text;
        GetDlgItemText(int(kAngle), text);
        // Text that is no number leaves the angle as it was, whereas EditNumber would have made it
        // 0.
        if (quotation::settings::ParseTypedNumber(std::wstring(text.GetString()), value))
            angle = float(value);
    } else {
        wchar_t text[64];
        // The field shows two decimals and is read back on saving, so an angle of 1.256 becomes
        // 1.26 after a load and a save.
        std::swprintf(text, 64, L"%.2f", double(angle));
        SetDlgItemText(int(kAngle), text);
    }
}

void CDlgPQAnalysisPageSurfaceRoughness::SaveToData()
{
    CDlgPQAnalysisPage::SaveToData();
    // Without a window the boxes give no selection, and going on would replace the stored table,
    // row and column with empty texts.
    if (!GetSafeHwnd())
        return;
    m_views->roughnessTable = Selected(Box(kTableBox)).value_or(L"");
    m_views->roughnessRow = Selected(Box(kRowBox)).value_or(L"");
    m_views->roughnessColumn = Selected(Box(kColumnBox)).value_or(L"");
    m_views->roughnessAngle = angle;
}

void CDlgPQAnalysisPageSurfaceRoughness::LoadFromData()
{
    if (!GetSafeHwnd())
        return;
    // The stored selection back; the angle is the one the restored cell gives.
    const std::wstring table = m_views->roughnessTable, column = m_views->roughnessColumn, row = m_views->roughnessRow;
    const auto select = [](HWND box, const std::wstring& text) {
        return box && !text.empty() &&
               ::SendMessageW(box, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str())) >= 0;
    };
    // The three texts were copied beforehand because each change handler saves the page and so
    // overwrites the stored selection. Table, column and row must follow in this order, as each
    // step refills the boxes that depend on it.
    if (select(Box(kTableBox), table))
        OnTableChange();
    if (select(Box(kColumnBox), column))
        OnColumnChange();
    if (select(Box(kRowBox), row))
        OnRowChange();
    UpdateControls();
    ExchangeControls(false);
}

void CDlgPQAnalysisPageSurfaceRoughness::UpdateControls()
{
    EnableRunWithPart();
}

void CDlgPQAnalysisPageSurfaceRoughness::ShowAnalysisView()
{
    m_views->ShowView(kRoughnessView);
}

void CDlgPQAnalysisPageSurfaceRoughness::RunAnalysis(int flag)
{
    // With flag 0 the settings in the views count as they stand. Saving would replace the
    // selection that SetSelectionAndRun has just put there with whatever the boxes show.
    if (flag)
        SaveToData();
    CWaitCursorScope wait(*this);
    double area = 0.0;
    if (m_views->RunRoughness(area) && flag) {
        const std::wstring text =
            AreaMessage(RoughnessMessageId(area), MUserUnit::GetInstance().ConvertFromMmSquareToUI(area),
                        MUserUnit::GetInstance().GetAbbreviation());
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    }
}

void CDlgPQAnalysisPageSurfaceRoughness::SetSelectionAndRun(const std::wstring& table, const std::wstring& row,
                                                            const std::wstring& column)
{
    m_views->roughnessTable = table;
    m_views->roughnessRow = row;
    m_views->roughnessColumn = column;
    // The angle is not among the arguments: the page's own angle is used and no lookup is made for
    // the given cell.
    m_views->roughnessAngle = angle;
    RunAnalysis(0);
}

void CDlgPQAnalysisPageSurfaceRoughness::OnRun()
{
    RunAnalysis(1);
    // The button stays off after a run. A new choice in one of the boxes ends in UpdateControls,
    // which enables it again if there is a part.
    Enable(kRun, false);
}

void CDlgPQAnalysisPageSurfaceRoughness::OnExport()
{
    ExportResultPart(m_views->roughnessSet ? m_views->RoughnessResultPart() : nullptr);
}

// The curvature page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPageCurvature, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
END_MESSAGE_MAP()

CDlgPQAnalysisPageCurvature::CDlgPQAnalysisPageCurvature(AnalysisViews* views) : CDlgPQAnalysisPage(kTemplate, views)
{
    // No window exists yet, so this only copies the curvature settings into the members.
    LoadFromData();
}

CString CDlgPQAnalysisPageCurvature::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPageCurvature::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadFromData();
    return TRUE;
}

void CDlgPQAnalysisPageCurvature::ExchangeControls(bool read)
{
    // The position in this list is the position in m_lengths, so the first three fields are
    // distances A to C and the radius is distance D. Changing the order here would swap settings
    // without a compiler error.
    const UINT lengths[4] = {kLengthA, kLengthB, kLengthC, kRadius};
    const UINT checks[3] = {kDisplay, kRefineSharp, kSubdivide};
    for (int i = 0; i < 4; ++i) {
        if (read)
            m_lengths[i] = EditNumber(lengths[i]);
        else
            SetEditNumber(lengths[i], m_lengths[i]);
    }
    for (int i = 0; i < 3; ++i) {
        CWnd* box = GetDlgItem(int(checks[i]));
        if (!box)
            continue;
        if (read)
            m_checks[i] = box->SendMessage(BM_GETCHECK) == BST_CHECKED;
        else
            box->SendMessage(BM_SETCHECK, m_checks[i] ? BST_CHECKED : BST_UNCHECKED);
    }
    if (read) {
        // An empty field reads as 0 and becomes 1 pass; 2.4 is rounded to 2.
        m_passes = std::max(int(std::lround(EditNumber(kPasses))), 1);
    } else {
        wchar_t text[16];
        std::swprintf(text, 16, L"%d", m_passes);
        SetDlgItemText(int(kPasses), text);
    }
}

void CDlgPQAnalysisPageCurvature::SaveToData()
{
    CDlgPQAnalysisPage::SaveToData();
    CurvatureSettings& s = m_views->curvature;
    // These four values are copied without ToInternal, so the curvature settings hold them just as
    // they stand in the fields, unlike the thickness settings.
    s.distanceA = m_lengths[0];
    s.distanceB = m_lengths[1];
    s.distanceC = m_lengths[2];
    s.distanceD = m_lengths[3];
    s.count = m_passes;
    for (int i = 0; i < 3; ++i)
        s.flags[size_t(i)] = m_checks[i] ? 1 : 0;
}

void CDlgPQAnalysisPageCurvature::LoadFromData()
{
    const CurvatureSettings& s = m_views->curvature;
    m_lengths[0] = s.distanceA;
    m_lengths[1] = s.distanceB;
    m_lengths[2] = s.distanceC;
    m_lengths[3] = s.distanceD;
    m_passes = s.count;
    for (int i = 0; i < 3; ++i)
        m_checks[i] = s.flags[size_t(i)] != 0;
    CDlgPQAnalysisPage::LoadFromData();
}

void CDlgPQAnalysisPageCurvature::UpdateControls()
{
    EnableRunWithPart();
}

void CDlgPQAnalysisPageCurvature::ShowAnalysisView()
{
    m_views->ShowView(kCurvatureView);
}

void CDlgPQAnalysisPageCurvature::RunAnalysis(int)
{
    SaveToData();
    CWaitCursorScope wait(*this);
    m_views->RunCurvatureAnalysis();
    UpdateControls();
}

void CDlgPQAnalysisPageCurvature::OnExport()
{
    ExportResultPart(m_views->curvatureSet ? m_views->CurvatureResultPart() : nullptr);
}

void SetMarkedBorderPreference(UINT checkId, bool on)
{
    // Id 1381 selects the setting for hidden lines, and any other id the one for the plain
    // borders. Without a preferences object the click has no effect on the settings.
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(L"View/Mode",
                              checkId == 1381 ? L"show_borders_marked_triangles_hidden_lines"
                                              : L"show_borders_marked_triangles",
                              on);
}

namespace {

void SetUnitLabel(CWnd& page, UINT id)
{
    if (CWnd* unit = page.GetDlgItem(int(id)))
        unit->SetWindowText(MUserUnit::GetInstance().GetName());
}

} // namespace

// The parting-line page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPagePartingLine, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
ON_BN_CLICKED(CDlgPQAnalysisPagePartingLine::kBorders, OnBorders)
ON_BN_CLICKED(CDlgPQAnalysisPagePartingLine::kHiddenBorders, OnHiddenBorders)
ON_BN_CLICKED(CDlgPQAnalysisPagePartingLine::kRedraw, Redraw)
ON_EN_CHANGE(CDlgPQAnalysisPagePartingLine::kBandAngle, UpdateControls)
ON_CBN_SELCHANGE(CDlgPQAnalysisPagePartingLine::kRegion, UpdateControls)
END_MESSAGE_MAP()

CDlgPQAnalysisPagePartingLine::CDlgPQAnalysisPagePartingLine(AnalysisViews* views)
    : CDlgPQAnalysisPage(kTemplate, views)
{
    bandAngle = m_views->partingBandAngle;
    region = m_views->partingRegion;
}

CString CDlgPQAnalysisPagePartingLine::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPagePartingLine::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* box = GetDlgItem(int(kRegion))) {
        // The position in the box is used as the region number, both when reading and when
        // selecting, so the order of these texts matters. They have to be in the box before
        // LoadFromData selects one.
        for (UINT id : {44684u, 44685u, 44686u})
            box->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ResourceText(id).c_str()));
    }
    LoadFromData();
    return TRUE;
}

void CDlgPQAnalysisPagePartingLine::ExchangeControls(bool read)
{
    CWnd* box = GetDlgItem(int(kRegion));
    if (read) {
        bandAngle = float(EditNumber(kBandAngle));
        // With nothing selected the box answers -1, and the region stays as it was instead of
        // taking that number.
        if (box && box->SendMessage(CB_GETCURSEL) >= 0)
            region = int(box->SendMessage(CB_GETCURSEL));
        borders = CheckState(*this, kBorders, borders);
        hiddenBorders = CheckState(*this, kHiddenBorders, hiddenBorders);
    } else {
        SetEditNumber(kBandAngle, bandAngle);
        if (box)
            box->SendMessage(CB_SETCURSEL, WPARAM(region));
        SetCheckState(*this, kBorders, borders);
        SetCheckState(*this, kHiddenBorders, hiddenBorders);
    }
}

void CDlgPQAnalysisPagePartingLine::SaveToData()
{
    // Only the controls: the settings take the values on a run or a border check.
    CDlgPQAnalysisPage::SaveToData();
}

void CDlgPQAnalysisPagePartingLine::SaveParameters(int)
{
    CDlgPQAnalysisPage::SaveToData();
    // The band angle is limited on its way to the settings: 120 becomes 90 and -5 becomes 0. The
    // member keeps the typed number, which is therefore what the field goes on showing.
    m_views->partingBandAngle = std::clamp(bandAngle, 0.0f, 90.0f);
    m_views->partingRegion = region;
}

void CDlgPQAnalysisPagePartingLine::LoadFromData()
{
    CDlgPQAnalysisPage::LoadFromData();
}

void CDlgPQAnalysisPagePartingLine::UpdateControls()
{
    EnableRunWithPart();
    const bool on = CheckState(*this, kBorders, borders);
    Enable(kHiddenBorders, on);
    Enable(kRedraw, on);
}

void CDlgPQAnalysisPagePartingLine::ShowAnalysisView()
{
    m_views->ShowView(kPartingLineView);
}

bool CDlgPQAnalysisPagePartingLine::Deactivate()
{
    m_views->Redraw();
    // This saves the members only, so a band angle or region that was typed but not run does not
    // reach the views when the page is left.
    SaveToData();
    return true;
}

void CDlgPQAnalysisPagePartingLine::RunAnalysis(int flag)
{
    // Unlike the other pages, this one has to call SaveParameters before a run; SaveToData alone
    // would leave the analysis with the old angle and region.
    SaveParameters(flag);
    m_views->Changed();
    CWaitCursorScope wait(*this);
    m_views->RunPartingLine();
    UpdateControls();
}

void CDlgPQAnalysisPagePartingLine::OnExport()
{
    ExportResultPart(m_views->partingSet ? m_views->PartingLineResultPart() : nullptr);
}

void CDlgPQAnalysisPagePartingLine::OnBorders()
{
    // A border check counts as a point at which the settings take the page's values, so the angle
    // and region go along with it.
    SaveParameters(0);
    SetMarkedBorderPreference(kBorders, borders);
    m_views->Redraw();
    UpdateControls();
}

void CDlgPQAnalysisPagePartingLine::OnHiddenBorders()
{
    SaveParameters(0);
    SetMarkedBorderPreference(kHiddenBorders, hiddenBorders);
    m_views->Redraw();
}

void CDlgPQAnalysisPagePartingLine::Redraw()
{
    m_views->Redraw();
}

// The undercut page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPageUndercut, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
ON_EN_CHANGE(CDlgPQAnalysisPageUndercut::kLength, OnLengthChange)
END_MESSAGE_MAP()

CDlgPQAnalysisPageUndercut::CDlgPQAnalysisPageUndercut(AnalysisViews* views) : CDlgPQAnalysisPage(kTemplate, views)
{
    length = ToUser(m_views->undercutLength);
}

CString CDlgPQAnalysisPageUndercut::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPageUndercut::OnInitDialog()
{
    CDialog::OnInitDialog();
    AttachUnitEdits({kLength});
    // The area is a squared measure and needs the other kind of unit edit, hence the separate
    // call.
    AttachUnitEdits({kArea}, true);
    SetUnitLabel(*this, kUnitLabel);
    LoadFromData();
    return TRUE;
}

void CDlgPQAnalysisPageUndercut::ExchangeControls(bool read)
{
    if (read) {
        length = EditNumber(kLength);
        // The area is a result and is only shown, so whatever stands in its field is not read
        // back.
        return;
    }
    SetEditNumber(kLength, length);
    SetEditNumber(kArea, MUserUnit::GetInstance().ConvertFromMmSquareToUI(m_views->undercutArea));
}

void CDlgPQAnalysisPageUndercut::SaveToData()
{
    CDlgPQAnalysisPage::SaveToData();
    // A negative length is stored as 0, which the next load then shows in the field.
    m_views->undercutLength = std::max(ToInternal(length), int32_t(0));
}

void CDlgPQAnalysisPageUndercut::LoadFromData()
{
    length = ToUser(m_views->undercutLength);
    CDlgPQAnalysisPage::LoadFromData();
    // Loading writes the edit, which is no change of the user's.
    m_justRun = m_justRun && GetSafeHwnd();
    // The base class set the button before it wrote the edits, and writing them can change
    // m_justRun through OnLengthChange. The button is therefore set once more from the final flag.
    UpdateControls();
}

void CDlgPQAnalysisPageUndercut::UpdateControls()
{
    // Directly after a run the button is off, because the same length would give the same result.
    // A change of the length switches it on again.
    Enable(kRun, m_views->PartMesh() != nullptr && !m_justRun);
}

void CDlgPQAnalysisPageUndercut::OnLengthChange()
{
    CString text;
    GetDlgItemText(int(kLength), text);
    wchar_t shown[64];
    // The field is compared as text with the length last read or loaded, formatted the way
    // SetEditNumber does it. In millimetres 1.5 is shown as 1.500, so text written by a load does
    // not count as a change.
    std::swprintf(shown, 64, L"%.*f", Decimals(), length);
    // Only a length other than the one shown makes a new run worth it.
    if (text != shown)
        m_justRun = false;
    UpdateControls();
}

void CDlgPQAnalysisPageUndercut::ShowAnalysisView()
{
    m_views->ShowView(kUndercutView);
}

void CDlgPQAnalysisPageUndercut::RunAnalysis(int)
{
    SaveToData();
    m_views->Changed();
    CWaitCursorScope wait(*this);
    // A run that fails leaves early with m_justRun unchanged, so a button that could be pressed
    // stays usable for another try.
    if (!m_views->RunUndercut())
        return;
    // Fitting the view is an optional callback of the subject and is skipped when none was given.
    if (m_views->Subject().fitView)
        m_views->Subject().fitView();
    // Set before the load, which keeps the flag, shows the new area and disables the button.
    m_justRun = true;
    LoadFromData();
}

bool CDlgPQAnalysisPageUndercut::ExportWithSlabs()
{
    MStlBase* slabs = m_views->undercutSet ? m_views->UndercutBody() : nullptr;
    MStlBase* mesh = m_views->PartMesh();
    // Both bodies are needed here: the slabs of a finished run and the part's mesh they are joined
    // to.
    if (!slabs || !mesh) {
        AfxMessageBox(kNoResultText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::wstring path = AskExportPath();
    if (path.empty())
        return false;
    MStlBase combined;
    // The joining is done on a copy, so the part's own mesh gets no slabs.
    combined.CopyFrom(*mesh);
    // Must be counted before the slabs are appended, as it marks where their triangles begin. With
    // 100 part triangles and 12 slab triangles, numbers 100 to 111 take the colours of slab
    // triangles 0 to 11.
    const size_t own = CollectTriangles(combined).size();
    combined.AppendMesh(slabs, nullptr);
    const std::vector<MStlTriangle*> all = CollectTriangles(combined), slab = CollectTriangles(*slabs);
    // The appended triangles follow the part's, in the slabs' order.
    for (size_t i = 0; i < slab.size() && own + i < all.size(); ++i)
        SetTriangleColor(combined, all[own + i], GetTriangleColor(*slabs, slab[i]));
    if (WriteColouredStl(combined, path) != ExportOutcome::Written) {
        AfxMessageBox(kCannotOpenText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// The sink-mark page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPageSinkMark, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
ON_BN_CLICKED(CDlgPQAnalysisPage::kProbe, OnProbe)
END_MESSAGE_MAP()

CDlgPQAnalysisPageSinkMark::CDlgPQAnalysisPageSinkMark(AnalysisViews* views) : CDlgPQAnalysisPage(kTemplate, views)
{
    thickness = ToUser(m_views->sinkMarkThickness);
}

CDlgPQAnalysisPageSinkMark::~CDlgPQAnalysisPageSinkMark()
{
    // As on the draft page, a probing mode still running in the 3D view is ended together with the
    // page.
    EndTriangleMarking(MarkTriangleSubMode::Angle, MarkTriangleSubMode::AnalysedValue);
}

CString CDlgPQAnalysisPageSinkMark::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPageSinkMark::OnInitDialog()
{
    CDialog::OnInitDialog();
    AttachUnitEdits({kThickness});
    SetUnitLabel(*this, kUnitLabel);
    LoadFromData();
    return TRUE;
}

void CDlgPQAnalysisPageSinkMark::ExchangeControls(bool read)
{
    if (read)
        thickness = EditNumber(kThickness);
    else
        SetEditNumber(kThickness, thickness);
}

void CDlgPQAnalysisPageSinkMark::SaveToData()
{
    CDlgPQAnalysisPage::SaveToData();
    // The value goes to the settings in whole internal units, and LoadFromData turns it back into
    // the user's unit.
    m_views->sinkMarkThickness = ToInternal(thickness);
}

void CDlgPQAnalysisPageSinkMark::LoadFromData()
{
    thickness = ToUser(m_views->sinkMarkThickness);
    CDlgPQAnalysisPage::LoadFromData();
}

void CDlgPQAnalysisPageSinkMark::UpdateControls()
{
    EnableRunWithPart();
}

void CDlgPQAnalysisPageSinkMark::ShowAnalysisView()
{
    m_views->ShowView(kSinkMarkView);
}

void CDlgPQAnalysisPageSinkMark::RunAnalysis(int)
{
    SaveToData();
    CWaitCursorScope wait(*this);
    m_views->RunSinkMarks();
    UpdateControls();
}

void CDlgPQAnalysisPageSinkMark::OnExport()
{
    // The sink marks have no result part of their own here: the export takes the thickness result,
    // the same one the wall-thickness page writes.
    ExportResultPart(m_views->ThicknessResultPart().mesh.get());
}

void CDlgPQAnalysisPageSinkMark::OnProbe()
{
    ToggleTriangleMarking(MarkTriangleSubMode::AnalysedValue);
}

// The mill page.

BEGIN_MESSAGE_MAP(CDlgPQAnalysisPageMill, CDlgPQAnalysisPage)
ON_BN_CLICKED(CDlgPQAnalysisPage::kRun, OnRun)
ON_BN_CLICKED(CDlgPQAnalysisPage::kExport, OnExport)
END_MESSAGE_MAP()

CDlgPQAnalysisPageMill::CDlgPQAnalysisPageMill(AnalysisViews* views) : CDlgPQAnalysisPage(kTemplate, views) {}

CString CDlgPQAnalysisPageMill::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPageMill::OnInitDialog()
{
    CDialog::OnInitDialog();
    AttachUnitEdits({kDiameter, kLength});
    // The two unit labels have consecutive ids, so the second has to stay directly after the first
    // in the template.
    for (UINT label : {kUnitLabel, kUnitLabel + 1})
        SetUnitLabel(*this, label);
    LoadFromData();
    return TRUE;
}

void CDlgPQAnalysisPageMill::ExchangeControls(bool read)
{
    // This page has no members of its own for these values. They go straight between the controls
    // and the views, which is why the inherited save and load are enough.
    AnalysisViews& v = *m_views;
    if (read) {
        v.millDiameter = EditNumber(kDiameter);
        v.millLength = EditNumber(kLength);
        // Side 1 means inside, and the outside button is not read at all. Any stored value other
        // than 1 is shown as outside and saved as 0.
        v.millSide = CheckState(*this, kInside, v.millSide == 1) ? 1 : 0;
    } else {
        SetEditNumber(kDiameter, v.millDiameter);
        SetEditNumber(kLength, v.millLength);
        SetCheckState(*this, kInside, v.millSide == 1);
        SetCheckState(*this, kOutside, v.millSide != 1);
    }
}

void CDlgPQAnalysisPageMill::UpdateControls()
{
    EnableRunWithPart();
}

void CDlgPQAnalysisPageMill::ShowAnalysisView()
{
    m_views->ShowView(kMillView);
}

void CDlgPQAnalysisPageMill::RunAnalysis(int)
{
    SaveToData();
    CWaitCursorScope wait(*this);
    // Only values that cannot be used are reported. Other outcomes pass without a message, and the
    // button is set again in each case.
    if (m_views->RunMill() == AnalysisViews::MillOutcome::BadValues)
        AfxMessageBox(kBadValuesText, MB_OK | MB_ICONEXCLAMATION);
    UpdateControls();
}

void CDlgPQAnalysisPageMill::OnExport()
{
    ExportResultPart(m_views->millSet ? m_views->MillBody() : nullptr);
}

// The design-study page.

CDlgPQAnalysisPageDesignStudy::CDlgPQAnalysisPageDesignStudy(AnalysisViews* views)
    : CDlgPQAnalysisPage(kTemplate, views)
{
}

CString CDlgPQAnalysisPageDesignStudy::GetPageTitle() const
{
    return Text(kTitle);
}

BOOL CDlgPQAnalysisPageDesignStudy::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CDlgPQAnalysisPageDesignStudy::ShowAnalysisView()
{
    m_views->ShowView(kDesignStudyView);
}

bool CDlgPQAnalysisPageDesignStudy::Deactivate()
{
    // The view is told before the base class saves the page, so the save already runs with the
    // design-study view left.
    m_views->LeaveView(kDesignStudyView);
    return CDlgPQAnalysisPage::Deactivate();
}

void CDlgPQAnalysisPageDesignStudy::UpdateControls()
{
    const AnalysisSubject& subject = m_views->Subject();
    // Without the callback the stage counts as 0, which none of the conditions below contains, so
    // all four commands are off.
    const int stage = subject.toolingStage ? subject.toolingStage() : 0;
    const bool part = m_views->Part() != nullptr;
    // This is the one command that also needs a part. At stage 4 with a part it is enabled along
    // with 33688 and 33696, while 33699 belongs to stages 1 and 2.
    Enable(33693, part && (stage == 3 || stage == 4 || stage == 6));
    Enable(33688, stage == 4);
    Enable(33699, stage == 1 || stage == 2);
    Enable(33696, stage == 4 || stage == 8);
}

BOOL CDlgPQAnalysisPageDesignStudy::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    for (UINT command : kCommands)
        if (id == command && HIWORD(wParam) == BN_CLICKED) {
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, command, 0);
            // The command has been carried out by now and may have moved the tooling to another
            // stage, so the buttons are worked out again.
            UpdateControls();
            return TRUE;
        }
    return CDlgPQAnalysisPage::OnCommand(wParam, lParam);
}
