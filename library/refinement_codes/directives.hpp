#pragma once
// Refinement directives of a job file applied to an atom list.
//
// Line form. A directive starts in column 1; the line counts whole, however
// long, and everything from the first "!" on is a comment. A
// line whose first character is a blank or "!" is no directive. The first
// four characters, in lower case, select the directive (the table below);
// the rest of the line after its first word is its text:
//   fix / fixe  fix directive            vary        vary directive
//   equa        equality relation        afix, dfix, tfix  restraints
//   aequ, dequ, flat, tequ  recognised, nothing done; any other: nothing.
//
// A fix or vary text is cut into option groups at the option words (xyz,
// occ, biso, bani, all; cent, orie, ther belong to molecules). A group is
// labels, each with up to four numbers after it (lower bound, upper bound,
// step, boundary condition; one number sets both bounds): "vary xyz Cu1 0 1
// 0.05 1 O1 occ O2 0.5". A label may carry a code-name prefix ("B_Cu1"); a
// group without labels applies to every atom.
//
// The first error of any directive reaches the caller: later directives do
// not clear it. A failed fix or vary group ends the reading.
//
// Split_Option_Groups is also met as Split_Code_Groups.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/magnetic/magnetic_records.hpp"
#include "vdl/molecules/molecule.hpp"
#include "vdl/structure_io/file_lines.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::refinement_codes {

inline constexpr std::size_t Max_Option_Groups = 5;
inline constexpr std::size_t Max_Group_Words = 30;
inline constexpr std::size_t Group_Word_Length = 20;

// An option word as it is searched (upper case, four characters, "XYZ "
// with its blank) and the Option_Number it opens (1-based, in table order).
using Option_Word_List = std::span<const std::string_view>;

// xyz 1, occ 2, biso 3, bani 4, all 5, cent 6, orie 7, ther 8.
inline constexpr std::array<std::string_view, 8> Option_Word_Table = {"XYZ ", "OCC ", "BISO", "BANI",
                                                                      "ALL ", "CENT", "ORIE", "THER"};

// Cuts text into option groups: the text before the first option word found
// (when there is one) and then one group from each option word found to the
// next, in the order of the text, each cut from the text in its own case.
// Only the first occurrence of each word splits, and not where the word that
// starts there (up to a blank, at most ten characters) holds an underscore
// (a code-name such as biso_ or cent_). Without any option word the whole
// text is one group. groups.size() is the room: more groups than that are
// refused with a message and count 0. Each group is taken whole.
void Split_Option_Groups(std::string_view text, int32_t& count, std::span<std::string> groups,
                         Option_Word_List words = Option_Word_Table);

// Applies one fix or vary group (its option word already cut off): option
// 1 to 5 as Option_Word_Table, 0 to let code-name prefixes decide; kind is
// "fix" or "var". Clears the error state first.
void Read_Atom_Group_Codes(int32_t option, std::string_view kind, std::string_view group,
                           vdl::atoms::Atom_List& atoms, const vdl::symmetry::Space_Group& group_of_space);

// The same grammar on one molecule's atoms (labels compared with whole atom
// labels, so a label longer than six characters is never found), each
// request made by Fill_Molecule_Codes; option 0 to 8 as Option_Word_Table. A
// group without labels asks every atom of the molecule; the first failure
// ends the group.
void Read_Molecule_Code_Line(int32_t option, std::string_view kind, std::string_view group,
                             vdl::molecules::Molecule& molecule,
                             const vdl::symmetry::Space_Group& group_of_space);

// The directives of one molecule: fix (fixe), vary and equa lines of the
// same line form, groups by Read_Molecule_Code_Line, relations by
// Read_Molecule_Equal. A bani group is refused. Errors as for the atom
// lists: a failed fix or vary group ends the reading, the first error of any
// line reaches the caller.
void Read_Molecule_Refinement_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                                    vdl::molecules::Molecule& molecule,
                                    const vdl::symmetry::Space_Group& group_of_space);

// The directives of a molecular crystal: fix (fixe), vary and equa lines,
// which may be indented. The word after fix or vary selects: MOLn molecule
// n, MOL (or MOL without a single number) every molecule, any other word the
// free atoms ("vary atoms xyz Fe1 0 1", "vary MOL2 cent orie", "fix MOL
// Theta_C2"); the groups that follow go to Read_Molecular_Group_Codes, the
// relations to Read_Molcrys_Equal_Line. Errors as for the atom lists. Also
// met as Read_Molcrys_Refinement_Codes.
void Read_Molecular_Crystal_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                                  vdl::molecules::Molecular_Crystal& crystal);

// One group of a molecular crystal, requests made by
// Set_Molecular_Crystal_Codes: labels are looked up among the atoms the
// selector chooses (-1 free atoms, 0 every molecule's in order, n molecule
// n's; a selector beyond the molecules chooses none); a group without labels
// asks every chosen atom, the first failure ending it.
void Read_Molecular_Group_Codes(int32_t option, std::string_view kind, std::string_view group,
                                vdl::molecules::Molecular_Crystal& crystal, int32_t selector);

// The directives of a magnetic structure: fix (fixe), vary and equa lines of
// the same line form, with the option words of Magnetic_Option_Word_Table
// (rxyz, ixyz, mxyz, magd) and the magnetic code-names; every other line is
// passed over. An EQUAL line after a magd group ties domain populations,
// otherwise magnetic atom quantities. moment_frame, when given, is the frame
// new moment parameters take their values in (Set_Magnetic_Atom_Codes).
// Removals renumber the atoms and the domains together. Errors as for the
// atom lists: a failed fix or vary group ends the reading, the first error
// of any line reaches the caller.
void Read_Magnetic_Refinement_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                                    vdl::atoms::Magnetic_Atom_List& atoms,
                                    vdl::magnetic::Magnetic_Domain& domains,
                                    std::optional<std::string_view> moment_frame = std::nullopt);

// One group of magnetic atoms (option 0 to 3), in the grammar of
// Read_Atom_Group_Codes; a group without labels asks every atom.
void Read_Magnetic_Atom_Group_Codes(int32_t option, std::string_view kind, std::string_view group,
                                    vdl::atoms::Magnetic_Atom_List& atoms,
                                    vdl::magnetic::Magnetic_Domain* domains = nullptr,
                                    std::optional<std::string_view> moment_frame = std::nullopt);

// One magd group: the populations whose labels the words give (bounds 0 to
// 1, step 0.01, condition 1), or every population when the group is empty;
// words that label no population are passed over.
void Read_Domain_Group_Codes(int32_t option, std::string_view kind, std::string_view group,
                             vdl::magnetic::Magnetic_Domain& domains,
                             vdl::atoms::Magnetic_Atom_List* atoms = nullptr);

// Applies the directives of lines first to last (1-based) to the atom list.
// Clears the error state first.
void Read_Refinement_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                           vdl::atoms::Atom_List& atoms, const vdl::symmetry::Space_Group& group);

// The line form shared by the directive readers: key receives the first four
// characters of the directive in lower case, rest the text after its first
// word (comment cut). False for a line that is no directive.
bool Directive_Of(std::string_view line, std::string& key, std::string& rest);

}  // namespace vdl::refinement_codes
