#pragma once
// The preview of a project file: a small JPEG picture in "ProjectInfo"/"Previews" and the
// preview information lists in "PreviewInfo", with the reader that parses only that part
// of a project and stops.
//
// The picture's pixels are stored as a Windows 24-bit bitmap lays them out (blue, green,
// red) in a JPEG that declares RGB: other viewers show red and blue exchanged, our decoder
// copies the bytes straight back into a bitmap. Files written by other versions rely on it.
//
// A picture read from a project stays in memory and is decoded from there: project files
// come from anywhere (downloads, mail), and the desktop's thumbnailer reads them unasked, so
// nothing of theirs is written to disk and both the bytes and the pixels are bounded.
#include <cstdint>
#include <string>
#include <vector>
#include "platform/win/gdi/RasterDC.h"
#include "xmlpersist/SAXPersist.h"

class MSAXPreview : public ISAXPersist {
public:
    MSAXPreview();
    ~MSAXPreview() override;
    MSAXPreview(const MSAXPreview&) = delete;
    MSAXPreview& operator=(const MSAXPreview&) = delete;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // Encodes the bitmap selected into dc (Width x Height) into folder\Name.
    bool SaveImage(const std::wstring& folder, HDC dc);
    // Decodes the picture read (or else the file at ImagePath) into a 32-bit DIB section: a
    // complete picture or false.
    bool LoadImage();
    bool HasImage() const { return m_pixels != nullptr; }
    // Draws the decoded picture upright: stretched to fill rect, or with crop unscaled and
    // centred on it. The scan lines drawn; 0 without a picture or when drawing fails.
    int Draw(HDC dc, const RECT& rect, bool crop = false) const;

    void SetName(const std::wstring& name) { m_name = name; }
    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetImagePath() const { return m_imagePath; }
    const std::wstring& GetImageFormat() const { return m_imageFormat; }
    void SetWidth(int32_t w) { m_width = w; }
    void SetHeight(int32_t h) { m_height = h; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    HBITMAP GetBitmap() const { return m_bitmap; }
    const void* GetPixels() const { return m_pixels; }
    const BITMAPINFO& GetBitmapInfo() const { return m_bitmapInfo; }

    // Blobs and files above this size are refused (a preview is a thumbnail).
    static constexpr int64_t MAX_IMAGE_BYTES = 64ll << 20;

private:
    void FreeBitmap();
    void RemoveImageFile();

    std::wstring m_name;
    std::wstring m_imagePath;
    int32_t m_width = 128;
    int32_t m_height = 128;
    BITMAPINFO m_bitmapInfo{};
    HBITMAP m_bitmap = nullptr;
    void* m_pixels = nullptr;
    std::wstring m_imageFormat;
    // The JPEG bytes of a read picture; empty for one saved by SaveImage (in its file).
    std::vector<uint8_t> m_imageData;
};

class MSaxPreviewInfoListEntry : public ISAXPersist {
public:
    MSaxPreviewInfoListEntry() = default;
    MSaxPreviewInfoListEntry(const std::wstring& name, const std::wstring& value) : m_name(name), m_value(value) {}

    void SetDefaults() override { Clear(); }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    void Clear();
    std::wstring GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    std::wstring GetValue() const { return m_value; }
    void SetValue(const std::wstring& value) { m_value = value; }

private:
    std::wstring m_name;
    std::wstring m_value;
};

class MSAXPreviewInfoList : public ISAXPersist {
public:
    MSAXPreviewInfoList() = default;
    ~MSAXPreviewInfoList() override;
    MSAXPreviewInfoList(const MSAXPreviewInfoList&) = delete;
    MSAXPreviewInfoList& operator=(const MSAXPreviewInfoList&) = delete;

    void SetDefaults() override { Clear(); }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool WriteEntries(MSAXWriter& writer) const;

    void Clear();
    std::wstring GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    // The list's own pointers; it keeps owning them.
    std::vector<MSaxPreviewInfoListEntry*> GetEntries() const { return m_entries; }
    // Deep copies of the non-null sources replace the entries.
    void SetEntries(const std::vector<MSaxPreviewInfoListEntry*>& entries);
    void ClearEntries();

private:
    std::wstring m_name;
    std::vector<MSaxPreviewInfoListEntry*> m_entries;
};

class MSAXPreviewInfo : public ISAXPersist {
public:
    MSAXPreviewInfo() = default;
    MSAXPreviewInfo(const std::vector<MSaxPreviewInfoListEntry*>& files, const std::vector<MSAXPreviewInfoList*>& lists);
    ~MSAXPreviewInfo() override;
    MSAXPreviewInfo(const MSAXPreviewInfo&) = delete;
    MSAXPreviewInfo& operator=(const MSAXPreviewInfo&) = delete;

    void SetDefaults() override { Clear(); }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // "File" then "Lists"; the caller writes "PreviewInfo" around them.
    bool Write(MSAXWriter& writer) const override;
    bool WriteFiles(MSAXWriter& writer) const;
    bool WriteLists(MSAXWriter& writer) const;

    void Clear();
    std::vector<MSaxPreviewInfoListEntry*> GetFiles() const { return m_files; }
    void SetFiles(const std::vector<MSaxPreviewInfoListEntry*>& files);
    void ClearFiles();
    std::vector<MSAXPreviewInfoList*> GetLists() const { return m_lists; }
    void SetLists(const std::vector<MSAXPreviewInfoList*>& lists);
    void ClearLists();

private:
    std::vector<MSaxPreviewInfoListEntry*> m_files;
    std::vector<MSAXPreviewInfoList*> m_lists;
};

// Root handler of a preview-only read: takes "ProjectInfo", "Previews", "Preview" and
// "PreviewInfo", and ends the parse (MSAXError::MStopParsing) once that part is over.
class MSAXPreviewProjectFile : public ISAXPersist {
public:
    MSAXPreviewProjectFile() = default;
    ~MSAXPreviewProjectFile() override;
    MSAXPreviewProjectFile(const MSAXPreviewProjectFile&) = delete;
    MSAXPreviewProjectFile& operator=(const MSAXPreviewProjectFile&) = delete;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    // Decodes the picture read (DecodePreviewImage).
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    // Decodes the preview's picture, replacing an earlier one; nothing without a preview.
    void DecodePreviewImage();
    // A preview was read and its picture decoded.
    bool HasPreviewImage() const { return m_preview && m_preview->HasImage(); }
    // Preview information was read and holds at least one entry or one list.
    bool HasPreviewInfo() const
    {
        return m_info && (!m_info->GetFiles().empty() || !m_info->GetLists().empty());
    }

    MSAXPreview* GetPreview() const { return m_preview; }
    MSAXPreviewInfo* GetPreviewInfo() const { return m_info; }

private:
    MSAXPreview* m_preview = nullptr;
    MSAXPreviewInfo* m_info = nullptr;
};
