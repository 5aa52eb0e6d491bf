/*
 * Loads a project file's preview lazily and paints it. SetFile just marks the window as not loaded
 * and invalidates it; the next OnPaint calls EnsureLoaded, which parses into a fresh root object,
 * and then draws from that root.
 */
#include "model/exchange/CWndSAXPreview.h"
#include "model/exchange/MSAXPreview.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXError.h"

BEGIN_MESSAGE_MAP(CWndSAXPreview, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CWndSAXPreview::CWndSAXPreview() : m_root(new MSAXPreviewProjectFile) {}

CWndSAXPreview::~CWndSAXPreview()
{
    // The window goes first, so no paint can reach the deleted root.
    DestroyWindow();
    delete m_root;
}

void CWndSAXPreview::SetFile(const std::wstring& path)
{
    if (path == m_path)
        return;
    m_loaded = false;
    m_path = path;
    Invalidate(TRUE);
}

RECT CWndSAXPreview::PreviewSquare(const RECT& client)
{
    const LONG w = client.right - client.left, h = client.bottom - client.top;
    const LONG side = h < w ? h : w;
    // A client area of 200 by 100 gives side 100, left 50 and top 0.
    const LONG left = (w - side) / 2 + client.left, top = (h - side) / 2 + client.top;
    return RECT{left, top, left + side, top + side};
}

void CWndSAXPreview::EnsureLoaded()
{
    if (m_loaded || !m_enabled || m_path.empty())
        return;
    delete m_root;
    m_root = new MSAXPreviewProjectFile;
    try {
        MSAXReader reader;
        reader.Parse(m_path.c_str(), m_root);
        // A parse that runs to the end never met the end of the preview part.
    } catch (const MSAXError::MStopParsing&) {
        // Stopping by exception is the successful outcome here.
        m_root->InitAfterLoading();
    } catch (const MSAXError::MGeneric&) {
        // Not a project, or a damaged one: no picture.
    }
    // Set after a failure too, so a damaged file is not parsed again at every paint.
    m_loaded = true;
}

void CWndSAXPreview::OnPaint()
{
    CPaintDC dc(this);
    EnsureLoaded();
    RECT client;
    GetClientRect(&client);
    const RECT square = PreviewSquare(client);
    dc.IntersectClipRect(&square);
    MSAXPreview* preview = m_loaded ? m_root->GetPreview() : nullptr;
    if (preview && preview->GetPixels())
        preview->Draw(dc, square);
    else
        dc.FillRect(&square, GetSysColorBrush(COLOR_BTNFACE));
    // The hollow brush makes Rectangle draw just the border and keep the picture.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&square);
}
