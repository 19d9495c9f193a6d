#!/usr/bin/env python3
"""Writes library/patterns/tests/data/pbso4_distances.txt: the distances
within 3 angstrom around each site of PbSO4 (the sites of
tools/density_maps/make_pbso4_map.py) from cctbx's pair tables. One line per
site after the header: "label count d1 d2 ..." in ascending order.
Run with /usr/bin/python3 (python3-cctbx).
"""
import io
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "density_maps"))
from fixture_header import header  # noqa: E402
import make_pbso4_map as pbso4  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "library", "patterns", "tests", "data", "pbso4_distances.txt")


def main():
    xs = pbso4.structure(pbso4.SITES)
    info = xs.show_distances(distance_cutoff=3.0, out=io.StringIO()).distances_info
    distances, at = list(info.distances), 0
    with open(OUT, "w") as f:
        f.write(header("tools/patterns/make_pbso4_distances.py", ["python3-cctbx"]) + "\n")
        for site, count in zip(pbso4.SITES, info.pair_counts):
            ds = sorted(distances[at:at + count])
            at += count
            f.write("%s %d %s\n" % (site[0], count, " ".join("%.6f" % d for d in ds)))


if __name__ == "__main__":
    main()
