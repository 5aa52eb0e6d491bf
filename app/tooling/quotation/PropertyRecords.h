#pragma once
// The records of the user's injection materials and moulding machines: each shows itself
// as a row of labelled texts, reads and writes itself as one line of tab-separated text
// and as a record of the quotation file.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class MFile;

class MPQProperty {
public:
    virtual ~MPQProperty() = default;
    // The property names, as column headings.
    virtual const std::vector<std::wstring>& GetLabels() const { return labels; }
    // One text per label, in label order.
    virtual std::vector<std::wstring> GetValueTexts() const = 0;
    // Whether the record's currency is exactly that code.
    virtual bool UsesCurrency(const std::wstring& code) const = 0;
    // One line of tab-separated text, texts in the ANSI code page and numbers in the C
    // locale. A number that cannot be read leaves the stream failed; the caller checks it.
    virtual std::istream& ReadText(std::istream& in) = 0;
    virtual std::ostream& WriteText(std::ostream& out) const = 0;
    // False at the first field not transferred in full; fields before keep their values.
    virtual bool ReadBinary(MFile& file) = 0;
    virtual bool WriteBinary(MFile& file) const = 0;

    uint16_t count;
    std::vector<std::wstring> labels;
    std::wstring Name;

protected:
    MPQProperty(uint16_t propertyCount, std::wstring name);
    MPQProperty(const MPQProperty&) = default;
    MPQProperty& operator=(const MPQProperty&) = default;
};

class MPQPropertyInjMaterial : public MPQProperty {
public:
    explicit MPQPropertyInjMaterial(std::wstring name = std::wstring());

    std::vector<std::wstring> GetValueTexts() const override;
    bool UsesCurrency(const std::wstring& code) const override { return Currency == code; }
    std::istream& ReadText(std::istream& in) override;
    std::ostream& WriteText(std::ostream& out) const override;
    bool ReadBinary(MFile& file) override;
    bool WriteBinary(MFile& file) const override;

    // Carried along, never shown (string 36084 by default).
    std::wstring extraText;
    double Density = 0.0;
    double Cost = 0.0;
    std::wstring Currency;
    double MeltingTemperature = 0.0;
    double DemoldingTemperature = 0.0;
    double MoldingTemperature = 0.0;
    double Diffusivity = 0.0;
};

class MPQPropertyMachine : public MPQProperty {
public:
    explicit MPQPropertyMachine(std::wstring name = std::wstring());

    std::vector<std::wstring> GetValueTexts() const override;
    bool UsesCurrency(const std::wstring& code) const override { return MachineCurrency == code; }
    std::istream& ReadText(std::istream& in) override;
    std::ostream& WriteText(std::ostream& out) const override;
    bool ReadBinary(MFile& file) override;
    bool WriteBinary(MFile& file) const override;

    double MachineCost = 0.0;
    std::wstring MachineCurrency;
    double MaxShotweight = 0.0;
};

namespace quotation {

// Whether the records' value texts differ (in number or in any text).
bool ValuesDiffer(const MPQProperty& a, const MPQProperty& b);
// Reads n bytes of ANSI text into `text`; returns the bytes read. A count that is
// negative or beyond the bytes left in the file reads nothing and returns 0, so that the
// caller's check of the count fails.
int32_t ReadAnsiText(MFile& file, std::wstring& text, int32_t n);
// The record text: an int32 byte count, then the ANSI bytes. False when short.
bool ReadAnsiRecord(MFile& file, std::wstring& text);
bool WriteAnsiRecord(MFile& file, const std::wstring& text);

} // namespace quotation
