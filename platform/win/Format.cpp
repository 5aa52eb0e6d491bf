#include "platform/win/Format.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <string_view>
#include <type_traits>

#include "platform/win/CodePage.h"
#include "platform/win/FormatExponent.h"

namespace hvn::win {
namespace {

// Widest field (padding or numeric precision) we build; anything wider is taken as a
// corrupt format rather than a request for megabytes of blanks.
constexpr int kMaxField = 1 << 20;

enum class Len { None, HH, H, L, LL, I32, I64, Ptr, J, BigL, W };

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1; // -1: none given
    Len len = Len::None;
};

// The C locale, for numbers that must not follow the user's decimal point.
locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Owns a copy of the caller's list so it can travel by reference through the helpers.
struct Args {
    explicit Args(va_list src) { va_copy(ap, src); }
    ~Args() { va_end(ap); }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    va_list ap;
};

template <class C>
class Formatter {
public:
    using String = std::basic_string<C>;

    Formatter(const C* format, va_list args) : format_(format), args_(args) {}

    std::optional<String> Run()
    {
        if (!format_)
            return std::nullopt;
        const std::basic_string_view<C> fmt(format_);
        out_.reserve(fmt.size() + 16);
        size_t i = 0;
        while (i < fmt.size()) {
            const size_t pct = fmt.find(C('%'), i);
            if (pct == std::basic_string_view<C>::npos) {
                out_.append(fmt.data() + i, fmt.size() - i);
                break;
            }
            out_.append(fmt.data() + i, pct - i);
            i = pct + 1;
            if (!Conversion(fmt, i))
                return std::nullopt;
        }
        return std::move(out_);
    }

private:
    static constexpr bool kWide = std::is_same_v<C, wchar_t>;

    // Parses and performs one conversion; i is just past the '%'.
    bool Conversion(std::basic_string_view<C> fmt, size_t& i)
    {
        Spec s;
        const size_t n = fmt.size();
        for (; i < n; ++i) {
            const C c = fmt[i];
            if (c == C('-')) s.left = true;
            else if (c == C('+')) s.plus = true;
            else if (c == C(' ')) s.space = true;
            else if (c == C('#')) s.alt = true;
            else if (c == C('0')) s.zero = true;
            else break;
        }
        if (i < n && fmt[i] == C('*')) {
            ++i;
            const int w = va_arg(args_.ap, int);
            if (w < 0) {
                s.left = true;
                if (w < -kMaxField)
                    return false;
                s.width = -w;
            } else {
                s.width = w;
            }
        } else if (!ParseNumber(fmt, i, s.width)) {
            return false;
        }
        if (s.width > kMaxField)
            return false;
        if (i < n && fmt[i] == C('.')) {
            ++i;
            if (i < n && fmt[i] == C('*')) {
                ++i;
                const int p = va_arg(args_.ap, int);
                s.precision = p < 0 ? -1 : p;
            } else {
                s.precision = 0;
                if (!ParseNumber(fmt, i, s.precision))
                    return false;
            }
        }
        if (i >= n)
            return false;
        switch (fmt[i]) {
        case C('h'):
            ++i;
            if (i < n && fmt[i] == C('h')) { ++i; s.len = Len::HH; } else s.len = Len::H;
            break;
        case C('l'):
            ++i;
            if (i < n && fmt[i] == C('l')) { ++i; s.len = Len::LL; } else s.len = Len::L;
            break;
        case C('L'): ++i; s.len = Len::BigL; break;
        case C('w'): ++i; s.len = Len::W; break;
        case C('z'):
        case C('t'): ++i; s.len = Len::Ptr; break;
        case C('j'): ++i; s.len = Len::J; break;
        case C('I'):
            ++i;
            if (i + 1 < n && fmt[i] == C('6') && fmt[i + 1] == C('4')) { i += 2; s.len = Len::I64; }
            else if (i + 1 < n && fmt[i] == C('3') && fmt[i + 1] == C('2')) { i += 2; s.len = Len::I32; }
            else s.len = Len::Ptr;
            break;
        default: break;
        }
        if (i >= n)
            return false;
        const C conv = fmt[i++];
        switch (conv) {
        case C('d'):
        case C('i'): return Signed(s);
        case C('u'): return Unsigned(s, 10, false);
        case C('o'): return Unsigned(s, 8, false);
        case C('x'): return Unsigned(s, 16, false);
        case C('X'): return Unsigned(s, 16, true);
        case C('e'): case C('E'): case C('f'): case C('F'):
        case C('g'): case C('G'): case C('a'): case C('A'):
            return Float(s, static_cast<char>(conv));
        case C('p'): return Pointer(s);
        case C('c'): return Char(s, NativeUnlessModified(s.len, true));
        case C('C'): return Char(s, NativeUnlessModified(s.len, false));
        case C('s'): return Str(s, NativeUnlessModified(s.len, true));
        case C('S'): return Str(s, NativeUnlessModified(s.len, false));
        case C('%'):
            if (s.len != Len::None)
                return false;
            out_ += C('%');
            return true;
        default: return false; // %n and everything unknown
        }
    }

    // Digits of a width or precision; false when absurdly large.
    static bool ParseNumber(std::basic_string_view<C> fmt, size_t& i, int& value)
    {
        for (; i < fmt.size() && fmt[i] >= C('0') && fmt[i] <= C('9'); ++i) {
            value = value * 10 + static_cast<int>(fmt[i] - C('0'));
            if (value > kMaxField)
                return false;
        }
        return true;
    }

    // 1: argument is wide, 0: narrow, -1: modifier not allowed here.
    // 'h' always means narrow and 'l'/'w' wide; without one, %s/%c take the format's own
    // width and %S/%C the other one.
    static int NativeUnlessModified(Len len, bool lowerCase)
    {
        switch (len) {
        case Len::None: return (lowerCase == kWide) ? 1 : 0;
        case Len::H: return 0;
        case Len::L:
        case Len::W: return 1;
        default: return -1;
        }
    }

    void Pad(int count, C fill)
    {
        if (count > 0)
            out_.append(static_cast<size_t>(count), fill);
    }

    void AppendAscii(const char* p, size_t len)
    {
        if constexpr (kWide) {
            const size_t at = out_.size();
            out_.resize(at + len);
            for (size_t k = 0; k < len; ++k)
                out_[at + k] = static_cast<C>(static_cast<unsigned char>(p[k]));
        } else {
            out_.append(p, len);
        }
    }

    // Text fields: the Windows runtime pads with zeros here too when asked to.
    void AppendField(const Spec& s, const C* p, size_t len)
    {
        const int pad = s.width > static_cast<int>(len) ? s.width - static_cast<int>(len) : 0;
        if (!s.left)
            Pad(pad, s.zero ? C('0') : C(' '));
        out_.append(p, len);
        if (s.left)
            Pad(pad, C(' '));
    }

    bool Signed(const Spec& s)
    {
        int64_t v;
        switch (s.len) {
        case Len::None:
        case Len::L:
        case Len::I32: v = va_arg(args_.ap, int); break;
        case Len::H: v = static_cast<short>(va_arg(args_.ap, int)); break;
        case Len::HH: v = static_cast<signed char>(va_arg(args_.ap, int)); break;
        case Len::LL:
        case Len::I64: v = va_arg(args_.ap, long long); break;
        case Len::J: v = va_arg(args_.ap, intmax_t); break;
        case Len::Ptr: v = va_arg(args_.ap, ptrdiff_t); break;
        default: return false;
        }
        const bool negative = v < 0;
        const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        char sign = 0;
        if (negative) sign = '-';
        else if (s.plus) sign = '+';
        else if (s.space) sign = ' ';
        return Integer(s, magnitude, 10, false, sign);
    }

    bool Unsigned(const Spec& s, unsigned base, bool upper)
    {
        uint64_t v;
        switch (s.len) {
        case Len::None:
        case Len::L:
        case Len::I32: v = va_arg(args_.ap, unsigned); break;
        case Len::H: v = static_cast<unsigned short>(va_arg(args_.ap, unsigned)); break;
        case Len::HH: v = static_cast<unsigned char>(va_arg(args_.ap, unsigned)); break;
        case Len::LL:
        case Len::I64: v = va_arg(args_.ap, unsigned long long); break;
        case Len::J: v = va_arg(args_.ap, uintmax_t); break;
        case Len::Ptr: v = va_arg(args_.ap, size_t); break;
        default: return false;
        }
        return Integer(s, v, base, upper, 0);
    }

    bool Integer(const Spec& s, uint64_t v, unsigned base, bool upper, char sign)
    {
        const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char buf[24];
        char* end = buf + sizeof buf;
        char* p = end;
        for (uint64_t x = v; x != 0; x /= base)
            *--p = digitSet[x % base];
        if (v == 0 && s.precision != 0)
            *--p = '0';
        int digits = static_cast<int>(end - p);
        if (s.precision > kMaxField)
            return false;
        int zeros = s.precision > digits ? s.precision - digits : 0;
        if (base == 8 && s.alt && zeros == 0 && (digits == 0 || *p != '0'))
            zeros = 1;
        const char* prefix = (base == 16 && s.alt && v != 0) ? (upper ? "0X" : "0x") : "";
        const int prefixLen = static_cast<int>(std::strlen(prefix)) + (sign ? 1 : 0);
        const int len = prefixLen + zeros + digits;
        int pad = s.width > len ? s.width - len : 0;
        if (!s.left && s.zero && s.precision < 0) {
            zeros += pad;
            pad = 0;
        }
        if (!s.left)
            Pad(pad, C(' '));
        if (sign)
            out_ += C(sign);
        AppendAscii(prefix, std::strlen(prefix));
        Pad(zeros, C('0'));
        AppendAscii(p, static_cast<size_t>(digits));
        if (s.left)
            Pad(pad, C(' '));
        return true;
    }

    // As the Windows runtime: upper-case hex, all digits of a pointer, no prefix.
    bool Pointer(const Spec& s)
    {
        if (s.len != Len::None)
            return false;
        auto v = reinterpret_cast<uintptr_t>(va_arg(args_.ap, void*));
        char buf[2 * sizeof(uintptr_t)];
        for (size_t k = sizeof buf; k-- > 0; v >>= 4)
            buf[k] = "0123456789ABCDEF"[v & 0xF];
        const int len = static_cast<int>(sizeof buf);
        const int pad = s.width > len ? s.width - len : 0;
        if (!s.left)
            Pad(pad, C(' '));
        AppendAscii(buf, sizeof buf);
        if (s.left)
            Pad(pad, C(' '));
        return true;
    }

    // Numbers go through the C library one conversion at a time, under the C locale.
    bool Float(const Spec& s, char conv)
    {
        // Windows' long double is a double, so %Lf takes a double as well.
        if (s.len != Len::None && s.len != Len::L && s.len != Len::BigL)
            return false;
        if (s.precision > kMaxField)
            return false;
        const double v = va_arg(args_.ap, double);
        char spec[40];
        char* q = spec;
        *q++ = '%';
        if (s.left) *q++ = '-';
        if (s.plus) *q++ = '+';
        if (s.space) *q++ = ' ';
        if (s.alt) *q++ = '#';
        if (s.zero) *q++ = '0';
        if (s.width > 0)
            q += std::snprintf(q, static_cast<size_t>(spec + sizeof spec - q), "%d", s.width);
        if (s.precision >= 0)
            q += std::snprintf(q, static_cast<size_t>(spec + sizeof spec - q), ".%d", s.precision);
        *q++ = conv;
        *q = 0;

        const locale_t c = CLocale();
        if (c == static_cast<locale_t>(nullptr))
            return false;
        const locale_t previous = uselocale(c);
        char small[128];
        int len = std::snprintf(small, sizeof small, spec, v);
        std::string large;
        if (len >= static_cast<int>(sizeof small)) {
            large.resize(static_cast<size_t>(len) + 1);
            len = std::snprintf(large.data(), large.size(), spec, v);
        }
        uselocale(previous);
        if (len < 0)
            return false;
        AppendAscii(large.empty() ? small : large.data(), static_cast<size_t>(len));
        return true;
    }

    bool Char(const Spec& s, int wide)
    {
        if (wide < 0)
            return false;
        const int arg = va_arg(args_.ap, int);
        C ch;
        if constexpr (kWide) {
            if (wide) {
                ch = static_cast<C>(arg);
            } else {
                const char narrow = static_cast<char>(arg);
                ch = AnsiToWide(std::string_view(&narrow, 1))[0];
            }
        } else {
            if (wide) {
                const auto w = static_cast<wchar_t>(arg);
                ch = WideToAnsi(std::wstring_view(&w, 1))[0];
            } else {
                ch = static_cast<C>(arg);
            }
        }
        AppendField(s, &ch, 1);
        return true;
    }

    bool Str(const Spec& s, int wide)
    {
        if (wide < 0)
            return false;
        const size_t limit = s.precision < 0 ? SIZE_MAX : static_cast<size_t>(s.precision);
        if (wide) {
            const auto* p = va_arg(args_.ap, const wchar_t*);
            if (!p)
                p = L"(null)";
            const size_t len = Length(p, limit);
            if constexpr (kWide) {
                AppendField(s, p, len);
            } else {
                const std::string ansi = WideToAnsi(std::wstring_view(p, len));
                AppendField(s, ansi.data(), ansi.size());
            }
        } else {
            const auto* p = va_arg(args_.ap, const char*);
            if (!p)
                p = "(null)";
            const size_t len = Length(p, limit);
            if constexpr (kWide) {
                const std::wstring w = AnsiToWide(std::string_view(p, len));
                AppendField(s, w.data(), w.size());
            } else {
                AppendField(s, p, len);
            }
        }
        return true;
    }

    // With a precision the argument may be an unterminated buffer: read no further.
    static size_t Length(const char* p, size_t limit)
    {
        return limit == SIZE_MAX ? std::strlen(p) : strnlen(p, limit);
    }
    static size_t Length(const wchar_t* p, size_t limit)
    {
        return limit == SIZE_MAX ? std::wcslen(p) : wcsnlen(p, limit);
    }

    const C* format_;
    Args args_;
    String out_;
};

} // namespace

std::optional<std::wstring> TryVFormatW(const wchar_t* format, va_list args)
{
    return Formatter<wchar_t>(format, args).Run();
}

std::optional<std::string> TryVFormatA(const char* format, va_list args)
{
    return Formatter<char>(format, args).Run();
}

std::wstring VFormatW(const wchar_t* format, va_list args)
{
    return TryVFormatW(format, args).value_or(std::wstring());
}

std::string VFormatA(const char* format, va_list args)
{
    return TryVFormatA(format, args).value_or(std::string());
}

std::wstring FormatW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring out = VFormatW(format, args);
    va_end(args);
    return out;
}

std::string FormatA(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = VFormatA(format, args);
    va_end(args);
    return out;
}

std::string FormatThreeDigitExponentA(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VFormatA(format, args);
    va_end(args);
    // An exponent is an 'e' or 'E' after a digit or point, a sign, then digits.
    for (size_t i = 1; i + 2 < text.size(); ++i) {
        const char c = text[i];
        const char before = text[i - 1];
        if ((c != 'e' && c != 'E') || !((before >= '0' && before <= '9') || before == '.'))
            continue;
        if (text[i + 1] != '+' && text[i + 1] != '-')
            continue;
        size_t digits = 0;
        while (i + 2 + digits < text.size() && text[i + 2 + digits] >= '0' && text[i + 2 + digits] <= '9')
            ++digits;
        if (digits > 0 && digits < 3)
            text.insert(i + 2, 3 - digits, '0');
        i += 2 + std::max<size_t>(digits, 3) - 1;
    }
    return text;
}

} // namespace hvn::win
