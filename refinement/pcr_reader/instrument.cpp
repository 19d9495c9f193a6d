// The per-pattern lines between the output options and the pattern
// sections: instrument lines with their VARY and FIX lines, the cycle line
// and ranges, background points, excluded regions and scattering entries.
#include <cmath>
#include <cstdlib>

#include "qd/irf/irf.hpp"
#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"

namespace qd::pcr_reader::detail {

namespace fmt = vdl::strings;

namespace {

// Reads four groups of lines in file order; a group that fails stops those after it. Values go
// from the line straight into the shared per-pattern records, where later steps correct them or
// pick them up. The background step leans on the earlier ones: it uses the range from the cycle
// lines and the VARY and FIX words kept while the instrument lines were read. Scattering entries
// come last and depend on the radiation and the sign of NSCAT.
constexpr std::int32_t Max_Table_Pairs = 59;

bool Is_Neutron(std::int32_t job) { return std::abs(job) == 1 || std::abs(job) == 3; }

// The line is read into the pattern's fields and then put right: values owned by the resolution
// file come back, signs used as switches are stripped and limits are applied. Later steps use the
// corrected numbers, so their order matters.
bool Read_Constant_Wavelength(std::int32_t ip) {
  Pcr_Pattern& pc = Pcr_Pat(ip);
  Pattern_Params& p = Pattern(ip);
  float ratio = 0.0f;
  // What the resolution file gave stays: the line's values are taken only
  // for the other items.
  const irf::Irf_Given given = pc.IRESO != 0 ? irf::Irf_Pat(ip).Given : irf::Irf_Given{};
  // Read_Data overwrites these fields, so they are saved first and put back below where Given
  // marks them.
  const float lambda1 = p.Lambda1, lambda2 = p.Lambda2, file_ratio = p.Ratio[1], cthm = p.Cthm,
              rpolarz = p.Rpolarz;
  if (!Read_Data(std::string(10, 'f'), {p.Lambda1, p.Lambda2, ratio, p.Bkpos, p.Wdt, p.Cthm, p.muR[0],
                                        p.AsyLim, p.Rpolarz, p.muR[1]}))
    return false;
  if (given.Wave) {
    p.Lambda1 = lambda1;
    p.Lambda2 = lambda2;
    ratio = file_ratio;
  }
  if (given.Cthm) p.Cthm = cthm;
  if (given.Polar) p.Rpolarz = rpolarz;
  // The sign of muR picks the absorption model and is then dropped: -0.5 gives Iabscor 4 and muR
  // 0.5, while 0.5 gives 1 with ILOR 2 and 2 otherwise. From 0 to 0.0001 Iabscor stays as it was.
  if (p.muR[0] < 0.0f) {
    p.Iabscor = 4;
    p.muR[0] = -p.muR[0];
  } else if (p.muR[0] > 0.0001f) {
    p.Iabscor = pc.ILOR == 2 ? 1 : 2;
  }
  // The sign lives on in these two flags, since Ratio keeps the absolute value: -0.5 sets both and
  // leaves a share of 0.5.
  p.Ratio_Negative = ratio < 0.0f;
  pc.Lambda2_Widths = p.Ratio_Negative ? 1 : 0;
  p.Ratio = {1.0f, std::abs(ratio)};
  p.Lambda_Scale = 1.0f;
  // A second wavelength without its own muR takes the first one's, already made positive above.
  if (p.Ratio[1] > 0.0f && p.Ratio[1] < 1.0f && p.muR[1] < 1.0e-9f) p.muR[1] = p.muR[0];
  if (p.Wdt < 3.0f) p.Wdt = 3.0f;
  // The second line's share of every reflection: the profile reads it from
  // its parameter slot, refined or not.
  Pattern_Value(Pat_Ratio, ip) = p.Ratio[1];
  Read_Vary_Commands(ip);
  if (pc.Vary_Given && Has(pc.Vary_Line, "ratio")) Pattern_Code(Pat_Ratio, ip) = 1.0f;
  return true;
}

bool Read_Dispersive(std::int32_t ip) {
  Pcr_Pattern& pc = Pcr_Pat(ip);
  Pattern_Params& p = Pattern(ip);
  if (!Read_Data("ffi", {p.Bkpos, p.Wdt, p.Iabscor})) return false;
  Read_Vary_Commands(ip);
  p.Lambda1 = p.Lambda2 = 1.0f;
  p.Ratio = {1.0f, 1.0f};
  p.Lambda_Scale = 1.0f;
  if (pc.IXUNIT == 1) {
    if (std::abs(pc.JOBTYP) == 3 || pc.PL_PRF == 1) pc.PL_PRF = 3;
    // With IXUNIT 1 the profiles 7, 9, 10 and 13 are kept and another number becomes 9.
    if (pc.NPROF != 7 && pc.NPROF != 9 && pc.NPROF != 10 && pc.NPROF != 13) pc.NPROF = 9;
  }
  return true;
}

bool Read_Instruments() {
  if (Pcr.ICRYG != 0 && Pcr_Pat(1).IXUNIT != 10) {
    for (Pattern_Params& p : Patterns) {
      p.Lambda_Scale = 1.0f;
      p.Ratio[1] = 0.0f;
    }
    return true;
  }
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    const Pcr_Pattern& pc = Pcr_Pat(ip);
    // Tested before Int_Flag, so a pattern of IXUNIT 10 reads its lines whatever that flag says.
    if (pc.IXUNIT == 10) {
      if (!Read_Laue_Files(ip)) return false;
      continue;
    }
    if (pc.Int_Flag) continue;
    const bool ok = pc.IXUNIT == 1 || pc.IXUNIT == 2 ? Read_Dispersive(ip) : Read_Constant_Wavelength(ip);
    if (!ok) return false;
  }
  return true;
}

bool Read_Cycle_Lines() {
  if (Now.Single_File) {
    Pattern_Params& p = Pattern(1);
    float r[5] = {};
    if (!Read_Data("iffffffffff",
                   {Pcr.NCY, Pcr.Eps, Pcr.R_at, Pcr.R_an, Pcr.R_pr, Pcr.R_gl, r[0], r[1], r[2], r[3], r[4]}))
      return false;
    // The range values pass through r because a pattern of IXUNIT 10 already has Thmin and Thmax
    // from Read_Laue_Files, which must not be overwritten.
    if (Pcr_Pat(1).IXUNIT != 10) {
      p.Thmin = r[0];
      p.Step = r[1];
      p.Thmax = r[2];
      p.PSD = r[3];
      p.Sent0 = r[4];
    }
  } else {
    if (!Read_Data("ifffff", {Pcr.NCY, Pcr.Eps, Pcr.R_at, Pcr.R_an, Pcr.R_pr, Pcr.R_gl})) return false;
    for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
      if (Pcr_Pat(ip).Int_Flag) continue;
      Pattern_Params& p = Pattern(ip);
      if (!Read_Data("fffff", {p.Thmin, p.Step, p.Thmax, p.PSD, p.Sent0})) return false;
    }
  }
  // Eps stays as written, so that the rewritten file keeps it: the cycles
  // take one below 0.001 as 0.01.
  if (Pcr.NCY < 2) Pcr.NCY = 1;
  return true;
}

bool Read_Background_Points() {
  if (Pcr.ICRYG != 0) return true;
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    Pcr_Pattern& pc = Pcr_Pat(ip);
    Pattern_Params& p = Pattern(ip);
    if (p.Bkpos <= 0.0f) p.Bkpos = (p.Thmax - p.Thmin) * 0.5f;
    if (pc.Int_Flag) continue;
    const std::int32_t n = pc.NBCKGD;
    // A count of 2 to 5 means points only with Nba_Sign 1; from 6 on it means points with either
    // sign.
    const bool points = n >= 2 && (pc.Nba_Sign == 1 || n >= 6);
    if (points) {
      for (std::int32_t k = 1; k <= n; ++k) {
        // This index starts at 0 and Pattern_Code counts slots from 1: the first point is index 13
        // here and slot 14 below.
        std::size_t slot = static_cast<std::size_t>(12 + k);
        if (!Read_Data("fff", {p.Bck_Pos[static_cast<std::size_t>(k - 1)], p.Value[slot], p.Code[slot]}))
          return false;
        if (std::abs(p.Code[slot]) > 0.5f) p.Bkg_Points_Refined = true;
      }
    }
    const Counted_Block regions("Nex", &pc.NEXCRG);
    for (std::int32_t k = 1; k <= pc.NEXCRG; ++k) {
      const std::size_t e = static_cast<std::size_t>(k - 1);
      if (!Read_Data("ff", {p.Excl_Low[e], p.Excl_High[e]})) return false;
    }
    const std::int32_t npoints = points ? n : 0;
    if (pc.Vary_Given && Has(pc.Vary_Line, "backgd")) {
      for (std::int32_t k = 1; k <= npoints; ++k) {
        float& code = Pattern_Code(13 + k, ip);
        const float pos = p.Bck_Pos[static_cast<std::size_t>(k - 1)];
        // The VARY word does not free points inside an excluded region, bounds included: with a
        // region from 20 to 30, a point at 30 keeps its zero code. A code of 0.05 or more in size
        // stays as written.
        bool excluded = false;
        for (std::int32_t e = 0; e < pc.NEXCRG; ++e)
          excluded = excluded || (pos >= p.Excl_Low[static_cast<std::size_t>(e)] &&
                                  pos <= p.Excl_High[static_cast<std::size_t>(e)]);
        if (std::abs(code) < 0.05f && !excluded) code = 1.0f;
      }
      p.Bkg_Points_Refined = true;
    }
    // FIX is applied after VARY, so a background named in both ends up fixed.
    if (pc.Fix_Given && Has(pc.Fix_Line, "backgd")) {
      for (std::int32_t k = 1; k <= npoints; ++k) Pattern_Code(13 + k, ip) = 0.0f;
      p.Bkg_Points_Refined = false;
    }
  }
  return true;
}

// Why the table of scattering entry s of pattern ip, read from line
// entry_line of the file, could not be read: one line told before the one
// naming the line that failed.
void Explain_Entry_Table(std::int32_t ip, std::int32_t s, std::int32_t entry_line, const Scatt_Tables& e) {
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const bool neutron = Is_Neutron(pc.JOBTYP);
  const std::string radiation = neutron ? "neutron" : std::abs(pc.JOBTYP) == 4 ? "electron" : "X-ray";
  Insert_Before_Line_Number(" Nsc entry " + std::to_string(s) + " of pattern " + std::to_string(ip) + " (" +
                            std::string(vdl::Used(e.Scat_Symbol)) + ", line " + std::to_string(entry_line) +
                            "), type " + std::to_string(e.Scat_Type) + ": on " + radiation + " data " +
                            (pc.NSCAT < 0 ? "a table ended by -100" : "9 coefficients") + " must follow; " +
                            (neutron ? "type 0 gives the lengths alone" : "type 2 gives f' and f'' alone"));
}

// The size of NSCAT gives the number of entries and its sign the form of their tables. A table
// follows an entry unless its type says that the values on the line are enough.
bool Read_Scattering_Entries() {
  for (std::int32_t ip = 1; ip <= Dim.NPATT; ++ip) {
    const Pcr_Pattern& pc = Pcr_Pat(ip);
    if (pc.NSCAT == 0) continue;
    const std::int32_t n = std::abs(pc.NSCAT);
    if (n > Max_Scatt_Species) {
      Reader_Error(100, " Too many scattering factors (Nsc) for Pattern#" + I_Field(ip, 3) +
                            ", at most 16: " + std::to_string(pc.NSCAT));
      return false;
    }
    for (std::int32_t s = 1; s <= n; ++s) {
      Scatt_Tables& e = Scatt(ip, s);
      // Cleared first, because N_Extra counts up from what it finds here.
      e = Scatt_Tables{};
      if (!Read_Data("4ffi", {records::Target(e.Scat_Symbol, 4), e.Scat_Val1, e.Scat_Val2, e.Scat_Type}))
        return false;
      const std::int32_t entry_line = fmt::FindFMT_Line;
      bool first_table_line = true;
      // The first line of the table tells, when it cannot be read, which
      // entry asked for it.
      const auto table_line = [&](bool read) {
        if (!read && first_table_line) Explain_Entry_Table(ip, s, entry_line, e);
        first_table_line = false;
        return read;
      };
      // On neutron data type 0 ends the entry at its own line; on other radiation the table is
      // still read.
      if (e.Scat_Type == 0) {
        if (Is_Neutron(pc.JOBTYP)) continue;
        fmt::To_Lower(e.Scat_Symbol);
      }
      if (e.Scat_Type == 2) continue;
      if (pc.NSCAT < 0) {
        for (std::int32_t m = 0; m < Max_Table_Pairs; ++m) {
          float x = 0.0f, y = 0.0f;
          if (!table_line(Read_Data("ff", {x, y}))) return false;
          // An abscissa of -100 closes the table and is not stored, so Scat_Npts counts the real
          // pairs.
          if (std::abs(x + 100.0f) < 1.0e-4f) break;
          e.Scat_Abscissa[static_cast<std::size_t>(m)] = x;
          e.Scat_Table_Value[static_cast<std::size_t>(m)] = y;
          e.Scat_Npts = m + 1;
        }
        continue;
      }
      for (;;) {
        std::array<float, 9> c{};
        if (!table_line(Read_Data("fffffffff", {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]})))
          return false;
        // The third value tells two kinds of line apart. At zero the line is an extra pair, as 0.1
        // 5.2 followed by zeros, and reading goes on; otherwise its nine values are the
        // coefficients and close the entry.
        if (std::abs(c[2]) >= 1.0e-6f) {
          for (std::size_t k = 0; k < 9; ++k) e.Scat_Table_Value[k] = c[k];
          break;
        }
        if (e.N_Extra >= Max_Table_Pairs) {
          Reader_Error(100, " Too many scattering factor entries ");
          return false;
        }
        e.Extra_Abscissa[static_cast<std::size_t>(e.N_Extra)] = c[0];
        e.Extra_Value[static_cast<std::size_t>(e.N_Extra)] = c[1];
        ++e.N_Extra;
      }
    }
  }
  return true;
}

}  // namespace

// Stopping at the first failure keeps later groups from reading lines out of step with the file.
void Read_Instrument_Lines() {
  if (Read_Instruments() && Read_Cycle_Lines() && Read_Background_Points()) Read_Scattering_Entries();
}

}  // namespace qd::pcr_reader::detail
