#include "guicontrols/drawing/ColourText.h"

#include <cstdint>

#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"

std::wstring FormatColourText(const MColor& colour)
{
    MStreamTextOut out;
    out << colour.red << L' ' << colour.green << L' ' << colour.blue << L' ' << colour.alpha << L' ';
    return out.str();
}

bool ParseColourText(const std::wstring& text, MColor& colour)
{
    int followed = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == L' ')
            ++i;
        if (i == text.size())
            break;
        while (i < text.size() && text[i] != L' ')
            ++i;
        if (i < text.size())
            ++followed;
    }
    MStreamTextIn in(text);
    if (followed >= 2) {
        float r = 0, g = 0, b = 0, a = 0;
        in >> r >> g >> b >> a;
        if (in.fail())
            return false;
        colour = MColor{r, g, b, a};
        return true;
    }
    uint32_t packed = 0;
    in >> packed;
    if (in.fail())
        return false;
    colour = MColor{float(packed & 0xFF) / 255.0f, float((packed >> 8) & 0xFF) / 255.0f,
                    float((packed >> 16) & 0xFF) / 255.0f, float((packed >> 24) & 0xFF) / 255.0f};
    return true;
}

bool WriteColourText(MSAXWriter& writer, const MColor& colour)
{
    return writer.WriteValue(FormatColourText(colour));
}

bool WriteColourElement(MSAXWriter& writer, const wchar_t* tag, const MColor& colour)
{
    MSAXTagWriter element(writer, tag);
    WriteColourText(writer, colour);
    return true;
}

bool ReadColourText(MSAXReader& reader, MColor& colour)
{
    std::wstring text;
    if (!reader.ReadValue(text) || text.empty())
        return false;
    return ParseColourText(text, colour);
}
