#pragma once
// The compatibility header of project files: who wrote and created a file, which
// product lines may read it, and the decision whether an application accepts it.
#include <cstdint>
#include <string>
#include <vector>

#include "xmlpersist/FileIOExport.h"
#include "xmlpersist/SAXPersist.h"

class HVN_FILEIO_API MSAXSystemInfo : public ISAXPersist {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::wstring m_systemID;
};

class HVN_FILEIO_API MSAXProductInfo : public ISAXPersist {
public:
    MSAXProductInfo();
    MSAXProductInfo(const std::wstring& productLine, int32_t major, int32_t minor, int32_t fixed, int32_t build);
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool IsLaterOrEqualVersion(const MSAXProductInfo& other) const;

    std::wstring m_productLine;
    int32_t m_major;
    int32_t m_minor;
    int32_t m_fixed;
    int32_t m_build;
};

class HVN_FILEIO_API MSAXApplicationInfo : public ISAXPersist {
public:
    MSAXApplicationInfo();
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::wstring m_product;
    int32_t m_externalMajor;
    int32_t m_externalMinor;
    int32_t m_externalFixed;
    int32_t m_internalMajor;
    int32_t m_internalMinor;
    int32_t m_internalFixed;
    int32_t m_internalBuild;
    std::wstring m_language;
    bool m_debug;
};

class HVN_FILEIO_API MSAXFileVersionInfo : public ISAXPersist {
public:
    MSAXFileVersionInfo();
    MSAXFileVersionInfo(const std::wstring& productName, int32_t major, int32_t minor);
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    const std::wstring& GetProductName() const { return m_productName; }
    int32_t GetVersionMajor() const { return m_major; }
    int32_t GetVersionMinor() const { return m_minor; }
    bool IsInitialised() const { return m_initialised; }

    std::wstring m_productName;
    int32_t m_major;
    int32_t m_minor;
    bool m_initialised;
};

class HVN_FILEIO_API MSAXCompatibilityInfo : public ISAXPersist {
public:
    MSAXCompatibilityInfo();
    MSAXCompatibilityInfo(const MSAXProductInfo& product, const MSAXApplicationInfo& application);
    MSAXCompatibilityInfo(const MSAXSystemInfo& system, const MSAXProductInfo& product,
                          const MSAXApplicationInfo& application);
    MSAXCompatibilityInfo(const MSAXSystemInfo& system, const MSAXProductInfo& product,
                          const MSAXApplicationInfo& application, const MSAXFileVersionInfo& fileVersion);

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    void SetCurrentSystem(const MSAXSystemInfo& info) { m_system = info; }
    void SetCurrentProduct(const MSAXProductInfo& info) { m_product = info; }
    void SetCurrentApplication(const MSAXApplicationInfo& info) { m_application = info; }
    void SetCreatedSystem(const MSAXSystemInfo& info) { m_createdSystem = info; }
    void SetCreatedProduct(const MSAXProductInfo& info) { m_createdProduct = info; }
    void SetCreatedApplication(const MSAXApplicationInfo& info) { m_createdApplication = info; }
    void SetFileVersionInfo(const MSAXFileVersionInfo& info) { m_fileVersion = info; }
    const MSAXSystemInfo& GetSystemInfo() const { return m_system; }
    const MSAXProductInfo& GetProductInfo() const { return m_product; }
    const MSAXApplicationInfo& GetApplicationInfo() const { return m_application; }
    const MSAXSystemInfo& GetCreatedSystemInfo() const { return m_createdSystem; }
    const MSAXProductInfo& GetCreatedProductInfo() const { return m_createdProduct; }
    const MSAXApplicationInfo& GetCreatedApplicationInfo() const { return m_createdApplication; }
    const MSAXFileVersionInfo& GetFileVersionInfoW() const { return m_fileVersion; }
    const std::vector<MSAXProductInfo>& GetReadableBy() const { return m_readableBy; }
    const std::vector<MSAXProductInfo>& GetBackwardCompatible() const { return m_backward; }

    void AddForwardCompatibleApplication(const MSAXProductInfo& product);
    void AddForwardCompatibleApplication(const std::wstring& productLine, int16_t major = 0, int16_t minor = 0,
                                         int16_t fixed = 0, int16_t build = 0);
    void AddBackwardCompatibleApplication(const MSAXProductInfo& product);
    void AddBackwardCompatibleApplication(const std::wstring& productLine, int16_t major = 0, int16_t minor = 0,
                                          int16_t fixed = 0, int16_t build = 0);
    bool UpgradeForwardCompatibleVersion(const MSAXProductInfo& product, bool addIfMissing);
    void ResetCreated();

    // Called on the record read from a file; MSAXError::MSAXIncompatibleVersion (537 newer,
    // 538 older, 539 unknown product line) instead of false. Empties "ReadableBy".
    bool IsFileCompatibilityWithApplication(const MSAXCompatibilityInfo& application);

private:
    MSAXSystemInfo m_system;
    MSAXProductInfo m_product;
    MSAXApplicationInfo m_application;
    std::vector<MSAXProductInfo> m_readableBy;
    std::vector<MSAXProductInfo> m_backward;
    MSAXSystemInfo m_createdSystem;
    MSAXProductInfo m_createdProduct;
    MSAXApplicationInfo m_createdApplication;
    MSAXFileVersionInfo m_fileVersion;
};
