#pragma once
// What the main frame needs of the application shell above it: the automation service it
// hands out, the developer hot keys it holds while it lives, the application's module and
// its switch, and the facts of the product definition. The frame never includes the
// shell's headers: the shell installs its host here at start-up and removes it (null)
// before it goes. Without one, the frame gets the quiet defaults named with each operation.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/Types.h"

class CMainFrame;
class CorvanApiProvider;
class IBottomPlaneStore;
class ProfileCommandHost;

namespace MainFrameHooks {

// The frame's developer hot keys; they are released with the object. They bind the frame's
// WM_HOTKEY themselves.
class IHotKeys {
public:
    virtual ~IHotKeys() = default;
};

enum class Edition { Main, Desktop, Fluxmere };
// The simplified front end the product runs besides the frame, if any.
enum class FrontEnd { None, Light, Meridex, Kyvern };

// The application's controller of numbered build-preparation modules.
class IModuleController {
public:
    virtual ~IModuleController() = default;
    virtual bool IsBusy() const = 0;
    virtual void RunModule(int32_t module) = 0;
};

// The printer vendor's module: numbered steps (2 to 9) started on request.
class IVendorModule {
public:
    virtual ~IVendorModule() = default;
    virtual void StartStep(int32_t step) = 0;
    // 0 before any step.
    virtual int32_t GetCurrentStep() const = 0;
};

// The product definition as the frame reads it.
struct ProductFacts {
    Edition edition = Edition::Main;
    // The base name of the edition's profile file beside the program (with ".uip") and the
    // "Product" of every GUI profile's application record.
    std::wstring editionProfileName = L"Corvan";
    int32_t externalVersion[3] = {0, 0, 0};
    int32_t internalVersion[4] = {0, 0, 0, 0};
    std::wstring languageName = L"English";
    // The window title: the product's title without its version marker.
    std::wstring title = L"Corvan";
    // The product definition's language value: 3 German, 6 Japanese.
    int32_t languageCode = 0;
    FrontEnd frontEnd = FrontEnd::None;
    // The jewellery product line, which runs a simplified front end of its own.
    bool jewelleryLine = false;
};

class IFrameHost {
public:
    virtual ~IFrameHost() = default;
    // The process's automation service (default none).
    virtual CorvanApiProvider* GetApiProvider() = 0;
    // Registers the developer hot keys on the frame (default none).
    virtual std::unique_ptr<IHotKeys> InstallHotKeys(CMainFrame* frame) = 0;
    // The application's current module: 0 main, 1 support, 2 mould tooling, ... (default 0).
    virtual int32_t GetModule() const = 0;
    // Runs the module switch as an operation (default: nothing).
    virtual void SwitchModule(int32_t previous, int32_t next) = 0;
    virtual ProductFacts GetProduct() const = 0;
    // The application mode: 0 normal, 1 support editing (default 0).
    virtual int32_t GetApplicationMode() const { return 0; }
    // Back to mode 0 through the undoable module switch with that code (default: nothing).
    virtual void ReturnToApplicationMode0(int32_t /*code*/) {}
    // The application's own automation lock, taken at start-up when no automation client
    // started it, is given back once (the first close); later calls do nothing (default).
    virtual void ReleaseOwnAutomationLock() {}
    // The module controller; null when the application has none (the default).
    virtual IModuleController* GetModuleController() { return nullptr; }
    // The printer vendor's module, made on first use and kept by the application; null
    // without an application (the default).
    virtual IVendorModule* GetVendorModule() { return nullptr; }
    // The shortcut library's module, null until the first default profile loads it; the
    // application keeps it to its end. By default the host itself holds it, to the end of
    // the process (no library is freed while static objects go).
    virtual HMODULE GetShortcutLibrary() const { return m_shortcutLibrary; }
    virtual void SetShortcutLibrary(HMODULE module) { m_shortcutLibrary = module; }
    // The application's chain of scope objects: its current element is ended, its
    // successor made current and the ended one deleted; false when the chain is empty (the
    // default).
    virtual bool EndCurrentScope() { return false; }
    // The edition front end's copy of the bottom-plane tool's settings while it keeps one;
    // null (the default) leaves them to the tool's preference chapters.
    virtual IBottomPlaneStore* GetFrontEndBottomPlaneStore() { return nullptr; }
    // Opens the program's manual (default: nothing).
    virtual void OpenManual() {}
    // What the settings-profile commands need of the GUI profile, the preferences and the
    // file dialogs; null (the default) leaves both commands to the frame's services.
    virtual ProfileCommandHost* GetProfileCommandHost() { return nullptr; }

private:
    HMODULE m_shortcutLibrary = nullptr;
};

// Installing: the previous one is replaced; null restores the default. Getting never
// answers null.
void InstallFrameHost(IFrameHost* host);
IFrameHost& FrameHost();

} // namespace MainFrameHooks
