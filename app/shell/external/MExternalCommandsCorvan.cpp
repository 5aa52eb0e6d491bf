/*
 * Turns command names into command objects and runs them. Create returns a new object for a known
 * name or null for others, and Execute reports success as a bool. The caller path and file names
 * that Execute reads are not set here, so they must be filled in between the two calls. Both
 * tooling commands first pass their caller path through CheckCaller and stop when it is refused.
 */
#include "shell/external/MExternalCommandsCorvan.h"

#include <sys/stat.h>
#include <unistd.h>

#include "model/operations/undo/LogUtilities.h"
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/files/Paths.h"

namespace {

// One line at info level.
void LogLine(const std::wstring& text)
{
    CorvanCore::LogUtilities::LogMultilineMessage(text, 20000);
}

void LogCallerPath(const std::wstring& command, const std::wstring& path, bool accepted)
{
    LogLine(L"External command " + command + L": caller path \"" + path + L"\"" +
                         (accepted ? L"" : L" refused (not an executable given by an absolute path)"));
}

// The path is logged whether it passes or not, so refused calls leave a trace too.
bool CheckCaller(const std::wstring& command, const std::wstring& path)
{
    const bool ok = IsExecutableCallerPath(path);
    LogCallerPath(command, path, ok);
    return ok;
}

} // namespace

// The empty test has to come before front(), which is undefined on an empty string. stat follows
// symbolic links, so a link to an executable file passes, while a folder fails at S_ISREG even
// when its execute bit is set.
bool IsExecutableCallerPath(const std::wstring& path)
{
    const std::string fs = hvn::win::ToFsPath(std::wstring_view(path));
    struct stat st {};
    return !fs.empty() && fs.front() == '/' && ::stat(fs.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(fs.c_str(), X_OK) == 0;
}

IExternalCommand* MExternalCommandFactoryCorvan::Create(const std::wstring& name)
{
    // The document is fixed at creation here, whereas ToolingLoadFile keeps the frame and looks up
    // the active document when it executes.
    if (name == L"LoadParts") {
        CDocument* document = m_frame ? m_frame->GetActiveDocument() : nullptr;
        return new MExternalCommandLoadPartsCorvan(dynamic_cast<CCorvanDoc*>(document));
    }
    if (name == L"ToolingLoadFile")
        return new MExternalCommandToolingLoadFileCorvan(m_frame);
    if (name == L"ToolingMoldSetup")
        return new MExternalCommandToolingMoldSetupCorvan(m_frame);
    if (name == L"OrdrixSetup")
        return new MExternalCommandOrdrixSetupCorvan;
    return nullptr;
}

bool MExternalCommandLoadPartsCorvan::Execute()
{
    // Without a document the command succeeds only when there was nothing to import.
    if (!m_document)
        return m_filenames.empty();
    for (const std::wstring& file : m_filenames)
        if (!ImportStlFile(m_document, file, false, -1))
            return false;
    return true;
}

bool MExternalCommandToolingLoadFileCorvan::Execute()
{
    if (!CheckCaller(GetName(), m_callerPath))
        return false;
    auto* document = dynamic_cast<CCorvanDoc*>(m_frame ? m_frame->GetActiveDocument() : nullptr);
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    if (!tooling) {
        LogLine(L"External command ToolingLoadFile: no document to open the tooling file in");
        return false;
    }
    // Set before the file opens: the new document's tooling state keeps them.
    tooling->handOver = true;
    tooling->returnProject = m_projectFilename;
    tooling->returnProgram = m_callerPath;
    // The tooling file is read into the quotation data, made here when the document has none.
    if (!document->GetQuotationData())
        document->CreateQuotationData();
    // After a failed open the tooling state is fetched again instead of reusing the earlier
    // pointer, because the open may have put another object in its place. Only the hand-over flag
    // is cleared; the return paths keep their values.
    if (document->OpenToolingFile(m_toolingFilename))
        return true;
    // No tooling work began: nothing is handed back.
    if (MToolingGlobal* current = document->GetToolingGlobal())
        current->handOver = false;
    return false;
}

bool MExternalCommandToolingMoldSetupCorvan::Execute()
{
    if (!CheckCaller(GetName(), m_callerPath))
        return false;
    LogLine(L"External command ToolingMoldSetup: the tooling module is not available");
    return false;
}
