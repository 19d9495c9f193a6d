/*
 * Lists one entry of the filled group store in three forms: labelled text, unformatted records,
 * and a fuller description that can also show Wyckoff positions in another setting. Each listing
 * function gets its entry from Group, stops on nullptr, and opens a Hexagonal_Scope before making
 * any Seitz text. Texts_Of turns one description's integer arrays into strings for the writers;
 * Wyckoff_Lines builds its own, because positions may first pass through Transform. The store is
 * only read, but the axes flag is shared process state. write_magnetic_data sends the listing
 * through one Line_Writer, whose unfinished row appears only when a later call ends it.
 */
#include "vdl/magnetic/magnetic_db_listing.hpp"

#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/math3d/polyhedra.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::magnetic {

namespace {

using records::Item;
using symmetry::Vec3R;

// Numerators {1,0,1} over 2 give (0.5, 0, 0.5). A zero denominator, the default of an unset origin
// shift, counts as 1, so the result stays finite and a zero shift stays zero.
Vec3R Fraction(const Int_Vec3& num, int32_t den) {
  const float d = den == 0 ? 1.0f : static_cast<float>(den);
  return {static_cast<float>(num[0]) / d, static_cast<float>(num[1]) / d, static_cast<float>(num[2]) / d};
}

// The texts of one description, in listing order.
struct Description_Texts {
  // One Texts_Of call fills all three lists, so positions[s] lines up with Wyck_Pos_Count[s],
  // Wyck_Mult[s] and Wyck_Letter[s] of the same entry.
  std::vector<std::string> ops, vectors;
  std::vector<std::vector<std::string>> positions;  // [site][position]
};

// og picks the whole family of arrays at once, so numerators, denominators and matrices always
// come from the same description. The operator, site and position counts have no OG twin; only the
// lattice count does. For a group that is not type 4, call it with og false.
Description_Texts Texts_Of(const Magnetic_Group_Entry& e, bool og) {
  Description_Texts t;
  const auto& rot = og ? e.OG_Op_Rot : e.BNS_Op_Rot;
  const auto& tn = og ? e.OG_Op_Trans_Num : e.BNS_Op_Trans_Num;
  const auto& td = og ? e.OG_Op_Trans_Den : e.BNS_Op_Trans_Den;
  const auto& ti = og ? e.OG_Op_Time_Inv : e.BNS_Op_Time_Inv;
  // Bounded by the stored count and by the array's size, so a short array ends the list early.
  // Only rot is measured: the translation, denominator and time-inversion arrays must be at least
  // as long.
  for (std::size_t o = 0; o < static_cast<std::size_t>(e.Op_Count) && o < rot.size(); ++o)
    t.ops.push_back(symmetry::Get_Seitz_Symbol(rot[o], ti[o], Fraction(tn[o], td[o]), 30));
  const int32_t nl = og ? e.OG_Latt_Count : e.BNS_Latt_Count;
  const auto& ln = og ? e.OG_Latt_Num : e.BNS_Latt_Num;
  const auto& ld = og ? e.OG_Latt_Den : e.BNS_Latt_Den;
  for (std::size_t v = 0; v < static_cast<std::size_t>(nl) && v < ln.size(); ++v)
    t.vectors.push_back(symmetry::Get_Translation_Text(Fraction(ln[v], ld[v]), 30));
  const auto& wn = og ? e.OG_Wyck_Trans_Num : e.BNS_Wyck_Trans_Num;
  const auto& wd = og ? e.OG_Wyck_Trans_Den : e.BNS_Wyck_Trans_Den;
  const auto& xyz = og ? e.OG_Wyck_XYZ_Mat : e.BNS_Wyck_XYZ_Mat;
  const auto& mom = og ? e.OG_Wyck_Mom_Mat : e.BNS_Wyck_Mom_Mat;
  for (std::size_t s = 0; s < static_cast<std::size_t>(e.Wyck_Count) && s < xyz.size(); ++s) {
    t.positions.emplace_back();
    // Wyck_Pos_Count, mom, wn and wd are indexed without a check of their own, so they must match
    // the shape of xyz.
    for (std::size_t p = 0; p < static_cast<std::size_t>(e.Wyck_Pos_Count[s]) && p < xyz[s].size(); ++p)
      t.positions.back().push_back(
          symmetry::Get_MagOp_Text(xyz[s][p], mom[s][p], Fraction(wn[s][p], wd[s][p]), false, nullptr, 35));
  }
  return t;
}

// The group, or nullptr with the error set.
const Magnetic_Group_Entry* Group(int32_t g) {
  // The filled flag is tested as well as the range, because an allocated but never read store
  // already has its groups and would otherwise give empty entries. The pointer refers into the
  // global store and must not be kept across its release.
  if (!Mag_DB_Filled || g < 1 || g > static_cast<int32_t>(Magnetic_Database.Groups.size())) {
    Set_Err_Magnetic_Database(" => No group " + std::to_string(g) + " in a filled magnetic-group store");
    return nullptr;
  }
  return &Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
}

// The Seitz symbols of a trigonal or hexagonal group take their rotations
// from the hexagonal table: the flag of the symmetry services is set for the
// listing and put back after it.
struct Hexagonal_Scope {
  // The initializer saves the flag before the constructor body overwrites it.
  bool saved = symmetry::Current_Hexagonal_Axes;
  explicit Hexagonal_Scope(const Magnetic_Group_Entry& e) {
    // Tests the first part of the BNS number: 166 selects the hexagonal table, 142 and 195 do not.
    // The flag is also cleared for other groups, so a value left by the caller cannot affect the
    // listing.
    symmetry::Current_Hexagonal_Axes = e.BNS_Num_Parts[0] >= 143 && e.BNS_Num_Parts[0] <= 194;
  }
  // Runs on every way out, including the early return for a singular matrix, so the caller's flag
  // survives.
  ~Hexagonal_Scope() { symmetry::Current_Hexagonal_Axes = saved; }
};

std::string Transformation_Text(const Magnetic_Group_Entry& e) {
  return OG_BNS_Transformation_Text(e, false, 30);
}

// The counts in the headings come from the entry and the lines from t, so t must have been built
// from the same entry and the same og.
void Text_Part(int32_t unit, const Magnetic_Group_Entry& e, const Description_Texts& t, bool og) {
  records::Write_Formatted(unit, "(a,i4)", {og ? "# Operators (OG) :" : "# Operators:", e.Op_Count});
  for (const std::string& s : t.ops)
    records::Write_Formatted(unit, "(a)", {vdl::Trimmed(s, vdl::Trim::Trailing)});
  records::Write_Formatted(
      unit, "(a,i4)",
      {og ? "# Lattice vectors (OG):" : "# Lattice vectors:", og ? e.OG_Latt_Count : e.BNS_Latt_Count});
  for (const std::string& s : t.vectors)
    records::Write_Formatted(unit, "(a)", {vdl::Trimmed(s, vdl::Trim::Trailing)});
  records::Write_Formatted(unit, "(a,i4)", {og ? "# Wyckoff sites (OG):" : "# Wyckoff sites:", e.Wyck_Count});
  for (std::size_t s = 0; s < t.positions.size(); ++s) {
    // Site 1 with 4 positions, multiplicity 8 and letter b gives "Wyckoff site #  1:    4   8b".
    records::Write_Formatted(unit, "(a,i3,a,2i4,a)",
                             {"Wyckoff site #", static_cast<int32_t>(s + 1), ": ", e.Wyck_Pos_Count[s],
                              e.Wyck_Mult[s], vdl::Padded(e.Wyck_Letter[s], 1)});
    for (const std::string& p : t.positions[s])
      records::Write_Formatted(unit, "(a)", {vdl::Trimmed(p, vdl::Trim::Trailing)});
  }
}

// Each count is written before the items it announces, so a reader knows how many records follow.
// Texts are padded to fixed widths, 30 for operators and vectors and 35 for positions; changing a
// width or the order changes the record layout for readers.
void Record_Part(int32_t unit, const Magnetic_Group_Entry& e, const Description_Texts& t, bool og) {
  records::Write_Unformatted(unit, {e.Op_Count});
  for (const std::string& s : t.ops) records::Write_Unformatted(unit, {vdl::Padded(s, 30)});
  records::Write_Unformatted(unit, {og ? e.OG_Latt_Count : e.BNS_Latt_Count});
  for (const std::string& s : t.vectors) records::Write_Unformatted(unit, {vdl::Padded(s, 30)});
  records::Write_Unformatted(unit, {e.Wyck_Count});
  for (std::size_t s = 0; s < t.positions.size(); ++s) {
    records::Write_Unformatted(unit, {e.Wyck_Pos_Count[s], e.Wyck_Mult[s], vdl::Padded(e.Wyck_Letter[s], 1)});
    for (const std::string& p : t.positions[s]) records::Write_Unformatted(unit, {vdl::Padded(p, 35)});
  }
}

}  // namespace

// The matrix and origin are filled for type-4 groups only, so callers here test the type first;
// another group would hand over a zero matrix.
std::string OG_BNS_Transformation_Text(const Magnetic_Group_Entry& e, bool basis_first, std::size_t length) {
  // The columns of the matrix are the BNS basis vectors; the text gives each
  // as a row.
  return symmetry::Get_Basis_Text(vdl::math3d::Transpose(e.OG_BNS_Mat),
                                  Fraction(e.OG_BNS_Orig_Num, e.OG_BNS_Orig_Den), basis_first, length);
}

void Write_Magnetic_Database_Group(int32_t g, int32_t unit) {
  const Magnetic_Group_Entry* e = Group(g);
  if (!e) return;
  const Hexagonal_Scope hexagonal(*e);
  const std::string bns = "BNS:" + vdl::Trimmed(e->BNS_Num_Text, vdl::Trim::Trailing) + " " +
                          vdl::Trimmed(e->BNS_Symbol_Text, vdl::Trim::Trailing);
  const std::string og = " OG:" + vdl::Trimmed(e->OG_Num_Text, vdl::Trim::Trailing) + " " +
                         vdl::Trimmed(e->OG_Symbol_Text, vdl::Trim::Trailing);
  // Only trailing blanks are trimmed, so the blank that opens " OG:" stays and two blanks separate
  // the BNS and OG parts.
  records::Write_Formatted(unit, "(a,i5,a)",
                           {"Group Number:", g,
                            " " + vdl::Trimmed(vdl::Fit(bns, 34), vdl::Trim::Trailing) + " " +
                                vdl::Trimmed(vdl::Fit(og, 34), vdl::Trim::Trailing)});
  records::Write_Formatted(unit, "(a,i5)", {"Group Type:", e->Mag_Group_Type});
  const bool type4 = e->Mag_Group_Type == 4;
  if (type4)
    records::Write_Formatted(unit, "(a)", {vdl::Trimmed(Transformation_Text(*e), vdl::Trim::Trailing)});
  Text_Part(unit, *e, Texts_Of(*e, false), false);
  if (type4) Text_Part(unit, *e, Texts_Of(*e, true), true);
}

void Write_Magnetic_Database_Group_Records(int32_t g, int32_t unit) {
  const Magnetic_Group_Entry* e = Group(g);
  if (!e) return;
  const Hexagonal_Scope hexagonal(*e);
  // The number is padded to 12 here, unlike in the text listing, so the symbol starts in column 18
  // (4 + 12 + 1 characters before it). With a 14-character symbol the text is 31 long and fits the
  // 34-character record.
  const std::string bns = "BNS:" + vdl::Padded(e->BNS_Num_Text, DB_Number_Text_Length) + " " +
                          vdl::Trimmed(e->BNS_Symbol_Text, vdl::Trim::Trailing);
  const std::string og = " OG:" + vdl::Padded(e->OG_Num_Text, DB_Number_Text_Length) + " " +
                         vdl::Trimmed(e->OG_Symbol_Text, vdl::Trim::Trailing);
  records::Write_Unformatted(unit, {g});
  records::Write_Unformatted(unit, {e->Mag_Group_Type});
  records::Write_Unformatted(unit, {vdl::Padded(bns, 34)});
  records::Write_Unformatted(unit, {vdl::Padded(og, 34)});
  const bool type4 = e->Mag_Group_Type == 4;
  if (type4) records::Write_Unformatted(unit, {vdl::Trimmed(Transformation_Text(*e), vdl::Trim::Trailing)});
  Record_Part(unit, *e, Texts_Of(*e, false), false);
  if (type4) Record_Part(unit, *e, Texts_Of(*e, true), true);
}

namespace {

// A line written piece by piece: pieces kept open until a piece ends it.
struct Line_Writer {
  int32_t unit;
  // Holds the pieces of the current row. Nothing writes it on destruction, so the last Piece must
  // be followed by an End.
  std::string open;
  void Piece(const std::string& text) { open += text; }
  void End(const std::string& text) {
    records::Write_Record(unit, open + text);
    open.clear();
  }
  void Formatted(std::string_view format, std::initializer_list<Item> items) {
    // Text still open goes in front of the first formatted line; End clears it, so further lines
    // start empty.
    const std::vector<std::string> lines = records::Write_Formatted(format, items);
    for (std::size_t k = 0; k < lines.size(); ++k) End(lines[k]);
  }
};

// Three columns hold every index and count within the store's bounds, the largest being 96.
std::string I3(int32_t n) { return records::Write_Formatted("(i3)", {n}).front(); }

// A text right-aligned in w columns, or its first w characters.
std::string Field(const std::string& text, std::size_t w) {
  // The texts arrive padded on the right, so the blanks must go before measuring; otherwise a
  // 30-character operator text would always count as too long for 25 columns and be cut instead of
  // right-aligned.
  const std::string t = vdl::Trimmed(text, vdl::Trim::Trailing);
  return t.size() >= w ? t.substr(0, w) : std::string(w - t.size(), ' ') + t;
}

void Dashed_Heading(Line_Writer& out, const std::string& dashes, const std::string& title) {
  out.End("");
  out.End(dashes);
  out.End(title);
  out.End(dashes);
  out.End("");
}

void Operator_Lines(Line_Writer& out, const std::vector<std::string>& ops) {
  // Four operators fill a row. Six give rows of 4 and 2; with eight, the final End finds nothing
  // open and writes a blank line.
  for (std::size_t o = 0; o < ops.size(); ++o) {
    out.Piece("   #" + I3(static_cast<int32_t>(o + 1)) + ": " + Field(ops[o], 25));
    if ((o + 1) % 4 == 0) out.End("  ");
  }
  out.End("  ");
}

void Vector_Lines(Line_Writer& out, const std::vector<std::string>& texts, const std::vector<Int_Vec3>& num,
                  const std::vector<int32_t>& den, bool to_file) {
  // On the screen a last row of fewer than four vectors stays open: the caller's next End
  // completes it. Two vectors, for example, are written only when the following section starts.
  for (std::size_t v = 0; v < texts.size(); ++v) {
    const std::string head = "   #" + I3(static_cast<int32_t>(v + 1)) + ": " + Field(texts[v], 20);
    if (to_file) {
      // The file form adds the decimal values, so (1,0,1)/2 also shows 0.5000 0.0000 0.5000. num
      // and den must belong to the description the texts came from.
      const Vec3R w = Fraction(num[v], den[v]);
      out.End(head + records::Write_Formatted("(4x,3f8.4)", {w[0], w[1], w[2]}).front());
    } else {
      out.Piece(head);
      if ((v + 1) % 4 == 0) out.End("  ");
    }
  }
}

struct Setting_Change {
  // b is meaningful only after a successful inversion; write_magnetic_data stores a Setting_Change
  // only then.
  symmetry::Mat3R a{}, b{};  // A = transpose of M, B its inverse
  Vec3R p{};
  bool direct = true;
};

// Products in single precision can land just beside an integer, such as 0.9999999, which a plain
// cast would turn into 0; rounding to the nearest gives 1.
symmetry::Rot3 Rounded(const symmetry::Mat3R& m) {
  symmetry::Rot3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = detail::Nint(m[i][j]);
  return r;
}

symmetry::Mat3R Real(const Int_Mat3& m) {
  symmetry::Mat3R r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}

// One Wyckoff position in the new setting (its translation reduced into
// [0, 1) for the BNS description).
void Transform(const Setting_Change& c, Int_Mat3& r, Int_Mat3& m, Vec3R& t, bool reduce) {
  using vdl::math3d::Mat_Mul;
  using vdl::math3d::Mat_Vec;
  // A direct change gives B r A, the other one A r B, so each undoes the other as long as the
  // products are whole numbers. With A = diag(2,1,1), an entry r[1][0] of 1 becomes 2 in the
  // direct case. The moment matrix takes the same two factors.
  const symmetry::Mat3R& left = c.direct ? c.b : c.a;
  const symmetry::Mat3R& right = c.direct ? c.a : c.b;
  r = Rounded(Mat_Mul(Mat_Mul(left, Real(r)), right));
  m = Rounded(Mat_Mul(Mat_Mul(left, Real(m)), right));
  symmetry::Mat3R d = Real(r);
  for (int i = 0; i < 3; ++i) d[i][i] -= 1.0f;  // R' - I
  const Vec3R shift = Mat_Vec(d, c.p);
  Vec3R u{};
  for (int i = 0; i < 3; ++i) u[i] = t[i] + (c.direct ? shift[i] : -shift[i]);
  t = Mat_Vec(c.direct ? c.b : c.a, u);
  if (reduce) t = detail::Reduce_Mod1(t);
}

void Wyckoff_Lines(Line_Writer& out, const Magnetic_Group_Entry& e, bool og, bool to_file,
                   const std::optional<Setting_Change>& change) {
  const auto& wn = og ? e.OG_Wyck_Trans_Num : e.BNS_Wyck_Trans_Num;
  const auto& wd = og ? e.OG_Wyck_Trans_Den : e.BNS_Wyck_Trans_Den;
  const auto& xyz = og ? e.OG_Wyck_XYZ_Mat : e.BNS_Wyck_XYZ_Mat;
  const auto& mom = og ? e.OG_Wyck_Mom_Mat : e.BNS_Wyck_Mom_Mat;
  for (std::size_t s = 0; s < static_cast<std::size_t>(e.Wyck_Count) && s < xyz.size(); ++s) {
    out.End("  ");
    out.Formatted("(a,i3,a,2i4,a)", {"   Wyckoff site #", static_cast<int32_t>(s + 1), ": ",
                                     e.Wyck_Pos_Count[s], e.Wyck_Mult[s], vdl::Padded(e.Wyck_Letter[s], 1)});
    for (std::size_t p = 0; p < static_cast<std::size_t>(e.Wyck_Pos_Count[s]) && p < xyz[s].size(); ++p) {
      // Copies, because Transform overwrites its arguments and the store must keep the standard
      // setting.
      Int_Mat3 r = xyz[s][p], m = mom[s][p];
      Vec3R t = Fraction(wn[s][p], wd[s][p]);
      if (change) Transform(*change, r, m, t, !og);
      const std::string text = vdl::Trimmed(symmetry::Get_MagOp_Text(r, m, t, Mag_DB_MxMyMz, nullptr, 35),
                                            vdl::Trim::Trailing);
      const std::string head = "   #" + I3(static_cast<int32_t>(p + 1)) + ": ";
      // On the screen three positions share a row: seven give rows of 3, 3 and 1. The last row
      // stays open until the blank line of the next site, or the caller's next End, completes it.
      if (!to_file) {
        out.Piece(head + Field(text, 35));
        if ((p + 1) % 3 == 0) out.End("  ");
      } else {
        out.End(head + (og ? Field(text, 35) : text));
      }
    }
  }
}

}  // namespace

void write_magnetic_data(int32_t g, std::optional<int32_t> unit, std::optional<symmetry::Mat3R> matrix,
                         std::optional<symmetry::Vec3R> origin, std::optional<bool> direct,
                         std::optional<std::string_view> setting) {
  const Magnetic_Group_Entry* e = Group(g);
  if (!e) return;
  const Hexagonal_Scope hexagonal(*e);
  const bool to_file = unit.has_value();
  // Unit 6 is only the default target; to_file depends on whether a unit was passed, so passing 6
  // explicitly gives the one-item-per-line form.
  Line_Writer out{unit.value_or(6), {}};
  std::optional<Setting_Change> change;
  // Both are needed: a matrix without an origin, or the reverse, is ignored and the standard
  // setting is listed.
  if (matrix && origin) {
    Setting_Change c;
    c.a = vdl::math3d::Transpose(*matrix);
    // The inversion comes before the first line of output, so a singular matrix leaves no
    // half-written listing on the caller's unit.
    int32_t fail = 0;
    vdl::math3d::Invert_3x3_Checked(c.a, c.b, fail);
    if (fail != 0) {
      records::Write_Record(6, " => Inversion Matrix Failed in: write_magnetic_data!");
      return;
    }
    c.p = *origin;
    c.direct = direct.value_or(true);
    change = c;
  }
  const bool type4 = e->Mag_Group_Type == 4;
  // Padding to three characters makes "OG" equal to the "OG " tested below. For other types the
  // argument is ignored and BNS is used. For type 4, text that is neither, such as "og", lists no
  // Wyckoff sites at all.
  const std::string which = type4 && setting
                                ? vdl::Padded(setting->substr(0, std::min<std::size_t>(3, setting->size())),
                                              3)
                                : std::string("BNS");
  const std::string bns = "BNS:" + vdl::Padded(e->BNS_Num_Text, DB_Number_Text_Length) + " " +
                          vdl::Trimmed(e->BNS_Symbol_Text, vdl::Trim::Trailing);
  const std::string og = " OG:" + vdl::Padded(e->OG_Num_Text, DB_Number_Text_Length) + " " +
                         vdl::Trimmed(e->OG_Symbol_Text, vdl::Trim::Trailing);

  out.End(" ");
  out.End("");
  out.Formatted("(a,i4)", {" Group Ordering Number (BNS): ", g});
  out.Formatted("(a,i4)", {"         Magnetic Group type: ", e->Mag_Group_Type});
  out.End("      Magnetic Group Symbols: " + vdl::Padded(bns, 34) + vdl::Padded(og, 34));

  // Reads both change and matrix, so it may be called only where change holds a value, as in the
  // two branches below.
  auto setting_line = [&]() {
    const symmetry::Rot3 shown = Rounded(change->direct ? *matrix : change->b);
    Vec3R p = change->p;
    if (!change->direct)
      for (float& x : p) x = -x;
    out.End("   The operators are transformed from the standard setting to: " +
            vdl::Trimmed(symmetry::Get_Basis_Text(shown, p, true, 30), vdl::Trim::Trailing));
  };

  const Description_Texts b = Texts_Of(*e, false);
  // Only the standard setting lists operators and lattice translations; with a change the heading
  // is followed directly by the Wyckoff part.
  if (!change) {
    if (type4)
      out.End("       OG-BNS transformation: " + vdl::Trimmed(Transformation_Text(*e), vdl::Trim::Trailing));
    if (type4)
      Dashed_Heading(out, "   ----------------------------------- ",
                     "   Belov-Neronova-Smirnova Description ");
    else
      Dashed_Heading(out, "   ------------------------- ", "   Common BNS-OG Description ");
    out.Formatted("(a,i3)",
                  {type4 ? "   Number of BNS operators: " : "   Number of operators: ", e->Op_Count});
    Operator_Lines(out, b.ops);
    out.Formatted("(a,i3)",
                  {type4 ? "  Number of BNS lattice translations: " : "  Number of lattice translations: ",
                   e->BNS_Latt_Count});
    Vector_Lines(out, b.vectors, e->BNS_Latt_Num, e->BNS_Latt_Den, to_file);
  } else if (which == "BNS") {
    if (type4)
      Dashed_Heading(out, "   ----------------------------------------------------------- ",
                     "   Belov-Neronova-Smirnova Description in non-standard setting ");
    else
      Dashed_Heading(out, "   ----------------------------------------------------------- ",
                     "   Common BNS/OG Description in non-standard setting ");
    setting_line();
  }
  // Sites are listed for one description per call. A type-4 group without a setting argument shows
  // its BNS sites, and its OG part then ends after the lattice translations.
  if (which == "BNS") {
    out.End("  ");
    out.Formatted(
        "(a,i3)",
        {type4 ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ", e->Wyck_Count});
    Wyckoff_Lines(out, *e, false, to_file, change);
  }
  if (type4) {
    if (!change) {
      const Description_Texts o = Texts_Of(*e, true);
      // Also completes a row of BNS vectors or positions still open on the screen, before the OG
      // heading starts.
      out.End("  ");
      Dashed_Heading(out, "   ------------------------------- ", "   Opechowski-Guccione Description ");
      out.Formatted("(a,i3)", {"   Number of OG operators: ", e->Op_Count});
      Operator_Lines(out, o.ops);
      out.Formatted("(a,i3)", {"  Number of OG lattice translations: ", e->OG_Latt_Count});
      Vector_Lines(out, o.vectors, e->OG_Latt_Num, e->OG_Latt_Den, to_file);
    } else if (which == "OG ") {
      Dashed_Heading(out, "   --------------------------------------------------------- ",
                     "   Opechowski-Guccione Description in a non-standard setting ");
      setting_line();
    }
    if (which == "OG ") {
      out.End("  ");
      out.Formatted("(a,i3)", {"  Number of OG Wyckoff positions: ", e->Wyck_Count});
      Wyckoff_Lines(out, *e, true, to_file, change);
    }
  }
  // Ends the listing and writes out any last screen row still open; without it, those items would
  // be lost.
  out.End("  ");
}

}  // namespace vdl::magnetic
