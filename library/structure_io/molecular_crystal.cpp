/*
 * Builds a molecular crystal from a structure file: cell, group and free atoms come from the
 * general structure reader, the molecules from a second pass over the same held lines. That pass
 * counts the block openings of the phase, sizes the molecule list once, then reads a block for
 * each entry and looks for the frame line that places it. The cell must be read first, because
 * placing a molecule uses it. Failures travel through the shared Err_Formats state, tested after
 * each stage.
 */
#include "vdl/structure_io/molecular_crystal.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/rotations.hpp"
#include "vdl/geometry/state.hpp"
#include "vdl/molecules/conversions.hpp"
#include "vdl/molecules/readers.hpp"
#include "vdl/molecules/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/internal.hpp"
#include "vdl/structure_io/structure_file.hpp"
#include "vdl/structure_io/vdf_reader.hpp"

namespace vdl::structure_io {

namespace {

std::string Upper_Left(std::string_view line) { return strings::Upper_Copy(detail::Left_Adjust(line)); }

bool Opens_Block(std::string_view line) {
  const std::string u = Upper_Left(line);
  return !u.empty() && u[0] != '!' && u.find("MOLE") != std::string::npos;
}

// Why the values of an XYZ_FRAME line are not its nine numbers as written
// ("" when they are): a value that is no number, a number after them (a
// decimal comma) or fewer of them.
std::string Frame_Refusal(std::string_view values, std::span<const records::Target> targets) {
  constexpr std::string_view Key = "XYZ_FRAME";
  const strings::Values_Read r = strings::Read_Line_Values(values, targets);
  // Ok alone is not enough: the targets can all be filled and values remain, which extra tells.
  // Past this point the read failed, so a bad field is named if there is one.
  if (r.status == records::Ok)
    return r.extra == 0 ? std::string() : strings::Too_Many_Values(Key, targets.size());
  if (r.bad > 0) return strings::Not_A_Number(Key, r.field, r.value);
  return std::string(Key) + " takes " + std::to_string(targets.size()) + " values and the line holds fewer";
}

}  // namespace

void Load_VDF_Molecular_Crystal(Lines_View lines, int32_t n_lines, molecules::Molecular_Crystal& crystal,
                                std::optional<int32_t> phase) {
  const int32_t n = std::clamp<int32_t>(n_lines, 0, static_cast<int32_t>(lines.size()));
  const Lines_View all = lines.first(static_cast<std::size_t>(n));
  int32_t first = 0, last = 0;
  if (!VDF_Phase_Range(all, phase.value_or(1), first, last)) return;
  int32_t count = 0;
  for (int32_t i = first; i <= last; ++i)
    if (Opens_Block(all[static_cast<std::size_t>(i - 1)])) ++count;
  if (count == 0) return;
  crystal.Molecules.assign(static_cast<std::size_t>(count), molecules::Molecule{});
  crystal.Mol_Count = count;

  int32_t current = first;
  for (int32_t k = 0; k < count; ++k) {
    molecules::Molecule& mol = crystal.Molecules[static_cast<std::size_t>(k)];
    // Cleared for each molecule, so that the test below sees an error of this block and not of an
    // earlier call, even when no block is found and nothing is read.
    molecules::Init_Err_Molecule();
    bool block = false;
    for (int32_t i = current; i <= last && !block; ++i)
      block = Opens_Block(all[static_cast<std::size_t>(i - 1)]);
    if (block) molecules::Read_Molecule_From_Lines(all, current, last, mol);
    Init_Err_Formats();
    if (molecules::Err_Molecule) {
      Set_Err_Formats(molecules::Err_Molecule_Mess);
      // Entries 0 to k-1 are complete and entry k is not, so the list is cut to k: a failure in
      // the third block (k = 2) leaves two molecules.
      crystal.Mol_Count = k;
      crystal.Molecules.resize(static_cast<std::size_t>(k));
      return;
    }
    for (int32_t i = current; i <= last; ++i) {
      const std::string u = Upper_Left(all[static_cast<std::size_t>(i - 1)]);
      if (u.rfind("MOLE", 0) == 0 && i != current) break;
      if (u.rfind("XYZ_FRAME", 0) != 0) continue;
      std::array<float, 9> p{};
      std::vector<records::Target> targets;
      for (auto& x : p) targets.emplace_back(x);
      const std::string values = detail::Left_Adjust(all[static_cast<std::size_t>(i - 1)]).substr(9);
      // A frame that does not read as its nine numbers is refused with its
      // line and field, never passed over for the block's own place.
      if (const std::string why = Frame_Refusal(values, targets); !why.empty()) {
        Set_Err_Formats(" => Line " + std::to_string(i) + ": " + why);
        crystal.Mol_Count = k;
        crystal.Molecules.resize(static_cast<std::size_t>(k));
        return;
      }
      const cell::Vec3R p1{p[0], p[1], p[2]}, p2{p[3], p[4], p[5]}, p0{p[6], p[7], p[8]};
      float phi = 0, theta = 0, chi = 0;
      // Cleared so that the test after the call speaks of these points alone. When they give no
      // frame, the search goes on, and a later XYZ_FRAME line of the block can still place the
      // molecule.
      geometry::Init_Err_Geometry();
      geometry::Get_Orientation_Angles(p1, p2, p0, crystal.Cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
      if (geometry::Err_Geometry) continue;  // points that give no frame place nothing
      mol.Angles = {phi, theta, chi};
      mol.Centre = p0;
      molecules::Get_Matrix_PhiTheChi(mol.Angle_Kind, phi, theta, chi, mol.Orient_Matrix);
      mol.In_Crystal = true;
      mol.Has_Matrix = true;
      current = i + 1;
      break;
    }
  }
}

void Read_Molecular_Crystal_Structure(std::string_view file_name, molecules::Molecular_Crystal& crystal,
                                      std::optional<std::string_view> kind, std::optional<int32_t> phase,
                                      Job_Info* job, File_Lines* lines,
                                      std::optional<std::string_view> frame) {
  crystal = molecules::Molecular_Crystal{};
  File_Lines own;
  // The molecules are read from the lines that the structure reader leaves here, so a local buffer
  // stands in when the caller gives none.
  File_Lines* held = lines ? lines : &own;
  atoms::Atom_List atoms;
  Read_Crystal_Structure(file_name, crystal.Cell, crystal.Spg, atoms, kind, phase, job, held, frame);
  // A structure refused stays refused: the molecules' reading starts a new
  // error state, which would clear it.
  if (Err_Formats) return;
  const std::string k = strings::Lower_Copy(vdl::Fit(kind.value_or(""), 3));
  // Only the five kinds named skip the molecules; no kind at all, or an unknown one, counts as
  // VDF.
  const bool vdf = k != "cif" && k != "pcr" && k != "shx" && k != "ins" && k != "res";
  if (vdf && held->N_Lines > 0) {
    Load_VDF_Molecular_Crystal(held->Lines, held->N_Lines, crystal, phase);
    detail::Name_The_File(file_name);
  }
  // A failed molecule returns before the free atoms are copied; cell, group and the molecules
  // already read stay in crystal.
  if (Err_Formats) return;
  crystal.Free_Count = atoms.N_Atoms;
  crystal.Free_Atoms = atoms.Atoms;
  const auto& len = crystal.Cell.Cell_Lengths;
  // This reaches molecules without a frame line too, but gives them no centre or matrix.
  if (len[0] > 0.0f && len[1] > 0.0f && len[2] > 0.0f)
    for (auto& m : crystal.Molecules) m.In_Crystal = true;
}

}  // namespace vdl::structure_io
