/*
 * Runs the pages that import, unload, duplicate and pick and place parts, and maps a page entry's
 * kind to the page object created for it. Imports, unloads and duplications are handed to
 * ExecuteOperation through Run, while mode changes are sent as main window commands. The add and
 * duplicate pages treat their parts list alike: attached in OnInitDialog, filled in OnEnter,
 * offered each command first and detached in Close before the base class closes. The copy count
 * goes from the preference to the edit field on entering and back on leaving or applying.
 */
#include "machines/editions/pages/platform/PlacementPages.h"

#include <cmath>
#include <string>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/FrontEndSlots.h"
#include "document/parts/OperationImport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "machines/editions/pages/tools/BooleanPage.h"
#include "machines/editions/pages/tools/ColourPage.h"
#include "machines/editions/pages/kyvern/KyvernPages.h"
#include "machines/editions/pages/platform/DuplicateGrid.h"
#include "machines/editions/pages/tools/ModificationPages.h"
#include "machines/editions/pages/platform/NestingPage.h"
#include "machines/editions/pages/tools/PolylineCutPage.h"
#include "machines/editions/pages/tools/TeethCutPage.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "machines/editions/pages/jewellery/JewelleryJobs.h"
#include "machines/editions/pages/platform/SaveAndUnload.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {


// Looked up afresh on each call; null when there is no application or no database.
CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

// Null when the edition preferences or their prepare-platform chapter are missing. Callers then
// show kMinCopies or skip the store.
CPreferencesElementSimpleRP<int32_t>* CopiesPreference()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    return lite && lite->preparePlatform ? lite->preparePlatform->duplicateCopies : nullptr;
}

// Passes on ExecuteOperation's result, which the pages here do not use: they look at the scene
// again instead of relying on it.
bool Run(std::unique_ptr<CorvanCore::IOperation> operation)
{
    return ExecuteOperation(operation);
}

} // namespace

void CDlgSubAddPart::Close()
{
    m_parts.Detach();
    SubPageDialog::Close();
}

BOOL CDlgSubAddPart::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    m_parts.Attach();
    return TRUE;
}

void CDlgSubAddPart::OnEnter()
{
    m_parts.Fill();
}

void CDlgSubAddPart::AddParts()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document)
        return;
    if (m_jewelleryLine) {
        // Comparing the part count before and after tells whether the import brought anything in.
        // When it did not, the selection is left alone.
        const std::uint32_t before = CorvanCore::CountPartsInDataSet(ActiveDataSet());
        Run(std::make_unique<OperationImport>(*document, OperationImport::kKind));
        if (CorvanCore::CountPartsInDataSet(ActiveDataSet()) != before) {
            std::vector<CorvanCore::Part*> parts;
            CorvanCore::CollectPartsOfDataSet(parts, ActiveDataSet());
            // Deselects every part of the data set, those that were there before the import
            // included.
            for (CorvanCore::Part* part : parts)
                part->SetSelected(false);
            CorvanCore::RedrawAllViews();
        }
    } else {
        Run(std::make_unique<OperationImport>(*document, 0));
    }
    // Reached whatever the import's result was; only a missing document skips it.
    Reenter();
}

void CDlgSubAddPart::UnloadParts()
{
    if (m_jewelleryLine) {
        // The job is offered for saving first; the parts go only when it was written or the
        // person did not want it saved.
        const int answer = AskSaveJewelleryChanges();
        // Cancel stops here, and so does a Yes whose save did not succeed. A No goes straight on
        // to the unload, so nothing is unloaded after a Yes unless SaveJewelleryJobAs returned
        // true.
        if (answer == IDCANCEL || (answer == IDYES && !SaveJewelleryJobAs(true)))
            return;
        auto unload = std::make_unique<OperationUnloadPart>();
        // The person has already answered about saving, so the operation is told to skip its own
        // questions on parts and supports.
        unload->GetParameters().skipPartQuestions = true;
        unload->GetParameters().skipSupportQuestions = true;
        Run(std::move(unload));
    } else {
        Run(std::make_unique<OperationUnloadPart>());
    }
    Reenter();
    CorvanCore::RedrawAllViews();
}

BOOL CDlgSubAddPart::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int control = LOWORD(wParam), code = HIWORD(wParam);
    // The parts list sees each command first, and what it handles goes no further.
    if (m_parts.OnCommand(wParam))
        return TRUE;
    if (code == BN_CLICKED) {
        switch (control) {
        case kAddPartAddButton:
            // The flag covers the whole call, including the page's re-entry at its end. The early
            // returns inside AddParts come back here too, so it is cleared after those as well.
            m_parts.busy = true;
            AddParts();
            m_parts.busy = false;
            return TRUE;
        case kAddPartUnloadButton:
            m_parts.busy = true;
            // UnloadParts may return early on a cancelled save, and the flag is cleared after that
            // too.
            UnloadParts();
            m_parts.busy = false;
            return TRUE;
        case kAddPartSelectButton:
            SendMainWindowCommand(kSelectModeCommand);
            return TRUE;
        default:
            break;
        }
    }
    return SubPageDialog::OnCommand(wParam, lParam);
}

BOOL CDlgSubDuplicate::OnInitDialog()
{
    SubPageDialog::OnInitDialog();
    m_parts.Attach();
    return TRUE;
}

void CDlgSubDuplicate::Close()
{
    m_parts.Detach();
    SubPageDialog::Close();
}

void CDlgSubDuplicate::OnEnter()
{
    m_parts.Fill();
    const CPreferencesElementSimpleRP<int32_t>* stored = CopiesPreference();
    const int32_t copies = stored ? stored->GetValue() : kMinCopies;
    SetDlgItemText(kDuplicateCopiesEdit, std::to_wstring(copies).c_str());
}

void CDlgSubDuplicate::OnLeave()
{
    long long copies = 0;
    // Text that is not a number, or a count outside the limits, leaves the stored count untouched,
    // so the next entry shows the last valid one.
    if (ReadInteger(kDuplicateCopiesEdit, copies) && copies >= kMinCopies && copies <= kMaxCopies)
        if (auto* stored = CopiesPreference())
            stored->SetValue(int32_t(copies));
}

void CDlgSubDuplicate::Apply()
{
    long long copies = 0;
    if (!ReadInteger(kDuplicateCopiesEdit, copies))
        return;
    std::vector<CorvanCore::Part*> selected;
    CorvanCore::CollectSelectedPartsOfDataSet(selected, ActiveDataSet());
    // Without a selection, or when the first selected part has no mesh, there is nothing to take
    // the step from and Apply ends silently. Only the first part is tested.
    if (selected.empty() || !selected.front()->GetStl())
        return;
    // The step comes from the first part's own mesh, whatever its placement.
    MStlBase* mesh = selected.front()->GetStl();
    // Sizes are rounded to whole mesh units, as the grid works in integers: a box from 10.2 to
    // 22.8 measures 12.6 and counts as 13.
    const auto extent = [](double low, double high) { return std::int64_t(std::llround(high - low)); };
    const std::optional<OperationDuplicateParameters> grid = DuplicateGridParameters(copies,
        extent(mesh->GetBoundingBoxMinX(), mesh->GetBoundingBoxMaxX()),
        extent(mesh->GetBoundingBoxMinY(), mesh->GetBoundingBoxMaxY()),
        extent(mesh->GetBoundingBoxMinZ(), mesh->GetBoundingBoxMaxZ()));
    // The count's limits are checked inside DuplicateGridParameters, so 0 or 101 copies end here,
    // before the preference or the scene is changed.
    if (!grid)
        return;
    // Stored only once the grid is known to be valid, and before the operation runs, so the count
    // is kept whatever becomes of the duplication.
    if (auto* stored = CopiesPreference())
        stored->SetValue(int32_t(copies));
    auto operation = std::make_unique<OperationDuplicate>();
    operation->GetParameters() = *grid;
    Run(std::move(operation));
}

BOOL CDlgSubDuplicate::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_parts.OnCommand(wParam))
        return TRUE;
    if (LOWORD(wParam) == kDuplicateSelectButton && HIWORD(wParam) == BN_CLICKED) {
        SendMainWindowCommand(kSelectModeCommand);
        return TRUE;
    }
    return SubPageDialog::OnCommand(wParam, lParam);
}

// The flag lives in DocumentFrontEnd rather than in the page, so the answer does not depend on a
// page object.
bool CDlgSubPickAndPlace::PageActive()
{
    return DocumentFrontEnd::IsPickAndPlacePageActive();
}

void CDlgSubPickAndPlace::SetPageActive(bool active)
{
    DocumentFrontEnd::SetPickAndPlacePageActive(active);
}

void CDlgSubPickAndPlace::OnEnter()
{
    // The same command starts and ends the mode, so it is sent only when the mode is not running;
    // sent to a running one, it would switch it off.
    if (!PickAndPlaceIsRunning())
        SendMainWindowCommand(kPickAndPlaceCommand);
    SetPageActive(true);
}

void CDlgSubPickAndPlace::OnLeave()
{
    // Ends the mode whoever started it. The test matters as much as on entering: when the user has
    // already ended the mode, a second command would start it again.
    if (PickAndPlaceIsRunning())
        SendMainWindowCommand(kPickAndPlaceCommand);
    SetPageActive(false);
}

void CDlgSubPickAndPlace::Show(bool visible)
{
    SubPageDialog::Show(visible);
    // Entered() is asked after the base class has handled the change. Hiding does not clear the
    // flag in this method; OnLeave does that.
    if (visible && Entered())
        SetPageActive(true);
}

// Picks the page class from the entry's kind and turns the edition facts into constructor flags,
// so most pages need not know the edition themselves.
std::unique_ptr<ISubPagePreparePlatform> MakeEditionPage(const SubPageEntry& entry, CWnd& container,
    const RECT& placeholder, const EditionFacts& facts)
{
    switch (entry.kind) {
    case SubPageKind::AddPart:
        return PlaceNewPage<CDlgSubAddPart>(entry, container, placeholder, facts.jewelleryLine);
    case SubPageKind::Duplicate:
        return PlaceNewPage<CDlgSubDuplicate>(entry, container, placeholder);
    case SubPageKind::AutoNesting:
        return PlaceNewPage<CDlgSubAutoNesting>(entry, container, placeholder, facts.jewelleryLine);
    case SubPageKind::PickAndPlace:
        return PlaceNewPage<CDlgSubPickAndPlace>(entry, container, placeholder);
    case SubPageKind::SaveAndUnload:
        return PlaceNewPage<CDlgSubSaveAndUnload>(entry, container, placeholder, facts.edition == Edition::Meridex);
    case SubPageKind::Translate:
        return PlaceNewPage<CDlgSubPageTranslate>(entry, container, placeholder);
    // The first flag is true for the jewellery line or the Kyvern edition, and the other two tell
    // them apart: Kyvern outside the jewellery line passes true, false, true.
    case SubPageKind::Rotate:
        return PlaceNewPage<CDlgSubPageRotate>(entry, container, placeholder,
            facts.jewelleryLine || facts.edition == Edition::Kyvern, facts.jewelleryLine, facts.edition == Edition::Kyvern);
    case SubPageKind::Hollow:
        return PlaceNewPage<CDlgSubPageHollow>(entry, container, placeholder);
    case SubPageKind::Offset:
        return PlaceNewPage<CDlgSubPageOffset>(entry, container, placeholder);
    case SubPageKind::PolylineCut:
        return PlaceNewPage<CDlgSubPagePolylineCut>(entry, container, placeholder);
    case SubPageKind::TeethCut:
        return PlaceNewPage<CDlgSubPageTeethCut>(entry, container, placeholder);
    case SubPageKind::ColorPart:
        return PlaceNewPage<CDlgSubPageColorPart>(entry, container, placeholder);
    case SubPageKind::Boolean:
        return PlaceNewPage<CDlgSubPageBoolean>(entry, container, placeholder);
    case SubPageKind::Rescale:
        return PlaceNewPage<CDlgSubPageRescale>(entry, container, placeholder, facts.jewelleryLine,
            facts.edition == Edition::Kyvern);
    // Kinds without a case above are left to MakeKyvernPage, so a new kind needs handling either
    // here or there.
    default:
        return MakeKyvernPage(entry, container, placeholder);
    }
}

} // namespace Corvan::Editions
