// The game's file names through the user, data and CD folders. The calls are written with the
// C runtime's names, as game code writes them.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "compat/file.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Positions in this list are the keys of saved_: SetUp records the values in this order and
// TearDown puts them back by index. A test that changes another variable has to add it here, or
// the change leaks into later tests of the same process.
const char* const kEnvNames[] = { "QUILLHAVEN_HOME", "QUILLHAVEN_DATA", "QUILLHAVEN_CD", "XDG_DATA_HOME", "HOME" };

// Each test gets its own root with a user, a data and a CD folder, and three variables point the
// layer at them. Put, Host and Entries work on the disk directly, while Game and WriteGame go
// through the layer, so a test can prepare a file on one side and check it from the other.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset variable is kept as nullopt, apart from one set to an empty string, so that
        // TearDown can unset the first and restore the second.
        for (const char* name : kEnvNames) {
            const char* v = std::getenv(name);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
        root_ = tst_TempFolder("file");
        // With an empty root the three folders below would become relative paths in the working
        // directory.
        ASSERT_FALSE(root_.empty());
        user_ = root_ / "user";
        data_ = root_ / "data";
        cd_ = root_ / "cd";
        // The user folder is not made here. It appears with the first Put or write into it, and
        // NamesThatLeaveTheFoldersAreRefused counts on its absence when it lists the root.
        fs::create_directories(data_);
        fs::create_directories(cd_);
        setenv("QUILLHAVEN_HOME", user_.c_str(), 1);
        setenv("QUILLHAVEN_DATA", data_.c_str(), 1);
        setenv("QUILLHAVEN_CD", cd_.c_str(), 1);
    }

    void TearDown() override
    {
        for (size_t i = 0; i < saved_.size(); i++) {
            if (saved_[i])
                setenv(kEnvNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kEnvNames[i]);
        }
        // Deleting the entries of a folder needs write and search rights on it, so the owner's
        // rights are added before remove_all.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }

    // Missing parent folders are made first, because ofstream creates the file but no folders.
    static void Put(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A file that cannot be opened gives an empty string, just like an empty file; a test that
    // must tell the two apart uses fs::exists.
    static std::string Host(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The whole file read through the layer, or "<missing>".
    static std::string Game(const char* name)
    {
        FILE* f = fopen(name, "rb");
        if (!f) return "<missing>";
        std::string text;
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        fclose(f);
        return text;
    }

    // Gives 1 when the open, the whole write and the close succeed. The close is evaluated first,
    // so the stream is closed even after a short write, and its result counts because a rewrite
    // reaches its real name at fclose and can still fail there.
    static int WriteGame(const char* name, const char* mode, const std::string& text)
    {
        FILE* f = fopen(name, mode);
        if (!f) return 0;
        size_t n = fwrite(text.data(), 1, text.size(), f);
        return fclose(f) == 0 && n == text.size();
    }

    static std::vector<std::string> Entries(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // A directory_iterator gives its entries in no fixed order; sorting lets the tests compare
        // whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::optional<std::string>> saved_;
    fs::path root_, user_, data_, cd_;
};

TEST_F(FileTest, ReadsFindNamesThroughTheFoldersInOrder)
{
    // The text of each file names the folder it lies in, so a read shows not just that a name was
    // found but where.
    Put(data_ / "LEV" / "MAP" / "Town.cmp", "data-town");
    Put(user_ / "Saves" / "qhn_01.qhs", "user-save");
    Put(cd_ / "MOV" / "Intro.bik", "cd-movie");
    Put(user_ / "both.TXT", "user");
    Put(data_ / "Both.txt", "data");
    Put(cd_ / "Both.txt", "cd");
    Put(data_ / "DataCd.txt", "data2");
    Put(cd_ / "datacd.txt", "cd2");

    struct Case {
        const char* name;
        const char* text;
    };
    // No folder X exists under LEV, so the X\.. pair has to be cancelled within the name; asking
    // the disk for LEV/X/.. would fail. The last row uses a file as if it were a folder, and
    // c:saves without a slash still starts at the top of the user folder.
    const Case cases[] = {
        { "LEV\\MAP\\TOWN.CMP", "data-town" },
        { "lev/map/town.cmp", "data-town" },
        { "Lev\\Map/Town.Cmp", "data-town" },
        { "LEV\\\\MAP\\.\\TOWN.CMP", "data-town" },
        { "LEV\\X\\..\\MAP\\TOWN.CMP", "data-town" },
        { "SAVES\\QHN_01.QHS", "user-save" },
        { "mov\\intro.bik", "cd-movie" },
        { "BOTH.TXT", "user" },      // the user folder comes first
        { "datacd.TXT", "data2" },   // then the data folder, then the CD
        { "C:\\SAVES\\QHN_01.QHS", "user-save" },
        { "c:saves\\qhn_01.qhs", "user-save" },
        { "c:\\LEV\\MAP\\TOWN.CMP", "<missing>" },   // a drive letter means the user folder only
        { "D:\\MOV\\INTRO.BIK", "cd-movie" },        // the CD drive means the CD folder only
        { "d:\\both.txt", "cd" },
        { "MISSING.TXT", "<missing>" },
        { "LEV\\MAP\\TOWN.CMP\\X", "<missing>" },
    };
    for (const Case& c : cases) EXPECT_EQ(Game(c.name), c.text) << c.name;
}

TEST_F(FileTest, AnExactSpellingWinsOverCaseBlindMatches)
{
    // The two names differ in case alone, so this test needs a host file system that keeps them as
    // two files. A.txt matches neither exactly; 'A' is 0x41 and 'a' is 0x61, so A.TXT is first in
    // byte order.
    Put(data_ / "a.txt", "lower");
    Put(data_ / "A.TXT", "upper");
    EXPECT_EQ(Game("a.txt"), "lower");
    EXPECT_EQ(Game("A.TXT"), "upper");
    EXPECT_EQ(Game("A.txt"), "upper");   // otherwise the first in byte order
}

TEST_F(FileTest, WithoutACdTheCdDriveIsTheUserFolder)
{
    // The folder stays on the disk with its file; just the variable that leads to it goes away.
    unsetenv("QUILLHAVEN_CD");
    Put(cd_ / "Both.txt", "cd");
    Put(user_ / "Both.txt", "user");
    EXPECT_EQ(cf_CdFolder(), nullptr);
    EXPECT_EQ(Game("D:\\BOTH.TXT"), "user");
    EXPECT_EQ(Game("both.txt"), "user");
    // Now the one Both.txt left is in the folder no variable names, so the read has to miss.
    unlink((user_ / "Both.txt").c_str());
    EXPECT_EQ(Game("both.txt"), "<missing>");
}

TEST_F(FileTest, NamesThatLeaveTheFoldersAreRefused)
{
    Put(root_ / "secret.txt", "secret");
    Put(data_ / "LEV" / "x.txt", "x");
    const char* const names[] = {
        "",
        "..\\secret.txt",
        "../secret.txt",
        "LEV\\..\\..\\secret.txt",
        "\\secret.txt",
        "/secret.txt",
        "\\\\server\\share\\secret.txt",
        "C:\\..\\secret.txt",
        "d:..\\secret.txt",
    };
    for (const char* name : names) {
        char path[CF_PATH_MAX];
        // Refusal is -1, a different answer from the 0 that a permitted but missing name gets in
        // ResolvedHostPathsForOtherModules.
        EXPECT_EQ(cf_ResolveRead(name, path, sizeof path), -1) << name;
        EXPECT_EQ(cf_ResolveWrite(name, path, sizeof path), -1) << name;
        for (const char* mode : { "rb", "wb", "r+b", "a+" }) {
            // Cleared before each open, since an EACCES left by the previous mode would satisfy
            // the check below.
            errno = 0;
            EXPECT_EQ(fopen(name, mode), nullptr) << name << " " << mode;
            EXPECT_EQ(errno, EACCES) << name << " " << mode;
        }
        struct _stat st;
        EXPECT_EQ(_stat(name, &st), -1) << name;
        EXPECT_EQ(remove(name), -1) << name;
        EXPECT_EQ(_mkdir(name), -1) << name;
        // This call follows the Win32 habit of returning 0 on failure, where the C functions above
        // return -1.
        EXPECT_EQ(SetFileAttributesA(name, FILE_ATTRIBUTE_NORMAL), 0) << name;
    }
    EXPECT_EQ(Host(root_ / "secret.txt"), "secret");
    // The list has no "user": a refused write must stop before it creates the user folder, not
    // just before it creates the file.
    EXPECT_EQ(Entries(root_), (std::vector<std::string>{ "cd", "data", "secret.txt" }));
}

TEST_F(FileTest, WritesGoToTheUserFolderCreatingFolders)
{
    // The data folder already has a Saves folder, and the new file must not be drawn into it.
    Put(data_ / "Saves" / "keep.txt", "data");
    ASSERT_TRUE(WriteGame("Saves\\Slot\\QHN_02.QHS", "wb", "save"));
    EXPECT_EQ(Host(user_ / "Saves" / "Slot" / "QHN_02.QHS"), "save");
    EXPECT_EQ(Entries(data_ / "Saves"), std::vector<std::string>{ "keep.txt" });
    EXPECT_EQ(Game("saves\\slot\\qhn_02.qhs"), "save");
}

TEST_F(FileTest, ARewriteReplacesTheExistingSpelling)
{
    // The write uses another spelling than the file on disk. Without the case-blind match there
    // would be two files afterwards, and which one a read finds would depend on the spelling it
    // used.
    Put(user_ / "Saves" / "Quillhaven.ini", "old");
    ASSERT_TRUE(WriteGame("SAVES\\QUILLHAVEN.INI", "wb", "new"));
    EXPECT_EQ(Entries(user_ / "Saves"), std::vector<std::string>{ "Quillhaven.ini" });
    EXPECT_EQ(Host(user_ / "Saves" / "Quillhaven.ini"), "new");
}

TEST_F(FileTest, ARewriteAppearsOnlyWhenClosed)
{
    Put(user_ / "QUILLHAVEN.INI", "old");
    FILE* f = fopen("Quillhaven.ini", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite("new text", 1, 8, f), 8u);
    // Flushing pushes the text out of the stream's buffer, so the old contents seen next prove
    // that the bytes went to another file and are not merely waiting in memory.
    fflush(f);
    EXPECT_EQ(Host(user_ / "QUILLHAVEN.INI"), "old");
    EXPECT_EQ(Entries(user_).size(), 2u);   // the file and its temporary twin
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(Host(user_ / "QUILLHAVEN.INI"), "new text");
    EXPECT_EQ(Entries(user_), std::vector<std::string>{ "QUILLHAVEN.INI" });
}

TEST_F(FileTest, AFailedRewriteReportsEofAndLeavesNoTemporary)
{
    FILE* f = fopen("SLOT.QHS", "wb");
    ASSERT_NE(f, nullptr);
    fwrite("new", 1, 3, f);
    // Put makes a folder named SLOT.QHS with a file in it while the stream is still open, and a
    // file cannot be renamed over a folder.
    Put(user_ / "SLOT.QHS" / "blocker", "");   // the target became a folder: the rename fails
    EXPECT_EQ(fclose(f), EOF);
    EXPECT_EQ(Entries(user_), std::vector<std::string>{ "SLOT.QHS" });
    EXPECT_TRUE(fs::is_directory(user_ / "SLOT.QHS"));
}

TEST_F(FileTest, UpdatesWorkOnAUserCopyOfTheDataFile)
{
    // Opening for update copies the data file into the user folder under the spelling the game
    // used, so QUILLHAVEN.INI appears there beside the untouched Quillhaven.ini. Two bytes written
    // at offset 2 turn 0123456789 into 01AB456789.
    Put(data_ / "Quillhaven.ini", "0123456789");
    FILE* f = fopen("QUILLHAVEN.INI", "r+b");
    ASSERT_NE(f, nullptr);
    fseek(f, 2, SEEK_SET);
    fwrite("AB", 1, 2, f);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(Host(user_ / "QUILLHAVEN.INI"), "01AB456789");
    EXPECT_EQ(Host(data_ / "Quillhaven.ini"), "0123456789");

    // The r+ modes require an existing file, so a miss must not leave an empty copy behind.
    EXPECT_EQ(fopen("MISSING.INI", "r+b"), nullptr);
    EXPECT_FALSE(fs::exists(user_ / "MISSING.INI"));
}

TEST_F(FileTest, TheErrorLogAppendsInTheUserFolder)
{
    ASSERT_TRUE(WriteGame("c:\\error.log", "a+", "one\n"));
    // The second open spells the name differently and must append to the error.log made by the
    // first.
    ASSERT_TRUE(WriteGame("C:\\ERROR.LOG", "a+", "two\n"));
    EXPECT_EQ(Host(user_ / "error.log"), "one\ntwo\n");
}

TEST_F(FileTest, TheCdIsNeverWritten)
{
    Put(cd_ / "X.TXT", "cd");
    errno = 0;
    EXPECT_EQ(fopen("D:\\X.TXT", "wb"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(fopen("D:\\X.TXT", "a+"), nullptr);
    EXPECT_EQ(remove("D:\\X.TXT"), -1);
    EXPECT_EQ(_mkdir("D:\\NEW"), -1);
    // Contents and listing are both checked: a refused write may neither change the file nor leave
    // a temporary beside it.
    EXPECT_EQ(Host(cd_ / "X.TXT"), "cd");
    EXPECT_EQ(Entries(cd_), std::vector<std::string>{ "X.TXT" });
}

TEST_F(FileTest, MkdirMakesFoldersInTheUserFolder)
{
    EXPECT_EQ(_mkdir("Saves"), 0);
    EXPECT_TRUE(fs::is_directory(user_ / "Saves"));
    errno = 0;
    // SAVES matches the existing Saves without regard to case, hence EEXIST rather than a second
    // folder.
    EXPECT_EQ(_mkdir("SAVES"), -1);
    EXPECT_EQ(errno, EEXIST);
    // The layer's mkdir takes one argument or two and makes missing parents. The next call finds A
    // and B for a and b, so just d is new and keeps its lower case.
    EXPECT_EQ(mkdir("A\\B\\C"), 0);
    EXPECT_EQ(mkdir("a/b/d", 0755), 0);
    EXPECT_TRUE(fs::is_directory(user_ / "A" / "B" / "C"));
    EXPECT_TRUE(fs::is_directory(user_ / "A" / "B" / "d"));
    Put(data_ / "Movies" / "x", "");
    EXPECT_EQ(_mkdir("MOVIES"), 0);   // a data folder is not the user's
    EXPECT_TRUE(fs::is_directory(user_ / "MOVIES"));
}

TEST_F(FileTest, StatGivesSizeTimeAndKind)
{
    Put(data_ / "LEV" / "X.BIN", std::string(1234, 'x'));
    // Index 0 is the access time and index 1 the modification time; the differing values show a
    // mix-up of the two.
    timespec times[2] = { { 1000000000, 0 }, { 1234567890, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, (data_ / "LEV" / "X.BIN").c_str(), times, 0), 0);

    struct _stat st;
    ASSERT_EQ(_stat("lev\\x.bin", &st), 0);
    EXPECT_EQ(st.st_size, 1234);
    EXPECT_EQ(st.st_mtime, 1234567890);
    // The mode is compared whole, so it must hold the kind alone, with no permission bits.
    EXPECT_EQ(st.st_mode, CF_S_IFREG);
    ASSERT_EQ(_stat("LEV", &st), 0);
    EXPECT_EQ(st.st_mode, CF_S_IFDIR);
    errno = 0;
    EXPECT_EQ(_stat("LEV\\Y.BIN", &st), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileTest, RemoveDeletesOnlyUserFiles)
{
    Put(user_ / "Saves" / "QHN_03.QHS", "save");
    Put(data_ / "Data.txt", "data");
    EXPECT_EQ(remove("saves\\qhn_03.qhs"), 0);
    EXPECT_FALSE(fs::exists(user_ / "Saves" / "QHN_03.QHS"));
    EXPECT_EQ(remove("saves\\qhn_03.qhs"), -1);
    EXPECT_EQ(remove("DATA.TXT"), -1);
    // Saves is empty by now, and the POSIX remove would delete an empty folder, so the layer
    // itself has to refuse.
    EXPECT_EQ(remove("Saves"), -1);
    EXPECT_EQ(Host(data_ / "Data.txt"), "data");
    EXPECT_TRUE(fs::is_directory(user_ / "Saves"));
}

TEST_F(FileTest, ReadOnlyAttributeBlocksRewrites)
{
    Put(user_ / "Quillhaven.ini", "old");
    // A rewrite ends in a rename, and on POSIX a rename does not ask for write permission on the
    // file it replaces, so the attribute must be checked when the file is opened.
    EXPECT_NE(SetFileAttributesA("QUILLHAVEN.INI", FILE_ATTRIBUTE_READONLY), 0);
    errno = 0;
    EXPECT_EQ(fopen("QUILLHAVEN.INI", "wb"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(fopen("QUILLHAVEN.INI", "r+b"), nullptr);
    EXPECT_EQ(Game("QUILLHAVEN.INI"), "old");
    EXPECT_NE(SetFileAttributesA("QUILLHAVEN.INI", FILE_ATTRIBUTE_NORMAL), 0);
    EXPECT_TRUE(WriteGame("QUILLHAVEN.INI", "wb", "new"));
    EXPECT_EQ(Host(user_ / "Quillhaven.ini"), "new");

    Put(data_ / "Data.txt", "data");
    auto before = fs::status(data_ / "Data.txt").permissions();
    // For a data file the call reports success but leaves the permissions as they were.
    EXPECT_NE(SetFileAttributesA("DATA.TXT", FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_EQ(fs::status(data_ / "Data.txt").permissions(), before);
    EXPECT_EQ(SetFileAttributesA("MISSING.TXT", FILE_ATTRIBUTE_NORMAL), 0);
}

TEST_F(FileTest, RenameStaysInTheUserFolder)
{
    Put(user_ / "a.txt", "a");
    Put(user_ / "b.txt", "b");
    // The missing Saves folder of the target is made on the way.
    EXPECT_EQ(rename("A.TXT", "Saves\\C.TXT"), 0);
    EXPECT_EQ(Host(user_ / "Saves" / "C.TXT"), "a");
    // The POSIX rename would silently replace b.txt.
    EXPECT_EQ(rename("saves\\c.txt", "B.TXT"), -1);   // an existing target is refused
    EXPECT_EQ(Host(user_ / "b.txt"), "b");
    // Here the case-blind match of the target is the source itself, which must not count as an
    // existing target.
    EXPECT_EQ(rename("b.txt", "B.TXT"), 0);   // a change of case
    EXPECT_EQ(Entries(user_), (std::vector<std::string>{ "B.TXT", "Saves" }));
    Put(data_ / "d.txt", "d");
    EXPECT_EQ(rename("D.TXT", "E.TXT"), -1);
}

TEST_F(FileTest, ResolvedHostPathsForOtherModules)
{
    Put(data_ / "MOV" / "Logo.bik", "movie");
    char path[CF_PATH_MAX];
    EXPECT_EQ(cf_ResolveRead("mov\\LOGO.BIK", path, sizeof path), 1);
    EXPECT_EQ(std::string(path), (data_ / "MOV" / "Logo.bik").string());
    EXPECT_EQ(cf_ResolveRead("mov\\NONE.BIK", path, sizeof path), 0);
    char small[8];
    // Eight bytes cannot hold the path, whose tail /MOV/Logo.bik is longer already; the answer is
    // -1, not a shortened path.
    EXPECT_EQ(cf_ResolveRead("mov\\LOGO.BIK", small, sizeof small), -1);
    // Resolving for a write creates the parent folders but leaves the file to the caller.
    EXPECT_EQ(cf_ResolveWrite("New\\Deep\\file.txt", path, sizeof path), 1);
    EXPECT_EQ(std::string(path), (user_ / "New" / "Deep" / "file.txt").string());
    EXPECT_TRUE(fs::is_directory(user_ / "New" / "Deep"));
    EXPECT_FALSE(fs::exists(user_ / "New" / "Deep" / "file.txt"));
    // The bare drive gives the folder itself, without a slash at its end.
    EXPECT_EQ(cf_ResolveRead("D:\\", path, sizeof path), 1);
    EXPECT_EQ(std::string(path), cd_.string());
}

TEST_F(FileTest, FoldersComeFromTheEnvironment)
{
    struct Case {
        const char* home;   // null: unset
        const char* xdg;
        const char* userHome;
        const char* data;
        const char* cd;
        const char* wantUser;
        const char* wantData;
        const char* wantCd;   // null: no CD
    };
    // Rows two to five trace the fallbacks: an empty variable counts as unset, a relative
    // XDG_DATA_HOME is passed over in favour of HOME, and slashes at the end are dropped. The data
    // folder falls back to the working directory, and the CD has no fallback.
    const Case cases[] = {
        { "/q/home/", "/x", "/h", "/q/data/", "/q/cd/", "/q/home", "/q/data", "/q/cd" },
        { nullptr, "/x", "/h", nullptr, nullptr, "/x/quillhaven", ".", nullptr },
        { "", "/x/", "/h", "", "", "/x/quillhaven", ".", nullptr },
        { nullptr, nullptr, "/h", nullptr, nullptr, "/h/.local/share/quillhaven", ".", nullptr },
        { nullptr, "relative", "/h/", nullptr, nullptr, "/h/.local/share/quillhaven", ".", nullptr },
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    // All cases run in one process, so the folder functions have to follow the environment as it
    // changes and cannot keep their first answer.
    for (const Case& c : cases) {
        set("QUILLHAVEN_HOME", c.home);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.userHome);
        set("QUILLHAVEN_DATA", c.data);
        set("QUILLHAVEN_CD", c.cd);
        EXPECT_STREQ(cf_UserFolder(), c.wantUser);
        EXPECT_STREQ(cf_DataFolder(), c.wantData);
        if (c.wantCd)
            EXPECT_STREQ(cf_CdFolder(), c.wantCd);
        else
            EXPECT_EQ(cf_CdFolder(), nullptr);
    }
}

}   // namespace
