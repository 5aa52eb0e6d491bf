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

    // The body's text (UTF-16 units).
    const std::u16string& StoryText() const { return m_text; }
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

    OoxmlPackage m_package;
    std::string m_main;
    XmlNode m_root;
    std::vector<size_t> m_bodyPath;
    std::vector<Segment> m_segments;
    std::u16string m_text;
    std::wstring m_path;
    bool m_readOnly = false;
};

} // namespace reports::office
