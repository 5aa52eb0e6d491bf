/*
 * Edits the SliceViewSettings held by the active data set's slice manager: seven category checks
 * and three attribute groups, each with an all/list radio pair and a range text. Settings travel
 * through the member arrays: LoadSettingsToDialog fills them and pushes them to the controls,
 * ApplyDialogToSettings pulls them back and parses the texts, and SendApplied tells the listeners.
 * The range lists also follow the values the imported sets use, which RefreshAvailableValues
 * brings in before a load. Closing a modeless dialog hides it and stops its listening, and the
 * next show refreshes it and listens again.
 */
#include "ui/sliceviewer/AdvancedViewSettingsDialog.h"

#include "base/system/ClipboardText.h"
#include "document/parts/PartHelpers.h"
#include "platform/win/window/Input.h"
#include "ui/sliceviewer/AttributeRanges.h"
#include "ui/sliceviewer/SliceManager.h"

namespace SliceViewer {

namespace {

using Dialog = AdvancedViewSettingsDialog;

// Copy, backspace, paste and cut always reach the edit.
bool IsEditingControlChar(wchar_t c)
{
    return c == 3 || c == 8 || c == 22 || c == 24;
}

// Ties one attribute key to its four controls and, through member pointers, to its two fields in
// the settings, so that one loop body serves the three groups.
struct AttributeGroup {
    int key;
    uint32_t noneText;
    int edit, label, all, list;
    bool SliceViewSettings::*allValues;
    RangeList SliceViewSettings::*ranges;
};

// The position here is the group number shared by m_edits, m_radios, m_texts and
// UpdateAttributeGroup, so group 1 is attribute 2 and group 2 is attribute 6. Reordering the rows
// would pair the checks in UpdateAllGroups with the wrong lists.
const AttributeGroup kGroups[3] = {
    {0, AttributeNoneText::Attribute0, Dialog::IDC_ATTRIBUTE0_EDIT, Dialog::IDC_ATTRIBUTE0_LABEL,
     Dialog::IDC_ATTRIBUTE0_ALL, Dialog::IDC_ATTRIBUTE0_LIST, &SliceViewSettings::AllAttribute0Values,
     &SliceViewSettings::Attribute0Ranges},
    {2, AttributeNoneText::Attribute2, Dialog::IDC_ATTRIBUTE2_EDIT, Dialog::IDC_ATTRIBUTE2_LABEL,
     Dialog::IDC_ATTRIBUTE2_ALL, Dialog::IDC_ATTRIBUTE2_LIST, &SliceViewSettings::AllAttribute2Values,
     &SliceViewSettings::Attribute2Ranges},
    {6, AttributeNoneText::Attribute6, Dialog::IDC_ATTRIBUTE6_EDIT, Dialog::IDC_ATTRIBUTE6_LABEL,
     Dialog::IDC_ATTRIBUTE6_ALL, Dialog::IDC_ATTRIBUTE6_LIST, &SliceViewSettings::AllAttribute6Values,
     &SliceViewSettings::Attribute6Ranges},
};

// Runs parallel to kCategoryFlags: entry i of both belongs to m_checks[i]. UpdateAllGroups also
// relies on entries 1 and 2 being additional borders and hatching.
constexpr int kCheckIds[7] = {Dialog::IDC_BORDERS, Dialog::IDC_ADDITIONAL_BORDERS, Dialog::IDC_HATCHING,
                              Dialog::IDC_SUPPORT,  Dialog::IDC_NORMAL,             Dialog::IDC_UPFACING,
                              Dialog::IDC_DOWNFACING};
bool SliceViewSettings::* const kCategoryFlags[7] = {
    &SliceViewSettings::ShowBorders, &SliceViewSettings::ShowAdditionalBorders, &SliceViewSettings::ShowHatching,
    &SliceViewSettings::ShowSupport, &SliceViewSettings::ShowNormal,            &SliceViewSettings::ShowUpfacing,
    &SliceViewSettings::ShowDownfacing};

} // namespace

BEGIN_MESSAGE_MAP(CEditWithAllowedChars, CEdit)
ON_WM_CHAR()
ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

void CEditWithAllowedChars::OnChar(UINT ch, UINT repeat, UINT flags)
{
    const wchar_t c = wchar_t(ch);
    // A character that fails both tests is dropped because the base handler is not called.
    if (IsEditingControlChar(c) || m_allowed.find(c) != std::wstring::npos)
        CEdit::OnChar(ch, repeat, flags);
}

// The text is judged as a whole: "1-5, 7" goes in, while "1-5; 7" is refused because of the
// semicolon. Returning 0 without calling Default leaves the edit unchanged.
LRESULT CEditWithAllowedChars::OnPaste(WPARAM, LPARAM)
{
    std::wstring text;
    if (!GetTextFromClipboard(text) || text.empty() || text.find_first_not_of(m_allowed) != std::wstring::npos)
        return 0;
    return Default();
}

// Attribute 6 gets single-id entries because its radios are 6731 and 6734, with two edit ids
// between them; a range over both would take in those edits. The check range relies on the seven
// category ids running from 6718 to 6724 without a gap.
BEGIN_MESSAGE_MAP(AdvancedViewSettingsDialog, CDialogCorvan)
ON_WM_SHOWWINDOW()
ON_CONTROL_RANGE(BN_CLICKED, Dialog::IDC_ATTRIBUTE0_ALL, Dialog::IDC_ATTRIBUTE0_LIST, OnRadio)
ON_CONTROL_RANGE(BN_CLICKED, Dialog::IDC_ATTRIBUTE2_ALL, Dialog::IDC_ATTRIBUTE2_LIST, OnRadio)
ON_CONTROL_RANGE(BN_CLICKED, Dialog::IDC_ATTRIBUTE6_ALL, Dialog::IDC_ATTRIBUTE6_ALL, OnRadio)
ON_CONTROL_RANGE(BN_CLICKED, Dialog::IDC_ATTRIBUTE6_LIST, Dialog::IDC_ATTRIBUTE6_LIST, OnRadio)
ON_CONTROL_RANGE(EN_CHANGE, Dialog::IDC_ATTRIBUTE0_EDIT, Dialog::IDC_ATTRIBUTE2_EDIT, OnEditChange)
ON_CONTROL_RANGE(EN_CHANGE, Dialog::IDC_ATTRIBUTE6_EDIT, Dialog::IDC_ATTRIBUTE6_EDIT, OnEditChange)
ON_CONTROL_RANGE(EN_KILLFOCUS, Dialog::IDC_ATTRIBUTE0_EDIT, Dialog::IDC_ATTRIBUTE2_EDIT, OnEditKillFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, Dialog::IDC_ATTRIBUTE6_EDIT, Dialog::IDC_ATTRIBUTE6_EDIT, OnEditKillFocus)
ON_CONTROL_RANGE(BN_CLICKED, Dialog::IDC_BORDERS, Dialog::IDC_DOWNFACING, OnCheck)
ON_BN_CLICKED(Dialog::IDC_APPLY, OnApply)
ON_BN_CLICKED(Dialog::IDC_RESET, OnReset)
END_MESSAGE_MAP()

AdvancedViewSettingsDialog::AdvancedViewSettingsDialog(CorvanCore::DataSet* dataSet, CWnd* parent)
    : CDialogCorvan(IDD, parent),
      m_edits{CEditWithAllowedChars{kAllowedChars}, CEditWithAllowedChars{kAllowedChars},
              CEditWithAllowedChars{kAllowedChars}},
      m_dataSet(dataSet),
      m_notifications(*this)
{
    // Sending and listening are switched separately: sending is on from construction, listening
    // waits for OnInitDialog, when there are controls to refresh.
    MNotifier::SetEnabled(true);
}

AdvancedViewSettingsDialog::~AdvancedViewSettingsDialog() = default;

// Looked up on each call because Refresh can change m_dataSet. The result is null without a data
// set, so callers must test it.
SliceViewSettings* AdvancedViewSettingsDialog::Settings() const
{
    return m_dataSet ? &GetSliceManager(*m_dataSet).GetSettings() : nullptr;
}

BOOL AdvancedViewSettingsDialog::OnInitDialog()
{
    CDialogCorvan::OnInitDialog(); // subclasses the three edits
    LoadSettingsToDialog();
    // Starts dirty so that the first Apply writes the dialog to the settings even if no control
    // was touched.
    m_dirty = true;
    m_notifications.Start();
    MListener::SetEnabled(true);
    return TRUE;
}

void AdvancedViewSettingsDialog::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    for (size_t i = 0; i < 7; ++i)
        DDX_Check(dx, kCheckIds[i], m_checks[i]);
    for (size_t g = 0; g < 3; ++g) {
        // Must come before the text exchange of the same edit, so that the first pass has attached
        // the filtering edit by then. Later passes find it attached already.
        DDX_Control(dx, kGroups[g].edit, m_edits[g]);
        // The radio value is an index counted from the "all" button: 0 means all values, 1 means
        // the list.
        DDX_Radio(dx, kGroups[g].all, m_radios[g]);
        DDX_Text(dx, kGroups[g].edit, m_texts[g]);
    }
}

// Leaves the controls as they are when there is no data set or the window does not exist yet.
void AdvancedViewSettingsDialog::LoadSettingsToDialog()
{
    SliceViewSettings* settings = Settings();
    if (!settings || !m_hWnd)
        return;
    for (size_t i = 0; i < 7; ++i)
        m_checks[i] = settings->*kCategoryFlags[i] ? 1 : 0;
    for (size_t g = 0; g < 3; ++g) {
        m_radios[g] = settings->*kGroups[g].allValues ? 0 : 1;
        m_texts[g] = FormatRanges(settings->*kGroups[g].ranges, kGroups[g].noneText).c_str();
    }
    // Enabling depends on m_checks and m_radios, not on the control states, so it can run before
    // UpdateData shows the new values.
    UpdateAllGroups();
    UpdateData(FALSE);
}

// A group is on when its category does not block it and its range list has entries. With the "all"
// radio chosen, the edit alone is switched off again, so the label and both radios stay usable.
void AdvancedViewSettingsDialog::UpdateAttributeGroup(int group, bool blocked)
{
    const AttributeGroup& g = kGroups[group];
    SliceViewSettings* settings = Settings();
    const bool enabled = !blocked && settings && !(settings->*g.ranges).empty();
    for (int id : {g.edit, g.label, g.all, g.list})
        if (HWND control = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(control, enabled);
    if (enabled && m_radios[size_t(group)] == 0)
        ::EnableWindow(::GetDlgItem(m_hWnd, g.edit), FALSE);
}

// Attribute 0 is never blocked. Attribute 2 follows the additional borders check and attribute 6
// the hatching check: clearing hatching turns off the four controls of group 2 and leaves the
// other groups alone.
void AdvancedViewSettingsDialog::UpdateAllGroups()
{
    UpdateAttributeGroup(0, false);
    UpdateAttributeGroup(1, m_checks[1] == 0);
    UpdateAttributeGroup(2, m_checks[2] == 0);
}

void AdvancedViewSettingsDialog::OnRadio(UINT)
{
    UpdateData(TRUE);
    // An edit follows its radio only inside a group that is enabled: a blocked or empty
    // group keeps every control off.
    for (size_t g = 0; g < 3; ++g) {
        // The enabled state of the "all" radio stands for that of its group, since
        // UpdateAttributeGroup switches it together with the others and never turns it off on its
        // own.
        const HWND all = ::GetDlgItem(m_hWnd, kGroups[g].all);
        const bool groupOn = all && ::IsWindowEnabled(all);
        ::EnableWindow(::GetDlgItem(m_hWnd, kGroups[g].edit), groupOn && m_radios[g] == 1);
    }
    m_dirty = true;
}

void AdvancedViewSettingsDialog::OnEditChange(UINT)
{
    m_dirty = true;
}

void AdvancedViewSettingsDialog::OnEditKillFocus(UINT id)
{
    for (const AttributeGroup& g : kGroups) {
        if (int(id) != g.edit)
            continue;
        CString text;
        GetDlgItemText(int(id), text);
        // An emptied edit is refilled with the values in use, so values 1, 2, 3 and 7 come back as
        // "1-3, 7". Without values the "none" text appears, which ParseRanges reads as an empty
        // list again.
        if (text.IsEmpty())
            SetDlgItemText(int(id),
                           FormatRanges(RangesFromValues(CollectAvailableAttributeValues(m_dataSet, g.key)), g.noneText)
                               .c_str());
    }
}

void AdvancedViewSettingsDialog::OnCheck(UINT id)
{
    UpdateData(TRUE);
    m_dirty = true;
    // Just these two checks block an attribute group, so the other five need no enabling pass.
    if (id == IDC_ADDITIONAL_BORDERS || id == IDC_HATCHING) {
        UpdateAllGroups();
        UpdateData(FALSE);
    }
}

// Without settings it returns early and the dialog stays dirty. The ranges have to be stored
// before the all-values flags, because the last loop tests the parsed lists.
void AdvancedViewSettingsDialog::ApplyDialogToSettings()
{
    UpdateData(TRUE);
    SliceViewSettings* settings = Settings();
    if (!settings)
        return;
    for (size_t g = 0; g < 3; ++g)
        settings->*kGroups[g].ranges = ParseRanges(m_texts[g].GetString());
    for (size_t i = 0; i < 7; ++i)
        settings->*kCategoryFlags[i] = m_checks[i] == 1;
    // An empty list switches the group to all values even with the list radio chosen: radio 1 with
    // the "none" text gives an empty list and thus true.
    for (size_t g = 0; g < 3; ++g)
        settings->*kGroups[g].allValues = m_radios[g] == 0 || (settings->*kGroups[g].ranges).empty();
    m_dirty = false;
}

void AdvancedViewSettingsDialog::SendApplied()
{
    SliceSettingsAppliedNotification applied;
    Notify(&applied);
}

void AdvancedViewSettingsDialog::OnApply()
{
    // An untouched dialog skips the parsing, but the notification goes out either way.
    if (m_dirty)
        ApplyDialogToSettings();
    SendApplied();
}

// Writes straight to the settings and then reloads the controls, so unapplied input is lost. The
// range lists are not reset as such: a narrowed list keeps its ranges while the group goes back to
// all values.
void AdvancedViewSettingsDialog::OnReset()
{
    if (SliceViewSettings* settings = Settings()) {
        for (bool SliceViewSettings::*flag : kCategoryFlags)
            settings->*flag = true;
        for (const AttributeGroup& g : kGroups)
            settings->*g.allValues = true;
    }
    RefreshAvailableValues();
    LoadSettingsToDialog();
    SendApplied();
}

void AdvancedViewSettingsDialog::RefreshAvailableValues()
{
    SliceViewSettings* settings = Settings();
    if (!settings)
        return;
    for (const AttributeGroup& g : kGroups) {
        RangeList available = RangesFromValues(CollectAvailableAttributeValues(m_dataSet, g.key));
        RangeList& list = settings->*g.ranges;
        // Replaces a list only when exactly one side is empty. A list "1-3" stays while the sets
        // use just value 5, an empty list takes the values in use, and a list whose sets are gone
        // is cleared, which also disables its group.
        if (list.empty() != available.empty())
            list = std::move(available);
    }
}

// Listening stops first, so a hidden dialog does not react to data set changes. A modal run ends
// with IDCANCEL even when closed through OnOK, so the result does not tell whether settings were
// applied.
void AdvancedViewSettingsDialog::Close()
{
    MListener::SetEnabled(false);
    if (IsRunningModal())
        EndDialog(IDCANCEL);
    else
        ShowWindow(SW_HIDE);
}

// Does not call the base handler, which would end the dialog through EndDialog; a modeless dialog
// has to go through Close and be hidden instead.
void AdvancedViewSettingsDialog::OnOK()
{
    OnApply();
    Close();
}

void AdvancedViewSettingsDialog::OnCancel()
{
    Close();
}

void AdvancedViewSettingsDialog::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (!show)
        return;
    // The data set may have changed while the dialog was hidden and not listening.
    Refresh();
    MListener::SetEnabled(true);
}

// Controls are overwritten from the stored settings, so input not yet applied is lost. The data
// set must be renewed first, as both following calls work on it.
void AdvancedViewSettingsDialog::Refresh()
{
    m_dataSet = GetActiveDataSet();
    RefreshAvailableValues();
    LoadSettingsToDialog();
}

void AdvancedViewSettingsDialog::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    if (auto* completed = dynamic_cast<OperationCompleted*>(notification)) {
        const uint32_t changes = completed->GetChanges();
        // The changes are a bit mask and closing takes precedence: an operation that adds both a
        // data set and an item closes the dialog instead of refreshing it.
        if (changes & (ActiveDataSetChanged | DataSetAdded))
            Close();
        else if (changes & ItemAdded)
            Refresh();
    } else if (auto* old = dynamic_cast<Old::Notification*>(notification)) {
        switch (old->GetCode()) {
        case 33: Close(); break;
        case 2:
        case 5:
        case 9:
        case 31:
        case 36: Refresh(); break;
        default: break;
        }
    }
}

} // namespace SliceViewer
