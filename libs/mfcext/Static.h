/*
 * Declares a window base that owns no drawing of its own and two ready windows built on it. A
 * subclass sets a delegate, normally in its constructor, and the base calls Draw on each GDI+
 * paint message. The delegate is borrowed, so whoever sets it must keep it alive or unset it.
 */
#pragma once
// Passive display windows painted with GDI+: a box drawn by a delegate, an image and a text.
#include <memory>
#include <string>

#include "mfcext/Drawers.h"
#include "mfcext/Extras.h"
#include "mfcext/GdiPlusParams.h"

namespace Gdiplus {
class Graphics;
class Image;
} // namespace Gdiplus

namespace MFCA {

class HVN_MFCA_API StaticBox : public WndAdapter<CWnd> {
    DECLARE_DYNAMIC(StaticBox)
public:
    class HVN_MFCA_API IDrawDelegate {
    public:
        virtual ~IDrawDelegate() = default;
        // Return true when Draw looks different for a disabled window; the box then repaints when
        // its enabled state changes.
        virtual bool IsSupportDisabled() const { return false; }
        virtual void Draw(StaticBox& box, Gdiplus::Graphics& graphics) = 0;
    };

    StaticBox();
    ~StaticBox() override;

    static const wchar_t* GetClassNameW();
    IDrawDelegate* GetDrawDelegate() const { return delegate_; }
    // Null is allowed and leaves the box undrawn; setting the same delegate again does nothing.
    void SetDrawDelegate(IDrawDelegate* delegate);

protected:
    LRESULT OnDrawInGraphics(WPARAM graphics, LPARAM backBuffer);
    LRESULT OnNcHitTest(CPoint point);
    void OnEnable(BOOL enabled);
    bool _Create(const RECT& rect, CWnd* parent, const wchar_t* text, DWORD exStyle, DWORD style, UINT id);
    DECLARE_MESSAGE_MAP()

private:
    IDrawDelegate* delegate_ = nullptr;
};

class HVN_MFCA_API StaticImage : public StaticBox {
    DECLARE_DYNCREATE(StaticImage)
public:
    StaticImage();
    ~StaticImage() override;

    bool Create(const RECT& rect, CWnd* parent, DWORD exStyle = 0, DWORD style = WS_VISIBLE, UINT id = 0xFFFF);
    // Still owned by the window, and null until an image is set.
    Gdiplus::Image* GetImage() const;
    void SetImage(GdiPlusParamImage image);
    // Throws std::runtime_error when the resource gives no image; the image stays.
    void SetImageFromResource(LPCWSTR name, LPCWSTR type, HINSTANCE module, WORD language);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class HVN_MFCA_API StaticText : public StaticBox {
    DECLARE_DYNCREATE(StaticText)
public:
    StaticText();
    ~StaticText() override;

    bool Create(const RECT& rect, CWnd* parent, const wchar_t* text, DWORD exStyle = 0, DWORD style = WS_VISIBLE,
                UINT id = 0xFFFF);
    // A reference to the live string, which changes with the next WM_SETTEXT.
    const std::wstring& GetText() const;
    Gdiplus::Font& GetTextFont() const;
    Gdiplus::Brush& GetTextBrush() const;
    Gdiplus::StringFormat& GetTextFormat() const;
    void SetText(const std::wstring& text);
    // The holders must not be empty.
    void SetTextFont(GdiPlusParamFont font);
    // The setters for font, brush and format only change the drawer; the new look shows from the
    // next paint on.
    void SetTextBrush(GdiPlusParamBrush brush);
    void SetTextFormat(GdiPlusParamTextFormat format);

    class Impl;

protected:
    LRESULT OnGetTextLen(WPARAM, LPARAM);
    LRESULT OnGetText(WPARAM size, LPARAM buffer);
    LRESULT OnSetText(WPARAM, LPARAM text);
    int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace MFCA
