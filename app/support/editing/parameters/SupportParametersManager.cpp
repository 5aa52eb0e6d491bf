/*
 * Keeps the registry of parameter pages, finds the surface they edit and moves values between
 * pages, surface, named sets and machine. Apply, load and reset meet in StorePagesIntoSurface: the
 * grouped pages write over a base set, and the surface takes the result and is rebuilt as one undo
 * step. Because the pages' values win over the base, load and reset must fill the pages before
 * they store. The current support and surface are looked up again on each call, since undo or
 * deletion may have removed them in the meantime.
 */
#include "support/editing/parameters/SupportParametersManager.h"

#include <algorithm>
#include <iterator>

#include "machines/MSAXMachine.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/editing/parameters/SupportParametersPage.h"
#include "support/editing/parameters/SupportParametersTypePage.h"
#include "ui/controlkit/docking/CDockToolBox.h"

namespace {

// Set by the constructor and cleared by the destructor of the manager it points to; a manager made
// later replaces an earlier one.
CorvanSupportParametersManager* g_manager = nullptr;

struct PageRow {
    const wchar_t* name;
    // Not read for the Type and PostProcessing rows: IsPageOfferedInMenu answers for those two
    // before it reaches the table.
    bool offered;
};
// By page number 1-14.
constexpr PageRow kPageRows[] = {
    {L"Support.View.Toolsheet.SupportParameters.Type", true},
    {L"Support.View.Toolsheet.SupportParameters.Block", true},
    {L"Support.View.Toolsheet.SupportParameters.Line", true},
    {L"Support.View.Toolsheet.SupportParameters.LineSpecial", true},
    {L"Support.View.Toolsheet.SupportParameters.Point", true},
    {L"Support.View.Toolsheet.SupportParameters.Web", true},
    {L"Support.View.Toolsheet.SupportParameters.Contour", true},
    {L"Support.View.Toolsheet.SupportParameters.Gusset", true},
    {L"Support.View.Toolsheet.SupportParameters.Combi", true},
    {L"Support.View.Toolsheet.SupportParameters.Common", false},
    {L"Support.View.Toolsheet.SupportParameters.Advanced", true},
    {L"Support.View.Toolsheet.SupportParameters.Cones", true},
    {L"Support.View.Toolsheet.SupportParameters.PostProcessing", true},
    {L"Support.View.Toolsheet.SupportParameters.Volume", true},
};

// The pages whose remembered visibility is restored, in this order.
constexpr int32_t kRestoredPages[] = {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14};

// The selected bit of a wall's flags.
constexpr uint16_t kWallSelected = 0x100;

// Also false for -1, the type reported when there is no current surface.
bool IsStructureType(int32_t type)
{
    return type >= 13 && type <= 16;
}

// The surface's generated structure has elements and every one of them is marked: the user
// chose it element by element, which applying would throw away.
bool HasMarkedStructure(const MSupportSurface& surface)
{
    // Counted so that a surface with nothing generated gives false at the end; otherwise "all
    // marked" would hold for an empty structure and the user would be asked about nothing.
    size_t elements = 0;
    for (const auto& plane : surface.planes) {
        ++elements;
        if (!(plane->flags & kWallSelected))
            return false;
    }
    // These two meshes are optional: a null one is neither counted nor held against the result.
    for (const SupportStlItem* item : {surface.meshes.volumeItem.get(), surface.meshes.thicknessItem.get()})
        if (item) {
            ++elements;
            if (!item->selected)
                return false;
        }
    for (const auto& item : surface.meshes.items)
        if (item) {
            ++elements;
            if (!item->selected)
                return false;
        }
    return elements > 0;
}

// The support is only compared by address and never dereferenced, so the pointer may belong to a
// support that no longer exists. Null comes back for a null support, without an active data set,
// or when no part in it carries the support.
CorvanCore::Part* PartCarrying(const MSupport* support)
{
    CorvanCore::DataSet* set = support ? SupportGeneration::ActiveSupportDataSet() : nullptr;
    if (!set)
        return nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && SupportGeneration::GetPartSupport(part) == support)
            return part;
    return nullptr;
}

const SupportBuildParameters* MachineBuildParameters()
{
    MachineLayer::IMachine* machine = MachineLayer::GetMachine(SupportGeneration::ActiveSupportDataSet());
    return machine ? &machine->GetMachineDefinition().GetSupport().build : nullptr;
}

} // namespace

CorvanSupportParametersManager* GetSupportParametersManager()
{
    return g_manager;
}

// The store receives this manager as its ISupportTypeChoice, through which it can ask for the type
// chosen on the Type page. The global pointer is set only after the store has been constructed.
CorvanSupportParametersManager::CorvanSupportParametersManager(std::wstring libraryFile)
    : m_store(std::make_unique<SupportParameterSetStore>(this, std::move(libraryFile)))
{
    g_manager = this;
}

// The page objects are not deleted here, only forgotten, because the tool-sheet manager owns them.
CorvanSupportParametersManager::~CorvanSupportParametersManager()
{
    // If a newer manager has registered itself since, its pointer must stay.
    if (g_manager == this)
        g_manager = nullptr;
    m_visible.clear();
    // The store was given a pointer to this manager, so it goes while the manager's other members
    // still exist.
    m_store.reset();
    m_pages.clear();
}

std::wstring CorvanSupportParametersManager::DefaultLibraryFile()
{
    return hvn::win::Utf8ToWide(hvn::win::UserConfigFolder()) + L"/SupportParameterSets.xml";
}

const wchar_t* CorvanSupportParametersManager::SheetName(int32_t number)
{
    // Page numbers start at 1 and rows at 0, so page 14 reads row 13. Numbers such as 0 and 15
    // give an empty string, never null.
    return number >= 1 && number < SupportPageCount ? kPageRows[number - 1].name : L"";
}

int32_t CorvanSupportParametersManager::PageIdFromSheetName(const std::wstring& name)
{
    // The match is exact, including case. The name in row 4 (Point) gives page 5.
    for (size_t i = 0; i < std::size(kPageRows); ++i)
        if (name == kPageRows[i].name)
            return int32_t(i) + 1;
    return SupportPageNone;
}

bool CorvanSupportParametersManager::IsPageOfferedInMenu(int32_t number)
{
    // Rejects the Type page (1) as well as numbers outside the table, so the row lookup below
    // stays in range.
    if (number < SupportPageBlock || number >= SupportPageCount)
        return false;
    if (number == SupportPagePostProcessing) {
        // Decided by the surface current when the page is made.
        return IsStructureType(CurrentSurfaceType());
    }
    return kPageRows[number - 1].offered;
}

CDockToolPage* CorvanSupportParametersManager::GetOrCreatePage(const std::wstring& name)
{
    const int32_t number = PageIdFromSheetName(name);
    // A page is made once per number; later requests get the same object until DestroyAllPages
    // empties the map.
    if (auto found = m_pages.find(number); found != m_pages.end())
        return found->second;
    CDockToolPage* page = nullptr;
    if (number == SupportPageType) {
        page = new CToolPageSupportParametersType();
    } else {
        auto* grouped = new CToolPageSupportParameters(number, name);
        // Evaluated once, at creation: a later change of the current surface does not alter the
        // menu offer of a page that exists.
        grouped->SetOfferedInMenu(IsPageOfferedInMenu(number));
        // Must be handed over before the page's window is made, because OnInitDialog uses the
        // maker to add the sub-pages.
        grouped->SetSubPageMaker(m_maker);
        page = grouped;
    }
    m_pages[number] = page;
    return page;
}

CDockToolPage* CorvanSupportParametersManager::FindPage(int32_t number) const
{
    const auto found = m_pages.find(number);
    return found == m_pages.end() ? nullptr : found->second;
}

CToolPageSupportParametersType* CorvanSupportParametersManager::GetTypePage() const
{
    return dynamic_cast<CToolPageSupportParametersType*>(FindPage(SupportPageType));
}

CDockToolBox* CorvanSupportParametersManager::GetTypePageToolBox() const
{
    const CToolPageSupportParametersType* page = GetTypePage();
    return page ? page->GetParentToolBox() : nullptr;
}

CSupportParameterSubPage* CorvanSupportParametersManager::FindSubPage(int32_t identifier) const
{
    // The map is ordered by page number, which decides between two sub-pages with the same
    // identifier. The Type page fails the cast and is skipped.
    for (const auto& [number, page] : m_pages)
        if (const auto* grouped = dynamic_cast<const CToolPageSupportParameters*>(page))
            if (CSupportParameterSubPage* found = grouped->FindSubPageById(identifier))
                return found;
    return nullptr;
}

void CorvanSupportParametersManager::ShowPage(int32_t number, bool show, bool activate)
{
    CDockToolPage* page = FindPage(number);
    // Done for hiding as well as for showing, so a grouped page starts from its first sub-page
    // when it comes back.
    if (auto* grouped = dynamic_cast<CToolPageSupportParameters*>(page))
        grouped->SelectFirstSubPage();
    CDockToolBox* box = page ? page->GetParentToolBox() : nullptr;
    SetToolPageShownInBox(page, show, activate, box ? box->GetTopLevelFrame() : nullptr);
}

CDockToolPage* CorvanSupportParametersManager::GetActiveTypeBoxPage() const
{
    const CDockToolBox* box = GetTypePageToolBox();
    // A negative selection means that no page in the box is selected.
    return box && box->GetCurSel() >= 0 ? box->GetActivePage() : nullptr;
}

void CorvanSupportParametersManager::DisableTypePage()
{
    if (CToolPageSupportParametersType* page = GetTypePage())
        page->EnableControls(false);
}

bool CorvanSupportParametersManager::IsPageVisible(int32_t number) const
{
    const auto found = m_visible.find(number);
    return found != m_visible.end() && found->second;
}

void CorvanSupportParametersManager::RestorePageVisibility()
{
    for (int32_t number : kRestoredPages) {
        // Leaves a remembered value alone and enters false for a page that has none, so pages
        // never shown by the user start hidden.
        const bool visible = m_visible.try_emplace(number, false).first->second;
        // Shown without activation, so that restoring several pages does not bring each to the
        // front in turn.
        ShowPage(number, visible, false);
    }
}

// The remembered visibility in m_visible is kept, so RestorePageVisibility can apply it to pages
// made again afterwards.
void CorvanSupportParametersManager::DestroyAllPages()
{
    for (auto& [number, page] : m_pages)
        if (page)
            page->DestroyPage();
    m_pages.clear();
}

MSupport* CorvanSupportParametersManager::GetCurrentSupport()
{
    // A support the set parts no longer carry (after undo, or deleted) is forgotten.
    if (m_support && !PartCarrying(m_support))
        m_support = nullptr;
    // The fallback is not written to m_support, so it keeps following the selection until a
    // support is set explicitly.
    return m_support ? m_support : SupportGeneration::GetPartSupport(SupportGeneration::FirstSelectedPart());
}

MSupportSurface* CorvanSupportParametersManager::GetCurrentSurface()
{
    MSupport* support = GetCurrentSupport();
    MSupportSurface* surface = support ? support->currentSurface : nullptr;
    if (!surface)
        return nullptr;
    const auto& surfaces = support->Surfaces();
    // The pointer is looked up by address among the surfaces the support holds before anything
    // reads through it; one that is no longer among them counts as no surface.
    const bool held = std::any_of(surfaces.begin(), surfaces.end(), [surface](const auto& s) { return s.get() == surface; });
    return held ? surface : nullptr;
}

int32_t CorvanSupportParametersManager::CurrentSurfaceType()
{
    const MSupportSurface* surface = GetCurrentSurface();
    return surface ? surface->supportType : -1;
}

// Reads the choice the page already holds, without first fetching it from the controls as
// GetSelectedType does. That keeps it const and usable while the buttons are being updated.
int CorvanSupportParametersManager::ChosenType() const
{
    const CToolPageSupportParametersType* page = GetTypePage();
    return page ? page->GetSelectedType() : 0;
}

bool CorvanSupportParametersManager::HasMachineParameters()
{
    return MachineBuildParameters() != nullptr;
}

bool CorvanSupportParametersManager::MachineUsesAlternativeApply()
{
    // No machine definition carries the flag: the usual pair shows.
    return false;
}

void CorvanSupportParametersManager::SetViewFromAbove(bool above)
{
    if (CToolPageSupportParametersType* page = GetTypePage())
        page->SetViewFromAbove(above);
}

void CorvanSupportParametersManager::RefreshTypePage()
{
    if (!GetCurrentSupport())
        DisableTypePage();
    if (CToolPageSupportParametersType* page = GetTypePage())
        page->RefreshPreview();
}

void CorvanSupportParametersManager::RefreshPostProcessingPage()
{
    // Calls the activation handler directly, without making the page the active one. A page that
    // has no window yet is left alone.
    if (CDockToolPage* page = FindPage(SupportPagePostProcessing); page && page->m_hWnd)
        page->OnSetActive();
}

int CorvanSupportParametersManager::GetSelectedType()
{
    CToolPageSupportParametersType* page = GetTypePage();
    if (!page)
        return 0;
    // Brings the choice from the controls into the page's members first, which is possible only
    // while the window exists.
    if (page->m_hWnd)
        page->UpdateData(TRUE);
    return page->GetSelectedType();
}

// Only grouped pages take the set. Each also records the surface's present parameters as its shown
// state, so the store that follows does not reload the page and lose the values just loaded.
void CorvanSupportParametersManager::LoadPagesFrom(const SupportBuildParameters& set)
{
    for (auto& [number, page] : m_pages)
        if (auto* grouped = dynamic_cast<CToolPageSupportParameters*>(page))
            grouped->LoadFromParameters(&set);
}

namespace {

// One undo step: the pages' values over `base` become the surface's parameters and the
// surface is built again from them.
void StorePagesIntoSurface(const std::map<int32_t, CDockToolPage*>& pages, MSupportSurface& surface,
                           const SupportBuildParameters& base)
{
    // Copied before anything changes, because `base` may be the surface's own parameters. Values
    // that no page holds keep what the base gave them.
    SupportBuildParameters parameters = base;
    // The pages must be read before the surface's parameters are assigned. Each compares its shown
    // copy with the surface when storing; after an assignment it would see a difference, reload,
    // and drop what the user typed.
    for (const auto& [number, page] : pages)
        if (auto* grouped = dynamic_cast<CToolPageSupportParameters*>(page))
            grouped->StoreToParameters(&parameters);
    {
        // The step closes at the end of this block, so it covers the new parameters and the
        // rebuild but not the refresh after it.
        CorvanCore::UndoableActionScope step(CorvanSupportParametersManager::kParametersKind);
        surface.parameters = parameters;
        surface.TakeSurfaceOffsets();
        surface.Rebuild();
    }
    SupportGeneration::RefreshAfterSupportEdit(surface.owner ? surface.owner->mesh : nullptr);
    // After the refresh, which measures the surface again (its centre is a parameter too).
    for (const auto& [number, page] : pages)
        if (auto* grouped = dynamic_cast<CToolPageSupportParameters*>(page))
            grouped->TakeShownState();
}

} // namespace

bool CorvanSupportParametersManager::ApplyParameters(bool withoutWarning)
{
    MSupportSurface* surface = GetCurrentSurface();
    if (!surface)
        return false;
    // The question comes only when every element is marked; a single unmarked one lets the apply
    // go ahead without asking. Any answer but Yes leaves pages and surface as they were.
    if (!withoutWarning && HasMarkedStructure(*surface) &&
        AfxMessageBox(kApplyOverEditsQuestion, MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    StorePagesIntoSurface(m_pages, *surface, surface->parameters);
    return true;
}

bool CorvanSupportParametersManager::SaveParameterSet()
{
    MSupport* support = GetCurrentSupport();
    MSupportSurface* surface = GetCurrentSurface();
    // A current surface implies a support, so `support` can be used below without its own check.
    if (!surface)
        return false;
    const auto& surfaces = support->Surfaces();
    const auto selected = std::count_if(surfaces.begin(), surfaces.end(), [](const auto& s) { return s->selected; });
    if (selected != 1) {
        AfxMessageBox(kSaveNeedsOneSurface, MB_OK);
        return false;
    }
    // Takes the parameters stored in the surface: edits still standing in the page fields are not
    // included until they are applied.
    return m_store->SaveNamed(surface->parameters, AfxGetMainWnd());
}

bool CorvanSupportParametersManager::LoadParameterSet()
{
    MSupportSurface* surface = GetCurrentSurface();
    if (!surface)
        return false;
    SupportBuildParameters loaded;
    if (!m_store->LoadNamed(&loaded, AfxGetMainWnd()))
        return false;
    // The pages are filled before the type is checked. For types 13 to 15 the loaded values
    // therefore appear in the pages, but the surface is not rebuilt and the result is false.
    LoadPagesFrom(loaded);
    const int32_t type = surface->supportType;
    if (type >= 13 && type <= 15)
        return false;
    // The loaded set is the base, so values no page shows also come from it rather than from the
    // surface.
    StorePagesIntoSurface(m_pages, *surface, loaded);
    return true;
}

bool CorvanSupportParametersManager::ResetParameters()
{
    // Asked before the surface and the machine are looked up, so a confirmed reset can still
    // return false.
    if (AfxMessageBox(kResetQuestion, MB_OKCANCEL) != IDOK)
        return false;
    MSupportSurface* surface = GetCurrentSurface();
    const SupportBuildParameters* machine = MachineBuildParameters();
    if (!surface || !machine)
        return false;
    // A copy, so the pages and the rebuild work from a set of their own and not from the machine's
    // definition.
    const SupportBuildParameters defaults = *machine;
    // The defaults must reach the pages first; otherwise the store would write the old field
    // values back over them.
    LoadPagesFrom(defaults);
    StorePagesIntoSurface(m_pages, *surface, defaults);
    return true;
}
