/*
 * Builds a complete magnetic group record from one entry of the magnetic database. The public call
 * loads the store, turns the key into a sequential number, has the record built in its database
 * setting and then, if asked, passes it through a setting change. The build takes the first
 * Wyckoff entry as the general position, copies it by the centring translations and then sorts out
 * anti-translations and centre. Failures are reported through the module's error state, and the
 * store is released afterwards unless the caller keeps it.
 */
#include "vdl/magnetic/magnetic_group_db.hpp"

#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/internal.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/magnetic/magnetic_settings.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::magnetic {

namespace {

// The end of a run of group numbers that share a crystal system; the run starts just after the
// previous entry's last.
struct Crystal_System_Range {
  int32_t last;
  const char* name;
};
// The entries must stay in ascending order, since the first one whose last is not below the number
// wins: 99 fails 7 and 98 and stops at 660, Orthorhombic.
constexpr Crystal_System_Range Crystal_Systems[] = {
    {7, "Triclinic"},   {98, "Monoclinic"},  {660, "Orthorhombic"}, {1230, "Tetragonal"},
    {1338, "Trigonal"}, {1502, "Hexagonal"}, {1651, "Cubic"}};

std::string Crystal_System_Of(int32_t g) {
  if (g < 1) return "Unknown";
  for (const auto& r : Crystal_Systems)
    if (g <= r.last) return r.name;
  return "Unknown";
}

// The parent symbol from a BNS or OG symbol: primes and blanks dropped.
std::string Unprimed(std::string symbol) {
  // Primes become blanks so that one pass removes both: "P2'/m'" gives "P2 /m " and then "P2/m".
  for (char& c : symbol)
    if (c == '\'') c = ' ';
  return vdl::strings::Remove_Blanks(symbol);
}

// Fills the parent fields either from the database entry or from the caller's text. The first way
// reads m.Magnetic_Type, which must be set before the call, and leaves Transform_From_Parent at
// its default.
void Set_Parent(Magnetic_Space_Group_Type& m, const Magnetic_Group_Entry& e,
                std::optional<std::string_view> parent) {
  if (!parent) {
    const bool og = m.Magnetic_Type == 4;
    const std::string& number = og ? e.OG_Num_Text : e.BNS_Num_Text;
    // The part before the first period is the parent number: "14.75" gives 14. Text that can't be
    // read gives 0.
    m.Parent_Number = detail::Read_Free_Integer(number.substr(0, number.find('.'))).value_or(0);
    std::string symbol = vdl::Fit(og ? e.OG_Symbol_Text : e.BNS_Symbol_Text, Parent_Symbol_Length);
    if (og) {
      // The edits below touch positions 1 to 3, so a short symbol is padded to have them.
      if (symbol.size() < 4) symbol = vdl::Padded(symbol, 4);
      const bool two = symbol[2] == '2';
      // Blanks out the lattice subscript: "P_2cmm2" loses "_2c" and "P_Imm2" loses "_I", both
      // ending as "Pmm2" once the blanks are removed. A '2' in the third place means that the
      // subscript is one character longer.
      symbol[1] = symbol[2] = ' ';
      if (two) symbol[3] = ' ';
    } else if (m.Magnetic_Type == 2) {
      // A grey group's symbol ends in the "1'" of time inversion, which is
      // not part of its parent.
      const std::string used(vdl::Used(symbol));
      // The length test keeps a symbol made of nothing but "1'" from becoming empty.
      if (used.size() > 2 && used.ends_with("1'")) symbol = used.substr(0, used.size() - 2);
    }
    m.Parent_Symbol = vdl::Fit(Unprimed(symbol), Parent_Symbol_Length);
    return;
  }
  std::string t(vdl::Used(*parent));
  t.erase(0, t.find_first_not_of(' '));
  // The words are cut off one at a time at blanks, so a transformation must be written without
  // blanks inside it.
  std::size_t k = t.find(' ');
  m.Parent_Symbol = vdl::Fit(t.substr(0, k), Parent_Symbol_Length);
  t = k == std::string::npos ? std::string() : t.substr(k);
  t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
  const std::size_t k2 = t.find(' ');
  const std::string word = t.substr(0, k2);
  // The number may be left out. "Pnma 62 a,b,c;0,0,0" gives number 62 and the third word as the
  // transformation; in "Pnma a,b,c;0,0,0" the second word is not an integer, so it is the
  // transformation and the number is 0.
  if (const auto number = detail::Read_Free_Integer(word)) {
    m.Parent_Number = *number;
    t = k2 == std::string::npos ? std::string() : t.substr(k2);
    t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
    m.Transform_From_Parent = vdl::Fit(t.substr(0, t.find(' ')), Transform_Text_Length);
  } else {
    m.Parent_Number = 0;
    m.Transform_From_Parent = vdl::Fit(word, Transform_Text_Length);
  }
}

// Finds the group of key; 0 with the error set when there is none.
int32_t Find_Group(std::string_view key) {
  // A key that reads as an integer is judged as a number only; it is not tried as a symbol when
  // out of range.
  if (const auto number = detail::Read_Free_Integer(key)) {
    if (*number < 1 || *number > Num_Magnetic_Groups) {
      const std::vector<std::string> text = records::Write_Formatted("(i4)", {*number});
      Set_Err_Magnetic_Symmetry(" => The number of the Shubnikov group: " +
                                (text.empty() ? std::string() : text[0]) + " is illegal!");
      return 0;
    }
    return *number;
  }
  const std::string_view used = vdl::Used(key);
  for (int32_t g = 1; g <= Num_Magnetic_Groups; ++g) {
    const Magnetic_Group_Entry& e = Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
    // The match is exact, letter case included. Both notations are tested group by group, so a
    // symbol found in more than one entry gives the lowest number.
    if (used == vdl::Used(e.BNS_Symbol_Text) || used == vdl::Used(e.OG_Symbol_Text)) return g;
  }
  Set_Err_Magnetic_Symmetry(" => The BNS symbol: " + std::string(used) + " is illegal! ");
  return 0;
}

std::string Group_Mess(std::string_view what, int32_t g) {
  return " => " + std::string(what) + " in the data base for the magnetic group " + std::to_string(g);
}

// The group in its database setting; false with the error set when the
// database's counts disagree.
bool Build_From_Database(int32_t g, bool text_style, std::optional<std::string_view> parent,
                         Magnetic_Space_Group_Type& m) {
  // Groups are numbered from 1 and stored from 0; g must already be in range, as it is not checked
  // here.
  const Magnetic_Group_Entry& e = Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
  m.Shubnikov_Number = g;
  m.BNS_Number = vdl::Fit(e.BNS_Num_Text, Group_Number_Text_Length);
  m.OG_Number = vdl::Fit(e.OG_Num_Text, Group_Number_Text_Length);
  m.BNS_Symbol = vdl::Fit(e.BNS_Symbol_Text, Group_Symbol_Length);
  m.OG_Symbol = vdl::Fit(e.OG_Symbol_Text, Group_Symbol_Length);
  m.Magnetic_Type = e.Mag_Group_Type;
  m.Standard_Setting = true;
  m.Mcif_Op_Texts = text_style;
  m.Magnetic_Cell_Given = true;
  m.Moment_Constraints_Given = false;
  m.Transform_To_Standard = "a,b,c;0,0,0";
  m.Transform_From_Standard = "a,b,c;0,0,0";
  // Has to follow the assignment of Magnetic_Type, which decides between the BNS and the OG data.
  Set_Parent(m, e, parent);
  m.Crystal_System = Crystal_System_Of(g);
  // A type 4 symbol carries its lattice letter with a subscript, such as "P_a", hence three
  // characters; the other types take one.
  m.Lattice_Type = vdl::Fit(m.Magnetic_Type == 4
                                ? m.BNS_Symbol.substr(0, std::min<std::size_t>(3, m.BNS_Symbol.size()))
                                : m.BNS_Symbol.substr(0, std::min<std::size_t>(1, m.BNS_Symbol.size())),
                            Lattice_Type_Length);
  m.Lattice_Symbol = m.Lattice_Type;

  const int32_t n_latt = std::min<int32_t>(e.BNS_Latt_Count, static_cast<int32_t>(e.BNS_Latt_Num.size()));
  // The first three stored lattice vectors are skipped and entry 0 of the list stays the zero
  // vector. With 6 stored vectors, numbers 3, 4 and 5 go to places 1, 2 and 3 and Num_Centring is
  // 4; with 3 it is 1.
  m.Num_Centring = std::max(n_latt - 2, 1);
  m.Centring_Vectors.assign(static_cast<std::size_t>(m.Num_Centring), Vec3R{});
  for (int32_t v = 3; v < n_latt; ++v) {
    const auto vi = static_cast<std::size_t>(v);
    const auto den = static_cast<float>(e.BNS_Latt_Den[vi]);
    for (int i = 0; i < 3; ++i)
      m.Centring_Vectors[vi - 2][static_cast<std::size_t>(i)] = static_cast<float>(e.BNS_Latt_Num[vi][i]) /
                                                                den;
  }

  if (e.Wyck_Count < 1 || e.BNS_Wyck_XYZ_Mat.empty()) {
    Set_Err_Magnetic_Symmetry(Group_Mess("No general position", g));
    return false;
  }
  const auto N1 = static_cast<int32_t>(e.BNS_Wyck_XYZ_Mat[0].size());
  m.Multip = e.Wyck_Mult[0];
  // The arrays sized from Multip are filled as N1 positions times Num_Centring copies, so the two
  // must agree: 8 positions and 4 centrings need 32. A mismatch would leave gaps or write past the
  // end.
  if (N1 < 1 || m.Multip != N1 * m.Num_Centring) {
    Set_Err_Magnetic_Symmetry(Group_Mess("Inconsistent multiplicity", g));
    return false;
  }
  const auto total = static_cast<std::size_t>(m.Multip);
  m.Sym_Ops.resize(total);
  m.Mag_Ops.resize(total);
  m.Sym_Op_Texts.resize(total);
  m.Mag_Op_Texts.resize(total);
  int32_t anti = 0;
  for (std::size_t p = 0; p < static_cast<std::size_t>(N1); ++p) {
    Sym_Op& op = m.Sym_Ops[p];
    op.Rotation = e.BNS_Wyck_XYZ_Mat[0][p];
    const auto den = static_cast<float>(e.BNS_Wyck_Trans_Den[0][p]);
    for (int i = 0; i < 3; ++i)
      op.Translation[static_cast<std::size_t>(i)] = static_cast<float>(e.BNS_Wyck_Trans_Num[0][p][i]) / den;
    // Each position carries its own moment matrix, from which its time
    // inversion follows; the operator list of the database is in another
    // order.
    const int32_t tinv = detail::Time_Inversion_Of(op.Rotation, e.BNS_Wyck_Mom_Mat[0][p]);
    if (tinv == 0) {
      Set_Err_Magnetic_Symmetry(Group_Mess("Moment matrix not of its rotation", g));
      return false;
    }
    m.Mag_Ops[p] = {e.BNS_Wyck_Mom_Mat[0][p], static_cast<float>(tinv)};
    // The identity with time inversion is an anti-translation. The zero matrix of a grey group
    // counts as +1, so it adds none.
    if (op.Rotation == detail::Identity_Rot && tinv < 0) ++anti;
    detail::Operator_Texts(op, m.Mag_Ops[p], text_style, m.Sym_Op_Texts[p], m.Mag_Op_Texts[p]);
  }
  // Each anti-translation comes back once per centring vector: 1 found with 2 centrings makes 2.
  m.Num_Anti_Centring = m.Num_Centring > 1 ? anti * m.Num_Centring : anti;
  // L starts at 1 because the block for the zero vector is the positions themselves; copy p of
  // block L goes to L * N1 + p.
  for (std::size_t L = 1; L < static_cast<std::size_t>(m.Num_Centring); ++L)
    for (std::size_t p = 0; p < static_cast<std::size_t>(N1); ++p) {
      const std::size_t k = L * static_cast<std::size_t>(N1) + p;
      Vec3R t{};
      for (std::size_t i = 0; i < 3; ++i) t[i] = m.Sym_Ops[p].Translation[i] + m.Centring_Vectors[L][i];
      m.Sym_Ops[k] = {m.Sym_Ops[p].Rotation, detail::Reduce_Mod1(t)};
      m.Mag_Ops[k] = m.Mag_Ops[p];
      std::string mag;
      // Only the position text is wanted here. A translation leaves the moment alone, so the
      // moment text in mag is dropped and that of the original position is copied, in the style
      // the caller chose.
      detail::Operator_Texts(m.Sym_Ops[k], m.Mag_Ops[k], false, m.Sym_Op_Texts[k], mag);
      m.Mag_Op_Texts[k] = m.Mag_Op_Texts[p];
    }
  for (std::size_t k = 0; k < total; ++k)
    if (m.Sym_Ops[k].Rotation == detail::Identity_Rot && m.Mag_Ops[k].Time_Inversion < 0.0f &&
        static_cast<int32_t>(m.Anti_Centring_Vectors.size()) < m.Num_Anti_Centring)
      m.Anti_Centring_Vectors.push_back(m.Sym_Ops[k].Translation);
  // The count is taken again from the list, so that the two agree for later readers.
  m.Num_Anti_Centring = static_cast<int32_t>(m.Anti_Centring_Vectors.size());

  detail::Classify_Centre(m, N1);
  // Reads Centred, so the classification must come first. With a centre at the origin half of the
  // positions follow from the others: 8 give a reduced set of 4.
  m.Num_Reduced_Ops = m.Centred == 2 ? N1 / 2 : N1;
  return true;
}

}  // namespace

void detail::Magnetic_Group_From_Store(int32_t g, std::string_view setting,
                                       std::optional<std::string_view> parent, bool text_style,
                                       Magnetic_Space_Group_Type& group) {
  const std::string_view s = vdl::Used(setting);
  const bool change = s.find_first_not_of(' ') != std::string_view::npos && s != "a,b,c;0,0,0";
  // Building in a local record keeps a failed build from leaving half-filled data in group.
  Magnetic_Space_Group_Type local;
  if (!Build_From_Database(g, text_style, parent, local)) return;
  if (change)
    Set_Magnetic_Space_Group(setting, local, group);
  else
    group = std::move(local);
}

// The order matters: the error state and the record are cleared first, the store is allocated
// before it is read, and the key is looked up only in a filled store.
void Set_Magnetic_Space_Group_DB(std::string_view key, std::string_view setting,
                                 Magnetic_Space_Group_Type& group, std::optional<std::string_view> parent,
                                 bool text_style, bool keep) {
  Init_Err_Magnetic_Symmetry();
  group = Magnetic_Space_Group_Type{};
  Allocate_Magnetic_Database();
  Read_Magnetic_Database();
  if (Err_Magnetic_Database || !Mag_DB_Filled) {
    Set_Err_Magnetic_Symmetry(Err_Magnetic_Database
                                  ? Err_Magnetic_Database_Mess
                                  : std::string(" => The magnetic data base has not been read"));
  } else if (const int32_t g = Find_Group(key); g > 0) {
    detail::Magnetic_Group_From_Store(g, setting, parent, text_style, group);
  }
  // Reached after failures too, so an unknown key does not keep the store in memory.
  if (!keep) Deallocate_Magnetic_Database();
}

}  // namespace vdl::magnetic
