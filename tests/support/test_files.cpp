#include "test_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace zel_test {

TempDir::TempDir(const char* prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary directory " + tmpl);
    path_ = tmpl;
}

TempDir::~TempDir()
{
    if (!path_.empty()) (void)std::system(("rm -rf '" + path_ + "'").c_str());
}

std::string TempDir::write(const std::string& name, const std::string& content) const
{
    const std::string p = file(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string source_dir()
{
    const char* d = std::getenv("ZEL_SOURCE_DIR");
    if (d && *d) return d;
    const std::string here = __FILE__;  // .../tests/support/test_files.cpp
    return here.substr(0, here.rfind("/tests/support/"));
}

}  // namespace zel_test
