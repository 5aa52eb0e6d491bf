#pragma once
// The screen tests' side of the window description: a client message _CORVAN_DESCRIBE on a
// top-level window of the program asks, and the program (started with
// CORVAN_DESCRIBE_WINDOWS=1) answers in the window's UTF-8 property _CORVAN_DESCRIPTION.
// Header-only, over a connection of the test's own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace x11_test {

// Drops the last answer and asks for a new one.
inline void RequestDescription(Display* d, unsigned long window)
{
    const Atom answer = XInternAtom(d, "_CORVAN_DESCRIPTION", False);
    XDeleteProperty(d, ::Window(window), answer);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = ::Window(window);
    ev.xclient.message_type = XInternAtom(d, "_CORVAN_DESCRIBE", False);
    ev.xclient.format = 32;
    // No event mask: the message goes to the client that made the window, the program.
    XSendEvent(d, ::Window(window), False, 0, &ev);
    XFlush(d);
}

// The answer once it is there.
inline bool ReadDescription(Display* d, unsigned long window, std::string& text)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom answer = XInternAtom(d, "_CORVAN_DESCRIPTION", False);
    if (XGetWindowProperty(d, ::Window(window), answer, 0, 64L << 20, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    const bool there = type != 0 && data;
    if (there)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return there;
}

} // namespace x11_test
