/*
 * Lets the user pick the file and background colour for a JPEG view image; the picture itself is
 * not written here. Opening the dialog loads both values from the preferences, the edit, browse
 * and colour handlers change them, and OnOK checks the path before it stores them and closes. Two
 * flags link the handlers: askBeforeOverwriting decides whether OnOK questions an existing file,
 * and m_writingPath marks the moments when the program, not the user, fills the edit.
 */
#include "tools/modification/JpegImageDialog.h"

#include <cmath>

#include "common/MColor.h"
#include "common/files/MFile.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/shell/PathChecks.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString());
}

// Clamps to 0 to 1 before scaling, so the result fits a byte: 0.5 gives 127.5, rounded to 128, and
// 1.7 gives 255. Infinities and NaN are caught first because lround has no defined result for
// them.
int Channel(float value)
{
    if (!std::isfinite(value))
        return 255;
    return int(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgCreateJPEGViewImage, CDialogCorvan)
    ON_EN_CHANGE(CDlgCreateJPEGViewImage::kPath, OnPathChanged)
    ON_BN_CLICKED(CDlgCreateJPEGViewImage::kBrowse, OnBrowse)
    ON_BN_CLICKED(CDlgCreateJPEGViewImage::kColour, OnChooseColour)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDlgCreateJPEGViewImage::CDlgCreateJPEGViewImage(CWnd* parent) : CDialogCorvan(kTemplate, parent) {}

// Adds an extension only where the file name has none: "view" and "view." both become "view.jpg",
// while "view.png" stays.
std::wstring CDlgCreateJPEGViewImage::WithJpegExtension(const std::wstring& chosen)
{
    const size_t name = chosen.find_last_of(L"/\\");
    const size_t dot = chosen.find_last_of(L'.');
    // A dot in a folder does not count: in "/a.b/view" the dot at 2 lies before the slash at 4, so
    // ".jpg" is added. Without a slash, name is npos and name + 1 would wrap to 0, hence the
    // separate test.
    const bool hasExtension = dot != std::wstring::npos && (name == std::wstring::npos || dot > name + 1) &&
                              dot + 1 < chosen.size();
    if (hasExtension || chosen.empty())
        return chosen;
    return chosen + (chosen.back() == L'.' ? L"jpg" : L".jpg");
}

bool CDlgCreateJPEGViewImage::CanWrite(const std::wstring& file)
{
    // Read before the file is opened, because the trial open can create it, and then a new file
    // could not be told from one that must be kept.
    const bool existed = ::PathFileExistsW(file.c_str()) != FALSE;
    MFile test;
    if (!test.OPEN_APPEND(file.c_str()))
        return false;
    // Closed before the delete, since Windows can refuse to delete a file that is still open.
    test.CLOSE();
    if (!existed)
        ::DeleteFileW(file.c_str());
    return true;
}

void CDlgCreateJPEGViewImage::LoadSettings()
{
    path = PreferenceValue<std::wstring>(kChapter, L"file_name", L"");
    const MColor c = PreferenceValue<MColor>(kChapter, L"color", MColor(1, 1, 1, 1));
    background = RGB(Channel(c.red), Channel(c.green), Channel(c.blue));
}

void CDlgCreateJPEGViewImage::SaveSettings()
{
    SetPreferenceValue<std::wstring>(kChapter, L"file_name", path);
    // Dividing by 255 makes each byte survive the round trip through Channel: 128 is stored as
    // about 0.502 and comes back as 128. LoadSettings does not read the fourth component.
    SetPreferenceValue<MColor>(kChapter, L"color",
                               MColor(GetRValue(background) / 255.0f, GetGValue(background) / 255.0f,
                                      GetBValue(background) / 255.0f, -1.0f));
}

BOOL CDlgCreateJPEGViewImage::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    LoadSettings();
    // Filling the edit raises EN_CHANGE during UpdateData itself, so the flag has to be set around
    // the call for OnPathChanged to ignore it.
    m_writingPath = true;
    UpdateData(FALSE);
    m_writingPath = false;
    askBeforeOverwriting = true;
    return TRUE;
}

void CDlgCreateJPEGViewImage::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // Starting from path lets one body serve both directions: on loading, DDX_Text shows this text
    // and path gets its own value back; on saving, it replaces the text with the edit's content.
    CString text = path.c_str();
    DDX_Text(dx, int(kPath), text);
    path = text.GetString();
}

void CDlgCreateJPEGViewImage::OnPathChanged()
{
    if (!m_writingPath)
        askBeforeOverwriting = true;
}

void CDlgCreateJPEGViewImage::OnBrowse()
{
    // Fetches what was typed, so that the file dialog starts in that folder: "/a/b/view.jpg" gives
    // "/a/b". A bare name gives no folder, and none is set.
    UpdateData(TRUE);
    const std::wstring filter = Text(kFilter), title = Text(kBrowseTitle);
    const size_t slash = path.find_last_of(L"/\\");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
    // m_ofn keeps only the pointer, so title and folder must live until DoModal returns.
    dialog.m_ofn.lpstrTitle = title.c_str();
    dialog.m_ofn.nFilterIndex = 1;
    if (!folder.empty())
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    path = WithJpegExtension(dialog.GetPathName().GetString());
    m_writingPath = true;
    UpdateData(FALSE);
    m_writingPath = false;
    // Set after the edit is filled; the next change the user makes there turns the question on
    // again.
    askBeforeOverwriting = false;
}

void CDlgCreateJPEGViewImage::OnChooseColour()
{
    CColorDialog dialog(background, CC_RGBINIT | CC_ANYCOLOR | CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK)
        return;
    background = dialog.GetColor();
    // The button is owner drawn, so repainting it calls OnDrawItem, which fills it with the new
    // colour.
    if (CWnd* button = GetDlgItem(int(kColour)))
        button->Invalidate();
}

void CDlgCreateJPEGViewImage::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != int(kColour) || !item) {
        CDialogCorvan::OnDrawItem(id, item);
        return;
    }
    RECT frame = item->rcItem;
    ::DrawFrameControl(item->hDC, &frame, DFC_BUTTON,
                       DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
    // The inset leaves the button's edges visible: a 60 by 20 item is filled from 3 to 56 across
    // and from 3 to 16 down.
    RECT inside{item->rcItem.left + 3, item->rcItem.top + 3, item->rcItem.right - 4, item->rcItem.bottom - 4};
    HBRUSH brush = ::CreateSolidBrush(background);
    ::FillRect(item->hDC, &inside, brush);
    ::DeleteObject(brush);
}

// Each failed check returns without EndDialog, so the dialog stays open with the user's input. The
// overwrite question comes before the write test, so a refusal leaves the file unopened.
void CDlgCreateJPEGViewImage::OnOK()
{
    UpdateData(TRUE);
    const std::wstring start = Text(kMessageStart);
    const std::wstring caption = Text(kCaption);
    if (path.empty()) {
        ::MessageBoxW(m_hWnd, (start + Text(kNoPath)).c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (askBeforeOverwriting && ::PathFileExistsW(path.c_str()) &&
        ::MessageBoxW(m_hWnd, Text(kReplaceQuestion).c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (!CanWrite(path)) {
        ::MessageBoxW(m_hWnd, (start + Text(kNotWritable)).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    // Reached only when all checks pass, so a cancelled dialog leaves the stored path and colour
    // as they were.
    SaveSettings();
    EndDialog(IDOK);
}
