#!/usr/bin/python3
"""Bond distances, bond angles and torsion angles of thpp (python3-cctbx's
smtbx regression structure, P 1 21/n 1) from cctbx's pair tables.

The structure is read from smtbx's thpp.cif; its pair table at a 1.75 A
cutoff gives the bonds of every atom (pairs closer than 0.5 A, the two
halves of a disordered site, left out) with the operator (rt_mx) that
brings the partner next to it, and its table at 3.3 A the contacts with
other molecules (operators other than x,y,z). Angles follow two bonds, or
a bond and a contact, from a first atom; torsions three bonds, or a bond, a
contact and a bond; the operator of each later atom is the product of
those along the path, and no two atoms of a path lie closer than 0.5 A. Distances, angles
and torsion angles are cctbx.geometry's.

Lines: CELL a b c alpha beta gamma; GROUP symbol; A label x y z; then
D i j op_j distance, N i j k op_j op_k angle, T i j k l op_j op_k op_l
torsion, with atoms numbered from 1 and operators as x,y,z texts.

Run once from the repository root:
    /usr/bin/python3 tools/refinement_codes/thpp_restraints.py \\
        > library/refinement_codes/tests/data/thpp_restraints.txt
"""
import os
import sys

import iotbx.cif
from cctbx import geometry, sgtbx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

CIF = "/usr/lib/python3/dist-packages/smtbx/regression/test_data/thpp.cif"


def main():
    xs = list(iotbx.cif.reader(file_path=CIF).build_crystal_structures().values())[0]
    uc = xs.unit_cell()
    sites = [s.site for s in xs.scatterers()]
    labels = [s.label for s in xs.scatterers()]
    identity = sgtbx.rt_mx()

    def cart(j, rt):
        return uc.orthogonalize(rt * sites[j])

    def neighbours(cutoff, keep):
        table = xs.pair_asu_table(distance_cutoff=cutoff).extract_pair_sym_table(skip_j_seq_less_than_i_seq=False)
        found = [[] for _ in sites]  # (j, rt) with rt * site_j next to site_i
        for i, pairs in enumerate(table):
            for j, ops in sorted(pairs.items()):
                for rt in ops:
                    d = geometry.distance((cart(i, identity), cart(j, rt))).distance_model
                    if keep(d, rt):
                        found[i].append((j, rt))
        return found

    def apart(*atoms):
        """No two atoms of the path closer than 0.5 A (one site's two halves)."""
        xyz = [cart(j, rt) for j, rt in atoms]
        return all(geometry.distance((p, q)).distance_model > 0.5 for n, p in enumerate(xyz) for q in xyz[n + 1:])

    bonds = neighbours(1.75, lambda d, rt: d > 0.5)
    contacts = neighbours(3.3, lambda d, rt: d > 1.75 and rt != identity)
    print(header("tools/refinement_codes/thpp_restraints.py", ["python3-cctbx"]))
    print("CELL " + " ".join("%.5f" % p for p in uc.parameters()))
    print("GROUP P 1 21/n 1")
    for label, s in zip(labels, sites):
        print("A %s %.7f %.7f %.7f" % (label, s[0], s[1], s[2]))
    for i in range(len(sites)):
        for j, rt in bonds[i] + contacts[i]:
            d = geometry.distance((cart(i, identity), cart(j, rt))).distance_model
            print("D %d %d %s %.6f" % (i + 1, j + 1, rt.as_xyz(), d))
    for i in range(len(sites)):
        for j, r1 in bonds[i]:
            for k, r2 in bonds[j] + contacts[j]:
                r12 = r1.multiply(r2)
                if not apart((i, identity), (j, r1), (k, r12)):
                    continue
                a = geometry.angle((cart(i, identity), cart(j, r1), cart(k, r12))).angle_model
                print("N %d %d %d %s %s %.5f" % (i + 1, j + 1, k + 1, r1.as_xyz(), r12.as_xyz(), a))
    for i in range(len(sites)):
        for j, r1 in bonds[i]:
            for k, r2 in bonds[j] + contacts[j][:1]:
                r12 = r1.multiply(r2)
                for m, r3 in bonds[k]:
                    r123 = r12.multiply(r3)
                    if not apart((i, identity), (j, r1), (k, r12), (m, r123)):
                        continue
                    t = geometry.dihedral(
                        (cart(i, identity), cart(j, r1), cart(k, r12), cart(m, r123))).dihedral_model
                    print("T %d %d %d %d %s %s %s %.5f" % (i + 1, j + 1, k + 1, m + 1, r1.as_xyz(),
                                                         r12.as_xyz(), r123.as_xyz(), t))


if __name__ == "__main__":
    main()
