// compat/file.h — the game's Windows file names on this machine: the C runtime's file calls
// resolved through the user, data and CD folders.
//
// Name rules (every call below that takes a name):
// - '\' and '/' are separators; each element matches the real directory entries without regard
//   to ASCII case (an exact match wins; otherwise the first match in byte order).
// - Reads look in the user folder, then the data folder, then the CD folder (when one is set).
// - Writes go into the user folder, creating the folders along the name.
// - "C:\QUILHAVN.REC", "c:\error.log" (any drive letter) map into the user folder; the CD drive
//   (CF_CD_DRIVE, only while a CD folder is set) maps onto the CD folder, which is never written.
// - A name that would leave its folder ("..", "\x", "\\server\x", "/x") or is empty is refused:
//   the call fails (null, -1 or 0 as the call reports failure) and no file is touched.
// - A file opened "w" or "w+" is written under a temporary name beside its final name; fclose
//   flushes it and renames it over the final name, so a crash never leaves half a file.
// - "r+" and "a"/"a+" update the user folder's copy; a file that exists only in the data or CD
//   folder is first copied into the user folder.
//
// Folders come from the environment, read again on every call:
//   data folder QUILLHAVEN_DATA (default: the working folder),
//   user folder QUILLHAVEN_HOME (default: $XDG_DATA_HOME/quillhaven, or ~/.local/share/quillhaven),
//   CD folder   QUILLHAVEN_CD (unset or empty: no CD).
//
// Game code writes fopen, fclose, remove, rename, _mkdir / mkdir, _stat as the Windows C runtime
// reads; the macros at the end send those names here. fread, fwrite, fseek, ftell, fgets, fprintf
// stay the standard calls on the FILE* this layer returns. compat code that works with host paths
// (from cf_ResolveRead / cf_ResolveWrite) defines CF_HOST_NAMES before including this header, or
// writes (fopen)(path, mode) to reach the host call; so does a file that uses std::filesystem's
// remove or rename.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>

#include "foundation/types.h"

// SetFileAttributesA attribute bits (the real values).
constexpr u32 FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr u32 FILE_ATTRIBUTE_NORMAL = 0x00000080;

// The drive letter that stands for the CD folder while one is set.
constexpr char CF_CD_DRIVE = 'D';

// Room for any host path this layer returns.
constexpr int CF_PATH_MAX = 4096;

// File status, as the C runtime's _stat fills it; declare it as "struct _stat st;".
// glibc spells st_mtime as st_mtim.tv_sec, so the field is laid out to match that spelling.
struct cf_stat {
    i64 st_size;   // bytes
    struct {
        i64 tv_sec;
    } st_mtim;     // st_mtime: seconds since 1970-01-01 UTC
    u32 st_mode;   // CF_S_IFDIR or CF_S_IFREG
};
#ifndef st_mtime
#define st_mtime st_mtim.tv_sec
#endif
constexpr u32 CF_S_IFDIR = 0x4000;
constexpr u32 CF_S_IFREG = 0x8000;

// The folders, as host paths (never with a trailing '/'). cf_CdFolder is null when no CD is set.
// The text is valid until the next call of the same getter on the same thread.
const char* cf_UserFolder();
const char* cf_DataFolder();
const char* cf_CdFolder();

// Host path of an existing file or folder for reading (user, data, CD folder in turn).
// 1 found (out holds the path), 0 not found, -1 refused (or out too small).
int cf_ResolveRead(const char* name, char* out, int outSize);

// Host path in the user folder for writing; the folders along the name are created, the last
// element is not. Existing elements keep their real spelling. 1 ok, 0 a folder could not be made,
// -1 refused (or out too small).
int cf_ResolveWrite(const char* name, char* out, int outSize);

// The C runtime's calls with the rules above. Results as the C runtime gives them: null / EOF /
// -1 on failure with errno set (EACCES for a refused name, ENOENT for a missing one).
FILE* cf_fopen(const char* name, const char* mode);
int cf_fclose(FILE* file);                         // 0, or EOF (a rewrite is then not applied)
int cf_remove(const char* name);                   // user folder only: 0 or -1
int cf_rename(const char* from, const char* to);   // within the user folder: 0 or -1
int cf_mkdir(const char* name);                    // 0, or -1 (errno EEXIST when it exists)
int cf_mkdir(const char* name, int mode);          // POSIX form; mode is ignored
int cf_stat(const char* name, cf_stat* out);       // 0 or -1

// FILE_ATTRIBUTE_READONLY clears the write permission of the user folder's copy, NORMAL restores
// it. A file found only in the data or CD folder is left as it is. Non-zero on success, 0 when the
// file is missing or the name refused.
int SetFileAttributesA(const char* name, u32 attributes);

#ifndef CF_HOST_NAMES
#define fopen(name, mode) cf_fopen(name, mode)
#define fclose(file)      cf_fclose(file)
#define remove(...)       cf_remove(__VA_ARGS__)
#define rename(...)       cf_rename(__VA_ARGS__)
#define _mkdir(name)      cf_mkdir(name)
#define mkdir(...)        cf_mkdir(__VA_ARGS__)
#define _stat             cf_stat
#endif
