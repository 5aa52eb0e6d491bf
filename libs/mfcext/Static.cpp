/*
 * Child windows that leave their drawing to a delegate. The constructor switches the window to
 * GDI+ painting, so WM_GDIPLUS_PAINT arrives with a Graphics pointer, which the box passes on. The
 * image and text windows each own an Impl that is both the delegate and the store of the content,
 * read afresh at paint time. Text set on a live window travels as WM_SETTEXT, so SetText and
 * outside senders share one path that stores and then invalidates.
 */
#include "mfcext/Static.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "mfcext/BitmapSet.h"
#include "mfcext/Geometry.h"
#include "mfcext/ViewClass.h"
#include "mfcext/WndGdiPlus.h"
#include "platform/gdiplus/Gdiplus.h"

namespace MFCA {

namespace {
Private::ViewClass g_boxClass(L"MFCA.Views.StaticBox", CS_GLOBALCLASS);
}

IMPLEMENT_DYNAMIC(StaticBox, CWnd)

BEGIN_MESSAGE_MAP(StaticBox, CWnd)
ON_MESSAGE(WM_GDIPLUS_PAINT, OnDrawInGraphics)
ON_WM_NCHITTEST()
ON_WM_ENABLE()
END_MESSAGE_MAP()

StaticBox::StaticBox() { WndGdiPlus::BeCompatible(*this, true); }
StaticBox::~StaticBox() = default;

// The result is an atom in pointer form, fit for window creation but not to be read as a string.
const wchar_t* StaticBox::GetClassNameW() { return g_boxClass.Name(); }

void StaticBox::SetDrawDelegate(IDrawDelegate* delegate)
{
    if (delegate == delegate_)
        return;
    // The box keeps the bare pointer and does not delete it, so a delegate must be unset before it
    // dies.
    delegate_ = delegate;
    if (::IsWindow(m_hWnd))
        InvalidateWindow(*this, nullptr);
}

LRESULT StaticBox::OnDrawInGraphics(WPARAM graphics, LPARAM)
{
    // The Graphics belongs to the sender and must not be kept after Draw returns.
    if (delegate_)
        delegate_->Draw(*this, *reinterpret_cast<Gdiplus::Graphics*>(graphics));
    return 1;
}

LRESULT StaticBox::OnNcHitTest(CPoint)
{
    // HTTRANSPARENT passes the mouse on to the window beneath in the same thread.
    if (GetExStyle() & WS_EX_TRANSPARENT)
        return HTTRANSPARENT;
    return Default();
}

void StaticBox::OnEnable(BOOL)
{
    // Repaints only for a delegate that reports a disabled look; by default none does, so enabling
    // costs no redraw.
    if (delegate_ && delegate_->IsSupportDisabled())
        InvalidateWindow(*this, nullptr);
}

bool StaticBox::_Create(const RECT& rect, CWnd* parent, const wchar_t* text, DWORD exStyle, DWORD style, UINT id)
{
    // CreateEx wants a size, not corners: {10, 20, 110, 50} becomes 100 by 30 at (10, 20). For a
    // child window the menu argument carries the control id.
    return CreateEx(exStyle, GetClassNameW(), text ? text : L"", style | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) != FALSE;
}

class StaticImage::Impl : public StaticBox::IDrawDelegate {
public:
    void Draw(StaticBox& box, Gdiplus::Graphics& g) override
    {
        if (image)
            drawer.DrawImage(*image, box, g, nullptr);
    }
    std::unique_ptr<Gdiplus::Image> image;
    ViewImageDrawer drawer;
};

IMPLEMENT_DYNCREATE(StaticImage, StaticBox)

StaticImage::StaticImage() : impl_(std::make_unique<Impl>()) { SetDrawDelegate(impl_.get()); }
// impl_ dies before the StaticBox base, so the delegate is unset first; otherwise the base would
// hold a dangling pointer while it tears the window down.
StaticImage::~StaticImage() { SetDrawDelegate(nullptr); }

bool StaticImage::Create(const RECT& rect, CWnd* parent, DWORD exStyle, DWORD style, UINT id)
{
    return _Create(rect, parent, nullptr, exStyle, style, id);
}

Gdiplus::Image* StaticImage::GetImage() const { return impl_->image.get(); }

void StaticImage::SetImage(GdiPlusParamImage image)
{
    // Takes ownership and deletes the previous image, so pointers got from GetImage before this
    // call become invalid.
    impl_->image.reset(image.Detach());
    if (::IsWindow(m_hWnd))
        InvalidateWindow(*this, nullptr);
}

void StaticImage::SetImageFromResource(LPCWSTR name, LPCWSTR type, HINSTANCE module, WORD language)
{
    GdiPlusParamImage image(BitmapFromResource(name, type, module, language));
    // Checked before SetImage, which would already have replaced the old image.
    if (!image)
        throw std::runtime_error("failed to create image from resource");
    SetImage(image);
}

class StaticText::Impl : public StaticBox::IDrawDelegate {
public:
    Impl() { drawer.SetDefaultBrush(GdiPlusParamBrush(static_cast<COLORREF>(0))); }
    void Draw(StaticBox& box, Gdiplus::Graphics& g) override
    {
        drawer.DrawTextW(text.c_str(), static_cast<int>(text.size()), box, g, nullptr);
    }
    std::wstring text;
    ViewTextDrawer drawer;
};

IMPLEMENT_DYNCREATE(StaticText, StaticBox)

BEGIN_MESSAGE_MAP(StaticText, StaticBox)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLen)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_WM_CREATE()
END_MESSAGE_MAP()

StaticText::StaticText() : impl_(std::make_unique<Impl>()) { SetDrawDelegate(impl_.get()); }
StaticText::~StaticText() { SetDrawDelegate(nullptr); }

bool StaticText::Create(const RECT& rect, CWnd* parent, const wchar_t* text, DWORD exStyle, DWORD style, UINT id)
{
    return _Create(rect, parent, text, exStyle, style, id);
}

const std::wstring& StaticText::GetText() const { return impl_->text; }
Gdiplus::Font& StaticText::GetTextFont() const { return impl_->drawer.GetFont(); }
Gdiplus::Brush& StaticText::GetTextBrush() const { return *impl_->drawer.GetDefaultBrush(); }
Gdiplus::StringFormat& StaticText::GetTextFormat() const { return impl_->drawer.GetFormat(); }

void StaticText::SetText(const std::wstring& text)
{
    // Without a window there is nothing to send to or repaint, so the string is stored directly.
    if (::IsWindow(m_hWnd))
        SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    else
        impl_->text = text;
}

void StaticText::SetTextFont(GdiPlusParamFont font) { impl_->drawer.SetFont(font); }
void StaticText::SetTextBrush(GdiPlusParamBrush brush) { impl_->drawer.SetDefaultBrush(brush); }
void StaticText::SetTextFormat(GdiPlusParamTextFormat format) { impl_->drawer.SetFormat(format); }

LRESULT StaticText::OnGetTextLen(WPARAM, LPARAM) { return static_cast<LRESULT>(impl_->text.size()); }

LRESULT StaticText::OnGetText(WPARAM size, LPARAM buffer)
{
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (size == 0 || !out)
        return 0;
    // The size counts the terminator: with "hello" and size 4, n is 3, the buffer gets "hel" plus
    // the null, and 3 is returned. The zero check above keeps size - 1 from wrapping.
    size_t n = std::min<size_t>(impl_->text.size(), size - 1);
    std::copy_n(impl_->text.data(), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT StaticText::OnSetText(WPARAM, LPARAM text)
{
    if (!text)
        return FALSE;
    // Memory exhaustion becomes a FALSE answer here, so the exception does not leave through the
    // window procedure.
    try {
        impl_->text = reinterpret_cast<const wchar_t*>(text);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    InvalidateWindow(*this, nullptr);
    return TRUE;
}

int StaticText::OnCreate(LPCREATESTRUCT cs)
{
    // The default handling goes first, and its nonzero answer is passed on before the text is
    // touched.
    if (LRESULT r = Default())
        return static_cast<int>(r);
    // This is how the text given to Create reaches the string that is drawn.
    if (cs && cs->lpszName) {
        try {
            impl_->text = cs->lpszName;
        } catch (const std::bad_alloc&) {
            // Answering WM_CREATE with -1 makes the window creation fail.
            return -1;
        }
    }
    return 0;
}

} // namespace MFCA
