/*
 * Runs the print dialog over a view, with the label font read from the dialog preferences
 * beforehand and written back afterwards. Load and store reach the same preference element through
 * one lookup and do nothing when it is missing. The dialog edits the caller's font in place, and
 * the print job holds a reference to that same font.
 */
#include "reports/printing/PrintCommand.h"

#include "guicontrols/drawing/MLogFont.h"
#include "platform/mfc/CWinApp.h"
#include "reports/printing/DlgPrint.h"
#include "reports/printing/MPrintView.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceElements.h"
#include "ui/view/CorvanView.h"

namespace {

// Null when a step of the path is missing or the element has another value type.
CPreferenceElementSimple<MFontMillimeters>* LabelFontElement()
{
    CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    CPreferenceChapter* chapter = preferences ? preferences->FindChapterPath(L"Dialog_Settings/PrintRP") : nullptr;
    return chapter ? dynamic_cast<CPreferenceElementSimple<MFontMillimeters>*>(chapter->FindElement(L"font")) : nullptr;
}

} // namespace

bool LoadPrintLabelFont(LOGFONTW& font)
{
    const CPreferenceElementSimple<MFontMillimeters>* element = LabelFontElement();
    if (!element)
        return false;
    font = element->GetValue().GetLogFont();
    return true;
}

void StorePrintLabelFont(const LOGFONTW& font)
{
    if (CPreferenceElementSimple<MFontMillimeters>* element = LabelFontElement()) {
        MFontMillimeters stored = element->GetValue();
        stored.SetLogFont(font);
        element->SetValue(stored);
    }
}

int RunViewPrintDialog(CCorvanView& view, LOGFONTW& labelFont)
{
    LoadPrintLabelFont(labelFont);
    // Declared ahead of the job and the dialog, so it is destroyed after both and stores the font
    // as the dialog left it, on a cancel as well.
    struct StoreAfter {
        const LOGFONTW& font;
        ~StoreAfter() { StorePrintLabelFont(font); }
    } storeAfter{labelFont};
    // A font never chosen is the dialog's default label font.
    if (!labelFont.lfFaceName[0]) {
        labelFont = LOGFONTW{};
        labelFont.lfHeight = -12;
        const wchar_t face[] = L"Arial";
        std::copy(std::begin(face), std::end(face), labelFont.lfFaceName);
    }
    MPrintView job(view, labelFont);
    CDlgPrintRP dialog(job, labelFont, AfxGetMainWnd());
    return int(dialog.DoModal());
}
