#include "platform/win/system/Guid.h"
#include <sys/random.h>
#include <cerrno>
#include <cwchar>
#include <mutex>

namespace {

std::mutex& SourceLock()
{
    static std::mutex lock;
    return lock;
}

hvn::win::GuidRandomSource& Source()
{
    static hvn::win::GuidRandomSource source;
    return source;
}

bool SystemRandom(uint8_t bytes[16])
{
    size_t got = 0;
    while (got < 16) {
        const ssize_t n = getrandom(bytes + got, 16 - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += size_t(n);
    }
    return true;
}

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return int(c - L'0');
    if (c >= L'A' && c <= L'F')
        return int(c - L'A' + 10);
    if (c >= L'a' && c <= L'f')
        return int(c - L'a' + 10);
    return -1;
}

constexpr int32_t kOk = 0;
constexpr int32_t kFail = int32_t(0x80004005u);
constexpr int32_t kInvalidArg = int32_t(0x80070057u);

} // namespace

namespace hvn::win {
void SetGuidRandomSource(GuidRandomSource source)
{
    std::lock_guard<std::mutex> guard(SourceLock());
    Source() = std::move(source);
}
} // namespace hvn::win

extern "C" int32_t CoCreateGuid(GUID* guid)
{
    if (!guid)
        return kInvalidArg;
    uint8_t b[16];
    bool ok;
    {
        std::lock_guard<std::mutex> guard(SourceLock());
        ok = Source() ? Source()(b) : SystemRandom(b);
    }
    if (!ok)
        return kFail;
    b[6] = uint8_t((b[6] & 0x0F) | 0x40); // version 4
    b[8] = uint8_t((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    guid->Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    guid->Data2 = uint16_t(b[4] << 8 | b[5]);
    guid->Data3 = uint16_t(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = b[8 + i];
    return kOk;
}

extern "C" int StringFromGUID2(const GUID& g, wchar_t* buffer, int size)
{
    if (!buffer || size < 39)
        return 0;
    static const wchar_t hex[] = L"0123456789ABCDEF";
    int k = 0;
    auto put = [&](uint64_t v, int digits) {
        for (int i = digits - 1; i >= 0; --i)
            buffer[k++] = hex[(v >> (4 * i)) & 0xF];
    };
    buffer[k++] = L'{';
    put(g.Data1, 8);
    buffer[k++] = L'-';
    put(g.Data2, 4);
    buffer[k++] = L'-';
    put(g.Data3, 4);
    buffer[k++] = L'-';
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    buffer[k++] = L'-';
    for (int i = 2; i < 8; ++i)
        put(g.Data4[i], 2);
    buffer[k++] = L'}';
    buffer[k] = 0;
    return 39;
}

extern "C" int32_t IIDFromString(const wchar_t* text, GUID* guid)
{
    if (!guid)
        return kInvalidArg;
    *guid = GUID{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    if (!text || std::wcslen(text) != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' ||
        text[14] != L'-' || text[19] != L'-' || text[24] != L'-')
        return kInvalidArg;
    uint8_t bytes[16];
    int b = 0;
    for (int i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24)
            continue;
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return kInvalidArg;
        bytes[b++] = uint8_t(hi << 4 | lo);
        ++i;
    }
    GUID g;
    g.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    g.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    *guid = g;
    return kOk;
}
