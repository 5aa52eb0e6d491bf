#pragma once
// The machine dialogs' tests: the English texts, scripted answers, a user and a library
// folder of their own, and machine files written there.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "ui/machines/MachineFiles.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"

namespace machines_ui_test {

// Preferences by element name alone; registered as the process's while they live.
class MapPreferences : public CorvanCore::IPreferences {
public:
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring&, const std::wstring& name) const override
    {
        const auto at = values.find(name);
        return at == values.end() ? std::nullopt : std::optional(at->second);
    }
    bool SetValue(const std::wstring&, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[name] = value;
        return true;
    }
};

// The text of the dialog's control.
inline std::wstring Text(HWND dialog, int id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

class MachineUiTest : public ::testing::Test {
protected:
    MachineUiTest()
    {
        m_resources = LoadLibraryW(L"Corvan_English.dll");
        AfxSetResourceHandle(m_resources);
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ClearScript();
        std::filesystem::create_directories(temp.File("user"));
        std::filesystem::create_directories(temp.File("library"));
        folders.userFolder = temp.WFile("user");
        folders.libraryFolder = temp.WFile("library");
        folders.extension = L".mdf";
    }
    ~MachineUiTest() override
    {
        hvn::win::Prompter::ClearScript();
        AfxSetResourceHandle(nullptr);
    }

    // Writes a machine of the name and class into the file.
    static void WriteMachine(const std::wstring& path, const std::wstring& name, const std::wstring& cls = L"General")
    {
        MSAXMachine machine;
        machine.SetName(name);
        machine.SetMachineClass(cls);
        ASSERT_TRUE(machine.Save(MFileName(path.c_str())));
    }
    // The message boxes' texts, in order; dialogs left out.
    static std::vector<std::wstring> PromptTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& prompt : hvn::win::Prompter::Log()) {
            if (prompt.kind == L"MessageBox")
                texts.push_back(prompt.text);
        }
        return texts;
    }

    CWinApp app{L"MachineUiTest"};
    HMODULE m_resources = nullptr;
    testsupport::TempFolder temp{"corvan-machines-"};
    machines_ui::MachineFolders folders;
};

} // namespace machines_ui_test
