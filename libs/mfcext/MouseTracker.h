#pragma once
// Follows a pressed mouse button on one window until it is released, the capture or the
// focus is lost, or the window is disabled; other buttons are swallowed meanwhile.
#include "mfcext/Extras.h"

namespace MFCA {

class HVN_MFCA_API BasicMouseTracker {
public:
    class HVN_MFCA_API IDelegate {
    public:
        virtual void OnStartTracking(CWnd& window, CPoint start);
        virtual void OnMouseMove(CWnd& window, CPoint start, CPoint previous, CPoint current);
        // Not called when the window no longer exists; the delegate may delete itself here.
        virtual void OnEndTracking(CWnd& window, CPoint start, CPoint last);

    protected:
        IDelegate() = default;
        virtual ~IDelegate() = default;
    };

    // `message` is the button-down message that started the press, `point` its position.
    static void StartTracking(WndExtras& window, IDelegate* delegate, unsigned int message, const CPoint& point);

private:
    BasicMouseTracker(WndExtras& window, IDelegate* delegate, const CPoint& point);
    void Move(CWnd& window, CPoint point);
    void End(CWnd& window);
    void Release(CWnd& window, CPoint point);
    void Swallow() {}
    bool Enable(CWnd& window, bool enabled);

    WndExtras& extras_;
    IDelegate* delegate_;
    CPoint start_;
    CPoint last_;
    WndMessageDispatcher dispatcher_;
};

} // namespace MFCA
