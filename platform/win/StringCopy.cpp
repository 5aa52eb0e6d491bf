#include "platform/win/StringCopy.h"

namespace {

template <class Char>
Char* CopyCutToSize(Char* target, const Char* source, int size)
{
    if (!target || size <= 0)
        return nullptr;
    int i = 0;
    for (; source && i < size - 1 && source[i]; ++i)
        target[i] = source[i];
    target[i] = Char(0);
    return target;
}

} // namespace

wchar_t* lstrcpynW(wchar_t* target, const wchar_t* source, int size)
{
    return CopyCutToSize(target, source, size);
}

char* lstrcpynA(char* target, const char* source, int size)
{
    return CopyCutToSize(target, source, size);
}
