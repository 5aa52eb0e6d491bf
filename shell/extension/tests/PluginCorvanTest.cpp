/*
 * Tests the plug-in on project files written into a temporary folder. The fixture's helpers make a
 * file, ask for its thumbnail or tip and hand back the result. The cases cover the stretched
 * picture, the requests that must give no bitmap, the text of the tip and the menu entry.
 */
#include "shellext/PluginCorvan.h"
#include <fstream>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "platform/gdiplus/ImageDecode.h"
#include "shellext/tests/ProjectFixtures.h"

namespace {

using shelltest::ProjectSpec;
using shelltest::Wide;

// GoogleTest builds a new fixture for each test, so the plug-in starts without files or size.
class PluginCorvanTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_temp.IsValid()); }
    std::string Make(const std::string& name, const ProjectSpec& spec)
    {
        EXPECT_TRUE(shelltest::WriteProject(m_temp.Path(), name, spec)) << name;
        return m_temp.Path() + "/" + name;
    }
    // Calls the plug-in in the order it needs: files, size, bitmap. With files false the list is
    // left as it was. The caller deletes the bitmap.
    HBITMAP Thumbnail(const std::string& path, int w, int h, bool files = true)
    {
        if (files)
            m_plugin.SetFiles({Wide(path)});
        const SIZE size{w, h};
        m_plugin.SetSize(&size);
        return m_plugin.GetThumbnail(Wide(path));
    }
    std::wstring Tip(const std::string& path)
    {
        // A marker that shows whether GetTipText wrote to the string at all.
        std::wstring tip = L"unchanged";
        m_plugin.GetTipText(tip, Wide(path));
        return tip;
    }

    testsupport::TempFolder m_temp{"corvan-shellext-"};
    PluginCorvan m_plugin;
};

// Reads one pixel through a memory DC. The bitmap must not be selected into another DC, and it is
// taken out again so that the caller can delete it.
COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST_F(PluginCorvanTest, ThumbnailIsThePreviewStretchedToTheRequestedSizeInPlainAndArchivedFiles)
{
    for (const bool archived : {false, true}) {
        ProjectSpec spec;
        spec.archived = archived;
        const std::string path = Make(archived ? "a.corvan" : "p.corvan", spec);
        HBITMAP bitmap = Thumbnail(path, 90, 120);
        ASSERT_NE(bitmap, nullptr) << archived;
        BITMAP info{};
        ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 90);
        EXPECT_EQ(info.bmHeight, 120);
        // A 2:1 picture fills a 3:4 square from corner to corner: stretched, not boxed.
        EXPECT_TRUE(shelltest::NearColour(PixelOf(bitmap, 0, 0), spec.upper)) << archived;
        // The colours meet at half height, row 60 of 120, so row 50 is still upper and row 70
        // already lower. Boxed at 2:1, the picture would be only 45 rows high and miss the
        // corners.
        EXPECT_TRUE(shelltest::NearColour(PixelOf(bitmap, 89, 50), spec.upper)) << archived;
        EXPECT_TRUE(shelltest::NearColour(PixelOf(bitmap, 45, 70), spec.lower)) << archived;
        EXPECT_TRUE(shelltest::NearColour(PixelOf(bitmap, 89, 119), spec.lower)) << archived;
        DeleteObject(bitmap);
    }
}

TEST_F(PluginCorvanTest, NoThumbnailWithoutFileListPictureReadableFileOrSensibleSize)
{
    const std::string good = Make("good.corvan", ProjectSpec{});
    ProjectSpec bare;
    bare.picture = false;
    bare.entries = {{L"A", L"1"}};
    const std::string nopicture = Make("bare.corvan", bare);
    // Starts with the signature of a ZIP entry, so the file looks like an archive but cannot be
    // read as one.
    std::ofstream(m_temp.Path() + "/junk.corvan") << "PK\x03\x04 not an archive";
    // Has to come before the other requests, as the plug-in keeps the file list they set.
    EXPECT_EQ(Thumbnail(good, 32, 32, false), nullptr) << "before SetFiles";

    struct Case {
        const char* what;
        std::string path;
        int w, h;
    };
    // The folder exists and so gets past the path check; the read has to refuse it. The last size
    // is 2^40 pixels, which 32-bit arithmetic would see as 0.
    const Case cases[] = {
        {"no picture", nopicture, 32, 32},
        {"damaged", m_temp.Path() + "/junk.corvan", 32, 32},
        {"missing", m_temp.Path() + "/missing.corvan", 32, 32},
        {"folder", m_temp.Path(), 32, 32},
        {"zero width", good, 0, 32},
        {"negative height", good, 32, -4},
        {"more pixels than a picture may hold", good, 1 << 20, 1 << 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Thumbnail(c.path, c.w, c.h), nullptr) << c.what;
    // The same file that gives no thumbnail still gives its tip.
    EXPECT_EQ(Tip(nopicture), L"A: 1") << "the tip needs no picture";
}

TEST_F(PluginCorvanTest, TipListsTheEntriesOneALineAndNothingElse)
{
    ProjectSpec two;
    two.entries = {{L"A", L"1"}, {L"B", L"2"}};
    two.list = true;
    ProjectSpec lists;
    lists.list = true;
    ProjectSpec none;
    struct Case {
        const char* name;
        ProjectSpec spec;
        std::wstring tip;
    };
    // The second file sets list but has no entries and the third has neither; both must leave the
    // marker in place, as must the missing file below.
    const Case cases[] = {
        {"two.corvan", two, L"A: 1\nB: 2"},
        {"lists.corvan", lists, L"unchanged"},
        {"none.corvan", none, L"unchanged"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tip(Make(c.name, c.spec)), c.tip) << c.name;
    EXPECT_EQ(Tip(m_temp.Path() + "/missing.corvan"), L"unchanged");
}

TEST_F(PluginCorvanTest, OneTestEntryThatDoesNothing)
{
    std::unique_ptr<HvnShellExtension::IPlugin> plugin = CreateCorvanPlugin();
    // Cross-casts from IPlugin, the way the router finds a capability.
    EXPECT_NE(dynamic_cast<HvnShellExtension::IThumbnail*>(plugin.get()), nullptr);
    EXPECT_NE(dynamic_cast<HvnShellExtension::IQueryInfo*>(plugin.get()), nullptr);
    auto* menu = dynamic_cast<HvnShellExtension::IContextMenu*>(plugin.get());
    ASSERT_NE(menu, nullptr);

    // Starts with a foreign entry to show that GetMenuItems appends and does not replace.
    std::vector<HvnShellExtension::MenuItem> items{{7, L"earlier"}};
    menu->GetMenuItems(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].id, 0);
    EXPECT_EQ(items[1].text, L"Test");
    EXPECT_TRUE(menu->RunCommand(0));
    EXPECT_FALSE(menu->RunCommand(1));
    std::wstring help = L"kept";
    // A refused id must leave the caller's text alone.
    EXPECT_FALSE(menu->GetHelpText(help, 1));
    EXPECT_EQ(help, L"kept");
    EXPECT_TRUE(menu->GetHelpText(help, 0));
    EXPECT_EQ(help, L"Execute command Test");
}

} // namespace
