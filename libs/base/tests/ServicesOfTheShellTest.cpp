// Resources, clipboard, HTML help and byte buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "base/system/CHtmlHelpWrapper.h"
#include "base/text/CHvnResource.h"
#include "base/system/ClipboardText.h"
#include "base/files/MBlob.h"
#include "base/text/MTypeInfo.h"
#include "platform/win/files/AppProfile.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/Errors.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"

namespace {

TEST(CHvnResourceTest, LoadsRegisteredBytesAndReportsMissingOnes)
{
    static const unsigned char bytes[] = {1, 2, 3, 4, 5};
    hvn::win::RegisterResource(nullptr, RT_RCDATA, L"Sample", bytes, sizeof(bytes));
    CHvnResource res;
    // The failed loads further down reuse this object, so they also show that a failed Load drops
    // the earlier bytes instead of leaving them readable.
    ASSERT_TRUE(res.Load(L"sample", RT_RCDATA)); // names compare without case
    EXPECT_EQ(res.GetSizeInBytes(), 5u);
    EXPECT_EQ(std::memcmp(res.GetData(), bytes, 5), 0);
    CHvnResource copy;
    copy = res;
    // Both objects hold the same address: assignment shares the resource bytes and does not
    // duplicate them.
    EXPECT_EQ(copy.GetData(), res.GetData());
    EXPECT_FALSE(res.Load(L"Other", RT_RCDATA));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(res.GetData(), nullptr);
    EXPECT_EQ(res.GetSizeInBytes(), 0u);
    // A valid pointer with size 0 counts as a failed load, under a numeric name as well as a text
    // one.
    hvn::win::RegisterResource(nullptr, RT_RCDATA, MAKEINTRESOURCEW(7), bytes, 0);
    EXPECT_FALSE(res.Load(MAKEINTRESOURCEW(7), RT_RCDATA)); // no bytes
    EXPECT_NE(GetLastError(), 0u);
}

// Both overloads must end in the same wide text. The narrow literal is split before its "e"
// because a hex escape takes every hex digit that follows, so "\xDFe" would be read as one
// character.
TEST(ClipboardTextTest, RoundTripsUnicodeAndAnsi)
{
    ASSERT_TRUE(CopyStringToClipboard(L"Gr\u00FC\u00DFe \u20AC"));
    std::wstring text;
    ASSERT_TRUE(GetTextFromClipboard(text));
    EXPECT_EQ(text, L"Gr\u00FC\u00DFe \u20AC");
    // ANSI (Windows-1252): 0xFC is u-umlaut, 0x80 the euro sign.
    ASSERT_TRUE(CopyStringToClipboard("Gr\xFC\xDF" "e \x80"));
    ASSERT_TRUE(GetTextFromClipboard(text));
    EXPECT_EQ(text, L"Gr\u00FC\u00DFe \u20AC");
    // The ANSI copy is offered as Unicode text too, converted from Windows-1252.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    CloseClipboard();
    // The refused copy returns false, and the read after it finds no text either: the euro string
    // from before is gone, so a failed copy does not bring back the old contents.
    hvn::win::RefuseNextClipboardData();
    EXPECT_FALSE(CopyStringToClipboard(L"x"));
    EXPECT_FALSE(GetTextFromClipboard(text));
}

// Points the registry, the application profile and the help viewer at known values for each test.
// The profile, viewer and prompt log are shared by the whole process, so SetUp clears what an
// earlier test recorded.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvn::win::SetRegistryFolder(m_dir.Path());
        auto& app = hvn::win::AppProfile::Instance();
        app.registryKey = L"Harrowgrove";
        app.profileName = L"HelpTest";
        app.helpFilePath = L"C:\\Program\\help\\corvan.chm";
        hvn::win::HelpViewer::Instance().Reset();
        hvn::win::Prompter::ClearLog();
    }
    // Holds the registry data, a fresh folder for each test, so a value such as showid written by
    // one test is not seen by the next.
    ScratchFolder m_dir;
};

TEST_F(HelpTest, ContextRangesAndKinds)
{
    CHtmlHelpWrapper help(true);
    // With this value set and true passed to the constructor, each help page shown also produces a
    // prompt naming its id. The popup test does neither and expects no prompt.
    hvn::win::AppProfile::Instance().WriteProfileInt(L"Tip", L"showid", 1);
    // The upper half of the id selects the kind. 0x10005 loses 0x10000 and is shown as 5, and
    // 0x20007 is shown as 7. 0x50001 is passed on unchanged, 0x30001 is refused with result 0, and
    // a plain 0x42 is treated as a menu item.
    const struct {
        DWORD id;
        int result;
        DWORD shown;
        const wchar_t* message;
    } cases[] = {
        {0x10005, 1, 5, L"Normal menuitem: 0x5"},
        {0x20007, 1, 7, L"Normal dialog: 0x7"},
        {0x50001, 1, 0x50001, L"Normal control: 0x50001"},
        {0x30001, 0, 0, nullptr},
        {0x00042, 1, 0x42, L"Normal menuitem: 0x42"},
    };
    for (const auto& c : cases) {
        hvn::win::HelpViewer::Instance().Reset();
        hvn::win::Prompter::ClearLog();
        EXPECT_EQ(help.ShowHelp(c.id, HH_HELP_CONTEXT), c.result) << c.id;
        const auto requests = hvn::win::HelpViewer::Instance().Requests();
        const auto prompts = hvn::win::Prompter::Log();
        if (!c.message) {
            EXPECT_TRUE(requests.empty());
            EXPECT_TRUE(prompts.empty());
            // A refused id leaves both lists empty, so the indexed checks below must be skipped.
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].command, HH_HELP_CONTEXT);
        EXPECT_EQ(requests[0].data, c.shown);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text, c.message);
    }
}

TEST_F(HelpTest, TextOnlyPopupAndTopics)
{
    CHtmlHelpWrapper help(false);
    help.AddToTextOnly(1001);
    help.AddToTextOnly(0xFFFF);
    // In field order: size, context type, control id 1001, no item handle, context id 77, mouse
    // position. The popup takes its string from the context id and its place from the mouse, not
    // from the control id.
    HELPINFO info{sizeof(HELPINFO), 1, 1001, nullptr, 77, {10, 20}};
    EXPECT_EQ(help.ShowHelp(&info), 1);
    // Control 0xFFFF returns 1 but opens nothing. That is why only two requests are expected from
    // three calls, with the topic as the second.
    info.iCtrlId = 0xFFFF;
    EXPECT_EQ(help.ShowHelp(&info), 1);
    help.ShowTopic(L"intro.htm", L"main");
    const auto requests = hvn::win::HelpViewer::Instance().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, HH_DISPLAY_TEXT_POPUP);
    EXPECT_EQ(requests[0].file, L"C:\\Program\\help\\corvan.chm::\\Help.txt");
    EXPECT_EQ(requests[0].popupStringId, 77u);
    EXPECT_EQ(requests[0].popupAt.y, 20);
    EXPECT_EQ(requests[0].popupBackground, 0xD0FFFFu);
    EXPECT_EQ(requests[1].file, L"C:\\Program\\help\\corvan.chm::/intro.htm>main");
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()); // the debug switch is off
}

TEST_F(HelpTest, GettingStartedTipsWrap)
{
    CHtmlHelpWrapper help(false);
    // Only these two contexts exist in the scripted file. After 0x8001 the next tip cannot be
    // shown, so the wrapper starts again at 0x8000, and five calls give the sequence checked
    // below.
    hvn::win::HelpViewer::Instance().ScriptContexts(L"C:\\Program\\help\\GettingStarted.chm", {0x8000, 0x8001});
    std::vector<DWORD> shown;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(help.ShowGettingStarted());
        const auto requests = hvn::win::HelpViewer::Instance().Requests();
        shown.push_back(static_cast<DWORD>(requests.back().data));
    }
    EXPECT_EQ(shown, (std::vector<DWORD>{0x8000, 0x8001, 0x8000, 0x8001, 0x8000}));
    EXPECT_TRUE(help.ShowGettingStartedAtStartup());
    help.SetShowGettingStartedAtStartup(false);
    EXPECT_FALSE(help.ShowGettingStartedAtStartup());
}

// Follows one buffer through growing, reuse, shrinking and release. Capacity is a multiple of 1024
// above the size: 3000 gives 3072, and exactly 1024 gives 2048, not 1024.
TEST(MBlobBufferTest, ThresholdSizing)
{
    MBlobBuffer blob;
    std::vector<unsigned char> source(3000, 0xAB);
    unsigned char* first = blob.Create(source.data(), 3000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(blob.GetCapacity(), 3072u);
    EXPECT_EQ(blob.Create(source.data(), 2500), first); // kept: 572 bytes to spare
    EXPECT_EQ(blob.GetSize(), 2500u);
    EXPECT_EQ(blob.Create(first, 2500), first); // itself
    // Going from 3072 down to 1024 would leave 2048 bytes unused, too many to keep, so the block
    // is replaced by a smaller one.
    blob.Create(source.data(), 1024);
    EXPECT_EQ(blob.GetCapacity(), 2048u);
    // A source inside the buffer survives the reallocation.
    blob.Create(source.data(), 100);
    for (int i = 0; i < 100; ++i)
        blob.GetData()[i] = static_cast<unsigned char>(i);
    unsigned char* grown = blob.Create(blob.GetData() + 10, 50);
    // The source began at offset 10 of bytes numbered 0 to 99, so the 50 copied bytes run from 10
    // to 59.
    EXPECT_EQ(grown[0], 10);
    EXPECT_EQ(grown[49], 59);
    // Size 0 releases the memory and returns null, so null is the normal result here and not an
    // error.
    EXPECT_EQ(blob.Create(source.data(), 0), nullptr);
    EXPECT_EQ(blob.GetCapacity(), 0u);
}

// The using declaration makes the inherited member callable from the test without changing its
// behaviour.
class ThresholdProbe : public MBlobBuffer {
public:
    using MBlobBuffer::__Create_with_threshold;
};

TEST(MBlobBufferTest, AppendKeepAndNegativeSizes)
{
    ThresholdProbe blob;
    const unsigned char data[4] = {1, 2, 3, 4};
    blob.Create(data, 4);
    // With both flags 1 the 2000 bytes are added to the 4 already there, giving 2004, and the old
    // bytes stay in front: p[3] is still 4.
    unsigned char* p = blob.__Create_with_threshold(2000, 1, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(blob.GetSize(), 2004u);
    EXPECT_EQ(p[3], 4);
    // A refused request, negative or far too large, returns null and leaves the buffer at 2004
    // bytes. Null alone therefore does not mean that the buffer is empty.
    EXPECT_EQ(blob.__Create_with_threshold(-5, 1, 0), nullptr);
    EXPECT_EQ(blob.GetSize(), 2004u);
    EXPECT_EQ(blob.__Create_with_threshold(0x7FFFFFFF, 0, 1), nullptr);
    EXPECT_EQ(blob.GetSize(), 2004u);
}

TEST(MTypeInfoTest, ComparesTypes)
{
    const MTypeInfo a(typeid(int)), b(typeid(int)), c(typeid(double));
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    // The order of two types is up to the implementation, so the test only asks that exactly one
    // direction holds.
    EXPECT_NE(a < c, c < a);
}

} // namespace
