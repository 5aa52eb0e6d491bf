#pragma once
// What the shell knows about the edition in force, and the pieces of the simplified front
// end that follow from it alone: whether it runs, and where the edition keeps its machines.
#include <string>
#include <string_view>

namespace Corvan::Editions {

enum class Edition : int { Light, Meridex, Kyvern, Other };

// Filled by the shell at start-up from the product definition and the registry.
struct EditionFacts {
    Edition edition = Edition::Other;
    bool jewelleryLine = false;
    // The machine file name (without folder or extension) a start data set is made with.
    std::wstring defaultPlatformName;
    // Set while start-up opens its first empty document, cleared when start-up ends.
    bool newDocumentPhase = false;
};

// The light, Meridex and Kyvern editions and the jewellery line run the simplified front end.
bool IsSimplifiedFrontEnd(const EditionFacts& facts);

// The edition's machine folder below the common program files folder (a backslash path).
std::wstring EditionMachineFolder(const EditionFacts& facts, std::wstring_view commonProgramFiles);

// The machine file a start data set reads: folder, default platform name, extension (the
// extension text carries its own dot or not; a missing dot is added).
std::wstring StartMachineFile(std::wstring_view folder, std::wstring_view platformName,
    std::wstring_view extension);

} // namespace Corvan::Editions
