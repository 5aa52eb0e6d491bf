/*
 * Reads the numbers typed into the tool pages, converts them to whole mesh units or factors and
 * runs the matching operation on parts of the active data set. On entering, a page fills its
 * fields from preferences or zeros and sets the state of the container's Apply button; on leaving,
 * the rescale, hollow and offset pages store their values. Apply parses the text again, since an
 * enabled button does not prove that the input is valid. Lengths are typed in the user's unit and
 * pass through ToMeshUnits, which returns a double so that the range can be tested before the cast
 * to 32 bits.
 */
#include "machines/editions/pages/tools/ModificationPages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <sstream>
#include <vector>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "dyndialog/progress/MProgressController.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "machines/editions/pages/subpages/SubPageTables.h"
#include "model/operations/commands/OperationShells.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationRescale.h"
#include "model/operations/parts/OperationRotate.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tools/modification/mesh/Hollow.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {

constexpr std::int32_t kTranslateKind = 40;

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

// Null when the edition has no such preference. The page then starts from factor 1 and stores
// nothing.
CPreferencesElementSimpleRP<float>* RescalePreference()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    return lite && lite->tools ? lite->tools->rescaleFactor : nullptr;
}

// Mesh units of a length in the user unit, rounded to the nearest.
double UnitsPerUserUnit();

double ToMeshUnits(double userValue)
{
    return std::round(userValue * UnitsPerUserUnit());
}

double UnitsPerUserUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0) * double(MUnit::GetIE());
}

bool InchesInUse()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

} // namespace

bool HollowThicknessUsable(double thickness, double unitsPerUserUnit)
{
    return std::isfinite(thickness) && thickness > 0.0 && std::trunc(thickness * unitsPerUserUnit) != 0.0;
}

// The two limits are nearly the same length, as 0.02 inch is 0.508 mm.
double OffsetLimit(bool inches)
{
    return inches ? 0.02 : 0.5;
}

// An empty result means the distance is accepted, and the limits themselves are. In millimetres
// 0.5 passes, 0.6 gives the `above` text followed by 0.5 and the unit, and -0.6 gives the `below`
// text followed by -0.5 and the unit.
std::wstring OffsetRangeMessage(double distance, bool inches, const std::wstring& above, const std::wstring& below,
    const std::wstring& unitName)
{
    const double limit = OffsetLimit(inches);
    if (distance <= limit && distance >= -limit)
        return {};
    std::wostringstream text;
    text << (distance > limit ? above : below) << (distance > limit ? limit : -limit) << L' ' << unitName;
    return text.str();
}

// The jewellery line shows the change in percent: factor 1.25 appears as 25 and 0.9 as -10.
// RescaleFactor is the exact counterpart, and both must change together because the preference
// holds the factor and not the shown value.
double RescaleShownValue(double factor, bool jewelleryLine)
{
    return jewelleryLine ? (factor - 1.0) * 100.0 : factor;
}

double RescaleFactor(double shown, bool jewelleryLine)
{
    return jewelleryLine ? 1.0 + shown / 100.0 : shown;
}

// The button belongs to the container and is shared by its pages. It is made visible as well as
// enabled, since another page may have hidden it.
void ToolSubPage::ShowApply(bool enabled)
{
    CWnd* container = GetParent();
    if (CWnd* apply = container ? container->GetDlgItem(kContainerApplyId) : nullptr) {
        apply->ShowWindow(SW_SHOW);
        apply->EnableWindow(enabled ? TRUE : FALSE);
    }
}

// Tells only whether something was typed, so a short buffer is enough. Text that is not a number
// counts too; ReadNumber decides about that.
bool ToolSubPage::HasText(int control) const
{
    wchar_t text[8]{};
    return m_hWnd && ::GetDlgItemTextW(m_hWnd, control, text, 8) > 0;
}

// The whole text has to be one finite number: "12 " is read as 12, while "12x", an empty field and
// "1e400", which overflows to infinity, are refused. After a refusal `value` may already have been
// overwritten, so use it only when the result is true.
bool ToolSubPage::ReadNumber(int control, double& value) const
{
    wchar_t text[64]{};
    if (!m_hWnd || !::GetDlgItemTextW(m_hWnd, control, text, 64))
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(text, &end);
    if (end == text)
        return false;
    while (std::iswspace(*end))
        ++end;
    return !*end && std::isfinite(value);
}

void ToolSubPage::WriteNumber(int control, double value, int decimals)
{
    wchar_t text[64]{};
    std::swprintf(text, 64, L"%.*f", decimals, value);
    SetDlgItemText(control, text);
}

bool ThreeValueSubPage::AllGiven() const
{
    for (int edit : m_edits)
        if (!HasText(edit))
            return false;
    return true;
}

void ThreeValueSubPage::OnEnter()
{
    for (int edit : m_edits)
        WriteNumber(edit, 0.0, m_decimals);
    ShowApply(AllGiven());
}

BOOL ThreeValueSubPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Setting an edit's text from code also sends EN_CHANGE. Before the page is entered such a
    // change must not touch the shared Apply button.
    if (HIWORD(wParam) == EN_CHANGE && Entered())
        ShowApply(AllGiven());
    return ToolSubPage::OnCommand(wParam, lParam);
}

// Stops at the first unreadable field, when earlier entries may already be filled. Callers give up
// on false and do not use the array.
bool ThreeValueSubPage::ReadValues(double (&values)[3]) const
{
    for (int axis = 0; axis < 3; ++axis)
        if (!ReadNumber(m_edits[axis], values[axis]))
            return false;
    return true;
}

void CDlgSubPageTranslate::Apply()
{
    double values[3] = {0.0, 0.0, 0.0};
    if (!ReadValues(values))
        return;
    // The three offsets are converted and tested before the scene is touched, so one value out of
    // range cancels the whole move.
    std::int32_t offset[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        const double units = ToMeshUnits(values[axis]);
        // A move beyond the coordinates' range would wrap round.
        if (std::fabs(units) > double(INT32_MAX))
            return;
        offset[axis] = std::int32_t(units);
    }
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, ActiveDataSet());
    if (selected.empty())
        return;
    std::unique_ptr<CorvanCore::IOperation> operation =
        std::make_unique<CorvanCore::OperationTranslateParts>(selected, offset, std::vector<CorvanCore::IDataItem*>{},
            kTranslateKind);
    ExecuteOperation(operation);
    CorvanCore::RedrawAllViews();
}

// Undoes the Attach of OnInitDialog while the dialog still exists.
void CDlgSubPageRescale::Close()
{
    m_parts.Detach();
    ToolSubPage::Close();
}

BOOL CDlgSubPageRescale::OnInitDialog()
{
    ToolSubPage::OnInitDialog();
    m_parts.Attach();
    // Outside the jewellery line the box is hidden but still read: unchecked, it keeps
    // EnablePartList from disabling the list.
    CheckDlgButton(kRescaleAllParts, m_jewelleryLine ? BST_CHECKED : BST_UNCHECKED);
    // Outside the jewellery line the page always scales the parts Apply names.
    if (!m_jewelleryLine)
        if (CWnd* all = GetDlgItem(kRescaleAllParts))
            all->ShowWindow(SW_HIDE);
    EnablePartList();
    return TRUE;
}

void CDlgSubPageRescale::EnablePartList()
{
    // Scaling all parts leaves nothing to choose.
    if (CWnd* list = GetDlgItem(kRescalePartList))
        list->EnableWindow(IsDlgButtonChecked(kRescaleAllParts) != BST_CHECKED);
}

void CDlgSubPageRescale::OnEnter()
{
    m_parts.Fill();
    const CPreferencesElementSimpleRP<float>* stored = RescalePreference();
    // Without a stored factor the field shows no change: 0.00 on the jewellery line, 1.00
    // elsewhere.
    const double factor = stored ? double(stored->GetValue()) : 1.0;
    WriteNumber(kRescaleValueEdit, RescaleShownValue(factor, m_jewelleryLine), 2);
    ShowApply(HasText(kRescaleValueEdit));
}

// Text that is not a number leaves the stored factor as it was.
void CDlgSubPageRescale::OnLeave()
{
    double shown = 0.0;
    if (ReadNumber(kRescaleValueEdit, shown))
        if (auto* stored = RescalePreference())
            stored->SetValue(float(RescaleFactor(shown, m_jewelleryLine)));
}

BOOL CDlgSubPageRescale::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The part list sees the command first; what it handles goes no further.
    if (m_parts.OnCommand(wParam))
        return TRUE;
    if (LOWORD(wParam) == kRescaleAllParts && HIWORD(wParam) == BN_CLICKED) {
        EnablePartList();
        return TRUE;
    }
    if (LOWORD(wParam) == kRescaleValueEdit && HIWORD(wParam) == EN_CHANGE && Entered())
        ShowApply(HasText(kRescaleValueEdit));
    return ToolSubPage::OnCommand(wParam, lParam);
}

void CDlgSubPageRescale::Apply()
{
    double shown = 0.0;
    if (!ReadNumber(kRescaleValueEdit, shown))
        return;
    // A negative number is refused only where it is the factor itself. On the jewellery line it is
    // a percentage, and -10 simply means factor 0.9.
    if (!m_jewelleryLine && shown < 0.0) {
        AfxMessageBox(UINT(kNegativeRescaleFactor), MB_OK | MB_ICONERROR);
        return;
    }
    const double factor = RescaleFactor(shown, m_jewelleryLine);
    CorvanCore::DataSet* active = ActiveDataSet();
    std::vector<CorvanCore::Part*> all, selected;
    CorvanCore::CollectPartsOfDataSet(all, active);
    CorvanCore::CollectSelectedPartsOfDataSet(selected, active);
    // With m_kyvern set the selection is scaled; on the jewellery line it is the selection unless
    // the box for all parts is checked; otherwise it is every part of the data set.
    const bool onlySelected = m_kyvern || (m_jewelleryLine && IsDlgButtonChecked(kRescaleAllParts) != BST_CHECKED);
    const std::vector<CorvanCore::Part*>& parts = onlySelected ? selected : all;
    if (parts.empty())
        return;
    if (auto* stored = RescalePreference())
        stored->SetValue(float(factor));
    // The rescale step works on the selection: the parts to scale are selected for it and the
    // selection is given back afterwards.
    for (CorvanCore::Part* part : all)
        part->SetSelected(onlySelected ? part->IsSelected() : true);
    auto operation = std::make_unique<OperationRescale>();
    OperationRescaleParameters& p = operation->GetParameters();
    p.factorX = p.factorY = p.factorZ = factor;
    p.aroundOwnCenter = true;
    p.uniform = true;
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
    // `selected` was collected before the selection was changed, so it still tells which parts to
    // select again.
    for (CorvanCore::Part* part : all)
        part->SetSelected(std::find(selected.begin(), selected.end(), part) != selected.end());
    CorvanCore::RedrawAllViews();
}

} // namespace Corvan::Editions

namespace Corvan::Editions {

// The answer is 0 when no button is checked, so it can index the three divisors in Apply without a
// check.
int CDlgSubPageHollow::Precision() const
{
    for (int k = 0; k < 3; ++k)
        if (IsDlgButtonChecked(kHollowPrecision[k]) == BST_CHECKED)
            return k;
    return 0;
}

// Uses the same test as Apply, so the button is enabled just when Apply would accept the
// thickness.
void CDlgSubPageHollow::Check()
{
    for (int button : kHollowPrecision)
        if (CWnd* precision = GetDlgItem(button))
            precision->EnableWindow(TRUE);
    double thickness = 0.0;
    ShowApply(ReadNumber(kHollowThicknessEdit, thickness) && HollowThicknessUsable(thickness, UnitsPerUserUnit()));
}

void CDlgSubPageHollow::OnEnter()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    CPreferencesRPTools* tools = lite ? lite->tools : nullptr;
    const int precision = tools && tools->hollowType ? tools->hollowType->GetValue() : 0;
    // A stored precision outside 0 to 2 checks no button, and Precision then answers 0.
    for (int k = 0; k < 3; ++k)
        CheckDlgButton(kHollowPrecision[k], k == precision ? BST_CHECKED : BST_UNCHECKED);
    const double thickness = tools && tools->hollowThickness ? double(tools->hollowThickness->GetCurrent()) : 0.0;
    WriteNumber(kHollowThicknessEdit, thickness, 4);
    Check();
}

void CDlgSubPageHollow::OnLeave()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    CPreferencesRPTools* tools = lite ? lite->tools : nullptr;
    if (!tools)
        return;
    if (tools->hollowType)
        tools->hollowType->SetValue(Precision());
    double thickness = 0.0;
    // GetCurrent returns a reference, so this assignment writes into the preference itself.
    if (tools->hollowThickness && ReadNumber(kHollowThicknessEdit, thickness))
        tools->hollowThickness->GetCurrent() = float(thickness);
}

BOOL CDlgSubPageHollow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kHollowThicknessEdit && HIWORD(wParam) == EN_CHANGE && Entered())
        Check();
    return ToolSubPage::OnCommand(wParam, lParam);
}

void CDlgSubPageHollow::Apply()
{
    double thickness = 0.0;
    if (!ReadNumber(kHollowThicknessEdit, thickness) || !HollowThicknessUsable(thickness, UnitsPerUserUnit()))
        return;
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, ActiveDataSet());
    static constexpr double kDetailDivisor[3] = {3.0, 5.0, 8.0};
    // The finer the precision, the smaller the detail: a wall of 1.5 gives 0.5, 0.3 or 0.1875.
    const double detail = thickness / kDetailDivisor[Precision()];
    const double wallUnits = ToMeshUnits(thickness), detailUnits = ToMeshUnits(detail);
    const double toleranceUnits = ToMeshUnits(InchesInUse() ? 0.004 : 0.1);
    // Testing the wall is enough for the detail too, which is at most a third of it.
    if (wallUnits > double(INT32_MAX))
        return;
    // Each part is hollowed by an operation of its own, so parts finished before a cancelled one
    // stay hollowed.
    for (CorvanCore::Part* part : selected) {
        auto operation = std::make_unique<OperationHollow>();
        HollowParameters& p = operation->GetParameters();
        p.algorithm = 1;
        p.firstDirection = true;
        p.keepCoreOnly = false;
        p.wallThickness = std::int32_t(wallUnits);
        // For a very thin wall the detail can round to 0: a wall of 1 unit divided by 3 is 0.33.
        // At least one unit is kept.
        p.detailSize = std::max<std::int32_t>(1, std::int32_t(detailUnits));
        p.reduceTrianglesOfCore = 1;
        p.tolerance = std::int32_t(toleranceUnits);
        p.angle = 5.0;
        p.iterations = 30;
        p.smoothCore = 0;
        p.smoothing = 0.0;
        operation->AddPart(part);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        // A cancelled part ends the run: the user stopped the hollowing.
        if (!ExecuteOperation(owned))
            break;
    }
    CorvanCore::RedrawAllViews();
}

} // namespace Corvan::Editions

namespace Corvan::Editions {

// The base call comes first because GetDlgItem needs the dialog's controls.
BOOL CDlgSubPageRotate::OnInitDialog()
{
    ThreeValueSubPage::OnInitDialog();
    m_parts.Attach();
    // Only the jewellery line chooses parts here; elsewhere the page turns all of them or
    // those already selected.
    if (!m_jewelleryLine)
        for (int control : {kRotatePartList, kRotatePartLabel})
            if (CWnd* shown = GetDlgItem(control))
                shown->ShowWindow(SW_HIDE);
    if (m_kyvern)
        if (CWnd* button = GetDlgItem(kRotateBottomPlaneButton)) {
            button->ShowWindow(SW_HIDE);
            button->EnableWindow(FALSE);
        }
    return TRUE;
}

void CDlgSubPageRotate::Close()
{
    m_parts.Detach();
    ThreeValueSubPage::Close();
}

void CDlgSubPageRotate::OnEnter()
{
    ThreeValueSubPage::OnEnter();
    m_parts.Fill();
}

// The bottom plane button does not turn anything here: it starts a tool of the main window and
// moves the focus to the active view.
BOOL CDlgSubPageRotate::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_parts.OnCommand(wParam))
        return TRUE;
    if (LOWORD(wParam) == kRotateBottomPlaneButton && HIWORD(wParam) == BN_CLICKED) {
        // The tool tells itself when no part is selected; the picks are made in the view.
        SendMainWindowCommand(kBottomPlaneToolCommand);
        if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            if (CView* view = frame->GetActiveView(); view && view->m_hWnd)
                view->SetFocus();
        return TRUE;
    }
    return ThreeValueSubPage::OnCommand(wParam, lParam);
}

// The selected parts are collected first and then deselected, so the loop does not run over a
// selection that it is changing.
void CDlgSubPageRotate::OnLeave()
{
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, ActiveDataSet());
    for (CorvanCore::Part* part : selected)
        part->SetSelected(false);
    CorvanCore::RedrawAllViews();
}

void CDlgSubPageRotate::Apply()
{
    RotationParameters p;
    if (!ReadValues(p.angles))
        return;
    if (m_selectedOnly)
        CorvanCore::CollectSelectedPartsOfDataSet(p.parts, ActiveDataSet());
    else
        CorvanCore::CollectPartsOfDataSet(p.parts, ActiveDataSet());
    if (p.parts.empty())
        return;
    // One box is taken around the whole group, so several parts turn about a common centre and
    // keep their places relative to each other.
    const CorvanCore::IntegerBox box = CorvanCore::GetBoundingBoxOfParts(p.parts);
    for (int axis = 0; axis < 3; ++axis)
        p.centre[axis] = CorvanCore::BoxCentre(box, axis);
    p.keepZ = true;
    double view[3] = {0, 0, 0};
    if (CorvanCore::DataSet* shown = ActiveDataSet())
        shown->GetViewPoint().GetAngles(view[0], view[1], view[2]);
    // Decided before the step runs, against the view as it is now. If no data set is there, the
    // view angles stay at zero.
    const bool asViewed = RotationMatchesView(p.angles, view);
    // The step asks about supports only before a tilt and keeps the lowest point.
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationRotate>(p);
    // Turned by the angles the view looks at them from, the parts are seen from above as
    // they were seen before.
    if (ExecuteOperation(operation) && asViewed)
        SendMainWindowCommand(kTopViewCommand);
    CorvanCore::RedrawAllViews();
}

// The view angle is cut, not rounded, to one decimal: a view at 30.19 matches a typed 30.1 but not
// 30.2, and -12.37 matches -12.3. The exact comparison works because 301 / 10.0 gives the same
// double as the typed text 30.1. A difference on one axis is enough to fail.
bool RotationMatchesView(const double (&angles)[3], const double (&viewAngles)[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (angles[axis] != std::trunc(viewAngles[axis] * 10.0) / 10.0)
            return false;
    return true;
}

} // namespace Corvan::Editions

namespace Corvan::Editions {

namespace {

constexpr std::int32_t kOffsetDoneNotification = 19;
// The page's list text names its progress window.
constexpr unsigned kOffsetTitle = 37292;

CPreferencesRPTools* ToolsPreferences()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    return lite ? lite->tools : nullptr;
}

} // namespace

void CDlgSubPageOffset::OnEnter()
{
    const CPreferencesRPTools* tools = ToolsPreferences();
    // Type 0 is inward and any other stored value outward; OnLeave writes 0 or 1.
    const int direction = tools && tools->offsetType ? tools->offsetType->GetValue() : 0;
    CheckRadioButton(kOffsetInward, kOffsetOutward, direction == 0 ? kOffsetInward : kOffsetOutward);
    const double distance = tools && tools->offsetDistance ? double(tools->offsetDistance->GetCurrent()) : 0.0;
    // Inches get a third decimal because their whole range ends at 0.02.
    WriteNumber(kOffsetDistanceEdit, distance, InchesInUse() ? 3 : 2);
    SetDlgItemText(kOffsetUnitLabel, LoadResourceText(InchesInUse() ? kInchName : kMillimetreName).c_str());
    ShowApply(HasText(kOffsetDistanceEdit));
}

// The distance is stored with its sign, apart from the direction, so both fields come back as they
// were typed.
void CDlgSubPageOffset::OnLeave()
{
    CPreferencesRPTools* tools = ToolsPreferences();
    if (!tools)
        return;
    if (tools->offsetType)
        tools->offsetType->SetValue(IsDlgButtonChecked(kOffsetOutward) == BST_CHECKED ? 1 : 0);
    double distance = 0.0;
    if (tools->offsetDistance && ReadNumber(kOffsetDistanceEdit, distance))
        tools->offsetDistance->GetCurrent() = float(distance);
}

BOOL CDlgSubPageOffset::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kOffsetDistanceEdit && HIWORD(wParam) == EN_CHANGE && Entered())
        ShowApply(HasText(kOffsetDistanceEdit));
    return ToolSubPage::OnCommand(wParam, lParam);
}

void CDlgSubPageOffset::Apply()
{
    double distance = 0.0;
    if (!ReadNumber(kOffsetDistanceEdit, distance))
        return;
    // Read once, so that the limit and the unit name in the message belong together.
    const bool inches = InchesInUse();
    const std::wstring refusal = OffsetRangeMessage(distance, inches, LoadResourceText(kOffsetAboveLimit),
        LoadResourceText(kOffsetBelowLimit), LoadResourceText(inches ? kInchName : kMillimetreName));
    if (!refusal.empty()) {
        AfxMessageBox(refusal.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, ActiveDataSet());
    if (selected.empty())
        return;
    // The distance is within half a millimetre: it always fits the coordinates.
    const std::int32_t units = std::int32_t(ToMeshUnits(std::fabs(distance)));
    auto operation = std::make_unique<OperationOffsetPart>();
    OperationOffsetPartParameters& p = operation->GetParameters();
    // The size is passed without a sign; the sign of the distance goes into the direction below.
    p.offsetX = p.offsetY = p.offsetZ = units;
    p.uniform = 1;
    // A negative distance turns the chosen direction round.
    const bool outward = IsDlgButtonChecked(kOffsetOutward) == BST_CHECKED;
    // Outward with 0.3 and inward with -0.3 both give 1; outward with -0.3 and inward with 0.3
    // give 0.
    p.directionOutside = (outward == (distance >= 0.0)) ? 1 : 0;
    // The selected parts share one operation, so the offset is a single step for them, unlike
    // hollowing.
    for (CorvanCore::Part* part : selected)
        operation->AddToUndoScope(part);
    {
        // The progress object lives in a block of its own, so it is destroyed before the abort
        // flag is reset and the document is notified.
        CString title;
        title.LoadString(UINT(kOffsetTitle));
        MProgressController progress(title.GetString(), false, false, true, true, nullptr, false);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        ExecuteOperation(owned);
    }
    // A cancelled run was taken back by the manager; the next one starts afresh.
    MProgress::ResetAbortFlag();
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        PostDocumentNotification(kOffsetDoneNotification, document, nullptr);
    CorvanCore::RedrawAllViews();
}

} // namespace Corvan::Editions
