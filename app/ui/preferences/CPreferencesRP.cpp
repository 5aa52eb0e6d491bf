/*
 * Builds the application's tree of preference chapters, registers it as the process-wide root and
 * answers lookups by chapter path and value name. The constructor hands its chapters to
 * AddChapter, which links them into the tree and takes ownership, and it keeps raw pointers to the
 * few parts needed later. FindValue and SetValue share FindValueElement, which walks the path with
 * FindChapterPath and then asks the chapter for the element. Resetting and change detection are
 * passed on to the top-level chapters.
 */
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/EditionChapters.h"
#include "ui/preferences/chapters/HoldrexChapters.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/chapters/MouseModeShortcutChapters.h"
#include "ui/preferences/chapters/NestingChapters.h"
#include "ui/preferences/chapters/PricoraChapters.h"
#include "ui/preferences/chapters/TalbrookChapter.h"
#include "ui/preferences/chapters/ToolingChapters.h"

namespace {
// The registered root. The constructor puts the new root here and remembers the one it replaces in
// m_previous, which the destructor puts back.
CPreferencesRP* g_root = nullptr;
} // namespace

CPreferencesRP::CPreferencesRP() : CPreferenceRoot(L"preferences")
{
    // Makes a bare chapter for groups too small for a class of their own. Its elements are added
    // before it is moved into AddChapter, because the local pointer is null afterwards.
    const auto empty = [](const wchar_t* tag) { return std::make_unique<CPreferencesChapterRP>(tag); };
    AddChapter(std::make_unique<CPreferencesRPCorvan>());
    auto general = std::make_unique<CPreferencesRPGeneral>();
    // The raw pointers taken from here on outlive the move below: moving a unique_ptr hands over
    // ownership but leaves the chapter at its address, and m_chapters keeps it.
    m_general = general.get();
    // The set name and its folder are the root's: the lookup fills them, the file never does.
    m_profilesName = &general->workingFolders->ProfilesName();
    m_profilesFolder = &general->workingFolders->ProfilesFolder();
    m_fixProfilesFolder = general->workingFolders->fixProfilesFolder;
    m_machinesUserFolder = general->workingFolders->machinesUserFolder;
    m_loggingFolder = general->logging->folder;
    m_customColors = general->other->customColors;
    AddChapter(std::move(general));
    AddChapter(MakeViewChapter());
    AddChapter(std::make_unique<CPreferencesRPExport>());
    AddChapter(std::make_unique<CPreferencesRPImport>());
    // The materials chapter sits one level down, inside the visualisation chapter, so its address
    // comes back through the argument.
    AddChapter(MakeVisualisationChapter(&m_materials));
    AddChapter(MakeCadOperationsChapter());
    AddChapter(std::make_unique<CPreferencesRPTooling>());
    AddChapter(std::make_unique<CPreferencesRPPricora>());
    AddChapter(std::make_unique<CPreferencesRPHoldrex>());
    AddChapter(MakeHearingAidsChapter());
    AddChapter(MakeSnappingChapter());
    AddChapter(std::make_unique<CPreferencesRPMeasurements>());
    AddChapter(MakeSupportGenerationChapter());
    AddChapter(MakeNestingChapter());
    auto dialogSettings = std::make_unique<CPreferencesRPDialogSettings>();
    m_dialogSettings = dialogSettings.get();
    AddChapter(std::move(dialogSettings));
    // The order system's version name; kept for it, read by nothing here.
    auto ordrix = empty(L"Ordrix_Module");
    ordrix->AddSimple<std::wstring>(L"m_ordrix_version_name", std::wstring());
    AddChapter(std::move(ordrix));
    AddChapter(MakeModuleSettingsChapter());
    AddChapter(std::make_unique<CPreferencesRPCorvanLite>());
    // Where the support-generation program is installed.
    auto pylonix = empty(L"Pylonix");
    pylonix->AddSimple<std::wstring>(L"browse_map", std::wstring(L"C:\\Program Files\\Harrowgrove\\Pylonix"));
    AddChapter(std::move(pylonix));
    // The job tool's front end; found in the registry when it names none.
    auto quenly = empty(L"Quenly");
    quenly->AddSimple<std::wstring>(L"quenly_gui_executable", std::wstring());
    AddChapter(std::move(quenly));
    AddChapter(std::make_unique<CPreferencesRPTalbrook>());
    AddChapter(std::make_unique<CPreferencesRPEOS>());
    // Made before any file is read, so that a file's mode shortcuts find their list.
    EnsureModeShortcutList(*this);
    // The old root has to be saved before g_root is overwritten, or the destructor could not
    // register it again.
    m_previous = g_root;
    g_root = this;
}

CPreferencesRP::~CPreferencesRP()
{
    // A root that is not the registered one leaves the registration alone when it goes.
    if (g_root == this)
        g_root = m_previous;
}

CPreferencesRP* CPreferencesRP::GetInstance()
{
    // The result of new is not stored here because the constructor itself sets g_root.
    if (!g_root)
        new CPreferencesRP();
    return g_root;
}

CPreferencesChapterRP* CPreferencesRP::AddChapter(std::unique_ptr<CPreferencesChapterRP> chapter)
{
    if (!chapter)
        return nullptr;
    // Taken before the move, which empties the parameter. _Insert gets the bare pointer and
    // m_chapters the ownership, so the chapter lives as long as its entry there.
    CPreferencesChapterRP* raw = chapter.get();
    _Insert(raw);
    m_chapters.push_back(std::move(chapter));
    return raw;
}

CPreferenceChapter* CPreferencesRP::FindChapterPath(const std::wstring& path) const
{
    // Takes one tag per round: for "Visualisation/Materials" the root is asked for
    // "Visualisation", then that chapter for "Materials". A missing step makes the pointer null,
    // which ends the loop and becomes the result.
    const CPreferenceChapter* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t slash = path.find(L'/', start);
        const std::wstring tag = path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        at = at->FindChapter(tag);
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    // The walk starts at a const root, so the pointer is const; the cast gives callers a chapter
    // they can change.
    return const_cast<CPreferenceChapter*>(at);
}

CPreferencesChapterRP* CPreferencesRP::EnsureChapterPath(const std::wstring& path)
{
    // Null stands for the root itself until the first step is done, which is why lookup and
    // insertion below each have two forms.
    CPreferencesChapterRP* at = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find(L'/', start);
        const std::wstring tag = path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        CPreferenceChapter* found = at ? at->FindChapter(tag) : FindChapter(tag);
        auto* chapter = dynamic_cast<CPreferencesChapterRP*>(found);
        if (found && !chapter)
            return nullptr;
        if (!chapter) {
            auto made = std::make_unique<CPreferencesChapterRP>(tag.c_str());
            // A missing first step goes through the root's own AddChapter and so into m_chapters,
            // where resetting and change detection reach it.
            chapter = at ? at->AddChapter(std::move(made)) : AddChapter(std::move(made));
        }
        at = chapter;
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    return at;
}

void CPreferencesRP::ResetToDefaults()
{
    for (auto& chapter : m_chapters)
        chapter->ResetToDefaults();
}

void CPreferencesRP::TakeMonitorSnapshot()
{
    for (auto& chapter : m_chapters)
        chapter->TakeMonitorSnapshot();
}

bool CPreferencesRP::HasMonitoredChanges(const wchar_t* filter) const
{
    // Stops at the first chapter that reports a change; the filter is handed on as it came, null
    // included.
    for (const auto& chapter : m_chapters)
        if (chapter->HasMonitoredChanges(filter))
            return true;
    return false;
}

IPreferenceValueRP* CPreferencesRP::FindValueElement(const std::wstring& chapter, const std::wstring& name) const
{
    CPreferenceChapter* c = FindChapterPath(chapter);
    if (!c)
        return nullptr;
    // Listed elements come first; FindUnlisted is asked only when that fails and the chapter is of
    // the application's own kind.
    CPreferenceElement* e = c->FindElement(name);
    if (!e)
        if (auto* rp = dynamic_cast<CPreferencesChapterRP*>(c))
            e = rp->FindUnlisted(name);
    // Casting null gives null, so an unknown name and an element without the value interface look
    // the same to the caller.
    return dynamic_cast<IPreferenceValueRP*>(e);
}

std::optional<CorvanCore::PreferenceValue> CPreferencesRP::FindValue(const std::wstring& chapter,
                                                                     const std::wstring& name) const
{
    if (IPreferenceValueRP* e = FindValueElement(chapter, name))
        return e->GetPreferenceValue();
    return std::nullopt;
}

bool CPreferencesRP::SetValue(const std::wstring& chapter, const std::wstring& name,
                              const CorvanCore::PreferenceValue& value)
{
    // The result is false both when there is no such element and when the element refuses the
    // value.
    IPreferenceValueRP* e = FindValueElement(chapter, name);
    return e && e->SetPreferenceValue(value);
}

std::optional<MMaterial> CPreferencesRP::GetCurrentPartMaterial() const
{
    if (!m_materials)
        return std::nullopt;
    // Reads the material without moving the counter on, so repeated calls stay on the same one
    // until GetNextPartMaterial advances it.
    return m_materials->GetCurrentMaterial();
}
