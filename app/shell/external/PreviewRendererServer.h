#pragma once
// The preview server: the shell's preview handler, when its pane sits in one of this
// program's own file dialogs, finds this object in the running object table under
// "!" + process id + "CorvanPreviewHandlerMoniker" and has it create and size a window in
// the pane that draws the file: an STL mesh rendered into a bitmap, or the picture stored
// in a project file. Everything the client passes is checked before it is used.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "document/dialogs/StlPreview.h"
#include "platform/com/ComServer.h"
#include "platform/mfc/CWnd.h"
#include "previewipc/CorvanPreviewIPC.h"

class CWndSAXPreview;

// The centred side x side square of a client rectangle; when the client is smaller than the
// side in either direction, a square as wide as the client centred vertically.
RECT PreviewSquareRect(int side, const RECT& client);

// The child window that draws one file's preview on a white background.
class CPreviewRendererWnd : public CWnd {
public:
    // Throws std::invalid_argument ("invalid input pointer") for a null path.
    explicit CPreviewRendererWnd(const wchar_t* path);
    ~CPreviewRendererWnd() override;

    const std::wstring& GetPath() const { return m_path; }
    bool HasBitmap() const { return !m_bitmap.IsEmpty(); }
    CWndSAXPreview* GetProjectPreview() const { return m_projectPreview.get(); }

    // The largest side an STL picture is rendered at; it is drawn into a 100-pixel square.
    static constexpr int kMaxRenderSide = 1024;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void LoadPreviewImage();

    std::wstring m_path;
    PreviewDib m_bitmap;
    std::vector<uint32_t> m_pixels; // the bitmap as 32-bit rows for drawing
    bool m_stlTried = false;
    std::unique_ptr<CWndSAXPreview> m_projectPreview;
};

// The object in the running object table; it owns at most one renderer window.
class CorvanPreviewIPC final : public ICorvanPreviewIPC {
public:
    static CorvanPreviewIPC* Create(); // one reference, held by the caller

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreatePreview(HWND parent, BSTR path) override;
    HRESULT SetPreviewRect(int x, int y, int width, int height) override;

    CPreviewRendererWnd* GetRendererWindow() const { return m_window.get(); }

private:
    CorvanPreviewIPC() = default;
    ~CorvanPreviewIPC();

    std::atomic<ULONG> m_references{1};
    std::unique_ptr<CPreviewRendererWnd> m_window;
};

// Made at the end of start-up and freed at exit: initialises COM for the thread, creates
// the object and registers it; the destructor revokes, releases and uninitialises.
class PreviewServerRegistration {
public:
    PreviewServerRegistration();
    ~PreviewServerRegistration();
    PreviewServerRegistration(const PreviewServerRegistration&) = delete;
    PreviewServerRegistration& operator=(const PreviewServerRegistration&) = delete;

    // The table registration: E_UNEXPECTED without an object or when already registered,
    // E_FAIL when the moniker or the table fails.
    HRESULT Register();

    HRESULT GetInitResult() const { return m_initResult; }
    CorvanPreviewIPC* GetObject() const { return m_object; }
    DWORD GetCookie() const { return m_cookie; }

private:
    HRESULT m_initResult = E_FAIL;
    CorvanPreviewIPC* m_object = nullptr;
    DWORD m_cookie = 0;
};
