/*
 * Drives the reading of an older project file from its root element. Read prepares the database
 * reader, parses with this object as the root handler, and then runs the steps that need the whole
 * file. During the parse HandleTag passes the two known elements to member readers, and
 * HandleEndTag compares the file's compatibility record with the one built in the constructor.
 */
#include "document/legacy/readers/LegacyProjectFile.h"

#include "base/text/MStringTable.h"
#include "document/project/ProjectFile.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "xmlpersist/SAXError.h"

namespace Old {

namespace {

std::unique_ptr<MSAXCompatibilityInfo> MakeOwnCompatibility()
{
    auto info = std::make_unique<MSAXCompatibilityInfo>(MSAXSystemInfo(), GetProgramProductInfo(),
                                                        GetProgramApplicationInfo(),
                                                        MSAXFileVersionInfo(L"Corvan", 1, 0));
    info->AddBackwardCompatibleApplication(L"Corvan", 10);
    info->AddBackwardCompatibleApplication(L"Trivex", 1);
    info->AddBackwardCompatibleApplication(L"HvnBrisarKernel", 1);
    info->AddForwardCompatibleApplication(L"Corvan", 11, 0);
    info->AddForwardCompatibleApplication(L"Trivex", 1, 0);
    info->AddForwardCompatibleApplication(L"HvnBrisarKernel", 1, 0);
    return info;
}

// Takes the first text that is not empty: the string table's, the string resource's, the failure's
// own message, and last a general sentence with the code.
void ShowFailure(uint32_t id, const std::wstring& fallback)
{
    std::wstring text = HvnResLoadStringEx(id);
    CString loaded;
    if (text.empty() && loaded.LoadString(id))
        text = loaded.GetString();
    if (text.empty())
        text = fallback.empty() ? hvn::win::FormatW(L"The file cannot be read (%u).", id) : fallback;
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK);
}

} // namespace

CorvanSAXProjectFile::CorvanSAXProjectFile(PartSelection* selection)
    : ownCompatibility(MakeOwnCompatibility()), database(selection)
{
}

CorvanSAXProjectFile::~CorvanSAXProjectFile() = default;

bool CorvanSAXProjectFile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (reader.GetNumParentTags() == 0)
        return true; // the document element
    if (tag == L"CompatibilityInfo") {
        // The reader is given the address of a member, so this object must outlive the parse.
        reader.PushTagHandler(&readCompatibility);
        return true;
    }
    if (tag == L"Database") {
        reader.PushTagHandler(&database);
        return true;
    }
    return false;
}

void CorvanSAXProjectFile::HandleEndTag(const std::wstring& tag)
{
    // The check waits for the end tag because readCompatibility is filled only by then.
    if (tag == L"CompatibilityInfo")
        readCompatibility.IsFileCompatibilityWithApplication(*ownCompatibility);
}

void CorvanSAXProjectFile::InitAfterLoading()
{
    database.InitAfterLoading();
}

bool CorvanSAXProjectFile::Read(const std::wstring& path, bool importFlag, bool databaseFlag)
{
    // These fields are set before Parse, since the database reader is already at work during it.
    database.projectPath = path;
    database.importFlag = importFlag;
    database.databaseFlag = databaseFlag;
    database.fileCompatibility = &readCompatibility;
    database.info.Scan(path);
    try {
        MSAXReaderForProgress reader;
        reader.Parse(path.c_str(), this);
        // The helpers finish before the database assembles the model from what they read.
        reader.InitHelpersAfterLoading();
        InitAfterLoading();
    } catch (const MSAXError::MGeneric& failure) {
        ShowFailure(failure.code, failure.message);
        return false;
    } catch (...) {
        // Failures of other types also give false, but without a message box.
        return false;
    }
    return true;
}

} // namespace Old
