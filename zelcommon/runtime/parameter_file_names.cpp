// Numbered parameter file names: the first counter whose file does not exist yet.
#include <climits>
#include <string>

#include "zelcommon/files.h"
#include "zelsupport/paths.h"

// Returns the counter used and leaves the full path in out. Name "cam", number 3 and extension
// "prm" in /job first try /job/cam3_0.prm, then /job/cam3_1.prm. The dot is added here, so the
// extension comes without one.
int zel_parameter_file_name(const char* directory, const char* name, const char* extension, int number, char* out)
{
    if (!directory || !*directory || !name || !*name) return -1;
    if (!IsPathDir(directory) || ppc_dir_access(directory) != 3) return -1;
    std::string head = std::string(name) + std::to_string(number) + "_";
    for (int counter = 0; counter < INT_MAX; ++counter) {
        std::string file = head + std::to_string(counter) + "." + (extension ? extension : "");
        // A path that does not fit ends the search, as higher counters never make it shorter.
        if (!zelsupport::compose_field(out, ZEL_PATH_SIZE, {directory, "/", file})) return -1;
        if (!file_exi(out)) return counter;
    }
    out[0] = '\0';
    return -1;
}
