#include "tooling/quotation/exchange/QuotationSnapshots.h"

#include <algorithm>
#include <optional>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/strings/MString.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Registry.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"

namespace quotation {

namespace {

const wchar_t* const kQuotationKey = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\";
const wchar_t* const kTemporaryValue = L"Snapshot: temporary";
// Pictures go through memory in pieces of this size both ways.
constexpr int64_t kChunk = 10240;
constexpr unsigned kReplacePictureText = 44714;

bool Exists(const std::wstring& path) { return !path.empty() && MFileName(path.c_str()).DOES_EXIST(); }

bool WriteText(MFile& file, const std::wstring& text)
{
    const std::string ansi = hvn::win::WideToAnsi(text);
    const int32_t size = int32_t(ansi.size());
    return file.WRITE(&size, 1) == 1 && file.WRITE(ansi.data(), unsigned(size)) == unsigned(size);
}

// A text's byte count is trusted only as far as the section still holds bytes.
bool ReadText(MFile& file, int64_t end, std::wstring& text)
{
    int32_t size = 0;
    if (file.READ(&size, 1) != 1 || size < 0 || size > end - file.TELL())
        return false;
    std::string ansi(size_t(size), '\0');
    if (size > 0 && file.READ(ansi.data(), unsigned(size)) != unsigned(size))
        return false;
    text = hvn::win::AnsiToWide(ansi);
    return true;
}

// The picture's bytes; none when it cannot be opened.
std::optional<std::string> ReadPicture(const std::wstring& path)
{
    MFile picture;
    if (path.empty() || !picture.OPEN_READ(MFileName(path.c_str())))
        return std::nullopt;
    std::string bytes;
    char chunk[kChunk];
    for (;;) {
        const unsigned got = picture.READ(chunk, unsigned(kChunk));
        bytes.append(chunk, got);
        if (got < kChunk)
            break;
    }
    picture.CLOSE();
    return bytes;
}

std::wstring BaseName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring base = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // A drive letter alone ("C:name") is no folder of ours either.
    if (base.size() >= 2 && base[1] == L':')
        base = base.substr(2);
    return base == L"." || base == L".." ? std::wstring() : base;
}

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// What one reading of the section keeps across its snapshots.
struct Reading {
    std::optional<std::wstring> folder;
    bool missingShown = false;
};

// The stored picture bytes into the chosen folder. False (with the message) fails the load.
bool ReadPictureBytes(MFile& file, int64_t end, Reading& reading, MPricoraSnapshot& snapshot, std::wstring& error)
{
    if (!reading.folder) {
        std::wstring folder = FolderOf(snapshot.pictureFile);
        if (!Prompts().ChooseFolder(ResourceText(35362), folder)) {
            error = ResourceText(35363);
            return false;
        }
        reading.folder = folder;
    }
    // Only the plain name of the stored path is taken: the file cannot steer the picture
    // out of the chosen folder.
    std::wstring base = BaseName(snapshot.pictureFile);
    if (base.empty())
        base = BaseName(snapshot.name).empty() ? L"snap.jpg" : BaseName(snapshot.name) + L".jpg";
    snapshot.pictureFile = JoinFolder(*reading.folder, base);
    snapshot.pictureSaved = Exists(snapshot.pictureFile);
    int32_t size = 0;
    if (file.READ(&size, 1) != 1 || size < 0 || size > end - file.TELL()) {
        error = ResourceText(35364);
        return false;
    }
    if (size == 0)
        return true;
    const bool replace =
        !snapshot.pictureSaved ||
        Prompts().Ask(hvn::win::FormatW(ResourceText(34835).c_str(), snapshot.pictureFile.c_str()), false) ==
            PromptAnswer::Yes;
    MFile picture;
    if (replace && !picture.OPEN_WRITE(MFileName(snapshot.pictureFile.c_str()))) {
        error = ResourceText(35364);
        return false;
    }
    char chunk[kChunk];
    for (int64_t left = size; left > 0;) {
        const unsigned want = unsigned(std::min(left, kChunk));
        const unsigned got = file.READ(chunk, want);
        if (got == 0)
            break;
        if (replace && picture.WRITE(chunk, got) != got) {
            error = ResourceText(35364);
            return false;
        }
        left -= got;
    }
    if (replace) {
        picture.CLOSE();
        if (picture.GET_RESULT() != 0) {
            error = ResourceText(35364);
            return false;
        }
        snapshot.pictureSaved = true;
        snapshot.pictureOwned = true;
    }
    return true;
}

void DeleteOwnedTemporaryPicture(const MPricoraSnapshot& snapshot)
{
    if (snapshot.temporary && snapshot.pictureSaved && snapshot.pictureOwned && !BaseName(snapshot.pictureFile).empty() &&
        Exists(snapshot.pictureFile))
        MFileName(snapshot.pictureFile.c_str()).REMOVE();
}

} // namespace

std::wstring JoinFolder(const std::wstring& folder, const std::wstring& name)
{
    // The folder's own separator joins the name.
    std::wstring path = folder;
    const size_t separator = folder.find_last_of(L"\\/");
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += separator == std::wstring::npos ? L'\\' : folder[separator];
    return path + name;
}

std::wstring NextSnapshotName(const std::vector<MPricoraSnapshot>& snapshots)
{
    auto taken = [&snapshots](const std::wstring& name) {
        return std::any_of(snapshots.begin(), snapshots.end(),
                           [&name](const MPricoraSnapshot& snapshot) { return EqualNoCase(snapshot.name, name); });
    };
    const std::wstring base = L"snap";
    if (!taken(base))
        return base;
    for (unsigned counter = 0;; ++counter) {
        std::wstring name = hvn::win::FormatW(L"%s%u", base.c_str(), counter);
        if (!taken(name))
            return name;
    }
}

bool TemporarySnapshotDefault()
{
    MString text;
    return text.LOAD_REG_STRING(HKEY_CURRENT_USER, kQuotationKey, kTemporaryValue) && text.C_STR() &&
           std::wstring(text.C_STR()) == L"1";
}

void SaveTemporarySnapshotDefault(bool temporary)
{
    MString(temporary ? L"1" : L"0").SAVE_REG_STRING(HKEY_CURRENT_USER, kQuotationKey, kTemporaryValue);
}

bool RenameSnapshot(std::vector<MPricoraSnapshot>& snapshots, size_t index, const std::wstring& name,
                    std::wstring& error)
{
    if (index >= snapshots.size())
        return false;
    if (EqualNoCase(snapshots[index].name, name))
        return true;
    for (size_t i = 0; i < snapshots.size(); ++i)
        if (i != index && EqualNoCase(snapshots[i].name, name)) {
            error = ResourceText(35343);
            return false;
        }
    snapshots[index].name = name;
    return true;
}

void RemoveSnapshot(std::vector<MPricoraSnapshot>& snapshots, size_t index)
{
    if (index >= snapshots.size())
        return;
    DeleteOwnedTemporaryPicture(snapshots[index]);
    snapshots.erase(snapshots.begin() + std::ptrdiff_t(index));
}

void ClearSnapshots(std::vector<MPricoraSnapshot>& snapshots)
{
    for (const MPricoraSnapshot& snapshot : snapshots)
        DeleteOwnedTemporaryPicture(snapshot);
    snapshots.clear();
}

bool MoveSnapshotPicture(MPricoraSnapshot& snapshot, const std::wstring& newPath, bool markMoved)
{
    if (newPath == snapshot.pictureFile)
        return true;
    // A file already there may be the user's own: it is replaced only when the user says so.
    if (Exists(newPath) && !Prompts().Confirm(ResourceText(kReplacePictureText) + L"\n" + newPath))
        return false;
    if (snapshot.pictureSaved && Exists(snapshot.pictureFile)) {
        // The old picture stays when the copy fails: nothing is lost.
        if (!MFileName(newPath.c_str()).COPY_FILE(MFileName(snapshot.pictureFile.c_str())))
            return false;
        // A picture the user pointed at stays where it is; only this program's own goes.
        if (snapshot.pictureOwned)
            MFileName(snapshot.pictureFile.c_str()).REMOVE();
        snapshot.pictureOwned = true;
    }
    snapshot.pictureFile = newPath;
    if (markMoved)
        snapshot.pictureMoved = true;
    return true;
}

bool WriteSnapshots(const std::vector<MPricoraSnapshot>& snapshots, std::wstring& error, MFile& file)
{
    const int32_t count =
        int32_t(std::count_if(snapshots.begin(), snapshots.end(), [](const MPricoraSnapshot& s) { return !s.temporary; }));
    if (file.WRITE(&count, 1) != 1) {
        error = ResourceText(35365);
        return false;
    }
    for (const MPricoraSnapshot& snapshot : snapshots) {
        if (snapshot.temporary)
            continue;
        const unsigned char flags[3] = {0, static_cast<unsigned char>(snapshot.pictureSaved), static_cast<unsigned char>(snapshot.pictureMoved)};
        const unsigned char follows = 1;
        if (!WriteText(file, snapshot.description)) {
            error = ResourceText(35344);
            return false;
        }
        if (!WriteText(file, snapshot.name) || !WriteText(file, snapshot.description2)) {
            error = ResourceText(35345);
            return false;
        }
        if (!WriteText(file, snapshot.pictureFile)) {
            error = ResourceText(35346);
            return false;
        }
        for (int i = 0; i < 3; ++i)
            if (file.WRITE(&flags[i], 1) != 1) {
                error = ResourceText(35347 + unsigned(i));
                return false;
            }
        if (file.WRITE(&follows, 1) != 1) {
            error = ResourceText(35350);
            return false;
        }
        // A snapshot without a picture is written empty; a picture that is gone is told and
        // written empty too: the rest of the quotation is saved.
        std::optional<std::string> bytes =
            snapshot.pictureSaved ? ReadPicture(snapshot.pictureFile) : std::optional<std::string>(std::string());
        if (!bytes) {
            Prompts().ShowMessage(hvn::win::FormatW(ResourceText(34128).c_str(), snapshot.pictureFile.c_str()));
            bytes.emplace();
        }
        const int32_t size = int32_t(bytes->size());
        if (file.WRITE(&size, 1) != 1) {
            error = ResourceText(35351);
            return false;
        }
        if (file.WRITE(bytes->data(), unsigned(size)) != unsigned(size)) {
            error = ResourceText(35352);
            return false;
        }
    }
    error.clear();
    return true;
}

bool ReadSnapshots(std::wstring& error, std::vector<MPricoraSnapshot>& snapshots, MFile& file, int64_t end)
{
    int32_t count = 0;
    // Each snapshot takes at least its four text sizes, flags and picture size.
    if (file.READ(&count, 1) != 1 || count < 0 || int64_t(count) * 24 > end - file.TELL()) {
        error = ResourceText(35366);
        return false;
    }
    std::vector<MPricoraSnapshot> read(static_cast<size_t>(count));
    Reading reading;
    for (MPricoraSnapshot& snapshot : read) {
        if (!ReadText(file, end, snapshot.description)) {
            error = ResourceText(35354);
            return false;
        }
        if (!ReadText(file, end, snapshot.name) || !ReadText(file, end, snapshot.description2)) {
            error = ResourceText(35355);
            return false;
        }
        if (!ReadText(file, end, snapshot.pictureFile)) {
            error = ResourceText(35356);
            return false;
        }
        // Temporary, the stored picture flag, moved and the picture marker, each with its message.
        unsigned char flags[4] = {};
        for (unsigned i = 0; i < 4; ++i)
            if (file.READ(&flags[i], 1) != 1) {
                error = ResourceText(35357 + i);
                return false;
            }
        const unsigned char moved = flags[2], follows = flags[3];
        // A file never makes a snapshot temporary: that would delete its picture later.
        snapshot.temporary = false;
        snapshot.pictureMoved = moved != 0;
        // Without its bytes the stored path is only a name: a file of the same path on this
        // computer is not taken for the picture (a later save would carry it away).
        snapshot.pictureSaved = false;
        if (follows != 0 && !ReadPictureBytes(file, end, reading, snapshot, error))
            return false;
        if (!snapshot.pictureSaved && !reading.missingShown) {
            reading.missingShown = true;
            Prompts().ShowMessage(L"Not all snapshots loaded have corresponding jpeg file");
        }
    }
    ClearSnapshots(snapshots);
    snapshots = std::move(read);
    error.clear();
    return true;
}

} // namespace quotation
