// zel env: a job's edit environment file brought into being.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "ppf_cli.h"
#include "zelcli/toolkit.h"
#include "zelcommon/edit_environment.h"

namespace {

const char kProgram[] = "zel env";
const char kUsage[] =
    "usage: zel env init FILE.pev   the environment read, or written with the defaults when it is\n"
    "                               missing or cannot be read (such a file is kept as FILE.pev.bad)\n";

int init(const std::string& path)
{
    C_mdl_files files;
    // A path that fills the field completely is refused too, because one byte must remain for the
    // terminator.
    if (path.size() >= sizeof files.environment_file) return zelppf::failed(kProgram, path, ZEL_NAME_TOO_LONG);
    // The whole field is cleared before the copy, so the path ends in a zero byte and nothing
    // stale follows it.
    std::memset(files.environment_file, 0, sizeof files.environment_file);
    std::memcpy(files.environment_file, path.data(), path.size());
    C_edit_environment env;
    // Reading, falling back to the defaults and keeping a bad file aside all happen inside this
    // call; 1 is its only success code.
    int rc = env.func_initialize(&files);
    return rc == 1 ? zelcli::kExitOk : zelppf::failed(kProgram, path, rc);
}

int run(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    // Exactly two arguments are accepted; anything else gets the usage message and the usage exit
    // status.
    if (args.size() == 2 && args[0] == "init") return init(args[1]);
    return zelcli::fail(kProgram, "usage: zel env init FILE.pev (see 'zel env --help')", zelcli::kExitUsage);
}

}  // namespace

ZEL_SUBCOMMAND(env, "env", "edit environment files: init", run);
