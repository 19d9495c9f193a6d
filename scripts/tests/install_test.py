#!/usr/bin/python3
"""Installs the build into a scratch prefix and runs each program's example
from a copy of its folder with the installed program, QUANDREL unset: every
program must find the suite's data in <prefix>/share/quandrel/data.

Usage: install_test.py <build folder>"""
import os
import shutil
import subprocess
import sys
import tempfile

# program, example folder, arguments, keyboard file (in the folder), a file
# the run writes and a text it holds.
CASES = [
    ("qd2k", "pbso4", ["pbso4", "neutron.dat"], None, "pbso4.sum", "Chi2"),
    ("qd2k", "pbso4_xray_micro", ["pbso4", "xray_micro.dat"], None, "pbso4.sum", "Chi2"),
    ("laminar", "laminar_zns", ["zns_powder.lmnr"], None, "zns_powder.out", ""),
    ("sigilor", "sigilor", [], "keys.txt", "sigilor_results.txt", "Pnma'"),
    ("modalis", "modalis", ["mno"], None, "mno.bsr", "GAMMA(Magnetic)"),
    ("nanopair", "nanopair_ni", ["ni", "calcp"], None, "ni_pdf.out", "Nanopair Finished!"),
    ("valenz", "valenz", ["rutile"], None, "rutile_sum.bvs", "Ti"),
    ("wavefind", "wavefind", ["satellites"], None, "satellites.kup", "R-factor"),
    ("rigidize", "rigidize", ["caffeine.vdf"], None, "caffeine.tpcr", "Z-matrix"),
    ("redux", "redux", ["thpp"], None, "thpp.out", "valid independent"),
    ("importa", "importa", ["titania.buf"], None, "titania.pcr", "P 42/m n m"),
    ("runfetch", "runfetch", ["-fil", "run_alder"], None, "runfetch.log", "finished normally"),
    ("orbicon", "orbicon", [], "session.txt", None, ""),
    ("thermion", "pbso4_thermion", ["pbso4"], None, "pbso4.out", "CPU-Time"),
    ("absentia", "absentia", ["thpp", "-scripted", "-script=run_thpp.txt"], None, "thpp.spg", "P 1 21/n 1"),
    ("gyranto", "gyranto", ["-scripted", "-script=run_pnma.txt"], None, "Sigilor.txt", "SymmOp"),
]


def main():
    build = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="qs-install-") as scratch:
        prefix = os.path.join(scratch, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        share = os.path.join(prefix, "share", "quandrel")
        env = {k: v for k, v in os.environ.items() if k != "QUANDREL"}
        env["QT_QPA_PLATFORM"] = "offscreen"
        for program, example, args, keys, written, text in CASES:
            work = os.path.join(scratch, program + "-" + example)
            shutil.copytree(os.path.join(share, "examples", example), work)
            keyboard = open(os.path.join(work, keys) if keys else os.devnull, "rb")
            with keyboard:
                run = subprocess.run([os.path.join(prefix, "bin", program)] + args, cwd=work, env=env,
                                     stdin=keyboard, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     timeout=120)
            screen = run.stdout.decode("latin-1")
            why = ""
            if run.returncode != 0:
                why = "exit status %d" % run.returncode
            elif written and not os.path.isfile(os.path.join(work, written)):
                why = written + " not written"
            elif written and text not in open(os.path.join(work, written), encoding="latin-1").read():
                why = written + " does not hold " + repr(text)
            if why:
                failures.append(program)
                print("FAIL %s (%s): %s\n%s" % (program, example, why, screen[-2000:]))
            else:
                print("ok   %s (%s)" % (program, example))
    if failures:
        print("failed: " + " ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
