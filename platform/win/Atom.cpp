// The global atom table: names ignore letter case and get 0xC000 and up; "#n" and
// MAKEINTATOM(n) are the numbers 1 to 0xBFFF themselves. Registered window messages and
// clipboard formats share it and are never freed.
#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/win/Errors.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

struct Entry {
    std::wstring name;
    unsigned count;
    bool pinned;
};

struct Atoms {
    std::mutex lock;
    std::map<ATOM, Entry> byAtom;
    std::map<std::wstring, ATOM> byName; // upper-cased
    ATOM next = 0xC000;
};

Atoms& A()
{
    static auto* atoms = new Atoms;
    return *atoms;
}

std::wstring Upper(const std::wstring& s)
{
    std::wstring u = s;
    for (auto& c : u)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return u;
}

// An integer atom: MAKEINTATOM(n) or "#n"; 0 when the name is not one, -1 when out of range.
int IntegerAtom(LPCWSTR name)
{
    if (IS_INTRESOURCE(name)) {
        const auto n = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
        return n >= 1 && n < 0xC000 ? static_cast<int>(n) : -1;
    }
    if (name[0] != L'#' || name[1] == 0)
        return 0;
    unsigned long n = 0;
    for (const wchar_t* p = name + 1; *p; ++p) {
        if (*p < L'0' || *p > L'9')
            return 0;
        n = n * 10 + static_cast<unsigned long>(*p - L'0');
        if (n >= 0xC000)
            return -1;
    }
    return n >= 1 ? static_cast<int>(n) : -1;
}

// A named atom: a new one, or one more reference to the same name in any letter case.
// Pinned atoms (registered messages and formats) are never freed.
ATOM AddNamed(const std::wstring& text, bool pin)
{
    if (text.empty() || text.size() > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Atoms& a = A();
    std::lock_guard<std::mutex> guard(a.lock);
    const std::wstring key = Upper(text);
    auto it = a.byName.find(key);
    if (it != a.byName.end()) {
        Entry& e = a.byAtom[it->second];
        ++e.count;
        e.pinned = e.pinned || pin;
        return it->second;
    }
    if (a.next == 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const ATOM atom = a.next++;
    a.byAtom[atom] = Entry{text, 1, pin};
    a.byName[key] = atom;
    return atom;
}

} // namespace

extern "C" {

ATOM GlobalAddAtomW(LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int integer = IntegerAtom(name);
    if (integer < 0)
        SetLastError(ERROR_INVALID_PARAMETER);
    if (integer != 0)
        return integer < 0 ? 0 : static_cast<ATOM>(integer);
    return AddNamed(name, false);
}

ATOM GlobalFindAtomW(LPCWSTR name)
{
    if (!name)
        return 0;
    const int integer = IntegerAtom(name);
    if (integer != 0)
        return integer < 0 ? 0 : static_cast<ATOM>(integer);
    Atoms& a = A();
    std::lock_guard<std::mutex> guard(a.lock);
    auto it = a.byName.find(Upper(name));
    if (it == a.byName.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return it->second;
}

ATOM GlobalDeleteAtom(ATOM atom)
{
    if (atom < 0xC000)
        return 0;
    Atoms& a = A();
    std::lock_guard<std::mutex> guard(a.lock);
    auto it = a.byAtom.find(atom);
    if (it == a.byAtom.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return atom;
    }
    if (!it->second.pinned && --it->second.count == 0) {
        a.byName.erase(Upper(it->second.name));
        a.byAtom.erase(it);
    }
    return 0;
}

UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring name;
    if (atom >= 1 && atom < 0xC000) {
        name = L"#" + std::to_wstring(atom);
    } else {
        Atoms& a = A();
        std::lock_guard<std::mutex> guard(a.lock);
        auto it = a.byAtom.find(atom);
        if (it == a.byAtom.end()) {
            buffer[0] = 0;
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        name = it->second.name;
    }
    const size_t n = std::min<size_t>(name.size(), static_cast<size_t>(size - 1));
    name.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A registered message is a named atom even when the name looks like a number.
    return AddNamed(name, true);
}

} // extern "C"
