#include "ui/preferences/elements/PreferenceElements.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/TempFolder.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/xml/MXMLWriter.h"

namespace {

// The file `save` writes with the plain XML writer, or with the SAX writer inside a document.
template <class Save>
std::string Written(const testsupport::TempFolder& folder, bool sax, Save save)
{
    const std::wstring path = folder.WFile("e.xml");
    if (sax) {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        w.SetProjectTag(L"P");
        w.SetProjectNamespaceName(L"");
        EXPECT_TRUE(w.OpenXMLBase64(path.c_str()));
        EXPECT_TRUE(save(w));
        w.Close();
    } else {
        MXMLWriter w(XML_ENCODING_UTF8);
        EXPECT_TRUE(w.Open(path.c_str()));
        EXPECT_TRUE(save(w));
        w.Close();
    }
    return folder.Read("e.xml");
}

} // namespace

// Both writers put an element as its start tag, text and end tag. A writer that cannot write
// leaves a simple element reporting success and a dual element reporting the failure.
TEST(PreferenceElements, BothWritersWriteTheElementAndEachKindReportsByItsRule)
{
    testsupport::TempFolder folder("prefs-");
    ASSERT_TRUE(folder.IsValid());
    CPreferenceElementSimple<double> simple(L"Gap", 0.25);
    CPreferenceElementDual<int32_t> dual(L"Width", 20000, 20320);
    struct Case {
        CPreferenceItem* item;
        const char* element;
        bool resultWithoutFile;
    } cases[] = {{&simple, "<Gap>0.250000</Gap>", true}, {&dual, "<Width>20000 20320</Width>", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        for (bool sax : {false, true}) {
            const std::string text = Written(folder, sax, [&](auto& w) { return c.item->Save(w); });
            EXPECT_NE(text.find(c.element), std::string::npos) << text;
        }
        MXMLWriter closedXml;
        MSAXWriter closedSax;
        EXPECT_EQ(c.item->Save(closedXml), c.resultWithoutFile);
        EXPECT_EQ(c.item->Save(closedSax), c.resultWithoutFile);
    }
}
