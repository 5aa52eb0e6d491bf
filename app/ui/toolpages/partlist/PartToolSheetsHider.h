#pragma once
// Takes the part list, assemblies and multi-platform sheets out of their tool box while a
// mode takes the screen, and puts them back (with the page that was in front) when it ends.
// It keeps names only, never windows, so tool boxes may be made anew in between.
#include <functional>
#include <string>
#include <vector>

class CDockToolBox;
class CDockToolPage;

class PartToolSheetsHider {
public:
    static constexpr const wchar_t* kGroup = L"View.Toolsheet.Part";
    static constexpr const wchar_t* kSheets[3] = {L"View.Toolsheet.Part.List", L"View.Toolsheet.Part.Assemblies",
                                                  L"View.Toolsheet.MultiPlatform"};

    // What the hider needs of the main frame's tool sheets; the frame's owner installs it.
    // Without it nothing is hidden.
    struct ToolSheets {
        std::function<std::vector<CDockToolBox*>()> toolBoxes;
        // The page of a sheet name, made when it is missing; null when there is none.
        std::function<CDockToolPage*(const std::wstring& sheet)> page;
    };
    static void SetToolSheets(ToolSheets sheets);

    PartToolSheetsHider();
    ~PartToolSheetsHider();
    PartToolSheetsHider(const PartToolSheetsHider&) = delete;
    PartToolSheetsHider& operator=(const PartToolSheetsHider&) = delete;

    const std::wstring& GetToolBoxName() const { return m_toolBox; }
    const std::wstring& GetActiveCaption() const { return m_activeCaption; }
    const std::vector<std::wstring>& GetHiddenSheets() const { return m_hidden; }

private:
    std::wstring m_toolBox;
    std::wstring m_activeCaption;
    std::vector<std::wstring> m_hidden;
    bool m_boxVisible = false;
};
