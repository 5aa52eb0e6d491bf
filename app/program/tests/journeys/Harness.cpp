/*
 * Drives the program from outside on a private X server, as a person at the keyboard and mouse
 * would, and checks what it shows, logs and returns. The constructor builds a fresh folder with
 * fixtures and starts the server; StartProgram, the input methods and ExitProgram then work on one
 * process at a time, held in program_. Nearly every wait goes through Poll, which looks again
 * every 20 ms. What the program shows is read as pixels, as top-level windows, or as a text
 * description it writes on request. Any failed expectation goes through Fail, which saves evidence
 * before it throws StepFailed.
 */
#include "Harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/tests/x11/WindowDescription.h"
#include "platform/tests/x11/Xvfb.h"

extern char** environ;

namespace journeys {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Binary STL from triangles given as corner indices into a point list.
void WriteStl(const std::string& path, const std::vector<std::array<float, 3>>& p,
              const std::vector<std::array<int, 3>>& faces)
{
    // The layout is fixed: 80 header bytes, a 32-bit count, then 50 bytes a facet (normal, three
    // corners, two attribute bytes). A cube of 12 facets thus takes 84 + 12 * 50 = 684 bytes.
    // Numbers are written in the machine's own byte order, which has to be little-endian for a
    // valid file.
    std::ofstream out(path, std::ios::binary);
    char header[80] = "Corvan journey fixture";
    out.write(header, 80);
    const std::uint32_t n = std::uint32_t(faces.size());
    out.write(reinterpret_cast<const char*>(&n), 4);
    for (const auto& f : faces) {
        // A zero normal is the usual way to leave the direction to the reader, which takes it from
        // the corner order; the order in `faces` therefore matters.
        const float normal[3] = {0, 0, 0};
        out.write(reinterpret_cast<const char*>(normal), 12);
        for (int c : f)
            out.write(reinterpret_cast<const char*>(p[std::size_t(c)].data()), 12);
        out.write("\0\0", 2);
    }
}

// A box's 12 outward triangles; `skip` leaves out the two of one face. `collapsed` facets
// whose three corners are one point follow, which the import leaves out.
void WriteBox(const std::string& path, float dx, float dy, float dz, bool skipTop, int collapsed = 0)
{
    // The bits of a corner's index say where it lies: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 (binary 101) is (dx, 0, dz), and corners 4 to 7 form the top.
    std::vector<std::array<float, 3>> p;
    for (int i = 0; i < 8; ++i)
        p.push_back({(i & 1) ? dx : 0, (i & 2) ? dy : 0, (i & 4) ? dz : 0});
    // These ten triangles are the bottom and the four sides. Without the two added below, the box
    // stays open at z = dz.
    std::vector<std::array<int, 3>> f = {{0, 2, 1}, {1, 2, 3}, {0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
                                         {3, 2, 6}, {3, 6, 7}, {2, 0, 4}, {2, 4, 6}};
    if (!skipTop) {
        f.push_back({4, 5, 7});
        f.push_back({4, 7, 6});
    }
    for (int i = 0; i < collapsed; ++i) {
        // Each collapsed facet gets a point of its own, at height i over the middle of the base,
        // so no two of them coincide.
        p.push_back({dx / 2, dy / 2, float(i)});
        const int c = int(p.size()) - 1;
        f.push_back({c, c, c});
    }
    WriteStl(path, p, f);
}

// Turns the session log's UTF-16 into UTF-8, so that the searches in it can use plain string
// literals. Without a byte-order mark the text is read from byte 0; an odd last byte is dropped.
std::string Utf16ToUtf8(const std::string& bytes)
{
    std::string out;
    std::size_t i = 0;
    // Little-endian unless the byte-order mark says otherwise.
    bool big = false;
    if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xFE) {
        i = 2;
    } else if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFE && std::uint8_t(bytes[1]) == 0xFF) {
        i = 2;
        big = true;
    }
    auto unit = [&](std::size_t k) {
        const std::uint32_t first = std::uint8_t(bytes[k]), second = std::uint8_t(bytes[k + 1]);
        return big ? first << 8 | second : first | second << 8;
    };
    for (; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        // A high surrogate followed by a low one makes a single character: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600, written as the four bytes F0 9F 98 80. A surrogate
        // without its partner goes through as a unit of its own, in three bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A file that cannot be opened reads as an empty string, and the callers rely on that: CpuSeconds
// answers 0 for it. Streaming up to the end also suits files under /proc, whose reported size is
// 0.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool SanitizerReport(const std::string& text)
{
    for (std::size_t at = text.find("ERROR: "); at != std::string::npos; at = text.find("ERROR: ", at + 1)) {
        const std::size_t end = text.find_first_of(" \n", at + 7);
        const std::string word = text.substr(at + 7, end - at - 7);
        if (word.size() > 9 && word.ends_with("Sanitizer"))
            return true;
    }
    // The undefined-behaviour sanitizer words its findings this way, without the "ERROR: " prefix.
    return text.find("runtime error:") != std::string::npos;
}

// Appends one PNG chunk: length, type, data, checksum, the numbers big-endian. The length counts
// the data alone, while the checksum covers type and data; IEND therefore has length 0 but still a
// checksum over its four letters.
void PngChunk(std::string& png, const char* type, const std::string& data)
{
    const std::uint32_t n = std::uint32_t(data.size());
    const unsigned char len[4] = {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)};
    png.append(reinterpret_cast<const char*>(len), 4);
    std::string body = std::string(type, 4) + data;
    png += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    const unsigned char c[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)};
    png.append(reinterpret_cast<const char*>(c), 4);
}

// The program's windows come and go while the harness looks at them: a window gone between
// the tree walk and the question about it is no error of the journey.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The command id of a message box's No.
constexpr const char* kNoButton = "7";

// Tells whether the middle of a described thing lies in the rectangle. The right and lower edges
// are outside: with x = 0 and width = 100, a centre at 99 is in and one at 100 is not.
bool Inside(const Described& d, const Rect& r)
{
    return d.CentreX() >= r.x && d.CentreX() < r.x + r.width && d.CentreY() >= r.y && d.CentreY() < r.y + r.height;
}

// The CPU time (user and system) a process has had, in seconds; 0 when it is gone.
double CpuSeconds(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The name stands in parentheses and may itself hold spaces or parentheses, so the fields are
    // counted from the last ')'.
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return 0;
    // After the name: state, then ten fields before utime and stime.
    std::istringstream fields(stat.substr(name + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    // The kernel counts in clock ticks: at 100 ticks a second, 150 user and 50 system ticks make
    // 2.0 s.
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

// The share of pixels, 0 to 1, in which at least one colour channel differs by more than
// `tolerance`. Images of unequal size, and empty ones, count as wholly different, so a failed
// screenshot does not pass for a match.
double DifferentShare(const Image& a, const Image& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 1.0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const std::uint32_t p = a.pixels[i], q = b.pixels[i];
        for (int s = 0; s < 24; s += 8) {
            // With a tolerance of 8, channel values 100 and 108 still count as equal and 100 and
            // 109 do not. The first channel over the limit settles the pixel, which keeps it from
            // being counted twice.
            if (std::abs(int(p >> s & 0xFF) - int(q >> s & 0xFF)) > tolerance) {
                ++differ;
                break;
            }
        }
    }
    return double(differ) / double(a.pixels.size());
}

// The share of pixels whose three channels are all below 16. An empty image counts as all black,
// so StartProgram goes on waiting when a screenshot could not be taken.
double BlackShare(const Image& a)
{
    if (a.pixels.empty())
        return 1.0;
    std::size_t dark = 0;
    for (std::uint32_t p : a.pixels)
        dark += (p >> 16 & 0xFF) < 16 && (p >> 8 & 0xFF) < 16 && (p & 0xFF) < 16;
    return double(dark) / double(a.pixels.size());
}

// Writes an 8-bit RGB PNG without any image library. Returns false for an empty image, a failed
// compression or a failed write; the callers here ignore the result, since a missing picture
// should not hide the failure being recorded.
bool WritePng(const std::string& path, const Image& image)
{
    if (image.pixels.empty())
        return false;
    std::string raw;
    raw.reserve(std::size_t(image.height) * (std::size_t(image.width) * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        // PNG puts a filter byte before each row, 0 meaning unfiltered. A row therefore takes 3 *
        // width + 1 bytes, as reserved above.
        raw += '\0';
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
            raw += char(p >> 16 & 0xFF);
            raw += char(p >> 8 & 0xFF);
            raw += char(p & 0xFF);
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 6) != Z_OK)
        return false;
    // compressBound gave the largest possible size; compress2 has put the real one into `size`,
    // and the rest of the buffer must not get into the chunk.
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    const std::uint32_t w = std::uint32_t(image.width), h = std::uint32_t(image.height);
    // After width and height: 8 bits a channel, colour type 2 (RGB), then the standard
    // compression, standard filtering and no interlacing.
    std::string ihdr = {char(w >> 24), char(w >> 16), char(w >> 8), char(w), char(h >> 24), char(h >> 16),
                        char(h >> 8), char(h), 8, 2, 0, 0, 0};
    PngChunk(png, "IHDR", ihdr);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out << png;
    return bool(out);
}

// Compares whole words of the "state" field, so "disabled" is not found by asking for "able".
bool Described::Has(const std::string& word) const
{
    std::istringstream words(Field("state"));
    for (std::string w; words >> w;)
        if (w == word)
            return true;
    return false;
}

// Reads the field "rect", written as x,y,width,height. Numbers that cannot be read leave the
// Rect's initial values in place.
Rect Described::Place() const
{
    Rect r;
    std::sscanf(Field("rect").c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.width, &r.height);
    return r;
}

// Reads one thing a line: a kind, then key=value pairs, the value in quotes when it holds spaces.
// The line `  window class=Button id=7 text="Save as"` gives the kind "window" and three fields.
// Indentation is skipped, so nesting is lost and the result is a flat list in the order of the
// text; blank lines give nothing, and a repeated key keeps its last value.
std::vector<Described> ParseDescription(const std::string& text)
{
    std::vector<Described> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t i = line.find_first_not_of(' ');
        if (i == std::string::npos)
            continue;
        Described d;
        const std::size_t kindEnd = line.find(' ', i);
        d.kind = line.substr(i, kindEnd - i);
        i = kindEnd;
        while (i != std::string::npos && i < line.size()) {
            i = line.find_first_not_of(' ', i);
            if (i == std::string::npos)
                break;
            const std::size_t eq = line.find('=', i);
            if (eq == std::string::npos)
                break;
            const std::string key = line.substr(i, eq - i);
            std::string value;
            i = eq + 1;
            if (i < line.size() && line[i] == '"') {
                for (++i; i < line.size() && line[i] != '"'; ++i) {
                    if (line[i] == '\\' && i + 1 < line.size()) {
                        const char c = line[++i];
                        value += c == 'n' ? '\n' : c == 't' ? '\t' : c;
                    } else {
                        value += line[i];
                    }
                }
                // Steps over the closing quote; for a value without one, i passes the end of the
                // line and the loop stops.
                ++i;
            } else {
                const std::size_t end = line.find(' ', i);
                value = line.substr(i, end - i);
                i = end;
            }
            d.fields[key] = value;
        }
        out.push_back(std::move(d));
    }
    return out;
}

Harness::Harness(const std::string& journey)
    : journey_(journey)
{
    // An empty variable counts as unset, so the folder does not land at the root of the file
    // system.
    const char* root = std::getenv("CORVAN_JOURNEY_ROOT");
    folder_ = std::string(root && *root ? root : CORVAN_JOURNEY_DEFAULT_ROOT) + "/" + journey;
    keepAll_ = [] {
        const char* v = std::getenv("CORVAN_JOURNEY_SHOTS");
        return v && std::string(v) == "all";
    }();
    std::error_code ec;
    // Whatever an earlier run of the same journey left, evidence included, is removed, so that the
    // program meets an empty registry and configuration at its first start.
    fs::remove_all(folder_, ec);
    for (const char* sub : {"home", "registry", "config", "tmp", "xdg/config", "xdg/data", "xdg/cache",
                            "xdg/state", "xdg/runtime", "fixtures"})
        fs::create_directories(folder_ + "/" + sub);
    ::chmod((folder_ + "/xdg/runtime").c_str(), 0700);
    WriteBox(Fixtures() + "/cube.stl", 20, 20, 20, false);
    WriteBox(Fixtures() + "/open-cube.stl", 20, 20, 20, true);
    WriteBox(Fixtures() + "/bar.stl", 40, 20, 8, false, kBarCollapsedFacets);
    x11_test::Xvfb server = x11_test::StartXvfb();
    xvfbPid_ = server.pid;
    display_ = server.name;
    if (server.pid <= 0)
        throw StepFailed{0, "Xvfb", server.failure};
    // Xlib's own handler ends the process on any protocol error. The replacement holds for the
    // whole harness process, and calls about a window that has gone then simply report failure.
    XSetErrorHandler(IgnoreXError);
    dpy_ = XOpenDisplay(display_.c_str());
    if (!dpy_)
        throw StepFailed{0, "Xvfb", "cannot open " + display_};
    std::printf("journey %s: folder %s, display %s\n", journey_.c_str(), folder_.c_str(), display_.c_str());
}

Harness::~Harness()
{
    EndChildren();
}

// The order matters: the program goes first, while its display still exists, and the harness's own
// connection closes before the server stops, since Xlib ends a process whose connection breaks.
// Each handle is reset once released, so a second call finds nothing to do.
void Harness::EndChildren()
{
    if (program_ > 0) {
        // The negative number addresses the process group that StartProgram made, so helpers
        // started by the program end with it. waitpid then clears the entry the killed program
        // leaves in the process table.
        kill(-program_, SIGKILL);
        waitpid(program_, nullptr, 0);
        program_ = -1;
    }
    if (dpy_) {
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }
    if (xvfbPid_ > 0) {
        x11_test::Xvfb s;
        s.pid = xvfbPid_;
        x11_test::StopXvfb(s);
        xvfbPid_ = -1;
    }
}

// Runs one numbered part of a journey. The screen is taken before the body, so that KeepEvidence
// can show where a failed step began. A failing body throws past the timing line, which therefore
// prints for completed steps.
void Harness::Step(const std::string& title, const std::function<void()>& body)
{
    ++step_;
    stepTitle_ = title;
    const auto start = Clock::now();
    stepStart_ = dpy_ ? Screen() : Image{};
    if (keepAll_)
        WritePng(folder_ + "/step" + std::to_string(step_) + "-start.png", stepStart_);
    body();
    std::printf("  step %d '%s': %.2f s\n", step_, title.c_str(), Seconds(start));
    std::fflush(stdout);
}

// Saves the screen, the step's first screen, the window description and the log. It asks through
// AskDescription and not DescriptionText: the latter calls Fail when the program is silent, and
// Fail would come back here.
void Harness::KeepEvidence(const std::string& tag)
{
    if (dpy_) {
        WritePng(folder_ + "/" + tag + ".png", Screen());
        WritePng(folder_ + "/step" + std::to_string(step_) + "-start.png", stepStart_);
        std::ofstream windows(folder_ + "/description.txt");
        std::string described;
        if (AskDescription(described, 5))
            windows << described;
        else
            windows << "(the program does not answer; its top-level windows:)\n";
        for (const TopWindow& w : Windows())
            windows << '"' << w.name << "\" " << w.rect.x << ',' << w.rect.y << ' ' << w.rect.width << 'x'
                    << w.rect.height << '\n';
    }
    std::ofstream(folder_ + "/session.log") << SessionLog();
}

// Does not return. The evidence is saved before the throw, because unwinding may destroy the
// harness and with it the program and the display.
void Harness::Fail(const std::string& why)
{
    KeepEvidence("failure");
    throw StepFailed{step_, stepTitle_, why};
}

// XSync waits until the server has handled the requests, where XFlush would just send them. It
// does not wait for the program to react; that is left to the Wait methods and Settled.
void Harness::Flush()
{
    XSync(dpy_, False);
}

// Ends the program as a crash would, with no chance to save or close its log. None of
// ExitProgram's checks run, and the next StartProgram counts as a later start, on the same
// folders.
void Harness::KillProgram()
{
    if (program_ <= 0)
        Fail("the program is not running");
    kill(-program_, SIGKILL);
    waitpid(program_, nullptr, 0);
    program_ = -1;
}

// Starts the program cut off from the user's own settings and returns once its main window is
// painted and still. `asked` names further windows the start may show; without it, any named
// window but the main one and the first start's question fails the journey.
void Harness::StartProgram(const std::vector<std::string>& args, const std::function<bool(const TopWindow&)>& asked)
{
    const char* chosen = std::getenv("CORVAN_JOURNEY_PROGRAM");
    const std::string program = chosen && *chosen ? chosen : CORVAN_JOURNEY_DEFAULT_PROGRAM;
    std::vector<std::string> env;
    // Inherited values are taken out before the journey's own go in, so no name occurs twice. This
    // also drops settings such as CORVAN_HEADLESS=1, which would keep the windows off the display.
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('='));
        if (key.starts_with("CORVAN_") || key.starts_with("XDG_") || key == "DISPLAY" || key == "HOME" ||
            key == "TMP" || key == "TEMP" || key == "TMPDIR" || key == "LIBGL_ALWAYS_SOFTWARE")
            continue;
        env.push_back(v);
    }
    const std::string& f = folder_;
    for (const std::string& v : std::vector<std::string>{"DISPLAY=" + display_, "HOME=" + f + "/home", "CORVAN_SHELL_ROOT=" + f + "/home",
          "CORVAN_REGISTRY_DIR=" + f + "/registry", "CORVAN_CONFIG_DIR=" + f + "/config", "TMP=" + f + "/tmp",
          "TEMP=" + f + "/tmp", "TMPDIR=" + f + "/tmp", "XDG_CONFIG_HOME=" + f + "/xdg/config",
          "XDG_DATA_HOME=" + f + "/xdg/data", "XDG_CACHE_HOME=" + f + "/xdg/cache",
          "XDG_STATE_HOME=" + f + "/xdg/state", "XDG_RUNTIME_DIR=" + f + "/xdg/runtime", "LIBGL_ALWAYS_SOFTWARE=1",
          "CORVAN_DESCRIBE_WINDOWS=1"})
        env.push_back(v);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string err = folder_ + "/program.err";
    ++starts_;
    const pid_t pid = fork();
    if (pid < 0)
        Fail("cannot fork for the program");
    if (pid == 0) {
        // The child and, below, the parent both set the group. Whichever runs first, the group
        // exists before the parent can send it a signal.
        setpgid(0, 0);
        // The kernel kills the program if the harness dies without reaching its destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Opened for appending, so the output of several starts in one journey gathers in one
        // file; ExitProgram reads all of it.
        const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int null = ::open("/dev/null", O_RDONLY);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (null >= 0)
            dup2(null, 0);
        std::vector<char*> a, e;
        for (auto& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env)
            e.push_back(s.data());
        e.push_back(nullptr);
        execve(program.c_str(), a.data(), e.data());
        // Reached when execve fails. _exit leaves the buffers copied from the parent unwritten,
        // and the parent sees the child as a program that ended during its start.
        _exit(127);
    }
    setpgid(pid, pid);
    program_ = pid;
    // The main window comes first; a fresh registry (the journey's first start) then asks
    // about the file associations, the view's first pictures still being drawn. The
    // question is waited for then; a later start must not ask it (the answer was kept).
    const bool asks = starts_ == 1;
    bool answered = false;
    const auto isMain = [](const TopWindow& w) { return w.name.starts_with("Corvan") && w.rect.width > 400; };
    // Focus starts on the first box; the fourth is "Do not ask again"; Enter is OK.
    const auto answer = [&](const TopWindow& w) {
        MoveTo(w.rect.x + w.rect.width / 2, w.rect.y + 4);
        // The keys below count on the box being drawn and ready, so they wait for two equal
        // pictures of it.
        Settled(w.rect);
        Key("Tab");
        Key("Tab");
        Key("Tab");
        Key("space");
        Key("Return");
        answered = true;
        WaitUntilGone("File Associations");
    };
    // A bound, not a wait: a start on a loaded two-core machine has taken over 20 s.
    const auto until = Clock::now() + std::chrono::seconds(40);
    for (;;) {
        // The program has been reaped here, so its number may be given to another process;
        // clearing program_ keeps EndChildren from signalling it.
        if (waitpid(program_, nullptr, WNOHANG) == program_) {
            program_ = -1;
            Fail("the program ended during its start");
        }
        bool main = false;
        for (const TopWindow& w : Windows()) {
            // On a later start `asks` is false, so this question falls through to the last branch
            // and fails like any other unexpected window, unless `asked` accepts it.
            if (w.name == "File Associations" && asks && !answered)
                answer(w);
            else if (isMain(w))
                main = true;
            else if (!w.name.empty() && !(asked && asked(w)))
                Fail("the start asks \"" + w.name + "\"");
        }
        if (main && (answered || !asks))
            break;
        if (Clock::now() > until)
            Fail(main ? "no question \"File Associations\" within 40 s of a fresh start"
                      : "no main window \"Corvan\" within 40 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A window shown afresh is black until the program paints it, and that black holds
    // still long enough to pass for a settled screen.
    const TopWindow m = Main();
    MoveTo(m.rect.x + m.rect.width / 2, m.rect.y + m.rect.height / 2);
    WaitFor("the main window stays black", [&] { return BlackShare(Shot(m.rect)) < 0.5; });
    Settled(m.rect);
    // Looks once more, for a question that came up while the view was being painted.
    for (const TopWindow& w : Windows())
        if (!w.name.empty() && !isMain(w) && !(asked && asked(w)))
            Fail("the start asks \"" + w.name + "\"");
}

// Closes the program as a user would, then checks its exit code, error output and session log.
// With `discardChanges` false no question is answered, so one that shows keeps the program running
// and ends in the 15 s failure.
void Harness::ExitProgram(bool discardChanges, bool byAltF4)
{
    if (program_ <= 0)
        Fail("the program is not running");
    FocusMain();
    std::vector<unsigned long> before;
    // The windows open now are noted, so that the question can be told from them by being new.
    for (const TopWindow& w : Windows())
        before.push_back(w.id);
    if (byAltF4) {
        Key("Alt+F4");
    } else {
        Key("Alt+F");
        Key("x");
    }
    if (discardChanges) {
        // The question whether to save the changed project, told by its enabled No: on a
        // loaded machine the File menu's pop-up (also a window not there before) may still
        // be open when the harness first looks.
        WaitFor("no question about the unsaved changes", [&] {
            for (const TopWindow& w : Windows()) {
                if (std::find(before.begin(), before.end(), w.id) != before.end() || w.name.empty())
                    continue;
                std::string text;
                // No answer yet is no failure here: the enclosing WaitFor tries again until its
                // own time is up.
                if (!AskDescription(text, 5))
                    return false;
                for (const Described& d : ParseDescription(text))
                    if (d.kind == "window" && d.Field("class") == "Button" && d.Field("id") == kNoButton &&
                        !d.Has("disabled") && Inside(d, w.rect))
                        return true;
            }
            return false;
        });
        // The letter picks No in the question, so the changes are dropped.
        Key("n");
    }
    const auto answered = Clock::now();
    const double cpuBefore = CpuSeconds(program_);
    int status = 0;
    // A successful waitpid also collects the exit status, which can be had once; it is kept in
    // `status` for the checks below.
    const bool ended = Poll([&] { return waitpid(program_, &status, WNOHANG) == program_; }, 15);
    if (!ended) {
        // What tells a wait from a starved program: the threads' stacks, the CPU time the
        // program had since, and how far its end came (the log's termination notice).
        const double cpu = CpuSeconds(program_) - cpuBefore;
        const double wall = Seconds(answered);
        const bool logEnded = SessionLog().find("Normal Session Termination") != std::string::npos;
        const std::string gdb = "gdb -batch -p " + std::to_string(program_) + " -ex 'thread apply all bt' > '" +
                                folder_ + "/stacks.txt' 2>&1";
        const bool stacks = std::system("command -v gdb > /dev/null 2>&1") == 0 && std::system(gdb.c_str()) == 0;
        char facts[160];
        std::snprintf(facts, sizeof facts, " (%.2f s of CPU in %.1f s; the session log %s%s)", cpu, wall,
                      logEnded ? "has ended" : "goes on", stacks ? "; the threads' stacks in stacks.txt" : "");
        // program_ is still set at this point, so the evidence can show the hanging program's
        // windows, and the destructor will kill it.
        Fail((byAltF4 ? "the program did not end within 15 s of Alt+F4" : "the program did not end within 15 s of File > Exit") +
             std::string(facts));
    }
    // From here Windows() finds nothing, and a Fail below saves the screen and the log but no
    // description of the program.
    program_ = -1;
    const std::string err = ReadFile(folder_ + "/program.err");
    if (SanitizerReport(err))
        Fail("a sanitizer reported (program.err)");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                               : "ended by signal " + std::to_string(WTERMSIG(status)));
    const std::string log = SessionLog();
    if (log.empty())
        Fail("no session log");
    for (const char* bad : {"Failed", "Fatal error"}) {
        for (std::size_t at = log.find(bad); at != std::string::npos; at = log.find(bad, at + 1)) {
            // Cuts out the whole line around the hit. On the first line rfind finds no line break
            // and returns npos, and npos + 1 wraps to 0, the start of the log.
            const std::size_t from = log.rfind('\n', at) + 1;
            const std::string line = log.substr(from, log.find('\n', at) - from);
            // A journey that provokes a failure on purpose lists a part of its log line in
            // expectedFailures_; a line holding one of these parts is let through.
            const bool expected = std::any_of(expectedFailures_.begin(), expectedFailures_.end(),
                                              [&](const std::string& e) { return line.find(e) != std::string::npos; });
            if (!expected)
                Fail("the session log says: " + line);
        }
    }
    // The last line is the termination notice (between rules of dashes).
    std::string tail = log;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
        tail.pop_back();
    if (tail.substr(tail.rfind('\n') + 1).find("Normal Session Termination") == std::string::npos)
        Fail("the session log does not end \"Normal Session Termination\"");
}

// Clicks a quarter of the way across the main window, 6 pixels above its lower edge. This also
// moves the pointer, so a journey that needs it elsewhere must move it afterwards.
void Harness::FocusMain()
{
    const TopWindow m = Main();
    Click(m.rect.x + m.rect.width / 4, m.rect.y + m.rect.height - 6);
}

// Picks the window as Main does, but returns false where Main would fail, so that KeepEvidence and
// polling loops can use it. The request is sent once; the answer is then polled for up to
// `seconds`.
bool Harness::AskDescription(std::string& text, double seconds)
{
    // The widest window named so: a message box of the program bears its name too.
    unsigned long main = 0;
    int widest = 400;
    for (const TopWindow& w : Windows())
        if (w.name.starts_with("Corvan") && w.rect.width > widest) {
            main = w.id;
            widest = w.rect.width;
        }
    if (!main)
        return false;
    x11_test::RequestDescription(dpy_, main);
    return Poll([&] { return x11_test::ReadDescription(dpy_, main, text); }, seconds);
}

std::string Harness::DescriptionText()
{
    std::string text;
    // A program still building its tool sheets on a loaded machine answers late, not never.
    if (!AskDescription(text, 20))
        Fail("the program does not answer");
    return text;
}

// Waits for the first described thing of the given kind whose fields all match, and returns it as
// it was at that moment. An empty field list matches any thing of the kind. With `within`, its
// centre must lie in that rectangle, which tells apart equal controls in different windows.
Described Harness::WaitForThing(const std::string& what, const std::string& kind,
                                const std::map<std::string, std::string>& fields, double seconds,
                                const Rect* within)
{
    Described found;
    const auto matches = [&](const Described& d) {
        if (d.kind != kind)
            return false;
        if (within && (d.CentreX() < within->x || d.CentreX() >= within->x + within->width ||
                       d.CentreY() < within->y || d.CentreY() >= within->y + within->height))
            return false;
        for (const auto& [key, value] : fields) {
            // "name" is the text's first column whole, "text" any part of the text.
            const std::string has = key == "name" ? d.Field("text").substr(0, d.Field("text").find('\t')) : d.Field(key);
            if (key == "text" ? has.find(value) == std::string::npos : has != value)
                return false;
        }
        return true;
    };
    WaitFor(what, [&] {
        for (const Described& d : Describe())
            if (matches(d)) {
                found = d;
                return true;
            }
        return false;
    }, seconds);
    return found;
}

// Returns the newest log as UTF-8, or an empty string when there is no folder or no log in it.
// Every start in this journey shares the folder, so after a restart the latest log is the one
// read.
std::string Harness::SessionLog()
{
    const fs::path logs = Home() + "/.local/share/Harrowgrove/Corvan/Logs";
    std::error_code ec;
    fs::path newest;
    fs::file_time_type when{};
    for (const auto& e : fs::directory_iterator(logs, ec)) {
        if (e.path().extension() != ".log")
            continue;
        const auto t = e.last_write_time(ec);
        // File times can be equal when logs follow each other quickly; the greater path then wins,
        // which makes the choice independent of the folder's order.
        if (newest.empty() || t > when || (t == when && e.path() > newest)) {
            newest = e.path();
            when = t;
        }
    }
    return newest.empty() ? std::string() : Utf16ToUtf8(ReadFile(newest.string()));
}

// Finds the key that bears a symbol, 0 if none does. `shifted` becomes true when the symbol is on
// the key's second level and not on its first: on a US layout that holds for "A" and "?", but not
// for "a" or "/".
int Harness::Keycode(unsigned long keysym, bool& shifted)
{
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    shifted = code && XkbKeycodeToKeysym(dpy_, code, 0, 0) != keysym && XkbKeycodeToKeysym(dpy_, code, 0, 1) == keysym;
    return code;
}

// Strikes one key, with Shift around it when the symbol needs it or the caller asks for it. Both
// reasons together still press Shift once.
void Harness::Press(unsigned long keysym, bool withShift)
{
    bool shifted = false;
    const int code = Keycode(keysym, shifted);
    if (!code)
        Fail("no key for keysym " + std::to_string(keysym));
    const int shift = XKeysymToKeycode(dpy_, XK_Shift_L);
    if (shifted || withShift)
        XTestFakeKeyEvent(dpy_, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (shifted || withShift)
        XTestFakeKeyEvent(dpy_, shift, False, CurrentTime);
    Flush();
}

// Strikes a chord such as "Ctrl+Shift+s" or a single key such as "Return". The names before each
// plus are modifiers, and the rest is a character or an X keysym name. The whole chord is read
// before any key goes down, so an unknown modifier leaves nothing held.
void Harness::Key(const std::string& chord)
{
    std::vector<int> held;
    bool shift = false;
    std::string rest = chord;
    for (;;) {
        const std::size_t plus = rest.find('+');
        // A plus at the end is the key itself: "Ctrl++" first gives up "Ctrl", then leaves "+" as
        // the key.
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        const std::string mod = rest.substr(0, plus);
        rest = rest.substr(plus + 1);
        if (mod == "Shift")
            shift = true;
        else if (mod == "Ctrl")
            held.push_back(XKeysymToKeycode(dpy_, XK_Control_L));
        else if (mod == "Alt")
            held.push_back(XKeysymToKeycode(dpy_, XK_Alt_L));
        else
            Fail("unknown modifier " + mod);
    }
    // A single letter is lowered, so "Alt+F" sends F without Shift; a shifted letter has to be
    // written with "Shift+".
    KeySym sym = rest.size() == 1 ? KeySym(std::tolower(static_cast<unsigned char>(rest[0])))
                                  : XStringToKeysym(rest.c_str());
    if (rest.size() == 1 && !std::isalpha(static_cast<unsigned char>(rest[0])))
        sym = KeySym(static_cast<unsigned char>(rest[0]));
    if (sym == NoSymbol)
        Fail("unknown key " + rest);
    for (int k : held)
        XTestFakeKeyEvent(dpy_, unsigned(k), True, CurrentTime);
    Press(sym, shift);
    // Modifiers come up in reverse order, after the key, as they would from a hand.
    for (auto k = held.rbegin(); k != held.rend(); ++k)
        XTestFakeKeyEvent(dpy_, unsigned(*k), False, CurrentTime);
    Flush();
}

// Strikes one key for each byte. This works because the keysyms of printable ASCII equal the
// character codes; capitals get their Shift through Keycode.
void Harness::Type(const std::string& text)
{
    for (char c : text)
        Press(KeySym(static_cast<unsigned char>(c)), false);
}

void Harness::MoveTo(int x, int y)
{
    // Screen -1 means the screen the pointer is on, and the coordinates count from that screen's
    // upper left corner, like those in TopWindow.
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    Flush();
}

void Harness::Click(int x, int y, int button)
{
    MoveTo(x, y);
    XTestFakeButtonEvent(dpy_, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(dpy_, unsigned(button), False, CurrentTime);
    Flush();
}

// The second click follows with no wait between, so that both fall within the double-click time.
void Harness::DoubleClick(int x, int y)
{
    Click(x, y);
    Click(x, y);
}

void Harness::Drag(int x0, int y0, int x1, int y1)
{
    MoveTo(x0, y0);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    Flush();
    // Eight moves make the program see a path and not a jump. From 0 to 100 they stop at 12, 25,
    // 37, 50, 62, 75, 87 and 100: multiplying before dividing lands the last one exactly on the
    // end.
    for (int i = 1; i <= 8; ++i)
        MoveTo(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    Flush();
}

// Presses or releases alone, so that a journey can act or look while the button is held; each
// press needs its own release.
void Harness::Button(int button, bool down)
{
    XTestFakeButtonEvent(dpy_, unsigned(button), down ? True : False, CurrentTime);
    Flush();
}

void Harness::Wheel(int x, int y, int clicks)
{
    MoveTo(x, y);
    // X reports the wheel as buttons, 4 for up and 5 for down, with a press and a release for each
    // notch. Zero clicks just move the pointer.
    const unsigned button = clicks > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(clicks); ++i) {
        XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    }
    Flush();
}

// Copies a part of the screen itself, not of one window, so whatever lies over the program is in
// the picture. A rectangle reaching off the screen is an X error, which IgnoreXError swallows;
// XGetImage then returns null and the image stays empty.
Image Harness::Shot(const Rect& r)
{
    Image img;
    XImage* x = XGetImage(dpy_, DefaultRootWindow(dpy_), r.x, r.y, unsigned(r.width), unsigned(r.height), AllPlanes,
                          ZPixmap);
    if (!x)
        return img;
    img.width = r.width;
    img.height = r.height;
    img.pixels.resize(std::size_t(r.width) * std::size_t(r.height));
    // The mask keeps 24 bits, read elsewhere in this code as red, green and blue from the top
    // down.
    for (int y = 0; y < r.height; ++y)
        for (int c = 0; c < r.width; ++c)
            img.pixels[std::size_t(y) * std::size_t(r.width) + std::size_t(c)] = std::uint32_t(XGetPixel(x, c, y) & 0xFFFFFF);
    XDestroyImage(x);
    return img;
}

Image Harness::Screen()
{
    const int n = DefaultScreen(dpy_);
    return Shot({0, 0, DisplayWidth(dpy_, n), DisplayHeight(dpy_, n)});
}

// Lists the program's visible top-level windows, from the lowest to the topmost, as XQueryTree
// gives them. Windows of other processes are told by their process number and left out; one
// without a name comes with an empty name.
std::vector<TopWindow> Harness::Windows()
{
    std::vector<TopWindow> found;
    if (program_ <= 0)
        return found;
    const Atom pidAtom = XInternAtom(dpy_, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(dpy_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &n))
        return found;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Xlib hands out 32-bit properties as an array of long, even where long has 64 bits, hence
        // the type of `pid` and of the cast below.
        long pid = -1;
        if (XGetWindowProperty(dpy_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success && data) {
            if (count == 1)
                pid = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        if (pid != program_)
            continue;
        TopWindow w;
        w.id = children[i];
        // These windows are children of the root, so their position is already in screen
        // coordinates.
        w.rect = {a.x, a.y, a.width, a.height};
        // The pointer may still hold the freed process number; cleared, it shows whether this
        // second call brought anything. The length 1024 counts units of four bytes, so up to 4096
        // bytes of the name are read.
        data = nullptr;
        if (XGetWindowProperty(dpy_, children[i], nameAtom, 0, 1024, False, utf8, &type, &format, &count, &after,
                               &data) == Success && data) {
            w.name.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        found.push_back(w);
    }
    if (children)
        XFree(children);
    return found;
}

// Fails when the program shows no window wide enough, so a caller may use the result unchecked.
// The window comes back as a copy, because the list it was picked from ends with this call.
TopWindow Harness::Main()
{
    // The widest window named so: a message box of the program bears its name too.
    const TopWindow* main = nullptr;
    const std::vector<TopWindow> windows = Windows();
    for (const TopWindow& w : windows)
        if (w.name.starts_with("Corvan") && w.rect.width > 400 && (!main || w.rect.width > main->rect.width))
            main = &w;
    if (!main)
        Fail("the main window \"Corvan\" is not shown");
    return *main;
}

// Tests at least once, even with 0 seconds, and looks at the clock after a failed test. A test
// that itself takes long can therefore overrun the time given.
bool Harness::Poll(const std::function<bool()>& done, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done())
            return true;
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// `what` is the text of the failure, so callers word it as the thing that went wrong.
void Harness::WaitFor(const std::string& what, const std::function<bool()>& done, double seconds)
{
    if (!Poll(done, seconds))
        Fail(what);
}

// Waits until two pictures of the rectangle at least 100 ms apart are equal, and returns the later
// one. A still screen thus costs about 100 ms; each change starts the comparison afresh from the
// new picture, and the time limit is checked after such a change.
Image Harness::Settled(const Rect& r, double seconds)
{
    Image last = Shot(r);
    auto lastTime = Clock::now();
    const auto until = lastTime + std::chrono::duration<double>(seconds);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Clock::now() - lastTime < std::chrono::milliseconds(100))
            continue;
        Image now = Shot(r);
        if (now == last)
            return now;
        last = std::move(now);
        lastTime = Clock::now();
        if (lastTime > until)
            Fail("the screen does not settle");
    }
}

// Finds a window by any part of its name, with upper and lower case kept apart. Of several matches
// it returns the lowest in the stacking order.
TopWindow Harness::WaitForWindow(const std::string& text, double seconds)
{
    TopWindow found;
    WaitFor("no window \"" + text + "\" shows", [&] {
        for (const TopWindow& w : Windows())
            if (w.name.find(text) != std::string::npos) {
                found = w;
                return true;
            }
        return false;
    }, seconds);
    return found;
}

// Every window bearing the text must be gone, not just one. It also succeeds at once when no such
// window was open, so it does not prove that one had been shown.
void Harness::WaitUntilGone(const std::string& text, double seconds)
{
    WaitFor("the window \"" + text + "\" stays", [&] {
        for (const TopWindow& w : Windows())
            if (w.name.find(text) != std::string::npos)
                return false;
        return true;
    }, seconds);
}

} // namespace journeys
