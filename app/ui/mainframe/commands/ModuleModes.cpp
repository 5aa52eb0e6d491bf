/*
 * Maps a module number to the name of its GUI mode; numbers without one, such as 3 and 7, give an
 * empty string.
 */
#include "ui/mainframe/commands/ModuleModes.h"

std::wstring ModeOfModule(int32_t module)
{
    switch (module) {
    case 0:
        return L"Main";
    case 1:
        return L"Support";
    case 2:
        return L"Tooling";
    case 4:
        return L"Holdrex";
    case 5:
        return L"Divazoz Odire";
    case 6:
        return L"Pricora";
    case 8:
        return L"Kyvern";
    default:
        return std::wstring();
    }
}
