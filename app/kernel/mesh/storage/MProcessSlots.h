#pragma once
// Per-process slot numbers for families of temporary files that several processes share
// (the on-disk mesh store, snapshot files). A process holds its slot through a lock file
// ("<base><n>.lock", held with flock for its whole life) in a private folder of the user;
// the kernel releases the lock when the process dies, so a slot whose lock nobody holds
// belongs to no running process and its files may go. As the process ends it gives its
// slots' lock files back and removes the folders it asked for that it left empty, so a
// program that is done leaves nothing of these families behind.
#include <cstdint>
#include <string>

namespace StlProcessSlots {

// The user's own folder `name` under the temporary folder (mode 0700, not a link),
// created when missing, ending in '/'. When the name is taken by something that is not
// ours, "<name><uid>" is tried; empty when neither can be had.
std::string PrivateTempFolder(const std::string& name);

// Claims the first slot from 1 up whose lock is free and keeps its lock open for the life
// of the process; a slot someone else took meanwhile is skipped. 0 when none can be had.
// A folder another process removed meanwhile (as it ended) is made anew.
uint32_t ClaimSlot(const std::string& folder, const std::string& base);

// Whether a running process holds the slot's lock. The lock file of a slot nobody holds
// is removed.
bool IsSlotAlive(const std::string& folder, const std::string& base, uint32_t slot);

// "<prefix><a>_<b><suffix>" with two plain decimal numbers (leading zeros allowed) that
// fit in 32 bits; anything else is false.
bool ParseSlotFileName(const char* name, const char* prefix, uint32_t& a, uint32_t& b, const char* suffix);

// Gives the claimed slots' locks back and removes the private folders handed out that are
// empty, the later ones first (a folder may hold another's lock). Runs by itself as the
// process ends, after the static objects (which may hold files in the folders) are gone.
void ReleaseProcessSlots();

// Deletes the path only when it is a plain file of this user (never a folder or a link).
bool RemoveOwnFile(const std::string& path);

} // namespace StlProcessSlots
