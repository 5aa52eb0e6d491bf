/*
 * Builds project files on disk from a ProjectSpec, so that a test names just what differs from the
 * defaults. WriteProject paints the picture with GDI, hands the device context to an MSAXPreview
 * and then lets MSAXWriter write a ProjectInfo element around the picture and the preview
 * information. NearColour serves the other end, where a test holds pixels of a finished thumbnail
 * against the colours of the same spec.
 */
#pragma once
// Small project files for the plug-in's and the thumbnailer's tests: a preview picture in
// two colours (upper and lower half), preview information entries and lists.
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "model/exchange/MSAXPreview.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXWriter.h"

namespace shelltest {

// The defaults give a picture but no PreviewInfo element; that one is written as soon as entries
// is not empty or list is set.
struct ProjectSpec {
    bool archived = true;
    bool picture = true;
    int width = 64;
    int height = 32;
    COLORREF upper = RGB(230, 20, 20);
    COLORREF lower = RGB(20, 20, 230);
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    bool list = false;
};

inline std::wstring Wide(const std::string& s)
{
    return hvn::win::Utf8ToWide(s);
}

// Writes the project; the picture's own file is gone again when this returns.
inline bool WriteProject(const std::string& folder, const std::string& name, const ProjectSpec& spec)
{
    const std::wstring path = Wide(folder + "/" + name);
    MSAXPreview preview;
    if (spec.picture) {
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, spec.width, spec.height);
        ReleaseDC(nullptr, screen);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH upper = CreateSolidBrush(spec.upper), lower = CreateSolidBrush(spec.lower);
        // FillRect leaves out the right and bottom edge, so a height of 32 paints rows 0 to 15 and
        // 16 to 31; an odd height gives its extra row to the lower colour.
        const RECT top{0, 0, spec.width, spec.height / 2}, bottom{0, spec.height / 2, spec.width, spec.height};
        FillRect(dc, &top, upper);
        FillRect(dc, &bottom, lower);
        preview.SetName(L"preview_fixture");
        preview.SetWidth(spec.width);
        preview.SetHeight(spec.height);
        const bool saved = preview.SaveImage(Wide(folder), dc);
        // The bitmap has to leave the device context before it can be deleted. The result is
        // looked at after the clean-up, so a failed save frees the same handles.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteObject(upper);
        DeleteObject(lower);
        DeleteDC(dc);
        if (!saved)
            return false;
    }
    MSAXWriter w;
    if (!(spec.archived ? w.Open(path.c_str(), SAX_ENCRYPTION_NONE, SAX_COMPRESSION_DEFAULT, false)
                        : w.OpenXMLBase64(path.c_str())))
        return false;
    w.WriteStartTag(L"ProjectInfo");
    if (spec.picture) {
        w.WriteStartTag(L"Previews");
        if (!preview.Write(w))
            return false;
        w.WriteEndTag(L"Previews");
    }
    if (!spec.entries.empty() || spec.list) {
        std::vector<MSaxPreviewInfoListEntry> entries;
        for (const auto& [n, v] : spec.entries)
            entries.emplace_back(n, v);
        // Addresses are taken once entries is complete, since a growing vector would move its
        // elements.
        std::vector<MSaxPreviewInfoListEntry*> pointers;
        for (MSaxPreviewInfoListEntry& e : entries)
            pointers.push_back(&e);
        MSAXPreviewInfoList list;
        list.SetName(L"Parts");
        MSaxPreviewInfoListEntry part(L"Name", L"Bracket");
        list.SetEntries({&part});
        std::vector<MSAXPreviewInfoList*> lists;
        if (spec.list)
            lists.push_back(&list);
        MSAXPreviewInfo info(pointers, lists);
        w.WriteStartTag(L"PreviewInfo");
        info.Write(w);
        w.WriteEndTag(L"PreviewInfo");
    }
    w.WriteEndTag(L"ProjectInfo");
    return w.Close();
}

// Compares each channel by itself: with the default tolerance a red of 230 matches 218 to 242.
inline bool NearColour(COLORREF a, COLORREF b, int tolerance = 12)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

} // namespace shelltest
