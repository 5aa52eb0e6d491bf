/*
 * Saves and opens quotations in tagged files, together with the quoted part or the state of the
 * tooling work. Tag names start with PE or TS: TS for a document in quotation mode, PE otherwise,
 * and reading tells the two apart by which FILE tag is present. Saving writes the quotation's tags
 * first and then either the display flags of the tooling parts or one part with its mesh. Opening
 * asks about unsaved work, checks the file, empties the document and then fills it from the tags.
 * The window side is reached through one installed frame pointer, with a default object when none
 * is installed.
 */
#include "document/ToolingFiles.h"

#include <algorithm>
#include <memory>

#include "base/MTag.h"
#include "common/MFileName.h"
#include "common/StringRecord.h"
#include "document/CorvanDoc.h"
#include "document/FileDialogCorvan.h"
#include "document/FileNameParts.h"
#include "kernel/formats/MStlGlobalFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/OperationManager.h"
#include "model/scene/Application.h"
#include "model/scene/DataSet.h"
#include "model/scene/Database.h"
#include "model/scene/Material.h"
#include "model/scene/Notifications.h"
#include "model/scene/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/Prompter.h"

using CorvanCore::Part;

namespace {

// Held without ownership: whoever installs a frame must install null before destroying it.
IToolingFrame* g_frame = nullptr;
IToolingFrame g_noFrame;

// Gives callers an object in every case, so the commands below need no null test.
IToolingFrame& Frame()
{
    return g_frame ? *g_frame : g_noFrame;
}

// Null when there is no application object, so callers have to test it.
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

void ShowError(const std::wstring& text, UINT captionId)
{
    MessageBoxW(nullptr, text.c_str(), Text(captionId).c_str(), MB_OK | MB_ICONERROR);
}

// An empty tag, or one with the given writer's content.
template <class Body>
bool WriteTag(MFileTagged& file, const std::string& name, unsigned char major, unsigned char minor, Body body)
{
    MTag tag(name.c_str(), major, minor);
    return file.WRITE_TAG_BEGIN(tag) && body() && file.WRITE_TAG_END(tag);
}

bool NoContent()
{
    return true;
}

// A top-level tag of the name and major version, the file at its content; null when absent.
MTag* FindTag(MFileTagged& file, const std::string& name, unsigned char major, MTag* after = nullptr)
{
    // The pattern carries minor version 0 while the tags are written with higher minors such as
    // 15.
    MTag pattern(name.c_str(), major, 0);
    return file.FIND_TAG(after, pattern, 0, true);
}

// Bytes of a tag's content still ahead of the file's position.
int64_t LeftIn(MFileTagged& file, const MTag& tag)
{
    // With content starting at 100, a length of 20 and the position at 106, 14 bytes are left. The
    // result turns negative once reading has run past the tag, which the readers below use as
    // their check.
    return tag.GetDataPos() + tag.GetSkip() - file.TELL();
}

// Collects everything in locals and assigns to data at the end, so a damaged tag leaves the
// earlier currency and costs untouched.
bool ReadCosts(MFileTagged& file, const MTag& tag, MPricoraData& data)
{
    unsigned char currency[4];
    int32_t count = 0;
    if (file.READ(currency, 4) != 4 || file.READ(&count, 1) != 1 || count < 0)
        return false;
    // Each cost takes at least its three 2-byte counts: a count the tag cannot hold is
    // refused before anything is allocated.
    if (int64_t(count) * 6 > LeftIn(file, tag))
        return false;
    // The count is now bounded by the tag's size: 5 costs need at least 30 remaining bytes. Zero
    // is valid and gives an empty list.
    std::vector<MPricoraData::DetailedCost> costs(static_cast<size_t>(count));
    for (MPricoraData::DetailedCost& cost : costs)
        if (!hvn::detail::ReadUtf8Record(file, cost.description) || !hvn::detail::ReadUtf8Record(file, cost.unitPrice) ||
            !hvn::detail::ReadUtf8Record(file, cost.quantity) || LeftIn(file, tag) < 0)
            return false;
    // The four bytes need not hold a terminator, so the length is limited to 4. "EUR" followed by
    // a zero byte gives three characters.
    data.currency.assign(reinterpret_cast<const char*>(currency), strnlen(reinterpret_cast<const char*>(currency), 4));
    data.detailedCosts = std::move(costs);
    return true;
}

} // namespace

// ---- tooling model and quotation ----

void MToolingGlobal::SetMainPart(Part* part)
{
    m_parts[0] = part;
    if (part && part->GetStl())
        part->GetStl()->SetName(part->GetName().c_str());
}

void InstallToolingFrame(IToolingFrame* frame)
{
    g_frame = frame;
}

IToolingFrame* GetToolingFrame()
{
    return g_frame;
}

// For example, true with "CALC" gives "PECALC" and false gives "TSCALC".
std::string ToolingTagName(bool peKind, const char* suffix)
{
    return std::string(peKind ? "PE" : "TS") + suffix;
}

// Writes the tags in the order in which Load searches for them, each search starting behind the
// previous tag; moving one here can make it unfindable there. A failure puts the old file name
// back. The modified flag is left to the caller, which still has the part to write.
bool MPricoraData::Save(MFileTagged& file, std::wstring& error, const std::wstring& target, bool standAlone)
{
    const std::wstring previous = fileName;
    fileName = target;
    const bool pe = !standAlone;
    bool ok = WriteTag(file, ToolingTagName(pe, "FILE"), 7, 2, NoContent) &&
              WriteTag(file, ToolingTagName(pe, "CALC"), 7, 15, NoContent) &&
              WriteTag(file, ToolingTagName(pe, "ANLS"), 7, 8, NoContent) &&
              WriteTag(file, ToolingTagName(pe, "SSHT"), 7, 2, [&] {
                  const int32_t snapshots = 0;
                  return file.WRITE(&snapshots, 1) == 1;
              });
    ok = ok && WriteTag(file, ToolingTagName(pe, "CSTL"), 7, 2, [&] {
             unsigned char code[4] = {0, 0, 0, 0};
             // At most three characters are copied, so the fourth byte stays zero: "EURO" is
             // stored as "EUR".
             std::copy_n(currency.data(), std::min<size_t>(currency.size(), 3), code);
             const int32_t count = int32_t(detailedCosts.size());
             if (file.WRITE(code, 4) != 4 || file.WRITE(&count, 1) != 1)
                 return false;
             for (const DetailedCost& cost : detailedCosts)
                 if (!hvn::detail::WriteUtf8Record(file, cost.description) ||
                     !hvn::detail::WriteUtf8Record(file, cost.unitPrice) ||
                     !hvn::detail::WriteUtf8Record(file, cost.quantity))
                     return false;
             return true;
         });
    // The workflow step exists only in stand-alone files, matching the branch for the TS kind in
    // Load.
    if (ok && standAlone)
        ok = WriteTag(file, "TSDATA", 7, 2, [&] { return file.WRITE(&workflowStep, 1) == 1; });
    // Not linked to a spreadsheet, no custom tags.
    ok = ok && WriteTag(file, "PEXLLN", 1, 3, [&] {
             const unsigned char linked = 0;
             const int32_t customTags = 0;
             return file.WRITE(&linked, 1) == 1 && file.WRITE(&customTags, 1) == 1;
         });
    if (!ok) {
        fileName = previous;
        error = Text(35272);
        return false;
    }
    error.clear();
    return true;
}

// The file name is changed at once and put back on each failing return. The tags FILE, CALC, ANLS
// and SSHT are required, while the cost tag and TSDATA may be absent.
bool MPricoraData::Load(std::wstring& error, MFileTagged& file, const std::wstring& path, bool peKind)
{
    const std::wstring previous = fileName;
    fileName = path;
    // Set in advance as the message for a general failure. Bad cost data replaces it, and success
    // clears it.
    error = Text(35274);
    MTag* calc = nullptr;
    MTag* last = nullptr;
    // The chain stops at the first missing tag. last ends at the SSHT tag, where the search for
    // the costs continues.
    const bool found = FindTag(file, ToolingTagName(peKind, "FILE"), 7) &&
                       (calc = FindTag(file, ToolingTagName(peKind, "CALC"), 7)) != nullptr &&
                       (last = FindTag(file, ToolingTagName(peKind, "ANLS"), 7, calc)) != nullptr &&
                       (last = FindTag(file, ToolingTagName(peKind, "SSHT"), 7, last)) != nullptr;
    if (!found) {
        fileName = previous;
        return false;
    }
    if (MTag* costs = FindTag(file, ToolingTagName(peKind, "CSTL"), 7, last)) {
        if (!ReadCosts(file, *costs, *this)) {
            fileName = previous;
            error = Text(35273);
            return false;
        }
        // Moves the starting point for TSDATA behind the costs; without a cost tag it stays at
        // SSHT.
        last = costs;
    }
    if (!peKind) {
        MTag* data = FindTag(file, "TSDATA", 7, last);
        // A stand-alone file without TSDATA starts at step 1. A tag that is present but shorter
        // than the four bytes of the step makes the load fail.
        int32_t step = 1;
        if (data && (data->GetSkip() < 4 || file.READ(&step, 1) != 1)) {
            fileName = previous;
            return false;
        }
        workflowStep = step;
    }
    error.clear();
    return true;
}

// ---- the part tag ----

bool WriteToolingPart(MFileTagged& file, Part* part)
{
    if (!part || !part->GetStl())
        return true;
    const std::string name = hvn::win::WideToUtf8(part->GetName());
    // The record stores its length in two bytes, so 65535 UTF-8 bytes is the limit. The test
    // precedes the mesh to avoid writing a tag that cannot be finished.
    if (name.size() > 0xFFFF)
        return false;
    MStlGlobalFileIO io;
    io.mesh = part->GetStl();
    io.stream = &file;
    if (io.Write() != MStlGlobalFileIO::RESULT_OK)
        return false;
    // Bit 0 is visible and bit 1 is selected: a part that is both gives 3, a hidden but selected
    // one gives 2.
    const unsigned char flags = (part->IsVisible() ? 1 : 0) | (part->IsSelected() ? 2 : 0);
    return hvn::detail::WriteUtf8Record(file, name) && file.WRITE(&flags, 1) == 1;
}

// The caller owns the returned part. Null means an empty or damaged tag, and then visible and
// selected keep their old values. The flags are handed back rather than applied, so that the
// caller decides how they combine.
Part* ReadToolingPart(MFileTagged& file, const MTag& tag, bool& visible, bool& selected)
{
    auto part = std::make_unique<Part>(new MStlBase());
    MStlGlobalFileIO io;
    io.mesh = part->GetStl();
    io.stream = &file;
    // After the mesh at least three bytes must follow: two for the length of the name and one for
    // the flags.
    if (tag.GetSkip() <= 0 || io.Read() != MStlGlobalFileIO::RESULT_OK || LeftIn(file, const_cast<MTag&>(tag)) < 3)
        return nullptr;
    std::string name;
    unsigned char flags = 0;
    if (!hvn::detail::ReadUtf8Record(file, name) || file.READ(&flags, 1) != 1 ||
        LeftIn(file, const_cast<MTag&>(tag)) < 0)
        return nullptr;
    part->SetName(hvn::win::Utf8ToWide(name));
    visible = (flags & 1) != 0;
    selected = (flags & 2) != 0;
    // Until this point the unique_ptr destroys the part on every failing return.
    return part.release();
}

// ---- the document's commands ----

MPricoraData* CCorvanDoc::CreateQuotationData()
{
    m_quotation = std::make_unique<MPricoraData>();
    return m_quotation.get();
}

// True means the file was written and closed without error. A cancelled dialog returns false just
// like a failure, which lets OpenToolingFile stop in both cases.
bool CCorvanDoc::SaveToolingFile()
{
    if (!m_quotation)
        return false;
    Frame().UpdatePricingPage();
    const bool standAlone = IsQuotationMode();
    const std::wstring extension = standAlone ? L"mts" : L"mte";
    std::wstring filter = Text(standAlone ? 35712 : 35713);
    const std::wstring initial = !m_quotation->fileName.empty() ? m_quotation->fileName : Text(standAlone ? 33971 : 33970);
    CFileDialogCorvan dialog(FALSE, extension.c_str(), initial.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                             filter.c_str());
    // The dialog structure keeps just the pointer, so the string has to live until DoModal
    // returns.
    const std::wstring title = Text(34985);
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return false;
    std::wstring path = static_cast<LPCWSTR>(dialog.GetPathName());
    // Both tooling extensions are accepted as typed, and the tags still follow the document's
    // mode, not the extension. Other names get the extension appended: "job.v2" becomes
    // "job.v2.mts" in quotation mode.
    const std::wstring chosen = filenameparts::ExtensionOf(path);
    if (!filenameparts::EqualsNoCase(chosen, L".mts") && !filenameparts::EqualsNoCase(chosen, L".mte"))
        path += L"." + extension;

    MFileTagged file;
    if (!file.OPEN_WRITE(MFileName(path.c_str()))) {
        ShowError(Text(34988), 34987);
        return false;
    }
    std::wstring error;
    bool written = m_quotation->Save(file, error, path, standAlone);
    if (!written) {
        ShowError(error, 34987);
    } else {
        if (standAlone)
            SetPathName(path.c_str(), TRUE);
        const bool pe = !standAlone;
        if (m_tooling && m_tooling->GetMode() != MToolingGlobal::NO_WORK) {
            // The tooling work's flags replace any part tag of an earlier save.
            MTag partTag(ToolingTagName(pe, "STLF").c_str(), 7, 2);
            file.REMOVE_TAGS(partTag);
            written = WriteTag(file, "PETLFL", 1, 0, [&] {
                unsigned char flags[3] = {0, 0, 0};
                // The bytes are not in slot order: the second belongs to slot 2 and the third to
                // slot 1. If slot 2 is visible and selected and the other slots are empty, the
                // bytes are 0, 3, 0. An empty slot stays 0.
                const int slots[3] = {0, 2, 1};
                for (int i = 0; i < 3; ++i)
                    if (Part* part = m_tooling->GetPart(slots[i]))
                        flags[i] = (part->IsVisible() ? 1 : 0) | (part->IsSelected() ? 2 : 0);
                return file.WRITE(flags, 3) == 3;
            });
        } else {
            // The quoted part, when it lies on the active data set; else the tag is empty.
            CorvanCore::Database* db = Db();
            Part* part = nullptr;
            // The remembered pointer is only compared with the items of the active data set and
            // used once it is found there, so a part that has left the set is not written.
            if (db && m_quotation->currentPart)
                for (CorvanCore::IDataItem* item : db->GetActiveDataSet()->GetItems())
                    if (item == m_quotation->currentPart)
                        part = m_quotation->currentPart;
            written = WriteTag(file, ToolingTagName(pe, "STLF"), 7, 2, [&] { return WriteToolingPart(file, part); });
        }
        if (written)
            m_quotation->modified = false;
        else
            ShowError(Text(34988), 34987);
    }
    file.CLOSE();
    // The file's result is read after closing, so that errors raised by the close count as well.
    written = written && file.GET_RESULT() == 0;
    // Only a stand-alone file is the document's own: its save leaves the document saved.
    if (written && standAlone)
        SetModifiedFlag(FALSE);
    return written;
}

// Asks without testing the modified flag; that is the caller's job. True means the caller may go
// on: the file was saved or the user gave up the changes. Cancel and a failed save both return
// false.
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

// An empty path brings up the file dialog. The quotation object must already exist, since the file
// is loaded into it.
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
        // The quotation is taken out of the document while OnNewDocument runs and put back
        // afterwards, so the same object survives and pointers to it stay valid. It returns even
        // when the new document fails, in which case nothing is read.
        MPricoraData* quotation = m_quotation.release();
        SetModifiedFlag(FALSE);
        const BOOL fresh = OnNewDocument();
        m_quotation.reset(quotation);
        if (fresh)
            read = ReadToolingExchangeFile(file, CString(path.c_str()));
    }
    file.CLOSE();
    if (m_tooling)
        for (int slot : {1, 2})
            if (Part* part = m_tooling->GetPart(slot))
                if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part)) {
                    material->SetColorRgb(1.0f, 1.0f, 0.5f);
                    material->SetTransparent(false);
                }
    return read;
}

// Fills the existing quotation from an open file. The presence of the STLF tag decides the rest:
// with it the file brings its own part, without it the tooling work is restored and its main part
// becomes the quoted one.
bool CCorvanDoc::ReadToolingExchangeFile(MFile& container, const CString& fileName)
{
    auto* file = dynamic_cast<MFileTagged*>(&container);
    if (!file || !m_quotation)
        return false;
    const std::wstring path = static_cast<LPCWSTR>(fileName);
    // PE is tried first, so a file holding both FILE tags is read as PE.
    bool pe = true;
    if (!FindTag(*file, "PEFILE", 7)) {
        if (!FindTag(*file, "TSFILE", 7)) {
            ShowError(Text(33967), 34991);
            return false;
        }
        pe = false;
    }
    m_quotation->modified = false;
    std::wstring error;
    if (!m_quotation->Load(error, *file, path, pe)) {
        ShowError(error, 34991);
        return false;
    }
    CorvanCore::Database* db = Db();
    Part* quoted = nullptr;
    if (MTag* tag = FindTag(*file, ToolingTagName(pe, "STLF"), 7)) {
        bool visible = false, selected = false;
        // A part that cannot be read does not fail the load; the quotation is then left without a
        // current part.
        if (Part* part = ReadToolingPart(*file, *tag, visible, selected); part && db) {
            part->SetVisible(visible);
            // A hidden part is never selected, so stored flags of 2 give a part that is neither
            // visible nor selected.
            part->SetSelected(visible && selected);
            // From here the part belongs to the database's data set and must not be deleted here.
            db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
            quoted = part;
            if (m_tooling) {
                m_tooling->SetMainPart(part);
                Frame().RefreshToolingToolSheet();
            }
            m_userInformation.RemoveAll();
        } else {
            // Reached with a part when there is no database to take it, or with null, for which
            // delete does nothing.
            delete part;
        }
    } else {
        ReadToolingMode(*file);
        if (MTag* flags = FindTag(*file, "PETLFL", 1); flags && flags->GetSkip() >= 3) {
            unsigned char bytes[3];
            file->READ(bytes, 3);
        }
        if (m_tooling) {
            if (Part* main = m_tooling->GetMainPart()) {
                main->SetVisible(true);
                main->SetSelected(false);
            }
            // The main part is shown alone; the parts in the two other slots start hidden.
            for (int slot : {2, 1})
                if (Part* part = m_tooling->GetPart(slot))
                    part->SetVisible(false);
            quoted = m_tooling->GetMainPart();
        }
    }
    m_quotation->currentPart = quoted;
    Frame().RefreshQuotationPages();
    if (IsQuotationMode())
        SetPathName(path.c_str(), TRUE);
    UpdateAllViews(nullptr, 0, nullptr);
    return true;
}

// Restores the stored step of the tooling work. Without a readable TLMODE tag the mode is 7, which
// shares the case for 4 and so ends in mode 4.
bool CCorvanDoc::ReadToolingMode(MFileTagged& file)
{
    int32_t mode = 7;
    if (MTag* tag = FindTag(file, "TLMODE", 2); tag && tag->GetSkip() >= 4) {
        int32_t stored = 0;
        if (file.READ(&stored, 1) == 1)
            mode = stored;
    }
    if (OperationManager* manager = GetGlobalOperationManager())
        manager->EnableUndo(false);
    CorvanCore::Database* db = Db();
    if (m_tooling && m_tooling->GetMainPart() && db)
        db->MoveItemToDataSet(db->GetActiveDataSet(), m_tooling->GetMainPart(), false);
    // A load through ReadToolingExchangeFile always has a quotation, so it stays in the present
    // module.
    if (!m_quotation)
        Frame().SwitchToToolingModule();
    if (m_tooling) {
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
            // Here and in the cases for 5 and 8 a preceding mode is set before the frame's step
            // runs, and the final mode after it. Mode 5, for example, goes through 4, DraftStep
            // and then 5, so the three calls must keep their order.
            m_tooling->SetMode(7);
            Frame().SetupStep();
            m_tooling->SetMode(4);
            break;
        case 5:
            m_tooling->SetMode(4);
            Frame().DraftStep();
            m_tooling->SetMode(5);
            break;
        case 8:
            m_tooling->SetMode(4);
            Frame().FeatureEditingStep();
            m_tooling->SetMode(8);
            break;
        // An unknown stored number leaves the current mode alone, but the views are still
        // refreshed below.
        default:
            break;
        }
    }
    SetModifiedAndRefresh();
    PostDocumentNotification(27, this, nullptr);
    UpdateAllViews(nullptr, 2, nullptr);
    return true;
}

void CCorvanDoc::OnSaveToolingFile()
{
    SaveToolingFile();
}

void CCorvanDoc::OnOpenToolingFile()
{
    OpenToolingFile(std::wstring());
}

// Uses the same condition that the save and open commands test first, so the entries are greyed
// when both would return at once.
void CCorvanDoc::OnUpdateToolingFile(CCmdUI* ui)
{
    ui->Enable(m_quotation != nullptr);
}
