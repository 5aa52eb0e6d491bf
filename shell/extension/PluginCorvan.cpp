/*
 * Turns the preview part of a project file into a thumbnail bitmap or an info tip. Both requests
 * go through ReadCorvanPreviewPart, which parses the file afresh and gives back an object the
 * caller owns. A thumbnail also needs SetFiles and SetSize to have been called before; the tip
 * needs neither.
 */
#include "shellext/PluginCorvan.h"
#include <exception>
#include "model/exchange/MSAXPreview.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/win/shell/PathChecks.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/SAXError.h"

namespace {

// The preview part of the project at path, decoded; null when the file cannot be read.
// The reader ends the read itself once it has that part, which is success here.
std::unique_ptr<MSAXPreviewProjectFile> ReadCorvanPreviewPart(const std::wstring& path)
{
    // Made outside the try block, so what the reader filled in survives the exception that ends
    // the read.
    auto root = std::make_unique<MSAXPreviewProjectFile>();
    try {
        MSAXReader reader;
        reader.Parse(path.c_str(), root.get());
    } catch (const MSAXError::MStopParsing&) {
    } catch (const std::exception&) {
        return nullptr;
    } catch (...) {
        return nullptr;
    }
    // Reached after a full read as well as after an early stop.
    root->DecodePreviewImage();
    return root;
}

} // namespace

void PluginCorvan::SetSize(const SIZE* size)
{
    // No size is kept as 0 x 0, which GetThumbnail refuses.
    m_width = size ? int32_t(size->cx) : 0;
    m_height = size ? int32_t(size->cy) : 0;
}

HBITMAP PluginCorvan::GetThumbnail(const std::wstring& path)
{
    if (m_files.empty() || !PathFileExistsW(path.c_str()))
        return nullptr;
    // The signs are tested first because a negative side would turn into a huge unsigned number.
    // The product is taken in 64 bits: 1048576 x 1048576 would wrap to 0 in 32.
    if (m_width <= 0 || m_height <= 0 || uint64_t(m_width) * uint64_t(m_height) > hvn::gdiplus::MaxImagePixels())
        return nullptr;
    std::unique_ptr<MSAXPreviewProjectFile> root = ReadCorvanPreviewPart(path);
    if (!root || !root->HasPreviewImage())
        return nullptr;

    HDC screen = GetDC(nullptr);
    HDC dc = screen ? CreateCompatibleDC(screen) : nullptr;
    // Compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and a
    // match for that would lose the colours.
    HBITMAP bitmap = dc ? CreateCompatibleBitmap(screen, m_width, m_height) : nullptr;
    int lines = 0;
    if (bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        lines = root->GetPreview()->Draw(dc, RECT{0, 0, m_width, m_height}, false);
        // The bitmap has to leave the DC before it is deleted or handed to the caller.
        SelectObject(dc, old);
    }
    if (dc)
        DeleteDC(dc);
    if (screen)
        ReleaseDC(nullptr, screen);
    // A bitmap the picture did not reach would show as a black square.
    if (bitmap && lines <= 0) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

void PluginCorvan::GetTipText(std::wstring& tip, const std::wstring& path)
{
    std::unique_ptr<MSAXPreviewProjectFile> root = ReadCorvanPreviewPart(path);
    if (!root || !root->HasPreviewInfo())
        return;
    const std::vector<MSaxPreviewInfoListEntry*> entries = root->GetPreviewInfo()->GetFiles();
    if (entries.empty())
        return;
    // Collected apart from tip, which stays untouched when there is nothing to show.
    std::wstring text;
    for (const MSaxPreviewInfoListEntry* entry : entries) {
        if (!text.empty())
            text += L'\n';
        text += entry->GetName() + L": " + entry->GetValue();
    }
    tip = std::move(text);
}

void PluginCorvan::GetMenuItems(std::vector<HvnShellExtension::MenuItem>& items)
{
    // Appends to what the list already holds; id 0 is the one RunCommand and GetHelpText accept.
    items.push_back(HvnShellExtension::MenuItem{0, L"Test"});
}

bool PluginCorvan::GetHelpText(std::wstring& text, int32_t id)
{
    if (id != 0)
        return false;
    text = L"Execute command Test";
    return true;
}

std::unique_ptr<HvnShellExtension::IPlugin> CreateCorvanPlugin()
{
    return std::make_unique<PluginCorvan>();
}
