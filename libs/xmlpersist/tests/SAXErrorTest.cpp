/*
 * Checks the exception types of the SAX layer: the message and code they carry, which base class
 * catches them, and that copies keep their extra fields. Zip errors are covered as well, as a
 * separate hierarchy that SAX handlers must let through.
 */
#include <gtest/gtest.h>

#include "xmlpersist/zip/MZipArchive.h"
#include "xmlpersist/SAXError.h"

using namespace MSAXError;

TEST(SAXError, MessagesAndCodes)
{
    struct Case {
        // Stored by value as the base type, so the derived part of each error is cut off. Only
        // message and code, which live in the base, can be compared through this table.
        MGeneric error;
        std::wstring message;
        uint32_t code;
    };
    const Case cases[] = {
        {MGeneric(), L"SAX error", 0},
        {MFileOpenRead(L"/x/y.corvan"), L"Failed to open file for reading /x/y.corvan", 525},
        {MFileOpenWrite(L"a"), L"Failed to open file for writing a", 526},
        {MNotAHvnProjectFile(), L"Not a valid project file", 527},
        {MParse(), L"Internal Parsing Error", 528},
        {MDeflate(L"detail"), L"Deflating Error", 529},
        {MDecrypt(), L"Decryption Error", 530},
        {MDecryptUnknownLevel(), L"Unknown Encryption level", 531},
        {MEncryptOpen(L"header.xml"), L"Couldn't open file for encrypting", 532},
        {MMissingReference(nullptr),
         L"An object referenced in the file hasn't been resolved. The resulting file is invalid.", 536},
        {MInflate(L"a", L"b"), L"Inflating Error", 567},
        {MContentMismatch(), L"The context of the file mismatch", 697},
        {MStopParsing(), L"", 524},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.message, c.message);
        EXPECT_EQ(c.error.code, c.code);
    }
}

TEST(SAXError, FamilyCatchesByBase)
{
    // The auto parameter keeps the exact type, so throw raises the derived error and not its base.
    // The handler for MGenericRead has to come first, because MGeneric would catch those errors
    // too.
    auto caughtAsRead = [](auto error) {
        try {
            throw error;
        } catch (const MGenericRead&) {
            return true;
        } catch (const MGeneric&) {
            return false;
        }
    };
    EXPECT_TRUE(caughtAsRead(MDeflate(L"x")));
    EXPECT_TRUE(caughtAsRead(MStopParsing()));
    EXPECT_TRUE(caughtAsRead(MSAXIncompatibleVersion(L"m", 537)));
    EXPECT_FALSE(caughtAsRead(MInflate(L"a", L"b")));
    EXPECT_FALSE(caughtAsRead(MEncryptOpen(L"header.xml")));
    EXPECT_FALSE(caughtAsRead(MMissingReference(nullptr)));

    bool zipEscapes = false;
    try {
        // The inner handler names the SAX base and must be passed over; the outer one then
        // receives the zip error.
        try {
            throw MZipArchiveError::MFileNotFound(L"blob_0001");
        } catch (const MGeneric&) {
            FAIL() << "zip errors are not part of the family";
        }
    } catch (const MZipArchiveError::MGeneric& e) {
        zipEscapes = true;
        EXPECT_EQ(e.name, L"blob_0001");
        EXPECT_EQ(e.message, L"File not Found");
    }
    EXPECT_TRUE(zipEscapes);
}

TEST(SAXError, CopiesKeepAddedFields)
{
    MStopParsing stop;
    stop.tag = L"Header";
    const MStopParsing copy = stop;
    EXPECT_EQ(copy.tag, L"Header");
    EXPECT_EQ(copy.code, 524u);
    MInflate inflate(L"arch.zip", L"staged");
    MInflate assigned(L"", L"");
    // Starts from empty paths, so the values checked below can only come from the assignment.
    assigned = inflate;
    EXPECT_EQ(assigned.archivePath, L"arch.zip");
    EXPECT_EQ(assigned.filePath, L"staged");
    int object = 0;
    // Only the address is kept and compared, so a pointer to any object will do.
    EXPECT_EQ(MMissingReference(&object).object, &object);
}
