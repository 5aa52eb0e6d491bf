/*
 * Runs the document's side of tooling files: saving and opening quotations, keeping the linked
 * workbook beside the exchange file, and storing the tooling work in a file. A save goes to a
 * ".partial" copy that replaces the target only when each step has succeeded. Opening checks the
 * file's kind, empties the document while the quotation object is held aside, then loads the
 * quotation and after it the part or the tooling mode. The order matters because the workbook's
 * present place is derived from the quotation's fileName, which saving and loading change. The
 * quoted part is watched as well, so that moving it refreshes the quotation.
 */
#include "document/tooling/ToolingFiles.h"

#include <filesystem>
#include <memory>

#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/FileNameParts.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"

using CorvanCore::Part;

namespace {

// Used while no frame is installed, so the code below can call through Frame() without a null
// test.
IToolingFrame g_noFrame;

IToolingFrame& Frame()
{
    IToolingFrame* frame = GetToolingFrame();
    return frame ? *frame : g_noFrame;
}

void InvalidateQuotationData(MPricoraData& quotation)
{
    // Also takes a new stamp of the part, so the next FollowQuotedPart does not report the same
    // change again.
    quotation.RefreshPartData();
    // The quoted part stands elsewhere now: the exchange file no longer says so.
    quotation.modified = true;
    Frame().RefreshQuotationPages();
}

void InvalidateQuotation()
{
    // Installed as a callback without arguments, so it has to find the document itself. Without a
    // document or a quotation it does nothing.
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (MPricoraData* quotation = document ? document->GetQuotationData() : nullptr)
        InvalidateQuotationData(*quotation);
}

CorvanCore::Database* Db()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

std::wstring Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return static_cast<LPCWSTR>(s);
}

std::wstring WidePath(const std::filesystem::path& path)
{
    return hvn::win::Utf8ToWide(path.string());
}

void ShowError(const std::wstring& text, UINT captionId)
{
    MessageBoxW(nullptr, text.c_str(), Text(captionId).c_str(), MB_OK | MB_ICONERROR);
}

MTag* FindTag(MFileTagged& file, const std::string& name, unsigned char major)
{
    return FindToolingTag(file, name, major, nullptr);
}

// The visible and selected bits of the work's parts (main, slot 2, slot 1).
bool WriteWorkFlags(MFileTagged& file, const MToolingGlobal& tooling)
{
    // A slot without a part keeps its zero byte: a main part visible and selected, slot 2 only
    // visible and slot 1 empty give 3, 1, 0.
    return WriteToolingTag(file, "PETLFL", 1, 0, [&] {
        unsigned char flags[3] = {0, 0, 0};
        const int slots[3] = {0, 2, 1};
        for (int i = 0; i < 3; ++i)
            if (Part* part = tooling.GetPart(slots[i]))
                flags[i] = ToolingPartFlags(*part);
        return file.WRITE(flags, 3) == 3;
    });
}

} // namespace

// ---- the document's commands ----

MPricoraData* CCorvanDoc::CreateQuotationData()
{
    // Replaces any quotation there was. The document owns the new one, and the returned pointer
    // lasts until it is released or replaced.
    m_quotation = std::make_unique<MPricoraData>();
    return m_quotation.get();
}

void CCorvanDoc::ReleaseQuotationData()
{
    // The snapshots are cleared through their own function before the quotation that lists them
    // goes.
    if (m_quotation)
        quotation::ClearSnapshots(m_quotation->snapshots);
    m_quotation.reset();
}

// Returns true only when the new file stands in the target's place. False also covers a cancelled
// dialog, which callers take as a reason to stop.
bool CCorvanDoc::SaveToolingFile()
{
    if (!m_quotation)
        return false;
    // The frame's pages are brought into the quotation before anything is written.
    Frame().UpdatePricingPage();
    Frame().StoreAnalyses();
    const bool standAlone = IsQuotationMode();
    const std::wstring extension = standAlone ? L"mts" : L"mte";
    std::wstring filter = Text(standAlone ? 35712 : 35713);
    const std::wstring initial = !m_quotation->fileName.empty() ? m_quotation->fileName : Text(standAlone ? 33971 : 33970);
    CFileDialogCorvan dialog(FALSE, extension.c_str(), initial.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                             filter.c_str());
    const std::wstring title = Text(34985);
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return false;
    std::wstring path = static_cast<LPCWSTR>(dialog.GetPathName());
    const std::wstring chosen = filenameparts::ExtensionOf(path);
    // Either of the two extensions is accepted as typed, whatever the mode. In quotation mode
    // "cover" becomes "cover.mts" and "cover.txt" becomes "cover.txt.mts".
    if (!filenameparts::EqualsNoCase(chosen, L".mts") && !filenameparts::EqualsNoCase(chosen, L".mte"))
        path += L"." + extension;

    // Written beside the target and put in its place only when whole: a failed save leaves
    // the previous file as it was.
    // The copy carries the tags this save does not write.
    const std::wstring partial = path + L".partial";
    std::error_code copyError;
    if (std::filesystem::exists(hvn::win::ToFsPath(path), copyError))
        std::filesystem::copy_file(hvn::win::ToFsPath(path), hvn::win::ToFsPath(partial),
                                   std::filesystem::copy_options::overwrite_existing, copyError);
    // A failed save keeps the link to the workbook beside the old file.
    const std::wstring previousWorkbook = m_quotation->workbookName;
    const bool previouslyLinked = m_quotation->excelLinked;
    // Has to come before Save, which sets fileName to the new path: the workbook is looked for
    // beside the old one. False means the user refused to overwrite a workbook or the copying
    // failed.
    if (!FollowLinkedWorkbook(*m_quotation, path))
        return false;
    MFileTagged file;
    // Also stops when copying the existing file failed, since the tags it was to carry over would
    // be missing from the result.
    if (copyError || !file.OPEN_WRITE(MFileName(partial.c_str()))) {
        ShowError(Text(34988), 34987);
        return false;
    }
    std::wstring error;
    bool written = m_quotation->Save(file, error, path, standAlone);
    if (!written) {
        ShowError(error, 34987);
    } else {
        const bool pe = !standAlone;
        if (m_tooling && m_tooling->GetMode() != MToolingGlobal::NO_WORK) {
            // The tooling work's flags replace any part tag of an earlier save.
            MTag partTag(ToolingTagName(pe, "STLF").c_str(), 7, 2);
            // The partial file began as a copy of the target, so an older part tag may still be in
            // it.
            file.REMOVE_TAGS(partTag);
            written = WriteWorkFlags(file, *m_tooling);
        } else {
            // The quoted part, when it lies on the active data set; else the tag is empty.
            CorvanCore::Database* db = Db();
            Part* part = nullptr;
            // Only the addresses are compared, so currentPart is not read unless it turns up among
            // the items. A null part then makes WriteToolingPart leave the tag empty.
            if (db && m_quotation->currentPart)
                for (CorvanCore::IDataItem* item : db->GetActiveDataSet()->GetItems())
                    if (item == m_quotation->currentPart)
                        part = m_quotation->currentPart;
            written = WriteToolingTag(file, ToolingTagName(pe, "STLF"), 7, 2, [&] { return WriteToolingPart(file, part); });
        }
        if (!written)
            ShowError(Text(34988), 34987);
    }
    // Closed before the result is asked for, so an error from the last buffered bytes still
    // counts, and before the rename, because Windows will not move a file that is open in the
    // usual way.
    file.CLOSE();
    written = written && file.GET_RESULT() == 0;
    std::error_code renameError;
    if (written) {
        std::filesystem::rename(hvn::win::ToFsPath(partial), hvn::win::ToFsPath(path), renameError);
        if (renameError) {
            written = false;
            ShowError(Text(34988), 34987);
        }
    }
    if (written) {
        m_quotation->modified = false;
    } else {
        // The error code is passed only to keep remove from throwing; its value is not looked at.
        std::filesystem::remove(hvn::win::ToFsPath(partial), renameError);
        m_quotation->workbookName = previousWorkbook;
        m_quotation->excelLinked = previouslyLinked;
    }
    // Only a stand-alone file is the document's own: its save leaves the document saved.
    if (written && standAlone) {
        SetPathName(path.c_str(), TRUE);
        SetModifiedFlag(FALSE);
    }
    return written;
}

std::wstring LinkedWorkbookPath(const MPricoraData& data)
{
    // The stored name has no folder, so it is joined to that of the exchange file: "cover.xls"
    // beside "C:\jobs\cover.mte" is "C:\jobs\cover.xls". The result moves as soon as fileName
    // changes.
    const std::filesystem::path folder = std::filesystem::path(hvn::win::ToFsPath(data.fileName)).parent_path();
    return WidePath(folder / hvn::win::ToFsPath(data.workbookName));
}

std::wstring WorkbookNameFor(const std::wstring& exchangeFile)
{
    // Keeps the base name and changes only the extension: "C:\jobs\cover.mte" gives "cover.xls".
    std::filesystem::path name = std::filesystem::path(hvn::win::ToFsPath(exchangeFile)).filename();
    name.replace_extension(".xls");
    return WidePath(name);
}

// Brings the linked workbook beside target under target's base name. True means the caller may go
// on, even if the link had to be dropped; false means the user declined to overwrite a workbook or
// the copy failed, and the stored name is then unchanged.
bool FollowLinkedWorkbook(MPricoraData& data, const std::wstring& target, bool onSave)
{
    if (!data.excelLinked || data.fileName.empty())
        return true;
    const std::filesystem::path current = hvn::win::ToFsPath(LinkedWorkbookPath(data));
    const std::wstring name = WorkbookNameFor(target);
    const std::filesystem::path wanted = std::filesystem::path(hvn::win::ToFsPath(target)).parent_path() / hvn::win::ToFsPath(name);
    std::error_code error;
    if (std::filesystem::exists(current, error)) {
        // Already in the right place. Going on would ask to overwrite the workbook with itself,
        // and copy_file refuses to copy a file onto itself. The comparison of names and folders
        // also catches names that differ only in case.
        if (std::filesystem::equivalent(current, wanted, error) ||
            (filenameparts::EqualsNoCase(data.workbookName, name) && current.parent_path() == wanted.parent_path()))
            return true;
        // On opening the user has not asked for a new name, so the copy is announced first; on a
        // save the chosen path explains it.
        if (!onSave) {
            CString notice;
            notice.Format(Text(33991).c_str(), WidePath(std::filesystem::path(hvn::win::ToFsPath(target)).filename()).c_str(),
                          WidePath(current.filename()).c_str(), name.c_str());
            MessageBoxW(nullptr, notice, AfxGetApp() ? AfxGetApp()->m_pszAppName : L"", MB_OK | MB_ICONWARNING);
        }
        if (std::filesystem::exists(wanted, error)) {
            CString question;
            question.Format(Text(33988).c_str(), WidePath(wanted).c_str());
            if (MessageBoxW(nullptr, question, AfxGetApp() ? AfxGetApp()->m_pszAppName : L"",
                            MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return false;
        }
        // Copied, not moved: the workbook under the old name stays for the exchange file it
        // belongs to.
        std::filesystem::copy_file(current, wanted, std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            ShowError(Text(34988), 34987);
            return false;
        }
        data.workbookName = name;
        return true;
    }
    // The workbook is gone from its old place, but one with the wanted name exists, as after both
    // files were renamed together. That one is taken without a question.
    if (std::filesystem::exists(wanted, error)) {
        data.workbookName = name;
        return true;
    }
    CString warning;
    warning.Format(Text(33990).c_str(), WidePath(current).c_str());
    MessageBoxW(nullptr, warning, AfxGetApp() ? AfxGetApp()->m_pszAppName : L"", MB_OK | MB_ICONWARNING);
    // Neither workbook exists, so the link is dropped. The exchange file still records it, hence
    // the modified mark.
    data.excelLinked = false;
    data.modified = true;
    return true;
}

// Replaces only the link tag of the file at fileName and leaves the other sections as they were
// saved. It works on a partial copy as SaveToolingFile does, and reports failure through its
// result without showing a message.
bool MPricoraData::RewriteExcelLinkTag()
{
    const std::filesystem::path path = hvn::win::ToFsPath(fileName);
    const std::filesystem::path partial = hvn::win::ToFsPath(fileName + L".partial");
    std::error_code error;
    std::filesystem::copy_file(path, partial, std::filesystem::copy_options::overwrite_existing, error);
    MFileTagged file;
    if (error || !file.OPEN_WRITE(MFileName((fileName + L".partial").c_str()))) {
        std::filesystem::remove(partial, error);
        return false;
    }
    bool written = WriteExcelLinkTag(file);
    file.CLOSE();
    written = written && file.GET_RESULT() == 0;
    if (written)
        std::filesystem::rename(partial, path, error);
    // Covers a failed write as well as a failed rename; in both cases the original file is still
    // in place and only the copy is removed.
    if (!written || error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

// Asks whether to save and returns true when the caller may go on. After Yes that depends on the
// save, so cancelling its file dialog stops the caller too. No gives up the changes by clearing
// both modified marks, so they are not asked about again.
bool CCorvanDoc::SaveToolingFileIfModified()
{
    switch (MessageBoxW(nullptr, Text(129).c_str(), AfxGetApp() ? AfxGetApp()->m_pszAppName : L"",
                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return SaveToolingFile();
    case IDNO:
        if (m_quotation)
            m_quotation->modified = false;
        SetModifiedFlag(FALSE);
        return true;
    default:
        return false;
    }
}

// An empty path asks the user for the file. Unsaved quotation changes are settled before the
// dialog opens, and any cancelled step returns false with the document not yet emptied.
bool CCorvanDoc::OpenToolingFile(const std::wstring& givenPath)
{
    if (!m_quotation)
        return false;
    if (m_quotation->modified && !SaveToolingFileIfModified())
        return false;
    std::wstring path = givenPath;
    if (path.empty()) {
        const std::wstring filter = Text(35714);
        CFileDialogCorvan dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, filter.c_str());
        const std::wstring title = Text(34989);
        dialog.m_ofn.lpstrTitle = title.c_str();
        if (dialog.DoModal() != IDOK)
            return false;
        path = static_cast<LPCWSTR>(dialog.GetPathName());
    }
    // The project is asked about first; the document is emptied only for a readable
    // tooling file.
    if (!SaveModified())
        return false;
    bool read = false;
    MFileTagged file;
    if (!file.OPEN_READ(MFileName(path.c_str()))) {
        ShowError(Text(34990), 34991);
    } else if (!FindTag(file, "PEFILE", 7) && !FindTag(file, "TSFILE", 7)) {
        ShowError(Text(33967), 34991);
    } else {
        // Taken out of the document while OnNewDocument empties it, then put back, so the same
        // object receives the file's content.
        MPricoraData* quotation = m_quotation.release();
        SetModifiedFlag(FALSE);
        const BOOL fresh = OnNewDocument();
        m_quotation.reset(quotation);
        if (fresh)
            read = ReadToolingExchangeFile(file, CString(path.c_str()));
    }
    file.CLOSE();
    // The parts in slots 1 and 2 get an opaque light yellow; the main part in slot 0 keeps its own
    // material.
    if (m_tooling)
        for (int slot : {1, 2})
            if (Part* part = m_tooling->GetPart(slot))
                if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part)) {
                    material->SetColorRgb(1.0f, 1.0f, 0.5f);
                    material->SetTransparent(false);
                }
    return read;
}

bool CCorvanDoc::ReadToolingExchangeFile(MFile& container, const CString& fileName)
{
    // The container may be another kind of file; without tags there is nothing to read here, and
    // the result is false without a message.
    auto* file = dynamic_cast<MFileTagged*>(&container);
    if (!file || !m_quotation)
        return false;
    const std::wstring path = static_cast<LPCWSTR>(fileName);
    bool pe = true;
    if (!FindTag(*file, "PEFILE", 7)) {
        if (!FindTag(*file, "TSFILE", 7)) {
            ShowError(Text(33967), 34991);
            return false;
        }
        pe = false;
    }
    // Cleared before loading, because Load sets it again when the calculation kept its own rates,
    // and following the workbook sets it when the link is dropped.
    m_quotation->modified = false;
    std::wstring error;
    if (!m_quotation->Load(error, *file, path, pe)) {
        ShowError(error, 34991);
        return false;
    }
    // A workbook still under the name of a file renamed outside is brought beside this one;
    // when the user keeps an existing one instead, the link stays as it was read.
    FollowLinkedWorkbook(*m_quotation, path, false);
    CorvanCore::Database* db = Db();
    Part* quoted = nullptr;
    // A file with a part tag brings its own part. One without it holds the flags and mode of a
    // tooling work whose parts are already in the document.
    if (MTag* tag = FindTag(*file, ToolingTagName(pe, "STLF"), 7)) {
        bool visible = false, selected = false;
        if (Part* part = ReadToolingPart(*file, *tag, visible, selected); part && db) {
            part->SetVisible(visible);
            // A hidden part is never selected, whatever its stored flags say.
            part->SetSelected(visible && selected);
            db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
            quoted = part;
            if (m_tooling) {
                m_tooling->SetMainPart(part);
                Frame().RefreshToolingToolSheet();
            }
            m_userInformation.RemoveAll();
        } else {
            // Reached with a part when there is no database to take it, so it is freed here;
            // deleting null does nothing.
            delete part;
        }
    } else {
        ReadToolingMode(*file);
        if (MTag* flags = FindTag(*file, "PETLFL", 1); flags && flags->GetSkip() >= 3) {
            unsigned char bytes[3];
            file->READ(bytes, 3);
        }
        if (m_tooling) {
            // Only the main part is shown after loading, and unselected; the parts in slots 2 and
            // 1 are hidden.
            if (Part* main = m_tooling->GetMainPart()) {
                main->SetVisible(true);
                main->SetSelected(false);
            }
            for (int slot : {2, 1})
                if (Part* part = m_tooling->GetPart(slot))
                    part->SetVisible(false);
            quoted = m_tooling->GetMainPart();
        }
    }
    // Set directly and not through Link, which would clear the analyses and surface just read when
    // the part is another one. The next QuotedPartChanged then takes the stamp of the new part
    // without reporting a change.
    m_quotation->currentPart = quoted;
    Frame().RefreshQuotationPages();
    // Only in quotation mode is the file the document's own, the same rule as when saving.
    if (IsQuotationMode())
        SetPathName(path.c_str(), TRUE);
    UpdateAllViews(nullptr, 0, nullptr);
    return true;
}

bool CCorvanDoc::ReadToolingMode(MFileTagged& file)
{
    // Stays 7, which is handled like 4, when the tag is missing, too short or unreadable.
    int32_t mode = 7;
    if (MTag* tag = FindTag(file, "TLMODE", 2); tag && tag->GetSkip() >= 4) {
        int32_t stored = 0;
        if (file.READ(&stored, 1) == 1)
            mode = stored;
    }
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->EnableUndo(false);
    CorvanCore::Database* db = Db();
    // The main part goes back to the active data set before a step is set up.
    if (m_tooling && m_tooling->GetMainPart() && db)
        db->MoveItemToDataSet(db->GetActiveDataSet(), m_tooling->GetMainPart(), false);
    if (!m_quotation)
        Frame().SwitchToToolingModule();
    // A quotation has no feature edit or draft of its own: its parting-line analysis rests
    // on the results.
    if (m_quotation && (mode == 5 || mode == 8))
        mode = 4;
    if (m_tooling) {
        // The stored number is not simply assigned: the frame runs the matching step, with SetMode
        // before or after it. Feature editing and draft both start from mode 4 and get their own
        // number once the step has run. Other numbers leave the mode as it is, and the views are
        // still refreshed.
        switch (mode) {
        case 1:
            Frame().RefreshToolingToolSheet();
            m_tooling->SetMode(1);
            break;
        case 2:
            Frame().PartingPlaneStep();
            m_tooling->SetMode(2);
            break;
        case 4:
        case 7:
            m_tooling->SetMode(7);
            Frame().SetupStep();
            m_tooling->SetMode(4);
            break;
        case 5:
            m_tooling->SetMode(4);
            Frame().FeatureEditingStep();
            m_tooling->SetMode(5);
            break;
        case 8:
            m_tooling->SetMode(4);
            Frame().DraftStep();
            m_tooling->SetMode(8);
            break;
        default:
            break;
        }
    }
    SetModifiedAndRefresh();
    PostDocumentNotification(27, this, nullptr);
    UpdateAllViews(nullptr, 2, nullptr);
    return true;
}

bool CCorvanDoc::WriteToolingWork(MFileTagged& file)
{
    if (!m_tooling)
        return false;
    // Part and mode are fetched first, then three tags are written: flags, mode and main part. The
    // first failure ends the writing, and a missing main part still gives an empty part tag.
    Part* main = m_tooling->GetMainPart();
    const int32_t mode = m_tooling->GetMode();
    // The part goes last: its mesh writer may leave the file short of the tag's end.
    return WriteWorkFlags(file, *m_tooling) &&
           WriteToolingTag(file, "TLMODE", 2, 0, [&] { return file.WRITE(&mode, 1) == 1; }) &&
           WriteToolingTag(file, ToolingTagName(true, "STLF"), 7, 2, [&] { return WriteToolingPart(file, main); });
}

void CCorvanDoc::ReadToolingWorkPart(MFileTagged& file)
{
    // The counterpart of the part tag in WriteToolingWork. An empty or damaged tag leaves the
    // present main part as it is.
    MTag* tag = FindTag(file, ToolingTagName(true, "STLF"), 7);
    if (!tag || !m_tooling)
        return;
    bool visible = false, selected = false;
    Part* part = ReadToolingPart(file, *tag, visible, selected);
    if (!part)
        return;
    part->SetVisible(visible);
    part->SetSelected(visible && selected);
    m_tooling->SetMainPart(part);
}

void CCorvanDoc::OnSaveToolingFile()
{
    SaveToolingFile();
}

void CCorvanDoc::OnOpenToolingFile()
{
    // The empty path makes OpenToolingFile ask for the file.
    OpenToolingFile(std::wstring());
}

void CCorvanDoc::OnUpdateToolingFile(CCmdUI* ui)
{
    ui->Enable(m_quotation != nullptr);
}

void CCorvanDoc::FollowQuotedPart()
{
    if (!m_quotation || !m_quotation->currentPart)
        return;
    // The work may have taken the part out of the model: only a part still in it is read.
    CorvanCore::Database* db = Db();
    bool inModel = false;
    // Walks the model's parts and compares addresses, so a part that has been deleted is not read
    // through its old pointer. The assignment in the condition keeps the result for the test
    // below.
    if (db)
        for (Part* part : CorvanCore::DatabaseQuery<Part>(db))
            if ((inModel = part == m_quotation->currentPart))
                break;
    // The order matters: QuotedPartChanged reads the part's placement and box, so it may run only
    // once the part has been found. It stores the new stamp itself, so one move invalidates the
    // quotation once.
    if (inModel && m_quotation->QuotedPartChanged())
        InvalidateQuotationData(*m_quotation);
}

void InstallQuotationInvalidation(bool install)
{
    // Uninstalling sets null again. The function takes no document and looks up the current one at
    // each call, so one installation serves whichever document is current.
    CorvanCore::GetPartOperationServices().invalidateQuotation = install ? &InvalidateQuotation : nullptr;
}
