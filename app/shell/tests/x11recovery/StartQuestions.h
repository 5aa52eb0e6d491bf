#pragma once
// The questions a start asks that a case is not about, settled as a person would.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/tests/x11/XServer.h"

// Last: Xlib's macros would rename the program's own names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace app_screen {

// A mapped top-level window of the server with that title (another process's too); 0 when none.
inline ::Window TopWindowNamed(Display* d, const char* title)
{
    if (!d)
        return 0;
    ::Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        char* name = nullptr;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && XFetchName(d, children[i], &name) &&
            name) {
            if (std::string(name) == title)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The start's question about file associations is not what the test is about: a thread of
// its own, on a connection of its own, settles it as a person would (Return on its default
// button) once it shows, as the program's timers wait behind the frame's first paints then.
class AssociationsSettler {
public:
    AssociationsSettler()
        : thread_([this] {
              Display* d = XOpenDisplay(x11_test::ServerName().c_str());
              if (!d)
                  return;
              while (!stop_) {
                  if (::Window asked = TopWindowNamed(d, "File Associations")) {
                      XSetInputFocus(d, asked, RevertToParent, CurrentTime);
                      const KeyCode key = XKeysymToKeycode(d, XK_Return);
                      XTestFakeKeyEvent(d, key, True, CurrentTime);
                      XTestFakeKeyEvent(d, key, False, CurrentTime);
                      XFlush(d);
                      std::this_thread::sleep_for(std::chrono::seconds(2));
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
              XCloseDisplay(d);
          })
    {
    }
    ~AssociationsSettler()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace app_screen
