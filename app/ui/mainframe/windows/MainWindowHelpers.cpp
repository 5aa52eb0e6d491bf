/*
 * Answers questions about the main window for other code, looking the window up on each call. Each
 * answer falls back to null or an empty string when a link in the chain from window to document or
 * preferences is absent.
 */
#include "ui/mainframe/windows/MainWindowHelpers.h"

#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"

CorvanApiProvider* GetMainWindowApiProvider()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetApiProvider() : nullptr;
}

std::wstring RemoveFileSpec(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L"\\/");
    // A bare file name such as "a.stl" has no folder part and gives an empty string.
    if (cut == std::wstring::npos)
        return {};
    // A drive's root keeps its separator.
    if (cut == 2 && path.size() > 2 && path[1] == L':')
        return path.substr(0, 3);
    // The root separator is itself the folder: "\a.stl" gives "\" and not an empty string.
    if (cut == 0)
        return path.substr(0, 1);
    return path.substr(0, cut);
}

std::wstring GetDocumentFolder()
{
    std::wstring path;
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CDocument* document = frame->GetActiveDocument())
            path = document->GetPathName().GetString();
    if (!path.empty())
        return RemoveFileSpec(path);
    const CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    const CPreferencesRPGeneral* general = preferences ? preferences->GetGeneral() : nullptr;
    return general ? general->StartFolder() : std::wstring();
}
