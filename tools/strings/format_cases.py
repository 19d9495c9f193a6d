#!/usr/bin/python3
"""Prints how gfortran writes the values used in the Strings tests of real
fields and values with standard deviations (fixed and exponent edit
descriptors, list-directed reals). Run once by hand; the printed texts are
copied into library/strings/tests/*.cpp, so the tests need no compiler."""
import os
import subprocess
import tempfile

PROGRAM = r"""
program cases
  implicit none
  character(len=40) :: t
  write(t,'(F8.5)') 3.14159;   print '(a,a,a)', 'F8.5  |', trim(t), '|'
  write(t,'(F8.3)') 123.456;   print '(a,a,a)', 'F8.3  |', trim(t), '|'
  write(t,'(F6.3)') -5.5;      print '(a,a,a)', 'F6.3  |', trim(t), '|'
  write(t,'(F6.3)') 0.0;       print '(a,a,a)', 'F6.3  |', trim(t), '|'
  write(t,'(E8.2)') 1.0e9;     print '(a,a,a)', 'E8.2  |', trim(t), '|'
  write(t,'(E8.1)') -1.0e9;    print '(a,a,a)', 'E8.1  |', trim(t), '|'
  write(t,'(F5.0)') 1234.0;    print '(a,a,a)', 'F5.0  |', trim(t), '|'
  write(t,'(F16.5)') -2.5;     print '(a,a,a)', 'F16.5 |', trim(t), '|'
  write(t,*) 999999.5;         print '(a,a,a)', 'list  |', trim(t), '|'
  write(t,*) 12.3456;          print '(a,a,a)', 'list  |', trim(t), '|'
  write(t,*) 1234.6;           print '(a,a,a)', 'list  |', trim(t), '|'
  write(t,*) -1.5;             print '(a,a,a)', 'list  |', trim(t), '|'
  write(t,'(f10.3)') 12.3456;  print '(a,a,a)', 'f10.3 |', trim(t), '|'
  write(t,'(f10.0)') 1234.6;   print '(a,a,a)', 'f10.0 |', trim(t), '|'
  write(t,'(f11.2)') -1.5;     print '(a,a,a)', 'f11.2 |', trim(t), '|'
end program cases
"""

with tempfile.TemporaryDirectory() as d:
    src = os.path.join(d, "cases.f90")
    exe = os.path.join(d, "cases")
    with open(src, "w") as f:
        f.write(PROGRAM)
    subprocess.run(["gfortran", "-o", exe, src], check=True)
    print(subprocess.run([exe], check=True, capture_output=True, text=True).stdout, end="")
