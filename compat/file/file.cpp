// compat/file/file.cpp — Windows file names resolved through the user, data and CD folders.
#define CF_HOST_NAMES
#include "compat/file.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

// Each public call parses its name into a root and a list of elements, then resolves that list one
// way for reading and another for writing. The root decides where resolving may look: root_OVERLAY
// tries the user, data and CD folders in turn, root_USER stops after the user folder, and root_CD
// sees the CD alone and is refused for writing. Rewrites add shared state: cf_fopen records the
// temporary and final names in gRewrites, and cf_fclose takes them out to finish the job.
enum NameRoot { root_OVERLAY, root_USER, root_CD };

struct GameName {
    NameRoot root;
    std::vector<std::string> parts;   // no "", "." or ".." left
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Stops at one character so that "/" stays the root folder; "/mnt/cd//" becomes "/mnt/cd". Callers
// can then append "/" and an element without doubling the separator.
std::string TrimFolder(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* key, const char* fallback)
{
    const char* v = std::getenv(key);
    return (v && *v) ? v : fallback;
}

std::string UserFolder()
{
    const char* home = std::getenv("QUILLHAVEN_HOME");
    if (home && *home) return TrimFolder(home);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')   // relative values are to be ignored
        return TrimFolder(xdg) + "/quillhaven";
    const char* user = std::getenv("HOME");
    if (user && *user) return TrimFolder(user) + "/.local/share/quillhaven";
    return ".";
}

// 1 parsed, 0 refused.
int ParseName(const char* name, GameName* out)
{
    if (!name || !*name) return 0;
    out->root = root_OVERLAY;
    out->parts.clear();
    const char* p = name;
    if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        // With no CD folder set, the CD letter is treated like any other drive, so "D:\x" then
        // lands in the user folder.
        bool cd = std::toupper(static_cast<unsigned char>(p[0])) == CF_CD_DRIVE && !EnvOr("QUILLHAVEN_CD", "").empty();
        out->root = cd ? root_CD : root_USER;
        p += 2;
        while (IsSeparator(*p)) p++;
    } else if (IsSeparator(*p)) {
        return 0;   // rooted or network path: outside every folder
    }
    std::string part;
    // The terminator ends an element just as a separator does, so the last one is stored before
    // the loop breaks. "C:\save\.\a\..\b.dat" gives root_USER with the parts "save" and "b.dat".
    for (;; p++) {
        if (*p && !IsSeparator(*p)) {
            part += *p;
            continue;
        }
        if (part == "..") {
            // The check is made at each "..", not on the final result: "a\..\b" is accepted as
            // "b", while "a\..\..\b" is refused as soon as it climbs past the start.
            if (out->parts.empty()) return 0;
            out->parts.pop_back();
        } else if (!part.empty() && part != ".") {
            out->parts.push_back(part);
        }
        part.clear();
        if (!*p) break;
    }
    return 1;
}

bool StatPath(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st) == 0; }

bool IsFolder(const std::string& path)
{
    struct stat st;
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

// The real spelling of elem inside folder: an exact match, else the first case-blind match in
// byte order. 1 found.
int FindEntry(const std::string& folder, const std::string& elem, std::string* real)
{
    struct stat st;
    // Asking for the exact spelling first avoids reading the directory in the usual case and gives
    // an exact match priority over other spellings.
    if (StatPath(folder + "/" + elem, &st)) {
        *real = elem;
        return 1;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    bool found = false;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, elem.c_str()) != 0) continue;
        // readdir returns entries in no fixed order, so keeping the smallest name makes the choice
        // repeatable. With "Save.dat" and "SAVE.DAT" both present, "save.dat" picks "SAVE.DAT",
        // because 'A' sorts before 'a'.
        if (!found || std::strcmp(e->d_name, real->c_str()) < 0) *real = e->d_name;
        found = true;
    }
    ::closedir(dir);
    return found ? 1 : 0;
}

// Every element found inside base: 1 with the host path in out.
int ResolveIn(const std::string& base, const GameName& name, std::string* out)
{
    if (!IsFolder(base)) return 0;
    std::string path = base;
    for (size_t i = 0; i < name.parts.size(); i++) {
        if (i > 0 && !IsFolder(path)) return 0;
        std::string real;
        if (!FindEntry(path, name.parts[i], &real)) return 0;
        path += "/" + real;
    }
    *out = path;
    return 1;
}

// Which folder a read found the name in.
enum FoundIn { found_NONE, found_USER, found_OTHER };

FoundIn ResolveReadName(const GameName& name, std::string* out)
{
    if (name.root == root_CD)
        return ResolveIn(TrimFolder(EnvOr("QUILLHAVEN_CD", "")), name, out) ? found_OTHER : found_NONE;
    if (ResolveIn(UserFolder(), name, out)) return found_USER;
    if (name.root == root_USER) return found_NONE;
    if (ResolveIn(TrimFolder(EnvOr("QUILLHAVEN_DATA", ".")), name, out)) return found_OTHER;
    std::string cd = EnvOr("QUILLHAVEN_CD", "");
    if (!cd.empty() && ResolveIn(TrimFolder(cd), name, out)) return found_OTHER;
    return found_NONE;
}

int MakeFolder(const std::string& path)
{
    // Trying mkdir first and sorting out EEXIST afterwards also copes with another process making
    // the folder at the same moment.
    if (::mkdir(path.c_str(), 0777) == 0) return 1;
    if (errno != EEXIST) return 0;
    if (IsFolder(path)) return 1;
    errno = ENOTDIR;   // a file stands where the folder should be
    return 0;
}

// The host folders along an absolute or relative host path, made when missing.
int MakeFolders(const std::string& path)
{
    // The search starts at index 1 so that the leading '/' of an absolute path is not taken as an
    // empty folder name. "/a/b/c" makes "/a", "/a/b" and then the whole path.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (!MakeFolder(path.substr(0, at))) return 0;
    return MakeFolder(path);
}

// 1 ok, 0 a folder could not be made, -1 refused (the CD is never written).
int ResolveWriteName(const GameName& name, std::string* out)
{
    if (name.root == root_CD) return -1;
    std::string path = UserFolder();
    if (!MakeFolders(path)) return 0;
    for (size_t i = 0; i < name.parts.size(); i++) {
        std::string real;
        // An element with no match keeps the caller's spelling; a match in another case is reused,
        // so writing "SAVE\x" goes into an existing "save" folder instead of making a second one.
        if (!FindEntry(path, name.parts[i], &real)) real = name.parts[i];
        path += "/" + real;
        if (i + 1 < name.parts.size() && !MakeFolder(path)) return 0;
    }
    *out = path;
    return 1;
}

int CopyOut(const std::string& path, char* out, int outSize)
{
    // The length must be below outSize to leave room for the terminator: a buffer of 4096 holds at
    // most 4095 characters.
    if (!out || outSize <= 0 || path.size() >= static_cast<size_t>(outSize)) return -1;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

// Tests the owner's write bit, the one SetFileAttributesA changes. A missing file is not
// read-only, so new files pass.
bool IsReadOnly(const std::string& path)
{
    struct stat st;
    return StatPath(path, &st) && !(st.st_mode & S_IWUSR);
}

// Files open for a rewrite: written under temp, renamed to final by fclose.
constexpr int REWRITE_SLOTS = 64;

struct Rewrite {
    FILE* file;   // null: slot free
    std::string temp;
    std::string final;
};

Rewrite gRewrites[REWRITE_SLOTS];
// Guards gRewrites, both the search for a slot and the change to it.
std::mutex gRewriteLock;
std::atomic<unsigned> gTempSerial{ 0 };

// The temporary name sits in the same folder as the final one, so the later rename stays within
// one file system. The process id separates running programs and the serial separates calls:
// "/u/a.dat" may become "/u/a.dat.4321-0.tmp".
std::string TempNameFor(const std::string& final)
{
    return final + "." + std::to_string(::getpid()) + "-" + std::to_string(gTempSerial++) + ".tmp";
}

// fflush must come before fsync: the first hands the C library's buffer to the system, the second
// pushes that to the disk. ferror also catches a write that failed earlier without the caller
// noticing.
bool FlushToDisk(FILE* f) { return std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0 && !std::ferror(f); }

// src copied to dst by way of a temporary name. 1 ok.
int CopyFile(const std::string& src, const std::string& dst)
{
    FILE* in = std::fopen(src.c_str(), "rb");
    if (!in) return 0;
    std::string temp = TempNameFor(dst);
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return 0;
    }
    char block[65536];
    bool ok = true;
    size_t n;
    while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0) ok = std::fwrite(block, 1, n, out) == n;
    // fread returns 0 for an error as well as for the end of the file, so ferror tells a complete
    // copy from a cut-off one.
    ok = ok && !std::ferror(in) && FlushToDisk(out);
    std::fclose(in);
    // fclose stands first in the expression so that the stream is closed even when ok is already
    // false.
    ok = std::fclose(out) == 0 && ok;
    if (ok && std::rename(temp.c_str(), dst.c_str()) == 0) return 1;
    ::unlink(temp.c_str());
    return 0;
}

FILE* Fail(int error)
{
    errno = error;
    return nullptr;
}

}   // namespace

const char* cf_UserFolder()
{
    thread_local std::string text;
    text = UserFolder();
    return text.c_str();
}

const char* cf_DataFolder()
{
    thread_local std::string text;
    text = TrimFolder(EnvOr("QUILLHAVEN_DATA", "."));
    return text.c_str();
}

const char* cf_CdFolder()
{
    thread_local std::string text;
    text = EnvOr("QUILLHAVEN_CD", "");
    if (text.empty()) return nullptr;
    text = TrimFolder(text);
    return text.c_str();
}

int cf_ResolveRead(const char* name, char* out, int outSize)
{
    GameName parsed;
    if (!ParseName(name, &parsed)) return -1;
    std::string path;
    if (ResolveReadName(parsed, &path) == found_NONE) return 0;
    return CopyOut(path, out, outSize);
}

int cf_ResolveWrite(const char* name, char* out, int outSize)
{
    GameName parsed;
    if (!ParseName(name, &parsed)) return -1;
    std::string path;
    int rc = ResolveWriteName(parsed, &path);
    if (rc != 1) return rc;
    return CopyOut(path, out, outSize);
}

FILE* cf_fopen(const char* name, const char* mode)
{
    if (!mode || !std::strchr("rwa", mode[0])) return Fail(EINVAL);
    GameName parsed;
    if (!ParseName(name, &parsed)) return Fail(EACCES);
    bool update = std::strchr(mode, '+') != nullptr;

    if (mode[0] == 'r' && !update) {
        std::string path;
        if (ResolveReadName(parsed, &path) == found_NONE) return Fail(ENOENT);
        if (IsFolder(path)) return Fail(EACCES);
        return std::fopen(path.c_str(), mode);
    }

    std::string path;
    int rc = ResolveWriteName(parsed, &path);
    if (rc != 1) return Fail(rc < 0 ? EACCES : ENOENT);
    // The read-only test is needed for "w" because renaming over a file depends on the folder's
    // permissions, not the file's; without it a protected file would be replaced.
    if (parsed.parts.empty() || IsFolder(path) || IsReadOnly(path)) return Fail(EACCES);

    if (mode[0] != 'w') {
        // Updates work on the user folder's copy, made from the data or CD folder's file.
        struct stat st;
        if (!StatPath(path, &st)) {
            std::string source;
            // The user folder has no such file at this point, so a match comes from the data or CD
            // folder. When nothing is found, "r+" fails, while "a" goes on and lets fopen create
            // the file.
            if (ResolveReadName(parsed, &source) != found_NONE) {
                if (!CopyFile(source, path)) return Fail(EIO);
            } else if (mode[0] == 'r') {
                return Fail(ENOENT);
            }
        }
        return std::fopen(path.c_str(), mode);
    }

    // Held until the slot is filled, so two threads cannot pick the same free one.
    std::lock_guard<std::mutex> hold(gRewriteLock);
    Rewrite* slot = nullptr;
    for (Rewrite& r : gRewrites)
        if (!r.file) {
            slot = &r;
            break;
        }
    if (!slot) return Fail(EMFILE);
    std::string temp = TempNameFor(path);
    // Until cf_fclose renames the temporary file, reads of the final name still see the old
    // contents, if there were any.
    FILE* f = std::fopen(temp.c_str(), mode);
    if (!f) return nullptr;
    slot->file = f;
    slot->temp = temp;
    slot->final = path;
    return f;
}

int cf_fclose(FILE* file)
{
    if (!file) {
        errno = EINVAL;
        return EOF;
    }
    std::string temp, final;
    {
        std::lock_guard<std::mutex> hold(gRewriteLock);
        for (Rewrite& r : gRewrites)
            if (r.file == file) {
                temp = r.temp;
                final = r.final;
                // The slot is freed before the stream is closed, because the library may hand the
                // same FILE address to another fopen right afterwards, which would then match a
                // stale entry.
                r = Rewrite{};
                break;
            }
    }
    // An occupied slot has a non-empty temporary name, so an empty one means the stream was opened
    // for reading, updating or appending and needs only a plain close.
    if (temp.empty()) return std::fclose(file);
    bool ok = FlushToDisk(file);
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), final.c_str()) == 0) return 0;
    ::unlink(temp.c_str());
    return EOF;
}

int cf_remove(const char* name)
{
    GameName parsed;
    if (!ParseName(name, &parsed) || parsed.root == root_CD || parsed.parts.empty()) {
        errno = EACCES;
        return -1;
    }
    std::string path;
    // Only the user folder is searched. Once its copy is gone, a file of the same name in the data
    // or CD folder becomes visible to reads again.
    if (!ResolveIn(UserFolder(), parsed, &path)) {
        errno = ENOENT;
        return -1;
    }
    if (IsFolder(path)) {
        errno = EACCES;
        return -1;
    }
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

int cf_rename(const char* from, const char* to)
{
    GameName src, dst;
    if (!ParseName(from, &src) || !ParseName(to, &dst) || src.root == root_CD || dst.root == root_CD ||
        src.parts.empty() || dst.parts.empty()) {
        errno = EACCES;
        return -1;
    }
    std::string srcPath, dstPath;
    // The source is looked up before the target is resolved, so a missing source fails without
    // creating folders for the target.
    if (!ResolveIn(UserFolder(), src, &srcPath)) {
        errno = ENOENT;
        return -1;
    }
    if (ResolveWriteName(dst, &dstPath) != 1) {
        errno = EACCES;
        return -1;
    }
    struct stat a, b;
    if (StatPath(dstPath, &b)) {
        // An existing target is refused, as on Windows, unless it is the source itself (a change
        // of case): then the new spelling is used.
        if (!StatPath(srcPath, &a) || a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
            errno = EEXIST;
            return -1;
        }
        // Resolving the target found the source's old spelling, so the last element is put back as
        // the caller wrote it: "/u/save.dat" with "SAVE.DAT" becomes "/u/SAVE.DAT".
        dstPath = dstPath.substr(0, dstPath.rfind('/') + 1) + dst.parts.back();
    }
    return std::rename(srcPath.c_str(), dstPath.c_str()) == 0 ? 0 : -1;
}

int cf_mkdir(const char* name)
{
    GameName parsed;
    if (!ParseName(name, &parsed) || parsed.root == root_CD || parsed.parts.empty()) {
        errno = EACCES;
        return -1;
    }
    std::string path;
    // A folder that exists only in the data or CD folder does not count as existing here; it is
    // made in the user folder.
    if (ResolveIn(UserFolder(), parsed, &path)) {
        errno = EEXIST;
        return -1;
    }
    if (ResolveWriteName(parsed, &path) != 1) {
        errno = ENOENT;
        return -1;
    }
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : -1;
}

int cf_mkdir(const char* name, int) { return cf_mkdir(name); }

int cf_stat(const char* name, struct cf_stat* out)
{
    GameName parsed;
    if (!ParseName(name, &parsed)) {
        errno = EACCES;
        return -1;
    }
    std::string path;
    struct stat st;
    if (ResolveReadName(parsed, &path) == found_NONE || !StatPath(path, &st)) {
        errno = ENOENT;
        return -1;
    }
    out->st_size = st.st_size;
    out->st_mtim.tv_sec = st.st_mtim.tv_sec;
    // Anything that is not a folder is reported as a regular file.
    out->st_mode = S_ISDIR(st.st_mode) ? CF_S_IFDIR : CF_S_IFREG;
    return 0;
}

int SetFileAttributesA(const char* name, u32 attributes)
{
    GameName parsed;
    if (!ParseName(name, &parsed)) return 0;
    std::string path;
    FoundIn where = ResolveReadName(parsed, &path);
    if (where == found_NONE) return 0;
    if (where != found_USER) return 1;
    struct stat st;
    if (!StatPath(path, &st)) return 0;
    mode_t mode = st.st_mode & 07777;
    // Clearing removes write permission for owner, group and others, but restoring gives it back
    // to the owner alone: 0664 becomes 0444 and then 0644.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    return ::chmod(path.c_str(), mode) == 0 ? 1 : 0;
}
