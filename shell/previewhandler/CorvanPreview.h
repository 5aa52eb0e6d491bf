#pragma once
// The shell's preview handler for project and STL files. It reads and draws nothing: in a
// window of the running program (its own file dialogs) it finds the program's preview
// server in the running object table and has it draw the file into a child window the
// handler owns; in any other host (a file manager) it shows nothing and says so (S_FALSE).
#include <string>

#include "platform/com/ComBase.h"
#include "platform/com/PreviewHandler.h"
#include "platform/com/ServerModule.h"
#include "platform/win/Geometry.h"
#include "previewipc/CorvanPreviewIPC.h"

inline constexpr CLSID CLSID_CorvanPreview = {0xE8ECB196, 0x89E7, 0x4FC8, {0xA5, 0x16, 0x03, 0x2A, 0x63, 0xFB, 0x81, 0x08}};

namespace hvn::previewhandler {

// The library's module: live handler objects and the class object's server locks.
hvn::com::ServerModule& Module();

} // namespace hvn::previewhandler

// The child window the program's renderer lives in: it passes the file on creation and its
// size on every change to the server it holds.
class CCorvanPreviewWindow {
public:
    CCorvanPreviewWindow() = default;
    ~CCorvanPreviewWindow();
    CCorvanPreviewWindow(const CCorvanPreviewWindow&) = delete;
    CCorvanPreviewWindow& operator=(const CCorvanPreviewWindow&) = delete;

    // A child of parent at rect; null when the window system refuses.
    HWND Create(HWND parent, const RECT& rect);
    void Destroy();
    HWND Handle() const { return m_hwnd; }

    void SetPath(const std::wstring& path) { m_path = path; }
    const std::wstring& GetPath() const { return m_path; }
    // Holds the server (one reference of its own); the one held before is released.
    void SetServer(ICorvanPreviewIPC* server);
    ICorvanPreviewIPC* GetServer() const { return m_server; }

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate(HWND hwnd);
    void OnSize(HWND hwnd);

    HWND m_hwnd = nullptr;
    std::wstring m_path;
    ICorvanPreviewIPC* m_server = nullptr;
};

class CCorvanPreview final : public IObjectWithSite,
                             public IInitializeWithFile,
                             public IPreviewHandler,
                             public IOleWindow {
public:
    // One reference, held by the caller; the object holds a lock on the library.
    static CCorvanPreview* Create();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetSite(IUnknown* site) override;
    HRESULT GetSite(REFIID iid, void** site) override;

    HRESULT Initialize(LPCWSTR path, DWORD mode) override;

    HRESULT SetWindow(HWND parent, const RECT* rect) override;
    HRESULT SetRect(const RECT* rect) override;
    HRESULT DoPreview() override;
    HRESULT Unload() override;
    HRESULT SetFocus() override;
    HRESULT QueryFocus(HWND* window) override;
    HRESULT TranslateAccelerator(MSG* message) override;

    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL enterMode) override;

    const CCorvanPreviewWindow& PreviewWindow() const { return m_window; }

private:
    CCorvanPreview();
    ~CCorvanPreview();

    // The window in a host that is the running program, else null; E_OUTOFMEMORY through hr.
    HWND CreatePreviewWindow(HRESULT& hr);
    // The program's preview server of the host window's process, with one reference; null
    // when the host is no Corvan process or it registered none.
    ICorvanPreviewIPC* FindCorvanPreviewServer(HWND host, HRESULT& hr) const;
    void ResizePreviewWindow();

    ULONG m_references = 1;
    IUnknown* m_site = nullptr;
    HWND m_parent = nullptr;
    RECT m_rect{0, 0, 0, 0};
    CCorvanPreviewWindow m_window;
};
