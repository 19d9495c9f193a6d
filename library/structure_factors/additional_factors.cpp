/*
 * Collects scattering data given in text lines and stores it as a species table with one row per
 * accepted line. The reader looks for three line prefixes, gathers the parsed lines in a temporary
 * list, and sizes the output arrays through the allocator once the count is known. The output
 * therefore stays empty when a line cannot be read or there are too many of them.
 */
#include "vdl/structure_factors/additional_factors.hpp"

#include <algorithm>
#include <array>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::structure_factors {

void Allocate_Scattering_Species(int32_t n, Scattering_Species& species) {
  species = Scattering_Species{};
  const auto count = static_cast<std::size_t>(std::max(0, n));
  species.Num_Species = n;
  species.Symb.assign(count, "");
  species.Br.assign(count, 0.0f);
  species.Bi.assign(count, 0.0f);
  species.Delta_Fprime.assign(count, 0.0f);
  species.Delta_Fdprime.assign(count, 0.0f);
  species.Xcoef.assign(count, Xray_Form{});
}

namespace {

struct Entry {
  std::string Symbol;
  float Br = 0.0f, Bi = 0.0f, Fp = 0.0f, Fpp = 0.0f;
  std::array<float, 9> Coeff{};
};

}  // namespace

void Read_Additional_Scatt_Factors(const vdl::structure_io::File_Lines& lines, Scattering_Species& add,
                                   bool& ok, std::string& mess, std::size_t mess_length) {
  add = Scattering_Species{};
  ok = true;
  mess.clear();
  struct Kind {
    std::string_view Prefix;
    int32_t Values;
    std::string_view Message;
  };
  static constexpr std::array<Kind, 3> kinds{{
      {"B_", 2, "Error reading scattering length on line containing: "},
      {"DELT_", 2, "Error reading anomalous scattering terms on line containing: "},
      {"XCOEFF_", 9, "Error reading X-ray scattering coefficients on line containing: "},
  }};
  std::vector<Entry> entries;
  int32_t n = 0;
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, lines.N_Lines)),
                                           lines.Lines.size());
  for (std::size_t l = 0; l < count; ++l) {
    std::string_view raw = lines.Lines[l];
    while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
    // The cut to 132 characters comes after the leading blanks are dropped, so indentation does
    // not use up the width.
    const std::string line = vdl::Trimmed(raw.substr(0, std::min<std::size_t>(132, raw.size())),
                                          vdl::Trim::Trailing);
    // Seven characters cover the longest prefix, XCOEFF_. Only this copy is in upper case, so the
    // symbol is later taken as typed.
    const std::string upper = vdl::strings::Upper_Copy(line.substr(0, 7));
    for (const Kind& kind : kinds) {
      if (upper.compare(0, kind.Prefix.size(), kind.Prefix) != 0) continue;
      ++n;
      const std::size_t blank = std::min(line.find(' '), line.size());
      Entry e;
      const std::size_t start = kind.Prefix.size();
      // For "DELT_Fe 0.3 0.8" the prefix ends at 5 and the first blank is at 7, so the symbol is
      // Fe and the text from the blank onwards is read as the values.
      e.Symbol = blank > start ? line.substr(start, std::min<std::size_t>(4, blank - start)) : "";
      std::array<float, 9> v{};
      std::vector<records::Target> targets;
      for (int32_t k = 0; k < kind.Values; ++k) targets.emplace_back(v[static_cast<std::size_t>(k)]);
      const std::string values = blank < line.size() ? line.substr(blank) : "";
      if (records::Read_List(values, targets) != 0) {
        ok = false;
        mess = (std::string(kind.Message) + line).substr(0, mess_length);
        return;
      }
      if (kind.Values == 9) {
        e.Coeff = v;
      } else if (kind.Prefix == "B_") {
        e.Br = v[0];
        e.Bi = v[1];
      } else {
        e.Fp = v[0];
        e.Fpp = v[1];
      }
      // Storing stops at the limit but counting goes on, so the check after the loop can still see
      // the excess.
      if (n <= Max_Additional_Factors) entries.push_back(e);
      break;
    }
  }
  if (n > Max_Additional_Factors) {
    ok = false;
    mess = ("The number of additional scattering factors is limited to " +
            records::Write_Formatted("(I3)", {Max_Additional_Factors}).front() + " !!!")
               .substr(0, mess_length);
    return;
  }
  if (n == 0) return;
  Allocate_Scattering_Species(n, add);
  // A line fills its own kind of data and leaves zeros elsewhere; two lines for one symbol make
  // two rows, not a merged one.
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries[k];
    add.Symb[k] = e.Symbol;
    add.Br[k] = e.Br;
    add.Bi[k] = e.Bi;
    add.Delta_Fprime[k] = e.Fp;
    add.Delta_Fdprime[k] = e.Fpp;
    add.Xcoef[k].Symbol = e.Symbol;
    // The nine values of an XCOEFF_ line are a1 to a4, then b1 to b4, then c, so the fifth value
    // lands in b[0].
    for (std::size_t i = 0; i < 4; ++i) {
      add.Xcoef[k].a[i] = e.Coeff[i];
      add.Xcoef[k].b[i] = e.Coeff[i + 4];
    }
    add.Xcoef[k].c = e.Coeff[8];
  }
}

}  // namespace vdl::structure_factors
