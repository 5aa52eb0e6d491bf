// The point-cloud export on a real screen (a private Xvfb): saving as ".asc" shows the
// dialog, a person clicks the third layout and OK, and the file starts with its header.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/tests/TempFolder.h"
#include "document/export/PartExports.h"
#include "document/parts/PartSaving.h"
#include "kernel/mesh/core/MStlBase.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/ModalSteps.h"
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"

namespace {

// Looked up by title on each call, since the window exists only while the export runs; null until
// then.
HWND Dialog()
{
    return ::FindWindowW(nullptr, L"Export Point Cloud");
}

void ClickItem(int id)
{
    // Window rectangles are in screen coordinates, which is what the injected click needs; the
    // click lands on the middle of the control.
    RECT r{};
    ::GetWindowRect(::GetDlgItem(Dialog(), id), &r);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(PointCloudExportScreen, APersonPicksTheThirdLayoutAndTheFileHasItsHeader)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    // Leftover input, scripted steps or a responder could answer the dialog in place of the
    // clicks, so all are cleared before checking that dialogs wait for a person.
    hvn::win::ResetInputState();
    hvn::win::Prompter::ClearScript();
    hvn::win::Prompter::SetResponder(nullptr);
    ASSERT_TRUE(hvn::win::PeopleAnswer());
    CWinApp app(L"PointCloudExportScreen");
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    // Dialog resources are taken from this module until the handle is reset at the end of the
    // test.
    AfxSetResourceHandle(english);

    // The save dialog offers the new types.
    const std::wstring filter = PartSaveFilter(PartSaveTypes());
    EXPECT_NE(filter.find(L"|*.udm|"), std::wstring::npos);
    EXPECT_NE(filter.find(L"|*.asc|"), std::wstring::npos);

    // One triangle with three distinct corners, which gives the "Total number of points = 3"
    // expected in the header.
    MStlBase mesh;
    const int32_t a[3] = {10000, 0, -25000}, b[3] = {0, 20000, 0}, c[3] = {0, 0, 5000};
    mesh.AddTriangle(a, b, c);
    const testsupport::TempFolder folder("point-cloud-screen-");
    const std::string path = folder.File("points.asc");

    // The steps are queued up front because the export call blocks in its modal dialog. Each pairs
    // a condition to wait for with an action to take once it holds.
    x11_test::ModalSteps person(L"Export Point Cloud");
    bool browseHidden = false;
    person.Then([] { return x11_test::Mapped(Dialog()); },
                [&] {
                    browseHidden = !::IsWindowVisible(::GetDlgItem(Dialog(), CDlgExportPointCloud::IDC_BROWSE));
                    // Layout buttons have consecutive ids counted from zero, so + 2 is the third.
                    ClickItem(CDlgExportPointCloud::IDC_LAYOUT + 2);
                });
    // Waits until the button reports itself checked; clicking OK any earlier could export with the
    // previous layout.
    person.Then(
        [] {
            return ::SendMessageW(::GetDlgItem(Dialog(), CDlgExportPointCloud::IDC_LAYOUT + 2), BM_GETCHECK, 0, 0) ==
                   BST_CHECKED;
        },
        [] { ClickItem(IDOK); });
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"Part", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0));
    // Widens byte by byte, which is correct for a plain ASCII path.
    const std::wstring wide(path.begin(), path.end());
    {
        // The inner scope ends the run before the results of the steps are read.
        x11_test::ModalSteps::Running running(person, owner.m_hWnd);
        EXPECT_TRUE(ExportPointCloud(wide, &mesh));
    }
    EXPECT_FALSE(person.stuck) << "stopped at step " << person.next;
    EXPECT_TRUE(browseHidden) << "the save path gives no browsing";

    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        // One read of up to 4096 bytes is enough, as only the start of the file is compared.
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    // rfind with position 0 can match only at the very start, making this a prefix test. The
    // binary read keeps the \r\n pairs intact.
    EXPECT_EQ(text.rfind("! Point Format = 'X %f Y %f Z %f'\r\n!\r\n! Total number of points = 3\r\n!\r\n", 0), 0u)
        << text;
    std::remove(path.c_str());
    owner.DestroyWindow();
    AfxSetResourceHandle(nullptr);
}

} // namespace
