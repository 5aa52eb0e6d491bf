/*
 * Reads and writes the named rescale factors kept in the preferences and runs two dialogs over
 * them: a manager listing the entries, and a form for one entry. The preference collection is the
 * only lasting store. Each manager action reads it into a vector, changes that vector, writes it
 * back whole and refills the list. List rows and vector positions therefore match, and a selected
 * row serves directly as an index. Cancelling the entry form leaves the collection untouched.
 */
#include "tools/modification/transform/RescaleLibrary.h"

#include <algorithm>

#include "platform/mfc/AfxControls.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "tools/modification/transform/RescaleDialog.h"
#include "ui/preferences/chapters/DialogSettings.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

using Library = CPreferencesElementCollectionChapterRP<CPreferencesRPDialogSettingsRescaleItem>;
const wchar_t* const kEntryFactorKeys[3] = {L"scale_x", L"scale_y", L"scale_z"};

// Looked up afresh on every call. The result is null when the element is absent or of another
// type, so callers must test it.
Library* Collection()
{
    return dynamic_cast<Library*>(PreferenceElement(CDlgRescale::kChapter, L"rescale_items"));
}

// Null for a null item, a missing tag or an element holding another type. T must match the stored
// type exactly: asking for double where a float is stored finds nothing.
template <class T>
CPreferencesElementSimpleRP<T>* EntryElement(CPreferenceItem* item, const wchar_t* tag)
{
    auto* chapter = dynamic_cast<CPreferencesChapterRP*>(item);
    if (!chapter || !chapter->GetElements().count(tag))
        return nullptr;
    return dynamic_cast<CPreferencesElementSimpleRP<T>*>(chapter->GetElements().at(tag));
}

// An element that can't be found is skipped silently.
template <class T>
void SetEntryValue(CPreferenceItem* item, const wchar_t* tag, T value)
{
    if (auto* element = EntryElement<T>(item, tag))
        element->SetValue(std::move(value));
}

// Up to four decimals, no trailing zeros.
std::wstring ShownFactor(double value)
{
    std::wstring text = hvn::win::FormatW(L"%.4f", value);
    // The decimal point stops the trimming, so zeros of the whole part survive: 10.0000 becomes
    // "10." here and "10" below, while 1.0250 becomes "1.025".
    while (!text.empty() && text.back() == L'0')
        text.pop_back();
    if (!text.empty() && text.back() == L'.')
        text.pop_back();
    return text;
}

RescaleFactorInfo DefaultEntry()
{
    RescaleFactorInfo entry;
    entry.name = L"Default";
    return entry;
}

} // namespace

// An empty result means either an empty library or no collection at all.
std::vector<RescaleFactorInfo> ReadRescaleLibrary()
{
    std::vector<RescaleFactorInfo> entries;
    Library* library = Collection();
    if (!library)
        return entries;
    for (CPreferenceItem* item : library->GetItems()) {
        // Fields without an element keep the defaults of RescaleFactorInfo. The entry is added
        // even so, which keeps positions equal to those in the collection.
        RescaleFactorInfo entry;
        if (auto* name = EntryElement<std::wstring>(item, L"name"))
            entry.name = name->GetValue();
        for (int axis = 0; axis < 3; ++axis)
            if (auto* factor = EntryElement<float>(item, kEntryFactorKeys[axis]))
                entry.factors[axis] = factor->GetValue();
        if (auto* uniform = EntryElement<bool>(item, L"uniform_rescale"))
            entry.uniform = uniform->GetValue() ? 1 : 0;
        entries.push_back(entry);
    }
    return entries;
}

// Replaces the whole library: whatever is not in entries is lost, so callers pass the full list
// and not just the changed entry.
void WriteRescaleLibrary(const std::vector<RescaleFactorInfo>& entries)
{
    Library* library = Collection();
    if (!library)
        return;
    library->Clear();
    for (const RescaleFactorInfo& entry : entries) {
        CPreferenceItem* item = library->CreateItem();
        SetEntryValue<std::wstring>(item, L"name", entry.name);
        SetEntryValue<bool>(item, L"uniform_rescale", entry.uniform != 0);
        for (int axis = 0; axis < 3; ++axis)
            SetEntryValue<float>(item, kEntryFactorKeys[axis], entry.factors[axis]);
    }
}

// ---- one entry ----

CDlgRescaleFactor::CDlgRescaleFactor(bool newEntry, CWnd* parent) : CDialogCorvan(kTemplate, parent), m_new(newEntry)
{
    m_own = DefaultEntry();
}

// Call before DoModal, since the dialog's handlers work through m_item. A new entry is edited in
// the dialog's own copy, to be fetched with GetItem. An existing one is written in place on OK, so
// the caller's object must outlive the dialog.
void CDlgRescaleFactor::SetItem(RescaleFactorInfo* item)
{
    if (m_new) {
        m_own = item ? *item : DefaultEntry();
        m_item = &m_own;
    } else {
        m_item = item ? item : &m_own;
    }
}

BOOL CDlgRescaleFactor::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, true, true, true);
        InitDropContainers();
    }
    // A new entry may start as a copy of another, so the copied name is replaced with a fresh one.
    if (m_new)
        m_item->name = NextRescaleFactorName();
    // Setting an edit's text sends EN_CHANGE at once; the flag keeps OnCommand from reacting while
    // the fields are half filled.
    m_updating = true;
    SetDlgItemText(int(kName), m_item->name.c_str());
    for (int axis = 0; axis < 3; ++axis)
        SetDlgItemText(int(kFactors[axis]), ShownFactor(m_item->factors[axis]).c_str());
    CheckDlgButton(int(kUniform), m_item->uniform ? BST_CHECKED : BST_UNCHECKED);
    m_updating = false;
    // CheckDlgButton sends no BN_CLICKED, so the rule has to be applied by hand for the initial
    // state.
    ApplyUniformRule(kFactors[0]);
    if (CWnd* name = GetDlgItem(int(kName)))
        name->SetFocus();
    // FALSE because the focus was set here; TRUE would let Windows move it to its default control.
    return FALSE;
}

// With uniform ticked, copies the text of the typed edit to the other two and leaves only the
// first enabled. Typing 1.02 there puts "1.02" in all three. Unticking enables the edits again and
// keeps their texts.
void CDlgRescaleFactor::ApplyUniformRule(UINT typed)
{
    const bool uniform = IsDlgButtonChecked(int(kUniform)) == BST_CHECKED;
    for (int axis = 1; axis < 3; ++axis)
        EnableDialogControl(*this, kFactors[axis], !uniform);
    if (!uniform)
        return;
    CString text;
    GetDlgItemText(int(typed), text);
    // Without the flag, each copied text would come back through OnCommand and overwrite the edit
    // being typed in.
    m_updating = true;
    for (UINT id : kFactors)
        if (id != typed)
            SetDlgItemText(int(id), text);
    m_updating = false;
}

BOOL CDlgRescaleFactor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kUniform && code == BN_CLICKED)
        ApplyUniformRule(kFactors[0]);
    else if (!m_updating && code == EN_CHANGE && std::find(std::begin(kFactors), std::end(kFactors), id) != std::end(kFactors) &&
             IsDlgButtonChecked(int(kUniform)) == BST_CHECKED)
        ApplyUniformRule(id);
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgRescaleFactor::OnOK()
{
    // All three factors are parsed before m_item is touched, so a refused value leaves the entry
    // unchanged and the dialog open.
    float factors[3];
    for (int axis = 0; axis < 3; ++axis) {
        CString text;
        GetDlgItemText(int(kFactors[axis]), text);
        double value = 0.0;
        // A factor must scale: at or below 0 the rescale would refuse it later.
        if (!WideStringToDouble(static_cast<LPCWSTR>(text), value) || !(value > 0.0)) {
            AfxMessageBox(CDlgRescale::kFactorsNotPositive, MB_OK | MB_ICONWARNING);
            return;
        }
        factors[axis] = float(value);
    }
    CString name;
    GetDlgItemText(int(kName), name);
    m_item->name = static_cast<LPCWSTR>(name);
    for (int axis = 0; axis < 3; ++axis)
        m_item->factors[axis] = factors[axis];
    m_item->uniform = IsDlgButtonChecked(int(kUniform)) == BST_CHECKED ? 1 : 0;
    CDialogCorvan::OnOK();
}

// ---- the manager ----

CDlgUserDataManager2::CDlgUserDataManager2(const std::wstring& caption, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_caption(caption)
{
}

BOOL CDlgUserDataManager2::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, true, true, true);
        InitDropContainers();
    }
    SetWindowText(m_caption.c_str());
    HWND list = ::GetDlgItem(m_hWnd, int(kList));
    CString title;
    title.LoadString(kColumnTitle);
    RECT area{};
    ::GetClientRect(list, &area);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = area.right - area.left;
    column.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(title));
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, LPARAM(&column));
    // The column has to exist before rows are inserted.
    Fill();
    return TRUE;
}

void CDlgUserDataManager2::Fill()
{
    HWND list = ::GetDlgItem(m_hWnd, int(kList));
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    const std::vector<RescaleFactorInfo> entries = ReadRescaleLibrary();
    for (size_t i = 0; i < entries.size(); ++i) {
        LVITEMW row{};
        row.mask = LVIF_TEXT;
        row.iItem = int(i);
        row.pszText = const_cast<LPWSTR>(entries[i].name.c_str());
        ::SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&row));
    }
}

// Each search starts after the row passed in, so -1 begins at the top. Rows come out ascending,
// and front() is the topmost selected one.
std::vector<int> CDlgUserDataManager2::SelectedRows() const
{
    std::vector<int> rows;
    HWND list = ::GetDlgItem(m_hWnd, int(kList));
    for (int row = int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); row >= 0;
         row = int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED)))
        rows.push_back(row);
    return rows;
}

BOOL CDlgUserDataManager2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kAdd)
        OnAdd();
    else if (code == BN_CLICKED && id == kEdit)
        OnEdit();
    else if (code == BN_CLICKED && id == kDelete)
        OnDelete();
    else
        return CDialogCorvan::OnCommand(wParam, lParam);
    return TRUE;
}

void CDlgUserDataManager2::OnAdd()
{
    std::vector<RescaleFactorInfo> entries = ReadRescaleLibrary();
    const std::vector<int> rows = SelectedRows();
    // The topmost selected entry serves as the pattern for the new one; without a selection the
    // default does.
    RescaleFactorInfo start = DefaultEntry();
    if (!rows.empty() && size_t(rows.front()) < entries.size())
        start = entries[size_t(rows.front())];
    CDlgRescaleFactor dialog(true, this);
    dialog.SetItem(&start);
    if (dialog.DoModal() != IDOK)
        return;
    entries.push_back(*dialog.GetItem());
    WriteRescaleLibrary(entries);
    Fill();
}

void CDlgUserDataManager2::OnEdit()
{
    std::vector<RescaleFactorInfo> entries = ReadRescaleLibrary();
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || size_t(rows.front()) >= entries.size()) {
        AfxMessageBox(kNoSelection, MB_OK | MB_ICONWARNING);
        return;
    }
    // The form writes into this copy, which goes back into the list only after OK.
    RescaleFactorInfo copy = entries[size_t(rows.front())];
    CDlgRescaleFactor dialog(false, this);
    dialog.SetItem(&copy);
    if (dialog.DoModal() != IDOK)
        return;
    entries[size_t(rows.front())] = copy;
    WriteRescaleLibrary(entries);
    Fill();
}

void CDlgUserDataManager2::OnDelete()
{
    std::vector<RescaleFactorInfo> entries = ReadRescaleLibrary();
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        AfxMessageBox(kNoSelection, MB_OK | MB_ICONWARNING);
        return;
    }
    // From the back, so the positions still to go stay valid.
    std::sort(rows.rbegin(), rows.rend());
    // With rows 1 and 3 selected, 3 is erased first; erasing 1 first would shift the other entry
    // to 2.
    for (int row : rows)
        if (size_t(row) < entries.size())
            entries.erase(entries.begin() + row);
    WriteRescaleLibrary(entries);
    Fill();
}
