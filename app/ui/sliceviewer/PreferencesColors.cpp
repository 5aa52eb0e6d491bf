/*
 * Builds the chapter of slice colours from one table of tags and defaults, finds it again in the
 * preference tree by its path, and moves colours between it and the buttons of the preferences
 * page. LoadButtons carries the chapter's colours to the buttons and _UpdateValues carries them
 * back. Table, elements and buttons share the Colour index, so their order must stay the same.
 */
#include "ui/sliceviewer/PreferencesColors.h"

#include "ui/preferences/chapters/PreferenceChapters.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace SliceViewer {

namespace {

const wchar_t* const kPath = L"Visualisation/Colors/SliceViewer";

struct ColourRow {
    const wchar_t* tag;
    MColor value;
};
// Rows follow the order of the Colour enum, which indexes them. A row out of place would give a
// colour another one's tag and default, and a missing last row would leave a null tag.
const ColourRow kRows[PreferencesColors::kCount] = {
    {L"Borders", {0.275f, 0.275f, 0.275f, 1}}, {L"AdditionalBorders", {0.478f, 0.478f, 0.478f, 1}},
    {L"NormalHatching", {0.478f, 0.478f, 0.478f, 1}}, {L"Support", {1, 0.086f, 0.965f, 1}},
    {L"Upfacing", {0.349f, 0.349f, 1, 1}}, {L"Downfacing", {0.63f, 1, 0, 1}},
    {L"OpenContour", {1, 0, 0, 1}}};

std::unique_ptr<CPreferencesChapterRP> MakeChapter() { return std::make_unique<PreferencesColors>(); }

} // namespace

PreferencesColors::PreferencesColors() : CPreferencesChapterRP(L"SliceViewer")
{
    for (int i = 0; i < kCount; ++i)
        m_elements[i] = AddSimple<MColor>(kRows[i].tag, kRows[i].value);
}

const wchar_t* PreferencesColors::Tag(Colour colour) { return kRows[colour].tag; }

// The cast also yields null when the chapter at the path is of another class, so callers need just
// the one null test.
PreferencesColors* PreferencesColors::Current() { return dynamic_cast<PreferencesColors*>(PreferenceChapter(kPath)); }

void InstallPreferencesColors() { SetSliceViewerColoursMaker(&MakeChapter); }

BOOL PreferencesPageColors::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadButtons();
    return TRUE;
}

void PreferencesPageColors::LoadButtons()
{
    PreferencesColors* chapter = PreferencesColors::Current();
    if (!chapter)
        return;
    for (int i = 0; i < PreferencesColors::kCount; ++i) {
        const COLORREF colour = ButtonColour(chapter->Get(PreferencesColors::Colour(i)));
        MButtonColor& button = m_buttons[i];
        // The first load attaches the button; later loads reuse it and recolour it only when the
        // colour differs.
        if (!button.GetSafeHwnd())
            button.Attach(kFirstButtonId + i, this, colour);
        else if (button.GetColor() != colour)
            button.SetColor(colour, true);
    }
}

bool PreferencesPageColors::_UpdateControls()
{
    // Without a window there is nothing to attach buttons to; OnInitDialog loads them once it
    // exists.
    if (GetSafeHwnd())
        LoadButtons();
    return true;
}

bool PreferencesPageColors::_UpdateValues()
{
    PreferencesColors* chapter = PreferencesColors::Current();
    if (!chapter)
        return true;
    for (int i = 0; i < PreferencesColors::kCount; ++i) {
        if (!m_buttons[i].GetSafeHwnd())
            continue;
        auto& element = chapter->Element(PreferencesColors::Colour(i));
        // A COLORREF has no alpha, so the stored colour is passed in as the starting value.
        MColor colour = element.GetValue();
        TakeButtonColour(colour, m_buttons[i].GetColor());
        element.SetValue(colour);
    }
    return true;
}

void PreferencesPageColors::ResetToDefaults()
{
    if (PreferencesColors* chapter = PreferencesColors::Current())
        for (int i = 0; i < PreferencesColors::kCount; ++i)
            chapter->Element(PreferencesColors::Colour(i)).ResetToDefault();
}

} // namespace SliceViewer
