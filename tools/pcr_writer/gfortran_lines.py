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
      print '(3(F10.3,f8.2),f10.3,f8.2,i4)', 0.0, 11.0, 5000.5, 0.0, -1.25, 0.0, 145.0, 0.0, 1
"""),
    ("operators", """
      print '(4i4)', 2, 1, 8, 1
      print '(3(3i4,f12.6))', 1,0,0,0.0, 0,1,0,0.0, 0,0,1,0.0
      print '(9i4,f12.6)', 1,0,0,0,1,0,0,0,1, 0.0
      print '(3(3i4,f12.6))', -1,0,0,0.5, 0,-1,0,0.0, 0,0,1,0.5
      print '(9i4,f12.6)', 1,0,0,0,1,0,0,0,-1, 0.5
"""),
    ("magnetic_atom", """
      print '(a,1x,a,i3,1x,i2,1x,4f8.5,f9.5,3f10.6,2x,a/tr18,4f8.2,f9.2,3f10.2/tr2,6f10.6,f9.5/tr2,6f10.2,f9.2)', &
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

# The rigid-body, form-factor, symmetry-mode and microstructure blocks: the
# states of refinement/pcr_writer/tests/blocks_test.cpp written with the
# layouts' edit descriptors; angles in radians go out in degrees.
DEG = """
      double precision, parameter :: d = 57.29577951308232d0
"""
SLOTS = """
      real :: v(1800), c(1800)
      integer :: k
      do k = 1, 1800
        v(k) = 0.001*real(k)
        c(k) = real(10*k+1)
      end do
"""
CASES += [
    ("rigid_body", DEG + """
      print '(a)', '!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc'
      print '(a)', '!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND'
      print '(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a/13x,8f9.2/4x,f9.5,2f9.3,3f9.5,2f9.3,2i6/4x,7f9.2)', &
        'C1    ', 'C   ', 0.1, 0.2, 0.3, 0.5, 1.0, 3.6, real(dble(0.5)*d), real(dble(1.0)*d), 2, '#grp', &
        11.0, 0.0, 0.0, 0.0, 0.0, 0.0, 21.0, 0.0, &
        1.54, real(dble(1.9106)*d), real(dble(3.1416)*d), 0.25, 0.5, 0.75*7.0, real(dble(0.25)*d), 2.0, 1, 3, &
        31.0, 0.0, 0.0, 0.0, 0.0, 0.0, 41.0
      print '(a,1x,a,2x,5f9.5,8x,3i4,7x,i3,2x,a)', 'C2    ', 'C   ', 0.0, 0.0, 0.0, 0.5, 1.0, 1, 0, 0, 2, ''
      print '(13x,5f9.2/4x,f9.5,2f9.3/4x,3f9.2)', 0.0, 0.0, 0.0, 51.0, 0.0, &
        1.39, real(dble(2.0944)*d), real(dble(0.0)*d), 61.0, 71.0, 0.0
      print '(a,1x,a,2x,5f9.5,20x,4i3,2x,a/13x,5f9.2)', 'O     ', 'O   ', 0.1, 0.2, 0.3*7.0, 0.8, 1.0, &
        2, 0, 0, 0, '', 81.0, 0.0, 0.0, 0.0, 0.0
      print '(4x,6f9.5/4x,6f9.2)', 0.001, 0.002, 0.003, 0.004, 0.005, 0.006, 91.0, 0.0, 0.0, 0.0, 0.0, 0.0
      print '(a,1x,a,2x,8f9.5,i3,2x,a/13x,8f9.2/4x,8f9.5,2i6/ 4x,7f9.2)', 'Fe1   ', 'FE  ', &
        0.5, 0.5, 0.5, 0.3, 1.0, 1.0, 0.1, 0.2, 1, '#fe', 0.0, 101.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, &
        0.0, 0.0, 0.0, 0.1, 0.2, 0.3*7.0, 0.3, 0.0, 0, 1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
      print '(i4,3f12.4,i4,2x,a)', 7, real(dble(0.0)*d), real(dble(1.5707964)*d), -real(dble(0.1)*d), 1, &
        'PhiIn_C1            '
"""),
    ("form_factor", SLOTS.replace("0.001*real(k)", "0.01*real(k)").replace("real(10*k+1)", "0.0") + """
      c(19) = 111.0
      print '(a,a)', '!Atom   Typ    Mag Vek      X         Y    ', &
        '     Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes'
      print '(a,a)', '!       Rx       Ry        Rz        Ix   ', '     Iy        Iz      MagPh  / Line below:Codes'
      print '(a,a)', '!      beta11   beta22   beta33   beta12', '   beta13   beta23  / Line below:Codes'
      print '(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)', 'Fe    ', 'MULT', 1, 1, 0.1, 0.2, 0.3, 0.4, 1.0, 5, 1, ''
      print '(22x,5f10.2)', 121.0, 0.0, 0.0, 0.0, 0.0
      print '(a)', '!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   '
      print '(7f10.5,a/7f10.2)', v(19:25), ' <-Multipole', c(19:25)
      print '(a)', '!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  '
      print '(7f10.5/7f10.2)', v(26:32), c(26:32)
      print '(a)', '!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) '
      print '(7f10.5/7f10.2)', v(33:39), c(33:39)
      print '(a)', '!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) '
      print '(7f10.5/7f10.2)', v(40:46), c(40:46)
      print '(a)', '!   A(42+)    A(43+)    A(44+)    Zed(4)'
      print '(4f10.5/4f10.2)', v(47:50), c(47:50)
      print '(a)', '! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):'
      print '(6i3)', 2, 2, 4, 4, 4, 4
      print '(a)', '! Angle and axis of rotation matrix to local orthogonal frame'
      print '(f8.4,2x,3f8.4)', 30.0, 0.0, 0.0, 1.0
      print '(a)', '! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)'
      print '(6f10.5,a)', v(13:18), ' <-Betas'
      print '(6f10.2)', c(13:18)
      print '(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)', 'O     ', 'O   ', 0, 0, 0.5, 0.5, 0.5, 0.6, 1.0, 3, 0, '#o'
      print '(22x,5f10.2)', 0.0, 0.0, 0.0, 0.0, 0.0
      print '(2x,7f10.5,a)', v(6:12), ' <-MagPar'
      print '(2x,7f10.2)', c(6:12)
      print '(2x,6f10.5,a)', v(13:18), ' <-Betas'
      print '(2x,6f10.2)', c(13:18)
      print '(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)', 'Cu    ', 'DIPO', 0, 0, 0.0, 0.0, 0.0, 0.6, 1.0, 4, 2, ''
      print '(22x,5f10.2)', 0.0, 0.0, 0.0, 0.0, 0.0
      print '(a)', '!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff'
      print '(7f10.5,a/7f10.2)', v(19:25), ' <- p-orbital', c(19:25)
      print '(7f10.5/7f10.2)', v(26:32), c(26:32)
      print '(a)', '! Exponent(n) & Radial Model :'
      print '(2i3)', 3, 1
      print '(a)', '! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame'
      print '(a)', '  1  2   Cu   O1   O2   O3'
      print '(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)', 'X     ', 'ABCD', 0, 0, 0.0, 0.0, 0.0, 0.6, 1.0, 4, 0, ''
      print '(22x,5f10.2)', 0.0, 0.0, 0.0, 0.0, 0.0
      print '(7f10.5,a/7f10.2)', v(19:25), ' <-FormFactor', c(19:25)
      print '(7f10.5/7f10.2)', v(26:32), c(26:32)
      print '(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)', 'Y     ', 'Y   ', 0, 0, 0.0, 0.0, 0.0, 0.6, 1.0, 0, 0, ''
      print '(22x,5f10.2)', 0.0, 0.0, 0.0, 0.0, 0.0
"""),
    ("modes", """
      print '(a)', '! Polarisation Vectors of Symmetry Modes for each atom '
      print '(a,i4)', 'V_MODES ', 2
      print '(a)', '! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff'
      print '(i4,2(2x,a),2x,3f10.6,f12.6)', 1, 'Pb    ', 'GM1+        ', 0.1, 0.0, 0.2, 1.0
      print '(i4,2(2x,a),2x,3f10.6,f12.6)', 2, 'S     ', 'GM4-        ', 0.0, 1.0, 0.0, -0.5
      print '(a)', '! Basis Vectors of Magnetic Symmetry Modes for each atom '
      print '(a,i4)', 'M_MODES ', 1
      print '(a)', '! Nm  Atm     Irrep               Mx        My        Mz         Coeff'
      print '(i4,2(2x,a),2x,3f10.6,f12.6)', 1, 'Pb    ', 'mGM2        ', 0.0, 0.0, 1.0, 1.0
      print '(a)', '! Amplitudes of Symmetry Modes  '
      print '(a,i4,4x,400i2)', 'A_MODES ', 2, 1, 0
      print '(a,f9.4)', 'Max_Amplitude ', 1.5
      print '(a,2f14.6)', '      A1            ', 0.25, 121.0
      print '(a,2f14.6)', '      A2            ', -0.1, 0.0
      print '(a)', '! Amplitudes of Magnetic Symmetry Modes  '
      print '(a,i4,4x,i2)', 'MA_MODES ', 1
      print '(a,2f14.6)', '      MA1           ', 2.0, 131.0
"""),
    ("mode_flags", """
      print '(a,i4,4x,i5)', 'A_MODES ', 3, 3
      print '(a,i4,4x,i5)', 'A_MODES ', 2, -2
      print '(a,i4,4x,400i2)', 'A_MODES ', 3, 1, 0, 1
      print '(a,i4,4x,100i5)', 'A_MODES ', 4, 1, -1, 0, 3
      print '(a,i4,4x,i2)', 'A_MODES ', 2, -3
      print '(a,i4,4x,i2)', 'A_MODES ', 2, -2
      print '(a,i4,4x,i5)', 'A_MODES ', 0, 0
"""),
    ("micro_a", SLOTS + """
      print '(a)', '!   Shift1    Shift2    Shift3    ModS'
      print '(3F10.5,i8/3F10.2)', v(38:40), 106, c(38:40)
      print '(a)', '!   D2_200      D2_002     (Laue:-3 R)  '
      print '(6f12.5)', v(64:65)
      print '(6f12.2)', c(64:65)
      print '(a)', '!   D4_400      D4_004      D4_112      D4_211'
      print '(6f12.5)', v(70:73)
      print '(6f12.2)', c(70:73)
      print '(a)', '!   Y00        Y20         Y22+       Y22-        Y40       Y42+'
      print '(6f11.6/6f11.2)', v(51:56), c(51:56)
      print '(a)', '!   Y42-       Y44+        Y44-'
      print '(3f11.6/3f11.2)', v(57:59), c(57:59)
      print '(a)', '!       S_400         S_004         S_112         S_211'
      print '(4f14.6/4f14.2)', v(18:21), c(18:21)
      print '(a)', '!  Lorentzian strain coeff.+ code '
      print '(2f14.5)', v(33), c(33)
"""),
    ("micro_b", SLOTS + """
      print '(a)', '!   Shift1    Shift2    Shift3    ModS'
      print '(3F10.5,i8/3F10.2)', v(38:40), -3, c(38:40)
      print '(a)', '! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code '
      do k = 1, 3
        print '(1(13x,5i7,f12.5,f10.3))', 1, 0, 0, 2, k, v(63+k), c(63+k)
      end do
      print '(a)', '! Generalised size parameters (quadratic form):'
      print '(6g13.5/6f13.2)', v(51:56), c(51:56)
      print '(a)', '! 12 Additional strain parameters:'
      print '(6g13.5/6f13.2)', v(21:26), c(21:26)
      print '(6g13.5/6f13.2)', v(27:32), c(27:32)
"""),
    ("micro_c", SLOTS + """
      print '(a)', '! Generalised size parameters (quadratic form): '
      print '(a)', '!      h2           k2           l2          2hk          2hl          2kl'
      print '(6g13.5/6f13.2)', v(51:56), c(51:56)
"""),
    ("micro_d", SLOTS + """
      print '(3f8.4,12x,a)', 0.0, 0.0, 1.0, ' Platelet-Needle vector (Size)'
      print '(a)', '!          K00           K41           K61           K81   (Strain)'
      print '(4f14.6/4f14.2)', v(18:21), c(18:21)
"""),
    ("micro_e", SLOTS + """
      print '(a)', '! Generalised size parameters (quadratic form):'
      print '(6g13.5/6f13.2)', v(51:56), c(51:56)
      print '(a)', '!   S_400         S_040         S_004         S_220         S_202'
      print '(5f14.6/5f14.6)', v(18:22), c(18:22)
      print '(a)', '!       S_022         S_121         S_301         S_103'
      print '(4f14.6/4f14.2)', v(23:26), c(23:26)
"""),
    ("micro_f", SLOTS + """
      print '(a)', '! 5 additional strain parameters (IstrainModel>8)'
      print '(5f14.5/5f14.2)', v(21:25), c(21:25)
      print '(a)', '!  Lorentzian strain coeff.+ code '
      print '(2f14.5)', v(33), c(33)
"""),
    ("micro_g", """
      print '(3f8.4,12x,a)', 1.0, 1.0, 0.0, ' Axial vector for microstrains'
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
