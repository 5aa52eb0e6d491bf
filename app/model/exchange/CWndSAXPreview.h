#pragma once
// A child window that shows the preview picture of a project file: read on the first
// paint after the file was set (only the preview part of the file), drawn into a centred
// square, a plain square when there is no picture.
#include <string>
#include "platform/mfc/CWnd.h"

class MSAXPreviewProjectFile;

class CWndSAXPreview : public CWnd {
public:
    CWndSAXPreview();
    ~CWndSAXPreview() override;

    // A path that differs from the current one (case-sensitively) is read at the next paint.
    void SetFile(const std::wstring& path);
    const std::wstring& GetFile() const { return m_path; }
    bool IsLoaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    MSAXPreviewProjectFile* GetRoot() const { return m_root; }

    // The drawing square of a client rectangle: side the smaller dimension, centred.
    static RECT PreviewSquare(const RECT& client);

    // Owners clear Loaded together with it to make the window read (again).
    bool m_enabled = false;

protected:
    void OnPaint();
    void EnsureLoaded();
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_path;
    bool m_loaded = false;
    MSAXPreviewProjectFile* m_root;
};
