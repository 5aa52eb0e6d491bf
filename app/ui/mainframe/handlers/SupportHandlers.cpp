// Support editing, files, options and profiles, and the development aids.
#include <chrono>
#include <csignal>
#include <cwctype>
#include <thread>

#include "base/text/StringMaps.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/services/CustomizeLauncher.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/profiles/SettingsProfileCommands.h"

namespace FrameHandling {

namespace {

const wchar_t* const kNoFreeSurface = L"no free support surface selected";

IFrameServices& S() { return Services(); }
bool SupportMode() { return MainFrameHooks::FrameHost().GetApplicationMode() == 1; }
bool SelectedSurfaceIsFree() { return S().GetFact(Fact::SelectedSupportSurfaceType) == 16; }

// ---- support editing --------------------------------------------------------------------------

void OnImportSupports(CMainFrame&) { S().Run(Action::ImportSupports); }
void OnConeSupport(CMainFrame&) { S().ShowWindow(Window::ConeSupport, true); }
template <Window W>
void OnSupportTransform(CMainFrame&)
{
    S().ShowWindow(W, true);
}
void OnUpdateFreeSurface(CMainFrame&, CCmdUI& ui) { Enable(ui, SelectedSurfaceIsFree(), kNoFreeSurface); }

bool SupportPlacing()
{
    const CorvanCore::Application* app = CorvanCore::Application::Instance();
    return app && app->IsSupportPlacing();
}
// Ends the placing of supports by hand; while it is off there is nothing to end.
void OnSupportEditing(CMainFrame&)
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    if (!SupportPlacing())
        return;
    app->SetSupportPlacing(false);
    CorvanCore::IMouseManager* mouse = app->GetMouseManager();
    if (mouse && mouse->IsModeActive(CorvanCore::MouseModes::PlaceSupports))
        mouse->PopMode(true);
    S().Run(Action::Redraw);
}
void OnUpdateSupportEditing(CMainFrame&, CCmdUI& ui)
{
    const bool on = SupportMode() && SelectedSurfaceIsFree();
    EnableAndTick(ui, {InModule(SupportMode()), {SelectedSurfaceIsFree(), kNoFreeSurface}}, on && SupportPlacing());
}

void OnSupportDeselectAll(CMainFrame&)
{
    S().Run(Action::SupportDeselectAll);
    S().Run(Action::RefreshViews);
}
void OnSupportSelect(CMainFrame&) { S().Run(Action::SupportSelect); }

// The selection mode's tool kinds in the 3D view: single walls and meshes, or chains.
void OnSelectItem(CMainFrame&) { S().Run(Action::SupportSelectTool, 2); }
void OnSelectPolyline(CMainFrame&) { S().Run(Action::SupportSelectTool, 3); }
void OnUpdateInSupportModule(CMainFrame&, CCmdUI& ui) { Enable(ui, {InModule(SupportMode())}); }
// Selecting and deselecting work on the first part's current support surface: without one
// they would do nothing.
void OnUpdateWithSupportSurface(CMainFrame&, CCmdUI& ui)
{
    Enable(ui, {InModule(SupportMode()), {S().GetFact(Fact::FirstPartSupportSurfaces) >= 0, L"no support surface"}});
}
void OnUpdateSelectPolyline(CMainFrame&, CCmdUI& ui)
{
    EnableAndTick(ui, {InModule(SupportMode())}, S().GetFact(Fact::SupportSelectionTool) == 2);
}

// Types 15 and 16 are surfaces whose support type is not chosen from these commands.
void OnUpdateSupportType(CMainFrame&, CCmdUI& ui)
{
    const int64_t type = S().GetFact(Fact::FirstPartSupportType);
    Enable(ui, type >= 0 && type != 15 && type != 16, L"the first part has no support of a choosable type");
}

// Ticked while the 2D window that edits the current surface shows; a part without such a
// surface leaves the tick as it was.
void OnUpdateSupportPage(CMainFrame&, CCmdUI& ui)
{
    ui.Enable(TRUE);
    if (const int64_t shown = S().GetFact(Fact::SupportPageForSurfaceVisible); shown >= 0)
        ui.SetCheck(shown != 0 ? 1 : 0);
}

// ---- files, options and profiles --------------------------------------------------------------

void OnCustomise(CMainFrame&) { ShowCustomizeDialog(L""); }
void OnExportProfile(CMainFrame&)
{
    if (ProfileCommandHost* host = MainFrameHooks::FrameHost().GetProfileCommandHost())
        ExportCorvanProfile(*host);
    else
        S().Run(Action::ExportProfile);
}
void OnImportProfile(CMainFrame&)
{
    if (ProfileCommandHost* host = MainFrameHooks::FrameHost().GetProfileCommandHost())
        ImportCorvanProfile(*host);
    else
        S().Run(Action::ImportProfile);
}

bool IsWebAddress(const std::wstring& address)
{
    auto startsWith = [&](const std::wstring& prefix) {
        return address.size() > prefix.size() && EqualNoCase(address.substr(0, prefix.size()), prefix);
    };
    return startsWith(L"http://") || startsWith(L"https://");
}

// The address is a setting anyone can edit: only a web page is opened, never a program or
// a file.
void OnRepairService(CMainFrame&)
{
    const std::wstring address = S().GetRepairServiceAddress();
    if (IsWebAddress(address))
        S().OpenAddress(address);
}

void OnOpenQuotationProject(CMainFrame&)
{
    if (PartsPresent() == 0)
        S().Run(Action::OpenQuotationProject);
    else
        S().MessageBox(35485, MB_ICONINFORMATION);
}


// ---- development aids ---------------------------------------------------------------------------

// A fault the crash reporter catches as it would catch a real one.
void OnDevelopmentCrash(CMainFrame&) { std::raise(SIGSEGV); }
// The user-interface thread stops answering long enough for hang detection to see it.
void OnDevelopmentHang(CMainFrame&) { std::this_thread::sleep_for(std::chrono::seconds(30)); }

} // namespace

void BindSupportHandlers(Binder& b)
{
    b.Command(38814, &OnImportSupports).Needs(Action::ImportSupports);
    b.Both(38805, &OnConeSupport, &NoChange).Needs(Window::ConeSupport);
    b.Both(38811, &OnSupportTransform<Window::SupportRescale>, &OnUpdateFreeSurface).Needs(Window::SupportRescale);
    b.Both(38812, &OnSupportTransform<Window::SupportRotate>, &OnUpdateFreeSurface).Needs(Window::SupportRotate);
    b.Both(38813, &OnSupportTransform<Window::SupportTranslate>, &OnUpdateFreeSurface).Needs(Window::SupportTranslate);
    b.Both(38804, &NoAction, &OnUpdateFreeSurface).Pending(L"support editing");
    b.Both(38810, &OnSupportEditing, &OnUpdateSupportEditing);
    b.Both(33009, &OnSupportDeselectAll, &OnUpdateWithSupportSurface).Needs(Action::SupportDeselectAll);
    b.Both(33008, &OnSupportSelect, &OnUpdateWithSupportSurface).Needs(Action::SupportSelect);
    b.Both(33006, &OnSelectItem, &OnUpdateInSupportModule).Needs(Action::SupportSelectTool);
    b.Both(33021, &OnSelectPolyline, &OnUpdateSelectPolyline).Needs(Action::SupportSelectTool);
    // Go to support and the type commands have no work: greyed, each telling why.
    constexpr unsigned int kNoSupportToGoTo = 48882, kTypeKept = 48883;
    b.Both(33012, &NoAction, &AlwaysEnabled).Pending(L"support selection", kNoSupportToGoTo);
    for (uint32_t id : {33025u, 33010u, 32408u})
        b.Command(id, &FocusView);
    for (uint32_t id : {178u, 181u, 183u, 184u, 185u, 180u, 182u, 179u, 188u, 189u})
        b.Both(id, &NoAction, &OnUpdateSupportType).Pending(L"support types", kTypeKept);
    b.Update(33003, &OnUpdateSupportPage);
    b.Command(150, &FocusView);
    b.Command(151, &FocusView);

    b.Command(38321, &OnCustomise);
    b.Command(38769, &OnExportProfile);
    b.Command(38768, &OnImportProfile);
    b.Command(133, &OnRepairService);
    b.Both(33736, &OnOpenQuotationProject, &AlwaysEnabled).Needs(Action::OpenQuotationProject);
    b.Both(33541, &NoAction, &AlwaysEnabled).Pending(L"fixture module");
    b.Update(33464, &AlwaysEnabled);

    b.Command(38740, &OnDevelopmentCrash);
    b.Command(38741, &OnDevelopmentHang);
    b.Both(32899, &NoAction, &NoChange);
}

} // namespace FrameHandling
