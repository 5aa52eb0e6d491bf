/*
 * Runs the wall-thickness command from settings to results. RunAnalysisCommand gathers the
 * selected parts, shows the settings dialog, turns its fields into the operation's parameters and
 * hands the areas found to the results window. The dialog fills its fields from the active machine
 * when there is one and from the preferences otherwise; m_fromMachine remembers which, and OK
 * writes to the preferences only in the second case. Fields stay in the user unit until
 * BuildParameters converts them, and OnOK must have set the band before that call. The smaller
 * colour dialog reads and writes a preference chapter of its own.
 */
#include "ui/tooldialogs/wallthickness/WallThicknessDialog.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <log4cxx/logger.h>

#include "base/logging/MLogManager.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "common/MColor.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/Format.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceElements.h"
#include "ui/tooldialogs/analysis/AnalysisSupport.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

constexpr UINT kCommand = 38694;

// Empty until SetResultsWindowProvider is called; RunAnalysisCommand tests it first, because
// calling an empty std::function throws.
std::function<CDlgWallThicknessResults*()> g_resultsWindow;
constexpr double kMillimetresPerInch = 25.4;

bool InInches()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

double MillimetresPerUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

// Points into the active machine's definition, or is null without a machine. The pointer is good
// only while that machine stays, so OnMachineProperties asks again after the properties were open.
const MSaxMachineWTA* ActiveMachineWallThickness()
{
    const MachineLayer::IMachine* machine = MachineLayer::GetActiveMachine(AnalysisSupport::ApplicationDatabase());
    return machine ? &machine->GetMachineDefinition().GetWallThickness() : nullptr;
}

CPreferenceChapter* SettingsChapter()
{
    auto* root = dynamic_cast<CPreferencesRP*>(CorvanCore::IPreferences::GetInstance());
    return root ? root->FindChapterPath(CDlgWallThicknessAnalysis::kChapter) : nullptr;
}

// An element that holds a pair of values, one in millimetres and one in inches. A missing chapter
// or an element of another type gives null, and SaveSettings then skips that length.
CPreferenceElementDual<double>* Dual(CPreferenceChapter* chapter, const wchar_t* tag)
{
    return chapter ? dynamic_cast<CPreferenceElementDual<double>*>(chapter->FindElement(tag)) : nullptr;
}

template <class T>
CPreferenceElementSimple<T>* Simple(CPreferenceChapter* chapter, const wchar_t* tag)
{
    return chapter ? dynamic_cast<CPreferenceElementSimple<T>*>(chapter->FindElement(tag)) : nullptr;
}

// A length of the user unit in internal units, rounded half away from zero.
double ToInternal(double value)
{
    return double(ValueToFixed(value * MillimetresPerUnit()));
}

struct LengthField {
    UINT control;
    const wchar_t* tag;
    double CDlgWallThicknessAnalysis::*field;
};

// The order matters: LoadFromMachine pairs these rows with the machine's values by index, so a row
// added or moved here needs the same change there.
constexpr LengthField kLengths[] = {
    {CDlgWallThicknessAnalysis::kThinner, L"thinner_than", &CDlgWallThicknessAnalysis::thinnerThan},
    {CDlgWallThicknessAnalysis::kThicker, L"thicker_than", &CDlgWallThicknessAnalysis::thickerThan},
    {CDlgWallThicknessAnalysis::kBetweenMin, L"between_min", &CDlgWallThicknessAnalysis::betweenMin},
    {CDlgWallThicknessAnalysis::kBetweenMax, L"between_max", &CDlgWallThicknessAnalysis::betweenMax},
    {CDlgWallThicknessAnalysis::kOutsideMin, L"outside_min", &CDlgWallThicknessAnalysis::outsideMin},
    {CDlgWallThicknessAnalysis::kOutsideMax, L"outside_max", &CDlgWallThicknessAnalysis::outsideMax},
    {CDlgWallThicknessAnalysis::kFilter, L"filter_dist", &CDlgWallThicknessAnalysis::filterDistance},
    {CDlgWallThicknessAnalysis::kMaxEdge, L"max_edge_size", &CDlgWallThicknessAnalysis::maximumEdge},
};

struct ColourPreference {
    UINT button;
    const wchar_t* tag;
    MColor fallback;
};

// Row i belongs to colours[i] and m_buttons[i]. Inside CDlgWallThicknessAnalysis the same name
// means that class's control id, which hides this table.
constexpr ColourPreference kColours[] = {
    {CDlgWallThicknessAnalysisColors::kThinner, L"wta_thinner_than", {1.0f, 0.5f, 0.0f, 1.0f}},
    {CDlgWallThicknessAnalysisColors::kThicker, L"wta_thicker_than", {0.0f, 0.0f, 0.625f, 1.0f}},
    {CDlgWallThicknessAnalysisColors::kBetween, L"wta_between", {1.0f, 1.0f, 0.0f, 1.0f}},
};

// Maps 0..1 to 0..255 with rounding, after clamping values outside that range: 0.5 gives 128 and
// 0.625 gives 159.
uint32_t ColourByte(float c)
{
    return uint32_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

std::wstring ControlText(CWnd& dialog, UINT id)
{
    CString text;
    dialog.GetDlgItemText(int(id), text);
    return text.GetString();
}

} // namespace

CDlgWallThicknessAnalysisColors::CDlgWallThicknessAnalysisColors(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

BOOL CDlgWallThicknessAnalysisColors::OnInitDialog()
{
    for (size_t i = 0; i < 3; ++i) {
        const MColor c = CorvanCore::GetPreference<MColor>(kChapter, kColours[i].tag, kColours[i].fallback);
        // Red goes into the lowest byte, as COLORREF wants it: the fallback (1, 0.5, 0) becomes
        // 0x0080FF.
        colours[i] = ColourByte(c.red) | ColourByte(c.green) << 8 | ColourByte(c.blue) << 16;
        m_buttons[i].Attach(kColours[i].button, this, colours[i]);
        m_buttons[i].SetColorChooserStyle(CC_FULLOPEN);
    }
    return CDialogCorvan::OnInitDialog();
}

void CDlgWallThicknessAnalysisColors::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    for (size_t i = 0; i < 3; ++i)
        if (m_buttons[i].m_hWnd)
            DDX_Color(dx, int(kColours[i].button), colours[i]);
}

void CDlgWallThicknessAnalysisColors::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        for (size_t i = 0; i < 3; ++i) {
            // The mask drops the top byte, which holds no colour. The division survives a reload:
            // 128 is stored as about 0.502, and ColourByte makes 128 of it again.
            const COLORREF c = colours[i] & 0xFFFFFFu;
            preferences->SetValue(kChapter, kColours[i].tag,
                                  MColor(float(c & 0xFF) / 255.0f, float(c >> 8 & 0xFF) / 255.0f,
                                         float(c >> 16 & 0xFF) / 255.0f, 1.0f));
        }
    EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(CDlgWallThicknessAnalysis, CDialogCorvan)
ON_BN_CLICKED(CDlgWallThicknessAnalysis::kThinnerRadio, OnControlClicked)
ON_BN_CLICKED(CDlgWallThicknessAnalysis::kThickerRadio, OnControlClicked)
ON_BN_CLICKED(CDlgWallThicknessAnalysis::kBetweenRadio, OnControlClicked)
ON_BN_CLICKED(CDlgWallThicknessAnalysis::kOutsideRadio, OnControlClicked)
ON_BN_CLICKED(CDlgWallThicknessAnalysis::kRefine, OnControlClicked)
ON_BN_CLICKED(CDlgWallThicknessAnalysis::kUseColour, OnControlClicked)
ON_BN_CLICKED(CDlgWallThicknessAnalysis::kColours, OnColours)
ON_BN_CLICKED(CDlgWallThicknessAnalysis::kMachineProperties, OnMachineProperties)
END_MESSAGE_MAP()

CDlgWallThicknessAnalysis::CDlgWallThicknessAnalysis(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

void CDlgWallThicknessAnalysis::LoadSettings()
{
    using CorvanCore::GetPreference;
    // The member's present value is the fallback, so a setting that was never stored keeps the
    // default given in the class.
    for (const LengthField& f : kLengths)
        this->*f.field = GetPreference<double>(kChapter, f.tag, this->*f.field);
    refine = GetPreference<bool>(kChapter, L"refine_triangles", refine);
    useColour = GetPreference<bool>(kChapter, L"use_color", useColour);
    // A stored number outside the four types is moved to the nearest one, for instance 7 to
    // kOutsideTwo, because the radio group and ApplyEnabling work with 0 to 3.
    type = std::clamp(int(GetPreference<int32_t>(kChapter, L"thickness_type", type)), 0, 3);
    iterations = GetPreference<int32_t>(kChapter, L"iterations", iterations);
    wallAngle = GetPreference<double>(kChapter, L"wall_angle", wallAngle);
}

// Replaces all settings, converting the lengths from the machine's fixed integers to the user
// unit. It changes the fields only; once the window is up, UpdateData(FALSE) must follow to show
// them.
void CDlgWallThicknessAnalysis::LoadFromMachine(const MSaxMachineWTA& machine)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    const int32_t values[] = {machine.ThinnerThan, machine.ThickerThan, machine.BetweenMin, machine.BetweenMax,
                              machine.OutsideMin,  machine.OutsideMax,  machine.FilterDist, machine.MaxEdgeSize};
    for (size_t i = 0; i < std::size(kLengths); ++i)
        this->*kLengths[i].field = FixedToUnitValue(unit, values[i]);
    refine = machine.RefineTriangles;
    useColour = machine.UseColor;
    type = std::clamp(int(machine.ThicknessType), 0, 3);
    iterations = machine.Iterations;
    wallAngle = double(machine.WallAngle);
}

void CDlgWallThicknessAnalysis::SaveSettings()
{
    CPreferenceChapter* chapter = SettingsChapter();
    if (!chapter)
        return;
    const double toMillimetres = MillimetresPerUnit();
    const bool inch = InInches();
    for (const LengthField& f : kLengths)
        if (auto* element = Dual(chapter, f.tag)) {
            // Both halves of the pair are written, slot 0 in millimetres and slot 1 in inches.
            // With millimetres in use, 2 is stored as 2 and about 0.0787; with inches, 0.5 is
            // stored as 12.7 and 0.5.
            const double v = this->*f.field;
            element->SetValue(0, v * toMillimetres);
            element->SetValue(1, inch ? v : v / kMillimetresPerInch);
        }
    if (auto* e = Simple<bool>(chapter, L"refine_triangles"))
        e->SetValue(refine);
    if (auto* e = Simple<bool>(chapter, L"use_color"))
        e->SetValue(useColour);
    if (auto* e = Simple<int32_t>(chapter, L"thickness_type"))
        e->SetValue(type);
    if (auto* e = Simple<int32_t>(chapter, L"iterations"))
        e->SetValue(iterations);
    if (auto* e = Simple<double>(chapter, L"wall_angle"))
        e->SetValue(wallAngle);
}

BOOL CDlgWallThicknessAnalysis::OnInitDialog()
{
    const std::wstring unitName = std::wstring(MUserUnit::GetInstance().GetName());
    for (UINT id = 6426; id <= 6431; ++id)
        SetDlgItemText(int(id), unitName.c_str());
    // The filter distance is hidden from the user, yet its value is still loaded, exchanged and
    // passed on by BuildParameters.
    for (UINT id : {kFilter, 6430u, 6035u})
        ShowDialogControl(*this, id, false);
    const MSaxMachineWTA* machine = ActiveMachineWallThickness();
    m_fromMachine = machine != nullptr;
    if (machine)
        LoadFromMachine(*machine);
    else
        LoadSettings();
    // Comes after the loading, because the base class's data exchange copies the fields into the
    // controls.
    CDialogCorvan::OnInitDialog();
    // The machine's own properties, only with a machine and a frame that opens them.
    EnableDialogControl(*this, kMachineProperties, m_fromMachine && WallThickness::CanOpenMachineProperties());
    if (GetDlgItem(kFoldOutBand) && GetDlgItem(kFoldOutRefine)) {
        AddDropContainer(nullptr, kFoldOutBand, false, true, false);
        AddDropContainer(nullptr, kFoldOutRefine, false, true, false);
        InitDropContainers();
    }
    ApplyEnabling();
    return TRUE;
}

void CDlgWallThicknessAnalysis::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // Inches get one more decimal because the unit is larger: the last digit is worth 0.00254 mm
    // there and 0.001 mm with millimetres.
    const wchar_t* format = InInches() ? L"%.4f" : L"%.3f";
    // Filling formats the text by hand to fix the number of decimals; reading uses DDX_Text, which
    // reports bad input and ends the exchange. OK therefore takes the rounded text: 0.12345 is
    // shown as 0.123 and comes back as 0.123.
    if (!dx->m_bSaveAndValidate) {
        CString text;
        for (const LengthField& f : kLengths) {
            text.Format(format, this->*f.field);
            SetDlgItemText(int(f.control), text);
        }
        text.Format(L"%.3f", wallAngle);
        SetDlgItemText(int(kWallAngle), text);
    } else {
        for (const LengthField& f : kLengths)
            DDX_Text(dx, int(f.control), this->*f.field);
        DDX_Text(dx, int(kWallAngle), wallAngle);
    }
    // DDX_Radio works with the position in the group that starts at kThinnerRadio, so the buttons
    // must follow the order of the Type values.
    DDX_Radio(dx, int(kThinnerRadio), type);
    int refineCheck = refine ? 1 : 0, colourCheck = useColour ? 1 : 0;
    DDX_Check(dx, int(kRefine), refineCheck);
    DDX_Check(dx, int(kUseColour), colourCheck);
    refine = refineCheck != 0;
    useColour = colourCheck != 0;
    DDX_Text(dx, int(kIterations), iterations);
}

// Makes the controls follow type, refine and useColour, so it has to run after a change to one of
// them. Disabled fields keep their text and are still read on OK.
void CDlgWallThicknessAnalysis::ApplyEnabling()
{
    EnableDialogControl(*this, kThinner, type == kThinnerThan);
    EnableDialogControl(*this, kThicker, type == kThickerThan);
    EnableDialogControl(*this, kBetweenMin, type == kBetweenTwo);
    EnableDialogControl(*this, kBetweenMax, type == kBetweenTwo);
    EnableDialogControl(*this, kOutsideMin, type == kOutsideTwo);
    EnableDialogControl(*this, kOutsideMax, type == kOutsideTwo);
    EnableDialogControl(*this, kColours, useColour);
    for (UINT id : {kFilter, kIterations, kMaxEdge})
        EnableDialogControl(*this, id, refine);
}

// Asks the buttons directly, because UpdateData would also parse the numbers and could complain
// about one that is still being typed.
void CDlgWallThicknessAnalysis::OnControlClicked()
{
    // The radio group and the check boxes only: the numbers are read on OK.
    int refineCheck = int(IsDlgButtonChecked(int(kRefine))), colourCheck = int(IsDlgButtonChecked(int(kUseColour)));
    refine = refineCheck != 0;
    useColour = colourCheck != 0;
    for (UINT id : {kThinnerRadio, kThickerRadio, kBetweenRadio, kOutsideRadio})
        if (IsDlgButtonChecked(int(id)))
            type = id == kThinnerRadio ? kThinnerThan : id == kThickerRadio ? kThickerThan : id == kBetweenRadio ? kBetweenTwo : kOutsideTwo;
    ApplyEnabling();
}

// The colour dialog stores its choice on its own OK, so the result of DoModal is not needed, and
// cancelling the settings afterwards does not undo the colours.
void CDlgWallThicknessAnalysis::OnColours()
{
    CDlgWallThicknessAnalysisColors colours(this);
    colours.DoModal();
}

void CDlgWallThicknessAnalysis::OnMachineProperties()
{
    if (!m_fromMachine || !WallThickness::CanOpenMachineProperties())
        return;
    WallThickness::OpenMachineProperties();
    // The fields follow what the machine holds now; a machine gone leaves them as they are.
    if (const MSaxMachineWTA* machine = ActiveMachineWallThickness()) {
        LoadFromMachine(*machine);
        UpdateData(FALSE);
    } else {
        // From here on the dialog counts as fed by the preferences, so OK saves its values there.
        m_fromMachine = false;
        EnableDialogControl(*this, kMachineProperties, false);
    }
    ApplyEnabling();
}

bool CDlgWallThicknessAnalysis::Refuse(UINT message, UINT control)
{
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
    if (CWnd* c = GetDlgItem(control))
        GotoDlgCtrl(c);
    return false;
}

// Stops at the first problem. It works on the fields, so UpdateData(TRUE) must come first, and of
// the band limits it looks only at those of the chosen type.
bool CDlgWallThicknessAnalysis::Validate()
{
    if (type == kThinnerThan && thinnerThan < 0)
        return Refuse(kNegative, kThinner);
    if (type == kThickerThan && thickerThan < 0)
        return Refuse(kNegative, kThicker);
    if (type == kBetweenTwo) {
        if (betweenMin < 0)
            return Refuse(kNegative, kBetweenMin);
        // Equal limits pass. The minimum is known not to be negative here, so a maximum that
        // passes cannot be negative either.
        if (betweenMin > betweenMax)
            return Refuse(kMinimumAboveMaximum, kBetweenMax);
    }
    if (type == kOutsideTwo) {
        if (outsideMin < 0)
            return Refuse(kNegative, kOutsideMin);
        if (outsideMin > outsideMax)
            return Refuse(kMinimumAboveMaximum, kOutsideMax);
    }
    // Written as a negated range so that a NaN is refused too; 0 and 90 themselves are allowed.
    if (!(wallAngle >= 0 && wallAngle <= 90))
        return Refuse(kBadWallAngle, kWallAngle);
    if (iterations < 0)
        return Refuse(kNegativeIterations, kIterations);
    if (maximumEdge < 0)
        return Refuse(kNegative, kMaxEdge);
    return true;
}

void CDlgWallThicknessAnalysis::OnOK()
{
    if (!UpdateData(TRUE) || !Validate())
        return;
    // Reduces the four types to one range and a flag. Thinner than 0.5 becomes 0 to 0.5 with
    // outside false; thicker than 10 becomes 0 to 10 with outside true, since anything above 10
    // lies outside that range.
    switch (type) {
    case kThinnerThan:
        bandMinimum = 0.0, bandMaximum = thinnerThan, outside = false;
        break;
    case kThickerThan:
        bandMinimum = 0.0, bandMaximum = thickerThan, outside = true;
        break;
    case kBetweenTwo:
        bandMinimum = betweenMin, bandMaximum = betweenMax, outside = false;
        break;
    default:
        bandMinimum = outsideMin, bandMaximum = outsideMax, outside = true;
    }
    // Changes made on top of a machine's values serve this run only and do not reach the
    // preferences.
    if (!m_fromMachine)
        SaveSettings();
    // GetLogText reads its labels from the controls, so it has to run while the window still
    // exists.
    LOG4CXX_INFO(MLogManager::GetLogger(), GetLogText());
    EndDialog(IDOK);
}

// Uses only the fields, so it works after DoModal has returned and the window is gone. Without an
// accepted OK the band is still 0 to 0.
WallThicknessParameters CDlgWallThicknessAnalysis::BuildParameters() const
{
    WallThicknessParameters p;
    // Given in millimetres and so independent of the user unit, unlike the lengths below, which go
    // through ToInternal.
    p.fixedDistance = double(ValueToFixed(0.1));
    p.filterDistance = ToInternal(filterDistance);
    p.bandMaximum = ToInternal(bandMaximum);
    p.bandMinimum = ToInternal(bandMinimum);
    p.outside = outside ? 1 : 0;
    p.maximumEdge = ToInternal(maximumEdge);
    p.wallAngle = wallAngle;
    p.secondAngle = 91.0;
    p.refineTriangles = refine;
    p.useColour = useColour;
    p.iterations = iterations;
    return p;
}

std::wstring CDlgWallThicknessAnalysis::GetLogText() const
{
    auto* self = const_cast<CDlgWallThicknessAnalysis*>(this);
    const std::wstring unit = std::wstring(MUserUnit::GetInstance().GetName());
    std::wstring log;
    const auto value = [&](UINT label, double v) { log += FormatValueWithUnitLine(ControlText(*self, label), v, unit); };
    switch (type) {
    case kThinnerThan:
        value(kThinnerRadio, thinnerThan);
        break;
    case kThickerThan:
        value(kThickerRadio, thickerThan);
        break;
    case kBetweenTwo:
        value(kBetweenRadio, betweenMin);
        value(kBetweenRadio, betweenMax);
        break;
    default:
        value(kOutsideRadio, outsideMin);
        value(kOutsideRadio, outsideMax);
    }
    log += FormatBoolLine(ControlText(*self, kRefine), refine) + L"\n";
    log += FormatBoolLine(ControlText(*self, kUseColour), useColour) + L"\n";
    // The angle, the iterations and the edge length are listed only with refinement on.
    if (refine) {
        log += FormatValueWithUnitLine(ControlText(*self, 6038), wallAngle, L"");
        log += FormatValueWithUnitLine(ControlText(*self, 6036), double(iterations), L"");
        log += FormatValueWithUnitLine(ControlText(*self, 6037), maximumEdge, unit);
    }
    return log;
}

namespace WallThickness {

bool RunAnalysisCommand(CWnd* parent)
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, AnalysisSupport::ActiveDataSet());
    CDlgWallThicknessAnalysis dialog(parent);
    if (dialog.DoModal() != IDOK)
        return false;
    const WallThicknessParameters parameters = dialog.BuildParameters();
    CorvanCore::RedrawAllViews();
    std::vector<ThinArea> areas;
    const bool done = RunAnalysis(parts, parameters, areas);
    // Only a successful run with a provider set reaches the results window. A run that found no
    // areas is shown as well, which clears the earlier ones.
    if (CDlgWallThicknessResults* results = done && g_resultsWindow ? g_resultsWindow() : nullptr)
        results->ShowResults(ToRecord(parameters), areas);
    // Done after a failed analysis too, so the document is marked and refreshed either way.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    return done;
}

void SetResultsWindowProvider(std::function<CDlgWallThicknessResults*()> provider)
{
    g_resultsWindow = std::move(provider);
}

void RegisterWallThicknessCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(kCommand);
    // The main window is looked up when the command runs, not at registration, when it may not
    // exist yet.
    command.run = [] { RunAnalysisCommand(AfxGetMainWnd()); };
    command.enabled = [] { return true; };
}

} // namespace WallThickness
