#!/usr/bin/python3
"""Rutile CIFs whose atoms carry their charges, as Valenz reads them.

pymatgen's CifWriter writes rutile with oxidation states (type symbols Ti4+
and O2- and the _atom_type_oxidation_number loop): rutile_pmg.cif. From it,
by hand: rutile_plus4.cif with the charges written sign first (Ti+4, O-2)
and no type loop, and rutile_oxnum.cif with bare type symbols (Ti, O) and
the charges in the type loop alone. All go to programs/valenz/tests/data/.

Run with /usr/bin/python3 from the repository root.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from pymatgen.core import Lattice, Structure  # noqa: E402
from pymatgen.io.cif import CifWriter  # noqa: E402

OUT = "programs/valenz/tests/data"
SCRIPT = "tools/valenz/make_charged_cifs.py"


def main():
    s = Structure.from_spacegroup("P4_2/mnm", Lattice.tetragonal(4.5937, 2.9587), ["Ti", "O"],
                                  [[0, 0, 0], [0.3053, 0.3053, 0]])
    s.add_oxidation_state_by_element({"Ti": 4, "O": -2})
    text = str(CifWriter(s, symprec=0.01))
    type_loop = "loop_\n _atom_type_symbol\n _atom_type_oxidation_number\n  Ti4+  4.0\n  O2-  -2.0\n"
    assert type_loop in text
    plus4 = text.replace(type_loop, "").replace("Ti4+", "Ti+4").replace("O2-", "O-2")
    oxnum = text.replace("Ti4+", "Ti").replace("O2-", "O")
    for name, t in {"rutile_pmg.cif": text, "rutile_plus4.cif": plus4, "rutile_oxnum.cif": oxnum}.items():
        with open(os.path.join(OUT, name), "w") as f:
            f.write(header(SCRIPT, ["python3-pymatgen"]) + "\n" + t)


if __name__ == "__main__":
    main()
