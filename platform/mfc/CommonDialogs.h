#pragma once
// The framework's common dialogs over the platform's (which ask the prompter).
#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/dialogs/PrintDialogs.h"
#include "platform/win/shell/ShellNamespace.h"

class HVN_PLATFORM_API CCommonDialog : public CDialog {
public:
    explicit CCommonDialog(CWnd* parent) { m_pParentWnd = parent; }
};

class HVN_PLATFORM_API CFileDialog : public CCommonDialog {
public:
    // The filter in the framework's form: "Text (*.txt)|*.txt|All (*.*)|*.*||".
    CFileDialog(BOOL openDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr, CWnd* parent = nullptr);
    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAMEW m_ofn{};
    BOOL m_bOpenFileDialog;

protected:
    std::vector<wchar_t> m_file;
    std::wstring m_filter;
    std::wstring m_defExt;
    std::wstring m_title;
};

class HVN_PLATFORM_API CColorDialog : public CCommonDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF colour) { m_cc.rgbResult = colour; }

    // The 16 custom colours every colour dialog of the process shows and keeps.
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLORW m_cc{};
};

class HVN_PLATFORM_API CFontDialog : public CCommonDialog {
public:
    explicit CFontDialog(const LOGFONTW* initial = nullptr, DWORD flags = CF_SCREENFONTS, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; }
    LONG GetWeight() const { return m_lf.lfWeight; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    void GetCurrentFont(LOGFONTW* font) const
    {
        if (font)
            *font = m_lf;
    }

    CHOOSEFONTW m_cf{};
    LOGFONTW m_lf{};
};

// The print dialog over PrintDlgW; the device blocks it holds are the caller's to keep or
// free (the framework's form: whoever takes them from m_pd).
class HVN_PLATFORM_API CPrintDialog : public CCommonDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    // The default printer's blocks into m_pd, asking nothing.
    BOOL GetDefaults();
    CString GetDeviceName() const;

    PRINTDLGW m_pd{};
};

class HVN_PLATFORM_API CPageSetupDialog : public CCommonDialog {
public:
    explicit CPageSetupDialog(DWORD flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
    void GetMargins(LPRECT margins, LPRECT minMargins) const;

    PAGESETUPDLGW m_psd{};
};
