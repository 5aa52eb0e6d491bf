#include "machines/editions/pages/PlacementPages.h"

#include <cmath>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "machines/editions/pages/DuplicateGrid.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/EditionChapters.h"

namespace Corvan::Editions {

namespace {

bool g_pickAndPlacePage = false;

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

void SendToMainWindow(unsigned command)
{
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->SendMessage(WM_COMMAND, WPARAM(command), 0);
}

bool PickAndPlaceRunning()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application && application->IsPickAndPlace();
}

CPreferencesElementSimpleRP<int32_t>* CopiesPreference()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    return lite && lite->preparePlatform ? lite->preparePlatform->duplicateCopies : nullptr;
}

template <class Page>
std::unique_ptr<ISubPagePreparePlatform> Placed(const SubPageEntry& entry, CWnd& container, const RECT& placeholder)
{
    auto page = std::make_unique<Page>(entry.dialogTemplate, container);
    if (!page->Place(placeholder))
        return nullptr;
    return page;
}

} // namespace

void CDlgSubDuplicate::OnEnter()
{
    const CPreferencesElementSimpleRP<int32_t>* stored = CopiesPreference();
    const int32_t copies = stored ? stored->GetValue() : kMinCopies;
    SetDlgItemText(kDuplicateCopiesEdit, std::to_wstring(copies).c_str());
}

void CDlgSubDuplicate::OnLeave()
{
    long long copies = 0;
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
    if (selected.empty() || !selected.front()->GetStl())
        return;
    // The step comes from the first part's own mesh, whatever its placement.
    MStlBase* mesh = selected.front()->GetStl();
    const auto extent = [](double low, double high) { return std::int64_t(std::llround(high - low)); };
    const std::optional<OperationDuplicateParameters> grid = DuplicateGridParameters(copies,
        extent(mesh->GetBoundingBoxMinX(), mesh->GetBoundingBoxMaxX()),
        extent(mesh->GetBoundingBoxMinY(), mesh->GetBoundingBoxMaxY()),
        extent(mesh->GetBoundingBoxMinZ(), mesh->GetBoundingBoxMaxZ()));
    if (!grid)
        return;
    if (auto* stored = CopiesPreference())
        stored->SetValue(int32_t(copies));
    auto operation = std::make_unique<OperationDuplicate>();
    operation->GetParameters() = *grid;
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
}

BOOL CDlgSubDuplicate::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kDuplicateSelectButton && HIWORD(wParam) == BN_CLICKED) {
        SendToMainWindow(kSelectModeCommand);
        return TRUE;
    }
    return SubPageDialog::OnCommand(wParam, lParam);
}

bool CDlgSubPickAndPlace::PageActive()
{
    return g_pickAndPlacePage;
}

void CDlgSubPickAndPlace::OnEnter()
{
    if (!PickAndPlaceRunning())
        SendToMainWindow(kPickAndPlaceCommand);
    g_pickAndPlacePage = true;
}

void CDlgSubPickAndPlace::OnLeave()
{
    if (PickAndPlaceRunning())
        SendToMainWindow(kPickAndPlaceCommand);
    g_pickAndPlacePage = false;
}

void CDlgSubPickAndPlace::Show(bool visible)
{
    SubPageDialog::Show(visible);
    if (visible && Entered())
        g_pickAndPlacePage = true;
}

std::unique_ptr<ISubPagePreparePlatform> MakeEditionPage(const SubPageEntry& entry, CWnd& container,
    const RECT& placeholder)
{
    switch (entry.kind) {
    case SubPageKind::Duplicate:
        return Placed<CDlgSubDuplicate>(entry, container, placeholder);
    case SubPageKind::PickAndPlace:
        return Placed<CDlgSubPickAndPlace>(entry, container, placeholder);
    default:
        return nullptr;
    }
}

} // namespace Corvan::Editions
