/*
 * Tests an archive file that holds an XML document and its blobs as named entries. WriteProject
 * and ParseProject go through the writer and reader classes, while ReadEntry, EntryNames and
 * WriteRawArchive open the container directly to inspect or build its content. Collector is the
 * handler used for most parses and fetches each blob when its element arrives. Blob entries come
 * first and the document, header.xml, last; a blob element holds an offset, a size and an entry
 * name that lead the reader to the bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProjectModel.h"
#include "TestSupport.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/archive/SAXArchiveImp.h"

using namespace HvnSax64Bit;
using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {

// Returns the decoded bytes of one entry. The stream belongs to the local reader, so everything is
// copied into the string before the reader goes away.
std::string ReadEntry(const std::wstring& path, const std::wstring& name)
{
    CrcInputStream<InputFileStream> file(path, true);
    FilterRepository repo;
    ArchiveReader reader(file, repo);
    IInputStream& in = reader.GetBlob(name);
    std::string out;
    unsigned char b[4096];
    uint32_t n;
    // Read may deliver fewer bytes than asked for, so n is what gets appended; zero marks the end
    // of the entry.
    while ((n = in.Read(ByteBuffer(b, sizeof b))) > 0)
        out.append(reinterpret_cast<char*>(b), n);
    return out;
}

// Keeps the order of GetEntries, since the tests compare the sequence as well as the names.
std::vector<std::wstring> EntryNames(const std::wstring& path)
{
    CrcInputStream<InputFileStream> file(path, true);
    FilterRepository repo;
    ArchiveReader reader(file, repo);
    std::vector<std::wstring> names;
    for (const auto& e : reader.GetEntries())
        names.push_back(e.name);
    return names;
}

// Meant for UTF-16 documents only; tests that write UTF-8 call ReadEntry themselves.
std::wstring Document(const std::wstring& path)
{
    const std::string bytes = ReadEntry(path, L"header.xml");
    return hvn::win::Utf16LEToWide(bytes.substr(2)); // after the byte-order mark
}

// Seed 1 gives 1, 14, 27 and so on. Since 13 is odd, the sequence repeats only after 256 bytes,
// and different seeds tell blobs apart, so swapped or shifted content fails the comparison.
std::string Pattern(size_t n, int seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 13 + static_cast<size_t>(seed)) % 256);
    return s;
}

// Reads every element straight from the archive reader, blobs included.
struct Collector : ISAXPersist {
    // Has to be set before the parse: HandleTag reads blobs through it and ignores the reader it
    // is passed.
    MSaxReaderImp* imp = nullptr;
    std::vector<std::wstring> tags;
    std::vector<std::string> blobs;
    std::vector<bool> blobResults;
    bool HandleTag(const std::wstring& tag, MSAXReader&) override
    {
        tags.push_back(tag);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that accepts Blob0 as well as Blob17.
        if (tag.rfind(L"Blob", 0) == 0) {
            ISAXBlobRead* blob = nullptr;
            blobResults.push_back(imp->ReadValue(blob));
            if (blob) {
                MSAXStreamBinaryIn* s = blob->GetStream();
                std::string data(static_cast<size_t>(s->GetSize()), '\0');
                // Trimmed to the count ReadBuffer returns, so missing bytes make the blob shorter
                // instead of leaving zeros at its end.
                data.resize(static_cast<size_t>(s->ReadBuffer(data.data(), static_cast<int>(data.size()))));
                blobs.push_back(data);
            }
        }
        return true;
    }
};

// Writes a document with the given blobs, each as element "Blob<i>".
void WriteProject(const std::wstring& path, ESAXEncryptionLevel encryption, ESAXCompressionLevel compression,
                  const std::vector<std::pair<std::string, std::string>>& blobs)
{
    MSAXWriterImp w(encryption, compression, XML_ENCODING_UTF16);
    // ASSERT_TRUE returns from this helper only; the calling test carries on.
    ASSERT_TRUE(w.Open(path.c_str()));
    w.WriteStartTag(L"Root");
    for (size_t i = 0; i < blobs.size(); ++i) {
        // An empty name stands for "let the writer generate one".
        ISAXBlobWrite* blob = blobs[i].first.empty() ? w.GetBlob() : w.GetBlob(blobs[i].first);
        ASSERT_NE(blob, nullptr);
        blob->GetStream()->WriteBuffer(blobs[i].second.data(), static_cast<int>(blobs[i].second.size()));
        // WriteValue takes the pointer by reference and can change it, so a copy is kept to show
        // that an accepted blob leaves it as it was.
        ISAXBlobWrite* kept = blob;
        EXPECT_TRUE(w.WriteValue((L"Blob" + std::to_wstring(i)).c_str(), blob));
        EXPECT_EQ(blob, kept);
    }
    w.WriteEndTag(L"Root");
    EXPECT_TRUE(w.Close());
    // A second Close finds nothing open and returns false.
    EXPECT_FALSE(w.Close());
}

// After the return only the collected results may be used, because the imp pointer refers to a
// reader that ended with this function.
Collector ParseProject(const std::wstring& path)
{
    MSAXReader front;
    // Works with the reference table owned by front, which is declared first and so is destroyed
    // last.
    MSaxReaderImp imp(&front, &front.GetReferenceTable());
    Collector c;
    c.imp = &imp;
    imp.Parse(path.c_str(), &c);
    EXPECT_EQ(imp.GetArchiveFileName(), path);
    return c;
}

TEST(SAXArchive, EntriesAndReferences)
{
    ScratchFolder dir;
    const std::wstring none = dir.WPath("none.arc");
    WriteProject(none, SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, {});
    EXPECT_EQ(EntryNames(none), (std::vector<std::wstring>{L"header.xml"}));

    const std::wstring two = dir.WPath("two.arc");
    WriteProject(two, SAX_ENCRYPTION_HVN32, SAX_COMPRESSION_DEFAULT, {{"", Pattern(1536, 1)}, {"", Pattern(10, 2)}});
    EXPECT_EQ(EntryNames(two), (std::vector<std::wstring>{L"blob_0000", L"blob_0001", L"header.xml"}));
    const std::wstring doc = Document(two);
    // The text reads offset, size, entry name. Each unnamed blob has an entry of its own, so both
    // offsets are 0.
    EXPECT_NE(doc.find(L"<Blob0>0  1536  blob_0000</Blob0>"), std::wstring::npos) << doc;
    EXPECT_NE(doc.find(L"<Blob1>0  10  blob_0001</Blob1>"), std::wstring::npos) << doc;
    // Stored enciphered and compressed: the plain bytes are not in the file.
    EXPECT_EQ(ReadAll(dir.Path("two.arc")).find("blob_0000"), std::string::npos);

    Collector c = ParseProject(two);
    EXPECT_EQ(c.blobs, (std::vector<std::string>{Pattern(1536, 1), Pattern(10, 2)}));
}

TEST(SAXArchive, BlobsOfOneEntryReadInOrder)
{
    ScratchFolder dir;
    const std::wstring path = dir.WPath("same.arc");
    WriteProject(path, SAX_ENCRYPTION_HVN32_FIXED, SAX_COMPRESSION_NONE,
                 {{"mesh", Pattern(3000, 3)}, {"mesh", Pattern(500, 4)}, {"", Pattern(7, 5)}});
    // The two mesh blobs share one entry: the second starts where the first ended, at offset 3000,
    // and is 500 bytes long. Named blobs do not use up generated numbers, so the unnamed one is
    // still blob_0000.
    EXPECT_EQ(EntryNames(path), (std::vector<std::wstring>{L"mesh", L"blob_0000", L"header.xml"}));
    const std::wstring doc = Document(path);
    EXPECT_NE(doc.find(L"<Blob1>3000  500  mesh</Blob1>"), std::wstring::npos) << doc;
    Collector c = ParseProject(path);
    EXPECT_EQ(c.blobs, (std::vector<std::string>{Pattern(3000, 3), Pattern(500, 4), Pattern(7, 5)}));
}

TEST(SAXArchive, EveryLevelRoundTrips)
{
    ScratchFolder dir;
    // Far larger than the 4096-byte pieces used elsewhere in these tests, and paired with a
    // one-byte blob, so both long and tiny entries pass through every combination.
    const std::string big = Pattern(300000, 9);
    for (int level : {0, 1, 2, 3}) {
        for (ESAXCompressionLevel compression : {SAX_COMPRESSION_NONE, SAX_COMPRESSION_DEFAULT}) {
            const std::wstring path = dir.WPath("p" + std::to_string(level) + "_" + std::to_string(compression));
            WriteProject(path, static_cast<ESAXEncryptionLevel>(level), compression, {{"", big}, {"", "x"}});
            Collector c = ParseProject(path);
            EXPECT_EQ(c.blobs, (std::vector<std::string>{big, "x"})) << level << " " << compression;
        }
    }
}

TEST(SAXArchive, WriterEdgeCases)
{
    ScratchFolder dir;
    MSAXWriterImp w(SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, XML_ENCODING_UTF8);
    EXPECT_EQ(w.GetBlob(), nullptr); // not open
    EXPECT_FALSE(w.Close());
    // A failed Open throws but leaves the writer closed and reusable, as the next line relies on.
    EXPECT_THROW(w.Open(dir.WPath("no/such/folder/x.arc").c_str()), OpenWriteError);
    ASSERT_TRUE(w.Open(dir.WPath("w.arc").c_str()));
    // Refused because w.arc is still open; the writer goes on with that file.
    EXPECT_FALSE(w.Open(dir.WPath("again.arc").c_str()));
    w.WriteStartTag(L"Root");

    ISAXBlobWrite* blob = w.GetBlob();
    MSAXStreamBinaryOut* s = blob->GetStream();
    // Single bits are accepted only between StartWritingBits and StopWritingBits.
    EXPECT_THROW(s->WriteBit(true), std::out_of_range);
    EXPECT_EQ(s->WriteBuffer("", 0), 0);
    s->StartWritingBits();
    // Bits are stored in whole 32-bit words: 33 bits need two words, so the size becomes 8. The
    // next run of exactly 32 bits adds one word, giving 12.
    for (int i = 0; i < 33; ++i)
        s->WriteBit(i % 3 == 0);
    s->StopWritingBits();
    EXPECT_EQ(blob->GetSize(), 8);
    s->StartWritingBits();
    for (int i = 0; i < 32; ++i)
        s->WriteBit(true);
    s->StopWritingBits();
    EXPECT_EQ(blob->GetSize(), 12);
    EXPECT_EQ(blob->GetName(), "blob_0000");

    // Blobs the writer does not hold are refused.
    MSAXWriterImp other(SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, XML_ENCODING_UTF8);
    ASSERT_TRUE(other.Open(dir.WPath("other.arc").c_str()));
    ISAXBlobWrite* foreign = other.GetBlob();
    EXPECT_FALSE(w.WriteValue(L"Foreign", foreign));
    // A refused blob is reported twice, by the false result and by the pointer being set to null.
    EXPECT_EQ(foreign, nullptr);
    // A blob of another kind: refused and left to its own writer.
    {
        MSAXWriter zip;
        ASSERT_TRUE(zip.Open(dir.WPath("z.corvan").c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
        ISAXBlobWrite* zipBlob = zip.GetBlob();
        ASSERT_NE(zipBlob, nullptr);
        // The refusal will null the pointer it is given, so a copy is passed and zipBlob stays
        // usable for its own writer below.
        ISAXBlobWrite* passed = zipBlob;
        EXPECT_FALSE(w.WriteValue(L"Foreign", passed));
        EXPECT_EQ(passed, nullptr);
        EXPECT_TRUE(zip.WriteValue(L"Own", zipBlob));
        EXPECT_TRUE(zip.Close());
    }
    ISAXBlobWrite* stale = blob;
    // Asking for another entry ends the current one, so from here on blob_0000 counts as left.
    ISAXBlobWrite* next = w.GetBlob("next");
    EXPECT_NE(next, stale);
    EXPECT_TRUE(w.WriteValue(L"Next", next));
    EXPECT_TRUE(other.Close());
    // A name already left, or the document's, cannot be used again; generated names skip
    // names already taken.
    EXPECT_EQ(w.GetBlob("blob_0000"), nullptr);
    EXPECT_EQ(w.GetBlob("header.xml"), nullptr);
    ISAXBlobWrite* taken = w.GetBlob("blob_0002");
    ASSERT_NE(taken, nullptr);
    // The counter stands at 1 after blob_0000. It gives blob_0001, then passes over the taken
    // blob_0002 and gives blob_0003.
    EXPECT_EQ(w.GetBlob()->GetName(), "blob_0001");
    EXPECT_EQ(w.GetBlob()->GetName(), "blob_0003");
    next = w.GetBlob("next2");
    EXPECT_TRUE(w.WriteValue(L"Next", next));

    w.WriteEndTag(L"Root");
    EXPECT_TRUE(w.Close());
    // After Close the blob takes nothing.
    EXPECT_EQ(next->GetStream()->WriteBuffer("abc", 3), 0);
    const std::string doc = ReadEntry(dir.WPath("w.arc"), L"header.xml");
    EXPECT_EQ(doc.find("Foreign"), std::string::npos);
    // Nothing was written to this blob, yet its element is complete, with offset 0 and size 0.
    EXPECT_NE(doc.find("<Next>0  0  next</Next>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<Next>0  0  next2</Next>"), std::string::npos) << doc;
    // Entries follow the order of the GetBlob calls, not their numbers. Blobs that never got an
    // element through WriteValue are still present.
    EXPECT_EQ(EntryNames(dir.WPath("w.arc")),
              (std::vector<std::wstring>{L"blob_0000", L"next", L"blob_0002", L"blob_0001", L"blob_0003", L"next2",
                                         L"header.xml"}));
}

TEST(SAXArchive, ReaderEdgeCases)
{
    ScratchFolder dir;
    const std::wstring path = dir.WPath("r.arc");
    {
        MSAXWriterImp w(SAX_ENCRYPTION_HVN32, SAX_COMPRESSION_DEFAULT, XML_ENCODING_UTF16);
        ASSERT_TRUE(w.Open(path.c_str()));
        w.WriteStartTag(L"Root");
        // Written by hand as plain elements, because WriteValue with a real blob would not produce
        // an empty text, an unknown entry or a missing name.
        w.WriteStartTag(L"BlobEmpty");
        w.WriteEndTag(L"BlobEmpty");
        w.WriteStartTag(L"BlobUnknown");
        w.WriteValue(std::wstring(L"0 5 nothere"));
        w.WriteEndTag(L"BlobUnknown");
        w.WriteStartTag(L"BlobNoName");
        w.WriteValue(std::wstring(L"0 5"));
        w.WriteEndTag(L"BlobNoName");
        w.WriteEndTag(L"Root");
        ASSERT_TRUE(w.Close());
    }
    struct Probe : ISAXPersist {
        MSaxReaderImp* imp = nullptr;
        std::vector<std::pair<bool, bool>> results; // (result, pointer still the sentinel)
        // Never dereferenced. It is just a recognizable address that shows whether ReadValue
        // touched the pointer.
        ISAXBlobRead* sentinel = reinterpret_cast<ISAXBlobRead*>(this);
        bool HandleTag(const std::wstring& tag, MSAXReader&) override
        {
            if (tag.rfind(L"Blob", 0) == 0) {
                ISAXBlobRead* blob = sentinel;
                const bool r = imp->ReadValue(blob);
                results.emplace_back(r, blob == sentinel);
            }
            return true;
        }
    };
    MSAXReader front;
    MSaxReaderImp imp(&front, &front.GetReferenceTable());
    Probe probe;
    probe.imp = &imp;
    imp.Parse(path.c_str(), &probe);
    // All three reads fail, but differently: the empty element leaves the caller's pointer alone,
    // while the other two overwrite it.
    EXPECT_EQ(probe.results,
              (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}, {false, false}}));
    EXPECT_THROW(imp.GetFileInfoEncryption(), std::runtime_error);
    std::wstring name;
    try {
        imp.GetFileInfoEncryption(name);
        // Reached only if the call did not throw.
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "not supported");
    }
}

TEST(SAXArchive, DamagedFilesFailBeforeAnyHandler)
{
    ScratchFolder dir;
    const std::wstring path = dir.WPath("d.arc");
    WriteProject(path, SAX_ENCRYPTION_HVN32, SAX_COMPRESSION_DEFAULT, {{"", Pattern(100, 1)}});
    std::string bytes = ReadAll(dir.Path("d.arc"));
    // Flips the lowest bit of the last byte, so exactly one bit of the file is wrong.
    bytes.back() = static_cast<char>(bytes.back() ^ 1);
    WriteAll(dir.Path("d.arc"), bytes);
    MSAXReader front;
    MSaxReaderImp imp(&front, &front.GetReferenceTable());
    Collector c;
    c.imp = &imp;
    EXPECT_THROW(imp.Parse(path.c_str(), &c), CheckSumError);
    // The checksum is verified before parsing starts, so a handler never sees part of a damaged
    // file.
    EXPECT_TRUE(c.tags.empty());
    EXPECT_THROW(imp.Parse(dir.WPath("missing").c_str(), &c), OpenReadError);
}

// Archives kept from an earlier build: the format stays readable.
TEST(SAXArchive, StoredArchivesStayReadable)
{
    struct Handler : ISAXPersist {
        MSaxReaderImp* imp = nullptr;
        std::vector<std::string> blobs;
        std::wstring x;
        bool HandleTag(const std::wstring& tag, MSAXReader&) override
        {
            if (tag == L"Data" || tag == L"More") {
                ISAXBlobRead* blob = nullptr;
                // Both checks are needed, since a read can succeed or fail separately from whether
                // a blob was delivered.
                if (!imp->ReadValue(blob) || !blob)
                    return false;
                std::string data(static_cast<size_t>(blob->GetStream()->GetSize()), '\0');
                blob->GetStream()->ReadBuffer(data.data(), static_cast<int>(data.size()));
                blobs.push_back(data);
            }
            if (tag == L"x")
                x = imp->GetCharacterData();
            return true;
        }
    };
    // Both files are expected to give the same blobs and text, so one set of values serves for
    // them. Each gets its own reader and handler, which keeps the results apart.
    for (const char* name : {"archive64_level1_zlib.arc", "archive64_plain.arc"}) {
        const std::wstring path = hvn::win::Utf8ToWide(std::string(CORVAN_TEST_DATA) + "/" + name);
        MSAXReader front;
        MSaxReaderImp imp(&front, &front.GetReferenceTable());
        Handler h;
        h.imp = &imp;
        imp.Parse(path.c_str(), &h);
        EXPECT_EQ(h.blobs, (std::vector<std::string>{"hello blob data", "more"})) << name;
        EXPECT_EQ(h.x, L"12 7") << name;
    }
}

// An archive whose document is the given text, through identity filters.
void WriteRawArchive(const std::wstring& path, const std::string& document, bool withHeader = true)
{
    CrcOutputStream<OutputFileStream> sink(path.c_str());
    IdentityFilter c, e;
    FilterRepository repo;
    ArchiveWriter writer(sink, c, e, repo);
    // Under any other name the text is an ordinary entry, and the reader finds no document to
    // parse.
    IOutputStream& out = writer.AddNextBlob(withHeader ? L"header.xml" : L"other");
    out.Write(ConstByteBuffer(reinterpret_cast<const unsigned char*>(document.data()), document.size()));
    // Closed before the sink, which must still be open to take what the writer has left to put
    // out.
    writer.Close();
    sink.Close();
}

TEST(SAXArchive, BadDocuments)
{
    ScratchFolder dir;
    MSAXReader front;
    MSaxReaderImp imp(&front, &front.GetReferenceTable());
    Collector c;
    c.imp = &imp;
    // The element a is never closed, so the XML itself is malformed while the container around it
    // is intact.
    WriteRawArchive(dir.WPath("syntax.arc"), "<Root><a></Root>");
    EXPECT_THROW(imp.Parse(dir.WPath("syntax.arc").c_str(), &c), MSAXError::MParse);
    WriteRawArchive(dir.WPath("noheader.arc"), "<Root/>", false);
    EXPECT_THROW(imp.Parse(dir.WPath("noheader.arc").c_str(), &c), ArchiveReadError);
    // Exactly one chunk long: the empty last read ends the document.
    std::string exact = "<Root>" + std::string(4096 - 13, 'x') + "</Root>";
    // The tags take 6 + 7 = 13 characters, so 4083 x's bring the text to 4096. The check guards
    // that sum against later edits.
    ASSERT_EQ(exact.size(), 4096u);
    WriteRawArchive(dir.WPath("exact.arc"), exact);
    // The same reader already failed on two files, so this also shows that an error does not spoil
    // later parses.
    EXPECT_NO_THROW(imp.Parse(dir.WPath("exact.arc").c_str(), &c));

    struct Stopper : ISAXPersist {
        bool HandleTag(const std::wstring& tag, MSAXReader&) override
        {
            // The exception is thrown without a tag; the reader fills in the element being handled
            // before passing it on to the caller of Parse.
            if (tag == L"b")
                throw MSAXError::MStopParsing();
            return true;
        }
    } stopper;
    WriteRawArchive(dir.WPath("stop.arc"), "<Root><a><b/></a></Root>");
    try {
        imp.Parse(dir.WPath("stop.arc").c_str(), &stopper);
        ADD_FAILURE();
    } catch (const MSAXError::MStopParsing& stop) {
        EXPECT_EQ(stop.tag, L"b");
    }
}

// The front end, once MSAXWriter::Open64Bit and the reader's archive recognition exist.
template <class W>
concept HasOpen64Bit = requires(W w) { w.Open64Bit(L"", SAX_ENCRYPTION_NONE, SAX_COMPRESSION_NONE); };

// A template so that the branch calling Open64Bit is dropped, not compiled, when W lacks that
// method; in an ordinary function if constexpr would still check both branches.
template <class W = MSAXWriter>
void FrontEndRoundTrip(const std::wstring& path, ESAXEncryptionLevel level, ESAXCompressionLevel compression)
{
    if constexpr (HasOpen64Bit<W>) {
        auto parts = model::MakeParts(5);
        {
            // The inner scope destroys the writer before the file is opened for reading.
            W writer;
            ASSERT_TRUE(writer.Open64Bit(path.c_str(), level, compression));
            for (const auto& p : parts)
                p->Write(writer);
            ASSERT_TRUE(writer.Close());
        }
        MSAXReader reader;
        model::Root root;
        reader.Parse(path.c_str(), &root);
        ASSERT_EQ(root.parts.size(), parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(root.parts[i]->name, parts[i]->name);
            // MakeParts fills data for every part, but only those with hasBlob write it, so the
            // others must come back empty.
            EXPECT_EQ(root.parts[i]->data, parts[i]->hasBlob ? parts[i]->data : std::string());
            EXPECT_EQ(root.parts[i]->blobRead, parts[i]->hasBlob);
        }
        // Part 0 was written before part 1 was registered, so this pointer is right only if
        // references are resolved after reading.
        EXPECT_EQ(root.parts[0]->ref, root.parts[1].get());
        EXPECT_EQ(reader.GetArchiveFileName(), path);
        EXPECT_THROW(reader.GetFileInfoEncryption(), std::runtime_error);
    } else {
        GTEST_SKIP() << "MSAXWriter::Open64Bit is not wired into the front end yet";
    }
}

TEST(SAXArchive, FrontEnd)
{
    ScratchFolder dir;
    // Each combination gets its own file name, so no run can read the file of another.
    for (int level : {0, 1, 2, 3})
        for (ESAXCompressionLevel compression : {SAX_COMPRESSION_NONE, SAX_COMPRESSION_DEFAULT})
            FrontEndRoundTrip(dir.WPath("f" + std::to_string(level) + std::to_string(compression)),
                              static_cast<ESAXEncryptionLevel>(level), compression);
}

} // namespace
