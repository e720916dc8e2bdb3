// tools/archive_writer.cpp — byte-exact output helpers and the CMP archive writer.
#define CF_HOST_NAMES
#include "tools/archive_writer.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Builds binary data in a caller's byte vector, integers low byte first whatever the host's byte
// order. Apart from bw_PutU32, which overwrites in place, the bw_ output helpers append, so call
// order is the layout; arcw_Build uses them, and two functions reach the host's disk, returning 0
// on failure.
void bw_U8(Bytes& out, u32 v) { out.push_back(u8(v)); }

void bw_U16(Bytes& out, u32 v)
{
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
}

void bw_U32(Bytes& out, u32 v)
{
    for (int i = 0; i < 4; i++) out.push_back(u8(v >> (8 * i)));
}

void bw_I32(Bytes& out, i32 v) { bw_U32(out, u32(v)); }

void bw_Zero(Bytes& out, size_t n) { out.insert(out.end(), n, 0); }

void bw_Append(Bytes& out, const Bytes& more) { bw_Raw(out, more.data(), more.size()); }

// Grown, then copied: GCC 12 at -O3 takes a vector insert of a known-size array for an overflow.
void bw_Raw(Bytes& out, const void* data, size_t n)
{
    // An empty vector's data() may be null, which memcpy must not get even for zero bytes.
    if (!n) return;
    size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, data, n);
}

void bw_Name(Bytes& out, const char* name, int size)
{
    size_t n = name ? strlen(name) : 0;
    if (n > size_t(size - 1)) n = size_t(size - 1);
    out.insert(out.end(), name, name + n);
    bw_Zero(out, size_t(size) - n);
}

void bw_PutU32(Bytes& out, size_t at, u32 v)
{
    // The vector does not grow here, so bytes at to at + 3 must already exist.
    for (int i = 0; i < 4; i++) out[at + i] = u8(v >> (8 * i));
}

int bw_WriteHostFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    size_t n = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    // Buffered bytes may fail only when flushed, so fclose counts too.
    int ok = fclose(f) == 0 && n == bytes.size();
    return ok;
}

int bw_MakeHostFolders(const std::string& path)
{
    // Starting at 1 skips a leading slash: "/a/b" tries "/a", then "/a/b".
    for (size_t i = 1; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            struct stat st;
            if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0755) != 0) return 0;
        }
    }
    return 1;
}

Bytes arcw_Build(const std::vector<ArchiveMember>& members)
{
    Bytes out;
    u32 offset = 0;
    for (size_t i = 0; i < members.size() && i < 64; i++) {
        // A name of 24 characters fills its field without a NUL.
        const std::string& name = members[i].name;
        size_t n = name.size() < 24 ? name.size() : 24;
        out.insert(out.end(), name.begin(), name.begin() + long(n));
        bw_Zero(out, 24 - n);
        bw_U32(out, u32(members[i].data.size()));
        bw_U32(out, offset);
        offset += u32(members[i].data.size());
    }
    // 64 entries of 32 bytes fill 2048 exactly; the cap keeps this subtraction from wrapping.
    bw_Zero(out, 2048 - out.size());
    // Same order and cap as the directory, or offsets would mismatch: sizes 10 and 5 give offsets
    // 0 and 10.
    for (size_t i = 0; i < members.size() && i < 64; i++) bw_Append(out, members[i].data);
    return out;
}
