// The part pictures: JPEG files of the asked size that an outside reader accepts, showing
// the part on the background, with the scene's camera, modes, placement and part renderer
// given back; the result codes; file names from folders and part names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "../../model/scene/tests/SaxTestSupport.h"
#include "../../model/scene/tests/SceneTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/RasterDC.h"
#include "reports/ReportServices.h"
#include "reports/pictures/SnapshotRenderer.h"
#include "reports/tags/PartTags.h"

namespace {

using namespace reports;
namespace fs = std::filesystem;

// Cubes and view windows are given in whole steps, ten thousand to the millimetre.
constexpr int32_t kMm = 10000;

// Reads the file unchanged, in binary mode. A file that cannot be opened gives an empty vector, so
// two missing files would compare equal; callers check first that the picture was written.
std::vector<uint8_t> ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What ImageMagick reads: format and size ("JPEG 64x48"), empty when it cannot.
std::string Identify(const fs::path& file)
{
    // Without the tool the answer is a text that matches no expected size, so the check fails and
    // says why instead of passing unnoticed.
    if (std::system("command -v identify >/dev/null 2>&1") != 0)
        return "no identify";
    std::string out;
    // The quotes keep a name with a blank, such as "Left Bracket.jpg", in one piece. Error output
    // is thrown away, so an unreadable file leaves the text empty.
    if (FILE* pipe = ::popen(("identify -format '%m %wx%h' '" + file.string() + "' 2>/dev/null").c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// Scene with one part, "Bracket", a 20 mm cube reaching from -5 mm to 15 mm in x, and a temporary
// folder for the pictures.
class Snapshot : public ::testing::Test {
protected:
    Snapshot()
    {
        set = db.GetMainDataSet();
        folder = temp.Path();
        part = new CorvanCore::Part(scenetest::Cube(20 * kMm, -5 * kMm, 0, 0));
        part->SetName(L"Bracket");
        db.MoveItemToDataSet(set, part, false);
    }

    static PictureParameters Parameters(const wchar_t* options, int32_t width = 64, int32_t height = 48)
    {
        PictureParameters p;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. The size is set after the options are read, so the arguments
        // decide it.
        EXPECT_TRUE(ReadPictureOptions(p, options)) << options;
        p.width = width;
        p.height = height;
        return p;
    }
    std::wstring File(const char* name) const { return (folder / name).wstring(); }

    saxtest::MapPreferences prefs;
    CorvanCore::Application app;
    CorvanCore::Database& db = *app.GetDatabase();
    CorvanCore::DataSet* set = nullptr;
    CorvanCore::Part* part = nullptr;
    testsupport::TempFolder temp{"corvan-snapshot-"};
    fs::path folder;
};

TEST_F(Snapshot, PartPictureIsAJpegOfTheAskedSizeShowingThePart)
{
    // A reference to the data set's own camera, not a copy, so the getters below see whatever
    // rendering leaves behind. The angles and the 800 by 600 viewport differ from the picture's 64
    // by 48, which makes a missed restore show.
    CorvanCore::ViewPoint& camera = set->GetViewPoint();
    camera.SetAngles(10, 20, 30);
    camera.SetViewWindow(-10 * kMm, -10 * kMm, 20 * kMm, 20 * kMm);
    camera.SetViewportRect(0, 0, 800, 600);
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    ASSERT_NE(material, nullptr);
    material->SetViewMode(CorvanCore::PartMaterial::ShadedWireframe);
    CorvanCore::IntegerBox placement;
    // Taken before the first picture: each case compares the part's place with this box, so a
    // shift would show even if it built up over several pictures.
    part->GetBoundingBox(placement, false, MMTransformMatrix());
    CorvanCore::IDataItemRenderer* renderer = app.GetRenderers()->GetPartRenderer();

    // The options come in several spellings, "Unzoom" and "Unzm", with or without a blank after
    // the comma, and the last case has none at all. Each must be accepted.
    const struct {
        const char* file;
        const wchar_t* options;
    } cases[] = {
        {"front.jpg", L"StlView:Front,Shade,BgWhite,Unzoom"},
        {"iso.jpg", L"StlView:Iso, Shd Frm,BgBlack,Unzm"},
        {"view.jpg", L"StlView:"},
    };
    for (const auto& c : cases) {
        const PictureParameters p = Parameters(c.options);
        ASSERT_EQ(RenderPartPicture(*set, *part, File(c.file), p), kPictureWritten) << c.file;
        EXPECT_EQ(Identify(folder / c.file), "JPEG 64x48") << c.file;
        const std::vector<uint8_t> bytes = ReadBytes(folder / c.file);
        hvn::gdiplus::DecodedImage image;
        ASSERT_TRUE(hvn::gdiplus::DecodeJpeg(bytes.data(), bytes.size(), image)) << c.file;
        // Background 0 is black and any other value counts as white here, both fully opaque to
        // match the decoded pixels.
        const uint32_t background = p.background == 0 ? 0xFF000000u : 0xFFFFFFFFu;
        size_t differing = 0;
        for (uint32_t pixel : image.pixels) {
            const int dr = int(pixel >> 16 & 0xFF) - int(background >> 16 & 0xFF);
            // JPEG compression blurs colours slightly, so a pixel counts as drawn only when its
            // red differs from the background by more than 48 of 255.
            differing += std::abs(dr) > 48;
        }
        // 64 * 48 = 3072 pixels, and a twentieth of that is 153: more pixels than this must
        // differ.
        EXPECT_GT(differing, image.pixels.size() / 20) << c.file << ": the part is drawn, not only the background";

        double a[3];
        camera.GetAngles(a[0], a[1], a[2]);
        EXPECT_DOUBLE_EQ(a[0], 10) << c.file;
        EXPECT_DOUBLE_EQ(a[2], 30) << c.file;
        int32_t viewport[4];
        camera.GetViewportRect(viewport);
        EXPECT_EQ(viewport[2], 800) << c.file << ": the view's camera comes back";
        EXPECT_EQ(material->GetViewMode(), CorvanCore::PartMaterial::ShadedWireframe) << c.file;
        CorvanCore::IntegerBox now;
        part->GetBoundingBox(now, false, MMTransformMatrix());
        EXPECT_TRUE(now == placement) << c.file << ": the part goes back where it was";
        EXPECT_EQ(app.GetRenderers()->GetPartRenderer(), renderer) << c.file;
    }
}

TEST_F(Snapshot, ResultCodesQualityAndFileNames)
{
    PictureParameters p = Parameters(L"StlView:Top,Unzoom", 0, 48);
    // A width of 0 is turned down with its own code, and no file is left behind.
    EXPECT_EQ(RenderPartPicture(*set, *part, File("none.jpg"), p), kPictureBadSize);
    EXPECT_FALSE(fs::exists(folder / "none.jpg"));

    // Quality above 100, and negative, write as 100.
    p.width = 32;
    const struct {
        const char* file;
        int32_t quality;
    } qualities[] = {{"q100.jpg", 100}, {"q150.jpg", 150}, {"qneg.jpg", -3}};
    for (const auto& q : qualities) {
        p.quality = q.quality;
        ASSERT_EQ(RenderPartPicture(*set, *part, File(q.file), p), kPictureWritten) << q.file;
    }
    // Scene and size are the same, so equal quality gives equal bytes. Comparing whole files shows
    // that 150 and -3 were both written as 100.
    EXPECT_EQ(ReadBytes(folder / "q150.jpg"), ReadBytes(folder / "q100.jpg"));
    EXPECT_EQ(ReadBytes(folder / "qneg.jpg"), ReadBytes(folder / "q100.jpg"));

    // No partial file where it cannot be written.
    EXPECT_EQ(RenderPartPicture(*set, *part, File("missing/x.jpg"), p), kPictureNotWritten);
    EXPECT_FALSE(fs::exists(folder / "missing"));

    // A folder takes the part's name, its separators made blanks; the platform the machine's
    // name or "Untitled"; one file per part each part's name.
    part->SetName(L"Left/Bracket");
    auto* second = new CorvanCore::Part(scenetest::Cube(5 * kMm, 30 * kMm, 0, 0));
    second->SetName(L"Pin");
    db.MoveItemToDataSet(set, second, false);
    // The number picks what is shown: 0 and up a part by its index, -1 the whole platform, -2 the
    // selected part. Anything lower, or an index past the last part, gives false.
    EXPECT_TRUE(CreatePictureFiles(*set, 0, folder.wstring(), false, p));
    EXPECT_EQ(Identify(folder / "Left Bracket.jpg"), "JPEG 32x48");
    EXPECT_TRUE(CreatePictureFiles(*set, -1, folder.wstring(), false, p));
    EXPECT_EQ(Identify(folder / "Untitled.jpg"), "JPEG 32x48");
    // A folder of its own, because "Left Bracket.jpg" already exists in the first one and would
    // satisfy the check without a new file.
    const fs::path perPart = folder / "each";
    fs::create_directories(perPart);
    EXPECT_TRUE(CreatePictureFiles(*set, -1, perPart.wstring(), true, p));
    EXPECT_TRUE(fs::exists(perPart / "Left Bracket.jpg"));
    EXPECT_TRUE(fs::exists(perPart / "Pin.jpg"));
    // This path is no existing folder, so it serves as the file name itself and gets ".jpg" added.
    EXPECT_TRUE(CreatePictureFiles(*set, -2, (folder / "chosen").wstring(), false, p))
        << "no part selected: an empty picture of the background";
    EXPECT_EQ(Identify(folder / "chosen.jpg"), "JPEG 32x48");
    // The set holds two parts, so index 5 is out of range.
    EXPECT_FALSE(CreatePictureFiles(*set, 5, folder.wstring(), false, p));
    EXPECT_FALSE(CreatePictureFiles(*set, -3, folder.wstring(), false, p));
}

TEST_F(Snapshot, ReportTagsGetPictureFiles)
{
    // Sets the two picture hooks in the shared report services that are called below.
    InstallReportPictures();
    MSViewParams view;
    ASSERT_TRUE(ReadPictureOptions(view, L"StlView:Right,Box"));
    view.width = 40;
    view.height = 40;
    std::wstring path;
    // The paths are in the program's own form, as the report documents take them.
    ASSERT_TRUE(GetReportServices().renderPartPicture(part, set, view, true, path));
    EXPECT_EQ(Identify(hvn::win::ToFsPath(path)), "JPEG 40x40");
    // The service chose this path itself, so the test removes the file once it is checked.
    fs::remove(hvn::win::ToFsPath(path));
    ASSERT_TRUE(GetReportServices().renderPlatformPicture(set, view, false, path));
    EXPECT_EQ(Identify(hvn::win::ToFsPath(path)), "JPEG 40x40");
    fs::remove(hvn::win::ToFsPath(path));
    // This fixture does not reset the shared services, so the installed hooks have to be taken out
    // here.
    GetReportServices() = ReportServices();
}

} // namespace

namespace {

// Pixels of a picture on black that are not background.
size_t DrawnOnBlack(const std::wstring& file)
{
    const std::vector<uint8_t> bytes = ReadBytes(hvn::win::ToFsPath(file));
    hvn::gdiplus::DecodedImage image;
    // A file that cannot be decoded counts as the largest size_t. The checks for zero or for few
    // pixels then fail, where a 0 would pass as an empty picture.
    if (!hvn::gdiplus::DecodeJpeg(bytes.data(), bytes.size(), image))
        return size_t(-1);
    size_t drawn = 0;
    // One bright channel is enough, so a part of any clear colour is counted; the limit of 48
    // leaves out compression noise in the black.
    for (uint32_t pixel : image.pixels)
        drawn += (pixel & 0xFF) > 48 || (pixel >> 8 & 0xFF) > 48 || (pixel >> 16 & 0xFF) > 48;
    return drawn;
}

} // namespace

// What the off-screen part renderer draws of a part: nothing of a hidden one, only the box
// lines of one in box mode or whose mesh is on disk, the shaded part otherwise.
TEST_F(Snapshot, HiddenPartsDrawNothingAndBoxModeOnlyTheBox)
{
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    ASSERT_NE(material, nullptr);
    PictureScene scene;
    scene.items = {part};
    scene.parts = {part};
    // Measured once, while the part is still visible, so all the pictures share one box and their
    // pixel counts can be compared.
    part->GetBoundingBox(scene.box, false, MMTransformMatrix());
    const PictureParameters p = Parameters(L"StlView:Iso,BgBlack,Unzoom");
    // Sets visibility and view mode, renders over the same file each time and returns the count of
    // drawn pixels. The part keeps the last state it was given.
    auto drawn = [&](bool visible, int32_t mode) {
        part->SetVisible(visible);
        material->SetViewMode(mode);
        const std::wstring file = File("scene.jpg");
        EXPECT_EQ(RenderScenePicture(*set, scene, file, p), kPictureWritten);
        return DrawnOnBlack(file);
    };
    const size_t all = 64 * 48;
    const size_t shaded = drawn(true, CorvanCore::PartMaterial::Shaded);
    const size_t box = drawn(true, CorvanCore::PartMaterial::Box);
    const size_t hidden = drawn(false, CorvanCore::PartMaterial::Shaded);
    // A fifth of 3072 is 614 pixels.
    EXPECT_GT(shaded, all / 5) << "the shaded part fills much of the picture";
    EXPECT_GT(box, 0u) << "the box is drawn";
    EXPECT_LT(box, shaded / 2) << "only the box's lines";
    EXPECT_EQ(hidden, 0u);
    ASSERT_TRUE(SetPartProperty(part, L"StlStorageMode", L"Disk"));
    // Checked before drawing: were the mesh still in memory, the picture below would not show what
    // a part on disk looks like.
    ASSERT_EQ(part->GetStl()->GetStorageState(), MStlStorageState::OnDisk);
    // The mode is Shaded again, so if just the box appears, it is because of where the mesh is
    // stored and not because of the mode.
    const size_t onDisk = drawn(true, CorvanCore::PartMaterial::Shaded);
    EXPECT_GT(onDisk, 0u) << "the box is drawn";
    EXPECT_LT(onDisk, shaded / 2) << "only the box's lines";
    part->SetVisible(true);
}
