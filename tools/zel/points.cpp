// zel points: a numbered point list, 3-D (2003) or image coordinates (2007), changed by id.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "ppf_cli.h"
#include "zelcli/toolkit.h"
#include "zelcommon/control_points.h"
#include "zelcommon/tagged_file.h"

namespace {

const char kProgram[] = "zel points";
const char kUsage[] =
    "usage: zel points list FILE              ID X Y [Z] per point\n"
    "       zel points add FILE ID X Y [Z]    replace the point of that id or add it ('-' unset)\n"
    "       zel points remove FILE ID\n"
    "       zel points sort FILE              by ascending id\n"
    "\n"
    "A 3-D point list (2003) takes X Y Z, an image coordinate list (2007) X Y; a new file is the\n"
    "kind its first point's coordinates say.\n";

int usage(const std::string& why)
{
    return zelcli::fail(kProgram, why + " (see 'zel points --help')", zelcli::kExitUsage);
}

int failed(const std::string& file, int code) { return zelppf::failed(kProgram, file, code); }

// The kind of the file at path, or 0 when there is none; -1 (with the exit status in *status) when
// it cannot be known or is another kind.
int kind_of(const std::string& path, int* status)
{
    // Absence is tested before the file is opened, so that add can take 0 as "make a new file"
    // while the other actions turn it into a failure. missing_file goes by ENOENT alone, so a file
    // that exists but cannot be read goes on to the next step and fails there.
    if (zelppf::missing_file(path)) return 0;
    const int id = pp_get_fileid(path.c_str());
    // *status stays unwritten for 0 and for both point kinds, so a caller may use it only after
    // seeing a negative result.
    if (id == ZEL_FILEID_GROUND_POINTS || id == ZEL_FILEID_IMAGE_POINTS) return id;
    *status = failed(path, id == -1 ? ZEL_CANNOT_OPEN : id == -2 ? ZEL_READ_FAILED : ZEL_WRONG_FILE);
    return -1;
}

int list(const std::string& path)
{
    int status = 0;
    const int kind = kind_of(path, &status);
    if (kind < 0) return status;
    // A missing file is an error here, not an empty list; add is the one action that accepts kind
    // 0.
    if (kind == 0) return failed(path, ZEL_CANNOT_OPEN);
    if (kind == ZEL_FILEID_GROUND_POINTS) {
        Cp_list_dbl3 l;
        if (int rc = pp_read_dbl3_list(path.c_str(), &l); rc != ZEL_OK) return failed(path, rc);
        // The true argument prints an unset coordinate as "-", which add reads back as unset, so a
        // listed line can be given to add again.
        for (int i = 0; i < l.count; ++i)
            std::printf("%d %s %s %s\n", l.points[i].id, zelppf::number_text(l.points[i].x, true).c_str(),
                        zelppf::number_text(l.points[i].y, true).c_str(),
                        zelppf::number_text(l.points[i].z, true).c_str());
        l.release();
    } else {
        Cp_list_dbl2 l;
        if (int rc = l.sRead(path.c_str()); rc != ZEL_OK) return failed(path, rc);
        for (int i = 0; i < l.count; ++i)
            std::printf("%d %s %s\n", l.points[i].id, zelppf::number_text(l.points[i].x, true).c_str(),
                        zelppf::number_text(l.points[i].y, true).c_str());
        l.release();
    }
    return zelcli::kExitOk;
}

int add(const std::vector<std::string>& a)
{
    int status = 0;
    int kind = kind_of(a[0], &status);
    if (kind < 0) return status;
    // A new file has no kind yet, so the word count decides: FILE ID X Y Z is 5 words and makes a
    // 3-D list, FILE ID X Y is 4 and makes an image list.
    if (kind == 0) kind = a.size() == 5 ? ZEL_FILEID_GROUND_POINTS : ZEL_FILEID_IMAGE_POINTS;
    const size_t fields = kind == ZEL_FILEID_GROUND_POINTS ? 5 : 4;
    // For a file that exists, its own kind decides. Four words for a 3-D list end here as a usage
    // error, before anything is written.
    if (a.size() != fields)
        return usage(kind == ZEL_FILEID_GROUND_POINTS ? "a 3-D list takes ID X Y Z" : "an image list takes ID X Y");
    int id;
    // All three start unset; an image list fills the first two and never uses the third.
    double c[3] = {ZEL_UNSET, ZEL_UNSET, ZEL_UNSET};
    if (!zelcli::parse_integer(a[1], INT32_MIN, INT32_MAX, &id)) return usage("bad id " + zelcli::quoted(a[1]));
    // Words 0 and 1 are FILE and ID, so word 2 goes to c[0], word 3 to c[1] and, in a 3-D list,
    // word 4 to c[2].
    for (size_t k = 2; k < fields; ++k)
        if (!zelppf::parse_coordinate(a[k], &c[k - 2])) return usage("coordinates are numbers or '-'");
    int rc;
    if (kind == ZEL_FILEID_GROUND_POINTS) {
        Cp_dbl3 p(id, c[0], c[1], c[2]);
        rc = pp_add_dbl3_list(a[0].c_str(), &p);
    } else {
        Cp_dbl2 p(id, c[0], c[1]);
        rc = AddImageControlPoints(a[0].c_str(), &p);
    }
    return rc == ZEL_OK ? zelcli::kExitOk : failed(a[0], rc);
}

int remove(const std::string& path, const std::string& id_text)
{
    int id;
    // The id is checked before the file is looked at, so a bad id is a usage error even when the
    // file is missing.
    if (!zelcli::parse_integer(id_text, INT32_MIN, INT32_MAX, &id)) return usage("bad id " + zelcli::quoted(id_text));
    int status = 0;
    const int kind = kind_of(path, &status);
    if (kind < 0) return status;
    if (kind == 0) return failed(path, ZEL_CANNOT_OPEN);
    int rc = kind == ZEL_FILEID_GROUND_POINTS ? pp_delete_dbl3_list(path.c_str(), id)
                                              : DeleteImageControlPoints(path.c_str(), id);
    // An id that is not in the list gets its own message with the id as it was typed, in place of
    // the numeric code and text that failed prints.
    if (rc == ZEL_NOTHING_TO_REMOVE)
        return zelcli::fail(kProgram, zelcli::quoted(path) + ": no point " + id_text, zelcli::kExitFailure);
    return rc == ZEL_OK ? zelcli::kExitOk : failed(path, rc);
}

int sort(const std::string& path)
{
    int status = 0;
    const int kind = kind_of(path, &status);
    if (kind < 0) return status;
    if (kind == 0) return failed(path, ZEL_CANNOT_OPEN);
    int rc;
    // The library sorts a 3-D list by its path; an image list is read, sorted and written back
    // here.
    if (kind == ZEL_FILEID_GROUND_POINTS) {
        rc = pp_sort_dbl3_list(path.c_str());
    } else {
        Cp_list_dbl2 l;
        rc = l.sRead(path.c_str());
        if (rc == ZEL_OK) {
            // The sort is stable, so points that share an id keep their order in the file: ids 3,
            // 1, 3 become 1, then the first 3, then the second.
            std::stable_sort(l.points, l.points + l.count,
                             [](const Cp_dbl2& p, const Cp_dbl2& q) { return p.id < q.id; });
            // Writing depends on a successful read, so a list that cannot be read is not written
            // over. The release below runs on both paths.
            rc = l.sWrite(path.c_str());
        }
        l.release();
    }
    return rc == ZEL_OK ? zelcli::kExitOk : failed(path, rc);
}

int run(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    if (args.empty()) return usage("missing action");
    const std::string action = args[0];
    // With the action gone, args[0] is FILE. The word counts tested below are what lets each
    // action index its arguments without checking them again.
    args.erase(args.begin());
    if (action == "list" && args.size() == 1) return list(args[0]);
    // Both counts pass because the right one depends on the kind of the file, which add finds out.
    if (action == "add" && (args.size() == 4 || args.size() == 5)) return add(args);
    if (action == "remove" && args.size() == 2) return remove(args[0], args[1]);
    if (action == "sort" && args.size() == 1) return sort(args[0]);
    return usage("unknown action or wrong arguments: " + zelcli::quoted(action));
}

}  // namespace

ZEL_SUBCOMMAND(points, "points", "numbered point lists (3-D, image): list, add, remove, sort", run);
