#!/usr/bin/python3
"""The help pages of the editor's grid pages, data/kadix_htman/*.htm, written
from the editor's dialog tables (editor/pages/resources.cpp): each page
names its dialog's caption and lists the texts of its controls and grid
columns in table order, with a line on what the page edits.

    /usr/bin/python3 tools/nkadix/make_help_pages.py
"""
import html
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = "tools/nkadix/make_help_pages.py"
TABLES = os.path.join(ROOT, "editor/pages/resources.cpp")
OUT = os.path.join(ROOT, "data/kadix_htman")

# Help file: the dialogs it covers (their constants in the tables) and what
# the page edits.
PAGES = {
    "dialog_refphaatm1.htm": (["Dlg_Atoms_Nuclear"],
                              "the atoms of a crystal or profile-matching phase: positions, displacement factors, "
                              "occupancies, anisotropic betas and form factors with their refinement codes"),
    "dialog_refphaatm2.htm": (["Dlg_Atoms_Magnetic"],
                              "the atoms of a magnetic phase: positions, moments with their magnetic phase and "
                              "betas, or the coefficients of the basis functions, with their refinement codes"),
    "dialog_refphaatm3.htm": (["Dlg_Atoms_Rigid"],
                              "the atoms of a rigid-block phase: free atoms, the centre and orientation of each "
                              "block and the internal coordinates of its atoms, with their refinement codes"),
    "dialog_refphaatm4.htm": (["Dlg_Atoms_User_Magnetic"],
                              "the atoms of a user magnetic model: positions, and the moment, beta, phase and "
                              "cone angles of each atom, with their refinement codes"),
    "dialog_refphaatm5.htm": (["Dlg_Atoms_Crystal_Magnetic"],
                              "the atoms of a crystal and magnetic phase: positions and kinds, and by kind the "
                              "moments, betas or form-factor coefficients, with their refinement codes"),
    "dialog_refphaatm6.htm": (["Dlg_Atoms_Crystal_Magnetic"],
                              "the atoms of a modulated phase: positions and kinds, moments, betas and the terms "
                              "of each atom's modulation, with their refinement codes"),
    "dialog_refphaatmmodes.htm": (["Dlg_Atoms_Modes"],
                                  "the atoms of a symmetry-mode phase with their betas and form factors, the "
                                  "polarisation vectors of its modes and the mode amplitudes with their refinement "
                                  "codes"),
    "dialog_refpatinstrum.htm": (["Dlg_Instrumental"],
                                 "the zero shift, displacement, transparency and wavelength of a 2theta pattern"),
    "dialog_refpatinstrum2.htm": (["Dlg_Instrumental"],
                                  "the zero shift and the time-of-flight or energy constants of a pattern, and the "
                                  "2theta of its detector bank"),
    "dialog_refphapatprofile.htm": (["Dlg_Profile", "Page_Fwhm", "Page_Asym", "Page_Pref"],
                                    "the profile of a phase in a constant-wavelength pattern"),
    "dialog_refphapatprofiletof.htm": (["Dlg_Profile", "Page_Fwhm", "Page_Asym", "Page_Pref"],
                                       "the profile of a phase in a time-of-flight or energy pattern"),
    "dialog_refpatmicroabs.htm": (["Dlg_Micro_Absorption"], "the surface micro-absorption correction of a pattern"),
    "dialog_refphapropvec.htm": (["Dlg_Prop_Vectors"], "the propagation vectors of a phase"),
    "dialog_refphapatfurther.htm": (["Dlg_Further"], "the further parameters of a phase in a pattern"),
    "dialog_refphapatintensities.htm": (["Dlg_Intensities"],
                                        "cell, scale factors and extinction of an integrated-intensity phase"),
    "dialog_refpatbackpoints.htm": (["Dlg_Background_Points"], "the points of an interpolated background"),
    "dialog_refpatbackpoly.htm": (["Dlg_Background_Polynomial"], "the coefficients of a background function"),
    "dialog_restraints.htm": (["Dlg_Restraints", "Page_Limits", "Page_Linear", "Page_Distances", "Page_Angles",
                               "Page_Moments"],
                              "the range limits and linear restraints of refined parameters, and the distance, "
                              "angle and moment restraints of each phase"),
    "dialog_refphapatmicrostruct.htm": (["Dlg_Size_Strain", "Page_Strain", "Page_Axial", "Page_Additional",
                                         "Page_Quartic", "Page_Size", "Page_Platelet", "Page_Rules",
                                         "Page_Harmonic", "Page_General_Size"],
                                        "the size and strain models of a phase in a pattern"),
    "dialog_refphapatshifts.htm": (["Dlg_Hkl_Shifts", "Page_Shift_Axis", "Page_Shift_Rules", "Page_Shift_General"],
                                   "the hkl-dependent shifts of the Bragg positions of a phase in a pattern"),
    "dialog_constraints.htm": (["Dlg_Constraints"],
                               "the constraint relations of the refined parameters: parameters that share one "
                               "parameter number, each with its factor, on the pages of the global, atomic, "
                               "profile and propagation-vector parameters",
                               ["New Constraint Relation starts a relation headed by the parameter chosen in "
                                "the small dialog Parameters Information (Parameter: and Factor:), with its "
                                "factor; no code changes yet.",
                                "Add Constraint joins the parameter chosen to the relation selected in the tree: "
                                "its code takes the parameter number of the relation's first parameter, "
                                "multiplied by the factor given.",
                                "Modify Constraint changes the factor of the selected parameter, keeping its "
                                "parameter number.",
                                "Delete Constraint takes the selected parameter out of its relation (its code "
                                "is then refined on its own); the first parameter of a relation, or a relation of "
                                "one member, removes the whole relation.",
                                "OK keeps the relations and decodes the refinement codes again; Cancel leaves the "
                                "relations as they are now in the tree."]),
}

BLOCK_RE = re.compile(r"^\s*\w+\.id = (\w+);", re.M)
# A page made by a helper of the tables: helper(Page_..., "caption", ...).
CALL_RE = re.compile(r'^\s*(?:Dialog_Resource \w+ = )?\w+\(\s*((?:Page|Dlg)_\w+), "([^"]*)"', re.M)
CAPTION_RE = re.compile(r'\.caption = "([^"]*)";')
TEXT_RE = re.compile(r'"((?:[^"\\]|\\.)*)"')


def dialog_texts(source):
    """Caption and control texts of each dialog of the tables, by constant."""
    starts = [(m.start(), m.group(1), None) for m in BLOCK_RE.finditer(source)]
    starts += [(m.start(), m.group(1), m.group(2)) for m in CALL_RE.finditer(source)]
    starts.sort()
    out = {}
    for i, (at, name, called) in enumerate(starts):
        end = starts[i + 1][0] if i + 1 < len(starts) else len(source)
        block = source[at:end]
        found = CAPTION_RE.search(block)
        caption = called if called is not None else (found.group(1) if found else None)
        texts = []
        for t in TEXT_RE.findall(block):
            if t and t != caption and t not in texts and not t.startswith("#"):
                texts.append(t)
        if name not in out:
            out[name] = (caption if caption else name, texts)
    return out


GRID_NOTE = ("OK stores the page when every cell can be read; otherwise it names what is missing and the "
             "document stays as it was. Cancel leaves it unchanged. A ticked box beside a value refines it: blue "
             "for a value refined alone, red for one sharing its parameter number, black for a fixed one.")


def page(title, what, dialogs, notes=None):
    lines = ["<!-- Written by " + SCRIPT + " from editor/pages/resources.cpp; do not edit. -->",
             "<html><head><meta charset=\"utf-8\"><title>" + html.escape(title) + "</title></head><body>",
             "<h1>" + html.escape(title) + "</h1>",
             "<p>This page edits " + html.escape(what) + ". " + (html.escape(" ".join(notes)) if notes
                                                                else GRID_NOTE) + "</p>"]
    for caption, texts in dialogs:
        lines.append("<h2>" + html.escape(caption) + "</h2>")
        lines.append("<ul>")
        lines += ["<li>" + html.escape(t) + "</li>" for t in texts]
        lines.append("</ul>")
    lines.append("</body></html>")
    return "\n".join(lines) + "\n"


def main():
    with open(TABLES) as f:
        tables = dialog_texts(f.read())
    os.makedirs(OUT, exist_ok=True)
    for name, (constants, what, *notes) in sorted(PAGES.items()):
        dialogs = [tables[c] for c in constants]
        with open(os.path.join(OUT, name), "w") as f:
            f.write(page(dialogs[0][0], what, dialogs, notes[0] if notes else None))


if __name__ == "__main__":
    main()
