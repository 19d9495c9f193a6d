#!/usr/bin/python3
"""Times cctbx beside bench/laue_cycle_bench.cpp: F^2 and gradients of the
unique reflections of the benchmark's Laue pattern, on the PbSO4 model of
tools/intensities/make_laue_fixtures.py (neutron scattering lengths of the
suite's tables): the direct structure-factor sum, |F|^2, then the direct
gradients of a least-squares target on F^2 by the sites of Pb and O3 (the
atoms whose coordinates the benchmark refines).

The reflections come from a file of "h k l" lines, which the benchmark
writes. Run alone on such a file, it prints the best of 5 runs and F^2 of
the first three. With --serve it is the benchmark's peer: it prints
"ready", then answers each line "PATH" with "seconds": one pass timed as the
best of 3.

    /usr/bin/python3 tools/intensities/time_laue_cctbx.py UNIQUE_LIST

Needs python3-cctbx.
"""
import os
import sys
import timeit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import make_laue_fixtures as lf  # noqa: E402  (changes to the repository root)

from cctbx import miller, xray  # noqa: E402
from cctbx.array_family import flex  # noqa: E402


def read_list(path):
    with open(path) as fh:
        return [tuple(int(v) for v in line.split()[:3]) for line in fh if line.strip()]


def timed(path, repeat):
    xs = lf.structure()
    xs.scatterers().flags_set_grads(state=False)
    xs.scatterers().flags_set_grad_site(iselection=flex.size_t([0, 4]))
    ms = miller.set(xs.crystal_symmetry(), flex.miller_index(read_list(path)), anomalous_flag=False)
    assert not ms.sys_absent_flags().data().count(True), "a reflection of the list is absent in P n m a"
    gradients = xray.structure_factors.gradients(miller_set=ms)

    def run():
        fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
        f2 = flex.norm(fc)
        # T = sum (F^2 - 1)^2: dT/dFc = 4 (F^2 - 1) Fc
        d = fc * (4.0 * (f2 - 1.0)).as_double()
        g = gradients(xray_structure=xs, u_iso_refinable_params=None, miller_set=ms, d_target_d_f_calc=d,
                      n_parameters=0, algorithm="direct")
        return f2, g.d_target_d_site_frac()

    best = min(timeit.repeat(run, number=1, repeat=repeat))
    return best, run()[0]


def main():
    if "--serve" in sys.argv[1:]:
        print("ready", flush=True)
        for line in sys.stdin:
            try:
                best, _ = timed(line.strip(), 3)
            except Exception:  # a request it cannot read gets no time
                best = 0.0
            print(f"{best!r}", flush=True)
        return
    path = os.path.abspath(sys.argv[1])
    best, f2 = timed(path, 5)
    print("%9.2f ms for %d reflections; F^2 of the first three: %s" % (best * 1e3, len(f2), " ".join(
        "%.6f" % v for v in f2[:3])))


if __name__ == "__main__":
    main()
