// The material and machine records: value texts, the text line and the file record.
#include "tooling/quotation/PropertyRecords.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "common/files/MFile.h"
#include "platform/win/CodePage.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/TextRules.h"

namespace {

// The stream in the C locale for one record, whatever the caller imbued.
class ClassicLocaleScope {
public:
    // The call to imbue both installs the classic locale and hands back the one it replaces, so
    // the caller's locale is saved in the same step and put back by the destructor on each way
    // out.
    explicit ClassicLocaleScope(std::ios& stream) : m_stream(stream), m_old(stream.imbue(std::locale::classic())) {}
    ~ClassicLocaleScope() { m_stream.imbue(m_old); }
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    std::ios& m_stream;
    std::locale m_old;
};

// Longest name and currency a text line may carry.
constexpr std::streamsize kPropertyTextMax = 127;

void ReadPropertyName(std::istream& in, std::wstring& name)
{
    char buffer[kPropertyTextMax + 1] = {};
    // The name runs up to the tab and may hold spaces. A name of more than 127 characters sets the
    // fail state, and the record then keeps the name it had.
    in.getline(buffer, kPropertyTextMax + 1, '\t');
    if (in)
        name = hvn::win::AnsiToWide(buffer);
}

void ReadPropertyWord(std::istream& in, std::wstring& word)
{
    std::string text;
    in >> std::setw(int(kPropertyTextMax)) >> text;
    if (in)
        word = hvn::win::AnsiToWide(text);
}

void WritePropertyField(std::ostream& out, const std::wstring& text)
{
    out << hvn::win::WideToAnsi(text) << '\t';
}

void WritePropertyField(std::ostream& out, double value)
{
    // Six significant digits: 1234.5678 goes out as 1234.57. The defaultfloat clears a fixed or
    // scientific format the caller may have left on the stream.
    out << std::setprecision(6) << std::defaultfloat << value << '\t';
}

bool ReadPropertyNumber(MFile& file, double& value)
{
    // Read into a local first, so that a failed read leaves the caller's value as it was.
    double read = 0.0;
    if (file.READ(&read, 1) != 1)
        return false;
    value = read;
    return true;
}

bool WritePropertyNumber(MFile& file, double value)
{
    return file.WRITE(&value, 1) == 1;
}

} // namespace

MPQProperty::MPQProperty(uint16_t propertyCount, std::wstring name)
    : count(propertyCount), labels(propertyCount), Name(std::move(name))
{
}

MPQPropertyInjMaterial::MPQPropertyInjMaterial(std::wstring name)
    : MPQProperty(9, std::move(name)), extraText(quotation::ResourceText(36084)), Currency(quotation::ResourceText(33825))
{
    // Replaces the blank labels made by the base constructor. The list must keep nine entries, the
    // count passed above, in the order of GetValueTexts; the last is a blank heading.
    labels = {L"Name",  L"Density", L"Cost", L"Currency", L"Melting temperature", L"Demolding temperature",
              L"Molding temperature", L"Diffusivity", L""};
}

std::vector<std::wstring> MPQPropertyInjMaterial::GetValueTexts() const
{
    using quotation::FixedText;
    // In label order, with a blank under the blank heading. ValuesDiffer compares these texts, so
    // a field left out here, such as extraText, never makes two records differ.
    return {Name,
            FixedText(Density),
            FixedText(Cost, 3),
            Currency,
            FixedText(MeltingTemperature),
            FixedText(DemoldingTemperature),
            FixedText(MoldingTemperature),
            FixedText(Diffusivity),
            L""};
}

std::istream& MPQPropertyInjMaterial::ReadText(std::istream& in)
{
    const ClassicLocaleScope classic(in);
    // The field order is that of WriteText. Once a field fails, the stream stays failed and the
    // fields after it keep their old values, while those before it are already replaced.
    ReadPropertyName(in, Name);
    in >> Density >> Cost;
    ReadPropertyWord(in, Currency);
    in >> MeltingTemperature >> DemoldingTemperature >> MoldingTemperature >> Diffusivity;
    return in;
}

std::ostream& MPQPropertyInjMaterial::WriteText(std::ostream& out) const
{
    const ClassicLocaleScope classic(out);
    WritePropertyField(out, Name);
    WritePropertyField(out, Density);
    WritePropertyField(out, Cost);
    WritePropertyField(out, Currency);
    WritePropertyField(out, MeltingTemperature);
    WritePropertyField(out, DemoldingTemperature);
    WritePropertyField(out, MoldingTemperature);
    WritePropertyField(out, Diffusivity);
    // The line ends with the tab of the last field; no line break is added here, so separating the
    // records is up to the caller.
    return out;
}

bool MPQPropertyInjMaterial::ReadBinary(MFile& file)
{
    // The chain stops at the first field that fails. Cost comes before Density here, the reverse
    // of the text line, and extraText is stored only in this form. WriteBinary must keep the same
    // order, since nothing in the record marks which field follows.
    return quotation::ReadAnsiRecord(file, Name) && quotation::ReadAnsiRecord(file, extraText) &&
           quotation::ReadAnsiRecord(file, Currency) && ReadPropertyNumber(file, Cost) &&
           ReadPropertyNumber(file, Density) && ReadPropertyNumber(file, MeltingTemperature) &&
           ReadPropertyNumber(file, DemoldingTemperature) && ReadPropertyNumber(file, MoldingTemperature) &&
           ReadPropertyNumber(file, Diffusivity);
}

bool MPQPropertyInjMaterial::WriteBinary(MFile& file) const
{
    return quotation::WriteAnsiRecord(file, Name) && quotation::WriteAnsiRecord(file, extraText) &&
           quotation::WriteAnsiRecord(file, Currency) && WritePropertyNumber(file, Cost) &&
           WritePropertyNumber(file, Density) && WritePropertyNumber(file, MeltingTemperature) &&
           WritePropertyNumber(file, DemoldingTemperature) && WritePropertyNumber(file, MoldingTemperature) &&
           WritePropertyNumber(file, Diffusivity);
}

MPQPropertyMachine::MPQPropertyMachine(std::wstring name)
    : MPQProperty(4, std::move(name)), MachineCurrency(quotation::ResourceText(33825))
{
    labels = {L"Name", L"Machine cost", L"Machine currency", L"Max shotweight"};
}

std::vector<std::wstring> MPQPropertyMachine::GetValueTexts() const
{
    // In the order of the labels set in the constructor; text line and file record use this order
    // too.
    return {Name, quotation::FixedText(MachineCost), MachineCurrency, quotation::FixedText(MaxShotweight)};
}

std::istream& MPQPropertyMachine::ReadText(std::istream& in)
{
    const ClassicLocaleScope classic(in);
    ReadPropertyName(in, Name);
    in >> MachineCost;
    ReadPropertyWord(in, MachineCurrency);
    in >> MaxShotweight;
    return in;
}

std::ostream& MPQPropertyMachine::WriteText(std::ostream& out) const
{
    const ClassicLocaleScope classic(out);
    WritePropertyField(out, Name);
    WritePropertyField(out, MachineCost);
    WritePropertyField(out, MachineCurrency);
    WritePropertyField(out, MaxShotweight);
    return out;
}

bool MPQPropertyMachine::ReadBinary(MFile& file)
{
    return quotation::ReadAnsiRecord(file, Name) && ReadPropertyNumber(file, MachineCost) &&
           quotation::ReadAnsiRecord(file, MachineCurrency) && ReadPropertyNumber(file, MaxShotweight);
}

bool MPQPropertyMachine::WriteBinary(MFile& file) const
{
    return quotation::WriteAnsiRecord(file, Name) && WritePropertyNumber(file, MachineCost) &&
           quotation::WriteAnsiRecord(file, MachineCurrency) && WritePropertyNumber(file, MaxShotweight);
}

namespace quotation {

bool ValuesDiffer(const MPQProperty& a, const MPQProperty& b)
{
    // Works on the displayed texts, so a difference in a number that its text does not show counts
    // as none.
    return a.GetValueTexts() != b.GetValueTexts();
}

int32_t ReadAnsiText(MFile& file, std::wstring& text, int32_t n)
{
    const __int64 left = file.SIZE() - file.TELL();
    // Tested before the buffer is made, so a damaged count cannot ask for a huge allocation: a
    // count of 2000000000 with 50 bytes left returns 0 and leaves the text alone.
    if (n < 0 || left < 0 || __int64(n) > left)
        return 0;
    std::string bytes(size_t(n), '\0');
    const unsigned read = n > 0 ? file.READ(bytes.data(), unsigned(n)) : 0u;
    // Cut to what arrived, so a short read gives a shorter text and no trailing zeros.
    bytes.resize(read);
    text = hvn::win::AnsiToWide(bytes);
    return int32_t(read);
}

bool ReadAnsiRecord(MFile& file, std::wstring& text)
{
    int32_t n = 0;
    if (file.READ(&n, 1) != 1)
        return false;
    if (n == 0) {
        text.clear();
        return true;
    }
    // The count is not zero here, so the 0 returned for a refused count can never equal it and the
    // record fails.
    return ReadAnsiText(file, text, n) == n;
}

bool WriteAnsiRecord(MFile& file, const std::wstring& text)
{
    const std::string ansi = hvn::win::WideToAnsi(text);
    // Counted after the conversion, because the reader needs bytes: in a multibyte code page they
    // can outnumber the characters. No terminator is stored, and an empty text is just the zero
    // count.
    const int32_t n = int32_t(ansi.size());
    if (file.WRITE(&n, 1) != 1)
        return false;
    return n == 0 || file.WRITE(ansi.data(), unsigned(n)) == unsigned(n);
}

} // namespace quotation
