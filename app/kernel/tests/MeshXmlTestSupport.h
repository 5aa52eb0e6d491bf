/*
 * Lets tests send mesh data through a temporary XML document or an in-memory native image and read
 * it back into another mesh. A test makes a scratch folder, writes with one helper and reads with
 * its counterpart; the dependency helpers sit on top of the general XML ones. Reading the XML goes
 * through a small root handler that accepts the two enclosing elements and passes the rest to the
 * test.
 */
#pragma once
// Scratch folders, small XML documents and native mesh images for the tests of mesh data
// that travels in project XML and native files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "common/MFileMemory.h"
#include "kernel/MStlBase.h"
#include "kernel/formats/MStlFileIO.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace meshxml {

class Scratch {
public:
    Scratch()
    {
        // mkdtemp replaces the six X in place, so it needs a writable buffer rather than a
        // literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "meshxml-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        m_path = made ? made : "";
    }
    ~Scratch()
    {
        std::error_code ec;
        // The overload with an error code reports a failed removal in `ec` instead of throwing out
        // of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    std::wstring File(const char* name) const { return hvn::win::Utf8ToWide(m_path + "/" + name); }

private:
    std::string m_path;
};

// A document whose root "P" holds one "Mesh" element with the given content; plain XML or zip.
inline void WriteXml(const std::wstring& path, const std::function<void(MSAXWriter&)>& content, bool zip = false)
{
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    // ASSERT_TRUE returns from this function only: after a failed open the calling test goes on,
    // with the failure recorded.
    if (zip)
        ASSERT_TRUE(w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
    else
        ASSERT_TRUE(w.OpenXMLBase64(path.c_str()));
    w.WriteStartTag(L"Mesh");
    content(w);
    w.WriteEndTag(L"Mesh");
    ASSERT_TRUE(w.Close());
}

// Reads the document; `handle` sees every element below "Mesh" that nobody took.
inline void ReadXml(const std::wstring& path, const std::function<bool(const std::wstring&, MSAXReader&)>& handle)
{
    struct Root : ISAXPersist {
        std::function<bool(const std::wstring&, MSAXReader&)> f;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            // The enclosing elements short-circuit here, so `f` is not asked about them; its false
            // reaches the reader as the answer for the element.
            return tag == L"P" || tag == L"Mesh" || f(tag, r);
        }
    } root;
    root.f = handle;
    // Declared after the root handler and so destroyed before it: the handler outlives the reader
    // that points to it.
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
}

// The mesh's dependency elements, as the mesh element writes them.
inline void WriteDependencies(MSAXWriter& w, MStlBase& mesh)
{
    struct Sections : IStlDependencySectionWriter {
        MSAXWriter& w;
        explicit Sections(MSAXWriter& writer) : w(writer) {}
        void StartElement(const std::wstring& n) override { w.WriteStartTag(n.c_str()); }
        void EndElement(const std::wstring& n) override { w.WriteEndTag(n.c_str()); }
        MSAXWriter& GetWriter() override { return w; }
    } sections(w);
    WriteDependencySections(mesh.GetDependencies(), sections, nullptr);
}

inline void ReadDependencies(const std::wstring& path, MStlBase& mesh)
{
    ReadXml(path, [&](const std::wstring& tag, MSAXReader& r) {
        return DispatchDependencyElement(mesh.GetDependencies(), tag, r, nullptr);
    });
}

using Bytes = std::vector<uint8_t>;

inline Bytes WriteNative(MStlBase& mesh)
{
    MFileMemory f;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(f.OPEN_WRITE(65536, nullptr));
    MStlFileIO io;
    io.SetStream(&f);
    io.BindMesh(&mesh);
    EXPECT_EQ(io.Write(), 0);
    f.FLUSH();
    const auto size = f.SIZE();
    // Copied out before the stream is closed, with the size taken after the flush.
    Bytes bytes(f.GET_BUFFER(), f.GET_BUFFER() + size);
    f.CLOSE();
    return bytes;
}

inline int32_t ReadNative(Bytes bytes, MStlBase& mesh)
{
    MFileMemory f;
    // An empty vector may have a null data pointer. One zero byte gives the stream a real buffer,
    // so the mesh reader sees a file of one byte. The vector is a copy, and the caller's stays
    // empty.
    if (bytes.empty())
        bytes.push_back(0);
    EXPECT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    MStlFileIO io;
    io.SetStream(&f);
    io.BindMesh(&mesh);
    // The caller judges the result; 0 means success.
    return io.Read();
}

} // namespace meshxml
