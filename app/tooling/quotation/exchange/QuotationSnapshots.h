#pragma once
// Snapshots of a quotation: named pictures of the 3D view kept with it, each picture a JPEG
// side file. The tooling exchange file carries them with the pictures' bytes; reading one
// writes the pictures out again into a folder the user picks.
#include <cstdint>
#include <string>
#include <vector>

class MFile;

struct MPricoraSnapshot {
    std::wstring name, pictureFile, description;
    // The picture file exists and belongs to the snapshot.
    bool pictureSaved = false;
    // The description as it was when the snapshot was taken.
    std::wstring description2;
    // Never saved; its picture goes with it.
    bool temporary = false;
    // The picture was moved to a path the user chose.
    bool pictureMoved = false;
    // This program wrote the picture: only such a file is ever deleted with the snapshot.
    bool pictureOwned = false;
};

namespace quotation {

// The name after the folder, joined by the folder's own separator ("\\" when it has none).
std::wstring JoinFolder(const std::wstring& folder, const std::wstring& name);
// "snap" while no snapshot bears that name (in any case), else "snap" with the smallest
// free counter from 0.
std::wstring NextSnapshotName(const std::vector<MPricoraSnapshot>& snapshots);
// The user's default for new snapshots' temporary flag ("Snapshot: temporary", "1" true).
bool TemporarySnapshotDefault();
void SaveTemporarySnapshotDefault(bool temporary);

// False with message 35343 when another snapshot bears the name in any case.
bool RenameSnapshot(std::vector<MPricoraSnapshot>& snapshots, size_t index, const std::wstring& name,
                    std::wstring& error);
// Removes the snapshot; a temporary one's picture is deleted when this program wrote it.
void RemoveSnapshot(std::vector<MPricoraSnapshot>& snapshots, size_t index);
void ClearSnapshots(std::vector<MPricoraSnapshot>& snapshots);
// Moves the picture and makes the new path the snapshot's. A file at the new path is
// replaced only when the user agrees; the old picture is deleted only when this program
// wrote it. False when refused or when the picture could not be copied there.
bool MoveSnapshotPicture(MPricoraSnapshot& snapshot, const std::wstring& newPath, bool markMoved);

// The snapshot section: the non-temporary snapshots with their pictures' bytes. A picture
// that cannot be opened is shown (message 34128) and written empty. False with the message
// of the failing step.
bool WriteSnapshots(const std::vector<MPricoraSnapshot>& snapshots, std::wstring& error, MFile& file);
// Reads the section up to `end` (the position after its last byte) into `snapshots`. The
// pictures go under their plain names into one folder the user picks once; an existing
// file is replaced only when the user agrees. False with the message of the failing step;
// the snapshots are then left as they were.
bool ReadSnapshots(std::wstring& error, std::vector<MPricoraSnapshot>& snapshots, MFile& file, int64_t end);

} // namespace quotation
