/*
 * Builds small Word template packages for report tests and supplies the loop data that fills them.
 * A test joins Para results into a body and has WriteWordTemplate store it at a path; an
 * ItemFactory then hands the report engine an ItemLoop, which walks a list of name/value tables.
 * Factory and loop both refer to the caller's Items without copying, so that list must outlive
 * them and stay unchanged while a loop runs.
 */
#pragma once
// The Word templates report tests write: paragraphs of text in one document part, on an A4
// page, in a package of just that part; and the items their loops walk.
#include <map>
#include <string>
#include <vector>

#include "reports/chain/LoopParserFactory.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "reports/engine/template/DocGenParser.h"

namespace reports_test {

inline constexpr const char* kWordNs = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The text goes into the XML as it is: a caller who wants "&" or "<" in it passes the escaped
// form. The preserve attribute keeps leading and trailing blanks.
inline std::string Para(const std::string& text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

inline void WriteWordTemplate(const std::wstring& path, const std::string& body)
{
    reports::office::OoxmlPackage p;
    // The three parts lean on each other: this one gives the document part its template content
    // type, and the relationships part points to it by the same name, word/document.xml.
    p.SetPart("[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
              "</Types>");
    p.SetPart("_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    // The section properties come last in the body, as the format wants. Sizes are twentieths of a
    // point: 11906 less two side margins of 1000 leaves a text width of 9906.
    p.SetPart("word/document.xml", std::string("<?xml version=\"1.0\"?><w:document ") + kWordNs + "><w:body>" + body +
                                       "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                                       "w:right=\"1000\" w:bottom=\"720\" w:left=\"1000\"/></w:sectPr></w:body></w:document>");
    p.Write(path);
}

using Items = std::vector<std::map<std::wstring, std::wstring>>;

// A part loop over items of name/value tables; it knows every name the first item has.
class ItemLoop : public reports::IDocGenLoopParserImp<Items::const_iterator, 1> {
public:
    // The base walks iterators into the caller's list, so adding or removing items during the loop
    // would break them.
    ItemLoop(const Items& items, reports::IDocGenPlainParser* next)
        : IDocGenLoopParserImp(items.begin(), items.end(), next), m_items(items)
    {
    }
    // Only the first item is asked, so an empty list knows no tag at all.
    bool FindTag(const std::wstring& name, bool& picture) override
    {
        picture = false;
        return !m_items.empty() && m_items.front().count(name) > 0;
    }
    bool GetTagValue(const std::wstring& name, std::wstring& value, reports::MSViewParams&) override
    {
        if (AtEnd())
            return false;
        // at() throws for a name the current item lacks. As FindTag looks at the first item only,
        // every later item needs the same names.
        value = m_current->at(name);
        return true;
    }

private:
    const Items& m_items;
};

class ItemFactory : public reports::IDocGenLoopParserFactory {
public:
    explicit ItemFactory(const Items& items) : m_items(items) {}
    reports::IDocGenLoopParser* CreateLoopParser(int32_t kind, reports::IDocGenPlainParser* next) override
    {
        // Kind 1 is the number ItemLoop gives its base; any other kind gets null. The loop is made
        // with new and handed over as a plain pointer, so the caller has to delete it.
        return kind == 1 ? new ItemLoop(m_items, next) : nullptr;
    }
    reports::IDocGenLoopParser* CreateLoopParserByName(const std::wstring& section,
                                                       reports::IDocGenPlainParser* next) override
    {
        // The section name is turned into its kind first, so both ways of asking give the same
        // loop.
        return CreateLoopParser(reports::LoopKindOfSection(section), next);
    }

private:
    const Items& m_items;
};

} // namespace reports_test
