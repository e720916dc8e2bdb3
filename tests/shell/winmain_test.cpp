// The program end to end: the built quillhaven runs headless for a number of frames on the sample
// data, ends by itself with 0, writes the settings file back and (under the sanitizers) leaks nothing.
// A second instance ends at once with 5.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compat/win32.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tst_TempFolder("program");
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "home");
        fs::create_directories(folder_ / "data");
        const char* bin = std::getenv("QH_BINARY_DIR");
        binDir_ = bin && *bin ? bin : ".";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Runs a program with extra environment entries; its output goes to a log file. The exit
    // status, or -1 when it did not end normally.
    int Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& cwd)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; e++) {
            std::string entry = *e;
            bool replaced = false;
            for (const std::string& x : extraEnv)
                replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        log_ = folder_ / "run.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        pid_t pid;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    std::string Log() const
    {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The settings file in the user folder, found without regard to case.
    fs::path SettingsFile() const
    {
        for (const auto& e : fs::directory_iterator(folder_ / "home")) {
            std::string name = e.path().filename().string();
            for (char& c : name) c = (char)std::tolower((unsigned char)c);
            if (name == "quillhaven.ini") return e.path();
        }
        return {};
    }

    fs::path folder_;
    fs::path binDir_;
    fs::path log_;
};

TEST_F(ProgramTest, RunsHeadlessForSomeFramesAndEndsCleanly)
{
    fs::path game = binDir_ / "quillhaven";
    ASSERT_TRUE(fs::exists(game)) << game << " is not built (build the quillhaven target)";
    fs::path mkdata = binDir_ / "mkdata";
    if (fs::exists(mkdata)) {
        ASSERT_EQ(Run({ mkdata.string(), (folder_ / "data").string() }, {}, folder_), 0) << Log();
    }

    const std::vector<std::string> env = {
        "QUILLHAVEN_HOME=" + (folder_ / "home").string(),
        "QUILLHAVEN_DATA=" + (folder_ / "data").string(),
        "QUILLHAVEN_FRAMES=40",
        "QUILLHAVEN_HEADLESS=1",
        "SDL_VIDEODRIVER=dummy",   // offscreen loads the EGL stack, whose unload the leak check reports
        "SDL_AUDIODRIVER=dummy",
        "ALSOFT_DRIVERS=null",
    };
    ASSERT_EQ(Run({ game.string() }, env, folder_ / "home"), 0) << Log();
    std::string log = Log();
    EXPECT_NE(log.find("Entering mainloop...\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("DirectX Error"), std::string::npos) << log;

    fs::path settings = SettingsFile();
    ASSERT_FALSE(settings.empty()) << "no settings file written; " << log;
    EXPECT_EQ(fs::file_size(settings), 378u);
}

// The screenshot key typed at the end of a headless run (as the demo does) saves the last frame,
// only with the config key SCREENSHOTS on.
TEST_F(ProgramTest, ScreenshotKeyAtTheEndSavesTheLastFrameWhenScreenshotsAreOn)
{
    fs::path game = binDir_ / "quillhaven";
    fs::path mkdata = binDir_ / "mkdata";
    ASSERT_TRUE(fs::exists(game) && fs::exists(mkdata)) << "build the quillhaven and mkdata targets";
    ASSERT_EQ(Run({ mkdata.string(), (folder_ / "data").string() }, {}, folder_), 0) << Log();
    const std::vector<std::string> env = {
        "QUILLHAVEN_HOME=" + (folder_ / "home").string(),
        "QUILLHAVEN_DATA=" + (folder_ / "data").string(),
        "QUILLHAVEN_FRAMES=20",
        "QUILLHAVEN_QUIT_KEY=a",
        "QUILLHAVEN_HEADLESS=1",
        "SDL_VIDEODRIVER=dummy",
        "SDL_AUDIODRIVER=dummy",
        "ALSOFT_DRIVERS=null",
    };
    for (const char* screenshots : { "0", "1" }) {
        std::ofstream(folder_ / "home" / "QUILHAVN.CFG")
            << "LEVEL=1\r\nSTAGE=1\r\nLO-RES=1\r\nSOUND=0\r\nSCREENSHOTS=" << screenshots << "\r\n";
        ASSERT_EQ(Run({ game.string() }, env, folder_ / "home"), 0) << Log();
    }
    // one file: the run with SCREENSHOTS=0 saved none
    std::vector<fs::path> shots;
    for (const auto& e : fs::recursive_directory_iterator(folder_ / "home"))
        if (e.path().extension() == ".TGA") shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u) << Log();
    EXPECT_EQ(shots[0].parent_path().filename(), "SCRSHOTS");
    EXPECT_EQ(shots[0].filename(), "QH_00000.TGA");
    EXPECT_EQ(fs::file_size(shots[0]), 18u + 320 * 240 * 3 + 26);
}

TEST_F(ProgramTest, ASecondInstanceEndsWithFive)
{
    fs::path game = binDir_ / "quillhaven";
    ASSERT_TRUE(fs::exists(game)) << game << " is not built (build the quillhaven target)";
    // this process holds the instance lock the way a running game does
    setenv("QUILLHAVEN_HOME", (folder_ / "home").c_str(), 1);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "Quillhaven (Game)");
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    const std::vector<std::string> env = {
        "QUILLHAVEN_HOME=" + (folder_ / "home").string(),
        "QUILLHAVEN_DATA=" + (folder_ / "data").string(),
        "QUILLHAVEN_FRAMES=5",
        "QUILLHAVEN_HEADLESS=1",
        "SDL_VIDEODRIVER=dummy",   // offscreen loads the EGL stack, whose unload the leak check reports
        "SDL_AUDIODRIVER=dummy",
        "ALSOFT_DRIVERS=null",
    };
    EXPECT_EQ(Run({ game.string() }, env, folder_ / "home"), 5) << Log();
    EXPECT_TRUE(SettingsFile().empty());   // it ended before reading anything
    CloseHandle(mutex);
    EXPECT_EQ(Run({ game.string() }, env, folder_ / "home"), 0) << Log();
    EXPECT_FALSE(fs::exists(folder_ / "home" / "Quillhaven (Game).lock"));   // a clean exit removes it
    unsetenv("QUILLHAVEN_HOME");
}

}   // namespace
