/*
 * Turns facts gathered by the wizard's windows into answers, without touching a window itself.
 * EvaluateAnalysis reduces the nine rows to a page, a wizard state and a description id; ids of
 * that kind are what DecideGo and IsGoEnabled read to decide on the next press of Go. The other
 * functions are independent helpers whose results depend on their arguments. The exception is the
 * notification guard, whose instances share one process-wide flag.
 */
#include "ui/fix/FixWizardRules.h"

#include <algorithm>
#include <initializer_list>

#include "common/files/MFileName.h"
#include "ui/fix/FixWizardInterfaces.h"

namespace Corvan::Fix {

namespace {

bool In(unsigned value, std::initializer_list<unsigned> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool g_notificationBusy = false;

} // namespace

GoStep DecideGo(bool firstGo, int currentKey, unsigned state, int wizardState)
{
    // Tested before the state, so a first press off the Analysis page goes there whatever
    // description is showing.
    if (firstGo && currentKey != kPageAnalysis)
        return GoStep::ShowAnalysis;
    if (state == description::kAskForAnalysis || (state >= 36694 && state <= 36699))
        return GoStep::Update;
    if (In(state, {36529, 36530, 36531, 36533, 36534, 36537, 36547}))
        return GoStep::Fix;
    // The repair descriptions that EvaluateAnalysis returns all land here, e.g. 36483 for normals,
    // and lead to the recommended page unless the wizard state is already done.
    if ((state >= 36481 && state <= 36485) || In(state, {36487, 36488, 36527, 36532, 36535, 36536, 36541, 36700}))
        return wizardState == kWizardStateDone ? GoStep::Close : GoStep::ShowRecommended;
    if (state == description::kUnify)
        return GoStep::Unify;
    return GoStep::Nothing;
}

bool IsGoEnabled(bool firstGo, unsigned state)
{
    // DecideGo answers Nothing for these three ids, except on a first press off the Analysis page.
    return firstGo || !In(state, {36486, description::kNotAllChecked, description::kAllClean});
}

int ChooserSelection(int count, int previousItem, int previousIndex)
{
    if (count <= 0)
        return -1;
    if (previousItem >= 0 && previousItem < count)
        return previousItem;
    if (previousIndex >= 0 && previousIndex < count)
        return previousIndex;
    // With 3 items, no previous item and a previous index of 4, item 2 is chosen.
    return count - 1;
}

int NextPartItem(int count, int current)
{
    if (count < 2)
        return -1;
    return current < 0 || current >= count ? 0 : (current + 1) % count;
}

int ArrowKeyRow(int rowCount, int current, bool up, const std::function<bool(int)>& isSeparator)
{
    const int step = up ? -1 : 1;
    // There is no wrapping. With a separator in row 1, down from row 0 gives row 2; down from -1
    // starts at row 0.
    for (int row = current + step; row >= 0 && row < rowCount; row += step)
        if (!isSeparator(row))
            return row;
    return -1;
}

bool IsWizardRefreshingNotification(int code)
{
    if (code < 1 || code > 33)
        return false;
    if ((code >= 18 && code <= 22) || (code >= 28 && code <= 31))
        return false;
    // What remains is 1, 2, 5, 7, 8, 12 to 17, 23, 25 to 27, 32 and 33.
    return !In(unsigned(code), {3, 4, 6, 9, 10, 11, 24});
}

bool IsWizardRefreshingOperation(uint32_t flags)
{
    // Bits 2 to 5 count: 0x04 refreshes, 0x43 does not.
    return (flags & 0x3Cu) != 0;
}

// m_entered is initialised before the body sets the flag, so it records what the guard found on
// arrival.
FixWizardNotificationGuard::FixWizardNotificationGuard() : m_entered(!g_notificationBusy)
{
    if (m_entered)
        g_notificationBusy = true;
}

FixWizardNotificationGuard::~FixWizardNotificationGuard()
{
    // A nested guard that did not enter must leave the flag alone, or the outer one would lose its
    // protection halfway.
    if (m_entered)
        g_notificationBusy = false;
}

bool FixWizardNotificationGuard::IsBusy()
{
    return g_notificationBusy;
}

void FixWizardNotificationGuard::Reset()
{
    g_notificationBusy = false;
}

std::wstring FixWizardTitle(const std::wstring& caption, const std::wstring& partLabel, const wchar_t* partName,
                            const std::wstring& noPart, const std::wstring& pageTitle)
{
    std::wstring name = noPart;
    // Only a null pointer selects noPart; an empty name still goes through MFileName.
    if (partName) {
        const MFileName asPath(partName);
        name = asPath.GET_FILE_PART();
    }
    return caption + L" (" + partLabel + L": " + name + L") > " + pageTitle;
}

int AnalysisRowIcon(bool hasValue, bool stale, int threshold, int value)
{
    if (!hasValue || stale)
        return 0;
    // A value equal to the threshold is good: with threshold 0, 0 gives icon 2 and 1 gives icon 1.
    return threshold < value ? 1 : 2;
}

AnalysisDecision EvaluateAnalysis(const AnalysisRowFacts (&rows)[kAnalysisRows])
{
    const bool badEdges = rows[kRowBadEdges].checked;
    // Bad contours and noise shells have no box of their own, so they follow bad edges and shells.
    auto counts = [&](int row) {
        switch (row) {
        case kRowBadContours:
            return badEdges;
        case kRowNearBadEdges:
        case kRowHoles:
            return badEdges && rows[row].checked;
        case kRowNoiseShells:
            return rows[kRowShells].checked;
        default:
            return rows[row].checked;
        }
    };
    // An uncounted row yields -1, which fails every "found something" test below yet stays
    // distinct from a measured 0.
    auto value = [&](int row) { return counts(row) ? rows[row].shown : -1; };
    auto pending = [&](int row) { return counts(row) && rows[row].pending; };

    const int N = value(kRowNormals), B = value(kRowBadEdges), E = value(kRowNearBadEdges), H = value(kRowHoles),
              S = value(kRowShells), Z = value(kRowNoiseShells), D = value(kRowDoubleSurfaces),
              I = value(kRowIntersecting);
    // Bad contours and noise shells are not in this list, so their pending flags alone never ask
    // for a new analysis.
    bool anyPending = false;
    for (int row :
         {kRowNormals, kRowBadEdges, kRowDoubleSurfaces, kRowIntersecting, kRowShells, kRowNearBadEdges, kRowHoles})
        anyPending = anyPending || pending(row);
    // Nothing measured at all asks for a run; double surfaces and crossings alone are a
    // measurement too, or a page with only those two boxes checked could never move on.
    const bool nothing = N == -1 && B == -1 && E == -1 && H == -1 && S == -1 && Z == -1 && D == -1 && I == -1;
    if (anyPending || nothing)
        return {kPageAnalysis, kWizardStateNone, description::kAskForAnalysis};

    // The order of the tests from here on is the priority of the repairs; the first match wins.
    if (N >= 1 && E >= 1)
        return {kPageAutomatic, kWizardStateAutomatic, description::kAutomatic};
    // Normals yield to noise shells only when noise is the sole other finding: N=4, Z=3, B=0, H=0
    // goes on to noise shells, but H=1 stays here.
    if (N >= 1 && (Z < 1 || B > 0 || H > 0))
        return {kPageNormals, 2, description::kNormals};
    if (N >= 1)
        return {kPageNoiseShells, 5, description::kNoiseShells};
    if (E >= 1)
        return {kPageBadEdges, 3, description::kBadEdges};
    if (Z >= 1)
        return {kPageNoiseShells, 5, description::kNoiseShells};
    if (H >= 1)
        return {kPageHoles, 9, description::kHoles};
    // Bad edges get here only when near bad edges, noise shells and holes found nothing, e.g. B=6
    // with E=0, Z=0 and H=0.
    if (B > 0 || I > 0)
        return {kPageTriangles, 6, description::kTriangles};
    if (D >= 1)
        return {kPageDoubleSurfaces, 7, description::kDoubleSurfaces};
    // A single shell is no finding, hence 2 and not 1 as in the other tests.
    if (S >= 2)
        return {kPageShells, 13, description::kShells};
    // Clean is said only when every check ran: a skipped box leaves the verdict open.
    bool allCounted = true;
    // Holes checked while bad edges is not still ends as not all checked, because the bad edges
    // row itself fails.
    for (int row :
         {kRowNormals, kRowBadEdges, kRowNearBadEdges, kRowHoles, kRowShells, kRowDoubleSurfaces, kRowIntersecting})
        allCounted = allCounted && (rows[row].checked || value(row) >= 0);
    if (allCounted)
        return {kPageAnalysis, kWizardStateDone, description::kAllClean};
    return {kPageAnalysis, kWizardStateNone, description::kNotAllChecked};
}

} // namespace Corvan::Fix
