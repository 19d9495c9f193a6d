// The representation-analysis input file: keywords in file order.
#include <cmath>
#include <string>

#include "modalis/analysis/analysis.hpp"
#include "modalis/analysis/internal.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/propagation_k.hpp"
#include "vdl/magnetic/propagation_k_listing.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/space_group_tables/generators.hpp"
#include "vdl/space_group_tables/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace modalis::analysis {

namespace {

namespace sym = vdl::symmetry;
using detail::Out;
using detail::U;

// A keyword's field (the SPGR symbol quoted in a message) starts in column
// 6 or further.
constexpr std::size_t Keyword_Width = 5;

// The text after a line's keyword (its first word), without the blanks
// before it: never from a fixed column, where "GEN -x,y,z" would lose its
// first sign.
std::string After_Keyword(const std::string& line) {
  return vdl::Trimmed(line.substr(std::min(line.find(' '), line.size())), vdl::Trim::Leading);
}

std::string Upper_Word(const std::string& line) {
  const std::size_t end = line.find(' ');
  return vdl::strings::Upper_Copy(vdl::Fit(line.substr(0, end), 25));
}

// Stops the run with a message of several lines (a field's message and
// the line quoted with its caret), each written as it stands.
bool Fatal_Lines(Run& run, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    vdl::messages::Write_Line(6, l);
    (void)records::Write_Record(Listing_Unit, l);
  }
  run.fatal = true;
  return false;
}

// The n numbers of line li from column (0-based) on, exactly as written: a
// value that is no number, a decimal comma, a number too many or too few
// stops the run, naming the file, the line and the field.
bool Read_Line_Reals(Run& run, std::size_t li, std::size_t column, std::string_view name, std::size_t n,
                     std::vector<float>& v) {
  v.assign(n, 0.0f);
  std::vector<records::Target> t;
  for (float& x : v) t.emplace_back(x);
  const std::string& line = run.lines[li];
  const auto number = static_cast<std::int32_t>(li + 1);
  column = std::min(column, line.size());
  const std::string_view text = std::string_view(line).substr(column);
  if (const std::size_t at = vdl::strings::Decimal_Comma_Word(text.substr(0, text.find_first_of("!#")));
      at > 0)
    return Fatal_Lines(run,
                       vdl::strings::Decimal_Comma_Message(run.input_file, number, line, column + at, name));
  vdl::strings::Values_Read r;
  if (vdl::strings::Judge_Line_Values(text, t, true, r) == vdl::strings::Line_Verdict::Read) return true;
  return Fatal_Lines(run, vdl::strings::Values_Message(run.input_file, number, line, column, r, name, n));
}

// A failure of the little group. A symbol or a generator list of the file
// that builds no space group is named with its line, the caret under it.
bool Group_Fatal(Run& run) {
  const Options& o = run.opt;
  const std::size_t line = !run.lg.group_unbuilt ? 0 : o.spgr_given ? o.spgr_line : o.gen_line;
  if (line == 0 || line > run.lines.size()) return Fatal(run, run.lg.message);
  const std::string& text = run.lines[line - 1];
  std::string what = vdl::Trimmed(run.lg.message, vdl::Trim::Both);
  if (what.rfind("=> ", 0) == 0) what.erase(0, 3);
  const std::size_t at = text.find_first_not_of(' ', Keyword_Width);
  return Fatal_Lines(run, vdl::strings::Field_Message(run.input_file, static_cast<std::int32_t>(line), text,
                                                      at == std::string::npos ? 0 : at + 1, what));
}

// Snaps a component within 0.001 of a common fraction onto it.
float Snap(float x) {
  static constexpr std::array<float, 11> fractions = {0.5f,     1.0f / 3, 2.0f / 3, 0.25f,  0.75f, 1.0f / 6,
                                                      5.0f / 6, 0.125f,   0.375f,   0.625f, 0.875f};
  for (float f : fractions)
    if (std::fabs(std::fabs(x) - f) <= 0.001f) return std::copysign(f, x);
  return x;
}

void Write_Input_Irreps(Run& run, std::size_t block_line) {
  const int u = Listing_Unit;
  std::vector<little_group::Seitz> gens;
  little_group::Little_Group& lg = run.lg;
  // The group as the irreps are built over it without a block: from the
  // generators of a GEN line, a symbol of the table of IT generators (or one
  // a GEN line gave generators for), or any other symbol the reader takes.
  if (run.opt.generators_given && !run.opt.spgr_given)
    (void)little_group::Get_SpaceGroup_Generators(lg, u, run.opt.generators_text, true, "", gens);
  else if (run.opt.generators_given)
    (void)little_group::Get_SpaceGroup_Generators(lg, u, run.opt.spg_symbol, false, run.opt.spg_symbol, gens);
  else
    (void)little_group::Get_SpaceGroup_Generators(lg, u, run.opt.spg_symbol, false, "", gens);
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "  ------------------------------------------------------");
  (void)records::Write_Record(
      u, run.opt.full_group_irreps       ? "    LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"
         : run.opt.extended_little_group ? "  EXTENDED LITTLE GROUP OPERATORS AND PHYSICALLY IRREPS"
                                         : "    LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS");
  (void)records::Write_Record(u, "  ------------------------------------------------------");
  (void)records::Write_Record(u, "");
  Out(u, "(a,3f9.5,2a)",
      {" => The conventional k-vector is: (", run.opt.kvec[0], run.opt.kvec[1], run.opt.kvec[2],
       " )  with label: ", run.opt.bz_label});
  (void)records::Write_Record(u, "");
  std::size_t first = run.lines.size();
  for (std::size_t i = 0; i < run.lines.size() && first == run.lines.size(); ++i) {
    const std::string& l = run.lines[i];
    if (l.rfind("LITTLE_GROUP", 0) == 0 || l.rfind("FULL_GROUP_IR", 0) == 0 ||
        l.rfind("EXTENDED_LITTLE_GROUP", 0) == 0)
      first = i;
  }
  if (first == run.lines.size()) return;
  const std::size_t last = std::max(block_line, first);
  for (std::size_t i = first; i <= last && i < run.lines.size(); ++i)
    (void)records::Write_Record(u, vdl::Used(run.lines[i]));
}

// An irreps block: header at line i, data lines after it; returns the
// index of its last line.
bool Read_Irreps_Block(Run& run, std::size_t& i, const std::string& keyword) {
  Options& o = run.opt;
  o.irreps_from_input = true;
  if (keyword == "FULL_GROUP_IR") o.full_group_irreps = true;
  if (keyword == "EXTENDED_LITTLE_GROUP") o.extended_little_group = true;
  const std::string& header = run.lines[i];
  const std::size_t blank = header.find(' ');
  const std::size_t column = blank == std::string::npos ? header.size() : blank + 1;
  const std::string rest = header.substr(column);
  const auto number = static_cast<std::int32_t>(i + 1);
  // The counts of operators and irreps tell how many dimensions follow
  // them; a decimal comma would make two counts of one.
  if (const std::size_t at = vdl::strings::Decimal_Comma_Word(rest.substr(0, rest.find_first_of("!#")));
      at > 0)
    return Fatal_Lines(
        run, vdl::strings::Decimal_Comma_Message(run.input_file, number, header, column + at, keyword));
  int32_t nop = 0, nir = 0;
  if (const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(rest, {nop, nir});
      r.status != records::Ok)
    return Fatal_Lines(run,
                       vdl::strings::Values_Message(run.input_file, number, header, column, r, keyword, 2));
  if (nop < 1 || nop > Max_Gk_Operators)
    return Fatal(run, " => The irreps block at line " + std::to_string(i + 1) + " has " +
                          std::to_string(nop) + " operators; from 1 to 48 are allowed");
  if (nir < 1 || nir > Max_Irreps)
    return Fatal(run, " => The irreps block at line " + std::to_string(i + 1) + " has " +
                          std::to_string(nir) + " irreps; from 1 to 24 are allowed");
  std::vector<int32_t> dims(U(nir) + 2, 0);
  {
    // Then the dimension of each irrep, wholly integers, none more.
    std::vector<records::Target> t;
    t.emplace_back(nop);
    t.emplace_back(nir);
    for (int32_t j = 0; j < nir; ++j) t.emplace_back(dims[U(j)]);
    vdl::strings::Values_Read r;
    if (vdl::strings::Judge_Line_Values(rest, t, true, r) != vdl::strings::Line_Verdict::Read)
      return Fatal_Lines(
          run, vdl::strings::Values_Message(run.input_file, number, header, column, r, keyword, t.size()));
  }
  for (int32_t j = 0; j < nir; ++j)
    if (dims[U(j)] == 0 || std::abs(dims[U(j)]) > Max_Irrep_Dim)
      return Fatal(run, " => Irrep " + std::to_string(j + 1) + " of the irreps block at line " +
                            std::to_string(i + 1) + " has dimension " + std::to_string(dims[U(j)]) +
                            "; from 1 to 48 are allowed");
  run.ops.assign(U(nop), Gk_Operator{});
  run.orbit_ops.clear();
  o.parts_at_k = false;
  run.irreps.assign(U(nir), Irrep{});
  for (int32_t j = 0; j < nir; ++j) {
    Irrep& ir = run.irreps[U(j)];
    ir.dim = std::abs(dims[U(j)]);
    ir.modulus.assign(U(nop), std::vector<float>(U(ir.dim * ir.dim), 0.0f));
    ir.phase.assign(U(nop), std::vector<float>(U(ir.dim * ir.dim), 0.0f));
    ir.lines.assign(U(nop), 0);
  }
  auto next_line = [&](std::string& l) {
    if (i + 1 >= run.lines.size()) return false;
    l = run.lines[++i];
    return true;
  };
  for (int32_t op = 0; op < nop; ++op) {
    std::string l;
    if (!next_line(l))
      return Fatal(run, " => The irreps block ends before operator " + std::to_string(op + 1), false);
    Gk_Operator& g = run.ops[U(op)];
    g.label = "SYMM_K(  )";
    const std::string text = vdl::Fit(
        vdl::Trimmed(l.size() > 9 ? l.substr(9) : std::string(), vdl::Trim::Leading), 20);
    sym::Read_Op_String(text, 1, g.rotation, &g.translation, false);
    for (int32_t j = 0; j < nir; ++j) {
      Irrep& ir = run.irreps[U(j)];
      const std::size_t nv = U(ir.dim * ir.dim);
      std::string vl;
      if (!next_line(vl))
        return Fatal(run,
                     " => The irreps block ends before irrep " + std::to_string(j + 1) + " of operator " +
                         std::to_string(op + 1),
                     false);
      const std::size_t colon = vl.find(':');
      if (colon == std::string::npos)
        return Fatal(run, " => The irreps block, line " + std::to_string(i + 1) + ": " +
                              (vdl::Used(vl).empty() ? std::string("a blank line") : "no ':'") +
                              " where the matrix of irrep " + std::to_string(j + 1) + " for " +
                              std::string(vdl::Used(l)) + " stands");
      const std::string name = vl.substr(0, colon);
      // A line short of the values names the count of the header that
      // asks for them too (two counts in the other order ask for others).
      const std::string counted = name + " (of dimension " + std::to_string(ir.dim) + ", field " +
                                  std::to_string(j + 3) + " of " + keyword + ", line " +
                                  std::to_string(number) + ")";
      std::vector<float> v;
      if (!Read_Line_Reals(run, i, colon + 1, counted, nv, v)) return false;
      ir.modulus[U(op)] = v;
      ir.lines[U(op)] = i + 1;
      if (op == 0) {
        const std::size_t open = vl.find('(');
        const std::size_t close = vl.find(')', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && close != std::string::npos && close < colon)
          ir.name = vl.substr(open + 1, close - open - 1);
      }
      if (dims[U(j)] < 0) {
        std::string pl;
        if (!next_line(pl))
          return Fatal(run, " => The irreps block ends before the phases of " + name, false);
        if (!Read_Line_Reals(run, i, colon + 1, "the phases of " + name, nv, v)) return false;
        ir.phase[U(op)] = v;
      }
    }
  }
  return true;
}

// The three components of k, each a number of its own: a free-format read
// would stop at a slash ("1/2") or skip a null value and leave the rest 0.
// extra: the position (1-based) of a number after the three, 0 when only a
// label or nothing follows.
bool Read_K_Components(const std::string& text, std::vector<float>& k, std::size_t& extra) {
  std::vector<std::string> words;
  std::string word;
  bool after_comma = false;
  extra = 0;
  for (std::size_t i = 0; i <= text.size() && words.size() < 3; ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (c == ' ' || c == '\t' || c == ',') {
      if (!word.empty()) {
        words.push_back(word);
        word.clear();
        after_comma = false;
        if (words.size() == 3) extra = vdl::strings::Number_After(text, i);
      } else if (c == ',' && (after_comma || words.empty())) {
        return false;
      }
      if (c == ',') after_comma = true;
    } else {
      word += c;
    }
  }
  if (words.size() < 3) return false;
  k.assign(3, 0.0f);
  for (std::size_t j = 0; j < 3; ++j) {
    if (words[j].find_first_of("/*") != std::string::npos) return false;
    if (!vdl::strings::Read_One_Value(words[j], records::Target(k[j]))) return false;
  }
  return true;
}

// The position (1-based) of a word after the three components and the
// label that follows them (a comment aside), 0 when there is none.
std::size_t Word_After_Label(std::string_view text) {
  std::size_t words = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == ',') {
      ++i;
      continue;
    }
    if (text[i] == '!' || text[i] == '#') return 0;
    if (++words == 5) return i + 1;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',') ++i;
  }
  return 0;
}

bool Kvec(Run& run, std::size_t line_index, std::size_t block_line) {
  Options& o = run.opt;
  const std::string& line = run.lines[line_index];
  std::vector<float> k;
  const std::string values = line.size() > 5 ? line.substr(5) : std::string();
  std::size_t extra = 0;
  if (!Read_K_Components(values, k, extra)) {
    // The component that is no number, named as written.
    std::string words(values), word, bad;
    for (int c = 1; c <= 3 && bad.empty(); ++c) {
      vdl::strings::Cut_First_Word(words, nullptr, &word);
      float v = 0.0f;
      if (!word.empty() && !vdl::strings::Read_One_Value(word, records::Target(v)))
        bad = " (component " + std::to_string(c) + ", '" + word + "')";
    }
    return Fatal(run, " => Error reading the propagation vector at line " + std::to_string(line_index + 1) +
                          " (three numbers such as 0.5 0.5 0.5 are needed)" + bad + ": " +
                          std::string(vdl::Used(line)));
  }
  if (extra > 0) {
    const std::size_t comma = vdl::strings::Decimal_Comma(values.substr(0, extra));
    const auto lines = vdl::strings::Field_Message(run.input_file, static_cast<std::int32_t>(line_index + 1),
                                                   line, 5 + (comma > 0 ? comma : extra),
                                                   vdl::strings::Too_Many_Values("KVEC", 3));
    return Fatal_Lines(run, lines);
  }
  // After the three components only the label of the point: a further
  // word is refused, never taken into the label.
  if (const std::size_t after = Word_After_Label(values); after > 0) {
    const auto lines = vdl::strings::Field_Message(
        run.input_file, static_cast<std::int32_t>(line_index + 1), line, 5 + after,
        "KVEC takes three components and the label of the point, and the line holds more");
    return Fatal_Lines(run, lines);
  }
  for (std::size_t c = 0; c < 3; ++c)
    if (std::fabs(k[c]) > Max_K_Component) {
      std::string words(values), word;
      for (std::size_t w = 0; w <= c; ++w) vdl::strings::Cut_First_Word(words, nullptr, &word);
      return Fatal(run, " => The propagation vector at line " + std::to_string(line_index + 1) +
                            " has component " + std::to_string(c + 1) + " ('" + word + "') beyond " +
                            std::to_string(static_cast<int>(Max_K_Component)) + ": " +
                            std::string(vdl::Used(line)));
    }
  for (std::size_t j = 0; j < 3; ++j) o.kvec[j] = Snap(k[j]);
  o.kvec_line = line_index + 1;
  o.kvec_text = vdl::Trimmed(vdl::Used(values), vdl::Trim::Both);
  const std::string used(vdl::Used(line));
  o.bz_label = used.size() >= 2 ? used.substr(used.size() - 2) : used;
  const int u = Listing_Unit;
  Out(u, "(a,3f8.4)", {" => Propagation vector: ", o.kvec[0], o.kvec[1], o.kvec[2]});
  Out(u, "(2a)", {" => BZ-point labelled as ", o.bz_label});
  if (!o.generators_given && !o.spgr_given)
    return Fatal(run, " => No information on space group is given, please provide SPGR/GEN before KVEC !");
  if (o.irreps_from_input) {
    if (o.full_group_irreps) {
      (void)records::Write_Record(
          u, " => The full representations of the space group are read from the input file ");
    } else if (o.extended_little_group) {
      (void)records::Write_Record(
          u, " => The representations of the extended little group, G_(k,-k) are read from the input file ");
    } else {
      (void)records::Write_Record(u, " => The representations of Gk are read from the input file ");
    }
    if (o.full_group_irreps || o.extended_little_group) {
      (void)records::Write_Record(
          u,
          "    Normally they have been read from the Physically Irreducible Representations database: PIR_data.txt");
      (void)records::Write_Record(
          u, "    (the database of physically irreducible representations as the front end ships it)");
    }
    Write_Input_Irreps(run, block_line);
    if (run.lg.error) return Group_Fatal(run);
    if (!Take_Parts_At_K(run)) return false;
  } else {
    (void)records::Write_Record(u, " => The representations of Gk will be calculated ");
    little_group::Vec3 kk{o.kvec[0], o.kvec[1], o.kvec[2]};
    bool ok = false;
    if (o.generators_given && o.spgr_given)
      ok = little_group::Set_Little_Group_Irreps(run.lg, u, kk, o.bz_label, o.spg_symbol, false,
                                                 o.spg_symbol);
    else if (o.generators_given)
      ok = little_group::Set_Little_Group_Irreps(run.lg, u, kk, o.bz_label, o.generators_text, true, "");
    else
      ok = little_group::Set_Little_Group_Irreps(run.lg, u, kk, o.bz_label, o.spg_symbol, false, "");
    if (!ok) return Group_Fatal(run);
    run.ops.clear();
    for (std::size_t i = 0; i < run.lg.operators.size(); ++i) {
      Gk_Operator g;
      g.rotation = run.lg.operators[i].Rotation;
      g.translation = run.lg.operators[i].Translation;
      g.label = records::Formatted_Text("(a,i2,a)", {"SYMM_K(", static_cast<int32_t>(i + 1), ")"});
      run.ops.push_back(g);
    }
    run.irreps.clear();
    if (static_cast<int32_t>(run.lg.irreps.size()) > Max_Irreps)
      return Fatal(run, " => The little group has more than 24 irreps");
    for (const auto& b : run.lg.irreps) {
      Irrep ir;
      ir.dim = b.dim;
      ir.modulus = b.modulus;
      ir.phase = b.phase;
      run.irreps.push_back(std::move(ir));
    }
  }
  o.lattice_letter = vdl::Fit(run.lg.space_group.Lattice_Letter, 1);
  if (o.lattice_letter.empty()) o.lattice_letter = "P";
  for (Site& s : run.sites)
    for (Atom& a : s.atoms) a.op_text = a.op_xyz = "";
  Write_Gk_Irreps(run);
  for (int n = 0; n < 2; ++n) (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, " => Alternative evaluation of the propagation vector group. ");
  (void)records::Write_Record(u, "    The ordering of the symmetry operators may be different ");
  (void)records::Write_Record(u, "    than the sequence numbering given above                 ");
  (void)records::Write_Record(u, "    --------------------------------------------------------");
  run.gk = vdl::magnetic::Group_k{};
  vdl::magnetic::Set_Group_k(o.kvec, run.lg.space_group, run.gk);
  vdl::magnetic::Write_Propagation_Vector_Group(run.gk, u);
  o.k_equiv_minus_k = run.gk.minus_k_equivalent;
  o.kvec_given = true;
  return true;
}

std::string Numbered_Label(std::string_view label, int32_t n) {
  return std::string(vdl::Used(label)) + "_" + std::to_string(n);
}

// An ATOM or SUBL header (its first 120 characters): the site label (5
// characters) and what follows it.
std::string Header_Rest(const std::string& header, std::string& label) {
  std::string line = vdl::Fit(header, 120);
  vdl::strings::Cut_First_Word(line);
  vdl::strings::Cut_First_Word(line, nullptr, &label, nullptr, 5);
  return line;
}

bool Atom_Line(Run& run, std::size_t li) {
  Options& o = run.opt;
  if (!o.kvec_given)
    return Fatal(run, " => The ATOM line " + std::to_string(li + 1) + " comes before the KVEC line");
  std::string label;
  std::string line = Header_Rest(run.lines[li], label);
  vdl::strings::Cut_First_Word(line);
  // A "!" glued to a coordinate begins the comment there: it is named.
  const std::string glued = vdl::strings::Glued_Comment_Note(line, "!");
  line = line.substr(0, line.find('!'));
  // The numbers of the rest in free format, blanks or commas between them:
  // x, y, z first. A word that is no number, or a decimal comma ("0,5",
  // which would read as two values), stops the run.
  std::size_t words = 0;
  for (std::size_t at = line.find_first_not_of(" ,"); at != std::string::npos;
       at = line.find_first_not_of(" ,", std::min(line.find_first_of(" ,", at), line.size())))
    ++words;
  std::array<float, 30> reals{};
  const std::size_t count = std::min(words, reals.size());
  std::vector<records::Target> targets;
  for (std::size_t k = 0; k < count; ++k) targets.emplace_back(reals[k]);
  vdl::strings::Values_Read r;
  const std::size_t comma = vdl::strings::Decimal_Comma_Word(line);
  if (comma > 0 || words > count ||
      vdl::strings::Judge_Line_Values(line, targets, true, r) != vdl::strings::Line_Verdict::Read)
    return Fatal(
        run,
        " => The ATOM line " + std::to_string(li + 1) + " of site " + label + ": '" +
            (comma > 0 ? vdl::strings::Word_At(line, comma) +
                             "' is written with a decimal comma (numbers are written with a decimal point)"
             : r.bad > 0 ? r.value + "' is not a number"
                         : vdl::strings::Word_At(line, r.extra) + "' is one number too many"));
  if (count < 3)
    return Fatal(run, " => The ATOM line " + std::to_string(li + 1) + " of site " + label +
                          " needs three coordinates x, y, z" + glued);
  Vec3R pos{reals[0], reals[1], reals[2]};
  for (float x : pos)
    if (!std::isfinite(x) || std::fabs(x) > Max_Coordinate)
      return Fatal(run, " => The ATOM line " + std::to_string(li + 1) + " of site " + label +
                            " has a coordinate that is no position in the cell: " +
                            std::string(vdl::Used(run.lines[li])));
  if (o.reduce_to_cell)
    for (float& x : pos) x = x - std::floor(x);
  // The orbit under the space group, labelled by the orbits of G_k. The
  // operators of a block read from the file are named by the space-group
  // operator of the same rotation: a block of the extended little group
  // lists only some of the group's operators, in an order of its own.
  std::vector<int32_t> sub;
  if (o.full_group_irreps || o.extended_little_group) {
    const auto& sg_ops = run.lg.space_group.Operators;
    for (const Gk_Operator& g : Orbit_Operators(run))
      for (std::size_t j = 0; j < sg_ops.size(); ++j)
        if (sg_ops[j].Rotation == g.rotation) {
          sub.push_back(static_cast<int32_t>(j + 1));
          break;
        }
  } else {
    for (int32_t i = 0; i < run.gk.gk_order; ++i) sub.push_back(run.gk.op_list[U(i)]);
  }
  sub.push_back(0);
  int32_t mult = 0;
  std::vector<Vec3R> orbit;
  std::vector<int32_t> labels;
  sym::Get_Orbit_And_Ops(pos, run.lg.space_group, sub, mult, orbit, labels);
  int32_t m = 1;
  for (int32_t v : labels) m = std::max(m, v);
  std::string site_label(vdl::Used(label));
  if (m >= 2) {
    if (static_cast<int32_t>(run.split_messages.size()) >= Max_Split_Messages)
      return Fatal(run, " => The atom site: " + site_label +
                            " would be the eleventh split site; at most 10 are allowed");
    run.split_messages.push_back(records::Formatted_Text(
        "(a,a5,a,i2,a)", {"   -> The atom site: ", vdl::Padded(label, 5), " is split in ", m, " orbits"}));
    site_label = vdl::Fit(site_label + "1", 5);
  }
  for (int32_t n = 1; n <= m; ++n) {
    ++run.site_count;
    if (run.site_count > Max_Sites) {
      o.too_many_sites = true;
      return true;
    }
    std::string lab = site_label;
    Vec3R p = pos;
    if (n >= 2) {
      lab = site_label.substr(0, site_label.size() - 1) + std::to_string(n % 10);
      for (std::size_t j = 0; j < labels.size(); ++j)
        if (labels[j] == n) {
          p = orbit[j];
          break;
        }
    }
    Site s;
    if (!Set_Site_Orbit(run, lab, p, s)) return false;
    run.sites.push_back(std::move(s));
    o.atoms_given = true;
  }
  return true;
}

bool Subl_Block(Run& run, std::size_t& li) {
  Options& o = run.opt;
  if (!o.kvec_given)
    return Fatal(run, " => The SUBL block at line " + std::to_string(li + 1) + " comes before the KVEC line");
  std::string label;
  const std::string line = Header_Rest(run.lines[li], label);
  int32_t n = 0;
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(line, {n});
  if (r.status != records::Ok || r.extra > 0 || vdl::strings::Decimal_Comma_Word(line) > 0 || n < 0)
    return Fatal(run, " => Error reading the number of atoms of the SUBL block " + label + " at line " +
                          std::to_string(li + 1) + ": '" + vdl::Trimmed(line, vdl::Trim::Both) + "'");
  if (n > Max_Site_Atoms)
    return Fatal(
        run, " => The SUBL block " + label + " has " + std::to_string(n) + " atoms; at most 48 are allowed");
  ++run.site_count;
  if (run.site_count > Max_Sites)
    return Fatal(run, " => The SUBL block " + label + " would be site " + std::to_string(run.site_count) +
                          "; at most 250 sites are allowed");
  Site s;
  s.atoms.assign(U(n), Atom{});
  bool read_all = true;
  for (int32_t a = 0; a < n; ++a) {
    std::vector<float> x;
    const bool have = li + 1 < run.lines.size();
    // The three coordinates after the line's first four characters, up to a
    // comment: wholly, none more (a decimal comma).
    const std::string pl = have ? run.lines[li + 1] : std::string();
    std::string values = Sublattice_Position_Text(pl);
    const std::string glued = vdl::strings::Glued_Comment_Note(values, "!");
    values = values.substr(0, values.find('!'));
    x.assign(3, 0.0f);
    const std::string why = have ? vdl::strings::Text_Values_Refusal(values, {x[0], x[1], x[2]},
                                                                     "the position")
                                 : std::string("the file ends");
    if (!why.empty()) {
      (void)records::Write_Record(Listing_Unit,
                                  "  ERROR! -> exception occurred when reading sublattice positions ");
      // A position written wrongly would leave the site at the origin with
      // the run ending normally: it stops the run, named with its line.
      if (have)
        return Fatal(run,
                     " => The SUBL block " + label + ", line " + std::to_string(li + 2) + ": " + why + glued);
      read_all = false;
      break;
    }
    ++li;
    for (float c : x)
      if (!std::isfinite(c) || std::fabs(c) > Max_Coordinate)
        return Fatal(run, " => The SUBL block " + label +
                              " has a coordinate that is no position in the cell at line " +
                              std::to_string(li + 1) + ": " + std::string(vdl::Used(pl)));
    s.atoms[U(a)].pos = {x[0], x[1], x[2]};
    s.atoms[U(a)].label = Numbered_Label(label, a + 1);
  }
  // Two atoms a lattice vector apart are one atom: the site's permutations
  // would have no meaning.
  for (std::size_t a = 0; read_all && a < s.atoms.size(); ++a)
    for (std::size_t b = a + 1; b < s.atoms.size(); ++b) {
      const Vec3R& p = s.atoms[a].pos;
      const Vec3R& q = s.atoms[b].pos;
      if (sym::Is_Lattice_Vector(Vec3R{q[0] - p[0], q[1] - p[1], q[2] - p[2]}, o.lattice_letter))
        return Fatal(run, " => The SUBL block " + label + ": atoms " + std::to_string(a + 1) + " and " +
                              std::to_string(b + 1) + " are one position up to a lattice vector");
    }
  run.sites.push_back(std::move(s));
  if (read_all) {
    if (!Check_Site_Sublattice(run, static_cast<int32_t>(run.sites.size()) - 1)) return false;
    o.atoms_given = true;
  }
  return true;
}

void Atoms_Summary(Run& run) {
  const int u = Listing_Unit;
  Options& o = run.opt;
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "      DATA ABOUT ATOMS ");
  (void)records::Write_Record(u, "      ================ ");
  (void)records::Write_Record(u, "");
  for (const std::string& m : run.split_messages) (void)records::Write_Record(u, m);
  if (!run.split_messages.empty())
    (void)records::Write_Record(u, "   -> The total number of sites has been increased consequently");
  (void)records::Write_Record(u, "");
  Out(u, "(a,i5)", {" => No. of sites:", run.site_count});
  if (o.too_many_sites) {
    (void)records::Write_Record(u, " ");
    (void)records::Write_Record(u, " => Too many sites! Diminish the input number of atoms!");
    Out(u, "(a,i3)", {" => The number of sites is limited to: ", Max_Sites});
    o.atoms_given = false;
    return;
  }
  if (!o.basir_given) {
    (void)records::Write_Record(u, "");
    (void)records::Write_Record(
        u, " => Warning no BASIR keyword given ... default calculation for polar vectors");
  }
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(
      u, o.polar_vectors ? " => Calculation for polar vectors" : " => Calculation for axial vectors");
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, " => List of atoms within a primitive unit cell: ");
  detail::Write_Atom_List(run, u);
}

}  // namespace

namespace {

// The keywords of a representation-analysis input file.
constexpr std::string_view Modalis_Keywords[] = {
    "TITLE", "SHORT_OUTPUT", "SPGR", "GEN", "LITTLE_GROUP", "FULL_GROUP_IR", "EXTENDED_LITTLE_GROUP",
    "KVEC",  "BASIR",        "ATOM", "SUBL"};

}  // namespace

std::span<const std::string_view> Input_Keywords() { return Modalis_Keywords; }

std::string Sublattice_Position_Text(std::string_view line) {
  const std::string text = vdl::Trimmed(vdl::strings::Free_Format_Line(line), vdl::Trim::Both);
  const std::size_t end = std::min(text.find_first_of(" ,"), text.size());
  float x = 0.0f;
  if (end == 0 || vdl::strings::Read_One_Value(text.substr(0, end), records::Target(x))) return text;
  return vdl::Trimmed(text.substr(end), vdl::Trim::Leading);
}

bool Fatal(Run& run, std::string_view message, bool listing) {
  // A message about a line of the input names the file, as the line's
  // field messages do.
  std::string said(message);
  const std::string file(vdl::Used(run.input_file));
  if (!file.empty() && said.find(file) == std::string::npos && said.find("line") != std::string::npos) {
    const std::size_t at = said.rfind("=> ", said.find_first_not_of(' ') + 3);
    said.insert(at == std::string::npos ? 0 : at + 3, file + ": ");
  }
  vdl::messages::Write_Line(6, said);
  if (listing) (void)records::Write_Record(Listing_Unit, said);
  run.fatal = true;
  return false;
}

std::string Once_Keyword(const std::string& line) {
  if (line.empty() || line[0] == '!' || line[0] == '#') return {};
  const std::string key = Upper_Word(line);
  if (key == "ATOM" || key == "SUBL") {
    std::string label;
    (void)Header_Rest(line, label);
    return "The site " + std::string(vdl::Used(label)) + " (ATOM or SUBL)";
  }
  if (std::find(std::begin(Modalis_Keywords), std::end(Modalis_Keywords), key) == std::end(Modalis_Keywords))
    return {};
  return key == "GEN" || key == "SPGR" ? std::string("SPGR or GEN") : key;
}

bool Read_Representation_Input(Run& run, const std::vector<std::string>& file_lines) {
  const int u = Listing_Unit;
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "   +++++++++++++++++++++++++++++++++++++++++++++++++++++");
  (void)records::Write_Record(u, "   +++ PROGRAM:Modalis (Version 5.00, July 2016)    +++");
  (void)records::Write_Record(u, "   ");
  (void)records::Write_Record(u, "   +++++++++++++++++++++++++++++++++++++++++++++++++++++");
  (void)records::Write_Record(u, "");
  (void)records::Write_Record(u, "  The calculation of the IRREPS of the little group is based in ");
  (void)records::Write_Record(u, "  the induction of representations along a chain of normal subgroups,");
  (void)records::Write_Record(u, "  each generator of index 2 or 3 over the group before it.");
  (void)records::Write_Record(u, "  Built on the Vardelo crystallographic library of the Quandrel Suite,");
  (void)records::Write_Record(u, "  after the earlier representation-analysis program of the suite.");
  (void)records::Write_Record(u, "");
  run.lines.clear();
  for (const std::string& l : file_lines)
    run.lines.push_back(vdl::Trimmed(vdl::strings::Free_Format_Line(l), vdl::Trim::Leading));
  run.sites.clear();
  run.site_count = 0;
  run.opt.polar_vectors = true;
  run.opt.reduce_to_cell = false;
  vdl::numerics::Set_Numerics_Tolerance(0.001f);
  // The keywords that set one thing stand once: a second SPGR or KVEC
  // would replace the first without a word. ATOM and SUBL give a site
  // each, and the lines of the blocks are the blocks'.
  if (const std::string twice = vdl::strings::Repeated_Keyword(run.input_file, run.lines, {Once_Keyword});
      !twice.empty())
    return Fatal(run, twice);
  std::size_t last_block = 0;
  // The first and last lines (0-based) of the block just read (an irreps
  // or SUBL block), first > last after a line of none.
  std::size_t block_first = 1, block_last = 0;
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    const std::string& line = run.lines[i];
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const std::string key = Upper_Word(line);
    Options& o = run.opt;
    if (key == "TITLE") {
      o.title = vdl::Fit(After_Keyword(line), 132);
      (void)records::Write_Record(u, " => Title:" + o.title);
    } else if (key == "SHORT_OUTPUT") {
      (void)records::Write_Record(u, " => Short output selected. ");
      o.long_output = false;
    } else if (key == "SPGR") {
      o.spg_symbol = vdl::Fit(vdl::strings::Single_Spaced(After_Keyword(line)), 20);
      o.spgr_line = i + 1;
      (void)records::Write_Record(u, " => Symbol of the space group: " + o.spg_symbol);
      o.spgr_given = true;
      o.generators_given = false;
      std::string gens;
      vdl::space_group_tables::Get_IT_Generators(o.spg_symbol, gens, 120);
      if (!vdl::space_group_tables::Err_Symmetry_Tables) {
        o.generators_text = gens;
        (void)records::Write_Record(
            u, " => The given space group " + o.spg_symbol + " is standard, IT generators will be used ");
        (void)records::Write_Record(u, " => List of space group generators: " + std::string(vdl::Used(gens)));
        o.generators_given = true;
      }
    } else if (key == "GEN") {
      o.generators_text = vdl::Fit(After_Keyword(line), 120);
      o.gen_line = i + 1;
      (void)records::Write_Record(u, " => List of space group generators: " + o.generators_text);
      o.generators_given = true;
    } else if (key == "LITTLE_GROUP" || key == "FULL_GROUP_IR" || key == "EXTENDED_LITTLE_GROUP") {
      block_first = i;
      if (!Read_Irreps_Block(run, i, key)) return false;
      last_block = block_last = i;
      continue;
    } else if (key == "KVEC") {
      if (!Kvec(run, i, last_block)) return false;
    } else if (key == "BASIR") {
      if (line.find("AXI") != std::string::npos) o.polar_vectors = false;
      if (line.find("CEL") != std::string::npos) o.reduce_to_cell = true;
      o.basir_given = true;
    } else if (key == "ATOM") {
      if (!Atom_Line(run, i)) return false;
    } else if (key == "SUBL") {
      block_first = i;
      if (!Subl_Block(run, i)) return false;
      block_last = i;
      continue;
    } else if (!vdl::strings::Glued_Keyword(key, Modalis_Keywords).empty()) {
      // A keyword followed by a character that shows as a blank (a no-break
      // space) is named with it, wherever the line stands.
      return Fatal(run, vdl::strings::Unknown_Keyword(run.input_file, static_cast<std::int32_t>(i + 1), key,
                                                      Modalis_Keywords));
    } else if (block_first <= block_last && i == block_last + 1) {
      // A line of no keyword right after a block is a record past the
      // counts of its header (a matrix or position given twice), never a
      // note to pass over.
      return Fatal(run, " => Line " + std::to_string(i + 1) + " follows the block of lines " +
                            std::to_string(block_first + 1) + "-" + std::to_string(block_last + 1) +
                            " and begins with no keyword: '" + key +
                            "' is a record past the counts of the block's first line");
    } else {
      // A misspelt keyword stops the run; another word is named and passed over.
      const std::string message = vdl::strings::Unknown_Keyword(
          run.input_file, static_cast<std::int32_t>(i + 1), key, Modalis_Keywords);
      if (!vdl::strings::Near_Keyword(key, Modalis_Keywords).empty()) return Fatal(run, message);
      vdl::messages::Write_Line(6, message + " is passed over");
      (void)records::Write_Record(Listing_Unit, message + " is passed over");
    }
    block_first = 1;
    block_last = 0;
  }
  if (run.opt.atoms_given || run.opt.too_many_sites) Atoms_Summary(run);
  return true;
}

}  // namespace modalis::analysis
