#include "vdl/structure_io/cif_reader.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "vdl/cell/displacement.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/structure_io/cif_items.hpp"
#include "vdl/structure_io/internal.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::structure_io {

namespace {

// The largest occupancy a CIF may give an atom's site.
constexpr float Largest_Occupancy = 10.0f;

constexpr float Eight_Pi2 = 78.95683f;
constexpr std::string_view Mess_Atoms = " Error reading atoms";
constexpr std::string_view Mess_No_Symmetry = " => No Space Group/No Symmetry information in this file ";

// One value of a CIF: a bare word, a quoted text or a text field.
struct Token {
  std::string text;
  int32_t line = 0;
  bool quoted = false;
};

// A data name as the reader matches it: lower case, the point of a DDLm
// name ("_cell.length_a", "_atom_site.fract_x") read as the underscore of
// its CIF 1 alias ("_cell_length_a", "_atom_site_fract_x").
std::string Cif_Name(std::string_view name) {
  std::string n = strings::Lower_Copy(name);
  std::replace(n.begin(), n.end(), '.', '_');
  return n;
}

// One loop_: its data names as Cif_Name gives them and its values in file
// order.
struct Loop {
  std::vector<std::string> names;
  std::vector<Token> values;
  int32_t line = 0;      // the line of its loop_
  int32_t end_line = 0;  // the line of the token that ended it, or after the range

  int32_t Column(std::string_view name) const {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) return static_cast<int32_t>(k);
    return -1;
  }
};

// One data name outside the loops and its value (has_value false when a
// data name, a reserved word or the end of the range follows it).
struct Item {
  Token value;
  int32_t line = 0;
  bool has_value = false;
};

// The loops and items of a block, items by Cif_Name (the first of each),
// and the first fault of its syntax, which no reader takes a value past: a
// text field that is never closed, a data name given twice (as an item or
// in a loop), a loop without values. The fault names its line.
struct Block_Data {
  std::vector<Loop> loops;
  std::unordered_map<std::string, Item> items;
  std::string fault;
  int32_t fault_line = 0;

  const Item* Find(std::string_view name) const {
    const auto it = items.find(std::string(name));
    return it == items.end() ? nullptr : &it->second;
  }
};

// The values of lines[first-1 .. last-1] as CIF reads them: blank-separated
// words; a quote opens a quoted value only at the start of a word and closes
// it only before a blank or the line end (so O25' is a word); "#" at the
// start of a word opens a comment; a line beginning with ";" opens a text
// field that runs to the next such line.
// A text field that runs to the end of the range sets unclosed to the line
// it opens at.
std::vector<Token> Tokens(Lines_View lines, int32_t first, int32_t last, int32_t& unclosed) {
  std::vector<Token> out;
  unclosed = 0;
  const int32_t hi = detail::Last_In(lines, last);
  for (int32_t i = std::max(first, 1); i <= hi; ++i) {
    std::string_view line = detail::Line_At(lines, i);
    if (!line.empty() && line[0] == ';') {
      Token t{std::string(vdl::Used(line.substr(1))), i, true};
      int32_t j = i + 1;
      while (j <= hi && (detail::Line_At(lines, j).empty() || detail::Line_At(lines, j)[0] != ';')) {
        if (t.text.empty()) t.text = std::string(vdl::Used(detail::Line_At(lines, j)));
        ++j;
      }
      out.push_back(std::move(t));
      if (j > hi) {
        unclosed = i;
        break;
      }
      i = j;
      line = detail::Line_At(lines, j).substr(1);
    }
    std::size_t p = 0;
    while (p < line.size()) {
      while (p < line.size() && line[p] == ' ') ++p;
      if (p >= line.size() || line[p] == '#') break;
      const char c = line[p];
      if (c == '\'' || c == '"') {
        std::size_t q = p + 1;
        while (q < line.size() && !(line[q] == c && (q + 1 == line.size() || line[q + 1] == ' '))) ++q;
        out.push_back({std::string(line.substr(p + 1, q - p - 1)), i, true});
        p = q + 1;
      } else {
        const std::size_t q = std::min(line.find(' ', p), line.size());
        out.push_back({std::string(line.substr(p, q - p)), i, false});
        p = q;
      }
    }
  }
  return out;
}

// True for the unquoted word loop_, any case.
bool Is_Loop(const Token& t) {
  static constexpr std::string_view word = "loop_";
  if (t.quoted || t.text.size() != word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (static_cast<char>(t.text[k] >= 'A' && t.text[k] <= 'Z' ? t.text[k] + 32 : t.text[k]) != word[k])
      return false;
  return true;
}

bool Is_Reserved(const Token& t) {
  if (t.quoted || t.text.size() < 5) return false;
  const char c = static_cast<char>(t.text[0] | 0x20);
  if (c != 'l' && c != 'd' && c != 's' && c != 'g') return false;
  const std::string low = strings::Lower_Copy(t.text);
  for (const std::string_view w : {"loop_", "data_", "save_", "global_", "stop_"})
    if (low.compare(0, w.size(), w) == 0) return true;
  return false;
}

bool Is_Name(const Token& t) { return !t.quoted && !t.text.empty() && t.text[0] == '_'; }

bool Is_Value(const Token& t) { return !Is_Name(t) && !Is_Reserved(t); }

// The loops and items of the tokens. An unquoted item value followed on its
// line by more bare words (a symbol written without its quotes, P 21/c) is
// taken with them, one blank between words.
Block_Data Parse_Block(const std::vector<Token>& tokens, int32_t after_last) {
  Block_Data block;
  // The line each data name was first given at, the name as written (in
  // any case: "_cell.length_a" and "_cell_length_a" are two names).
  std::unordered_map<std::string, int32_t> given;
  const auto once = [&](const Token& t) {
    if (const std::size_t blank = strings::Blank_Looking_At(t.text);
        blank != std::string_view::npos && block.fault.empty()) {
      block.fault = "the data name " + t.text.substr(0, blank) + " is followed by " +
                    strings::Character_Name(t.text, blank) + ", where a blank must stand";
      block.fault_line = t.line;
    }
    const auto [at, fresh] = given.emplace(strings::Lower_Copy(t.text), t.line);
    if (!fresh && block.fault.empty()) {
      block.fault = "the data name " + t.text + " is given a second time (first at line " +
                    std::to_string(at->second) + ")";
      block.fault_line = t.line;
    }
  };
  for (std::size_t k = 0; k < tokens.size();) {
    if (Is_Loop(tokens[k])) {
      Loop loop;
      loop.line = tokens[k].line;
      ++k;
      while (k < tokens.size() && Is_Name(tokens[k])) {
        once(tokens[k]);
        loop.names.push_back(Cif_Name(tokens[k++].text));
      }
      while (k < tokens.size() && Is_Value(tokens[k])) loop.values.push_back(tokens[k++]);
      loop.end_line = k < tokens.size() ? tokens[k].line : after_last;
      if (loop.values.empty() && block.fault.empty()) {
        block.fault = loop.names.empty() ? std::string("the loop_ has no data names")
                                         : "the loop of " + loop.names[0] + " has no values";
        block.fault_line = loop.line;
      }
      block.loops.push_back(std::move(loop));
      continue;
    }
    if (!Is_Name(tokens[k])) {
      ++k;
      continue;
    }
    Item item;
    item.line = tokens[k].line;
    once(tokens[k]);
    const std::string name = Cif_Name(tokens[k++].text);
    if (k < tokens.size() && Is_Value(tokens[k])) {
      item.value = tokens[k++];
      item.has_value = true;
      while (!item.value.quoted && k < tokens.size() && !tokens[k].quoted &&
             tokens[k].line == item.value.line && Is_Value(tokens[k]))
        item.value.text += " " + tokens[k++].text;
    }
    block.items.emplace(name, std::move(item));
  }
  return block;
}

Block_Data Block_Of(Lines_View lines, int32_t first, int32_t last) {
  int32_t unclosed = 0;
  Block_Data block = Parse_Block(Tokens(lines, first, last, unclosed), last + 1);
  if (unclosed > 0 && (block.fault.empty() || block.fault_line > unclosed)) {
    block.fault = "the text field that opens here with ; is not closed by a line that begins with ;";
    block.fault_line = unclosed;
  }
  return block;
}

const Loop* Loop_With(const std::vector<Loop>& loops, std::string_view name) {
  for (const auto& l : loops)
    if (l.Column(name) >= 0 && !l.names.empty()) return &l;
  return nullptr;
}

// " => <file>, line <n>: " or " => line <n>: " without a file name.
std::string At_Line(std::string_view file_name, int32_t line) {
  return " => " + (file_name.empty() ? std::string() : std::string(file_name) + ", ") + "line " +
         std::to_string(line) + ": ";
}

// The fault of the block's syntax, or else the first loop whose values do
// not fill whole rows or that holds a character showing as a blank, as the
// refusal of the block; empty when the block reads and every loop is whole.
std::string Loop_Fault(const Block_Data& block, std::string_view file_name) {
  if (!block.fault.empty()) return At_Line(file_name, block.fault_line) + block.fault;
  for (const Loop& l : block.loops) {
    if (l.names.empty()) continue;
    // A character that shows as a blank (a no-break space) where a blank
    // must stand between two values makes them one, or the value another.
    for (const Token& v : l.values)
      if (const std::size_t blank = strings::Blank_Looking_At(v.text);
          !v.quoted && blank != std::string_view::npos)
        return At_Line(file_name, v.line) + "the value '" + v.text + "' of the loop of " + l.names[0] +
               " holds " + strings::Character_Name(v.text, blank) + " where a blank must stand";
    if (l.values.size() % l.names.size() == 0) continue;
    // A value of numbers with commas between them ("0.1,0.2(3),4") is the
    // likely cause, several values written as one: named with its line. (A
    // loop short of values otherwise is named by the lines of its values.)
    const auto numbers_with_commas = [](std::string_view text) {
      if (text.find(',') == std::string_view::npos) return false;
      for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find(',', from), text.size());
        float value = 0.0f, sigma = 0.0f;
        if (!Read_Cif_Number(text.substr(from, end - from), value, sigma)) return false;
        from = end + 1;
      }
      return true;
    };
    for (const Token& v : l.values)
      if (!v.quoted && numbers_with_commas(v.text))
        return At_Line(file_name, v.line) + "the value '" + v.text + "' of the loop of " + l.names[0] +
               " holds commas: the values of a loop are separated by blanks, and the loop holds " +
               std::to_string(l.values.size()) + " values for " + std::to_string(l.names.size()) +
               " data names";
    // The rows run short or over somewhere among the lines of the values.
    const std::string rows = l.values.empty() ? std::string()
                                              : ", on lines " + std::to_string(l.values.front().line) + "-" +
                                                    std::to_string(l.values.back().line);
    return At_Line(file_name, l.line) + "Wrong number of values in the loop of " + l.names[0] + ": " +
           std::to_string(l.values.size()) + " values for " + std::to_string(l.names.size()) + " data names" +
           rows + " (the file may be cut)";
  }
  return {};
}

// An unknown value: "?" or "." written bare.
bool Unknown(const Token& t) { return !t.quoted && (t.text == "?" || t.text == "."); }

// A value of the file as a message quotes it.
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The value and uncertainty of a number of the file. An unknown value is
// taken as fallback when the item may be unknown (empty when it may not);
// any other word that is not a CIF number is refused: why names the value,
// its data name and its line.
bool Number_Of(const Token& t, std::string_view name, std::optional<float> fallback, std::string_view what,
               std::string_view file_name, float& value, float& sigma, std::string& why) {
  if (Unknown(t) && fallback) {
    value = *fallback;
    sigma = 0.0f;
    return true;
  }
  if (Read_Cif_Number(t.text, value, sigma)) return true;
  why = At_Line(file_name, t.line) + "the value " + (t.quoted ? "'" + t.text + "'" : t.text) + " of " +
        std::string(name) + (what.empty() ? std::string() : " (" + std::string(what) + ")") +
        (Unknown(t) ? " is unknown" : " is not a number");
  return false;
}

// Number_Of for a value that must lie within bounds: false (why set, naming
// the line, the item and the bounds) for a number outside them too.
bool Bounded_Number_Of(const Token& t, std::string_view name, std::string_view what,
                       std::string_view file_name, bool (*within)(float), std::string_view bounds,
                       float& value, float& sigma, std::string& why) {
  if (!Number_Of(t, name, std::nullopt, what, file_name, value, sigma, why)) return false;
  if (within(value)) return true;
  why = At_Line(file_name, t.line) + "the value " + t.text + " of " + std::string(name) + " (" +
        std::string(what) + ") is " + std::string(bounds);
  return false;
}

// The charge written in a type symbol: a symbol of one or two letters and
// a sign, with the digits of the charge before or after it (Ti4+, Ti+4,
// O2-, Na+); 0 for any other text.
float Charge_Of_Symbol(std::string_view symbol) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  std::size_t p = 0;
  while (p < symbol.size() && p < 2 && letter(symbol[p])) ++p;
  if (p == 0) return 0.0f;
  std::string_view rest = symbol.substr(p);
  const std::size_t sign = rest.find_first_of("+-");
  if (sign == std::string_view::npos || (sign != 0 && sign + 1 != rest.size())) return 0.0f;
  const std::string_view digits = sign == 0 ? rest.substr(1) : rest.substr(0, sign);
  if (digits.size() > 1 || (digits.size() == 1 && (digits[0] < '0' || digits[0] > '9'))) return 0.0f;
  const float q = digits.empty() ? 1.0f : static_cast<float>(digits[0] - '0');
  return rest[sign] == '-' ? -q : q;
}

// The oxidation numbers of the type loop by type symbol, and the values of
// those written unknown: false (why set) when one is given but is no number.
bool Oxidation_Numbers(const std::vector<Loop>& loops, std::string_view file_name,
                       std::unordered_map<std::string, float>& out,
                       std::unordered_map<std::string, const Token*>& unknown, std::string& why) {
  const Loop* types = Loop_With(loops, "_atom_type_oxidation_number");
  if (!types) return true;
  const int32_t cs = types->Column("_atom_type_symbol"), cq = types->Column("_atom_type_oxidation_number");
  if (cs < 0) return true;
  const std::size_t nc = types->names.size();
  for (std::size_t r = 0; r < types->values.size() / nc; ++r) {
    const Token& q = types->values[r * nc + static_cast<std::size_t>(cq)];
    const std::string& symbol = types->values[r * nc + static_cast<std::size_t>(cs)].text;
    if (Unknown(q)) {
      unknown.emplace(symbol, &q);
      continue;
    }
    float v = 0.0f, s = 0.0f;
    // No atom has a charge beyond nine, nor one a real barely tells from 0.
    if (!Bounded_Number_Of(
            q, "_atom_type_oxidation_number", "type " + symbol, file_name,
            [](float x) { return x == 0.0f || (std::abs(x) >= 1.0e-3f && std::abs(x) <= 9.0f); },
            "no oxidation number (0, or from 0.001 to 9 either sign)", v, s, why))
      return false;
    out.emplace(symbol, v);
  }
  return true;
}

// The charge of an atom of the type: the type's oxidation number, else the
// charge its symbol carries.
float Type_Charge(std::string_view type, const std::unordered_map<std::string, float>& oxidation) {
  const auto it = oxidation.find(std::string(type));
  return it != oxidation.end() ? it->second : Charge_Of_Symbol(type);
}

// The atoms of the atom loop and the U_ij of the anisotropic loop. False
// when there is no loop with x, y and z, or (why set) when a value is no
// number.
bool Atoms_From_Loops(const std::vector<Loop>& loops, std::string_view file_name,
                      std::vector<atoms::Atom>& out, int32_t& end_line, std::string& why) {
  const Loop* loop = Loop_With(loops, "_atom_site_fract_x");
  if (!loop) return false;
  const int32_t cx = loop->Column("_atom_site_fract_x"), cy = loop->Column("_atom_site_fract_y"),
                cz = loop->Column("_atom_site_fract_z");
  if (cy < 0 || cz < 0) return false;
  const int32_t c_label = loop->Column("_atom_site_label"), c_type = loop->Column("_atom_site_type_symbol"),
                c_occ = loop->Column("_atom_site_occupancy"), c_u = loop->Column("_atom_site_u_iso_or_equiv"),
                c_b = loop->Column("_atom_site_b_iso_or_equiv");
  const std::size_t ncol = loop->names.size();
  const std::size_t nrec = loop->values.size() / ncol;
  end_line = loop->end_line;
  std::unordered_map<std::string, float> oxidation;
  std::unordered_map<std::string, const Token*> unknown_oxidation;
  if (!Oxidation_Numbers(loops, file_name, oxidation, unknown_oxidation, why)) return false;
  out.reserve(nrec);
  // The label is the key of the atom loop: a row given again would be a
  // second atom on the site. The line of each label's row.
  std::unordered_map<std::string, int32_t> label_lines;
  for (std::size_t r = 0; r < nrec; ++r) {
    auto token = [&](int32_t c) -> const Token& {
      return loop->values[r * ncol + static_cast<std::size_t>(c)];
    };
    auto word = [&](int32_t c) -> std::string_view {
      return c < 0 ? std::string_view() : std::string_view(token(c).text);
    };
    if (c_label >= 0) {
      const Token& l = token(c_label);
      const auto [first, added] = label_lines.emplace(l.text, l.line);
      if (!added) {
        why = At_Line(file_name, l.line) + "the atom site label " + l.text + " is given twice, on lines " +
              std::to_string(first->second) + " and " + std::to_string(l.line);
        return false;
      }
    }
    atoms::Atom a;
    atoms::Init_Atom(a);
    a.Label = vdl::Fit(c_label >= 0 ? word(c_label) : word(c_type), atoms::Label_Length);
    if (c_type >= 0) {
      a.Scatt_Symbol = vdl::Fit(word(c_type), atoms::Scatt_Symbol_Length);
      a.Chem_Symbol = detail::Chem_Symbol_Of(word(c_type));
    } else {
      a.Chem_Symbol = detail::Chem_Symbol_Of(a.Label);
      a.Scatt_Symbol = a.Chem_Symbol;
    }
    const std::string atom = "atom " + std::string(vdl::Used(a.Label));
    // A column the loop does not have, or a value that does not read.
    auto read = [&](int32_t c, std::optional<float> fallback, float& v, float& s) {
      return Number_Of(token(c), loop->names[static_cast<std::size_t>(c)], fallback, atom, file_name, v, s,
                       why);
    };
    for (std::size_t k = 0; k < 3; ++k)
      if (!read(k == 0 ? cx : k == 1 ? cy : cz, std::nullopt, a.Coords[k], a.Coords_Sigma[k])) return false;
    // An occupancy or a displacement written unknown ("?") has no value to
    // compute with: taking 1 or 0 for it would change the structure. An
    // occupancy written inapplicable (".") is the full site, as one left
    // out.
    a.Occ = 1.0f;
    // An occupancy is the fraction of the site the atom fills; a refined one
    // may pass 1 (a heavier atom than the one named, or a site's multiplicity
    // taken otherwise), but one past Largest_Occupancy fills no site.
    if (c_occ >= 0 && !(token(c_occ).text == "." && !token(c_occ).quoted) &&
        !Bounded_Number_Of(
            token(c_occ), "_atom_site_occupancy", atom, file_name,
            [](float x) { return x >= 0.0f && x <= Largest_Occupancy; }, "no occupancy (from 0 to 10)", a.Occ,
            a.Occ_Sigma, why))
      return false;
    float v = 0.0f, s = 0.0f;
    if (c_u >= 0) {
      if (!read(c_u, std::nullopt, v, s)) return false;
      a.U_Equiv = v;
      a.Biso = Eight_Pi2 * v;
      a.Biso_Sigma = Eight_Pi2 * s;
    } else if (c_b >= 0) {
      if (!read(c_b, std::nullopt, v, s)) return false;
      a.U_Equiv = v / Eight_Pi2;
      a.Biso = v;
      a.Biso_Sigma = s;
    }
    a.ADP_Kind = "u_ij";
    a.Charge = c_type >= 0 ? Type_Charge(word(c_type), oxidation) : 0.0f;
    // A type whose oxidation number is unknown and whose symbol carries no
    // charge leaves its atoms without the charge the file meant to give.
    if (c_type >= 0 && a.Charge == 0.0f) {
      const auto it = unknown_oxidation.find(std::string(word(c_type)));
      if (it != unknown_oxidation.end()) {
        float q = 0.0f, qs = 0.0f;
        Number_Of(*it->second, "_atom_type_oxidation_number", std::nullopt, "type " + it->first, file_name, q,
                  qs, why);
        return false;
      }
    }
    out.push_back(std::move(a));
  }

  const Loop* an = Loop_With(loops, "_atom_site_aniso_label");
  if (!an) return true;
  static constexpr std::array<std::string_view, 6> u_names = {
      "_atom_site_aniso_u_11", "_atom_site_aniso_u_22", "_atom_site_aniso_u_33",
      "_atom_site_aniso_u_12", "_atom_site_aniso_u_13", "_atom_site_aniso_u_23"};
  std::array<int32_t, 6> cu{};
  for (std::size_t k = 0; k < 6; ++k)
    if ((cu[k] = an->Column(u_names[k])) < 0) return true;
  const int32_t cl = an->Column("_atom_site_aniso_label");
  const std::size_t nc = an->names.size();
  // The first atom of each label.
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = out.size(); i-- > 0;) index[out[i].Label] = i;
  for (std::size_t r = 0; r < an->values.size() / nc; ++r) {
    auto token = [&](int32_t c) -> const Token& { return an->values[r * nc + static_cast<std::size_t>(c)]; };
    const std::string label = vdl::Fit(token(cl).text, atoms::Label_Length);
    const auto found = index.find(label);
    if (found == index.end()) continue;
    // A row of unknown values leaves its atom isotropic.
    if (std::all_of(cu.begin(), cu.end(), [&](int32_t c) { return Unknown(token(c)); })) continue;
    std::array<float, 6> u{}, us{};
    const std::string atom = "atom " + std::string(vdl::Used(label));
    for (std::size_t k = 0; k < 6; ++k)
      if (!Number_Of(token(cu[k]), u_names[k], std::nullopt, atom, file_name, u[k], us[k], why)) return false;
    atoms::Atom* const it = &out[found->second];
    it->U = u;
    it->U_Sigma = us;
    it->Thermal_Kind = "aniso";
    it->Biso = 0.0f;
    it->Biso_Sigma = 0.0f;
  }
  return true;
}

void Store_Atoms(std::vector<atoms::Atom>& read, atoms::Atom_List& list) {
  if (read.empty()) return;
  atoms::Allocate_Atom_List(static_cast<int32_t>(read.size()), list);
  if (list.Atoms.size() == read.size()) list.Atoms = std::move(read);
}

constexpr std::string_view Too_Many_Operators = "Too many symmetry operators in this file (more than 192)";

// The operator texts of the symmetry loop, failing that of the lines that
// follow the item (a list without its loop_), failing that of the single
// item. False with the reason (why) when there are more than the most a
// group has, or when the loop gives one operator twice (blanks and case
// aside), naming both lines.
bool Operator_Texts(const Block_Data& block, Lines_View lines, int32_t first, int32_t last,
                    std::string_view file_name, std::vector<std::string>& ops, std::string& why) {
  static constexpr std::array<std::string_view, 2> names = {"_symmetry_equiv_pos_as_xyz",
                                                            "_space_group_symop_operation_xyz"};
  for (const std::string_view name : names) {
    const Loop* loop = Loop_With(block.loops, name);
    if (!loop) continue;
    const int32_t c = loop->Column(name);
    const std::size_t nc = loop->names.size();
    std::unordered_map<std::string, int32_t> op_lines;
    for (std::size_t r = 0; r < loop->values.size() / nc; ++r) {
      const Token& t = loop->values[r * nc + static_cast<std::size_t>(c)];
      if (Unknown(t)) continue;
      std::string key = strings::Lower_Copy(t.text);
      key.erase(std::remove_if(key.begin(), key.end(), [](char ch) { return ch == ' ' || ch == '\t'; }),
                key.end());
      if (const auto [at, added] = op_lines.emplace(key, t.line); !added) {
        why = At_Line(file_name, t.line) + "the symmetry operator " + Quoted(t.text) +
              " is given twice, on lines " + std::to_string(at->second) + " and " + std::to_string(t.line);
        return false;
      }
      if (static_cast<int32_t>(ops.size()) == Max_Cif_Operators) {
        why = At_Line(file_name, t.line) + std::string(Too_Many_Operators);
        return false;
      }
      ops.push_back(vdl::Fit(t.text, 60));
    }
    return true;
  }
  std::vector<std::string> table(static_cast<std::size_t>(Max_Cif_Operators));
  int32_t n = 0;
  bool overflow = false;
  Read_Cif_Symm(lines, first, last, n, table, 60, &overflow);
  table.resize(static_cast<std::size_t>(n));
  ops = std::move(table);
  if (overflow) why = " => " + std::string(Too_Many_Operators);
  if (!ops.empty()) return !overflow;
  for (const std::string_view name : names)
    if (const Item* item = block.Find(name); item && item->has_value && !Unknown(item->value)) {
      ops.push_back(vdl::Fit(item->value.text, 60));
      break;
    }
  return true;
}

bool Built(symmetry::Space_Group& group) {
  if (!symmetry::Err_Symmetry) return true;
  group = symmetry::Space_Group{};
  return false;
}

// True when the two groups have the same operators, as sets and with
// translations compared modulo lattice translations.
bool Same_Operators(const symmetry::Space_Group& a, const symmetry::Space_Group& b) {
  if (a.General_Multiplicity != b.General_Multiplicity || a.Operators.size() != b.Operators.size())
    return false;
  const auto same = [](const symmetry::Sym_Op& p, const symmetry::Sym_Op& q) {
    if (p.Rotation != q.Rotation) return false;
    for (int i = 0; i < 3; ++i) {
      const float d = p.Translation[i] - q.Translation[i];
      if (std::fabs(d - std::nearbyint(d)) > 1.0e-3f) return false;
    }
    return true;
  };
  for (const symmetry::Sym_Op& p : a.Operators)
    if (std::none_of(b.Operators.begin(), b.Operators.end(), [&](const auto& q) { return same(p, q); }))
      return false;
  return true;
}

// The operators of the list each with every centring translation added,
// each product once; empty when a text does not read or the list outgrows
// the file's bound.
std::vector<std::string> With_Centring(const std::vector<std::string>& ops,
                                       const std::vector<symmetry::Vec3R>& centring) {
  std::vector<std::string> out;
  for (const symmetry::Vec3R& c : centring)
    for (const std::string& text : ops) {
      symmetry::Init_Err_Symmetry();
      symmetry::Rot3 r{};
      symmetry::Vec3R t{};
      symmetry::Read_Op_String(text, 1, r, &t, false);
      if (symmetry::Err_Symmetry) return {};
      for (int i = 0; i < 3; ++i) {
        const float v = t[i] + c[static_cast<std::size_t>(i)];
        t[i] = v - std::floor(v);
      }
      std::string product = symmetry::Get_Op_Text(r, t);
      if (std::find(out.begin(), out.end(), product) != out.end()) continue;
      if (static_cast<int32_t>(out.size()) == Max_Cif_Operators) return {};
      out.push_back(std::move(product));
    }
  symmetry::Init_Err_Symmetry();
  return out;
}

}  // namespace

void Read_Cif_Atoms(Lines_View lines, int32_t& first, int32_t last, int32_t& n_atoms,
                    atoms::Atom_List& atoms) {
  atoms = atoms::Atom_List{};
  n_atoms = 0;
  const Block_Data block = Block_Of(lines, first, last);
  if (const std::string fault = Loop_Fault(block, {}); !fault.empty()) {
    Set_Err_Formats(fault);
    return;
  }
  std::vector<atoms::Atom> read;
  int32_t end_line = first;
  std::string why;
  if (!Atoms_From_Loops(block.loops, {}, read, end_line, why)) {
    Set_Err_Formats(why.empty() ? std::string(Mess_Atoms) : why);
    return;
  }
  first = end_line;
  Store_Atoms(read, atoms);
  n_atoms = atoms.N_Atoms;
}

namespace {

// The first n_lines of lines as all, the first line of block phase and the
// line after it (the next block's first, or the count of all); false with
// the error when the file holds too many blocks or phase is out of range.
bool Block_Lines(Lines_View lines, int32_t n_lines, std::optional<int32_t> phase, Lines_View& all,
                 int32_t& first, int32_t& last) {
  const int32_t n = std::clamp<int32_t>(n_lines, 0, static_cast<int32_t>(lines.size()));
  all = lines.first(static_cast<std::size_t>(n));
  // Blocks: entry k the first line of block k.
  std::vector<int32_t> starts;
  int32_t scan = 0;
  for (int32_t i = 1; i <= n && scan == 0; ++i) {
    const std::string_view l = all[static_cast<std::size_t>(i - 1)];
    if (detail::Begins_No_Case(l, "data_") && !detail::Begins_No_Case(l, "data_global")) scan = i;
  }
  if (scan == 0) {
    starts.push_back(1);
  } else {
    for (int32_t i = scan; i <= n; ++i) {
      if (!detail::Begins_No_Case(all[static_cast<std::size_t>(i - 1)], "data_")) continue;
      if (static_cast<int32_t>(starts.size()) == Max_Cif_Blocks) {
        Set_Err_Formats(" => Too many phases in this file ");
        return false;
      }
      starts.push_back(i);
    }
  }
  const int32_t p = phase.value_or(1);
  if (p < 1 || p > Max_Cif_Blocks) {
    Set_Err_Formats(" => Phase number out of range: " + std::to_string(p));
    return false;
  }
  const auto entry = [&](int32_t k) { return k <= static_cast<int32_t>(starts.size()) ? starts[k - 1] : n; };
  first = entry(p);
  last = entry(p + 1);
  return true;
}

// The cell of the block. With read given, each of the six items that holds
// one number is taken and read tells which; the others keep the defaults
// of Read_Cif_Cell. Without it, a length that is missing, unknown or not a
// number stops the reading naming its data name, as does an angle that is
// not a number; an angle missing or unknown is 90 degrees.
void Block_Cell(const Block_Data& block, std::string_view file_name, cell::Cell_Type& cell,
                std::optional<std::string_view> frame, std::array<bool, 6>* read,
                std::array<bool, 3>* angles_given = nullptr) {
  static constexpr std::array<std::string_view, 6> names = {"_cell_length_a",   "_cell_length_b",
                                                            "_cell_length_c",   "_cell_angle_alpha",
                                                            "_cell_angle_beta", "_cell_angle_gamma"};
  // A fault of the block's syntax names its line before what it leaves
  // missing (a cell length whose data name does not read).
  if (!read && !block.fault.empty()) {
    Set_Err_Formats(Loop_Fault(block, file_name));
    return;
  }
  constexpr float Right_Angle = 90.0f;
  std::array<float, 6> par = {1.0f, 1.0f, 1.0f, Right_Angle, Right_Angle, Right_Angle}, sig{};
  std::array<bool, 6> taken{};
  for (std::size_t k = 0; k < 6; ++k) {
    const Item* item = block.Find(names[k]);
    const bool angle = k >= 3;
    if (read) {
      float v = 0.0f, s = 0.0f;
      if (item && item->has_value && Read_Cif_Number(item->value.text, v, s)) {
        par[k] = v;
        sig[k] = s;
        taken[k] = true;
      }
      continue;
    }
    if (!item || !item->has_value) {
      if (angle) continue;
      Set_Err_Formats((item ? At_Line(file_name, item->line)
                            : " => " + (file_name.empty() ? std::string() : std::string(file_name) + ": ")) +
                      std::string(names[k]) + (item ? " has no value" : " is missing") +
                      ": the cell is unknown");
      return;
    }
    std::string why;
    if (!Number_Of(item->value, names[k], angle ? std::optional<float>(Right_Angle) : std::nullopt, {},
                   file_name, par[k], sig[k], why)) {
      Set_Err_Formats(why);
      return;
    }
    // An angle of 180 degrees or more is no cell's (an angle below 0 is
    // taken for 90, as one left out): named with its line and value.
    constexpr float Flat_Angle = 180.0f;
    if (angle && !Unknown(item->value) && !(par[k] < Flat_Angle)) {
      Set_Err_Formats(At_Line(file_name, item->value.line) + std::string(names[k]) + " " +
                      Quoted(item->value.text) +
                      " is no cell angle: an angle of a cell is below 180 degrees");
      return;
    }
    taken[k] = true;
  }
  if (read) *read = taken;
  // An angle of (nearly) 0 is taken for 90 degrees, as one left out.
  constexpr float Least_Angle = 1.0e-5f;
  if (angles_given)
    for (std::size_t k = 0; k < 3; ++k) {
      const Item* item = block.Find(names[k + 3]);
      (*angles_given)[k] = taken[k + 3] && item && item->has_value && !Unknown(item->value) &&
                           par[k + 3] >= Least_Angle;
    }
  cell::Set_Crystal_Cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, frame.value_or("A"),
                         cell::Vec3R{sig[0], sig[1], sig[2]}, cell::Vec3R{sig[3], sig[4], sig[5]});
  // A cell that is not finite or has no volume is no cell for any program:
  // the item of a value no cell holds is named with its line and value,
  // else the file and the line of its first length.
  if (cell::Err_Cell) {
    const int bad = cell::Bad_Cell_Value({par[0], par[1], par[2]}, {par[3], par[4], par[5]});
    const Item* item = block.Find(names[bad < 0 ? 0 : static_cast<std::size_t>(bad)]);
    const std::string where = item ? At_Line(file_name, bad < 0 ? item->line : item->value.line)
                                   : " => " +
                                         (file_name.empty() ? std::string() : std::string(file_name) + ": ");
    const std::string message = vdl::Trimmed(std::string(vdl::Used(cell::Err_Cell_Mess)), vdl::Trim::Both);
    Set_Err_Formats(where + message +
                    (bad < 0 || !item ? std::string(" (_cell_length_a to _cell_angle_gamma)")
                                      : ": " + std::string(names[static_cast<std::size_t>(bad)]) + " " +
                                            Quoted(item->value.text) +
                                            (bad < 3 ? " is no length of a cell (above 0, its square and its "
                                                       "inverse's within the reals)"
                                                     : " is no cell angle")));
  }
}

// The cell angles (alpha, beta, gamma) that the group does not fix at 90
// degrees: those its rotations leave free, and those they tie to the
// lengths (the 120 degrees of hexagonal axes). A metric tensor G is kept
// by every rotation R (R^T G R = G); an angle is fixed at 90 degrees when
// its term of G is 0 in every G that is kept.
std::array<bool, 3> Angles_Not_Fixed_Right(const symmetry::Space_Group& group) {
  // The unknowns: G11, G22, G33, then G23, G13 and G12 (the terms of
  // alpha, beta and gamma).
  static constexpr std::array<std::array<std::size_t, 2>, 6> term = {
      {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}};
  std::vector<std::array<double, 6>> rows;
  for (const symmetry::Sym_Op& op : group.Operators) {
    const symmetry::Rot3& r = op.Rotation;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = i; j < 3; ++j) {
        // (R^T G R)_ij - G_ij, G symmetric.
        std::array<double, 6> row{};
        for (std::size_t u = 0; u < 6; ++u) {
          const std::size_t k = term[u][0], l = term[u][1];
          row[u] = static_cast<double>(k == l ? r[k][i] * r[k][j] : r[k][i] * r[l][j] + r[l][i] * r[k][j]);
          if (i == k && j == l) row[u] -= 1.0;
        }
        rows.push_back(row);
      }
  }
  // The rows brought to reduced echelon form: each column without a pivot
  // is a free unknown, whose null vector sets the pivots' unknowns.
  constexpr double Zero = 1.0e-9;
  std::array<int, 6> pivot_row{-1, -1, -1, -1, -1, -1};
  std::size_t rank = 0;
  for (std::size_t c = 0; c < 6 && rank < rows.size(); ++c) {
    std::size_t best = rank;
    for (std::size_t k = rank; k < rows.size(); ++k)
      if (std::fabs(rows[k][c]) > std::fabs(rows[best][c])) best = k;
    if (std::fabs(rows[best][c]) < Zero) continue;
    std::swap(rows[rank], rows[best]);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (k == rank || std::fabs(rows[k][c]) < Zero) continue;
      const double f = rows[k][c] / rows[rank][c];
      for (std::size_t m = 0; m < 6; ++m) rows[k][m] -= f * rows[rank][m];
    }
    pivot_row[c] = static_cast<int>(rank++);
  }
  std::array<bool, 6> nonzero{};
  for (std::size_t f = 0; f < 6; ++f) {
    if (pivot_row[f] >= 0) continue;
    nonzero[f] = true;
    for (std::size_t c = 0; c < 6; ++c)
      if (pivot_row[c] >= 0 && std::fabs(rows[static_cast<std::size_t>(pivot_row[c])][f]) > Zero)
        nonzero[c] = true;
  }
  return {nonzero[3], nonzero[4], nonzero[5]};
}

std::string Group_Name(const symmetry::Space_Group& g);

// Why the block's cell is no cell of its group: an angle the group does
// not fix at 90 degrees that the file does not give (or gives as 0), which
// would be taken for 90 degrees. Empty when every such angle is given.
std::string Angle_Fault(const Block_Data& block, std::string_view file_name,
                        const symmetry::Space_Group& group, const std::array<bool, 3>& given) {
  static constexpr std::array<std::string_view, 3> names = {"_cell_angle_alpha", "_cell_angle_beta",
                                                            "_cell_angle_gamma"};
  const std::array<bool, 3> needed = Angles_Not_Fixed_Right(group);
  for (std::size_t k = 0; k < 3; ++k) {
    if (!needed[k] || given[k]) continue;
    const Item* item = block.Find(names[k]);
    return (item ? At_Line(file_name, item->line)
                 : " => " + (file_name.empty() ? std::string() : std::string(file_name) + ": ")) +
           std::string(names[k]) +
           (!item             ? " is missing"
            : item->has_value ? " " + Quoted(item->value.text) + " is no angle"
                              : " has no value") +
           ": the cell of the " + strings::Lower_Copy(vdl::Trimmed(group.Crystal_System, vdl::Trim::Both)) +
           " group " + Group_Name(group) + " needs it";
  }
  return {};
}

// Why a group built from a list of n operators is not the list's group:
// empty when it is.
std::string Not_Whole(symmetry::Space_Group& listed, std::size_t n) {
  if (!Built(listed)) {
    const std::string m = vdl::Trimmed(std::string(vdl::Used(symmetry::Err_Symmetry_Mess)), vdl::Trim::Both);
    symmetry::Init_Err_Symmetry();
    return m.empty() ? std::string("they build no space group") : m;
  }
  if (static_cast<std::size_t>(listed.General_Multiplicity) == n) return {};
  return "they close to a group of " + std::to_string(listed.General_Multiplicity) + " operators";
}

// The name of the block that opens at line first (1-based), or its line.
std::string Block_Name(Lines_View all, int32_t first) {
  if (first >= 1 && static_cast<std::size_t>(first) <= all.size()) {
    const std::string l = vdl::Trimmed(std::string(all[static_cast<std::size_t>(first - 1)]),
                                       vdl::Trim::Both);
    if (detail::Begins_No_Case(l, "data_")) return l;
  }
  return "at line " + std::to_string(first);
}

std::string No_Group_Message(std::size_t n, Lines_View all, int32_t first, std::string_view file_name,
                             const std::string& why) {
  return " => The " + std::to_string(n) + " symmetry operators of block " + Block_Name(all, first) +
         (file_name.empty() ? "" : " of " + std::string(file_name)) + " are no group: " + why;
}

// A symbol item of the block and the data name a message gives it.
struct Symbol_Source {
  std::string_view name;
  std::string_view shown;
};

// The symbol of the first of names that the block gives ("?" and "." give
// none), with its item and the name to show; blank without one.
std::string Symbol_Item(const Block_Data& block, std::initializer_list<Symbol_Source> names,
                        const Item** found = nullptr, std::string_view* shown = nullptr) {
  for (const Symbol_Source& source : names) {
    const Item* item = block.Find(source.name);
    if (!item || !item->has_value || Unknown(item->value)) continue;
    // A tab or more blanks between the parts of a symbol are one blank.
    const std::string symbol = vdl::strings::Single_Spaced(item->value.text);
    if (symbol.empty()) continue;
    if (found) *found = item;
    if (shown) *shown = source.shown;
    return symbol;
  }
  return {};
}

// The name of a group for a message: its H-M symbol, or its order when the
// table does not name it.
std::string Group_Name(const symmetry::Space_Group& g) {
  const std::string hm = vdl::Trimmed(g.HM_Symbol, vdl::Trim::Both);
  if (!hm.empty() && strings::Lower_Copy(hm) != "unknown") return hm;
  return "a group of " + std::to_string(g.General_Multiplicity) + " operators";
}

// Whether s (lower case, without blanks) is a run of one to three axis
// symbols after the n read: a rotation (1, 2, 3, 4, 6, or inverted) with
// its screw part (21, 4_2) and a mirror or glide after a slash, or a
// mirror or glide alone.
bool Axis_Symbols(std::string_view s, int n) {
  constexpr int Most_Axes = 3;
  if (s.empty()) return n >= 1;
  if (n == Most_Axes) return false;
  const auto glide = [](char c) { return std::string_view("mabcnde").find(c) != std::string_view::npos; };
  std::vector<std::size_t> ends;
  if (glide(s[0])) ends.push_back(1);
  const std::size_t p = s[0] == '-' ? 1 : 0;
  if (p < s.size() && std::string_view("12346").find(s[p]) != std::string_view::npos) {
    std::vector<std::size_t> rotation = {p + 1};
    std::size_t q = p + 1;
    if (q < s.size() && s[q] == '_') ++q;
    // A screw part below the order of its axis, on an axis not inverted.
    if (p == 0 && q < s.size() && s[q] >= '1' && s[q] < s[p]) rotation.push_back(q + 1);
    for (const std::size_t e : rotation) {
      ends.push_back(e);
      if (e + 1 < s.size() && s[e] == '/' && glide(s[e + 1])) ends.push_back(e + 2);
    }
  }
  for (const std::size_t e : ends)
    if (Axis_Symbols(s.substr(e), n + 1)) return true;
  return false;
}

// An H-M symbol in lower case, a setting after a colon and a change of
// basis in parentheses cut.
std::string Symbol_Part(std::string_view hm) {
  std::string t;
  for (const char c : hm.substr(0, std::min(hm.find(':'), hm.find('('))))
    t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return t;
}

// Whether an H-M symbol reads as one, compact or with blanks: a lattice
// letter and one to three axis symbols.
bool Symbol_Like(std::string_view hm) {
  std::string t;
  for (const char c : Symbol_Part(hm))
    if (c != ' ' && c != '\t') t += c;
  if (t.size() < 2 || std::string_view("pabcifrh").find(t[0]) == std::string_view::npos) return false;
  return Axis_Symbols(std::string_view(t).substr(1), 0);
}

// The first word of an H-M symbol written with blanks, after the lattice
// word, that is not one axis symbol, as the file writes it; blank when
// each is one.
std::string Wrong_Word(std::string_view hm) {
  const std::string t = Symbol_Part(hm);
  std::size_t p = 0;
  for (bool first = true;; first = false) {
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    if (p == t.size()) return {};
    std::size_t e = p;
    while (e < t.size() && t[e] != ' ' && t[e] != '\t') ++e;
    if (!first && !Axis_Symbols(std::string_view(t).substr(p, e - p), 2))
      return std::string(hm.substr(p, e - p));
    p = e;
  }
}

// True when the two groups are not settings of one space-group type.
bool Other_Group(const symmetry::Space_Group& a, const symmetry::Space_Group& b) {
  if (a.General_Multiplicity != b.General_Multiplicity) return true;
  if (a.Group_Number > 0 && b.Group_Number > 0) return a.Group_Number != b.Group_Number;
  return vdl::Used(a.Point_Group) != vdl::Used(b.Point_Group);
}

// The group of the block: the H-M symbol, else the Hall symbol (built as a
// Hall symbol, though "P 2" reads as an H-M symbol too), else the
// operators; a symbol the builder refuses gives way to the next form.
// False with the error when none gives a group.
bool Block_Group(const Block_Data& block, Lines_View all, int32_t first, int32_t last,
                 std::string_view file_name, symmetry::Space_Group& group) {
  std::array<const Item*, 2> items{};
  std::array<std::string_view, 2> shown{};
  const std::string written_hm = Symbol_Item(
      block,
      {{"_symmetry_space_group_name_h-m", "_symmetry_space_group_name_H-M"},
       {"_space_group_name_h-m_alt", "_space_group_name_H-M_alt"}},
      &items[0], &shown[0]);
  const std::string hm = detail::HM_Setting_Suffix(written_hm);
  const std::string hall = Symbol_Item(
      block,
      {{"_symmetry_space_group_name_hall", "_symmetry_space_group_name_Hall"},
       {"_space_group_name_hall", "_space_group_name_Hall"}},
      &items[1], &shown[1]);
  std::string refused;
  bool built = false;
  for (const bool is_hall : {false, true}) {
    const std::string symbol = is_hall ? hall : vdl::Fit(strings::Single_Spaced(hm), 20);
    if (symbol.empty() || built) continue;
    if (is_hall)
      symmetry::Set_SpaceGroup(symbol, group, std::nullopt, std::nullopt, "HAL");
    else
      symmetry::Set_SpaceGroup(symbol, group);
    built = Built(group);
    if (built) continue;
    const std::size_t k = is_hall ? 1 : 0;
    refused = At_Line(file_name, items[k]->value.line) + std::string(shown[k]) + " " +
              Quoted(is_hall ? hall : written_hm) + " is no space-group symbol";
    if (const std::string reason = vdl::Trimmed(std::string(vdl::Used(symmetry::Err_Symmetry_Mess)),
                                                vdl::Trim::Both);
        !reason.empty())
      refused += ": " + reason;
    symmetry::Init_Err_Symmetry();
    // An H-M symbol the builder does not know (a writer's compact form)
    // gives way to the Hall symbol or the operators; one that is no H-M
    // symbol at all is a fault of the file, even where they would give a
    // group: the group would be named otherwise than written.
    if (!is_hall && !Symbol_Like(hm)) {
      group = symmetry::Space_Group{};
      const std::string word = Wrong_Word(written_hm);
      Set_Err_Formats(word.empty() ? refused
                                   : At_Line(file_name, items[k]->value.line) + std::string(shown[k]) + " " +
                                         Quoted(written_hm) + ": " + Quoted(word) +
                                         " is no axis of a space-group symbol");
      return false;
    }
  }
  std::vector<std::string> ops;
  if (std::string why; !Operator_Texts(block, all, first, last, file_name, ops, why)) {
    group = symmetry::Space_Group{};
    Set_Err_Formats(why);
    return false;
  }
  // The file's own list of operators decides: a symbol read otherwise than
  // its writer meant (a compact symbol such as Pm-3m, or an H-M symbol
  // without the origin choice or the rhombohedral axes of the list) gives
  // other operators, and the group is then the one of the list (named by
  // its setting in the table when it is one).
  // The list is the whole group, or one operator per coset of the
  // centring translations of the symbol when the writer left those out.
  // A list that is neither stops the reading: the symbol is not put in its
  // place. A list of another group than the symbol's is said.
  if (built && !ops.empty()) {
    symmetry::Space_Group listed;
    symmetry::Set_SpaceGroup("", listed, ops, static_cast<int32_t>(ops.size()), "GEN");
    std::string why = Not_Whole(listed, ops.size());
    if (!why.empty() && group.Centring_Vectors.size() > 1) {
      const std::vector<std::string> centred = With_Centring(ops, group.Centring_Vectors);
      if (!centred.empty()) {
        symmetry::Space_Group with_centring;
        symmetry::Set_SpaceGroup("", with_centring, centred, static_cast<int32_t>(centred.size()), "GEN");
        if (Not_Whole(with_centring, centred.size()).empty()) {
          why.clear();
          listed = std::move(with_centring);
        }
      }
    }
    if (!why.empty()) {
      group = symmetry::Space_Group{};
      Set_Err_Formats(No_Group_Message(ops.size(), all, first, file_name, why));
      return false;
    }
    if (!Same_Operators(group, listed)) {
      if (Other_Group(group, listed))
        messages::Write_Message(6, " => Warning: the " + std::to_string(ops.size()) +
                                       " symmetry operators of block " + Block_Name(all, first) +
                                       (file_name.empty() ? "" : " of " + std::string(file_name)) + " form " +
                                       Group_Name(listed) + ", not the named " + Group_Name(group) +
                                       ": the operators are used");
      group = std::move(listed);
    }
  }
  if (built) return true;
  if (ops.empty()) {
    Set_Err_Formats(refused.empty() ? std::string(Mess_No_Symmetry) : refused);
    return false;
  }
  symmetry::Set_SpaceGroup("", group, ops, static_cast<int32_t>(ops.size()), "GEN");
  if (!Built(group)) {
    Set_Err_Formats(No_Group_Message(ops.size(), all, first, file_name, Not_Whole(group, ops.size())));
    return false;
  }
  return true;
}

}  // namespace

void Read_Cif_Cell_Group(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                         symmetry::Space_Group& group, std::array<bool, 6>* cell_read,
                         std::optional<std::string_view> frame, std::optional<int32_t> phase,
                         std::string_view file_name) {
  group = symmetry::Space_Group{};
  Lines_View all;
  int32_t first = 1, last = 1;
  if (!Block_Lines(lines, n_lines, phase, all, first, last)) return;
  const Block_Data block = Block_Of(all, first, last);
  std::array<bool, 3> given{};
  Block_Cell(block, file_name, cell, frame, cell_read, &given);
  if (Err_Formats) return;
  if (const std::string fault = Loop_Fault(block, file_name); !fault.empty()) {
    Set_Err_Formats(fault);
    return;
  }
  if (!Block_Group(block, all, first, last, file_name, group) || cell_read) return;
  if (const std::string fault = Angle_Fault(block, file_name, group, given); !fault.empty())
    Set_Err_Formats(fault);
}

int32_t Cif_Loop::Column(std::string_view name) const {
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == name) return static_cast<int32_t>(k);
  return -1;
}

bool Read_Cif_Loop(Lines_View lines, int32_t n_lines, std::string_view name, Cif_Loop& loop, std::string& why,
                   std::optional<int32_t> phase, std::string_view file_name) {
  loop = Cif_Loop{};
  why.clear();
  Lines_View all;
  int32_t first = 1, last = 1;
  const bool was = Err_Formats;
  const std::string was_mess = Err_Formats_Mess;
  if (!Block_Lines(lines, n_lines, phase, all, first, last)) {
    why = Err_Formats_Mess;
    // The error state is the caller's.
    Err_Formats = was;
    Err_Formats_Mess = was_mess;
    return false;
  }
  const Block_Data block = Block_Of(all, first, last);
  if (why = Loop_Fault(block, file_name); !why.empty()) return false;
  const Loop* found = Loop_With(block.loops, Cif_Name(name));
  if (found == nullptr) return false;
  loop.names = found->names;
  loop.line = found->line;
  const std::size_t width = found->names.size();
  for (std::size_t at = 0; at + width <= found->values.size(); at += width) {
    std::vector<std::string>& row = loop.rows.emplace_back();
    for (std::size_t k = 0; k < width; ++k) row.push_back(found->values[at + k].text);
    loop.row_lines.push_back(found->values[at].line);
  }
  return true;
}

void Read_Cif_Structure(Lines_View lines, int32_t n_lines, cell::Cell_Type& cell,
                        symmetry::Space_Group& group, atoms::Atom_List& atoms,
                        std::optional<std::string_view> frame, std::optional<int32_t> phase,
                        std::string_view file_name) {
  atoms = atoms::Atom_List{};
  group = symmetry::Space_Group{};
  Lines_View all;
  int32_t first = 1, last = 1;
  if (!Block_Lines(lines, n_lines, phase, all, first, last) || Err_Formats) return;
  const Block_Data block = Block_Of(all, first, last);
  std::array<bool, 3> given{};
  Block_Cell(block, file_name, cell, frame, nullptr, &given);
  if (Err_Formats) return;
  if (const std::string fault = Loop_Fault(block, file_name); !fault.empty()) {
    Set_Err_Formats(fault);
    return;
  }

  std::vector<atoms::Atom> read;
  int32_t end_line = first;
  std::string why;
  if (!Atoms_From_Loops(block.loops, file_name, read, end_line, why)) {
    Set_Err_Formats(why.empty() ? std::string(Mess_Atoms) : why);
    return;
  }
  Store_Atoms(read, atoms);
  if (!Block_Group(block, all, first, last, file_name, group)) return;
  if (const std::string fault = Angle_Fault(block, file_name, group, given); !fault.empty()) {
    Set_Err_Formats(fault);
    return;
  }

  const float general = static_cast<float>(std::max<int32_t>(group.General_Multiplicity, 1));
  for (auto& a : atoms.Atoms) {
    a.Multiplicity = symmetry::Get_Site_Multiplicity(a.Coords, group);
    a.Occ = a.Occ * static_cast<float>(a.Multiplicity) / general;
    if (a.Occ < 1.0e-5f) a.Occ = static_cast<float>(a.Multiplicity) / general;
    if (a.Thermal_Kind != "aniso") {
      a.Biso = Eight_Pi2 * a.U_Equiv;
      a.Thermal_Kind = "isotr";
    } else {
      // The standard deviations go with their values, so that a writer
      // converting the betas back gives the file's own.
      a.U = cell::Convert_U_Betas(a.U, cell);
      a.U_Sigma = cell::Convert_U_Betas(a.U_Sigma, cell);
      a.ADP_Kind = "beta";
    }
  }
}

}  // namespace vdl::structure_io
