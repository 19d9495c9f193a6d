#pragma once
// Readers of molecule blocks and free-atom blocks.
//
// A molecule block begins with "MOLE" or "MOLEX" (any case), N_Atoms, the
// molecule's name and its coordinate kind (C, F, S or Z). MOLEX adds a line
// with the centre (3 fractional coordinates), three orientation angles, the
// angle kind (E Euler, otherwise polar) and the tensor flags (TLS by
// position), a line with the six codes of centre and angles, and a pair of
// lines (values, codes) per tensor flagged. Then one line per atom: label,
// species, up to three coordinates, three references N1 N2 N3, B (default
// 0.5) and occupancy (default 1.0), optionally ending in VARY, in which case
// the next line holds three or five refinement codes. After the instruction
// "!" starts a comment and lines that begin with it are skipped. The
// references of a Z-matrix must point to earlier atoms (atom 2 without any
// hangs on atom 1); in the other kinds a defect only clears Links_Valid.
//
// Every reader clears the molecule error state first and reports through it;
// codes are stored as written.
#include <cstdint>
#include <span>
#include <string>

#include "vdl/atoms/records.hpp"
#include "vdl/molecules/molecule.hpp"

namespace vdl::molecules {

// The largest N_Atoms a molecule block may announce.
inline constexpr int32_t Max_Block_Atoms = 100000;

// Reads the next molecule block of the formatted unit (each line whole,
// however long: one longer than a record may be is refused by its number
// among the lines read), from its current position; the unit is left after the last
// line read, and lines_read (when given) receives the count of lines read,
// for the caller that names the line of a failure. Torsion angles of a
// Z-matrix are brought into -180..180.
void Read_Molecule_From_Unit(int unit, Molecule& mol, int32_t* lines_read = nullptr);

// The same from lines held in memory, searching from line current (1-based)
// to line last, each line whole, leading blanks removed.
// Torsions are kept as written. On return current is the last line of the
// block, the line that failed, or last + 1 when the lines ran out.
void Read_Molecule_From_Lines(std::span<const std::string> lines, int32_t& current, int32_t last,
                              Molecule& mol);

// Reads a free-atom block from the unit: a line beginning with ATOM (any
// case) holding the number of atoms N, then N lines of label (6 characters
// kept), symbol, x, y, z, B and occupancy, an atom line holding VARY being
// followed by a line of three or five codes. n is 0 until the count is read.
// A count above the room of atoms is refused before any atom is read.
void Read_Free_Atom_Lines(int unit, std::span<vdl::atoms::Atom> atoms, int32_t& n);

}  // namespace vdl::molecules
