// tests/support/sample_data.cpp — runs mkdata as a child process.
#include "tests/support/sample_data.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

// Runs mkdata as a child process, waits for it and hands back its exit code, and keeps a flag that
// lets the game start be claimed once per process.
extern char** environ;

int tst_MakeSampleData(const std::filesystem::path& out, const std::filesystem::path& log)
{
    const char* bin = std::getenv("QH_BINARY_DIR");
    std::string mkdata = (std::filesystem::path(bin && *bin ? bin : ".") / "mkdata").string();
    std::string folder = out.string(), logName = log.string();
    char* argv[] = { mkdata.data(), folder.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to the log; standard error stays the parent's.
    posix_spawn_file_actions_addopen(&actions, 1, logName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int rc = posix_spawn(&pid, mkdata.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit code and counts as -1 too.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool tst_ClaimGameStart()
{
    static bool started;
    if (started) return false;
    started = true;
    return true;
}
