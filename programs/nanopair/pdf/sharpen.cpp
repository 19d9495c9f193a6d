/*
 * Decides which atom pairs of each phase have their peak sharpened, and leaves the answer as one
 * byte per pair in that phase's mask. Set_Sharpened_Pairs takes each phase's mode: modes 1 and 2
 * walk the pairs through For_Identity_Pairs and mark those whose labels and distance agree with a
 * restraint or an intra distance, while mode 3 marks the whole mask. The factor itself is not
 * stored: Sharpening_Factor is called here just to print it in the optional listing.
 */
#include "nanopair/pdf/sharpen.hpp"

#include <cmath>

#include "nanopair/job/fatal.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/geometry/distances.hpp"
#include "vdl/strings/files.hpp"

namespace nanopair::pdf {

namespace {

const char* Mode_Name(int32_t mode) {
  switch (mode) {
    case 1: return "Restr_Dist";
    case 2: return "Intra_Dist";
    case 3: return "All_Dist";
    default: return "";
  }
}

// The asymmetric-unit atom in the frame of the (super)cell.
vdl::cell::Vec3R Centre(const job::PDF_Phase& ph, std::size_t a) {
  // Asymmetric-unit coordinates are fractions of one cell, so they are divided by the multiples to
  // be comparable with the generated atoms: x = 0.5 with a multiple of 2 becomes 0.25.
  const auto& x = ph.Atoms.Atoms[a].Coords;
  return {x[0] / static_cast<float>(ph.Cell_Multiples[0]), x[1] / static_cast<float>(ph.Cell_Multiples[1]),
          x[2] / static_cast<float>(ph.Cell_Multiples[2])};
}

std::string Label10(const std::string& label) {
  return vdl::Fit(vdl::Trimmed(label, vdl::Trim::Trailing), 10);
}

// Every pair (asymmetric-unit atom a, generated atom g made by the identity)
// of the phase with the labels A of a and B of g's parent, cut to 10
// characters, and their distance in the cell, no translation added.
template <class Visit>
void For_Identity_Pairs(const job::PDF_Phase& ph, Visit&& visit) {
  for (std::size_t a = 0; a < ph.Atoms.Atoms.size(); ++a)
    for (std::size_t g = 0; g < ph.Generated_Atoms.Atoms.size(); ++g) {
      // Operators are numbered from 1, the identity being 1, whereas Generated_Parent is a 0-based
      // index.
      if (ph.Generating_Operator[g] != 1) continue;
      const std::string A = Label10(ph.Atoms.Atoms[a].Label);
      const std::string B = Label10(ph.Atoms.Atoms[static_cast<std::size_t>(ph.Generated_Parent[g])].Label);
      visit(a, g, A, B,
            vdl::geometry::Calc_Distance(Centre(ph, a), ph.Generated_Atoms.Atoms[g].Coords, ph.Cell));
    }
}

}  // namespace

float Sharpening_Factor(const job::PDF_Phase& phase, float r) {
  // The model name must match exactly; any other text selects the constant factor. With EXPONENT
  // the factor grows from 0 at r = 0: Sharpf 1 and r 1.2 give 1 - exp(-1.2) = 0.69881.
  return phase.Sharp_Model == "EXPONENT" ? 1.0f - std::exp(-phase.Sharpf * r) : phase.Sharpf;
}

std::vector<Intra_Distance> Get_Intra_Distances(const job::PDF_Phase& phase) {
  std::vector<Intra_Distance> out;
  const auto& atoms = phase.Atoms.Atoms;
  // Writing i + 1 < size keeps an empty atom list from wrapping the unsigned size. Three atoms
  // give the pairs (0,1), (0,2), (1,2).
  for (std::size_t i = 0; i + 1 < atoms.size(); ++i)
    for (std::size_t j = i + 1; j < atoms.size(); ++j)
      out.push_back({vdl::geometry::Calc_Distance(Centre(phase, i), Centre(phase, j), phase.Cell),
                     atoms[i].Label, atoms[j].Label});
  return out;
}

void Set_Sharpened_Pairs(const job::Job_State& job,
                         const std::vector<std::vector<Distance_Restraint>>& restraints,
                         std::string_view code, bool write_file, std::vector<std::vector<char>>& mask) {
  // Drops whatever an earlier call left in the mask.
  mask.assign(job.Phases.size(), {});
  // A negative unit means no listing; every later write and the close test for it.
  int32_t unit = -1;
  if (write_file) {
    const std::string name = vdl::Trimmed(code, vdl::Trim::Trailing) + "_dist_sharp.out";
    unit = vdl::strings::Get_Free_Unit();
    records::Open_Options o;
    o.status = records::Open_Status::Replace;
    o.action = records::Open_Action::Write;
    if (unit < 0 || records::Open(unit, name, o) != records::Ok)
      job::Stop_With_Message("Error opening the file: " + name + ": " + records::Open_Failure_Reason());
    records::Write_Record(unit, " DISTANCES TO WHICH A SHARPENING FACTOR IS APPLIED");
    records::Write_Record(unit, " =================================================");
  }
  // Looked up over all phases: a phase without restraints still gets its heading if another phase
  // has some.
  bool any_restraint = false;
  for (const auto& r : restraints) any_restraint = any_restraint || !r.empty();
  auto head = [&](const job::PDF_Phase& ph) {
    if (unit < 0) return;
    records::Write_Record(unit, std::string("Mode  :") + vdl::Padded(Mode_Name(ph.Sharp_Pairs), 10));
    records::Write_Record(unit, "Model :" + vdl::Padded(ph.Sharp_Model, 10));
  };
  for (std::size_t p = 0; p < job.Phases.size(); ++p) {
    const job::PDF_Phase& ph = job.Phases[p];
    const std::size_t na = ph.Atoms.Atoms.size(), ng = ph.Generated_Atoms.Atoms.size();
    // Starts with no pair marked, which is also the result for a mode other than 1 to 3. The
    // asymmetric atom runs fastest: with na = 2, the pair a = 0, g = 1 is byte 2.
    mask[p].assign(na * ng, 0);
    const int32_t mode = ph.Sharp_Pairs;
    if (mode == 1) {
      if (!any_restraint) continue;
      head(ph);
      if (unit >= 0)
        records::Write_Record(
            unit,
            "   Ndist  N_rest   Num(i)  Num(j) Numr(i1) Numr(i2)  Atm(i)-Lab   Atm(j)-Lab     "
            "Dis_rest     rij");
      int32_t ndist = 0;
      // The restraints may cover fewer phases than the job; the reference keeps the temporary list
      // alive.
      const auto& list = p < restraints.size() ? restraints[p] : std::vector<Distance_Restraint>{};
      For_Identity_Pairs(
          ph, [&](std::size_t a, std::size_t g, const std::string& A, const std::string& B, float r) {
            for (std::size_t n = 0; n < list.size(); ++n) {
              const auto& rs = list[n];
              // Direction matters: atom1 must match a and atom2 the parent of g, so the reversed
              // pair stays unmarked. For r = 1.2 a target of 1.69 is accepted and 1.70 is not; the
              // negated test also rejects a NaN distance.
              if (ph.Atoms.Atoms[static_cast<std::size_t>(rs.atom1)].Label != A ||
                  ph.Atoms.Atoms[static_cast<std::size_t>(rs.atom2)].Label != B ||
                  !(std::fabs(rs.target - r) < 0.5f))
                continue;
              // Counts matches, not pairs: targets 1.3 and 1.25 both fit r = 1.2 and give two
              // lines for one mask byte.
              ++ndist;
              mask[p][g * na + a] = 1;
              if (unit >= 0)
                records::Write_Formatted(unit, "(6i8,a,2f10.4,a,f10.5)",
                                         {ndist, static_cast<int32_t>(n + 1), static_cast<int32_t>(a + 1),
                                          static_cast<int32_t>(g + 1), rs.atom1 + 1, rs.atom2 + 1,
                                          "        " + vdl::Padded(A, 10) + "  " + vdl::Padded(B, 10),
                                          rs.target, r, "  Sharpening Factor:", Sharpening_Factor(ph, r)});
            }
          });
    } else if (mode == 2) {
      head(ph);
      if (unit >= 0)
        records::Write_Record(unit,
                              "   Ndist   Num(i)  Num(j)   Atm(i)-Lab   Atm(j)-Lab    Intra_Dist     rij");
      const std::vector<Intra_Distance> intra = Get_Intra_Distances(ph);
      For_Identity_Pairs(
          ph, [&](std::size_t a, std::size_t g, const std::string& A, const std::string& B, float r) {
            for (std::size_t k = 0; k < intra.size(); ++k) {
              // Both labels are cut like A and B before comparing. Intra distances exist for i < j
              // only, so the pair is matched in that order.
              if (Label10(intra[k].label1) != A || Label10(intra[k].label2) != B ||
                  !(std::fabs(intra[k].d - r) < 0.5f))
                continue;
              mask[p][g * na + a] = 1;
              if (unit >= 0)
                records::Write_Formatted(
                    unit, "(3i8,a,2f10.4,a,f10.4)",
                    {static_cast<int32_t>(k + 1), static_cast<int32_t>(a + 1), static_cast<int32_t>(g + 1),
                     "       " + vdl::Padded(A, 10) + "  " + vdl::Padded(B, 10), intra[k].d, r,
                     "  Sharpening Factor:", Sharpening_Factor(ph, r)});
              // The first match settles the pair, so it is listed at most once, under that
              // distance's number.
              break;
            }
          });
    } else if (mode == 3) {
      head(ph);
      if (unit >= 0)
        records::Write_Record(unit, "All interatomic distances are affected by the sharpening factor");
      // Unlike the other modes, this includes atoms generated by operators other than the
      // identity.
      std::fill(mask[p].begin(), mask[p].end(), 1);
    }
  }
  if (unit >= 0) records::Close(unit);
}

}  // namespace nanopair::pdf
