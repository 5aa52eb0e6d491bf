#include "mfcext/Button.h"

#include <stdexcept>

#include "mfcext/Geometry.h"
#include "mfcext/MouseTracker.h"
#include "mfcext/ViewClass.h"
#include "mfcext/WndGdiPlus.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"

namespace MFCA {

namespace {
Private::ViewClass g_buttonClass(L"MFCA.Views.Button", CS_GLOBALCLASS);

[[noreturn]] void IllegalAccess() { throw std::logic_error("illegal access to Button"); }
} // namespace

// The state stack never holds more than the normal state and one of hovered or tracking,
// so it is kept as one value.
class Button::Impl : public BasicMouseTracker::IDelegate {
public:
    enum class State { Normal, Hovered, Tracking };

    explicit Impl(Button& b) : button(b) {}
    ~Impl() override = default;

    WndMessageDispatcher& Dispatcher() { return button._GetDefaultWndMessageDispatcher(); }
    bool HasWindow() const { return ::IsWindow(button.m_hWnd) != FALSE; }
    void Invalidate() { InvalidateWindow(button, nullptr); }
    void Redraw()
    {
        Invalidate();
        MFCA::UpdateWindow(button);
    }

    void SetDelegate(IDrawDelegate* d)
    {
        if (state != State::Normal) {
            if (HasWindow() || d)
                IllegalAccess();
            delegate = nullptr;
            Dispatcher().RemoveAllHandlers();
            return;
        }
        delegate = d;
        Dispatcher().RemoveAllHandlers();
        if (d) {
            if (d->IsSupportHovered(button))
                BindMouseMove();
            if (d->IsSupportDisabled(button))
                SetMessageHandler<WM_ENABLE>(Dispatcher(), &Impl::OnEnable, this);
        }
        Invalidate();
    }

    void Draw(Gdiplus::Graphics& g)
    {
        DrawState look = DRAW_NORMAL;
        switch (state) {
        case State::Normal:
            if (!button.IsWindowEnabled() && delegate->IsSupportDisabled(button))
                look = DRAW_DISABLED;
            break;
        case State::Hovered: look = DRAW_HOVERED; break;
        case State::Tracking: look = inside ? pressedLook : DRAW_NORMAL; break;
        }
        delegate->Draw(button, look, g);
    }

    void Press(CPoint point)
    {
        if (state == State::Tracking)
            IllegalAccess();
        if (state == State::Hovered)
            LeaveHovered(false);
        BasicMouseTracker::StartTracking(button, this, WM_LBUTTONDOWN, point);
    }

    void BindMouseMove() { SetMessageHandler<WM_MOUSEMOVE>(Dispatcher(), &Impl::OnMouseMoveNormal, this); }
    void OnMouseMoveNormal() { EnterHovered(true); }
    void OnEnable() { Invalidate(); }
    void OnMouseLeave() { LeaveHovered(true); }

    void EnterHovered(bool redraw)
    {
        state = State::Hovered;
        ++hoverSerial;
        unsigned serial = hoverSerial;
        Dispatcher().RemoveMessageHandler(WM_MOUSEMOVE);
        SetMessageHandler<WM_MOUSELEAVE>(Dispatcher(), &Impl::OnMouseLeave, this);
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, button.m_hWnd, 0};
        if (!::TrackMouseEvent(&tme)) {
            if (state == State::Hovered && hoverSerial == serial)
                LeaveHovered(false);
            return;
        }
        if (redraw && state == State::Hovered && hoverSerial == serial)
            Redraw();
    }

    void LeaveHovered(bool redraw)
    {
        state = State::Normal;
        Dispatcher().RemoveMessageHandler(WM_MOUSELEAVE);
        BindMouseMove();
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_LEAVE, button.m_hWnd, 0};
        ::TrackMouseEvent(&tme);
        if (redraw)
            Redraw();
    }

    void OnStartTracking(CWnd&, CPoint) override
    {
        state = State::Tracking;
        inside = true;
        if (delegate->IsSupportPushed(button)) {
            pressedLook = DRAW_PUSHED;
            Redraw();
        } else {
            pressedLook = delegate->IsSupportHovered(button) ? DRAW_HOVERED : DRAW_NORMAL;
        }
        button._HotSpotAction(true);
    }

    void OnMouseMove(CWnd&, CPoint, CPoint, CPoint current) override
    {
        POINT p{current.x, current.y};
        ::ClientToScreen(button.m_hWnd, &p);
        LPARAM lp = static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(p.x) | (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16)));
        bool now = button.SendMessage(WM_NCHITTEST, 0, lp) == HTCLIENT;
        if (now == inside)
            return;
        inside = now;
        if (pressedLook != DRAW_NORMAL)
            Redraw();
        button._HotSpotAction(now);
    }

    void OnEndTracking(CWnd&, CPoint, CPoint) override
    {
        if (dying) {
            // The derived parts are gone: no hot-spot calls, no notification.
            state = State::Normal;
            return;
        }
        bool shown = inside;
        bool in = inside && button.IsWindowEnabled();
        bool notify = button._HotSpotResult(in);
        state = State::Normal;
        if (in && delegate && delegate->IsSupportHovered(button))
            EnterHovered(pressedLook != DRAW_HOVERED);
        else if (shown && pressedLook != DRAW_NORMAL)
            Redraw();
        if (notify)
            button._NotifyOwner(true);
    }

    Button& button;
    State state = State::Normal;
    IDrawDelegate* delegate = nullptr;
    bool inside = false;
    DrawState pressedLook = DRAW_NORMAL;
    unsigned hoverSerial = 0;
    bool dying = false;
};

IMPLEMENT_DYNAMIC(Button, CWnd)

BEGIN_MESSAGE_MAP(Button, CWnd)
ON_MESSAGE(WM_GDIPLUS_PAINT, OnDrawInGraphics)
ON_WM_LBUTTONDOWN()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

Button::Button() : impl_(new Impl(*this)) { WndGdiPlus::BeCompatible(*this, true); }

Button::~Button()
{
    // Deleted while pressed and its window still alive: end the tracking now, while its
    // delegate exists, without calling into the parts already destroyed.
    impl_->dying = true;
    if (impl_->state == Impl::State::Tracking && m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    delete impl_;
}

const wchar_t* Button::GetClassNameW() { return g_buttonClass.Name(); }

Button::IDrawDelegate* Button::GetDrawDelegate() const { return impl_->delegate; }
void Button::SetDrawDelegate(IDrawDelegate* delegate) { impl_->SetDelegate(delegate); }
void Button::_HotSpotAction(bool) {}

LRESULT Button::OnDrawInGraphics(WPARAM graphics, LPARAM)
{
    if (impl_->delegate)
        impl_->Draw(*reinterpret_cast<Gdiplus::Graphics*>(graphics));
    return 1;
}

void Button::OnLButtonDown(UINT, CPoint point)
{
    if (impl_->delegate)
        impl_->Press(point);
}

UINT Button::OnGetDlgCode() { return DLGC_BUTTON; }

void Button::_NotifyOwner(bool send)
{
    if (!::IsWindow(m_hWnd))
        return;
    CWnd* owner = GetOwner();
    if (!owner || !::IsWindow(owner->m_hWnd))
        return;
    WPARAM wp = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED);
    LPARAM lp = reinterpret_cast<LPARAM>(m_hWnd);
    if (send)
        owner->SendMessage(WM_COMMAND, wp, lp);
    else
        owner->PostMessage(WM_COMMAND, wp, lp);
}

IMPLEMENT_DYNCREATE(PushButton, Button)
bool PushButton::_HotSpotResult(bool inside) { return inside; }

IMPLEMENT_DYNCREATE(TouchButton, Button)

TouchButton::TouchButton(DWORD intervalMs) : interval_(intervalMs)
{
    SetMessageHandler<WM_TIMER, Param::WParam>(timerHandler_, &TouchButton::OnTimer, this);
}

TouchButton::~TouchButton()
{
    if (timer_)
        StopTimer();
}

bool TouchButton::OnTimer(WPARAM id)
{
    if (!timer_ || id != timer_)
        return false;
    _NotifyOwner(false);
    return true;
}

void TouchButton::StartTimer()
{
    bool running = timer_ != 0;
    timer_ = ::SetTimer(m_hWnd, 1, interval_, nullptr);
    if (timer_ && !running)
        GetWndMessageHandlerChain().AppendMessageDispatcher(&timerHandler_);
    else if (!timer_ && running)
        GetWndMessageHandlerChain().RemoveMessageDispatcher(&timerHandler_);
}

void TouchButton::StopTimer()
{
    GetWndMessageHandlerChain().RemoveMessageDispatcher(&timerHandler_);
    if (::IsWindow(m_hWnd))
        ::KillTimer(m_hWnd, timer_);
    timer_ = 0;
}

void TouchButton::SetNotifyRepeatInterval(DWORD ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    if (!timer_)
        return;
    if (ms)
        StartTimer();
    else
        StopTimer();
}

void TouchButton::_HotSpotAction(bool inside)
{
    if (inside) {
        _NotifyOwner(false);
        if (interval_)
            StartTimer();
    } else if (timer_) {
        StopTimer();
    }
}

bool TouchButton::_HotSpotResult(bool)
{
    if (timer_)
        StopTimer();
    return false;
}

IMPLEMENT_DYNAMIC(SwitchButton, Button)

SwitchButton::SwitchButton(bool checked) { SetCheck(checked, true); }

void SwitchButton::SetCheck(bool check, bool quiet)
{
    if (check == checked_)
        return;
    checked_ = check;
    if (::IsWindow(m_hWnd))
        InvalidateWindow(*this, nullptr);
    if (!quiet)
        _NotifyOwner(true);
}

IMPLEMENT_DYNCREATE(CheckBox, SwitchButton)
bool CheckBox::_HotSpotResult(bool inside)
{
    if (!inside)
        return false;
    ToggleCheck(true);
    return true;
}

IMPLEMENT_DYNCREATE(RadioButton, SwitchButton)
bool RadioButton::_HotSpotResult(bool inside)
{
    if (!inside || GetCheck())
        return false;
    SetCheck(true, true);
    return true;
}

} // namespace MFCA
