/*
 * Runs three job pages for Kyvern machines: nesting, consumption estimate and build export. An
 * Apply may turn or move parts as undoable steps; it counts them and takes the same number back
 * when its request fails. The estimate and the export share this through JobPageDialog: StartBusy,
 * Prepare, the page's own request, StopBusy, then UndoPreparation on failure, or JobManagerFailed
 * when a COM error is thrown. Choices are kept in the preferences between visits, and free
 * functions hold the rules for distances, orientation, job names and build times.
 */
#include "machines/editions/pages/kyvern/KyvernJobPages.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/SmallDialogs.h"
#include "document/project/ProjectFile.h"
#include "machines/editions/jobmanager/KyvernManager.h"
#include "machines/editions/pages/subpages/ContainerDialogs.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/kyvern/KyvernPages.h"
#include "machines/editions/pages/kyvern/KyvernSettingPages.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "machines/editions/pages/subpages/SubPageContainer.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationRotate.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MachineLayer.h"
#include "machines/MSAXMachine.h"
#include "model/scene/parts/Part.h"
#include "ui/machines/MachineCatalogue.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "machines/editions/tray/KyvernMachineCorrector.h"
#include "platform/mfc/AfxOle.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {

constexpr const wchar_t* kPackingChapter = L"Nesting/Packing";
constexpr const wchar_t* kDistancePreference = L"distance_between_parts";
constexpr int32_t kNestingDone = 9, kDataSetChangedCode = 33;
constexpr unsigned kPartsUnfitEstimateText = 37478, kPartsUnfitExportText = 37565, kOverwriteQuestionText = 34896;

std::vector<CorvanCore::Part*> CollectActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    return parts;
}

// Null without an application, database or active machine, and also when the active machine is not
// a Kyvern one. The pointer refers into the machine object and is not owned, so callers use it at
// once and do not keep it.
const MSAXMachine* ActiveKyvernDefinition()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr;
    const MSAXMachine* definition = machine ? &machine->GetMachineDefinition() : nullptr;
    return IsKyvernMachine(definition) ? definition : nullptr;
}

// An empty prefix matches any text, which matters for NextFreeJobName when the current name is
// empty or all digits.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

std::wstring ItemText(const CWnd& page, int control)
{
    // Text beyond 1023 characters is cut off; without a window the result is empty.
    wchar_t text[1024]{};
    if (page.m_hWnd)
        ::GetDlgItemTextW(page.m_hWnd, control, text, 1024);
    return text;
}

// Turns the part to lie on its flattest side; true when it ran a step that an undo takes back.
bool TurnOntoFlattestSide(CorvanCore::Part* part)
{
    CorvanCore::IntegerBox box;
    part->GetBoundingBox(box, false, MMTransformMatrix());
    // An empty box has no flattest side. Returning false also keeps the caller's step count right,
    // because no operation ran.
    if (!box.IsNonEmpty())
        return false;
    const int axis = FlattestAxis(box);
    if (axis == 2)
        return false;
    RotationParameters p;
    // The smallest extent along X turns about Y, along Y about X.
    p.angles[axis == 0 ? 1 : 0] = 90.0;
    // Turning about the box's own centre keeps the part in place. A part of 10 x 30 x 20 has its
    // smallest extent along X, turns 90 degrees about Y and ends as 20 x 30 x 10.
    CorvanCore::BoxCentre(box, p.centre);
    p.parts = {part};
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationRotate>(p);
    return ExecuteOperation(operation);
}

} // namespace

unsigned NestingDistanceRefusal(double distance)
{
    // NaN fails both comparisons, so without its own test it would be accepted. Both limits
    // themselves are allowed, and 0 as the result means no refusal.
    if (std::isnan(distance) || distance < 0.0)
        return kDistanceTooSmallText;
    if (distance > kMaxNestingDistance)
        return kDistanceTooLargeText;
    return 0;
}

// The axis with the smallest extent: 0 for X, 1 for Y, 2 for Z. Z must be strictly smaller to win,
// and X wins over an equal Y, so a cube gives 0 and counts as not yet lying flat.
int FlattestAxis(const CorvanCore::IntegerBox& box)
{
    // The box holds minimum and maximum in turn for each axis. Subtracting in 64 bits keeps a very
    // wide box from overflowing a 32-bit difference.
    const int64_t ex = int64_t(box[1]) - box[0], ey = int64_t(box[3]) - box[2], ez = int64_t(box[5]) - box[4];
    const int smallerHorizontal = ey < ex ? 1 : 0;
    const int64_t m = smallerHorizontal == 1 ? ey : ex;
    return ez < m ? 2 : smallerHorizontal;
}

// Cuts only the digits at the end: "ring2b17" gives "ring2b", and a name of digits alone gives an
// empty stem.
std::wstring NameStem(const std::wstring& name)
{
    std::size_t end = name.size();
    while (end > 0 && std::iswdigit(name[end - 1]))
        --end;
    return name.substr(0, end);
}

// Proposes the preferred name with a number one above the largest found in the folder, or the bare
// preferred name when nothing there matches. With "job" preferred, "job3" current, and job.kzf,
// job1.kzf and job7.ktf in the folder, the stem is "job", the largest number 7 and the result
// "job8".
std::wstring NextFreeJobName(const std::wstring& folder, const std::wstring& currentName,
    const std::wstring& preferredName)
{
    if (folder.empty())
        return preferredName;
    const std::wstring stem = NameStem(currentName);
    std::error_code error;
    // The error_code form does not throw for a folder that is missing or cannot be read; the loop
    // then finds nothing and the preferred name is returned.
    std::filesystem::directory_iterator it(std::filesystem::path(folder), error), end;
    bool matched = false;
    long largest = 0;
    for (; !error && it != end; it.increment(error)) {
        // Any name that starts with the stem, with or without an extension.
        const std::wstring name = it->path().filename().wstring();
        if (!StartsWithNoCase(name, stem))
            continue;
        // Set before the number is looked at, so a match without a number still counts: job.kzf
        // alone leads to "job1".
        matched = true;
        std::wstring base = name;
        if (const std::size_t dot = base.rfind(L'.'); dot != std::wstring::npos)
            base.resize(dot);
        if (base.size() <= preferredName.size())
            continue;
        // The number is read from just past the length of the preferred name. Text that does not
        // start with a number there reads as 0 and changes nothing.
        const long number = std::wcstol(base.c_str() + preferredName.size(), nullptr, 10);
        if (number > largest)
            largest = number;
    }
    if (!matched)
        return preferredName;
    return preferredName + std::to_wstring(largest + 1);
}

// Zero means the target can be used. The tests run from missing entries to the folder to the name,
// so the person is told of the first obstacle only.
unsigned JobTargetRefusal(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || name.empty())
        return kJobTargetMissingText;
    // With the error_code a path that cannot be examined counts as no folder instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(folder), error))
        return kJobFolderMissingText;
    // Separators are among the refused characters, so joining folder and name cannot lead into a
    // subfolder.
    if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos)
        return kJobNameInvalidText;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Nesting

BOOL CDlgKyvernSubAutoNesting::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    SetDlgItemText(kJobUnitLabel, MUserUnit::GetInstance().GetName());
    SetKyvernStatus(*this, kNestingStatusText, false);
    if (CWnd* busy = GetDlgItem(kJobBusyText))
        busy->ShowWindow(SW_HIDE);
    return TRUE;
}

void CDlgKyvernSubAutoNesting::OnEnter()
{
    SetKyvernStatus(*this, kNestingStatusText, false);
    // Read again on each entry, because the user unit may have changed since the page was made.
    SetDlgItemText(kJobUnitLabel, MUserUnit::GetInstance().GetName());
    // The packing distance is kept in the user unit, one entry for each unit.
    const float distance = CorvanCore::GetPreference<float>(kPackingChapter, kDistancePreference, 10.0f);
    wchar_t text[64];
    std::swprintf(text, 64, L"%.4f", double(distance));
    SetDlgItemText(kJobEdit1, text);
    // A missing chapter or entry shows as an unchecked box.
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    const bool flipping = preferences && preferences->allowFlipping && preferences->allowFlipping->GetValue();
    const bool rotation = preferences && preferences->allowRotation && preferences->allowRotation->GetValue();
    CheckDlgButton(kJobCheck1, flipping ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kJobCheck2, rotation ? BST_CHECKED : BST_UNCHECKED);
}

// True only when the whole entry is one number, with white space allowed around it: " 12.5 " is
// read, "12mm" and a blank entry are not. The range is not tested here; callers pass the result to
// NestingDistanceRefusal.
bool CDlgKyvernSubAutoNesting::ReadDistance(double& distance) const
{
    const std::wstring text = ItemText(*this, kJobEdit1);
    const wchar_t* start = text.c_str();
    while (std::iswspace(*start))
        ++start;
    // Blank text is caught here, because wcstod would report 0 for it and the end test below would
    // let it pass.
    if (!*start)
        return false;
    wchar_t* end = nullptr;
    distance = std::wcstod(start, &end);
    while (end && std::iswspace(*end))
        ++end;
    return end && !*end;
}

// Expects a distance that NestingDistanceRefusal has accepted. Each preference is tested by
// itself, so a missing one does not stop the others from being stored.
void CDlgKyvernSubAutoNesting::StoreChoices(double distance)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kPackingChapter, kDistancePreference, float(distance));
    if (CPreferencesRPKyvern* preferences = KyvernPreferenceChapter()) {
        if (preferences->allowFlipping)
            preferences->allowFlipping->SetValue(IsDlgButtonChecked(kJobCheck1) == BST_CHECKED);
        if (preferences->allowRotation)
            preferences->allowRotation->SetValue(IsDlgButtonChecked(kJobCheck2) == BST_CHECKED);
    }
}

void CDlgKyvernSubAutoNesting::OnLeave()
{
    double distance = 0.0;
    // An entry that cannot be used is dropped without a message, and then the two check boxes are
    // not stored either.
    if (ReadDistance(distance) && !NestingDistanceRefusal(distance))
        StoreChoices(distance);
    KyvernModule::Instance().RefreshPlatform();
    CorvanCore::RedrawAllViews();
}

void CDlgKyvernSubAutoNesting::Apply()
{
    KyvernModule::Instance().RefreshPlatform();
    CorvanCore::RedrawAllViews();
    double distance = 0.0;
    // An empty entry ends the Apply without a message; one of spaces only goes on and is refused
    // below.
    if (ItemText(*this, kJobEdit1).empty())
        return;
    if (!ReadDistance(distance)) {
        SetKyvernStatus(*this, kDistanceTooSmallText, true);
        return;
    }
    if (const unsigned refusal = NestingDistanceRefusal(distance)) {
        // The limit shown is written out here and does not follow kMaxNestingDistance, so both
        // have to be changed together.
        const bool small = refusal == kDistanceTooSmallText;
        SetKyvernStatus(*this, LoadResourceText(refusal) + (small ? L" 0" : L" 100000"), true);
        return;
    }
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    if (parts.empty())
        return;
    // Counts the undoable steps of this Apply. The loop at the end takes back exactly that many:
    // one too few would leave parts moved, one too many would undo the person's earlier work.
    int steps = 0;
    if (IsDlgButtonChecked(kJobCheck1) == BST_CHECKED)
        for (CorvanCore::Part* part : parts)
            steps += TurnOntoFlattestSide(part) ? 1 : 0;
    // Stored before the placement and not part of the undo, so the choices stay even though the
    // parts go back.
    StoreChoices(distance);
    // Placed after the turning, so the tray level is applied to the parts as they now lie.
    if (const MSAXMachine* machine = ActiveKyvernDefinition())
        steps += PlacePartsOnTray(parts, KyvernModule::Instance().TrayLevel(*machine));

    // The nesting itself is the job manager's; without one that can nest, the request fails
    // and the parts go back to where they were before the Apply.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        PostDocumentNotification(kNestingDone, document, nullptr);
    // Undone from the newest step back, the tray placement first and then the turns; discarding
    // keeps them from being redone.
    if (OperationManager* manager = GetGlobalOperationManager())
        for (int i = 0; i < steps; ++i)
            manager->UndoAndDiscard();
    // A client that could not connect says so; otherwise the page says nesting is not here.
    const bool unreachable = machines_ui::KyvernManagerSlot() && !Kyvern::CKyvernManager::GetInstance().IsConnected();
    SetKyvernStatus(*this, unreachable ? kJobManagerUnreachableText : kPageUnavailableText, true);
    CorvanCore::RedrawAllViews();
}

// ---------------------------------------------------------------------------------------
// Busy display and the preparation the estimate and the export share

void JobPageDialog::StartBusy()
{
    // Has to be paired with StopBusy, since the container and the main window stay disabled until
    // then. Apply therefore reaches StopBusy on its normal path and, through JobManagerFailed, on
    // a COM error.
    m_busy = true;
    m_alternate = false;
    SetDlgItemText(kJobBusyText, LoadResourceText(m_busyTexts[0]).c_str());
    if (CWnd* busy = GetDlgItem(kJobBusyText))
        busy->ShowWindow(SW_SHOW);
    if (m_hWnd)
        SetTimer(kJobBusyTimer, 500);
    Container().EnableWindow(FALSE);
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->EnableWindow(FALSE);
}

void JobPageDialog::StopBusy()
{
    // Makes a second call harmless: when a COM error arrives after Apply has already stopped the
    // display, JobManagerFailed calls this again.
    if (!m_busy)
        return;
    m_busy = false;
    if (CWnd* busy = GetDlgItem(kJobBusyText))
        busy->ShowWindow(SW_HIDE);
    Container().EnableWindow(TRUE);
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->EnableWindow(TRUE);
    if (m_hWnd)
        KillTimer(kJobBusyTimer);
}

LRESULT JobPageDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only this page's own timer is taken; other timers go on to the base class.
    if (message == WM_TIMER && wParam == kJobBusyTimer) {
        SetDlgItemText(kJobBusyText, LoadResourceText(m_busyTexts[m_alternate ? 1 : 0]).c_str());
        m_alternate = !m_alternate;
        return 0;
    }
    return SubPageDialog::WindowProc(message, wParam, lParam);
}

// Connects to the job manager, has the selected parts corrected and puts them on the tray. If it
// throws, the caller's Preparation keeps its initial values, because the assignment never happens;
// the placement therefore comes last, after the calls that can fail.
JobPageDialog::Preparation JobPageDialog::Prepare()
{
    Preparation preparation;
    Kyvern::CKyvernManager::GetInstance().Connect();
    CorvanCore::Database* database = CorvanCore::Application::Instance()
        ? CorvanCore::Application::Instance()->GetDatabase() : nullptr;
    MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr;
    Kyvern::CKyvernMachineCorrector corrector(machine);
    // The cast gives null for a null machine too, so no separate test is needed.
    if (auto* base = dynamic_cast<MachineLayer::MachineBase*>(machine))
        base->UpdateIfNeeded(true);
    CorvanCore::CollectSelectedPartsOfDataSet(preparation.selected, PagesActiveDataSet());
    std::vector<CorvanCore::Part*> uncorrected;
    preparation.partsReported = corrector.CorrectParts(preparation.selected, uncorrected, this);
    // Parts that were reported are not moved, so UndoPreparation then has no tray steps to take
    // back.
    if (!preparation.partsReported)
        if (const MSAXMachine* definition = ActiveKyvernDefinition())
            preparation.steps = PlacePartsOnTray(preparation.selected,
                KyvernModule::Instance().TrayLevel(*definition));
    return preparation;
}

// Takes back the tray steps. When the correction reported parts, it also shows the page's own text
// and leads to the nesting page, where the placement can be changed.
void JobPageDialog::UndoPreparation(const Preparation& preparation, unsigned reportedText)
{
    if (OperationManager* manager = GetGlobalOperationManager())
        for (int i = 0; i < preparation.steps; ++i)
            manager->UndoAndDiscard();
    if (preparation.partsReported) {
        AfxMessageBox(UINT(reportedText), MB_OK | MB_ICONWARNING);
        KyvernModule::Instance().ShowPage(kKyvernNestingPage);
    }
    // The job manager names no parts it could not take here, so none are marked.
    CorvanCore::RedrawAllViews();
}

void JobPageDialog::JobManagerFailed(const Preparation& preparation, unsigned reportedText)
{
    // Comes first so that the main window is enabled again before UndoPreparation may show a
    // message box.
    StopBusy();
    UndoPreparation(preparation, reportedText);
    SetKyvernStatus(*this, unsigned(Kyvern::kJobServerErrorText), true);
}

// Splits seconds into whole hours and rounded minutes for a time that is not negative.
void SplitBuildTime(double seconds, int& hours, int& minutes)
{
    hours = int(seconds / 3600.0);
    minutes = int(std::lround((seconds - hours * 3600.0) / 60.0));
    // Rounding can reach a full hour: 7190 seconds are 1 hour and 3590 seconds, which round to 60
    // minutes and are carried over to 2:00.
    if (minutes == 60) {
        ++hours;
        minutes = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Estimate

BOOL CDlgKyvernSubEstimateConsumptions::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    ShowAmounts(false);
    if (CWnd* busy = GetDlgItem(kJobBusyText))
        busy->ShowWindow(SW_HIDE);
    SetKyvernStatus(*this, unsigned(Kyvern::kJobNoRequestText), false);
    return TRUE;
}

void CDlgKyvernSubEstimateConsumptions::OnEnter()
{
    SetKyvernStatus(*this, unsigned(Kyvern::kJobNoRequestText), false);
}

void CDlgKyvernSubEstimateConsumptions::OnLeave()
{
    KyvernModule::Instance().RefreshPlatform();
    CorvanCore::RedrawAllViews();
}

// Shows dashes for an unknown result, so that it cannot be taken for a real zero.
void CDlgKyvernSubEstimateConsumptions::ShowAmounts(bool known)
{
    if (!known) {
        for (int control : {kJobEdit1, kJobEdit2, kJobEdit3})
            SetDlgItemText(control, L"---");
        return;
    }
    wchar_t text[64];
    // The amounts are kept in units a thousand times smaller than those shown: 12500 appears as
    // 12.500.
    std::swprintf(text, 64, L"%.3f", m_modelAmount / 1000.0);
    SetDlgItemText(kJobEdit1, text);
    std::swprintf(text, 64, L"%.3f", m_supportAmount / 1000.0);
    SetDlgItemText(kJobEdit2, text);
    // Minutes always get two digits, so 2 hours and 5 minutes read 2:05.
    std::swprintf(text, 64, L"%d:%2.2d", m_hours, m_minutes);
    SetDlgItemText(kJobEdit3, text);
}

void CDlgKyvernSubEstimateConsumptions::ForgetResult()
{
    m_modelAmount = m_supportAmount = 0.0;
    m_hours = m_minutes = 0;
    // The values can be reset before the page has a window; only the display needs one.
    if (m_hWnd)
        ShowAmounts(false);
}

void CDlgKyvernSubEstimateConsumptions::Apply()
{
    KyvernModule::Instance().RefreshPlatform();
    CorvanCore::RedrawAllViews();
    StartBusy();
    // Replaces the text StartBusy has just set until the timer brings in the page's own pair.
    SetDlgItemText(kJobBusyText, LoadResourceText(37415).c_str());
    // Declared outside the try so that the handler can still pass it to JobManagerFailed.
    Preparation preparation;
    try {
        preparation = Prepare();
        bool estimated = false;
        if (!preparation.partsReported) {
            // The job manager hands this program no amounts: only a finished check counts.
            const int status = Kyvern::CKyvernManager::GetInstance().Status();
            // Any other status counts as not estimated, and the placement is taken back below.
            estimated = status == Kyvern::kJobEstimateReadyText;
            m_modelAmount = m_supportAmount = 0.0;
            if (estimated)
                SplitBuildTime(0.0, m_hours, m_minutes);
            else
                m_hours = m_minutes = 0;
            SetKyvernStatus(*this, unsigned(status), status != Kyvern::kJobNoRequestText);
        }
        StopBusy();
        ShowAmounts(estimated);
        if (!estimated) {
            UndoPreparation(preparation, kPartsUnfitEstimateText);
        } else {
            // After an estimate the parts stay on the tray, and exactly those that were estimated
            // are selected again; the other active parts are deselected.
            for (CorvanCore::Part* part : CollectActiveParts())
                part->SetSelected(std::find(preparation.selected.begin(), preparation.selected.end(), part) !=
                                  preparation.selected.end());
        }
    } catch (const _com_error&) {
        ShowAmounts(false);
        JobManagerFailed(preparation, kPartsUnfitEstimateText);
    }
    CorvanCore::RedrawAllViews();
}

// ---------------------------------------------------------------------------------------
// Build platform

BOOL CDlgKyvernSubBuildPlatform::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    SetDlgItemText(kJobEdit1, preferences && preferences->folder ? preferences->folder->GetValue().c_str() : L"");
    SetDlgItemText(kJobEdit2, preferences && preferences->fileName ? preferences->fileName->GetValue().c_str() : L"");
    const bool save = preferences && preferences->saveCorvanFile && preferences->saveCorvanFile->GetValue();
    CheckDlgButton(kJobCheck1, save ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* busy = GetDlgItem(kJobBusyText))
        busy->ShowWindow(SW_HIDE);
    return TRUE;
}

void CDlgKyvernSubBuildPlatform::OnEnter()
{
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    const std::wstring preferred = preferences && preferences->fileName ? preferences->fileName->GetValue() : L"";
    // The name in the edit gives the stem to look for, while the stored file name is what the
    // proposal is built from. The proposal replaces the edit's text on each entry.
    SetDlgItemText(kJobEdit2, NextFreeJobName(ItemText(*this, kJobEdit1), ItemText(*this, kJobEdit2), preferred).c_str());
    SetKyvernStatus(*this, kBuildPlatformStatusText, false);
}

void CDlgKyvernSubBuildPlatform::OnLeave()
{
    KyvernModule::Instance().RefreshPlatform();
    CorvanCore::RedrawAllViews();
}

void CDlgKyvernSubBuildPlatform::Browse()
{
    CDlgDirectory picker(CString(ItemText(*this, kJobEdit1).c_str()), true, CString(L""), nullptr, this);
    // Cancelling leaves both the folder and the name as they were.
    if (picker.DoModal() != IDOK)
        return;
    const std::wstring folder(picker.m_selected.GetString());
    SetDlgItemText(kJobEdit1, folder.c_str());
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    const std::wstring preferred = preferences && preferences->fileName ? preferences->fileName->GetValue() : L"";
    SetDlgItemText(kJobEdit2, NextFreeJobName(folder, ItemText(*this, kJobEdit2), preferred).c_str());
}

BOOL CDlgKyvernSubBuildPlatform::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kJobBrowse && HIWORD(wParam) == BN_CLICKED) {
        Browse();
        return TRUE;
    }
    return SubPageDialog::OnCommand(wParam, lParam);
}

// Returns 1 when the job was exported, 0 when the job manager did not export it and -1 when the
// person declined to overwrite a file. Apply undoes the preparation only for 0. Here base is
// folder and name without an extension; extensions are appended, so a dot in the name survives.
int CDlgKyvernSubBuildPlatform::Export(const std::wstring& base, const Preparation& preparation)
{
    const bool saveProject = IsDlgButtonChecked(kJobCheck1) == BST_CHECKED;
    std::vector<std::wstring> existing;
    // The project file is asked about only when it will be written; the two job files are checked
    // in every case.
    if (saveProject)
        existing.push_back(base + L".corvan");
    existing.push_back(base + L".kzf");
    existing.push_back(base + L".ktf");
    for (const std::wstring& path : existing) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::path(path), error))
            continue;
        std::wstring question = LoadResourceText(kOverwriteQuestionText);
        // The path is put in as plain text and not through a format function, so a percent sign in
        // it has no effect.
        if (const size_t at = question.find(L"%s"); at != std::wstring::npos)
            question.replace(at, 2, path);
        else
            question += L"\n" + path;
        // One refusal ends the export. The questions all come before ExportJob, so nothing has
        // been written by then.
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return -1;
    }
    const MSAXMachine* definition = ActiveKyvernDefinition();
    CPreferencesRPKyvern* preferences = KyvernPreferenceChapter();
    const int32_t materialIndex = preferences && preferences->modelMaterial ? preferences->modelMaterial->GetValue() : -1;
    const int32_t buildStyle = preferences && preferences->buildStyle ? preferences->buildStyle->GetValue() : 0;
    std::wstring material;
    if (definition) {
        const auto& materials = definition->GetPlatform().kyvern.buildParams.materials;
        // The stored index may not fit the active machine's list; then, as with -1 for a missing
        // preference, the material name stays empty.
        if (materialIndex >= 0 && std::size_t(materialIndex) < materials.size())
            material = materials[std::size_t(materialIndex)].Resin;
    }
    Kyvern::CKyvernManager& client = Kyvern::CKyvernManager::GetInstance();
    bool exported = false;
    {
        // The scope ends the wait cursor as soon as the export returns, before a status is shown.
        CWaitCursorScope wait(*this);
        exported = client.ExportJob(material, base + L".kzf", buildStyle);
    }
    if (!exported) {
        CorvanCore::RedrawAllViews();
        SetKyvernStatus(*this, unsigned(client.Status()), client.Status() != int(kBuildPlatformStatusText));
        return 0;
    }
    // Written only after a successful export, and before the removal below, while the exported
    // parts are still in the data set.
    if (saveProject) {
        CorvanSAXProjectFile project;
        SaveProjectFile(project, base + L".corvan");
    }
    // The exported parts leave the tray as one step.
    auto removal = std::make_unique<CorvanCore::OperationUndoFileRemoveParts>();
    for (CorvanCore::Part* part : preparation.selected)
        removal->GetItems().push_back(part);
    // With no selected parts there is nothing to remove, so no operation is run.
    if (!removal->GetItems().empty()) {
        std::unique_ptr<CorvanCore::IOperation> operation = std::move(removal);
        ExecuteOperation(operation);
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        PostDocumentNotification(kDataSetChangedCode, document, nullptr);
    CorvanCore::RedrawAllViews();
    return 1;
}

void CDlgKyvernSubBuildPlatform::Apply()
{
    KyvernModule::Instance().RefreshPlatform();
    CorvanCore::RedrawAllViews();
    StartBusy();
    Preparation preparation;
    try {
        preparation = Prepare();
        // Zero stands until Export says otherwise, so reported parts and a refused folder or name
        // also lead to UndoPreparation.
        int outcome = 0;
        if (!preparation.partsReported) {
            const std::wstring folder = ItemText(*this, kJobEdit1), name = ItemText(*this, kJobEdit2);
            if (const unsigned refusal = JobTargetRefusal(folder, name))
                SetKyvernStatus(*this, refusal, true);
            else
                outcome = Export((std::filesystem::path(folder) / name).wstring(), preparation);
            // Folder, name and check box are remembered only for a job that was exported; a failed
            // or declined one leaves the earlier preferences.
            if (outcome == 1) {
                if (CPreferencesRPKyvern* preferences = KyvernPreferenceChapter()) {
                    if (preferences->folder)
                        preferences->folder->SetValue(folder);
                    // Stored without its trailing digits, so "ring12" is kept as "ring" and the
                    // next proposal adds a fresh number instead of lengthening the old one.
                    if (preferences->fileName)
                        preferences->fileName->SetValue(NameStem(name));
                    if (preferences->saveCorvanFile)
                        preferences->saveCorvanFile->SetValue(IsDlgButtonChecked(kJobCheck1) == BST_CHECKED);
                }
                Reenter();
            }
        }
        StopBusy();
        // A declined overwrite leaves the parts where the tray placement put them.
        if (outcome == 0)
            UndoPreparation(preparation, kPartsUnfitExportText);
    } catch (const _com_error&) {
        JobManagerFailed(preparation, kPartsUnfitExportText);
    }
}

} // namespace Corvan::Editions
