"""Blocks of control-file text shared by the scripts that write example and
fixture control files: each function returns the block's lines (without
line ends), with parameters for the values the scripts set differently.

Scripts in tools/qd2k import it directly; others put tools/qd2k on sys.path
first.
"""

SEPARATOR = "!-------------------------------------------------------------------------------"
ATOM_HEADING = "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes"


def cycles_head(ncy, refined):
    """The cycle line (NCY cycles, Eps 0.1, relaxation factors 1) and the
    number of refined parameters."""
    return [
        "!NCY  Eps  R_at  R_an  R_pr  R_gl",
        f"{ncy:3d}  0.10  1.00  1.00  1.00  1.00      0.0000   0.000000     0.0000   0.000   0.000",
        "!",
        f"{refined:8d}    !Number of refined parameters",
    ]


def phase_head(name, nat, jbt=0, isy=0, more=1, rmua=1.0, jtyp=1, commands=(), irf=4):
    """The opening of phase 1: its separator, name and the lines of
    commands, then the Nat line (Irf 4, or -4 with partial structure
    factors) and, with More 1, the Jvi line, through the "!" that precedes
    the symmetry."""
    lines = [
        SEPARATOR,
        "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00",
        SEPARATOR,
        name,
        *commands,
        "!",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
        f"{nat:4d}   0   0 0.0 0.0 1.0{jbt:4d}{irf:4d}{isy:4d}   0   0          0.000   0   0{more:4d}",
    ]
    if more:
        lines += [
            "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains",
            f"   0   0   0   0   0   0  1.0000 {rmua:6.4f} 0.0000 0.0000{jtyp:5d}       0       0       0",
        ]
    return lines + ["!"]


def space_group(symbol="P n m a"):
    """The space group line."""
    return f"{symbol:<25s}<--Space group symbol"


def pattern_block(cell, scale=1.0, scale_code=0.0, ext1=0.0, ext1_code=0.0, ext_model=1):
    """The scale, extinction and cell block of pattern 1 of a single-crystal
    phase: Sc1 and Ext1 with their codes, the other scales and extinction
    parameters 0, the cell (a, b, c, alpha, beta, gamma) fixed."""
    return [
        "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1",
        "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6",
        f"{scale:12.4f}      0.0000      0.0000      0.0000      0.0000      0.0000",
        f"{scale_code:12.2f}        0.00        0.00        0.00        0.00        0.00",
        "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model",
        f"{ext1:11.4f}     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000{ext_model:4d}",
        f"{ext1_code:11.2f}       0.00       0.00       0.00       0.00       0.00       0.00",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "".join(f"{v:11.6f}" for v in cell),
        "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
        "! x-Lambda/2  +          Not yet used parameters",
        "     0.00000     0.00000     0.00000     0.00000     0.00000",
        "        0.00        0.00        0.00        0.00        0.00",
    ]


def limits(rows, annealing=True):
    """The limits of the searched parameters, rows of (name, low, high,
    step, boundary condition) numbered from 1; the heading of an annealing
    search names its steps and boundary conditions."""
    heading = "! Limits for selected parameters (+ steps & BoundCond for SA):" if annealing else \
        "! Limits for selected parameters :"
    return [heading] + [f"{k:4d}  {lo:10.4f}  {hi:10.4f}  {step:10.4f}  {bc:2d}  {name}"
                        for k, (name, lo, hi, step, bc) in enumerate(rows, 1)]


def anneal_schedule(t_ini=20.0, num_temps=120, num_th_cyc=3, init_conf=0):
    """The annealing schedule (Anneal 0.9, Accept 0.001, Seed_Random 1,
    NCyclM 40, three solutions kept, the scale following the observations)
    and the swap line."""
    return [
        "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random",
        f"{t_ini:9.5f}   0.9000  0.00100{num_temps:9d}{num_th_cyc:9d}{init_conf:9d}        1",
        "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor",
        "      40       3       0       1       0",
        "! ISwap     Var-Real/Imag",
        "       0       0",
    ]

