#pragma once
// A private folder for one test: made afresh by mkdtemp (mode 0700) under $TMPDIR or /tmp
// and removed with everything in it when the object goes. Any test program may use it: every
// module links the platform.
#include <stdlib.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/win/CodePage.h"

namespace testsupport {

// A mkdtemp pattern under $TMPDIR (or /tmp): the base folder, `stem` and "XXXXXX".
inline std::string TempPattern(const std::string& stem)
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/" + stem + "XXXXXX";
}

class TempFolder {
public:
    // The folder's name is `stem` followed by six random characters.
    explicit TempFolder(const std::string& stem = "corvan-test-")
    {
        std::string pattern = TempPattern(stem);
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        // Nothing is removed when no folder was made.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made; every path is then relative to nothing.
    bool IsValid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::wstring WFile(const std::string& name) const { return hvn::win::Utf8ToWide(File(name)); }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

private:
    std::string m_path;
};

// Sets an environment variable for one scope and gives back its former value (or its absence),
// so one test's folder never stays the next test's.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace testsupport
