/*
 * Tests a file name kept as four parts (drive, directory, title, extension) that accepts both
 * kinds of slash, joins with backslashes and can act on the disk. The early tests work on text
 * alone: parsing, setting, comparing, filtering and combining. Those on the MFileNameOnDisk
 * fixture get a temporary folder, hand paths in through WPath and compare the results with Stored.
 * A part that is null differs from one that is empty, and that difference decides emptiness,
 * equality and whether a dot is joined.
 */
#include "common/files/MFileName.h"
#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Turns each byte into one wide character, which is right for ASCII only; a UTF-8 letter of two
// bytes would become two characters.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// The stored (backslash) form of an absolute Linux path.
std::wstring Stored(const std::string& s)
{
    // Names are compared in this form because GET() yields backslashes even for a path given with
    // '/': /tmp/a is expected as \tmp\a.
    std::wstring w = Wide(s);
    for (wchar_t& c : w)
        if (c == L'/')
            c = L'\\';
    return w;
}

// Replaces an existing file but creates no missing folders, and a failed open goes unreported.
void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string ReadFile(const std::string& path)
{
    // A missing file reads as an empty string, so a match with non-empty content also proves that
    // the file exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MFileNameOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(m_temp.IsValid());
        m_dir = m_temp.Path();
    }
    std::string Path(const std::string& rest) const { return m_dir + "/" + rest; }
    std::wstring WPath(const std::string& rest) const { return Wide(Path(rest)); }

    testsupport::TempFolder m_temp{"mfilename-"};
    std::string m_dir;
};

// Sets or clears an environment variable for the life of the object.
class EnvOverride
{
public:
    // Only the pointer to the variable's name is kept, so the name must outlive the object, as a
    // literal does. A null value removes the variable.
    EnvOverride(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride()
    {
        // A variable that did not exist before is removed again rather than left behind as an
        // empty one.
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace

// ---------------------------------------------------------------------------
// Parsing and joining

TEST(MFileName, EmptyNames)
{
    EXPECT_TRUE(MFileName().IS_EMPTY());
    EXPECT_TRUE(MFileName(L"").IS_EMPTY());
    EXPECT_TRUE(MFileName(L"", true).IS_EMPTY());
    EXPECT_TRUE(MFileName(static_cast<const wchar_t*>(nullptr)).IS_EMPTY());
    // An empty name still gives a string, not a null pointer.
    EXPECT_STREQ(MFileName(L"").GET(), L"");
    EXPECT_FALSE(MFileName(L"NotEmpty").IS_EMPTY());
}

TEST(MFileName, ParsedAsFileOrDirectoryJoinsBack)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* asFile;
        const wchar_t* asDir;
    };
    // Joining puts a backslash before a directory that lacks one. TestDir parsed as a file is a
    // title and stays bare; parsed as a directory it becomes \TestDir. "." is a directory in both
    // readings and therefore gets the backslash too.
    const Case cases[] = {
        {L"C:", L"C:", L"C:"},
        {L"C:\\", L"C:\\", L"C:\\"},
        {L"C:\\TestDir", L"C:\\TestDir", L"C:\\TestDir"},
        {L"TestDir", L"TestDir", L"\\TestDir"},
        {L"..\\TestDir", L"\\..\\TestDir", L"\\..\\TestDir"},
        {L"C:\\FileName.Ext", L"C:\\FileName.Ext", L"C:\\FileName.Ext"},
        {L"\\\\server\\share\\file.txt", L"\\\\server\\share\\file.txt", L"\\\\server\\share\\file.txt"},
        {L".", L"\\.", L"\\."},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(MFileName(c.path, false).GET(), c.asFile) << c.path;
        EXPECT_STREQ(MFileName(c.path, true).GET(), c.asDir) << c.path;
    }
}

TEST(MFileName, ParsedParts)
{
    struct Case
    {
        const wchar_t* path;
        bool isDirectory;
        const wchar_t* drive;
        const wchar_t* dir;
        const wchar_t* file;
        const wchar_t* ext;
    };
    const Case cases[] = {
        {L"C:\\dir\\file.ext", false, L"C:", L"\\dir\\", L"file", L".ext"},
        {L"C:\\dir\\", false, L"C:", L"\\dir\\", L"", L""},
        {L"file", false, L"", L"", L"file", L""},
        {L"\\\\server\\share\\file.txt", false, L"\\\\server", L"\\share\\", L"file", L".txt"},
        {L"C:\\FileName.Extension", false, L"C:", L"\\", L"FileName", L".Extension"},
        {L"C:\\DirectoryName\\FileName.Extension", false, L"C:", L"\\DirectoryName\\", L"FileName", L".Extension"},
        {L"C:file.txt", false, L"C:", L"", L"file", L".txt"},
        {L"C:\\TestDir", false, L"C:", L"\\", L"TestDir", L""},
        {L"C:\\TestDir", true, L"C:", L"\\TestDir", L"", L""},
        {L"dir\\archive.tar.gz", false, L"", L"dir\\", L"archive.tar", L".gz"},
        {L"\\dir\\..", false, L"", L"\\dir\\", L"..", L""},
        {L".", false, L"", L".", L"", L""},
        {L"\\dir.d\\name", false, L"", L"\\dir.d\\", L"name", L""},
    };
    for (const Case& c : cases) {
        const MFileName name(c.path, c.isDirectory);
        EXPECT_STREQ(name.GET_DRIVE_PART(), c.drive) << c.path;
        EXPECT_STREQ(name.GET_DIR_PART(), c.dir) << c.path;
        EXPECT_STREQ(name.GET_FILE_PART(), c.file) << c.path;
        EXPECT_STREQ(name.GET_EXT_PART(), c.ext) << c.path;
    }
}

TEST(MFileName, ForwardSlashesAreSeparators)
{
    const MFileName name(L"/tmp/xyz/file.txt");
    EXPECT_STREQ(name.GET_DRIVE_PART(), L"");
    EXPECT_STREQ(name.GET_DIR_PART(), L"\\tmp\\xyz\\");
    EXPECT_STREQ(name.GET_FILE_PART(), L"file");
    EXPECT_STREQ(name.GET_EXT_PART(), L".txt");
    EXPECT_STREQ(name.GET(), L"\\tmp\\xyz\\file.txt");

    EXPECT_STREQ(MFileName(L"C:/a/b.txt").GET(), L"C:\\a\\b.txt");
    EXPECT_STREQ(MFileName(L"//server/share/f.txt").GET_DRIVE_PART(), L"\\\\server");
    // Equality looks at the stored parts, so the kind of slash used in the input does not matter.
    EXPECT_TRUE(MFileName(L"/a/b/c.txt") == MFileName(L"\\a\\b\\c.txt"));

    MFileName set;
    // Setting a part converts slashes as parsing does.
    set.SET_DIR_PART(L"/x/y/");
    EXPECT_STREQ(set.GET_DIR_PART(), L"\\x\\y\\");
}

TEST(MFileName, PositionPathParts)
{
    // The pointers start out non-null so that a failed call is seen to reset them.
    const wchar_t *drive = L"x", *dir = L"x", *file = L"x", *ext = L"x";
    EXPECT_FALSE(POSITION_PATH_PARTS(nullptr, &drive, &dir, &file, &ext, false));
    EXPECT_EQ(drive, nullptr);
    EXPECT_EQ(ext, nullptr);
    EXPECT_FALSE(POSITION_PATH_PARTS(L"", &drive, &dir, &file, &ext, false));

    const wchar_t* path = L"C:\\dir\\file.ext";
    ASSERT_TRUE(POSITION_PATH_PARTS(path, &drive, &dir, &file, &ext, false));
    // The results point into the given path and are not copies. In C:\dir\file.ext the directory
    // starts at index 2, the title at 7 and the extension at 11. Nothing ends a part where the
    // next begins, so a caller has to work out its length from the next pointer.
    EXPECT_EQ(drive, path);
    EXPECT_EQ(dir, path + 2);
    EXPECT_EQ(file, path + 7);
    EXPECT_EQ(ext, path + 11);

    // Read as a directory, the same text has neither title nor extension, and \dir\file.ext
    // belongs to the directory as a whole.
    ASSERT_TRUE(POSITION_PATH_PARTS(path, &drive, &dir, &file, &ext, true));
    EXPECT_EQ(dir, path + 2);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(ext, nullptr);

    // A trailing ".." is no extension.
    const wchar_t* dots = L"\\a\\b..";
    ASSERT_TRUE(POSITION_PATH_PARTS(dots, &drive, &dir, &file, &ext, false));
    EXPECT_EQ(ext, nullptr);
    EXPECT_EQ(file, dots + 3);
}

TEST(MFileName, DirFileExtConstructor)
{
    struct Case
    {
        const wchar_t* dir;
        const wchar_t* file;
        const wchar_t* ext;
        const wchar_t* joined;
    };
    // None of the three parts is null here, so even an empty extension adds its dot. A directory
    // without a closing backslash gets one: C:\FileTitle with an empty title joins to
    // C:\FileTitle\. with the dot at the end.
    const Case cases[] = {
        {L"", L"", L"", L"\\."},
        {L"C:\\", L"", L"", L"C:\\."},
        {L"C:\\", L"FileTitle", L"", L"C:\\FileTitle."},
        {L"C:\\FileTitle", L"", L"", L"C:\\FileTitle\\."},
        {L"C:\\", L"FileTitle", L"FileExt", L"C:\\FileTitle.FileExt"},
        {L"TestDir", L"FileTitle", L"FileExt", L"\\TestDir\\FileTitle.FileExt"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MFileName(c.dir, c.file, c.ext).GET(), c.joined) << c.dir << L"|" << c.file;
}

TEST(MFileName, DirFileExtConstructorRefusesOverlongInput)
{
    // dir + '\' + title + '.' + ext: 259 characters fit, 260 do not.
    const std::wstring dir = L"\\" + std::wstring(99, L'd');
    // dir has 100 characters, so 259 - 100 - 1 - 1 - 3 leaves 154 for the title.
    const std::wstring fits(259 - 100 - 1 - 1 - 3, L't');
    EXPECT_FALSE(MFileName(dir.c_str(), fits.c_str(), L"ext").IS_EMPTY());
    EXPECT_EQ(std::wcslen(MFileName(dir.c_str(), fits.c_str(), L"ext").GET()), 259u);
    const std::wstring tooLong = fits + L"t";
    // One character too many empties the whole name instead of shortening it, unlike parts that
    // are set one by one.
    EXPECT_TRUE(MFileName(dir.c_str(), tooLong.c_str(), L"ext").IS_EMPTY());
}

TEST(MFileName, FourPartConstructor)
{
    struct Case
    {
        const wchar_t* drive;
        const wchar_t* dir;
        const wchar_t* file;
        const wchar_t* ext;
        const wchar_t* joined;
    };
    const Case cases[] = {
        {L"", L"", L"", L"", L"."},
        {L"C:", L"", L"", L"", L"C:."},
        {L"C:\\", L"", L"", L"", L"C:\\."},
        {L"C:", L"DirName", L"FileTitle", L"FileExt", L"C:\\DirName\\FileTitle.FileExt"},
        {L"C:\\", L"DirName", L"FileTitle", L"FileExt", L"C:\\\\DirName\\FileTitle.FileExt"},
        {L"C:", L"DirName.FakeExt", L"FileTitle.FakeExt", L"FileExt", L"C:\\DirName.FakeExt\\FileTitle.FakeExt.FileExt"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MFileName(c.drive, c.dir, c.file, c.ext).GET(), c.joined) << c.joined;
    // Four empty parts count as set, so the name is not empty even though it joins to a lone dot.
    EXPECT_FALSE(MFileName(L"", L"", L"", L"").IS_EMPTY());
}

TEST(MFileName, JoinedPathIsCutAt260)
{
    MFileName name;
    // 302 characters, more than a joined path can hold. The limit applies only on joining, so the
    // first 260 of them fill the result and nothing of the title "file" appears in it.
    const std::wstring dir = L"\\" + std::wstring(300, L'd') + L"\\";
    name.SET_DIR_PART(dir.c_str());
    name.SET_FILE_PART(L"file");
    EXPECT_EQ(std::wcslen(name.GET()), 260u);
    EXPECT_EQ(std::wcslen(name.GET_DRIVE_DIR_PARTS(true)), 260u);
    EXPECT_STREQ(name.GET_DIR_PART(), dir.c_str()); // the part itself is kept whole
}

TEST(MFileName, DriveDirParts)
{
    const MFileName deep(L"C:\\DirName\\FileTitle.FileExt");
    EXPECT_STREQ(deep.GET_DRIVE_DIR_PARTS(), L"C:\\DirName\\");
    EXPECT_STREQ(deep.GET_DRIVE_DIR_PARTS(false), L"C:\\DirName");
    EXPECT_STREQ(deep.GET_FILE_EXT_PARTS(), L"FileTitle.FileExt");

    const MFileName top(L"C:\\FileTitle.FileExt");
    EXPECT_STREQ(top.GET_DRIVE_DIR_PARTS(), L"C:\\");
    EXPECT_STREQ(top.GET_DRIVE_DIR_PARTS(false), L"C:");

    const MFileName dirOnly(L"C:\\a\\b", true);
    EXPECT_STREQ(dirOnly.GET_DRIVE_DIR_PARTS(), L"C:\\a\\b\\");
    EXPECT_STREQ(dirOnly.GET_DRIVE_DIR_PARTS(false), L"C:\\a\\b");

    EXPECT_STREQ(MFileName(L"file.txt").GET_DRIVE_DIR_PARTS(true), L""); // nothing added to nothing
}

TEST(MFileName, RelativeModeOmitsTheJoiningBackslash)
{
    // The directory ..\dir does not start with a backslash, so normal joining puts one after the
    // drive, which makes the path start at the root.
    MFileName name(L"C:", L"..\\dir", L"file", L"txt");
    EXPECT_STREQ(name.GET(), L"C:\\..\\dir\\file.txt");
    name.SET_RELATIVE_PATH_MODE(true);
    EXPECT_STREQ(name.GET(), L"C:..\\dir\\file.txt");
    // The mode travels with a copy; otherwise the copy would read C:\..\dir\file.txt again.
    const MFileName copy(name);
    EXPECT_STREQ(copy.GET(), L"C:..\\dir\\file.txt");
}

// ---------------------------------------------------------------------------
// Setters

TEST(MFileName, PartSetters)
{
    MFileName name(L"C:\\dir\\old.bin");
    name.SET_FILE_EXT_PARTS(L"archive.tar.gz", 256, 256);
    EXPECT_STREQ(name.GET_FILE_PART(), L"archive.tar");
    EXPECT_STREQ(name.GET_EXT_PART(), L".gz");
    // Text without an extension leaves the old one in place, so .gz remains; the null below clears
    // both title and extension.
    name.SET_FILE_EXT_PARTS(L"readme", 256, 256);
    EXPECT_STREQ(name.GET_FILE_PART(), L"readme");
    EXPECT_STREQ(name.GET_EXT_PART(), L".gz");
    name.SET_FILE_EXT_PARTS(nullptr, 256, 256);
    EXPECT_STREQ(name.GET(), L"C:\\dir\\");

    name.SET_EXT_PART(L"txt", 256);
    EXPECT_STREQ(name.GET_EXT_PART(), L".txt");
    // The limit counts characters of the argument. ".abcdef" cut to 3 keeps ".ab", while "abcdef"
    // cut to 3 gets its dot afterwards and ends up as ".abc".
    name.SET_EXT_PART(L".abcdef", 3);
    EXPECT_STREQ(name.GET_EXT_PART(), L".ab");
    name.SET_EXT_PART(L"abcdef", 3);
    EXPECT_STREQ(name.GET_EXT_PART(), L".abc");
    name.SET_EXT_PART(L"a|b", 256);
    EXPECT_STREQ(name.GET_EXT_PART(), L".a b");

    name.SET_FILE_PART(L"a:b", 256);
    EXPECT_STREQ(name.GET_FILE_PART(), L"a b");
    // Separators are blanked as well, so a title set this way cannot bring in a folder level.
    name.SET_FILE_PART(L"x\\y/z<w>v", 256);
    EXPECT_STREQ(name.GET_FILE_PART(), L"x y z w v");
    name.SET_FILE_PART(L"abcdef", 4);
    EXPECT_STREQ(name.GET_FILE_PART(), L"abcd");

    // A part may be set from the name's own text.
    name.SET_FILE_PART(name.GET_FILE_PART(), 2);
    EXPECT_STREQ(name.GET_FILE_PART(), L"ab");
    // SET replaces the whole name: only the directory is passed, so drive, title and extension
    // disappear.
    name.SET(name.GET_DIR_PART(), true);
    EXPECT_STREQ(name.GET(), L"\\dir\\");
}

TEST(MFileName, EmptyPartsDifferFromNullParts)
{
    // An empty title counts as set and a null one as absent. Both join to an empty string, so
    // IS_EMPTY is what tells them apart.
    MFileName name;
    name.SET_FILE_PART(L"");
    EXPECT_FALSE(name.IS_EMPTY());
    EXPECT_STREQ(name.GET(), L"");
    name.SET_FILE_PART(nullptr);
    EXPECT_TRUE(name.IS_EMPTY());
}

TEST(MFileName, CopyAssignAndReserve)
{
    MFileName a(L"C:\\a\\b.txt");
    MFileName b;
    b = a;
    EXPECT_STREQ(b.GET(), L"C:\\a\\b.txt");
    const MFileName& same = b; // self-assignment, through a name the compiler does not flag
    b = same;
    EXPECT_STREQ(b.GET(), L"C:\\a\\b.txt");
    b = L"D:\\x.y";
    EXPECT_STREQ(b.GET_DRIVE_PART(), L"D:");
    b = b.GET(); // its own buffer: nothing changes
    EXPECT_STREQ(b.GET(), L"D:\\x.y");
    b.FREE();
    EXPECT_TRUE(b.IS_EMPTY());

    // Text written into the reserved buffer becomes the name's parts at RELEASE, which parses it.
    // With false it is read as a file name, so "name" ends up as the title.
    wchar_t* buffer = b.RESERVE();
    std::wcscpy(buffer, L"E:\\dir\\name.ext");
    b.RELEASE(false);
    EXPECT_STREQ(b.GET_DIR_PART(), L"\\dir\\");
    EXPECT_STREQ(b.GET_FILE_PART(), L"name");
}

// ---------------------------------------------------------------------------
// Comparison and filters

TEST(MFileName, Compare)
{
    const MFileName upper(L"C:\\A\\b.TXT");
    const MFileName lower(L"c:\\a\\B.txt");
    EXPECT_TRUE(upper.COMPARE(lower));
    EXPECT_TRUE(upper == lower);
    EXPECT_FALSE(upper != lower);
    // The case flag by itself selects no part, yet it does not make the comparison pass: the
    // difference in case is still found.
    EXPECT_FALSE(upper.COMPARE(lower, MFileName::COMPARE_CASE_SENSITIVE));
    EXPECT_FALSE(upper.COMPARE(lower, MFileName::COMPARE_ALL | MFileName::COMPARE_CASE_SENSITIVE));
    EXPECT_TRUE(upper.COMPARE(lower, MFileName::COMPARE_DRIVE));
    EXPECT_FALSE(upper.COMPARE(lower, MFileName::COMPARE_DRIVE | MFileName::COMPARE_CASE_SENSITIVE));

    // One closing backslash makes no difference between directories, but two do, and \dirx does
    // not pass as a longer form of \dir.
    EXPECT_TRUE(MFileName(L"\\dir", true) == MFileName(L"\\dir\\", true));
    EXPECT_FALSE(MFileName(L"\\dir", true) == MFileName(L"\\dir\\\\", true));
    EXPECT_FALSE(MFileName(L"\\dir", true) == MFileName(L"\\dirx", true));

    // Null and non-null parts differ; flags select parts.
    const MFileName noExt(L"C:\\a\\b");
    // "b" has a null extension and "b." has one consisting of the dot, so the names differ.
    EXPECT_FALSE(noExt == MFileName(L"C:\\a\\b."));
    EXPECT_TRUE(noExt.COMPARE(MFileName(L"D:\\x\\b.txt"), MFileName::COMPARE_FILE));
    EXPECT_FALSE(noExt.COMPARE(MFileName(L"D:\\x\\b.txt"), MFileName::COMPARE_FILE | MFileName::COMPARE_EXT));
}

TEST(MFileName, Filters)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* pattern;
        bool ext;   // FILTER_EXT, else FILTER_FILE
        bool match;
    };
    // A pattern only has to match the start of the part: .tx accepts .txt, and r?p accepts report.
    // Letter case is ignored, ? stands for one character, and a null or empty extension pattern
    // accepts everything. A name without an extension passes .* but not .txt.
    const Case cases[] = {
        {L"a.txt", L".t?t", true, true},
        {L"a.txt", L".*", true, true},
        {L"a", L".*", true, true},
        {L"a", nullptr, true, true},
        {L"a", L".txt", true, false},
        {L"a.txt", L".tx", true, true},
        {L"a.txt", L".TXT", true, true},
        {L"a.txt", L".dat", true, false},
        {L"a.txt", nullptr, true, true},
        {L"a.txt", L"", true, true},
        {L"report.txt", L"rep*", false, true},
        {L"report.txt", L"r?p", false, true},
        {L"report.txt", L"REPORT", false, true},
        {L"report.txt", L"rex", false, false},
        {L".txt", L"*", false, true},
        {L".txt", L"a", false, false},
        {L".txt", nullptr, false, true},
    };
    for (const Case& c : cases) {
        const MFileName name(c.path);
        const bool got = c.ext ? name.FILTER_EXT(c.pattern) : name.FILTER_FILE(c.pattern);
        EXPECT_EQ(got, c.match) << c.path << L" " << (c.pattern ? c.pattern : L"(null)");
    }
    // FILTER wants both patterns to match; each of the two lines after this one fails on one of
    // them.
    EXPECT_TRUE(MFileName(L"report.txt").FILTER(L"re*", L".t*"));
    EXPECT_FALSE(MFileName(L"report.txt").FILTER(L"xx", L".t*"));
    EXPECT_FALSE(MFileName(L"report.txt").FILTER(L"re*", L".d*"));
}

TEST(MFileName, SafeNames)
{
    struct Case
    {
        const wchar_t* title;
        unsigned short mode;
        bool safe;
        const wchar_t* made;
    };
    // These are named variables because the table below keeps only their c_str() pointers, which
    // must stay valid through the loop.
    const std::wstring t257(257, L'a');
    const std::wstring t256(256, L'a');
    const std::wstring t255(255, L'a');
    // Each row gives a title, a mode, whether it is accepted as it stands, and what MAKE_SAFE
    // turns it into. Titles that are too long end up one shorter than the longest accepted: mode 4
    // takes 256 characters but cuts 257 to 255, and mode 3 takes 8 but cuts 9 to 7. In mode 0,
    // report-2024 is cut to 7 characters and its hyphen replaced, which gives report_.
    const Case cases[] = {
        {L"a?b*c", 4, false, L"a_b_c"}, // ":" and the like never reach a title: the setter blanks them
        {L"a$b*c\"d?e", 4, false, L"a_b_c_d_e"},
        {L"fine name (1)", 4, true, L"fine name (1)"},
        {t257.c_str(), 4, false, t255.c_str()},
        {t256.c_str(), 4, true, t256.c_str()},
        {L"report-2024", 0, false, L"report_"},
        {L"REPORT12", 0, true, L"REPORT12"},
        {L"ab.cd", 1, true, L"ab"},
        {L"a b", 1, false, L"a_b"},
        {L"ABCDEFGH", 3, true, L"ABCDEFGH"},
        {L"ABCDEFGHI", 3, false, L"ABCDEFG"},
        {L"a b!#$%&'()-@^_`{}~", 2, true, L"a b!#$%&'()-@^_`{}~"},
        {L"a+b=c", 2, false, L"a_b_c"},
        {L"a\u00e9b", 2, false, L"a_b"},
        {t257.c_str(), 2, false, t255.c_str()},
        {L"any?thing*", 5, true, L"any?thing*"},
    };
    for (const Case& c : cases) {
        MFileName name;
        // The high limit lets the long titles in uncut, and the assertion after it stops the test
        // if the setter changed a title, as the row would then check something else.
        name.SET_FILE_PART(c.title, 1000);
        ASSERT_STREQ(name.GET_FILE_PART(), c.title);
        EXPECT_EQ(name.IsSafe(static_cast<MFileName::FILE_GENERATION_FLAGS>(c.mode)), c.safe) << c.title;
        name.MAKE_SAFE(c.mode);
        EXPECT_STREQ(name.GET_FILE_PART(), c.made) << c.title;
    }

    MFileName noTitle(L"C:\\dir\\");
    // A null title is not accepted, and MAKE_SAFE below does not invent one.
    EXPECT_FALSE(noTitle.IsSafe(MFileName::FILE_GEN_WINDOWS));
    EXPECT_FALSE(noTitle.IsSafe(static_cast<MFileName::FILE_GENERATION_FLAGS>(9)));
    noTitle.MAKE_SAFE(4);
    EXPECT_STREQ(noTitle.GET(), L"C:\\dir\\");
}

TEST(MFileName, SafeNamesReplaceCharactersTheSetterKeeps)
{
    // '?', '*', '"' and '$' survive SET_FILE_PART; mode 4 replaces them.
    MFileName name(L"C:\\d\\a?b*c\"d$e.txt");
    EXPECT_STREQ(name.GET_FILE_PART(), L"a?b*c\"d$e");
    EXPECT_FALSE(name.IsSafe(MFileName::FILE_GEN_WINDOWS));
    name.MAKE_SAFE(MFileName::FILE_GEN_WINDOWS);
    EXPECT_STREQ(name.GET(), L"C:\\d\\a_b_c_d_e.txt");
    // What MAKE_SAFE produces must itself pass IsSafe in the same mode.
    EXPECT_TRUE(name.IsSafe(MFileName::FILE_GEN_WINDOWS));
}

// ---------------------------------------------------------------------------
// Building names

TEST(MFileName, Append)
{
    struct Case
    {
        const wchar_t* base;
        const wchar_t* otherDir;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"C:\\a\\b\\x.txt", L"..\\c\\", L"C:\\a\\c\\x.txt"},
        {L"C:\\a\\b\\x.txt", L"\\abs\\", L"C:\\abs\\x.txt"},
        {L"C:\\a\\b\\x.txt", L"c\\d", L"C:\\a\\b\\c\\d\\x.txt"},
        {L"C:\\a\\b\\x.txt", L".\\c\\.\\d\\", L"C:\\a\\b\\c\\d\\x.txt"},
        {L"C:\\a\\b\\x.txt", L"c\\.", L"C:\\a\\b\\c\\x.txt"},
        {L"C:\\a\\b\\x.txt", L"..\\..\\c\\", L"C:\\c\\x.txt"},
        {L"C:\\a\\b\\x.txt", L"..\\..\\..\\..\\c\\", L"C:\\x.txt"},   // nothing left to remove: rest dropped
        {L"C:\\a\\b\\x.txt", L"..", L"C:\\a\\x.txt"},
        {L"C:\\a\\b\\x.txt", L"v1.\\a..b\\.c\\", L"C:\\a\\b\\v1.\\a..b\\.c\\x.txt"}, // dots inside names are kept
        {L"x.txt", L"c\\", L"\\c\\x.txt"},                                  // no directory: replaced
    };
    for (const Case& c : cases) {
        MFileName base(c.base);
        // Parsed as a directory, so that the last level of c\d is not taken for a title that would
        // replace x.
        base += MFileName(c.otherDir, true);
        EXPECT_STREQ(base.GET(), c.result) << c.base << L" + " << c.otherDir;
    }

    MFileName base(L"C:\\a\\x.txt");
    base.APPEND(MFileName(L"D:new.dat"));
    EXPECT_STREQ(base.GET(), L"D:\\a\\new.dat");
    // Source and target are one object here, so no part may be released before it has been read.
    base.APPEND(base);
    EXPECT_STREQ(base.GET(), L"D:\\a\\new.dat");
}

TEST(MFileName, RelativePathTo)
{
    const MFileName from(L"C:\\a\\b\\x.txt");
    MFileName rel = from.RELATIVE_PATH_TO(MFileName(L"C:\\a\\c\\y.dat"));
    EXPECT_STREQ(rel.GET_DRIVE_PART(), L"");
    EXPECT_STREQ(rel.GET_DIR_PART(), L"..\\c\\");
    EXPECT_STREQ(rel.GET_FILE_PART(), L"y");
    EXPECT_STREQ(rel.GET_EXT_PART(), L".dat");
    // Plain joining puts a backslash in front and so makes the path absolute. The result serves as
    // a relative path only after the relative mode is switched on.
    EXPECT_STREQ(rel.GET(), L"\\..\\c\\y.dat");
    rel.SET_RELATIVE_PATH_MODE(true);
    EXPECT_STREQ(rel.GET(), L"..\\c\\y.dat");

    // There is no relative way between different drives, so the target comes back whole. The same
    // holds when only one of the names has a drive.
    EXPECT_STREQ(from.RELATIVE_PATH_TO(MFileName(L"D:\\y.dat")).GET(), L"D:\\y.dat");
    EXPECT_STREQ(from.RELATIVE_PATH_TO(MFileName(L"c:\\a\\y.dat")).GET(), L"c:\\a\\y.dat"); // drives compared exactly
    EXPECT_STREQ(MFileName(L"\\a\\x.txt").RELATIVE_PATH_TO(MFileName(L"C:\\a\\y.dat")).GET(), L"C:\\a\\y.dat");

    struct Case
    {
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* dir;
    };
    const Case cases[] = {
        {L"C:\\ab\\x", L"C:\\abc\\y", L"..\\abc\\"}, // whole levels are compared
        {L"C:\\a\\b\\x", L"C:\\a\\b\\y", L""},
        {L"C:\\a\\x", L"C:\\a\\b\\c\\y", L"b\\c\\"},
        {L"C:\\a\\b\\c\\x", L"C:\\y", L"..\\..\\..\\"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MFileName(c.from).RELATIVE_PATH_TO(MFileName(c.to)).GET_DIR_PART(), c.dir) << c.from;
}

TEST_F(MFileNameOnDisk, TempNameExample)
{
    MFileName name;
    // With no prefix given, the title starts with ~hvn. The return value is the number after the
    // one used, here 1 + 1 = 2, ready to be the next start. The folder does not exist yet, which
    // is no obstacle to forming a name in it.
    EXPECT_EQ(name.SET_TEMP_NAME(WPath("DirName").c_str(), nullptr, L"TempExt", 1, 0), 2);
    EXPECT_EQ(std::wstring(name.GET()), Stored(Path("DirName/~hvn1.TempExt")));

    // Taken names are skipped.
    ASSERT_TRUE(fs::create_directory(Path("DirName")));
    WriteFile(Path("DirName/~hvn1.TempExt"), "x");
    // Number 1 is on disk, so 2 is used and 3 returned.
    EXPECT_EQ(name.SET_TEMP_NAME(WPath("DirName").c_str(), nullptr, L"TempExt", 1, 0), 3);
    EXPECT_EQ(std::wstring(name.GET()), Stored(Path("DirName/~hvn2.TempExt")));

    // The last argument is the least number of digits: 7 becomes 007, while 0 adds no padding. The
    // dot in ".bin" is not doubled.
    EXPECT_EQ(name.SET_TEMP_NAME(WPath("DirName").c_str(), L"part", L".bin", 7, 3), 8);
    EXPECT_STREQ(name.GET_FILE_PART(), L"part007");
    EXPECT_STREQ(name.GET_EXT_PART(), L".bin");

    // Without an extension the name gets .tmp.
    EXPECT_EQ(name.SET_TEMP_NAME(WPath("DirName").c_str(), L"p", nullptr, 42, 0), 43);
    EXPECT_STREQ(name.GET_FILE_PART(), L"p42");
    EXPECT_STREQ(name.GET_EXT_PART(), L".tmp");
}

TEST_F(MFileNameOnDisk, TempNameGivesUpWhenEveryNumberIsTaken)
{
    // A folder whose stored form fills the 260 joined characters: every candidate
    // is cut to the folder itself, which exists.
    const std::string folder = m_dir + "/" + std::string(260 - m_dir.size() - 1, 'a');
    ASSERT_TRUE(fs::create_directory(folder));
    MFileName name;
    // The counter has 16 bits, so 65536 steps from 1 lead back to 1. The return value looks like
    // any other; the cleared title is what shows the failure.
    EXPECT_EQ(name.SET_TEMP_NAME(Wide(folder).c_str(), nullptr, L"x", 1, 0), 1); // all 65536 tried
    EXPECT_STREQ(name.GET_FILE_PART(), L"");
    EXPECT_STREQ(name.GET_EXT_PART(), L".x");
}

TEST(MFileName, TempNameWithDriveFolders)
{
    MFileName name;
    EXPECT_EQ(name.SET_TEMP_NAME(L"C:\\DirName", nullptr, L"TempExt", 1, 0), 2);
    EXPECT_STREQ(name.GET(), L"C:\\DirName\\~hvn1.TempExt");
    // A bare drive stands for its root: a backslash comes between C: and the title.
    name.SET_TEMP_NAME(L"C:", nullptr, L"TempExt", 1, 0);
    EXPECT_STREQ(name.GET(), L"C:\\~hvn1.TempExt");
}

TEST(MFileName, TempNamePrefixIsCutToFit)
{
    MFileName name;
    const std::wstring prefix(400, L'p');
    // 255 - 3 (ext) - 2 (dir) - 3 (digits) = 247 prefix characters.
    name.SET_TEMP_NAME(L"C:", prefix.c_str(), L"ext", 5, 3);
    // The cut falls on the prefix and spares the number: 247 letters and "005" make 250. If the
    // number were cut off, every candidate would be the same name.
    const std::wstring title = name.GET_FILE_PART();
    EXPECT_EQ(title.size(), 250u);
    EXPECT_EQ(title.substr(247), L"005");
}

TEST_F(MFileNameOnDisk, TempNameSharedCounterAndEnvironment)
{
    // No folder is passed below, so the name lands in the one TEMP points to.
    const EnvOverride temp("TEMP", m_dir.c_str());
    MFileName name;
    // 0xFFFF takes the start from the shared counter, whose value depends on earlier calls. The
    // test therefore works back from the result; the cast keeps this right at the wrap, where a
    // result of 0 means that 65535 was used.
    const unsigned short next = name.SET_TEMP_NAME(nullptr, L"s", L"t", 0xFFFF, 0);
    EXPECT_EQ(std::wstring(name.GET_DRIVE_DIR_PARTS()), Stored(m_dir + "/"));
    const std::wstring first = name.GET_FILE_PART();
    EXPECT_EQ(first, L"s" + std::to_wstring(static_cast<unsigned short>(next - 1)));
    // The shared counter moved on.
    EXPECT_EQ(name.SET_TEMP_NAME(nullptr, L"s", L"t", 0xFFFF, 0), static_cast<unsigned short>(next + 1));
    EXPECT_EQ(std::wstring(name.GET_FILE_PART()), L"s" + std::to_wstring(next));
}

TEST(MFileName, TempNameFallsBackToTmp)
{
    // With both variables gone, the folder falls back to /tmp.
    const EnvOverride temp("TEMP", nullptr);
    const EnvOverride tmp("TMP", nullptr);
    MFileName name;
    name.SET_TEMP_NAME(nullptr, nullptr, nullptr, 1, 0);
    EXPECT_STREQ(name.GET_DIR_PART(), L"\\tmp");
    // The call only picks a free name; it does not create the file.
    EXPECT_FALSE(name.DOES_EXIST());
}

TEST_F(MFileNameOnDisk, AddUniqueIndex)
{
    const std::wstring base = WPath("report.txt");
    MFileName name(base.c_str());
    // An index is added even though report.txt itself is not on disk.
    ASSERT_TRUE(name.ADD_UNIQUE_INDEX(0));
    EXPECT_EQ(std::wstring(name.GET()), Stored(Path("report1.txt")));

    WriteFile(Path("report1.txt"), "");
    // The last call changed the title to report1, so the name is set back first; otherwise the
    // next index would be appended to that.
    name = base.c_str();
    ASSERT_TRUE(name.ADD_UNIQUE_INDEX(0));
    EXPECT_EQ(std::wstring(name.GET()), Stored(Path("report2.txt")));

    name = base.c_str();
    // Three digits give 001. The existing report1.txt is a different name and does not get in the
    // way.
    ASSERT_TRUE(name.ADD_UNIQUE_INDEX(3));
    EXPECT_EQ(std::wstring(name.GET()), Stored(Path("report001.txt")));
}

TEST_F(MFileNameOnDisk, AddUniqueIndexGivesUpAfter999)
{
    // Takes every index the search will try, so that it has to give up.
    for (int i = 1; i <= 999; ++i)
        WriteFile(Path("r" + std::to_string(i) + ".x"), "");
    const std::wstring base = WPath("r.x");
    MFileName name(base.c_str());
    EXPECT_FALSE(name.ADD_UNIQUE_INDEX(0));
    // After a failure the name is as it was before, so only the return value tells a caller that
    // no index was added.
    EXPECT_EQ(std::wstring(name.GET()), Stored(Path("r.x")));
}

TEST(MFileName, FillWithProcessPaths)
{
    MFileName module;
    ASSERT_TRUE(module.FILL_WITH_MODULE_PATH());
    // On Linux, /proc/self/exe is a link to the running program, which gives an independent value
    // to compare with.
    EXPECT_EQ(std::wstring(module.GET()), Stored(fs::read_symlink("/proc/self/exe").string()));
    EXPECT_FALSE(std::wstring(module.GET_FILE_PART()).empty());

    MFileName program;
    // A null handle stands for the program itself, as in the Windows call GetModuleFileName.
    ASSERT_TRUE(program.ModuleFileName(nullptr));
    EXPECT_TRUE(program == module);

    // The library holding a given address.
    MFileName library;
    // Windows code passes a module handle here; any address inside the library does the same job,
    // so a function's address is cast to the handle type.
    ASSERT_TRUE(library.ModuleFileName(reinterpret_cast<HINSTANCE>(&POSITION_PATH_PARTS)));
    EXPECT_NE(std::wstring(library.GET()).find(L"HvnSDK.Common"), std::wstring::npos) << library.GET();

    MFileName working;
    ASSERT_TRUE(working.FILL_WITH_WORKING_PATH());
    // The working folder is read as a directory, so its last level is not split off as a title.
    EXPECT_EQ(std::wstring(working.GET()), Stored(fs::current_path().string()));
    EXPECT_STREQ(working.GET_FILE_PART(), L"");
}

TEST(MFileName, FillWithTemporaryPath)
{
    {
        // TEMP is used before TMP. The bytes C3 A9 are UTF-8 for a single letter, so the stored
        // name must contain one wide character, not two.
        const EnvOverride temp("TEMP", "/var/tmp/t\xC3\xA9mp");
        const EnvOverride tmp("TMP", "/other");
        MFileName name(L"keep.me");
        ASSERT_TRUE(name.FILL_WITH_TEMPORARY_PATH());
        // Nothing of keep.me remains, because the folder replaces the whole name and not just its
        // directory.
        EXPECT_STREQ(name.GET(), L"\\var\\tmp\\t\u00e9mp");
    }
    {
        // Each block ends the life of its overrides, so the next one starts from the real
        // environment. Here TMP is used because TEMP is missing.
        const EnvOverride temp("TEMP", nullptr);
        const EnvOverride tmp("TMP", "/other");
        MFileName name;
        ASSERT_TRUE(name.FILL_WITH_TEMPORARY_PATH());
        EXPECT_STREQ(name.GET_DIR_PART(), L"\\other");
    }
    {
        const EnvOverride temp("TEMP", nullptr);
        const EnvOverride tmp("TMP", nullptr);
        MFileName name(L"keep.me");
        // Unlike SET_TEMP_NAME, this call has no fallback folder: it fails and leaves the old name
        // untouched.
        EXPECT_FALSE(name.FILL_WITH_TEMPORARY_PATH());
        EXPECT_STREQ(name.GET(), L"keep.me");
    }
}

// ---------------------------------------------------------------------------
// File-system operations

TEST_F(MFileNameOnDisk, ExistsCreateAndRemove)
{
    const MFileName folder(WPath("a/b/c").c_str(), true);
    EXPECT_FALSE(folder.DOES_EXIST());
    // None of the three levels exists yet, so the missing parents are created too.
    EXPECT_TRUE(folder.CREATE_DIRECTORY());
    EXPECT_TRUE(folder.DOES_EXIST());
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));

    // Title and extension are ignored by CREATE_DIRECTORY.
    const MFileName inFolder(WPath("d/e/file.txt").c_str());
    inFolder.CREATE_DIRECTORY();
    EXPECT_TRUE(fs::is_directory(Path("d/e")));
    // The folder now exists but the file does not: existence is asked of the whole name, title
    // included.
    EXPECT_FALSE(inFolder.DOES_EXIST());

    WriteFile(Path("d/e/file.txt"), "data");
    EXPECT_TRUE(inFolder.DOES_EXIST());
    EXPECT_TRUE(inFolder.REMOVE());
    EXPECT_FALSE(inFolder.DOES_EXIST());
    EXPECT_FALSE(inFolder.REMOVE());

    // Without a title the folder is removed, and only when empty.
    EXPECT_FALSE(MFileName(WPath("a/b").c_str(), true).REMOVE());
    EXPECT_TRUE(folder.REMOVE());
    EXPECT_FALSE(folder.DOES_EXIST());
    // Only the last level was removed; its parent stays.
    EXPECT_TRUE(MFileName(WPath("a/b").c_str(), true).DOES_EXIST());

    // A file named by its extension alone (".profile") is still a file.
    WriteFile(Path(".profile"), "");
    const MFileName dotFile(WPath(".profile").c_str());
    EXPECT_STREQ(dotFile.GET_FILE_PART(), L"");
    EXPECT_TRUE(dotFile.REMOVE());
    // The name has a null title, which elsewhere means "remove the folder". Here that would have
    // hit the folder around the file, so the folder is checked as well.
    EXPECT_TRUE(fs::exists(m_dir));
}

TEST_F(MFileNameOnDisk, FileSizeAndCopy)
{
    const std::string content(300000, 'z');
    WriteFile(Path("src.bin"), content);
    const MFileName src(WPath("src.bin").c_str());
    EXPECT_EQ(src.FILE_SIZE(), 300000);
    // -1 stands for a missing file and for a folder, which keeps 0 for a file that is really
    // empty.
    EXPECT_EQ(MFileName(WPath("missing.bin").c_str()).FILE_SIZE(), -1);
    EXPECT_EQ(MFileName(Wide(m_dir).c_str(), true).FILE_SIZE(), -1);
    EXPECT_EQ(MFileName(Wide(m_dir).c_str()).FILE_SIZE(), -1); // a folder parsed as a file

    const MFileName dst(WPath("dst.bin").c_str());
    // The object is the target and the argument the source.
    ASSERT_TRUE(dst.COPY_FILE(src));
    EXPECT_EQ(ReadFile(Path("dst.bin")), content);

    WriteFile(Path("small.bin"), "abc");
    // The target held 300000 bytes and must end with 3, so the old content has to be cut off and
    // not just overwritten at the front.
    ASSERT_TRUE(dst.COPY_FILE(MFileName(WPath("small.bin").c_str())));
    EXPECT_EQ(ReadFile(Path("dst.bin")), "abc");

    EXPECT_FALSE(dst.COPY_FILE(MFileName(WPath("missing.bin").c_str())));
    // A missing target folder is not created by a copy.
    EXPECT_FALSE(MFileName(WPath("no/such/dir/f.bin").c_str()).COPY_FILE(src));
    EXPECT_FALSE(dst.COPY_FILE(MFileName(Wide(m_dir).c_str(), true)));
}

TEST_F(MFileNameOnDisk, CopyOntoItselfKeepsTheFile)
{
    WriteFile(Path("same.txt"), "keep");
    const MFileName name(WPath("same.txt").c_str());
    // Opening the target for writing would empty the source, since both are one file. The copy
    // therefore has to notice this, and it reports success without touching the content.
    EXPECT_TRUE(name.COPY_FILE(MFileName(WPath("same.txt").c_str())));
    // Another spelling of the same file.
    EXPECT_TRUE(name.COPY_FILE(MFileName(WPath("./same.txt").c_str())));
    EXPECT_EQ(ReadFile(Path("same.txt")), "keep");

    // Names that differ in letter case only are two files here.
    WriteFile(Path("Same.txt"), "other");
    // operator== ignores letter case and would call these two names equal, so the check for one
    // and the same file cannot rest on it.
    EXPECT_TRUE(name.COPY_FILE(MFileName(WPath("Same.txt").c_str())));
    EXPECT_EQ(ReadFile(Path("same.txt")), "other");
}

TEST_F(MFileNameOnDisk, WritableAndUpdatable)
{
    const MFileName missing(WPath("new.txt").c_str());
    // Asking has an effect: a missing file is created by the probe and stays behind with size 0.
    EXPECT_TRUE(missing.IS_WRITABLE());
    EXPECT_TRUE(missing.IS_UPDATABLE());
    EXPECT_TRUE(missing.DOES_EXIST()); // the probe created it
    EXPECT_EQ(missing.FILE_SIZE(), 0);

    WriteFile(Path("ro.txt"), "x");
    ::chmod(Path("ro.txt").c_str(), 0444);
    const MFileName readOnly(WPath("ro.txt").c_str());
    if (::geteuid() != 0) { // permissions do not bind the superuser
        EXPECT_FALSE(readOnly.IS_WRITABLE());
        EXPECT_FALSE(readOnly.IS_UPDATABLE());
    }
    // The probe creates a file but no folders, so a missing parent makes it fail.
    EXPECT_FALSE(MFileName(WPath("no/such/dir/f.txt").c_str()).IS_UPDATABLE());
    EXPECT_TRUE(MFileName(Wide(m_dir).c_str(), true).IS_WRITABLE());
}

TEST_F(MFileNameOnDisk, ShellRemoveAndRename)
{
    WriteFile(Path("f.txt"), "1");
    MFileName file(WPath("f.txt").c_str());
    MFileName moved(WPath("g.txt").c_str());
    // The object is the source and the argument the new name; the object itself still holds the
    // old name afterwards, which is why it no longer exists on disk.
    EXPECT_TRUE(file.RENAME_SHELL(moved, false));
    EXPECT_FALSE(file.DOES_EXIST());
    EXPECT_EQ(ReadFile(Path("g.txt")), "1");

    // An existing target is not replaced; a missing source fails.
    WriteFile(Path("h.txt"), "2");
    MFileName other(WPath("h.txt").c_str());
    // A plain POSIX rename would silently replace the target, so its existence has to be checked
    // first.
    EXPECT_FALSE(moved.RENAME_SHELL(other, false));
    EXPECT_EQ(ReadFile(Path("h.txt")), "2");
    // f.txt was moved away above, so there is no source left.
    EXPECT_FALSE(file.RENAME_SHELL(other, false));

    // Folders: renamed and removed with their contents.
    fs::create_directories(Path("tree/sub"));
    WriteFile(Path("tree/sub/x"), "x");
    MFileName tree(WPath("tree").c_str(), true);
    MFileName renamed(WPath("tree2").c_str(), true);
    EXPECT_TRUE(tree.RENAME_SHELL(renamed, true));
    EXPECT_TRUE(fs::exists(Path("tree2/sub/x")));
    EXPECT_TRUE(renamed.REMOVE_SHELL(false));
    EXPECT_FALSE(fs::exists(Path("tree2")));
    // The tree is already gone, and removing nothing counts as a failure.
    EXPECT_FALSE(renamed.REMOVE_SHELL(false));

    EXPECT_TRUE(moved.REMOVE_SHELL(true));
    EXPECT_FALSE(moved.DOES_EXIST());
    // Whole trees are removed by this call, so an empty name and the bare root have to be refused;
    // from the root it would take everything it can reach.
    EXPECT_FALSE(MFileName().REMOVE_SHELL(false));
    EXPECT_FALSE(MFileName(L"\\", true).REMOVE_SHELL(false));
}
