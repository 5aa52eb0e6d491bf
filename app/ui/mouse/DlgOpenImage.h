#pragma once
// The open dialog through which the texture and picture tools choose a picture: the
// program's file dialog with a "preview" check box and a frame in which the selected
// picture is drawn, scaled to fit. The check box and the last folder shown are kept in the
// dialog settings' "Open_Image" chapter ("preview", "cur_path").
#include <memory>
#include <string>

#include "document/dialogs/FileDialogCorvan.h"
#include "platform/mfc/AtlImage.h"

class CDlgOpenImage : public CFileDialogCorvan {
public:
    static constexpr UINT kTemplate = 1330;
    static constexpr UINT kPreviewCheck = 5855;
    static constexpr UINT kPreviewFrame = 7022;
    static constexpr UINT kPictureFilter = 40220;
    static constexpr UINT kAllFilesFilter = 37267;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Open_Image";
    static constexpr const wchar_t* kPreviewName = L"preview";
    static constexpr const wchar_t* kFolderName = L"cur_path";

    // pictureFilter: the picture types' filter, else the wider one.
    CDlgOpenImage(CWnd* parent, bool pictureFilter);
    ~CDlgOpenImage() override;

    // The check box was clicked into this state: the selected file is shown or dropped.
    void OnPreviewClicked(bool checked);
    bool IsPreviewOn() const { return m_previewOn != 0; }
    // Empty when nothing is previewed.
    const CImage& GetImage() const { return *m_image; }
    const std::wstring& GetFolder() const { return m_folder; }

    // The preview frame in the dialog's client coordinates.
    void SetPreviewFrame(const CRect& frame) { m_frame = frame; }
    const CRect& GetPreviewFrame() const { return m_frame; }
    // The picture fitted into the frame, then the frame's outline.
    void PaintPreview(HDC dc) const;
    // Where a picture of that size goes in the frame: as large as fits, centred.
    static CRect FitPicture(const CRect& frame, int width, int height);

protected:
    void OnFileNameChange() override;
    // The template's check box and frame: the box set from the preference, the frame's place
    // taken, its clicks followed, and the preview painted in the frame.
    BOOL OnHookMessage(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SelectionChanged();

    std::unique_ptr<CImage> m_image;
    int m_previewOn = 1;
    std::wstring m_folder;
    std::wstring m_startFolder;
    CRect m_frame{0, 0, 200, 150};
};
