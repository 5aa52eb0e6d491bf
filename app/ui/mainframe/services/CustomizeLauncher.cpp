#include "ui/mainframe/services/CustomizeLauncher.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/mouse/MousePage.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/PreferencePageBase.h"

const wchar_t* const kTemporaryToolCommands[12] = {
    L"Tools.Fix.CreateTriangle",    L"Tools.Fix.DeleteTriangle",          L"Tools.Fix.DetectIntersecting",
    L"Tools.Fix.CopyMarked",        L"Tools.Fix.Stitching",               L"Tools.Fix.CreateBridge",
    L"Tools.Fix.SeparateMarked",    L"Tools.Fix.FillHoleMode",            L"Tools.Measure.Distance.Thickness",
    L"Tools.Measure.Distance.PointToPoint", L"Quenly.NoSupportZones", L"Quenly.ShowNoSupportZones"};

namespace {

constexpr UINT kMousePageCaption = 34273;

std::unique_ptr<CustomizeDialogParameters>& Installed()
{
    static std::unique_ptr<CustomizeDialogParameters> parameters;
    return parameters;
}

MGuiProfileToolbar* FindToolbar(const std::wstring& modeName, const std::wstring& toolbar)
{
    const auto& profile = CustomizeHooks().currentProfile;
    MGuiProfile* current = profile ? profile() : nullptr;
    MGuiProfileMode* mode = current ? current->FindMode(modeName) : nullptr;
    return mode ? MGuiProfileMode::FindToolbar(mode->m_toolbars, toolbar, true) : nullptr;
}

IPreferencesPage* MakePage(UINT caption)
{
    const auto& make = CustomizeHooks().makePage;
    if (IPreferencesPage* page = make ? make(caption) : nullptr)
        return page;
    if (caption == kMousePageCaption)
        return NewMouseCustomizePage();
    if (IPreferencesPage* page = MakePreferencePage(caption))
        return page;
    return new CPreferencesPageRPEmpty;
}

bool ModuleActive()
{
    const auto& active = CustomizeHooks().moduleActive;
    return active && active();
}

} // namespace

CustomizeLauncherHooks& CustomizeHooks()
{
    static CustomizeLauncherHooks hooks;
    return hooks;
}

CustomizeDialogParameters* CurrentCustomizeParameters()
{
    return Installed().get();
}

bool TemporaryToolbarCommands::Add(const std::wstring& command, const std::wstring& mode, const std::wstring& toolbar)
{
    MGuiProfileToolbar* bar = FindToolbar(mode, toolbar);
    if (!bar)
        return false;
    bar->AddCommand(command);
    m_records.push_back({mode, toolbar, command});
    return true;
}

void TemporaryToolbarCommands::RemoveAll()
{
    const bool any = !m_records.empty();
    for (const Record& record : m_records)
        if (MGuiProfileToolbar* bar = FindToolbar(record.mode, record.toolbar)) {
            auto& commands = bar->m_commands;
            // The last one of the name: the one that was appended.
            const auto found = std::find(commands.rbegin(), commands.rend(), record.command);
            if (found != commands.rend())
                commands.erase(std::next(found).base());
        }
    m_records.clear();
    if (any && CustomizeHooks().rebuildToolbars)
        CustomizeHooks().rebuildToolbars();
}

void ShowCustomizeDialog(const wchar_t* startPage)
{
    static const std::pair<UINT, UINT> pages[] = {
        {34273, 0},     {36251, 0},     {36252, 36251}, {37444, 36252}, {36254, 36252},
        {36255, 36252}, {36256, 36252}, {36257, 36252}, {37458, 36252}, {36258, 36252},
        {36278, 36252}, {36267, 36251}, {1468, 36251},  {36279, 36251}, {36259, 36251}};
    auto parameters = std::make_unique<CustomizeDialogParameters>();
    for (const auto& [caption, parent] : pages)
        parameters->pages.push_back({caption, parent, std::unique_ptr<IPreferencesPage>(MakePage(caption))});
    parameters->startPage = startPage ? startPage : L"";
    Installed() = std::move(parameters);

    TemporaryToolbarCommands temporary;
    const bool placeTools = !ModuleActive();
    if (placeTools)
        for (const wchar_t* command : kTemporaryToolCommands)
            temporary.Add(command, L"Main", L"Tools");
    if (CustomizeHooks().runCustomizeDialog)
        CustomizeHooks().runCustomizeDialog(*Installed());
    if (placeTools)
        temporary.RemoveAll();

    ApplyWireframeAngleChange();
    RefreshMeasurementsIfChanged();
    if (CustomizeHooks().redrawAllViews)
        CustomizeHooks().redrawAllViews();
    else
        RedrawViewsNow();
}

int ApplyWireframeAngleChange()
{
    const wchar_t* const chapter = L"Visualisation/Wireframe";
    if (!PreferenceChanged(chapter, L"wireframe_angle"))
        return 0;
    const float angle = float(PreferenceValue<int32_t>(chapter, L"wireframe_angle"));
    SetMeshWireframeAngle(angle); // for the wireframes made from now on
    int rebuilt = 0;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr)
        for (CorvanCore::IDataItem* item : set->GetItems()) {
            auto* part = dynamic_cast<CorvanCore::Part*>(item);
            MStlBase* mesh = part ? part->GetStl() : nullptr;
            MStlDataWireFrame* wireframe = mesh ? mesh->GetWireframe() : nullptr;
            if (!wireframe || wireframe->GetAngle() == angle)
                continue;
            wireframe->SetAngle(angle);
            wireframe->Calculate();
            // The cached display data still draws the old edges.
            part->DiscardRenderingData();
            ++rebuilt;
        }
    CorvanCore::PostDocumentNotification(34, nullptr);
    return rebuilt;
}
