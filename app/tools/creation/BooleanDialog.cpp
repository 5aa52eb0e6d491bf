/*
 * Lets the user choose one or more boolean operations on the selected parts and turns the choice
 * into a parameter block that runs as one operation. RunBooleanDialog opens the dialog, DoModal
 * collects the parts, and OnInitDialog fills the controls from those parts and the stored
 * settings. Clicks and combo changes arrive in OnCommand, whose handlers keep ticks, targets,
 * names and enabled states in step. Most of that state lives in the controls and is read back
 * through Checked, SelectedTarget and FieldText. OnOK builds the block in m_result, which
 * RunBooleanDialog takes once the loop has ended and copies into an OperationBoolean.
 */
#include "tools/creation/BooleanDialog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/MUserUnit.h"
#include "tools/creation/CreatePartShapes.h"
#include "document/DocumentHooks.h"
#include "document/commands/CommandStatus.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/window/Input.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

constexpr UINT kBooleanCommand = 32852;
const wchar_t kVisualGeneral[] = L"Visualisation/General";
const wchar_t kFieldOverlaps[] = L"enable_show_field_overlaps";

double MillimetresPerUnit()
{
    return MUserUnit::GetInstance().ConvertFromUIToMm(1.0);
}

CorvanCore::DataSet* ActiveSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    return db ? db->GetActiveDataSet() : nullptr;
}

// Result names are checked against this set, while the offered parts come from the active one.
CorvanCore::DataSet* MainSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    return db ? db->GetMainDataSet() : nullptr;
}

// Items that are not parts fail the cast and are skipped, and a null set gives an empty list. The
// set's order is kept, and it decides which part counts as first and which as second in a
// difference.
std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet* set, bool selectedOnly)
{
    std::vector<CorvanCore::Part*> parts;
    if (set)
        for (CorvanCore::IDataItem* item : set->GetItems())
            if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
                if (!selectedOnly || part->IsSelected())
                    parts.push_back(part);
    return parts;
}

bool MainSetHasName(const std::wstring& name)
{
    return CorvanCore::FindPartByName(MainSet(), name) != nullptr;
}

// The two parts shown red and green while the dialog is open, with what they covered up.
class PairDisplay {
public:
    // With a number of parts other than two this returns before m_active is set, so nothing is
    // changed and the destructor has nothing to put back.
    explicit PairDisplay(const std::vector<CorvanCore::Part*>& parts)
    {
        if (parts.size() != 2)
            return;
        m_active = true;
        CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
        m_overlaps = CorvanCore::GetPreference<bool>(kVisualGeneral, kFieldOverlaps, false);
        if (preferences)
            preferences->SetValue(kVisualGeneral, kFieldOverlaps, false);
        // The first part turns red and the second green. The old material is copied before the
        // colour is set, since the destructor writes the whole copy back.
        const float colours[2][3] = {{1, 0, 0}, {0, 1, 0}};
        for (size_t k = 0; k < 2; ++k) {
            m_parts[k] = parts[k];
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*parts[k])) {
                m_materials[k] = *material;
                material->SetColorRgb(colours[k][0], colours[k][1], colours[k][2]);
            }
        }
        // Selection is recorded for the whole active set, not just the pair, and m_selected[k]
        // belongs to m_scene[k]. If the first part is in no database, the list stays empty and the
        // selection is left alone.
        m_scene = PartsOf(CorvanCore::GetItemDatabase(parts[0]) ? ActiveSet() : nullptr, false);
        for (CorvanCore::Part* part : m_scene) {
            m_selected.push_back(part->IsSelected());
            part->SetSelected(false);
        }
        CorvanCore::RedrawAllViews();
    }
    PairDisplay(const PairDisplay&) = delete;
    PairDisplay& operator=(const PairDisplay&) = delete;
    // Dereferences the stored part pointers, so the parts have to outlive this object.
    ~PairDisplay()
    {
        if (!m_active)
            return;
        if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
            preferences->SetValue(kVisualGeneral, kFieldOverlaps, m_overlaps);
        for (size_t k = 0; k < 2; ++k)
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*m_parts[k]))
                *material = m_materials[k];
        for (size_t k = 0; k < m_scene.size(); ++k)
            m_scene[k]->SetSelected(m_selected[k]);
        CorvanCore::RedrawAllViews();
    }

private:
    bool m_active = false;
    bool m_overlaps = false;
    CorvanCore::Part* m_parts[2] = {nullptr, nullptr};
    CorvanCore::PartMaterial m_materials[2];
    std::vector<CorvanCore::Part*> m_scene;
    std::vector<bool> m_selected;
};

} // namespace

CDlgBoolean::CDlgBoolean(CWnd* parent) : CDialogCorvan(kTemplate, parent), DialogWithLog(this) {}

CDlgBoolean::~CDlgBoolean() = default;

// The parts are collected first because PairDisplay clears the selection that PartsOf reads. pair
// lives until the modal loop has returned, so colours, overlaps and selection are restored before
// the caller starts an operation that may remove these parts.
INT_PTR CDlgBoolean::DoModal()
{
    m_parts = PartsOf(ActiveSet(), true);
    PairDisplay pair(m_parts);
    return CDialogCorvan::DoModal();
}

bool CDlgBoolean::Checked(UINT id) const
{
    return ::IsDlgButtonChecked(m_hWnd, int(id)) == BST_CHECKED;
}

void CDlgBoolean::Check(UINT id, bool on)
{
    ::CheckDlgButton(m_hWnd, int(id), on ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgBoolean::Enable(UINT id, bool on)
{
    EnableDialogControl(*this, id, on);
}

void CDlgBoolean::Show(UINT id, bool on)
{
    ShowDialogControl(*this, id, on);
}

std::wstring CDlgBoolean::FieldText(UINT id) const
{
    HWND control = ::GetDlgItem(m_hWnd, int(id));
    if (!control)
        return {};
    // GetWindowTextLengthW leaves out the terminating null, hence the extra character: for "abc"
    // the buffer has 4, and the resize to the copied count brings it back to 3.
    std::wstring text(size_t(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(control, text.data(), int(text.size()))));
    return text;
}

// Item data carries the part pointer, and the new-part entry carries 0. Null therefore means a new
// part, but also a missing combo or one with no selection.
CorvanCore::Part* CDlgBoolean::SelectedTarget(UINT combo) const
{
    HWND control = ::GetDlgItem(m_hWnd, int(combo));
    const LRESULT index = control ? ::SendMessageW(control, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (index == CB_ERR)
        return nullptr;
    return reinterpret_cast<CorvanCore::Part*>(::SendMessageW(control, CB_GETITEMDATA, WPARAM(index), 0));
}

bool CDlgBoolean::ClearanceAvailable() const
{
    return !Multiple() && (Checked(kOperationChecks[2]) || Checked(kOperationChecks[3]));
}

// Rebuilds one target list and keeps its present choice, which has to be read before the list is
// emptied. operation is the combo's operation number, or -1 for the single-mode combo, which
// offers all the parts.
void CDlgBoolean::FillTargets(UINT combo, int operation)
{
    HWND control = ::GetDlgItem(m_hWnd, int(combo));
    if (!control)
        return;
    CorvanCore::Part* remembered = SelectedTarget(combo);
    ::SendMessageW(control, CB_RESETCONTENT, 0, 0);
    const std::wstring newPart = CreatePart::Text(kNewPartItem);
    ::SendMessageW(control, CB_SETITEMDATA, WPARAM(::SendMessageW(control, CB_ADDSTRING, 0, LPARAM(newPart.c_str()))),
                   0);
    int select = 0;
    for (CorvanCore::Part* part : m_parts) {
        // A part chosen in another operation's combo is left out, ticked or not, which keeps two
        // operations from replacing the same part. With parts A and B, choosing A for operation 0
        // leaves the new-part entry and B for the others.
        bool taken = false;
        if (operation >= 0)
            for (int j = 0; j < 4; ++j)
                taken = taken || (j != operation && SelectedTarget(kFirstTarget + UINT(j)) == part);
        if (taken && part != remembered)
            continue;
        const LRESULT index = ::SendMessageW(control, CB_ADDSTRING, 0, LPARAM(part->GetName().c_str()));
        ::SendMessageW(control, CB_SETITEMDATA, WPARAM(index), LPARAM(part));
        if (part == remembered)
            select = int(index);
    }
    ::SendMessageW(control, CB_SETCURSEL, WPARAM(select), 0);
    const UINT edit = operation < 0 ? kSingleName : kFirstName + UINT(operation);
    Enable(edit, select == 0 && ::IsWindowEnabled(control));
}

// A name is taken when a part in the main set has it or, in multiple mode, when another ticked
// operation is to create a new part under it. except is the operation whose own edit is being
// checked, or -1 in single mode.
bool CDlgBoolean::NameInUse(const std::wstring& name, int except) const
{
    if (MainSetHasName(name))
        return true;
    if (!Multiple())
        return false;
    for (int j = 0; j < 4; ++j)
        if (j != except && Checked(kOperationChecks[j]) && ShowsNewPart(kFirstTarget + UINT(j)) &&
            FieldText(kFirstName + UINT(j)) == name)
            return true;
    return false;
}

void CDlgBoolean::FixNames()
{
    const auto fix = [this](UINT edit, int k) {
        std::wstring name = FieldText(edit);
        const std::wstring before = name;
        // A name made of nothing but digits still advances; the guard only stops a loop
        // that could not end (every name taken).
        for (int guard = 0; NameInUse(name, k) && guard < 100000; ++guard)
            CorvanCore::IncrementNameSuffix(name);
        if (name != before)
            SetDlgItemText(int(edit), name.c_str());
    };
    if (!Multiple()) {
        if (ShowsNewPart(kSingleTarget))
            fix(kSingleName, -1);
        return;
    }
    // Names are settled in order and written back at once, so later edits see earlier changes. If
    // operations 0 and 1 both show the same free name, 0 moves on to another and 1 then keeps it.
    for (int k = 0; k < 4; ++k)
        if (Checked(kOperationChecks[k]) && ShowsNewPart(kFirstTarget + UINT(k)))
            fix(kFirstName + UINT(k), k);
}

void CDlgBoolean::LoadSettings()
{
    // The clamp guards the index into kOperationChecks: a stored 7 becomes 3 and a stored -1
    // becomes 0.
    m_currentOperation = std::clamp(PreferenceValue<int32_t>(kChapter, L"cur_operation", 0), 0, 3);
    m_unload = PreferenceValue<bool>(kChapter, L"unload_ordinals", true);
    m_multiple = PreferenceValue<bool>(kChapter, L"multiple_boolean_operations", false);
    m_clearanceOption = PreferenceValue<bool>(kChapter, L"clearance_option", false);
    // The setting counts MUnit::GetIE() steps per millimetre, so the first division gives
    // millimetres and the second the user unit. SaveSettings multiplies by the same two factors,
    // which lets a clearance saved under one unit read back as the same length under another,
    // apart from rounding.
    const double stored = std::trunc(PreferenceValue<double>(kChapter, L"clearance", 2000.0));
    m_clearance = stored / double(MUnit::GetIE()) / MillimetresPerUnit();
}

void CDlgBoolean::SaveSettings()
{
    // Just the lowest ticked operation is remembered. With 1 and 3 ticked in multiple mode, 1 is
    // stored; with none ticked the loaded value stays.
    for (int k = 0; k < 4; ++k)
        if (Checked(kOperationChecks[k])) {
            m_currentOperation = k;
            break;
        }
    SetPreferenceValue<int32_t>(kChapter, L"cur_operation", m_currentOperation);
    SetPreferenceValue<bool>(kChapter, L"unload_ordinals", Checked(kUnloadOriginals));
    SetPreferenceValue<bool>(kChapter, L"multiple_boolean_operations", Multiple());
    SetPreferenceValue<bool>(kChapter, L"clearance_option", Checked(kClearanceOption));
    SetPreferenceValue<double>(kChapter, L"clearance",
                               std::round(m_clearance * MillimetresPerUnit() * double(MUnit::GetIE())));
}

void CDlgBoolean::WriteClearance()
{
    // Inches get two more decimals because the unit is larger: 12.7 mm shows as 12.700 and 0.5
    // inch as 0.50000.
    const int decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 5 : 3;
    SetDlgItemText(int(kClearance), hvn::win::FormatW(L"%.*f", decimals, m_clearance).c_str());
}

bool CDlgBoolean::ReadClearance()
{
    double value = 0;
    // A negative number, one above FLT_MAX or text that does not convert is refused. m_clearance
    // changes only on success, so WriteClearance below puts the last accepted value back in the
    // edit.
    if (WideStringToDouble(FieldText(kClearance), value) && value >= 0 && value <= double(FLT_MAX)) {
        m_clearance = value;
        return true;
    }
    AfxMessageBox(hvn::win::FormatW(CreatePart::Text(kBadClearance).c_str(), 0.0, double(FLT_MAX)).c_str(),
                  MB_OK | MB_ICONWARNING);
    WriteClearance();
    return false;
}

BOOL CDlgBoolean::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const bool two = m_parts.size() == 2;
    const std::wstring name = CreatePart::Text(kDefaultName);
    for (UINT edit : {kSingleName, kFirstName, kFirstName + 1})
        SetDlgItemText(int(edit), name.c_str());
    if (two)
        for (UINT edit : {kFirstName + 2, kFirstName + 3})
            SetDlgItemText(int(edit), name.c_str());
    FillTargets(kSingleTarget, -1);
    FillTargets(kFirstTarget, 0);
    FillTargets(kFirstTarget + 1, 1);
    if (two) {
        FillTargets(kFirstTarget + 2, 2);
        FillTargets(kFirstTarget + 3, 3);
    } else {
        // Disabling the check boxes also matters later: OnOperationClicked tests them before it
        // opens an operation's target and name, so RefreshMode cannot bring these back.
        for (UINT id : {kOperationChecks[2], kOperationChecks[3], kFirstTarget + 2, kFirstTarget + 3, kFirstName + 2,
                        kFirstName + 3})
            Enable(id, false);
    }
    if (CWnd* picture = GetDlgItem(int(kPicture)); picture && !m_picture.m_hWnd)
        m_picture.SubclassWindow(picture->m_hWnd);
    for (size_t k = 0; k < m_pictures.size(); ++k)
        if (!m_pictures[k].GetSafeHandle())
            m_pictures[k].LoadBitmap(kOperationPictures[k]);
    LoadSettings();
    Check(kOperationChecks[m_currentOperation], true);
    Check(kUnloadOriginals, m_unload);
    Check(kMultiple, m_multiple);
    Check(kClearanceOption, m_clearanceOption);
    SetDlgItemText(int(kClearanceUnit), MUserUnit::GetInstance().GetAbbreviation());
    WriteClearance();
    // The stored operation may be a difference that this selection cannot offer. A stored 3 with
    // three parts is unticked here and operation 0 takes its place.
    if (!two) {
        Check(kOperationChecks[2], false);
        Check(kOperationChecks[3], false);
        if (!Checked(kOperationChecks[0]) && !Checked(kOperationChecks[1]))
            Check(kOperationChecks[0], true);
    }
    // Drop-down lists as wide as their widest entry.
    for (UINT combo : {kSingleTarget, kFirstTarget, kFirstTarget + 1, kFirstTarget + 2, kFirstTarget + 3}) {
        HWND control = ::GetDlgItem(m_hWnd, int(combo));
        if (!control)
            continue;
        HDC dc = ::GetDC(control);
        LRESULT widest = ::SendMessageW(control, CB_GETDROPPEDWIDTH, 0, 0);
        const LRESULT count = ::SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; dc && i < count; ++i) {
            std::wstring item(size_t(::SendMessageW(control, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
            item.resize(size_t(::SendMessageW(control, CB_GETLBTEXT, WPARAM(i), LPARAM(item.data()))));
            SIZE size{};
            if (::GetTextExtentPoint32W(dc, item.c_str(), int(item.size()), &size))
                widest = std::max<LRESULT>(widest, size.cx);
        }
        if (dc)
            ::ReleaseDC(control, dc);
        ::SendMessageW(control, CB_SETDROPPEDWIDTH, WPARAM(widest), 0);
    }
    RefreshMode();
    return TRUE;
}

void CDlgBoolean::RefreshMode()
{
    const bool multiple = Multiple();
    Enable(kSingleTarget, !multiple);
    Enable(kSingleName, !multiple && ShowsNewPart(kSingleTarget));
    // Single mode allows one tick. Coming from multiple mode with 1 and 3 ticked, 1 stays and 3 is
    // cleared; with none ticked, operation 0 is taken.
    if (!multiple) {
        bool seen = false;
        for (UINT id : kOperationChecks) {
            if (Checked(id) && seen)
                Check(id, false);
            seen = seen || Checked(id);
        }
        if (!seen)
            Check(kOperationChecks[0], true);
    }
    Show(kPicture, !multiple);
    for (UINT id : {kTargetLabel, kNameLabel})
        Show(id, multiple);
    for (UINT k = 0; k < 4; ++k) {
        Show(kFirstTarget + k, multiple);
        Show(kFirstName + k, multiple);
    }
    // CheckDlgButton sends no BN_CLICKED, so the handler is called by hand to bring the enabled
    // states, the picture and the names up to date.
    for (int k = 0; k < 4; ++k)
        OnOperationClicked(k);
}

void CDlgBoolean::OnOperationClicked(int k)
{
    const bool ticked = Checked(kOperationChecks[k]);
    const bool operationOffered = ::IsWindowEnabled(::GetDlgItem(m_hWnd, int(kOperationChecks[k]))) != FALSE;
    if (Multiple()) {
        Enable(kFirstTarget + UINT(k), ticked && operationOffered);
        Enable(kFirstName + UINT(k), ticked && operationOffered && ShowsNewPart(kFirstTarget + UINT(k)));
    } else {
        // Another operation ticked in single mode takes the place of the one before.
        if (ticked)
            for (int j = 0; j < 4; ++j)
                if (j != k && Checked(kOperationChecks[j]))
                    Check(kOperationChecks[j], false);
        Enable(kSingleName, ShowsNewPart(kSingleTarget));
        if (ticked && m_picture.m_hWnd) {
            m_picture.SetBitmap(HBITMAP(m_pictures[size_t(k)].GetSafeHandle()));
            m_picture.Invalidate();
        }
    }
    // The user can untick the one operation of single mode, and OK then stays disabled until
    // something is ticked again.
    bool any = false;
    for (UINT id : kOperationChecks)
        any = any || Checked(id);
    Enable(IDOK, any);
    const bool available = ClearanceAvailable();
    Enable(kClearanceOption, available);
    Enable(kClearance, available && Checked(kClearanceOption));
    if (ticked)
        FixNames();
}

void CDlgBoolean::OnTargetChanged(UINT combo)
{
    const bool newPart = ShowsNewPart(combo);
    if (combo == kSingleTarget) {
        Enable(kSingleName, newPart);
    } else {
        const int k = int(combo - kFirstTarget);
        Enable(kFirstName + UINT(k), newPart);
        // The other lists have to follow the choice: the part picked here drops out of them and
        // the one given up returns. CB_SETCURSEL in FillTargets sends no CBN_SELCHANGE, so this
        // does not trigger itself.
        for (int j = 0; j < 4; ++j)
            if (j != k)
                FillTargets(kFirstTarget + UINT(j), j);
        // Refilling leaves an unticked operation's name edit as the combo's item says.
        for (int j = 0; j < 4; ++j)
            if (j != k)
                OnOperationClicked(j);
    }
    if (newPart)
        FixNames();
}

BOOL CDlgBoolean::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        for (int k = 0; k < 4; ++k)
            if (id == kOperationChecks[k]) {
                OnOperationClicked(k);
                return TRUE;
            }
        if (id == kMultiple) {
            RefreshMode();
            return TRUE;
        }
        if (id == kClearanceOption) {
            Enable(kClearance, ClearanceAvailable() && Checked(kClearanceOption));
            return TRUE;
        }
    }
    // The per-operation combos have consecutive ids, 4967 to 4970, so id minus kFirstTarget is the
    // operation number.
    if (code == CBN_SELCHANGE && (id == kSingleTarget || (id >= kFirstTarget && id < kFirstTarget + 4))) {
        OnTargetChanged(id);
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

// Writes one log per ticked operation, under the operation number that OnOK passes to GetLogText.
// The clearance line depends on m_clearance, not on the edit, so ReadClearance has to come first.
void CDlgBoolean::WriteLog()
{
    for (int k = 0; k < 4; ++k) {
        if (!Checked(kOperationChecks[k]))
            continue;
        LogWriter& log = GetLogWriter(k);
        if (Multiple()) {
            log.LogComboBoxSelection(int(kFirstTarget) + k, int(kTargetLabel));
            log.LogLabeledValue(0, int(kNameLabel), int(kFirstName) + k);
        } else {
            log.LogComboBoxSelection(int(kSingleTarget), int(kSingleTargetLabel));
            log.LogLabeledValue(0, int(kSingleNameLabel), int(kSingleName));
            if (ClearanceAvailable() && Checked(kClearanceOption) && m_clearance != 0)
                log.LogLabeledValue(1, int(kClearanceOption), int(kClearance));
        }
        log.LogCheckBox(int(kUnloadOriginals));
    }
}

void CDlgBoolean::OnOK()
{
    if (ClearanceAvailable() && Checked(kClearanceOption))
        ReadClearance(); // a refused number keeps the earlier value
    BuildLogText();
    auto block = std::make_unique<OperationBooleanParameters>();
    block->parts = m_parts;
    block->unloadOriginals = Checked(kUnloadOriginals);
    // Entries already in the block are not in the main set yet, so MainSetHasName alone would miss
    // two results with the same name.
    const auto usedByEntry = [&block](const std::wstring& name) {
        return std::any_of(block->entries.begin(), block->entries.end(),
                           [&name](const BooleanEntry& e) { return e.resultName == name; });
    };
    for (int k = 0; k < 4; ++k) {
        if (!Checked(kOperationChecks[k]))
            continue;
        CorvanCore::Part* target = SelectedTarget(TargetCombo(k));
        std::wstring name;
        if (target) {
            // When the originals stay, the result becomes a separate part, so the target's name is
            // just a starting point and is advanced past names in use. When they are unloaded, the
            // target itself takes the result and its name stays.
            name = target->GetName();
            if (!block->unloadOriginals)
                for (int guard = 0; (MainSetHasName(name) || usedByEntry(name)) && guard < 100000; ++guard)
                    CorvanCore::IncrementNameSuffix(name);
        } else {
            const UINT edit = NameEdit(k);
            name = FieldText(edit);
            // A clash returns with the dialog still open and the name selected for editing. The
            // half-built block is freed, and the settings and m_result have not been touched.
            if (MainSetHasName(name) || usedByEntry(name)) {
                AfxMessageBox(kNameInUse, MB_OK);
                if (CWnd* field = GetDlgItem(int(edit))) {
                    field->SetFocus();
                    ::SendMessageW(field->m_hWnd, EM_SETSEL, 0, -1);
                }
                return;
            }
        }
        block->entries.push_back({k, GetLogText(k), name, target});
        // The block holds millimetres: 0.5 inch becomes 0.5 * 25.4 = 12.7.
        if (ClearanceAvailable() && Checked(kClearanceOption) && m_clearance != 0)
            block->clearance = m_clearance * MillimetresPerUnit();
        if (!Multiple())
            break;
    }
    SaveSettings();
    m_result = std::move(block);
    EndDialog(IDOK);
}

namespace BooleanTool {

bool RunBooleanDialog(CWnd* parent)
{
    CDlgBoolean dialog(parent);
    if (dialog.DoModal() != IDOK)
        return false;
    std::unique_ptr<OperationBooleanParameters> block = dialog.TakeResult();
    if (!block)
        return false;
    // The block is copied field by field, so a field added to the parameters has to be copied here
    // too or it keeps its default.
    auto operation = std::make_unique<OperationBoolean>();
    operation->GetParameters().entries = block->entries;
    operation->GetParameters().unloadOriginals = block->unloadOriginals;
    operation->GetParameters().parts = block->parts;
    operation->GetParameters().clearance = block->clearance;
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    return ExecuteOperation(owned);
}

void RegisterBooleanCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(kBooleanCommand);
    // The main window is looked up when the command runs, not when it is registered. Below, a rule
    // that gives no answer leaves the command disabled.
    command.run = [] { RunBooleanDialog(AfxGetMainWnd()); };
    command.enabled = [] { return IsDocumentCommandEnabled(kBooleanCommand, GatherCommandFacts()).value_or(false); };
}

} // namespace BooleanTool
