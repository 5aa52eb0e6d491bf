// The thumbnailer program as the desktop's thumbnail service runs it, and the MIME package
// and thumbnailer entry as the freedesktop tools read them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "platform/gdiplus/ImageDecode.h"
#include "shellext/tests/ProjectFixtures.h"

// POSIX provides this variable but leaves its declaration to the program.
extern char** environ;

namespace {

using shelltest::ProjectSpec;

struct RunResult {
    int status = -1; // the exit code; -1 when the program did not end by itself
    std::string out;
};

// Runs the program with the environment given (name=value), its output captured.
RunResult RunThumbnailTool(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    RunResult result;
    int fds[2];
    // Both ends close by themselves in the new program. The copy that dup2 puts on descriptor 1
    // does not inherit this, so standard output is the only way into the pipe.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The pointers lead into the strings of args and env, which live until the call returns. Both
    // arrays need a null pointer at the end.
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // No search along PATH takes place: the first argument must be the path of the program.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n;
    // Reads until every write end is closed, which is why the parent's own copy is closed first;
    // otherwise the loop would wait for ever. The output is drained before waitpid because a child
    // blocked on a full pipe would not end.
    while (spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    // A program that was killed by a signal, or could not be started, keeps the status -1.
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// The test's environment without HOME and the settings folders: the tool needs none.
std::vector<std::string> BareEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // rfind with position 0 tests for a prefix. Everything else, such as PATH and the
        // sanitizer options, is passed on.
        if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name.rfind("CORVAN_", 0) != 0)
            env.push_back(entry);
    }
    return env;
}

// A folder that cannot be opened gives an empty list. Hidden files are listed too, so temporaries
// cannot go unnoticed. The order is that of the directory, which is enough for comparing with one
// name or none.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    while (dirent* e = d ? ::readdir(d) : nullptr)
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    if (d)
        ::closedir(d);
    return names;
}

// A file that cannot be read gives an empty vector, not an error; callers notice by the size or by
// decoding.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Projects and thumbnails live in separate folders, so whatever turns up in m_out was written by
// the tool.
class ThumbnailerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_in.IsValid());
        ASSERT_TRUE(m_out.IsValid());
    }
    std::string Project(const std::string& name, const ProjectSpec& spec)
    {
        EXPECT_TRUE(shelltest::WriteProject(m_in.Path(), name, spec));
        return m_in.Path() + "/" + name;
    }
    RunResult Run(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{CORVAN_THUMBNAILER};
        all.insert(all.end(), args.begin(), args.end());
        return RunThumbnailTool(all, BareEnvironment());
    }

    testsupport::TempFolder m_in{"corvan-thumbin-"};
    testsupport::TempFolder m_out{"corvan-thumbout-"};
};

TEST_F(ThumbnailerTest, WritesTheSquarePngInThePreviewsColoursWithoutHome)
{
    ProjectSpec red;
    // With one colour in both halves the expected pixel does not depend on where the border
    // between them falls after scaling.
    red.upper = red.lower = RGB(230, 10, 10);
    // The blank in the name shows that the path arrives as a single argument.
    const std::string in = Project("red project.corvan", red);
    const std::string out = m_out.Path() + "/thumb.png";
    const RunResult r = Run({"-s", "256", in, out});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(FilesIn(m_out.Path()), std::vector<std::string>{"thumb.png"}) << "no temporary left";

    const std::vector<uint8_t> png = ReadBytes(out);
    hvn::gdiplus::DecodedImage image;
    ASSERT_TRUE(hvn::gdiplus::DecodePng(png.data(), png.size(), image));
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 256u);
    // The centre and two opposite corners: the 64 by 32 picture has to cover the whole square,
    // without an empty margin.
    for (const auto& [x, y] : {std::pair{128, 128}, std::pair{0, 0}, std::pair{255, 255}}) {
        // Rows follow each other without padding: (255, 255) is index 255 * 256 + 255 = 65535, the
        // last of the 65536 pixels.
        const uint32_t p = image.pixels[size_t(y) * 256 + size_t(x)];
        // The decoded pixel has red in bits 16 to 23, a COLORREF has it in the lowest byte, so the
        // channels are put together anew.
        EXPECT_TRUE(shelltest::NearColour(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF), red.upper))
            << x << "," << y << ": " << std::hex << p;
    }
    // The second opinion of an outside program is optional; without it the test ends with the
    // checks already made.
    if (std::strlen(CORVAN_IDENTIFY) == 0)
        return;
    const RunResult id = RunThumbnailTool({CORVAN_IDENTIFY, "-format", "%m %w %h", out}, BareEnvironment());
    ASSERT_EQ(id.status, 0);
    EXPECT_EQ(id.out, "PNG 256 256");
}

TEST_F(ThumbnailerTest, FailuresExitNonZeroAndWriteNothing)
{
    const std::string good = Project("good.corvan", ProjectSpec{});
    // A readable project with information but nothing to draw.
    ProjectSpec bare;
    bare.archived = false;
    bare.picture = false;
    bare.entries = {{L"A", L"1"}};
    const std::string nopicture = Project("bare.corvan", bare);
    const std::string junk = m_in.Path() + "/junk.corvan";
    // The elements are opened and not closed. The unnamed stream is closed at the end of the
    // statement, so the file is complete before the tool runs.
    std::ofstream(junk) << "<?xml version=\"1.0\"?><ProjectInfo><Previews><Preview>";
    std::vector<uint8_t> truncated = ReadBytes(good);
    truncated.resize(truncated.size() / 2);
    const std::string half = m_in.Path() + "/half.corvan";
    std::ofstream(half, std::ios::binary).write(reinterpret_cast<const char*>(truncated.data()),
                                                std::streamsize(truncated.size()));
    const std::string out = m_out.Path() + "/thumb.png";
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // Each case has one thing wrong and the rest in order. "12px" must be refused as a whole, not
    // read as 12, and 4097 lies just past the largest square. The case without the flag still
    // passes four arguments, so the count alone cannot give it away.
    const Case cases[] = {
        {"no preview", {"-s", "128", nopicture, out}},
        {"damaged", {"-s", "128", junk, out}},
        {"truncated", {"-s", "128", half, out}},
        {"missing", {"-s", "128", m_in.Path() + "/missing.corvan", out}},
        {"size 0", {"-s", "0", good, out}},
        {"size not a number", {"-s", "12px", good, out}},
        {"size too large", {"-s", "100000", good, out}},
        {"size past the largest square", {"-s", "4097", good, out}},
        {"no size flag", {"128", good, out, "x"}},
        {"too few arguments", {"-s", "128", good}},
        {"output folder missing", {"-s", "128", good, m_out.Path() + "/none/thumb.png"}},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Run(c.args).status, 0) << c.what;
        // All cases share the output folder, so a file left by one would fail the later ones as
        // well.
        EXPECT_TRUE(FilesIn(m_out.Path()).empty()) << c.what;
    }
}

// Damaged copies of good projects, archived and plain: cut short, single bytes flipped all
// over, a block zeroed, junk after the end. Each run ends by itself with 0 and a whole PNG
// of the size asked for, or with 1 and nothing written; a sanitizer finding exits with a
// code of its own.
TEST_F(ThumbnailerTest, DamagedProjectsGiveAWholeThumbnailOrAFailureNeverACrash)
{
    ProjectSpec plain;
    plain.archived = false;
    plain.entries = {{L"A", L"1"}};
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> goods = {
        {"archived", ReadBytes(Project("archived.corvan", ProjectSpec{}))},
        {"plain", ReadBytes(Project("plain.corvan", plain))},
    };
    struct Damage {
        std::string what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> damages;
    for (const auto& [kind, good] : goods) {
        // Makes sure that the cuts and flips below fall on different positions.
        ASSERT_GT(good.size(), 64u) << kind;
        // Starts with an empty file and ends at seven eighths; eight would be the undamaged
        // project.
        for (size_t eighth = 0; eighth < 8; ++eighth)
            damages.push_back({kind + " cut to " + std::to_string(eighth) + "/8",
                               std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() * eighth / 8))});
        damages.push_back({kind + " one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
        constexpr size_t kFlips = 16;
        for (size_t i = 0; i < kFlips; ++i) {
            std::vector<uint8_t> flipped = good;
            // The middle of each of 16 equal slices: in 3200 bytes these are 100, 300 and so on up
            // to 3100, so the damage reaches all regions alike.
            const size_t at = (good.size() * (2 * i + 1)) / (2 * kFlips);
            flipped[at] ^= 0xFF;
            damages.push_back({kind + " byte " + std::to_string(at) + " flipped", std::move(flipped)});
        }
        std::vector<uint8_t> zeroed = good;
        // Clears from a third of the file up to its middle, bytes 1000 to 1499 of 3000; the length
        // stays the same.
        std::fill(zeroed.begin() + std::ptrdiff_t(good.size() / 3), zeroed.begin() + std::ptrdiff_t(good.size() / 2), 0);
        damages.push_back({kind + " a third zeroed", std::move(zeroed)});
        std::vector<uint8_t> trailed = good;
        trailed.insert(trailed.end(), 4096, 0xA5);
        damages.push_back({kind + " junk after the end", std::move(trailed)});
    }
    damages.push_back({"one byte", {uint8_t('<')}});
    damages.push_back({"zip signature only", {'P', 'K', 3, 4}});

    // A sanitizer's finding must not pass for the program's own failure (both exit 1).
    std::vector<std::string> env;
    // Options already set are taken out first, since with two entries of one name it would be open
    // which of them counts.
    for (const std::string& e : BareEnvironment())
        if (e.rfind("ASAN_OPTIONS=", 0) != 0 && e.rfind("UBSAN_OPTIONS=", 0) != 0)
            env.push_back(e);
    env.push_back("ASAN_OPTIONS=detect_leaks=1:exitcode=86");
    env.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86");

    const std::string in = m_in.Path() + "/damaged.corvan";
    const std::string out = m_out.Path() + "/thumb.png";
    for (const Damage& d : damages) {
        // Every round overwrites the same input; truncating keeps the tail of a longer one from
        // showing through.
        std::ofstream(in, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(d.bytes.data()), std::streamsize(d.bytes.size()));
        const RunResult r = RunThumbnailTool({CORVAN_THUMBNAILER, "-s", "48", in, out}, env);
        // A sanitizer finding ends with 86 and a crash or signal shows as -1, so both stop the
        // test here and name the damage.
        ASSERT_TRUE(r.status == 0 || r.status == 1) << d.what << ": exit " << r.status;
        if (r.status == 1) {
            // A thumbnail that was written is deleted at the end of its round, so a file found
            // here comes from this run.
            EXPECT_TRUE(FilesIn(m_out.Path()).empty()) << d.what;
            continue;
        }
        EXPECT_EQ(FilesIn(m_out.Path()), std::vector<std::string>{"thumb.png"}) << d.what;
        const std::vector<uint8_t> png = ReadBytes(out);
        hvn::gdiplus::DecodedImage image;
        EXPECT_TRUE(hvn::gdiplus::DecodePng(png.data(), png.size(), image)) << d.what;
        EXPECT_EQ(image.width, 48u) << d.what;
        EXPECT_EQ(image.height, 48u) << d.what;
        ::unlink(out.c_str());
    }
}

TEST_F(ThumbnailerTest, SandboxedRunWithReadOnlySystemSucceeds)
{
    if (std::strlen(CORVAN_BWRAP) == 0)
        GTEST_SKIP() << "bubblewrap is not installed";
    // An installed bubblewrap may still be refused by the kernel or a container. Running a trivial
    // command first tells that apart from a failure of the thumbnailer.
    const RunResult probe = RunThumbnailTool({CORVAN_BWRAP, "--ro-bind", "/", "/", "true"}, BareEnvironment());
    if (probe.status != 0)
        GTEST_SKIP() << "no user namespaces here";
    const std::string in = Project("p.corvan", ProjectSpec{});
    const std::string out = m_out.Path() + "/thumb.png";
    // The options are applied in order: the whole system is mounted read-only, then the output
    // folder is put over it as writable. Success shows that the tool needs no other place to
    // write, for temporaries either. Paths are the same inside and outside, so in and out need no
    // change.
    const RunResult r = RunThumbnailTool({CORVAN_BWRAP, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                                          "--bind", m_out.Path(), m_out.Path(), "--unshare-all", "--die-with-parent",
                                          CORVAN_THUMBNAILER, "-s", "64", in, out},
                                         BareEnvironment());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(ReadBytes(out).empty());
}

TEST(DesktopRegistration, MimePackageIsValidAndMapsProjectNamesCaseBlind)
{
    // Checked before the skip below, so the XML is validated even where the database cannot be
    // built.
    if (std::strlen(CORVAN_XMLLINT) != 0) {
        EXPECT_EQ(RunThumbnailTool({CORVAN_XMLLINT, "--noout", CORVAN_MIME_PACKAGE}, BareEnvironment()).status, 0);
    }
    if (std::strlen(CORVAN_UPDATE_MIME) == 0)
        GTEST_SKIP() << "update-mime-database is not installed";
    testsupport::TempFolder prefix{"corvan-mime-"};
    ASSERT_TRUE(prefix.IsValid());
    const std::string mime = prefix.Path() + "/mime";
    ASSERT_EQ(::mkdir(mime.c_str(), 0700), 0);
    // The database tool reads its sources from a subfolder of this name and puts the results
    // beside it.
    ASSERT_EQ(::mkdir((mime + "/packages").c_str(), 0700), 0);
    {
        std::ifstream src(CORVAN_MIME_PACKAGE, std::ios::binary);
        std::ofstream(mime + "/packages/corvan-project.xml", std::ios::binary) << src.rdbuf();
    }
    ASSERT_EQ(RunThumbnailTool({CORVAN_UPDATE_MIME, mime}, BareEnvironment()).status, 0);
    // globs2 lines are weight:type:pattern[:flags]; a pattern without the "cs" flag is
    // matched case-blind, so x.corvan and X.CORVAN both are projects.
    std::ifstream globs(mime + "/globs2");
    std::string line, found;
    while (std::getline(globs, line))
        if (line.find(":application/x-corvan-project:") != std::string::npos)
            found = line;
    // Drops the weight, so "50:application/x-corvan-project:*.corvan" is compared from the type
    // on. Comparing to the end of the line also rules out a flag behind the pattern. If no line
    // was found, find gives npos, adding 1 wraps to 0, and the empty text fails the check without
    // an exception.
    EXPECT_EQ(found.substr(found.find(':') + 1), "application/x-corvan-project:*.corvan");
    std::ifstream types(mime + "/types");
    std::stringstream all;
    all << types.rdbuf();
    EXPECT_NE(all.str().find("application/x-corvan-project\n"), std::string::npos);

    // As a desktop program sees it, with only this database on its search path.
    if (std::strlen(CORVAN_GIO) == 0)
        return;
    // An empty data folder keeps the user's own MIME database out of the answer.
    const std::string home = prefix.Path() + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    for (const char* name : {"x.corvan", "X.CORVAN"}) {
        const std::string file = prefix.Path() + "/" + name;
        // The content is plain text, so the project type can only come from the name.
        std::ofstream(file) << "not looked into";
        const RunResult r = RunThumbnailTool({CORVAN_GIO, "info", "-a", "standard::content-type", file},
                                             {"XDG_DATA_DIRS=" + prefix.Path(), "XDG_DATA_HOME=" + home,
                                              "PATH=/usr/bin:/bin"});
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_NE(r.out.find("standard::content-type: application/x-corvan-project\n"), std::string::npos)
            << name << ": " << r.out;
    }
}

TEST(DesktopRegistration, ThumbnailerEntryRunsTheInstalledProgramForProjects)
{
    // A file that cannot be opened leaves the text empty, and the checks below report it.
    std::ifstream entry(CORVAN_THUMBNAILER_ENTRY);
    std::stringstream text;
    text << entry.rdbuf();
    const std::string s = text.str();
    // The group header has to be the very first line.
    EXPECT_EQ(s.rfind("[Thumbnailer Entry]\n", 0), 0u);
    EXPECT_NE(s.find("\nMimeType=application/x-corvan-project;\n"), std::string::npos);
    const size_t exec = s.find("\nExec=/");
    ASSERT_NE(exec, std::string::npos) << "an absolute path";
    // Skips the line break and "Exec=", six characters, and reads up to the next break. With the
    // match at 100 and the break at 150 this is 44 characters from 106. The search starts at exec
    // + 1 because the match itself begins with a line break.
    const std::string line = s.substr(exec + 6, s.find('\n', exec + 1) - exec - 6);
    // The placeholders stand for size, input and output, in the order in which the tool takes its
    // arguments in the tests above.
    EXPECT_NE(line.find("/corvan/corvan-thumbnailer -s %s %i %o"), std::string::npos) << line;
}

} // namespace
