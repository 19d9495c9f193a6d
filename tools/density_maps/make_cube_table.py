#!/usr/bin/env python3
"""Writes library/density_maps/cube_table_data.cpp, the 256 records of the
cube case table of the isosurface routine, built from the table's rules:

1. the vertices of a record are the crossing edges of its configuration;
2. one surface piece around each cluster (corners joined by cube edges) of
   the smaller corner set, its vertices in cyclic order around it;
3. four and four: a lower-half record surrounds its flagged corners, except
   configurations 45 and 90, which surround the unflagged ones;
4. record 255 - n holds the pieces of record n;
5. lower half: mixed polygons (layouts by the pieces, checked below);
6. upper half: triangles only;
7. any orientation.

The rows printed with the table are written as printed (checked against the
rules first). Run from the repository root or anywhere:
    python3 tools/density_maps/make_cube_table.py
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "density_maps", "cube_table_data.cpp")

POS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
EDGES = {1: (0, 1), 2: (1, 2), 3: (3, 2), 4: (0, 3), 5: (4, 5), 6: (5, 6),
         7: (7, 6), 8: (4, 7), 9: (0, 4), 10: (1, 5), 11: (3, 7), 12: (2, 6)}
FACES = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (3, 2, 6, 7), (0, 3, 7, 4), (1, 2, 6, 5)]

# Rows printed with the table: index -> groups of edges (N_Groups, code).
PRINTED = {
    1: (1, 1, [[1, 4, 9]]),
    3: (1, 2, [[2, 4, 9, 10]]),
    5: (2, 1, [[1, 4, 9], [2, 3, 12]]),
    7: (1, 3, [[9, 10, 12, 3, 4, 9, 12]]),
    21: (1, 3, [[2, 3, 12, 1, 4, 8, 5]]),
    30: (1, 4, [[5, 8, 9, 10, 11, 12, 1, 10, 11, 4]]),
    31: (1, 6, [[5, 10, 8, 11, 12, 10, 8]]),
    60: (2, 2, [[2, 4, 11, 12], [6, 8, 9, 10]]),
    90: (4, 1, [[1, 4, 9], [2, 3, 12], [5, 6, 10], [7, 8, 11]]),
    177: (4, 1, [[1, 4, 6], [4, 6, 7], [1, 6, 10], [4, 7, 11]]),
    248: (3, 1, [[3, 4, 12], [4, 9, 12], [9, 10, 12]]),
    252: (2, 1, [[2, 4, 9], [2, 9, 10]]),
}


def edge_of(a, b):
    for e, (p, q) in EDGES.items():
        if {p, q} == {a, b}:
            return e
    raise ValueError((a, b))


def adjacent(a, b):
    return sum(abs(u - v) for u, v in zip(POS[a], POS[b])) == 1


def clusters(corners):
    left, out = set(corners), []
    while left:
        c = min(left)
        part, stack = {c}, [c]
        left.discard(c)
        while stack:
            x = stack.pop()
            for y in list(left):
                if adjacent(x, y):
                    left.discard(y)
                    part.add(y)
                    stack.append(y)
        out.append(sorted(part))
    return out


def piece(cluster):
    """The cyclic polygon of crossing edges around one cluster."""
    segments = []
    for face in FACES:
        inside = [c in cluster for c in face]
        if all(inside) or not any(inside):
            continue
        for s in range(4):
            # a run of cluster corners starting after an outside corner
            if inside[s] or not inside[(s + 1) % 4]:
                continue
            t = (s + 1) % 4
            while inside[(t + 1) % 4]:
                t = (t + 1) % 4
            segments.append((edge_of(face[s], face[(s + 1) % 4]), edge_of(face[t], face[(t + 1) % 4])))
    start = min(min(s) for s in segments)
    poly, cur, used = [start], start, set()
    while True:
        for k, (a, b) in enumerate(segments):
            if k not in used and cur in (a, b):
                used.add(k)
                cur = b if cur == a else a
                break
        else:
            raise RuntimeError("open piece")
        if cur == start:
            break
        poly.append(cur)
    assert len(used) == len(segments)
    return poly


def pieces_of(n):
    """Clusters and polygons of lower-half configuration n (0-127)."""
    flagged = [c for c in range(8) if n >> c & 1]
    unflagged = [c for c in range(8) if not n >> c & 1]
    if len(flagged) < 4 or (len(flagged) == 4 and n not in (45, 90)):
        s = flagged
    else:
        s = unflagged
    parts = [(piece(c), c) for c in clusters(s)]
    parts.sort(key=lambda p: (len(p[0]), p[1][0]))
    return parts


def is_star(cluster):
    return len(cluster) == 4 and any(sum(adjacent(c, d) for d in cluster) == 3 for c in cluster)


def cut_pentagon(p):
    return [p[0], p[1], p[2]] + [p[2], p[3], p[4], p[0]]


def fan(p):
    return [[p[0], p[i], p[i + 1]] for i in range(1, len(p) - 1)]


def lower_record(n):
    parts = pieces_of(n)
    sizes = [len(p) for p, _ in parts]
    if not parts:
        return 0, 0, [], "none"
    if all(s == 3 for s in sizes):
        return len(parts), 1, [p for p, _ in parts], f"{len(parts)} triangles"
    if sizes == [4]:
        return 1, 2, [parts[0][0]], "quadrilateral"
    if sizes == [4, 4]:
        return 2, 2, [parts[0][0], parts[1][0]], "two quadrilaterals"
    if sizes == [5]:
        return 1, 6 if n in (31, 55, 59) else 3, [cut_pentagon(parts[0][0])], "pentagon"
    if sizes == [3, 4]:
        return 1, 3, [parts[0][0] + parts[1][0]], "triangle and quadrilateral"
    if sizes == [3, 5]:
        return 1, 4, [parts[0][0] + cut_pentagon(parts[1][0])], "triangle and pentagon"
    if sizes == [6]:
        h, c = parts[0]
        if is_star(c):
            return 2, 5, [h[0:4], [h[3], h[4], h[5], h[0]]], "star hexagon"
        return 4, 1, fan(h), "hexagon"
    raise RuntimeError((n, sizes))


def upper_record(u):
    groups = []
    for p, _ in pieces_of(255 - u):
        groups += fan(p)
    return len(groups), 1 if groups else 0, groups


def main():
    table, kinds = {}, {}
    for n in range(128):
        ng, code, groups, kind = lower_record(n)
        table[n] = (ng, code, groups)
        kinds.setdefault(kind, []).append(n)
    for u in range(128, 256):
        table[u] = upper_record(u)
    # The layouts of the lower half as the table lists them.
    counts = {k: len(v) for k, v in kinds.items()}
    assert counts["1 triangles"] == 8 and counts["quadrilateral"] == 15, counts
    assert counts["pentagon"] == 24 and counts["triangle and quadrilateral"] == 24, counts
    assert counts["triangle and pentagon"] == 12 and kinds["two quadrilaterals"] == [60, 85, 105], counts
    assert counts["2 triangles"] == 16 and kinds["3 triangles"] == [26, 37, 74, 82, 88, 91, 94, 122], counts
    assert kinds["4 triangles"] == [90] and kinds["star hexagon"] == [27, 39, 78, 114], counts
    assert kinds["hexagon"] == [23, 29, 43, 46, 54, 57, 71, 77, 99, 108, 113, 116], counts
    for n, (ng, code, groups) in PRINTED.items():
        mine = table[n]
        assert (ng, code) == mine[:2], (n, mine)
        assert set(sum(groups, [])) == set(sum(mine[2], [])), (n, mine)
        table[n] = (ng, code, groups)
    lines = [header("tools/density_maps/make_cube_table.py", [], comment="//",
                    source="from the rules of the cube case table"),
             "// The 256 records of the cube case table: N_Groups, Shape_Code and the",
             "// edges of the vertices group after group (0 after the last).",
             '#include "vdl/density_maps/cubes.hpp"',
             "",
             "namespace vdl::density_maps::detail {",
             "",
             "const Cube_Config Cube_Table_Data[256] = {"]
    for n in range(256):
        ng, code, groups = table[n]
        edges = sum(groups, [])
        edges += [0] * (12 - len(edges))
        lines.append(f"    {{{ng}, {code}, {{{', '.join(map(str, edges))}}}}},  // {n}")
    lines += ["};", "", "}  // namespace vdl::density_maps::detail", ""]
    with open(OUT, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
