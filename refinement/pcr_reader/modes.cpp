// The symmetry-mode block of a phase with |Jbt| = 6: the polarisation
// vectors (and for Jbt = -6 the magnetic basis vectors), the amplitude
// flags, the optional amplitude limits and the amplitudes, which become
// further parameters of the phase after slot 97.
#include <algorithm>
#include <cstdlib>

#include "qd/pcr_reader/amplitude_flags.hpp"
#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"

namespace qd::pcr_reader {

// Turns the numbers after the amplitude count into one flag for each amplitude. The first number
// selects the form: a small one means the flags are written out directly, n or -n sets them all to
// 1 or 0, another negative sets them all to -1, and another positive f announces a list of f
// signed amplitude numbers.
bool Decode_Amplitude_Flags(std::int32_t n, std::span<const std::int32_t> values,
                            std::vector<std::int32_t>& flags, std::int32_t* bad) {
  flags.assign(Max_Flags, 0);
  n = std::clamp(n, 0, Max_Flags);
  // Values beyond the n-th are ignored, and the same limit bounds the list lookup below, so
  // neither reads past the span.
  const std::size_t given = std::min(
      {values.size(), static_cast<std::size_t>(n), static_cast<std::size_t>(Max_Amplitude_Values)});
  std::copy_n(values.begin(), given, flags.begin());
  // A row of zeros is treated as if it began with -3. For n = 5 that sets the five flags to -1,
  // but for n = 3 it equals -n and sets them to 0.
  if (std::all_of(flags.begin(), flags.end(), [](std::int32_t x) { return x == 0; })) flags[0] = -3;
  const std::int32_t f = flags[0];
  const auto first_n = [&](std::int32_t x) { std::fill_n(flags.begin(), n, x); };
  // From -2 to 2 the first number is itself a flag, and the values copied above already are the
  // result. A list therefore cannot be announced with a length of 1 or 2.
  if (std::abs(f) <= 2) return true;
  if (f == n) return first_n(1), true;
  if (f == -n) return first_n(0), true;
  // Amplitudes that the list does not name keep -1. With n = 6 and the values 3 1 -2 4 0 0, the
  // list is 1, -2, 4 and the flags become 1 0 -1 1 -1 -1.
  first_n(-1);
  if (f < 0) return true;
  for (std::int32_t i = 1; i <= f; ++i) {
    const std::int32_t e = static_cast<std::size_t>(i) < given ? values[static_cast<std::size_t>(i)] : 0;
    // The list must end within the given values. With n = 4 and a first number of 6, i = 4 finds
    // no value left and bad becomes 5, counted from 1 with the first number included.
    if (static_cast<std::size_t>(i) >= given || std::abs(e) > Max_Flags) {
      if (bad) *bad = i + 1;
      return false;
    }
    // The sign gives the flag, 1 for positive and 0 for negative, and the size gives the
    // amplitude; a zero entry is skipped.
    if (e != 0) flags[static_cast<std::size_t>(std::abs(e) - 1)] = e > 0 ? 1 : 0;
  }
  return true;
}

}  // namespace qd::pcr_reader

namespace qd::pcr_reader::detail {

namespace fmt = vdl::strings;

namespace {

std::string Six(std::int32_t i) { return I_Field(i, 6); }

// The count of a keyword line ("8i"), checked against the table of phase 1:
// a later mode phase may not have more vectors than the phase before it.
bool Read_Vector_Count(std::int32_t iph, std::int32_t& count,
                       std::vector<std::vector<Polarisation_Vector>>& table, std::int32_t previous) {
  std::string keyword;
  if (!Read_Data("8i", {records::Target(keyword, 8), count})) return false;
  // Phase 1 sizes the table for all phases at once, each column as long as its own count; a
  // negative count gives empty columns.
  if (iph == 1) {
    table.assign(static_cast<std::size_t>(Pcr.NPHASE),
                 std::vector<Polarisation_Vector>(static_cast<std::size_t>(std::max(count, 0))));
    return true;
  }
  // Comparing with the phase before makes the counts never rise: after 4 and 3, a third phase with
  // 4 is refused. The second test catches a table that has no column for this phase, before
  // Read_Vectors indexes it.
  if (count > previous || static_cast<std::size_t>(iph) > table.size()) {
    Reader_Error(
        100, " Allocation problem: The first phase must have the highest number of modes! ",
        " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) ");
    return false;
  }
  return true;
}

// Relies on Read_Vector_Count having accepted count first, since the column is indexed here
// without a further check.
bool Read_Vectors(std::int32_t iph, std::int32_t count, std::vector<std::vector<Polarisation_Vector>>& table,
                  std::string_view failure) {
  auto& column = table[static_cast<std::size_t>(iph - 1)];
  for (std::int32_t i = 1; i <= count; ++i) {
    Polarisation_Vector& m = column[static_cast<std::size_t>(i - 1)];
    if (!Read_Data("i6cffff", {m.Nm, records::Target(m.Atm, 6), records::Target(m.Irrep, 12), m.V[0], m.V[1],
                               m.V[2], m.Coeff})) {
      Append_Message(std::string(failure) + Six(i));
      return false;
    }
    m.Atm = std::string(vdl::Used(m.Atm));
    m.Irrep = std::string(vdl::Used(m.Irrep));
  }
  return true;
}

// The optional "Max_Amplitude" line: read whole, comment or not; any other
// line (or the end of the file) is left for the amplitudes.
void Read_Max_Amplitude(float& value, bool& given) {
  std::string line;
  if (Take_Line(line) != records::Ok) {
    given = false;
    return;
  }
  // Only the search uses the lower-case copy; the number is then read from the original line at
  // the same position.
  std::string lower = line;
  fmt::To_Lower(lower);
  const std::size_t at = lower.find("max_amplitude");
  if (at == std::string::npos) {
    given = false;
    Give_Back();
    return;
  }
  given = true;
  // 13 is the length of "max_amplitude". When no number can be read after the keyword, the limit
  // becomes 2.
  if (!Read_Free(std::string_view(line).substr(at + 13), {value})) value = 2.0f;
}

bool Read_Amplitudes(std::int32_t iph, std::int32_t from, std::int32_t count, std::string_view failure) {
  Phase_Control& ph = Phase(iph);
  for (std::int32_t i = 1; i <= count; ++i) {
    // The from argument is the number of amplitudes already stored, so a second group follows the
    // first without a gap: with from = 4 its first amplitude takes slot 102. Values and codes go
    // to pattern 1.
    const std::int32_t k = 97 + from + i;
    if (k > Phase_Slots) {
      Reader_Error(100, " Too many amplitudes ! Maximum number: " + Six(Phase_Slots - 97));
      return false;
    }
    std::string& name = ph.Further_Labels[static_cast<std::size_t>(k - 1)];
    if (!Read_Data("eff", {records::Target(name, Further_Label_Length), Phase_Value(iph, k, 1),
                           Phase_Code(iph, k, 1)})) {
      Append_Message(std::string(failure) + Six(i));
      return false;
    }
    name = std::string(vdl::Used(name));
  }
  return true;
}

bool Read_Flags(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  std::string keyword;
  std::array<std::int32_t, Max_Amplitude_Values> v{};
  std::vector<records::Target> t = {records::Target(keyword, 8), ph.N_amplitudes};
  for (std::int32_t& x : v) t.emplace_back(x);
  std::string line;
  // The mask is the eight-character keyword, one integer for the count and Max_Amplitude_Values
  // integers for v, in the order of the targets. The text of the line is kept for the error
  // message below.
  if (!Read_Data_Span("8" + std::string(Max_Amplitude_Values + 1, 'i'), t, &line)) return false;
  const std::int32_t n = ph.N_amplitudes;
  if (n < 0 || n > Max_Atoms) {
    Reader_Error(100, " Number of amplitudes " + std::to_string(n) + " outside 0.." +
                          std::to_string(Max_Atoms) + " in the line: " + vdl::Fit(line, 60));
    return false;
  }
  std::vector<std::int32_t> flags;
  std::int32_t bad = 0;
  if (!Decode_Amplitude_Flags(n, v, flags, &bad)) {
    Reader_Error(100,
                 " The list of refined amplitudes runs past the values given or names an amplitude beyond " +
                     std::to_string(Max_Atoms) + " (value " + std::to_string(bad) + " after the count)");
    return false;
  }
  std::copy(flags.begin(), flags.end(), ph.Amplitude_Flags.begin());
  // Furth starts as the number of ordinary amplitudes; Read_Mode_Amplitudes adds the magnetic ones
  // later.
  ph.Furth = n;
  return true;
}

// Every record names one of the count amplitudes read after it (a block
// without amplitudes moves nothing and is not checked).
bool Check_Mode_Numbers(std::int32_t iph, const std::vector<std::vector<Polarisation_Vector>>& table,
                        std::int32_t records, std::int32_t count, std::string_view what) {
  if (count == 0) return true;
  const auto& column = table[static_cast<std::size_t>(iph - 1)];
  for (std::int32_t i = 1; i <= records && static_cast<std::size_t>(i) <= column.size(); ++i) {
    // Nm counts from 1 within its own group, so a magnetic record is checked against the magnetic
    // count alone and not against the slot number.
    const std::int32_t nm = column[static_cast<std::size_t>(i - 1)].Nm;
    if (nm < 1 || nm > count) {
      Reader_Error(100, " The" + std::string(what) + "record " + std::to_string(i) + " of atom " +
                            column[static_cast<std::size_t>(i - 1)].Atm + " names amplitude " +
                            std::to_string(nm) + ", outside 1.." + std::to_string(count));
      return false;
    }
  }
  return true;
}

}  // namespace

// The vectors come before the counts of the amplitudes they refer to, so their mode numbers can be
// checked only after the amplitudes are read. Any failure returns at once and leaves what was
// stored until then in the phase.
bool Read_Mode_Amplitudes(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  Pcr.Mode_Phase_Present = true;
  const std::int32_t previous = iph > 1 ? Phase(iph - 1).N_vector_modes : 0;
  if (!Read_Vector_Count(iph, ph.N_vector_modes, Vector_Modes, previous)) return false;
  if (ph.N_vector_modes < 1) {
    Reader_Error(100, " Number of vector modes equal to ZERO ! ");
    return false;
  }
  if (!Read_Vectors(iph, ph.N_vector_modes, Vector_Modes,
                    " Is the number of given polarisation vectors correct? Reading pol.vec. # "))
    return false;
  if (ph.Jbt == -6) {
    const std::int32_t previous_magnetic = iph > 1 ? Phase(iph - 1).N_magnetic_modes : 0;
    // Zero magnetic vectors are accepted, unlike zero vector modes above, and a negative count
    // reads none.
    if (!Read_Vector_Count(iph, ph.N_magnetic_modes, Magnetic_Modes, previous_magnetic) ||
        !Read_Vectors(iph, std::max(ph.N_magnetic_modes, 0), Magnetic_Modes,
                      " Is the number of given magnetic polarisation vectors correct? Reading mag.vec. # "))
      return false;
  }
  // This must precede the amplitudes, because it sets both N_amplitudes and the starting value of
  // Furth.
  if (!Read_Flags(iph)) return false;
  Read_Max_Amplitude(ph.Max_Amplitude, ph.Max_Amplitude_Given);
  const std::int32_t n = ph.N_amplitudes;
  if (!Read_Amplitudes(iph, 0, n, " Is the number of given amplitudes correct? Reading amplitude # "))
    return false;
  // Set here for phases that end with the ordinary amplitudes; for Jbt = -6 it is set again once
  // the magnetic ones are in.
  ph.Last_Further_Slot = 97 + n;
  if (!Check_Mode_Numbers(iph, Vector_Modes, ph.N_vector_modes, n, " vector mode ")) return false;
  if (ph.Jbt != -6) return true;
  std::string keyword;
  if (!Read_Data("8i", {records::Target(keyword, 8), ph.N_magnetic_amplitudes})) return false;
  const std::int32_t m = ph.N_magnetic_amplitudes;
  if (m < 0) {
    Reader_Error(100, " Number of magnetic amplitudes " + std::to_string(m) + " below 0");
    return false;
  }
  // With n = 4 and m = 2, Furth becomes 6: the ordinary amplitudes hold slots 98 to 101, the
  // magnetic ones 102 and 103, and the last further slot is 103.
  ph.Furth += m;
  Read_Max_Amplitude(ph.Max_Mag_Amplitude, ph.Max_Mag_Amplitude_Given);
  if (!Read_Amplitudes(iph, n, m,
                       " Is the number of given magnetic amplitudes correct? Reading amplitude # "))
    return false;
  ph.Last_Further_Slot = 97 + ph.Furth;
  return Check_Mode_Numbers(iph, Magnetic_Modes, ph.N_magnetic_modes, m, " magnetic mode ");
}

}  // namespace qd::pcr_reader::detail
