"""zel.orient against the geometry of a synthetic stereo pair computed here with numpy: the
relative orientation's model, the absolute orientation's similarity and exterior orientation,
the interior affine against numpy's least squares, the orientation files, and a whole job's
model chain between ground points and pixels."""

import errno
import math

import numpy as np
import pytest

import zel

FOCAL = 153.0


def rotation(omega, phi, kappa):
    """Rx(omega) Ry(phi) Rz(kappa), radians."""
    co, so, cp, sp, ck, sk = (f(a) for a in (omega, phi, kappa) for f in (math.cos, math.sin))
    rx = np.array([[1, 0, 0], [0, co, -so], [0, so, co]])
    ry = np.array([[cp, 0, sp], [0, 1, 0], [-sp, 0, cp]])
    rz = np.array([[ck, -sk, 0], [sk, ck, 0], [0, 0, 1]])
    return rx @ ry @ rz


class Pair:
    """Two cameras over a terrain: R takes a camera ray (x, y, -f) into the ground frame."""

    def __init__(self, rng, n=12):
        self.c = [np.array([1000.0, 2000.0, 1500.0]), np.array([1600.0, 2030.0, 1510.0])]
        self.r = [rotation(0.01, -0.02, 0.03), rotation(-0.015, 0.01, 0.05)]
        xy = rng.uniform([1000, 1700], [1600, 2300], size=(n, 2))
        self.ground = np.column_stack([xy, rng.uniform(0, 80, n)])
        self.photo = [self.project(i, self.ground) for i in (0, 1)]
        self.base = np.linalg.norm(self.c[1] - self.c[0])

    def project(self, i, g):
        v = (g - self.c[i]) @ self.r[i]  # rows R^T (G - C)
        return np.column_stack([-FOCAL * v[:, 0] / v[:, 2], -FOCAL * v[:, 1] / v[:, 2]])

    def model(self, g):
        """The model frame: the left camera's, base 1."""
        return (g - self.c[0]) @ self.r[0] / self.base


@pytest.fixture
def pair(rng):
    return Pair(rng)


def test_relative_gives_the_model_of_the_truth(pair):
    rel = zel.orient.relative(pair.photo[0], pair.photo[1], FOCAL)
    assert rel.rms < 1e-6 and rel.iterations >= 1
    np.testing.assert_allclose(rel.model, pair.model(pair.ground), atol=1e-7)
    np.testing.assert_allclose(rel.y_parallax, 0, atol=1e-8)
    np.testing.assert_allclose(rel.model_rotation_right, pair.r[0].T @ pair.r[1], atol=1e-8)
    np.testing.assert_allclose(rel.centre_right, pair.r[0].T @ (pair.c[1] - pair.c[0]) / pair.base, atol=1e-8)
    np.testing.assert_allclose(rel.model_rotation_left, np.eye(3), atol=1e-12)
    # The rectifications turn both rays of a point onto equal base-frame y over z.
    for k in range(len(pair.ground)):
        rays = [rel.rectification_left, rel.rectification_right]
        q = [rays[i] @ np.array([*pair.photo[i][k], -FOCAL]) for i in (0, 1)]
        assert q[0][1] / q[0][2] == pytest.approx(q[1][1] / q[1][2], abs=1e-9)
    # The same pairs intersected again with the stored record.
    m, y = rel.model_points(pair.photo[0], pair.photo[1], FOCAL)
    np.testing.assert_allclose(m, rel.model, atol=1e-12)


@pytest.mark.parametrize("method", ["svd", "m43"])
def test_absolute_recovers_the_similarity_and_the_exterior_orientation(pair, method):
    rel = zel.orient.relative(pair.photo[0], pair.photo[1], FOCAL)
    ab = zel.orient.absolute(rel.model, pair.ground, rel, method=method)
    assert ab.scale == pytest.approx(pair.base, rel=1e-8)
    np.testing.assert_allclose(ab.transformation[:, :3], pair.r[0], atol=1e-8)
    np.testing.assert_allclose(ab.transformation[:, 3], pair.c[0], atol=1e-4)
    for got, want in ((ab.station_left, pair.c[0]), (ab.station_right, pair.c[1])):
        np.testing.assert_allclose(got, want, atol=1e-4)
    np.testing.assert_allclose(ab.rotation_right, pair.r[1], atol=1e-8)
    np.testing.assert_allclose(ab.residuals, 0, atol=1e-4)
    assert ab.plan_rms < 1e-4 and ab.height_rms < 1e-4
    np.testing.assert_allclose(ab.to_ground(rel.model), pair.ground, atol=1e-4)
    np.testing.assert_allclose(ab.to_model(pair.ground), rel.model, atol=1e-9)


def test_absolute_with_plan_and_height_points(pair):
    """Unknown coordinates (NaN) make plan and height points; a ground point the model lacks
    takes no part but still gets its residual where known."""
    rel = zel.orient.relative(pair.photo[0], pair.photo[1], FOCAL)
    ground = pair.ground.copy()
    ground[0, 2] = np.nan  # plan only
    ground[1, :2] = np.nan  # height only
    model = rel.model.copy()
    model[2] = np.nan  # not in the model
    ab = zel.orient.absolute(model, ground, rel, method="m43")
    assert ab.scale == pytest.approx(pair.base, rel=1e-7)
    assert np.isnan(ab.residuals[0, 2]) and np.isnan(ab.residuals[1, :2]).all()
    np.testing.assert_allclose(ab.residuals[3:], 0, atol=1e-4)


def test_orientation_failures_name_the_reason(pair):
    p0, p1 = pair.photo
    cases = [
        (lambda: zel.orient.relative(p0[:5], p1[:5], FOCAL), "6 pairs or more"),
        (lambda: zel.orient.relative(p0, p1[:-1], FOCAL), "index-aligned"),
        (lambda: zel.orient.relative(p0, p1, 0.0), "positive"),
        (lambda: zel.orient.relative(np.where(np.eye(12, 2) > 0, np.nan, p0), p1, FOCAL), "row 0"),
        (lambda: zel.orient.relative(p0[:, :1], p1, FOCAL), "(N, 2)"),
        (lambda: zel.orient.relative(np.zeros((12, 2)), np.zeros((12, 2)), FOCAL), "relative orientation failed"),
        (lambda: zel.orient.affine(p0[:3], p1[:3]), "four marks"),
        (lambda: zel.orient.affine(np.column_stack([np.arange(6.0)] * 2), p1[:6]), "one line"),
    ]
    for call, text in cases:
        with pytest.raises(ValueError, match=text.replace("(", r"\(").replace(")", r"\)")):
            call()
    rel = zel.orient.relative(p0, p1, FOCAL)
    with pytest.raises(ValueError, match="three full points"):
        zel.orient.absolute(rel.model[:2], pair.ground[:2], rel)
    with pytest.raises(ValueError, match="method"):
        zel.orient.absolute(rel.model, pair.ground, rel, method="lsq")


def test_affine_is_numpys_least_squares(rng):
    src = rng.uniform(-110, 110, size=(8, 2))
    a = np.array([[1.0002, 0.003, 12.5], [-0.0031, 0.9998, -7.25]])
    dst = src @ a[:, :2].T + a[:, 2] + rng.normal(0, 0.002, size=(8, 2))
    fit = zel.orient.affine(src, dst)
    design = np.column_stack([src, np.ones(8)])
    want = np.linalg.lstsq(design, dst, rcond=None)[0].T
    np.testing.assert_allclose(fit.matrix, want, atol=1e-9)
    v = dst - fit.apply(src)
    assert fit.sigma == pytest.approx(math.sqrt((v**2).sum() / (2 * 8 - 6)), rel=1e-9)


def test_orientation_files_round_trip(pair, tmp_path):
    rel = zel.orient.relative(pair.photo[0], pair.photo[1], FOCAL)
    ab = zel.orient.absolute(rel.model, pair.ground, rel)
    rel.write(tmp_path / "m.rel")
    ab.write(tmp_path / "m.abs")
    r2 = zel.orient.read_relative(tmp_path / "m.rel")
    a2 = zel.orient.read_absolute(tmp_path / "m.abs")
    for f in ("kappa", "phi", "omega", "rectification_left", "rectification_right", "model_rotation_right",
              "centre_right", "nominal_depth", "base_sign"):
        np.testing.assert_array_equal(getattr(r2, f), getattr(rel, f), err_msg=f)
    for f in ("scale", "transformation", "rotation_left", "station_right", "angles_left"):
        np.testing.assert_array_equal(getattr(a2, f), getattr(ab, f), err_msg=f)
    with pytest.raises(OSError) as e:
        zel.orient.read_relative(tmp_path / "missing.rel")
    assert e.value.errno == errno.ENOENT and e.value.filename.endswith("missing.rel")
    (tmp_path / "junk.abs").write_bytes(b"not an orientation file")
    with pytest.raises(OSError, match="code"):
        zel.orient.read_absolute(tmp_path / "junk.abs")


def write_project(pair, rel, ab, d):
    """A job of the pair: image headers with their image-to-photo affines, cameras, orientations."""
    affines = []
    for i, (name, cam) in enumerate((("left", "RC30-153"), ("right", "UAG-210"))):
        t = 0.004 + 0.003 * i
        a = np.array([[math.cos(t), -math.sin(t), 0.5], [math.sin(t), math.cos(t), -0.25]])
        affines.append(a)
        zel.image.write(d / f"{name}.pp2", np.zeros((240, 240), np.uint8), ulmap=(-120, 120), dim=(1.0, 1.0),
                        camera=cam, affine=a)
        zel.project.write_camera(d / f"{cam.lower()}.cmr", zel.project.Camera(name=cam.encode(), focal_length=FOCAL))
    zel.project.write_job(d / "survey.job", [(str(d), "left"), (str(d), "right")], [("m1", "left", "right")])
    rel.write(d / "m1.rel")
    ab.write(d / "m1.abs")
    return affines


def test_model_of_a_job_maps_ground_to_pixels_and_back(pair, tmp_path):
    rel = zel.orient.relative(pair.photo[0], pair.photo[1], FOCAL)
    ab = zel.orient.absolute(rel.model, pair.ground, rel)
    affines = write_project(pair, rel, ab, tmp_path)
    model = zel.orient.Model(tmp_path / "survey", "m1")
    pixels = model.to_image(pair.ground)
    for i in (0, 1):
        a = affines[i]
        image = np.linalg.solve(a[:, :2], (pair.photo[i] - a[:, 2]).T).T
        # The header's single-precision origin and pitch are exact here (-120, 120, 1).
        want = np.column_stack([image[:, 0] + 120, 120 - image[:, 1]])
        np.testing.assert_allclose(pixels[:, 2 * i : 2 * i + 2], want, atol=1e-5)
    ground, ypar = model.to_ground(pixels)
    np.testing.assert_allclose(ground, pair.ground, atol=1e-3)
    np.testing.assert_allclose(ypar, 0, atol=1e-8)
    with pytest.raises(OSError, match="code 11"):
        zel.orient.Model(tmp_path / "survey", "m2")
    (tmp_path / "m1.abs").unlink()
    with pytest.raises(OSError, match="code 83"):
        zel.orient.Model(tmp_path / "survey", "m1")
