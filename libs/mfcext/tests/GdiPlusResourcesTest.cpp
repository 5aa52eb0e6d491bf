// GDI+ parameter holders, memory and resource streams, bitmap sets.
#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "mfcext/tests/GdiplusSession.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "mfcext/BitmapSet.h"
#include "mfcext/ComStream.h"
#include "mfcext/GdiPlusParams.h"
#include "platform/win/Errors.h"
#include "platform/win/gdi/RasterDC.h"

using namespace MFCA;

namespace {

using Gdip = GdiplusSession;

// ---------------------------------------------------------------- holders

bool Receive(GdiPlusParamBrush brush) { return static_cast<bool>(brush); } // not detached: deleted here

TEST_F(Gdip, HoldersMoveAlongCallsAndBuildFromValues)
{
    GdiPlusParamBrush red(RGB(255, 0, 0));
    EXPECT_TRUE(Receive(red));
    EXPECT_TRUE(!red) << "passing by value moved the brush";
    EXPECT_EQ(red.Detach(), nullptr);

    GdiPlusParamBrush again(RGB(255, 0, 0) | 0xAB000000u); // the top byte is ignored
    std::unique_ptr<Gdiplus::Brush> brush(again.Detach());
    Gdiplus::Color colour;
    ASSERT_EQ(static_cast<Gdiplus::SolidBrush*>(brush.get())->GetColor(&colour), Gdiplus::Ok);
    EXPECT_EQ(colour.GetValue(), Gdiplus::Color(255, 255, 0, 0).GetValue());

    GdiPlusParamBrush translucent(Gdiplus::Color(10, 1, 2, 3));
    std::unique_ptr<Gdiplus::Brush> b2(translucent.Detach());
    static_cast<Gdiplus::SolidBrush*>(b2.get())->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), Gdiplus::Color(10, 1, 2, 3).GetValue());

    GdiPlusParamFont font(L"No Such Family Anywhere", 12.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPoint, nullptr);
    std::unique_ptr<Gdiplus::Font> f(font.Detach());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetSize(), 12.0f);

    GdiPlusParamTextFormat format(Gdiplus::StringAlignmentCenter, Gdiplus::StringFormatFlagsNoWrap, 0);
    std::unique_ptr<Gdiplus::StringFormat> sf(format.Detach());
    EXPECT_EQ(sf->GetAlignment(), Gdiplus::StringAlignmentCenter);
    EXPECT_EQ(sf->GetFormatFlags(), Gdiplus::StringFormatFlagsNoWrap);

    Gdiplus::SolidBrush kept(Gdiplus::Color(255, 0, 0, 255));
    GdiPlusParamBrush copy(static_cast<const Gdiplus::Brush&>(kept));
    std::unique_ptr<Gdiplus::Brush> cloned(copy.Detach());
    EXPECT_NE(cloned.get(), &kept) << "a kept object is cloned";
    GdiPlusParamImage none(static_cast<Gdiplus::Image*>(nullptr));
    EXPECT_FALSE(none);
}

TEST_F(Gdip, FailedBuildsThrowTheirTexts)
{
    // A bitmap that failed to load cannot be cloned.
    Gdiplus::Bitmap missing(L"/nonexistent/for/sure.png");
    try {
        GdiPlusParamImage image(static_cast<const Gdiplus::Image&>(missing));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "failed to clone GDI+ object");
    }
}

// ---------------------------------------------------------------- streams

LARGE_INTEGER Move(int64_t v)
{
    LARGE_INTEGER m;
    m.QuadPart = v;
    return m;
}

TEST(ComStream, ReadSeekAndStatKeepToTheBlock)
{
    const char data[] = "0123456789";
    int releases = 0;
    const void* releasedWith = nullptr;
    IStream* s = CreateMemoryComStream(data, 10, [&](const void* p) {
        ++releases;
        releasedWith = p;
    });
    ASSERT_NE(s, nullptr);
    ULARGE_INTEGER pos{};
    ASSERT_EQ(s->Seek(Move(6), STREAM_SEEK_SET, &pos), S_OK);
    char buffer[16] = {};
    ULONG read = 99;
    EXPECT_EQ(s->Read(buffer, 10, &read), S_OK);
    EXPECT_EQ(read, 4u) << "10 asked, 4 left";
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(s->Read(buffer, 10, &read), S_FALSE);
    EXPECT_EQ(read, 0u);

    struct Row {
        int64_t move;
        DWORD origin;
        HRESULT hr;
        uint64_t position; // after the call
    } rows[] = {
        {11, STREAM_SEEK_SET, E_FAIL, 10},
        {-10, STREAM_SEEK_END, S_OK, 0},
        {11, STREAM_SEEK_CUR, E_FAIL, 0},
        {10, STREAM_SEEK_CUR, S_OK, 10},
        {-11, STREAM_SEEK_CUR, E_FAIL, 10},
        {-3, STREAM_SEEK_CUR, S_OK, 7},
        {-11, STREAM_SEEK_END, E_FAIL, 7},
        {1, STREAM_SEEK_END, E_FAIL, 7},
        {0, STREAM_SEEK_END, S_OK, 10},
        {int64_t(1) << 32, STREAM_SEEK_SET, E_FAIL, 10},
        {0, 7, E_FAIL, 10},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(s->Seek(Move(r.move), r.origin, nullptr), r.hr) << r.move << " from " << r.origin;
        s->Seek(Move(0), STREAM_SEEK_CUR, &pos);
        EXPECT_EQ(pos.QuadPart, r.position) << r.move << " from " << r.origin;
    }
    STATSTG stat;
    std::memset(&stat, 0xFF, sizeof stat);
    ASSERT_EQ(s->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, 10u);
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(s->Stat(nullptr, 0), E_POINTER);
    ULONG written = 0;
    EXPECT_EQ(s->Write("x", 1, &written), STG_E_ACCESSDENIED);
    void* other = nullptr;
    EXPECT_EQ(s->QueryInterface(IID_ISequentialStream, &other), S_OK);
    static_cast<IUnknown*>(other)->Release();
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(releasedWith, data);
    EXPECT_EQ(CreateMemoryComStream(nullptr, 3), nullptr);
}

TEST(ComStream, CopiesIntoAnotherStreamAndFindsResources)
{
    const char data[] = "abcdef";
    char sink[8] = {};
    IStream* target = CreateMemoryComStream(sink, 8); // refuses writes
    IStream* s = CreateMemoryComStream(data, 6);
    ULARGE_INTEGER count, read{}, written{};
    count.QuadPart = uint64_t(1) << 40; // more than 32 bits: as much as there is
    EXPECT_EQ(s->CopyTo(target, count, &read, &written), STG_E_ACCESSDENIED);
    EXPECT_EQ(read.QuadPart, 6u);
    EXPECT_EQ(written.QuadPart, 0u);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(s->QueryInterface(IID(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    s->Release();
    target->Release();

    const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x5A5B0);
    hvn::win::RegisterResource(module, L"PNG", L"HERE", data, 6);
    IStream* found = CreateResourceComStream(L"PNG", L"HERE", module, 0);
    ASSERT_NE(found, nullptr);
    char buffer[6];
    ULONG n = 0;
    found->Read(buffer, 6, &n);
    EXPECT_EQ(std::string(buffer, n), "abcdef");
    found->Release();
    EXPECT_EQ(CreateResourceComStream(L"PNG", L"MISSING", module, 0), nullptr);
    hvn::win::UnregisterResources(module);
}

TEST(ComStream, AnEmptyBlock)
{
    const char byte = 0;
    IStream* s = CreateMemoryComStream(&byte, 0);
    ULONG read = 5;
    char buffer[2];
    EXPECT_EQ(s->Read(buffer, 2, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    for (DWORD origin : {STREAM_SEEK_SET, STREAM_SEEK_CUR, STREAM_SEEK_END})
        EXPECT_EQ(s->Seek(Move(0), origin, nullptr), S_OK);
    s->Release();
}

// ---------------------------------------------------------------- bitmaps

// A 2x1 24-bit BMP: one red pixel, one blue.
std::vector<uint8_t> TinyBmp()
{
    std::vector<uint8_t> b(54, 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            b[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 62, 4);  // file size
    put(10, 54, 4); // pixel offset
    put(14, 40, 4); // info header size
    put(18, 2, 4);  // width
    put(22, 1, 4);  // height (bottom-up)
    put(26, 1, 2);  // planes
    put(28, 24, 2); // bits per pixel
    put(34, 8, 4);  // pixel bytes
    const uint8_t pixels[] = {0, 0, 255, 255, 0, 0, 0, 0}; // BGR red, BGR blue, padding
    b.insert(b.end(), std::begin(pixels), std::end(pixels));
    return b;
}

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x5A5A0);

TEST_F(Gdip, BitmapsFromResourcesAndTheirSets)
{
    static const std::vector<uint8_t> bmp = TinyBmp();
    hvn::win::RegisterResource(kModule, L"PNG", L"ICON_NORMAL", bmp.data(), bmp.size());
    std::unique_ptr<Gdiplus::Bitmap> direct(BitmapFromResource(L"ICON_NORMAL", L"PNG", kModule, 0));
    ASSERT_TRUE(direct);
    ASSERT_EQ(direct->GetLastStatus(), Gdiplus::Ok);
    Gdiplus::ARGB pixel = 0;
    direct->GetPixel(0, 0, &pixel);
    EXPECT_EQ(pixel, Gdiplus::Color(255, 255, 0, 0).GetValue());
    EXPECT_EQ(BitmapFromResource(L"MISSING", L"PNG", kModule, 0), nullptr);
    EXPECT_EQ(BitmapFromResource(nullptr, L"PNG", kModule, 0), nullptr);

    std::unique_ptr<IBitmapSet> set(CreateBitmapSet("ICON", "png", kModule, 0));
    Gdiplus::Bitmap* normal = set->GetBitmapForKey("_NORMAL");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(set->GetBitmapForKey("_NORMAL"), normal) << "cached";
    EXPECT_EQ(set->GetBitmapForKey("_HOT"), nullptr);
    // Not cached: a resource that appears later is found.
    hvn::win::RegisterResource(kModule, L"PNG", L"ICON_HOT", bmp.data(), bmp.size());
    EXPECT_NE(set->GetBitmapForKey("_HOT"), nullptr);
    EXPECT_EQ(GetBitmapForKey(nullptr, "_NORMAL"), nullptr);
    hvn::win::UnregisterResources(kModule);

    struct Row {
        const char* type;
        const char* error; // null: accepted
    } rows[] = {{"bmp", nullptr}, {"ico", nullptr}, {"png", nullptr}, {"gif", nullptr},
                {"PNG", "unexpected image type"}, {"jpg", "unexpected image type"}, {nullptr, "bitmap type is null"}};
    for (const Row& r : rows) {
        try {
            delete CreateBitmapSet("x", r.type, kModule, 0);
            EXPECT_EQ(r.error, nullptr) << r.type;
        } catch (const std::logic_error& e) {
            ASSERT_NE(r.error, nullptr);
            EXPECT_STREQ(e.what(), r.error);
        }
    }
}

// A resource that is there but does not decode gives no bitmap, so that no caller takes an
// empty picture for a drawn one; the thread's last error says why.
TEST_F(Gdip, AResourceThatDoesNotDecodeGivesNoBitmapAndSaysWhy)
{
    const std::vector<uint8_t> bmp = TinyBmp();
    static const std::vector<uint8_t> damaged[] = {
        {bmp.begin(), bmp.begin() + 54},                                         // BMP without its pixels
        {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d}, // PNG cut in its header
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
    };
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x5A5B0);
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(bytes.begin(), bytes.begin() + 4)));
        hvn::win::RegisterResource(module, L"PNG", L"ICON_NORMAL", bytes.data(), bytes.size());
        ::SetLastError(0);
        std::unique_ptr<Gdiplus::Bitmap> direct(BitmapFromResource(L"ICON_NORMAL", L"PNG", module, 0));
        EXPECT_EQ(direct, nullptr);
        EXPECT_EQ(::GetLastError(), DWORD(ERROR_INVALID_DATA));
        std::unique_ptr<IBitmapSet> set(CreateBitmapSet("ICON", "png", module, 0));
        EXPECT_EQ(set->GetBitmapForKey("_NORMAL"), nullptr);
        hvn::win::UnregisterResources(module);
    }
}

TEST_F(Gdip, FileSetsJoinFolderPrefixKeyAndSuffix)
{
    namespace fs = std::filesystem;
    const testsupport::TempFolder temp("mfcext-bitmaps-");
    const fs::path folder = temp.Path();
    const std::vector<uint8_t> bmp = TinyBmp();
    std::ofstream(folder / "Check_NORMAL.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());

    for (std::wstring dir : {folder.wstring(), folder.wstring() + L"/"}) {
        std::unique_ptr<IBitmapSet> set(CreateBitmapSet("Check", dir.c_str(), "bmp"));
        Gdiplus::Bitmap* b = set->GetBitmapForKey("_NORMAL");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetLastStatus(), Gdiplus::Ok) << "one separator only";
        Gdiplus::Bitmap* missing = set->GetBitmapForKey("_PUSHED");
        ASSERT_NE(missing, nullptr) << "a missing file still gives a bitmap";
        EXPECT_NE(missing->GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(set->GetBitmapForKey("_PUSHED"), missing) << "and it is cached";
    }
    // Without a folder the name is relative to the working folder.
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    std::unique_ptr<IBitmapSet> bare(CreateBitmapSet("Check", nullptr, "bmp"));
    EXPECT_EQ(bare->GetBitmapForKey("_NORMAL")->GetLastStatus(), Gdiplus::Ok);
    fs::current_path(here);
}

} // namespace
