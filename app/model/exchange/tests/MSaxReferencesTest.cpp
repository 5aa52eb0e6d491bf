/*
 * Checks how numeric references in an XML file are read, registered and resolved through
 * MSAXReader. Each test writes a small document, parses it with a root handler and inspects what
 * that handler collected. The handlers read a number at a "Ref" tag while parsing runs, and pass
 * nested objects to the reader with PushTagHandler so that their "id" can be matched. Lookups wait
 * for ResolveReferences, because a number may stand before the object it names. Results stay in
 * plain vectors on the root, which the tests compare once Parse has returned.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "model/exchange/MSaxReferences.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXPersist.h"

namespace {

struct Target : ISAXPersist {};

// Reads every "Ref" element's text as a reference; "Target" elements hold an "id".
struct Root : ISAXPersist {
    struct Read {
        bool ok;
        uint32_t number;
    };
    std::vector<Read> reads;
    std::vector<std::unique_ptr<Target>> targets;
    int resolved = 0;
    std::vector<ISAXReference*> resolvedTo;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Ref") {
            // The start value is a marker: the failing cases expect 4242 to come back, which shows
            // that ReadReferenceID leaves its output alone unless it succeeds.
            uint32_t number = 4242;
            const bool ok = ReadReferenceID(number, this, reader);
            reads.push_back({ok, number});
            return true;
        }
        if (tag == L"Target") {
            // The root owns the target while the reader gets a plain pointer. Holding it by
            // unique_ptr keeps that address valid when the vector grows.
            targets.push_back(std::make_unique<Target>());
            reader.PushTagHandler(targets.back().get());
            return true;
        }
        return true;
    }
    void ResolveReferences(MSAXReader& reader) override
    {
        // The count shows whether the reader called back at all; a document whose only reference
        // failed to read is expected to leave it at 0.
        ++resolved;
        for (const Read& r : reads)
            if (r.ok)
                resolvedTo.push_back(FindReference(reader, r.number));
    }
};

// The file in the test's own folder.
std::string WriteFile(const testsupport::TempFolder& folder, const std::string& body)
{
    const std::string path = folder.File("refs.xml");
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProjectFile xmlns=\"urn:harrowgrove\">" << body
        << "</ProjectFile>";
    return path;
}

TEST(ReadReferenceID, ReadsUnsignedNumbersAndRegistersOnlyThen)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t number;
    };
    // Surrounding blanks are accepted, so " 7 " reads as 7, but letters or a minus sign spoil the
    // whole number. 4294967295 is the largest uint32_t value and passes; 4294967296 is one more
    // and must fail instead of wrapping to 0.
    const Case cases[] = {{"", false, 4242},       {"12", true, 12},        {" 7 ", true, 7},
                          {"abc", false, 4242},    {"12abc", false, 4242},  {"-3", false, 4242},
                          {"4294967295", true, 4294967295u}, {"4294967296", false, 4242}};
    const testsupport::TempFolder folder("sax-refs-");
    for (const Case& c : cases) {
        const std::string path = WriteFile(folder, std::string("<Ref>") + c.text + "</Ref>");
        Root root;
        MSAXReader reader;
        reader.Parse(hvn::win::Utf8ToWide(path).c_str(), &root);
        std::remove(path.c_str());
        ASSERT_EQ(root.reads.size(), 1u) << c.text;
        EXPECT_EQ(root.reads[0].ok, c.ok) << c.text;
        EXPECT_EQ(root.reads[0].number, c.number) << c.text;
        EXPECT_EQ(root.resolved, c.ok ? 1 : 0) << c.text;
    }
}

TEST(ReadReferenceID, ForwardReferenceResolvesAfterTheFile)
{
    const testsupport::TempFolder folder("sax-refs-");
    // Both references precede the target, so neither can be resolved while its own tag is handled.
    // Number 5 finds the later element with id 5, and 6 matches nothing and yields null.
    const std::string path = WriteFile(folder, "<Ref>5</Ref><Ref>6</Ref><Target><id>5</id></Target>");
    Root root;
    MSAXReader reader;
    reader.Parse(hvn::win::Utf8ToWide(path).c_str(), &root);
    std::remove(path.c_str());
    ASSERT_EQ(root.targets.size(), 1u);
    EXPECT_EQ(root.resolved, 1);
    ASSERT_EQ(root.resolvedTo.size(), 2u);
    EXPECT_EQ(root.resolvedTo[0], static_cast<ISAXReference*>(root.targets[0].get()));
    EXPECT_EQ(root.resolvedTo[1], nullptr);
}

// A mesh object of a file: its "id" names the holder of the mesh.
struct MeshHolder : ISAXPersist, CorvanCore::ISaxMeshReference {
    MStlBase* mesh = nullptr;
    MStlBase* GetSaxMesh() const override { return mesh; }
    // Both base classes lead to ISAXReference, so the cast states which of the two is handed out:
    // the mesh side.
    ISAXReference* GetReference() override { return static_cast<CorvanCore::ISaxMeshReference*>(this); }
};

struct MeshRoot : ISAXPersist {
    MeshHolder holder;
    Target other;
    std::vector<uint32_t> numbers;
    struct Result {
        bool found;
        MStlBase* mesh;
    };
    std::vector<Result> results;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Ref") {
            uint32_t number = 0;
            if (ReadReferenceID(number, this, reader))
                numbers.push_back(number);
        } else if (tag == L"Mesh") {
            reader.PushTagHandler(&holder);
        } else if (tag == L"Scene") {
            reader.PushTagHandler(&other);
        }
        return true;
    }
    void ResolveReferences(MSAXReader& reader) override
    {
        // This address differs from null and from the holder's mesh, so the test can tell an
        // output that was set to null from one that was left untouched. The test only compares it.
        MStlBase* const untouched = reinterpret_cast<MStlBase*>(&other);
        for (uint32_t number : numbers) {
            MStlBase* mesh = untouched;
            const bool found = ResolveMeshReference(reader, number, mesh);
            results.push_back({found, mesh});
        }
    }
};

TEST(ResolveMeshReference, MeshesOtherObjectsAndUnknownNumbers)
{
    const testsupport::TempFolder folder("sax-refs-");
    // Number 3 belongs to the mesh holder, 4 to an object that offers no mesh and 9 to nobody, so
    // the three results are found with a mesh, found with null, and not found.
    const std::string path = WriteFile(folder, "<Ref>3</Ref><Ref>4</Ref><Ref>9</Ref><Mesh><id>3</id></Mesh>"
                                               "<Scene><id>4</id></Scene>");
    MeshRoot root;
    root.holder.mesh = reinterpret_cast<MStlBase*>(&root.holder); // any address stands for the mesh
    MSAXReader reader;
    reader.Parse(hvn::win::Utf8ToWide(path).c_str(), &root);
    std::remove(path.c_str());
    ASSERT_EQ(root.results.size(), 3u);
    EXPECT_TRUE(root.results[0].found);
    EXPECT_EQ(root.results[0].mesh, root.holder.mesh);
    // A number that names something else resolves to no mesh.
    EXPECT_TRUE(root.results[1].found);
    EXPECT_EQ(root.results[1].mesh, nullptr);
    // A number nobody registered leaves the target alone.
    EXPECT_FALSE(root.results[2].found);
    EXPECT_EQ(root.results[2].mesh, reinterpret_cast<MStlBase*>(&root.other));
}

} // namespace
