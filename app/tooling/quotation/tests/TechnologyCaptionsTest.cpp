// The technology's captions: defaults, the XML form, the "Labels" exchange and comparison.
#include <string>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/strings/MString.h"
#include "platform/win/files/Registry.h"
#include "tooling/quotation/TechnologyCaptions.h"

namespace {

const std::wstring& Caption(const CPricoraLabels& labels, const wchar_t* element)
{
    const std::wstring* caption = labels.Find(element);
    static const std::wstring missing = L"<missing>";
    return caption ? *caption : missing;
}

// Gives 0 both for a key that cannot be opened and for one without values.
size_t ValueCount(HKEY root, const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    size_t n = 0;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // RegEnumValueW takes the buffer size here and overwrites it with the length of the name
        // it found. Set once outside the loop, it would shrink after a short name and make a
        // longer one fail, ending the count early.
        DWORD chars = 256;
        if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        ++n;
    }
    RegCloseKey(key);
    return n;
}

} // namespace

TEST(TechnologyCaptions, DefaultsShareTheCounterpartsTexts)
{
    const CPricoraLabels labels;
    EXPECT_EQ(Caption(labels, L"DimensionX"), L"Length (X)");
    EXPECT_EQ(Caption(labels, L"GraniteSize1"), Caption(labels, L"CopperSize1"));
    EXPECT_EQ(Caption(labels, L"GraniteComplexity2"), Caption(labels, L"CopperComplexity2"));
    EXPECT_EQ(Caption(labels, L"SurfaceRequirementsLower0"), Caption(labels, L"SurfaceRequirementsUpper0"));
    EXPECT_FALSE(Caption(labels, L"SurfaceRequirementsUpper0").empty());
    EXPECT_EQ(labels.Find(L"dimensionx"), nullptr) << "element names are exact";
    // Option indices pick the family's captions; outside the family there is none.
    EXPECT_EQ(labels.Option(CaptionFamily::Gate, 6), Caption(labels, L"Gate6"));
    EXPECT_EQ(labels.Option(CaptionFamily::SurfaceRequirementsLower, 5), Caption(labels, L"SurfaceRequirementsLower5"));
    // Index 7 is one past Gate6 and -1 lies below the first caption. Both must give an empty text,
    // not a caption of a neighbouring family.
    EXPECT_EQ(labels.Option(CaptionFamily::Gate, 7), L"");
    EXPECT_EQ(labels.Option(CaptionFamily::Ribs, -1), L"");
}

TEST(TechnologyCaptions, XmlKeepsMarkupCharactersAndEveryCaption)
{
    CPricoraLabels written;
    *written.Find(L"Draft") = L"Draft < 1\u00b0 & more";
    *written.Find(L"SetupTimeBatch") = L"";
    quotationtest::XmlFile file;
    ASSERT_TRUE(file.Write(written));
    EXPECT_EQ(file.Text().find("<Draft>Draft < 1"), std::string::npos) << "escaped";
    // Gate0 is altered before reading, so the comparison passes only if the file's text replaces
    // what the object held. The empty SetupTimeBatch must likewise come back empty.
    CPricoraLabels read;
    *read.Find(L"Gate0") = L"changed";
    file.Read(read);
    EXPECT_EQ(read.captions, written.captions);
    EXPECT_EQ(Caption(read, L"Draft"), L"Draft < 1\u00b0 & more");
}

TEST(TechnologyCaptions, ComparisonIgnoresLetterCaseOnly)
{
    const CPricoraLabels a;
    CPricoraLabels b;
    *b.Find(L"DimensionX") = L"LENGTH (x)";
    *b.Find(L"Gate3") = L"pin-POINT gate";
    EXPECT_TRUE(a.Equals(b));
    *b.Find(L"TotalCost2nd") = L"Total cost ";
    EXPECT_FALSE(a.Equals(b));
}

TEST(TechnologyCaptions, TheLabelsSubkeyGivesItsValuesAndTakesTheMissingOnes)
{
    quotationtest::PrivateRegistry registry;
    const wchar_t* technology = L"SOFTWARE\\Harrowgrove\\Tests\\Technology";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, technology, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);

    // Without the subkey nothing changes and nothing is made.
    CPricoraLabels labels;
    *labels.Find(L"Gate1") = L"mine";
    // The caller gets an error when the subkey is absent, yet the captions stay usable as they
    // were.
    EXPECT_NE(labels.ExchangeWithRegistry(key), ERROR_SUCCESS);
    EXPECT_EQ(Caption(labels, L"Gate1"), L"mine");
    HKEY probe = nullptr;
    EXPECT_NE(RegOpenKeyExW(key, L"Labels", 0, KEY_READ, &probe), ERROR_SUCCESS);

    // Saving this one value also creates the "Labels" subkey. Its value names differ from the
    // element names: "DELTA X" belongs to DimensionX, and "gate 1" below to Gate1.
    MString(L"Extent along X").SAVE_REG_STRING(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\Tests\\Technology\\Labels",
                                               L"DELTA X");
    EXPECT_EQ(labels.ExchangeWithRegistry(key), ERROR_SUCCESS);
    EXPECT_EQ(Caption(labels, L"DimensionX"), L"Extent along X");
    EXPECT_EQ(Caption(labels, L"Gate1"), L"mine");
    // One value was there beforehand, so the exchange added the other 110. It wrote the object's
    // current texts, which is why "mine" is found for Gate1 rather than the default.
    EXPECT_EQ(ValueCount(key, L"Labels"), 111u);
    MString text;
    ASSERT_TRUE(text.LOAD_REG_STRING(key, L"Labels", L"gate 1"));
    EXPECT_EQ(std::wstring(text.C_STR()), L"mine");

    // A second exchange reads all back unchanged, whatever the captions held meanwhile.
    CPricoraLabels again;
    EXPECT_EQ(again.ExchangeWithRegistry(key), ERROR_SUCCESS);
    EXPECT_EQ(again.captions, labels.captions);
    EXPECT_EQ(ValueCount(key, L"Labels"), 111u);
    RegCloseKey(key);
}
