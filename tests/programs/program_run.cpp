#include "program_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "test_files.h"

namespace zel_test {

namespace {

// Captured output and the programs' settings, beside the test's other files and never in the
// folder under test.
const TempDir& outputs()
{
    static const TempDir dir("program_output");
    return dir;
}

// The environment's choice, else the program this test was built with.
std::string bin_from(const char* var, const char* built)
{
    const char* v = std::getenv(var);
    return v && *v ? v : built;
}

// In the child: the program with its settings beside the test's files and no display.
[[noreturn]] void exec_in(const std::string& bin, const std::vector<std::string>& args, const std::string& folder,
                          const std::string& out, const std::string& err)
{
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("ZEL_SETTINGS_FILE", outputs().file("settings.txt").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt, fontconfig and Mesa keep caches for the whole process; those are not our leaks.
    ::setenv("LSAN_OPTIONS", "suppressions=" LSAN_SUPPRESSIONS ":print_suppressions=0", 1);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(bin.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace

std::string quarnel_bin() { return bin_from("QUARNEL_BIN", QUARNEL_BIN_PATH); }
std::string zel_bin() { return bin_from("ZEL_BIN", ZEL_BIN_PATH); }

ProgramRun run_program(const std::string& bin, const std::vector<std::string>& args, const std::string& folder,
                       int seconds)
{
    const std::string out = outputs().file("stdout"), err = outputs().file("stderr");
    ProgramRun r;
    const pid_t pid = ::fork();  // outputs() exists by now
    if (pid == 0) exec_in(bin, args, folder, out, err);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

pid_t start_program(const std::string& bin, const std::vector<std::string>& args, const std::string& folder)
{
    outputs();  // made before the fork, removed once
    const pid_t pid = ::fork();
    if (pid == 0) exec_in(bin, args, folder, "/dev/null", "/dev/null");
    return pid;
}

int count_lines(const std::string& s)
{
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

}  // namespace zel_test
