#!/usr/bin/python3
"""The molecule listings of the two molecules of
library/molecules/tests/data/water.mol (the placed water Z-matrix and the
free Cartesian ammonia with a dummy atom), written by gfortran from the
same formats and values.

Writes library/molecules/tests/data/water_listing.txt (both listings, one
after the other). The orientation matrix is built in single precision from
the angles as the library builds it.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from fixture_header import header  # noqa: E402

OUT = os.path.join(HERE, "..", "..", "library", "molecules", "tests", "data", "water_listing.txt")

SOURCE = r"""
program listing
  implicit none
  real :: m(3,3)
  real(8), parameter :: d2r = 0.017453292519943295d0
  call matrix(0.0, 90.0, 0.0, m)
  write(*,'(/,/,a,a)') ' =>  MOLECULE of name :  ', 'WATER'
  write(*,'(a)') '            Type of Molecular description: Z-MATRIX'
  write(*,'(a,i3)') '                          Number of atoms: ', 3
  write(*,'(a,3f11.5)') '         Fractional coordinates of centre: ', 0.25, 0.25, 0.0
  write(*,'(a,3f11.5)') '                         Refinement codes: ', 11.0, 21.0, 31.0
  write(*,'(a,3f11.5,a,3f9.5,a)') '   Orientation POLAR angles (PHI,THE,CHI): ', 0.0, 90.0, 0.0, &
       ' (radians:', 0.0d0*d2r, 90.0d0*d2r, 0.0d0*d2r, ')'
  write(*,'(a,3f11.5)') '                         Refinement codes: ', 0.0, 0.0, 0.0
  write(*,'(a,6f11.5)') '       T-tensor (T11,T22,T33,T12,T13,T23): ', 0.01, 0.01, 0.01, 0.0, 0.0, 0.0
  write(*,'(a,6f11.5)') '                         Refinement codes: ', 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  write(*,'(a,6f11.5)') '       L-tensor (L11,L22,L33,L12,L13,L23): ', 0.001, 0.001, 0.001, 0.0, 0.0, 0.0
  write(*,'(a,6f11.5)') '                         Refinement codes: ', 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  write(*,'(t29,a)') 'Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ '
  write(*,'(t29,a,2x,a,3f12.5,3i4,2f12.5)') 'O1                  ', 'O   ', 0.0, 0.0, 0.0, 0, 0, 0, 1.2, 1.0
  write(*,'(t29,a,2x,a,3f12.5,3i4,2f12.5)') 'H1                  ', 'H   ', 0.96, 0.0, 0.0, 1, 0, 0, 2.0, 1.0
  write(*,'(t41,3f12.5,12x,2f12.5)') 41.0, 0.0, 0.0, 0.0, 0.0
  write(*,'(t29,a,2x,a,3f12.5,3i4,2f12.5)') 'H2                  ', 'H   ', 0.96, 104.5, 0.0, 1, 2, 0, 0.5, 1.0
  write(*,'(/,a)') '  => Euler Matrix of molecule ( WATER ):'
  write(*,'(t29,3f10.5)') m(1,:)
  write(*,'(t29,3f10.5)') m(2,:)
  write(*,'(t29,3f10.5)') m(3,:)

  write(*,'(/,/,a,a)') ' =>  MOLECULE of name :  ', 'ammonia'
  write(*,'(a)') '            Type of Molecular description: CARTESIAN COORDINATES'
  write(*,'(a,i3)') '                          Number of atoms: ', 4
  write(*,'(t29,a)') 'Atom    Type        XC          YC          ZC    N1  N2  N3 '
  write(*,'(t29,a,2x,a,3f12.5,3i4)') 'N1                  ', 'N   ', 0.0, 0.0, 0.0, 0, 0, 0
  write(*,'(t29,a,2x,a,3f12.5,3i4)') 'H1                  ', 'H   ', 1.0, 0.0, -0.38, 0, 0, 0
  write(*,'(t29,a,2x,a,3f12.5,3i4)') 'H2                  ', 'H   ', -0.5, 0.866, -0.38, 0, 0, 0
  write(*,'(t29,a,2x,a,3f12.5,3i4)') 'X1                  ', 'DU  ', 0.0, 0.0, 1.0, 0, 0, 0
  write(*,'(/,/,a,3f10.5)') '  => Geometrical centre of molecule ( ammonia ):', &
       (0.0 + 1.0 + (-0.5)) / 3.0, (0.0 + 0.0 + 0.866) / 3.0, (0.0 + (-0.38) + (-0.38)) / 3.0
  write(*,'(/,a)') '  => Euler Matrix of molecule ( ammonia ):'
  write(*,'(t29,3f10.5)') 0.0, 0.0, 0.0
  write(*,'(t29,3f10.5)') 0.0, 0.0, 0.0
  write(*,'(t29,3f10.5)') 0.0, 0.0, 0.0
contains
  real function cosd1(x)
    real, intent(in) :: x
    cosd1 = real(cos(dble(x) * d2r))
  end function
  real function sind1(x)
    real, intent(in) :: x
    sind1 = real(sin(dble(x) * d2r))
  end function
  subroutine matrix(a, b, c, m)
    real, intent(in) :: a, b, c
    real, intent(out) :: m(3,3)
    real :: ca, sa, cb, sb, cc, sc
    ca = cosd1(a); sa = sind1(a); cb = cosd1(b); sb = sind1(b); cc = cosd1(c); sc = sind1(c)
    m(1,1) = ca * cb * cc - sa * sc
    m(1,2) = -(ca * cb * sc) - sa * cc
    m(1,3) = ca * sb
    m(2,1) = sa * cb * cc + ca * sc
    m(2,2) = ca * cc - sa * cb * sc
    m(2,3) = sa * sb
    m(3,1) = -(cc * sb)
    m(3,2) = sc * sb
    m(3,3) = cb
  end subroutine
end program
"""


def main():
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "listing.f90")
        with open(src, "w") as f:
            f.write(SOURCE)
        exe = os.path.join(d, "listing")
        subprocess.run(["gfortran", "-ffp-contract=off", "-O0", src, "-o", exe], check=True)
        out = subprocess.run([exe], check=True, capture_output=True, text=True).stdout
    with open(OUT, "w") as f:
        f.write(header("tools/molecules/listing_oracle.py", ["gfortran"]) + "\n" + out)


if __name__ == "__main__":
    main()
