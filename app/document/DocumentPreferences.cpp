#include "document/DocumentPreferences.h"

#include <cstdint>
#include <memory>
#include <string>

#include "document/commands/PlatformCommands.h"
#include "document/parts/SurfaceConverter.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

// The chapter of that tag below the parent (the root when null), made where missing.
CPreferencesChapterRP* Chapter(CPreferencesRP& root, CPreferencesChapterRP* parent, const wchar_t* tag)
{
    CPreferenceChapter* found = parent ? parent->FindChapter(tag) : root.FindChapter(tag);
    if (auto* chapter = dynamic_cast<CPreferencesChapterRP*>(found))
        return chapter;
    if (found)
        return nullptr; // a chapter of another kind holds the tag: leave it alone
    auto made = std::make_unique<CPreferencesChapterRP>(tag);
    return parent ? parent->AddChapter(std::move(made)) : root.AddChapter(std::move(made));
}

template <class T>
void Element(CPreferencesChapterRP* chapter, const wchar_t* tag, T value)
{
    if (chapter && !chapter->FindElement(tag))
        chapter->AddElement<CPreferencesElementSimpleRP<T>>(value, tag);
}

} // namespace

void AddDocumentPreferences(CPreferencesRP& root)
{
    // The surface converter's own switches, beside the import chapters of the tree.
    CPreferencesChapterRP* import = Chapter(root, nullptr, L"Import");
    if (CPreferencesChapterRP* converter = import ? Chapter(root, import, L"Converter") : nullptr) {
        const ConverterSettings defaults;
        Element<float>(converter, L"tolerance_1", defaults.tolerance1);
        Element<float>(converter, L"tolerance_2", defaults.tolerance2);
        Element<float>(converter, L"tolerance_3", defaults.tolerance3);
        Element<float>(converter, L"tolerance_4", defaults.tolerance4);
        for (const wchar_t* name : {L"switch_1", L"switch_2", L"switch_3", L"switch_4", L"switch_5", L"mode",
                                    L"choice_1", L"choice_2"})
            Element<int32_t>(converter, name, 0);
    }
    Element<bool>(Chapter(root, nullptr, PLATFORM_PREFERENCES), UNLOAD_NEVER_ASK, false);
}
