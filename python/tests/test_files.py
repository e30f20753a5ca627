"""Node and triangle files through zel.tin: the file format's text, its reading rules, the
replacement of an existing file, and the errors."""

import errno
import os
import pathlib

import numpy as np
import pytest

import zel


def test_nodes_are_written_as_printf_writes_them_and_read_back(tmp_path, rng):
    xyz = np.column_stack([rng.uniform(-1e6, 1e6, (500, 2)), rng.uniform(-100, 100, 500)])
    xyz[0] = [0.0, -0.0, 1e15]
    xyz[1] = [0.0000004, -0.0000006, 2.5]  # rounding at the sixth decimal
    path = tmp_path / "a.nod"
    zel.tin.write_nodes(path, xyz)
    assert path.read_text() == "".join("%f,%f,%f\n" % tuple(p) for p in xyz)
    back = zel.tin.read_nodes(path)
    assert back.dtype == np.float64 and back.shape == xyz.shape
    assert np.array_equal(back, np.array([[float("%f" % v) for v in p] for p in xyz]))


def test_planar_nodes_get_z_zero(tmp_path):
    path = tmp_path / "p.nod"
    zel.tin.write_nodes(path, [[1.5, 2.5], [3, 4]])
    assert path.read_text() == "1.500000,2.500000,0.000000\n3.000000,4.000000,0.000000\n"


def test_the_reading_rules_of_node_files(tmp_path):
    path = tmp_path / "rules.nod"
    path.write_bytes(
        b"\xef\xbb\xbf1.5,2.5\r\n"  # byte order mark, two fields, CR LF
        b"\n"  # blank: skipped
        b"7\n"  # one field: skipped, takes no index
        b"1, 2,\t3, 4\n"  # blanks after commas; the fourth field ignored
        b"5m,x,6\n"  # leading numbers; no number reads as 0
    )
    expected = np.array([[1.5, 2.5, 0.0], [1.0, 2.0, 3.0], [5.0, 0.0, 6.0]])
    assert np.array_equal(zel.tin.read_nodes(path), expected)
    with pytest.raises(ValueError, match=r"line 3: not x,y,z \(2 such lines\)"):
        zel.tin.read_nodes(path, strict=True)
    clean = tmp_path / "clean.nod"
    clean.write_bytes(b"1,2,3\r\n4,5,6\r\n")
    assert np.array_equal(zel.tin.read_nodes(clean, strict=True), [[1, 2, 3], [4, 5, 6]])


def test_an_empty_node_file_gives_no_nodes(tmp_path):
    path = tmp_path / "empty.nod"
    path.write_bytes(b"")
    nodes = zel.tin.read_nodes(path)
    assert nodes.shape == (0, 3) and nodes.dtype == np.float64
    zel.tin.write_nodes(path, np.zeros((0, 3)))
    assert path.read_bytes() == b""


def test_triangles_written_and_read_as_the_format_says(tmp_path, rng):
    tri = rng.integers(0, 2**31 - 1, size=(300, 3))
    path = tmp_path / "a.tri"
    zel.tin.write_triangles(path, tri)
    assert path.read_text() == "".join("%d,%d,%d\n" % tuple(t) for t in tri)
    back = zel.tin.read_triangles(path)
    assert back.dtype == np.int32 and np.array_equal(back, tri)
    # Only lines of exactly three fields are triangles.
    path.write_text("1,2\n3, 4,\t5\n6,7,8,9\n\n10,11,12\r\n")
    assert np.array_equal(zel.tin.read_triangles(path), [[3, 4, 5], [10, 11, 12]])


def test_any_layout_and_path_type_writes_the_same_file(tmp_path, rng):
    xyz = rng.random((100, 3))
    zel.tin.write_nodes(tmp_path / "c.nod", xyz)
    expected = (tmp_path / "c.nod").read_bytes()
    wide = np.zeros((200, 6))
    wide[::2, 1:4] = xyz
    for i, (path, variant) in enumerate(
        [
            (str(tmp_path / "s.nod"), np.asfortranarray(xyz)),
            (os.fsencode(tmp_path / "b.nod"), wide[::2, 1:4]),
            (pathlib.Path(tmp_path / "p.nod"), xyz.astype(np.float64).tolist()),
        ]
    ):
        zel.tin.write_nodes(path, variant)
        assert pathlib.Path(os.fsdecode(path)).read_bytes() == expected, i
    tri = rng.integers(0, 1000, (50, 3))
    zel.tin.write_triangles(tmp_path / "a.tri", tri)
    zel.tin.write_triangles(tmp_path / "b.tri", np.asfortranarray(tri.astype(np.uint16)))
    zel.tin.write_triangles(tmp_path / "c.tri", tri.astype(float))
    assert (tmp_path / "a.tri").read_bytes() == (tmp_path / "b.tri").read_bytes() == (tmp_path / "c.tri").read_bytes()


def test_a_replaced_file_keeps_its_link_and_mode(tmp_path):
    # The library's replacement rule: the link still points at the file, which takes the old mode.
    target = tmp_path / "real.nod"
    target.write_text("old\n")
    target.chmod(0o640)
    link = tmp_path / "link.nod"
    link.symlink_to(target.name)
    zel.tin.write_nodes(link, [[1, 2, 3]])
    assert link.is_symlink() and target.read_text() == "1.000000,2.000000,3.000000\n"
    assert target.stat().st_mode & 0o777 == 0o640


FILE_FAILURES = [
    ("missing.nod", "read_nodes", errno.ENOENT),
    ("missing.tri", "read_triangles", errno.ENOENT),
    ("no/such/folder/a.nod", "write_nodes", errno.ENOENT),
    ("no/such/folder/a.tri", "write_triangles", errno.ENOENT),
    (".", "write_nodes", None),
    (".", "write_triangles", None),
    (".", "read_nodes", errno.EISDIR),
    (".", "read_triangles", errno.EISDIR),
]


@pytest.mark.parametrize("name,func,code", FILE_FAILURES)
def test_file_failures_raise_os_error_with_the_path(name, func, code, tmp_path):
    path = tmp_path / name
    call = {
        "read_nodes": lambda: zel.tin.read_nodes(path),
        "read_triangles": lambda: zel.tin.read_triangles(path),
        "write_nodes": lambda: zel.tin.write_nodes(path, [[1, 2, 3]]),
        "write_triangles": lambda: zel.tin.write_triangles(path, [[0, 1, 2]]),
    }[func]
    with pytest.raises(OSError) as caught:
        call()
    assert caught.value.filename == path
    assert caught.value.strerror
    if code is not None:
        assert caught.value.errno == code
    assert str(path) in str(caught.value)


def test_a_refused_write_leaves_the_old_file(tmp_path):
    # A read-only file is refused by the writers and left as it was (as root too).
    path = tmp_path / "kept.nod"
    path.write_text("1,2,3\n")
    path.chmod(0o444)
    with pytest.raises(OSError) as caught:
        zel.tin.write_nodes(path, [[4, 5, 6]])
    assert caught.value.filename == path
    assert path.read_text() == "1,2,3\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["kept.nod"], "no temporary file left behind"


BAD_WRITES = [
    ("write_nodes", np.zeros(3), ValueError, "shape"),
    ("write_nodes", np.zeros((2, 4)), ValueError, "shape"),
    ("write_nodes", [["a", "b", "c"]], ValueError, "real numbers"),
    ("write_nodes", np.ones((2, 3), dtype=complex), ValueError, "real numbers"),
    ("write_nodes", [[1, 2, np.nan]], ValueError, "row 0"),
    ("write_nodes", [[1, 2, 3], [np.inf, 0, 0]], ValueError, "row 1"),
    ("write_triangles", np.zeros((2, 2), dtype=int), ValueError, "shape"),
    ("write_triangles", [[0, 1, 2.5]], ValueError, "whole numbers"),
    ("write_triangles", [[0, 1, np.nan]], ValueError, "whole numbers"),
    ("write_triangles", [[0, 1, 2], [0, -1, 2]], ValueError, "row 1"),
    ("write_triangles", [[0, 1, 2**31]], ValueError, "row 0"),
    ("write_triangles", np.array([[0, 1, 2**64 - 1]], dtype=np.uint64), ValueError, "64-bit"),
    ("write_triangles", [["0", "1", "2"]], ValueError, "integers"),
]


@pytest.mark.parametrize("func,data,exc,message", BAD_WRITES)
def test_bad_data_is_refused_before_the_file_is_touched(func, data, exc, message, tmp_path):
    path = tmp_path / "x"
    path.write_text("before\n")
    with pytest.raises(exc, match=message):
        getattr(zel.tin, func)(path, data)
    assert path.read_text() == "before\n"


@pytest.mark.parametrize("path,exc", [(3.5, TypeError), ("a\0b", ValueError), ("", ValueError), (None, TypeError)])
def test_bad_paths(path, exc):
    with pytest.raises(exc):
        zel.tin.read_nodes(path)
    with pytest.raises(exc):
        zel.tin.write_triangles(path, [[0, 1, 2]])
