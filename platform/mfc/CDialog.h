#pragma once
// Dialogs and data exchange. A CDialog runs its template (from the resource chain, or an
// in-memory DLGTEMPLATE) through the platform's dialog manager, modal (in the prompter's
// modal loop) or modeless. OnInitDialog moves the members into the controls; OK moves them
// back and checks them (a failed check has told the user, focuses its control and keeps
// the dialog open); Cancel skips the exchange.
#include "platform/mfc/AfxException.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Prompter.h"

class HVN_PLATFORM_API CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control of the id (remembered for Fail); a missing control throws.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Focuses the last prepared control (selecting an edit's text) and ends the exchange.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Moves a value between a member and a control (the direction of pDX).
HVN_PLATFORM_API void DDX_Text(CDataExchange* pDX, int id, int& value);
HVN_PLATFORM_API void DDX_Text(CDataExchange* pDX, int id, UINT& value);
HVN_PLATFORM_API void DDX_Text(CDataExchange* pDX, int id, long& value);
HVN_PLATFORM_API void DDX_Text(CDataExchange* pDX, int id, short& value);
HVN_PLATFORM_API void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
HVN_PLATFORM_API void DDX_Text(CDataExchange* pDX, int id, double& value);
HVN_PLATFORM_API void DDX_Text(CDataExchange* pDX, int id, float& value);
HVN_PLATFORM_API void DDX_Text(CDataExchange* pDX, int id, CString& value);
HVN_PLATFORM_API void DDX_Check(CDataExchange* pDX, int id, int& value);
HVN_PLATFORM_API void DDX_Radio(CDataExchange* pDX, int id, int& value);
// A trackbar's position.
HVN_PLATFORM_API void DDX_Slider(CDataExchange* pDX, int id, int& value);
HVN_PLATFORM_API void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
HVN_PLATFORM_API void DDX_CBString(CDataExchange* pDX, int id, CString& value);
HVN_PLATFORM_API void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value);
HVN_PLATFORM_API void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
HVN_PLATFORM_API void DDX_LBString(CDataExchange* pDX, int id, CString& value);
// Subclasses the control of the id into `control` (once).
HVN_PLATFORM_API void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

// Checks after saving; a failure shows its message and calls Fail.
HVN_PLATFORM_API void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum);
HVN_PLATFORM_API void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minimum, UINT maximum);
HVN_PLATFORM_API void DDV_MinMaxLong(CDataExchange* pDX, long value, long minimum, long maximum);
HVN_PLATFORM_API void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minimum, DWORD maximum);
HVN_PLATFORM_API void DDV_MinMaxShort(CDataExchange* pDX, short value, short minimum, short maximum);
HVN_PLATFORM_API void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minimum, BYTE maximum);
HVN_PLATFORM_API void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minimum, double maximum);
HVN_PLATFORM_API void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minimum, float maximum);
HVN_PLATFORM_API void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count);

// The framework's message box: owner the active or main window, caption the application's
// name.
HVN_PLATFORM_API int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
HVN_PLATFORM_API int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = 0);

class HVN_PLATFORM_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal: the end code, IDCANCEL-like -1 when the template cannot be found or parsed.
    virtual INT_PTR DoModal();
    BOOL InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr, void* initData = nullptr);
    BOOL InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr);
    // Modeless.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
    virtual BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr, void* initData = nullptr);
    virtual BOOL CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSetFont(CFont*) {}

    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const;

    BOOL PreTranslateMessage(MSG* msg) override;

    int m_nModalResult = -1;
    UINT m_nIDHelp = 0;
    LPCWSTR m_lpszTemplateName = nullptr;
    const void* m_lpDialogTemplate = nullptr;
    HGLOBAL m_hDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

    // Creates the window from template bytes, subclassed by this object.
    BOOL CreateFromTemplate(const void* bytes, HWND owner, HINSTANCE instance);
    // The template bytes and their module, from the name or the in-memory template.
    const void* TemplateBytes(HINSTANCE& instance) const;
    HWND OwnerForModal() const;

public:
    // Whether the framework centres the dialog on its owner once it is initialised: a modal
    // or unowned dialog whose template asks for no centring of its own and gives no place.
    bool CentresOnOwner() const { return m_centre; }

private:
    bool m_modal = false;
    bool m_centre = false;
};

// The dialog procedure the framework's dialogs run with.
HVN_PLATFORM_API INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
