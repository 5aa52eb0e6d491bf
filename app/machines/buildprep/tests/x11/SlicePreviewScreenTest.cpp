// The slice preview on a real screen (a private Xvfb): "Tools.Slice.Preview" on the main
// frame opens the window at the parts' lowest layer, a click on its step-up button shows the
// next layer of the machine's thickness in the height edit, the 3D view draws the part's cut
// in the outer-contour colour where the preview's height lies on the screen, and the
// hatchings, hide-front and show-parts boxes change what the view draws, the Divazoz Odire box
// switches the mode's controls; deleting the last part closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../../../../document/tests/DocumentFixture.h"
#include "guicontrols/resize/WindowPlacement.h"
#include "platform/tests/TempFolder.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/preparation/SlicePreviewDialog.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "render/RenderFactory.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/view/CorvanView.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/XTestInput.h"
#include "ui/mainframe/tests/x11/ScreenSupport.h"

namespace {

std::wstring HeightText(HWND dialog)
{
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, int(CDlgPreviewSlicer::IDC_HEIGHT)), text, 64);
    return text;
}

void ClickControl(HWND dialog, UINT id)
{
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, int(id)), &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The default colours of the outer contours, (0.82, 0.82, 0), and of the hatch lines.
constexpr uint32_t kOuterContour = 0xD1D100;
constexpr uint32_t kHatchings = 0x00D100;

bool Near(uint32_t pixel, uint32_t colour)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 12)
            return false;
    return true;
}

// The box around the pixels of a colour in a screen area; width 0 when none shows.
x11_test::Box ColourBox(const x11_test::ScreenArea& area, uint32_t colour, int& count)
{
    x11_test::Box box{area.x + area.width, area.y + area.height, area.x, area.y};
    count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (Near(area.At(x, y), colour)) {
                ++count;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
    return count ? box : x11_test::Box{};
}

// The pixels of the part's shaded faces: neutral greys, darker than the platform's white
// lines and lighter than text.
int GreyPixels(const x11_test::ScreenArea& area)
{
    int count = 0;
    for (uint32_t p : area.pixels) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        count += std::abs(r - g) <= 3 && std::abs(g - b) <= 3 && r > 40 && r < 200;
    }
    return count;
}

// The screen box of a square (internal units) at a height, through the view's transformation.
x11_test::Box ProjectedSquare(const CorvanCore::ViewPoint& viewPoint, HWND view, int32_t lo, int32_t hi, int32_t z)
{
    MMTransformMatrix matrix;
    viewPoint.GetViewMatrix(matrix);
    POINT origin{0, 0};
    ::ClientToScreen(view, &origin);
    x11_test::Box box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (int32_t x : {lo, hi})
        for (int32_t y : {lo, hi}) {
            MMPoint3d<double> p;
            matrix.Transform(p, MMPoint3d<double>(x, y, z), false);
            const int sx = origin.x + int(std::lround(p.x)), sy = origin.y + int(std::lround(p.y));
            box = {std::min(box.left, sx), std::min(box.top, sy), std::max(box.right, sx + 1),
                   std::max(box.bottom, sy + 1)};
        }
    return box;
}

bool Matches(const x11_test::Box& seen, const x11_test::Box& expected)
{
    constexpr int slack = 3;
    return std::abs(seen.left - expected.left) <= slack && std::abs(seen.top - expected.top) <= slack &&
           std::abs(seen.right - expected.right) <= slack && std::abs(seen.bottom - expected.bottom) <= slack;
}

std::string Describe(const x11_test::Box& b)
{
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ")-(" + std::to_string(b.right) + ", " +
           std::to_string(b.bottom) + ")";
}

class SlicePreviewScreen : public doctest_support::DocumentTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
        hvn::win::ResetInputState();
        hvn::win::Prompter::SetResponder(nullptr);
        // A placement left by an earlier run would open the preview there, not in the corner.
        std::filesystem::create_directories(folder.File("registry"));
        hvn::win::SetRegistryFolder(folder.File("registry"));
        winApp.SetRegistryKey(L"SlicePreviewScreen");
    }
    void TearDown() override { hvn::win::SetRegistryFolder(""); }

    // The frame with its slice preview filled; the caller destroys it through Close.
    CMainFrame* Open()
    {
        CMainFrame* frame = screen_test::OpenMainFrame();
        CWinApp* app = AfxGetApp();
        m_mainBefore = app ? app->m_pMainWnd : nullptr;
        if (app && frame)
            app->m_pMainWnd = frame;
        buildprep::InstallSlicePreview(true);
        return frame;
    }

    HWND OpenPreview(CMainFrame* frame)
    {
        frame->SendMessage(WM_COMMAND, 32973, 0);
        CWnd* window = frame->GetToolWindow(FrameToolWindow::SlicePreview);
        const HWND dialog = window ? window->m_hWnd : nullptr;
        EXPECT_TRUE(dialog && x11_test::PumpUntil([&] { return screen_test::Mapped(dialog); }))
            << "the preview did not open";
        wchar_t caption[64] = {};
        ::GetWindowTextW(dialog, caption, 64);
        EXPECT_EQ(std::wstring(caption), L"Slice Preview");
        return dialog;
    }

    void Close(CMainFrame* frame)
    {
        buildprep::InstallSlicePreview(false);
        // The preview's window goes before its owner, as the program's exit takes it.
        if (CWnd* preview = frame->GetToolWindow(FrameToolWindow::SlicePreview); preview && preview->m_hWnd)
            preview->DestroyWindow();
        // The frame is the program's main window no longer when it goes: a main window's end
        // asks the thread to quit, and every later case's message loop would end at once.
        if (CWinApp* app = AfxGetApp())
            app->m_pMainWnd = m_mainBefore;
        frame->DestroyWindow();
        hvn::win::PumpMessages();
    }

    CWnd* m_mainBefore = nullptr;
};

// A 10 mm cube from 5 mm on a machine read from its file, whose layers are 0.25 mm thick. One
// test: a second main frame in one process paints nothing on this server.
TEST_F(SlicePreviewScreen, TheCommandOpensThePreviewAtTheLowestLayerAndTheViewDrawsTheCutThere)
{
    CPreferencesRP preferences; // the slice preview's colours and the renderer's settings
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    {
        MSAXMachine written;
        written.GetSlicer().slice.Thickness = 2500;
        // A small platform keeps the cube large in the view's first picture.
        written.GetPlatform().envelope.Dx = written.GetPlatform().envelope.Dy = 200000;
        written.GetPlatform().envelope.Dz = 200000;
        ASSERT_TRUE(written.Save(MFileName(folder.WFile("Quarter.mmcf").c_str())));
    }
    MSAXMachine read;
    ASSERT_TRUE(read.Load(MFileName(folder.WFile("Quarter.mmcf").c_str()), false));
    auto* machine = new MachineLayer::MachineRP();
    machine->SetMachineDefinition(read);
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    auto* part = new CorvanCore::Part(doctest_support::CubeMesh(100000, 0, 0, 50000));
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);

    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    auto* view = new CCorvanView; // deleted with its window
    ASSERT_TRUE(view->Create(nullptr, L"view", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 560}, nullptr, 1));
    frame->SetActiveView(view, FALSE);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return screen_test::Mapped(view->m_hWnd); }));
    view->UpdateWindow();

    HWND dialog = OpenPreview(frame);
    auto* preview = dynamic_cast<FrameTools::ISlicePreviewWindow*>(frame->GetToolWindow(FrameToolWindow::SlicePreview));
    if (dialog && preview) {
        // It opens in the main window's bottom-right corner, or the desktop's when that
        // corner is off the screen.
        RECT opened{}, main{}, desktop{};
        ::GetWindowRect(dialog, &opened);
        ::GetWindowRect(frame->m_hWnd, &main);
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        const bool cornerShown = main.right <= desktop.right && main.bottom <= desktop.bottom;
        EXPECT_EQ(opened.right, cornerShown ? main.right : desktop.right - 20);
        EXPECT_EQ(opened.bottom, cornerShown ? main.bottom - 20 : desktop.bottom - 20);
        // Beside the view, so that it hides none of the picture.
        ::SetWindowPos(dialog, nullptr, 700, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // A click sent before the server has moved it would land on the view.
        POINT placed{0, 0};
        ::ClientToScreen(dialog, &placed);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ShownAt(dialog, placed.x, placed.y); }));
        EXPECT_EQ(HeightText(dialog), L"5.0000");
        ClickControl(dialog, CDlgPreviewSlicer::IDC_UP);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return HeightText(dialog) == L"5.2500"; })) << HeightText(dialog);
        double shown = 0;
        EXPECT_TRUE(preview->GetCurrentHeight(shown));
        EXPECT_EQ(shown, 52500.0);

        const CorvanCore::ViewPoint& viewPoint = Db()->GetActiveDataSet()->GetViewPoint();
        RECT r{};
        ::GetWindowRect(view->m_hWnd, &r);
        for (int32_t height : {70000, 130000}) {
            FrameTools::SlicePosition position = preview->GetSlicePosition();
            position.height = height;
            preview->SetSlicePosition(position);
            view->RequestRedraw();
            const x11_test::Box expected = ProjectedSquare(viewPoint, view->m_hWnd, 0, 100000, height);
            x11_test::Box seen;
            int count = 0;
            EXPECT_TRUE(x11_test::PumpUntil([&] {
                seen = ColourBox(x11_test::ReadScreen(r.left, r.top, r.right - r.left, r.bottom - r.top),
                                 kOuterContour, count);
                return count > 40 && Matches(seen, expected);
            })) << "at " << height << " the contour's " << count << " pixels lie in " << Describe(seen)
                << ", the cut projects to " << Describe(expected);
        }

        ClickControl(dialog, CDlgPreviewSlicer::IDC_HATCHINGS);
        view->RequestRedraw();
        const x11_test::Box square = ProjectedSquare(viewPoint, view->m_hWnd, 0, 100000, 130000);
        int hatched = 0;
        x11_test::Box hatches;
        EXPECT_TRUE(x11_test::PumpUntil([&] {
            hatches = ColourBox(x11_test::ReadScreen(r.left, r.top, r.right - r.left, r.bottom - r.top), kHatchings,
                                hatched);
            return hatched > 200;
        })) << "the hatch lines show " << hatched << " pixels";
        EXPECT_TRUE(hatches.left >= square.left - 3 && hatches.right <= square.right + 3 &&
                    hatches.top >= square.top - 3 && hatches.bottom <= square.bottom + 3)
            << Describe(hatches) << " outside " << Describe(square);

        // Hide front cuts the part away above the height; without the parts there is no
        // front to hide.
        auto grey = [&] { return GreyPixels(x11_test::ReadScreen(r.left, r.top, r.right - r.left, r.bottom - r.top)); };
        const int whole = grey();
        EXPECT_GT(whole, 5000) << "the cube's faces";
        EXPECT_FALSE(frame->GetSlicePreviewPlane().planeOn);
        ClickControl(dialog, CDlgPreviewSlicer::IDC_HIDE_FRONT);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return frame->GetSlicePreviewPlane().planeOn; }));
        view->RequestRedraw();
        int cut = 0;
        EXPECT_TRUE(x11_test::PumpUntil([&] { return (cut = grey()) < whole * 9 / 10; })) << cut << " of " << whole;
        // The further option comes with the hidden front and leaves with it.
        auto* dialogWindow = dynamic_cast<CDlgPreviewSlicer*>(frame->GetToolWindow(FrameToolWindow::SlicePreview));
        EXPECT_NE(dialogWindow, nullptr);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, int(CDlgPreviewSlicer::IDC_FURTHER))));
        ClickControl(dialog, CDlgPreviewSlicer::IDC_FURTHER);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return dialogWindow && dialogWindow->Options().further; }));
        ClickControl(dialog, CDlgPreviewSlicer::IDC_SHOW_PARTS);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return !frame->GetSlicePreviewPlane().showParts; }));
        EXPECT_FALSE(frame->GetSlicePreviewPlane().planeOn);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, int(CDlgPreviewSlicer::IDC_HIDE_FRONT))));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, int(CDlgPreviewSlicer::IDC_FURTHER))));
        EXPECT_FALSE(dialogWindow && dialogWindow->Options().further);
        view->RequestRedraw();
        int hidden = 0;
        EXPECT_TRUE(x11_test::PumpUntil([&] { return (hidden = grey()) < 50; })) << hidden << " grey pixels left";
        // The hatch lines cover the contour's pixels; without them it shows alone.
        ClickControl(dialog, CDlgPreviewSlicer::IDC_HATCHINGS);
        view->RequestRedraw();
        int contour = 0;
        EXPECT_TRUE(x11_test::PumpUntil([&] {
            ColourBox(x11_test::ReadScreen(r.left, r.top, r.right - r.left, r.bottom - r.top), kOuterContour, contour);
            return contour > 40;
        })) << "the cut stays without its part: " << contour;

        // The Divazoz Odire box switches to that machine's mode: its view options instead of
        // hatchings; off again, the plain mode is back.
        auto shows = [&](UINT id) { return ::IsWindowVisible(::GetDlgItem(dialog, int(id))) != FALSE; };
        auto enabled = [&](UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog, int(id))) != FALSE; };
        EXPECT_FALSE(shows(CDlgPreviewSlicer::IDC_VIEW_OPTIONS));
        ClickControl(dialog, CDlgPreviewSlicer::IDC_DIVAZOZ);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return shows(CDlgPreviewSlicer::IDC_VIEW_OPTIONS); }));
        EXPECT_FALSE(enabled(CDlgPreviewSlicer::IDC_HATCHINGS));
        EXPECT_FALSE(preview->GetDisplay().hatchings);
        ClickControl(dialog, CDlgPreviewSlicer::IDC_DIVAZOZ);
        EXPECT_TRUE(x11_test::PumpUntil([&] { return !shows(CDlgPreviewSlicer::IDC_VIEW_OPTIONS); }));
        EXPECT_TRUE(enabled(CDlgPreviewSlicer::IDC_HATCHINGS));

        // Deleting the last part closes the preview.
        Db()->RemoveItem(part, false);
        view->RequestRedraw();
        EXPECT_TRUE(x11_test::PumpUntil([&] { return !::IsWindowVisible(dialog); }));
        // Closed, it keeps the place it was moved to for the next run.
        CRect stored;
        EXPECT_TRUE(SaveWindowPlacementRect(stored, CDlgPreviewSlicer::kPlacementSection, false));
        EXPECT_EQ(stored.TopLeft(), CPoint(700, 40));
    }
    frame->SetActiveView(nullptr, FALSE);
    view->DestroyWindow();
    Close(frame);
    // The view's window started the program's renderer; later tests start without one.
    ShutdownRenderBackEnd();
}

} // namespace
