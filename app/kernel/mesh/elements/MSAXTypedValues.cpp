#include "kernel/mesh/elements/MSAXTypedValues.h"
#include <algorithm>
#include <istream>
#include <vector>
#include <ostream>
#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"

namespace {

// Exactly n numbers and nothing else but white space.
template <class T>
bool ParseNumbers(const std::wstring& text, T* out, int n)
{
    MStreamTextIn in(text);
    for (int i = 0; i < n; ++i) {
        static_cast<std::wistream&>(in) >> out[i];
        if (in.fail())
            return false;
    }
    std::ws(static_cast<std::wistream&>(in));
    return in.eof();
}

template <class T>
std::wstring FormatNumbers(const T* values, int n)
{
    MStreamTextOut out;
    for (int i = 0; i < n; ++i)
        out << values[i] << L' ';
    return out.str();
}

bool ReadText(MSAXReader& reader, std::wstring& text)
{
    return reader.ReadValue(text) && !text.empty();
}

} // namespace

std::wstring FormatTransformText(const MMTransformMatrix& m)
{
    return FormatNumbers(m.matrix, 16);
}

bool ParseTransformText(const std::wstring& text, MMTransformMatrix& m)
{
    double v[16];
    if (!ParseNumbers(text, v, 16))
        return false;
    m.SetMatrix(v);
    return true;
}

std::wostream& operator<<(std::wostream& out, const MMTransformMatrix& m)
{
    for (double v : m.matrix)
        out << v << L' ';
    return out;
}

std::wistream& operator>>(std::wistream& in, MMTransformMatrix& m)
{
    double v[16];
    for (double& d : v)
        if (!(in >> d))
            return in;
    m.SetMatrix(v);
    return in;
}

bool SaxReadValue(MSAXReader& reader, int32_t& value)
{
    std::wstring text;
    long long v = 0;
    if (!ReadText(reader, text) || !ParseNumbers(text, &v, 1) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

bool SaxReadValue(MSAXReader& reader, double& value)
{
    std::wstring text;
    double v = 0;
    if (!ReadText(reader, text) || !ParseNumbers(text, &v, 1))
        return false;
    value = v;
    return true;
}

bool SaxReadValue(MSAXReader& reader, float& value)
{
    std::wstring text;
    float v = 0;
    if (!ReadText(reader, text) || !ParseNumbers(text, &v, 1))
        return false;
    value = v;
    return true;
}

bool SaxReadValue(MSAXReader& reader, MMPoint3d<double>& value)
{
    std::wstring text;
    double v[3];
    if (!ReadText(reader, text) || !ParseNumbers(text, v, 3))
        return false;
    value = MMPoint3d<double>(v[0], v[1], v[2]);
    return true;
}

bool SaxReadValue(MSAXReader& reader, MMTransformMatrix& value)
{
    std::wstring text;
    return ReadText(reader, text) && ParseTransformText(text, value);
}

bool SaxReadValue(MSAXReader& reader, MColor& value)
{
    std::wstring text;
    if (!ReadText(reader, text))
        return false;
    size_t blanks = 0;
    for (wchar_t c : text)
        blanks += c == L' ';
    if (blanks < 2) {
        long long packed = 0;
        if (!ParseNumbers(text, &packed, 1) || packed < 0 || packed > UINT32_MAX)
            return false;
        const auto byte = [packed](int i) { return float((uint64_t(packed) >> (8 * i)) & 0xFFu) / 255.0f; };
        value = MColor(byte(0), byte(1), byte(2), byte(3));
        return true;
    }
    float v[4];
    if (!ParseNumbers(text, v, 4))
        return false;
    value = MColor(v[0], v[1], v[2], v[3]);
    return true;
}

bool SaxReadValues(MSAXReader& reader, double* values, int count)
{
    std::wstring text;
    std::vector<double> v(size_t(count > 0 ? count : 0));
    if (count <= 0 || !ReadText(reader, text) || !ParseNumbers(text, v.data(), count))
        return false;
    std::copy(v.begin(), v.end(), values);
    return true;
}

bool SaxWriteValues(MSAXWriter& writer, const double* values, int count)
{
    writer._WriteTrimmedCharData(FormatNumbers(values, count));
    return true;
}

bool SaxWriteValue(MSAXWriter& writer, int32_t value)
{
    writer._WriteTrimmedCharData(FormatNumbers(&value, 1));
    return true;
}

bool SaxWriteValue(MSAXWriter& writer, const MMPoint3d<double>& value)
{
    const double v[3] = {value.x, value.y, value.z};
    writer._WriteTrimmedCharData(FormatNumbers(v, 3));
    return true;
}

bool SaxWriteValue(MSAXWriter& writer, const MColor& value)
{
    const float v[4] = {value.red, value.green, value.blue, value.alpha};
    writer._WriteTrimmedCharData(FormatNumbers(v, 4));
    return true;
}

bool SaxWriteValue(MSAXWriter& writer, const MMTransformMatrix& value)
{
    writer._WriteTrimmedCharData(FormatTransformText(value));
    return true;
}

namespace {

template <class... Value>
bool WriteElement(MSAXWriter& writer, const wchar_t* tag, const Value&... value)
{
    writer.WriteStartTag(tag);
    const bool written = [&] {
        if constexpr (sizeof...(Value) == 1)
            return SaxWriteValue(writer, value...);
        else
            return SaxWriteValues(writer, value...);
    }();
    writer.WriteEndTag(tag);
    return written;
}

} // namespace

bool SaxWriteValue(MSAXWriter& writer, const wchar_t* tag, int32_t value)
{
    return WriteElement(writer, tag, value);
}

bool SaxWriteValue(MSAXWriter& writer, const wchar_t* tag, const MMTransformMatrix& value)
{
    return WriteElement(writer, tag, value);
}

bool SaxWriteValue(MSAXWriter& writer, const wchar_t* tag, const MMPoint3d<double>& value)
{
    return WriteElement(writer, tag, value);
}

bool SaxWriteValue(MSAXWriter& writer, const wchar_t* tag, const MColor& value)
{
    return WriteElement(writer, tag, value);
}

bool SaxWriteValues(MSAXWriter& writer, const wchar_t* tag, const double* values, int count)
{
    return WriteElement(writer, tag, values, count);
}

bool ReadPointValue(MSAXReader& reader, std::array<int32_t, 3>& xyz)
{
    std::wstring text;
    if (!ReadText(reader, text))
        return false;
    MStreamTextIn in(text);
    std::array<int32_t, 3> read{};
    for (int32_t& v : read) {
        static_cast<std::wistream&>(in) >> v;
        if (in.fail())
            return false;
    }
    xyz = read;
    return true;
}

bool WritePointValue(MSAXWriter& writer, const std::array<int32_t, 3>& xyz)
{
    return writer.WriteValue(FormatNumbers(xyz.data(), 3));
}

bool ReadColorValue(MSAXReader& reader, MColor& value)
{
    return SaxReadValue(reader, value);
}

bool WriteColorValue(MSAXWriter& writer, const MColor& value)
{
    const float v[4] = {value.red, value.green, value.blue, value.alpha};
    return writer.WriteValue(FormatNumbers(v, 4));
}
