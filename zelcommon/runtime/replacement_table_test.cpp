// Every writer of the core library against every kind of target, as root and as an unprivileged
// user: the one replacement rule seen through each of them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "projectfiles/tagged_specimen.h"
#include "replacement_table.h"
#include "test_files.h"
#include "zelcommon/dxf.h"
#include "zelcommon/files.h"
#include "zelcommon/node_files.h"

TEST(ReplacementTable, EveryWriterOfTheCoreLibrary)
{
    // A source for the copies that the unprivileged user can read too.
    static const zel_test::TempDir sources("table_sources");
    ::chmod(sources.path().c_str(), 0755);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + " of the copied text\n";
    const std::string source = sources.write("source.txt", text);

    std::vector<Cp_dbl3> nodes;
    for (int i = 0; i < 20; ++i) nodes.emplace_back(i, 1000.5 + i, 2000.25 - i, 30.125 * i);
    std::vector<Cp_dbl2> planar;
    for (int i = 0; i < 20; ++i) planar.emplace_back(i, 10.5 * i, -3.75 * i);
    std::vector<Cp_dtri> tris;
    for (int i = 0; i < 20; ++i) tris.emplace_back(i, i, i + 1, i + 2);
    internal::specimen::Record record;
    record.i = 42;
    record.d = 2.5;
    record.points = nodes;

    zel_test::ExpectReplacementTable({
        {"nodes", [&](const std::string& p) { return bSaveNodeFile_TRI(p.c_str(), nodes) ? 1 : 0; }},
        {"planar-nodes", [&](const std::string& p) { return bSaveNodeFile_TRI(p.c_str(), planar) ? 1 : 0; }},
        {"triangles", [&](const std::string& p) { return bSaveTriFile_TRI(p.c_str(), &tris) ? 1 : 0; }},
        {"copy", [&](const std::string& p) { return pp_copy_file(source.c_str(), p.c_str()); }, 1, 43},
        {"text-copy", [&](const std::string& p) { return pp_copy_txt_file(source.c_str(), p.c_str()); }, 1, 43},
        {"dxf-header",
         [](const std::string& p) { return DXFWriteHeader(p.c_str(), Cp_dbl3(0, 1, 2, 3), Cp_dbl3(0, 4, 5, 6)); }, 1,
         43},
        {"tagged", [&](const std::string& p) { return internal::specimen::write_file(p.c_str(), record); }, 1, 43},
    });
}
