#include <gtest/gtest.h>

#include "TestSupport.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXCompatibility.h"
#include "xmlpersist/SAXError.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

std::string WriteHeader(const ScratchFolder& dir, const MSAXCompatibilityInfo& info)
{
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"");
    EXPECT_TRUE(w.OpenXMLBase64(dir.WPath("h.xml").c_str()));
    info.Write(w);
    EXPECT_TRUE(w.Close());
    return ReadAll(dir.Path("h.xml")).substr(kDecl.size());
}

// Installs the record when the header element arrives, as an application does.
struct HeaderRoot : ISAXPersist {
    MSAXCompatibilityInfo* record = nullptr;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"CompatibilityInfo") {
            r.PushTagHandler(record);
            return true;
        }
        return tag == L"P";
    }
};

void ReadHeader(const ScratchFolder& dir, const std::string& body, MSAXCompatibilityInfo& into)
{
    WriteAll(dir.Path("r.xml"), "<P>" + body + "</P>");
    HeaderRoot root;
    root.record = &into;
    MSAXReader reader;
    reader.Parse(dir.WPath("r.xml").c_str(), &root);
}

MSAXCompatibilityInfo FileFrom(const std::wstring& line, int major, int minor, int fixed, int build)
{
    MSAXCompatibilityInfo file;
    file.SetCurrentProduct(MSAXProductInfo(line, major, minor, fixed, build));
    return file;
}

uint32_t CheckCode(MSAXCompatibilityInfo file, const MSAXCompatibilityInfo& app)
{
    try {
        file.IsFileCompatibilityWithApplication(app);
        EXPECT_TRUE(file.GetReadableBy().empty());
        return 0;
    } catch (const MSAXError::MSAXIncompatibleVersion& e) {
        EXPECT_TRUE(file.GetReadableBy().empty());
        EXPECT_TRUE(e.detail.empty());
        return e.code;
    }
}
} // namespace

TEST(Compatibility, WrittenFormAndOmissions)
{
    ScratchFolder dir;
    MSAXApplicationInfo app;
    app.m_product = L"Corvan";
    app.m_externalMajor = 13;
    app.m_internalBuild = 4711;
    app.m_language = L"en";
    MSAXCompatibilityInfo info(MSAXProductInfo(L"P", 13, 1, 0, 2), app);
    EXPECT_EQ(WriteHeader(dir, info),
              "<CompatibilityInfo><WrittenBy><ProductInfo><ProductLine>P</ProductLine><Version><Major>13</Major>"
              "<Minor>1</Minor><Fixed>0</Fixed><Build>2</Build></Version></ProductInfo><ApplicationInfo>"
              "<Product>Corvan</Product><ExternalVersion><Major>13</Major><Minor>0</Minor><Fixed>0</Fixed>"
              "</ExternalVersion><InternalVersion><Major>0</Major><Minor>0</Minor><Fixed>0</Fixed><Build>4711</Build>"
              "</InternalVersion><Language>en</Language><Debug>false</Debug></ApplicationInfo></WrittenBy>"
              "<ReadableBy></ReadableBy></CompatibilityInfo>");

    MSAXSystemInfo system;
    system.m_systemID = L"sys";
    MSAXCompatibilityInfo full(system, MSAXProductInfo(L"P", 1, 0, 0, 0), MSAXApplicationInfo(),
                               MSAXFileVersionInfo(L"F", 2, 3));
    full.SetCreatedProduct(MSAXProductInfo(L"Old", 1, 0, 0, 0));
    full.AddForwardCompatibleApplication(L"R", 4);
    const std::string text = WriteHeader(dir, full);
    const size_t created = text.find("<CreatedBy>"), written = text.find("<WrittenBy>"),
                 readable = text.find("<ReadableBy><ProductInfo><ProductLine>R</ProductLine>"),
                 version = text.find("<FileVersion><ProductName>F</ProductName><Major>2</Major><Minor>3</Minor></FileVersion>");
    ASSERT_NE(created, std::string::npos);
    ASSERT_NE(written, std::string::npos);
    ASSERT_NE(readable, std::string::npos);
    ASSERT_NE(version, std::string::npos);
    EXPECT_LT(created, written);
    EXPECT_LT(written, readable);
    EXPECT_LT(readable, version);
    EXPECT_NE(text.find("</ApplicationInfo><SystemInfo><SystemID>sys</SystemID></SystemInfo></WrittenBy>"),
              std::string::npos);
    // The created records carry no system identifier: no SystemInfo element for them.
    EXPECT_NE(text.find("</ApplicationInfo></CreatedBy>"), std::string::npos);
}

TEST(Compatibility, ReadsBackWhatWasWritten)
{
    ScratchFolder dir;
    MSAXApplicationInfo app;
    app.m_product = L"Corvan";
    app.m_externalMinor = 5;
    app.m_internalFixed = 7;
    app.m_debug = true;
    MSAXSystemInfo system;
    system.m_systemID = L"id-1";
    MSAXCompatibilityInfo info(system, MSAXProductInfo(L"P", 13, 1, 2, 3), app, MSAXFileVersionInfo(L"F", 2, 3));
    info.SetCreatedProduct(MSAXProductInfo(L"C", 9, 0, 0, 1));
    info.AddForwardCompatibleApplication(L"A", 1, 2);
    info.AddForwardCompatibleApplication(L"B", 3);
    const std::string text = WriteHeader(dir, info);

    MSAXCompatibilityInfo read;
    read.AddForwardCompatibleApplication(L"stale", 1);
    ReadHeader(dir, text, read);
    EXPECT_EQ(read.GetProductInfo().m_productLine, L"P");
    EXPECT_EQ(read.GetProductInfo().m_build, 3);
    EXPECT_EQ(read.GetApplicationInfo().m_product, L"Corvan");
    EXPECT_EQ(read.GetApplicationInfo().m_externalMinor, 5);
    EXPECT_EQ(read.GetApplicationInfo().m_internalFixed, 7);
    EXPECT_TRUE(read.GetApplicationInfo().m_debug);
    EXPECT_EQ(read.GetSystemInfo().m_systemID, L"id-1");
    EXPECT_EQ(read.GetCreatedProductInfo().m_productLine, L"C");
    ASSERT_EQ(read.GetReadableBy().size(), 2u);
    EXPECT_EQ(read.GetReadableBy()[0].m_minor, 2);
    EXPECT_EQ(read.GetReadableBy()[1].m_productLine, L"B");
    EXPECT_TRUE(read.GetFileVersionInfoW().IsInitialised());
    EXPECT_EQ(read.GetFileVersionInfoW().GetVersionMinor(), 3);
}

TEST(Compatibility, ReadingEdges)
{
    ScratchFolder dir;
    MSAXCompatibilityInfo read;
    ReadHeader(dir,
               "<CompatibilityInfo><WrittenBy><ApplicationInfo><Major>9</Major><ExternalVersion><Major>4</Major>"
               "</ExternalVersion><Other><Major>8</Major></Other></ApplicationInfo><ProductInfo><Version><Major>"
               "</Major></Version></ProductInfo></WrittenBy><FileVersion><ProductName>N</ProductName></FileVersion>"
               "<Unknown/></CompatibilityInfo>",
               read);
    EXPECT_EQ(read.GetApplicationInfo().m_externalMajor, 4);
    EXPECT_EQ(read.GetApplicationInfo().m_internalMajor, 0);
    EXPECT_EQ(read.GetProductInfo().m_major, 0);
    EXPECT_TRUE(read.GetFileVersionInfoW().IsInitialised());
    EXPECT_EQ(read.GetFileVersionInfoW().GetProductName(), L"N");
    EXPECT_EQ(read.GetFileVersionInfoW().GetVersionMajor(), 0);
}

TEST(Compatibility, Decision)
{
    MSAXCompatibilityInfo app(MSAXProductInfo(L"App", 13, 0, 9, 9), MSAXApplicationInfo());
    app.AddBackwardCompatibleApplication(L"P", 10);
    EXPECT_EQ(CheckCode(FileFrom(L"P", 5, 0, 0, 0), app), 538u);
    EXPECT_EQ(CheckCode(FileFrom(L"P", 10, 0, 0, 0), app), 0u);
    EXPECT_EQ(CheckCode(FileFrom(L"Q", 10, 0, 0, 0), app), 539u);

    MSAXCompatibilityInfo app5(MSAXProductInfo(L"App", 13, 1, 0, 0), MSAXApplicationInfo());
    app5.AddBackwardCompatibleApplication(L"P", 5);
    EXPECT_EQ(CheckCode(FileFrom(L"P", 5, 0, 0, 0), app5), 0u);
    MSAXCompatibilityInfo app501(MSAXProductInfo(L"App", 13, 1, 0, 0), MSAXApplicationInfo());
    app501.AddBackwardCompatibleApplication(L"P", 5, 0, 0, 1);
    EXPECT_EQ(CheckCode(FileFrom(L"P", 5, 0, 0, 0), app501), 538u);

    MSAXCompatibilityInfo newer = FileFrom(L"P", 10, 0, 0, 0);
    newer.AddForwardCompatibleApplication(L"App", 13, 1);
    EXPECT_EQ(CheckCode(newer, app), 537u);  // application 13.0.9.9
    EXPECT_EQ(CheckCode(newer, app5), 0u);   // application 13.1.0.0
    MSAXCompatibilityInfo unknownNewer = FileFrom(L"Q", 1, 0, 0, 0);
    unknownNewer.AddForwardCompatibleApplication(L"App", 14);
    EXPECT_EQ(CheckCode(unknownNewer, app), 537u);

    try {
        MSAXCompatibilityInfo file = FileFrom(L"Q", 1, 0, 0, 0);
        file.IsFileCompatibilityWithApplication(app);
    } catch (const MSAXError::MSAXIncompatibleVersion& e) {
        EXPECT_EQ(e.message, L"This kind of file is not supported.");
    }
}

TEST(Compatibility, VersionsAndUpgrades)
{
    const MSAXProductInfo base(L"P", 5, 1, 0, 0);
    EXPECT_TRUE(base.IsLaterOrEqualVersion(MSAXProductInfo(L"P", 5, 1, 0, 0)));
    EXPECT_TRUE(base.IsLaterOrEqualVersion(MSAXProductInfo(L"P", 5, 0, 9, 9)));
    EXPECT_FALSE(base.IsLaterOrEqualVersion(MSAXProductInfo(L"P", 5, 1, 0, 1)));
    EXPECT_FALSE(base.IsLaterOrEqualVersion(MSAXProductInfo(L"p", 1, 0, 0, 0)));

    MSAXCompatibilityInfo info;
    info.AddForwardCompatibleApplication(L"P", 1);
    info.AddForwardCompatibleApplication(L"X", 1);
    info.AddForwardCompatibleApplication(L"P", 7);
    EXPECT_TRUE(info.UpgradeForwardCompatibleVersion(MSAXProductInfo(L"P", 6, 0, 0, 0), true));
    EXPECT_EQ(info.GetReadableBy()[0].m_major, 6);
    EXPECT_EQ(info.GetReadableBy()[2].m_major, 7);
    EXPECT_FALSE(info.UpgradeForwardCompatibleVersion(MSAXProductInfo(L"N", 2, 0, 0, 0), true));
    EXPECT_EQ(info.GetReadableBy().size(), 4u);
    EXPECT_FALSE(info.UpgradeForwardCompatibleVersion(MSAXProductInfo(L"M", 2, 0, 0, 0), false));
    EXPECT_EQ(info.GetReadableBy().size(), 4u);

    info.SetCreatedProduct(MSAXProductInfo(L"C", 1, 0, 0, 0));
    info.SetFileVersionInfo(MSAXFileVersionInfo(L"F", 1, 0));
    info.ResetCreated();
    EXPECT_TRUE(info.GetCreatedProductInfo().m_productLine.empty());
    EXPECT_FALSE(info.GetFileVersionInfoW().IsInitialised());
}
