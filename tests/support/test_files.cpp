/*
 * Scratch folders, directory listings and whole-file reads for tests. The constructor creates the
 * folder and keeps its name in path_, from which file paths are built and which the destructor
 * clears away. Cleanup and listing pass an error_code, so a filesystem error ends them quietly
 * instead of throwing.
 */
#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zelsupport/temporary_files.h"

namespace zel_test {

namespace fs = std::filesystem;

TempDir::TempDir(const char* prefix)
{
    // mkdtemp needs the six trailing X's and overwrites them in place, so tmpl holds the real
    // folder name afterwards.
    std::string tmpl = zelsupport::temporary_directory() + "/" + prefix + ".XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary directory " + tmpl);
    path_ = tmpl;
}

TempDir::~TempDir()
{
    if (path_.empty()) return;
    std::error_code ec;
    // The root comes first: the iterator below does not visit it, and cannot list it without read
    // permission.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // Tests take write permission away from folders; give it back so that everything goes.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const
{
    const std::string p = file(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

std::string temp_path(const std::string& name)
{
    static const TempDir dir("zeltest");
    return dir.file(name);
}

std::set<std::string> names_in(const std::string& dir)
{
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        out.insert(it->path().filename().string());
    return out;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // An empty file sets only the stream's failbit here; str() still returns "".
    s << in.rdbuf();
    return s.str();
}

std::string source_dir()
{
    const char* d = std::getenv("ZEL_SOURCE_DIR");
    // A variable set to nothing counts as unset.
    if (d && *d) return d;
    const std::string here = __FILE__;  // .../tests/support/test_files.cpp
    // /src/zel/tests/support/test_files.cpp gives /src/zel.
    return here.substr(0, here.rfind("/tests/support/"));
}

}  // namespace zel_test
