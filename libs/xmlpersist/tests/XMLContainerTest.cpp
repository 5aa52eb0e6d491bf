/*
 * Checks how blobs travel inside an XML document as base64, and which temporary files they leave.
 * A blob is asked of the writer, filled through its stream and handed back with WriteValue; until
 * then its bytes lie in a staging folder, which the fixture directs to a scratch TEMP. Reading
 * goes through a handler that collects the decoded bytes. Whole projects, UTF-16 output and a path
 * that cannot be opened are covered as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "ProjectModel.h"
#include "TestSupport.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXUtilities.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// Staging folders go below a scratch TEMP so that the test can look into them.
class XMLContainer : public ::testing::Test {
protected:
    // The writer member is built before SetUp runs, so staging lands here only because TEMP is
    // looked up later than that.
    void SetUp() override { setenv("TEMP", temp.Root().c_str(), 1); }
    void TearDown() override { unsetenv("TEMP"); }

    // Files left in staging folders (lock files aside).
    size_t StagedFiles() const
    {
        size_t n = 0;
        const std::filesystem::path base = temp.Path("hvn-sax-" + std::to_string(getuid()));
        // The folder may not exist yet, and iterating over a missing one would throw.
        if (!std::filesystem::exists(base))
            return 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(base))
            if (e.is_regular_file() && e.path().extension() != ".lock")
                ++n;
        return n;
    }

    // Hands out the fixture's own writer, set up for short expected texts. Call it before opening,
    // since the root is fixed from then on. Tests that skip it get UTF-16 and the default root.
    MSAXWriter& Utf8Writer()
    {
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        writer.SetProjectTag(L"P");
        writer.SetProjectNamespaceName(L"");
        return writer;
    }

    ScratchFolder temp;
    ScratchFolder dir;
    MSAXWriter writer;
};

void WriteBlob(MSAXWriter& w, const wchar_t* tag, const std::string& bytes)
{
    ISAXBlobWrite* blob = w.GetBlob();
    blob->GetStream()->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(w.WriteValue(tag, blob));
    // WriteValue takes the pointer by reference and clears it, so the blob must not be used after
    // it.
    EXPECT_EQ(blob, nullptr);
}

struct BlobGrabber : ISAXPersist {
    std::vector<std::string> blobs;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        // The root holds no blob itself; answering true lets its children through.
        if (tag == L"P")
            return true;
        ISAXBlobRead* blob = nullptr;
        if (!r.ReadValue(blob)) {
            // Keeps an element without blob data apart from an empty blob, which is recorded as
            // "".
            blobs.push_back("<none>");
            return true;
        }
        std::string bytes(static_cast<size_t>(blob->GetStream()->GetSize()), '\0');
        blob->GetStream()->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
        blobs.push_back(bytes);
        return true;
    }
};
} // namespace

TEST_F(XMLContainer, Utf16DocumentStartsWithMark)
{
    ASSERT_TRUE(writer.OpenXMLBase64(dir.WPath("u.xml").c_str()));
    ASSERT_TRUE(writer.Close());
    const std::string all = ReadAll(dir.Path("u.xml"));
    EXPECT_EQ(all.substr(0, 2), "\xFF\xFE");
    // The declaration has 40 characters, hence 80 bytes after the two-byte mark.
    EXPECT_EQ(all.substr(2, 80), testsupport::Utf16(L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>"));
}

TEST_F(XMLContainer, Base64Blobs)
{
    MSAXWriter& w = Utf8Writer();
    ASSERT_TRUE(w.OpenXMLBase64(dir.WPath("b.xml").c_str()));
    WriteBlob(w, L"five", std::string("\x01\x02\x03\x04\x05", 5));
    WriteBlob(w, L"none", "");
    WriteBlob(w, L"one", "M");
    ASSERT_TRUE(w.Close());
    // Three bytes become four characters. Five bytes leave a group of two, padded with one =, and
    // the single M gets two. An empty blob still writes its data element, so the reader can tell
    // it from no blob.
    EXPECT_EQ(ReadAll(dir.Path("b.xml")),
              kDecl +
                  "<P><five><HvnBase64Data>AQIDBAU=</HvnBase64Data></five><none><HvnBase64Data></HvnBase64Data></none>"
                  "<one><HvnBase64Data>TQ==</HvnBase64Data></one></P>");
    EXPECT_EQ(StagedFiles(), 0u);

    BlobGrabber g;
    MSAXReader reader;
    reader.Parse(dir.WPath("b.xml").c_str(), &g);
    EXPECT_EQ(g.blobs, (std::vector<std::string>{std::string("\x01\x02\x03\x04\x05", 5), "", "M"}));
}

TEST_F(XMLContainer, WrappedBase64AndElementsWithoutBlob)
{
    // Line breaks and blanks between groups are skipped, and decoding ends at the padding, so the
    // words after it do no harm. In the last element "RA" is an incomplete group without padding
    // and is dropped, leaving ABC.
    WriteAll(dir.Path("w.xml"),
             "<P><a><HvnBase64Data>\n  AQID\n  BAU=  trailing junk ignored\n</HvnBase64Data></a><b>text</b>"
             "<c><HvnBase64Data>QUJD RA</HvnBase64Data></c></P>");
    BlobGrabber g;
    MSAXReader reader;
    reader.Parse(dir.WPath("w.xml").c_str(), &g);
    EXPECT_EQ(g.blobs, (std::vector<std::string>{std::string("\x01\x02\x03\x04\x05", 5), "<none>", "ABC"}));
}

TEST_F(XMLContainer, UnwrittenBlobLeavesNothing)
{
    MSAXWriter& w = Utf8Writer();
    ASSERT_TRUE(w.OpenXMLBase64(dir.WPath("n.xml").c_str()));
    ISAXBlobWrite* blob = w.GetBlob();
    ASSERT_NE(blob, nullptr);
    blob->GetStream()->WriteBuffer("abc", 3);
    // The bytes are already on disk while the blob is open. Close discards a blob that was never
    // handed back, both from the document and from the staging folder.
    EXPECT_EQ(StagedFiles(), 1u);
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(ReadAll(dir.Path("n.xml")), kDecl + "<P></P>");
    EXPECT_EQ(StagedFiles(), 0u);
}

TEST_F(XMLContainer, GeneratedBlobNames)
{
    ASSERT_TRUE(writer.OpenXMLBase64(dir.WPath("g.xml").c_str()));
    ISAXBlobWrite* a = writer.GetBlob();
    EXPECT_EQ(a->GetName(), "blob_0.bin");
    EXPECT_EQ(a->GetSize(), 0);
    writer.WriteValue(L"a", a);
    ISAXBlobWrite* b = writer.GetBlob();
    // Writing a has freed its name, so blob_0.bin is given out again.
    EXPECT_EQ(b->GetName(), "blob_0.bin");
    ISAXBlobWrite* c = writer.GetBlob();
    EXPECT_EQ(c->GetName(), "blob_1.bin");
    // Asking for the name of an open blob returns that same blob.
    EXPECT_EQ(writer.GetBlob("blob_1.bin"), c);
    writer.WriteValue(L"b", b);
    // blob_1.bin is still open: the next generated name must not hand it out again.
    ISAXBlobWrite* d = writer.GetBlob();
    EXPECT_NE(d, c);
    EXPECT_NE(d->GetName(), "blob_1.bin");
    writer.WriteValue(L"c", c);
    writer.WriteValue(L"d", d);
    EXPECT_TRUE(writer.Close());
}

TEST_F(XMLContainer, ForeignBlobIsRefused)
{
    // Implements the interface but was not made by the writer, and it has no stream to take bytes
    // from.
    struct Foreign : ISAXBlobWrite {
        bool Finish() override { return true; }
        MSAXStreamBinaryOut* GetStream() override { return nullptr; }
        const std::string& GetName() override { return name; }
        int GetOffset() override { return 0; }
        int GetSize() override { return 0; }
        std::string name;
    };
    ASSERT_TRUE(writer.OpenXMLBase64(dir.WPath("f.xml").c_str()));
    ISAXBlobWrite* foreign = new Foreign;
    EXPECT_FALSE(writer.WriteValue(L"x", foreign));
    // Even a refusal clears the caller's pointer, as a successful write does. The document can
    // still be closed normally.
    EXPECT_EQ(foreign, nullptr);
    EXPECT_TRUE(writer.Close());
}

TEST_F(XMLContainer, ProjectRoundTripInUtf16)
{
    auto parts = model::MakeParts(4);
    ASSERT_TRUE(writer.OpenXMLBase64(dir.WPath("p.xml").c_str()));
    for (const auto& p : parts)
        p->Write(writer);
    ASSERT_TRUE(writer.Close());
    model::Root root;
    MSAXReader reader;
    reader.Parse(dir.WPath("p.xml").c_str(), &root);
    ASSERT_EQ(root.parts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(root.parts[i]->name, parts[i]->name);
        if (parts[i]->hasBlob) {
            EXPECT_EQ(root.parts[i]->data, parts[i]->data);
        }
    }
    EXPECT_EQ(root.parts[0]->ref, root.parts[1].get());
    // The last part refers to nothing, and null has to survive the trip.
    EXPECT_EQ(root.parts[3]->ref, nullptr);
}

TEST_F(XMLContainer, OpenFailsOnBadPath)
{
    // Missing parent folders are not created, and the failure comes back as false, not as an
    // exception.
    EXPECT_FALSE(writer.OpenXMLBase64(dir.WPath("no/such/folder/x.xml").c_str()));
}
