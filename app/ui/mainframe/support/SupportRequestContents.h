#pragma once
// What a technical-support request carries: the request document (HTML), the plain mail
// body and the zip entries of additional information (GUI profile, installation history,
// preference set, pictures of the 3D view), sent as mail attachments or saved as one zip.
#include <functional>
#include <string>

class MZipArchive;

struct SupportRequest {
    std::wstring office, firstName, lastName, company, email, phone, description;
    bool history = false;
    bool preferences = false;
    bool guiProfile = false;
    bool pictures = false;
    bool AnyOption() const { return history || preferences || guiProfile || pictures; }
};

// The facts every text states; the converter version is empty without a converter.
struct SupportFacts {
    std::wstring programVersion, converterVersion, operatingSystem, processor;
};
// The running program's version ("V%d.%d.%d.%d", empty without a version resource) and the
// system-information service's operating system and processor.
SupportFacts GatherSupportFacts(const std::wstring& converterVersion);

// Where the additional entries come from.
struct SupportSources {
    // Fails the entry when false (no main window or no GUI profile).
    bool haveGuiProfile = false;
    // The file the current GUI profile was loaded from; empty: default values.
    std::wstring guiProfileFile;
    bool preferenceSetKnown = false;
    std::wstring preferenceFile;
    // Writes the view's two pictures (scene, screen) into the given files; null without an
    // active view.
    std::function<bool(const std::wstring& scene, const std::wstring& screen)> pictures;
    // The program runs as a 32-bit program on 64-bit Windows (its second registry view
    // cannot be read yet).
    bool wow64 = false;
};

// The request document, UTF-8 with CRLF line ends.
std::string BuildRequestHtml(const SupportRequest& request, const SupportFacts& facts);
std::wstring BuildRequestMailBody(const SupportRequest& request, const SupportFacts& facts);
// The maker's installed programs from the registry's uninstall entries; false when the key
// or one of its subkeys cannot be opened.
bool BuildInstallationHistory(std::wstring& text, bool wow64);

// The saved request: "request.html" first, then the additional entries. False (and no
// file left) when an entry failed.
bool SaveSupportZip(const std::wstring& path, const std::string& html, const SupportRequest& request,
                    const SupportSources& sources);
// The mail's additional-information archive beside the request file; empty when no option
// is ticked or an entry failed.
std::wstring BuildAdditionalInfoZip(const std::wstring& htmlPath, const SupportRequest& request,
                                    const SupportSources& sources);
