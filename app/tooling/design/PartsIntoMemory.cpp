/*
 * Pulls the selected parts' meshes back into standard storage, then writes two display-mode
 * preference pairs and redraws the view after each. The work runs against a table of callables;
 * the overloads without arguments fill that table from the running application and add a flag that
 * lasts as long as the process. Storage is handled before the display modes, so the redraws
 * already meet the switched meshes.
 */
#include "tooling/design/PartsIntoMemory.h"

#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/view/CorvanView.h"

namespace ToolingDesign {

namespace {

constexpr unsigned kFirstPairStatus = 35992, kSecondPairStatus = 35996;

// Both argument-free overloads share this static, so whichever runs first uses up the one cleanup.
bool& RemovedThisRun()
{
    static bool removed = false;
    return removed;
}

} // namespace

VariantStartHooks DefaultVariantStartHooks()
{
    VariantStartHooks hooks;
    hooks.parts = [] {
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        // Without an application or a database the list stays empty and no part is switched.
        if (CorvanCore::Database* database = application ? application->GetDatabase() : nullptr)
            CorvanCore::CollectPartsOfDataSet(parts, database->GetActiveDataSet());
        return parts;
    };
    hooks.storageState = [](const CorvanCore::Part& part) {
        const MStlBase* mesh = part.GetStl();
        // A part without a mesh answers 0, the same as standard storage, so the loop passes over
        // it.
        return mesh ? int(mesh->GetStorageState()) : 0;
    };
    hooks.selected = [](const CorvanCore::Part& part) { return part.IsSelected(); };
    hooks.removeStaleDiskFiles = [] { CleanupStaleStlOnDiskFiles(); };
    hooks.switchToStandard = [](CorvanCore::Part& part) { CorvanCore::SwitchPartsMemoryState({&part}, 0); };
    hooks.setDisplayModePair = &SetDisplayModePair;
    return hooks;
}

void BringPartsIntoMemory(const VariantStartHooks& hooks, bool& removedBefore)
{
    for (CorvanCore::Part* part : hooks.parts()) {
        // A mesh in standard storage has nothing to bring back.
        if (!part || hooks.storageState(*part) == 0 || !hooks.selected(*part))
            continue;
        // The flag is set before the cleanup runs, so a cleanup that throws is not tried again.
        // Selected parts in states 0, 2, 1: the first is skipped, the second triggers the cleanup
        // and its switch, the third is only switched.
        if (!removedBefore) {
            removedBefore = true;
            hooks.removeStaleDiskFiles();
        }
        hooks.switchToStandard(*part);
    }
}

void BringPartsIntoMemory()
{
    BringPartsIntoMemory(DefaultVariantStartHooks(), RemovedThisRun());
}

void PrepareVariantStart(const VariantStartHooks& hooks, bool& removedBefore)
{
    BringPartsIntoMemory(hooks, removedBefore);
    hooks.setDisplayModePair(0, true, false, kFirstPairStatus);
    hooks.setDisplayModePair(1, true, false, kSecondPairStatus);
}

void PrepareVariantStart()
{
    PrepareVariantStart(DefaultVariantStartHooks(), RemovedThisRun());
}

void SetDisplayModePair(int pair, bool on, bool second, unsigned statusText)
{
    // The view tool page's two groups: bad edges (shown, with hidden lines) and flipped
    // triangles (shown, in the part's own colour).
    static const wchar_t* const kNames[2][2] = {
        {L"show_bad_edges", L"show_bad_edges_hidden_lines"},
        {L"show_flipped_triangles", L"use_native_color_flipped_triangles"},
    };
    // The pair indexes the name table, so this check has to come before the first read.
    if (pair < 0 || pair > 1)
        return;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(L"View/Mode", kNames[pair][0], CorvanCore::PreferenceValue(on));
        preferences->SetValue(L"View/Mode", kNames[pair][1], CorvanCore::PreferenceValue(second));
    }
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (auto* view = frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr; view && view->m_hWnd) {
        DocumentHooks::ScopedStatusMessage status(uint32_t{statusText});
        // Invalidate only marks the view; UpdateWindow paints at once, while the status object is
        // still alive.
        view->Invalidate();
        view->UpdateWindow();
        view->SetFocus();
    }
}

} // namespace ToolingDesign
