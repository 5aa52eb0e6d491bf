/*
 * Feeds made-up system facts, registry values and version blocks to MSystemInfo, MVersionInfo and
 * MSysError and compares the descriptions they produce. Nt builds a base set of facts, a test
 * changes the fields it cares about, and FactsScope puts them in force while the object under test
 * is created and asked. Version blocks are built by Fixed and BuildVersionBlock and registered
 * under a path, from which they are read back like a file's version resource. The tables pin both
 * the numeric codes and the exact texts.
 */
#include <gtest/gtest.h>

#include "TestRoots.h"
#include "base/settings/MRegKey.h"
#include "base/system/SystemInfo.h"
#include "platform/win/Errors.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/SystemFacts.h"

namespace {

// Puts test facts in force for one block and takes them away on every way out, including a failed
// ASSERT. Leaving sets null rather than the previous facts, so scopes must follow one another and
// not nest.
class FactsScope {
public:
    explicit FactsScope(const hvn::win::SystemFacts& facts) { hvn::win::SetSystemFactsForTesting(&facts); }
    ~FactsScope() { hvn::win::SetSystemFactsForTesting(nullptr); }
};

// Describes a 32-bit Intel machine of the NT family; everything not set here keeps its default,
// and callers overwrite what their case needs.
hvn::win::SystemFacts Nt(DWORD major, DWORD minor, BYTE productType, DWORD productCode)
{
    hvn::win::SystemFacts f;
    f.platformId = VER_PLATFORM_WIN32_NT;
    f.majorVersion = major;
    f.minorVersion = minor;
    f.productType = productType;
    f.productCode = productCode;
    f.processorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    f.processorVendor = L"GenuineIntel";
    return f;
}

// Packs four 16-bit parts into two DWORDs, the earlier part in the upper half: 3, 2, 100, 7
// becomes 0x00030002 and 0x00640007. The product version is given the same numbers.
VS_FIXEDFILEINFO Fixed(WORD a, WORD b, WORD c, WORD d)
{
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwFileVersionMS = (DWORD(a) << 16) | b;
    fixed.dwFileVersionLS = (DWORD(c) << 16) | d;
    fixed.dwProductVersionMS = fixed.dwFileVersionMS;
    fixed.dwProductVersionLS = fixed.dwFileVersionLS;
    return fixed;
}

class SystemInfoTest : public ::testing::Test {
protected:
    // As a fixture member it is created before each test body and destroyed after it, so registry
    // values written by one test do not reach the next.
    TestRoot root;
};

} // namespace

TEST_F(SystemInfoTest, OperatingSystemTable)
{
    struct Case {
        hvn::win::SystemFacts facts;
        MSystemInfo::OS_TYPES type;
        int32_t edition;
        const wchar_t* text;
    };
    // The processor stays 32-bit, so the "x64" in the expected text can come only from the wow64
    // flag.
    auto sp1Wow = Nt(6, 1, VER_NT_WORKSTATION, 48);
    sp1Wow.wow64 = true;
    sp1Wow.servicePack = L"Service Pack 1";
    auto w95b = Nt(4, 0, 0, 0);
    // Replaces the NT platform id. Version 4.0 alone is ambiguous: the same numbers with the NT id
    // are expected as Windows NT 4.0 in the table below.
    w95b.platformId = VER_PLATFORM_WIN32_WINDOWS;
    w95b.servicePack = L"B";
    w95b.buildNumber = 0x04000457; // build 1111
    auto xpHome = Nt(5, 1, VER_NT_WORKSTATION, 0);
    // Home is recognised by the suite mask. The product code is 0 here, as in the other cases
    // before version 6.0.
    xpHome.suiteMask = 0x0200;
    auto sbs = Nt(5, 2, VER_NT_SERVER, 0);
    sbs.suiteMask = 0x0001 | 0x0020;
    // Version 6.3 is not in the library's table, so type and edition are unknown, yet the service
    // pack is still appended: "Unknown, SP".
    auto future = Nt(6, 3, VER_NT_WORKSTATION, 48);
    future.servicePack = L"SP";
    // Edition numbers have meaning only together with the type: 2 is OSR2, Home or Essentials,
    // depending on the system. Server 6.1 shares its type with 6.0 and differs only by "R2" in the
    // text. A known type with an unlisted product code gives edition -1 and the text "Unknown".
    const Case cases[] = {
        {sp1Wow, MSystemInfo::OS_WIN7, 3, L"Windows 7 Professional Edition x64, Service Pack 1"},
        {Nt(6, 0, VER_NT_WORKSTATION, 28), MSystemInfo::OS_VISTA, 5, L"Windows Vista Ultimate Edition"},
        {Nt(6, 0, VER_NT_SERVER, 22), MSystemInfo::OS_WIN2008, 6, L"Windows Storage Server 2008"},
        {Nt(6, 1, VER_NT_SERVER, 29), MSystemInfo::OS_WIN2008, 15, L"Windows Web Server 2008 R2"},
        {Nt(6, 1, VER_NT_SERVER, 19), MSystemInfo::OS_WIN2008, -1, L"Unknown"},
        {Nt(6, 2, VER_NT_WORKSTATION, 103), MSystemInfo::OS_WIN8, 1, L"Windows 8 Professional Edition"},
        {Nt(6, 2, VER_NT_SERVER, 63), MSystemInfo::OS_WIN2012, 2, L"Windows Server 2012 Essentials Edition"},
        {future, MSystemInfo::OS_UNKNOWN, -1, L"Unknown, SP"},
        {w95b, MSystemInfo::OS_WIN95, 2, L"Windows 95 OSR2"},
        {xpHome, MSystemInfo::OS_WINXP, 2, L"Windows XP Home Edition"},
        {sbs, MSystemInfo::OS_WIN2003, 0, L"Windows Small Business Server 2003"},
        {Nt(4, 0, 0, 0), MSystemInfo::OS_NT4, 0, L"Windows NT Workstation 4.0"},
        {Nt(3, 51, VER_NT_SERVER, 0), MSystemInfo::OS_NT351, 1, L"Windows NT Server 3.51"},
    };
    for (const Case& c : cases) {
        FactsScope scope(c.facts);
        MSystemInfo info;
        EXPECT_EQ(info.GET_OS_TYPE(), c.type) << c.text;
        EXPECT_EQ(info.GET_OS_EDITION(), c.edition) << c.text;
        EXPECT_EQ(info.GET_OS_DESCRIPTION(), c.text);
    }
    FactsScope scope(Nt(6, 2, VER_NT_WORKSTATION, 98));
    EXPECT_EQ(MSystemInfo().GET_OS_STRING(), L"Windows 8");
}

TEST_F(SystemInfoTest, ProcessorTableAndName)
{
    struct Case {
        WORD arch;
        const wchar_t* vendor;
        WORD level;
        WORD revision;
        WORD processor;
        WORD model;
        const wchar_t* text;
    };
    // The upper byte of the revision is the model, so level 6 with 0x0F00 is model 15, a Core 2.
    // The vendor is part of the key: level 15 is a Pentium or an Athlon depending on it, and an
    // unknown vendor falls back to "Intel Unknown". An unknown architecture gives 0xFFFF for both
    // codes.
    const Case cases[] = {
        {PROCESSOR_ARCHITECTURE_INTEL, L"GenuineIntel", 6, 0x0F00, 0, 13, L"Intel Core 2"},
        {PROCESSOR_ARCHITECTURE_INTEL, L"GenuineIntel", 15, 0x0200, 0, 9, L"Pentium 4"},
        {PROCESSOR_ARCHITECTURE_INTEL, L"AuthenticAMD", 5, 0x0300, 0, 16, L"AMD K5"},
        {PROCESSOR_ARCHITECTURE_INTEL, L"Other", 6, 0x0300, 0, 15, L"Intel Unknown"},
        {PROCESSOR_ARCHITECTURE_AMD64, L"GenuineIntel", 15, 0x0600, 4, 9, L"Intel64 Pentium D"},
        {PROCESSOR_ARCHITECTURE_AMD64, L"AuthenticAMD", 15, 0x0100, 4, 1, L"Athlon 64"},
        {PROCESSOR_ARCHITECTURE_PPC, L"", 9, 0, 3, 4, L"604+"},
        {PROCESSOR_ARCHITECTURE_UNKNOWN, L"", 0, 0, 0xFFFF, 0xFFFF, L"Unknown"},
    };
    for (const Case& c : cases) {
        auto facts = Nt(6, 1, VER_NT_WORKSTATION, 48);
        facts.processorArchitecture = c.arch;
        facts.processorVendor = c.vendor;
        facts.processorLevel = c.level;
        facts.processorRevision = c.revision;
        FactsScope scope(facts);
        MSystemInfo info;
        EXPECT_EQ(info.GET_PROCESSOR(), c.processor) << c.text;
        EXPECT_EQ(info.GET_PROCESSOR_LEVEL(), c.model) << c.text;
        EXPECT_EQ(info.GET_PROCESSOR_LEVEL_STRING(), c.text);
    }
    {
        auto facts = Nt(6, 1, VER_NT_WORKSTATION, 48);
        facts.processorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
        FactsScope scope(facts);
        EXPECT_EQ(MSystemInfo().GET_PROCESSOR_STRING(), L"Unknown");
    }
    MRegKey cpu(L"Hardware\\Description\\System\\CentralProcessor\\0", MRegKey(HKEY_LOCAL_MACHINE, 0));
    // The outer spaces and the runs inside are there on purpose: the name must come back trimmed,
    // with single spaces between the words. The last check below joins it to the identifier with
    // one more space.
    ASSERT_TRUE(cpu.SetRegStr(L"ProcessorNameString", L"  Fast   CPU  9000 "));
    ASSERT_TRUE(cpu.SetRegStr(L"Identifier", L"x86 Family 6"));
    FactsScope scope(Nt(6, 1, VER_NT_WORKSTATION, 48));
    MSystemInfo info;
    EXPECT_EQ(info.GET_PROCESSOR_NAME(), L"Fast CPU 9000");
    EXPECT_EQ(info.GET_PROCESSOR_STRING2(), L"Fast CPU 9000");
    EXPECT_EQ(info.GET_PROCESSOR_STRING3(), L"Fast CPU 9000 x86 Family 6");
}

TEST_F(SystemInfoTest, ScreenMemoryAndHelp)
{
    auto facts = Nt(6, 1, VER_NT_WORKSTATION, 48);
    facts.bitsPerPixel = 24;
    // 1 << 30 is 1 GiB and still fits a signed 32-bit int.
    facts.totalPhysical = 1 << 30;
    {
        FactsScope scope(facts);
        EXPECT_EQ(MSystemInfo::GET_COLOR_DEPTH(), MSystemInfo::COLOR_24);
        EXPECT_EQ(MSystemInfo::GET_COLOR_DEPTH(nullptr), MSystemInfo::COLOR_24);
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(MSystemInfo::GET_COLOR_DEPTH(screen), MSystemInfo::COLOR_24) << "the screen's context";
        // A context from GetDC is given back with ReleaseDC, while the created printer context
        // below needs DeleteDC.
        ReleaseDC(nullptr, screen);
        HDC printer = hvn::win::CreatePrinterDC(100, 100, 300);
        EXPECT_EQ(MSystemInfo::GET_COLOR_DEPTH(printer), MSystemInfo::COLOR_24);
        DeleteDC(printer);
        EXPECT_EQ(MSystemInfo::GET_PHYSICAL_MEMORY(), 1 << 30);
        int w = 0, h = 0;
        MSystemInfo::GET_RESOLUTION(w, h);
        EXPECT_EQ(w, 1920);
    }
    // Changed only after the first scope has ended. The depth stays at 24 bits, so the new result
    // shows that the palette facts take precedence over the bit count.
    facts.rasterCaps = 0x0100;
    facts.paletteSize = 256;
    {
        FactsScope scope(facts);
        EXPECT_EQ(MSystemInfo::GET_COLOR_DEPTH(), MSystemInfo::COLOR_PALETTE);
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(MSystemInfo::GET_COLOR_DEPTH(screen), MSystemInfo::COLOR_PALETTE);
        ReleaseDC(nullptr, screen);
    }
    // No facts are in force here, so the amount is not known in advance and only its sign can be
    // checked.
    EXPECT_GT(MSystemInfo::GET_PHYSICAL_MEMORY(), 0);
    EXPECT_GT(MSystemInfo().GET_FREE_DISK_SPACE(root.WPath().c_str()), 0u);
    // Asked before and after the class key is written, which shows that the answer depends on that
    // key and is not remembered from the first call.
    EXPECT_FALSE(MSystemInfo::IS_HTML_HELP_INSTALLED());
    MRegKey help(L"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}", MRegKey(HKEY_CLASSES_ROOT, 0));
    ASSERT_TRUE(help.SetRegStr(nullptr, L"HTML Help"));
    EXPECT_TRUE(MSystemInfo::IS_HTML_HELP_INSTALLED());
}

TEST_F(SystemInfoTest, VersionBlocks)
{
    hvn::win::VersionStrings strings;
    strings.language = 0x0409;
    strings.codePage = 0x04b0;
    strings.values[L"FileDescription"] = L"Corvan \u00e9dition";
    auto block = hvn::win::BuildVersionBlock(Fixed(3, 2, 100, 7), strings);
    hvn::win::RegisterVersionBlock(L"C:\\Programs\\Tool.exe", block);

    MVersionInfo info;
    ASSERT_TRUE(info.GET_FILE_VERSION_INFO(L"C:\\Programs\\Tool.exe"));
    EXPECT_EQ(info.GET_VERSION_VALUE(0), 3u);
    EXPECT_EQ(info.GET_VERSION_VALUE(3), 7u);
    // Parts are numbered 0 to 3; an index beyond them gives 0 rather than an error.
    EXPECT_EQ(info.GET_VERSION_VALUE(4), 0u);
    std::wstring description;
    ASSERT_TRUE(info.GET_VALUE(L"FileDescription", description));
    EXPECT_EQ(description, L"Corvan \u00e9dition");
    EXPECT_FALSE(info.GET_VALUE(L"Missing", description));
    // The second argument lists which parts fill the format, counted from 1 and in that order.
    // "123" gives 3.2.100, while "21" puts the second part first and gives 2.3. With no digits the
    // result is empty, whatever the format says.
    EXPECT_EQ(info.GET_FILE_VERSION(L"%d.%d.%d", L"123"), L"3.2.100");
    EXPECT_EQ(info.GET_FILE_VERSION(L"%d.%d", L"21"), L"2.3");
    EXPECT_EQ(info.GET_FILE_VERSION(L"%d", L""), L"");

    // By file name when the folder differs.
    MVersionInfo byName;
    EXPECT_TRUE(byName.GET_FILE_VERSION_INFO(L"D:\\other\\TOOL.EXE"));
    EXPECT_TRUE(byName == info);

    // 3.10 must rank above 3.2, which holds only when the parts are compared as numbers; as text,
    // "10" would sort before "2".
    hvn::win::RegisterVersionBlock(L"C:\\Programs\\Newer.exe", hvn::win::BuildVersionBlock(Fixed(3, 10, 0, 0), strings));
    MVersionInfo newer;
    ASSERT_TRUE(newer.GET_FILE_VERSION_INFO(L"C:\\Programs\\Newer.exe"));
    EXPECT_TRUE(info < newer);
    EXPECT_TRUE(newer > info);

    // Every truncation of the block is refused, never read past its end.
    for (size_t cut = 1; cut < block.size(); cut += 3) {
        hvn::win::RegisterVersionBlock(L"C:\\Programs\\Cut.exe", std::vector<uint8_t>(block.begin(), block.begin() + cut));
        MVersionInfo cutInfo;
        EXPECT_FALSE(cutInfo.GET_FILE_VERSION_INFO(L"C:\\Programs\\Cut.exe")) << cut;
    }
    MVersionInfo none;
    EXPECT_FALSE(none.GET_FILE_VERSION_INFO(L"C:\\nothing.dll"));
    // An object whose load failed can still be asked for values and answers false.
    EXPECT_FALSE(none.GET_VALUE(L"FileDescription", description));

    // Starting from 9 makes it visible that a failed call resets the output to 0.
    DWORD major = 9, minor = 9, third = 9, fourth = 9;
    EXPECT_FALSE(MSystemInfo().GET_IE_VERSION(major, minor, third, fourth));
    EXPECT_EQ(major, 0u);
    // The numbers do not come back as registered: 72 is reported as 1, and the last two parts
    // arrive in reverse order, 8 before 3110.
    hvn::win::RegisterVersionBlock(L"shdocvw.dll", hvn::win::BuildVersionBlock(Fixed(4, 72, 3110, 8), strings));
    EXPECT_TRUE(MSystemInfo().GET_IE_VERSION(major, minor, third, fourth));
    EXPECT_EQ(major, 4u);
    EXPECT_EQ(minor, 1u);
    EXPECT_EQ(third, 8u);
    EXPECT_EQ(fourth, 3110u);
}

TEST(SysError, TextsAndLastError)
{
    wchar_t buffer[200];
    EXPECT_TRUE(MSysError::Fill(buffer, 200, 2));
    EXPECT_EQ(std::wstring(buffer), L"The file cannot be found.");
    EXPECT_TRUE(MSysError::Fill(buffer, 200, 0));
    EXPECT_EQ(std::wstring(buffer), L"");
    // The fallback text has 31 characters, yet a buffer of 40 is left empty and 41 is the first
    // size tried that gets it. The limit is on the buffer's size, not on the text's real length.
    wchar_t small[41];
    EXPECT_FALSE(MSysError::Fill(small, 41, 0xDEAD));
    EXPECT_EQ(std::wstring(small), L"<error code=57005 (0x0000DEAD)>");
    wchar_t tiny[40];
    EXPECT_FALSE(MSysError::Fill(tiny, 40, 0xDEAD));
    EXPECT_EQ(std::wstring(tiny), L"");
    // A system text, unlike the fallback, is cut to fit and still counts as success: size 10 keeps
    // the nine characters of "The file " and the terminator.
    wchar_t cut[10];
    EXPECT_TRUE(MSysError::Fill(cut, 10, 2));
    EXPECT_EQ(std::wstring(cut), L"The file ");

    SetLastError(5);
    MSysError error;
    // 0xFFFFFFFF stands for the current last error, and the object keeps the code it resolved, 5,
    // not the value passed in.
    EXPECT_TRUE(error.Fill(0xFFFFFFFFu));
    EXPECT_EQ(error.GetCode(), 5u);
    SetLastError(0);
    // A last error of 0 is turned into 1 and also stored, so a caller that reports a failure does
    // not hand on a code meaning success.
    EXPECT_EQ(HvnGetLastError(), 1u);
    EXPECT_EQ(GetLastError(), 1u);
}
