// The text clipboard shared with other X programs through the CLIPBOARD selection: this
// program's text is offered as UTF8_STRING (and STRING, TEXT), another program's is read
// when the program asks for the clipboard and it changed (XFixes says when; without it,
// every time), also in increments (INCR).
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <cstdio>

#include "platform/win/CodePage.h"
#include "platform/win/system/Clock.h"
#include "platform/x11/X11Backend.h"

namespace hvn::win::x11 {

namespace {

// Another program that does not answer within this long is taken to have no text.
constexpr int kAnswerMs = 1000;
// Nothing larger is taken in (a broken or hostile owner could send without end).
constexpr size_t kMaxTextBytes = size_t(256) << 20;

std::string ToLatin1(const std::string& utf8)
{
    std::string latin;
    for (wchar_t c : Utf8ToWide(utf8))
        latin.push_back(c < 0x100 ? char(c) : '?');
    return latin;
}

} // namespace

bool X11Backend::HandleClipboardEvent(XEvent& ev)
{
    if (fixesEvent_ >= 0 && ev.type == fixesEvent_ + XFixesSelectionNotify) {
        const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(ev);
        if (notice.selection == atoms_.clipboard && notice.owner != helper_) {
            std::lock_guard<std::mutex> lock(clipMutex_);
            othersChanged_ = true;
        }
        return true;
    }
    switch (ev.type) {
    case SelectionRequest:
        if (ev.xselectionrequest.owner != helper_)
            return false;
        HandleSelectionRequest(ev.xselectionrequest);
        return true;
    case SelectionClear:
        if (ev.xselectionclear.window != helper_)
            return false;
        if (ev.xselectionclear.selection == atoms_.clipboard) {
            std::lock_guard<std::mutex> lock(clipMutex_);
            ownClipboard_ = false;
            othersChanged_ = true;
        }
        return true;
    default:
        return ev.xany.window == helper_; // answers of a read that gave up waiting
    }
}

void X11Backend::HandleSelectionRequest(XSelectionRequestEvent& req)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = req.display;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    reply.property = None;
    // Clients of the old protocol name no property: the target then.
    const Atom property = req.property != None ? req.property : req.target;
    std::string text;
    bool own;
    {
        std::lock_guard<std::mutex> lock(clipMutex_);
        own = ownClipboard_ && req.selection == atoms_.clipboard;
        text = clipUtf8;
    }
    // Beyond what one request carries the text is refused rather than cut.
    const size_t limit = size_t(XExtendedMaxRequestSize(dpy_) ? XExtendedMaxRequestSize(dpy_) : XMaxRequestSize(dpy_)) * 4 - 64;
    if (own) {
        if (req.target == atoms_.targets) {
            const Atom offered[] = {atoms_.targets, atoms_.utf8String, XA_STRING, atoms_.text, atoms_.timestamp};
            XChangeProperty(dpy_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 5);
            reply.property = property;
        } else if (req.target == atoms_.timestamp) {
            const long when = long(lastTime_.load());
            XChangeProperty(dpy_, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&when), 1);
            reply.property = property;
        } else if (req.target == atoms_.utf8String || req.target == atoms_.text || req.target == XA_STRING) {
            const bool latin = req.target == XA_STRING;
            const std::string bytes = latin ? ToLatin1(text) : text;
            if (bytes.size() <= limit) {
                XChangeProperty(dpy_, req.requestor, property, latin ? XA_STRING : atoms_.utf8String, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                                int(bytes.size()));
                reply.property = property;
            } else {
                std::fprintf(stderr, "Corvan: clipboard text of %zu bytes is too large for other programs\n",
                             bytes.size());
            }
        }
    }
    XEvent e{};
    e.xselection = reply;
    XSendEvent(dpy_, req.requestor, False, NoEventMask, &e);
    XFlush(dpy_);
}

bool X11Backend::WaitForEvent(::Window window, int type, XEvent& out, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Other programs may ask this one meanwhile (two programs reading each other).
        XEvent request;
        while (XCheckTypedEvent(dpy_, SelectionRequest, &request))
            if (!HandleClipboardEvent(request))
                XPutBackEvent(dpy_, &request);
        if (XCheckTypedWindowEvent(dpy_, window, type, &out))
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        XFlush(dpy_);
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, int(left.count()));
        XEventsQueued(dpy_, QueuedAfterReading);
    }
}

bool X11Backend::ReadProperty(::Window window, Atom property, Atom& type, std::string& bytes)
{
    bytes.clear();
    long offset = 0;
    for (;;) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, window, property, offset, 1 << 20, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success)
            return false;
        if (data) {
            const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
            bytes.append(reinterpret_cast<const char*>(data), count * unit);
            XFree(data);
        }
        if (bytes.size() > kMaxTextBytes)
            return false;
        if (after == 0 || count == 0)
            break;
        offset += long(count * size_t(format / 8) / 4); // in 32-bit units of the wire
    }
    XDeleteProperty(dpy_, window, property);
    return true;
}

bool X11Backend::OtherProgramsText(std::wstring& text)
{
    // Whatever another program did with the clipboard before now is known after one round
    // trip: its notices are in the queue then.
    XSync(dpy_, False);
    XEvent notice;
    while (XCheckIfEvent(
        dpy_, &notice,
        [](Display*, XEvent* ev, XPointer self) -> Bool {
            const auto* b = reinterpret_cast<const X11Backend*>(self);
            return (ev->type == SelectionClear && ev->xselectionclear.window == b->helper_) ||
                   (b->fixesEvent_ >= 0 && ev->type == b->fixesEvent_ + XFixesSelectionNotify);
        },
        reinterpret_cast<XPointer>(this)))
        HandleClipboardEvent(notice);
    {
        std::lock_guard<std::mutex> lock(clipMutex_);
        if (ownClipboard_)
            return false; // the program's own text is what the clipboard holds
        if (!othersChanged_ && fixesEvent_ >= 0)
            return false;
        othersChanged_ = false; // a change while reading marks it again
    }
    text.clear();
    const ::Window owner = XGetSelectionOwner(dpy_, atoms_.clipboard);
    if (owner == None)
        return true; // nobody holds it: empty
    if (owner == helper_)
        return false;
    const Atom property = atoms_.selectionData;
    for (Atom target : {atoms_.utf8String, Atom(XA_STRING)}) {
        XDeleteProperty(dpy_, helper_, property);
        XConvertSelection(dpy_, atoms_.clipboard, target, property, helper_, lastTime_.load());
        XEvent answer;
        if (!WaitForEvent(helper_, SelectionNotify, answer, kAnswerMs)) {
            std::lock_guard<std::mutex> lock(clipMutex_);
            othersChanged_ = true; // ask again next time
            return false;
        }
        if (answer.xselection.property == None)
            continue; // not in this form
        Atom type = None;
        std::string bytes;
        if (!ReadProperty(helper_, property, type, bytes))
            return true;
        if (type == atoms_.incr) {
            // In pieces: each new value of the property is the next one, an empty one ends.
            std::string all;
            for (;;) {
                XEvent change;
                do {
                    if (!WaitForEvent(helper_, PropertyNotify, change, kAnswerMs))
                        return true;
                } while (change.xproperty.atom != property || change.xproperty.state != PropertyNewValue);
                if (!ReadProperty(helper_, property, type, bytes))
                    return true;
                if (type == None)
                    continue; // a notice from before the piece was there
                if (bytes.empty())
                    break;
                all += bytes;
                if (all.size() > kMaxTextBytes)
                    return true;
            }
            bytes.swap(all);
        }
        while (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        if (type == XA_STRING) {
            for (unsigned char c : bytes)
                text.push_back(wchar_t(c)); // Latin-1
        } else {
            text = Utf8ToWide(bytes);
        }
        return true;
    }
    return true; // no text on offer
}

void X11Backend::PublishText(const std::wstring* text)
{
    std::lock_guard<std::mutex> lock(clipMutex_);
    if (text) {
        clipUtf8 = WideToUtf8(*text);
        XSetSelectionOwner(dpy_, atoms_.clipboard, helper_, lastTime_.load());
        ownClipboard_ = XGetSelectionOwner(dpy_, atoms_.clipboard) == helper_;
    } else if (ownClipboard_) {
        XSetSelectionOwner(dpy_, atoms_.clipboard, None, lastTime_.load());
        ownClipboard_ = false;
        clipUtf8.clear();
    }
    XFlush(dpy_);
}

} // namespace hvn::win::x11
