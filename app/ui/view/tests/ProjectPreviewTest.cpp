// The picture a saved project carries: its parts drawn off screen in grey over the view's
// background.
#include <string>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "common/MInternalUnits.h"
#include "document/project/ProjectFile.h"
#include "model/exchange/MSAXPreview.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "ui/view/FrameDrawing.h"
#include "ui/view/ProjectPreview.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXError.h"

namespace {

// The preview's pixel (0x00RRGGBB) at a point of its upright picture.
uint32_t PreviewPixel(const std::string& path, int x, int y, int& width)
{
    MSAXPreviewProjectFile root;
    // A stop exception only ends the parse early. What was loaded into root up to then is still
    // used, so both ways out go on to InitAfterLoading.
    try {
        MSAXReader reader;
        reader.Parse(hvn::win::Utf8ToWide(path).c_str(), &root);
    } catch (const MSAXError::MStopParsing&) {
    }
    root.InitAfterLoading();
    MSAXPreview* preview = root.GetPreview();
    // Without a picture, width is left untouched, so the caller's 0 fails its check for 128 even
    // though Near would read this value as white.
    if (!preview || !preview->GetPixels())
        return 0xFFFFFFFFu;
    width = preview->GetWidth();
    const BITMAPINFOHEADER& header = preview->GetBitmapInfo().bmiHeader;
    // A positive biHeight means the rows are stored bottom-up: at height 128, y = 2 is row 125. A
    // negative one means top-down, and y is the row itself.
    const int row = header.biHeight > 0 ? int(header.biHeight) - 1 - y : y;
    return static_cast<const uint32_t*>(preview->GetPixels())[size_t(row) * size_t(header.biWidth) + size_t(x)] &
           0xFFFFFFu;
}

// Compares channel by channel, limit included: 0x102030 and 0x1C2030 differ by 12 in red and pass
// at tolerance 12, but not at 11.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST(ProjectPreview, ASavedCubeShowsInThePreviewsCentreOverTheBackground)
{
    viewtest::ViewRig rig;
    testsupport::TempFolder temp{"projectpreview-"};
    CorvanCore::Database* database = rig.app.GetDatabase();
    database->MoveItemToDataSet(database->GetActiveDataSet(),
                                new CorvanCore::Part(viewtest::CubeMesh(int32_t(StdBase::MInternalUnits::Get()))), false);
    // A copy of the shared slots, put back after the save so that the services installed here do
    // not stay in them.
    const ProjectFileSlots saved = GetProjectFileSlots();
    InstallViewServices();
    CorvanSAXProjectFile file;
    ASSERT_TRUE(SaveProjectFile(file, hvn::win::Utf8ToWide(temp.File("cube.corvan"))));
    GetProjectFileSlots() = saved;

    int width = 0;
    const uint32_t centre = PreviewPixel(temp.File("cube.corvan"), 64, 64, width);
    const uint32_t corner = PreviewPixel(temp.File("cube.corvan"), 2, 2, width);
    EXPECT_EQ(width, 128);
    const COLORREF b = MainSceneBackground();
    // COLORREF keeps red in the low byte, so the channels are reordered to match the preview's
    // 0x00RRGGBB.
    const uint32_t background = uint32_t(GetRValue(b)) << 16 | uint32_t(GetGValue(b)) << 8 | GetBValue(b);
    // The picture is a JPEG: colours come back near, not exact.
    EXPECT_TRUE(Near(corner, background, 12)) << std::hex << corner;
    // One channel more than 40 away from the background is enough to show that something was drawn
    // here.
    EXPECT_FALSE(Near(centre, background, 40)) << std::hex << centre;
    // Grey means nearly equal channels, whatever the brightness the shading gives.
    const int red = int(centre >> 16 & 0xFF), green = int(centre >> 8 & 0xFF), blue = int(centre & 0xFF);
    EXPECT_LT(std::abs(red - green), 24) << std::hex << centre;
    EXPECT_LT(std::abs(green - blue), 24) << std::hex << centre;
}

} // namespace
