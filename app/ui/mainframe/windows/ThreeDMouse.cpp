/*
 * Finds the 3D mouse driver's window, registers the messages shared with it and decodes what it
 * sends. Init3DMouse must succeed first, since commands and decoding both need the message numbers
 * held in the link. The link is a single static object, so a new call resets it for everyone
 * holding its address.
 */
#include "ui/mainframe/windows/ThreeDMouse.h"

#include "platform/win/window/Window.h"

namespace {

ThreeDMouseLink g_link;

// The field of `bits` bits at `shift` as a two's-complement number.
int32_t SignedField(uint32_t word, int shift, int bits)
{
    const uint32_t field = (word >> shift) & ((1u << bits) - 1u);
    // Flipping the sign bit and subtracting its weight extends the sign: for 11 bits, 0x7FF
    // becomes 0x3FF - 0x400 = -1, and 0x400 becomes -1024.
    const uint32_t sign = 1u << (bits - 1);
    return int32_t(field ^ sign) - int32_t(sign);
}

void Unpack(uintptr_t value, int32_t out[3])
{
    // The widths 11, 11 and 10 fill the 32 bits exactly, so the first two values run from -1024 to
    // 1023 and the third from -512 to 511.
    const uint32_t word = uint32_t(value & 0xFFFFFFFFu);
    out[0] = SignedField(word, 0, 11);
    out[1] = SignedField(word, 11, 11);
    out[2] = SignedField(word, 22, 10);
}

} // namespace

ThreeDMouseLink* Init3DMouse(HWND client)
{
    g_link = ThreeDMouseLink{};
    g_link.driver = FindWindowW(kThreeDMouseDriverClass, nullptr);
    if (!g_link.driver)
        return nullptr;
    g_link.client = client;
    g_link.motionMessage = RegisterWindowMessageW(L"MotionEvent");
    g_link.buttonPressMessage = RegisterWindowMessageW(L"ButtonPressEvent");
    g_link.buttonReleaseMessage = RegisterWindowMessageW(L"ButtonReleaseEvent");
    g_link.commandMessage = RegisterWindowMessageW(L"CommandEvent");
    if (!g_link.motionMessage || !g_link.buttonPressMessage || !g_link.buttonReleaseMessage || !g_link.commandMessage)
        return nullptr;
    // This comes after the registrations because the post uses the link's command message.
    if (!Post3DMouseCommand(&g_link, kThreeDMouseRegisterClient, reinterpret_cast<LPARAM>(client)))
        return nullptr;
    return &g_link;
}

bool Post3DMouseCommand(const ThreeDMouseLink* link, WPARAM wParam, LPARAM lParam)
{
    if (!link)
        return false;
    // The driver may have been restarted since the link was made.
    HWND driver = FindWindowW(kThreeDMouseDriverClass, nullptr);
    // Posting does not wait, so true means the message was queued, not that the driver has acted
    // on it.
    return driver && PostMessageW(driver, link->commandMessage, wParam, lParam);
}

int32_t Decode3DMouseEvent(const ThreeDMouseLink* link, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           ThreeDMouseEvent& event)
{
    // Message 0 is turned away before the comparisons, as it would match any message number still
    // at zero.
    if (!link || message == 0)
        return 0;
    if (message == link->motionMessage) {
        event.window = window;
        event.type = ThreeDMouseEvent::kMotion;
        Unpack(uintptr_t(wParam), event.axes);
        Unpack(uintptr_t(lParam), event.axes + 3);
        event.period = 60;
        return event.type;
    }
    if (message == link->buttonPressMessage || message == link->buttonReleaseMessage) {
        event.window = window;
        event.type = message == link->buttonPressMessage ? ThreeDMouseEvent::kButtonPress
                                                         : ThreeDMouseEvent::kButtonRelease;
        // Axes and period keep their former values for a button event, so check the type before
        // reading them.
        event.buttonData = wParam;
        return event.type;
    }
    return 0;
}
