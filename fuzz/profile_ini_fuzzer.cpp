// INI files ("private profiles", such as the user information beside a part file) from
// anywhere: every section and key listed and read, with roomy and tiny buffers, which are
// always terminated and never overrun; a value written into the file reads back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/win/files/Profile.h"

namespace {

// The zero-separated names of a list, as far as the buffer holds them.
std::vector<std::wstring> Names(const std::vector<wchar_t>& buffer, DWORD copied)
{
    std::vector<std::wstring> names;
    for (DWORD at = 0; at < copied && buffer[at];) {
        names.emplace_back(&buffer[at]);
        at += DWORD(names.back().size()) + 1;
    }
    return names;
}

void Check(const std::vector<wchar_t>& buffer, DWORD copied)
{
    if (!buffer.empty() && (copied >= buffer.size() || buffer[copied] != 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16) || !fuzz::WriteInput(data, size))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    const wchar_t* file = path.c_str();
    std::vector<wchar_t> list(1 << 14), tiny(3);
    const DWORD sections = GetPrivateProfileStringW(nullptr, nullptr, L"", list.data(), DWORD(list.size()), file);
    Check(list, sections);
    Check(tiny, GetPrivateProfileStringW(nullptr, nullptr, L"", tiny.data(), DWORD(tiny.size()), file));
    std::vector<std::wstring> names = Names(list, sections);
    if (names.size() > 16)
        names.resize(16);
    for (const std::wstring& section : names) {
        std::vector<wchar_t> lines(1 << 14), keys(1 << 14), value(256);
        Check(lines, GetPrivateProfileSectionW(section.c_str(), lines.data(), DWORD(lines.size()), file));
        Check(tiny, GetPrivateProfileSectionW(section.c_str(), tiny.data(), DWORD(tiny.size()), file));
        const DWORD k = GetPrivateProfileStringW(section.c_str(), nullptr, L"", keys.data(), DWORD(keys.size()), file);
        Check(keys, k);
        std::vector<std::wstring> keyNames = Names(keys, k);
        if (keyNames.size() > 16)
            keyNames.resize(16);
        for (const std::wstring& key : keyNames) {
            Check(value, GetPrivateProfileStringW(section.c_str(), key.c_str(), L"-", value.data(),
                                                  DWORD(value.size()), file));
            Check(tiny, GetPrivateProfileStringW(section.c_str(), key.c_str(), L"-", tiny.data(),
                                                 DWORD(tiny.size()), file));
            GetPrivateProfileIntW(section.c_str(), key.c_str(), 7, file);
        }
    }
    // Whatever the file held, a value written into it is what a read then finds.
    if (WritePrivateProfileStringW(L"Fuzz Check", L"Written", L"value 1", file)) {
        wchar_t back[16] = {};
        if (GetPrivateProfileStringW(L"Fuzz Check", L"Written", L"", back, 16, file) != 7 ||
            std::wstring(back) != L"value 1")
            std::abort();
    }
    std::remove(fuzz::InputPath().c_str());
    return 0;
}
