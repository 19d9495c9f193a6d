#!/usr/bin/python3
"""Writes refinement/rigid_body/tests/data/cimetidine.txt: the cimetidine
molecule of the tutorial-cimetidine example of Debian's objcryst-fox
package, as its Z-matrix (cime.fhz) and its Cartesian heavy atoms
(cime.pdb, hydrogen atoms left out: the Z-matrix has none).

Layout, one record a line:
  zatom <label> <element> N1 distance N2 bond-angle N3 torsion   (angles in degrees, as in cime.fhz)
  pdb <label> x y z                                               (angstroms)
  cell a b c alpha beta gamma                                     (the P 21/a cell of test.xml)

Run once from the repository root:
    /usr/bin/python3 tools/rigid_body/make_cimetidine_fixture.py
"""
import gzip
import re
import sys

sys.path.insert(0, "tools")
from fixture_header import header, package_version  # noqa: E402

FOX = "/usr/share/doc/objcryst-fox/example/tutorial-cimetidine/"
OUT = "refinement/rigid_body/tests/data/cimetidine.txt"


def main():
    with open(FOX + "cime.fhz") as f:
        lines = f.read().splitlines()
    n = int(lines[1])
    zatoms = []
    for k, line in enumerate(lines[2:2 + n], start=1):
        w = line.split()
        refs = [int(w[i]) for i in (1, 3, 5) if i < len(w)] + [0, 0, 0]
        vals = [float(w[i]) for i in (2, 4, 6) if i < len(w)] + [0.0, 0.0, 0.0]
        zatoms.append((f"{w[0]}{k}", w[0], refs[:3], vals[:3]))
    pdb = []
    with gzip.open(FOX + "cime.pdb.gz", "rt") as f:
        for line in f:
            if not line.startswith("ATOM"):
                continue
            element = line[12:16].strip()
            if element == "H":
                continue
            pdb.append((element, float(line[30:38]), float(line[38:46]), float(line[46:54])))
    assert len(pdb) == n, (len(pdb), n)
    with gzip.open(FOX + "test.xml.gz", "rt") as f:
        xml = f.read()
    cell = [float(re.search(rf'Name="{p}">([-0-9.]+)<', xml).group(1))
            for p in ("a", "b", "c", "alpha", "beta", "gamma")]
    out = [header("tools/rigid_body/make_cimetidine_fixture.py", [],
                  source=f"from cime.fhz, cime.pdb and test.xml of objcryst-fox {package_version('objcryst-fox')}")]
    out.append("cell " + " ".join(f"{x:g}" for x in cell))
    for (label, element, refs, vals), p in zip(zatoms, pdb):
        assert p[0] == element, (label, p[0])
        out.append(f"zatom {label} {element} {refs[0]} {vals[0]:.3f} {refs[1]} {vals[1]:.3f} {refs[2]} {vals[2]:.1f}")
    for (label, _, _, _), p in zip(zatoms, pdb):
        out.append(f"pdb {label} {p[1]:.3f} {p[2]:.3f} {p[3]:.3f}")
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
