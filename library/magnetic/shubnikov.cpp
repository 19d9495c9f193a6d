/*
 * Turns a primed symbol into a space group plus one time-inversion sign per operator. The symbol
 * is split into an unprimed copy, from which Set_SpaceGroup builds the operators, and a list of
 * primed elements with their direction in the symbol. Each operator's symmetry-element symbol is
 * then tested by Matches against the elements still open. The group has to be built before the
 * matching, because both the crystal system and the operator texts come from it.
 */
#include "vdl/magnetic/shubnikov.hpp"

#include <algorithm>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/element_symbols.hpp"

namespace vdl::magnetic {

namespace {

// direction is the place of the word after the lattice letter, 1 to 3, or 0 for a prime before the
// first blank; done keeps an element from marking a second operator.
struct Primed_Element {
  std::string text;  // 4 characters, blank padded
  int32_t direction = 0;
  bool done = false;
};

bool Holds(const std::string& s, std::string_view x) { return s.find(x) != std::string::npos; }

// The rest after the listed name must be blank, so "2" fits "2   " but not "21  ".
bool Is_One_Of(const std::string& e, std::initializer_list<std::string_view> list) {
  for (std::string_view x : list)
    if (e.compare(0, x.size(), x) == 0 &&
        (x.size() == 4 || e.substr(x.size()).find_first_not_of(' ') == std::string::npos))
      return true;
  return false;
}

// Direction 0 matches nothing. The tests look for pieces of the element symbol S, and which pieces
// depends on the system because the same place in the symbol means another axis there.
bool Matches(const Primed_Element& el, const std::string& S, const std::string& system) {
  const std::string& e = el.text;
  const int32_t d = el.direction;
  if (d < 1 || d > 3) return false;
  const std::string e1(1, e[0]);
  if (e[0] == '-') {
    const std::string search = e.substr(0, 2) + "+";
    return Holds(S, search) && (system != "Cubi" || Holds(S, "x,x,x"));
  }
  const std::string nplus = e1 + "+";
  const bool two = Is_One_Of(e, {"2", "21"});
  const bool plane = Is_One_Of(e, {"m", "a", "b", "c", "d", "n"});
  if (system == "Mono") return Holds(S, e1);
  // An axis carries its own letter in its locus, while a plane normal to it lacks that letter: a
  // mirror at x,0,z contains no y and so fits direction 2.
  if (system == "Orth") {
    const char* axis[] = {"x", "y", "z"};
    if (two) return Holds(S, "2") && Holds(S, axis[d - 1]);
    if (plane) return Holds(S, e1) && !Holds(S, axis[d - 1]);
    return false;
  }
  const bool trig_hex = system == "Trig" || system == "Hexa";
  if (system == "Tetr" || trig_hex) {
    const bool rotation = system == "Tetr"   ? Is_One_Of(e, {"4", "41", "42", "43"})
                          : system == "Trig" ? Is_One_Of(e, {"3", "31", "32"})
                                             : Is_One_Of(e, {"6", "61", "62", "63", "64", "65"});
    if (rotation) return Holds(S, nplus);
    if (two) {
      if (d == 1) return false;
      return Holds(S, "2") && Holds(S, d == 2 ? (trig_hex ? "x,0" : "x") : "-x");
    }
    const bool glide = trig_hex ? Is_One_Of(e, {"m", "c"}) : plane;
    if (glide) return Holds(S, e1) && !Holds(S, d == 1 ? "z" : (d == 2 ? "x" : "-x"));
    return false;
  }
  if (system == "Cubi") {
    if (Is_One_Of(e, {"4", "41", "42", "43"})) return Holds(S, nplus) && Holds(S, "z");
    if (Is_One_Of(e, {"3"})) return Holds(S, nplus) && Holds(S, "x,x,x");
    if (two) return d != 2 && Holds(S, "2") && Holds(S, d == 1 ? "z" : "-x");
    if (plane) return d != 2 && Holds(S, e1) && Holds(S, d == 1 ? "x,y,0" : "x,x,z");
  }
  return false;
}

}  // namespace

void Set_Magnetic_Symmetry_From_Symbol(std::string_view symbol, Shubnikov_Group& shubnikov,
                                       Magnetic_Symmetry& model) {
  shubnikov = Shubnikov_Group{};
  // The minimum turns the npos of a blank symbol into its size, which substr accepts.
  std::string sym(symbol.substr(std::min(symbol.size(), symbol.find_first_not_of(' '))));
  sym = vdl::Fit(sym, Shubnikov_Symbol_Length);
  const std::size_t L = sym.size();
  // Unfound blanks stay at L, which no prime position exceeds. In "P 4'/m m' m" the blanks are at
  // 1, 6 and 9, so the primes at 3 and 8 get directions 1 and 2.
  std::array<std::size_t, 3> blank{L, L, L};  // 0-based positions
  for (std::size_t i = 0, n = 0; i < L && n < 3; ++i)
    if (sym[i] == ' ') blank[n++] = i;
  if (blank[0] < L) sym = sym.substr(0, blank[0]) + vdl::strings::Lower_Copy(sym.substr(blank[0]));
  shubnikov.Symbol = sym;

  std::string unprimed;
  std::vector<Primed_Element> elements;
  for (std::size_t i = 0; i < L; ++i) {
    if (sym[i] != '\'') {
      unprimed += sym[i];
      continue;
    }
    // The element is what follows the last blank or slash of the unprimed copy, which gives "4"
    // and then "m" for "P 4'/m m' m".
    const std::size_t from = unprimed.find_last_of(" /");
    std::string text = from == std::string::npos ? unprimed : unprimed.substr(from + 1);
    if (text.size() > 4) text = text.substr(text.size() - 4);
    if (static_cast<int32_t>(elements.size()) >= Max_Primed_Elements) continue;  // beyond the routine's room
    Primed_Element el;
    el.text = vdl::Padded(text, 4);
    el.direction = i > blank[2] ? 3 : (i > blank[1] ? 2 : (i > blank[0] ? 1 : 0));
    elements.push_back(el);
  }
  const std::size_t w = unprimed.find(' ');
  const std::size_t first_len = w == std::string::npos ? unprimed.size() : w;
  // Keeps one letter of the first word: "C_c 2/c" becomes "C 2/c".
  if (first_len >= 2) unprimed = unprimed.substr(0, 1) + unprimed.substr(first_len);
  unprimed = vdl::Fit(unprimed, 20);

  vdl::symmetry::Set_SpaceGroup(unprimed, shubnikov.Group);
  shubnikov.Time_Inv.fill(1);
  const vdl::symmetry::Space_Group& G = shubnikov.Group;
  const int32_t N = G.Num_Reduced_Ops;
  // A primed -1 is settled first, as Matches could not place it; index N is the operator right
  // after the reduced set.
  for (Primed_Element& el : elements)
    if (vdl::Used(el.text) == "-1") {
      if (N >= 0 && N < static_cast<int32_t>(shubnikov.Time_Inv.size()))
        shubnikov.Time_Inv[static_cast<std::size_t>(N)] = -1;
      el.done = true;
    }
  const std::string system = vdl::Padded(G.Crystal_System, 4).substr(0, 4);
  const auto M = std::min<std::size_t>({static_cast<std::size_t>(std::max(G.General_Multiplicity, 0)),
                                        G.Operator_Texts.size(), shubnikov.Time_Inv.size()});
  // Operator 1 is passed over. An operator takes at most one element and an element at most one
  // operator, so order in both lists decides; the loop ends once no element is open.
  for (std::size_t I = 1; I < M; ++I) {
    const std::string S = vdl::symmetry::Get_Symmetry_Symbol_Str(G.Operator_Texts[I], 40);
    int32_t counted = 0;
    for (Primed_Element& el : elements) {
      if (el.done) continue;
      ++counted;
      if (Matches(el, S, system)) {
        el.done = true;
        shubnikov.Time_Inv[I] = -1;
        break;
      }
    }
    if (counted == 0) break;
  }
  Init_Magnetic_Symmetry(model);
}

}  // namespace vdl::magnetic
