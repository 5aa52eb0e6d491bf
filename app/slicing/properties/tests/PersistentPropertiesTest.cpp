/*
 * These tests pin down property sets through plain text: Describe turns a set into one string, so
 * a mismatch in name, type, value, order or deleted mark shows in a single comparison. Save and
 * Load carry a set through the binary undo record in memory, while the PropertiesXml fixture
 * carries it through a project document on disk. Several expectations are written out as exact
 * bytes or exact markup, so they fix the stored format and not just that reading undoes writing.
 * Equality of sets ignores names and deleted marks, which is why the round trips lean on Describe
 * as well as IsEqual.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "slicing/properties/PersistentProperties.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "PropertiesXmlSupport.h"

namespace {

// T is usually given explicitly at the call, because it selects the property class: 5 as int32_t
// and 5 as uint32_t are different types with different type names.
template <class T>
std::unique_ptr<IPersistentProperty> Prop(T v, bool deleted = false)
{
    return std::make_unique<PersistentProperty<T>>(std::move(v), deleted);
}

// name=type:value entries in set order, for comparisons that see names and types too.
std::wstring Describe(const PersistentProperties& set)
{
    // Recurses into set-valued properties, so nested content takes part in comparisons. Floating
    // values go through std::to_wstring, which prints six decimals: 1.0 / 3 shows as 0.333333, and
    // a difference beyond that is invisible here.
    std::wstring out;
    for (const auto& [name, p] : set.GetEntries()) {
        out += name + L"=" + p->GetTypeName() + L":";
        // The casts tell classes apart, not type names. A property of a class missing from this
        // chain would still show its name and type, but with no value, so a new property type
        // needs its own branch.
        if (auto* i = dynamic_cast<PersistentProperty<int32_t>*>(p.get()))
            out += std::to_wstring(i->GetValue());
        else if (auto* d = dynamic_cast<PersistentProperty<double>*>(p.get()))
            out += std::to_wstring(d->GetValue());
        else if (auto* f = dynamic_cast<PersistentProperty<float>*>(p.get()))
            out += std::to_wstring(f->GetValue());
        else if (auto* s = dynamic_cast<PersistentProperty<std::wstring>*>(p.get()))
            out += s->GetValue();
        else if (auto* u = dynamic_cast<PersistentProperty<uint32_t>*>(p.get()))
            out += std::to_wstring(u->GetValue());
        else if (auto* b = dynamic_cast<PersistentProperty<bool>*>(p.get()))
            out += b->GetValue() ? L"true" : L"false";
        else if (auto* n = dynamic_cast<PersistentProperty<PersistentProperties>*>(p.get()))
            out += L"{" + Describe(n->GetValue()) + L"}";
        else if (auto* x = dynamic_cast<PersistentProperty<IndexedProperties<PersistentProperties>>*>(p.get())) {
            // The default set comes first in its own brackets, then each further set in order. An
            // empty set still leaves a "[]", so the number of sets can be read from the text.
            out += L"[" + Describe(x->GetValue().GetDefault()) + L"]";
            for (const auto& set : x->GetValue().GetSets())
                out += L"[" + Describe(*set) + L"]";
        }
        if (p->IsDeleted())
            out += L"(deleted)";
        out += L";";
    }
    return out;
}

// Uses EXPECT and not ASSERT since the fatal form needs a function returning void. A failed write
// is therefore reported while the helper still runs to its end.
std::vector<unsigned char> Save(const PersistentProperties& set, unsigned char order = MSwap::MACHINE_ORDER)
{
    MFileMemory f;
    f.SET_FILESWAP(order);
    EXPECT_TRUE(f.OPEN_WRITE(4096, nullptr));
    EXPECT_TRUE(set.SaveUndo(f));
    // The bytes are copied out before CLOSE, so the result does not depend on the file's buffer
    // afterwards.
    std::vector<unsigned char> bytes(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    return bytes;
}

// The bytes come by value, so the memory file reads from a private copy that lives for the whole
// call. The result of LoadUndo is returned unchecked because some callers expect a refusal; just
// the opening has to succeed, even for zero bytes.
bool Load(PersistentProperties& set, std::vector<unsigned char> bytes, unsigned char order = MSwap::MACHINE_ORDER)
{
    MFileMemory f;
    f.SET_FILESWAP(order);
    EXPECT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    return set.LoadUndo(f);
}

} // namespace

TEST(PersistentProperties, MergeKeepsOtherTypesAndOverwritesOnRequest)
{
    PersistentProperties b;
    b.Insert(L"a", Prop<int32_t>(1));
    b.Insert(L"b", Prop<double>(2.5));
    // Merging matches on name and type together. The integer "a" meets its counterpart and becomes
    // 1 or stays 7 depending on the flag, while the string "a" and the float "c" have no
    // counterpart and stay. The double "b" is added in both rounds.
    for (bool overwrite : {true, false}) {
        PersistentProperties a;
        a.Insert(L"a", Prop<int32_t>(7));
        a.Insert(L"a", Prop<std::wstring>(L"s"));
        a.Insert(L"c", Prop<float>(1.0f));
        a.MergeSet(b, overwrite);
        EXPECT_EQ(Describe(a), std::wstring(L"a=integer:") + (overwrite ? L"1" : L"7") +
                                   L";a=string:s;b=double:2.500000;c=float:1.000000;");
    }
    // Two entries of the merged name and type become one.
    PersistentProperties twice;
    // With 3 and 4 both stored as integer "a", the overwriting merge must leave one entry holding
    // 1, not two entries holding 1.
    twice.Insert(L"a", Prop<int32_t>(3));
    twice.Insert(L"a", Prop<int32_t>(4));
    twice.MergeSet(b, true);
    EXPECT_EQ(Describe(twice), L"a=integer:1;b=double:2.500000;");
    // Assign of a set-valued property is that merge, then the other's deleted mark.
    PersistentProperty<PersistentProperties> target(twice), source(b, true);
    // "z" exists in the target alone, so its survival shows that Assign merges into the set and
    // does not replace it.
    target.GetValue().Insert(L"z", Prop<int32_t>(9));
    target.Assign(source);
    EXPECT_TRUE(target.IsDeleted());
    EXPECT_EQ(Describe(target.GetValue()), L"a=integer:1;b=double:2.500000;z=integer:9;");
}

TEST(PersistentProperties, EqualityComparesClassesAndValuesNotNames)
{
    PersistentProperties x, y, z;
    // x and y differ by name and compare equal; x and z share name and number but not the class,
    // and compare unequal.
    x.Insert(L"x", Prop<int32_t>(5));
    y.Insert(L"y", Prop<int32_t>(5));
    z.Insert(L"x", Prop<uint32_t>(5));
    EXPECT_TRUE(x.IsEqual(y));
    EXPECT_FALSE(x.IsEqual(z));
    // "long" and "integer" make the same class, which writes "integer".
    auto fromLong = CreateProperty(L"long");
    auto fromInteger = CreateProperty(L"integer");
    ASSERT_TRUE(fromLong && fromInteger);
    EXPECT_TRUE(fromLong->IsEqual(*fromInteger));
    EXPECT_EQ(fromLong->GetTypeName(), L"integer");
    // Type names are matched with case, so a capital letter makes the name unknown and the factory
    // answers null.
    EXPECT_EQ(CreateProperty(L"Integer"), nullptr);
    // Deleted marks take no part in equality but hide the property.
    PersistentProperties d;
    d.Insert(L"x", Prop<int32_t>(5, true));
    EXPECT_TRUE(d.IsEqual(x));
    EXPECT_FALSE(d.HasProperty(L"x"));
    EXPECT_TRUE(x.HasProperty(L"x"));
    PersistentProperties u;
    u.Insert(L"n", Prop<uint32_t>(42));
    u.Insert(L"m", Prop<uint32_t>(1, true));
    // The fallback 7 is returned in two different cases: the property is marked deleted ("m"), or
    // it exists with another type (the signed "x"). Neither the hidden 1 nor the signed 5 may come
    // through.
    EXPECT_EQ(u.GetUnsigned(L"n", 7), 42u);
    EXPECT_EQ(u.GetUnsigned(L"m", 7), 7u);
    EXPECT_EQ(x.GetUnsigned(L"x", 7), 7u);
}

TEST(PersistentProperties, CopiesAreDeep)
{
    PersistentProperties a;
    a.Insert(L"v", Prop<int32_t>(1));
    PersistentProperties b(a);
    // The static cast relies on "v" having been inserted as int32_t just above; Find itself
    // returns the common interface.
    static_cast<PersistentProperty<int32_t>*>(b.Find(L"v"))->SetValue(2);
    EXPECT_EQ(Describe(a), L"v=integer:1;");
    a = b;
    EXPECT_EQ(Describe(a), L"v=integer:2;");
    // Equal text after the assignment is not enough: the two sets must hold separate property
    // objects, or a later SetValue on one would alter the other.
    EXPECT_NE(a.Find(L"v"), b.Find(L"v"));
}

TEST(PersistentProperties, UndoRecordRoundTripsInEitherByteOrder)
{
    PersistentProperties nested;
    // Accented letters and a character outside the 16-bit range check that lengths and text in the
    // record agree for more than ASCII.
    nested.Insert(L"inner", Prop<std::wstring>(L"\u00e9t\u00e9 \U0001F600"));
    PersistentProperties set;
    set.Insert(L"i", Prop<int32_t>(-3));
    // The value is above the signed 32-bit maximum, so a detour through a signed number would
    // show, and the deleted mark has to travel with it.
    set.Insert(L"u", Prop<uint32_t>(0xFFFFFFF0u, true));
    set.Insert(L"f", Prop<float>(0.25f));
    set.Insert(L"d", Prop<double>(1.0 / 3));
    set.Insert(L"b", Prop<bool>(true));
    set.Insert(L"s", Prop<std::wstring>(L""));
    set.Insert(L"n", Prop<PersistentProperties>(nested));
    for (unsigned char order : {MSwap::MACHINE_ORDER, static_cast<unsigned char>(0)}) {
        PersistentProperties back;
        // The receiving set starts with an entry of its own. Since the result must describe
        // exactly as the saved set, loading has to discard earlier content and not add to it.
        back.Insert(L"old", Prop<int32_t>(1));
        ASSERT_TRUE(Load(back, Save(set, order), order));
        EXPECT_TRUE(back.IsEqual(set));
        EXPECT_EQ(Describe(back), Describe(set));
        EXPECT_FALSE(back.HasProperty(L"u"));
    }
    // The record itself: count, then "b" (first in name order): name, type, deleted, value.
    PersistentProperties one;
    one.Insert(L"b", Prop<bool>(true));
    // Fifteen bytes: a four-byte count of 1, a two-byte length 1 with "b", a two-byte length 4
    // with "bool", the deleted byte 0 and the value byte 1. The low byte of each number comes
    // first, so this expectation holds on a machine of that byte order.
    const std::vector<unsigned char> expected = {1, 0, 0, 0, 1, 0, 'b', 4, 0, 'b', 'o', 'o', 'l', 0, 1};
    EXPECT_EQ(Save(one), expected);
    EXPECT_EQ(Save(PersistentProperties()), (std::vector<unsigned char>{0, 0, 0, 0}));
    // Values: 4 bytes for the 32-bit numbers and float, 8 for double, 1 for bool.
    const size_t head = 4 + 3 + 1; // count, name "v", deleted byte
    // The type part is a two-byte length plus the name's letters. For the integer that makes 8 +
    // (2 + 7) + 4 = 21 bytes in all.
    const struct {
        std::unique_ptr<IPersistentProperty> p;
        size_t typeBytes, valueBytes;
    } sizes[] = {{Prop<int32_t>(1), 2 + 7, 4}, {Prop<uint32_t>(1), 2 + 8, 4}, {Prop<float>(1), 2 + 5, 4},
                 {Prop<double>(1), 2 + 6, 8}, {Prop<bool>(true), 2 + 4, 1}};
    for (const auto& c : sizes) {
        PersistentProperties s;
        // The table is read through a const reference, so its property cannot be moved out. Insert
        // gets a clone instead, and the original stays for the type name in the failure message.
        s.Insert(L"v", std::unique_ptr<IPersistentProperty>(c.p->Clone()));
        EXPECT_EQ(Save(s).size(), head + c.typeBytes + c.valueBytes) << hvn::win::WideToUtf8(c.p->GetTypeName());
    }
}

TEST(PersistentProperties, BadRecordsFailWithoutOverreading)
{
    PersistentProperties set;
    set.Insert(L"x", Prop<int32_t>(5));
    const std::vector<unsigned char> good = Save(set);
    // Every truncation fails.
    for (size_t n = 0; n < good.size(); ++n) {
        PersistentProperties back;
        EXPECT_FALSE(Load(back, std::vector<unsigned char>(good.begin(), good.begin() + long(n)))) << n;
    }
    // A count far beyond the bytes, an unknown type name.
    PersistentProperties back;
    // The count reads as 0x7FFFFFFF with three bytes left. Loading has to fail on the missing
    // bytes and not depend on the count being plausible.
    EXPECT_FALSE(Load(back, {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 'x'}));
    std::vector<unsigned char> unknown = good;
    // Four bytes of count and three of name put the type's length at offset 7, and its first
    // letter two bytes later.
    unknown[7 + 2] = 'J'; // "integer" -> "Jnteger"
    EXPECT_FALSE(Load(back, unknown));
    // Nesting beyond the limit is refused.
    std::vector<unsigned char> deep;
    // Each 20-byte entry announces one property "n" of type Properties, whose value is the next
    // entry's set. That gives MAX_NESTING + 2 levels.
    for (int i = 0; i <= PersistentProperties::MAX_NESTING + 1; ++i) {
        const unsigned char entry[] = {1, 0, 0, 0, 1, 0, 'n', 10, 0, 'P', 'r', 'o', 'p', 'e', 'r', 't', 'i', 'e', 's', 0};
        deep.insert(deep.end(), entry, entry + sizeof entry);
    }
    // An empty innermost set completes the record, so it is whole and well formed, and its depth
    // alone is the reason for refusal.
    deep.insert(deep.end(), {0, 0, 0, 0});
    EXPECT_FALSE(Load(back, deep));
}

TEST(PersistentProperties, NamesOrderByUtf16Units)
{
    PersistentProperties set;
    // By code point U+E000 would come before U+1F600. In UTF-16 the latter starts with the unit
    // 0xD83D, which is below 0xE000, so it must come first. Where wchar_t has 32 bits, a plain
    // string comparison would give the other order.
    set.Insert(L"\uE000", Prop<int32_t>(1));
    set.Insert(L"\U0001F600", Prop<int32_t>(2));
    // Capital B (0x42) precedes small a (0x61): the order folds no case.
    set.Insert(L"B", Prop<int32_t>(3));
    set.Insert(L"a", Prop<int32_t>(4));
    std::vector<std::wstring> names;
    for (const auto& e : set.GetEntries())
        names.push_back(e.first);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"B", L"a", L"\U0001F600", L"\uE000"}));
}

TEST(PersistentProperties, SettersKeepOneEntryPerTypeAndRemoveTakesAll)
{
    PersistentProperties set;
    // Starts with a deleted string. The setter must reuse this entry and lift the mark, as the
    // expected text shows one string "n" without "(deleted)".
    set.Insert(L"n", Prop<std::wstring>(L"text", true));
    set.SetString(L"n", L"one");
    set.SetString(L"n", L"two");
    // A bool under the same name is a second entry beside the string, since setters replace within
    // one type alone.
    set.SetBool(L"n", true);
    SetLongProperty(set, L"t", 300);
    SetLongProperty(set, L"t", 200);
    EXPECT_EQ(Describe(set), L"n=string:two;n=bool:true;t=integer:200;");
    EXPECT_EQ(set.GetTyped<int32_t>(L"t", -1), 200);
    EXPECT_EQ(set.GetTyped<int32_t>(L"n", -1), -1); // the first "n" is a string
    set.Remove(L"n");
    EXPECT_EQ(Describe(set), L"t=integer:200;");
}

namespace {

// Writes a set into a plain project document and reads it back; the document's text is kept.
class PropertiesXml : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs without its
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsValid());
    }

    std::string Path() const { return m_dir.File("p.xml"); }

    // Returns the document exactly as stored on disk, so callers can search it for literal markup.
    // A failed write or a complaint from xmllint, which must be installed for the check to pass,
    // is recorded without stopping the test.
    std::string Write(const PersistentProperties& set, bool elementForm)
    {
        bool written = false;
        const std::string xml = propertiestest::WritePropertiesXml(set, Path(), elementForm, written);
        EXPECT_TRUE(written);
        // Checked by a parser of the outside world too.
        EXPECT_EQ(std::system(("xmllint --noout '" + Path() + "'").c_str()), 0);
        return xml;
    }

    // Stores the text at the same path Write uses, replacing that file, and parses it from there.
    PersistentProperties Read(const std::string& xml) { return propertiestest::ReadPropertiesXml(xml, Path()); }

    testsupport::TempFolder m_dir{"properties-"};
};

// One set that touches the awkward cases: two types under one name, deleted marks at the top and
// inside a nested set, text with markup characters and quotes, and numbers whose decimals must be
// written out.
PersistentProperties Sample()
{
    PersistentProperties nested;
    nested.Insert(L"x", Prop<int32_t>(1));
    nested.Insert(L"y", Prop<std::wstring>(L"in", true));
    IndexedProperties<PersistentProperties> indexed;
    indexed.GetDefault().Insert(L"d", Prop<int32_t>(3));
    indexed.AddSet()->Insert(L"e", Prop<double>(0.5));
    // A further set with nothing in it. It must survive as an empty element, or the sets after it
    // would move to another index.
    indexed.AddSet();
    PersistentProperties set;
    set.Insert(L"a", Prop<int32_t>(-5));
    set.Insert(L"a", Prop<std::wstring>(L"same name"));
    set.Insert(L"b", Prop<bool>(true));
    set.Insert(L"d", Prop<double>(1.0));
    set.Insert(L"f", Prop<float>(1.0f));
    set.Insert(L"i", Prop<IndexedProperties<PersistentProperties>>(indexed));
    set.Insert(L"n", Prop<PersistentProperties>(nested));
    set.Insert(L"s", Prop<std::wstring>(L"<a & \"b\"> \u00e9"));
    set.Insert(L"u", Prop<uint32_t>(42, true));
    return set;
}

} // namespace

TEST_F(PropertiesXml, AttributeFormRoundTrips)
{
    const PersistentProperties set = Sample();
    const std::string xml = Write(set, false);
    // Doubles are expected with 17 significant digits and floats with 8, hence 16 zeros after "1."
    // but 17 digits after "0." for a half. The space in the deleted attribute's "true " is part of
    // the expected text.
    for (const char* part : {R"(<Property Name="a" Type="integer">-5</Property>)",
                             R"(<Property Name="d" Type="double">1.0000000000000000</Property>)",
                             R"(<Property Name="f" Type="float">1.0000000</Property>)",
                             R"(<Property Name="b" Type="bool">true</Property>)",
                             R"(<Property Name="u" Type="unsigned" Deleted="true ">42</Property>)",
                             R"(<Property Name="n" Type="Properties"><Property Name="x" Type="integer">1</Property>)",
                             R"(<Property Name="i" Type="IndexedPropertySets"><Default><Property Name="d")",
                             R"(</Default><Property><Property Name="e" Type="double">0.50000000000000000</Property></Property><Property></Property></Property>)"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    const PersistentProperties back = Read(xml);
    // Describe checks names, order and deleted marks, which IsEqual leaves out; IsEqual in turn
    // compares the values without going through six-decimal text.
    EXPECT_EQ(Describe(back), Describe(set));
    EXPECT_TRUE(back.IsEqual(set));
    EXPECT_FALSE(back.HasProperty(L"u"));
}

TEST_F(PropertiesXml, ElementFormRoundTripsWithNestedSetsInAttributeForm)
{
    const PersistentProperties set = Sample();
    const std::string xml = Write(set, true);
    // At the top level, type, name, deleted mark and value are child elements, with the type
    // before the value. Inside the value of "n" the properties return to attributes, so a reader
    // has to accept both forms in one document.
    for (const char* part : {"<Property><Type>integer</Type><Name>a</Name><Value>-5</Value></Property>",
                             "<Property><Type>unsigned</Type><Name>u</Name><Deleted>true</Deleted><Value>42</Value>",
                             R"(<Name>n</Name><Value><Property Name="x" Type="integer">1</Property>)"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    const PersistentProperties back = Read(xml);
    EXPECT_EQ(Describe(back), Describe(set));
}

TEST_F(PropertiesXml, ReadingAcceptsOlderNamesAndSkipsWhatItCannotMake)
{
    // The entries cover, in turn: an older type name; another tag, whose name is cut at the space
    // to "two"; an unknown type dropped with its child "q"; an empty and an unreadable number,
    // both read as zero; a value that precedes its type and name, which is dropped; and a foreign
    // element, which is passed over.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><P><Props>)"
                            R"(<Property Name="old" Type="long">7</Property>)"
                            R"(<Prop Name="two words" Type="integer" Deleted="yes">8</Prop>)"
                            R"(<Property Name="z" Type="Unknown"><Property Name="q" Type="integer">1</Property></Property>)"
                            R"(<Property Name="empty" Type="integer"></Property>)"
                            R"(<Property Name="bad" Type="double">abc</Property>)"
                            R"(<Property><Value>1</Value><Type>integer</Type><Name>late</Name></Property>)"
                            R"(<Property><Name>el</Name><Type>bool</Type><Deleted>Yes</Deleted><Other/><Value>1</Value></Property>)"
                            R"(</Props></P>)";
    const PersistentProperties set = Read(xml);
    // The result comes in name order and not in document order, so "bad" leads although it was
    // fifth.
    EXPECT_EQ(Describe(set), L"bad=double:0.000000;el=bool:true(deleted);empty=integer:0;old=integer:7;two=integer:8(deleted);");
    // "long" reads as the integer class, which writes "integer".
    EXPECT_NE(Write(set, false).find(R"(<Property Name="old" Type="integer">7</Property>)"), std::string::npos);
}

TEST(PersistentProperties, IndexedSetsInTheUndoRecord)
{
    IndexedProperties<PersistentProperties> indexed;
    indexed.GetDefault().Insert(L"d", Prop<int32_t>(3));
    // Combines false with a deleted mark, so that the two neighbouring bytes in the record differ
    // and could not be exchanged unnoticed.
    indexed.AddSet()->Insert(L"e", Prop<bool>(false, true));
    indexed.AddSet();
    PersistentProperties set;
    set.Insert(L"i", Prop<IndexedProperties<PersistentProperties>>(indexed));
    PersistentProperties back;
    ASSERT_TRUE(Load(back, Save(set)));
    EXPECT_EQ(Describe(back), L"i=IndexedPropertySets:[d=integer:3;][e=bool:false(deleted);][];");
    // Assign replaces the content, copies are deep.
    PersistentProperty<IndexedProperties<PersistentProperties>> target;
    // The target begins with a set of its own. A merging Assign would keep it and the comparison
    // below would fail.
    target.GetValue().AddSet();
    target.Assign(*set.Find(L"i"));
    EXPECT_TRUE(target.IsEqual(*set.Find(L"i")));
    EXPECT_NE(target.GetValue().GetSets()[0], indexed.GetSets()[0]);
    // A count of further sets beyond the bytes left fails.
    std::vector<unsigned char> bytes = Save(set);
    // count, name "i", type, deleted, default set {d: integer 3}, then the count of sets.
    const size_t countAt = 4 + (2 + 1) + (2 + 19) + 1 + 4 + (2 + 1) + (2 + 7) + 1 + 4;
    // The sum comes to 50. Checking that the byte there holds 2 guards the next step: if the
    // layout changes, the test stops here and does not corrupt some other field.
    ASSERT_EQ(bytes[countAt], 2);
    // Sets the highest byte of the count, making it 0x40000002 sets with hardly any bytes behind
    // it.
    bytes[countAt + 3] = 0x40;
    EXPECT_FALSE(Load(back, bytes));
}

TEST_F(PropertiesXml, ElementTextReadsIntoBoolAndUnsignedOrLeavesThem)
{
    // Each element is read into a property that starts at "true" or 7.
    struct Case {
        const char* tag;
        const char* text;
        bool read;
        const wchar_t* value;
    } const cases[] = {
        {"B", "Yes", true, L"true"}, {"B", "no", true, L"false"}, {"B", "off", true, L"false"},
        {"B", "", false, L"true"},   {"U", "42", true, L"42"},    {"U", "", false, L"7"},
    };
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><P>)";
    for (const Case& c : cases)
        xml += std::string("<") + c.tag + ">" + c.text + "</" + c.tag + ">";
    xml += "</P>";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the parser opens it.
    std::ofstream(Path(), std::ios::binary) << xml;
    struct Root : ISAXPersist {
        std::vector<std::pair<bool, std::wstring>> seen;
        // Reads each known element into a fresh property and notes both the outcome and the value.
        // It answers true whatever the outcome, so an element that could not be read does not end
        // the parse.
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag == L"B") {
                PersistentProperty<bool> p(true);
                const bool ok = p.ReadValue(r);
                seen.push_back({ok, p.GetValue() ? L"true" : L"false"});
            } else if (tag == L"U") {
                PersistentProperty<uint32_t> p(7);
                const bool ok = p.ReadValue(r);
                seen.push_back({ok, std::to_wstring(p.GetValue())});
            }
            return true;
        }
    } root;
    MSAXReader reader;
    reader.Parse(hvn::win::Utf8ToWide(Path()).c_str(), &root);
    // Must be fatal, since the loop below indexes both lists by the same number.
    ASSERT_EQ(root.seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(root.seen[i].first, cases[i].read);
        EXPECT_EQ(root.seen[i].second, cases[i].value);
    }
}

TEST(PersistentProperties, UnsignedUndoBytesFollowEachOrderBit)
{
    // Against this machine's order: bit 0 exchanges the bytes in each half, bit 1 the halves.
    const struct {
        // For 0x11223344, stored as 44 33 22 11 in machine order, bit 0 gives 33 44 11 22, bit 1
        // gives 22 11 44 33, and both together reverse all four bytes. The listed bytes presume a
        // machine that stores the low byte first.
        unsigned char order;
        std::vector<unsigned char> value;
    } cases[] = {
        {MSwap::MACHINE_ORDER, {0x44, 0x33, 0x22, 0x11}},
        {MSwap::MACHINE_ORDER ^ 1, {0x33, 0x44, 0x11, 0x22}},
        {MSwap::MACHINE_ORDER ^ 2, {0x22, 0x11, 0x44, 0x33}},
        {MSwap::MACHINE_ORDER ^ 3, {0x11, 0x22, 0x33, 0x44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.order));
        PersistentProperties set;
        set.Insert(L"u", Prop<uint32_t>(0x11223344u));
        const std::vector<unsigned char> bytes = Save(set, c.order);
        ASSERT_GE(bytes.size(), 4u);
        // The value is the last field of a record with a single property, so the final four bytes
        // are the number itself, whatever precedes it.
        EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 4, bytes.end()), c.value);
        PersistentProperties back;
        ASSERT_TRUE(Load(back, bytes, c.order));
        EXPECT_EQ(back.GetUnsigned(L"u", 0), 0x11223344u);
    }
}
