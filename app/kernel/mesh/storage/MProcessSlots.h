#pragma once
// Per-process slot numbers for families of temporary files that several processes share
// (the on-disk mesh store, snapshot files). A process holds its slot through a lock file
// ("<base><n>.lock", held with flock for its whole life) in a private folder of the user;
// the kernel releases the lock when the process dies, so a slot whose lock nobody holds
// belongs to no running process and its files may go.
#include <cstdint>
#include <string>

namespace StlProcessSlots {

// The user's own folder `name` under the temporary folder (mode 0700, not a link),
// created when missing, ending in '/'. When the name is taken by something that is not
// ours, "<name><uid>" is tried; empty when neither can be had.
std::string PrivateTempFolder(const std::string& name);

// Claims the first slot from 1 up whose lock is free and keeps its lock open for the life
// of the process; a slot someone else took meanwhile is skipped. 0 when none can be had.
uint32_t ClaimSlot(const std::string& folder, const std::string& base);

// Whether a running process holds the slot's lock.
bool IsSlotAlive(const std::string& folder, const std::string& base, uint32_t slot);

// "<prefix><a>_<b><suffix>" with two plain decimal numbers (leading zeros allowed) that
// fit in 32 bits; anything else is false.
bool ParseSlotFileName(const char* name, const char* prefix, uint32_t& a, uint32_t& b, const char* suffix);

// Deletes the path only when it is a plain file of this user (never a folder or a link).
bool RemoveOwnFile(const std::string& path);

} // namespace StlProcessSlots
