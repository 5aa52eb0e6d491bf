/*
 * Answers Windows-style queries about version, metrics, parameters and monitors from two sets of
 * shared state. FactsLock guards the facts a test injected and the screen the display back-end
 * reported; TablesLock guards what was set for metrics, parameters, monitors and resolution.
 * Metric and monitor queries take a snapshot of the facts first, then look in the tables, and fall
 * back to values derived from the facts or to constants. FactsLock may be taken while TablesLock
 * is held, but not the other way round, and neither mutex can be locked twice by one thread.
 */
#include "platform/win/system/SystemFacts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/WindowSystem.h"
#include "platform/win/files/Paths.h"

namespace hvn::win {
namespace {

std::mutex& FactsLock()
{
    static std::mutex lock;
    return lock;
}

// Empty unless a test set facts; a value here replaces the system's facts as a whole, not field by
// field. Callers hold FactsLock.
std::optional<SystemFacts>& Injected()
{
    static std::optional<SystemFacts> facts;
    return facts;
}

// The display's screen: size and work area (guarded by FactsLock).
struct DisplayScreen {
    // While this is false, width, height and work are not read. The dpi does not depend on it and
    // counts as absent when 0.
    bool set = false;
    int width = 0, height = 0;
    RECT work{0, 0, 0, 0};
    int dpi = 0;
};

DisplayScreen& Screen()
{
    static DisplayScreen screen;
    return screen;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\n");
    // The early return keeps npos out of the length computed below.
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\n");
    return s.substr(b, e - b + 1);
}

// Takes the first value found for each key, so on a machine with many processors the first one
// listed describes them all. Keys that are absent leave the defaults of the facts in place.
void ReadCpuInfo(SystemFacts& f)
{
    FILE* in = std::fopen("/proc/cpuinfo", "r");
    if (!in)
        return;
    char line[1024];
    int family = -1, model = -1, stepping = -1;
    // A line longer than the buffer arrives in several pieces; a piece without a colon is skipped.
    while (std::fgets(line, sizeof(line), in)) {
        const char* colon = std::strchr(line, ':');
        if (!colon)
            continue;
        // The key is compared whole after trimming, which keeps "model" apart from "model name".
        std::string key = Trim(std::string(line, size_t(colon - line)));
        std::string value = Trim(colon + 1);
        if (key == "vendor_id" && f.processorVendor.empty())
            f.processorVendor = Utf8ToWide(value);
        else if (key == "model name" && f.processorName.empty())
            f.processorName = Utf8ToWide(value);
        else if (key == "cpu family" && family < 0)
            family = std::atoi(value.c_str());
        else if (key == "model" && model < 0)
            model = std::atoi(value.c_str());
        else if (key == "stepping" && stepping < 0)
            stepping = std::atoi(value.c_str());
    }
    std::fclose(in);
    if (family >= 0)
        f.processorLevel = WORD(family);
    // Model 158 with stepping 10 gives 0x9E0A; a missing stepping counts as 0.
    if (model >= 0)
        f.processorRevision = WORD(((model & 0xFF) << 8) | (stepping >= 0 ? stepping & 0xFF : 0));
    if (family >= 0)
        f.processorIdentifier = Utf8ToWide("Family " + std::to_string(family) + " Model " +
                                           std::to_string(model < 0 ? 0 : model) + " Stepping " +
                                           std::to_string(stepping < 0 ? 0 : stepping));
}

// What does not change while the program runs (kernel, processors), read once: the system
// metrics ask for the facts on every paint.
SystemFacts MachineFacts()
{
    SystemFacts f;
    utsname u{};
    if (uname(&u) == 0) {
        std::string machine = u.machine;
        // The middle test accepts i386 to i686: four characters, a leading i, and 86 from the
        // third on.
        if (machine == "x86_64")
            f.processorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
        else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
            f.processorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
        else if (machine == "aarch64")
            f.processorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
        unsigned major = 0, minor = 0, patch = 0;
        // Numbers that cannot be parsed stay 0, and text after the third is ignored.
        std::sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
        // Release 5.15.153 gives 50000 + 1500 + 53 = 51553; the remainder keeps the patch number
        // from running into the minor version's digits.
        f.buildNumber = major * 10000 + minor * 100 + (patch % 100);
    }
    if (f.processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
        f.processorType = 8664;
    else if (f.processorArchitecture == PROCESSOR_ARCHITECTURE_INTEL)
        f.processorType = 586;
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    f.processorCount = cpus > 0 ? DWORD(cpus) : 1;
    ReadCpuInfo(f);
    return f;
}

// Starts from a copy of the cached machine facts, then adds the parts that can change: the
// display's screen and the memory figures. It takes FactsLock itself, so the caller must not hold
// it.
SystemFacts SystemsOwn()
{
    static const SystemFacts machine = MachineFacts();
    SystemFacts f = machine;
    {
        std::lock_guard<std::mutex> guard(FactsLock());
        if (Screen().set) {
            f.screenWidth = Screen().width;
            f.screenHeight = Screen().height;
        }
    }
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        // The memory counts are multiples of mem_unit, and 0 is read as plain bytes. Widening to
        // 64 bits before the multiplication avoids overflow where the counts are 32-bit.
        uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        f.totalPhysical = uint64_t(si.totalram) * unit;
        f.availablePhysical = (uint64_t(si.freeram) + uint64_t(si.bufferram)) * unit;
        f.totalCommit = (uint64_t(si.totalram) + uint64_t(si.totalswap)) * unit;
        f.availableCommit = (uint64_t(si.freeram) + uint64_t(si.bufferram) + uint64_t(si.freeswap)) * unit;
    }
    return f;
}

} // namespace

SystemFacts GetSystemFacts()
{
    {
        // The guard has to end with this block, because SystemsOwn locks the same mutex again.
        std::lock_guard<std::mutex> guard(FactsLock());
        if (Injected())
            return *Injected();
    }
    return SystemsOwn();
}

void SetSystemFactsForTesting(const SystemFacts* facts)
{
    // The facts are copied, so the caller's object need not outlive the call.
    std::lock_guard<std::mutex> guard(FactsLock());
    if (facts)
        Injected() = *facts;
    else
        Injected().reset();
}

bool FreeDiskSpace(const std::wstring& path, uint64_t& freeBytes)
{
    struct statvfs st {};
    std::string fs = ToFsPath(std::wstring_view(path));
    if (fs.empty() || statvfs(fs.c_str(), &st) != 0)
        return false;
    // f_bavail leaves out the blocks reserved for privileged users, and it counts in units of
    // f_frsize, not f_bsize. On failure freeBytes is not written.
    freeBytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
    return true;
}

// The work area of the display's screen, unless tests set the facts.
std::optional<RECT> DisplayWorkArea()
{
    std::lock_guard<std::mutex> guard(FactsLock());
    // Injected facts hide the display's work area, so that it is not paired with a screen size
    // from a test.
    if (!Screen().set || Injected())
        return std::nullopt;
    return Screen().work;
}

} // namespace hvn::win

// The tables of the window system.

namespace {

// Overrides that win over the derived values. An empty map or list, or a 0 in dpi, means nothing
// is set, so assigning a fresh Tables restores the defaults.
struct Tables {
    // The non-client metrics a test set (cbSize 0: the defaults).
    NONCLIENTMETRICSW nonClient{};
    std::map<int, int> metrics;
    std::map<UINT, UINT> parameters;
    std::vector<hvn::win::MonitorFacts> monitors;
    // Packed as 0x00100008: width 8 in the low word, height 16 in the high word.
    LONG dialogUnits = MAKELONG(8, 16);
    int dpi = 0;
};

std::mutex& TablesLock()
{
    // Allocated and not freed, as are the tables below, so both remain usable while static objects
    // are destroyed at exit.
    static auto* lock = new std::mutex;
    return *lock;
}

Tables& T()
{
    static auto* tables = new Tables;
    return *tables;
}

// Consulted only for actions that have no entry in the parameters table. An action in neither one
// is unknown to SystemParametersInfoW.
const std::map<UINT, UINT>& DefaultParameters()
{
    static const std::map<UINT, UINT> defaults = {
        {SPI_GETBEEP, 1},           {SPI_GETDRAGFULLWINDOWS, 1},  {SPI_GETSCREENREADER, 0},
        {SPI_GETSNAPTODEFBUTTON, 0}, {SPI_GETMOUSEHOVERWIDTH, 4},  {SPI_GETMOUSEHOVERHEIGHT, 4},
        {SPI_GETMOUSEHOVERTIME, 400}, {SPI_GETWHEELSCROLLLINES, 3}, {SPI_GETMENUANIMATION, 0},
        {SPI_GETGRADIENTCAPTIONS, 1}, {SPI_GETKEYBOARDCUES, 0},     {SPI_GETFLATMENU, 0},
        {SPI_GETCLIENTAREAANIMATION, 0}};
    return defaults;
}

LOGFONTW UiFont(LONG weight)
{
    LOGFONTW font{};
    // A negative height asks for a character height of 12 pixels rather than a cell height.
    font.lfHeight = -12;
    font.lfWeight = weight;
    font.lfCharSet = 1; // DEFAULT_CHARSET
    const wchar_t face[] = L"Segoe UI";
    // The range covers the whole array, so the terminating zero is copied too.
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    return font;
}

// Goes through GetSystemMetrics, so metrics set by a test show up here as well. That function
// takes TablesLock, so this one must run without it.
NONCLIENTMETRICSW DefaultNonClientMetrics()
{
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    m.iBorderWidth = GetSystemMetrics(SM_CXBORDER);
    m.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    m.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    m.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
    m.iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
    m.lfCaptionFont = UiFont(700);
    m.iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
    m.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
    m.lfSmCaptionFont = UiFont(400);
    m.iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
    m.iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
    m.lfMenuFont = UiFont(400);
    m.lfStatusFont = UiFont(400);
    m.lfMessageFont = UiFont(400);
    return m;
}

// The record of either size; the metrics themselves are asked outside the tables' lock.
BOOL NonClientMetrics(bool set, UINT uiParam, NONCLIENTMETRICSW* m)
{
    // The older record lacks only the last field, iPaddedBorderWidth, so it is one int shorter.
    constexpr UINT kOld = sizeof(NONCLIENTMETRICSW) - sizeof(int);
    const auto sizeOk = [&](UINT size) { return size == sizeof(NONCLIENTMETRICSW) || size == kOld; };
    if (!m || !sizeOk(m->cbSize) || (uiParam != 0 && uiParam != m->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Kept aside because the copy back to the caller overwrites cbSize.
    const UINT size = m->cbSize;
    if (set) {
        std::lock_guard<std::mutex> guard(TablesLock());
        // Clearing first leaves the padded border 0 when the shorter record is given. The full
        // cbSize stored afterwards also marks the record as set, since 0 there stands for the
        // defaults.
        T().nonClient = NONCLIENTMETRICSW{};
        std::memcpy(&T().nonClient, m, size);
        T().nonClient.cbSize = sizeof(NONCLIENTMETRICSW);
        return TRUE;
    }
    NONCLIENTMETRICSW current;
    {
        std::lock_guard<std::mutex> guard(TablesLock());
        current = T().nonClient;
    }
    if (current.cbSize == 0)
        current = DefaultNonClientMetrics();
    // Copies no more than the caller's record holds, then puts the caller's size back.
    std::memcpy(m, &current, size);
    m->cbSize = size;
    return TRUE;
}

// The caller holds TablesLock and passes facts it read beforehand. The result has at least one
// monitor, on which the indexing by PrimaryIndex relies.
std::vector<hvn::win::MonitorFacts> MonitorsLocked(const hvn::win::SystemFacts& facts)
{
    if (!T().monitors.empty())
        return T().monitors;
    const RECT area{0, 0, facts.screenWidth, facts.screenHeight};
    RECT work = area;
    // A 1920 by 1080 screen gets a work area ending at 1040. The maximum keeps a screen less than
    // 40 pixels high from getting a bottom above its top.
    work.bottom = std::max(work.top, work.bottom - 40);
    // This takes FactsLock inside TablesLock, which fixes the order of the two.
    if (const std::optional<RECT> display = hvn::win::DisplayWorkArea())
        work = *display;
    return {hvn::win::MonitorFacts{area, work, true, L"\\\\.\\DISPLAY1"}};
}

// A handle encodes a position in the monitor list: index 2 becomes 0x6008, and index 0 is still
// not null. After the list is replaced, the same handle names whatever stands at that position.
HMONITOR HandleOf(size_t index)
{
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x6000 + index * 4));
}

bool IndexOf(HMONITOR monitor, size_t count, size_t& index)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(monitor);
    // The lower bound is tested first because the unsigned subtraction would wrap for null and
    // other small values.
    if (v < 0x6000 || (v - 0x6000) % 4 != 0)
        return false;
    index = (v - 0x6000) / 4;
    // With two monitors 0x6008 decodes to index 2 and is refused; index has been written by then,
    // so callers use it only on true.
    return index < count;
}

// The smallest rectangle around all monitors. UnionRect ignores empty rectangles, so the empty
// start does not pull the origin into the result.
RECT VirtualScreen(const std::vector<hvn::win::MonitorFacts>& monitors)
{
    RECT all{0, 0, 0, 0};
    for (const auto& m : monitors)
        UnionRect(&all, &all, &m.area);
    return all;
}

// The first monitor marked primary, or 0 when none is marked; the callers index with the result,
// so the list must not be empty.
size_t PrimaryIndex(const std::vector<hvn::win::MonitorFacts>& monitors)
{
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].primary)
            return i;
    return 0;
}

// Picks the monitor that shares the largest area with r; on a tie the earlier one in the list
// wins. The flags matter only when r overlaps none. Monitors takes TablesLock, so this is called
// without it.
HMONITOR Nearest(const RECT& r, DWORD flags)
{
    const auto monitors = hvn::win::Monitors();
    size_t best = monitors.size();
    long long bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT cut;
        if (IntersectRect(&cut, &r, &monitors[i].area)) {
            const long long a = static_cast<long long>(cut.right - cut.left) * (cut.bottom - cut.top);
            if (a > bestArea) {
                bestArea = a;
                best = i;
            }
        }
    }
    if (best < monitors.size())
        return HandleOf(best);
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return HandleOf(PrimaryIndex(monitors));
    if (flags == MONITOR_DEFAULTTONEAREST) {
        long long bestDistance = -1;
        for (size_t i = 0; i < monitors.size(); ++i) {
            const RECT& a = monitors[i].area;
            // The right and bottom edges are exclusive, so a rectangle that only touches a monitor
            // is 1 away, not 0. If r ends at x = 0 and the monitor starts there, dx is 0 - 0 + 1 =
            // 1.
            const long long dx = r.right <= a.left ? a.left - r.right + 1 : r.left >= a.right ? r.left - a.right + 1 : 0;
            const long long dy = r.bottom <= a.top ? a.top - r.bottom + 1 : r.top >= a.bottom ? r.top - a.bottom + 1 : 0;
            // Squared distances order the same way as real ones: gaps of 3 and 4 compare as 25.
            const long long d = dx * dx + dy * dy;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best < monitors.size() ? HandleOf(best) : nullptr;
    }
    return nullptr;
}

} // namespace

namespace hvn::win {

std::vector<MonitorFacts> Monitors()
{
    // Read before TablesLock is taken, so the system queries behind the facts do not run under it.
    const SystemFacts facts = GetSystemFacts();
    std::lock_guard<std::mutex> guard(TablesLock());
    return MonitorsLocked(facts);
}

void SetMonitorsForTesting(const std::vector<MonitorFacts>& monitors)
{
    std::lock_guard<std::mutex> guard(TablesLock());
    T().monitors = monitors;
}

void SetSystemMetricForTesting(int index, int value)
{
    std::lock_guard<std::mutex> guard(TablesLock());
    // Wins over any value GetSystemMetrics would derive, but only there: a screen width set this
    // way does not move the monitors. ResetSystemTables removes it.
    T().metrics[index] = value;
}

void SetSystemParameterForTesting(UINT action, UINT value)
{
    std::lock_guard<std::mutex> guard(TablesLock());
    // The key is the SPI_GET action, and it may be one without a default. Work area and non-client
    // metrics are answered before this table is consulted.
    T().parameters[action] = value;
}

void SetDialogBaseUnitsForTesting(int width, int height)
{
    std::lock_guard<std::mutex> guard(TablesLock());
    T().dialogUnits = MAKELONG(width, height);
}

int ScreenDpi()
{
    {
        // The two locks are taken one after the other, not nested; this one ends with the block.
        std::lock_guard<std::mutex> guard(TablesLock());
        if (T().dpi > 0)
            return T().dpi;
    }
    std::lock_guard<std::mutex> guard(FactsLock());
    return Screen().dpi > 0 ? Screen().dpi : 96;
}

void SetScreenDpiForTesting(int dpi)
{
    std::lock_guard<std::mutex> guard(TablesLock());
    // Limits the value instead of refusing it: 2000 becomes 960, and a negative number becomes 0,
    // which means no override.
    T().dpi = std::clamp(dpi, 0, 960);
}

void ResetSystemTables()
{
    std::lock_guard<std::mutex> guard(TablesLock());
    // Injected facts and the display's screen are not part of the tables and stay as they are.
    T() = Tables{};
}

void ChangeDisplayForTesting(int width, int height, int bitsPerPixel)
{
    // Starts from the facts in force, so everything but the screen keeps its value. As they are
    // then injected, memory figures stand still until SetSystemFactsForTesting gets null.
    SystemFacts facts = GetSystemFacts();
    facts.screenWidth = width;
    facts.screenHeight = height;
    facts.bitsPerPixel = bitsPerPixel;
    SetSystemFactsForTesting(&facts);
    {
        std::lock_guard<std::mutex> guard(TablesLock());
        // With no monitors stored there is nothing to change, as the derived one follows the
        // facts.
        for (auto& m : T().monitors)
            if (m.primary) {
                // Taken before area is overwritten. With a bottom of 1080 and a work area ending
                // at 1040 the bar is 40, so a new height of 768 gives a work area ending at 728
                // for a monitor at the origin.
                const LONG taskBar = m.area.bottom - m.work.bottom;
                m.area = RECT{m.area.left, m.area.top, m.area.left + width, m.area.top + height};
                m.work = RECT{m.area.left, m.area.top, m.area.right, std::max(m.area.top, m.area.bottom - taskBar)};
            }
    }
    // Called with no lock held, because a window that reacts by asking for metrics or monitors
    // needs TablesLock.
    hvn::win::detail::NotifyTopLevelWindows(WM_DISPLAYCHANGE, static_cast<WPARAM>(bitsPerPixel),
                                            MAKELPARAM(width, height));
}

} // namespace hvn::win

extern "C" {

// A value set by a test comes first, then the facts and monitors, then constants; an unknown index
// gives 0. The monitors are copied under the lock and everything after works on the copy.
int GetSystemMetrics(int index)
{
    const hvn::win::SystemFacts facts = hvn::win::GetSystemFacts();
    std::vector<hvn::win::MonitorFacts> monitors;
    {
        std::lock_guard<std::mutex> guard(TablesLock());
        auto it = T().metrics.find(index);
        if (it != T().metrics.end())
            return it->second;
        monitors = MonitorsLocked(facts);
    }
    // The work area is that of the primary monitor, while the virtual screen spans all of them.
    const RECT work = monitors[PrimaryIndex(monitors)].work;
    const RECT all = VirtualScreen(monitors);
    switch (index) {
    // The screen size comes from the facts, so monitors set by a test do not alter it.
    case SM_CXSCREEN: return facts.screenWidth;
    case SM_CYSCREEN: return facts.screenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXFULLSCREEN: return work.right - work.left;
    // On a default 1920 by 1080 screen this is 1040 - 0 - 20 = 1020.
    case SM_CYFULLSCREEN: return work.bottom - work.top - 20;
    case SM_MOUSEPRESENT:
    case SM_NETWORK:
    case SM_MOUSEWHEELPRESENT:
    case SM_SAMEDISPLAYFORMAT:
    case SM_MOUSEHORIZONTALWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: {
        // SwapMouseButton returns the previous state while setting a new one, so the state is read
        // by clearing it and then put back.
        const BOOL swapped = SwapMouseButton(FALSE);
        SwapMouseButton(swapped);
        return swapped;
    }
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 16;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 15;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 19;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 28;
    case SM_CXMAXTRACK: return all.right - all.left + 12;
    case SM_CYMAXTRACK: return all.bottom - all.top + 12;
    case SM_CXMAXIMIZED: return work.right - work.left + 8;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(monitors.size());
    case SM_TABLETPC: return facts.tabletPc ? 1 : 0;
    case SM_MEDIACENTER: return facts.mediaCenter ? 1 : 0;
    case SM_STARTER: return facts.starter ? 1 : 0;
    default: return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID param, UINT)
{
    // Handled before the lock below, since NonClientMetrics takes TablesLock itself.
    if (action == SPI_GETNONCLIENTMETRICS || action == SPI_SETNONCLIENTMETRICS)
        return NonClientMetrics(action == SPI_SETNONCLIENTMETRICS, uiParam, static_cast<NONCLIENTMETRICSW*>(param));
    const hvn::win::SystemFacts facts = hvn::win::GetSystemFacts();
    std::lock_guard<std::mutex> guard(TablesLock());
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!param)
            return FALSE;
        const auto monitors = MonitorsLocked(facts);
        *static_cast<RECT*>(param) = monitors[PrimaryIndex(monitors)].work;
        return TRUE;
    }
    case SPI_SETWORKAREA: {
        if (!param)
            return FALSE;
        // The derived monitor has to be stored before its work area can be changed. From then on
        // its area no longer follows the facts.
        if (T().monitors.empty())
            T().monitors = MonitorsLocked(facts);
        T().monitors[PrimaryIndex(T().monitors)].work = *static_cast<const RECT*>(param);
        return TRUE;
    }
    case SPI_SETMOUSEHOVERTIME:
    case SPI_SETWHEELSCROLLLINES:
        // Each of these two SET codes is one above its GET code, so 0x0067 stores under 0x0066,
        // where the lookup below finds it.
        T().parameters[action - 1] = uiParam;
        return TRUE;
    default: break;
    }
    auto it = T().parameters.find(action);
    UINT value;
    if (it != T().parameters.end()) {
        value = it->second;
    } else {
        auto d = DefaultParameters().find(action);
        if (d == DefaultParameters().end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        value = d->second;
    }
    // Tested after the lookup, so an unknown action reports its error even when param is null.
    if (!param)
        return FALSE;
    *static_cast<UINT*>(param) = value;
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    std::lock_guard<std::mutex> guard(TablesLock());
    return T().dialogUnits;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    // One pixel instead of an empty rectangle, which would intersect no monitor. On a single
    // monitor 1920 wide, x = 1919 overlaps it and x = 1920 does not.
    const RECT r{point.x, point.y, point.x + 1, point.y + 1};
    return Nearest(r, flags);
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    RECT r = *rect;
    // An empty rectangle keeps its top left corner and is treated like a point.
    if (IsRectEmpty(&r))
        r = RECT{r.left, r.top, r.left + 1, r.top + 1};
    return Nearest(r, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT r{0, 0, 1, 1};
    // If the rectangle cannot be read, MONITOR_DEFAULTTONULL gives null; the other flags use r,
    // with the primary monitor as the fallback when it overlaps none.
    if (!GetWindowRect(window, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    // The caller must fill in cbSize beforehand, as it alone tells whether there is room for the
    // device name.
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto monitors = hvn::win::Monitors();
    size_t index;
    // A handle is checked against the present list, so one from a longer, earlier list can fail
    // here.
    if (!IndexOf(monitor, monitors.size(), index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& m = monitors[index];
    info->rcMonitor = m.area;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = reinterpret_cast<MONITORINFOEXW*>(info);
        // At most 31 characters are copied, which leaves room for the terminating zero.
        const size_t n = std::min<size_t>(m.device.size(), CCHDEVICENAME - 1);
        std::copy_n(m.device.data(), n, ex->szDevice);
        ex->szDevice[n] = 0;
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM data)
{
    if (!proc)
        return FALSE;
    // Works on a copy with no lock held, so the callback may itself call the monitor and metric
    // functions.
    const auto monitors = hvn::win::Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT r = monitors[i].area;
        // With a clip, the callback receives the visible part of the monitor, and monitors outside
        // it are skipped. Handles still count positions in the full list.
        if (clip && !IntersectRect(&r, &r, clip))
            continue;
        if (!proc(HandleOf(i), nullptr, &r, data))
            break;
    }
    return TRUE;
}

} // extern "C"

extern "C" DWORD GetVersion()
{
    const hvn::win::SystemFacts facts = hvn::win::GetSystemFacts();
    DWORD word = (facts.majorVersion & 0xFF) | (facts.minorVersion & 0xFF) << 8;
    if (facts.platformId == VER_PLATFORM_WIN32_NT)
        word |= (facts.buildNumber & 0x7FFF) << 16;
    else
        word |= 0x80000000u;
    return word;
}

extern "C" BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    // The size set by the caller selects the form; on failure the record is not changed.
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)))
        return FALSE;
    const hvn::win::SystemFacts facts = hvn::win::GetSystemFacts();
    if (!facts.versionAvailable)
        return FALSE;
    info->dwMajorVersion = facts.majorVersion;
    info->dwMinorVersion = facts.minorVersion;
    info->dwBuildNumber = facts.buildNumber;
    info->dwPlatformId = facts.platformId;
    // szCSDVersion holds 128 characters, so 127 remain for the text.
    const size_t n = std::min<size_t>(facts.servicePack.size(), 127);
    std::copy_n(facts.servicePack.data(), n, info->szCSDVersion);
    info->szCSDVersion[n] = 0;
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
        ex->wServicePackMajor = facts.servicePackMajor;
        ex->wServicePackMinor = facts.servicePackMinor;
        ex->wSuiteMask = facts.suiteMask;
        ex->wProductType = facts.productType;
        ex->wReserved = 0;
    }
    return TRUE;
}

namespace hvn::win::detail {

// A null work area only clears the flag and leaves the old sizes unread. Setting all fields under
// one lock keeps SystemsOwn from pairing a new width with an old height.
void SetScreenOfDisplay(int width, int height, const RECT* work)
{
    std::lock_guard<std::mutex> guard(FactsLock());
    DisplayScreen& screen = Screen();
    screen.set = work != nullptr;
    if (work) {
        screen.width = width;
        screen.height = height;
        screen.work = *work;
    }
}

void SetDpiOfDisplay(int dpi)
{
    std::lock_guard<std::mutex> guard(FactsLock());
    // A value outside 48 to 960 is dropped, not limited: 2000 becomes 0, and ScreenDpi then
    // answers 96 unless a test set its own.
    Screen().dpi = dpi >= 48 && dpi <= 960 ? dpi : 0;
}

} // namespace hvn::win::detail
