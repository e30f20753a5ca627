"""zel.project: job, camera and control point files written from Python are read by the zel
program (and the program's are read here), round trips keep every value, failures raise."""

import errno
import json
import subprocess

import numpy as np
import pytest

import zel
from conftest import program


def zel_cli(*args, stdin=None):
    done = subprocess.run([program("ZEL_BIN"), *map(str, args)], input=stdin, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_job_written_here_is_the_programs(tmp_path):
    d = f"{tmp_path}/"
    zel.project.write_job(tmp_path / "survey.job", [(d, "left"), (d, "right"), (d, "third")],
                          [("m1", "left", "right"), zel.project.StereoModel("m2", "right", "third")])
    listed = json.loads(zel_cli("job", "list", tmp_path / "survey.job", "--json"))
    text = json.dumps(listed)
    for name in ("left", "right", "third", "m1", "m2"):
        assert name in text
    job = zel.project.read_job(tmp_path / "survey")
    assert [i.name for i in job.images] == ["left", "right", "third"]
    assert job.images[0].path == d + "left.pp2"
    assert job.models[1] == zel.project.StereoModel("m2", "right", "third")
    # The program's own job read here.
    zel_cli("job", "create", tmp_path / "other.job")
    zel_cli("job", "add-image", tmp_path / "other.job", tmp_path / "a.pp2", tmp_path / "b.pp2")
    zel_cli("job", "add-model", tmp_path / "other.job", "mx", "a", "b")
    other = zel.project.read_job(tmp_path / "other.job")
    assert [i.name for i in other.images] == ["a", "b"] and other.models[0].name == "mx"


def test_job_failures(tmp_path):
    with pytest.raises(OSError) as e:
        zel.project.read_job(tmp_path / "missing.job")
    assert e.value.errno == errno.ENOENT and e.value.filename.endswith("missing.job")
    (tmp_path / "junk.job").write_bytes(b"junk")
    with pytest.raises(OSError):
        zel.project.read_job(tmp_path / "junk.job")
    with pytest.raises(ValueError, match="longer than its field"):
        zel.project.write_job(tmp_path / "j.job", [(str(tmp_path), "x" * 300)])
    assert not (tmp_path / "j.job").exists()


def test_camera_round_trip_and_the_programs_reading(tmp_path):
    cam = zel.project.Camera(
        name=b"RC30-153", focal_length=153.123, flag=3,
        marks=np.array([[-106.0, -106.01], [106.002, 106.0], [-106.0, 106.0], [106.0, -106.0]]),
        mark_ids=np.array([1, 2, 3, 4], np.int32), principal_point=(0.004, -0.002), principal_point_id=9,
        coefficients=(1e-5, -2e-9, 0.0, 3.5),
    )
    path = tmp_path / "rc30.cmr"
    zel.project.write_camera(path, cam)
    back = zel.project.read_camera(path)
    assert back.name == cam.name
    for f in ("focal_length", "flag", "principal_point", "principal_point_id", "coefficients"):
        assert getattr(back, f) == pytest.approx(getattr(cam, f)), f
    np.testing.assert_array_equal(back.marks, cam.marks)
    np.testing.assert_array_equal(back.mark_ids, cam.mark_ids)
    shown = zel_cli("camera", "show", path)
    assert "153.123" in shown and "RC30-153" in shown
    zel_cli("camera", "write", tmp_path / "cli.cmr", stdin="name UAG\nfocal 210.5\nmark 7 1.5 -2.5\n")
    theirs = zel.project.read_camera(tmp_path / "cli.cmr")
    assert (theirs.name, theirs.focal_length) == (b"UAG", 210.5)
    assert theirs.mark_ids.tolist() == [7] and theirs.marks.tolist() == [[1.5, -2.5]]
    with pytest.raises(ValueError, match="24 marks"):
        zel.project.write_camera(path, zel.project.Camera(marks=np.zeros((25, 2)), mark_ids=np.arange(25)))
    with pytest.raises(ValueError, match="16 bytes"):
        zel.project.write_camera(path, zel.project.Camera(name=b"x" * 17))
    assert zel.project.read_camera(path).name == b"RC30-153"  # refused writes left it alone


def test_control_point_lists_round_trip(tmp_path):
    xyz = np.array([[10.5, 20.25, 3.0], [11.0, 21.0, np.nan], [np.nan, np.nan, 7.5]])
    zel.project.write_ground_points(tmp_path / "g.gcp", [b"A1", "b2", b"C3"], xyz)
    g = zel.project.read_ground_points(tmp_path / "g.gcp")
    assert g.names == [b"A1", b"b2", b"C3"]
    np.testing.assert_array_equal(g.xyz, xyz)
    np.testing.assert_array_equal(g.weights, [[1, 1, 1], [1, 1, 0], [0, 0, 1]])
    zel.project.write_image_points(tmp_path / "l.icp", ["A1", "C3"], [[1.5, -2.5], [3.0, 4.0]])
    i = zel.project.read_image_points(tmp_path / "l.icp")
    assert i.names == [b"A1", b"C3"] and i.xyz.tolist() == [[1.5, -2.5], [3.0, 4.0]]
    zel.project.write_point_list(tmp_path / "p.pnt", [7, 3], [[1, 2, 3], [4, 5, np.nan]], name="dem")
    ids, pts, name = zel.project.read_point_list(tmp_path / "p.pnt")
    assert ids.tolist() == [7, 3] and name == b"dem"
    np.testing.assert_array_equal(pts, [[1, 2, 3], [4, 5, np.nan]])
    zel.project.write_image_coordinates(tmp_path / "c.ico", [1, 2, 3], [[0.5, 1.5], [2, 3], [4, 5]])
    ids, xy = zel.project.read_image_coordinates(tmp_path / "c.ico")
    assert ids.tolist() == [1, 2, 3] and xy.tolist() == [[0.5, 1.5], [2, 3], [4, 5]]
    # A numbered point list read as control points is upgraded to one (names of the ids).
    g2 = zel.project.read_ground_points(tmp_path / "p.pnt")
    assert g2.names == [b"7", b"3"]
    for call in (
        lambda: zel.project.write_ground_points(tmp_path / "x", [b"a" * 33], [[0, 0, 0]]),
        lambda: zel.project.write_ground_points(tmp_path / "x", [b"a", b"b"], [[0, 0, 0]]),
        lambda: zel.project.write_image_points(tmp_path / "x", [b"a"], [[0, np.inf]]),
        lambda: zel.project.write_point_list(tmp_path / "x", [2**31], [[0, 0, 0]]),
    ):
        with pytest.raises(ValueError):
            call()
    with pytest.raises(OSError) as e:
        zel.project.read_image_points(tmp_path / "none.icp")
    assert e.value.errno == errno.ENOENT


def test_terrain_files_round_trip(tmp_path, rng):
    xyz = rng.uniform(0, 100, size=(30, 3))
    tris, _ = zel.tin.construct(xyz)
    zel.project.write_point_list(tmp_path / "t.pnt", np.arange(30), xyz)
    zel.project.write_triangle_list(tmp_path / "t.tri2", tris)
    np.testing.assert_array_equal(zel.project.read_triangle_list(tmp_path / "t.tri2"), tris)
    lines = [(b"ridge", xyz[:5]), (b"", xyz[5:6]), (b"road", np.array([[1.0, 2.0, np.nan]]))]
    zel.project.write_polylines(tmp_path / "l.pln", lines)
    back = zel.project.read_polylines(tmp_path / "l.pln")
    assert [n for n, _ in back] == [b"ridge", b"", b"road"]
    for (_, a), (_, b) in zip(back, lines):
        np.testing.assert_array_equal(a, b)
    with pytest.raises(ValueError):
        zel.project.write_triangle_list(tmp_path / "x", [[0, 1, -1]])
    with pytest.raises(OSError):
        zel.project.read_triangle_list(tmp_path / "l.pln")
