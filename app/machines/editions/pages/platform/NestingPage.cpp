/*
 * Checks the two gaps, converts them to whole mesh units, runs the placement over the active data
 * set's parts and folds the undo entries it left into one. The page fills its fields from the
 * preferences on entering and writes them back on leaving, if they pass the same check that Apply
 * uses. Apply goes from that check through the progress window to NestActivePlatform, with
 * m_nesting set and the container disabled until the search has ended.
 */
#include "machines/editions/pages/platform/NestingPage.h"

#include <cmath>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <vector>

#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "dyndialog/progress/MProgressController.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/commands/ViewFit.h"

namespace Corvan::Editions {

namespace {

constexpr const wchar_t* kPackingChapter = L"Nesting/Packing";
constexpr const wchar_t* kPartsGapKey = L"distance_between_parts";
constexpr const wchar_t* kBorderGapKey = L"distance_to_container";

// Rounds to the nearest mesh unit and clamps the result to the range from 0 to the largest
// int32_t: 2.5 at 1000 mesh units per user unit gives 2500, and a negative value gives 0.
int32_t ToMeshUnits(double value, double unitsPerUserUnit)
{
    const double units = std::round(value * unitsPerUserUnit);
    // The negated comparison is also true for NaN, which therefore ends at the maximum and never
    // reaches the integer cast.
    if (!(units < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return units > 0.0 ? int32_t(units) : 0;
}

// The moves the nesting recorded become one step: the first new entry keeps its place, the
// newer ones join it.
void JoinStepsSince(CorvanCore::IOperation* before)
{
    OperationManager* manager = GetGlobalOperationManager();
    if (!manager)
        return;
    CorvanCore::IOperation* first = nullptr;
    // Walks from the newest entry back to the one that was last before the nesting, so `first`
    // ends on the oldest new entry. With A, B, M1, M2 in the list and `before` at B, it ends on
    // M1. Without new entries it stays null and nothing is grouped.
    const auto& entries = manager->GetUndoList();
    for (auto it = entries.rbegin(); it != entries.rend() && (*it)->GetOperation() != before; ++it)
        first = (*it)->GetOperation();
    if (first)
        manager->GroupEntriesSince(first);
}

} // namespace

unsigned NestingGapsRefusal(double betweenParts, double toBorder)
{
    // The tests are written negated so that NaN fails the first one for its gap and is refused as
    // too small.
    if (!(betweenParts >= 0.0))
        return kPartsGapTooSmall;
    if (!(betweenParts <= kMaxNestingGap))
        return kPartsGapTooLarge;
    if (!(toBorder >= 0.0))
        return kBorderGapTooSmall;
    if (!(toBorder <= kMaxNestingGap))
        return kBorderGapTooLarge;
    return 0;
}

std::wstring NestingGapsMessage(unsigned refusal, const std::wstring& text)
{
    const bool small = refusal == kPartsGapTooSmall || refusal == kBorderGapTooSmall;
    // The bound is written out here as text, so it has to change together with kMaxNestingGap.
    return text + (small ? L" 0" : L" 100000");
}

NestingOutcome NestActivePlatform(double betweenParts, double toBorder, double unitsPerUserUnit)
{
    CorvanCore::DataSet* set = PagesActiveDataSet();
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    if (parts.empty())
        return NestingOutcome::NotPlaced;
    OperationManager* manager = GetGlobalOperationManager();
    // Must be read before the placement runs, because it marks where the new undo entries begin.
    CorvanCore::IOperation* before = manager ? manager->GetLastOperation() : nullptr;
    const NestingGaps gaps{ToMeshUnits(betweenParts, unitsPerUserUnit), ToMeshUnits(toBorder, unitsPerUserUnit)};
    // The placement takes the parts it is given; the selection is not touched.
    const NestingOutcome outcome = NestParts(parts, set, NestingRun{gaps, true});
    JoinStepsSince(before);
    return outcome;
}

BOOL CDlgSubAutoNesting::OnInitDialog()
{
    ToolSubPage::OnInitDialog();
    if (m_jewelleryLine)
        SetDlgItemText(kNestingIntroText, LoadResourceText(kJewelleryNestingIntro).c_str());
    return TRUE;
}

void CDlgSubAutoNesting::OnEnter()
{
    // The packing gaps are kept per unit: the values read are those of the user unit.
    const double gaps[2] = {double(CorvanCore::GetPreference<float>(kPackingChapter, kPartsGapKey, 10.0f)),
        double(CorvanCore::GetPreference<float>(kPackingChapter, kBorderGapKey, 10.0f))};
    const int edits[2] = {kNestingPartsEdit, kNestingBorderEdit};
    for (int i = 0; i < 2; ++i) {
        wchar_t text[64];
        std::swprintf(text, 64, L"%.4f", gaps[i]);
        SetDlgItemText(edits[i], text);
        SetDlgItemText(kNestingUnitLabels[i], MUserUnit::GetInstance().GetName());
    }
}

void CDlgSubAutoNesting::OnLeave()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    // Both gaps are written or neither: one unreadable or refused field leaves the stored pair as
    // it was, without a message.
    double parts = 0.0, border = 0.0;
    if (!preferences || !ReadNumber(kNestingPartsEdit, parts) || !ReadNumber(kNestingBorderEdit, border) ||
        NestingGapsRefusal(parts, border))
        return;
    preferences->SetValue(kPackingChapter, kPartsGapKey, float(parts));
    preferences->SetValue(kPackingChapter, kBorderGapKey, float(border));
}

void CDlgSubAutoNesting::Apply()
{
    // The call returns the number of characters copied, so an empty field gives 0 and Apply ends
    // without a message. The short buffer is enough, since only empty or not empty matters.
    wchar_t probe[4]{};
    if (!m_hWnd || !::GetDlgItemTextW(m_hWnd, kNestingPartsEdit, probe, 4) ||
        !::GetDlgItemTextW(m_hWnd, kNestingBorderEdit, probe, 4))
        return;
    // Text that is not a number is refused as a value below the range.
    double parts = -1.0, border = -1.0;
    // When the parts field cannot be read, the border field is not read at all and stays at -1.
    // The parts gap is judged first, so the message still names the parts field.
    if (!ReadNumber(kNestingPartsEdit, parts))
        parts = -1.0;
    else if (!ReadNumber(kNestingBorderEdit, border))
        border = -1.0;
    if (const unsigned refusal = NestingGapsRefusal(parts, border)) {
        AfxMessageBox(NestingGapsMessage(refusal, LoadResourceText(refusal)).c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    if (m_nesting)
        return;
    m_nesting = true;
    // The container stays still while the progress window pumps: no page change or second
    // Apply in the middle of the search.
    CWnd* container = GetParent();
    // Remembered so that a container that was already disabled is not enabled at the end.
    const bool containerWasEnabled = container && container->m_hWnd && container->IsWindowEnabled();
    if (containerWasEnabled)
        container->EnableWindow(FALSE);
    // Millimetres per user unit times mesh units per millimetre; with inches as the user unit the
    // first factor is 25.4.
    const double unitsPerUserUnit = MUserUnit::GetInstance().ConvertFromUIToMm(1.0) * double(MUnit::GetIE());
    NestingOutcome outcome;
    {
        // The inner block ends the progress controller's life before the abort flag is reset and
        // the container is enabled again.
        MProgressController progress(LoadResourceText(kNestingTitle).c_str(), false, false, true, true, nullptr, false);
        outcome = NestActivePlatform(parts, border, unitsPerUserUnit);
    }
    // A cancelled search moved nothing; the next one starts afresh.
    MProgress::ResetAbortFlag();
    // The handle is tested again because the window may have been destroyed while messages were
    // pumped.
    if (containerWasEnabled && container->m_hWnd)
        container->EnableWindow(TRUE);
    m_nesting = false;
    // The view is fitted only after a full placement, but the redraw follows every outcome.
    if (outcome == NestingOutcome::Placed)
        ViewFit::ZoomActiveViewToFit();
    CorvanCore::RedrawAllViews();
}

} // namespace Corvan::Editions
