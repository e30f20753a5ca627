// The job file of 10,000 images and 5,000 models, written and read through the library, against
// fwrite (over the old file, and to a new one) and fread of the same bytes, in the same run; the
// write also against the durable floor (the same bytes fsynced and renamed into place, as the
// library's replacement does) and the same bytes through that replacement. Prints the medians and
// their ratios.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "durable_floor.h"
#include "zelcommon/project_files.h"

namespace {

constexpr int kImages = 10000;
constexpr int kModels = 5000;
std::string g_dir;
std::vector<C_img_data> g_images;
std::vector<C_mdl_data> g_models;
std::string g_bytes;  // the job file as the library writes it

std::string file(const char* name) { return g_dir + "/" + name; }

C_job_data job(const char* name)
{
    C_job_data j("c:", (g_dir + "/").c_str(), name);
    return j;
}

void make_job()
{
    for (int i = 0; i < kImages; ++i) {
        std::string n = "strip" + std::to_string(i / 100) + "_photo" + std::to_string(i);
        g_images.emplace_back("c:", "\\projects\\survey-2024\\images\\", n.c_str());
    }
    for (int i = 0; i < kModels; ++i) {
        std::string n = "model" + std::to_string(i);
        g_models.emplace_back(n.c_str(), g_images[2 * i].name, g_images[2 * i + 1].name);
    }
}

int write_ours(const char* name)
{
    C_job_data j = job(name);
    j.image_count = kImages;
    j.images = g_images.data();
    j.model_count = kModels;
    j.models = g_models.data();
    return j.func_write_job_data();  // the arrays stay the vectors'
}

void BM_WriteOurs(benchmark::State& state)
{
    for (auto _ : state)
        if (write_ours("ours") != 1) state.SkipWithError("write failed");
}

void BM_WriteFwrite(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::fwrite_file(file("peer.job"), g_bytes)) state.SkipWithError("fwrite failed");
}

// The same into a file that does not exist yet: replacing an existing file by truncating it makes
// ext4 start writing it back at the close (auto_da_alloc), which a new file does not pay.
void BM_WriteFwriteNew(benchmark::State& state)
{
    const std::string path = file("fresh.job");
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        if (!zelbench::fwrite_file(path, g_bytes)) state.SkipWithError("fwrite failed");
    }
}

void BM_WriteDurableFloor(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::durable_fwrite_file(file("peer.job"), g_bytes)) state.SkipWithError("fwrite failed");
}

void BM_WriteReplacement(benchmark::State& state)
{
    for (auto _ : state)
        if (!zelbench::replacement_fwrite_file(file("peer.job"), g_bytes)) state.SkipWithError("write failed");
}

void BM_ReadOurs(benchmark::State& state)
{
    for (auto _ : state) {
        C_job_data j = job("ours");
        if (j.func_read_job_data() != 1) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(j.images);
        j.func_release_job_data();
    }
}

void BM_ReadFread(benchmark::State& state)
{
    std::vector<char> buf(g_bytes.size());
    for (auto _ : state) {
        FILE* f = std::fopen(file("peer.job").c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), f));
        std::fclose(f);
    }
}

// The median of five runs: the disk is shared, and a single run can meet another's writeback.
void common(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_WriteFwrite)->Apply(common);
BENCHMARK(BM_WriteFwriteNew)->Apply(common);
BENCHMARK(BM_WriteDurableFloor)->Apply(common);
BENCHMARK(BM_WriteReplacement)->Apply(common);
BENCHMARK(BM_WriteOurs)->Apply(common);
BENCHMARK(BM_ReadFread)->Apply(common);
BENCHMARK(BM_ReadOurs)->Apply(common);

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string slurp(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/job_file_bench.XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror("job_file_bench: temporary directory");
        return 1;
    }
    g_dir = tmpl;
    make_job();
    if (write_ours("ours") != 1) return 1;
    g_bytes = slurp(file("ours.job"));

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    C_job_data back = job("ours");
    bool same = back.func_read_job_data() == 1 && back.image_count == kImages && back.model_count == kModels &&
                std::memcmp(back.images[kImages - 1].name, g_images[kImages - 1].name, 256) == 0 &&
                std::memcmp(back.models[kModels - 1].right_image, g_models[kModels - 1].right_image, 256) == 0;
    back.func_release_job_data();
    std::system(("rm -rf '" + g_dir + "'").c_str());

    auto& t = reporter.ms;
    std::printf("\njob file of %d images and %d models, %zu bytes\n", kImages, kModels, g_bytes.size());
    if (t.count("BM_WriteOurs") && t.count("BM_WriteFwrite") && t.count("BM_WriteDurableFloor")) {
        std::printf("  write: ours %8.1f ms   fwrite %8.1f ms   ratio %.2fx (target <= 2x)\n", t["BM_WriteOurs"],
                    t["BM_WriteFwrite"], t["BM_WriteOurs"] / t["BM_WriteFwrite"]);
        std::printf("         fwrite to a new file %8.1f ms   ratio %.2fx\n", t["BM_WriteFwriteNew"],
                    t["BM_WriteOurs"] / t["BM_WriteFwriteNew"]);
        // What the durable replacement alone costs over fwrite, and what is left to the encoding.
        std::printf(
            "         durable floor %8.1f ms (fwrite + fsync + rename + folder fsync, %.2fx fwrite)   "
            "ours %.2fx the floor\n",
            t["BM_WriteDurableFloor"], t["BM_WriteDurableFloor"] / t["BM_WriteFwrite"],
            t["BM_WriteOurs"] / t["BM_WriteDurableFloor"]);
        std::printf("         the same bytes through the library's replacement %8.1f ms   ours %.2fx that\n",
                    t["BM_WriteReplacement"], t["BM_WriteOurs"] / t["BM_WriteReplacement"]);
    }
    if (t.count("BM_ReadOurs") && t.count("BM_ReadFread"))
        std::printf("  read:  ours %8.1f ms   fread  %8.1f ms   ratio %.2fx (target <= 2x)\n", t["BM_ReadOurs"],
                    t["BM_ReadFread"], t["BM_ReadOurs"] / t["BM_ReadFread"]);
    std::printf("  job read back whole: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
