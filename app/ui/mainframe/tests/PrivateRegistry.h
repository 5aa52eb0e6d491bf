#pragma once
// A registry of the test's own for a scope's life: test processes that run side by side
// share the default one.
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "platform/win/files/Registry.h"
#include "platform/tests/TempFolder.h"

class PrivateRegistry {
public:
    PrivateRegistry()
    {
        std::string folderText = testsupport::TempPattern("frameregistry");
        char* folder = folderText.data();
        if (mkdtemp(folder))
            m_folder = folder;
        hvn::win::SetRegistryFolder(m_folder);
    }
    ~PrivateRegistry()
    {
        hvn::win::SetRegistryFolder("");
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::string m_folder;
};

