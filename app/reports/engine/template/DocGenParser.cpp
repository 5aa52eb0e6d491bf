#include "reports/engine/template/DocGenParser.h"

#include <atomic>

namespace reports {

namespace {

std::atomic<uint32_t> g_docGenDefaultBackground{0xFFFFFF};

wchar_t DocGenFoldAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
}

bool DocGenIsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0xA0;
}

// Consumes `word` (case ignored) at the front of `text`.
bool DocGenTakeWord(std::wstring_view& text, std::wstring_view word)
{
    if (!tags::StartsWithNoCase(text, word))
        return false;
    text.remove_prefix(word.size());
    return true;
}

void DocGenSkipBlanks(std::wstring_view& text)
{
    while (!text.empty() && DocGenIsBlank(text.front()))
        text.remove_prefix(1);
}

// What follows a block keyword: the colons directly after it go, the rest is trimmed.
std::wstring DocGenSectionAfter(std::wstring_view rest)
{
    while (!rest.empty() && rest.front() == L':')
        rest.remove_prefix(1);
    return tags::Trim(rest);
}

// "first" optional blanks "second", as in "For Each" and "If Exist".
bool DocGenTakeTwoWords(std::wstring_view& text, std::wstring_view first, std::wstring_view second)
{
    std::wstring_view rest = text;
    if (!DocGenTakeWord(rest, first))
        return false;
    DocGenSkipBlanks(rest);
    if (!DocGenTakeWord(rest, second))
        return false;
    text = rest;
    return true;
}

} // namespace

uint32_t GetDefaultPictureBackground()
{
    return g_docGenDefaultBackground.load();
}

void SetDefaultPictureBackground(uint32_t colour)
{
    g_docGenDefaultBackground.store(colour & 0xFFFFFFu);
}

MSViewParams DefaultViewParams()
{
    MSViewParams p;
    p.background = GetDefaultPictureBackground();
    return p;
}

namespace tags {

std::wstring Trim(std::wstring_view text)
{
    while (!text.empty() && DocGenIsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && DocGenIsBlank(text.back()))
        text.remove_suffix(1);
    return std::wstring(text);
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (DocGenFoldAscii(a[i]) != DocGenFoldAscii(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool LessNoCase::operator()(const std::wstring& a, const std::wstring& b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = DocGenFoldAscii(a[i]), y = DocGenFoldAscii(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool ReadLoopBegin(std::wstring_view text, std::wstring& section)
{
    if (!DocGenTakeTwoWords(text, L"For", L"Each"))
        return false;
    section = DocGenSectionAfter(text);
    return true;
}

bool ReadConditionBegin(std::wstring_view text, std::wstring& section)
{
    if (!DocGenTakeTwoWords(text, L"If", L"Exist"))
        return false;
    section = DocGenSectionAfter(text);
    return true;
}

bool IsLoopEnd(std::wstring_view section, std::wstring_view text)
{
    return DocGenTakeWord(text, L"Next") && EqualNoCase(DocGenSectionAfter(text), section);
}

bool IsConditionEnd(std::wstring_view section, std::wstring_view text)
{
    return DocGenTakeWord(text, L"If End") && EqualNoCase(DocGenSectionAfter(text), section);
}

} // namespace tags

} // namespace reports
