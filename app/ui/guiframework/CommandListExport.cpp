/*
 * Writes the command registry out as an XML list, with a small PNG for each command image it can
 * draw. ExportCommandList checks the folder and turns a text conversion failure into false;
 * ExportTo does the work, group by group, and calls SavePicture along the way. Two results are
 * kept apart: the first failed write stops all later writing to the list, while a failed picture
 * is only remembered and the export goes on. Both must be good for success.
 */
#include "ui/guiframework/CommandListExport.h"

#include <cwctype>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#include "guicontrols/menus/MImageList.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/files/Paths.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "xmlpersist/xml/MXMLWriter.h"

namespace {

// The part before the first dot: "View.Zoom.In" gives "View". A name without a dot, or one that
// starts with it, gives the empty group.
std::wstring GroupOf(const std::wstring& name)
{
    const size_t stop = name.find(L'.');
    return stop == std::wstring::npos ? std::wstring() : name.substr(0, stop);
}

// The picture of one image on a grey ground in a 3-D frame, saved as PNG; false when it
// could not be made or written.
bool SavePicture(const IImageList& images, int32_t index, const std::wstring& path)
{
    // Two pixels are added on each side, so a 16 by 16 image gives a 20 by 20 picture: the frame
    // takes the outermost pixel and the image is drawn from (2, 2).
    const int width = int(images.GetItemWidth()) + 4, height = int(images.GetItemHeight()) + 4;
    HDC dc = hvn::win::CreateRecordingDC(width, height);
    if (!dc)
        return false;
    // The CDC is only a wrapper and does not own the handle, which is why DeleteDC is called
    // below.
    CDC* canvas = CDC::FromHandle(dc);
    const CRect all(0, 0, width, height);
    canvas->FillSolidRect(&all, RGB(200, 200, 200));
    canvas->Draw3dRect(&all, RGB(255, 255, 255), RGB(128, 128, 128));
    images.Draw(*canvas, index, CPoint(2, 2), false, false);
    hvn::gdiplus::DecodedImage picture;
    picture.width = uint32_t(width);
    picture.height = uint32_t(height);
    picture.pixels.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A COLORREF keeps red in the lowest byte, while the picture wants alpha, red, green,
            // blue from the top. RGB(255, 128, 0), stored as 0x000080FF, becomes 0xFFFF8000, fully
            // opaque.
            const COLORREF c = GetPixel(dc, x, y);
            picture.pixels.push_back(0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
                                     uint32_t(GetBValue(c)));
        }
    DeleteDC(dc);
    std::vector<uint8_t> bytes;
    // Nothing is written if the encoding fails. WritePictureFile reports success as 0.
    return hvn::gdiplus::EncodePng(picture, false, bytes) && hvn::gdiplus::WritePictureFile(path, bytes) == 0;
}

// File systems that ignore case would make "Open" and "OPEN" one picture.
std::wstring Folded(const std::wstring& name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = wchar_t(std::towlower(wint_t(c)));
    return folded;
}

} // namespace

// Gives the same result for the same caption and does not look for clashes; ExportTo makes the
// names unique.
std::wstring CommandPictureName(const std::wstring& caption)
{
    std::wstring name;
    for (size_t i = 0; i < caption.size(); ++i) {
        const wchar_t c = caption[i];
        // Each pair of dots becomes one "_" and a single dot stays, so "Save as..." turns into
        // "Save as_.".
        if (c == L'.' && i + 1 < caption.size() && caption[i + 1] == L'.') {
            name += L'_';
            ++i;
            continue;
        }
        const bool forbidden = c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos;
        name += forbidden ? L'_' : c;
    }
    return name;
}

namespace {

bool ExportTo(const MCommandInfoManager& registry, const std::filesystem::path& root)
{
    // The error is not examined: an existing folder is fine, and if the folder could not be made,
    // opening the list below fails.
    std::error_code ignored;
    std::filesystem::create_directories(root / "images", ignored);

    MXMLWriter writer(XML_ENCODING_UTF16);
    bool written = writer.Open((root / "Commands.xml").wstring().c_str());
    written = written && writer.WriteDirect(L"<?xml-stylesheet type=\"text/xsl\" href=\"commands.xsl\"?>");
    written = written && writer.WriteStartTag(L"commands");

    const MGuiController* controller = MGuiManagement::GetController();
    // The names and pictures are held in folded form and used only for comparison; the files keep
    // the caption's own case.
    std::set<std::wstring> groups, names, pictures;
    bool picturesSaved = true;
    // The groups are collected first and the registry is then gone through once per group. The set
    // sorts them, so the unnamed group comes first.
    for (const auto& entry : registry.GetCommands())
        groups.insert(GroupOf(entry.second->name));
    for (const std::wstring& group : groups) {
        written = written && writer.WriteStartTag(L"group");
        written = written &&
                  writer.WriteTaggedCharacterData(L"label", group.empty() ? L"(Unknown Command Group)" : group.c_str());
        for (const auto& entry : registry.GetCommands()) {
            const MCommandInfo& command = *entry.second;
            if (GroupOf(command.name) != group)
                continue;
            // These stay empty without a controller, and their elements are written all the same.
            std::wstring prompt, tooltip;
            if (controller) {
                controller->GetStatusPrompt(command.globalId, prompt);
                controller->GetTooltip(command.globalId, tooltip);
            }
            // Captions that differ only in what the file name cannot hold would share a picture.
            std::wstring picture = CommandPictureName(command.caption);
            // The id makes it unique unless a caption already reads so; then a count follows.
            if (!names.insert(Folded(picture)).second) {
                // After "Open", a command "OPEN" with id 58 gets "OPEN_58"; if that is taken too,
                // "OPEN_58_2" follows, then "OPEN_58_3".
                const std::wstring base = picture + L"_" + std::to_wstring(command.globalId);
                picture = base;
                // The test itself inserts the name, so the one that ends the loop is already
                // reserved for this command.
                for (int n = 2; !names.insert(Folded(picture)).second; ++n)
                    picture = base + L"_" + std::to_wstring(n);
            }
            written = written && writer.WriteStartTag(L"command");
            written = written && writer.WriteTaggedCharacterData(L"label", command.caption.c_str());
            written = written && writer.WriteTaggedCharacterData(L"description", prompt.c_str());
            written = written && writer.WriteTaggedCharacterData(L"tooltip", tooltip.c_str());
            if (command.imageIndex != -1)
                written = written &&
                          writer.WriteTaggedCharacterData(L"image_index", std::to_wstring(command.imageIndex).c_str());
            written = written && writer.WriteStartTag(L"images");
            for (int kind : {0, 1}) {
                const std::wstring kindName = MCommandInfoManager::ImageKindName(kind);
                const IImageList* images = registry.GetImageList(kind);
                // Without an image, an image list or a caption to name the file by, the kind is
                // skipped; the "images" element is still written, possibly empty.
                if (command.imageIndex == -1 || !images || command.caption.empty())
                    continue;
                const std::wstring file = picture + L"_" + kindName + L".png";
                written = written &&
                          writer.WriteTaggedCharacterData((L"image_" + kindName).c_str(), (L"images/" + file).c_str());
                // A file name is drawn only once. SavePicture stands before the && so that an
                // earlier failure does not keep later pictures from being made.
                if (pictures.insert(Folded(file)).second)
                    picturesSaved =
                        SavePicture(*images, command.imageIndex, (root / "images" / hvn::win::ToFsPath(file)).wstring()) &&
                        picturesSaved;
            }
            written = written && writer.WriteEndTag(L"images");
            for (size_t key = 0; key < command.keys.size(); ++key)
                written = written && writer.WriteTaggedCharacterData(
                                         L"accelerator", MCommandInfoManager::GetKeyText(command, key).c_str());
            written = written && writer.WriteEndTag(L"command");
        }
        written = written && writer.WriteEndTag(L"group");
    }
    written = written && writer.WriteEndTag(L"commands");
    // Close() comes first in the condition so that the file is closed even when something failed
    // before.
    return writer.Close() && written && picturesSaved;
}

} // namespace

bool ExportCommandList(const MCommandInfoManager& registry, const std::wstring& folder)
{
    // An empty folder would put the list at the root and the pictures wherever the process runs.
    if (folder.empty())
        return false;
    // Only range_error is turned into false; other exceptions reach the caller.
    try {
        return ExportTo(registry, hvn::win::ToFsPath(folder));
    } catch (const std::range_error&) {
        return false; // a caption or prompt the encoding cannot hold
    }
}
