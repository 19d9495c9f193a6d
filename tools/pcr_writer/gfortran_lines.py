#!/usr/bin/python3
"""Writes the lines gfortran gives for the edit descriptors and values of the
control-file writer's tests (refinement/pcr_writer/tests/data/
gfortran_lines.txt). Run once by hand where gfortran is installed; the tests
read only the committed fixture.

Fixture layout: a block '[name]' per case, then its lines as 'L <line>|'
(trailing blanks kept before the '|')."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "refinement", "pcr_writer", "tests", "data", "gfortran_lines.txt")

# Each case: its name and the Fortran statements that print its lines.
CASES = [
    ("domains", """
      character(len=256) :: t
      write(t,'(f10.5,f8.2,4x,a)') 0.6, 81.0, '    '
      print '(a)', 'magdom -x,y,z :'//trim(t)
      write(t,'(f10.5,f8.2,4x,a)') 0.4, 0.0, '    '
      print '(a)', 'MAGDOM x,y,z :'//trim(t)
      print '(7i4,f16.4,2i4)', 5,0,0,0,0,0,0,0.0,-1,0
      print '(3f12.7,10x,a,i2)', 0.5,0.0,0.0, 'Propagation Vector ', 1
      write(t,'(a,6(a,i1))') '!    Scale   ', '        Dom',1,'        Dom',2,'        Dom',3
      print '(a)', trim(t)
      print '(1x,g12.4,6f12.6)', 2.5, 0.2, 0.3, 1.0-0.2-0.3
      print '(1x,6f12.2)', 11.0, 21.0, 31.0
      print '(i4,3f12.4,i4,2x,a)', 7, 0.0, 1.0, -max(0.0002,0.001), 1, 'Biso_Pb             '
      print '(i4,3f12.4,i4,2x,a)', 29, 8.4, 8.6, -2.0, 0, 'Cell_A_ph1_pat1     '
"""),
    ("time_of_flight", """
      print '(f12.3,f8.2,i6)', 70.0, 8.0, 1
      print '(3(F10.3,f8.2),f10.3,i4)', 0.0, 11.0, 5000.5, 0.0, -1.25, 0.0, 145.0
"""),
    ("operators", """
      print '(4i4)', 2, 1, 8, 1
      print '(3(3i4,f12.6))', 1,0,0,0.0, 0,1,0,0.0, 0,0,1,0.0
      print '(9i4,f12.6)', 1,0,0,0,1,0,0,0,1, 0.0
      print '(3(3i4,f12.6))', -1,0,0,0.5, 0,-1,0,0.0, 0,0,1,0.5
      print '(9i4,f12.6)', 1,0,0,0,1,0,0,0,-1, 0.5
"""),
    ("magnetic_atom", """
      print '(a,1x,a,i3,1x,i2,1x,4f8.5,f9.5,3f8.3,2x,a/tr18,4f8.2,f9.2,3f8.2/tr2,6f8.3,f9.5/tr2,6f8.2,f9.2)', &
        'Pb    ', 'MPB2', 1, 1, 0.188, 0.25, 0.167, 1.4, 0.5, 1.5, -2.0, 0.25, '#moment', &
        81.0, 0.0, 91.0, 101.0, 0.0, 401.0, 0.0, 0.0, &
        0.1, 0.2, 0.3, 0.013, 0.014, 0.015, 0.75, &
        0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 411.0
"""),
    ("annealing_and_restraints", """
      print '(f9.5,f9.4,f9.5,3i9,i13)', 2.0, 0.9, -0.5, 50, 100, 0, 7
      print '(5i8)', 10, 1, 100, 0, 2
      print '(2i8)', 1, 0
      print '(a,i2,a)', '!  Set of ', 1, ' linear restraints:'
      print '(a,i3,2f16.6,a,f16.6)', 'Occ_sum ', 3, 1.0, 0.01, '          -> Current calculated value: ', 0.98
      print '(10(f8.4,i3,1x))', 1.0, 5, 1.0, 6, -1.0, 7
"""),
    ("matrix_listing", """
      print '(4X,50I11)', 1, 2, 3
      print '(i4,3g11.3,g14.3)', 1, 200.0, 101.0, 100.8, 0.00125
      print '(a,a,a,a,a,i4,a)', ' -> Correlation of parameter: ', &
        '              Scale1', '      with: ', '              Zero_1', '  -> ', 51, '%'
"""),
    ("final_listing", """
      print '(5X,A,I4,A,A,G18.8,A,G18.8,A)', ' ->  Parameter number ', 1, ' : ', &
        '              Scale1', 1.52345, '( +/-', 0.00123, ' )'
"""),
]


def run(body):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "case.f90")
        with open(src, "w") as f:
            f.write("program case\n" + body + "end program case\n")
        exe = os.path.join(d, "case")
        subprocess.run(["gfortran", "-ffree-line-length-none", src, "-o", exe], check=True)
        return subprocess.run([exe], capture_output=True, text=True, check=True).stdout.splitlines()


def main():
    lines = [header("tools/pcr_writer/gfortran_lines.py", ["gfortran-12"])]
    for name, body in CASES:
        lines.append(f"[{name}]")
        lines.extend(f"L {line}|" for line in run(body))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
