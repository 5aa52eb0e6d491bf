#pragma once
// Elements of the running preference root by chapter path and tag, for code that edits a
// few elements of many chapters (the pages and the apply step), and the colour forms the
// pages' buttons hold.
#include "platform/win/Types.h"
#include "common/MColor.h"
#include "ui/preferences/elements/PreferenceElements.h"

// The chapter at a path of tags joined by '/' of the running root; null when missing.
CPreferencesChapterRP* PreferenceChapter(const wchar_t* path);
// The element of that chapter, listed or held aside; null when missing.
CPreferenceElement* PreferenceElement(const wchar_t* path, const wchar_t* tag);

template <class T>
CPreferencesElementSimpleRP<T>* PreferenceSimple(const wchar_t* path, const wchar_t* tag)
{
    return dynamic_cast<CPreferencesElementSimpleRP<T>*>(PreferenceElement(path, tag));
}

template <class T>
CPreferencesElementDualRP<T>* PreferenceDual(const wchar_t* path, const wchar_t* tag)
{
    return dynamic_cast<CPreferencesElementDualRP<T>*>(PreferenceElement(path, tag));
}

// The value, or `fallback` while the element is missing.
template <class T>
T PreferenceValue(const wchar_t* path, const wchar_t* tag, T fallback = T())
{
    auto* element = PreferenceSimple<T>(path, tag);
    return element ? element->GetValue() : fallback;
}

template <class T>
void SetPreferenceValue(const wchar_t* path, const wchar_t* tag, T value)
{
    if (auto* element = PreferenceSimple<T>(path, tag))
        element->SetValue(std::move(value));
}

// Each element of the chapter back to its default, in the order given.
void ResetPreferences(const wchar_t* path, std::initializer_list<const wchar_t*> tags);
// Whether the element's checksum differs from the dialog's snapshot.
bool PreferenceChanged(const wchar_t* path, const wchar_t* tag);
bool PreferenceChapterChanged(const wchar_t* path);

// A colour button's value: each component times 255, truncated to a byte.
COLORREF ButtonColour(const MColor& colour);
// The button's bytes divided by 255 into red, green and blue; alpha is left alone.
void TakeButtonColour(MColor& colour, COLORREF value);
