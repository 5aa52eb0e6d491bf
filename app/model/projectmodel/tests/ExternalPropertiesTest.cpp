// Property sets from outside: read from files, kept by ID, merged into the objects whose
// GUIDs they name, and nested in other collections as properties of their own kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/files/MFileMemory.h"
#include "model/projectmodel/ExternalProperties.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "platform/tests/TempFolder.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

using ExternalEntry = PersistentProperty<HvnAM::ExternalProperties>;
using SubEntry = PersistentProperty<HvnAM::SubProperties>;

std::string Property(const std::string& type, const std::string& name, const std::string& value)
{
    return "<Property><Type>" + type + "</Type><Name>" + name + "</Name><Value>" + value + "</Value></Property>";
}

TEST(ExternalProperties, SetsOfOneIdReadAsOneAndSetsWithoutIdAddToTheOneBefore)
{
    HvnAM::RegisterExternalPropertyCreators();
    testsupport::TempFolder temp{"external-"};
    const std::string file = "<?xml version=\"1.0\"?><Root>" + Property("string", "Lost", "nobody's") +
                             "<Properties ID=\"first\">" + Property("string", "A", "1") + "</Properties>" +
                             "<Other><Properties><ID>second</ID>" + Property("bool", "B", "1") + "</Properties></Other>" +
                             "<Properties>" + Property("integer", "C", "3") + "</Properties>" +
                             "<Properties ID=\"first\">" + Property("string", "D", "4") + "</Properties></Root>";
    temp.Write("sets.xml", file);
    HvnAM::ExternalPropertiesDatabase external;
    ASSERT_TRUE(external.ReadFile(temp.WFile("sets.xml")));
    ASSERT_EQ(external.GetEntries().GetCount(), 2u);
    const HvnAM::ExternalProperties* first = external.Find(L"first", false);
    const HvnAM::ExternalProperties* second = external.Find(L"second", false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->id, L"first");
    EXPECT_EQ(first->GetTyped<std::wstring>(L"A", L""), L"1");
    EXPECT_EQ(first->GetTyped<std::wstring>(L"D", L""), L"4");
    EXPECT_TRUE(second->GetTyped<bool>(L"B", false));
    EXPECT_EQ(second->GetTyped<int32_t>(L"C", 0), 3);
    EXPECT_FALSE(first->HasProperty(L"Lost") || second->HasProperty(L"Lost"));

    // What the collection writes reads back the same.
    {
        MSAXWriter writer;
        writer.SetProjectTag(L"Sets");
        ASSERT_TRUE(writer.OpenXMLBase64(temp.WFile("written.xml").c_str()));
        ASSERT_TRUE(external.Write(writer));
        ASSERT_TRUE(writer.Close());
    }
    HvnAM::ExternalPropertiesDatabase back;
    ASSERT_TRUE(back.ReadFile(temp.WFile("written.xml")));
    EXPECT_TRUE(back.GetEntries() == external.GetEntries());

    HvnAM::ExternalPropertiesDatabase missing;
    EXPECT_FALSE(missing.ReadFile(temp.WFile("missing.xml")));
    EXPECT_EQ(missing.GetEntries().GetCount(), 0u);
}

TEST(ExternalProperties, SetsMergeIntoTheObjectsTheirIdNames)
{
    HvnAM::UniquePart part(nullptr);
    HvnAM::UniquePart other(nullptr);
    PersistentProperties& properties = *part.GetProperties();
    properties.SetString(L"Colour", L"red");
    properties.SetBool(L"Colour", true); // same name, other type: kept
    properties.SetString(L"Kept", L"yes");
    const std::wstring global = part.GetIDCard()->globalGuid.ToString();
    const std::wstring revision = other.GetIDCard()->GetRevisionGuid(true).ToString();

    HvnAM::ExternalPropertiesDatabase external;
    HvnAM::ExternalProperties& byGlobal = external.GetOrCreate(global);
    byGlobal.SetString(L"Colour", L"blue");
    byGlobal.SetString(L"Added", L"new");
    external.GetOrCreate(revision).SetString(L"Revision", L"seen");
    external.GetOrCreate(L"not a guid").SetString(L"Nowhere", L"x");
    external.ApplyAll();

    EXPECT_EQ(properties.GetTyped<std::wstring>(L"Colour", L""), L"blue");
    EXPECT_EQ(properties.GetEntries().count(L"Colour"), 2u) << "the bool of the same name stays beside";
    EXPECT_EQ(properties.GetTyped<std::wstring>(L"Kept", L""), L"yes");
    EXPECT_EQ(properties.GetTyped<std::wstring>(L"Added", L""), L"new");
    EXPECT_FALSE(properties.HasProperty(L"Revision"));
    EXPECT_EQ(other.GetProperties()->GetTyped<std::wstring>(L"Revision", L""), L"seen");
    EXPECT_FALSE(other.GetProperties()->HasProperty(L"Added"));
    EXPECT_FALSE(properties.HasProperty(L"Nowhere") || other.GetProperties()->HasProperty(L"Nowhere"));
}

TEST(ExternalProperties, DeletedOrForeignEntriesAreReplacedAndNestedSetsKeepTheirKind)
{
    HvnAM::RegisterExternalPropertyCreators();
    HvnAM::ExternalPropertiesDatabase external;
    external.GetOrCreate(L"id").SetString(L"Old", L"x");
    external.GetEntries().Find(L"id")->SetDeleted(true);
    EXPECT_FALSE(external.Find(L"id", false));
    EXPECT_FALSE(external.GetOrCreate(L"id").HasProperty(L"Old"));
    EXPECT_EQ(external.GetEntries().GetCount(), 1u);
    external.GetEntries().SetString(L"text", L"not a set");
    EXPECT_TRUE(external.Find(L"text", true));
    EXPECT_TRUE(dynamic_cast<ExternalEntry*>(external.GetEntries().Find(L"text")));

    PersistentProperties collection;
    EXPECT_FALSE(HvnAM::GetSubProperties(collection, L"Nested"));
    HvnAM::SubProperties& nested = HvnAM::ReplaceSubProperties(collection, L"Nested");
    nested.SetString(L"Inner", L"value");
    ASSERT_EQ(HvnAM::GetSubProperties(collection, L"Nested"), &nested);
    collection.Find(L"Nested")->SetDeleted(true);
    EXPECT_FALSE(HvnAM::GetSubProperties(collection, L"Nested"));
    const std::unique_ptr<IPersistentProperty> clone(collection.Find(L"Nested")->Clone());
    EXPECT_EQ(clone->GetTypeName(), L"SubProperties");
    EXPECT_TRUE(clone->IsDeleted());
    EXPECT_FALSE(clone->IsEqual(ExternalEntry()));
    EXPECT_TRUE(dynamic_cast<SubEntry*>(CreateProperty(L"SubProperties").get()));
    EXPECT_TRUE(dynamic_cast<ExternalEntry*>(CreateProperty(L"ExternalProperties").get()));

    // The undo form reads back through the creators.
    collection.Find(L"Nested")->SetDeleted(false);
    MFileMemory out;
    ASSERT_TRUE(out.OPEN_WRITE(256, nullptr));
    ASSERT_TRUE(collection.SaveUndo(out));
    out.FLUSH();
    MFileMemory in;
    ASSERT_TRUE(in.OPEN_READ(int32_t(out.SIZE()), out.GET_BUFFER()));
    PersistentProperties back;
    ASSERT_TRUE(back.LoadUndo(in));
    EXPECT_TRUE(back == collection);
    ASSERT_TRUE(HvnAM::GetSubProperties(back, L"Nested"));
    EXPECT_EQ(HvnAM::GetSubProperties(back, L"Nested")->GetTyped<std::wstring>(L"Inner", L""), L"value");
}

} // namespace
