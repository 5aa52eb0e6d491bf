#pragma once
// Context help, topics, the tutorial and the getting-started tips through the HTML Help
// viewer, with the application's help file, registry key and profile.
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/Types.h"

class HVN_BASE_API CHtmlHelpWrapper {
public:
    enum Kind { KIND_CONTEXT_HTML = 0, KIND_CONTEXT_TEXT = 1, KIND_DIALOG = 2, KIND_CONTROL = 3, KIND_MENU = 4 };

    explicit CHtmlHelpWrapper(bool subtractHids);
    CHtmlHelpWrapper(const CHtmlHelpWrapper&) = default;
    CHtmlHelpWrapper& operator=(const CHtmlHelpWrapper&) = default;
    virtual ~CHtmlHelpWrapper() = default;

    static CHtmlHelpWrapper& Instance();

    // Non-null texts replace the stored ones; used while the debug switch is read.
    void SetHelperRegistryPaths(const wchar_t* registryKey, const wchar_t* profileName, const wchar_t* helpPath);
    void SetSubtractHids(bool subtract) { m_subtractHids = subtract; }
    bool GetSubtractHids() const { return m_subtractHids; }

    void AddToTextOnly(const int& controlId);
    bool IsTextOnlyHelp(const int& controlId) const;

    // Command 15 (help context): identifiers up to 0x1FFFF are menu commands, 0x20000 to
    // 0x2FFFF dialogs, from 0x50000 controls; 0x30000 to 0x4FFFF show nothing (0).
    int ShowHelp(DWORD data, UINT command);
    int ShowHelp(const HELPINFO* info);
    int ShowTopic(const wchar_t* topic, const wchar_t* window);
    bool ShowTutorial();
    // The next tip of the sequence 0x8000, 0x8001, ...; after the last one it starts again.
    bool ShowGettingStarted();
    bool ShowGettingStartedAtStartup();
    void SetShowGettingStartedAtStartup(const bool& show);

    static CHtmlHelpWrapper mg_htmlhelpwrapper;

private:
    void _ShowID(const int& kind, const int& id);
    static std::wstring _HelpFolder();

    std::vector<int> m_textOnly;
    std::wstring m_registryKey;
    std::wstring m_profileName;
    std::wstring m_helpPath;
    bool m_subtractHids;
};
