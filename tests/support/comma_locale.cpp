#include "comma_locale.h"

#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool comma_active()
{
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    return std::string(probe) == "1,5";
}

}  // namespace

bool use_decimal_comma_locale()
{
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") && comma_active()) return true;
    std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zel_locales";
    std::string target = dir + "/de_DE.UTF-8";
    if (access(target.c_str(), F_OK) != 0) {
        // Built under a name of this process and renamed into place, so that test programs
        // running side by side never read a half-written locale.
        std::string tmp = target + ".part" + std::to_string(getpid());
        std::string cmd = "mkdir -p '" + dir + "' && rm -rf '" + tmp + "' && localedef -i de_DE -f UTF-8 '" + tmp +
                          "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0)
            std::rename(tmp.c_str(), target.c_str());  // fails when another program was first: its copy serves
        std::system(("rm -rf '" + tmp + "'").c_str());
        if (access(target.c_str(), F_OK) != 0) return false;
    }
    setenv("LOCPATH", dir.c_str(), 1);
    bool ok = std::setlocale(LC_ALL, "de_DE.UTF-8") && comma_active();
    if (!ok) restore_c_locale();
    return ok;
}

void restore_c_locale() { std::setlocale(LC_ALL, "C"); }
