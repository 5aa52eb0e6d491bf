/*
 * Fills a report document from a tooling exchange file instead of the open project. The tag found
 * first decides the kind of file, and that kind then selects both how the quotation is loaded and
 * which part tag is looked up. The part goes into the document's own database, and the quotation
 * is linked to it last, once both exist.
 */
#include "reports/chain/ToolingFileDocument.h"

#include "base/files/MTag.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"
#include "reports/tags/BuildEstimates.h"

namespace reports {

namespace {

// Texts of the document module's tooling file reading.
constexpr unsigned kNotAToolingFile = 33967;
constexpr unsigned kOpeningCaption = 34991;
constexpr unsigned char kToolingMajor = 7;

void ShowError(const std::wstring& text)
{
    MessageBoxW(nullptr, text.c_str(), ReportText(kOpeningCaption).c_str(), MB_OK | MB_ICONERROR);
}

} // namespace

bool LoadToolingFile(const std::wstring& fileName, MDocGenCorvanDoc& document, MFileTagged& file)
{
    bool pe = true;
    if (!FindToolingTag(file, "PEFILE", kToolingMajor)) {
        if (!FindToolingTag(file, "TSFILE", kToolingMajor)) {
            ShowError(ReportText(kNotAToolingFile));
            return false;
        }
        pe = false;
    }
    MPricoraData& quotation = document.GetQuotation();
    std::wstring error;
    // The report reads the quotation without its pictures.
    if (!quotation.Load(error, file, fileName, pe, 2)) {
        ShowError(error);
        file.CLOSE();
        return true;
    }
    CorvanCore::Part* quoted = nullptr;
    // A missing or unreadable part is no error: quoted stays null and the quotation is linked with
    // null.
    if (MTag* tag = FindToolingTag(file, ToolingTagName(pe, "STLF"), kToolingMajor)) {
        bool visible = false, selected = false;
        if (CorvanCore::Part* part = ReadToolingPart(file, *tag, visible, selected)) {
            CorvanCore::Database& db = document.GetDatabase();
            db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
            part->SetVisible(visible);
            // A hidden part is not selected, even if the file marks it so.
            part->SetSelected(visible && selected);
            quoted = part;
        }
    }
    quotation.Link(quoted);
    file.CLOSE();
    return true;
}

} // namespace reports
