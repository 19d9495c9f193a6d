#!/usr/bin/python3
"""Times cctbx beside bench/symmetry_bench.cpp, which builds every setting of
the settings table with Set_SpaceGroup: space_group(hall) over the 612 Hall
symbols, and space_group_info(symbol) over the H-M symbols of the table that
cctbx reads (it reads no centred triclinic cell and a few other settings).

Run alone, it prints the best of 7 passes of each. With --serve it is the
benchmark's peer: it prints one line "rows r1 r2 ..." (1-based rows whose
H-M symbols it reads), then answers each line "hall" or "hm" on its input
with the seconds of one pass (best of 3), until its input ends.

Run with /usr/bin/python3 (needs python3-cctbx).
"""
import re
import sys
import timeit
from pathlib import Path

from cctbx import sgtbx

ROOT = Path(__file__).resolve().parent.parent.parent
CSTR = r'"((?:[^"\\]|\\.)*)"'


def table():
    text = (ROOT / "library" / "space_group_tables" / "settings_data.cpp").read_text()
    rows = re.findall(r"\{\s*(\d+), " + CSTR + ", " + CSTR + ",", text)
    assert len(rows) == 612
    return [hm for _, hm, _ in rows], [h.replace('\\"', '"') for _, _, h in rows]


def readable_rows(hms):
    rows = []
    for i, hm in enumerate(hms):
        try:
            sgtbx.space_group_info(hm)
        except RuntimeError:
            continue
        rows.append(i + 1)
    return rows


def main():
    hms, halls = table()
    rows = readable_rows(hms)
    symbols = [hms[r - 1] for r in rows]

    def hall_pass():
        for h in halls:
            sgtbx.space_group(h)

    def hm_pass():
        for s in symbols:
            sgtbx.space_group_info(s)

    passes = {"hall": hall_pass, "hm": hm_pass}
    if "--serve" in sys.argv[1:]:
        print("rows " + " ".join(str(r) for r in rows), flush=True)
        for line in sys.stdin:
            word = line.strip()
            if word not in passes:
                print("0", flush=True)
                continue
            print(repr(min(timeit.repeat(passes[word], number=1, repeat=3))), flush=True)
        return
    best = min(timeit.repeat(hall_pass, number=1, repeat=7))
    print(f"cctbx space_group(hall), 612 settings: {best * 1e3:.2f} ms per pass, "
          f"{best / 612 * 1e6:.1f} us per group")
    best = min(timeit.repeat(hm_pass, number=1, repeat=7))
    print(f"cctbx space_group_info(symbol), {len(symbols)} settings: {best * 1e3:.2f} ms per pass, "
          f"{best / len(symbols) * 1e6:.1f} us per group")


if __name__ == "__main__":
    main()
