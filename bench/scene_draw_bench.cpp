// Drawing a million lit, elevation-coloured facets off-screen (Mesa's software OpenGL, the
// batch mode's EGL context), frames per second: the workbench's scene, a plain OpenGL
// program drawing the same mesh from one interleaved buffer, and the immediate-mode display
// list the scene used to compile. Each frame ends with glFinish. The scene and the plain
// program take turns (eight frames a turn, the best turn counts), so that both see the same
// load on a shared machine.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "offscreen_gl.h"
#include "scene.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kColumns = 1000, kRows = 500;  // cells: two triangles each, 1,000,000 facets

// A rolling surface of (kColumns + 1) x (kRows + 1) nodes and its clockwise triangles.
void Surface(std::vector<Cp_dbl3>* p, std::vector<Cp_dtri>* t)
{
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kColumns; ++i)
            p->emplace_back(j * (kColumns + 1) + i, 400000.0 + 2.0 * i, 3900000.0 + 2.0 * j,
                            150.0 + 30.0 * std::sin(i * 0.02) * std::cos(j * 0.03) + 0.01 * i);
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const int a = j * (kColumns + 1) + i, c = a + kColumns + 1;
            t->emplace_back(static_cast<int>(t->size()), a, c, a + 1);
            t->emplace_back(static_cast<int>(t->size()), a + 1, c, c + 1);
        }
}

struct Fixture {
    OffscreenGL gl;
    QuarnelScene scene;
    bool ok = false;
    Fixture()
    {
        std::string error;
        ok = gl.Create(kWidth, kHeight, &error);
        if (!ok) {
            std::fprintf(stderr, "no off-screen OpenGL: %s\n", error.c_str());
            return;
        }
        std::vector<Cp_dbl3> p;
        std::vector<Cp_dtri> t;
        Surface(&p, &t);
        scene.Build(std::move(p), t, STYLE_3D_FACETS, kWidth, kHeight);
        scene.Render(kWidth, kHeight);  // uploads; the state of every later frame is set
        glFinish();
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

double g_fps[3] = {0, 0, 0};

void Report(benchmark::State& state, int which, double seconds)
{
    const double fps = static_cast<double>(state.iterations()) / seconds;
    g_fps[which] = std::max(g_fps[which], fps);  // the best turn
    state.counters["fps"] = fps;
    state.counters["facets"] = static_cast<double>(Shared().scene.mesh.VertexCount() / 3);
}

void BM_QuarnelScene(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no OpenGL");
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        f.scene.Render(kWidth, kHeight);
        glFinish();
    }
    Report(state, 0, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

void BM_PlainGL(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no OpenGL");
    // The same vertices, normals and colours, interleaved in one buffer; the scene's last
    // frame left the projection and the lights as they must be.
    const SceneMesh& m = f.scene.mesh;
    const size_t n = m.VertexCount();
    std::vector<float> inter;
    inter.reserve(n * 10);
    for (size_t v = 0; v < n; ++v) {
        inter.insert(inter.end(), &m.positions[3 * v], &m.positions[3 * v] + 3);
        inter.insert(inter.end(), &m.normals[3 * v], &m.normals[3 * v] + 3);
        inter.insert(inter.end(), &m.colours[4 * v], &m.colours[4 * v] + 4);
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inter.size() * sizeof(float)), inter.data(), GL_STATIC_DRAW);
    const GLsizei stride = 10 * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(0));
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n));
        glFinish();
    }
    Report(state, 1, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    glDisable(GL_COLOR_MATERIAL);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

void BM_ImmediateModeDisplayList(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no OpenGL");
    const SceneMesh& m = f.scene.mesh;
    const auto c0 = std::chrono::steady_clock::now();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (size_t v = 0; v < m.VertexCount(); ++v) {
        glNormal3fv(&m.normals[3 * v]);
        glMaterialfv(GL_FRONT, GL_AMBIENT, &m.colours[4 * v]);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, &m.colours[4 * v]);
        glVertex3fv(&m.positions[3 * v]);
    }
    glEnd();
    glEndList();
    glFinish();
    const double compile = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glCallList(list);
        glFinish();
    }
    Report(state, 2, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.counters["compile_s"] = compile;
    glDeleteLists(list, 1);
}

constexpr int kTurns = 4, kFrames = 8;

void Register()
{
    for (int turn = 0; turn < kTurns; ++turn) {
        benchmark::RegisterBenchmark("BM_QuarnelScene", BM_QuarnelScene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kFrames);
        benchmark::RegisterBenchmark("BM_PlainGL", BM_PlainGL)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kFrames);
    }
    benchmark::RegisterBenchmark("BM_ImmediateModeDisplayList", BM_ImmediateModeDisplayList)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kFrames);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "1,000,000 facets at %dx%d, best of %d turns: scene %.2f fps, plain OpenGL %.2f fps (ratio plain/scene "
        "%.2f), immediate-mode display list %.2f fps\n",
        kWidth, kHeight, kTurns, g_fps[0], g_fps[1], g_fps[0] > 0 ? g_fps[1] / g_fps[0] : 0.0, g_fps[2]);
    return 0;
}
