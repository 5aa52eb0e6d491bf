// Key symbols of X as the virtual keys of the window messages.
#include <X11/keysym.h>

#include "platform/win/window/Input.h"
#include "platform/x11/X11Backend.h"

#define VK_CLEAR 0x0C
#define VK_SNAPSHOT 0x2C
#define VK_RWIN 0x5C
#define VK_SEPARATOR 0x6C
#define VK_F13 0x7C

namespace hvn::win::x11 {

// The contiguous symbol ranges are computed, and the rest are looked up in the table. HandleKey
// first passes the key's unmodified symbol and, when the result has no vk, tries the symbol that
// was typed.
KeyInfo KeyOf(KeySym sym)
{
    KeyInfo k;
    // Both cases of a letter give one virtual key, the capital's character code: XK_c and XK_C
    // both become 'A' + 2 = 0x43. Shift arrives as a key of its own.
    if (sym >= XK_a && sym <= XK_z) {
        k.vk = WORD('A' + (sym - XK_a));
        return k;
    }
    if (sym >= XK_A && sym <= XK_Z) {
        k.vk = WORD('A' + (sym - XK_A));
        return k;
    }
    if (sym >= XK_0 && sym <= XK_9) {
        k.vk = WORD('0' + (sym - XK_0));
        return k;
    }
    // Both sides number the function keys without gaps, so one offset serves: XK_F13 gives VK_F1 +
    // 12 = 0x7C, which is VK_F13.
    if (sym >= XK_F1 && sym <= XK_F24) {
        k.vk = WORD(VK_F1 + (sym - XK_F1));
        return k;
    }
    // Keypad digits have virtual keys apart from the top row's: XK_KP_5 gives 0x65, XK_5 gives
    // 0x35.
    if (sym >= XK_KP_0 && sym <= XK_KP_9) {
        k.vk = WORD(VK_NUMPAD0 + (sym - XK_KP_0));
        return k;
    }
    static const struct {
        KeySym sym;
        WORD vk;
        // The left or right variant of a modifier whose vk is the common one; 0 for keys without
        // sides.
        WORD sided;
        // Tells apart keys that share a vk: the separate Home key is extended and the keypad's is
        // not, while for Return it is the keypad's that is.
        bool extended;
    } table[] = {
        {XK_BackSpace, VK_BACK, 0, false},     {XK_Tab, VK_TAB, 0, false},
        {XK_ISO_Left_Tab, VK_TAB, 0, false},   {XK_Return, VK_RETURN, 0, false},
        {XK_KP_Enter, VK_RETURN, 0, true},     {XK_Escape, VK_ESCAPE, 0, false},
        {XK_space, VK_SPACE, 0, false},        {XK_Pause, VK_PAUSE, 0, false},
        {XK_Caps_Lock, VK_CAPITAL, 0, false},  {XK_Num_Lock, VK_NUMLOCK, 0, true},
        {XK_Scroll_Lock, VK_SCROLL, 0, false}, {XK_Print, VK_SNAPSHOT, 0, true},
        {XK_Prior, VK_PRIOR, 0, true},         {XK_Next, VK_NEXT, 0, true},
        {XK_End, VK_END, 0, true},             {XK_Home, VK_HOME, 0, true},
        {XK_Left, VK_LEFT, 0, true},           {XK_Up, VK_UP, 0, true},
        {XK_Right, VK_RIGHT, 0, true},         {XK_Down, VK_DOWN, 0, true},
        {XK_Insert, VK_INSERT, 0, true},       {XK_Delete, VK_DELETE, 0, true},
        {XK_KP_Prior, VK_PRIOR, 0, false},     {XK_KP_Next, VK_NEXT, 0, false},
        {XK_KP_End, VK_END, 0, false},         {XK_KP_Home, VK_HOME, 0, false},
        {XK_KP_Left, VK_LEFT, 0, false},       {XK_KP_Up, VK_UP, 0, false},
        {XK_KP_Right, VK_RIGHT, 0, false},     {XK_KP_Down, VK_DOWN, 0, false},
        {XK_KP_Insert, VK_INSERT, 0, false},   {XK_KP_Delete, VK_DELETE, 0, false},
        {XK_KP_Begin, VK_CLEAR, 0, false},     {XK_KP_Multiply, VK_MULTIPLY, 0, false},
        {XK_KP_Add, VK_ADD, 0, false},         {XK_KP_Subtract, VK_SUBTRACT, 0, false},
        {XK_KP_Decimal, VK_DECIMAL, 0, false}, {XK_KP_Divide, VK_DIVIDE, 0, true},
        {XK_KP_Separator, VK_SEPARATOR, 0, false},
        {XK_Shift_L, VK_SHIFT, VK_LSHIFT, false}, {XK_Shift_R, VK_SHIFT, VK_RSHIFT, false},
        {XK_Control_L, VK_CONTROL, VK_LCONTROL, false}, {XK_Control_R, VK_CONTROL, VK_RCONTROL, true},
        {XK_Alt_L, VK_MENU, VK_LMENU, false},  {XK_Alt_R, VK_MENU, VK_RMENU, true},
        {XK_Meta_L, VK_MENU, VK_LMENU, false}, {XK_Meta_R, VK_MENU, VK_RMENU, true},
        {XK_ISO_Level3_Shift, VK_MENU, VK_RMENU, true},
        {XK_Super_L, VK_LWIN, 0, true},        {XK_Super_R, VK_RWIN, 0, true},
        {XK_Menu, VK_APPS, 0, true},
        // The keys of punctuation as a US keyboard has them.
        {XK_semicolon, 0xBA, 0, false},        {XK_equal, 0xBB, 0, false},
        {XK_comma, 0xBC, 0, false},            {XK_minus, 0xBD, 0, false},
        {XK_period, 0xBE, 0, false},           {XK_slash, 0xBF, 0, false},
        {XK_grave, 0xC0, 0, false},            {XK_bracketleft, 0xDB, 0, false},
        {XK_backslash, 0xDC, 0, false},        {XK_bracketright, 0xDD, 0, false},
        {XK_apostrophe, 0xDE, 0, false},       {XK_less, 0xE2, 0, false},
    };
    // The first match wins, so a second row for the same symbol would have no effect.
    for (const auto& t : table)
        if (t.sym == sym) {
            k.vk = t.vk;
            k.sided = t.sided;
            k.extended = t.extended;
            return k;
        }
    return k;
}

// Used when the window has no input context. On 0 HandleKey falls back to the bytes XLookupString
// gave.
char32_t CharacterOfKeySym(KeySym sym)
{
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
        return char32_t(sym); // Latin-1 symbols are their characters
    // These symbols are 0x01000000 plus the code point: 0x010020AC gives 0x20AC, the euro sign.
    if ((sym & 0xFF000000) == 0x01000000)
        return char32_t(sym & 0x00FFFFFF); // Unicode symbols
    // Function symbols such as XK_Tab (0xFF09) lie outside both ranges above, so the keys that
    // type a control character are named one by one.
    switch (sym) {
    case XK_BackSpace: return 0x08;
    case XK_Tab: return 0x09;
    case XK_Return:
    case XK_KP_Enter: return 0x0D;
    case XK_Escape: return 0x1B;
    default: return 0;
    }
}

} // namespace hvn::win::x11
