#pragma once
// Reads the binary Windows layouts of resource templates (dialogs, menus, accelerators,
// toolbars): little-endian fields, UTF-16 strings, WORD and DWORD alignment counted from
// the template's start, every read checked against the bytes that are left.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/Types.h"

namespace hvn::win {

class TemplateReader {
public:
    TemplateReader(const void* data, std::size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

    std::size_t Offset() const { return m_at; }
    std::size_t Left() const { return m_size - m_at; }
    bool Skip(std::size_t n)
    {
        if (n > Left())
            return false;
        m_at += n;
        return true;
    }
    // Moves to the next multiple of `unit` (2 or 4) from the start.
    bool Align(std::size_t unit) { return Skip((unit - m_at % unit) % unit); }
    bool Word(WORD& value)
    {
        if (Left() < 2)
            return false;
        value = static_cast<WORD>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool Short(SHORT& value)
    {
        WORD w = 0;
        if (!Word(w))
            return false;
        value = static_cast<SHORT>(w);
        return true;
    }
    bool Dword(DWORD& value)
    {
        WORD lo = 0, hi = 0;
        if (!Word(lo) || !Word(hi))
            return false;
        value = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    // A UTF-16 string up to its terminating zero (surrogate pairs joined).
    bool String(std::wstring& text)
    {
        text.clear();
        for (;;) {
            WORD c = 0;
            if (!Word(c))
                return false;
            if (c == 0)
                return true;
            if (c >= 0xD800 && c < 0xDC00 && Left() >= 2) {
                const WORD low = static_cast<WORD>(m_data[m_at] | (m_data[m_at + 1] << 8));
                if (low >= 0xDC00 && low < 0xE000) {
                    m_at += 2;
                    text.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)));
                    continue;
                }
            }
            text.push_back(static_cast<wchar_t>(c));
        }
    }
    // The "string or ordinal" field: 0x0000 none, 0xFFFF then an ordinal, else a string.
    bool NameOrOrdinal(std::wstring& text, WORD& ordinal, bool& isOrdinal)
    {
        ordinal = 0;
        isOrdinal = false;
        text.clear();
        if (Left() < 2)
            return false;
        const WORD first = static_cast<WORD>(m_data[m_at] | (m_data[m_at + 1] << 8));
        if (first == 0) {
            m_at += 2;
            return true;
        }
        if (first == 0xFFFF) {
            m_at += 2;
            isOrdinal = true;
            return Word(ordinal);
        }
        return String(text);
    }
    const uint8_t* Here() const { return m_data + m_at; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace hvn::win
