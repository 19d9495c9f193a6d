#include "vdl/magnetic/magnetic_pcr.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/magnetic/magnetic_group_db.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace vdl::magnetic {

namespace {

// Bounds of the explicit form's counts: a reduced set with its primed
// copies, and the centring vectors a lattice can have.
constexpr int32_t Max_Reduced_Ops = 192;
constexpr int32_t Max_Translations = 191;

// Line i (1-based) shifted left, whole, a tab read as a blank; blank past
// the end of lines.
std::string Line(std::span<const std::string> lines, int32_t i) {
  if (i < 1 || static_cast<std::size_t>(i) > lines.size()) return {};
  std::string s = lines[static_cast<std::size_t>(i - 1)];
  std::replace(s.begin(), s.end(), '\t', ' ');
  const std::size_t k = s.find_first_not_of(' ');
  if (k == std::string::npos) return {};
  return std::string(vdl::Used(std::string_view(s).substr(k)));
}

bool Has(std::string_view line, std::string_view key) { return line.find(key) != std::string_view::npos; }

// The part of line after key, up to "<--" (or the end when with_arrow is
// false and there is none).
std::string After_Key(std::string_view line, std::string_view key) {
  const std::size_t k = line.find(key);
  return k == std::string_view::npos ? std::string() : std::string(line.substr(k + key.size()));
}

std::string Up_To_Arrow(std::string_view s) {
  const std::size_t a = s.find("<--");
  return a == std::string_view::npos ? std::string() : std::string(s.substr(0, a));
}

// The text before a "<--" comment, or the whole text without one.
std::string Before_Comment(std::string_view s) { return std::string(s.substr(0, s.find("<--"))); }

void Database_Form(std::span<const std::string> lines, int32_t first, Magnetic_Space_Group_Type& group) {
  const std::string id = Line(lines, first);
  if (!Has(id, "Magnetic Space")) {
    Set_Err_Magnetic_Symmetry(" The Magnetic Space Group symbol is not provided in the PCR file! ");
    return;
  }
  const std::string key = vdl::Fit(id.substr(0, id.find(' ')), 20);
  const std::string set_line = Line(lines, first + 1);
  if (!Has(set_line, "Transform from standard:")) {
    Set_Err_Magnetic_Symmetry(" The transformation from standard is needed even if it is: a,b,c;0,0,0 ");
    return;
  }
  std::string setting;
  const std::string rest = After_Key(set_line, "Transform from standard:");
  if (Has(rest, "<--")) {
    setting = vdl::Trimmed(Up_To_Arrow(rest), vdl::Trim::Both);
  } else {
    setting = vdl::Trimmed(rest, vdl::Trim::Both);
    setting = setting.substr(0, setting.find(' '));
  }
  std::string parent;
  const std::string par = Line(lines, first + 2);
  if (Has(par, "Parent space group:") && Has(par, "IT_number:")) {
    const std::string after = After_Key(par, "Parent space group:");
    const std::size_t it = after.find("IT_number:");
    std::string symbol = it == std::string::npos ? std::string()
                                                 : vdl::Trimmed(after.substr(0, it), vdl::Trim::Both);
    parent = symbol + " " + Up_To_Arrow(After_Key(par, "IT_number:"));
  }
  const std::string from = Line(lines, first + 3);
  if (Has(from, "Transform from Parent:"))
    parent += "  " + Up_To_Arrow(After_Key(from, "Transform from Parent:"));
  if (vdl::Trimmed(parent, vdl::Trim::Both).empty())
    Set_Magnetic_Space_Group_DB(key, setting, group);
  else
    Set_Magnetic_Space_Group_DB(key, setting, group, parent);
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (true) {
    i = s.find_first_not_of(' ', i);
    if (i == std::string_view::npos) break;
    const std::size_t j = s.find(' ', i);
    out.emplace_back(s.substr(i, j - i));
    if (j == std::string_view::npos) break;
    i = j;
  }
  return out;
}

// Free-format numbers of a line, as every line of numbers is read: the
// empty text when they are all there as written, else the refusal naming
// the field of name at fault (a word, nan, a decimal comma, a number after
// them, fewer values).
std::string Numbers(std::string_view line, std::span<const records::Target> t, std::string_view name) {
  strings::Values_Read r;
  if (strings::Judge_Line_Values(line, t, true, r) == strings::Line_Verdict::Read) return {};
  const std::string why = strings::Text_Values_Refusal(line, t, name);
  return why.empty() ? std::string(name) + " do not read as written" : why;
}

// A time inversion as written: +1 or -1, one value alone.
std::optional<int32_t> Time_Inversion(std::string_view text) {
  int32_t v = 0;
  if (!strings::Read_One_Value(text, v) || (v != 1 && v != -1)) return std::nullopt;
  return v;
}

// A BNS number as written: the number of the group's family, a point and
// the number of the group in it ("12.60").
bool Is_BNS_Number(std::string_view text) {
  const std::size_t dot = text.find('.');
  auto digits = [](std::string_view d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return dot != std::string_view::npos && digits(text.substr(0, dot)) && digits(text.substr(dot + 1));
}

enum class Moment_Style { Derived, Uvw, Mcif };

// The BNS symbol and number of the group from the line that names it (ms:
// where "Magnetic Space" starts); false, the error set, for a number that
// is none.
bool Read_Group_Symbol(const std::string& id, std::size_t ms, Magnetic_Space_Group_Type& g) {
  const std::size_t nb = id.find("number:");
  if (nb != std::string::npos) {
    g.BNS_Symbol = vdl::Fit(id.substr(0, nb), Group_Symbol_Length);
    const std::size_t from = nb + 7;
    const std::size_t to = ms >= 4 ? ms - 3 : 0;  // room for a "<--" marker
    const std::string number = to > from
                                   ? vdl::Trimmed(Before_Comment(id.substr(from, to - from)), vdl::Trim::Both)
                                   : std::string();
    if (!number.empty() && !Is_BNS_Number(number)) {
      Set_Err_Magnetic_Symmetry(" The BNS number of the magnetic group, '" + number +
                                "', is no number of the form 12.60: " + std::string(vdl::Used(id)));
      return false;
    }
    // The number as written, whatever blanks stand around it.
    g.BNS_Number = vdl::Fit(number, Group_Number_Text_Length);
  } else {
    g.BNS_Symbol = vdl::Fit(
        vdl::Trimmed(Up_To_Arrow(id.substr(0, ms)).empty() ? id.substr(0, ms) : Up_To_Arrow(id.substr(0, ms)),
                     vdl::Trim::Both),
        Group_Symbol_Length);
  }
  return true;
}

// The counts of the group after N_Clat: reduced operators, centring code,
// centring and anti-centring translations.
struct Group_Counts {
  int32_t nsym = 0, code = 0, ncen = 0, nanti = 0;
};

// The settings and the counts of the group from the lines first + 1..last;
// next: the line after the counts. False, the error set, for wrong counts.
bool Read_Group_Header(std::span<const std::string> lines, int32_t first, int32_t last,
                       Magnetic_Space_Group_Type& g, Group_Counts& counts_read, int32_t& next) {
  int32_t &nsym = counts_read.nsym, &code = counts_read.code, &ncen = counts_read.ncen,
          &nanti = counts_read.nanti;
  for (int32_t i = first + 1; i <= last; ++i) {
    const std::string line = Line(lines, i);
    if (Has(line, "Transform to standard:"))
      g.Transform_To_Standard = vdl::Fit(
          vdl::Trimmed(Before_Comment(After_Key(line, "Transform to standard:")), vdl::Trim::Both),
          Transform_Text_Length);
    if (Has(line, "Parent Space Group:")) {
      const std::string rest = After_Key(line, "Parent Space Group:");
      const std::size_t it = rest.find("IT_number:");
      if (it != std::string::npos) {
        g.Parent_Symbol = vdl::Fit(vdl::Trimmed(rest.substr(0, it), vdl::Trim::Both), Parent_Symbol_Length);
        // The parent's number as written: one that is no whole number is
        // no group.
        const std::string number = vdl::Trimmed(Before_Comment(rest.substr(it + 10)), vdl::Trim::Both);
        const std::optional<int32_t> n = detail::Read_Free_Integer(number);
        if (!n || number.find_first_of(" ,") != std::string::npos) {
          Magnetic_PCR_Fault_Line = i;
          Set_Err_Magnetic_Symmetry(" The IT_number of the parent group, '" + number +
                                    "', is no whole number: " + line);
          return false;
        }
        g.Parent_Number = *n;
      } else {
        g.Parent_Symbol = vdl::Fit(vdl::Trimmed(Before_Comment(rest), vdl::Trim::Both), Parent_Symbol_Length);
      }
    }
    if (Has(line, "Transform from Parent:"))
      g.Transform_From_Parent = vdl::Fit(
          vdl::Trimmed(Before_Comment(After_Key(line, "Transform from Parent:")), vdl::Trim::Both),
          Transform_Text_Length);
    if (Has(line, "N_Clat")) {
      std::array<int32_t, 4> counts{};
      const std::string count_line = Line(lines, i + 1);
      const records::Target t[] = {counts[0], counts[1], counts[2], counts[3]};
      std::string why = Numbers(count_line, t, "the counts after N_Clat");
      // Nsym, Cen, N_Clat and N_Ant, each within its bounds.
      const std::array<int32_t, 4> high = {Max_Reduced_Ops, 2, Max_Translations, Max_Translations + 1};
      for (std::size_t k = 0; why.empty() && k < high.size(); ++k)
        if (counts[k] < 0 || counts[k] > high[k])
          why = "field " + std::to_string(k + 1) + " of the counts after N_Clat, " +
                std::to_string(counts[k]) + ", is not within 0.." + std::to_string(high[k]);
      if (!why.empty()) {
        Magnetic_PCR_Fault_Line = i + 1;
        Set_Err_Magnetic_Symmetry(" Wrong counts in the PCR file: " + why);
        return false;
      }
      nsym = counts[0];
      code = counts[1];
      ncen = counts[2];
      nanti = counts[3];
      next = i + 2;
      break;
    }
  }
  return true;
}

// A translation block of count vectors from the line after its header (the
// first from next on) into vectors from offset; next: the line after it.
// False, with message or the faulty line, when it is missing or short.
bool Read_Translation_Block(std::span<const std::string> lines, int32_t last, std::string_view header,
                            std::string_view message, std::vector<Vec3R>& vectors, std::size_t offset,
                            int32_t count, int32_t& next) {
  // "Centring vectors" is also part of the anti-centring header.
  auto is_header = [&](const std::string& line) {
    return Has(line, header) && (header == "Anti-Centring vectors" || !Has(line, "Anti-Centring vectors"));
  };
  int32_t h = next;
  while (h <= last && !is_header(Line(lines, h))) ++h;
  if (h > last) {
    Set_Err_Magnetic_Symmetry(message);
    return false;
  }
  for (int32_t j = 1; j <= count; ++j) {
    const std::string line = Line(lines, h + j);
    std::array<float, 3> v{};
    const records::Target t[] = {v[0], v[1], v[2]};
    const std::string why = h + j > last ? std::string("the vector is missing")
                                         : Numbers(line, t, "the vector");
    if (!why.empty()) {
      Magnetic_PCR_Fault_Line = std::min(h + j, last);
      Set_Err_Magnetic_Symmetry(" Error reading a translation vector: " + why);
      return false;
    }
    vectors[offset + static_cast<std::size_t>(j - 1)] = {v[0], v[1], v[2]};
  }
  next = h + count + 1;
  return true;
}

// Operator n (at k = n - 1) of the reduced set from the words w of its
// line, in the layout (2 to 4 words) and moment style of the block; false,
// the error set, for an unreadable time inversion.
bool Read_Operator_Line(const std::string& line, std::vector<std::string>& w, std::size_t layout,
                        Moment_Style style, bool mcif_form, int32_t n, Magnetic_Space_Group_Type& g,
                        std::vector<int32_t>& tinv) {
  const auto k = static_cast<std::size_t>(n - 1);
  std::string op_text, mom_text;
  std::optional<int32_t> read_tinv;
  auto time_error = [&](const std::string& written) {
    Set_Err_Magnetic_Symmetry(" The time inversion, '" + written +
                              "', is not +1 or -1: " + std::string(vdl::Used(line)));
  };
  if (layout == 2) {
    const std::string word = w.empty() ? std::string() : w[0];
    std::string written;
    vdl::symmetry::Split_Trailing_Number(word, op_text, written);
    read_tinv = Time_Inversion(written);
    if (!read_tinv) {
      time_error(written);
      return false;
    }
  } else {
    op_text = !w.empty() ? w[0] : std::string();
    mom_text = w.size() > 1 ? w[1] : std::string();
    if (layout == 4) {
      const std::string written = w.size() > 2 ? w[2] : std::string();
      read_tinv = Time_Inversion(written);
      if (!read_tinv) {
        time_error(written);
        return false;
      }
    }
  }
  g.Sym_Op_Texts[k] = vdl::Fit(op_text, Mag_Op_Text_Length);
  if (!mom_text.empty()) g.Mag_Op_Texts[k] = vdl::Fit(mom_text, Mag_Op_Text_Length);
  Rot3 R{};
  Vec3R t{};
  vdl::symmetry::Read_Op_String(op_text, 1, R, &t, false);
  g.Sym_Ops[k] = {R, t};
  Rot3 M{};
  if (style == Moment_Style::Derived || layout == 2) {
    M = detail::Scaled(R, detail::Wrapped_Product(detail::Det(R), read_tinv.value_or(1)));
  } else {
    std::string text = mom_text;
    if (style == Moment_Style::Mcif) {
      std::string u;
      for (char c : text) {
        if (c == 'm' || c == 'M' || c == ' ') continue;
        if (c == 'x' || c == 'X')
          c = 'u';
        else if (c == 'y' || c == 'Y')
          c = 'v';
        else if (c == 'z' || c == 'Z')
          c = 'w';
        u += c;
      }
      text = u;
    }
    int32_t ignored = 0;
    vdl::symmetry::Read_Sym_Op_Text(text + ",0.0", M, ignored);
  }
  int32_t sign = 1;
  const std::string mag_text = vdl::symmetry::Get_MagOp_Text(R, M, t, mcif_form, &sign, 132);
  g.Mag_Ops[k] = {M, static_cast<float>(sign)};
  tinv[k] = sign;
  if (mcif_form) {
    const auto words = Words(mag_text);
    g.Mag_Op_Texts[k] = words.size() > 1 ? vdl::Fit(words[1], Mag_Op_Text_Length) : std::string();
  } else {
    const std::size_t a = mag_text.find(';');
    const std::size_t b = mag_text.rfind(')');
    g.Mag_Op_Texts[k] = a != std::string::npos && b != std::string::npos && b > a
                            ? vdl::Fit(mag_text.substr(a + 1, b - a - 1), Mag_Op_Text_Length)
                            : std::string();
  }
  return true;
}

// The reduced set of nsym operators from line next on; false, the error
// set, when a line is wrong or operators are missing.
bool Read_Reduced_Set(std::span<const std::string> lines, int32_t next, int32_t last, int32_t nsym,
                      bool uvw_texts, Magnetic_Space_Group_Type& g) {
  const auto total = static_cast<std::size_t>(g.Multip);
  int32_t i = next;
  while (i <= last && Line(lines, i).starts_with('!')) ++i;
  std::vector<int32_t> tinv(total, 1);
  int32_t n = 0;
  bool mcif_form = false;
  if (i <= last) {
    const std::string head = Line(lines, i);
    const std::string body(vdl::Used(head.substr(0, head.find('!'))));
    const std::size_t layout = Words(body).size();
    if (layout < 2 || layout > 4) {
      Magnetic_PCR_Fault_Line = i;
      Set_Err_Magnetic_Symmetry(" Error in Shubnikov operator: " + std::string(vdl::Used(head)));
      return false;
    }
    Moment_Style style = Moment_Style::Derived;
    if (Has(body, "u") || Has(body, "U"))
      style = Moment_Style::Uvw;
    else if (Has(body, "mx") || Has(body, "MX"))
      style = Moment_Style::Mcif;
    mcif_form = style == Moment_Style::Mcif && !uvw_texts;
    g.Mcif_Op_Texts = mcif_form;
    for (; i <= last; ++i) {
      const std::string line = Line(lines, i);
      if (line.starts_with('!')) continue;
      std::vector<std::string> w = Words(vdl::Used(line.substr(0, line.find('!'))));
      if (w.empty()) continue;
      w.erase(w.begin());
      if (++n > nsym) break;
      if (!Read_Operator_Line(line, w, layout, style, mcif_form, n, g, tinv)) {
        Magnetic_PCR_Fault_Line = i;
        return false;
      }
    }
  }
  n = std::min(n, nsym);
  if (n < nsym) {
    Set_Err_Magnetic_Symmetry(" Only " + std::to_string(n) + " of the " + std::to_string(nsym) +
                              " symmetry operators are given in the PCR file! ");
    return false;
  }
  return true;
}

// The whole list from the reduced set of nsym operators: the inverses (code
// 2), the centring copies and the anti-translation copies.
void Complete_Operator_List(int32_t nsym, int32_t code, Magnetic_Space_Group_Type& g) {
  auto m = static_cast<std::size_t>(nsym);
  std::size_t at = m;
  auto set_texts = [&](std::size_t k) {
    g.Sym_Op_Texts[k] = vdl::Fit(vdl::symmetry::Get_Op_Text(g.Sym_Ops[k].Rotation, g.Sym_Ops[k].Translation),
                                 Mag_Op_Text_Length);
    g.Mag_Op_Texts[k] = vdl::Fit(
        Xyz_To_Moment_Text(vdl::symmetry::Get_Op_Text(g.Mag_Ops[k].Rotation, Vec3R{}), g.Mcif_Op_Texts),
        Mag_Op_Text_Length);
  };
  if (code == 2) {
    for (std::size_t j = 0; j < m; ++j, ++at) {
      Vec3R t{};
      for (std::size_t c = 0; c < 3; ++c) t[c] = -g.Sym_Ops[j].Translation[c];
      g.Sym_Ops[at] = {detail::Scaled(g.Sym_Ops[j].Rotation, -1), detail::Reduce_Mod1(t)};
      g.Mag_Ops[at] = g.Mag_Ops[j];
      set_texts(at);
    }
    m = 2 * m;
  }
  auto shifted = [&](std::size_t j, const Vec3R& L) {
    Vec3R t{};
    for (std::size_t c = 0; c < 3; ++c) t[c] = g.Sym_Ops[j].Translation[c] + L[c];
    return Sym_Op{g.Sym_Ops[j].Rotation, detail::Reduce_Mod1(t)};
  };
  for (std::size_t L = 1; L < g.Centring_Vectors.size(); ++L)
    for (std::size_t j = 0; j < m; ++j, ++at) {
      g.Sym_Ops[at] = shifted(j, g.Centring_Vectors[L]);
      g.Mag_Ops[at] = g.Mag_Ops[j];
      set_texts(at);
    }
  for (const Vec3R& A : g.Anti_Centring_Vectors)
    for (std::size_t j = 0; j < m; ++j, ++at) {
      g.Sym_Ops[at] = shifted(j, A);
      g.Mag_Ops[at] = {detail::Scaled(g.Mag_Ops[j].Rotation, -1), -g.Mag_Ops[j].Time_Inversion};
      set_texts(at);
    }
}

void Explicit_Form(std::span<const std::string> lines, int32_t first, int32_t last,
                   Magnetic_Space_Group_Type& g, bool uvw_texts) {
  const std::string id = Line(lines, first);
  const std::size_t ms = id.find("Magnetic Space");
  if (ms == std::string::npos) {
    Set_Err_Magnetic_Symmetry(" The Magnetic Space Group symbol is not provided in the PCR file! ");
    return;
  }
  if (!Read_Group_Symbol(id, ms, g)) {
    Magnetic_PCR_Fault_Line = first;
    return;
  }
  Group_Counts counts;
  int32_t next = last + 1;
  if (!Read_Group_Header(lines, first, last, g, counts, next)) return;
  // Each block below holds the lines a count of the line before next asks.
  const int32_t count_line = next - 1;
  const auto counted_by = [count_line](int32_t field) {
    Magnetic_PCR_Count_Line = field > 0 ? count_line : 0;
    Magnetic_PCR_Count_Field = field;
  };
  const int32_t nsym = counts.nsym, code = counts.code, ncen = counts.ncen, nanti = counts.nanti;
  if (nsym == 0) {
    Set_Err_Magnetic_Symmetry(" The number of symmetry operators is not provided in the PCR file! ");
    return;
  }
  g.Num_Centring = ncen + 1;
  g.Centring_Vectors.assign(static_cast<std::size_t>(ncen + 1), Vec3R{});
  if (nanti > 0) {
    g.Num_Anti_Centring = nanti;
    g.Anti_Centring_Vectors.assign(static_cast<std::size_t>(nanti), Vec3R{});
    g.Magnetic_Type = 4;
  }
  g.Centred = code > 1 ? code : 1;
  g.Num_Reduced_Ops = nsym;
  g.Multip = (g.Num_Centring + g.Num_Anti_Centring) * g.Centred * nsym;
  const auto total = static_cast<std::size_t>(g.Multip);
  g.Sym_Ops.assign(total, {});
  g.Sym_Op_Texts.assign(total, {});
  g.Mag_Ops.assign(total, {});
  g.Mag_Op_Texts.assign(total, {});

  counted_by(3);
  if (ncen > 0 && !Read_Translation_Block(lines, last, "Centring vectors",
                                          " 'Centring vectors' line is not provided in the PCR file! ",
                                          g.Centring_Vectors, 1, ncen, next))
    return;
  counted_by(4);
  if (nanti > 0 && !Read_Translation_Block(lines, last, "Anti-Centring vectors",
                                           " 'Anti-Centring vectors' line is not provided in the PCR file! ",
                                           g.Anti_Centring_Vectors, 0, nanti, next))
    return;
  counted_by(1);
  if (!Read_Reduced_Set(lines, next, last, nsym, uvw_texts, g)) return;
  counted_by(0);
  Complete_Operator_List(nsym, code, g);
}

}  // namespace

std::string Xyz_To_Moment_Text(std::string_view text, bool mcif) {
  std::string out;
  for (char c : vdl::Used(text)) {
    if (c == ' ') continue;
    if (c == 'x' || c == 'y' || c == 'z') {
      if (mcif)
        out += std::string("m") + c;
      else
        out += static_cast<char>(c == 'x' ? 'u' : (c == 'y' ? 'v' : 'w'));
    } else {
      out += c;
    }
  }
  return vdl::Fit(out, 132);
}

void Read_Magnetic_Space_Group_PCR(std::span<const std::string> lines, int32_t first, int32_t last,
                                   Magnetic_Space_Group_Type& group, std::string_view mode, bool uvw_texts) {
  group = Magnetic_Space_Group_Type{};
  Init_Magnetic_Space_Group(group);
  Magnetic_PCR_Fault_Line = 0;
  Magnetic_PCR_Count_Line = 0;
  Magnetic_PCR_Count_Field = 0;
  std::string m = vdl::strings::Lower_Copy(vdl::Trimmed(mode, vdl::Trim::Both));
  m = vdl::Fit(m, 8);
  if (m != "database")
    for (int32_t i = first; i <= last; ++i)
      if (Has(vdl::strings::Lower_Copy(Line(lines, i)), "transform from standard:")) {
        m = "database";
        break;
      }
  if (m == "pcr") {
    Explicit_Form(lines, first, last, group, uvw_texts);
  } else if (m == "vdf") {
    records::Write_Record(6, " => VDF file not yet implemented!");
  } else if (m == "database") {
    Database_Form(lines, first, group);
  }
}

}  // namespace vdl::magnetic
