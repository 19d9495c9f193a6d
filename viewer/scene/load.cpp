// The scene build: one pass over the lines of a file, calling the setters
// and list operations in file order.
#include "viewer/scene/load.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>

#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/repeated_keywords.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "viewer/scene/elements.hpp"
#include "viewer/scene/scene.hpp"

namespace viewer::scene {

namespace {

std::vector<std::string> Remarks;
// Why the last file was not loaded.
std::string Failure;

// Kept from one load to the next, as the colour of the last COLOR.
Rgba Current_Colour{0.5f, 0.5f, 0.5f, 1.0f};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Left(const std::string& s) {
  const std::size_t p = s.find_first_not_of(" \t");
  return p == std::string::npos ? std::string() : s.substr(p);
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// The keywords of a viewer file: those read on any line, and those read
// only inside a magnetic block (SYMM is both: an operator of the group
// outside, a magnetic operator inside). The build looks for these alone
// (a Key is made only of one of them), and the program's page shows both
// tables.
constexpr std::string_view Line_Words[] = {"CELL",
                                           "MULTIPLE",
                                           "SPACEG",
                                           "SPGR",
                                           "GENR",
                                           "SYMM",
                                           "BOX",
                                           "BKG",
                                           "ATOM",
                                           "BOND",
                                           "CONN",
                                           "POLY",
                                           "EDGE",
                                           "EDGECOL",
                                           "COLOR",
                                           "RADIUS",
                                           "NODISPLAY",
                                           "MOLECULE",
                                           "ARROW_DISP",
                                           "VIEW",
                                           "SPHER",
                                           "ROTXYZ",
                                           "ROTAX",
                                           "SPHERICAL",
                                           "U,V,W",
                                           "MX,MY,MZ",
                                           "SHUB",
                                           "MAG_STRUCTURE",
                                           "END_MAG_STRUCTURE",
                                           "{",
                                           "}"};
constexpr std::string_view Block_Words[] = {"LATTICE", "MAGCENT", "KVECT", "K",     "SYMM",    "MSYM",
                                            "MATOM",   "SKP",     "SCALE", "GROUP", "ENVELOP", "ENVELOPCOL"};

consteval bool Is_Keyword(std::string_view word) {
  // "K " is the K of the k vectors with the blank that ends it.
  if (word.size() > 1 && word.back() == ' ') word.remove_suffix(1);
  for (const std::string_view w : Line_Words)
    if (w == word) return true;
  for (const std::string_view w : Block_Words)
    if (w == word) return true;
  return false;
}

// A keyword the build looks for: a word of the tables above, checked as
// the program is compiled.
struct Key {
  consteval Key(const char* word) : text(word) {
    if (!Is_Keyword(word)) throw "not a keyword of the viewer file";
  }
  const char* text;
};

// The text with every part in double quotes blanked: what is quoted is a
// value, never a keyword. An opening quote without its closing one is left.
std::string Without_Quoted(std::string text) {
  for (std::size_t a = text.find('"'); a != std::string::npos; a = text.find('"', a)) {
    const std::size_t b = text.find('"', a + 1);
    if (b == std::string::npos) break;
    for (std::size_t i = a; i <= b; ++i) text[i] = ' ';
    a = b + 1;
  }
  return text;
}

// A text in double quotes without them; any other as it is.
std::string Unquoted(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"' && text.find('"', 1) == text.size() - 1)
    return text.substr(1, text.size() - 2);
  return text;
}

// Free-format words: blanks or commas separate them; a word in double
// quotes is taken whole, without them.
std::vector<std::string> Value_Words(const std::string& text, std::size_t n) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (out.size() < n) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close != std::string::npos) {
        out.push_back(text.substr(i + 1, close - i - 1));
        i = close + 1;
        continue;
      }
    }
    const std::size_t j = text.find_first_of(" ,\t", i);
    out.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j;
  }
  return out;
}

// Words split at blanks, a word in double quotes taken whole; at most n.
std::vector<std::string> Split_Words(const std::string& text, std::size_t n) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (out.size() < n) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    if (text[i] == '"') {
      const std::size_t j = text.find('"', i + 1);
      if (j == std::string::npos) break;
      out.push_back(text.substr(i + 1, j - i - 1));
      i = j + 1;
    } else {
      const std::size_t j = text.find_first_of(" \t", i);
      out.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
      if (j == std::string::npos) break;
      i = j;
    }
  }
  return out;
}

// A word wholly a number, by the rule of every number the suite reads.
bool Read_Real(const std::string& word, float& out) {
  double v = 0;
  if (word.empty() || !records::Read_Whole_Real(word, v, true)) return false;
  out = static_cast<float>(v);
  return true;
}

struct Line {
  std::string text;   // left-justified, as read
  std::string upper;  // its capitals, what is in quotes blanked
  bool Has(Key key) const { return upper.find(key.text) != std::string::npos; }
  // The text after the first occurrence of key.
  std::string After(Key key) const {
    const std::size_t p = upper.find(key.text);
    return p == std::string::npos ? std::string() : text.substr(p + std::string(key.text).size());
  }
};

struct Loader {
  Loader(const std::vector<std::string>& all, Quat* given_view) : lines(all), view(given_view) {}
  const std::vector<std::string>& lines;
  std::size_t next = 0;
  Quat* view;
  std::optional<float> radius;
  bool symbol_given = false, generators_taken = false, operators_taken = false;
  bool in_block = false;
  int atoms_read = 0, magnetic_atoms_read = 0;
  // The magnetic block.
  Mag_Setup setup;
  bool centrosymmetric = false, msym_expected = false, grouped = false, collecting = false, spherical = false;
  bool combined = false, sign_style = false, operator_lines_read = false;
  float scale = 1.0f;
  Scene_Mag_Atom pending;
  V3 extent_min{2, 2, 2}, extent_max{-2, -2, -2};

  bool Get(Line& l) {
    if (next >= lines.size()) return false;
    std::string t = Trim(lines[next++]);
    if (t.size() > 256) t.resize(256);
    l.text = Left(t);
    l.upper = Upper(Without_Quoted(l.text));
    return true;
  }

  void Remark(const std::string& what) { Remarks.push_back(what); }

  // Whether the line begins with the keyword: only then are its values
  // named when they do not read (a keyword found inside another word, as
  // in "ATOM BOX1", is no line of its own).
  static bool Begins(const Line& l, Key key) { return l.upper.rfind(key.text, 0) == 0; }

  // The words of values (from words) that do not read, told on the status
  // line with the line: the first that is not a number, or a number after
  // the count the keyword takes (a decimal comma, "8,465" read as 8 and
  // 465). True when they read.
  bool Values_Read(const Line& l, Key key, const std::vector<std::string>& words, std::size_t from,
                   std::size_t count, const std::string& left) {
    std::string why;
    float v = 0;
    for (std::size_t k = from; k < from + count && why.empty(); ++k)
      if (k >= words.size())
        why = "it needs " + std::to_string(count) + " numbers";
      else if (!Read_Real(words[k], v))
        why = "'" + words[k] + "' is not a number";
    if (why.empty() && words.size() > from + count && Read_Real(words[from + count], v))
      why = "more than " + std::to_string(count) + " numbers (a decimal comma?)";
    if (why.empty()) return true;
    if (Begins(l, key))
      Remark(Trim(Lower(key.text)) + " at line " + std::to_string(next) + ": " + why + ", " + left);
    return false;
  }

  // A run of consecutive lines carrying key: their texts; the first line
  // without it is given back.
  std::vector<std::string> Run(const Line& first, Key key) {
    std::vector<std::string> texts{Unquoted(Trim(Left(first.After(key)))).substr(0, 80)};
    Line l;
    while (Get(l)) {
      if (!l.Has(key)) {
        --next;
        break;
      }
      texts.push_back(Unquoted(Trim(Left(l.After(key)))).substr(0, 80));
    }
    if (static_cast<int>(texts.size()) > Max_Operator_Texts) {
      Remark("more than " + std::to_string(Max_Operator_Texts) + " operators: the rest are left out");
      texts.resize(static_cast<std::size_t>(Max_Operator_Texts));
    }
    return texts;
  }

  void View_Keywords(const Line& l) {
    float v[4];
    if (l.Has("VIEW") && Read_Reals(l.After("VIEW"), v, 3) == 3) {
      const float d = Vector_Norm({v[0], v[1], v[2]});
      if (d > 1e-5f) {
        const V3 n{v[0] / d, v[1] / d, v[2] / d};
        const float angle = std::acos(std::clamp(n[2], -1.0f, 1.0f)) * 57.29578f;
        const V3 axis{-n[1], n[0], 0};
        if (Vector_Norm(axis) > 1e-5f) *view = Axis_Angle_Quaternion(angle, axis);
      }
    }
    if (l.Has("ROTXYZ") && Read_Reals(l.After("ROTXYZ"), v, 3) == 3) {
      const Quat qx = Axis_Angle_Quaternion(v[0], {1, 0, 0});
      const Quat qy = Axis_Angle_Quaternion(v[1], {0, 1, 0});
      const Quat qz = Axis_Angle_Quaternion(v[2], {0, 0, 1});
      *view = Quaternion_Product(Quaternion_Product(qz, qy), qx);
    }
    if (l.Has("ROTAX") && Read_Reals(l.After("ROTAX"), v, 4) == 4)
      *view = Axis_Angle_Quaternion(v[0], {v[1], v[2], v[3]});
    if (l.Has("SPHER") && Read_Reals(l.After("SPHER"), v, 2) == 2) {
      const float r = 0.017453292f;
      const V3 axis{-std::sin(v[1] * r) * std::sin(v[0] * r), std::cos(v[1] * r) * std::sin(v[0] * r), 0};
      if (Vector_Norm(axis) > 1e-5f) *view = Axis_Angle_Quaternion(v[0], axis);
    }
  }

  void Atom(const Line& l, Key key, bool hidden, bool coloured) {
    const std::vector<std::string> w = Split_Words(Blank_Parentheses(l.After(key).substr(0, 132)), 10);
    V3 x{};
    if (w.size() < 5 || !Read_Real(w[2], x[0]) || !Read_Real(w[3], x[1]) || !Read_Real(w[4], x[2])) {
      Values_Read(l, key, w, 2, 3, "the atom left out");
      return;
    }
    const std::string label = w[0].substr(0, 10);
    const std::string species = Species_Of(w[1]);
    ++atoms_read;
    for (std::size_t i = 0; i < 3; ++i) {
      extent_min[i] = std::min(extent_min[i], x[i]);
      extent_max[i] = std::max(extent_max[i], x[i]);
    }
    if (!l.Has("RADIUS")) radius = Element_Radius(species);
    New_Atom(label, species, x, radius.value_or(Element_Radius(species)), hidden,
             coloured ? std::optional<Rgba>(Current_Colour) : std::nullopt);
  }

  void Bond(const Line& l, Key key, bool by_species, bool hidden, bool coloured) {
    const std::vector<std::string> w = Value_Words(l.After(key), 5);
    float d[2];
    const bool ok = Values_Read(l, key, w, 2, 2, "the bonds left out") && Read_Real(w[2], d[0]) &&
                    Read_Real(w[3], d[1]);
    if (by_species && ok) Flags().max_conn_dist = std::max(Flags().max_conn_dist, d[1]);
    if (!ok) return;
    if (!l.Has("RADIUS")) radius = 1.0f;
    const std::string n1 = by_species ? Species_Of(w[0]) : w[0].substr(0, 10);
    const std::string n2 = by_species ? Species_Of(w[1]) : w[1].substr(0, 10);
    New_Bond(n1, n2, d[0], d[1], radius.value_or(1.0f), hidden, by_species,
             coloured ? std::optional<Rgba>(Current_Colour) : std::nullopt);
  }

  void Poly(const Line& l, bool hidden, bool coloured) {
    const std::vector<std::string> w = Value_Words(l.After("POLY"), 1);
    if (w.empty()) return;
    std::array<float, 3> edge_colour{0, 0, 0};
    if (l.Has("EDGECOL")) Read_Reals(l.After("EDGECOL"), edge_colour.data(), 3);
    // Before any RADIUS, ATOM, BOND or CONN line the edges are 1 pixel wide.
    New_Polyhedra(w[0].substr(0, 10), hidden, coloured ? std::optional<Rgba>(Current_Colour) : std::nullopt,
                  l.Has("EDGE"), edge_colour, radius.value_or(1.0f));
  }

  // A run of k vectors: the line's, read after key, and those of the
  // lines after it that contain a K, read after their first K.
  void K_Run(const Line& first, Key key, Key next_key) {
    Line l = first;
    for (Key k = key;; k = next_key) {
      V3 v{0, 0, 0};
      // One that does not read is named, and kept as 0 0 0: the vectors
      // after it keep their numbers, which the magnetic atoms give.
      if (Values_Read(l, k, Value_Words(l.After(k), 4), 0, 3, "kept as 0 0 0"))
        Read_Reals(l.After(k), v.data(), 3);
      if (static_cast<int>(setup.k_vectors.size()) < Max_K_Vectors)
        setup.k_vectors.push_back(v);
      else
        Remark("more than " + std::to_string(Max_K_Vectors) + " k vectors: the rest are left out");
      if (!Get(l)) return;
      if (!l.Has(next_key)) {
        --next;
        return;
      }
    }
  }

  // Modulus, azimuth and polar angle (degrees) to components along the
  // unit vectors of a, b and c.
  static V3 Spherical_To_Crystal(const V3& s) {
    const float r = 0.017453292f;
    const V3 c{s[0] * std::sin(s[2] * r) * std::cos(s[1] * r), s[0] * std::sin(s[2] * r) * std::sin(s[1] * r),
               s[0] * std::cos(s[2] * r)};
    const V3 f = Cart_To_Frac(c);
    const Cell_Frame* cell = Scene_Cell_Frame();
    if (!cell) return f;
    return {f[0] * cell->lengths[0], f[1] * cell->lengths[1], f[2] * cell->lengths[2]};
  }

  void Finish_Magnetic_Atom() {
    collecting = false;
    if (spherical)
      for (Moment_Term& t : pending.terms) {
        const V3 re = Spherical_To_Crystal({t.sk[0].real(), t.sk[1].real(), t.sk[2].real()});
        const V3 im = Spherical_To_Crystal({t.sk[0].imag(), t.sk[1].imag(), t.sk[2].imag()});
        for (std::size_t c = 0; c < 3; ++c) t.sk[c] = {re[c], im[c]};
      }
    std::string why;
    if (!New_Mag_Atom(std::move(pending), &why) || !why.empty()) Remark(why);
    pending = Scene_Mag_Atom{};
    grouped = false;
    scale = 1.0f;
  }

  void Magnetic_Atom(const Line& l, bool hidden, bool coloured) {
    if (magnetic_atoms_read == 0) {
      if (centrosymmetric) {
        const std::size_t n = setup.symm.size();
        for (std::size_t f = 0; f < n && static_cast<int>(setup.symm.size()) < Max_Operator_Texts; ++f) {
          vdl::symmetry::Rot3 r{};
          vdl::symmetry::Vec3R t{};
          vdl::symmetry::Read_Op_String(setup.symm[f], 1, r, &t, false);
          for (auto& row : r)
            for (auto& x : row) x = -x;
          setup.symm.push_back(vdl::symmetry::Get_Op_Text(r, t));
          setup.msym.push_back(setup.msym[f]);
        }
      }
      Set_Mag_Setup(setup);
    }
    ++magnetic_atoms_read;
    std::vector<std::string> w = Split_Words(Blank_Parentheses(l.After("MATOM").substr(0, 132)), 10);
    // An atom without a magnetic species (a blank element, as the domain
    // files write the other atoms): the number after the label is x.
    V3 x{};
    if (w.size() >= 4 && Read_Real(w[1], x[0])) w.insert(w.begin() + 1, std::string());
    if (w.size() < 5 || !Read_Real(w[2], x[0]) || !Read_Real(w[3], x[1]) || !Read_Real(w[4], x[2])) {
      Values_Read(l, "MATOM", w, 2, 3, "the atom left out");
      return;
    }
    pending = Scene_Mag_Atom{};
    pending.label = w[0].substr(0, 10);
    pending.species = Species_Of(w[1]);
    pending.xyz = x;
    pending.grouped = grouped || l.Has("GROUP");
    pending.scale = scale;
    pending.envelope = l.Has("ENVELOP");
    pending.edges = l.Has("EDGE");
    pending.edge_colour = {0, 0, 0, 1};
    if (l.Has("EDGECOL")) Read_Reals(l.After("EDGECOL"), pending.edge_colour.data(), 3);
    Rgba env{};
    pending.envelope_colour = {0, 0, 0, -1};  // the first term's, when not given
    if (l.Has("ENVELOPCOL") && Read_Reals(l.After("ENVELOPCOL"), env.data(), 4) == 4)
      pending.envelope_colour = env;
    pending.radius = radius.value_or(2.0f);
    collecting = true;
    if (!coloured) Current_Colour = Element_Colour(pending.species);
    if (atoms_read == 0) {
      for (std::size_t i = 0; i < 3; ++i) {
        extent_min[i] = std::min(extent_min[i], x[i]);
        extent_max[i] = std::max(extent_max[i], x[i]);
      }
      if (!l.Has("RADIUS")) radius = Element_Radius(pending.species);
      New_Atom(pending.label, pending.species, x, radius.value_or(1.0f), hidden,
               coloured ? std::optional<Rgba>(Current_Colour) : std::nullopt);
    }
  }

  void Moment_Term_Line(const Line& l) {
    if (static_cast<int>(pending.terms.size()) >= Max_Moment_Terms) {
      Remark("more than " + std::to_string(Max_Moment_Terms) + " moment terms of " + pending.label +
             ": the rest are left out");
      return;
    }
    float v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    Read_Reals(Blank_Parentheses(l.After("SKP").substr(0, 132)), v, 9);
    Moment_Term t;
    t.k_index = static_cast<int>(v[0]);
    t.msym_set = static_cast<int>(v[1]);
    for (std::size_t c = 0; c < 3; ++c) t.sk[c] = {v[2 + c], v[5 + c]};
    t.phase = v[8];
    t.colour = Current_Colour;
    pending.terms.push_back(t);
  }

  // The moment part of an operator given by its time-reversal sign: the
  // rotation times its determinant and the sign, written in u, v, w.
  static std::string Moment_Of_Sign(const std::string& op, int sign) {
    vdl::symmetry::Rot3 r{};
    vdl::symmetry::Read_Op_String(op, 1, r, nullptr, false);
    const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                    r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                    r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    for (auto& row : r)
      for (auto& x : row) x *= det * sign;
    std::string m = vdl::symmetry::Get_Op_Text(r, {0, 0, 0});
    for (char& c : m) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    return m;
  }

  // A moment part written mx,my,mz, in u, v, w.
  static std::string Moment_Of_Mx(const std::string& m) {
    std::string out;
    for (char c : m)
      if (c != 'm' && c != 'M' && c != ' ') out += c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    return out;
  }

  // A magnetic operator as the control file lists those of a magnetic space
  // group, after its label (SYMM_1 x,y,z,+1): the operator with its
  // time-reversal sign, or followed by its moment part (u,v,w or mx,my,mz),
  // also written without the blank between them. False when it does not
  // read as one.
  static bool Labelled_Operator(std::string text, std::string& op, std::string& moment) {
    text = text.substr(0, text.find('!'));
    std::string t;
    for (char c : text)
      if (c != ' ' && c != '\t') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t m = t.find_first_of("um");
    if (m != std::string::npos) {
      if (m > 0 && (t[m - 1] == '-' || t[m - 1] == '+')) --m;  // the sign of the moment part's first term
      op = t.substr(0, m);
      while (!op.empty() && op.back() == ',') op.pop_back();
      moment = t.substr(m);
      if (moment.find('u') == std::string::npos) moment = Moment_Of_Mx(moment);
      // Three components; a time-reversal sign after them is not needed.
      int commas = 0;
      for (std::size_t i = 0; i < moment.size(); ++i)
        if (moment[i] == ',' && ++commas == 3) {
          moment.resize(i);
          break;
        }
    } else {
      const std::size_t last = t.rfind(',');
      if (last == std::string::npos) return false;
      const std::string word = t.substr(last + 1);
      const int sign = word == "+1" || word == "1" ? 1 : word == "-1" ? -1 : 0;
      if (sign == 0) return false;
      op = t.substr(0, last);
      moment = Moment_Of_Sign(op, sign);
    }
    return std::count(op.begin(), op.end(), ',') == 2 && !moment.empty();
  }

  static bool Group_Description(const Line& l) {
    std::string t;
    for (char c : l.upper)
      if (c != ' ' && c != '\t') t += c;
    for (const char* key : {"MAGNETICSPACEGROUP", "TRANSFORMTOSTANDARD:", "TRANSFORMFROMSTANDARD:",
                            "PARENTSPACEGROUP:", "TRANSFORMFROMPARENT:", "N_CLAT"})
      if (t.find(key) != std::string::npos) return true;
    return false;
  }

  // Operator lines ("<word> <operator> <moment part>") up to the next MATOM
  // line: the moment part as u,v,w, as mx,my,mz or as a time-reversal
  // sign.
  void Operator_Lines() {
    Line l;
    while (Get(l)) {
      if (l.Has("MATOM")) {
        --next;
        break;
      }
      if (l.text.empty() || l.text[0] == '!' || l.text[0] == '#') continue;
      std::string t = l.text.substr(0, l.text.find('!'));
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::vector<std::string> w = Split_Words(t, 3);
      if (w.size() < 3 || static_cast<int>(setup.symm.size()) >= Max_Operator_Texts) continue;
      std::string m = w[2];
      const bool has_u = m.find('u') != std::string::npos, has_mx = m.find("mx") != std::string::npos;
      if ((!has_u && !has_mx) || sign_style) {
        sign_style = true;
        // The time-reversal sign is +1 or -1: any other word (a fraction,
        // a letter) leaves the operator out, said, never as a moment of 0.
        const int sign = m == "+1" || m == "1" ? 1 : m == "-1" ? -1 : 0;
        if (sign == 0) {
          Remark("operator at line " + std::to_string(next) + ": the time-reversal sign '" + m +
                 "' is neither +1 nor -1, the operator left out");
          continue;
        }
        m = Moment_Of_Sign(w[1], sign);
      } else if (!has_u) {
        m = Moment_Of_Mx(m);
      }
      setup.symm.push_back(w[1].substr(0, 80));
      setup.msym.push_back({m + ",0.0"});
    }
    if (atoms_read == 0 && !setup.symm.empty()) {
      const std::string message = Set_Scene_Space_Group(" ", &setup.symm, true);
      if (!message.empty()) Remark("magnetic operators refused as the space group (" + Trim(message) + ")");
    }
  }

  void Block_Line(const Line& l, bool hidden, bool coloured) {
    if (l.Has("SCALE")) Read_Reals(l.After("SCALE"), &scale, 1);
    if (l.Has("GROUP")) grouped = true;
    if (l.Has("LATTICE")) {
      const std::string t = Left(l.After("LATTICE"));
      if (!t.empty() && t[0] == '-' && t.size() > 1) {
        setup.lattice = static_cast<char>(std::toupper(static_cast<unsigned char>(t[1])));
        centrosymmetric = true;
      } else if (!t.empty()) {
        setup.lattice = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
      }
    }
    if (l.Has("MAGCENT")) centrosymmetric = true;
    if (l.Has("K ")) {
      K_Run(l, "K ", "K");
      return;
    }
    if (l.Has("KVECT")) {
      K_Run(l, "KVECT", "KVECT");
      return;
    }
    // An MSYM line is no SYMM line, whatever its text holds ("centrosymmetric").
    std::string op, moment;
    const std::string first = Upper(l.text.substr(0, l.text.find_first_of(" \t")));
    if (first.size() > 4 && first.rfind("SYMM", 0) == 0 && !l.Has("MSYM") &&
        Labelled_Operator(l.text.substr(first.size()), op, moment)) {
      if (static_cast<int>(setup.symm.size()) < Max_Operator_Texts) {
        setup.symm.push_back(op.substr(0, 80));
        setup.msym.push_back({moment + ",0.0"});
      } else {
        Remark("more than " + std::to_string(Max_Operator_Texts) +
               " magnetic operators: the rest are left out");
      }
      msym_expected = false;
    } else if (l.Has("SYMM") && !l.Has("MSYM")) {
      if (static_cast<int>(setup.symm.size()) < Max_Operator_Texts) {
        setup.symm.push_back(Unquoted(Trim(Left(l.After("SYMM")))).substr(0, 80));
        setup.msym.emplace_back();
        msym_expected = true;
      } else {
        Remark("more than " + std::to_string(Max_Operator_Texts) +
               " magnetic operators: the rest are left out");
        msym_expected = false;
      }
    }
    if (l.Has("MSYM") && msym_expected) {
      for (const std::string& t : Run(l, "MSYM"))
        if (static_cast<int>(setup.msym.back().size()) < Max_Msym_Sets) setup.msym.back().push_back(t);
      msym_expected = false;
    } else if (combined && setup.symm.empty() && !operator_lines_read && !l.Has("SYMM") && !l.Has("MATOM")) {
      operator_lines_read = true;
      --next;  // the marked line is the first operator line
      Operator_Lines();
      return;
    }
    if (l.Has("MATOM")) Magnetic_Atom(l, hidden, coloured);
    if (l.Has("SKP") && collecting) Moment_Term_Line(l);
  }

  void Line_Of_File(const Line& l) {
    if (collecting && !l.Has("SKP")) Finish_Magnetic_Atom();
    if (l.text.empty() || l.text[0] == '!' || l.text[0] == '#') return;
    if (l.Has("MOLECULE")) Flags().molecule_mode = true;
    if (l.Has("ARROW_DISP")) Flags().arrow_shift = 0.0f;
    if (l.Has("SPHERICAL")) spherical = true;
    if (l.Has("U,V,W") || l.Has("MX,MY,MZ") || l.Has("SHUB")) combined = true;
    const bool hidden = l.Has("NODISPLAY");
    const bool coloured = l.Has("COLOR");
    if (coloured) Read_Reals(l.After("COLOR"), Current_Colour.data(), 4);
    if (l.Has("RADIUS")) {
      float r;
      if (Read_Reals(l.After("RADIUS"), &r, 1) == 1) radius = r;
    }
    if (view) View_Keywords(l);
    // The description of a magnetic space group, as the control file gives
    // it, carries names that read as keywords ("Magnetic Space Group"):
    // inside a magnetic block its lines act as none. The group is the one
    // of the SPACEG line and the operators that follow.
    if (in_block && Group_Description(l)) return;
    if (l.Has("SPACEG") || l.Has("SPGR")) {
      const std::string symbol =
          Trim(Left(l.Has("SPACEG") ? l.After("SPACEG") : l.After("SPGR"))).substr(0, 80);
      const std::string message = Set_Scene_Space_Group(symbol);
      if (!message.empty())
        Remark("space group \"" + symbol + "\" refused (" + Trim(message) + "): P 1 kept");
      symbol_given = true;
    }
    if (l.Has("GENR") && !generators_taken && !symbol_given) {
      const std::vector<std::string> texts = Run(l, "GENR");
      const std::string message = Set_Scene_Space_Group(" ", &texts, false);
      if (!message.empty()) Remark("generators refused (" + Trim(message) + "): P 1 kept");
      generators_taken = true;
    } else if (l.Has("SYMM") && !in_block && !operators_taken && !symbol_given) {
      const std::vector<std::string> texts = Run(l, "SYMM");
      const std::string message = Set_Scene_Space_Group(" ", &texts, true);
      if (!message.empty()) Remark("operators refused (" + Trim(message) + "): P 1 kept");
      operators_taken = true;
    } else {
      float v[6];
      if (l.Has("BOX")) {
        if (!Values_Read(l, "BOX", Value_Words(l.After("BOX"), 7), 0, 6, "the standard box drawn") ||
            Read_Reals(l.After("BOX"), v, 6) != 6) {
          Reset_Box();
        } else if (!Set_Box_Limits(v[0], v[1], v[2], v[3], v[4], v[5])) {
          Remark("box beyond " + std::to_string(static_cast<int>(Max_Box_Extent)) + " cells refused");
          Reset_Box();
        }
      }
      if (l.Has("CELL")) {
        const std::string t = Blank_Parentheses(l.After("CELL").substr(0, 132));
        const bool read = Values_Read(l, "CELL", Value_Words(t, 7), 0, 6, "a cube of 10 A drawn");
        if (read && Read_Reals(t, v, 6) == 6 && Set_Scene_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]})) {
          Set_Cell_Hidden(hidden, l.Has("MULTIPLE"));
        } else {
          if (read || !Begins(l, "CELL"))
            Remark("cell \"" + Trim(Left(t)) + "\" refused: a cube of 10 A drawn");
          Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
        }
      }
      if (l.Has("ATOM") && !in_block) Atom(l, "ATOM", hidden, coloured);
      if (l.Has("BOND")) Bond(l, "BOND", false, hidden, coloured);
      if (l.Has("CONN")) Bond(l, "CONN", true, hidden, coloured);
      if (l.Has("POLY")) Poly(l, hidden, coloured);
    }
    if (l.Has("MAG_STRUCTURE") || Begins(l, "{")) in_block = true;
    if (l.Has("END_MAG_STRUCTURE") || Begins(l, "}")) {
      in_block = false;
      operator_lines_read = false;
    }
    if (in_block) Block_Line(l, hidden, coloured);
  }

  void Load() {
    Line l;
    while (Get(l)) Line_Of_File(l);
    if (collecting) Finish_Magnetic_Atom();
    if (Flags().molecule_mode)
      Set_Box_Limits(extent_min[0], extent_max[0], extent_min[1], extent_max[1], extent_min[2],
                     extent_max[2]);
  }
};

void Start() {
  Remarks.clear();
  Flags().molecule_mode = false;
  Flags().max_conn_dist = 1.9f;
  Flags().arrow_shift = -0.5f;
  Reset_Space_Group();
}

void Empty_Scene(Quat* view) {
  Reset_Box();
  Delete_All_Atoms();
  Delete_All_Bonds();
  Delete_All_Polyhedra();
  Delete_All_Magnetic_Atoms();
  Clear_Mag_Setup();
  if (view) *view = {1, 0, 0, 0};
}

}  // namespace

bool Holds_Keyword(const std::string& text, bool in_block) {
  const std::string upper = Upper(text);
  if (in_block && upper.find('K') != std::string::npos) return true;
  // Words with a comma (a name with one is quoted anyway), the K and the
  // braces (read only first on a line) left out.
  for (const std::span<const std::string_view> table :
       {std::span<const std::string_view>(Line_Words), std::span<const std::string_view>(Block_Words)})
    for (const std::string_view key : table)
      if (key.size() > 1 && key.find(',') == std::string_view::npos && upper.find(key) != std::string::npos)
        return true;
  return false;
}

std::span<const std::string_view> Line_Keywords() { return Line_Words; }
std::span<const std::string_view> Block_Keywords() { return Block_Words; }

std::string Blank_Parentheses(std::string text) {
  for (;;) {
    const std::size_t a = text.find('(');
    if (a == std::string::npos) return text;
    const std::size_t b = text.find(')', a);
    if (b == std::string::npos) return text;
    for (std::size_t i = a; i <= b; ++i) text[i] = ' ';
  }
}

int Read_Reals(const std::string& text, float* out, int n) {
  const std::vector<std::string> w = Value_Words(text, static_cast<std::size_t>(n));
  int k = 0;
  for (; k < static_cast<int>(w.size()); ++k)
    if (!Read_Real(w[static_cast<std::size_t>(k)], out[k])) break;
  return k;
}

const std::vector<std::string>& Load_Remarks() { return Remarks; }

const std::string& Load_Failure() { return Failure; }

void Load_Qst_Lines(const std::vector<std::string>& lines, Quat* view) {
  Start();
  Empty_Scene(view);
  Loader loader(lines, view);
  loader.Load();
}

bool Load_Qst_Scene(const std::string& file_name, Quat* view, bool retry) {
  Start();
  Failure.clear();
  // Read whole through the records: a pipe, a device or a folder is
  // refused, a read the system fails is no end of the file. A file being
  // written anew by another program may be missing for a moment.
  std::vector<std::string> lines;
  int status = records::Ok;
  for (int attempt = 0; attempt < (retry ? 10 : 1); ++attempt)
    if ((status = records::Read_Text_Lines(file_name, lines)) == records::Ok ||
        records::File_Exists(file_name))
      break;
  if (status != records::Ok) {
    const std::string reason = records::Open_Failure_Reason();
    Failure = !records::File_Exists(file_name)
                  ? "The file " + file_name + " does not exist"
                  : "The file " + file_name + " cannot be read" + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  // A file of which no line is one of a structure (an empty file, another
  // program's list of numbers) holds none.
  if (std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        const std::string text = Left(Trim(line));
        return !text.empty() && text[0] != '!' && text[0] != '#' && Holds_Keyword(text, false);
      })) {
    Failure = "The file " + file_name + (lines.empty() ? " is empty" : " holds no line of a structure") +
              ": nothing is shown";
    return false;
  }
  // A line that may stand once, given twice, is refused naming both lines:
  // the cell, the space group and the box, an atom of a label met before,
  // and a bond, connection or polyhedron line written again as it stands.
  // Lines that add to a list (symmetry operators, magnetic blocks) are not
  // looked at.
  const vdl::strings::Once_Keywords once{[](const std::string& line) -> std::string {
    std::istringstream words(line);
    std::string key, word;
    words >> key;
    key = Upper(key);
    if (key == "SPGR") key = "SPACEG";
    if (key == "CELL" || key == "SPACEG" || key == "BOX") return key;
    if (key == "ATOM") return words >> word ? "ATOM " + word : std::string();
    if (key != "CONN" && key != "POLY" && key != "BOND") return {};
    while (words >> word) key += " " + Upper(word);
    return "the line '" + key + "'";
  }};
  if (const std::string twice = vdl::strings::Repeated_Keyword(file_name, lines, once); !twice.empty()) {
    Failure = twice;
    return false;
  }
  Empty_Scene(view);
  Loader loader(lines, view);
  loader.Load();
  return true;
}

}  // namespace viewer::scene
