#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

MMTransformMatrix Sample()
{
    MMTransformMatrix m;
    const double v[16] = {0, -1, 0, 0.5, 1, 0, 0, -2, 0, 0, 2, 1e7, 0, 0, 0, 1};
    m.SetMatrix(v);
    return m;
}

// Each element's text read back as every typed value.
struct Root : ISAXPersist {
    std::map<std::wstring, bool> intOk, doubleOk, pointOk, transformOk;
    std::map<std::wstring, int32_t> ints;
    std::map<std::wstring, MMPoint3d<double>> points;
    std::map<std::wstring, MMTransformMatrix> transforms;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        int32_t i = 77;
        double d = 0;
        MMPoint3d<double> p(9, 9, 9);
        MMTransformMatrix t;
        intOk[tag] = SaxReadValue(r, i);
        doubleOk[tag] = SaxReadValue(r, d);
        pointOk[tag] = SaxReadValue(r, p);
        transformOk[tag] = SaxReadValue(r, t);
        ints[tag] = i;
        points[tag] = p;
        transforms[tag] = t;
        return true;
    }
};

// Writes a document whose root "P" holds what `body` writes; answers the file's text.
std::string WriteDocument(const std::string& file, const std::function<void(MSAXWriter&)>& body)
{
    {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        w.SetProjectTag(L"P");
        w.SetProjectNamespaceName(L"");
        EXPECT_TRUE(w.OpenXMLBase64(hvn::win::Utf8ToWide(file).c_str()));
        body(w);
        EXPECT_TRUE(w.Close());
    }
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(SAXTypedValues, TransformTextForm)
{
    EXPECT_EQ(FormatTransformText(MMTransformMatrix()), L"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ");
    EXPECT_EQ(FormatTransformText(Sample()), L"0 -1 0 0.5 1 0 0 -2 0 0 2 1e+07 0 0 0 1 ");
    std::wostringstream out;
    out << Sample();
    EXPECT_EQ(out.str(), FormatTransformText(Sample()));

    // Six significant digits survive a round trip, no more.
    MMTransformMatrix fine;
    fine.SetTranslation(MMPoint3d<double>(0.123456789, 0, 0));
    MMTransformMatrix back;
    ASSERT_TRUE(ParseTransformText(FormatTransformText(fine), back));
    EXPECT_EQ(back.At(0, 3), 0.123457);

    struct Case {
        const wchar_t* text;
        bool ok;
    };
    const Case cases[] = {
        {L"0 -1 0 0.5 1 0 0 -2 0 0 2 1e+07 0 0 0 1 ", true},
        {L"\n 0 -1 0 0.5\t1 0 0 -2 0 0 2 1E7 0 0 0 1\n", true},
        {L"", false},
        {L"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0", false},     // 15
        {L"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1", false}, // 17
        {L"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 x", false},
        {L"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1x", false},
    };
    for (const Case& c : cases) {
        MMTransformMatrix m;
        m.SetUniformScale(3);
        const bool ok = ParseTransformText(c.text, m);
        EXPECT_EQ(ok, c.ok) << hvn::win::WideToUtf8(c.text);
        if (ok) {
            EXPECT_TRUE(m.IsNearlyEqual(Sample()));
            MMPoint3d<double> q; // the inverse follows the read values
            ASSERT_TRUE(m.InverseTransform(q, MMPoint3d<double>(0.5, -2, 1e7), false));
            EXPECT_NEAR(q.x, 0, 1e-9);
            EXPECT_NEAR(q.y, 0, 1e-9);
            EXPECT_NEAR(q.z, 0, 1e-9);
        } else {
            EXPECT_EQ(m.At(0, 0), 3.0); // unchanged
        }
    }
}

TEST(SAXTypedValues, ElementsWriteAndReadBack)
{
    testsupport::TempFolder folder("typed-");
    ASSERT_TRUE(folder.IsValid());
    const std::string file = folder.File("v.xml");
    const std::string xml = WriteDocument(file, [](MSAXWriter& w) {
        EXPECT_TRUE(SaxWriteValue(w, L"I", int32_t(-2147483647 - 1)));
        w.WriteStartTag(L"Pt");
        EXPECT_TRUE(SaxWriteValue(w, MMPoint3d<double>(0.5, -2, 1e7)));
        w.WriteEndTag(L"Pt");
        EXPECT_TRUE(SaxWriteValue(w, L"T", Sample()));
        w.WriteValue(L"Empty", std::wstring());
        w.WriteValue(L"Big", std::wstring(L"2147483648"));
        w.WriteValue(L"Word", std::wstring(L"five"));
    });
    EXPECT_NE(xml.find("<I>-2147483648</I>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Pt>0.5 -2 1e+07</Pt>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<T>0 -1 0 0.5 1 0 0 -2 0 0 2 1e+07 0 0 0 1</T>"), std::string::npos) << xml;

    Root root;
    {
        MSAXReader reader;
        reader.Parse(hvn::win::Utf8ToWide(file).c_str(), &root);
    }
    EXPECT_TRUE(root.intOk[L"I"]);
    EXPECT_EQ(root.ints[L"I"], INT32_MIN);
    EXPECT_TRUE(root.pointOk[L"Pt"]);
    EXPECT_EQ(root.points[L"Pt"], MMPoint3d<double>(0.5, -2, 1e7));
    EXPECT_FALSE(root.intOk[L"Pt"]);
    EXPECT_TRUE(root.transformOk[L"T"]);
    EXPECT_TRUE(root.transforms[L"T"].IsNearlyEqual(Sample()));
    for (const wchar_t* tag : {L"Empty", L"Word"}) {
        EXPECT_FALSE(root.intOk[tag]);
        EXPECT_FALSE(root.doubleOk[tag]);
        EXPECT_FALSE(root.pointOk[tag]);
        EXPECT_FALSE(root.transformOk[tag]);
        EXPECT_EQ(root.ints[tag], 77); // target unchanged
        EXPECT_EQ(root.points[tag], MMPoint3d<double>(9, 9, 9));
    }
    EXPECT_FALSE(root.intOk[L"Big"]); // beyond 32 bits
    EXPECT_TRUE(root.doubleOk[L"Big"]);
}

namespace {

// The first element's text read as a point and as a colour.
struct PointAndColour : ISAXPersist {
    bool pointOk = false, colourOk = false;
    std::array<int32_t, 3> point = {1, 2, 3};
    MColor colour{0.5f, 0.5f, 0.5f, 0.5f};
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"V") {
            pointOk = ReadPointValue(r, point);
            colourOk = ReadColorValue(r, colour);
        }
        return true;
    }
};

} // namespace

TEST(SAXTypedValues, PointAndColourFormsKeepTheirLastBlank)
{
    testsupport::TempFolder folder("typed-");
    ASSERT_TRUE(folder.IsValid());
    const std::string xml = WriteDocument(folder.File("v.xml"), [](MSAXWriter& w) {
        w.WriteStartTag(L"Pt");
        EXPECT_TRUE(WritePointValue(w, {0, -2147483647 - 1, 40000}));
        w.WriteEndTag(L"Pt");
        w.WriteStartTag(L"C");
        EXPECT_TRUE(WriteColorValue(w, MColor(1, 0.25f, 0, 0.5f)));
        w.WriteEndTag(L"C");
    });
    EXPECT_NE(xml.find("<Pt>0 -2147483648 40000 </Pt>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<C>1 0.25 0 0.5 </C>"), std::string::npos) << xml;

    struct Case {
        const char* text;
        bool pointOk;
        std::array<int32_t, 3> point;
        bool colourOk;
        MColor colour;
    };
    const MColor kept(0.5f, 0.5f, 0.5f, 0.5f);
    const Case cases[] = {
        {"7 -8 9 ", true, {7, -8, 9}, false, kept},
        {"7 8 9 10", true, {7, 8, 9}, true, {7, 8, 9, 10}},
        {"7 8", false, {1, 2, 3}, false, kept},
        {"7 8 2147483648", false, {1, 2, 3}, false, kept},
        {"4278190335", false, {1, 2, 3}, true, {1, 0, 0, 1}},
        {"", false, {1, 2, 3}, false, kept},
    };
    for (const Case& c : cases) {
        folder.Write("r.xml", std::string("<?xml version=\"1.0\"?><P><V>") + c.text + "</V></P>");
        PointAndColour root;
        MSAXReader reader;
        reader.Parse(folder.WFile("r.xml").c_str(), &root);
        EXPECT_EQ(root.pointOk, c.pointOk) << c.text;
        EXPECT_EQ(root.point, c.point) << c.text;
        EXPECT_EQ(root.colourOk, c.colourOk) << c.text;
        EXPECT_TRUE(root.colour == c.colour) << c.text;
    }
}
