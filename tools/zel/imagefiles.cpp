// zel imagefiles: the files of a tiled image (image, index, three pyramid levels) as one.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "zelcli/toolkit.h"
#include "zelcommon/project_files.h"
#include "zelcommon/tagged_file.h"

namespace {

// Handles the files that belong to one tiled image as a unit. run() checks the argument count and
// action, probes the ".pp2" file beside PATH for its kind, and only then fills a Cpp_img_files
// from PATH. Showing, renaming, moving and removing work on the names in that record, so it must
// be filled first. A bad command line exits with 2 and other failures with 1.
const char kProgram[] = "zel imagefiles";
const char kUsage[] =
    "usage: zel imagefiles show PATH            the image's kind and its files (\"field path present|missing\")\n"
    "       zel imagefiles rename PATH NEWNAME  every file renamed in place (replacing what is there)\n"
    "       zel imagefiles move PATH DIRECTORY  every file moved, name and extension kept\n"
    "       zel imagefiles remove PATH          every file removed\n";

// Puts the file, the numeric code and the library's text for that code on one line.
int failed(const std::string& file, int code)
{
    char text[ZEL_ERROR_MSG_SIZE] = "";
    zel_error_msg(code, text);
    return zelcli::fail(kProgram, zelcli::quoted(file) + ": " + std::to_string(code) + " " + text, 1);
}

// A missing file is part of the answer, not a failure, so the status is 0 either way. F_OK asks
// only whether the path exists, not whether it can be read.
int show(const Cpp_img_files& f)
{
    std::printf("type %d\n", f.type);
    const std::pair<const char*, const char*> files[] = {{"image_file", f.image_file},
                                                         {"index_file", f.index_file},
                                                         {"pps_file", f.pps_file},
                                                         {"ppt_file", f.ppt_file},
                                                         {"ppu_file", f.ppu_file}};
    for (const auto& [field, path] : files)
        std::printf("%s %s %s\n", field, path, ::access(path, F_OK) == 0 ? "present" : "missing");
    return zelcli::kExitOk;
}

int run(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    const bool two = args.size() == 2, three = args.size() == 3;
    // This check must stay ahead of the uses of args[1] and args[2] below.
    if (!((two && (args[0] == "show" || args[0] == "remove")) || (three && (args[0] == "rename" || args[0] == "move"))))
        return zelcli::fail(kProgram, "usage: zel imagefiles show|rename|move|remove PATH ... (see --help)", 2);
    // The kind first, so that a file of another kind fails in one line.
    std::string image = args[1];
    // base is where the file name starts. Only a dot after its first character is cut: "a/b.tif"
    // becomes "a/b.pp2", "a.b/c" becomes "a.b/c.pp2", and a leading dot as in ".x" stays.
    size_t base = image.find_last_of('/') == std::string::npos ? 0 : image.find_last_of('/') + 1;
    if (size_t dot = image.rfind('.'); dot != std::string::npos && dot > base) image.erase(dot);
    image += ".pp2";
    const int id = pp_get_fileid(image.c_str());
    // Negative ids are read failures and get separate codes, so that they are not reported as a
    // wrong kind.
    if (id == -1) return failed(image, ZEL_CANNOT_OPEN);
    if (id == -2) return failed(image, ZEL_READ_FAILED);
    if (id != 2021 && id != 2023) return failed(image, ZEL_WRONG_FILE);
    Cpp_img_files f;
    // The library gets PATH as typed; the ".pp2" name built above serves only the check.
    if (int rc = f.set_image_file_names(args[1].c_str()); rc != ZEL_OK) return failed(args[1], rc);
    int rc = ZEL_OK;
    // show() returns by itself. The changing actions share rc and the error report at the end.
    if (args[0] == "show") return show(f);
    if (args[0] == "remove") rc = f.remove_all_files();
    if (args[0] == "rename") rc = f.rename_all_files(args[2].c_str());
    if (args[0] == "move") rc = f.move_all_files("", args[2].c_str());
    return rc == ZEL_OK ? zelcli::kExitOk : failed(args[1], rc);
}

}  // namespace

ZEL_SUBCOMMAND(imagefiles, "imagefiles", "the files of a tiled image: show, rename, move, remove", run);
