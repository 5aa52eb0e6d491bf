/*
 * Writes the chosen parts of the active data set to files, attaches them to a message and passes
 * it to the system's mail interface. SendPartsByMail drives the run: choice, contract check,
 * private folder, attachments, send, clean-up. Installed services can replace the prompter for the
 * choice and are the only writers of compressed containers. CMapiMessage loads the mail library
 * late and turns the collected wide texts into the C structures of the call. Temporary files have
 * to outlive the send yet be gone before the folder's destructor, which removes only an empty
 * folder.
 */
#include "model/operations/commands/PartsByMail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cwctype>
#include <memory>

#include <log4cxx/logger.h>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/TextConversion.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/Mail.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace {

void Log(const std::wstring& text)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Log");
    LOG4CXX_WARN(logger, text);
}

// For texts handed to the mail interface, attachment paths included; calls to the file system take
// FsName's UTF-8 instead.
std::string Narrow(const std::wstring& text)
{
    return ConvertWideToAnsi(text);
}

// File system names are UTF-8.
std::string FsName(const std::wstring& path)
{
    return hvn::win::WideToUtf8(path);
}

bool FileExists(const std::wstring& path)
{
    struct stat st;
    return !path.empty() && ::stat(FsName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::wstring ToSlashes(std::wstring path)
{
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

// A folder only this user can read, made for one command.
class PrivateFolder {
public:
    PrivateFolder()
    {
        const char* base = std::getenv("TMPDIR");
        if (!base || !*base)
            base = std::getenv("TMP");
        // mkdtemp replaces the six X in place, so pattern has to be a writable string and holds
        // the real folder name afterwards. On failure m_path stays empty, which IsValid reports.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvan-mail-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateFolder()
    {
        // The files were removed by then; a folder that still holds something stays.
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
    bool IsValid() const { return !m_path.empty(); }
    // Joins without checking the name, so callers pass titles that went through MakeFileTitle,
    // where no separator survives.
    std::wstring File(const std::wstring& name) const { return hvn::win::Utf8ToWide(m_path) + L"/" + name; }

private:
    std::string m_path;
};

// The part's own file, when the part still is exactly what was loaded from it.
std::wstring UnchangedOriginal(Part* part)
{
    // An empty result sends the caller on to write a fresh file. A part with a transformation is
    // one such case, because the file on disk does not contain that placement.
    OriginalFileInfo* info = part->GetOriginalFileInfo();
    if (!info || info->DiffersFromFile() || !part->GetTransformation().IsIdentity())
        return {};
    std::wstring extension = info->extension;
    for (wchar_t& c : extension)
        c = wchar_t(std::towlower(c));
    if (extension != L".stl")
        return {};
    const std::wstring path = ToSlashes(info->folder + part->GetName() + info->extension);
    const std::wstring named = ToSlashes(part->GetName());
    // The name must name that very file, so nothing else can be attached by naming it.
    if ((named != path && named + info->extension != path) || !FileExists(path))
        return {};
    return path;
}

// Cuts the folder and the last extension from the name: jobs\cube.stl becomes jobs/cube.stl, then
// cube.stl, then cube. A dot in first place starts no extension, and a name ending in a slash is
// empty by the end and comes back from MakeFileTitle as part.
std::wstring DisplayTitle(Part* part)
{
    std::wstring name = ToSlashes(part->GetName());
    const size_t slash = name.rfind(L'/');
    if (slash != std::wstring::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name = name.substr(0, dot);
    return MakeFileTitle(name);
}

// The attachment dialog through the prompter: the candidates' names one a line; OK takes
// every candidate, the answer text naming the format ("stl", "cvx", "exe") and, after '|',
// the name of one file for all parts.
bool AskAttachments(const std::vector<Part*>& candidates, MailAttachmentChoice& choice)
{
    hvn::win::Prompt question;
    question.kind = L"AttachmentSelect";
    question.type = MB_OKCANCEL;
    for (Part* part : candidates)
        question.text += part->GetName() + L"\n";
    const hvn::win::Prompt asked = hvn::win::Ask(question, IDCANCEL);
    if (asked.answer != IDOK)
        return false;
    choice = MailAttachmentChoice();
    choice.parts = candidates;
    const std::wstring& answer = asked.answerText;
    // Without a bar, find gives npos and substr takes the whole answer as the format. For
    // cvx|plates the format is cvx, so compressed, and everything goes into one file titled
    // plates. Any other format text, an empty one included, leaves the default Stl.
    const size_t bar = answer.find(L'|');
    const std::wstring format = answer.substr(0, bar);
    if (format == L"cvx" || format == L"exe") {
        choice.format = MailAttachmentChoice::Compressed;
        choice.selfExtracting = format == L"exe";
    }
    if (bar != std::wstring::npos) {
        choice.oneFile = true;
        choice.fileName = answer.substr(bar + 1);
    }
    return true;
}

} // namespace

// Each forbidden character becomes one underscore, so a/b:c gives a_b_c and the title stays a
// single path component. An empty name and the two dot names, which stand for folders, are
// replaced by part.
std::wstring MakeFileTitle(const std::wstring& name)
{
    std::wstring out = name;
    for (wchar_t& c : out)
        if (c == L'/' || c == L'\\' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' ||
            c == L'|' || c < 32)
            c = L'_';
    if (out.empty() || out == L"." || out == L"..")
        out = L"part";
    return out;
}

CMapiMessage::~CMapiMessage()
{
    if (m_library)
        FreeLibrary(m_library);
}

bool CMapiMessage::LoadMapi()
{
    // A set entry implies a loaded library, so later sends skip the lookup. After a failure both
    // members are null and the next call tries again.
    if (m_sendMail)
        return true;
    if (!m_library)
        m_library = LoadLibraryW(L"MAPI32.DLL");
    if (!m_library)
        return false;
    m_sendMail = reinterpret_cast<SendMailEntry>(GetProcAddress(m_library, "MAPISendMail"));
    if (!m_sendMail) {
        FreeLibrary(m_library);
        m_library = nullptr;
    }
    return m_sendMail != nullptr;
}

bool CMapiMessage::Send(HWND parent)
{
    if (!LoadMapi()) {
        result = MAPI_E_FAILURE;
        return false;
    }
    // The mail program tells an absent text from an empty one.
    auto textOrNone = [](std::string& text) { return text.empty() ? nullptr : text.data(); };
    std::string subjectText = Narrow(subject), note = Narrow(noteText);
    // All strings are converted before any pointer is taken: the structures below hold bare
    // pointers into these vectors, and a later push_back could move the strings and leave the
    // pointers dangling.
    std::vector<std::string> names, paths;
    for (const auto& a : lists[3]) {
        names.push_back(Narrow(a.first));
        paths.push_back(Narrow(a.second));
    }
    std::vector<MapiFileDesc> files(lists[3].size());
    for (size_t i = 0; i < files.size(); ++i) {
        files[i] = MapiFileDesc{};
        files[i].nPosition = ULONG(-1);
        files[i].lpszPathName = paths[i].data();
        files[i].lpszFileName = textOrNone(names[i]);
    }
    // Lists 0 to 2 are the "to", "cc" and "bcc" recipients: (display name, address).
    std::vector<std::string> recipientNames, recipientAddresses;
    std::vector<ULONG> recipientClasses;
    for (int kind = 0; kind < 3; ++kind)
        for (const auto& r : lists[kind]) {
            recipientNames.push_back(Narrow(r.first.empty() ? r.second : r.first));
            recipientAddresses.push_back(Narrow(r.second));
            // MAPI_TO, MAPI_CC and MAPI_BCC are the consecutive values 1, 2 and 3, so list 1 gives
            // 1 + 1 = 2, a cc recipient.
            recipientClasses.push_back(ULONG(MAPI_TO + kind));
        }
    std::vector<MapiRecipDesc> recipients(recipientNames.size());
    for (size_t i = 0; i < recipients.size(); ++i) {
        recipients[i] = MapiRecipDesc{};
        recipients[i].ulRecipClass = recipientClasses[i];
        recipients[i].lpszName = recipientNames[i].data();
        recipients[i].lpszAddress = textOrNone(recipientAddresses[i]);
    }
    MapiMessage message{};
    message.nRecipCount = ULONG(recipients.size());
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.lpszSubject = textOrNone(subjectText);
    message.lpszNoteText = textOrNone(note);
    message.nFileCount = ULONG(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    lastFlags = SEND_FLAGS;
    result = m_sendMail(0, reinterpret_cast<ULONG_PTR>(parent), &message, SEND_FLAGS, 0);
    return result == SUCCESS_SUCCESS;
}

PartsByMailServices& GetPartsByMailServices()
{
    // Created on the first call and shared from then on, so functions installed through the
    // reference stay in effect for later commands.
    static PartsByMailServices services;
    return services;
}

bool CanSendPartsByMail()
{
    return Database::CountActiveParts(false) > 0;
}

bool SendPartsByMail(CMapiMessage* out)
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    DataSet* set = db ? db->GetActiveDataSet() : nullptr;
    if (!set)
        return false;
    std::vector<Part*> candidates;
    CollectPartsOfDataSet(candidates, set);
    if (candidates.empty())
        return false;
    PartsByMailServices& services = GetPartsByMailServices();
    MailAttachmentChoice choice;
    if (!(services.chooseAttachments ? services.chooseAttachments(candidates, choice)
                                     : AskAttachments(candidates, choice)))
        return false;

    OperationContract contract;
    CreateOperationContract(contract);
    SetContractRequiresNoAssembly(contract, true);
    // Checks the chosen parts rather than all candidates, and does so before the folder is made,
    // so a refused contract leaves nothing on disk.
    if (!ValidateOperationContract(contract, std::vector<IDataItem*>(choice.parts.begin(), choice.parts.end())))
        return false;

    PrivateFolder folder;
    if (!folder.IsValid()) {
        Log(L"Parts by mail: no private temporary folder");
        return false;
    }
    CMapiMessage local;
    // A caller's message is appended to and keeps its attachment list after the return, though the
    // files written here are removed by then.
    CMapiMessage& message = out ? *out : local;
    std::vector<std::wstring> written;
    // The flag ours marks a file written for this command. Such a path is noted before the
    // existence check, so a leftover from a failed write is removed too. The user's own file has
    // to be passed with false, otherwise the clean-up at the end would delete it.
    auto attach = [&](const std::wstring& display, const std::wstring& path, bool ours) {
        if (ours)
            written.push_back(path);
        if (FileExists(path)) {
            message.Attachments().emplace_back(display, path);
        } else {
            Log(L"Parts by mail: no file for " + display);
            message.Attachments().emplace_back(std::wstring(), std::wstring());
        }
    };

    if (choice.format == MailAttachmentChoice::Compressed) {
        const std::wstring extension = choice.selfExtracting ? L".exe" : L".cvx";
        auto writeContainer = [&](const std::vector<Part*>& parts, const std::wstring& title) {
            const std::wstring path = folder.File(title + extension);
            if (!services.writePartContainer ||
                !services.writePartContainer(parts, path, choice.password, choice.selfExtracting))
                Log(L"Parts by mail: cannot write " + title + extension);
            attach(title + extension, path, true);
        };
        if (choice.oneFile)
            writeContainer(choice.parts, MakeFileTitle(choice.fileName));
        else
            for (Part* part : choice.parts)
                writeContainer({part}, DisplayTitle(part));
    } else {
        for (Part* part : choice.parts) {
            const std::wstring display = DisplayTitle(part) + L".stl";
            const std::wstring original = UnchangedOriginal(part);
            if (!original.empty()) {
                attach(display, original, false);
                continue;
            }
            const std::wstring path = folder.File(display);
            bool ok = false;
            if (MStlBase* mesh = part->GetStl()) {
                Utilities::TempTransformedStl placed(part, true);
                // In millimetres, through a stream with a 0x40000-byte buffer.
                MFile file(0x40000);
                if (file.OPEN_WRITE(MFileName(path.c_str()))) {
                    // The stream is closed even after a failed write, and its result is read only
                    // after the close, because buffered data may reach the disk, or fail to, just
                    // then.
                    ok = mesh->WriteBinaryStl(file, true);
                    file.CLOSE();
                    ok = ok && file.GET_RESULT() == 0;
                }
            }
            // A partly written file is removed here so that attach, which goes by existence, does
            // not take it for a complete one.
            if (!ok) {
                Log(L"Parts by mail: cannot write " + display);
                ::unlink(FsName(path).c_str());
            }
            attach(display, path, true);
        }
    }

    // The mail program reads the attachments by path, so the files are removed only after the call
    // has come back.
    message.Send(nullptr);
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        ::unlink(FsName(*it).c_str());
    return true;
}
