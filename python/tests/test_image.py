"""zel.image: tiled images written and read back, the file's blocks decoded here from their
documented layout (not by the library), windows and fill, the index, failures; zel.jpeg's
files decoded by libjpeg's djpeg and described by ImageMagick."""

import errno
import os
import subprocess

import numpy as np
import pytest

import zel

BLOCK = 320


def blocks_of(path, head):
    """The picture decoded from the file's bytes: blocks of 320 x 320 pixels, bands interleaved,
    little-endian samples, block (r, c) at the first block's offset + (r * block_cols + c) *
    block bytes."""
    raw = open(path, "rb").read()
    dtype = np.dtype("<u2") if head["bits"] == 16 else np.dtype("u1")
    bands = head["bands"]
    br, bc = -(-head["rows"] // BLOCK), -(-head["cols"] // BLOCK)
    per_block = BLOCK * BLOCK * bands
    data = np.frombuffer(raw, dtype=dtype, count=br * bc * per_block, offset=head["index_offset"])
    tiles = data.reshape(br, bc, BLOCK, BLOCK, bands).transpose(0, 2, 1, 3, 4).reshape(br * BLOCK, bc * BLOCK, bands)
    return tiles[: head["rows"], : head["cols"]]


@pytest.mark.parametrize(
    "shape, dtype",
    [((700, 500, 3), np.uint8), ((321, 1000), np.uint16), ((1, 1), np.uint8), ((320, 640, 1), np.uint8)],
)
def test_written_image_reads_back_and_has_the_documented_layout(tmp_path, rng, shape, dtype):
    pixels = rng.integers(0, np.iinfo(dtype).max, size=shape, dtype=dtype, endpoint=True)
    path = tmp_path / "a.pp2"
    zel.image.write(path, pixels, ulmap=(1000.5, 2000.25), dim=(0.5, 0.25), camera="RC30")
    want = pixels.reshape(shape[0], shape[1], -1)
    head = zel.image.read_header(path)
    assert (head["version"], head["rows"], head["cols"], head["bands"]) == (2023, *want.shape)
    assert (head["bits"], head["camera"], head["affine"]) == (8 * want.itemsize, b"RC30", None)
    assert (head["ulmap_x"], head["ulmap_y"], head["dim_x"], head["dim_y"]) == (1000.5, 2000.25, 0.5, 0.25)
    np.testing.assert_array_equal(blocks_of(path, head), want)
    got = zel.image.read(path)
    assert got.dtype == dtype
    np.testing.assert_array_equal(got, want)
    assert os.path.exists(zel.image.index_path(path))


def test_windows_read_what_lies_inside_and_fill_the_rest(tmp_path, rng):
    pixels = rng.integers(0, 255, size=(400, 700, 3), dtype=np.uint8)
    path = tmp_path / "w.pp2"
    zel.image.write(path, pixels)
    for r0, c0, rows, cols in [(10, 300, 50, 60), (-5, -7, 20, 30), (390, 690, 20, 20), (0, 0, 400, 700)]:
        got = zel.image.read(path, (r0, c0, rows, cols))
        want = np.full((rows, cols, 3), zel.image.FILL, np.uint8)
        rs, cs = slice(max(r0, 0), min(r0 + rows, 400)), slice(max(c0, 0), min(c0 + cols, 700))
        want[rs.start - r0 : rs.stop - r0, cs.start - c0 : cs.stop - c0] = pixels[rs, cs]
        np.testing.assert_array_equal(got, want, err_msg=str((r0, c0, rows, cols)))
    outside = zel.image.read(path, (1000, 1000, 4, 5))
    assert outside.shape == (4, 5, 3) and (outside == zel.image.FILL).all()
    assert zel.image.read(path, (0, 0, 0, 9)).shape == (0, 9, 3)


def test_index_is_an_overview_of_the_image(tmp_path):
    pixels = np.zeros((640, 960), np.uint8)
    pixels[:, 480:] = 200
    path = tmp_path / "i.pp2"
    zel.image.write(path, pixels)
    index = zel.image.read_index(zel.image.index_path(path))
    assert index.shape == (320, 320, 1)
    # Each index pixel covers 960 / 320 = 3 image pixels a side: the left half dark, the right bright.
    assert (index[:213, :160] == 0).all() and (index[:213, 160:320] == 200).all()
    assert zel.image.read_header(zel.image.index_path(path))["version"] == 2022


def test_replacing_an_image_and_failures(tmp_path, rng):
    path = tmp_path / "r.pp2"
    zel.image.write(path, np.full((10, 10), 7, np.uint8))
    zel.image.write(path, np.full((20, 30), 9, np.uint8))
    assert zel.image.read(path).shape == (20, 30, 1)
    with pytest.raises(OSError) as e:
        zel.image.write(tmp_path / "no" / "such.pp2", np.zeros((4, 4), np.uint8))
    assert e.value.filename.endswith("such.pp2")
    with pytest.raises(OSError) as e:
        zel.image.read(tmp_path / "missing.pp2")
    assert e.value.errno == errno.ENOENT
    (tmp_path / "junk.pp2").write_bytes(b"\0" * 64)
    with pytest.raises(ValueError, match="not a tiled image"):
        zel.image.read(tmp_path / "junk.pp2")
    with pytest.raises(ValueError, match="index file"):
        zel.image.read(zel.image.index_path(path))
    # A file cut short inside its blocks.
    cut = tmp_path / "cut.pp2"
    zel.image.write(cut, rng.integers(0, 255, size=(700, 700), dtype=np.uint8))
    os.truncate(cut, os.path.getsize(cut) // 2)
    with pytest.raises(OSError, match="block"):
        zel.image.read(cut)
    for bad in (np.zeros((4, 4), np.float32), np.zeros((4, 4, 2), np.uint8), np.zeros((0, 4), np.uint8)):
        with pytest.raises(ValueError):
            zel.image.write(path, bad)
    with pytest.raises(ValueError, match=".pp2"):
        zel.image.write(tmp_path / "x.tif", np.zeros((4, 4), np.uint8))
    with pytest.raises(ValueError, match="16 bytes"):
        zel.image.write(path, np.zeros((4, 4), np.uint8), camera="a camera name too long")


def decode(path):
    """Pixels of a JPEG by libjpeg's djpeg (binary PPM)."""
    ppm = subprocess.run(["djpeg", "-pnm", str(path)], capture_output=True, check=True).stdout
    parts = ppm.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4], np.uint8).reshape(h, w, 3)


def test_jpeg_is_baseline_444_and_close_to_the_pixels(tmp_path):
    y, x = np.mgrid[0:120, 0:170]
    rgb = np.stack([x * 1.5, y * 2, (x + y) % 256], axis=2).astype(np.uint8)
    path = tmp_path / "p.jpg"
    zel.jpeg.save(path, rgb)
    got = decode(path).astype(int)
    assert np.abs(got - rgb).max() <= 4
    info = subprocess.run(
        ["identify", "-format", "%[jpeg:sampling-factor] %[colorspace] %Q %w %h", str(path)],
        capture_output=True, text=True, check=True,
    ).stdout
    assert info.split() == ["1x1,1x1,1x1", "sRGB", "100", "170", "120"]
    grey = np.arange(64, dtype=np.uint8).reshape(8, 8)
    zel.jpeg.save(path, grey)
    assert np.abs(decode(path).astype(int) - grey[:, :, None]).max() <= 2


def test_jpeg_failures(tmp_path):
    for bad in (np.zeros((4, 4, 3), np.uint16), np.zeros((4, 4, 4), np.uint8), np.zeros((0, 4, 3), np.uint8)):
        with pytest.raises(ValueError):
            zel.jpeg.save(tmp_path / "bad.jpg", bad)
    (tmp_path / "folder.jpg").mkdir()
    for target in (tmp_path / "no" / "such.jpg", tmp_path / "folder.jpg"):
        with pytest.raises(OSError) as e:
            zel.jpeg.save(target, np.zeros((4, 4, 3), np.uint8))
        assert e.value.filename == str(target)
    assert (tmp_path / "folder.jpg").is_dir()
