#pragma once
// A private registry store and folder for one test program, removed at its end.
#include <filesystem>
#include <string>

#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"

class TestRoot {
public:
    TestRoot()
    {
        std::filesystem::create_directories(m_folder.File("registry"));
        hvn::win::SetRegistryFolder(m_folder.File("registry"));
    }
    const std::string& Path() const { return m_folder.Path(); }
    std::wstring WPath() const { return hvn::win::Utf8ToWide(Path()); }

private:
    testsupport::TempFolder m_folder{"hvnbase-test-"};
};
