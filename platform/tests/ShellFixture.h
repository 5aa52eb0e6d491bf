#pragma once
// A shell namespace whose desktop is a private temporary folder, for tests of the shell
// folders and of the controls over them; with helpers to name items and read lists back.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/shell/ShellNamespace.h"

namespace testsupport {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        hvn::win::SetNamespaceRoot(temp.Path());
        ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    }
    void TearDown() override
    {
        if (desktop)
            desktop->Release();
        hvn::win::SetNamespaceRoot("");
    }

    // The list of a path (absolute, or relative to the desktop); null when it is not there.
    LPITEMIDLIST Parse(const std::string& path)
    {
        std::wstring wide = hvn::win::Utf8ToWide(path);
        LPITEMIDLIST list = nullptr;
        return desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &list, nullptr) == S_OK ? list
                                                                                                     : nullptr;
    }
    static std::string PathOf(LPCITEMIDLIST list)
    {
        wchar_t path[260] = {0};
        return SHGetPathFromIDListW(list, path) ? hvn::win::WideToUtf8(path) : "<false>";
    }
    // A block from the shell allocator holding exactly these bytes.
    static LPITEMIDLIST Raw(const std::vector<BYTE>& bytes)
    {
        auto* block = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
        std::memcpy(block, bytes.data(), bytes.size());
        return reinterpret_cast<LPITEMIDLIST>(block);
    }

    TempFolder temp;
    IShellFolder* desktop = nullptr;
};

} // namespace testsupport
