#pragma once
// The file and background colour of a JPEG picture of the 3D view, remembered in
// "Export_to_JPEG". OK checks that the file can be written (without emptying one that is
// there) and asks before a typed path replaces a file; a path from the file dialog was
// asked about there.
#include <string>

#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgCreateJPEGViewImage : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 714, kPath = 4228, kBrowse = 4229, kColour = 4230;
    static constexpr UINT kBrowseTitle = 34040, kMessageStart = 34041, kReplaceQuestion = 34042, kCaption = 34043;
    static constexpr UINT kFilter = 35695, kNoPath = 35696, kNotWritable = 35697;
    static constexpr const wchar_t* kChapter = L"Dialog_Settings/Export_to_JPEG";

    explicit CDlgCreateJPEGViewImage(CWnd* parent = nullptr);

    std::wstring path;
    COLORREF background = RGB(255, 255, 255);
    // Set by typing the path, cleared when it comes from the file dialog.
    bool askBeforeOverwriting = true;

    // The chosen file with "jpg" added when it has no extension.
    static std::wstring WithJpegExtension(const std::wstring& chosen);
    // Whether the file can be written: opened for appending, so that an existing picture
    // keeps its bytes; a file made only for the test goes again.
    static bool CanWrite(const std::wstring& file);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void OnPathChanged();
    void OnBrowse();
    void OnChooseColour();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    DECLARE_MESSAGE_MAP()

private:
    bool m_writingPath = false;
};
