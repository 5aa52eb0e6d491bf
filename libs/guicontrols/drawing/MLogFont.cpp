#include "guicontrols/drawing/MLogFont.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "guicontrols/drawing/ColourText.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"

namespace {

// A value as the element text: through the text stream, less the one blank behind it.
template <typename T>
void WriteNumber(MSAXWriter& writer, const wchar_t* tag, const T& value)
{
    MStreamTextOut out;
    out << value << L' ';
    MSAXTagWriter element(writer, tag);
    writer._WriteTrimmedCharData(out.str());
}

void WriteFlag(MSAXWriter& writer, const wchar_t* tag, BYTE value)
{
    MSAXTagWriter element(writer, tag);
    writer._WriteTrimmedCharData(value ? L"true " : L"false ");
}

void ReadByteOfInt(MSAXReader& reader, BYTE& field)
{
    int value = 0;
    if (reader.ReadValue(value))
        field = BYTE(value & 0xFF);
}

void ReadFlag(MSAXReader& reader, BYTE& field)
{
    bool value = false;
    if (reader.ReadValue(value))
        field = value ? 1 : 0;
}

} // namespace

MLogFont::MLogFont() : m_colour{-1.0f, -1.0f, -1.0f, -1.0f}
{
    std::memset(&m_font, 0, sizeof(m_font));
}

MLogFont::MLogFont(const MLogFont& other)
    : ISAXReference(other), ISAXPersist(other), m_font(other.m_font), m_colour(other.m_colour)
{
}

MLogFont& MLogFont::operator=(const MLogFont& other)
{
    m_font = other.m_font;
    m_colour = other.m_colour;
    return *this;
}

MLogFont::~MLogFont() = default;

void MLogFont::SetFaceName(LOGFONTW& font, const std::wstring& name)
{
    size_t units = 0, n = 0;
    for (; n < name.size() && name[n] != 0; ++n) {
        const size_t need = uint32_t(name[n]) > 0xFFFF ? 2 : 1;
        if (units + need > kFaceNameUnits)
            break;
        units += need;
        font.lfFaceName[n] = name[n];
    }
    font.lfFaceName[n] = 0;
}

bool MLogFont::WriteFont(const wchar_t* tag, MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, tag);
    _WriteLogFont(writer);
    return true;
}

void MLogFont::_WriteLogFont(MSAXWriter& writer) const
{
    WriteNumber(writer, L"Height", int32_t(m_font.lfHeight));
    WriteNumber(writer, L"Width", int32_t(m_font.lfWidth));
    WriteNumber(writer, L"Escapement", int32_t(m_font.lfEscapement));
    WriteNumber(writer, L"Orientation", int32_t(m_font.lfOrientation));
    WriteNumber(writer, L"Weight", int32_t(m_font.lfWeight));
    WriteFlag(writer, L"Italic", m_font.lfItalic);
    WriteFlag(writer, L"Underline", m_font.lfUnderline);
    WriteFlag(writer, L"StrikeOut", m_font.lfStrikeOut);
    WriteNumber(writer, L"CharSet", unsigned(m_font.lfCharSet));
    WriteNumber(writer, L"OutPrecision", unsigned(m_font.lfOutPrecision));
    WriteNumber(writer, L"ClipPrecision", unsigned(m_font.lfClipPrecision));
    WriteNumber(writer, L"Quality", unsigned(m_font.lfQuality));
    WriteNumber(writer, L"PitchAndFamily", unsigned(m_font.lfPitchAndFamily));
    writer.WriteValue(L"FaceName", std::wstring(m_font.lfFaceName, wcsnlen(m_font.lfFaceName, 32)));
    MSAXTagWriter element(writer, L"Color");
    writer._WriteTrimmedCharData(FormatColourText(m_colour));
}

bool MLogFont::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"LogFont")
        return true;
    return _HandleTagLogFont(tag, reader);
}

bool MLogFont::_HandleTagLogFont(const std::wstring& tag, MSAXReader& reader)
{
    struct Signed {
        const wchar_t* name;
        LONG LOGFONTW::*field;
    };
    static const Signed numbers[] = {{L"Height", &LOGFONTW::lfHeight},
                                     {L"Width", &LOGFONTW::lfWidth},
                                     {L"Escapement", &LOGFONTW::lfEscapement},
                                     {L"Orientation", &LOGFONTW::lfOrientation},
                                     {L"Weight", &LOGFONTW::lfWeight}};
    for (const Signed& s : numbers)
        if (tag == s.name) {
            int value = 0;
            if (reader.ReadValue(value))
                m_font.*s.field = value;
            return true;
        }
    struct Byte {
        const wchar_t* name;
        BYTE LOGFONTW::*field;
        bool flag;
    };
    static const Byte bytes[] = {{L"Italic", &LOGFONTW::lfItalic, true},
                                 {L"Underline", &LOGFONTW::lfUnderline, true},
                                 {L"StrikeOut", &LOGFONTW::lfStrikeOut, true},
                                 {L"CharSet", &LOGFONTW::lfCharSet, false},
                                 {L"OutPrecision", &LOGFONTW::lfOutPrecision, false},
                                 {L"ClipPrecision", &LOGFONTW::lfClipPrecision, false},
                                 {L"Quality", &LOGFONTW::lfQuality, false}};
    for (const Byte& b : bytes)
        if (tag == b.name) {
            if (b.flag)
                ReadFlag(reader, m_font.*b.field);
            else
                ReadByteOfInt(reader, m_font.*b.field);
            return true;
        }
    std::wstring text;
    if (tag == L"PitchAndFamily") {
        reader.ReadValue(text);
        MStreamTextIn in(text);
        unsigned short value = 0;
        in >> value;
        if (!text.empty() && !in.fail())
            m_font.lfPitchAndFamily = BYTE(value & 0xFF);
        return true;
    }
    if (tag == L"FaceName") {
        reader.ReadValue(text);
        if (!text.empty())
            SetFaceName(m_font, text);
        return true;
    }
    if (tag == L"Color") {
        reader.ReadValue(text);
        ParseColourText(text, m_colour);
        return true;
    }
    return false;
}

MLogFont* MLogFont::Clone() const
{
    return new MLogFont(*this);
}

MFontMillimeters::~MFontMillimeters() = default;

bool MFontMillimeters::WriteFont(const wchar_t* tag, MSAXWriter& writer) const
{
    MSAXTagWriter element(writer, tag);
    _WriteLogFont(writer);
    writer.WriteValue(L"Size", m_size, 8, false);
    return true;
}

bool MFontMillimeters::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (_HandleTagLogFont(tag, reader))
        return true;
    if (tag != L"Size")
        return false;
    float size = 0;
    if (reader.ReadValue(size))
        m_size = size;
    return true;
}

MLogFont* MFontMillimeters::Clone() const
{
    return new MFontMillimeters(*this);
}
