#pragma once
// The interfaces a preview handler serves its host (a file manager's preview pane, a file
// dialog): the host's site, the file to show, the pane's window and rectangle, focus, and
// the window the handler answers for.
#include "platform/com/ComBase.h"
#include "platform/win/Geometry.h"

struct MSG;

struct IObjectWithSite : IUnknown {
    virtual HRESULT SetSite(IUnknown* site) = 0;
    virtual HRESULT GetSite(REFIID iid, void** site) = 0;

protected:
    ~IObjectWithSite() = default;
};

struct IInitializeWithFile : IUnknown {
    virtual HRESULT Initialize(LPCWSTR path, DWORD mode) = 0;

protected:
    ~IInitializeWithFile() = default;
};

struct IPreviewHandler : IUnknown {
    virtual HRESULT SetWindow(HWND parent, const RECT* rect) = 0;
    virtual HRESULT SetRect(const RECT* rect) = 0;
    virtual HRESULT DoPreview() = 0;
    virtual HRESULT Unload() = 0;
    virtual HRESULT SetFocus() = 0;
    virtual HRESULT QueryFocus(HWND* window) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;

protected:
    ~IPreviewHandler() = default;
};

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;

protected:
    ~IOleWindow() = default;
};

HVN_PLATFORM_API extern const IID IID_IObjectWithSite;
HVN_PLATFORM_API extern const IID IID_IInitializeWithFile;
HVN_PLATFORM_API extern const IID IID_IPreviewHandler;
HVN_PLATFORM_API extern const IID IID_IOleWindow;
