#pragma once
// Names of parts made or changed by operations, from the user's pattern per operation: "*"
// stands for the part's current name, "#" for a number and "$p" for a text the operation
// gives (a rescale's factor). The patterns are the first items of the lists of
// "General/part_name_after_operations".
#include <cstdint>
#include <optional>
#include <string>

namespace CorvanCore {
class Part;
}
class CPreferencesRPPartNameAfterOperations;

namespace partnames {

// Operation numbers.
enum Operation : int32_t {
    Mirror = 0,
    Rescale = 1,
    ShellsToParts = 2,
    CopyMarked = 3,
    Merge = 4,
    Cut = 5,
    Hollow = 6,
    ZCompensation = 7,
    FoamFit = 8,
    HullAndCore = 9,
};

// Whether the text is a valid pattern of the operation: no token it does not allow, each
// required token exactly once, and none of / \ : * ? " < > | once the tokens are removed.
bool IsValidPattern(int32_t operation, const std::wstring& pattern);
// The pattern in use (the lists filled with their defaults first); an invalid or missing
// one gives the operation's built-in pattern. The chapter of the current preferences
// unless one is given.
std::wstring GetNamePattern(int32_t operation, CPreferencesRPPartNameAfterOperations* chapter = nullptr);
// The pattern read left to right: "#" the number padded with zeros to `width`, "$p"/"$P"
// the extra text, "*" the name; a token whose text is absent stays as written.
std::wstring ExpandNamePattern(const std::wstring& pattern, const std::optional<std::wstring>& name,
                               const std::optional<std::wstring>& extra, int64_t number, int32_t width);

// Each renames the part's other virtual copies, then the part; in the active data set the
// name is first made unique. Always true.
bool RenamePartsAfterOperation(CorvanCore::Part* part, int32_t operation);
bool RenamePartsAfterRescale(CorvanCore::Part* part, const std::wstring& extra);
bool RenamePartsNumbered(CorvanCore::Part* part, int32_t width, int64_t number);
// The first number from 1 on whose name no part of the part's data set has yet.
bool RenamePartsUnique(CorvanCore::Part* part);

// Puts the renaming behind the part operations (mirror, rescale); false takes it away.
void InstallPartRenaming(bool install);

} // namespace partnames
