/*
 * Runs the picture-choosing file dialog with a live preview inside the extra template placed in
 * it. Each change of selection or of the check box goes through SelectionChanged, which reloads
 * the picture, asks for a repaint and stores the check state and folder. The paint message then
 * draws whatever picture is held at that moment, so loading and drawing meet only in m_image and
 * m_frame. The frame rectangle is taken from the template at initialisation; until then its
 * default size stands.
 */
#include "ui/mouse/DlgOpenImage.h"

#include <algorithm>
#include <cstdint>

#include "common/strings/LoadResourceText.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"

namespace {

std::wstring FilterText(bool pictures)
{
    return LoadResourceText(pictures ? CDlgOpenImage::kPictureFilter : CDlgOpenImage::kAllFilesFilter);
}

// Per-pixel alpha is drawn premultiplied; the loader keeps it straight.
void Premultiply(CImage& image)
{
    // Only 32-bit pictures carry an alpha byte. The null test also lets the caller pass a picture
    // whose load has just failed.
    if (image.IsNull() || image.GetBPP() != 32)
        return;
    // GetBits points at the top row and the pitch is negative for a bottom-up bitmap, so adding
    // the pitch walks down the picture in either layout.
    auto* row = static_cast<uint8_t*>(image.GetBits());
    for (int y = 0; y < image.GetHeight(); ++y, row += image.GetPitch())
        for (int x = 0; x < image.GetWidth(); ++x) {
            uint8_t* p = row + 4 * x;
            // The fourth byte, alpha, stays as it is. A colour value of 200 with alpha 128 becomes
            // 200 * 128 / 255 = 100.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(p[c] * p[3] / 255);
        }
}

} // namespace

CDlgOpenImage::CDlgOpenImage(CWnd* parent, bool pictureFilter)
    : CFileDialogCorvan(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                        FilterText(pictureFilter).empty() ? nullptr : FilterText(pictureFilter).c_str(), parent),
      m_image(std::make_unique<CImage>())
{
    m_previewOn = CorvanCore::GetPreference<bool>(kChapter, kPreviewName, true) ? 1 : 0;
    m_folder = CorvanCore::GetPreference<std::wstring>(kChapter, kFolderName, L"");
    // Without a stored folder, lpstrInitialDir is left as the base class set it.
    if (!m_folder.empty()) {
        m_startFolder = m_folder; // m_folder follows the dialog; this text must stay put
        m_ofn.lpstrInitialDir = m_startFolder.c_str();
    }
    SetTemplate(kTemplate, kTemplate);
    // The template is looked up in the module named here, so it must be the one that holds the
    // program's resources.
    m_ofn.hInstance = AfxGetResourceHandle();
}

CDlgOpenImage::~CDlgOpenImage() = default;

void CDlgOpenImage::OnPreviewClicked(bool checked)
{
    m_previewOn = checked ? 1 : 0;
    SelectionChanged();
}

void CDlgOpenImage::OnFileNameChange()
{
    CFileDialogCorvan::OnFileNameChange();
    SelectionChanged();
}

// Brings picture, screen and preferences into line with the current selection. A picture is loaded
// only while the preview is on and exactly one file is selected; otherwise the frame stays empty.
void CDlgOpenImage::SelectionChanged()
{
    // The old picture goes first: CImage must be empty before it loads another, and a multiple
    // selection must not keep showing the last one.
    m_image->Destroy();
    if (m_previewOn && GetNumFiles() == 1) {
        // The platform's bounded decoders: a file they cannot read leaves the frame empty.
        if (FAILED(m_image->Load(GetPathName(0).c_str())))
            m_image->Destroy();
        Premultiply(*m_image);
    }
    // There may be no hook window yet; the picture is then simply drawn by the first paint.
    if (HWND hook = GetHookWindow()) {
        RECT frame = m_frame;
        ::InvalidateRect(hook, &frame, TRUE);
    }
    // An empty answer keeps the last known folder instead of wiping the stored one.
    if (!GetDirectory().empty())
        m_folder = GetDirectory();
    // Stored on each change and not on closing, so the folder and check state also survive a
    // cancelled dialog.
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, kPreviewName, CorvanCore::PreferenceValue(m_previewOn != 0));
        preferences->SetValue(kChapter, kFolderName, CorvanCore::PreferenceValue(m_folder));
    }
}

BOOL CDlgOpenImage::OnHookMessage(HWND hook, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        ::CheckDlgButton(hook, int(kPreviewCheck), m_previewOn ? BST_CHECKED : BST_UNCHECKED);
        if (HWND frame = ::GetDlgItem(hook, int(kPreviewFrame))) {
            // The control's screen rectangle is mapped as two points into the hook window's client
            // coordinates, the ones PaintPreview draws in.
            RECT r;
            ::GetWindowRect(frame, &r);
            ::MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&r), 2);
            SetPreviewFrame(CRect(r));
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) != kPreviewCheck || HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        OnPreviewClicked(::IsDlgButtonChecked(hook, int(kPreviewCheck)) == BST_CHECKED);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(hook, &paint);
        PaintPreview(dc);
        ::EndPaint(hook, &paint);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

CRect CDlgOpenImage::FitPicture(const CRect& frame, int width, int height)
{
    if (width <= 0 || height <= 0 || frame.IsRectEmpty())
        return CRect(0, 0, 0, 0);
    const double w = frame.Width(), h = frame.Height();
    const int cx = frame.left + frame.Width() / 2, cy = frame.top + frame.Height() / 2;
    const double aspect = double(height) / width;
    double halfWidth = 0, halfHeight = 0;
    // A picture taller in proportion than the frame fills its height, any other fills its width;
    // small pictures are enlarged too. In a frame of 200 x 150 at the origin, a 400 x 100 picture
    // has aspect 0.25 against 0.75, so the half sizes are 100 and 25 and the result is (0, 50,
    // 200, 100).
    if (h / w <= aspect) { // limited by the height
        halfWidth = h / aspect / 2;
        halfHeight = h / 2;
    } else {
        halfWidth = w / 2;
        halfHeight = aspect * w / 2;
    }
    return CRect(static_cast<int>(cx - halfWidth), static_cast<int>(cy - halfHeight), static_cast<int>(halfWidth + cx),
                 static_cast<int>(halfHeight + cy));
}

void CDlgOpenImage::PaintPreview(HDC dc) const
{
    if (!m_image->IsNull()) {
        const CRect to = FitPicture(m_frame, m_image->GetWidth(), m_image->GetHeight());
        HDC picture = m_image->GetDC();
        if (m_image->GetBPP() == 32) {
            // AC_SRC_ALPHA expects premultiplied colours, which SelectionChanged has prepared; 255
            // adds no further transparency.
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ::AlphaBlend(dc, to.left, to.top, to.Width(), to.Height(), picture, 0, 0, m_image->GetWidth(),
                         m_image->GetHeight(), blend);
        } else {
            const int oldMode = ::SetStretchBltMode(dc, HALFTONE);
            ::StretchBlt(dc, to.left, to.top, to.Width(), to.Height(), picture, 0, 0, m_image->GetWidth(),
                         m_image->GetHeight(), SRCCOPY);
            ::SetStretchBltMode(dc, oldMode);
        }
        m_image->ReleaseDC();
    }
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    // Rectangle also fills its inside, so the hollow brush is what keeps the picture visible under
    // the outline.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, m_frame.left, m_frame.top, m_frame.right, m_frame.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
}
