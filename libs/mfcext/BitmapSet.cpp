/*
 * Finds images by key, from files or module resources, and keeps what it has loaded. A lookup goes
 * through _GetBitmap, which joins prefix and key into a name, searches the map and calls the
 * subclass's _LoadBitmap on a miss. The resource route ends in BitmapFromResource, which can also
 * be called directly and then hands its bitmap to the caller.
 */
#include "mfcext/BitmapSet.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "mfcext/ComStream.h"
#include "platform/win/Errors.h"

namespace MFCA {

namespace {
std::u16string Widen(const char* text)
{
    std::u16string out;
    // Each byte becomes one 16-bit unit. Going through unsigned char stops sign extension: 0xE9
    // becomes 0x00E9, not 0xFFE9. A null text gives an empty string.
    if (text)
        for (const char* p = text; *p; ++p)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

class FileBitmapSet : public Private::IBitmapSet {
public:
    FileBitmapSet(const char* prefix, const wchar_t* folder, const char* suffix)
        : Private::IBitmapSet(prefix), folder_(folder ? folder : L""), suffix_(L"." + ToWide(Widen(suffix)))
    {
    }

protected:
    Gdiplus::Bitmap* _LoadBitmap(const std::u16string& name) override
    {
        std::wstring path = folder_;
        // Folder img, prefix OK, key _NORMAL and suffix png give img/OK_NORMAL.png. An empty
        // folder gets no separator, which would turn the relative path into one from the root.
        if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
            path += L'/';
        path += ToWide(name);
        path += suffix_;
        // A file that cannot be read still yields an object here, with the failure in its status
        // rather than a null pointer.
        return new Gdiplus::Bitmap(path.c_str(), FALSE);
    }

private:
    std::wstring folder_;
    std::wstring suffix_;
};

class ResourceBitmapSet : public Private::IBitmapSet {
public:
    ResourceBitmapSet(const char* prefix, LPCWSTR type, HINSTANCE module, WORD language)
        : Private::IBitmapSet(prefix), type_(type), module_(module), language_(language)
    {
    }

protected:
    Gdiplus::Bitmap* _LoadBitmap(const std::u16string& name) override
    {
        const std::wstring wide = ToWide(name);
        return BitmapFromResource(wide.c_str(), type_, module_, language_);
    }

private:
    LPCWSTR type_; // a number or one of the fixed names below
    HINSTANCE module_;
    WORD language_;
};
} // namespace

Gdiplus::Bitmap* IBitmapSet::GetBitmapForKey(const char* key) const
{
    // A lookup may load and store an image, so even a const set changes and must not be shared
    // between threads without a lock.
    return const_cast<IBitmapSet*>(this)->_GetBitmap(key);
}

Gdiplus::Bitmap* GetBitmapForKey(const IBitmapSet* set, const char* key)
{
    return set ? set->GetBitmapForKey(key) : nullptr;
}

Private::IBitmapSet::IBitmapSet(const char* prefix) : prefix_(Widen(prefix)) {}

Gdiplus::Bitmap* Private::IBitmapSet::_GetBitmap(const char* key)
{
    const std::u16string name = prefix_ + Widen(key);
    auto it = cache_.find(name);
    if (it != cache_.end())
        return it->second.get();
    // The map shares ownership, which keeps the returned pointer valid after this local is gone. A
    // null result is not stored, so the next request tries to load again.
    boost::shared_ptr<Gdiplus::Bitmap> loaded(_LoadBitmap(name));
    if (loaded)
        cache_.emplace(name, loaded);
    return loaded.get();
}

IBitmapSet* CreateBitmapSet(const char* prefix, const wchar_t* folder, const char* suffix)
{
    return new FileBitmapSet(prefix, folder, suffix);
}

IBitmapSet* CreateBitmapSet(const char* prefix, const char* type, HINSTANCE module, WORD language)
{
    if (!type)
        throw std::logic_error("bitmap type is null");
    LPCWSTR resourceType;
    // The comparison is case-sensitive. Each type chosen here is a constant that lasts as long as
    // the module, so the set can keep the bare pointer.
    if (std::strcmp(type, "bmp") == 0)
        resourceType = RT_BITMAP;
    else if (std::strcmp(type, "ico") == 0)
        resourceType = RT_ICON;
    else if (std::strcmp(type, "png") == 0)
        resourceType = L"PNG";
    else if (std::strcmp(type, "gif") == 0)
        resourceType = L"GIF";
    else
        throw std::logic_error("unexpected image type");
    return new ResourceBitmapSet(prefix, resourceType, module, language);
}

Gdiplus::Bitmap* BitmapFromResource(LPCWSTR name, LPCWSTR type, HINSTANCE module, WORD language)
{
    if (!name || !type)
        return nullptr;
    IStream* stream = nullptr;
    try {
        stream = CreateResourceComStream(type, name, module, language);
    } catch (...) {
        return nullptr;
    }
    if (!stream)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    // A throw is caught here so that the stream is released below on every path; the null test
    // after it covers both a throw and a failed allocation.
    try {
        bitmap.reset(new Gdiplus::Bitmap(stream, FALSE));
    } catch (...) {
        bitmap.reset();
    }
    stream->Release();
    if (!bitmap) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A bitmap that did not decode is an empty picture: callers would draw nothing and
    // think they drew it, so it goes, and the thread's last error says why.
    switch (bitmap->GetLastStatus()) {
    case Gdiplus::Ok:
        return bitmap.release();
    case Gdiplus::OutOfMemory:
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    default:
        ::SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
}

} // namespace MFCA
