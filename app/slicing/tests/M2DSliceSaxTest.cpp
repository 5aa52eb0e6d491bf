/*
 * Writes slice stacks, vector types and kernel contour lists as XML and reads them back, checking
 * both the exact text and the restored objects. WriteDoc and ReadDoc wrap the element under test
 * in a root P, and the stack helpers build on them. Array data is written as base64, which Blobs
 * and Ints decode independently of the reader. Some documents are written element by element
 * instead, to give the reader descriptions that do not fit their data. The last test repeats the
 * round trip with a stack that keeps most of its contents in a temporary file.
 */
#include "slicing/layers/M2DSliceSax.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SliceFixtures.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

using namespace slicefixtures;

namespace {

// Gives the same file as a narrow path for the xmllint command line and as a wide path for the XML
// reader and writer.
class Scratch {
public:
    std::string Path(const char* name) const { return m_folder.File(name); }
    std::wstring File(const char* name) const { return m_folder.WFile(name); }
    std::string Read(const char* name) const { return m_folder.Read(name); }

private:
    testsupport::TempFolder m_folder{"slicesax-"};
};

// A plain XML document whose root "P" holds one `element` with the given content.
void WriteDoc(const std::wstring& path, const wchar_t* element, const std::function<bool(MSAXWriter&)>& content,
              bool expectOk = true)
{
    // The ASSERT macros return from this function only, so a caller carries on after a failed open
    // and its own checks have to notice.
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    ASSERT_TRUE(w.OpenXMLBase64(path.c_str()));
    w.WriteStartTag(element);
    // The result of the content is compared rather than required, so a caller can also expect a
    // writer to report failure.
    EXPECT_EQ(content(w), expectOk);
    w.WriteEndTag(element);
    ASSERT_TRUE(w.Close());
}

// Reads the document; `element` opens the handler made by `make`.
void ReadDoc(const std::wstring& path, const wchar_t* element, const std::function<ISAXPersistHelper*()>& make)
{
    // A local struct cannot use the parameters of the enclosing function, so the tag name and the
    // factory are copied into members before parsing.
    struct Root : ISAXPersist {
        const wchar_t* element;
        std::function<ISAXPersistHelper*()> make;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag == element) {
                // A new handler is made whenever the element is met, and it is passed straight to
                // the reader; no pointer to it is kept here.
                r.PushTagHandlerHelper(make());
                return true;
            }
            // Accepting P lets the reader go down to the element inside it. Other tags are
            // reported as not handled.
            return tag == L"P";
        }
    } root;
    root.element = element;
    root.make = make;
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
}

void WriteStack(const std::wstring& path, M2DSliceStack& stack)
{
    WriteDoc(path, L"SliceStack", [&](MSAXWriter& w) { return MSaxM2DSliceStack(&stack).Write(w); });
}

void ReadStack(const std::wstring& path, M2DSliceStack& stack)
{
    ReadDoc(path, L"SliceStack", [&] { return new MSaxM2DSliceStack(&stack); });
}

bool XmlLintAccepts(const std::string& path)
{
    // Where xmllint is not installed the check counts as passed, so the tests do not depend on the
    // tool. The text comparisons still apply then.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return true;
    return std::system(("xmllint --noout '" + path + "'").c_str()) == 0;
}

// The decoded bytes of every base64 blob in the order of the document.
std::vector<std::string> Blobs(const std::string& xml)
{
    static const std::string A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::string> out;
    const std::regex re("<HvnBase64Data>([^<]*)</HvnBase64Data>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it) {
        std::string bytes;
        uint32_t acc = 0;
        int bits = 0;
        for (char c : (*it)[1].str()) {
            const size_t v = A.find(c);
            if (v == std::string::npos)
                continue;
            // Each character adds 6 bits, and a byte is taken as soon as 8 are pending. For "QQ=="
            // two characters give 12 bits, which yield the byte 0x41 and leave 4 padding bits that
            // are dropped. Characters outside the alphabet, such as "=" and line breaks, are
            // skipped above. No more than 12 bits are ever pending, so high bits shifted out of
            // acc no longer matter.
            acc = (acc << 6) | uint32_t(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes.push_back(char((acc >> bits) & 0xff));
            }
        }
        out.push_back(bytes);
    }
    return out;
}

std::vector<int32_t> Ints(const std::string& bytes)
{
    std::vector<int32_t> v;
    // Assembles little-endian values independently of the machine's byte order. The cast to
    // uint8_t is needed because a negative char would be sign-extended and overwrite the higher
    // bytes: fb ff ff ff must give -5. A remainder of fewer than 4 bytes is ignored.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        v.push_back(int32_t(uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                            uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24));
    return v;
}

bool Has(const std::string& xml, const std::string& text) { return xml.find(text) != std::string::npos; }

// Writes `ints` as one "Data" blob.
bool WriteData(MSAXWriter& w, const std::vector<int32_t>& ints)
{
    ISAXBlobWrite* blob = w.GetBlob();
    // An empty list skips the buffer but still writes a Data element. The length passed is a
    // number of integers, not of bytes.
    if (!ints.empty())
        blob->GetStream()->WriteBuffer(ints.data(), int(ints.size()));
    return w.WriteValue(L"Data", blob);
}

// One slice at `height` whose "Border" holds one contour with the given array description.
void HandWrittenContour(MSAXWriter& w, int32_t height, const wchar_t* dim, const wchar_t* type, const wchar_t* count,
                        const std::vector<int32_t>& data)
{
    w.WriteStartTag(L"Slice");
    w.WriteValue(L"Height", std::to_wstring(height));
    w.WriteStartTag(L"Border");
    w.WriteStartTag(L"Contour");
    w.WriteStartTag(L"Points");
    w.WriteValue(L"Dim", std::wstring(dim));
    w.WriteValue(L"DataType", std::wstring(type));
    // A null count leaves the element out altogether, which is a different case for the reader
    // from a wrong number.
    if (count)
        w.WriteValue(L"Count", std::wstring(count));
    WriteData(w, data);
    w.WriteEndTag(L"Points");
    w.WriteValue(L"Closed", std::wstring(L"true"));
    w.WriteEndTag(L"Contour");
    w.WriteEndTag(L"Border");
    w.WriteEndTag(L"Slice");
}

uint32_t PointCount(M2DSlice& s)
{
    // The contours may not be in memory yet, so they are loaded before the list is walked.
    s.LoadContours();
    uint32_t n = 0;
    for (const M2DSliceContour* c = s.GetContours().GetLayer().head; c; c = c->next)
        n += c->pointCount;
    return n;
}

TEST(M2DSliceSax, EmptyStackWritesIdLabelCountAndEmptyProperties)
{
    Scratch dir;
    M2DSliceStack stack;
    WriteStack(dir.File("a.xml"), stack);
    const std::string xml = dir.Read("a.xml");
    // The id varies from run to run and is matched only as a positive number. The empty Properties
    // element is accepted in its short and in its long form.
    EXPECT_TRUE(std::regex_search(xml, std::regex("<SliceStack><id>[1-9][0-9]*</id><Label>Name</Label>"
                                                  "<NumSlices>0</NumSlices><Properties\\s*(/>|></Properties>)")))
        << xml;
    EXPECT_TRUE(XmlLintAccepts(dir.Path("a.xml")));
    // The number is written in lower-case hexadecimal, so 0x2a ends the name as 2a.
    EXPECT_EQ(MSaxM2DSliceStack::BlobName(0x2a), "SliceStack_ox2a");
}

TEST(M2DSliceSax, SliceElementsWriteOnlyTheirComponents)
{
    Scratch dir;
    M2DSliceStack stack;
    stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    {
        M2DSlice onlyContours(M2DSliceZRange(100));
        AddRing(*onlyContours.EditContours(), 0, 0, 4, true, true, VectorType(1));
        stack.AddSlice(onlyContours, true);
        // A slice without any contents must still appear in the document, with its height and an
        // empty Border.
        M2DSlice nothing(M2DSliceZRange(200));
        stack.AddSlice(nothing, true);
    }
    WriteStack(dir.File("a.xml"), stack);
    const std::string xml = dir.Read("a.xml");
    EXPECT_TRUE(Has(xml, "<Slice><Height>100</Height><Border><Contour><Points><Dim>2</Dim>"
                         "<DataType>long</DataType><Count>4</Count><Data>"))
        << xml;
    EXPECT_TRUE(Has(xml, "<Closed>true</Closed><Outer>true</Outer><VectorTypeInfo><VectorType>Border</VectorType>"
                         "</VectorTypeInfo></Contour></Border></Slice>"))
        << xml;
    EXPECT_TRUE(std::regex_search(xml, std::regex("<Slice><Height>200</Height><Border\\s*(/>|></Border>)</Slice>")))
        << xml;
    // Points is also the name of the array inside a Contour, so the search includes the PointBlock
    // that follows it; the bare tag would be found in the first slice.
    EXPECT_FALSE(Has(xml, "<Vectors>") || Has(xml, "<Points><PointBlock") || Has(xml, "<Areas>"));
    EXPECT_TRUE(XmlLintAccepts(dir.Path("a.xml")));
}

TEST(M2DSliceSax, VectorBlockWritesCountAndCoordinatesInOrder)
{
    Scratch dir;
    M2DSliceStack stack;
    stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    {
        M2DSlice s(M2DSliceZRange(5));
        M2DSliceVectorBlock* b = s.EditVectors()->AddBlock();
        b->push_back({1, 2, 3, 4});
        b->push_back({-5, 6, 7, -8});
        stack.AddSlice(s, true);
    }
    WriteStack(dir.File("a.xml"), stack);
    const std::string xml = dir.Read("a.xml");
    // Count gives the number of vectors here, with Dim 1, while a contour counts points with Dim
    // 2. Two vectors of four 4-byte integers make the 32 bytes checked below.
    EXPECT_TRUE(Has(xml, "<Vectors><VectorBlock><Coordinates><Dim>1</Dim><DataType>long</DataType>"
                         "<Count>2</Count><Data>"))
        << xml;
    const std::vector<std::string> blobs = Blobs(xml);
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_EQ(blobs[0].size(), 32u);
    EXPECT_EQ(Ints(blobs[0]), (std::vector<int32_t>{1, 2, 3, 4, -5, 6, 7, -8}));
}

TEST(M2DSliceSax, TypeInfoWritesOnlySetIndicesAndFlagsAndReadsUnknownNamesAsGeneral)
{
    Scratch dir;
    M2DSliceVectorTypeInfo t;
    WriteDoc(dir.File("a.xml"), L"VectorTypeInfo", [&](MSAXWriter& w) { return t.Write(w); });
    // With nothing set, the type name is the whole content; unset indices and flags are left out
    // rather than written with a default.
    EXPECT_TRUE(Has(dir.Read("a.xml"), "<VectorTypeInfo><VectorType>General</VectorType></VectorTypeInfo>"));

    t.type = M2DSliceVectorTypeInfo::HatchingUp;
    t.indices[M2DSliceVectorTypeInfo::IndexScanArea] = 3;
    // A negative index is a proper value, so it must be written and read back like the 3 above.
    t.indices[M2DSliceVectorTypeInfo::IndexScanPriority] = -7;
    t.flags = M2DSliceVectorTypeInfo::IsSupport | M2DSliceVectorTypeInfo::IsYBlock;
    WriteDoc(dir.File("b.xml"), L"VectorTypeInfo", [&](MSAXWriter& w) { return t.Write(w); });
    EXPECT_TRUE(Has(dir.Read("b.xml"), "<VectorType>HatchingUp</VectorType><IndexScanArea>3</IndexScanArea>"
                                       "<IndexScanPriority>-7</IndexScanPriority><IsSupport>true</IsSupport>"
                                       "<IsYBlock>true</IsYBlock></VectorTypeInfo>"));
    M2DSliceVectorTypeInfo back;
    ReadDoc(dir.File("b.xml"), L"VectorTypeInfo", [&] {
        // M2DSliceVectorTypeInfo can take tags but is not itself a handler for the reader, so this
        // small helper passes them on to it.
        struct H : MSAXPersistHelper<M2DSliceVectorTypeInfo> {
            using MSAXPersistHelper::MSAXPersistHelper;
            bool HandleTag(const std::wstring& tag, MSAXReader& r) override { return m_object->HandleTag(tag, r); }
        };
        return new H(&back);
    });
    EXPECT_TRUE(back == t);

    WriteDoc(dir.File("c.xml"), L"VectorTypeInfo",
             [](MSAXWriter& w) { return w.WriteValue(L"VectorType", std::wstring(L"Laser")); });
    // Starts from a type other than General, so the expected result can come only from reading the
    // unknown name and not from the initial state.
    back.type = 6;
    ReadDoc(dir.File("c.xml"), L"VectorTypeInfo", [&] {
        struct H : MSAXPersistHelper<M2DSliceVectorTypeInfo> {
            using MSAXPersistHelper::MSAXPersistHelper;
            bool HandleTag(const std::wstring& tag, MSAXReader& r) override { return m_object->HandleTag(tag, r); }
        };
        return new H(&back);
    });
    EXPECT_EQ(back.type, M2DSliceVectorTypeInfo::General);
}

TEST(M2DSliceSax, StackRoundTripKeepsEveryComponentAndDropsTheThickness)
{
    Scratch dir;
    M2DSliceStack stack;
    stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    stack.GetProperties().SetTyped<int32_t>(L"Answer", 42);
    std::vector<std::string> expected;
    for (int i = 1; i <= 4; ++i) {
        M2DSlice s(M2DSliceZRange(i * 1000, 300));
        Fill(s, i);
        stack.AddSlice(s, true);
        // The reference is the text of the slice as the stack holds it, taken before anything is
        // written.
        expected.push_back(Text(*stack.GetSlice(uint32_t(i - 1))));
    }
    WriteStack(dir.File("a.xml"), stack);
    EXPECT_TRUE(XmlLintAccepts(dir.Path("a.xml")));

    M2DSliceStack back;
    back.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    ReadStack(dir.File("a.xml"), back);
    ASSERT_EQ(back.GetSliceCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(*back.GetSlice(i)), expected[i]) << i;
        // The slices were made with a thickness of 300, which the document does not carry; the
        // height does survive.
        EXPECT_EQ(back.GetSlice(i)->GetZRange().thickness, 0);
        EXPECT_EQ(back.GetSlice(i)->GetHeight(), int32_t(i + 1) * 1000);
    }
    EXPECT_EQ(back.GetProperties().GetTyped<int32_t>(L"Answer", 0), 42);
}

TEST(M2DSliceSax, HandWrittenElementsAreCheckedBeforeTheyAreRead)
{
    Scratch dir;
    const std::vector<int32_t> square = {0, 0, 10, 0, 10, 10, 0, 10};
    struct Case {
        const char* what;
        const wchar_t* dim;
        const wchar_t* type;
        const wchar_t* count;
        std::vector<int32_t> data;
        // The number of points expected after reading. The square has 8 integers, or 32 bytes,
        // which is exactly 4 points. A Count of 5 would need 40 bytes and is refused as a whole
        // rather than cut down to 4. 4000000000 does not fit a signed 32-bit integer. A Count of 2
        // is acceptable and takes the first two points, leaving the rest of the blob unused.
        uint32_t points;
    } cases[] = {
        {"good", L"2", L"long", L"4", square, 4},
        {"Dim 3", L"3", L"long", L"4", square, 0},
        {"DataType float", L"2", L"float", L"4", square, 0},
        {"no Count", L"2", L"long", nullptr, square, 0},
        {"Count over the blob", L"2", L"long", L"5", square, 0},
        {"hostile Count", L"2", L"long", L"4000000000", square, 0},
        {"Count below the blob", L"2", L"long", L"2", square, 2},
    };
    for (const Case& c : cases) {
        WriteDoc(dir.File("a.xml"), L"SliceStack", [&](MSAXWriter& w) {
            HandWrittenContour(w, 7, c.dim, c.type, c.count, c.data);
            return true;
        });
        M2DSliceStack stack;
        stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
        ReadStack(dir.File("a.xml"), stack);
        // A refused array costs the contour its points, but the slice itself must still be there.
        ASSERT_EQ(stack.GetSliceCount(), 1u) << c.what;
        EXPECT_EQ(PointCount(*stack.GetSlice(0)), c.points) << c.what;
    }
}

TEST(M2DSliceSax, TwoSliceElementsOfOneHeightGiveOneSliceWithTheSecondBorder)
{
    Scratch dir;
    WriteDoc(dir.File("a.xml"), L"SliceStack", [&](MSAXWriter& w) {
        HandWrittenContour(w, 7, L"2", L"long", L"4", {0, 0, 10, 0, 10, 10, 0, 10});
        HandWrittenContour(w, 7, L"2", L"long", L"3", {1, 1, 2, 2, 3, 1});
        return true;
    });
    M2DSliceStack stack;
    stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    ReadStack(dir.File("a.xml"), stack);
    ASSERT_EQ(stack.GetSliceCount(), 1u);
    // The second Border replaces the first. Had the two been added up, there would be 4 + 3 = 7
    // points.
    EXPECT_EQ(PointCount(*stack.GetSlice(0)), 3u);
}

TEST(M2DSliceSax, KernelContourListComesBackReversed)
{
    Scratch dir;
    // Pairs set-up and release for the two layers, so both are freed even when an ASSERT ends the
    // test early.
    struct Layer : CONTOUR_LAYER {
        Layer() { InitContourLayer(this); }
        ~Layer() { ClearContourLayer(this); }
    } layer, back;
    const int32_t a[] = {0, 0, 10, 0, 10, 10};
    CONTOUR* open = AppendContour(&layer, 2, false);
    open->points[0] = {5, 5};
    open->points[1] = {-3, 4};
    CONTOUR* first = AppendContour(&layer, 3, true);
    for (int k = 0; k < 3; ++k)
        first->points[k] = {a[2 * k], a[2 * k + 1]};
    first->kind = 6;
    // Outer is written as 0 or 1, so this 7 appears as 1 in the document and comes back as 1; the
    // original value is lost.
    first->outer = 7;
    first->clockwise = 0;
    WriteDoc(dir.File("a.xml"), L"Support", [&](MSAXWriter& w) { return MSaxContourLayer(&layer, "sup").Write(w); });
    const std::string xml = dir.Read("a.xml");
    EXPECT_TRUE(Has(xml, "<Contour><Type>6</Type><Closed>1</Closed><Outer>1</Outer><RightHanded>0</RightHanded>"
                         "<Points><Dim>2</Dim><DataType>long</DataType><Count>3</Count>"))
        << xml;
    EXPECT_TRUE(XmlLintAccepts(dir.Path("a.xml")));

    ReadDoc(dir.File("a.xml"), L"Support", [&] { return new MSaxContourLayer(&back); });
    // The open contour was appended first, but after reading the closed one is the head. Callers
    // that depend on the order of the list have to allow for this.
    ASSERT_EQ(back.count, 2) << xml;
    EXPECT_EQ(back.head->count, 3);
    EXPECT_EQ(back.head->kind, 6);
    EXPECT_EQ(back.head->outer, 1);
    EXPECT_EQ(back.head->points[2].y, 10);
    EXPECT_EQ(back.head->next->count, 2);
    EXPECT_EQ(back.head->next->points[1].x, -3);
    // The extents cover both contours: -3 comes from the open one and 10 from the closed one.
    EXPECT_EQ(back.minX, -3);
    EXPECT_EQ(back.maxY, 10);
}

using M2DSliceSaxParked = ChildTest;

TEST_F(M2DSliceSaxParked, SingleTempFileStackSavesAndReloadsParked)
{
    InChild([] {
        Scratch dir;
        constexpr int N = 3000;
        M2DSliceStack stack;
        stack.SetCachingStrategy(M2DSliceStack::SingleTempFile);
        for (int i = 1; i <= N; ++i) {
            M2DSlice s(M2DSliceZRange(i * 10));
            Fill(s, i, 12, 20);
            stack.AddSlice(s, true);
        }
        auto loaded = [](M2DSliceStack& st) {
            size_t n = 0;
            for (uint32_t i = 0; i < st.GetSliceCount(); ++i) {
                // The cast relies on the stack handing out its own slice class, which is where the
                // loading state can be asked for.
                auto* s = static_cast<M2DSliceStackSlice*>(st.GetSlice(i));
                for (auto k : {M2DSliceStackSlice::Contours, M2DSliceStackSlice::Vectors, M2DSliceStackSlice::Points,
                               M2DSliceStackSlice::AdditionalContours})
                    n += s->IsLoaded(k) && !s->IsEmpty(k);
            }
            return n;
        };
        const size_t loadedBefore = loaded(stack);
        // With 3000 slices of four components each, 12000 are counted at most, so 400 leaves only
        // a small share in memory.
        EXPECT_LE(loadedBefore, 400u); // mostly parked
        WriteStack(dir.File("a.xml"), stack);
        EXPECT_EQ(loaded(stack), loadedBefore); // writing loaded nothing

        M2DSliceStack back;
        back.SetCachingStrategy(M2DSliceStack::SingleTempFile);
        ReadStack(dir.File("a.xml"), back);
        ASSERT_EQ(back.GetSliceCount(), uint32_t(N));
        // This has to be checked before the comparison below, because producing the text of a
        // slice needs its contents.
        EXPECT_LE(loaded(back), 400u); // streamed into the temporary file, the strategy keeps its budget
        // Steps of 97 take 31 slices spread over the whole stack, which keeps the comparison
        // short.
        for (uint32_t i = 0; i < uint32_t(N); i += 97) {
            EXPECT_EQ(Text(*back.GetSlice(i)), Text(*stack.GetSlice(i))) << i;
        }
    });
}

} // namespace
