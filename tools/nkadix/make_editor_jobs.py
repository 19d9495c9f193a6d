#!/usr/bin/python3
"""The control files the editor's round trips compare with, written from the
PbSO4 example (examples/pbso4/pbso4.pcr):

  programs/nkadix/tests/data/pbso4_changed.pcr  the example as the editor test changes
      it (Pb x 0.19, SyCos refined, Pb B fixed), with Aut = 1 so that the
      refinement program numbers the codes itself.

The title line names this script (a control file has no comment line
before its title).

    /usr/bin/python3 tools/nkadix/make_editor_jobs.py
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = "tools/nkadix/make_editor_jobs.py"


def replace(text, old, new):
    assert old in text, old
    return text.replace(old, new, 1)


def changed_copy(example):
    s = replace(example, "COMM PbSO4 (anglesite), D1A neutron data, IUCr Rietveld round-robin model",
                "COMM PbSO4 changed as the editor test changes it (" + SCRIPT + ")")
    s = replace(s, "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n",
                "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   1\n")
    s = replace(s, "Pb     PB      0.18800", "Pb     PB      0.19000")
    s = replace(s, "                 81.00     0.00    91.00   101.00      0.00",
                "                 81.00     0.00    91.00     0.00      0.00")
    s = replace(s, "  0.00000   11.0  0.00000    0.0  0.00000", "  0.00000   11.0  0.00000    1.0  0.00000")
    return s


def main():
    with open(os.path.join(ROOT, "examples/pbso4/pbso4.pcr")) as f:
        example = f.read()
    with open(os.path.join(ROOT, "programs/nkadix/tests/data/pbso4_changed.pcr"), "w") as f:
        f.write(changed_copy(example))


if __name__ == "__main__":
    main()
