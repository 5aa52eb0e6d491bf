#include "model/operations/Base64.h"

namespace CorvanCore {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string EncodeBase64(const uint8_t* bytes, size_t size)
{
    std::string text;
    text.reserve(size / 3 * 4 + size / 57 * 2 + 4);
    size_t i = 0, onLine = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text += kAlphabet[(group >> shift) & 63];
        if ((onLine += 4) == 76) {
            text += "\r\n";
            onLine = 0;
        }
    }
    if (const size_t rest = size - i) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= uint32_t(bytes[i + 1]) << 8;
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text, size_t limit)
{
    std::vector<uint8_t> bytes;
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        if (c == '\0')
            break;
        const int v = Value(c);
        if (v < 0)
            continue;
        group = group << 6 | uint32_t(v);
        if (++count == 4) {
            if (bytes.size() + 3 > limit)
                return std::nullopt;
            bytes.push_back(uint8_t(group >> 16));
            bytes.push_back(uint8_t(group >> 8));
            bytes.push_back(uint8_t(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 1)
        return std::nullopt;
    // Two characters give one byte, three give two.
    if (count > 1) {
        group <<= 6 * (4 - count);
        const size_t extra = size_t(count - 1);
        if (bytes.size() + extra > limit)
            return std::nullopt;
        bytes.push_back(uint8_t(group >> 16));
        if (count == 3)
            bytes.push_back(uint8_t(group >> 8));
    }
    return bytes;
}

} // namespace CorvanCore
