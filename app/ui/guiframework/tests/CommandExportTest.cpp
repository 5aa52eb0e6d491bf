// The command reference "Commands.xml" and its pictures: the file to the byte (mark,
// declaration, stylesheet, no white space), groups in order, images and keys, the pictures'
// pixels, captions made safe as file names, and a second export that replaces the first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "guicontrols/tests/GuiTestSupport.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/mfc/CWnd.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Resource.h"
#include "ui/guiframework/CommandListExport.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"

namespace {

using guiframeworktest::ControllerScope;
using guiframeworktest::TestRegistrar;

// A file that cannot be opened reads as an empty vector.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The UTF-16LE text after the byte-order mark.
std::wstring ReadList(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::wstring text;
    // Starts behind the two bytes of the mark and joins low and high byte, so 3C 00 becomes '<'.
    // An odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += wchar_t(bytes[i] | (bytes[i + 1] << 8));
    return text;
}

// Four commands of one registrar: Open with a blue toolbar image, File.Save with a green one, and
// two View commands without an image. Captions and keys are written straight into the registry's
// records once Build has run.
class CommandExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Version 1, cells of 16 by 16, two items with the local ids 50 and 51: Open takes the
        // first cell of the bitmap, File.Save the second.
        const uint16_t bar[] = {1, 16, 16, 2, 50, 51};
        std::vector<COLORREF> pixels(32 * 16, RGB(0, 0, 255));
        // Columns 16 to 31 are the second cell. The two colours tell the images apart, so a
        // picture cut from the wrong cell shows.
        for (int y = 0; y < 16; ++y)
            for (int x = 16; x < 32; ++x)
                pixels[size_t(y) * 32 + size_t(x)] = RGB(0, 160, 0);
        bitmap = guitest::BitmapResource(32, 16, pixels);
        hvn::win::RegisterResource(module.Handle(), RT_TOOLBAR, L"TOOLBAR::ONE", bar, sizeof bar);
        hvn::win::RegisterResource(module.Handle(), RT_BITMAP, L"TOOLBAR::ONE", bitmap.data(), bitmap.size());
        ASSERT_TRUE(main.CreateEx(0, L"Message", L"main", WS_POPUP, CRect(0, 0, 100, 50), nullptr, 0));
        scope.Controller().Init(&main, nullptr, nullptr);
        registrar =
            new TestRegistrar(nullptr, {{50, L"Open"}, {51, L"File.Save"}, {52, L"View.Zoom"}, {53, L"View.Pan"}});
        scope.Controller().AddRegistrar(registrar);
        scope.Controller().Build();
        registrar->RegisterToolbar(module.Handle(), L"TOOLBAR::ONE");
        MCommandInfoManager& registry = *scope.Controller().GetRegistry();
        MCommandInfo& open = *registry.FindCommandByName(L"Open");
        open.caption = L"&Open";
        // Two keys, to see one accelerator element for each in the list: Ctrl+O and the virtual
        // key 0x72, which is F3.
        open.keys = {MCommandKey{0, uint8_t(FVIRTKEY | FCONTROL), uint16_t('O')}, MCommandKey{0, FVIRTKEY, 0x72}};
        registry.FindCommandByName(L"File.Save")->caption = L"Save a/b..c";
        registry.FindCommandByName(L"View.Zoom")->caption = L"Zoom <in> & out";
        registry.FindCommandByName(L"View.Pan")->caption = L"Pan";
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the module handle and the bitmap's
        // bytes still exist when the resources are withdrawn.
        hvn::win::UnregisterResources(module.Handle());
        main.DestroyWindow();
    }

    // Members are destroyed in reverse order: the window and the controller go before the bitmap
    // and the module that their toolbar came from.
    guitest::ResourceModule module;
    std::vector<uint8_t> bitmap;
    ControllerScope scope;
    CWnd main;
    // Owned by the controller once it has been added, so it is not deleted here.
    TestRegistrar* registrar = nullptr;
    testsupport::TempFolder folder;
};

} // namespace

// The group is the part of the command's name before the dot; "Open" has none and falls under
// "(Unknown Command Group)". Groups come sorted by name, while Zoom stands before Pan, as they
// were registered. A command without an image has an empty images element and no image_index.
TEST_F(CommandExport, TheListIsWrittenToTheByteWithGroupsInOrder)
{
    const std::filesystem::path root(folder.Path());
    // The folder "out" does not exist yet; the export has to create it.
    ASSERT_TRUE(scope.Controller().ExportCommands((root / "out").wstring()));
    const std::vector<uint8_t> bytes = ReadBytes(root / "out" / "Commands.xml");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    // The label keeps the caption as it is apart from XML escapes, while the picture's path uses
    // the safe file name: "Save a/b..c" against "Save a_b_c". An ampersand is legal in a file name
    // and is only escaped.
    const std::wstring expected =
        L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>"
        L"<?xml-stylesheet type=\"text/xsl\" href=\"commands.xsl\"?>"
        L"<commands>"
        L"<group><label>(Unknown Command Group)</label>"
        L"<command><label>&amp;Open</label><description></description><tooltip></tooltip><image_index>0</image_index>"
        L"<images><image_normal>images/&amp;Open_normal.png</image_normal>"
        L"<image_normal>images/&amp;Open_normal.png</image_normal></images>"
        L"<accelerator>Ctrl+O</accelerator><accelerator>F3</accelerator></command></group>"
        L"<group><label>File</label>"
        L"<command><label>Save a/b..c</label><description></description><tooltip></tooltip>"
        L"<image_index>1</image_index><images><image_normal>images/Save a_b_c_normal.png</image_normal>"
        L"<image_normal>images/Save a_b_c_normal.png</image_normal></images></command></group>"
        // The separator is a command of the registry too.
        L"<group><label>Gui</label><command><label></label><description></description><tooltip></tooltip>"
        L"<images></images></command></group>"
        L"<group><label>View</label>"
        L"<command><label>Zoom &lt;in&gt; &amp; out</label><description></description><tooltip></tooltip>"
        L"<images></images></command>"
        L"<command><label>Pan</label><description></description><tooltip></tooltip><images></images></command>"
        L"</group></commands>";
    EXPECT_EQ(ReadList(root / "out" / "Commands.xml"), expected);
    const std::string list = (root / "out" / "Commands.xml").string();
    // Needs xmllint on the search path and a shell that takes single quotes; exit code 0 means
    // that the file parsed as well-formed XML.
    EXPECT_EQ(std::system(("xmllint --noout '" + list + "'").c_str()), 0) << "an outside reader takes the file";
}

TEST_F(CommandExport, PicturesAreTheImageInAFrameOnGreyAndASecondExportReplacesAll)
{
    const std::filesystem::path root(folder.Path());
    const std::filesystem::path picture = root / "images" / "Save a_b_c_normal.png";
    for (int round = 0; round < 2; ++round) {
        // The second round starts from files that hold only "old", so the checks below pass only
        // if both are written anew.
        if (round == 1) {
            std::ofstream(root / "Commands.xml", std::ios::trunc) << "old";
            std::ofstream(picture, std::ios::trunc) << "old";
        }
        ASSERT_TRUE(ExportCommandList(*scope.Controller().GetRegistry(), root.wstring()));
        EXPECT_EQ(ReadBytes(root / "Commands.xml")[0], 0xFF) << round;
        hvn::gdiplus::DecodedImage image;
        const std::vector<uint8_t> png = ReadBytes(picture);
        ASSERT_TRUE(hvn::gdiplus::DecodePng(png.data(), png.size(), image)) << round;
        // 16 pixels of image plus, on each side, one of ground and one of frame: 16 + 2 * 2 = 20.
        // The image therefore covers 2 to 17, and 18 is ground again.
        ASSERT_EQ(image.width, 20u);
        ASSERT_EQ(image.height, 20u);
        // The mask drops the top byte of the pixel, so only the colour is compared.
        auto at = [&](int x, int y) { return image.pixels[size_t(y) * 20 + size_t(x)] & 0xFFFFFFu; };
        EXPECT_EQ(at(0, 0), 0xFFFFFFu) << "white at the top left";
        EXPECT_EQ(at(19, 19), 0x808080u) << "grey at the bottom right";
        EXPECT_EQ(at(1, 1), 0xC8C8C8u) << "the ground";
        EXPECT_EQ(at(2, 2), 0x00A000u) << "the command's own image at (2, 2)";
        EXPECT_EQ(at(17, 17), 0x00A000u);
        EXPECT_EQ(at(18, 18), 0xC8C8C8u);
    }
    EXPECT_FALSE(std::filesystem::exists(root / "images" / "Zoom <in> & out_normal.png")) << "no image, no picture";
}

TEST_F(CommandExport, CaptionsBecomeSafeFileNamesAndAnUnwritableListAnswersFalse)
{
    // Each forbidden character or control character becomes one underscore, and each pair of dots
    // becomes one too, read from the left: in "x..y...z" the three dots give "_" for the first two
    // and keep the third. A single dot stays.
    const struct {
        const wchar_t* caption;
        const wchar_t* name;
    } cases[] = {
        {L"Plain", L"Plain"},      {L"a/b\\c", L"a_b_c"},     {L"..", L"_"},
        {L"x..y...z", L"x_y_.z"},  {L"<>:\"|?*", L"_______"}, {L"tab\there", L"tab_here"},
        {L"&Open...", L"&Open_."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandPictureName(c.caption), c.name) << c.caption;

    const std::filesystem::path root(folder.Path());
    std::filesystem::create_directories(root / "blocked" / "Commands.xml"); // a folder where the file goes
    EXPECT_FALSE(ExportCommandList(*scope.Controller().GetRegistry(), (root / "blocked").wstring()));
    EXPECT_TRUE(std::filesystem::exists(root / "blocked" / "images" / "&Open_normal.png")) << "pictures all the same";

    // The opposite case to the one above. The list and the pictures are each attempted even if the
    // other fails, and the answer is true only when both were written.
    std::filesystem::create_directories(root / "nopictures");
    std::ofstream(root / "nopictures" / "images") << "a file where the pictures' folder goes";
    EXPECT_FALSE(ExportCommandList(*scope.Controller().GetRegistry(), (root / "nopictures").wstring()))
        << "pictures that cannot be saved are a failure";
    EXPECT_TRUE(std::filesystem::exists(root / "nopictures" / "Commands.xml")) << "the list all the same";
}

TEST_F(CommandExport, CaptionsMeetingInOneNameKeepTheirOwnPicturesAndBadInputAnswersFalse)
{
    MCommandInfoManager& registry = *scope.Controller().GetRegistry();
    const std::filesystem::path root(folder.Path());
    // Tells whose picture a file holds: (2, 2) is the first pixel of the image itself, green for
    // File.Save and blue for Open. The width is checked first because the index 2 * 20 + 2 counts
    // on rows of 20 pixels.
    auto greenAt22 = [&](const std::filesystem::path& path) {
        hvn::gdiplus::DecodedImage image;
        const std::vector<uint8_t> png = ReadBytes(path);
        return hvn::gdiplus::DecodePng(png.data(), png.size(), image) && image.width == 20u &&
               (image.pixels[2 * 20 + 2] & 0xFFFFFFu) == 0x00A000u;
    };
    const MCommandInfo& save = *registry.FindCommandByName(L"File.Save");
    // Open's "A/B" becomes "A_B"; these three become "a_b", "A_B" and "a_B", which are the same
    // name where case does not count.
    for (const wchar_t* caption : {L"a:b", L"A..B", L"a_B"}) {
        // The later command gets its global id into the file name: with the id 10001, "a:b" would
        // give "images/a_b_10001_normal.png".
        const std::wstring later =
            L"images/" + CommandPictureName(caption) + L"_" + std::to_wstring(save.globalId) + L"_normal.png";
        registry.FindCommandByName(L"Open")->caption = L"A/B";
        registry.FindCommandByName(L"File.Save")->caption = caption;
        // Pictures of the round before must not satisfy the checks of this one.
        std::filesystem::remove_all(root / "images");
        ASSERT_TRUE(ExportCommandList(registry, root.wstring())) << caption;
        const std::wstring list = ReadList(root / "Commands.xml");
        EXPECT_NE(list.find(L"<image_normal>images/A_B_normal.png</image_normal>"), std::wstring::npos) << caption;
        EXPECT_NE(list.find(L"<image_normal>" + later + L"</image_normal>"), std::wstring::npos) << caption;
        EXPECT_FALSE(greenAt22(root / "images" / "A_B_normal.png")) << caption << ": the first keeps its blue image";
        EXPECT_TRUE(greenAt22(root / hvn::win::ToFsPath(later))) << caption;
    }

    EXPECT_FALSE(ExportCommandList(registry, L"")) << "no folder, no list";
    // 0xD800 is the first half of a surrogate pair; without its second half the caption is not
    // valid UTF-16.
    const wchar_t lone[] = {L'x', static_cast<wchar_t>(0xD800), 0};
    registry.FindCommandByName(L"View.Pan")->caption = lone;
    EXPECT_FALSE(ExportCommandList(registry, root.wstring())) << "a lone surrogate is refused, not thrown";
    // One past the last Unicode code point, 0x10FFFF: a wchar_t of 32 bits can hold it, but UTF-16
    // has no way to write it.
    registry.FindCommandByName(L"View.Pan")->caption = std::wstring(1, static_cast<wchar_t>(0x110000));
    EXPECT_FALSE(ExportCommandList(registry, root.wstring()));
}
