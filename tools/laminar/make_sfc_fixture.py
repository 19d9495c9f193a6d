"""Oracle values for the species of data/data.sfc: the X-ray form factor
f(s) of every line at 20 values of s = sin(theta)/lambda from python3-cctbx
(eltbx.xray_scattering.it1992) and the coherent neutron scattering length
of its element, in 10^-12 cm: from python3-cctbx (eltbx.neutron, Sears,
Neutron News 3 (1992) 26, the real part) where it lists the element, else
from python3-periodictable.

    /usr/bin/python3 tools/laminar/make_sfc_fixture.py \
        > programs/laminar/kernel/tests/data/sfc_oracle.txt

One line per species line of the file: label, then b (or "-" when the
oracle has no length), then the 20 values of f (or "-" when it1992 has no
curve for the label). The s values are those of S_VALUES."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

from cctbx.eltbx import neutron, xray_scattering  # noqa: E402
import periodictable  # noqa: E402

S_VALUES = [0.05 * i for i in range(20)]
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def it1992_label(label):
    letters = label.rstrip("0123456789+-")
    charge = label[len(letters):]
    name = letters[0] + letters[1:].lower()
    return name + charge


def element_of(label):
    letters = "".join(c for c in label if c.isalpha())
    for cut in (letters, letters[:2], letters[:1]):
        name = cut[0] + cut[1:].lower()
        if name == "D":
            return periodictable.D
        if hasattr(periodictable, name) and isinstance(getattr(periodictable, name), periodictable.core.Element):
            return getattr(periodictable, name)
    return None


def sears_length(symbol):
    """Sears' length of the element in 10^-12 cm, None when cctbx does not
    list it under its own symbol (its look-up falls back to a one-letter
    element: Pa gives P)."""
    try:
        t = neutron.neutron_news_1992_table(symbol)
    except ValueError:
        return None
    return t.bound_coh_scatt_length().real / 10.0 if t.label() == symbol else None


def main():
    print(header("tools/laminar/make_sfc_fixture.py", ["python3-cctbx", "python3-periodictable"]))
    print("# s = " + " ".join(f"{s:.2f}" for s in S_VALUES))
    with open(os.path.join(ROOT, "data", "data.sfc")) as f:
        lines = [ln.rstrip("\n") for ln in f if not ln.startswith("!")]
    for line in lines:
        label = line[:4].strip()
        try:
            curve = xray_scattering.it1992(it1992_label(label), True).fetch()
            fs = " ".join(f"{curve.at_stol(s):.6f}" for s in S_VALUES)
        except Exception:
            fs = " ".join("-" for _ in S_VALUES)
        element = element_of(label)
        b = None
        if element is not None:
            b = sears_length(element.symbol)
            if b is None and element.neutron.b_c is not None:
                b = element.neutron.b_c / 10.0
        print(label, f"{b:.6f}" if b is not None else "-", fs)


main()
