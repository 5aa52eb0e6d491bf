#pragma once
// Keyed images loaded on first request from a folder of files or from module resources,
// and kept for later requests. Answers stay valid while the set lives.
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "mfcext/MfcExtExport.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/modules/Resource.h"

namespace MFCA {

class HVN_MFCA_API IBitmapSet {
public:
    virtual ~IBitmapSet() = default;
    // Null (or a bitmap with a failed status) when the image is missing.
    Gdiplus::Bitmap* GetBitmapForKey(const char* key) const;

protected:
    IBitmapSet() = default;
    virtual Gdiplus::Bitmap* _GetBitmap(const char* key) = 0;
};

namespace Private {

class HVN_MFCA_API IBitmapSet : public MFCA::IBitmapSet {
public:
    explicit IBitmapSet(const char* prefix);

protected:
    Gdiplus::Bitmap* _GetBitmap(const char* key) override;
    virtual Gdiplus::Bitmap* _LoadBitmap(const std::u16string& name) = 0;

private:
    std::u16string prefix_;
    // Ordered by 16-bit units.
    std::map<std::u16string, boost::shared_ptr<Gdiplus::Bitmap>> cache_;
};

} // namespace Private

// The same, answering null for a null set (a member cannot be called on one).
HVN_MFCA_API Gdiplus::Bitmap* GetBitmapForKey(const IBitmapSet* set, const char* key);

// Files folder + '/' + prefix + key + '.' + suffix.
HVN_MFCA_API IBitmapSet* CreateBitmapSet(const char* prefix, const wchar_t* folder, const char* suffix);
// Resources of `module`; type "bmp", "ico", "png" or "gif" (std::logic_error otherwise).
HVN_MFCA_API IBitmapSet* CreateBitmapSet(const char* prefix, const char* type, HINSTANCE module, WORD language);
// Name first, then type; a new, decoded bitmap the caller owns, or null: a missing
// resource, or one that does not decode (the thread's last error then is
// ERROR_INVALID_DATA, or ERROR_NOT_ENOUGH_MEMORY).
HVN_MFCA_API Gdiplus::Bitmap* BitmapFromResource(LPCWSTR name, LPCWSTR type, HINSTANCE module, WORD language);

} // namespace MFCA
