#pragma once
// Scratch folders, small XML documents and native mesh images for the tests of mesh data
// that travels in project XML and native files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlDependencyParsers.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlFileIO.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace meshxml {

class Scratch {
public:
    std::wstring File(const char* name) const { return m_folder.WFile(name); }
    std::string Read(const char* name) const { return m_folder.Read(name); }
    const std::string& Path() const { return m_folder.Path(); }

private:
    testsupport::TempFolder m_folder{"meshxml-"};
};

// A document whose root "P" holds one `element` with the given content; plain XML or zip.
inline void WriteElementXml(const std::wstring& path, const wchar_t* element,
                            const std::function<void(MSAXWriter&)>& content, bool zip = false)
{
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    if (zip)
        ASSERT_TRUE(w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false));
    else
        ASSERT_TRUE(w.OpenXMLBase64(path.c_str()));
    w.WriteStartTag(element);
    content(w);
    w.WriteEndTag(element);
    ASSERT_TRUE(w.Close());
}

inline void WriteXml(const std::wstring& path, const std::function<void(MSAXWriter&)>& content, bool zip = false)
{
    WriteElementXml(path, L"Mesh", content, zip);
}

// Reads the document; `handle` sees every element below "Mesh" that nobody took.
inline void ReadXml(const std::wstring& path, const std::function<bool(const std::wstring&, MSAXReader&)>& handle)
{
    struct Root : ISAXPersist {
        std::function<bool(const std::wstring&, MSAXReader&)> f;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            return tag == L"P" || tag == L"Mesh" || f(tag, r);
        }
    } root;
    root.f = handle;
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
}

// The mesh's dependency elements, as the mesh element writes them.
inline bool WriteDependencies(MSAXWriter& w, MStlBase& mesh)
{
    struct Sections : IStlDependencySectionWriter {
        MSAXWriter& w;
        explicit Sections(MSAXWriter& writer) : w(writer) {}
        void StartElement(const std::wstring& n) override { w.WriteStartTag(n.c_str()); }
        void EndElement(const std::wstring& n) override { w.WriteEndTag(n.c_str()); }
        MSAXWriter& GetWriter() override { return w; }
    } sections(w);
    return WriteDependencySections(mesh.GetDependencies(), sections, nullptr);
}

// As the mesh element reader does, parsers registered first.
inline void ReadDependencies(const std::wstring& path, MStlBase& mesh)
{
    RegisterKernelDependencyParsers();
    ReadXml(path, [&](const std::wstring& tag, MSAXReader& r) {
        return DispatchDependencyElement(mesh.GetDependencies(), tag, r, nullptr);
    });
}

// UTF-8, plain XML or zip, the writer's own root.
inline bool OpenWriter(MSAXWriter& w, const std::wstring& path, bool zip)
{
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    return zip ? w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false)
               : w.OpenXMLBase64(path.c_str());
}

// The whole mesh element: "Mesh" holds what the mesh element writer writes, then `extra`.
inline bool WriteMeshElement(const std::wstring& path, MStlBase& mesh, const MeshXmlSettings& settings = {},
                             bool zip = false, const std::function<void(MSAXWriter&)>& extra = {})
{
    MSAXWriter w;
    if (!OpenWriter(w, path, zip))
        return false;
    w.WriteStartTag(L"Mesh");
    MSaxStlBase handler(&mesh);
    handler.Settings = settings;
    const bool ok = handler.Write(w);
    if (extra)
        extra(w);
    w.WriteEndTag(L"Mesh");
    return w.Close() && ok;
}

// Reads "Mesh" elements with the mesh element reader, as the project reader does.
inline void ReadMeshElement(const std::wstring& path, MStlBase& mesh, const MeshXmlSettings& settings = {},
                            uint32_t onDiskThreshold = 0xFFFFFFFFu)
{
    struct Root : ISAXPersist {
        MStlBase* mesh;
        MeshXmlSettings settings;
        uint32_t threshold;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag == L"Mesh") {
                auto* h = new MSaxStlBase(mesh);
                h->Settings = settings;
                h->OnDiskVertexThreshold = threshold;
                r.PushTagHandlerHelper(h);
            }
            return true;
        }
    } root;
    root.mesh = &mesh;
    root.settings = settings;
    root.threshold = onDiskThreshold;
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
}

using Bytes = std::vector<uint8_t>;
// Settings of the file I/O (version, plugins...) made before it runs.
using NativeSetup = std::function<void(MStlFileIO&)>;

// The native image of the mesh; the writer's answer goes to `code`, else it must be 0.
inline Bytes WriteNative(MStlBase& mesh, const NativeSetup& setup = {}, int32_t* code = nullptr)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_WRITE(65536, nullptr));
    MStlFileIO io;
    io.SetStream(&f);
    io.BindMesh(&mesh);
    if (setup)
        setup(io);
    const int32_t answer = io.Write();
    if (code)
        *code = answer;
    else
        EXPECT_EQ(answer, 0);
    f.FLUSH();
    const auto size = f.SIZE();
    Bytes bytes(f.GET_BUFFER(), f.GET_BUFFER() + size);
    f.CLOSE();
    return bytes;
}

inline int32_t ReadNative(Bytes bytes, MStlBase& mesh, const NativeSetup& setup = {})
{
    MFileMemory f;
    if (bytes.empty())
        bytes.push_back(0); // an empty block cannot be opened; read nothing of it
    EXPECT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    MStlFileIO io;
    io.SetStream(&f);
    io.BindMesh(&mesh);
    if (setup)
        setup(io);
    return io.Read();
}

} // namespace meshxml
