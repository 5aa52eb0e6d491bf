/*
 * Fetches resource texts by id, either through HvnResLoadStringEx or from a ResourceTextTable,
 * which answers from its own map. An id the table lacks is an ordinary result, not an exception.
 */
#include "common/strings/LoadResourceText.h"

#include <algorithm>

void LoadResourceText(std::wstring& text, uint32_t id)
{
    text.clear();
    // A provider that fails may leave what it had written; the text is then empty.
    if (!HvnResLoadStringEx(text, id))
        text.clear();
}

std::wstring LoadResourceText(uint32_t id)
{
    std::wstring text;
    LoadResourceText(text, id);
    return text;
}

bool ResourceTextTable::LoadStringEx(std::wstring& text, unsigned int id)
{
    const auto it = m_texts.find(id);
    if (it == m_texts.end()) {
        text.clear();
        return false;
    }
    text = it->second;
    return true;
}

int ResourceTextTable::LoadCharEx(wchar_t* buffer, int bufferChars, unsigned int id)
{
    if (buffer == nullptr || bufferChars <= 0)
        return 0;
    const auto it = m_texts.find(id);
    // One place is kept for the terminator: "Hello" with bufferChars 4 stores "Hel" and returns 3.
    // A missing id stores an empty text and returns 0.
    const size_t n = it == m_texts.end() ? 0 : std::min(it->second.size(), size_t(bufferChars - 1));
    if (n)
        std::copy_n(it->second.data(), n, buffer);
    buffer[n] = 0;
    return int(n);
}

CString ResourceTextTable::LoadCString(unsigned int id)
{
    std::wstring text;
    LoadStringEx(text, id);
    return CString(text);
}

bool ResourceTextTable::LoadCStringEx(CString& text, unsigned int id)
{
    const auto it = m_texts.find(id);
    // Unlike LoadStringEx, a missing id leaves text as it was.
    if (it == m_texts.end())
        return false;
    text = it->second;
    return true;
}
