/*
 * Checks how the dependencies of a mesh take part in writing and reading sections. Handlers attach
 * to a mesh with an order key and write in that order, while parsers are found by element name and
 * are asked before the mesh's handlers. The classes below are small implementations that log calls
 * or return a preset result.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlDependency.h"

// Both types are empty here: the classes below pass them by reference and never use their
// contents.
class MSAXWriter {};
class MSAXReader {};

namespace {

class Handler : public IStlDependencyFileIO {
public:
    Handler(MStlBase* mesh, int32_t order, std::wstring name, bool ok = true)
        : IStlDependencyFileIO(mesh, order), m_name(std::move(name)), m_ok(ok)
    {
    }
    std::wstring GetName() const override { return m_name; }
    // The preset result lets a test choose a handler that fails without writing anything itself.
    bool Write(MSAXWriter&, void*) override { return m_ok; }
    bool HandleElement(const std::wstring& e, MSAXReader&, void*) override { return e == m_name; }

private:
    std::wstring m_name;
    bool m_ok;
};

class RecordingWriter : public IStlDependencySectionWriter {
public:
    // The start and end of a section get different prefixes, so the log shows nesting and order.
    void StartElement(const std::wstring& n) override { log.push_back(L"<" + n); }
    void EndElement(const std::wstring& n) override { log.push_back(L">" + n); }
    MSAXWriter& GetWriter() override { return writer; }
    std::vector<std::wstring> log;
    MSAXWriter writer;
};

class Parser : public IStlDependencyFileIOParser {
public:
    // The log belongs to the test and must outlive the parser.
    Parser(const wchar_t* name, int id, std::vector<int>* log) : IStlDependencyFileIOParser(name), m_id(id), m_log(log) {}
    bool HandleElement(const std::wstring& e, MSAXReader&, MStlBase*, void*) override
    {
        if (e != GetElementName())
            return false;
        // Only a matching element is logged, so the log names the parser that claimed it.
        m_log->push_back(m_id);
        return true;
    }

private:
    int m_id;
    std::vector<int>* m_log;
};

} // namespace

TEST(MStlDependencyFileIO, HandlersWriteInKeyOrderAndEmptyNamesAreSkipped)
{
    MStlBase mesh;
    // The handlers are created in the order 5, 1, 3, so a log in key order cannot come from the
    // order of creation.
    Handler five(&mesh, 5, L"Five");
    Handler one(&mesh, 1, L"One");
    // This handler would report failure, so the success below shows that its result does not count
    // when the name is empty.
    Handler silent(&mesh, 3, L"", false);
    RecordingWriter w;
    EXPECT_TRUE(WriteDependencySections(mesh.GetDependencies(), w, nullptr));
    EXPECT_EQ(w.log, (std::vector<std::wstring>{L"<One", L">One", L"<Five", L">Five"}));
    {
        Handler failing(&mesh, 2, L"Two", false);
        RecordingWriter w2;
        EXPECT_FALSE(WriteDependencySections(mesh.GetDependencies(), w2, nullptr));
        // Three named handlers with a start and an end each: one failure does not stop the later
        // ones.
        EXPECT_EQ(w2.log.size(), 6u); // the others still wrote
    }
    // The failing handler went out of scope and left the list; the silent one is still counted.
    EXPECT_EQ(mesh.GetDependencies().GetFileIOs().size(), 3u);
}

TEST(MStlDependencyFileIO, FirstRegisteredParserWinsThenHandlers)
{
    // Section names of its own: the program's parsers may be registered already.
    MStlBase mesh;
    std::vector<int> log;
    Parser p1(L"TestSectionA", 1, &log);
    Parser p2(L"TestSectionA", 2, &log);
    Handler h(&mesh, 0, L"TestSectionB");
    MSAXReader r;
    EXPECT_TRUE(DispatchDependencyElement(mesh.GetDependencies(), L"TestSectionA", r, nullptr));
    // Both parsers match the name, but dispatch ends at the first, so 2 is missing.
    EXPECT_EQ(log, std::vector<int>{1});
    // Neither parser here has this name, so the element passes on to the mesh's handler.
    EXPECT_TRUE(DispatchDependencyElement(mesh.GetDependencies(), L"TestSectionB", r, nullptr));
    EXPECT_FALSE(DispatchDependencyElement(mesh.GetDependencies(), L"Nobody", r, nullptr));
}

TEST(MStlDependencyFileIO, DestroyedDependencyLeavesTheListInOrder)
{
    MStlBase mesh;
    IStlDependency a(&mesh);
    // Allocated on the heap so that it can be destroyed while its neighbours in the list live on.
    IStlDependency* b = new IStlDependency(&mesh);
    IStlDependency c(&mesh);
    delete b;
    EXPECT_EQ(mesh.GetDependencies().GetDependencies(), (std::vector<IStlDependency*>{&a, &c}));
}
