#!/usr/bin/python3
"""Reads the three files of a size or strain diagram with numpy and VTK and
checks them against each other and against numpy's inside test of a
direction table: the table of anisotropy_grid.py (the one the grid test
writes), or with DIRECTIONS the value column of a size or strain direction
file (.siz, .str), normalised to 1/1.05 of its largest value.

    /usr/bin/python3 tools/final_output/grid_files_check.py STEM [DIRECTIONS]

STEM.bin: the binary map file, read from its end (the 61^3 values with the
last index fastest, before them the two reals 5 and 0, the three steps, the
six axis limits, the lowest and highest value and the three extents);
STEM.vts: python3-vtk9's XML structured-grid reader (61^3 points, the
density array); STEM.ggrid: the grid file's head and values, first index
fastest. Prints what it checked; exits 1 at the first difference.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import anisotropy_grid  # noqa: E402

N = 61


def fail(what):
    sys.exit("grid_files_check: " + what)


def read_bin(path):
    b = open(path, "rb").read()
    n = N ** 3
    grid = np.frombuffer(b[-4 * n:], dtype="<f4").reshape(N, N, N)  # [i][j][m], m fastest
    head = b[-4 * n - 64:-4 * n]
    ext = np.frombuffer(head[:12], dtype="<i4")
    reals = np.frombuffer(head[12:], dtype="<f4")
    if list(ext) != [N, N, N]:
        fail(f"{path}: extents {list(ext)}")
    if not np.allclose(reals[:2], [0, 20]) or not np.allclose(reals[2:8], [0, 1] * 3) \
            or not np.allclose(reals[8:11], 1 / 60) or not np.allclose(reals[11:13], [5, 0]):
        fail(f"{path}: range block {reals}")
    if b[:85].decode("ascii")[80:] != "04.06":
        fail(f"{path}: version")
    return grid.transpose(0, 1, 2)  # as [i][j][m]


def read_ggrid(path):
    b = open(path, "rb").read()
    ext = np.frombuffer(b[112:124], dtype="<i4")
    if list(ext) != [N, N, N]:
        fail(f"{path}: extents {list(ext)}")
    values = np.frombuffer(b[152:], dtype="<f4")
    return values.reshape(N, N, N, order="F")  # first index fastest


def read_vts(path):
    from vtkmodules.util.numpy_support import vtk_to_numpy
    from vtkmodules.vtkIOXML import vtkXMLStructuredGridReader
    r = vtkXMLStructuredGridReader()
    r.SetFileName(path)
    r.Update()
    g = r.GetOutput()
    if g.GetNumberOfPoints() != N ** 3:
        fail(f"{path}: {g.GetNumberOfPoints()} points")
    data = g.GetPointData().GetArray(0)
    return vtk_to_numpy(data).reshape(N, N, N, order="F")


def read_directions(path):
    """V[theta][phi] of a direction file: the third column of the 91 x 361
    lines after its rule, normalised as the writer does."""
    lines = open(path).read().splitlines()
    rule = lines.index(" " + "-" * 92)
    v = np.array([float(ln[16:26]) for ln in lines[rule + 1:]], dtype=np.float32)
    if v.size != 91 * 361:
        fail(f"{path}: {v.size} directions")
    v = v.reshape(91, 361)
    top = v.max()
    return (v / (np.float32(1.05) * top)).astype(np.float32) if top > 0 else v


def main():
    stem = sys.argv[1]
    b, gg, v = read_bin(stem + ".bin"), read_ggrid(stem + ".ggrid"), read_vts(stem + ".vts")
    if not (np.array_equal(b, gg) and np.array_equal(b, v)):
        fail("the three files differ")
    if len(sys.argv) > 2:
        expected = anisotropy_grid.inside(read_directions(sys.argv[2]))
        differ = int(((b == 20) != expected).sum())
        if differ:
            fail(f"{differ} points differ from numpy's inside test of {sys.argv[2]}")
        print(f"{stem}: .bin, .vts ({N}^3 points) and .ggrid agree with each other and with numpy's inside "
              f"test of {sys.argv[2]} ({int(expected.sum())} points inside)")
        return
    # numpy's inside test, layer by layer as in the committed table.
    ii, jj = np.meshgrid(np.arange(N), np.arange(N), indexing="ij")
    import io
    import contextlib
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        anisotropy_grid.main()
    for line in out.getvalue().splitlines()[1:]:
        m, count, index_sum = map(int, line.split())
        layer = b[:, :, m - 1] == 20
        if layer.sum() != count or (ii + N * jj)[layer].sum() != index_sum:
            fail(f"layer {m} differs from numpy's inside test")
    print(f"{stem}: .bin, .vts ({N}^3 points) and .ggrid agree with each other and with numpy's inside test")


if __name__ == "__main__":
    main()
