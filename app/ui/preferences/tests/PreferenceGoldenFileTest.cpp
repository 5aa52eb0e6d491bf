// A fresh preference root saved equals the checked-in set byte for byte: every tag, default
// and order of the chapters is pinned, so a change to any of them shows here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings/COXRegistry.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/SystemFacts.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A little-endian UTF-16 set file (a byte order mark skipped) as UTF-8, one tag a line: the
// set is written on a single line, which would make a useless diff.
std::vector<std::string> Utf16Lines(const std::string& bytes)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    if (!units.empty() && units[0] == 0xFEFF)
        units.erase(0, 1);
    std::wstring wide;
    for (char16_t u : units) // the set is plain text: no surrogate pairs to join
        wide.push_back(wchar_t(u));
    std::vector<std::string> lines(1);
    for (char c : hvn::win::WideToUtf8(wide)) {
        if (c == '<' && !lines.back().empty())
            lines.emplace_back();
        if (c != '\n')
            lines.back().push_back(c);
    }
    return lines;
}

// The first lines where the two differ, with a little of what comes before.
std::string LineDiff(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string> e = Utf16Lines(expected);
    const std::vector<std::string> a = Utf16Lines(actual);
    size_t first = 0;
    while (first < e.size() && first < a.size() && e[first] == a[first])
        ++first;
    std::ostringstream out;
    out << "expected " << e.size() << " tags, saved " << a.size() << "; first difference at tag " << first + 1
        << "\n";
    for (size_t i = first >= 2 ? first - 2 : 0; i < first; ++i)
        out << "   " << e[i] << "\n";
    for (size_t i = first; i < first + 6; ++i) {
        const bool both = i < e.size() && i < a.size();
        if (both && e[i] == a[i]) {
            out << "   " << e[i] << "\n";
            continue;
        }
        if (i < e.size())
            out << " - " << e[i] << "\n";
        if (i < a.size())
            out << " + " << a[i] << "\n";
    }
    return out.str();
}

// Everything a fresh root takes from outside, fixed: product, version, Windows version,
// the key store (with a VOD installation record), the special folders (below a root that
// does not exist, so nothing is copied or made there) and the working directory.
class FixedWorld {
public:
    FixedWorld() : m_before(fs::current_path())
    {
        fs::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
        COXRegistry reg;
        reg.Connect(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg.CheckAndOpenKeyForWrite(L"SOFTWARE\\VOD\\RPTools"));
        EXPECT_TRUE(reg.SetStringValue(L"dir", L"C:\\Program Files\\VOD"));
        m_facts.majorVersion = 10;
        hvn::win::SetSystemFactsForTesting(&m_facts);
        fs::current_path("/");
        if (const char* root = std::getenv("CORVAN_SHELL_ROOT"))
            m_shellRoot = root;
        setenv("CORVAN_SHELL_ROOT", "/nonexistent/corvan-golden-world", 1);
    }
    ~FixedWorld()
    {
        if (m_shellRoot)
            setenv("CORVAN_SHELL_ROOT", m_shellRoot->c_str(), 1);
        else
            unsetenv("CORVAN_SHELL_ROOT");
        fs::current_path(m_before);
        hvn::win::SetSystemFactsForTesting(nullptr);
        hvn::win::SetRegistryFolder("");
    }
    const testsupport::TempFolder& Folder() const { return m_folder; }

private:
    fs::path m_before;
    std::optional<std::string> m_shellRoot;
    testsupport::TempFolder m_folder{"prefs-golden-"};
    hvn::win::SystemFacts m_facts;
};

} // namespace

TEST(PreferenceGoldenFile, AFreshRootSavesTheCheckedInSet)
{
    const std::string golden = CORVAN_TEST_DATA "/fresh-preferences.xml";
    FixedWorld world;
    CPreferencesRP root;
    root.SetHost({L"Corvan Pro", L'P', {}});
    root.SetRunningVersion({17, 0, 1, 5});
    const std::string saved = world.Folder().File("saved.xml");
    ASSERT_TRUE(root.Save(hvn::win::Utf8ToWide(saved)));
    const std::string actual = ReadBytes(saved);
    const std::string expected = ReadBytes(golden);
    if (actual != expected) {
        // Kept for whoever changes a chapter on purpose and has to renew the set.
        const std::string kept = ::testing::TempDir() + "fresh-preferences.saved.xml";
        fs::copy_file(saved, kept, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << "the saved set differs from " << golden << " (saved copy: " << kept << ")\n"
                      << LineDiff(expected, actual);
    }
}
