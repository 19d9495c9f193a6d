"""The stacked crystal that the stacking-fault program writes for its viewer
(programs/laminar/tests/golden/viewer_stack_lmnr.cif, the snapshot of the
viewer test's stack SEQ 2 1 2), as python3-gemmi reads it, cross-checked
with python3-cctbx.

    /usr/bin/python3 tools/laminar/read_stack_cif.py \
        > programs/laminar/tests/data/viewer_stack_gemmi.txt

Lines: "group" and the space group gemmi finds, "cell a b c alpha beta
gamma", then per atom in file order "atom label element x y z"."""
import os
import sys

import gemmi
from cctbx import xray

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

CIF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "programs", "laminar", "tests", "golden",
                   "viewer_stack_lmnr.cif")


def main():
    print(header("tools/laminar/read_stack_cif.py", ["python3-gemmi", "python3-cctbx"]))
    small = gemmi.read_small_structure(CIF)
    twin = list(xray.structure.from_cif(file_path=CIF).values())[0]
    assert len(twin.scatterers()) == len(small.sites)
    for site, sc in zip(small.sites, twin.scatterers()):
        assert site.label == sc.label
        assert all(abs(a - b) < 1e-6 for a, b in zip(site.fract.tolist(), sc.site))
    print(f"group {small.spacegroup_hm.replace(' ', '')}")
    c = small.cell
    print(f"cell {c.a!r} {c.b!r} {c.c!r} {c.alpha!r} {c.beta!r} {c.gamma!r}")
    for site in small.sites:
        f = site.fract
        print(f"atom {site.label} {site.element.name} {f.x!r} {f.y!r} {f.z!r}")


if __name__ == "__main__":
    main()
