/*
 * Finds chapters and elements of the running preference root by path and tag, and converts colours
 * between stored float components and button bytes. Element lookups go through PreferenceChapter,
 * so a missing root, chapter or element ends as a null pointer, a skipped reset or an answer of
 * false.
 */
#include "ui/preferences/elements/PreferenceLookup.h"

#include "platform/win/gdi/RasterDC.h"
#include "ui/preferences/CPreferencesRP.h"

CPreferencesChapterRP* PreferenceChapter(const wchar_t* path)
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    return root ? dynamic_cast<CPreferencesChapterRP*>(root->FindChapterPath(path)) : nullptr;
}

CPreferenceElement* PreferenceElement(const wchar_t* path, const wchar_t* tag)
{
    CPreferencesChapterRP* chapter = PreferenceChapter(path);
    if (!chapter)
        return nullptr;
    CPreferenceElement* element = chapter->FindElement(tag);
    // A listed element wins; the ones held aside are asked only when the list has no such tag.
    return element ? element : chapter->FindUnlisted(tag);
}

void ResetPreferences(const wchar_t* path, std::initializer_list<const wchar_t*> tags)
{
    for (const wchar_t* tag : tags)
        if (auto* item = dynamic_cast<IPreferenceItemRP*>(PreferenceElement(path, tag)))
            item->ResetToDefault();
}

bool PreferenceChanged(const wchar_t* path, const wchar_t* tag)
{
    // The cast gives null both for a missing element and for one that cannot be monitored, so both
    // read as unchanged.
    auto* monitored = dynamic_cast<CPreferencesElementMonitorableMix*>(PreferenceElement(path, tag));
    return monitored && monitored->HasMonitoredChange();
}

bool PreferenceChapterChanged(const wchar_t* path)
{
    CPreferencesChapterRP* chapter = PreferenceChapter(path);
    return chapter && chapter->HasMonitoredChanges();
}

namespace {

BYTE ToByte(float component)
{
    const float scaled = component * 255.0f;
    // Clamped before the cast, since converting a float outside the byte range is undefined. 0.5
    // scales to 127.5 and becomes 127.
    return scaled <= 0 ? 0 : scaled >= 255 ? 255 : BYTE(scaled);
}

} // namespace

COLORREF ButtonColour(const MColor& colour)
{
    return RGB(ToByte(colour.red), ToByte(colour.green), ToByte(colour.blue));
}

void TakeButtonColour(MColor& colour, COLORREF value)
{
    colour.red = GetRValue(value) / 255.0f;
    colour.green = GetGValue(value) / 255.0f;
    colour.blue = GetBValue(value) / 255.0f;
}
