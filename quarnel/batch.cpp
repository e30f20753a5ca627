/*
 * Carries out the batch commands: RunBatch() parses the arguments into one BatchCommand and hands
 * it to the Do function of its kind, whose return value is the exit code. Construct and draw test
 * their paths first, then compute, then save; results go to standard output and reasons for
 * failure through Fail(). Construct and soak share TerminalSink, which feeds a progress line that
 * has to be cleared before other text is printed. The pictures of construct and draw both end in
 * SavePicture(), which picks the encoder by file extension.
 */
#include "batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "batch_options.h"
#include "construct_job.h"
#include "dev_commands.h"
#include "library_deps.h"
#include "monitor.h"
#include "quarnel_settings.h"
#include "scene.h"
#include "scene_picture.h"
#include "zelcli/toolkit.h"
#include "zelsupport/file_access.h"
#include "zelsupport/replacing_file.h"

namespace fs = std::filesystem;

namespace {

using zelcli::kExitFailure;
using zelcli::kExitUsage;

int Fail(int code, const std::string& reason) { return zelcli::fail("quarnel", reason, code); }

// The construction's status and progress on the terminal's progress line.
class TerminalSink : public StatusSink {
public:
    void PaneText(int pane, const std::string& text) override
    {
        // Text for panes other than 0 is dropped, as the terminal has one line to show the stage
        // on.
        if (pane == 0) line_.stage(text);
    }
    void ProgressRange(int lo, int hi) override { line_.range(lo, hi); }
    void ProgressPos(int pos) override { line_.position(pos); }
    void Flush(bool force) override { line_.draw(force); }
    void Message(const std::string& text) override
    {
        // The progress line is cleared first, or the message would be printed onto the end of it.
        EndLine();
        StatusSink::Message(text);
    }
    void EndLine() { line_.clear(); }

private:
    zelcli::ProgressLine line_;
};

// A node or triangle file the batch commands can read: it exists, is not a folder and may be read.
// Nothing is opened here, so a FIFO keeps everything for the reader.
bool CheckReadable(const std::string& path, const char* what, std::string* reason)
{
    struct stat st;
    // stat() follows links, so a dangling link counts as missing. When errno is zero at a refusal,
    // EACCES supplies the reason text.
    if (::stat(path.c_str(), &st) != 0 || !zelsupport::may_read(path.c_str(), st)) {
        *reason = std::string("cannot open ") + what + " '" + path + "': " + std::strerror(errno ? errno : EACCES);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *reason = std::string(what) + " '" + path + "' is a folder";
        return false;
    }
    return true;
}

// An output the job will write, checked before any work is done: not a folder, not read-only, and
// (unless it is a device or a pipe, written directly) in a folder that takes new files.
bool CheckWritable(const std::string& path, const char* what, std::string* reason)
{
    // An empty path means that no such output was asked for: construct without --picture passes
    // through here.
    if (path.empty()) return true;
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || !zelsupport::may_write(path.c_str(), st))) {
        *reason = std::string("cannot write ") + what + " '" + path +
                  "': " + zelsupport::describe_write_failure(path, S_ISDIR(st.st_mode) ? EISDIR : EACCES);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) return true;
    fs::path folder = fs::path(path).parent_path();
    // A bare name such as out.png has no parent path, which stands for the current folder.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || access(folder.c_str(), W_OK) != 0) {
        *reason = std::string("cannot write ") + what + " '" + path + "': folder '" + folder.string() +
                  "' is missing or read-only";
        return false;
    }
    return true;
}

// Encoded whole in memory, then written by the one replacement: a failure leaves an old picture as
// it was and says why.
bool SavePng(const QImage& image, const std::string& path, std::string* reason)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        *reason = "cannot encode picture '" + path + "': " + writer.errorString().toStdString();
        return false;
    }
    // The encoded bytes contain zeros, so the length is passed explicitly; QByteArray counts in a
    // signed type, hence the cast.
    if (!zelsupport::write_file_atomically(path,
                                           std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        *reason = "cannot write picture '" + path + "': " + zelsupport::describe_write_failure(path, errno);
        return false;
    }
    return true;
}

// A .jpg or .jpeg picture goes through the core library's JPEG export: baseline, no chroma
// subsampling, quality 100. Any other name stays a PNG.
bool SaveJpeg(const QImage& image, const std::string& path, std::string* reason)
{
    // RGB32 pixels lie in memory as blue, green, red, unused: a 32-bit screen bitmap's own layout.
    static_assert(std::endian::native == std::endian::little);
    // The conversion gives four bytes a pixel whatever format the caller's image has, which the
    // row copy below depends on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    CBitmap bitmap;
    bool ok = bitmap.CreateBitmap(rgb.width(), rgb.height(), 1, 32, nullptr) != 0;
    // Rows are copied one at a time, each from and to its own side's row address; a bitmap that
    // could not be created skips the loop and falls through to the failure text.
    for (int y = 0; ok && y < rgb.height(); ++y)
        std::memcpy(bitmap.Bits() + static_cast<size_t>(y) * bitmap.WidthBytes(), rgb.constScanLine(y),
                    static_cast<size_t>(bitmap.WidthBytes()));
    // Cleared so that an old errno is not reported as the cause of this export's failure. A
    // failure that sets none is reported as EIO, and so is a bitmap that could not be created.
    errno = 0;
    if (ok && CJpegImage(bitmap).sSaveAsJpg(path.c_str())) return true;
    *reason = "cannot write picture '" + path + "': " + zelsupport::describe_write_failure(path, errno ? errno : EIO);
    return false;
}

bool SavePicture(const QImage& image, const std::string& path, std::string* reason)
{
    std::string ext = fs::path(path).extension().string();
    // tolower() is undefined for most negative values, so each char goes through unsigned char.
    // OUT.JPG gives .jpg and takes the JPEG path; a name without an extension gives an empty
    // string and becomes a PNG.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".jpg" || ext == ".jpeg" ? SaveJpeg(image, path, reason) : SavePng(image, path, reason);
}

ZelTinOptions OptionsFor(const BatchCommand& cmd)
{
    std::string warning;
    // The stored settings come first and --engine overrides them. Their warning is left out in
    // that case, as the command line then decides the engine.
    ZelTinOptions o = quarnel_settings::EngineOptions(&warning);
    if (!warning.empty() && !cmd.engine_given) std::fprintf(stderr, "quarnel: %s\n", warning.c_str());
    if (cmd.engine_given) o.engine = cmd.engine;
    o.convex_hull = cmd.convex_hull;
    return o;
}

void PrintOutcome(const ConstructOutcome& out)
{
    std::printf("points read: %d\n", out.points_read);
    std::printf("duplicates removed: %d\n", out.report.duplicates_removed);
    std::printf("triangles written: %d\n", out.triangles_written);
    std::printf("engine: %s\n", out.report.engine.empty() ? "none" : out.report.engine.c_str());
    // A failed job's note is its cause, said once on standard error.
    if (!out.report.note.empty() && out.failure.empty()) std::printf("note: %s\n", out.report.note.c_str());
    // Flushed so that these lines are out before a failure reason follows on standard error.
    std::fflush(stdout);
}

int DoConstruct(const BatchCommand& cmd)
{
    std::string reason;
    // All three paths are tested before the triangulation, so a bad picture path is reported
    // before the long work starts. The triangle file's path is derived from the node file's.
    if (!CheckReadable(cmd.input, "node file", &reason)) return Fail(kExitFailure, reason);
    const std::string tri = TrianglePathFor(cmd.input);
    if (!CheckWritable(tri, "triangle file", &reason)) return Fail(kExitFailure, reason);
    if (!CheckWritable(cmd.picture, "picture", &reason)) return Fail(kExitFailure, reason);
    TerminalSink sink;
    MonitorCanvas canvas;
    canvas.Reset(cmd.width, cmd.height);
    // The monitor is drawn only for a picture.
    ConstructObserver observer(&sink, cmd.picture.empty() ? nullptr : &canvas, cmd.width, cmd.height);
    const ConstructOutcome out = RunConstruct(cmd.input, tri, OptionsFor(cmd), &observer, &sink);
    sink.EndLine();
    // The counts are printed for a file read without a skipped or unclean line, and before the
    // failure test, so a job that failed after reading still shows how far it got.
    if (out.node_file_read && out.input.skipped + out.input.unclean == 0) PrintOutcome(out);
    if (!out.failure.empty()) return Fail(kExitFailure, out.failure);
    std::printf("triangle file: %s\n", tri.c_str());
    if (!cmd.picture.empty()) {
        // The triangle file is already complete here, so a failed picture gives the failure exit
        // code but leaves the triangles in place.
        if (!SavePicture(canvas.Image(), cmd.picture, &reason)) return Fail(kExitFailure, reason);
        std::printf("picture: %s (%dx%d, monitor)\n", cmd.picture.c_str(), canvas.Width(), canvas.Height());
    }
    return 0;
}

int DoDraw(const BatchCommand& cmd)
{
    std::string reason;
    if (!CheckReadable(cmd.input, "node file", &reason)) return Fail(kExitFailure, reason);
    if (!CheckWritable(cmd.picture, "picture", &reason)) return Fail(kExitFailure, reason);
    std::vector<Cp_dbl3> points;
    std::vector<Cp_dtri> triangles;
    ZelNodeFileReport input;
    if (!bReadNodeFile_TRI(cmd.input.c_str(), &points, &input))
        return Fail(kExitFailure, "cannot read node file '" + cmd.input + "': " + input.error);
    const std::string tri = TrianglePathFor(cmd.input);
    // The two node styles draw points alone, so draw works for them without a .tri file; the
    // triangle list then stays empty and is reported as 0.
    const bool needs_triangles =
        cmd.style == STYLE_2D_LINES || cmd.style == STYLE_3D_LINES || cmd.style == STYLE_3D_FACETS;
    if (needs_triangles) {
        if (!CheckReadable(tri, "triangle file", &reason)) return Fail(kExitFailure, reason);
        if (!bLoadTriFile_TRI(tri.c_str(), &triangles))
            return Fail(kExitFailure, "cannot read triangle file '" + tri + "'");
    }
    QuarnelScene scene;
    // Counted now, because the vector is given away to the scene on the next line and cannot be
    // relied on afterwards.
    const size_t npoints = points.size();
    scene.Build(std::move(points), triangles, cmd.style, cmd.width, cmd.height);
    // The camera is adjusted after Build(), so that the options have the last word; an angle not
    // given keeps the scene's value.
    if (cmd.azimuth_given) scene.camera.azimuth = cmd.azimuth;
    if (cmd.elevation_given) scene.camera.elevation = cmd.elevation;
    if (cmd.field_given) scene.camera.field_angle = cmd.field_angle;
    QImage image;
    if (!RenderScenePicture(scene, cmd.width, cmd.height, &image, &reason))
        return Fail(kExitFailure, "no off-screen OpenGL: " + reason);
    if (!SavePicture(image, cmd.picture, &reason)) return Fail(kExitFailure, reason);
    std::printf("nodes: %zu\n", npoints);
    // Reports the triangles in use: 100 loaded with 3 skipped prints 97.
    std::printf("triangles: %zu\n", triangles.size() - static_cast<size_t>(scene.skipped_triangles));
    if (scene.style != cmd.style) std::printf("style: %d (flat heights drawn as 3-D nodes)\n", scene.style);
    std::printf("%s\n%s\n%s\n", scene.camera.AzimuthText().c_str(), scene.camera.ElevationText().c_str(),
                scene.camera.FieldAngleText().c_str());
    std::printf("picture: %s (%dx%d)\n", cmd.picture.c_str(), cmd.width, cmd.height);
    if (scene.skipped_triangles > 0)
        std::fprintf(stderr, "quarnel: %d triangles skipped (node index outside the node file)\n",
                     scene.skipped_triangles);
    // Drawn as the file format reads it; the user learns what that left out.
    if (input.skipped > 0)
        std::fprintf(stderr, "quarnel: %lld lines of '%s' skipped (the first: line %lld, not x,y,z)\n",
                     static_cast<long long>(input.skipped), cmd.input.c_str(),
                     static_cast<long long>(input.first_skipped));
    return 0;
}

int DoSample(const BatchCommand& cmd)
{
    if (cmd.sample_kind == "oskel") {
        if (!WriteOskelSample(cmd.input))
            return Fail(kExitFailure,
                        "cannot write '" + cmd.input + "': " + zelsupport::describe_write_failure(cmd.input, errno));
        std::printf("sample: %s (52 points)\n", cmd.input.c_str());
        return 0;
    }
    // The generator's points, saved here so that a failed write is seen; an old file stays whole
    // until the new one is complete.
    std::vector<Cp_dbl3> points;
    // Without --seed the clock in whole seconds is the seed, so two runs within one second use the
    // same one; a repeatable sample needs --seed.
    RandomSamplePoints_TRI(cmd.seed_given ? cmd.seed : static_cast<uint32_t>(std::time(nullptr)), &points);
    const size_t n = points.size();
    if (!bSaveNodeFile_TRI(cmd.input.c_str(), std::move(points)))
        return Fail(kExitFailure,
                    "cannot write '" + cmd.input + "': " + zelsupport::describe_write_failure(cmd.input, errno));
    std::printf("sample: %s (%zu points)\n", cmd.input.c_str(), n);
    return 0;
}

int DoSoak(const BatchCommand& cmd)
{
    // mkpath() creates missing parent folders too and succeeds when the folder is already there.
    if (!QDir().mkpath(QString::fromLocal8Bit(cmd.input.c_str())))
        return Fail(kExitFailure, "cannot create folder '" + cmd.input + "'");
    TerminalSink sink;
    ConstructObserver observer(&sink, nullptr, 600, 600);
    int failures = 0;
    std::string first_failure;
    const int done = RunSoak(cmd.input, cmd.passes, OptionsFor(cmd), &observer, &sink, nullptr, [&](const SoakPass& p) {
        sink.EndLine();
        // The && stops before the counter for a pass that succeeded, and the text is kept when the
        // counter was still 0: with passes 3 and 7 failing, failures ends at 2 and first_failure
        // holds the reason of pass 3.
        if (!p.outcome.failure.empty() && failures++ == 0) first_failure = p.outcome.failure;
        std::printf("pass %d: %s - %d points, %d duplicates, %d triangles%s%s\n", p.pass, p.node_path.c_str(),
                    p.outcome.points_read, p.outcome.report.duplicates_removed, p.outcome.triangles_written,
                    p.outcome.report.engine.empty() ? "" : ", ", p.outcome.report.engine.c_str());
        // Flushed after each pass so that a log or a pipe shows progress during a long run.
        std::fflush(stdout);
    });
    std::printf("passes: %d\n", done);
    if (failures > 0)
        return Fail(kExitFailure, std::to_string(failures) + " passes failed, the first: " + first_failure);
    return 0;
}

int DoPolygonTest()
{
    std::vector<Cp_dtri> triangles;
    const int n = RunPolygonTest(&triangles);
    std::printf("\npolygon: 18 vertices, %d triangles\n", n);
    for (const Cp_dtri& t : triangles) std::printf("triangle %d: %d,%d,%d\n", t.id, t.node1, t.node2, t.node3);
    // A simple polygon with n vertices splits into n - 2 triangles, here 18 - 2 = 16. The
    // triangles are listed before this test, so a wrong result can be examined.
    return n == 16 ? 0 : Fail(kExitFailure, "the built-in polygon gave " + std::to_string(n) + " triangles, not 16");
}

}  // namespace

bool SaveBatchPicture(const QImage& image, const std::string& path, std::string* reason)
{
    return SavePicture(image, path, reason);
}

int RunBatch(int argc, char** argv)
{
    // argv[0], the program name, is left out, so args[0] is the command word that ParseBatch()
    // looks up.
    std::vector<std::string> args(argv + 1, argv + argc);
    BatchCommand cmd;
    std::string error;
    if (!ParseBatch(args, &cmd, &error)) return Fail(kExitUsage, error);
    if (cmd.kind == BatchKind::Help) {
        std::fputs(BatchUsage(), stdout);
        return 0;
    }
    // No application object and no display: pictures are drawn into images off-screen.
    switch (cmd.kind) {
        case BatchKind::Construct:
            return DoConstruct(cmd);
        case BatchKind::Draw:
            return DoDraw(cmd);
        case BatchKind::Sample:
            return DoSample(cmd);
        case BatchKind::Soak:
            return DoSoak(cmd);
        case BatchKind::PolygonTest:
            return DoPolygonTest();
        default:
            return Fail(kExitUsage, "no command given");
    }
}
