/*
 * Checks a table that numbers names, a set of assembly ids, and the XML form of one id. The id
 * test writes through MSAXWriter to a temporary folder, searches the raw text, then parses the
 * same file into a second id. The writer has to be closed before either reading step.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/tests/TempFolder.h"
#include "slicing/slicer/AssemblyLookupTables.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

TEST(AssemblyLookupTables, NamesGetIndicesInOrderOfFirstAppearance)
{
    NameIndexLookupTable table;
    EXPECT_EQ(0, table.Lookup(L"alpha"));
    EXPECT_EQ(1, table.Lookup(L"beta"));
    EXPECT_EQ(0, table.Lookup(L"alpha"));
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta"}), table.GetNames());
}

TEST(AssemblyLookupTables, IdsKeepTheirFirstNameAndOrderByAssemblyThenComponent)
{
    AssemblyNameLookupTable table;
    EXPECT_TRUE(table.Insert(UniqueAssemblyId(0, 1, L"first")));
    // Two ids are equal when both numbers match, whatever their names, so this insert is refused
    // and "first" stays.
    EXPECT_FALSE(table.Insert(UniqueAssemblyId(0, 1, L"second")));
    ASSERT_EQ(1u, table.GetCount());
    EXPECT_EQ(L"first", table.GetIds().begin()->name);
    EXPECT_TRUE(table.Insert(UniqueAssemblyId(1, 1, L"b")));
    EXPECT_TRUE(table.Insert(UniqueAssemblyId(0, 2, L"a")));
    // The indices compare as signed numbers: -1 sorts ahead of 0 although it was inserted last.
    EXPECT_TRUE(table.Insert(UniqueAssemblyId(-1, 5, L"c")));
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const UniqueAssemblyId& id : table.GetIds())
        order.push_back({id.AssemblyIndex, id.AssemblyComponentIndex});
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{-1, 5}, {0, 1}, {0, 2}, {1, 1}}), order);
}

TEST(AssemblyLookupTables, IdIndicesRoundTripThroughXml)
{
    testsupport::TempFolder folder("assemblyids-");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path() + "/id.xml";
    const std::wstring wpath(path.begin(), path.end());
    // A negative index and the largest int32_t show that sign and full range survive the text
    // form.
    const UniqueAssemblyId id(-3, 2147483647, L"not written");
    {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        w.SetProjectTag(L"P");
        w.SetProjectNamespaceName(L"");
        ASSERT_TRUE(w.OpenXMLBase64(wpath.c_str()));
        w.WriteStartTag(L"Id");
        EXPECT_TRUE(id.Write(w));
        w.WriteEndTag(L"Id");
        ASSERT_TRUE(w.Close());
    }
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos,
              text.find("<Id><AssemblyIndex>-3</AssemblyIndex><AssemblyComponentIndex>2147483647</AssemblyComponentIndex></Id>"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("not written"));

    // Accepts the project tag itself and hands the content of Id to the id object. The id pointer
    // must be set before parsing.
    struct Root : ISAXPersist {
        UniqueAssemblyId* id = nullptr;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag == L"Id") {
                r.PushTagHandler(id);
                return true;
            }
            return tag == L"P";
        }
    } root;
    // Starts at 7, 7 so that the values expected below can only come from the file.
    UniqueAssemblyId read(7, 7);
    root.id = &read;
    MSAXReader reader;
    reader.Parse(wpath.c_str(), &root);
    EXPECT_EQ(-3, read.AssemblyIndex);
    EXPECT_EQ(2147483647, read.AssemblyComponentIndex);
    EXPECT_TRUE(read.name.empty());
}

} // namespace
