#include "base/system/SystemInfo.h"

#include <cstring>
#include <cwchar>
#include <initializer_list>

#include "base/settings/MRegKey.h"
#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/Format.h"
#include "platform/win/MessageText.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/SystemFacts.h"

namespace {

bool In(DWORD code, std::initializer_list<DWORD> codes)
{
    for (DWORD c : codes)
        if (c == code)
            return true;
    return false;
}

struct Edition {
    int32_t edition;
    const wchar_t* text;
};

Edition VistaEdition(DWORD p)
{
    if (In(p, {1, 28})) return {5, L"Windows Vista Ultimate Edition"};
    if (In(p, {2, 5})) return {1, L"Windows Vista Home Basic Edition"};
    if (In(p, {3, 26})) return {2, L"Windows Vista Home Premium Edition"};
    if (In(p, {4, 27})) return {4, L"Windows Vista Enterprise Edition"};
    if (In(p, {6, 16})) return {3, L"Windows Vista Business Edition"};
    if (In(p, {11})) return {0, L"Windows Vista Starter Edition"};
    return {-1, nullptr};
}

Edition Windows7Edition(DWORD p)
{
    if (In(p, {1, 28, 71})) return {4, L"Windows 7 Ultimate Edition"};
    if (In(p, {2, 5, 67})) return {1, L"Windows 7 Home Basic Edition"};
    if (In(p, {3, 26, 68})) return {2, L"Windows 7 Home Premium Edition"};
    if (In(p, {4, 27, 70})) return {5, L"Windows 7 Enterprise Edition"};
    if (In(p, {6, 16, 48, 49, 69})) return {3, L"Windows 7 Professional Edition"};
    if (In(p, {11, 47, 66})) return {0, L"Windows 7 Starter Edition"};
    return {-1, nullptr};
}

Edition Server2008Edition(DWORD p)
{
    if (In(p, {7, 13, 36, 40})) return {2, L"Windows Server 2008 Standard Edition"};
    if (In(p, {8, 12, 37, 39})) return {4, L"Windows Server 2008 Datacenter Edition"};
    if (In(p, {10, 14, 38, 41})) return {3, L"Windows Server 2008 Enterprise Edition"};
    if (In(p, {15})) return {9, L"Windows Server 2008 for Itanium-Based Systems"};
    if (In(p, {17, 29})) return {0, L"Windows Web Server 2008"};
    if (In(p, {18})) return {5, L"Windows HPC Server 2008"};
    if (In(p, {33})) return {10, L"Windows Server 2008 Foundation Edition"};
    if (In(p, {9, 24, 25})) return {7, L"Windows Small Business Server 2008"};
    if (In(p, {19})) return {1, L"Windows Home Server"};
    if (In(p, {20, 21, 22, 23})) return {6, L"Windows Storage Server 2008"};
    if (In(p, {30, 31, 32})) return {8, L"Windows Essential Business Server 2008"};
    return {-1, nullptr};
}

Edition Server2008R2Edition(DWORD p)
{
    if (In(p, {7, 13, 36, 40})) return {12, L"Windows Server 2008 R2 Standard Edition"};
    if (In(p, {8, 12, 37, 39})) return {14, L"Windows Server 2008 R2 Datacenter Edition"};
    if (In(p, {10, 14, 38, 41})) return {13, L"Windows Server 2008 R2 Enterprise Edition"};
    if (In(p, {15})) return {17, L"Windows Server 2008 R2 for Itanium-Based Systems"};
    if (In(p, {17, 29})) return {15, L"Windows Web Server 2008 R2"};
    if (In(p, {18})) return {16, L"Windows HPC Server 2008 R2"};
    if (In(p, {33})) return {11, L"Windows Server 2008 R2 Foundation Edition"};
    return {-1, nullptr};
}

Edition Windows8Edition(DWORD p)
{
    if (In(p, {4, 27, 70, 72, 84})) return {2, L"Windows 8 Enterprise Edition"};
    if (In(p, {6, 16, 48, 49, 69, 103})) return {1, L"Windows 8 Professional Edition"};
    if (In(p, {98, 99, 100, 101})) return {0, L"Windows 8"};
    return {-1, nullptr};
}

Edition Server2012Edition(DWORD p)
{
    if (In(p, {7, 13, 36, 40, 79})) return {1, L"Windows Server 2012 Standard Edition"};
    if (In(p, {8, 12, 37, 39, 80})) return {3, L"Windows Server 2012 Datacenter Edition"};
    if (In(p, {9, 25, 63})) return {2, L"Windows Server 2012 Essentials Edition"};
    if (In(p, {33})) return {0, L"Windows Server 2012 Foundation Edition"};
    return {-1, nullptr};
}

std::wstring CollapseBlanks(const std::wstring& text)
{
    std::wstring out;
    bool blank = false;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += L' ';
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

MSystemInfo::MSystemInfo()
    : m_osType(OS_UNKNOWN), m_osEdition(-1), m_platform(0), m_osDescription(L"Unknown"), m_terminalServer(false),
      m_processor(0xFFFF), m_processorLevel(0xFFFF), m_processorCount(1)
{
    GetSystemConfig();
    GetProcessorConfig();
}

void MSystemInfo::GetSystemConfig()
{
    const hvn::win::SystemFacts f = hvn::win::GetSystemFacts();
    if (!f.versionAvailable)
        return;
    m_osType = OS_UNKNOWN;
    m_osEdition = -1;
    m_osDescription = L"Unknown";
    m_platform = f.platformId;
    m_terminalServer = (f.suiteMask & 0x0010) != 0;
    auto set = [&](OS_TYPES type, int32_t edition, const wchar_t* text) {
        m_osType = type;
        m_osEdition = edition;
        if (text)
            m_osDescription = text;
    };
    auto byTable = [&](OS_TYPES type, Edition e) {
        m_osType = type;
        if (e.text) {
            m_osEdition = e.edition;
            m_osDescription = e.text;
        }
    };
    const bool workstation = f.productType == VER_NT_WORKSTATION;
    const DWORD major = f.majorVersion, minor = f.minorVersion;
    const std::wstring& sp = f.servicePack;
    if (f.platformId == VER_PLATFORM_WIN32s) {
        set(OS_WIN32S, -1, L"Windows 3.11 Win32s");
    } else if (f.platformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (minor == 0) {
            if (sp == L"C")
                set(OS_WIN95, 4, L"Windows 95 OSR 2.5");
            else if (sp == L"B")
                set(OS_WIN95, (f.buildNumber & 0xFFFF) == 1111 ? 2 : 3,
                    (f.buildNumber & 0xFFFF) == 1111 ? L"Windows 95 OSR2" : L"Windows 95 OSR 2.1");
            else if (sp == L"A")
                set(OS_WIN95, 1, L"Windows 95 SP1");
            else
                set(OS_WIN95, 0, L"Windows 95");
        } else if (minor == 10) {
            if (sp == L"A")
                set(OS_WIN98, 1, L"Windows 98 Second Edition");
            else
                set(OS_WIN98, 0, L"Windows 98");
        } else if (minor == 90) {
            set(OS_WINME, -1, L"Windows ME");
        }
    } else if (f.platformId == VER_PLATFORM_WIN32_NT) {
        const bool productWorkstation = f.productType == 0 || f.productType == VER_NT_WORKSTATION;
        if (major == 3) {
            if (minor < 51)
                set(OS_NT35, productWorkstation ? 0 : 1,
                    productWorkstation ? L"Windows NT Workstation 3.5" : L"Windows NT Server 3.5");
            else
                set(OS_NT351, productWorkstation ? 0 : 1,
                    productWorkstation ? L"Windows NT Workstation 3.51" : L"Windows NT Server 3.51");
        } else if (major == 4) {
            if (productWorkstation)
                set(OS_NT4, 0, L"Windows NT Workstation 4.0");
            else if (f.suiteMask & 0x0002)
                set(OS_NT4, 2, L"Windows NT Server 4.0 Enterprise Edition");
            else
                set(OS_NT4, 1, L"Windows NT Server 4.0 Standard Edition");
        } else if (major == 5 && minor == 0) {
            if (workstation)
                set(OS_WIN2000, 0, L"Windows 2000 Professional");
            else if (f.suiteMask & 0x0080)
                set(OS_WIN2000, 3, L"Windows 2000 Datacenter Server");
            else if (f.suiteMask & 0x0002)
                set(OS_WIN2000, 2, L"Windows 2000 Advanced Server");
            else
                set(OS_WIN2000, 1, L"Windows 2000 Server");
        } else if (major == 5 && minor == 1) {
            if (!workstation)
                set(OS_WINXP, -1, nullptr);
            else if (f.mediaCenter)
                set(OS_WINXP, 6, L"Windows XP Media Center Edition");
            else if (f.tabletPc)
                set(OS_WINXP, 5, L"Windows XP Tablet PC Edition");
            else if (f.starter)
                set(OS_WINXP, 0, L"Windows XP Starter Edition");
            else if (f.suiteMask & 0x0001)
                set(OS_WINXP, 1, L"Windows XP Embedded");
            else if (f.suiteMask & 0x0200)
                set(OS_WINXP, 2, L"Windows XP Home Edition");
            else
                set(OS_WINXP, 3, L"Windows XP Professional");
        } else if (major == 5 && minor == 2) {
            if (workstation)
                set(OS_WINXP, 4, L"Windows XP Professional x64 Edition");
            else if (f.suiteMask & 0x4000)
                set(OS_WIN2003, 6, L"Windows Server 2003 Compute Cluster Edition");
            else if (f.suiteMask & 0x2000)
                set(OS_WIN2003, 5, L"Windows Storage Server 2003 R2");
            else if (f.suiteMask & 0x0080)
                set(OS_WIN2003, 4, L"Windows Server 2003 Datacenter Edition");
            else if (f.suiteMask & 0x0002)
                set(OS_WIN2003, 3, L"Windows Server 2003 Enterprise Edition");
            else if (f.suiteMask & 0x0400)
                set(OS_WIN2003, 1, L"Windows Server 2003 Web Edition");
            else if (!(f.suiteMask & 0x0001))
                set(OS_WIN2003, 2, L"Windows Server 2003 Standard Edition");
            else if (f.suiteMask & 0x0020)
                set(OS_WIN2003, 0, L"Windows Small Business Server 2003");
            else
                set(OS_WIN2003, 2, L"Windows Server 2003 Standard Edition");
        } else if (major == 6 && minor == 0) {
            if (workstation)
                byTable(OS_VISTA, VistaEdition(f.productCode));
            else
                byTable(OS_WIN2008, Server2008Edition(f.productCode));
        } else if (major == 6 && minor == 1) {
            if (workstation)
                byTable(OS_WIN7, Windows7Edition(f.productCode));
            else
                byTable(OS_WIN2008, Server2008R2Edition(f.productCode));
        } else if (major == 6 && minor == 2) {
            if (workstation)
                byTable(OS_WIN8, Windows8Edition(f.productCode));
            else
                byTable(OS_WIN2012, Server2012Edition(f.productCode));
        }
        if (f.wow64)
            m_osDescription += L" x64";
        if (!sp.empty())
            m_osDescription += L", " + sp;
    }
}

void MSystemInfo::GetProcessorConfig()
{
    const hvn::win::SystemFacts f = hvn::win::GetSystemFacts();
    if (m_osType == OS_WIN32S) {
        m_processor = 0;
        m_processorLevel = 0xFFFF;
        m_processorCount = 1;
        return;
    }
    MRegKey cpu(L"Hardware\\Description\\System\\CentralProcessor\\0", MRegKey(HKEY_LOCAL_MACHINE, 0));
    std::wstring name, vendor, identifier;
    if (!cpu.GetRegStr(L"ProcessorNameString", name))
        name = f.processorName;
    if (!cpu.GetRegStr(L"VendorIdentifier", vendor))
        vendor = f.processorVendor;
    if (!cpu.GetRegStr(L"Identifier", identifier))
        identifier = f.processorIdentifier;
    m_processorName = CollapseBlanks(name);
    m_vendor = vendor;
    m_identifier = identifier;
    m_processorCount = f.processorCount;

    const int family = f.processorLevel & 0xFF;
    const int familyHigh = (f.processorLevel >> 8) & 0xFF;
    const int model = (f.processorRevision >> 8) & 0xFF;
    const bool amd = vendor == L"AuthenticAMD";
    const bool intel = vendor == L"GenuineIntel";
    switch (f.processorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
        m_processor = 0;
        if (m_platform == VER_PLATFORM_WIN32_WINDOWS) {
            m_processorLevel = f.processorType == 386 ? 0 : f.processorType == 486 ? 1 : f.processorType == 586 ? 2 : 15;
        } else if (amd) {
            m_processorLevel = family == 5 ? (model < 4 ? 16 : 17) : family == 6 ? 18 : 19;
        } else if (intel) {
            if (family == 15 && familyHigh == 0)
                m_processorLevel = 9;
            else if (family < 5)
                m_processorLevel = 15;
            else {
                switch (model) {
                case 3: m_processorLevel = 0; break;
                case 4: m_processorLevel = 1; break;
                case 5: m_processorLevel = 2; break;
                case 6: m_processorLevel = 5; break;
                case 7: m_processorLevel = 7; break;
                case 15:
                case 23: m_processorLevel = 13; break;
                default: m_processorLevel = 15; break;
                }
            }
        } else {
            m_processorLevel = 15;
        }
        break;
    case PROCESSOR_ARCHITECTURE_MIPS:
        m_processor = 1;
        m_processorLevel = f.processorLevel == 3 ? 0 : f.processorLevel == 4 ? 1 : f.processorLevel == 5 ? 2 : 3;
        break;
    case PROCESSOR_ARCHITECTURE_ALPHA:
        m_processor = 2;
        m_processorLevel = f.processorLevel == 21064 ? 0 : f.processorLevel == 21066 ? 1 : f.processorLevel == 21164 ? 2 : 3;
        break;
    case PROCESSOR_ARCHITECTURE_PPC: {
        m_processor = 3;
        const WORD l = f.processorLevel;
        m_processorLevel = l == 1 ? 0 : l == 3 ? 1 : l == 4 ? 2 : l == 6 ? 3 : l == 9 ? 4 : l == 20 ? 5 : 6;
        break;
    }
    case PROCESSOR_ARCHITECTURE_AMD64:
        m_processor = 4;
        if (amd)
            m_processorLevel = (family == 15 && familyHigh == 0) ? 1 : 3;
        else if (intel)
            m_processorLevel = (family == 15 && familyHigh == 0) ? (model == 4 ? 6 : model == 6 ? 9 : 11) : 11;
        else
            m_processorLevel = 3;
        break;
    case PROCESSOR_ARCHITECTURE_IA64:
        m_processor = 5;
        if (intel)
            m_processorLevel = f.processorType == 2200 ? 0 : 1;
        break;
    default:
        m_processor = 0xFFFF;
        m_processorLevel = 0xFFFF;
        break;
    }
}

std::wstring MSystemInfo::GET_OS_STRING() const
{
    static const wchar_t* const names[] = {L"Unknown",
                                           L"Windows 3.11 Win32s",
                                           L"Windows 95",
                                           L"Windows 98",
                                           L"Windows ME",
                                           L"Windows NT 3.5",
                                           L"Windows NT 3.51",
                                           L"Windows NT 4.0",
                                           L"Windows 2000",
                                           L"Windows XP",
                                           L"Windows Server 2003",
                                           L"Windows Vista",
                                           L"Windows Server 2008",
                                           L"Windows 7",
                                           L"Windows Server 2012",
                                           L"Windows 8"};
    return (m_osType >= 0 && m_osType <= OS_WIN8) ? names[m_osType] : L"Unknown";
}

bool MSystemInfo::IS_OS_NT() const
{
    return hvn::win::GetSystemFacts().platformId == VER_PLATFORM_WIN32_NT;
}

std::wstring MSystemInfo::GET_PROCESSOR_STRING() const
{
    static const wchar_t* const names[] = {L"Intel x86", L"SGI MIPS", L"Alpha AXP", L"PowerPC", L"AMD64", L"Intel Itanium"};
    return m_processor <= 5 ? names[m_processor] : L"Unknown";
}

std::wstring MSystemInfo::GET_PROCESSOR_STRING2() const
{
    return m_processorName.empty() ? GET_PROCESSOR_STRING() : m_processorName;
}

std::wstring MSystemInfo::GET_PROCESSOR_STRING3() const
{
    return m_processorName + L" " + m_identifier;
}

std::wstring MSystemInfo::GET_PROCESSOR_LEVEL_STRING() const
{
    const WORD l = m_processorLevel;
    switch (m_processor) {
    case 0: {
        static const wchar_t* const names[] = {L"Intel 386",  L"Intel 486",      L"Pentium",      L"Pentium MMX",
                                               L"Pentium Pro", L"Pentium 2",     L"Celeron",      L"Pentium 3",
                                               L"Celeron 3",  L"Pentium 4",      L"Pentium M",    L"Celeron M",
                                               L"Intel Core", L"Intel Core 2",   L"Intel Xeon",   nullptr,
                                               L"AMD K5",     L"AMD K6",         L"Athlon",       L"AMD Unknown"};
        return (l < 20 && names[l]) ? names[l] : L"Intel Unknown";
    }
    case 1: {
        static const wchar_t* const names[] = {L"R3000", L"R4000", L"R5000"};
        return l < 3 ? names[l] : L"MIPS Unknown";
    }
    case 2: {
        static const wchar_t* const names[] = {L"21064", L"21066", L"21164"};
        return l < 3 ? names[l] : L"Alpha Unknown";
    }
    case 3: {
        static const wchar_t* const names[] = {L"601", L"603", L"604", L"603+", L"604+", L"620"};
        return l < 6 ? names[l] : L"PowerPC Unknown";
    }
    case 4: {
        static const wchar_t* const names[] = {L"Opteron 64",         L"Athlon 64",          L"Sempron 64",
                                               nullptr,               L"Intel64 Xeon",       L"Intel64 Core 2",
                                               L"Intel64 Pentium 4",  L"Intel64 Pentium EE", L"Intel64 Pentium Dual Core",
                                               L"Intel64 Pentium D",  L"Intel64 Celeron M",  L"Intel64 Unknown"};
        return (l < 12 && names[l]) ? names[l] : L"AMD64 Unknown";
    }
    case 5:
        return l == 0 ? L"Intel Itanium" : L"Itanium Unknown";
    default:
        return L"Unknown";
    }
}

int64_t MSystemInfo::GET_PHYSICAL_MEMORY() { return int64_t(hvn::win::GetSystemFacts().totalPhysical); }
int64_t MSystemInfo::GET_FREE_PHYSICAL_MEMORY() { return int64_t(hvn::win::GetSystemFacts().availablePhysical); }
int64_t MSystemInfo::GET_VIRTUAL_MEMORY() { return int64_t(hvn::win::GetSystemFacts().totalCommit); }
int64_t MSystemInfo::GET_FREE_VIRTUAL_MEMORY() { return int64_t(hvn::win::GetSystemFacts().availableCommit); }

void MSystemInfo::GET_RESOLUTION(int& width, int& height)
{
    const hvn::win::SystemFacts f = hvn::win::GetSystemFacts();
    width = f.screenWidth;
    height = f.screenHeight;
}

namespace {

MSystemInfo::COLOR_TYPES DepthOf(int rasterCaps, int paletteSize, int bitsPerPixel, int planes)
{
    using C = MSystemInfo;
    if (rasterCaps & RC_PALETTE)
        return paletteSize < 16 ? C::COLOR_16 : paletteSize < 256 ? C::COLOR_256 : C::COLOR_PALETTE;
    switch (bitsPerPixel * planes) {
    case 1: return C::COLOR_16;
    case 24: return C::COLOR_24;
    case 32: return C::COLOR_32;
    default: return C::COLOR_OTHER;
    }
}

} // namespace

MSystemInfo::COLOR_TYPES MSystemInfo::GET_COLOR_DEPTH()
{
    const hvn::win::SystemFacts f = hvn::win::GetSystemFacts();
    return DepthOf(f.rasterCaps, f.paletteSize, f.bitsPerPixel, f.planes);
}

MSystemInfo::COLOR_TYPES MSystemInfo::GET_COLOR_DEPTH(HDC dc)
{
    if (!dc)
        return GET_COLOR_DEPTH();
    return DepthOf(GetDeviceCaps(dc, RASTERCAPS), GetDeviceCaps(dc, SIZEPALETTE), GetDeviceCaps(dc, BITSPIXEL),
                   GetDeviceCaps(dc, PLANES));
}

bool MSystemInfo::IS_HTML_HELP_INSTALLED()
{
    MRegKey key(L"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}", MRegKey(HKEY_CLASSES_ROOT, 0));
    std::wstring value;
    return key.GetRegStr(nullptr, value) != 0;
}

uint64_t MSystemInfo::GET_FREE_DISK_SPACE(const wchar_t* path) const
{
    if (!path || m_osType == OS_WIN32S)
        return 0;
    std::wstring folder = path;
    folder += L'\\';
    uint64_t bytes = 0;
    if (!hvn::win::FreeDiskSpace(folder, bytes))
        return 0;
    // The plain query of Windows 95 computes in 32 bits.
    return m_osType == OS_WIN95 ? (bytes & 0xFFFFFFFFu) : bytes;
}

bool MSystemInfo::GET_IE_VERSION(DWORD& major, DWORD& minor, DWORD& third, DWORD& fourth) const
{
    // The browser library is named by its full path in the system folder, never by bare name.
    std::wstring path = hvn::win::Utf8ToWide(hvn::win::SpecialFolderPath(CSIDL_SYSTEM)) + L"/shdocvw.dll";
    MVersionInfo info;
    DWORD rawMajor = 0, rawMinor = 0;
    if (info.GET_FILE_VERSION_INFO(path.c_str())) {
        rawMajor = info.GET_VERSION_VALUE(0);
        rawMinor = info.GET_VERSION_VALUE(1);
        third = info.GET_VERSION_VALUE(3);
        fourth = info.GET_VERSION_VALUE(2);
    }
    if (rawMajor == 0) {
        major = minor = third = fourth = 0;
        return false;
    }
    if (rawMajor >= 5) {
        major = 5;
        minor = rawMinor;
    } else if (rawMinor <= 40) {
        major = 2;
        minor = 0;
    } else if (rawMinor <= 70) {
        major = 3;
        minor = 0;
    } else {
        major = 4;
        minor = rawMinor == 71 ? 0 : rawMinor == 72 ? 1 : 2;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
MVersionInfo::MVersionInfo() : m_fixed{}, m_language(0), m_codePage(1252) {}

bool MVersionInfo::_Read(const wchar_t* path)
{
    m_fixed = VS_FIXEDFILEINFO{};
    m_codePage = 1252;
    m_block.clear();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return false;
    std::vector<uint8_t> block(size);
    if (!GetFileVersionInfoW(path, handle, size, block.data()))
        return false;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(value);
    DWORD* words = &m_fixed.dwSignature;
    for (int i = 0; i < 13; ++i)
        words[i] = DWORD(bytes[i * 4]) | (DWORD(bytes[i * 4 + 1]) << 8) | (DWORD(bytes[i * 4 + 2]) << 16) |
                   (DWORD(bytes[i * 4 + 3]) << 24);
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        const auto* t = static_cast<const uint8_t*>(value);
        m_language = WORD(t[0] | (t[1] << 8));
        m_codePage = WORD(t[2] | (t[3] << 8));
    }
    if (m_fixed.dwSignature != VS_FFI_SIGNATURE) {
        m_fixed = VS_FIXEDFILEINFO{};
        return false;
    }
    m_block.swap(block);
    return true;
}

bool MVersionInfo::GET_FILE_VERSION_INFO(const wchar_t* path)
{
    return _Read(path);
}

bool MVersionInfo::GET_MODULE_VERSION_INFO(const wchar_t* moduleName)
{
    HMODULE module = GetModuleHandleW(moduleName);
    if (!module && moduleName)
        return false;
    wchar_t path[MAX_PATH + 1] = {};
    if (GetModuleFileNameW(module, path, MAX_PATH) == 0)
        return false;
    return _Read(path);
}

DWORD MVersionInfo::_Part(DWORD ms, DWORD ls, DWORD part)
{
    switch (part) {
    case 0: return HIWORD(ms);
    case 1: return LOWORD(ms);
    case 2: return HIWORD(ls);
    case 3: return LOWORD(ls);
    default: return 0;
    }
}

DWORD MVersionInfo::GET_VERSION_VALUE(DWORD part) const
{
    return _Part(m_fixed.dwFileVersionMS, m_fixed.dwFileVersionLS, part);
}

DWORD MVersionInfo::GET_PRODUCT_VERSION_VALUE(DWORD part) const
{
    return _Part(m_fixed.dwProductVersionMS, m_fixed.dwProductVersionLS, part);
}

bool MVersionInfo::GET_VALUE(const wchar_t* name, std::wstring& value) const
{
    if (m_block.empty() || !name)
        return false;
    std::wstring sub = hvn::win::FormatW(L"\\StringFileInfo\\%04x%04x\\%s", m_language, m_codePage, name);
    void* data = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(m_block.data(), sub.c_str(), &data, &length))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::u16string units;
    for (UINT i = 0; i < length; ++i) {
        char16_t c = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (c == 0)
            break;
        units += c;
    }
    value = hvn::win::Utf16ToWide(units);
    return true;
}

std::wstring MVersionInfo::GET_FILE_VERSION(const wchar_t* format, const wchar_t* parts)
{
    if (!format || !*format || !parts || !*parts)
        return std::wstring();
    if (m_block.empty() && !GET_MODULE_VERSION_INFO(nullptr))
        return std::wstring();
    DWORD args[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && parts[i]; ++i)
        if (parts[i] >= L'1' && parts[i] <= L'4')
            args[i] = GET_VERSION_VALUE(DWORD(parts[i] - L'1'));
    return hvn::win::FormatW(format, args[0], args[1], args[2], args[3]);
}

bool MVersionInfo::operator==(const MVersionInfo& other) const
{
    for (DWORD p = 0; p < 4; ++p)
        if (GET_VERSION_VALUE(p) != other.GET_VERSION_VALUE(p))
            return false;
    return true;
}

bool MVersionInfo::operator<(const MVersionInfo& other) const
{
    for (DWORD p = 0; p < 4; ++p) {
        if (GET_VERSION_VALUE(p) != other.GET_VERSION_VALUE(p))
            return GET_VERSION_VALUE(p) < other.GET_VERSION_VALUE(p);
    }
    return false;
}

// ---------------------------------------------------------------------------------------
bool MSysError::Fill(wchar_t* buffer, UINT size, DWORD code)
{
    if (code == 0xFFFFFFFFu)
        code = GetLastError();
    if (!buffer || size == 0)
        return false;
    buffer[0] = 0;
    if (code == 0)
        return true;
    wchar_t system[1024] = {};
    bool found = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), system, 1024, nullptr) != 0;
    std::wstring text;
    if (found)
        text = system;
    else if (size >= 41)
        text = hvn::win::FormatW(L"<error code=%lu (0x%08lX)>", code, code);
    if (text.size() > size - 1)
        text.resize(size - 1);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n'))
        text.pop_back();
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return found;
}

bool MSysError::Fill(DWORD code)
{
    m_code = code == 0xFFFFFFFFu ? GetLastError() : code;
    return Fill(m_text, 200, m_code);
}

DWORD HvnGetLastError()
{
    DWORD error = GetLastError();
    if (error == 0) {
        SetLastError(ERROR_INVALID_FUNCTION);
        error = ERROR_INVALID_FUNCTION;
    }
    return error;
}
