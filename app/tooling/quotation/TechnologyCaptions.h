#pragma once
// The captions of a technology: the texts under which the pricing pages show the
// quotation's parameters and the names of each selection parameter's options. They start
// from the language resources and travel in the technology's XML, its file record and a
// "Labels" subkey of its registry key, where the user may edit them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/files/Registry.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXPersist.h"

// The option lists whose chosen entry a caption names.
enum class CaptionFamily : uint8_t
{
    PartPlate,
    Ribs,
    Strength,
    Gate,
    Cooling,
    Eject,
    Tolerance,
    SurfaceRequirementsUpper,
    SurfaceRequirementsLower,
};

class CPricoraLabels : public ISAXPersist {
public:
    static constexpr size_t kCaptionCount = 111;

    CPricoraLabels();

    // Every caption from its string; the graphite captions take the copper ones' texts and
    // the lower surface requirements the upper ones'.
    void SetDefaults() override;
    // The 111 element names, exactly.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // One element per caption, the enclosing one being the technology's.
    bool Write(MSAXWriter& writer) const override;

    // With the technology's key: a value present in its "Labels" subkey replaces the
    // caption, a missing one is written from it. A subkey that cannot be opened is not
    // made: its error code, nothing changed. 0 otherwise.
    LONG ExchangeWithRegistry(HKEY technologyKey);
    // Caption by caption, without letter case.
    bool Equals(const CPricoraLabels& other) const;

    // The caption of that element name; null for none.
    std::wstring* Find(std::wstring_view element);
    const std::wstring* Find(std::wstring_view element) const;
    // The caption of option `index` of the family; empty outside the family.
    const std::wstring& Option(CaptionFamily family, int index) const;
    // How many options the family has.
    static int OptionCount(CaptionFamily family);

    // In the XML order, which is also the registry's.
    std::array<std::wstring, kCaptionCount> captions;
};
