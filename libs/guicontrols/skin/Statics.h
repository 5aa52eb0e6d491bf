#pragma once
// Statics that paint their own content over painted parents: a title band with centred
// text and insets, a text static without a background, and a static whose text carries
// links (<link="target">label</link>) flowed word by word, the clicked link's target told
// to the parent with message 2025.
#include <string>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"

class HVN_GUI_API CStaticTitle : public CStatic {
public:
    CStaticTitle();
    ~CStaticTitle() override;

    void SetTitleBorders(long left, long right)
    {
        m_left = left;
        m_right = right;
    }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    bool GetTransparent() const { return m_transparent; }
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    // The button face behind the window text colour.
    void SetDefaultColors();

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    long m_left = 0;
    long m_right = 0;
    COLORREF m_background = RGB(32, 32, 192);
    bool m_transparent = false;
    COLORREF m_text = RGB(255, 255, 255);
    UINT m_format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
};

class HVN_GUI_API CTransparentStatic : public CStatic {
public:
    CTransparentStatic();
    ~CTransparentStatic() override;
    // The DrawText flags that match a static's alignment, ellipsis and prefix styles.
    static UINT FormatOfStyle(DWORD style);

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// A picture static whose bitmap comes from a resource id with its 3D colours mapped to the
// system colours; it loads again when the system colours change.
class HVN_GUI_API MStaticBitmap : public CStatic {
public:
    static constexpr UINT kNone = 0xFFFFFFFFu;
    MStaticBitmap();
    ~MStaticBitmap() override;
    // kNone loads the remembered id again; nothing before an id was given. A bitmap that
    // cannot be loaded leaves the old one.
    void ReloadBitmap(UINT id = kNone, bool transparent = false);
    UINT BitmapId() const { return m_id; }

protected:
    void OnSysColorChange();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void _ReplaceBitmap(HBITMAP bitmap);
    UINT m_id = kNone;
};

#define WM_HYPERSTATIC_CLICKED (WM_USER + 1001)

class HVN_GUI_API CHyperStatic : public CStatic {
public:
    class HVN_GUI_API CHyperStaticPart {
    public:
        virtual ~CHyperStaticPart() = default;
        std::wstring m_text;
        bool m_link = false;
        std::wstring m_target;
        RECT m_rect{};
    };

    CHyperStatic();
    CHyperStatic(HICON normalCursor, HICON linkCursor);
    ~CHyperStatic() override;

    // 0 when the window cannot be made; the text is parsed into parts otherwise.
    virtual int Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The raw text, markup included, becomes the window text; the parts are rebuilt.
    void SetWindowTextW(LPCWSTR text);
    const std::vector<CHyperStaticPart>& GetParts() const { return m_parts; }

protected:
    void PreSubclassWindow() override;
    // Appends the parts of the text in order, leaving the text empty.
    void _Parse(std::wstring& text);
    // One part per word, each keeping its trailing space.
    void _SplitIntoWords();
    void _CreateFonts();
    CHyperStaticPart* _GetPart(CPoint point);

    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

private:
    void Rebuild(const std::wstring& text);

    HICON m_normalCursor = nullptr;
    HICON m_linkCursor = nullptr;
    CFont m_normalFont;
    CFont m_linkFont;
    bool m_fontsCreated = false;
    bool m_mouseInside = false;
    std::vector<CHyperStaticPart> m_parts;
};
