#pragma once
// The root of an older project file: states which writers this reader accepts, checks the
// file's compatibility record when it ends, skips the previews and hands "Database" to the
// legacy database reader, which assembles what it read once the parse is over.
#include <memory>
#include <string>

#include "document/legacy/readers/LegacyDatabaseSax.h"
#include "xmlpersist/SAXCompatibility.h"
#include "xmlpersist/SAXPersist.h"

struct PartSelection;

namespace Old {

class CorvanSAXProjectFile : public ISAXPersist {
public:
    explicit CorvanSAXProjectFile(PartSelection* selection = nullptr);
    ~CorvanSAXProjectFile() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    // The end of "CompatibilityInfo" checks it: MSAXError::MSAXIncompatibleVersion (537
    // newer, 538 older, 539 unknown product) ends the parse.
    void HandleEndTag(const std::wstring& tag) override;
    void InitAfterLoading() override;
    // Nothing writes the older format.
    bool Write(MSAXWriter&) const override { return true; }

    // Scans the head of the file, parses it with progress and assembles the model. A
    // failure of the libraries is shown in a box with its text resource; false then.
    bool Read(const std::wstring& path, bool importFlag, bool databaseFlag);

    const MSAXCompatibilityInfo& GetOwnCompatibility() const { return *ownCompatibility; }

    std::unique_ptr<MSAXCompatibilityInfo> ownCompatibility;
    MSAXCompatibilityInfo readCompatibility;
    CorvanSAXDatabase database;
    int32_t meshStorageChoice = 0;
};

} // namespace Old
