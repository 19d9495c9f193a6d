#!/usr/bin/python3
"""The general positions of eight space groups by python3-cctbx, for the test
of the generator lines of the combined crystal and magnetic viewer file: the
records of drawing_operators.py (rotation row by row, translation in
twelfths within [0, 12)) for groups with and without a centre at the origin
and with every kind of centring.

    /usr/bin/python3 tools/final_output/combined_viewer_operators.py \
        > refinement/final_output/tests/data/combined_viewer_operators_cctbx.txt
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fixture_header import header  # noqa: E402
from drawing_operators import operator_lines  # noqa: E402

# The symbol the suite reads, and the same setting for cctbx.
GROUPS = [("P 1 21/c 1", "P 1 21/c 1"), ("C m c m", "C m c m"), ("A m m 2", "A m m 2"),
          ("I 41/a m d", "I 41/a m d"), ("P n n n", "P n n n"), ("R -3 m", "R -3 m :H"),
          ("F d -3 m", "F d -3 m"), ("P 63/m m c", "P 63/m m c")]


def main():
    print(header("tools/final_output/combined_viewer_operators.py", ["python3-cctbx"]))
    print("\n".join(operator_lines(GROUPS)))


if __name__ == "__main__":
    main()
