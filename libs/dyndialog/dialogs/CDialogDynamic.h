#pragma once
// Dialogs without dialog resources: the template is built in memory for each creation and
// the derived class makes its controls in _InitControls. CDialogDynamicLayout is a
// resizable one whose client area a cell grid window fills.
#include "dyndialog/DynDialogExport.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class CWndGrid;
class CGridLayout;

class HVN_DYNDIALOG_API CDialogDynamic : public CDialog {
public:
    // A null title takes the application's name, else text 784; an empty one stays empty.
    explicit CDialogDynamic(const wchar_t* title = nullptr, CWnd* parent = nullptr);
    ~CDialogDynamic() override;
    CDialogDynamic(const CDialogDynamic&) = delete;
    CDialogDynamic& operator=(const CDialogDynamic&) = delete;

    // The window style of the next template.
    void SetDialogStyle(DWORD style) { m_style = style; }
    DWORD GetDialogStyle() const { return m_style; }
    // Modeless, under the stored parent (or `parent`, which replaces it). FALSE when the
    // template cannot be built or the window not created.
    BOOL Create();
    BOOL Create(CWnd* parent);
    // Modal, owned as any parentless dialog (the main or active window); IDCANCEL (2)
    // without showing anything when the template cannot be built.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    // The template's face and point size.
    static const wchar_t mg_font_name[];
    static const WORD mg_font_size;
    // The template's size: 78 bytes, of which the face name takes 52.
    static constexpr size_t kTemplateBytes = 78;
    static constexpr DWORD kDefaultStyle = 0x80C800C0u;

protected:
    virtual BOOL _InitControls();
    // Steps of initialisation shared with the layout dialog: the base's, then the caption.
    BOOL _InitDialogAndCaption();
    void OnDestroy();
    // The big icon from the icon group 32512 of the resource chain, when there is one.
    void _SetApplicationIcon();
    // Lays `layout` out over the client area less `border` on every side.
    void _FitLayout(CGridLayout& layout, int border);
    // The template block of the running creation (null before and after).
    HGLOBAL _GetTemplate() const { return m_template; }
    DECLARE_MESSAGE_MAP()

    CString m_title;
    CWnd* m_parent = nullptr;

private:
    bool _CreateDialogTemplate();
    void _FreeTemplate();

    HGLOBAL m_template = nullptr;
    DWORD m_style = kDefaultStyle;
};

class HVN_DYNDIALOG_API CDialogDynamicLayout : public CDialogDynamic {
public:
    // `grid` is not owned; it is created in the client area at initialisation.
    CDialogDynamicLayout(const wchar_t* title, CWnd* parent, CWndGrid* grid);
    BOOL OnInitDialog() override;

    static constexpr int mg_border = 4;
    static constexpr DWORD kLayoutStyle = 0x80CC0040u;

protected:
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    CWndGrid* m_grid = nullptr;
};
