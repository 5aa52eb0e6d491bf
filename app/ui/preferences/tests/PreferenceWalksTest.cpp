// Registry import, change detection and collections of the typed elements, one element at a
// time and through a chapter's walks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/settings/COXRegistry.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "ui/preferences/elements/PreferenceElements.h"
#include "xmlpersist/xml/PreferenceTree.h"

namespace {

const wchar_t* const kKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\Test";

// A private key store holding the given string values under kKey.
class RegistryRoot {
public:
    explicit RegistryRoot(std::vector<std::pair<const wchar_t*, const wchar_t*>> values)
    {
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        COXRegistry reg;
        reg.Connect(HKEY_CURRENT_USER);
        EXPECT_TRUE(reg.CheckAndOpenKeyForWrite(kKey));
        for (const auto& [name, text] : values)
            EXPECT_TRUE(reg.SetStringValue(name, text));
        registry.Connect(HKEY_CURRENT_USER);
    }
    const testsupport::TempFolder& Folder() const { return m_folder; }

    COXRegistry registry;

private:
    testsupport::TempFolder m_folder{"prefs-reg-"};
};

struct Chapter : CPreferencesChapterRP {
    explicit Chapter(const wchar_t* tag = L"chapter") : CPreferencesChapterRP(tag) {}
    void OnRegistryRead() override { ++hooks; }
    int hooks = 0;
};

struct Root : CPreferenceRoot {
    Root() : CPreferenceRoot(L"preferences") {}
    using CPreferenceChapter::_Insert;
};

MFontMillimeters FontOf(LONG height, const wchar_t* face, float size)
{
    MFontMillimeters font;
    LOGFONTW f{};
    f.lfHeight = height;
    MLogFont::SetFaceName(f, face);
    font.SetLogFont(f);
    font.SetSize(size);
    return font;
}

} // namespace

// The element skips its field index of blanks and loads the rest; any missing step fails and
// leaves the value alone.
TEST(PreferenceRegistryImport, FieldsOfTheRegistryStringReachTheElement)
{
    RegistryRoot root({{L"Triple", L"1 0 1"}, {L"Text", L"two words"}, {L"Pair", L"3.5 7"}});
    const struct {
        const wchar_t* name;
        int32_t ownIndex;
        int32_t givenIndex;
        bool imported;
        int32_t value;
    } rows[] = {
        {L"Triple", 2, -1, true, 1},  {L"Triple", 0, -1, true, 1},    {L"Triple", 1, -1, true, 0},
        {L"Triple", 3, -1, false, 42}, {L"Triple", 0, 3, false, 42},  {L"Missing", 0, -1, false, 42},
        {L"", 0, -1, false, 42},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.ownIndex << " " << r.givenIndex);
        CPreferencesElementSimpleRP<int32_t> e(42, L"e", kKey, r.name, r.ownIndex);
        EXPECT_EQ(e.ReadFromRegistry(root.registry, nullptr, nullptr, r.givenIndex), r.imported);
        EXPECT_EQ(e.GetValue(), r.value);
    }
    // A given key and name stand in for an element without its own.
    CPreferencesElementSimpleRP<std::wstring> text(L"none", L"t");
    EXPECT_FALSE(text.ReadFromRegistry(root.registry, nullptr, nullptr, -1));
    EXPECT_TRUE(text.ReadFromRegistry(root.registry, kKey, L"Text", 0));
    EXPECT_EQ(text.GetValue(), L"two words");
    CPreferencesElementDualRP<float> dual(1, 2, L"d", kKey, L"Pair");
    EXPECT_TRUE(dual.ReadFromRegistry(root.registry, nullptr, nullptr, -1));
    EXPECT_FLOAT_EQ(dual.GetValue(0), 3.5f);
    EXPECT_FLOAT_EQ(dual.GetValue(1), 7);
    // Materials always read the part colours' key.
    CPreferencesElementSimpleRP<MMaterial> material(MMaterial(), L"m", L"Triple");
    EXPECT_FALSE(material.ReadFromRegistry(root.registry, nullptr, nullptr, -1));
}

// A chapter's walk reaches sub-chapters and elements with their own sources, then its hook.
TEST(PreferenceRegistryImport, TheChapterWalkImportsEveryElementOfItsSubTree)
{
    RegistryRoot root({{L"Count", L"9"}, {L"Flag", L"0"}});
    Chapter top;
    auto* sub = static_cast<Chapter*>(top.AddChapter(std::make_unique<Chapter>(L"sub")));
    auto* count = top.AddElement<CPreferencesElementSimpleRP<int32_t>>(1, L"count", kKey, L"Count");
    auto* flag = sub->AddElement<CPreferencesElementSimpleRP<bool>>(true, L"flag", kKey, L"Flag");
    auto* none = sub->AddElement<CPreferencesElementSimpleRP<double>>(2.5, L"none");
    EXPECT_TRUE(top.ReadFromRegistry(root.registry));
    EXPECT_EQ(count->GetValue(), 9);
    EXPECT_FALSE(flag->GetValue());
    EXPECT_EQ(none->GetValue(), 2.5);
    EXPECT_EQ(top.hooks, 1);
    EXPECT_EQ(sub->hooks, 1);
}

// A change counts until the next snapshot, also where the one-byte checksum stays the same.
TEST(PreferenceMonitoring, ChangesShowUntilTheNextSnapshotAndTheFilterNarrowsThem)
{
    Chapter top;
    auto* sub = top.AddChapter(std::make_unique<Chapter>(L"sub"));
    auto* colour = sub->AddElement<CPreferencesElementSimpleRP<MColor>>(MColor(1, 0, 0, 1), L"colour_a");
    auto* name = top.AddElement<CPreferencesElementSimpleRP<std::wstring>>(L"ab", L"name");
    auto* width = top.AddElement<CPreferencesElementDualRP<int32_t>>(20000, 20320, L"width");
    EXPECT_EQ(colour->GetMonitorSnapshot(), 255);
    top.TakeMonitorSnapshot();
    EXPECT_FALSE(top.HasMonitoredChanges());

    // Swapped channels and swapped letters keep the checksum but are changes.
    const uint8_t before = colour->GetMonitorChecksum();
    colour->SetValue(MColor(0, 1, 0, 1));
    EXPECT_EQ(colour->GetMonitorChecksum(), before);
    EXPECT_TRUE(top.HasMonitoredChanges());
    EXPECT_TRUE(top.HasMonitoredChanges(L"colour"));
    EXPECT_FALSE(top.HasMonitoredChanges(L"name"));
    top.TakeMonitorSnapshot();
    name->SetValue(L"ba");
    EXPECT_TRUE(top.HasMonitoredChanges(L"am"));
    EXPECT_FALSE(top.HasMonitoredChanges(L"colour"));
    top.TakeMonitorSnapshot();
    width->SetValue(1, 20321);
    EXPECT_TRUE(top.HasMonitoredChanges(L"width"));
    width->SetValue(1, 20320);
    EXPECT_FALSE(top.HasMonitoredChanges());

    // Height and width swapped keep a font's checksum; the change still shows.
    auto* font = top.AddElement<CPreferencesElementSimpleRP<MFontMillimeters>>(FontOf(7, L"Tahoma", 2), L"font");
    top.TakeMonitorSnapshot();
    const uint8_t fontBefore = font->GetMonitorChecksum();
    MFontMillimeters swapped = font->GetValue();
    LOGFONTW f = swapped.GetLogFont();
    std::swap(f.lfHeight, f.lfWidth);
    swapped.SetLogFont(f);
    font->SetValue(swapped);
    EXPECT_EQ(font->GetMonitorChecksum(), fontBefore);
    EXPECT_TRUE(top.HasMonitoredChanges(L"font"));
    EXPECT_FALSE(top.HasMonitoredChanges(L"width"));
}

// The checksum folds the value's bytes as held in memory: strings as UTF-16 code units.
TEST(PreferenceMonitoring, TheChecksumIsTheExclusiveOrOfTheValueBytes)
{
    using namespace preferencetext;
    const struct {
        uint8_t checksum;
        uint8_t expected;
    } rows[] = {
        {CPreferencesElementSimpleRP<bool>(true, L"b").GetMonitorChecksum(), 1},
        {CPreferencesElementSimpleRP<int32_t>(0x01020304, L"i").GetMonitorChecksum(), 1 ^ 2 ^ 3 ^ 4},
        {CPreferencesElementSimpleRP<std::wstring>(L"A\U0001F600", L"s").GetMonitorChecksum(),
         uint8_t(0x41 ^ 0x3D ^ 0xD8 ^ 0x00 ^ 0xDE)},
        {CPreferencesElementDualRP<int32_t>(0x10, 0x01, L"d").GetMonitorChecksum(), 0x11},
        {CPreferencesElementSimpleRP<float>(1.0f, L"f").GetMonitorChecksum(), 0x80 ^ 0x3F},
        // A font field by field: the logical font with its UTF-16 face, the colour's four
        // -1.0 (their bytes cancel), the millimetre height.
        {CPreferencesElementSimpleRP<MFontMillimeters>(MFontMillimeters(), L"fresh").GetMonitorChecksum(), 0},
        {CPreferencesElementSimpleRP<MFontMillimeters>(FontOf(0x0102, L"A\U0001F600", 1.0f), L"font")
             .GetMonitorChecksum(),
         uint8_t(0x01 ^ 0x02 ^ 0x41 ^ 0x3D ^ 0xD8 ^ 0x00 ^ 0xDE ^ 0x80 ^ 0x3F)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.checksum, r.expected);
}

// A collection present in the file is emptied first; an absent one keeps its items.
TEST(PreferenceCollections, AFileReplacesTheItemsOfTheCollectionsItHolds)
{
    struct Label : CPreferencesChapterRP {
        Label() : CPreferencesChapterRP(L"Label")
        {
            text = AddElement<CPreferencesElementSimpleRP<std::wstring>>(L"", L"text");
        }
        CPreferencesElementSimpleRP<std::wstring>* text;
    };
    Root root;
    CPreferencesElementCollectionSimpleRP<uint32_t> colours(L"CustomColors");
    CPreferencesElementCollectionSimpleRP<std::wstring> names(L"Names");
    CPreferencesElementCollectionSimpleRP<float> kept(L"Kept");
    CPreferencesElementCollectionChapterRP<Label> labels(L"Labels");
    for (CPreferenceElement* e : std::initializer_list<CPreferenceElement*>{&colours, &names, &kept, &labels})
        root._Insert(e);
    colours.AppendValue(1);
    names.AppendValue(L"old");
    kept.AppendValue(2.5f);
    labels.CreateItem();

    testsupport::TempFolder folder("prefs-coll-");
    std::filesystem::path file = std::filesystem::path(folder.Path()) / "c.xml";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("<preferences><CustomColors><Item>255</Item><Item>65280</Item></CustomColors><Names/>"
                   "<Labels><Label><text>a &amp; b</text></Label><Label><text>c</text></Label></Labels>"
                   "</preferences>",
                   f);
        std::fclose(f);
    }
    ASSERT_TRUE(root.Load(hvn::win::Utf8ToWide(file.string())));
    EXPECT_EQ(colours.GetValues(), (std::vector<uint32_t>{255, 65280}));
    EXPECT_TRUE(names.GetValues().empty());
    EXPECT_EQ(kept.GetValues(), (std::vector<float>{2.5f}));
    ASSERT_EQ(labels.GetItems().size(), 2u);
    EXPECT_EQ(labels.GetItem(0)->text->GetValue(), L"a & b");
    EXPECT_EQ(labels.GetItem(1)->text->GetValue(), L"c");
    // Reset empties a collection; the items are plain elements with the item tag.
    EXPECT_EQ(colours.GetItems()[0]->GetTag(), L"Item");
    colours.ResetToDefault();
    EXPECT_TRUE(colours.GetItems().empty());
}
