#pragma once
// For windows whose owner may close them from inside one of their own handlers (the edit
// box and the slider strip): the object is freed at once when none of its handlers runs,
// else as the outermost one returns. A window holds one as m_handlers, befriends this class
// and runs its WindowProc through Run.
#include "platform/win/Types.h"

namespace MControls {

class HandlerDepth {
public:
    template <class Window>
    static void DestroyAndDelete(Window* window)
    {
        if (!window)
            return;
        if (window->m_hWnd)
            window->DestroyWindow();
        if (window->m_handlers.m_depth > 0)
            window->m_handlers.m_pending = true;
        else
            delete window;
    }
    template <class Window, class Call>
    static LRESULT Run(Window* window, Call call)
    {
        ++window->m_handlers.m_depth;
        const LRESULT result = call();
        if (--window->m_handlers.m_depth == 0 && window->m_handlers.m_pending)
            delete window;
        return result;
    }

private:
    [[maybe_unused]] int m_depth = 0;
    [[maybe_unused]] bool m_pending = false;
};

} // namespace MControls
