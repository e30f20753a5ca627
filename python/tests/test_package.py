"""The package as a user meets it: the README's example, the documentation of every function."""

import inspect
import re
import shutil
import subprocess
import sys

import pyproj
import pytest

import zel
from conftest import run_quarnel_construct, source_dir


def readme_example(name):
    """The fenced block that follows '<!-- readme-example: NAME' in the README."""
    text = open(f"{source_dir()}/README.md", encoding="utf-8").read()
    m = re.search(r"<!-- readme-example: " + re.escape(name) + r"\b[^>]*-->\n```[a-z]*\n(.*?)```", text, re.S)
    assert m, f"the README has no example {name}"
    return m.group(1)


def test_the_readme_example_runs_and_writes_quarnels_triangle_file(tmp_path):
    code = readme_example("example.py")
    assert len(code.strip().splitlines()) == 5
    (tmp_path / "samples").mkdir()
    shutil.copy(f"{source_dir()}/samples/oskel.nod", tmp_path / "samples")
    (tmp_path / "example.py").write_text(code + "print(report.triangles, float(x), float(y))\n")
    done = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    triangles, x, y = done.stdout.split()
    expected = run_quarnel_construct(tmp_path / "samples" / "oskel.nod", True, tmp_path)
    assert (tmp_path / "oskel.tri").read_bytes() == expected
    assert int(triangles) == expected.count(b"\n")
    north, east = pyproj.Transformer.from_crs("EPSG:4301", "EPSG:30169").transform(35.6, 139.7)
    assert abs(float(x) - north) < 0.001 and abs(float(y) - east) < 0.001


PUBLIC = [(zel.tin, name) for name in zel.tin.__all__] + [(zel.geo, name) for name in zel.geo.__all__]


@pytest.mark.parametrize("module,name", PUBLIC, ids=[f"{m.__name__}.{n}" for m, n in PUBLIC])
def test_every_public_name_is_documented(module, name):
    obj = getattr(module, name)
    doc = inspect.getdoc(obj)
    assert doc and len(doc) > 40, f"{module.__name__}.{name} has no useful docstring"
    if inspect.isfunction(obj):
        # Every parameter the signature takes is named in the text.
        # Every parameter is named in the text (errors= is the module's, documented there).
        for p in inspect.signature(obj).parameters:
            assert p in doc or (p == "errors" and "errors=" in module.__doc__), (name, p)


def test_the_package_says_its_version():
    assert re.fullmatch(r"\d+\.\d+(\.\d+)?", zel.__version__)
    assert zel.__version__.split(".")[0] == "1"
