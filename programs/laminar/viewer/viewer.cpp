/*
 * Turns the layer sequence of the viewer commands into one finite block of atoms and writes it out
 * for three readers. Write_Laminar_Qst_File drives the work: Build_Stack parses the commands,
 * checks the layer numbers, drops impossible neighbours and places the atoms, and the writers then
 * read the finished Stack. The layers, atoms and stacking vectors come from the kernel's global
 * model, which must be set up before either public function is called. Positions and labels are
 * parallel arrays in the order layer, atom, inverted copy, and Write_Cif repeats that walk to find
 * the atom behind each entry.
 */
#include "laminar/viewer/viewer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "laminar/input/input.hpp"
#include "laminar/kernel/model.hpp"
#include "platform/records/records.hpp"
#include "vdl/atoms/records.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/common/text.hpp"
#include "vdl/export/vesta.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/cif_writer.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/operators.hpp"

namespace laminar::viewer {
namespace {

using kernel::layer;
using kernel::stacking;
using records::Write_Formatted;

// Messages for the user go to unit 6. The failing steps report here before they return false, so
// their callers add no message of their own.
void Say(const std::string& text) { Write_Formatted(6, "(A)", {text}); }

// A start beyond the end gives an empty text, where substr alone would throw.
std::string Text_After(const std::string& command, std::size_t at) {
  return at < command.size() ? command.substr(at) : std::string();
}

// The element of an atom name: its first two characters, a digit in the
// second turned into a blank.
std::string Element(const std::string& name) {
  // Padding first guarantees that e[1] exists for a one-letter name: "S1" and "S" both become "S
  // ", while "Zn1" becomes "Zn".
  std::string e = vdl::Padded(name, 2).substr(0, 2);
  if (e[1] >= '0' && e[1] <= '9') e[1] = ' ';
  return e;
}

// The first word of a text (left-adjusted first) and the rest after it.
void First_Word(const std::string& text, std::string& word, std::string& rest) {
  const std::string t = vdl::Trimmed(text, vdl::Trim::Leading);
  // Without a blank, end is npos: the whole text is the word and the rest stays empty. "Zn S 0 3"
  // splits into "Zn" and "S 0 3".
  const std::size_t end = t.find(' ');
  word = t.substr(0, end);
  rest = end == std::string::npos ? std::string() : vdl::Trimmed(t.substr(end), vdl::Trim::Leading);
}

// Reads the sequence, s0 and the box; false when a SEQ command cannot be
// read or the sequence runs beyond its limit.
bool Read_Commands(const std::vector<std::string>& commands, Stack& stack) {
  // Keywords are looked for in an upper-case copy of the first 16 characters, so any case is
  // accepted, and a position found there is valid in the command itself. Several SEQ commands add
  // up to one sequence in the order given.
  for (const std::string& command : commands) {
    const std::string head = vdl::strings::Upper_Copy(
        command.substr(0, std::min<std::size_t>(command.size(), 16)));
    if (const std::size_t p = head.find("SEQ"); p != std::string::npos) {
      const std::string text = Text_After(command, p + 3);
      int32_t m = 0;
      // The first read takes only the number of layers m, which sizes the second read. A negative
      // m must be refused here, before it becomes a vector size.
      if (vdl::strings::Read_Line_Values(text, {records::Target(m)}).status != records::Ok || m < 0) {
        Say(" => Error reading the sequence of layers! No QST file will be generated ...");
        return false;
      }
      // The limit covers the layers of earlier SEQ commands too: 600 and then 500 would make 1100
      // and are refused.
      if (static_cast<int32_t>(stack.sequence.size()) + m > Max_Stack_Layers) {
        Say(" => The sequence of layers exceeds " + std::to_string(Max_Stack_Layers) +
            " layers! No QST file will be generated ...");
        return false;
      }
      // The second read starts at the count again, hence one value more than m. "SEQ 3 1 2 1"
      // fills values with 3, 1, 2, 1, and only what follows the first entry joins the sequence.
      // The targets refer to the elements of values, which must not be resized before the read is
      // done.
      std::vector<int32_t> values(static_cast<std::size_t>(m) + 1);
      std::vector<records::Target> targets(values.begin(), values.end());
      // Every value wholly an integer, none more (a decimal comma).
      const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, targets);
      if (r.status != records::Ok || r.extra > 0 || vdl::strings::Decimal_Comma_Word(text) > 0) {
        Say(" => Error reading the sequence of layers! No QST file will be generated ...");
        return false;
      }
      stack.sequence.insert(stack.sequence.end(), values.begin() + 1, values.end());
    }
    // A later BOX replaces an earlier one. The keyword is kept, because this text is written as a
    // complete line of the viewer file.
    if (head.find("BOX") != std::string::npos)
      stack.box = vdl::Trimmed(command.substr(0, 132), vdl::Trim::Trailing);
    // The ten letters must lie within the 16 characters of head, so the keyword is found only when
    // it starts at the seventh character or earlier.
    if (const std::size_t p = head.find("STACK_VECT"); p != std::string::npos) {
      std::array<float, 3> s{};
      const std::string vector = Text_After(command, p + 10);
      // The values go into a local vector first, so that a read that fails halfway leaves no
      // mixture in the stack.
      const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(vector, {s[0], s[1], s[2]});
      if (r.status == records::Ok && r.extra == 0 && vdl::strings::Decimal_Comma_Word(vector) == 0) {
        stack.s0 = s;
      } else {
        // Unlike a bad sequence, a bad vector does not stop the work. The default also replaces a
        // vector that an earlier command had set.
        stack.s0 = {0.0f, 0.0f, 0.25f};
        Say(" => Error reading the initial stacking vector for QST...");
        Say("    Taking the default value: [0.0, 0.0, 0.25] ");
      }
    }
  }
  return true;
}

// Removes, one at a time from the start, every layer that cannot follow its
// predecessor; true when anything was removed.
bool Remove_Impossible_Stackings(std::vector<int32_t>& sequence) {
  bool removed = false;
  // Each removal makes a new pair of neighbours, so the scan starts again. If 2 cannot follow 2,
  // the sequence 1 2 2 1 becomes 1 2 1 and the step from 2 to 1 is tested next. The loop ends
  // because each repeat has shortened the sequence. The layer types index alpha directly and must
  // have been checked against the model before.
  for (bool again = true; again;) {
    again = false;
    for (std::size_t k = 0; k + 1 < sequence.size(); ++k)
      if (static_cast<float>(stacking.alpha[sequence[k] - 1][sequence[k + 1] - 1]) < 1.0e-4f) {
        // The follower goes, not the predecessor, so the first layer stays and a non-empty
        // sequence never becomes empty.
        sequence.erase(sequence.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        removed = again = true;
        break;
      }
  }
  return removed;
}

// The positions and labels of the stack and its cell; false for a stack
// without height (its final origin at or below the first layer's).
bool Place_Atoms(Stack& stack) {
  // When atoms_scaled is set, the kernel's atom positions carry a factor pi2, which is divided out
  // to get back to fractions of the cell.
  const double to_fraction = kernel::setup.atoms_scaled ? 1.0 / kernel::constants.pi2 : 1.0;
  // The running origin of the layers: it starts at s0 and moves by the stacking vector from the
  // previous type to the current one. It is not reduced to one cell, so its third component grows
  // into the height of the stack.
  std::array<float, 3> o = stack.s0;
  for (std::size_t k = 0; k < stack.sequence.size(); ++k) {
    const int32_t L = stack.sequence[k];
    if (k > 0) {
      const auto& R = stacking.R_ij[stack.sequence[k - 1] - 1][L - 1];
      for (int d = 0; d < 3; ++d) o[d] += static_cast<float>(R[d]);
    }
    // Atoms are looked up under the layer that L is equivalent to, whereas the stacking vectors
    // and the label use L itself.
    const int32_t u = layer.layer_equiv[L - 1] - 1;
    for (int32_t a = 0; a < layer.layer_n_atoms[u]; ++a) {
      const std::string e = Element(layer.atom_name[u][a]);
      // Atom 1 of layer type 2 at the third place of the stack is labelled "Zn1_2_3"; the place
      // keeps repeated layers of one type apart.
      const std::string label = vdl::strings::Remove_Blanks(
          records::Formatted_Text("(a,i3,a,i3,a,i3)", {e, a + 1, "_", L, "_", static_cast<int32_t>(k + 1)}));
      std::string text = vdl::Padded(label, 16).substr(0, 16) + e;
      std::array<float, 3> x{};
      for (int d = 0; d < 3; ++d) x[d] = static_cast<float>(layer.atom_pos[u][a][d] * to_fraction);
      stack.positions.push_back({o[0] + x[0], o[1] + x[1], o[2] + x[2]});
      stack.labels.push_back(text);
      if (layer.layer_symmetry[u] == kernel::CENTROSYMMETRIC) {
        // The inverted copy gets a "c" in the first blank after its label, as in "Zn1_2_3c". The
        // label format yields at most 13 characters, so the 16-character field has a blank left.
        if (const std::size_t b = text.find(' '); b != std::string::npos) text[b] = 'c';
        // The centre of symmetry is the layer's own origin, so the offset x changes sign and the
        // origin does not.
        stack.positions.push_back({o[0] - x[0], o[1] - x[1], o[2] - x[2]});
        stack.labels.push_back(text);
      }
    }
  }
  // Height of the stack in units of the model's c. With s0 at 0.25 and three layers each shifted
  // up by 1, the last origin is 2.25 and t is 2.5, which leaves the same margin above as below.
  const float t = o[2] + stack.s0[2];
  // The negated comparison also catches a NaN. The test has to come before the division by t
  // below.
  if (!(t > 0.0f) || !std::isfinite(t)) {
    Say(" => The stack of the viewer sequence has no height! No QST file will be generated ...");
    return false;
  }
  stack.cell = {layer.cell_a, layer.cell_b, static_cast<double>(t) * layer.cell_c,
                90.0,         90.0,         layer.cell_gamma * kernel::constants.rad2deg};
  for (auto& p : stack.positions) {
    // In the plane the atoms are brought into one cell; the 10 keeps the sum positive for
    // coordinates above -10, so -0.25 becomes 9.75 and then 0.75. The height is only rescaled from
    // c to the stack's own c and is not wrapped.
    for (int d = 0; d < 2; ++d) p[d] = (p[d] + 10.0f) - std::trunc(p[d] + 10.0f);
    p[2] /= t;
  }
  return true;
}

// The stack as an atom list in P 1 and its CIF.
bool Write_Cif(const Stack& stack, const std::string& cif_name) {
  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({static_cast<float>(stack.cell[0]), static_cast<float>(stack.cell[1]),
                               static_cast<float>(stack.cell[2])},
                              {static_cast<float>(stack.cell[3]), static_cast<float>(stack.cell[4]),
                               static_cast<float>(stack.cell[5])},
                              cell);
  // Every atom of the stack is listed explicitly, so the group must add none: hence P 1 here and
  // multiplicity 1 for each atom.
  vdl::symmetry::Space_Group group;
  vdl::symmetry::Set_SpaceGroup("P 1", group);
  vdl::atoms::Atom_List atoms;
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(stack.positions.size()), atoms);
  // Runs through positions and labels while the loops go through layers, atoms and copies. The
  // nesting must match Place_Atoms exactly, or the displacement and occupancy of one atom would be
  // given to another.
  std::size_t n = 0;
  for (std::size_t k = 0; k < stack.sequence.size(); ++k) {
    const int32_t u = layer.layer_equiv[stack.sequence[k] - 1] - 1;
    const int32_t copies = layer.layer_symmetry[u] == kernel::CENTROSYMMETRIC ? 2 : 1;
    for (int32_t a = 0; a < layer.layer_n_atoms[u]; ++a)
      for (int32_t c = 0; c < copies; ++c, ++n) {
        auto& at = atoms.Atoms[n];
        const std::string e = Element(layer.atom_name[u][a]);
        // Cutting at the first blank drops the padding and the element that follows it.
        at.Label = stack.labels[n].substr(0, stack.labels[n].find(' '));
        at.Chem_Symbol = vdl::Trimmed(e, vdl::Trim::Trailing);
        at.Scatt_Symbol = at.Chem_Symbol;
        at.Coords = {stack.positions[n][0], stack.positions[n][1], stack.positions[n][2]};
        at.Biso = static_cast<float>(layer.Biso[u][a]);
        at.Occ = static_cast<float>(layer.Occ[u][a]);
        at.Multiplicity = 1;
      }
  }
  // A data block's name is one word: the title goes into the scene and the
  // viewer file instead.
  if (vdl::structure_io::Write_Cif_Template(cif_name, 2, "Laminar_stack", cell, group, atoms)) return true;
  Say(" => The file " + cif_name + " cannot be written: " + records::Open_Failure_Reason());
  return false;
}

// The scene importing the CIF: the bound of the first BOX command, the
// bonds of the CONN commands and the polyhedra of the POLY commands.
bool Write_Vesta(const std::vector<std::string>& commands, const std::string& title,
                 const std::string& cif_name, const std::string& vesta_name, std::size_t n_atoms) {
  vdl::exports::Vesta_Scene scene;
  scene.title = title;
  scene.structure_file = cif_name;
  bool bound_found = false;
  std::vector<std::string> centres;
  std::vector<std::string> bond_words;
  for (const std::string& command : commands) {
    // 80 characters are searched here, against 16 in Read_Commands, so a keyword may stand further
    // into the line.
    const std::string head = vdl::strings::Upper_Copy(
        command.substr(0, std::min<std::size_t>(command.size(), 80)));
    // Only the first BOX counts for the scene, and without its keyword, whereas Stack::box holds
    // the last one with it.
    if (const std::size_t p = head.find("BOX"); p != std::string::npos && !bound_found) {
      bound_found = true;
      scene.box = vdl::Trimmed(Text_After(command, p + 3).substr(0, 80), vdl::Trim::Trailing);
    }
    if (const std::size_t p = head.find("CONN"); p != std::string::npos) {
      // At most as many bonds as atoms are taken. A command beyond that is reported and skipped,
      // and the scene is still written.
      if (scene.bonds.size() >= n_atoms) {
        Say(" => More CONN commands than atoms in the stack: " + vdl::Trimmed(command, vdl::Trim::Both) +
            " is left out");
        continue;
      }
      // "CONN Zn S 0 3" gives e1 "Zn", w2 "S" and rest "0 3", set out again as one 80-character
      // line with e1 in its first two columns.
      std::string e1, r2, w2, rest;
      First_Word(Text_After(command, p + 4), e1, r2);
      First_Word(r2, w2, rest);
      e1 = vdl::Padded(e1, 2).substr(0, 2);
      scene.bonds.push_back({vdl::Padded(e1 + "  " + w2 + " " + "  " + rest, 80).substr(0, 80), false});
      // Kept in step with scene.bonds, entry for entry, for the polyhedron test after the loop.
      bond_words.push_back(vdl::Trimmed(e1, vdl::Trim::Trailing));
    } else if (const std::size_t q = head.find("POLY"); q != std::string::npos) {
      if (centres.size() >= n_atoms) {
        Say(" => More POLY commands than atoms in the stack: " + vdl::Trimmed(command, vdl::Trim::Both) +
            " is left out");
        continue;
      }
      const std::string t = vdl::Trimmed(Text_After(command, q + 4), vdl::Trim::Leading);
      centres.push_back(vdl::Trimmed(t.substr(0, std::min<std::size_t>(t.size(), 2)), vdl::Trim::Trailing));
    }
  }
  // This waits until all commands are read, because a POLY may come after the CONN it concerns. A
  // bond belongs to a polyhedron when its first element is a named centre; the comparison is
  // case-sensitive.
  for (std::size_t j = 0; j < scene.bonds.size(); ++j)
    scene.bonds[j].polyhedron = std::find(centres.begin(), centres.end(), bond_words[j]) != centres.end();
  scene.polyhedra = !centres.empty();
  if (records::Write_Text_File(vesta_name, vdl::exports::Vesta_Scene_Lines(scene)) == records::Ok)
    return true;
  Say(" => The file " + vesta_name + " cannot be written");
  return false;
}

// The commands other than SEQ and BOX, one line per piece between the
// semicolons outside double quotes.
void Copy_Commands(int unit, const std::vector<std::string>& commands) {
  for (const std::string& command : commands) {
    const std::string lower = vdl::strings::Lower_Copy(command);
    // The sequence is already spelled out as atoms and the box has its own line, so neither is
    // copied. The letters count anywhere in the command.
    if (lower.find("seq") != std::string::npos || lower.find("box") != std::string::npos) continue;
    std::array<int32_t, Max_Separators + 1> at{};
    int32_t n = 0;
    vdl::strings::Get_Separator_Positions(command, ";", at, n);
    if (n > Max_Separators) {
      Say(" => More than " + std::to_string(Max_Separators) +
          " \";\" in the viewer command: " + vdl::Trimmed(command, vdl::Trim::Both) + " is left out");
      continue;
    }
    if (n == 0) {
      Write_Formatted(unit, "(A)", {vdl::Trimmed(command, vdl::Trim::Trailing)});
      continue;
    }
    // The separator positions are 1-based. For "a;b" the position is 2, so to is 1, the first
    // piece is "a" and the next starts at index 2; n separators give n + 1 lines.
    std::size_t from = 0;
    for (int32_t s = 0; s < n; ++s) {
      const auto to = static_cast<std::size_t>(at[s] - 1);
      Write_Formatted(unit, "(A)", {command.substr(from, to - from)});
      from = to + 1;
    }
    Write_Formatted(unit, "(A)", {vdl::Trimmed(Text_After(command, from), vdl::Trim::Trailing)});
  }
}

}  // namespace

bool Build_Stack(const std::vector<std::string>& commands, Stack& stack) {
  // Whatever the caller's stack held is discarded, so repeated calls do not accumulate layers.
  stack = Stack{};
  if (!Read_Commands(commands, stack)) return false;
  if (stack.sequence.empty()) {
    Say(" => No sequence of layers in the viewer commands! No QST file will be generated ...");
    return false;
  }
  // This check must precede the removal and the placing of atoms, which both use L - 1 as an index
  // without testing it.
  for (const int32_t L : stack.sequence)
    if (L < 1 || L > layer.n_layers) {
      Say(" => Layer " + std::to_string(L) + " of the viewer sequence is not a layer of the model (1 to " +
          std::to_string(layer.n_layers) + ")! No QST file will be generated ...");
      return false;
    }
  if (Remove_Impossible_Stackings(stack.sequence)) {
    Say(" => The sequence has been modified by eliminating impossible stacking (alpha < 0.0001)! Check your "
        "QST_COMMAND SEQ lines!");
    Write_Formatted(6, "(a,i3)",
                    {" => The final number of layers is: ", static_cast<int32_t>(stack.sequence.size())});
    Say(" => The effective sequence is the following:");
    std::string seq = "    SEQ: ";
    for (const int32_t L : stack.sequence) seq += records::Formatted_Text("(i3)", {L});
    Say(seq);
  }
  return Place_Atoms(stack);
}

bool Write_Laminar_Qst_File(int unit, const std::string& cif_name, const std::string& vesta_name) {
  const std::string title = vdl::Trimmed(layer.title, vdl::Trim::Both);
  for (const std::string& line : {std::string("! "), std::string("!File Generated by the program LAMINAR"),
                                  "!Title: " + title, std::string("SPACEG  P 1")})
    Write_Formatted(unit, "(a)", {line});
  const std::vector<std::string>& commands = input::model.qst_commands;
  Stack stack;
  // The heading lines are already on the unit and remain there alone. The result is true because
  // false is kept for a CIF or scene that could not be written.
  if (!Build_Stack(commands, stack)) return true;
  const auto n_atoms = static_cast<int32_t>(stack.positions.size());
  Write_Formatted(6, "(a,2i5)",
                  {" => Number of layers and atoms for QD_Studio: ",
                   static_cast<int32_t>(stack.sequence.size()), n_atoms});
  Write_Formatted(
      unit, "(a,6f12.5)",
      {"CELL ", stack.cell[0], stack.cell[1], stack.cell[2], stack.cell[3], stack.cell[4], stack.cell[5]});
  Write_Formatted(unit, "(a)",
                  {stack.box.empty() ? std::string("box -1.30 1.30  -1.30 1.30 -0.1 1.1") : stack.box});
  for (std::size_t n = 0; n < stack.positions.size(); ++n)
    Write_Formatted(unit, "(a,3f12.5)",
                    {"Atom " + vdl::Padded(stack.labels[n], 20), stack.positions[n][0], stack.positions[n][1],
                     stack.positions[n][2]});
  Write_Formatted(unit, "(a)", {" "});
  // Both results are stored before they are combined, so a failed CIF stops neither the scene nor
  // the copying of the commands.
  const bool cif = Write_Cif(stack, cif_name);
  const bool scene = Write_Vesta(commands, title, cif_name, vesta_name, stack.positions.size());
  Copy_Commands(unit, commands);
  return cif && scene;
}

}  // namespace laminar::viewer
