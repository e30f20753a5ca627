"""The Debian packages CPack makes of the build tree, read back with dpkg-deb."""

import glob
import os
import re

import pytest

from conftest import env_path, plain_env, run

PACKAGES = ["libzelcommon1", "libzelcommon-dev", "libzelwincommon1", "libzelwincommon-dev", "zel", "quarnel",
            "python3-zel"]


@pytest.fixture(scope="module")
def debs(tmp_path_factory):
    out = tmp_path_factory.mktemp("debs")
    build = env_path("ZEL_BUILD_DIR")
    run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", str(out)],
        cwd=build, env=plain_env())
    found = {}
    for f in glob.glob(str(out / "*.deb")):
        found[run(["dpkg-deb", "-f", f, "Package"]).strip()] = f
    return found


def control(deb, field):
    return run(["dpkg-deb", "-f", deb, field]).strip()


def depends(deb):
    """Depends as {package: version condition or ''}."""
    out = {}
    for alt in control(deb, "Depends").split(","):
        m = re.match(r"\s*([a-z0-9.+-]+)(?:\s*\((.*)\))?", alt.split("|")[0])
        out.setdefault(m.group(1), []).append(m.group(2) or "")
    return out


def contents(deb):
    """The paths a package holds (a link's own path, not its target)."""
    lines = run(["dpkg-deb", "-c", deb]).splitlines()
    return [line.split(maxsplit=5)[5].split(" -> ")[0].lstrip(".") for line in lines]


def test_one_package_each(debs):
    assert sorted(debs) == sorted(PACKAGES)
    for name, deb in debs.items():
        assert control(deb, "Version") == "1.0.0"
        assert control(deb, "Architecture") == "amd64"
        assert control(deb, "Description"), name


def test_the_libraries_and_their_development_files(debs):
    for lib, runtime, dev in (("zelcommon", "libzelcommon1", "libzelcommon-dev"),
                              ("zelwincommon", "libzelwincommon1", "libzelwincommon-dev")):
        files = contents(debs[runtime])
        assert any(f.endswith(f"/lib{lib}.so.1") for f in files) and any(f.endswith(f"/lib{lib}.so.1.0") for f in files)
        assert not any(f.endswith(f"/lib{lib}.so") for f in files), "the link for linking is a development file"
        # The shared library's own dependencies, found by dpkg-shlibdeps.
        deps = depends(debs[runtime])
        assert "libc6" in deps and "libstdc++6" in deps
        # Its shlibs file lets other packages depend on it by its soname.
        shlibs = run(["bash", "-c", f"dpkg-deb --ctrl-tarfile '{debs[runtime]}' | tar -xOf - ./shlibs"])
        assert re.search(rf"^lib{lib} 1 {runtime} \(>= 1\.0\.0\)$", shlibs, re.M), shlibs

        dev_files = contents(debs[dev])
        src = env_path("ZEL_SOURCE_DIR")
        headers = {os.path.basename(h) for h in glob.glob(f"{src}/{lib}/include/{lib}/*.h")}
        assert headers == {os.path.basename(f) for f in dev_files if f"/include/{lib}/" in f and f.endswith(".h")}
        assert any(f.endswith(f"/pkgconfig/{lib}.pc") for f in dev_files)
        assert any(f.endswith(f"/lib{lib}.so") for f in dev_files)
        assert depends(debs[dev])[runtime] == ["= 1.0.0"]
    assert depends(debs["libzelwincommon1"]).get("libzelcommon1") == ["= 1.0.0"]
    assert "libqt6gui6" in depends(debs["libzelwincommon1"])
    assert {"qt6-base-dev", "libzelcommon-dev"} <= set(depends(debs["libzelwincommon-dev"]))
    common_dev = contents(debs["libzelcommon-dev"])
    for f in ("ZelConfig.cmake", "ZelConfigVersion.cmake", "ZelCommonTargets.cmake"):
        assert any(p.endswith(f"/cmake/Zel/{f}") for p in common_dev), f
    assert any(p.endswith("/cmake/Zel/ZelWinCommonTargets.cmake") for p in contents(debs["libzelwincommon-dev"]))


def test_the_programs(debs):
    zel = contents(debs["zel"])
    assert {"/usr/bin/zel", "/usr/share/man/man1/zel.1.gz", "/usr/share/bash-completion/completions/zel"} <= set(zel)
    deps = depends(debs["zel"])
    assert {"libzelcommon1", "libc6", "libstdc++6"} <= set(deps), deps

    quarnel = contents(debs["quarnel"])
    assert {"/usr/bin/quarnel", "/usr/bin/quarnel_e.html", "/usr/share/man/man1/quarnel.1.gz",
            "/usr/share/applications/quarnel.desktop", "/usr/share/icons/hicolor/scalable/apps/quarnel.svg"} <= set(
        quarnel)
    deps = depends(debs["quarnel"])
    assert {"libzelcommon1", "libzelwincommon1", "libqt6widgets6", "libqt6openglwidgets6"} <= set(deps), deps
    assert any(d.startswith("libglu1") for d in deps) and any(d.startswith("libegl1") for d in deps), deps


def test_the_python_package(debs):
    files = contents(debs["python3-zel"])
    pkg = "/usr/lib/python3/dist-packages/zel/"
    assert {pkg + f for f in ("__init__.py", "tin.py", "geo.py", "_arrays.py")} <= set(files)
    assert any(re.fullmatch(re.escape(pkg) + r"_zel\.cpython-3\d+-x86_64-linux-gnu\.so", f) for f in files)
    deps = depends(debs["python3-zel"])
    assert {"libzelcommon1", "python3-numpy", "libc6"} <= set(deps)
    assert sorted(deps["python3"]) == sorted([">= 3.11", "<< 3.12"])


def test_nothing_but_ldconfig_runs_at_install_and_no_file_is_in_two_packages(debs):
    seen = {}
    for name, deb in debs.items():
        members = run(["bash", "-c", f"dpkg-deb --ctrl-tarfile '{deb}' | tar -tf -"]).split()
        scripts = [m for m in members if os.path.basename(m) in ("preinst", "postinst", "prerm", "postrm", "config")]
        # The libraries' scripts refresh the linker's cache; no package runs anything else.
        if scripts:
            assert name in ("libzelcommon1", "libzelwincommon1"), (name, scripts)
        for script in scripts:
            text = run(["bash", "-c", f"dpkg-deb --ctrl-tarfile '{deb}' | tar -xOf - {script}"])
            commands = [line.strip() for line in text.splitlines() if line.strip() and not line.startswith("#")]
            assert set(commands) <= {"set -e", 'if [ "$1" = "configure" ]; then', 'if [ "$1" = "remove" ]; then',
                                     "ldconfig", "fi"}, (name, script, text)
        for f in contents(deb):
            if not f.endswith("/"):
                assert f not in seen, f"{f} in {seen.get(f)} and {name}"
                seen[f] = name
