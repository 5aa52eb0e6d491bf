/*
 * Takes a view's picture out of its window into image files, onto the clipboard, or to the print
 * dialog, and registers the commands that start this. SaveViewImage reuses the composer's kept
 * picture and draws the overlays over it, while RenderViewImage draws the scene again or takes
 * pixels read from the screen. Both paint through an ImageDC whose scope closes before the image
 * is saved. SoftwareWhile holds the view on the software back-end for printing, and for redrawing
 * while OpenGL runs.
 */
#include "ui/view/ViewPictureExport.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <vector>

#include "platform/win/files/Paths.h"
#include "model/scene/database/DataSet.h"
#include "platform/mfc/AtlImage.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/window/Window.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"
#include "ui/view/ViewCommandSupport.h"
#include "ui/view/ViewPictures.h"

namespace {

using namespace viewcommands;

constexpr UINT kImageFilter = 37330;
constexpr UINT kFileNotWritten = 563;
constexpr UINT kFilePrint = 57607;

// False for a missing window and for an empty client area, such as that of a minimised window, so
// callers can create bitmaps of this size without checking it again.
bool ClientSize(CCorvanView& view, int& width, int& height)
{
    RECT client{};
    if (!view.m_hWnd || !GetClientRect(view.m_hWnd, &client))
        return false;
    width = client.right - client.left;
    height = client.bottom - client.top;
    return width > 0 && height > 0;
}

bool IsOpenGL(int type)
{
    return type == kRenderOpenGLGeneric || type == kRenderOpenGLVertexArrays || type == kRenderOpenGLBufferObjects;
}

// The back-end in use comes back however the work in between ends.
struct SoftwareWhile {
    // A `previous` of 0 means no switch was made. When software was already running, the
    // destructor also leaves the back-end alone.
    CCorvanView& view;
    int previous = 0;
    SoftwareWhile(CCorvanView& v, bool needed) : view(v)
    {
        if (needed)
            previous = view.SwitchRenderBackEnd(kRenderSoftware, false);
    }
    ~SoftwareWhile()
    {
        if (previous && previous != kRenderSoftware)
            view.SwitchRenderBackEnd(previous, false);
    }
};

// The image's memory context for a scope.
struct ImageDC {
    const CImage& image;
    CDC dc;
    explicit ImageDC(const CImage& i) : image(i), dc(i.GetDC()) {}
    ~ImageDC() { image.ReleaseDC(); }
};

// A picture the user asked for and did not get must not look written.
void ReportUnwritten(bool written)
{
    if (!written)
        AfxMessageBox(kFileNotWritten, MB_OK | MB_ICONERROR);
}

void ExportToJpeg(CCmdTarget& target)
{
    // An unset hook or a cancelled dialog ends here silently; the message is kept for a picture
    // that was asked for and failed.
    CCorvanView& view = ViewOf(target);
    if (const auto& ask = CCorvanView::Hooks().askJpegExport)
        if (const auto chosen = ask())
            ReportUnwritten(RenderViewImage(view, chosen->path, chosen->background, false));
}

void ExportToImage(CCmdTarget& target)
{
    CCorvanView& view = ViewOf(target);
    CString filter;
    filter.LoadString(kImageFilter);
    // FALSE makes this a save dialog, and it asks before an existing file is chosen, so
    // SaveViewImage writes to the path without asking.
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, &view);
    if (dialog.DoModal() == IDOK)
        ReportUnwritten(SaveViewImage(view, dialog.GetPathName().GetString()));
}

void CopyToClipboard(CCmdTarget& target) { CopyViewToClipboard(ViewOf(target)); }

void Print(CCmdTarget& target)
{
    // The print dialog's side reads and keeps the label font with its own settings.
    CCorvanView& view = ViewOf(target);
    // Declared before the hook runs, so the whole dialog, including any printing it does, stays on
    // the software back-end until this function returns.
    SoftwareWhile software(view, true);
    if (const auto& run = CCorvanView::Hooks().runPrintDialog)
        run(view, PrintFont());
}

void UpdateWithParts(CCmdTarget& target, CCmdUI& ui) { Enable(ui, HasParts(ViewOf(target).GetDataSet())); }
void Enabled(CCmdTarget& target, CCmdUI& ui)
{
    ViewOf(target);
    Enable(ui, true);
}

} // namespace

LOGFONTW& PrintFont()
{
    // Zeroed once, at the first call. Callers get a reference to this one object, so what a print
    // writes into it is there for the next.
    static LOGFONTW font{};
    return font;
}

bool SaveViewImage(CCorvanView& view, const std::wstring& path)
{
    int width = 0, height = 0;
    CImage image;
    if (!ClientSize(view, width, height) || !image.Create(width, height, 24))
        return false;
    {
        ImageDC target(image);
        RECT all{0, 0, width, height};
        // The fill covers the whole image first, so without a composer the overlays still lie on
        // the view's background.
        target.dc.FillSolidRect(&all, view.GetBackgroundColour());
        if (ViewComposer* composer = view.GetComposer())
            composer->CopyTo(&target.dc, width, height);
        if (CorvanCore::DataSet* set = view.GetDataSet()) {
            RenderingContext context(&target.dc, &set->GetViewPoint());
            view.DrawOverlayPass(context, true);
        }
    }
    view.RequestOverlayRedraw();
    return SUCCEEDED(image.Save(path.c_str()));
}

bool RenderViewImage(CCorvanView& view, const std::wstring& path, COLORREF background, bool fromScreen)
{
    int width = 0, height = 0;
    // The screen is read after a settling pause in which the window may change its size: the
    // image takes the size of the pixels read, not of the window before.
    std::vector<uint32_t> pixels;
    if (fromScreen) {
        pixels = ViewPictures::ScreenPixels(view, width, height);
        if (pixels.empty())
            return false;
    }
    CImage image;
    // For a screen copy the first test is skipped: width and height already describe `pixels`, and
    // measuring the window again could give a size that no longer matches the buffer.
    if ((!fromScreen && !ClientSize(view, width, height)) || !image.Create(width, height, 24))
        return false;
    {
        ImageDC target(image);
        if (fromScreen) {
            // The buffer holds 32-bit rows from the top down, which the header has to state; GDI
            // converts them to the image's 24 bits.
            BITMAPINFO info = TopDownInfo32(width, height);
            SetDIBitsToDevice(target.dc.GetSafeHdc(), 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height),
                              pixels.data(), &info, DIB_RGB_COLORS);
        } else if (CorvanCore::DataSet* set = view.GetDataSet()) {
            // Lives until the end of this branch, so the view's own back-end is back before the
            // file is encoded.
            SoftwareWhile software(view, IsOpenGL(GetRenderBackEndType()));
            // Kept by value, because the drawing works on the data set's own camera and puts it
            // back afterwards.
            const CorvanCore::ViewPoint camera = set->GetViewPoint();
            view.DrawViewPointInto(camera, view.GetDisplaySurface(), &target.dc, background);
            view.RequestOverlayRedraw();
        }
    }
    // Written beside the target and moved over it at the end: a failed write leaves the
    // picture that was there.
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"/\\");
    // A dot counts only after the last slash. "plate.jpg" becomes "plate.writing.jpg", keeping the
    // extension that chooses the encoder; in "C:\a.b\view" the dot at 4 lies before the slash at
    // 6, so the result is "C:\a.b\view.writing".
    const bool extension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    const std::wstring temporary = extension ? path.substr(0, dot) + L".writing" + path.substr(dot) : path + L".writing";
    bool saved = SUCCEEDED(image.Save(temporary.c_str()));
    std::error_code failure;
    if (saved) {
        // Both names are in the same folder, so this is a rename and not a copy across volumes.
        // With the error code a failure is reported through `failure` instead of thrown.
        std::filesystem::rename(hvn::win::ToFsPath(std::wstring_view(temporary)), hvn::win::ToFsPath(std::wstring_view(path)),
                                failure);
        saved = !failure;
    }
    // The result of this clean-up is ignored: `saved` is already settled, and after a failed Save
    // there may be no temporary file to remove.
    if (!saved)
        std::filesystem::remove(hvn::win::ToFsPath(std::wstring_view(temporary)), failure);
    view.RequestRedraw();
    return saved;
}

void CopyViewToClipboard(CCorvanView& view)
{
    int width = 0, height = 0;
    ViewComposer* composer = view.GetComposer();
    if (!composer || !ClientSize(view, width, height))
        return;
    CClientDC client(&view);
    HDC memory = CreateCompatibleDC(client.GetSafeHdc());
    HBITMAP bitmap = CreateCompatibleBitmap(client.GetSafeHdc(), width, height);
    // Either creation can fail alone, so each handle is released only if it exists.
    if (!memory || !bitmap) {
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        return;
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    {
        CDC dc(memory);
        composer->CopyTo(&dc, width, height);
    }
    // The bitmap has to be out of the memory context before the clipboard gets it, since a bitmap
    // still selected into a context must not be handed over.
    SelectObject(memory, previous);
    DeleteDC(memory);
    if (!OpenClipboard(view.m_hWnd)) {
        DeleteObject(bitmap);
        return;
    }
    // Emptying also makes this window the clipboard's owner, and it has to come before the data is
    // set.
    EmptyClipboard();
    // Once this succeeds the system owns the bitmap and it must not be deleted here; only a
    // refused one is still ours.
    if (!SetClipboardData(CF_BITMAP, bitmap))
        DeleteObject(bitmap);
    CloseClipboard();
}

void CCorvanView::RegisterPictureCommands(MFCA::CmdMessageDispatcher& commands)
{
    // Copying and printing are enabled only with parts in the data set, the two file exports at
    // any time.
    Registrar r{commands};
    r.Both(33377, &CopyToClipboard, &UpdateWithParts);
    r.Both(33670, &ExportToJpeg, &Enabled);
    r.Both(38705, &ExportToImage, &Enabled);
    r.Both(kFilePrint, &Print, &UpdateWithParts);
}
