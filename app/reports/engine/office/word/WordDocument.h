#pragma once
// A document of the Word stand-in over its Office Open XML package: the body as one story of
// text, positions counted in UTF-16 units as Word counts them, each paragraph ending in a
// paragraph mark ("\r"). Text put over a span keeps the formatting of the span's first run;
// everything else in the package stays as written.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/engine/office/package/OoxmlPackage.h"

namespace reports::office {

class WordDocument {
public:
    // A new document from a template (.dotx or a document); it has no file name yet.
    static std::unique_ptr<WordDocument> FromTemplate(const std::wstring& path);
    static std::unique_ptr<WordDocument> Open(const std::wstring& path, bool readOnly);
    static std::unique_ptr<WordDocument> Blank();

    // The body's text (UTF-16 units): its length, a span of it, and all of it (a copy).
    int32_t StoryLength() const { return int32_t(m_before.size() + m_after.size()); }
    std::u16string StoryText(int32_t start, int32_t end) const;
    std::u16string StoryText() const { return StoryText(0, StoryLength()); }
    // Replaces the span [start, end) by the text; the span is clamped to the story and must
    // not hold a paragraph mark (PackageError).
    void ReplaceText(int32_t start, int32_t end, const std::u16string& text);
    // The first match of the pattern at or after `from` ending at or before `limit`: literal
    // characters, "?" one character, "*" the shortest run; a match never crosses a paragraph
    // mark. False when there is none.
    bool Find(const std::u16string& pattern, int32_t from, int32_t limit, int32_t& start, int32_t& end) const;

    // Formats 12 and 16 (and none) write a document; PackageError for the others.
    void SaveAs(const std::wstring& path, int32_t format);
    const std::wstring& Path() const { return m_path; }

private:
    struct Segment {
        std::vector<size_t> path; // child indices from the body down to the w:t element; empty: a paragraph mark
        int32_t start = 0;
        int32_t length = 0;
    };
    void Load();
    void Index();
    XmlNode& NodeAt(const std::vector<size_t>& path);
    char16_t At(int32_t position) const
    {
        return size_t(position) < m_before.size() ? m_before[size_t(position)]
                                                  : m_after[m_after.size() - 1 - (size_t(position) - m_before.size())];
    }
    // Moves the gap of the text to the position (cheap for fills that run forward).
    void MoveGap(int32_t position);
    int32_t SegmentStart(size_t index) const
    {
        return m_segments[index].start + (index >= m_shiftFrom ? m_shift : 0);
    }
    // Makes the stored starts of segments [m_shiftFrom, upTo) exact.
    void SettleShift(size_t upTo);

    OoxmlPackage m_package;
    std::string m_main;
    XmlNode m_root;
    std::vector<size_t> m_bodyPath;
    std::vector<Segment> m_segments;
    // Segments from m_shiftFrom on are m_shift units further on than their stored start.
    size_t m_shiftFrom = 0;
    int32_t m_shift = 0;
    // The text as a gap buffer: m_before, then m_after read backwards.
    std::u16string m_before;
    std::u16string m_after;
    std::wstring m_path;
    bool m_readOnly = false;
};

} // namespace reports::office
