#pragma once
// Values as element text: several values in one element are each followed by one blank.
#include <sstream>
#include <string>

#include "xmlpersist/FileIOExport.h"

class HVN_FILEIO_API MStreamTextOut : public std::wostringstream {
public:
    MStreamTextOut();
    ~MStreamTextOut() override;
};

class HVN_FILEIO_API MStreamTextIn : public std::wistringstream {
public:
    explicit MStreamTextIn(const std::wstring& text);
    ~MStreamTextIn() override;

    // Accepts "true"/"false"/"1"/"0" exactly, then "true"/"false"/"yes" in any case;
    // everything else (an empty word too) is false.
    MStreamTextIn& operator>>(bool& value);

    // Everything else by the standard stream rules.
    template <typename T>
    MStreamTextIn& operator>>(T& value)
    {
        static_cast<std::wistream&>(*this) >> value;
        return *this;
    }
};

namespace HvnSAX {
// The float and double text form: general format with show-point, or fixed; one blank behind.
// With `threeDigitExponent` an exponent gets at least three digits ("1.0000000e+005"), as
// the files of older writers have them; readers take either form.
HVN_FILEIO_API std::wstring FormatReal(double value, int precision, bool fixedNotation,
                                       bool threeDigitExponent = false);
} // namespace HvnSAX
