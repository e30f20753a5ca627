// zel job: a job's images and models, read and changed through the job file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "ppf_cli.h"
#include "ppf_kinds.h"
#include "zelcli/toolkit.h"
#include "zelcommon/project_files.h"
#include "zelcommon/tagged_file.h"

namespace {

// Creates, shows and edits a job file. run() parses the options, turns the path into a Job with
// open_job(), and picks a handler by action and argument count. The editing handlers read the job,
// change it in memory and write it back as the last step, so an early return leaves the file as it
// was. create() writes without reading, and files() works from the job's location and the model
// name without calling read_job(). Handlers return the exit status, which run() passes on.
const char kProgram[] = "zel job";
const char kUsage[] =
    "usage: zel job create JOB.job                      an empty job (refused if the file exists)\n"
    "       zel job list JOB.job [--json]               the job's images and models\n"
    "       zel job files JOB.job MODEL                 every path of the model (\"field path\")\n"
    "       zel job add-image JOB.job PATH...           images by path (they need not exist yet)\n"
    "       zel job remove-image JOB.job NAME\n"
    "       zel job add-model JOB.job MODEL LEFT RIGHT  a model of two images of the job\n"
    "       zel job remove-model JOB.job NAME\n";

// detail names the part of the job the failure is about, such as a model or an image path.
int failed(const std::string& file, int code, const std::string& detail = {})
{
    return zelppf::failed(kProgram, file, code, -1, detail);
}

int usage(const std::string& why)
{
    return zelcli::fail(kProgram, why + " (see 'zel job --help')", zelcli::kExitUsage);
}

// Reads a fixed-size character array: the text ends at the first null or at n bytes, whichever
// comes first.
std::string field(const char* f, size_t n) { return std::string(f, ::strnlen(f, n)); }

// run() owns the single Job and hands it on by reference. The destructor releases the job's data
// on every return path, so handlers do not release anything.
struct Job {
    std::string path;
    C_job_data data;
    ~Job() { data.func_release_job_data(); }
};

// "DIR/NAME.job" as the job record; false when the path is no job path.
bool open_job(const std::string& path, Job* job)
{
    // At least one character must precede ".job". The comparison is case-sensitive, so "A.JOB" is
    // refused.
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".job") != 0) return false;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    // The directory keeps its final slash. For "a/b.job", dir is "a/" and the name has 7 - 2 - 4 =
    // 1 character, "b".
    std::string name = path.substr(dir.size(), path.size() - dir.size() - 4);
    job->path = path;
    return job->data.func_set_job_data("", dir.c_str(), name.c_str()) == ZEL_OK;
}

// The job reader's -1 says little: the file's own state says which failure it was. Exit status 0 or 1.
int read_job(Job& job)
{
    // Other codes are reported unchanged; only -1 is looked into further.
    int rc = job.data.func_read_job_data();
    if (rc == ZEL_OK) return zelcli::kExitOk;
    if (rc == -1) {
        struct stat st;
        int id = pp_get_fileid(job.path.c_str());
        // A path that cannot be examined counts as one that cannot be opened. Otherwise a file
        // with the id of another kind gives 44, and one with no readable id, or with the job id
        // but unreadable content, gives 40.
        rc = ::stat(job.path.c_str(), &st) != 0 ? ZEL_CANNOT_OPEN : (id >= 0 && id != ZEL_FILEID_JOB ? 44 : 40);
    }
    return failed(job.path, rc);
}

int write_job(Job& job)
{
    int rc = job.data.func_write_job_data();
    return rc == ZEL_OK ? zelcli::kExitOk : failed(job.path, rc);
}

// Whatever is at the path blocks creation, a directory included. The record written is the one
// open_job() set up, with no images or models added.
int create(Job& job)
{
    struct stat st;
    if (::stat(job.path.c_str(), &st) == 0) return zelcli::fail(kProgram, zelcli::quoted(job.path) + " exists", 1);
    return write_job(job);
}

// The plain form is printed by the library; the JSON form is built here.
int list(Job& job, bool json)
{
    if (int status = read_job(job); status != zelcli::kExitOk) return status;
    const C_job_data& j = job.data;
    if (!json) {
        j.func_print_job_definition(stdout);
        return zelcli::kExitOk;
    }
    // Entries are arrays, not objects, so position carries the meaning: drive, directory, name for
    // an image, and name, left image, right image for a model.
    zelppf::Json doc = {{"images", zelppf::Json::array()}, {"models", zelppf::Json::array()}};
    for (int i = 0; i < j.image_count; ++i)
        doc["images"].push_back(
            {field(j.images[i].drive, 256), field(j.images[i].directory, 256), field(j.images[i].name, 256)});
    for (int i = 0; i < j.model_count; ++i)
        doc["models"].push_back(
            {field(j.models[i].name, 32), field(j.models[i].left_image, 256), field(j.models[i].right_image, 256)});
    // The output is one line. Names may hold bytes that are not valid UTF-8, on which dump() would
    // throw by default; the replace handler writes a substitute character instead.
    std::printf("%s\n", doc.dump(-1, ' ', false, zelppf::Json::error_handler_t::replace).c_str());
    return zelcli::kExitOk;
}

// The library derives the paths from the job's drive, directory and name plus the model name, all
// of them set by open_job() or the command line.
int files(Job& job, const std::string& model)
{
    C_mdl_files m;
    int rc = m.pp_set_model_related_files(job.data.drive, job.data.directory, job.data.name, model.c_str());
    if (rc != ZEL_OK) return failed(job.path, rc, "model " + zelcli::quoted(model));
    auto line = [](const char* name, const char* value) { std::printf("%s %s\n", name, value); };
    line("job_file", m.job_file);
    line("gcp_file", m.gcp_file);
    line("environment_file", m.environment_file);
    line("obj_file", m.obj_file);
    line("data_directory", m.data_directory);
    line("rpt_file", m.rpt_file);
    line("relative_file", m.relative_file);
    line("absolute_file", m.absolute_file);
    line("reference_file", m.reference_file);
    // Fields that exist once per image are printed with their index, as in "image_file[0] PATH",
    // all of image 0 before image 1.
    for (int i = 0; i < 2; ++i) {
        auto pair = [&](const char* name, const char* value) { std::printf("%s[%d] %s\n", name, i, value); };
        pair("image_name", m.image_name[i]);
        pair("image_file", m.image_file[i]);
        pair("index_file", m.index_file[i]);
        pair("fdl_file", m.fdl_file[i]);
        pair("icp_file", m.icp_file[i]);
        pair("igc_file", m.igc_file[i]);
        pair("camera_file", m.camera_file[i]);
        pair("rectified_name", m.rectified_name[i]);
        pair("rectified_file", m.rectified_file[i]);
        pair("rectified_index_file", m.rectified_index_file[i]);
    }
    return zelcli::kExitOk;
}

// All paths go in or none: the file is written only after the last one, so a bad third path also
// discards the first two.
int add_images(Job& job, const std::vector<std::string>& paths)
{
    if (int status = read_job(job); status != zelcli::kExitOk) return status;
    for (const std::string& p : paths) {
        // Both slash and backslash end the directory part, whatever the platform.
        size_t slash = p.find_last_of("/\\");
        std::string dir = slash == std::string::npos ? "" : p.substr(0, slash + 1), base = p.substr(dir.size());
        size_t dot = base.rfind('.');
        // Only the last extension is dropped: "img/a.b.tif" gives directory "img/" and name "a.b".
        // A base that starts with its only dot, like ".tif", is kept whole. A path ending in a
        // slash leaves no name and is refused.
        std::string name = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
        if (name.empty()) return usage("no image name in " + zelcli::quoted(p));
        C_img_data image;
        if (image.func_set_image_data("", dir.c_str(), name.c_str()) != ZEL_OK)
            return failed(job.path, ZEL_NAME_TOO_LONG, zelcli::quoted(p));
        if (int rc = job.data.func_add_image(&image); rc != ZEL_OK) return failed(job.path, rc);
    }
    return write_job(job);
}

// Removes an image or a model, as the flag says. A name the job does not have ends here with a
// message, and the file is not rewritten.
int remove_entry(Job& job, const std::string& name, bool image)
{
    if (int status = read_job(job); status != zelcli::kExitOk) return status;
    int rc = image ? job.data.func_remove_image(name.c_str()) : job.data.func_remove_model(name.c_str());
    if (rc == ZEL_NOTHING_TO_REMOVE)
        return zelcli::fail(
            kProgram, zelcli::quoted(job.path) + ": no " + (image ? "image " : "model ") + zelcli::quoted(name), 1);
    return write_job(job);
}

int add_model(Job& job, const std::string& model, const std::string& left, const std::string& right)
{
    if (int status = read_job(job); status != zelcli::kExitOk) return status;
    // Both images must already be in the job; a negative index means not found. The left one is
    // checked first, so it is the one named when both are absent.
    for (const std::string* image : {&left, &right})
        if (job.data.func_find_image(image->c_str()) < 0)
            return zelcli::fail(kProgram, zelcli::quoted(job.path) + ": no image " + zelcli::quoted(*image), 1);
    C_mdl_data m;
    if (m.func_set_model_data(model.c_str(), left.c_str(), right.c_str()) != ZEL_OK)
        return failed(job.path, ZEL_NAME_TOO_LONG, "model " + zelcli::quoted(model));
    if (int rc = job.data.func_add_model(&m); rc != ZEL_OK) return failed(job.path, rc);
    return write_job(job);
}

int run(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    bool json = false;
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {zelcli::flag("--json", &json, "list as JSON")}, "job", &a);
    if (!why.empty()) return usage(why);
    const std::vector<std::string>& p = a.positional;
    // The action and the path must be there before p[0] and p[1] are used.
    if (p.size() < 2) return usage("job needs an action and JOB.job");
    Job job;
    // The path is checked before the action, so with both wrong the message is about the path.
    if (!open_job(p[1], &job)) return usage("not a job file path (NAME.job): " + zelcli::quoted(p[1]));
    const std::string& action = p[0];
    // n counts the arguments after the action and the job path, so "add-model J.job M L R" has n =
    // 3.
    const size_t n = p.size() - 2;
    // Without this check the option would be silently ignored by the other actions.
    if (json && action != "list") return usage("--json is for list");
    if (action == "create" && n == 0) return create(job);
    if (action == "list" && n == 0) return list(job, json);
    if (action == "files" && n == 1) return files(job, p[2]);
    if (action == "add-image" && n >= 1) return add_images(job, {p.begin() + 2, p.end()});
    if (action == "remove-image" && n == 1) return remove_entry(job, p[2], true);
    if (action == "add-model" && n == 3) return add_model(job, p[2], p[3], p[4]);
    if (action == "remove-model" && n == 1) return remove_entry(job, p[2], false);
    // Reached for an unknown action and also for a known one with the wrong number of arguments.
    return usage("unknown action or wrong arguments: " + zelcli::quoted(action));
}

}  // namespace

ZEL_SUBCOMMAND(job, "job", "job definitions: create, list, files, add/remove images and models", run);
