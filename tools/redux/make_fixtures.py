#!/usr/bin/python3
"""Fixtures of redux from cctbx on real data not written by us.

thpp.hkl (smtbx's regression data, 14205 measured reflections in the
SHELX layout, space group P 1 21/n 1, cell of thpp.ins) is copied into
examples/redux; its merge by cctbx's merge_equivalents after the floors
redux applies on reading (an intensity below 1e-4 raised to it, a sigma
below 1e-5 replaced by the root of the intensity) and the removal of the
reflections is_sys_absent marks, goes to programs/redux/tests/data:

    thpp_merged.txt   one line per independent reflection: its indices as
                      the largest of its four 2/m images, the merged
                      intensity, the multiplicity and the sigma redux gives
                      (the larger of the weighted spread and the mean sigma);
                      a line "absent N" and a line "r_int R r_w R" (the two
                      agreement factors in percent over the groups of two or
                      more, from cctbx's means in numpy).

PbSO4 (examples/pbso4_sxtal, P n m a): every equivalent of its exact F2
(cctbx's expand_to_p1 with the Bijvoet mates), with seeded numpy noise of
their sigma (kept above 0.05, so that no layout's floor acts), rounded to
two decimals and shuffled:

    pbso4_unmerged.txt  h k l F2 sigma of every measurement
    pbso4_merged.txt    per unique reflection (|h| |k| |l|): the weighted mean,
                        the number of measurements and the sigma redux gives

Propagation vectors and twin domains:

    kvec_stars.txt      per case "symbol|k|arms": the star of k in the group,
                        the distinct k R (R the rotations of cctbx's group,
                        acting on k as a row) modulo the reciprocal lattice,
                        from numpy
    twin_domains.txt    per reflection of a list "h k l|records": the domain
                        records redux writes for a twin law of three
                        matrices P (numpy P.h; a domain is taken when P.h is
                        integral, marked absent when cctbx's I 4/m calls it
                        absent): "h k l n" for the domains after the first
                        one taken (from the last down), then the first
"""
import os
import shutil
import sys

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
from fixture_header import header  # noqa: E402

SOURCE = "/usr/lib/python3/dist-packages/smtbx/regression/test_data/thpp.hkl"


def read_hkl(path):
    rows = []
    with open(path) as f:
        for line in f:
            h, k, l = int(line[0:4]), int(line[4:8]), int(line[8:12])
            if h == k == l == 0:
                break
            rows.append((h, k, l, float(line[12:20]), float(line[20:28])))
    return rows


def canonical(h, k, l):
    return max((h, k, l), (-h, k, -l), (-h, -k, -l), (h, -k, l))


def main():
    shutil.copyfile(SOURCE, os.path.join(ROOT, "examples", "redux", "thpp.hkl"))
    rows = read_hkl(SOURCE)
    idx = [(r[0], r[1], r[2]) for r in rows]
    i_obs = np.array([r[3] for r in rows], dtype=np.float32)
    s_obs = np.array([r[4] for r in rows], dtype=np.float32)
    i_obs = np.where(i_obs < np.float32(1e-4), np.float32(1e-4), i_obs)
    s_obs = np.where(s_obs < np.float32(1e-5), np.sqrt(i_obs), s_obs)
    cs = crystal.symmetry(unit_cell=(6.9196, 14.5749, 9.7248, 90, 90.637, 90), space_group_symbol="P 1 21/n 1")
    ms = miller.set(cs, flex.miller_index(idx), anomalous_flag=False)
    arr = miller.array(ms, data=flex.double(i_obs.astype(float)), sigmas=flex.double(s_obs.astype(float)))
    arr.set_observation_type_xray_intensity()
    absent = arr.sys_absent_flags().data()
    n_absent = absent.count(True)
    present = arr.select(~absent)
    merged = present.merge_equivalents()
    m = merged.array()
    mult = merged.redundancies().data()
    mean_of = {canonical(*h): (v, n) for h, v, n in zip(m.indices(), m.data(), mult)}
    groups = {}
    for (h, k, l), ii, ss, a in zip(idx, i_obs, s_obs, absent):
        if not a:
            groups.setdefault(canonical(h, k, l), []).append((float(ii), float(ss)))
    A = B = C = D = 0.0
    lines = []
    for key in sorted(groups):
        mean, n = mean_of[key]
        g = np.array(groups[key])
        assert len(g) == n
        w = 1.0 / g[:, 1] ** 2
        w /= w.sum()
        spread = np.sqrt(np.sum(w * (mean - g[:, 0]) ** 2))
        sigma = g[0, 1] if n == 1 else max(spread, g[:, 1].mean())
        if n > 1:
            A += np.abs(mean - g[:, 0]).sum()
            B += g[:, 0].sum()
            C += np.sum(w * (mean - g[:, 0]) ** 2)
            D += np.sum(w * g[:, 0] ** 2)
        lines.append(f"{key[0]} {key[1]} {key[2]} {mean:.6f} {n} {sigma:.6f}")
    out = os.path.join(ROOT, "programs", "redux", "tests", "data", "thpp_merged.txt")
    with open(out, "w") as f:
        f.write(header("tools/redux/make_fixtures.py", ["python3-cctbx", "python3-numpy"]) + "\n")
        f.write("\n".join(lines) + "\n")
        f.write(f"absent {n_absent}\n")
        f.write(f"r_int {100 * A / max(B, 1):.6f} r_w {100 * np.sqrt(C / max(D, 1)):.6f}\n")


def pbso4():
    src = os.path.join(ROOT, "examples", "pbso4_sxtal", "pbso4_sxtal.int")
    with open(src) as f:
        rows = [ln.split() for ln in f.read().splitlines()[3:] if ln.strip()]
    idx = [(int(r[0]), int(r[1]), int(r[2])) for r in rows]
    f2 = [float(r[3]) for r in rows]
    sig = [float(r[4]) for r in rows]
    cs = crystal.symmetry(unit_cell=(8.482, 5.398, 6.959, 90, 90, 90), space_group_symbol="P n m a")
    ms = miller.set(cs, flex.miller_index(idx), anomalous_flag=False)
    arr = miller.array(ms, data=flex.double(f2), sigmas=flex.double(sig))
    p1 = arr.expand_to_p1().generate_bijvoet_mates()
    rng = np.random.default_rng(97)
    meas = []
    for h, v, s_ in zip(p1.indices(), p1.data(), p1.sigmas()):
        v = max(v + rng.normal(0.0, s_), 0.05)
        meas.append((h, round(v, 2), round(s_, 2)))
    order = rng.permutation(len(meas))
    meas = [meas[i] for i in order]
    data = os.path.join(ROOT, "programs", "redux", "tests", "data")
    hdr = header("tools/redux/make_fixtures.py", ["python3-cctbx", "python3-numpy"])
    with open(os.path.join(data, "pbso4_unmerged.txt"), "w") as f:
        f.write(hdr + "\n")
        for h, v, s_ in meas:
            f.write(f"{h[0]} {h[1]} {h[2]} {v:.2f} {s_:.2f}\n")
    groups = {}
    for h, v, s_ in meas:
        groups.setdefault(tuple(abs(x) for x in h), []).append((v, s_))
    with open(os.path.join(data, "pbso4_merged.txt"), "w") as f:
        f.write(hdr + "\n")
        for key in sorted(groups):
            g = np.array(groups[key])
            w = 1.0 / g[:, 1] ** 2
            w /= w.sum()
            mean = np.sum(w * g[:, 0])
            spread = np.sqrt(np.sum(w * (mean - g[:, 0]) ** 2))
            sigma = g[0, 1] if len(g) == 1 else max(spread, g[:, 1].mean())
            f.write(f"{key[0]} {key[1]} {key[2]} {mean:.6f} {len(g)} {sigma:.6f}\n")


STAR_CASES = (("P 4/m", (0.3, 0.0, 0.0)), ("P m -3 m", (0.0, 0.0, 0.5)), ("P 1 2/m 1", (0.5, 0.0, 0.5)),
              ("P 6/m", (1 / 3, 1 / 3, 0.0)), ("P 1", (0.3, 0.1, 0.0)), ("P m m m", (0.25, 0.5, 0.0)))

TWIN_P = (np.eye(3), np.array([[0, 1, 0], [1, 0, 0], [0, 0, -1]], dtype=float),
          np.array([[0.5, 0.5, 0], [-0.5, 0.5, 0], [0, 0, 1]]))
TWIN_H = [(1, 0, 0), (1, 1, 0), (2, 0, 0), (1, 0, 1), (2, 1, 1), (3, 1, 0), (1, 2, 3), (2, 2, 0), (0, 0, 2),
          (3, 3, 1), (4, 2, 0), (1, 1, 2)]


def stars_and_twins():
    from cctbx import sgtbx
    data = os.path.join(ROOT, "programs", "redux", "tests", "data")
    hdr = header("tools/redux/make_fixtures.py", ["python3-cctbx", "python3-numpy"])
    with open(os.path.join(data, "kvec_stars.txt"), "w") as f:
        f.write(hdr + "\n")
        for symbol, k in STAR_CASES:
            g = sgtbx.space_group_info(symbol).group()
            k = np.array(k)
            arms = []
            for op in g.all_ops():
                r = np.array(op.r().as_double()).reshape(3, 3)
                a = k @ r
                if not any(np.allclose(a - b, np.round(a - b), atol=1e-6) for b in arms):
                    arms.append(a)
            text = ";".join(" ".join(f"{x:.6f}" for x in a) for a in arms)
            f.write(f"{symbol}|{k[0]:.6f} {k[1]:.6f} {k[2]:.6f}|{text}\n")
    twin = sgtbx.space_group_info("I 4/m").group()
    with open(os.path.join(data, "twin_domains.txt"), "w") as f:
        f.write(hdr + "\n")
        for h in TWIN_H:
            marks, hd = [], []
            for p in TWIN_P:
                d = p @ np.array(h, dtype=float)
                hd.append(d)
                whole = np.allclose(d, np.round(d), atol=1e-6)
                if not whole:
                    marks.append(0)
                elif twin.is_sys_absent(tuple(int(x) for x in np.round(d))):
                    marks.append(-1)
                else:
                    marks.append(1)
            taken = [i for i, c in enumerate(marks) if c == 1]
            if not taken:
                f.write(f"{h[0]} {h[1]} {h[2]}|rejected\n")
                continue
            first = taken[0]
            recs = [i for i in reversed(taken) if i > first] + [first]
            text = ";".join(" ".join(str(int(x)) for x in np.round(hd[i])) + f" {i + 1}" for i in recs)
            f.write(f"{h[0]} {h[1]} {h[2]}|{text}\n")


if __name__ == "__main__":
    main()
    pbso4()
    stars_and_twins()
