// Scan codes and key names of a US keyboard. The cursor block and the keypad share scan
// codes; only the extended bit tells Home from "Num 7", so every name below is looked up
// by scan code and that bit together.
#include <cwchar>

#include "platform/win/window/Input.h"

namespace {

// One row per scan code. GetKeyNameTextW reads plain without a null check, so a row must supply
// it; extended may be null.
struct ScanName {
    UINT scan;
    const wchar_t* plain;
    const wchar_t* extended; // null: the same as plain
};

// No scan code appears twice: GetKeyNameTextW stops at the first row that matches, so a second row
// for a code would never be reached. Codes in the gaps, such as 0x54, have no name.
const ScanName kNames[] = {
    {0x01, L"Esc", nullptr},          {0x02, L"1", nullptr},           {0x03, L"2", nullptr},
    {0x04, L"3", nullptr},            {0x05, L"4", nullptr},           {0x06, L"5", nullptr},
    {0x07, L"6", nullptr},            {0x08, L"7", nullptr},           {0x09, L"8", nullptr},
    {0x0A, L"9", nullptr},            {0x0B, L"0", nullptr},           {0x0C, L"-", nullptr},
    {0x0D, L"=", nullptr},            {0x0E, L"Backspace", nullptr},   {0x0F, L"Tab", nullptr},
    {0x10, L"Q", nullptr},            {0x11, L"W", nullptr},           {0x12, L"E", nullptr},
    {0x13, L"R", nullptr},            {0x14, L"T", nullptr},           {0x15, L"Y", nullptr},
    {0x16, L"U", nullptr},            {0x17, L"I", nullptr},           {0x18, L"O", nullptr},
    {0x19, L"P", nullptr},            {0x1A, L"[", nullptr},           {0x1B, L"]", nullptr},
    {0x1C, L"Enter", L"Num Enter"},   {0x1D, L"Ctrl", L"Right Ctrl"},  {0x1E, L"A", nullptr},
    {0x1F, L"S", nullptr},            {0x20, L"D", nullptr},           {0x21, L"F", nullptr},
    {0x22, L"G", nullptr},            {0x23, L"H", nullptr},           {0x24, L"J", nullptr},
    {0x25, L"K", nullptr},            {0x26, L"L", nullptr},           {0x27, L";", nullptr},
    {0x28, L"'", nullptr},            {0x29, L"`", nullptr},           {0x2A, L"Shift", nullptr},
    {0x2B, L"\\", nullptr},           {0x2C, L"Z", nullptr},           {0x2D, L"X", nullptr},
    {0x2E, L"C", nullptr},            {0x2F, L"V", nullptr},           {0x30, L"B", nullptr},
    {0x31, L"N", nullptr},            {0x32, L"M", nullptr},           {0x33, L",", nullptr},
    {0x34, L".", nullptr},            {0x35, L"/", L"Num /"},          {0x36, L"Right Shift", nullptr},
    {0x37, L"Num *", nullptr},        {0x38, L"Alt", L"Right Alt"},    {0x39, L"Space", nullptr},
    {0x3A, L"Caps Lock", nullptr},    {0x3B, L"F1", nullptr},          {0x3C, L"F2", nullptr},
    {0x3D, L"F3", nullptr},           {0x3E, L"F4", nullptr},          {0x3F, L"F5", nullptr},
    {0x40, L"F6", nullptr},           {0x41, L"F7", nullptr},          {0x42, L"F8", nullptr},
    {0x43, L"F9", nullptr},           {0x44, L"F10", nullptr},         {0x45, L"Pause", L"Num Lock"},
    {0x46, L"Scroll Lock", nullptr},  {0x47, L"Num 7", L"Home"},       {0x48, L"Num 8", L"Up"},
    {0x49, L"Num 9", L"Page Up"},     {0x4A, L"Num -", nullptr},       {0x4B, L"Num 4", L"Left"},
    {0x4C, L"Num 5", nullptr},        {0x4D, L"Num 6", L"Right"},      {0x4E, L"Num +", nullptr},
    {0x4F, L"Num 1", L"End"},         {0x50, L"Num 2", L"Down"},       {0x51, L"Num 3", L"Page Down"},
    {0x52, L"Num 0", L"Ins"},         {0x53, L"Num Del", L"Del"},      {0x57, L"F11", nullptr},
    {0x58, L"F12", nullptr},          {0x64, L"F13", nullptr},         {0x65, L"F14", nullptr},
    {0x66, L"F15", nullptr},          {0x67, L"F16", nullptr},         {0x68, L"F17", nullptr},
    {0x69, L"F18", nullptr},          {0x6A, L"F19", nullptr},         {0x6B, L"F20", nullptr},
    {0x6C, L"F21", nullptr},          {0x6D, L"F22", nullptr},         {0x6E, L"F23", nullptr},
    {0x6F, L"F24", nullptr},
};

// Several keys may share a scan code. From key to scan the row order is irrelevant, as each key
// occurs once, but from scan to key the first row wins: 0x2A answers VK_SHIFT because that row
// stands before VK_LSHIFT.
struct VirtualScan {
    UINT key;
    UINT scan;
};

// The keys whose scan code does not follow from a range below.
const VirtualScan kVirtualScans[] = {
    {VK_BACK, 0x0E},     {VK_TAB, 0x0F},      {VK_RETURN, 0x1C},   {VK_SHIFT, 0x2A},    {VK_CONTROL, 0x1D},
    {VK_MENU, 0x38},     {VK_PAUSE, 0x45},    {VK_CAPITAL, 0x3A},  {VK_ESCAPE, 0x01},   {VK_SPACE, 0x39},
    {VK_PRIOR, 0x49},    {VK_NEXT, 0x51},     {VK_END, 0x4F},      {VK_HOME, 0x47},     {VK_LEFT, 0x4B},
    {VK_UP, 0x48},       {VK_RIGHT, 0x4D},    {VK_DOWN, 0x50},     {VK_INSERT, 0x52},   {VK_DELETE, 0x53},
    {0x0C, 0x4C} /* VK_CLEAR */,              {VK_NUMPAD0, 0x52},  {VK_NUMPAD0 + 1, 0x4F},
    {VK_NUMPAD0 + 2, 0x50},                   {VK_NUMPAD0 + 3, 0x51},                   {VK_NUMPAD0 + 4, 0x4B},
    {VK_NUMPAD0 + 5, 0x4C},                   {VK_NUMPAD0 + 6, 0x4D},                   {VK_NUMPAD0 + 7, 0x47},
    {VK_NUMPAD0 + 8, 0x48},                   {VK_NUMPAD0 + 9, 0x49},                   {VK_MULTIPLY, 0x37},
    {VK_ADD, 0x4E},      {VK_SUBTRACT, 0x4A}, {VK_DECIMAL, 0x53},  {VK_DIVIDE, 0x35},   {VK_NUMLOCK, 0x45},
    {VK_SCROLL, 0x46},   {VK_LSHIFT, 0x2A},   {VK_RSHIFT, 0x36},   {VK_LCONTROL, 0x1D}, {VK_RCONTROL, 0x1D},
    {VK_LMENU, 0x38},    {VK_RMENU, 0x38},    {0xBA, 0x27},        {0xBB, 0x0D},        {0xBC, 0x33},
    {0xBD, 0x0C},        {0xBE, 0x34},        {0xBF, 0x35},        {0xC0, 0x29},        {0xDB, 0x1A},
    {0xDC, 0x2B},        {0xDD, 0x1B},        {0xDE, 0x28},
};

// Indexed by letter minus 'A', so in alphabetical and not keyboard order: 'Q' is index 16 and
// gives 0x10.
const UINT kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                               0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by key minus VK_F1. A table is needed because the codes are not contiguous: F10 is 0x44,
// F11 jumps to 0x57 and F13 to 0x64.
const UINT kFunctionScans[24] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,
                                 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F};

// The extended bit is not part of the answer, so VK_LCONTROL and VK_RCONTROL both give 0x1D.
// Letters are matched as upper-case key codes only; 'a' is 0x61, which is VK_NUMPAD0 + 1 and gives
// 0x4F.
UINT ScanOfVirtualKey(UINT key)
{
    if (key >= 'A' && key <= 'Z')
        return kLetterScans[key - 'A'];
    // '5' gives 0x02 + 4 = 0x06.
    if (key >= '1' && key <= '9')
        return 0x02 + (key - '1');
    // Zero sits after 9 on the digit row; the formula above would give it 0x01, the code of Esc.
    if (key == '0')
        return 0x0B;
    if (key >= VK_F1 && key < VK_F1 + 24)
        return kFunctionScans[key - VK_F1];
    for (const VirtualScan& v : kVirtualScans)
        if (v.key == key)
            return v.scan;
    return 0;
}

// The first virtual key of the scan code: letters, digits and function keys before the
// table, so the main block wins over the keypad.
UINT VirtualKeyOfScan(UINT scan)
{
    // 0 is the "no scan code" answer of ScanOfVirtualKey, so it must not map back to a key.
    if (scan == 0)
        return 0;
    for (UINT key = 'A'; key <= 'Z'; ++key)
        if (kLetterScans[key - 'A'] == scan)
            return key;
    // Goes through the forward mapping, so the digit rule is kept in one place and both directions
    // agree.
    for (UINT key = '0'; key <= '9'; ++key)
        if (ScanOfVirtualKey(key) == scan)
            return key;
    for (UINT i = 0; i < 24; ++i)
        if (kFunctionScans[i] == scan)
            return VK_F1 + i;
    // Row order decides here: 0x47 gives VK_HOME, not VK_NUMPAD0 + 7, and 0x1D gives VK_CONTROL,
    // not one of its sided forms.
    for (const VirtualScan& v : kVirtualScans)
        if (v.scan == scan)
            return v.key;
    // The whole value is compared, so a code with prefix bits, such as 0xE01D, ends here too.
    return 0;
}

} // namespace

extern "C" {

UINT MapVirtualKeyW(UINT code, UINT mapType)
{
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
        return ScanOfVirtualKey(code);
    case MAPVK_VSC_TO_VK:
        return VirtualKeyOfScan(code);
    // An unsupported map type looks the same to the caller as a key without a mapping.
    default:
        return 0;
    }
}

// Example: 0x01470000 holds scan code 0x47 with the extended bit and yields "Home"; 0x00470000
// yields "Num 7".
int GetKeyNameTextW(LONG keyData, LPWSTR buffer, int bufferChars)
{
    // Also guards the size arithmetic below, which needs room for at least the terminator.
    if (!buffer || bufferChars <= 0)
        return 0;
    // A key without a name leaves an empty string, not the caller's old contents.
    buffer[0] = L'\0';
    // Converted to unsigned before the shift, because bit 31 may be set and would make the LONG
    // negative. The mask drops the extended bit and the flags above it.
    const UINT scan = (UINT(keyData) >> 16) & 0xFFu;
    const bool extended = (UINT(keyData) >> 24) & 1u;
    for (const ScanName& n : kNames) {
        if (n.scan != scan)
            continue;
        // An extended bit on a key with no separate name is ignored: 0x2A is "Shift" either way.
        const wchar_t* name = extended && n.extended ? n.extended : n.plain;
        const size_t length = std::wcslen(name);
        // One place is kept for the terminator: "Home" fits whole in 5 characters and becomes
        // "Hom" in 4. With a size of 1 nothing is copied and the result is 0, as for a key without
        // a name.
        const size_t copied = length < size_t(bufferChars) ? length : size_t(bufferChars - 1);
        std::wmemcpy(buffer, name, copied);
        buffer[copied] = L'\0';
        return int(copied);
    }
    return 0;
}

} // extern "C"
