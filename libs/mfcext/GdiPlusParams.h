#pragma once
// Holders that own exactly one GDI+ object and hand it over along a call without copying
// it: built from a pointer (adopted), from an object (cloned) or from simple values; passing
// a holder by value moves the object; the receiver takes it with Detach.
#include <stdexcept>

#include "mfcext/MfcExtExport.h"
#include "platform/gdiplus/Gdiplus.h"

namespace MFCA {

template <class T>
class GdiPlusParamBase {
public:
    GdiPlusParamBase(T* object = nullptr) : object_(object) {}
    GdiPlusParamBase(const T& object) : object_(object.Clone())
    {
        if (!object_ || object_->GetLastStatus() != Gdiplus::Ok) {
            delete object_;
            object_ = nullptr;
            throw std::runtime_error("failed to clone GDI+ object");
        }
    }
    GdiPlusParamBase(GdiPlusParamBase& other) : object_(other.Detach()) {}
    GdiPlusParamBase(GdiPlusParamBase&& other) : object_(other.Detach()) {}
    GdiPlusParamBase& operator=(const GdiPlusParamBase&) = delete;
    ~GdiPlusParamBase() { delete object_; }

    T* Detach()
    {
        T* object = object_;
        object_ = nullptr;
        return object;
    }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator!() const { return object_ == nullptr; }

protected:
    // Adopts a freshly built object, or throws `failure` when it is missing or failed.
    static T* Built(T* object, const char* failure)
    {
        if (!object || object->GetLastStatus() != Gdiplus::Ok) {
            delete object;
            throw std::runtime_error(failure);
        }
        return object;
    }

private:
    T* object_;
};

class HVN_MFCA_API GdiPlusParamBrush : public GdiPlusParamBase<Gdiplus::Brush> {
public:
    using Base = GdiPlusParamBase<Gdiplus::Brush>;
    GdiPlusParamBrush(Gdiplus::Brush* brush = nullptr) : Base(brush) {}
    GdiPlusParamBrush(const Gdiplus::Brush& brush) : Base(brush) {}
    GdiPlusParamBrush(GdiPlusParamBrush& other) : Base(other) {}
    GdiPlusParamBrush(GdiPlusParamBrush&& other) : Base(other) {}
    explicit GdiPlusParamBrush(COLORREF colour);
    GdiPlusParamBrush(const Gdiplus::Color& colour);
};

class HVN_MFCA_API GdiPlusParamFont : public GdiPlusParamBase<Gdiplus::Font> {
public:
    using Base = GdiPlusParamBase<Gdiplus::Font>;
    GdiPlusParamFont(Gdiplus::Font* font = nullptr) : Base(font) {}
    GdiPlusParamFont(const Gdiplus::Font& font) : Base(font) {}
    GdiPlusParamFont(GdiPlusParamFont& other) : Base(other) {}
    GdiPlusParamFont(GdiPlusParamFont&& other) : Base(other) {}
    GdiPlusParamFont(const Gdiplus::FontFamily* family, float emSize, int style, Gdiplus::Unit unit);
    GdiPlusParamFont(const wchar_t* familyName, float emSize, int style, Gdiplus::Unit unit,
                     const Gdiplus::FontCollection* collection);
};

class HVN_MFCA_API GdiPlusParamTextFormat : public GdiPlusParamBase<Gdiplus::StringFormat> {
public:
    using Base = GdiPlusParamBase<Gdiplus::StringFormat>;
    GdiPlusParamTextFormat(Gdiplus::StringFormat* format = nullptr) : Base(format) {}
    GdiPlusParamTextFormat(const Gdiplus::StringFormat& format) : Base(format) {}
    GdiPlusParamTextFormat(GdiPlusParamTextFormat& other) : Base(other) {}
    GdiPlusParamTextFormat(GdiPlusParamTextFormat&& other) : Base(other) {}
    GdiPlusParamTextFormat(Gdiplus::StringAlignment alignment, int flags, LANGID language);
};

class HVN_MFCA_API GdiPlusParamImage : public GdiPlusParamBase<Gdiplus::Image> {
public:
    using Base = GdiPlusParamBase<Gdiplus::Image>;
    GdiPlusParamImage(Gdiplus::Image* image = nullptr) : Base(image) {}
    GdiPlusParamImage(const Gdiplus::Image& image) : Base(image) {}
    GdiPlusParamImage(GdiPlusParamImage& other) : Base(other) {}
    GdiPlusParamImage(GdiPlusParamImage&& other) : Base(other) {}
};

} // namespace MFCA
