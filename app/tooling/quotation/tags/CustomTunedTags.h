#pragma once
// Custom tuned tags: named sets of tuning factors the user keeps beside the technologies,
// each applying to a chosen group of technologies, so that the quotation can show the
// tool cost under each alternative tuning. They live in the user's profile and travel in
// quotation files, where a file's tags are merged into the user's.
#include <set>
#include <string>
#include <vector>

#include "reports/engine/bindings/ExcelTagBindings.h"
#include "tooling/quotation/TuningParameters.h"

class MFile;

class MPQCustomTunedTagTuningParameters : public MPQTuningParameters {
public:
    MPQCustomTunedTagTuningParameters();

    // The three members of its own; the factors stay.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // Files before version 2 hold no reproduction factors.
    bool ReadBinary(MFile& file, int version) override;
    bool WriteBinary(MFile& file) const override;
    bool ReadRegistry(HKEY root, const wchar_t* keyPath) override;
    bool WriteRegistry(HKEY root, const wchar_t* keyPath) const override;

    float Reproduction1;
    float Reproduction2;
    // Not in the file record.
    std::wstring TuningDirectory;
};

class MPQCustomTunedTag : public ISAXPersist {
public:
    explicit MPQCustomTunedTag(std::wstring name = std::wstring(), std::wstring description = std::wstring());

    void SetDefaults() override;
    // "TechnologyName" counts only inside "RelevantTechnologies".
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // False at the first field that fails; a count beyond the bytes left fails before it
    // is used.
    bool ReadBinary(MFile& file, int version);
    bool WriteBinary(MFile& file) const;
    // Under keyPath\<Name>; a name that cannot name a key is refused.
    bool WriteRegistry(HKEY root, const std::wstring& keyPath) const;
    bool ReadRegistry(HKEY root, const std::wstring& keyPath, const std::wstring& subkey);

    bool IsRelevantTo(const std::wstring& technology) const { return RelevantTechnologies.count(technology) != 0; }
    // The name of the spreadsheet cell of the tag's after-calculation figure.
    std::wstring PostCalcTagName() const { return Name + L"_postcalc"; }

    std::wstring Name;
    std::wstring Description;
    std::set<std::wstring> RelevantTechnologies;
    MPQCustomTunedTagTuningParameters TuningParameters;
};

// The user's or a document's tags, ordered by name without letter case, one per name in
// that sense.
class MPQCustomTunedTagList : public ISAXPersist {
public:
    void SetDefaults() override { tags.clear(); }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    bool Write(MSAXWriter& writer) const override;

    // The tag of that name in any letter case; null for none.
    MPQCustomTunedTag* Find(const std::wstring& name);
    const MPQCustomTunedTag* Find(const std::wstring& name) const;
    // A copy, unless a tag of that name in any case is present, which then stays.
    bool Insert(const MPQCustomTunedTag& tag);
    // The number of tags of that name removed.
    size_t EraseKey(const std::wstring& name);

    bool WriteBinary(MFile& file) const;
    // Only the tags a quotation needs: those bound in the selection (by name, its own
    // letter-case rule) and those relevant to the technology.
    bool WriteSelectedCustomTags(MFile& file, const reports::MExcelTagAddressList& selection,
                                 const std::wstring& technology) const;
    // The tags before one that cannot be read stay inserted.
    bool ReadBinary(MFile& file, int version);
    bool WriteRegistry(HKEY root, const std::wstring& keyPath) const;
    // A key that cannot be opened changes nothing.
    bool ReadRegistry(HKEY root, const std::wstring& keyPath);
    // The user's key is rewritten first and only then rid of the tags no longer listed, so
    // that a failed write loses nothing.
    bool SaveToRegistry() const;
    bool LoadFromRegistry();

    // Reads a file's tag list into this one. New tags are added; a same-named tag with
    // other factors is a conflict, put to the user when not silent and the tuning data may
    // be changed, else the user's stays. Cancel ends the merge (error 35268; tags merged
    // before stay). Tags added interactively are announced and saved to the registry.
    bool MergeCustomTags(MFile& file, std::wstring& error, int version, bool silent, bool tuningWritable);

    std::vector<MPQCustomTunedTag> tags;

private:
    MPQCustomTunedTag m_scratch;
};

namespace quotation {

// The user's tags: "SOFTWARE\Harrowgrove\PricoraExpert\Custom tags" of the current user.
extern const wchar_t* const kCustomTagsKey;

} // namespace quotation
