// zel match: the matching parameter files written from their defaults and printed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "match_compute.h"
#include "ppf_cli.h"
#include "zelcli/toolkit.h"
#include "zelcommon/matching_files.h"
#include "zelcommon/tagged_file.h"

namespace {

// Writes matching parameter files from the library's defaults, prints existing ones, and hands the
// computing actions on to run_compute. Control enters at run, which tries help, then the computing
// actions, then the two file actions by exact argument count, and ends in a usage error. A file
// action keeps one parameter structure on its stack, has the library fill it, and then writes or
// prints it. Library codes become an exit status through failed, bad command lines through usage.
const char kProgram[] = "zel match";
const char kUsage[] =
    "usage: zel match defaults point|interval OUT   the point (2014) or interval (2012) matching\n"
    "                                              parameters of the defaults\n"
    "       zel match print FILE                   a parameter file as the library prints it (point\n"
    "                                              matching: its records as read, then the dump)\n";

int usage(const std::string& why)
{
    return zelcli::fail(kProgram, why + " (see 'zel match --help')", zelcli::kExitUsage);
}

int failed(const std::string& file, int code) { return zelppf::failed(kProgram, file, code); }

// The two kinds of file have unrelated structures, so each branch fills and writes its own. rc
// stays unset only on the path that returns through usage.
int defaults(const std::string& which, const std::string& out)
{
    int rc;
    if (which == "point") {
        _zel_pmatch_params_ p;
        set_default_ppp(&p);
        rc = pp_write_zel_pmatch_params(out.c_str(), &p);
    } else if (which == "interval") {
        _int_match_parameters_ p;
        IntmatchParameters(&p);
        rc = WriteIntmatchInfo(out.c_str(), &p);
    } else {
        return usage("defaults of point or interval, not " + zelcli::quoted(which));
    }
    return rc == ZEL_OK ? zelcli::kExitOk : failed(out, rc);
}

// N is deduced from the array, and strnlen stops there, so a field filled to its last byte without
// a terminator is still read within its bounds: a char[4] holding abcd gives four characters.
template <size_t N>
std::string text(const char (&field)[N])
{
    return std::string(field, ::strnlen(field, N));
}

std::string point(const Cp_dbl2& p)
{
    return std::to_string(p.id) + " " + zelppf::number_text(p.x) + " " + zelppf::number_text(p.y);
}

void print_interval(const _int_match_parameters_& p)
{
    std::printf("i1305 %d\njob_directory %s\njob_name %s\nmodel_name %s\n", p.i1305, text(p.job_directory).c_str(),
                text(p.job_name).c_str(), text(p.model_name).c_str());
    for (int i = 0; i < 2; ++i)
        std::printf("photo_files[%d] %s\nmask_files[%d] %s\n", i, text(p.photo_files[i]).c_str(), i,
                    text(p.mask_files[i]).c_str());
    std::printf("ground_file %s\nvector_file %s\n", text(p.ground_file).c_str(), text(p.vector_file).c_str());
    // The table sets the order of the output, which is not the numeric order of the names: i1318
    // comes after i1321.
    const std::pair<const char*, int> ints[] = {
        {"i1308", p.i1308}, {"i1309", p.i1309}, {"i1315", p.i1315}, {"i1316", p.i1316}, {"i1319", p.i1319},
        {"i1320", p.i1320}, {"i1321", p.i1321}, {"i1318", p.i1318}, {"i1322", p.i1322}, {"i1330", p.i1330},
        {"i1365", p.i1365}, {"i1366", p.i1366}, {"i1338", p.i1338}};
    for (const auto& [name, v] : ints) std::printf("%s %d\n", name, v);
    std::string list = "list";
    // A list_count of zero or less adds nothing and leaves the bare word list on its line.
    for (int i = 0; i < p.list_count; ++i) list += " " + std::to_string(p.list[i]);
    std::printf("%s\nsquare_1318 %s\n", list.c_str(), zelppf::number_text(p.square_1318).c_str());
    const std::pair<const char*, double> doubles[] = {
        {"d1329", p.d1329}, {"d1363", p.d1363}, {"d1364", p.d1364}, {"d1332", p.d1332}, {"d1333", p.d1333},
        {"d1334", p.d1334}, {"d1335", p.d1335}, {"d1336", p.d1336}, {"d1337", p.d1337}, {"d1339", p.d1339},
        {"d1340", p.d1340}, {"d1341", p.d1341}, {"d1362", p.d1362}};
    for (const auto& [name, v] : doubles) std::printf("%s %s\n", name, zelppf::number_text(v).c_str());
    for (int i = 0; i < 2; ++i) {
        const Cp_dbl3& q = p.points_1360[i];
        std::printf("points_1360[%d] %d %s %s %s\n", i, q.id, zelppf::number_text(q.x).c_str(),
                    zelppf::number_text(q.y).c_str(), zelppf::number_text(q.z).c_str());
    }
    for (int i = 0; i < 2; ++i)
        std::printf("pairs_1361[%d] %s %s\n", i, point(p.pairs_1361[i][0]).c_str(), point(p.pairs_1361[i][1]).c_str());
}

int print(const std::string& path)
{
    const int id = pp_get_fileid(path.c_str());
    if (id == ZEL_FILEID_POINT_MATCHING) {
        // As pmatch_print_pmp_file prints it, with a failure told in zel's one line.
        std::printf("** para. file     = %s.\n", path.c_str());
        _zel_pmatch_params_ p;
        int rc = pp_read_zel_pmatch_params(path.c_str(), &p);
        // The heading line is already in stdout's buffer; flushing it first puts it ahead of the
        // error message when both streams go to one place. The comma expression then returns the
        // status of failed.
        if (rc != ZEL_OK) return std::fflush(stdout), failed(path, rc);
        pmatch_print_pmp_para(&p);
        return zelcli::kExitOk;
    }
    if (id == ZEL_FILEID_INTERVAL_MATCHING) {
        _int_match_parameters_ p;
        int rc = ReadIntmatchInfo(path.c_str(), &p);
        if (rc != ZEL_OK) return failed(path, rc);
        print_interval(p);
        return zelcli::kExitOk;
    }
    // The ids -1 and -2 stand for a file that could not be opened or read. Any other id, a valid
    // one of another kind of file included, is reported as the wrong file.
    return failed(path, id == -1 ? ZEL_CANNOT_OPEN : id == -2 ? ZEL_READ_FAILED : ZEL_WRONG_FILE);
}

int run(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        std::fputs(zelmatch_cli::kComputeUsage, stdout);
        return zelcli::kExitOk;
    }
    // Tested before the argument counts, so a computing action with too few words gets its own
    // message from run_compute and not the general usage line below.
    if (!args.empty() && zelmatch_cli::is_compute_action(args[0])) return zelmatch_cli::run_compute(args);
    if (args.size() == 3 && args[0] == "defaults") return defaults(args[1], args[2]);
    if (args.size() == 2 && args[0] == "print") return print(args[1]);
    return usage("usage: zel match defaults point|interval OUT | print FILE");
}

}  // namespace

ZEL_SUBCOMMAND(match, "match", "matching parameter files: defaults, print", run);
