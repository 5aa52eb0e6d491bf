#pragma once
// Which product this installation is, from the XML file "Corvan.mpd" beside the program:
// product line and product (looked up in the product table), title, user-interface
// language and the build and distribution versions. One process-wide instance.
#include <cstdint>
#include <string>

#include "xmlpersist/SAXPersist.h"

class MProductDefinition : public ISAXPersist {
public:
    // This program's product line.
    static constexpr int32_t CorvanProductLine = 4;
    // The jewellery line: its own products, which start the simplified front end.
    static constexpr int32_t JewelleryProductLine = 'H';
    // The edition in use, which chooses the main frame's registrars.
    enum class Edition { Main, Desktop, Fluxmere };

    static MProductDefinition& GetInstance();

    MProductDefinition();
    void Clear();
    // Reads the file into this instance and looks the product up; false when the file
    // cannot be read or parsed, or the product line and product are not in the table.
    bool Load(const std::wstring& path);
    // "ProductDefinition" with ProductLine, Product, Title, Language, BuildVersion (Major,
    // Minor, Fixed, Build) and DistrVersion (Major, Minor, Fixed), in that order.
    bool Write(const std::wstring& path) const;

    std::wstring GetProductName() const { return m_product; }
    std::wstring GetProductLineName() const { return m_productLine; }
    int32_t GetProductLineCode() const { return m_productLineCode; }
    int32_t GetLanguageCode() const { return m_languageCode; }
    int32_t GetLanguageName(std::wstring& name) const;
    bool IsProduct(int32_t productCode) const { return productCode == m_productCode; }
    // The product's code in the product table (0 until a definition is read).
    int32_t GetProductCode() const { return m_productCode; }
    // The title without its version placeholder "%v".
    std::wstring GetTitle() const;
    // The title with the distribution version in place of the placeholder (after it when
    // there is none).
    std::wstring GetTitleWithVersion() const;
    // "Major.MinorFixed" when Fixed is not 0, "Major.Minor" when either is not 0, else empty.
    std::wstring GetVersionText() const;

    void SetTitle(const std::wstring& title) { m_title = title; }
    void SetProduct(const std::wstring& line, const std::wstring& product);
    void SetLanguageCode(int32_t code) { m_languageCode = code; }
    void SetDistributionVersion(int32_t major, int32_t minor, int32_t fixed);
    void SetBuildVersion(int32_t major, int32_t minor, int32_t fixed, int32_t build);
    const int32_t* GetBuildVersion() const { return m_buildVersion; }
    const int32_t* GetDistributionVersion() const { return m_distributionVersion; }

    // Not part of the file: the desktop edition (whose profile holds the menus) with the
    // profile name "Corvan" unless set; the main edition stays selectable.
    Edition GetEdition() const { return m_edition; }
    void SetEdition(Edition edition) { m_edition = edition; }
    // The base name of the edition's GUI profile file beside the program and the product
    // name the GUI profiles state.
    std::wstring GetEditionProfileName() const { return m_editionProfileName; }
    void SetEditionProfileName(const std::wstring& name) { m_editionProfileName = name; }

    // Which simplified front end the product runs, from the product read (not part of the
    // file): the light, Meridex and Kyvern products have their own; every other product
    // has none (the jewellery line asks IsJewelleryLine).
    enum class FrontEnd { None, Light, Meridex, Kyvern };
    FrontEnd GetFrontEnd() const;
    bool IsJewelleryLine() const { return m_productLineCode == JewelleryProductLine; }
    // A product this program runs: its own line or the jewellery line.
    bool IsProgramProductLine() const
    {
        return m_productLineCode == CorvanProductLine || IsJewelleryLine();
    }

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;

private:
    bool LookUpProduct();

    int32_t m_productLineCode = 0;
    int32_t m_productCode = 0;
    int32_t m_languageCode = 0;
    std::wstring m_productLine;
    std::wstring m_product;
    std::wstring m_title;
    int32_t m_distributionVersion[3] = {0, 0, 0};
    int32_t m_buildVersion[4] = {0, 0, 0, 0};
    // The version element being read: 1 build, 2 distribution, 0 none.
    int32_t m_section = 0;
    Edition m_edition = Edition::Desktop;
    std::wstring m_editionProfileName = L"Corvan";
};
