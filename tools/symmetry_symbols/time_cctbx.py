#!/usr/bin/python3
"""Times cctbx's space_group(hall) over the 612 Hall symbols of the settings
table, as bench/symmetry_bench.cpp times Set_SpaceGroup over their
Hermann-Mauguin and Hall symbols: one pass builds every setting once; the
best of several repetitions is printed per pass and per group.

Run with /usr/bin/python3 (needs python3-cctbx). The figure is recorded in
bench/symmetry_bench.cpp beside the benchmark.
"""
import re
import timeit
from pathlib import Path

from cctbx import sgtbx

ROOT = Path(__file__).resolve().parent.parent.parent
CSTR = r'"((?:[^"\\]|\\.)*)"'


def main():
    text = (ROOT / "library" / "space_group_tables" / "settings_data.cpp").read_text()
    rows = re.findall(r"\{\s*(\d+), " + CSTR + ", " + CSTR + ",", text)
    halls = [h.replace('\\"', '"') for _, _, h in rows]
    assert len(halls) == 612

    def one_pass():
        for h in halls:
            sgtbx.space_group(h)

    best = min(timeit.repeat(one_pass, number=1, repeat=7))
    print(f"cctbx space_group(hall), 612 settings: {best * 1e3:.2f} ms per pass, "
          f"{best / 612 * 1e6:.1f} us per group")


if __name__ == "__main__":
    main()
