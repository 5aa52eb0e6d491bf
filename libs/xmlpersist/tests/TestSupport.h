#pragma once
// Shared bits of the persistence tests: a scratch folder per test and whole-file I/O.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"

namespace testsupport {

// The test's folder, named by what lies in it.
class ScratchFolder {
public:
    std::string Path(const std::string& name) const { return m_folder.File(name); }
    std::wstring WPath(const std::string& name) const { return m_folder.WFile(name); }
    const std::string& Root() const { return m_folder.Path(); }

private:
    TempFolder m_folder{"xmlpersist-test-"};
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Utf16(const std::wstring& text)
{
    return hvn::win::WideToUtf16LE(text);
}

} // namespace testsupport
