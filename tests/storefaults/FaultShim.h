// In-process control of the file fault injector (FaultShim.cpp) for tests linked with it.
//   wsfault_set("full", dir.c_str());   // every write under dir fails with ENOSPC
//   wsfault_clear();                    // back to normal
// Modes: "full" (ENOSPC on writes and truncates), "rofs" (EROFS on opening for writing,
// creating, writing, removing and renaming), "readonly-dir" (EACCES on creating, removing and
// renaming entries; existing files stay writable), "readonly-file" (EACCES on opening that one
// file for writing).
#pragma once

extern "C" {
void wsfault_set(const char* mode, const char* path);
// SIGKILL just before the nth write, truncate or sync under the path set (0: never); counts anew.
void wsfault_kill_at(long n);
// Writes, truncates and syncs under the path since the last wsfault_kill_at / wsfault_clear.
long wsfault_writes();
void wsfault_clear();
}
