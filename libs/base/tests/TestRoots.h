#pragma once
// A private registry store and folder for one test program, removed at its end.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/Registry.h"

class TestRoot {
public:
    TestRoot()
    {
        char pattern[] = "/tmp/hvnbase-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = made ? made : "/tmp";
        std::filesystem::create_directories(m_path + "/registry");
        hvn::win::SetRegistryFolder(m_path + "/registry");
    }
    ~TestRoot()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::wstring WPath() const { return std::wstring(m_path.begin(), m_path.end()); }

private:
    std::string m_path;
};
