"""An install into a fresh prefix, used as another program would: the README's consumer built with
find_package(Zel) and with pkg-config outside the source tree, every installed header on its
own, the installed programs and the installed Python package."""

import concurrent.futures
import glob
import os
import pathlib
import subprocess

import pytest

from conftest import env_path, plain_env, readme_example, run, sanitize_flags

SAMPLE_NODES = 52  # samples/oskel.nod


def libdir(prefix):
    return prefix / env_path("ZEL_INSTALL_LIBDIR")


def test_the_layout(prefix):
    src = env_path("ZEL_SOURCE_DIR")
    for lib in ("zelcommon", "zelwincommon"):
        # Every exported header, by folder.
        ours = {os.path.basename(h) for h in glob.glob(f"{src}/{lib}/include/{lib}/*.h")}
        assert ours and {p.name for p in (prefix / "include" / lib).glob("*.h")} == ours
        so = libdir(prefix) / f"lib{lib}.so"
        assert os.readlink(so) == f"lib{lib}.so.1"
        assert os.readlink(so.with_name(f"lib{lib}.so.1")) == f"lib{lib}.so.1.0"
        dyn = run(["readelf", "-d", str(so)])
        assert f"Library soname: [lib{lib}.so.1]" in dyn
        assert (libdir(prefix) / "pkgconfig" / f"{lib}.pc").is_file()
    cmake = libdir(prefix) / "cmake" / "Zel"
    assert {"ZelConfig.cmake", "ZelConfigVersion.cmake", "ZelCommonTargets.cmake", "ZelWinCommonTargets.cmake"} <= {
        p.name for p in cmake.iterdir()
    }
    for f in ("bin/zel", "bin/quarnel", "bin/quarnel_e.html", "share/man/man1/zel.1.gz", "share/man/man1/quarnel.1.gz",
              "share/bash-completion/completions/zel", "share/applications/quarnel.desktop",
              "share/icons/hicolor/scalable/apps/quarnel.svg"):
        assert (prefix / f).is_file(), f
    assert glob.glob(str(prefix / env_path("ZEL_PYTHON_INSTALL_DIR") / "zel" / "_zel*.so"))


def loaded(program, soname):
    """The file the dynamic linker takes for soname when it runs program."""
    for line in run(["ldd", str(program)], env=plain_env()).splitlines():
        parts = line.split()
        if parts and parts[0] == soname and len(parts) > 2:
            return pathlib.Path(os.path.realpath(parts[2]))
    raise AssertionError(f"{program} does not load {soname}")


def compile_header(args):
    header, flags = args
    done = subprocess.run([env_path("ZEL_CXX"), "-fsyntax-only", "-x", "c++", "-", *flags],
                          input=f"#include <{header}>\n", capture_output=True, text=True, env=plain_env())
    return header, done.returncode, done.stderr


def pkg_config(prefix, *args):
    env = plain_env(PKG_CONFIG_PATH=str(libdir(prefix) / "pkgconfig"))
    return run(["pkg-config", *args], env=env).split()


def test_every_installed_header_compiles_on_its_own(prefix):
    jobs = []
    for lib in ("zelcommon", "zelwincommon"):
        flags = pkg_config(prefix, "--cflags", lib)
        jobs += [(f"{lib}/{p.name}", flags) for p in sorted((prefix / "include" / lib).glob("*.h"))]
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        failures = [(h, err) for h, rc, err in pool.map(compile_header, jobs) if rc != 0]
    assert not failures, "headers that need more than their own includes:\n" + "\n".join(f"{h}: {e}" for h, e in failures)


def write_consumer(folder):
    folder.mkdir()
    (folder / "count_nodes.cpp").write_text(readme_example("count_nodes.cpp"))
    (folder / "CMakeLists.txt").write_text(readme_example("CMakeLists.txt"))
    return folder


def cmake_build(src, build, prefix, *defs):
    flags = " ".join(sanitize_flags())
    run(["cmake", "-S", str(src), "-B", str(build), f"-DCMAKE_PREFIX_PATH={prefix}", f"-DCMAKE_CXX_FLAGS={flags}",
         f"-DCMAKE_EXE_LINKER_FLAGS={flags}", *defs], env=plain_env())
    run(["cmake", "--build", str(build)], env=plain_env())


def test_the_readme_consumer_with_find_package(prefix, tmp_path):
    src = write_consumer(tmp_path / "consumer")
    cmake_build(src, tmp_path / "build", prefix)
    sample = os.path.join(env_path("ZEL_SOURCE_DIR"), "samples", "oskel.nod")
    assert run([str(tmp_path / "build" / "count_nodes"), sample]) == f"{SAMPLE_NODES} nodes\n"
    # It runs on the installed library, found through the imported target's path.
    assert loaded(tmp_path / "build" / "count_nodes", "libzelcommon.so.1") == libdir(prefix) / "libzelcommon.so.1.0"


@pytest.mark.parametrize("request_line,found", [
    ("find_package(Zel 1 REQUIRED)", True),
    ("find_package(Zel 1.0 REQUIRED COMPONENTS zelcommon zelwincommon)", True),
    ("find_package(Zel 2 REQUIRED)", False),
    ("find_package(Zel REQUIRED COMPONENTS zelcommon nosuch)", False),
])
def test_the_cmake_package_answers_versions_and_components(request_line, found, prefix, tmp_path):
    (tmp_path / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.25)\nproject(probe CXX)\n" + request_line + "\n"
        "if(NOT TARGET Zel::zelcommon)\n  message(FATAL_ERROR \"no Zel::zelcommon\")\nendif()\n")
    done = subprocess.run(["cmake", "-S", str(tmp_path), "-B", str(tmp_path / "b"), f"-DCMAKE_PREFIX_PATH={prefix}"],
                          capture_output=True, text=True, env=plain_env())
    assert (done.returncode == 0) == found, done.stderr


def test_the_display_library_through_find_package(prefix, tmp_path):
    src = tmp_path / "win"
    src.mkdir()
    (src / "main.cpp").write_text(
        "#include <cstdio>\n#include <zelwincommon/zelwincommon.h>\n"
        "int main() { CDT_ColorMap m; m.SystemColorMap(0.0, 100.0, 0);\n"
        "  std::printf(\"%d %u\\n\", m.iGetSize(), static_cast<unsigned>(m.GetColor(50.0))); }\n")
    (src / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.25)\nproject(win CXX)\nfind_package(Zel 1 REQUIRED)\n"
        "add_executable(win main.cpp)\ntarget_link_libraries(win PRIVATE Zel::zelwincommon)\n")
    cmake_build(src, tmp_path / "build", prefix)
    zones, colour = run([str(tmp_path / "build" / "win")], env=plain_env(QT_QPA_PLATFORM="offscreen")).split()
    assert 1 <= int(zones) <= 18 and int(colour) > 0


def test_the_readme_consumer_with_pkg_config(prefix, tmp_path):
    src = write_consumer(tmp_path / "consumer")
    line = readme_example("pkg-config.sh").strip()
    assert line.startswith("g++ ") and "pkg-config --cflags --libs zelcommon" in line
    # The README's command as it is, with this compiler and the sanitizers of the installed libraries.
    command = line.replace("g++ ", f"{env_path('ZEL_CXX')} {' '.join(sanitize_flags())} ", 1)
    run(["bash", "-c", command], cwd=src, env=plain_env(PKG_CONFIG_PATH=str(libdir(prefix) / "pkgconfig")))
    sample = os.path.join(env_path("ZEL_SOURCE_DIR"), "samples", "oskel.nod")
    out = run([str(src / "count_nodes"), sample], env=dict(os.environ, LD_LIBRARY_PATH=str(libdir(prefix))))
    assert out == f"{SAMPLE_NODES} nodes\n"
    assert pkg_config(prefix, "--modversion", "zelcommon") == ["1.0"]
    # The prefix comes from the file's place: the flags name the prefix's folders.
    cflags = pkg_config(prefix, "--cflags", "zelcommon")
    assert [os.path.realpath(f[2:]) for f in cflags] == [str(prefix / "include")]
    libs = pkg_config(prefix, "--libs", "zelcommon")
    assert os.path.realpath(libs[0][2:]) == str(libdir(prefix)) and libs[1:] == ["-lzelcommon"]
    # The display library brings Qt 6 Gui with it.
    assert any("qt6/QtGui" in f for f in pkg_config(prefix, "--cflags", "zelwincommon"))
    run(["pkg-config", "--validate", "zelcommon"], env=plain_env(PKG_CONFIG_PATH=str(libdir(prefix) / "pkgconfig")))


def test_the_installed_programs_run_on_the_installed_libraries(prefix):
    zel = prefix / "bin" / "zel"
    assert loaded(zel, "libzelcommon.so.1") == libdir(prefix) / "libzelcommon.so.1.0"
    assert loaded(prefix / "bin" / "quarnel", "libzelwincommon.so.1") == libdir(prefix) / "libzelwincommon.so.1.0"
    assert "commands:" in run([str(zel), "--help"])
    out = run([str(zel), "geo", "mesh"], input="35:41 139:46\n")
    assert out.split() == ["533946"]


def test_the_installed_python_package(prefix, tmp_path):
    site = prefix / env_path("ZEL_PYTHON_INSTALL_DIR")
    env = dict(os.environ, PYTHONPATH=str(site))
    if os.environ.get("ZEL_LIBASAN"):
        env["LD_PRELOAD"] = os.environ["ZEL_LIBASAN"]
    code = (
        "import zel, numpy as np\n"
        "t, r = zel.tin.construct(np.array([[0, 0], [1, 0], [0, 1], [1, 1.1]]), convex_hull=True)\n"
        "maps = open('/proc/self/maps').read()\n"
        "lib = [l.split()[-1] for l in maps.splitlines() if 'libzelcommon.so' in l][0]\n"
        "print(zel.__file__, lib, len(t))\n"
    )
    where, lib, count = run([env_path("ZEL_PYTHON"), "-c", code], env=env, cwd=tmp_path).split()
    assert where == str(site / "zel" / "__init__.py")
    assert os.path.realpath(lib) == os.path.realpath(libdir(prefix) / "libzelcommon.so.1.0")
    assert count == "2"
