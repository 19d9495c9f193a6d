#!/usr/bin/python3
"""The control files of the editor's round-trip table through the
refinement program (examples/nkadix/round_trip_table.cpp), in
programs/nkadix/tests/data/round_trip/:

  mno_jbt5.pcr         the MnO example (examples/mno_magnetic/mno.pcr) with its
      magnetic phase given Jbt 5, the user magnetic model: its moment lines
      read as moment, beta, phase and cone angles;
  <row>_changed.pcr    each row's file with the one value the table changes on
      the atoms page changed here instead: Mn1's B 0.6 (MnO, Jbt 1 and 5;
      the Jbt 10 MnO of programs/qd2k/tests/data/mno_jbt10.pcr), the
      distance of S2 in the TLS sulphate 1.46 (Jbt 4), the first mode
      amplitude of the perovskite 0.13 (Jbt 6), the first term of Fe1 in the
      modulated example 0.13 (Jbt 15).

The second line of each file names this script and its source.

    /usr/bin/python3 tools/nkadix/make_round_trip_jobs.py
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = "tools/nkadix/make_round_trip_jobs.py"
OUT = "programs/nkadix/tests/data/round_trip"


def replace(text, old, new):
    assert old in text, old
    return text.replace(old, new, 1)


def read(path):
    with open(os.path.join(ROOT, path)) as f:
        return f.read()


def named(text, source):
    """The second line replaced by one naming this script and the source."""
    lines = text.split("\n")
    note = "! Written by " + SCRIPT + " from " + source + "; do not edit."
    if lines[1].startswith("!"):
        lines[1] = note
    else:
        lines.insert(1, note)
    return "\n".join(lines)


MNO_B = ("Mn1    MMN2   1   0 0.00000 0.00000 0.00000 0.50000", "Mn1    MMN2   1   0 0.00000 0.00000 0.00000 0.60000")

ROWS = [
    ("examples/mno_magnetic/mno.pcr", "mno", None, MNO_B),
    ("examples/mno_magnetic/mno.pcr", "mno_jbt5",
     ("   8   0   0 0.0 0.0 1.0   1   0  -1   0   0", "   8   0   0 0.0 0.0 1.0   5   0  -1   0   0"), MNO_B),
    ("programs/qd2k/tests/data/mno_jbt10.pcr", "mno_jbt10", None,
     ("Mn     MMN2      1  1    0.00000   0.00000   0.00000    0.50000",
      "Mn     MMN2      1  1    0.00000   0.00000   0.00000    0.60000")),
    ("examples/rigid_body/tls_so4.pcr", "tls_so4", None,
     ("     1.45329  2.31105 -3.14159", "     1.46000  2.31105 -3.14159")),
    ("examples/perovskite_modes/perovskite.pcr", "perovskite", None,
     ("      A1     0.120000 21.000000", "      A1     0.130000 21.000000")),
    ("examples/modulated_third/modulated.pcr", "modulated", None,
     ("   0.12000   0.08000  -0.10000   0.00000", "   0.13000   0.08000  -0.10000   0.00000")),
]


def main():
    os.makedirs(os.path.join(ROOT, OUT), exist_ok=True)
    for source, name, variant, change in ROWS:
        text = read(source)
        if variant is not None:
            text = replace(text, *variant)
            with open(os.path.join(ROOT, OUT, name + ".pcr"), "w") as f:
                f.write(named(text, source))
        with open(os.path.join(ROOT, OUT, name + "_changed.pcr"), "w") as f:
            f.write(named(replace(text, *change), source))


if __name__ == "__main__":
    main()
