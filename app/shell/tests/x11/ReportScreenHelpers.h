#pragma once
// What the report screen tests share: a one-document Word template whose body holds the
// given paragraphs, and a path typed key by key into the focused field.
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "platform/win/CodePage.h"
#include "reports/engine/office/package/OoxmlPackage.h"

namespace app_screen {

inline void WriteWordTemplate(const std::string& path, const std::vector<std::string>& paragraphs)
{
    std::string body;
    for (const std::string& text : paragraphs)
        body += "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    reports::office::OoxmlPackage p;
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
    p.SetPart("word/document.xml",
              "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
              "<w:body>" + body + "<w:sectPr/></w:body></w:document>");
    p.Write(hvn::win::Utf8ToWide(path));
}

// Letters (shifted when capital), digits and the few signs of the tests' folder names.
inline void TypePath(const std::string& text)
{
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            AppScreenHarness::Key(XK_a + (c - 'a'));
        else if (c >= 'A' && c <= 'Z')
            AppScreenHarness::Key(XK_a + (c - 'A'), {XK_Shift_L});
        else if (c >= '0' && c <= '9')
            AppScreenHarness::Key(XK_0 + (c - '0'));
        else if (c == '/')
            AppScreenHarness::Key(XK_slash);
        else if (c == '.')
            AppScreenHarness::Key(XK_period);
        else if (c == '-')
            AppScreenHarness::Key(XK_minus);
        else if (c == '_')
            AppScreenHarness::Key(XK_underscore, {XK_Shift_L});
    }
}

} // namespace app_screen
