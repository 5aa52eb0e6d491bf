/*
 * Holds what the repair tool pages share: finding the active page, running a repair with its
 * history record, and starting a marking tool from a mode button. A page hands over its mode
 * buttons through ModeButtons as a list of ids ending in 0, and the button methods walk that list.
 * Positions count from 1, so 0 can mean that no button is pressed. The document, the profile and
 * the managers are looked up at each call and not kept.
 */
#include "ui/fix/toolpages/FixToolPageBase.h"

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/parts/PartHelpers.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/FixWizardDialog.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/fix/FixWizardRepairPage.h"
#include "ui/fix/MarkingTools.h"

namespace Corvan::Fix {

CFixGroupedDockPropertyPage* GetCurrentFixPage()
{
    return static_cast<CFixGroupedDockPropertyPage*>(CFixGroupedDockPropertyPage::GetActivePage());
}

CToolPageFixBase* GetCurrentFixToolPage()
{
    // The checked cast turns both a missing page and a page of another kind into null, so callers
    // need a single test.
    return dynamic_cast<CToolPageFixBase*>(GetCurrentFixPage());
}

void SetFixHolesDirection(const MMPoint3d<double>& direction)
{
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile)
        return;
    MMPoint3d<double> d = direction;
    // Works on a copy and stores the unit vector: (0, 0, 5) becomes 0, 0, 1.
    NormalizeVector(d);
    profile->holes.distance[0] = d.x;
    profile->holes.distance[1] = d.y;
    profile->holes.distance[2] = d.z;
}

namespace toolpage {

// Starts from the defaults and returns a copy, so the user's current profile is left alone.
MStlBaseOperatorFixerProfile LocalProfile(unsigned steps)
{
    MStlBaseOperatorFixerProfile profile;
    profile.SetDefaults();
    SetAutomaticSteps(profile, steps);
    return profile;
}

std::vector<CorvanCore::Part*> PartsToFix()
{
    std::vector<CorvanCore::Part*> parts;
    GetPartsToFix(parts);
    return parts;
}

// The parts are collected once and kept, so the destructor closes events on the same parts even if
// the selection has changed. The batch is built from m_parts, which must therefore be declared
// before it.
RepairHistory::RepairHistory(int32_t eventType, const std::wstring& description, bool partsToFix)
    : m_parts(partsToFix ? PartsToFix() : GetSelectedPartsOfActiveDataSet()),
      m_batch(std::make_unique<CorvanCore::HistoryUtilities::BatchOfScopedEvents>(m_parts, eventType))
{
    if (!description.empty())
        m_batch->SetDescription(description);
}

RepairHistory::~RepairHistory()
{
    // The batch has to end first; left to the member's own destruction, it would end after the
    // closing call below.
    m_batch.reset();
    CorvanCore::HistoryUtilities::CloseOpenEventsOfMainParts(m_parts);
}

bool RunFix(const MStlBaseOperatorFixerProfile& profile, int32_t kind)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    // No open document gives false, the same answer as a failed run.
    return document && document->RunFixOnParts(profile, kind);
}

bool PartsInMemory()
{
    CleanupStaleStlOnDiskFiles();
    return DocumentHooks::GetPartMemoryStates().EnsureActivePartsInMemory(false, 0, true);
}

void RedrawViews()
{
    DocumentHooks::GetCommandHost().RedrawAllViews();
}

ActiveMode GetActiveMode()
{
    const CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    return mouse ? ActiveMode{mouse->GetActiveModeIndex(), mouse->GetActiveModeSubKind()}
                 : ActiveMode{CorvanCore::MouseModes::NoMode, -1};
}

bool GetBoolPreference(const wchar_t* chapter, const wchar_t* name)
{
    return CorvanCore::GetPreference<bool>(chapter, name, false);
}

void SetBoolPreference(const wchar_t* chapter, const wchar_t* name, bool value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(chapter, name, value);
}

void ActivateWizardPages()
{
    if (IsFixWizardRunning())
        if (auto* wizard = dynamic_cast<CDlgFixWizard*>(GetFixWizard()))
            wizard->ActivateAllPages();
}

} // namespace toolpage

} // namespace Corvan::Fix

CFixToolPage::CFixToolPage(const wchar_t* sheetName, UINT templateId)
    : CFixGroupedDockPropertyPage(sheetName, templateId)
{
    SetHeight(kDockWidth);
}

int32_t CFixToolPage::GetPressedModeButton() const
{
    const UINT* ids = ModeButtons();
    if (!ids || !m_hWnd)
        return 0;
    int32_t pressed = 0;
    // The search does not stop at a hit, so with several buttons checked the last one counts. With
    // the second of three checked the result is 2.
    for (int32_t i = 0; ids[i]; ++i)
        if (IsDlgButtonChecked(int(ids[i])) == BST_CHECKED)
            pressed = i + 1;
    return pressed;
}

void CFixToolPage::SetModeButton(int32_t position, bool pressed)
{
    const UINT* ids = ModeButtons();
    // Position 0, the answer for no pressed button, is ignored here, and one past the end matches
    // no button.
    if (!ids || !m_hWnd || position < 1)
        return;
    for (int32_t i = 0; ids[i]; ++i)
        if (i + 1 == position)
            CheckDlgButton(int(ids[i]), pressed ? BST_CHECKED : BST_UNCHECKED);
}

// An id that is not in the list releases all the buttons.
void CFixToolPage::PressOnly(UINT id)
{
    if (const UINT* ids = ModeButtons())
        for (int32_t i = 0; ids[i]; ++i)
            CheckDlgButton(int(ids[i]), ids[i] == id ? BST_CHECKED : BST_UNCHECKED);
}

// The order matters: a failed memory check leaves the buttons and the active tool as they were,
// and beforeStart runs once the page is current but before the tool starts.
void CFixToolPage::RunModeButton(UINT id, bool memoryCheck, const std::function<void()>& beforeStart)
{
    if (memoryCheck && !Corvan::Fix::toolpage::PartsInMemory())
        return;
    PressOnly(id);
    MakeCurrent();
    if (beforeStart)
        beforeStart();
    Corvan::Fix::StartMarkingTool(false);
}

void CFixToolPage::MakeButtonsPushLike()
{
    if (const UINT* ids = ModeButtons())
        for (int32_t i = 0; ids[i]; ++i)
            if (CWnd* button = GetDlgItem(int(ids[i])))
                button->ModifyStyle(0, BS_PUSHLIKE);
}

void CFixToolPage::EnableItem(UINT id, bool enable)
{
    if (CWnd* item = GetDlgItem(int(id)))
        item->EnableWindow(enable ? TRUE : FALSE);
}

void CFixToolPage::ShowItem(UINT id, bool show)
{
    if (CWnd* item = GetDlgItem(int(id)))
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
