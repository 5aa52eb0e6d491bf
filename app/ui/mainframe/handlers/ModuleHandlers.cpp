// Build preparation, slicing, the printer vendors' modules and programs, the job tool.
#include <cwctype>

#include "base/text/StringMaps.h"
#include "document/DocumentHooks.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Process.h"
#include "ui/mainframe/registrars/GuiRegistrarCorvan.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/toolwindows/FrameToolWindows.h"
#include "ui/mainframe/toolwindows/LocateLumacraftDialog.h"

namespace FrameHandling {

namespace {

const wchar_t* const kNoPlatform = L"no platform active";

IFrameServices& S() { return Services(); }
bool Visible(Window w) { return S().IsWindowVisible(w); }

// ---- slice preview ----------------------------------------------------------------------------

template <int Variant>
void OnSlicePreview(CMainFrame&)
{
    if (!S().CheckContract(Contract::StandardMode) || RefuseSlicePreviewOverSlices())
        return;
    S().Run(Action::SlicePreview, Variant);
}
template <bool Vendor>
void OnUpdateSlicePreview(CMainFrame&, CCmdUI& ui)
{
    const bool vendor = S().GetFact(Fact::SlicePreviewVendorMode) != 0;
    EnableAndTick(ui, {PartPresent(), MachinePresent()}, Visible(Window::SlicePreview) && vendor == Vendor);
}
void OnUpdateMachineAndParts(CMainFrame&, CCmdUI& ui) { Enable(ui, {PartPresent(), MachinePresent()}); }

// The Divazoz Odire module: its volume removal wizard works on the first selected part, so
// the module is entered only with one. The wizard's end brings the main module back.
constexpr int32_t kDivazozOdireModule = 5;
void OnEnterDivazozOdire(CMainFrame&)
{
    MainFrameHooks::IFrameHost& host = MainFrameHooks::FrameHost();
    if (host.GetModule() != kDivazozOdireModule)
        host.SwitchModule(host.GetModule(), kDivazozOdireModule);
}
void OnUpdateEnterDivazozOdire(CMainFrame&, CCmdUI& ui)
{
    const bool inModule = MainFrameHooks::FrameHost().GetModule() == kDivazozOdireModule;
    EnableAndTick(ui, {{inModule || SelectedParts() > 0, L"no part selected"}}, inModule);
}
void OnLeaveToNormal(CMainFrame&)
{
    if (MainFrameHooks::FrameHost().GetModule() == kDivazozOdireModule)
        MainFrameHooks::FrameHost().ReturnToApplicationMode0(kDivazozOdireModule);
}

template <int Step>
void OnStepSlicePreview(CMainFrame& frame)
{
    CWnd* window = frame.GetToolWindow(FrameToolWindow::SlicePreview);
    auto* preview = dynamic_cast<FrameTools::ISlicePreviewWindow*>(window);
    if (!preview || !window->m_hWnd || !window->IsWindowVisible())
        return;
    preview->SetSlicePosition(FrameTools::StepSlicePosition(preview->GetSlicePosition(), Step));
}

void OnVendorPreview(CMainFrame&)
{
    if (!S().WindowExists(Window::VendorPreview))
        S().Run(Action::VendorPreview);
}
void OnUpdateVendorPreview(CMainFrame&, CCmdUI& ui)
{
    EnableAndTick(ui, {MachinePresent(), {!S().GetFact(Fact::ActiveIsMainDataSet), kNoPlatform}, PartPresent()},
                  Visible(Window::VendorPreview));
}

void OnHatchProfile(CMainFrame&) { S().Run(Action::HatchProfile); }
void OnUpdatePresentAndMachine(CMainFrame&, CCmdUI& ui) { Enable(ui, {PartPresent(), MachinePresent()}); }

// ---- the printer vendor's module ----------------------------------------------------------------

template <int Step>
void OnVendorStep(CMainFrame&)
{
    if (MainFrameHooks::IVendorModule* module = MainFrameHooks::FrameHost().GetVendorModule())
        module->StartStep(Step);
}
template <int Step>
void OnUpdateVendorStep(CMainFrame&, CCmdUI& ui)
{
    const bool kyvern = PartsPresent() > 0 && EqualNoCase(S().GetActiveMachineVendor(), L"Kyvern");
    const MainFrameHooks::IVendorModule* module = kyvern ? MainFrameHooks::FrameHost().GetVendorModule() : nullptr;
    EnableAndTick(ui, {PartPresent(), {kyvern, L"not a Kyvern machine"}}, module && module->GetCurrentStep() == Step);
}

void OnLocateVendorProgram(CMainFrame& frame) { CDLgLocateLumacraft(&frame).DoModal(); }

void OnOpenVendorProgram(CMainFrame& frame)
{
    std::wstring location = CDLgLocateLumacraft::RecordedLocation();
    if (location.empty()) {
        CDLgLocateLumacraft(&frame).DoModal();
        location = CDLgLocateLumacraft::RecordedLocation();
    }
    if (location.empty()) {
        S().MessageBox(35487, MB_ICONERROR);
        return;
    }
    // The location names a program: the shell's opener starts no programs, the launcher
    // does, with the program alone as its argument vector. Only the file recorded itself
    // starts, never a program of the same name found elsewhere.
    const std::string program = hvn::win::ResolveProgram(location);
    if (program.empty() || program != hvn::win::ToFsPath(std::wstring_view(location)) ||
        !hvn::win::StartProgram(location, {location}, L"", nullptr, SW_SHOWNORMAL))
        S().MessageBox(35488, MB_ICONERROR);
}

// ---- the printer maker's program ----------------------------------------------------------------

std::wstring ReadInstallFolder()
{
    std::wstring folder;
    return MGuiRegistrarCorvan::ReadMakerProgramFolder(folder) ? folder : std::wstring();
}

// The update rule asks on every idle pass: the store is read again after it changed here,
// and every few seconds for an install by another process, which this process's own
// change count cannot see.
std::wstring InstallFolder()
{
    constexpr ULONGLONG kRecheck = 3000;
    static uint64_t readAt = ~uint64_t(0);
    static ULONGLONG readTick = 0;
    static std::wstring folder;
    const ULONGLONG now = GetTickCount64();
    if (readAt != hvn::win::RegistryChangeCount() || now - readTick >= kRecheck) {
        folder = ReadInstallFolder();
        // Taken after the read, which may itself load the store.
        readAt = hvn::win::RegistryChangeCount();
        readTick = now;
    }
    return folder;
}

// The part goes to the program as one argument of its own: no command line is built, so
// no file name can be read as further arguments or shell syntax. The program's window is
// the program's to show; nothing waits for it.
void OnLaunchVantrel(CMainFrame& frame)
{
    if (SelectedParts() <= 0)
        return;
    if (SelectedParts() > 1) {
        if (S().MessageBox(35479, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        S().Run(Action::MergeSelectedParts);
    }
    CDocument* document = frame.GetActiveDocument();
    const bool modifiedBefore = document && document->IsModified();
    // Marked as differing, the save writes the part whatever its state; when the mark is
    // still there afterwards the save did not happen (cancelled or failed).
    const int64_t state = S().GetFact(Fact::SelectedPartDiffers);
    S().SetSelectedPartDiffers(true);
    S().Run(Action::SaveSelectedPart);
    if (S().GetFact(Fact::SelectedPartDiffers) != 0) {
        S().SetSelectedPartDiffers(state != 0);
        return;
    }
    const std::wstring file = S().GetSelectedPartFile();
    std::wstring folder = ReadInstallFolder();
    if (file.empty() || folder.empty()) {
        S().MessageBox(35480, MB_ICONERROR);
        return;
    }
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    const std::wstring program = folder + L"Vantrel.exe";
    // A failed start leaves the program and its document as they are.
    if (!hvn::win::StartProgram(program, {program, file}, folder, nullptr, SW_HIDE)) {
        S().MessageBox(35480, MB_ICONERROR);
        return;
    }
    // The program goes once the part is handed over. Only what the hand-over itself changed
    // (merge, save) is dropped unasked; earlier changes get the close's save question.
    if (document && !modifiedBefore)
        document->SetModifiedFlag(FALSE);
    if (frame.m_hWnd)
        frame.PostMessage(WM_CLOSE);
}
void OnUpdateLaunchVantrel(CMainFrame&, CCmdUI& ui) { Enable(ui, {PartPresent(), {!InstallFolder().empty(), L"the printer maker's program is not installed"}}); }

// ---- no-support zones, the job tool, label planning ------------------------------------------------

const wchar_t kZonesChapter[] = L"Visualisation/Colors/Support";
const wchar_t kZonesElement[] = L"show_no_support_zones";

bool ZonesShown() { return CorvanCore::GetPreference<bool>(kZonesChapter, kZonesElement, false); }

void SetPreference(const wchar_t* chapter, const wchar_t* element, bool value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(chapter, element, CorvanCore::PreferenceValue(value));
}

// The zones are drawn on the meshes, so every part must be in memory (standard storage)
// before they can be shown; when that fails they stay hidden.
bool ShowNoSupportZones(bool show)
{
    if (show && !DocumentHooks::GetPartMemoryStates().EnsureActivePartsInMemory(false, 0, true))
        show = false;
    SetPreference(kZonesChapter, kZonesElement, show);
    S().Run(Action::RefreshViews);
    return show;
}

// The dialog tells its own warning when it opens.
void OnNoSupportZones(CMainFrame&)
{
    if (S().WindowExists(Window::NoSupportZones) && Visible(Window::NoSupportZones))
        return;
    if (!ShowNoSupportZones(true))
        return;
    // Made on first use and kept.
    S().ShowWindow(Window::NoSupportZones, true);
}
void OnUpdateNoSupportZones(CMainFrame&, CCmdUI& ui)
{
    EnableAndTick(ui, {PartPresent()}, S().WindowExists(Window::NoSupportZones) && Visible(Window::NoSupportZones));
}
void OnShowNoSupportZones(CMainFrame&) { ShowNoSupportZones(!ZonesShown()); }
void OnUpdateShowNoSupportZones(CMainFrame&, CCmdUI& ui) { EnableAndTick(ui, {PartPresent()}, ZonesShown()); }

void OnSendSelectedParts(CMainFrame&) { S().Run(Action::SendSelectedParts); }
void OnSendPlatform(CMainFrame&) { S().Run(Action::SendPlatform); }
void OnUpdateSendPlatform(CMainFrame&, CCmdUI& ui) { Enable(ui, {{!S().GetFact(Fact::ActiveIsMainDataSet), kNoPlatform}}); }
void OnLabelPlanning(CMainFrame&) { S().Run(Action::MouseMode, 63); }

// The print-queue client's sentence for a computer that reaches no print-queue server.
constexpr UINT kTextNoPrintQueueServer = 45318;

void OnUpdatePrintQueue(CMainFrame&, CCmdUI& ui)
{
    if (S().GetFact(Fact::PrintQueueModule) != 0) {
        ui.Enable(TRUE);
        return;
    }
    CString why;
    why.LoadString(kTextNoPrintQueueServer);
    GreyCommandTelling(ui, why.GetString());
}

// The window marks itself shown as it opens; the points are drawn over the scene.
void OnIgesPoint(CMainFrame&)
{
    S().ShowWindow(Window::IgesPoint, true);
    S().Run(Action::RefreshViewOverlays);
}

} // namespace

// Slices shown in the view would lie under the preview's cut and mislead.
bool RefuseSlicePreviewOverSlices()
{
    if (!S().GetFact(Fact::SliceManagerHoldsSlices))
        return false;
    S().CaptionedMessageBox(38894, 34053, MB_OK);
    return true;
}

void BindModuleHandlers(Binder& b)
{
    b.Both(32973, &OnSlicePreview<0>, &OnUpdateSlicePreview<false>).Needs(Action::SlicePreview);
    b.Both(38248, &OnSlicePreview<1>, &OnUpdateSlicePreview<true>).Needs(Action::SlicePreview);
    b.Both(33629, &OnSlicePreview<2>, &OnUpdateSlicePreview<false>).Needs(Action::SlicePreview);
    b.Update(33608, &OnUpdateMachineAndParts);
    b.Both(33609, &OnEnterDivazozOdire, &OnUpdateEnterDivazozOdire);
    b.Both(33610, &OnLeaveToNormal, &AlwaysEnabled);
    b.Both(177, &OnStepSlicePreview<1>, &AlwaysEnabled);
    b.Both(176, &OnStepSlicePreview<-1>, &AlwaysEnabled);
    b.Both(38752, &OnVendorPreview, &OnUpdateVendorPreview).Needs(Action::VendorPreview);
    b.Both(38775, &OnHatchProfile, &OnUpdatePresentAndMachine).Needs(Action::HatchProfile);
    b.Both(38722, &OnVendorStep<7>, &OnUpdateVendorStep<7>);
    b.Both(38723, &OnVendorStep<3>, &OnUpdateVendorStep<3>);
    b.Both(38724, &OnVendorStep<2>, &OnUpdateVendorStep<2>);
    b.Both(38725, &OnVendorStep<8>, &OnUpdateVendorStep<8>);
    b.Both(38726, &OnVendorStep<9>, &OnUpdateVendorStep<9>);
    b.Both(38748, &OnVendorStep<4>, &OnUpdateVendorStep<4>);
    b.Both(38749, &OnVendorStep<5>, &OnUpdateVendorStep<5>);
    b.Both(38750, &OnVendorStep<6>, &OnUpdateVendorStep<6>);
    b.Both(33796, &OnLocateVendorProgram, &AlwaysEnabled);
    b.Both(33800, &OnOpenVendorProgram, &AlwaysEnabled);
    b.Both(33799, &NoAction, &AlwaysEnabled).Pending(L"the printer vendor's data interchange");
    b.Both(33634, &OnLaunchVantrel, &OnUpdateLaunchVantrel);
    b.Both(38819, &OnNoSupportZones, &OnUpdateNoSupportZones);
    b.Both(38820, &OnShowNoSupportZones, &OnUpdateShowNoSupportZones);
    b.Both(32900, &OnSendSelectedParts, &EnabledWhenSelected).Needs(Action::SendSelectedParts);
    b.Both(32844, &OnSendPlatform, &OnUpdateSendPlatform).Needs(Action::SendPlatform);
    b.Both(32829, &OnLabelPlanning, &EnabledWhenSelected).Needs(Action::MouseMode);
    b.Both(38214, &NoAction, &EnabledWhenSelected).Pending(L"remeshing");
    b.Update(38843, &OnUpdatePrintQueue);
    b.Update(57607, &EnabledWhenPresent);
    // The print dialog of 57607 holds the preview and the printer and page set-up, so these
    // have no work of their own.
    b.Both(57609, &NoAction, &EnabledWhenPresent).Pending(L"a separate print preview: File > Print shows one");
    b.Both(57606, &NoAction, &AlwaysEnabled).Pending(L"a separate printer set-up: File > Print has Printer...");
    b.Update(32800, &AlwaysEnabled);
    b.Both(33875, &OnIgesPoint, &AlwaysEnabled).Needs(Window::IgesPoint);
}

} // namespace FrameHandling
