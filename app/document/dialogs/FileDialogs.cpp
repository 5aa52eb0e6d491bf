/*
 * Runs the open and save dialogs of the program and turns what was answered in them into paths.
 * Each DoModal records its customisation controls with AddControl; in the Vista form DoModalVista
 * then offers them, runs the dialog, applies the answered options through the OnControlChosen and
 * OnButtonPressed hooks and reads the names, asking again while ReadChosenNames refuses. Saves of
 * the preview dialogs go on to a FileExistenceChecker, which may change the path. The remembered
 * choices and the callbacks for module state, import options and the existing-file question are
 * process-wide, so the callbacks have to be set before the dialog that relies on them runs.
 */
#include "document/dialogs/FileDialogs.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>

#include "document/dialogs/SmallDialogs.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/CodePage.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/system/SystemFacts.h"

namespace {

using namespace FileDialogIds;

// Remembered choices: the preference when it exists, else for this run.
struct Remembered {
    const wchar_t* chapter;
    // RunValues is keyed by this name alone, without the chapter, so two entries must not share a
    // name even in different chapters.
    const wchar_t* name;
    int32_t fallback;
};
constexpr Remembered kProjectOpenMode{L"File_Dialogs", L"project_open_mode", 0};
constexpr Remembered kPartOpenMode{L"File_Dialogs", L"part_open_mode", 0};
constexpr Remembered kLoadOption{L"File_Dialogs", L"save_load_option", 0};

// The map is a function-local static, built at first use, so it does not depend on the order in
// which globals are initialised.
std::map<std::wstring, int32_t>& RunValues()
{
    static std::map<std::wstring, int32_t> values;
    return values;
}

// The value of this run is only handed over as the default, so a stored preference wins over it.
// With neither, the fallback counts: kLoadOption gives 0 at first, and 1 after
// Remember(kLoadOption, 1) even when there is no preferences object.
int32_t Recall(const Remembered& r)
{
    const auto found = RunValues().find(r.name);
    return CorvanCore::GetPreference<int32_t>(r.chapter, r.name,
                                              found == RunValues().end() ? r.fallback : found->second);
}

void Remember(const Remembered& r, int32_t value)
{
    // Written whether or not preferences exist; without them this copy is what Recall finds for
    // the rest of the run.
    RunValues()[r.name] = value;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(r.chapter, r.name, CorvanCore::PreferenceValue(value));
}

std::function<bool()>& ModuleActive()
{
    static std::function<bool()> active;
    return active;
}

bool IsModuleActive()
{
    // Calling an empty std::function throws, so it is tested first; with no callback set, no
    // module counts as active.
    return ModuleActive() && ModuleActive()();
}

// Index of the first character after the last separator of either kind: 5 for "C:\a\b.txt", 0 when
// there is no separator. For a path ending in a separator it equals the length, which substr
// accepts and answers with an empty name.
size_t NameStart(const std::wstring& path)
{
    const size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? 0 : sep + 1;
}

// A string that cannot be loaded leaves the new CString empty, so a missing text and an empty one
// both give the fallback.
CString LoadedText(UINT id, const wchar_t* fallback)
{
    CString text;
    text.LoadString(id);
    return text.IsEmpty() ? CString(fallback) : text;
}

// Gives -1 for an identifier that is not in the list; a caller that uses the result as an index
// must pass a listed one.
int IndexOf(const int* items, size_t count, int id)
{
    for (size_t i = 0; i < count; ++i)
        if (items[i] == id)
            return int(i);
    return -1;
}

// kRadioItems and kRadioTexts are parallel and must be changed together: 1352 is at index 3 and so
// gets text 2243, while 1065 at index 2 gets 2244. The item must be one of the four.
int RadioText(int item)
{
    return kRadioTexts[IndexOf(kRadioItems, 4, item)];
}

} // namespace

void SetFileDialogModuleActive(std::function<bool()> active)
{
    // The callback is asked again at each DoModal that needs it, so a change takes effect with the
    // next dialog; an empty function means no active module.
    ModuleActive() = std::move(active);
}

// ---- the program's dialog ------------------------------------------------------------------------

CFileDialogCorvanForm::CFileDialogCorvanForm(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags,
                                             LPCWSTR filter, CWnd* parent, bool vistaStyle)
    : CFileDialogCorvan(openDialog, defaultExt, fileName, flags, filter, parent), m_vista(vistaStyle)
{
    // The newer dialog checks its names itself, after it returned.
    SetNewerStyle(vistaStyle);
    // A std::wstring must not be built from a null pointer; without a filter m_filterText stays
    // empty and ResolveResult falls back on the default extension.
    if (filter)
        m_filterText = filter;
}

CFileDialogCorvanForm::~CFileDialogCorvanForm() = default;

bool UseVistaFileDialogs()
{
    OSVERSIONINFOW info{};
    // GetVersionExW fails unless the size is filled in before the call. A failed call selects the
    // classic dialogs, as does major version 5; version 6 selects the Vista style.
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) && info.dwMajorVersion > 5;
}

// The dialog is created with new and belongs to the caller, who has to delete it.
CFileDialogCorvanForm* CreateFileDialogCorvan(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags,
                                              LPCWSTR filter, CWnd* parent)
{
    if (UseVistaFileDialogs())
        return new CFileDialogCorvanVistaImpl(openDialog, defaultExt, fileName, flags, filter, parent);
    return new CFileDialogCorvanBase(openDialog, defaultExt, fileName, flags, filter, parent);
}

// Two forms are kept: the text with bars, which ResolveResult splits later, and the Win32 form,
// where each string ends in a null and an empty string ends the list. "Text (*.txt)|*.txt||"
// becomes "Text (*.txt)", null, "*.txt" and nulls; the one appended closes the list also when the
// text ends in a single bar.
void CFileDialogCorvanForm::SetFilter(const std::wstring& filter)
{
    m_filterText = filter;
    m_filter = filter;
    std::replace(m_filter.begin(), m_filter.end(), L'|', L'\0');
    m_filter.push_back(L'\0');
}

void CFileDialogCorvanForm::SetTitle(const std::wstring& title)
{
    m_titleText = title;
    // m_ofn holds only a pointer, so the title is first copied into the member, which must stay
    // unchanged while the dialog uses it.
    m_ofn.lpstrTitle = m_titleText.c_str();
}

// Reads up to the first null, so anything the buffer holds behind that is not part of the text.
CString CFileDialogCorvanForm::GetFileNameBufferText() const
{
    return CString(m_file.data());
}

// Clears the whole buffer first, so nothing of a longer earlier name remains, then copies at most
// its length less one, which keeps a closing null: a buffer of 260 takes 259 characters. The
// buffer must hold at least one element, since the length less one would wrap around at zero.
void CFileDialogCorvanForm::SetFileNameBufferText(const CString& text)
{
    const std::wstring value = static_cast<LPCWSTR>(text);
    std::fill(m_file.begin(), m_file.end(), L'\0');
    std::copy_n(value.begin(), std::min(value.size(), m_file.size() - 1), m_file.begin());
}

// A control with a known identifier is replaced, not doubled, so DoModal can add its controls on
// every run; the replacement also resets the selection to the one given. Adding a new control may
// move the vector and so invalidates pointers obtained from FindControl.
void CFileDialogCorvanForm::AddControl(const Control& control)
{
    if (Control* existing = FindControl(control.id))
        *existing = control;
    else
        m_controls.push_back(control);
}

CFileDialogCorvanForm::Control* CFileDialogCorvanForm::FindControl(int id)
{
    for (Control& c : m_controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

bool CFileDialogCorvanForm::ReadChosenNames()
{
    // Cleared before anything can fail, so a refused attempt leaves no names of the one before.
    m_result.Empty();
    m_chosen.clear();
    if (!IsOpenDialog()) {
        const std::wstring path = static_cast<LPCWSTR>(GetPathName());
        m_typedName = path.substr(NameStart(path));
        // Only the part after the last separator is checked. Returning false makes DoModalVista
        // ask again once the message is closed.
        if (m_vista && m_typedName.find_first_of(L"/\"<>*?|") != std::wstring::npos) {
            AfxMessageBox(kForbiddenNameMessage, MB_OK | MB_ICONWARNING);
            return false;
        }
        std::wstring full = path;
        // The default extension is held without its dot: "C:\out\part" with "txt" gives
        // "C:\out\part.txt". An empty path stays empty, so that the method returns false.
        if (!full.empty() && full.find(L'.') == std::wstring::npos && !GetDefaultExtension().empty())
            full += L"." + GetDefaultExtension();
        if (!full.empty())
            m_chosen.push_back(full);
        m_result = full.c_str();
        return !m_result.IsEmpty();
    }
    POSITION pos = GetStartPosition();
    while (pos)
        m_chosen.push_back(static_cast<LPCWSTR>(GetNextPathName(pos)));
    // One file gives its bare path; several give "a" "b" with quotes and a blank after each. With
    // no file the joined text is empty and the method returns false.
    if (m_chosen.size() == 1) {
        m_result = m_chosen.front().c_str();
    } else {
        std::wstring joined;
        for (const std::wstring& path : m_chosen)
            joined += L"\"" + path + L"\" ";
        m_result = joined.c_str();
    }
    return !m_result.IsEmpty();
}

// The classic form reads the names once, after IDOK; asking again after refused names belongs to
// DoModalVista alone.
INT_PTR CFileDialogCorvanForm::DoModal()
{
    if (m_vista)
        return DoModalVista();
    const INT_PTR result = CFileDialogCorvan::DoModal();
    if (result == IDOK)
        ReadChosenNames();
    return result;
}

// OfferControls casts one enumeration to the other by value, so these enumerators must keep equal
// numbers.
static_assert(int(CFileDialogCorvanForm::Control::Button) == int(hvn::win::FileDialogControl::Button) &&
              int(CFileDialogCorvanForm::Control::Check) == int(hvn::win::FileDialogControl::Check) &&
              int(CFileDialogCorvanForm::Control::Radio) == int(hvn::win::FileDialogControl::Radio) &&
              int(CFileDialogCorvanForm::Control::Combo) == int(hvn::win::FileDialogControl::Combo));

void CFileDialogCorvanForm::OfferControls()
{
    // The accept and cancel buttons lie over the dialog's own OK and Cancel: a person uses those.
    std::vector<hvn::win::FileDialogControl> offered;
    for (const Control& c : m_controls) {
        if (c.id == kAcceptButton || c.id == kCancelButton)
            continue;
        hvn::win::FileDialogControl shown;
        shown.id = c.id;
        shown.kind = static_cast<hvn::win::FileDialogControl::Kind>(c.kind);
        shown.text = c.text;
        for (size_t i = 0; i < c.items.size(); ++i) {
            // An item shows the text numbered in itemTexts, else the one numbered like the item
            // itself: load option 262 shows text 2246. If no such text loads, the item's number is
            // shown in digits.
            const int text = i < c.itemTexts.size() ? c.itemTexts[i] : c.items[i];
            shown.items.push_back(static_cast<LPCWSTR>(LoadedText(UINT(text), std::to_wstring(c.items[i]).c_str())));
        }
        shown.selected = c.selected;
        shown.visible = c.visible;
        shown.enabled = c.enabled;
        offered.push_back(std::move(shown));
    }
    // The callback holds this dialog's address and runs while the dialog is open, so it must not
    // outlast the run; DoModalVista withdraws it right after. The control is looked up by
    // identifier at each press, and a disabled one is ignored.
    hvn::win::SetNextFileDialogControls(std::move(offered), [this](int id) {
        const Control* control = FindControl(id);
        if (control && control->enabled)
            OnButtonPressed(id);
    });
}

INT_PTR CFileDialogCorvanForm::DoModalVista()
{
    // Each attempt is one question; a name the dialog refuses asks again, an unanswered
    // question cancels.
    for (;;) {
        // Reset per attempt, else a button pressed in a refused attempt would also decide the next
        // one.
        m_endCommand = 0;
        OfferControls();
        INT_PTR result = CFileDialogCorvan::DoModal();
        // A run that never reached the dialog leaves no controls for another one.
        hvn::win::SetNextFileDialogControls({}, nullptr);
        // Options are applied in the order given. Those naming an unknown or disabled control are
        // skipped, which is how a fixed open mode stays out of reach of an answer.
        for (const hvn::win::FileDialogOption& option : hvn::win::LastFileDialogOptions()) {
            Control* control = FindControl(option.id);
            if (!control || !control->enabled)
                continue;
            if (control->kind == Control::Button) {
                OnButtonPressed(option.id);
            } else if (option.hasValue) {
                // The highest value allowed: 1 for a check box, 3 for a combo box with four items.
                // A control without items, such as a group, gets -1 and therefore takes no value.
                const int limit = control->kind == Control::Check ? 1 : int(control->items.size()) - 1;
                if (option.value < 0 || option.value > limit)
                    continue;
                // Stored before the hook runs, so the hook finds the control already up to date.
                // It also stays chosen when a refused name makes the dialog appear again.
                control->selected = option.value;
                OnControlChosen(option.id, option.value);
            }
        }
        // A button that ends the dialog overrides the dialog's own result; after its IDOK the
        // names still have to pass ReadChosenNames.
        if (m_endCommand)
            result = m_endCommand;
        if (result != IDOK)
            return IDCANCEL;
        if (ReadChosenNames())
            return IDOK;
    }
}

// ---- project dialogs -------------------------------------------------------------------------

CDlgOpenProject::CDlgOpenProject(CWnd* parent)
    : CDlgOpenProjectBase(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, nullptr,
                          parent, false)
{
}

// The path is kept even while the preview is off, so that OnPreviewSwitch can load it later. The
// old picture is dropped before the checks, so an empty path, a folder or a missing file leaves
// preview kind 0 and no bitmap.
void CDlgOpenProject::OnSelectionChanged(const std::wstring& path)
{
    m_selected = path;
    m_bitmap.Clear();
    m_previewKind = 0;
    std::error_code ec;
    if (!m_previewOn || path.empty() ||
        !std::filesystem::is_regular_file(std::filesystem::path(hvn::win::WideToUtf8(path)), ec))
        return;
    m_previewKind = LoadFilePreview(path, m_bitmap, 128);
}

void CDlgOpenProject::OnPreviewSwitch(bool on)
{
    // Must be set before OnSelectionChanged is called, since that method loads nothing while the
    // flag is off.
    m_previewOn = on;
    if (on) {
        OnSelectionChanged(m_selected);
    } else {
        m_bitmap.Clear();
        m_previewKind = 0;
    }
}

CDlgOpenProjectVista::CDlgOpenProjectVista(CWnd* parent)
    : CDlgOpenProjectBase(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, nullptr,
                          parent, true)
{
}

// With a module active the mode is fixed to 0 and the combo box is hidden and disabled, so no
// answer reaches OnControlChosen and the remembered mode stays as it was. Otherwise the remembered
// mode replaces what m_openMode held.
INT_PTR CDlgOpenProjectBase::DoModal()
{
    const bool module = IsModuleActive();
    // The stored number may lie outside the four modes and is used as an item index, so it is
    // clamped: 7 becomes 3.
    m_openMode = module ? 0 : std::clamp(Recall(kProjectOpenMode), 0, 3);
    // The combo box has a different identifier in each form; OnControlChosen accepts both.
    const int comboId = m_vista ? kComboMain : 5519;
    Control group{kGroupMain, Control::Group, LoadedText(2238, L"").GetString(), {}, 0, m_showOpenMode, true, {}};
    Control combo{comboId, Control::Combo, L"", {kOpenModes[0], kOpenModes[1], kOpenModes[2], kOpenModes[3]},
                  m_openMode, m_showOpenMode && !module, !module, {}};
    AddControl(group);
    AddControl(combo);
    return m_vista ? DoModalVista() : CFileDialogCorvanForm::DoModal();
}

void CDlgOpenProjectBase::OnControlChosen(int id, int value)
{
    if (id == kComboMain || id == 5519) {
        m_openMode = value;
        Remember(kProjectOpenMode, value);
    }
}

CDlgSaveProject::CDlgSaveProject(LPCWSTR fileName, DWORD flags, CWnd* parent)
    : CDlgSaveProjectBase(FALSE, nullptr, fileName, flags, nullptr, parent, false)
{
}

CDlgSaveProjectVista::CDlgSaveProjectVista(LPCWSTR fileName, DWORD flags, CWnd* parent)
    : CDlgSaveProjectBase(FALSE, nullptr, fileName, flags, nullptr, parent, true)
{
}

INT_PTR CDlgSaveProjectBase::DoModal()
{
    AddControl(Control{kGroupMain, Control::Group, LoadedText(2239, L"").GetString(), {}, 0, true, true, {}});
    AddControl(Control{m_vista ? kComboMain : 5519, Control::Combo, L"", {kSaveOptions[0], kSaveOptions[1]}, 0, true,
                       true, {}});
    // Each run starts with the first item and the option off; only an answer given in this run
    // turns it on.
    m_secondOption = false;
    return m_vista ? DoModalVista() : CFileDialogCorvanForm::DoModal();
}

// The combo box has two items, so choosing item 1 sets the second option and going back to item 0
// clears it.
void CDlgSaveProjectBase::OnControlChosen(int id, int value)
{
    if (id == kComboMain || id == 5519)
        m_secondOption = value == 1 || (id == 5519 && value != 0);
}

// The caller owns the returned dialog and deletes it.
CDlgOpenProjectBase* CreateOpenProjectDialog(CWnd* parent)
{
    if (UseVistaFileDialogs())
        return new CDlgOpenProjectVista(parent);
    return new CDlgOpenProject(parent);
}

CDlgSaveProjectBase* CreateSaveProjectDialog(LPCWSTR fileName, DWORD flags, CWnd* parent)
{
    if (UseVistaFileDialogs())
        return new CDlgSaveProjectVista(fileName, flags, parent);
    return new CDlgSaveProject(fileName, flags, parent);
}

// ---- preview dialogs -------------------------------------------------------------------------

namespace {

std::function<FileExistsReply(const std::wstring&, bool)>& FileExistsQuestion()
{
    static std::function<FileExistsReply(const std::wstring&, bool)> ask;
    return ask;
}

std::function<void()>& ImportOptions()
{
    static std::function<void()> run;
    return run;
}

bool PathExists(const std::wstring& path)
{
    // With an error code the query does not throw; a path that cannot be queried counts as not
    // existing.
    std::error_code ec;
    // The program's paths are written the Windows way; the file system is asked in its own.
    return std::filesystem::exists(std::filesystem::path(hvn::win::ToFsPath(path)), ec);
}

// The installed question gets the bare file name and may return any of the answers, also for the
// whole series. The yes/no box shows the full path, and its reply never applies to all, so every
// further file is asked about.
FileExistsReply AskFileExists(const std::wstring& path, bool offerApplyToAll)
{
    if (const auto& ask = FileExistsQuestion()) {
        CString text;
        text.Format(LoadedText(1436, L"The file \"%s\" exists already. What do you want to do?"),
                    path.substr(NameStart(path)).c_str());
        return ask(std::wstring(text.GetString()), offerApplyToAll);
    }
    CString question;
    question.Format(LoadedText(34835, L"%s already exists.\nDo you want to replace it?"), path.c_str());
    const bool yes = AfxMessageBox(question, MB_YESNO | MB_ICONWARNING) == IDYES;
    return {yes ? FileExistsAnswers::kOverwrite : FileExistsAnswers::kCancel, false};
}

// The name part of a typed name (up to its last "."), as a file name: characters a file
// name cannot hold become "_", at most 256 characters.
std::wstring TypedFileName(const std::wstring& typed)
{
    // Only the last dot counts: "a.b.txt" gives "a.b" and ".txt" gives an empty name; without a
    // dot the whole text is kept. Since separators become "_", a typed "sub\part" turns into
    // "sub_part" and stays in the folder.
    std::wstring name = typed.substr(0, typed.find_last_of(L'.'));
    for (wchar_t& c : name)
        if (c < 32 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos)
            c = L'_';
    if (name.size() > 256)
        name.resize(256);
    return name;
}

} // namespace

void SetFileExistsQuestion(std::function<FileExistsReply(const std::wstring&, bool)> ask)
{
    FileExistsQuestion() = std::move(ask);
}

void SetFileDialogImportOptions(std::function<void()> run) { ImportOptions() = std::move(run); }

FileExistenceChecker::FileExistenceChecker() = default;
FileExistenceChecker::~FileExistenceChecker() = default;

// A path that does not exist passes without a question. When the result is false, the path is left
// as it came in.
bool FileExistenceChecker::Check(std::wstring& path, bool offerApplyToAll)
{
    if (!PathExists(path))
        return true;
    // Works on a copy, so an answer given without the apply-to-all box holds for this file only. A
    // kept "new name" answer skips the question, but the name is still asked for each file.
    int given = answer;
    if (given == 0) {
        const FileExistsReply reply = AskFileExists(path, offerApplyToAll);
        given = reply.answer;
        if (reply.applyToAll)
            answer = given;
    }
    switch (given) {
    case FileExistsAnswers::kOverwrite:
        return true;
    case FileExistsAnswers::kNewName:
        return AskNewName(path);
    case FileExistsAnswers::kAutomaticName:
        return MakeAutomaticName(path);
    default:
        return false;
    }
}

// Asks until the name is free or the user gives up. The extension is taken from the original path:
// for "part.stl" a typed "new.obj" gives "new.stl".
bool FileExistenceChecker::AskNewName(std::wstring& path)
{
    const size_t start = NameStart(path);
    const std::wstring folder = path.substr(0, start);
    std::wstring current = path.substr(start);
    const size_t dot = current.find_last_of(L'.');
    // The file keeps its kind whatever is typed.
    const std::wstring extension = dot == std::wstring::npos ? L"" : current.substr(dot);
    std::wstring candidate = path;
    // An empty typed name jumps to the condition at the end, where the candidate is still the name
    // last found to exist, and so the question comes again.
    do {
        CSaveRename rename;
        rename.m_message.Format(LoadedText(1442, L"\"%s\" exists already."), candidate.c_str());
        rename.m_label = LoadedText(540, L"New name:");
        rename.m_newName = current.c_str();
        if (rename.DoModal() != IDOK || rename.m_newName.IsEmpty())
            return false;
        const std::wstring typed = TypedFileName(std::wstring(rename.m_newName.GetString()));
        // A name of only an extension ("." or ".txt") names no file: asked again.
        if (typed.empty())
            continue;
        // Also becomes the proposed text of the next round if this name is taken too.
        current = typed + extension;
        candidate = folder + current;
    } while (PathExists(candidate));
    path = candidate;
    return !path.empty();
}

bool FileExistenceChecker::MakeAutomaticName(std::wstring& path)
{
    const size_t start = NameStart(path);
    const std::wstring folder = path.substr(0, start);
    // The list is made anew when the folder changes; within one folder it is kept, so the names
    // made up earlier in the series stay taken.
    if (!m_names || folder != m_namesFolder) {
        // The names already in the folder, once per folder of the series.
        m_namesFolder = folder;
        std::set<std::wstring> stems;
        std::error_code ec;
        // A bare file name has no folder part, and the current directory is listed then.
        const std::filesystem::path listed(hvn::win::ToFsPath(folder.empty() ? L"." : folder));
        // Opening and advancing both report through the error code, so an unreadable folder throws
        // nothing; the loop ends with the names found so far.
        for (std::filesystem::directory_iterator it(listed, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code status;
            if (!it->is_regular_file(status))
                continue;
            const std::wstring file = hvn::win::Utf8ToWide(it->path().filename().string());
            // Stored without extension, so "part.obj" in the folder also makes the stem "part"
            // taken for a new "part.stl".
            stems.insert(file.substr(0, file.find_last_of(L'.')));
        }
        m_names = std::make_unique<CorvanCore::UniquePartNames>();
        m_names->InitUniquePartNamesFromSet(stems, 0, false, 1);
    }
    const std::wstring file = path.substr(start);
    const size_t dot = file.find_last_of(L'.');
    const std::wstring stem = file.substr(0, dot), extension = dot == std::wstring::npos ? L"" : file.substr(dot);
    // Files may have come into the folder since it was listed (a typed name of the series):
    // each made name is taken, so the next one differs until one is free.
    std::wstring candidate;
    do {
        std::wstring name = stem;
        m_names->MakeUniquePartName(name);
        candidate = folder + name + extension;
    } while (PathExists(candidate));
    path = candidate;
    return true;
}

CFileDialogPreviewBase::CFileDialogPreviewBase(BOOL openDialog, DWORD flags, CWnd* parent, bool vistaStyle)
    : CFileDialogCorvanForm(openDialog, nullptr, nullptr, flags, nullptr, parent, vistaStyle)
{
    m_settings.dialog = this;
    // Reached through Settings(), the checker can be replaced or reset; without one, existing
    // files are not asked about here and the dialog keeps its own overwrite question.
    m_settings.existenceChecker = std::make_unique<FileExistenceChecker>();
}

CFileDialogPreviewBase::~CFileDialogPreviewBase() = default;

int CFileDialogPreviewBase::GetExistenceAnswer() const
{
    return m_settings.existenceChecker ? m_settings.existenceChecker->answer : 0;
}

void CFileDialogPreviewBase::SetExistenceAnswer(int answer)
{
    if (m_settings.existenceChecker)
        m_settings.existenceChecker->answer = answer;
}

// Returns IDOK, IDCANCEL, or 3 when the dialog was confirmed but the existence check said no. The
// check may rename the file, and the new name goes to m_resultPath only, not to the result text.
INT_PTR CFileDialogPreviewBase::ValidateSave(INT_PTR result)
{
    if (result != IDOK)
        return IDCANCEL;
    m_resultPath = static_cast<LPCWSTR>(m_result);
    if (!m_settings.existenceChecker)
        return IDOK;
    return m_settings.existenceChecker->Check(m_resultPath, m_settings.resultMode != 1) ? IDOK : 3;
}

INT_PTR CFileDialogPreviewBase::DoModal()
{
    const bool open = IsOpenDialog();
    // A save asks about an existing file itself, after the dialog (with a new name and "apply
    // to all"): the dialog's own question would ask the same first. The caller's flags stay.
    struct FlagsKept {
        OPENFILENAMEW& ofn;
        const DWORD flags;
        // Runs on every way out of DoModal and puts back only the overwrite bit, if it was set;
        // other flags changed during the run stay changed.
        ~FlagsKept() { ofn.Flags |= flags & OFN_OVERWRITEPROMPT; }
    } kept{m_ofn, m_ofn.Flags};
    if (!open && m_settings.existenceChecker)
        m_ofn.Flags &= ~DWORD(OFN_OVERWRITEPROMPT);
    if (m_vista) {
        if (open) {
            if (m_settings.layoutVariant == 1)
                AddControl(Control{kComboMain, Control::Radio, LoadedText(2240, L"").GetString(), {1352, 1063}, 0,
                                   true, true, {RadioText(1352), RadioText(1063)}});
            else if (m_settings.layoutVariant == 0)
                AddControl(Control{kComboMain, Control::Radio, LoadedText(2240, L"").GetString(),
                                   {1063, 1064, 1352, 1065}, 0, true, true,
                                   {RadioText(1063), RadioText(1064), RadioText(1352), RadioText(1065)}});
            const bool module = IsModuleActive();
            // Three modes are offered here, one fewer than for projects, so a stored 3 is cut to
            // 2.
            m_settings.openModeIndex = module ? 0 : std::clamp(Recall(kPartOpenMode), 0, 2);
            if (!module)
                AddControl(Control{kComboOpenMode, Control::Combo, LoadedText(2245, L"").GetString(),
                                   {kOpenModes[0], kOpenModes[1], kOpenModes[2]},
                                   m_settings.openModeIndex, m_settings.layoutVariant == 0, true, {}});
            if (m_settings.offerCheckBox)
                AddControl(Control{kOfferedCheck, Control::Check, LoadedText(kOfferedCheck, L"").GetString(), {}, 1,
                                   true, true, {}});
        } else {
            AddControl(Control{kComboLoadOption, Control::Combo, L"", {kLoadOption1, kLoadOption2},
                               Recall(kLoadOption) ? 1 : 0, m_settings.showLoadOption, m_settings.showLoadOption,
                               {kLoadOptionTexts[0], kLoadOptionTexts[1]}});
        }
        AddControl(Control{kOptionsButton, Control::Button, LoadedText(2248, L"").GetString(), {}, 0,
                           m_settings.showOptionsButton,
                           m_settings.showOptionsButton, {}});
        // OfferControls never shows these two, but they must be in the list, because DoModalVista
        // accepts only options whose control it finds there.
        AddControl(Control{kAcceptButton, Control::Button, L"", {}, 0, true, true, {}});
        AddControl(Control{kCancelButton, Control::Button, L"", {}, 0, true, true, {}});
        // The choice is an index into kRadioItems, not the position in the dialog, and the two
        // orders differ: with two items, position 0 is 1352 and gives 3; with four items it is
        // 1063 and gives 0. Without a radio list the choice stays 0.
        m_settings.radioChoice = 0;
        if (const Control* radio = FindControl(kComboMain))
            m_settings.radioChoice = IndexOf(kRadioItems, 4, radio->items[size_t(radio->selected)]);
        INT_PTR result = DoModalVista();
        bool refused = false;
        if (!open) {
            if (result == IDOK) {
                result = ValidateSave(result);
                refused = result == 3;
            } else {
                result = IDCANCEL;
            }
        }
        if (const Control* check = FindControl(kOfferedCheck))
            m_settings.checkBoxState = check->selected != 0;
        // Present in save dialogs only. The first item gives mode 2 for a confirmed save, also a
        // refused one, which is then reported as IDCANCEL, and mode 3 for a cancelled one. The
        // second item gives mode 1 and leaves the result as it is, so a refused save returns 3.
        if (const Control* load = FindControl(kComboLoadOption)) {
            if (load->selected == 0) {
                Remember(kLoadOption, 0);
                m_settings.resultMode = result == IDOK || refused ? 2 : 3;
                if (refused)
                    result = IDCANCEL;
            } else {
                Remember(kLoadOption, 1);
                m_settings.resultMode = 1;
            }
        }
        return result;
    }
    const INT_PTR result = CFileDialogCorvanForm::DoModal();
    if (open)
        return result;
    return ValidateSave(result);
}

// DoModalVista has already checked the value against the number of items, so it can serve as an
// index here. Position 2 of the four radio items is 1352, which gives choice 3.
void CFileDialogPreviewBase::OnControlChosen(int id, int value)
{
    Control* control = FindControl(id);
    if (id == kComboOpenMode) {
        m_settings.openModeIndex = value;
        Remember(kPartOpenMode, value);
    } else if (id == kComboMain && control && control->kind == Control::Radio) {
        m_settings.radioChoice = IndexOf(kRadioItems, 4, control->items[size_t(value)]);
    }
}

// The options button leaves the dialog open; accept and cancel set m_endCommand, which
// DoModalVista puts in place of the dialog's result.
void CFileDialogPreviewBase::OnButtonPressed(int id)
{
    if (id == kOptionsButton) {
        if (ImportOptions())
            ImportOptions()();
    } else if (id == kAcceptButton) {
        m_settings.resultMode = 2;
        m_endCommand = IDOK;
    } else if (id == kCancelButton) {
        m_settings.resultMode = 3;
        m_endCommand = IDCANCEL;
    }
}

INT_PTR CFileDialogPreviewBase::ResolveResult()
{
    const int mode = m_settings.resultMode;
    if (mode == 0 || mode == 1) {
        m_resultPath = static_cast<LPCWSTR>(GetPathName());
        return IDOK;
    }
    if (mode != 2)
        return IDCANCEL;
    const std::wstring chosen = static_cast<LPCWSTR>(GetPathName());
    const size_t start = NameStart(chosen);
    std::wstring name = chosen.substr(start);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    // The extension of the chosen filter's first pattern, else the default one.
    std::wstring extension;
    // The filter alternates descriptions and patterns: "Text (*.txt)|*.txt||" splits into "Text
    // (*.txt)", "*.txt" and two empty parts.
    std::vector<std::wstring> parts;
    for (size_t at = 0;;) {
        const size_t bar = m_filterText.find(L'|', at);
        parts.push_back(m_filterText.substr(at, bar == std::wstring::npos ? std::wstring::npos : bar - at));
        if (bar == std::wstring::npos)
            break;
        at = bar + 1;
    }
    // The filter index counts from 1, and 0 is taken as the first entry. Entry n has its pattern
    // at 2n-1, so entry 2 reads part 3; an index beyond the filter leaves the extension to the
    // default.
    const size_t index = m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1;
    if (2 * index - 1 < parts.size()) {
        std::wstring pattern = parts[2 * index - 1];
        // Only the first of several patterns counts: "*.stl;*.obj" gives ".stl". A pattern such as
        // "*.*" has a star after its dot, names no extension and leads to the default one.
        pattern = pattern.substr(0, pattern.find(L';'));
        const size_t pdot = pattern.find_last_of(L'.');
        if (pdot != std::wstring::npos && pattern.find(L'*', pdot) == std::wstring::npos)
            extension = pattern.substr(pdot);
    }
    if (extension.empty() && !GetDefaultExtension().empty())
        extension = L"." + GetDefaultExtension();
    // The chosen extension is replaced, not added to: "C:\out\part.old" with ".stl" gives
    // "C:\out\part.stl". The check that follows may change this path once more.
    m_resultPath = chosen.substr(0, start) + name + extension;
    if (m_settings.existenceChecker && !m_settings.existenceChecker->Check(m_resultPath, true))
        return IDCANCEL;
    return IDOK;
}

CFileDialogPreviewVista::CFileDialogPreviewVista(BOOL openDialog, DWORD flags, CWnd* parent)
    : CFileDialogPreviewBase(openDialog, flags, parent, true)
{
}

void SetDialogFileName(CFileDialogCorvanForm& dialog, const CString& text)
{
    dialog.SetFileNameBufferText(text);
}
