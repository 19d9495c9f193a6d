/*
 * Keeps the shared vector of refinable parameters dense and numbered from 1, and sizes the
 * restraint lists from the text lines that announce them. A restraint line passes through
 * Announced, Count_Keyword sums the results over the blocks, and Allocate_List reserves that many
 * empty records with Count at 0. Allocate_Refinable_Vectors has to give room before
 * Add_Refinable_Parameter can register anything, and Delete_Refinable_Parameter closes the gap it
 * makes, which lowers the numbers above the deleted one.
 */
#include "vdl/refinement_codes/state.hpp"

#include <string>

#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::refinement_codes {

namespace {

// The order must match names in Announced, which is indexed by the enumerator's value.
enum class Keyword { AFIX, DFIX, TFIX };

// The restraints that one line announces for keyword, or -1 when the line
// is not of that keyword.
int32_t Announced(const std::string& line, Keyword key) {
  std::string work(line);
  const auto first = work.find_first_not_of(' ');
  work.erase(0, first == std::string::npos ? work.size() : first);
  static constexpr std::string_view names[] = {"AFIX", "DFIX", "TFIX"};
  if (vdl::strings::Upper_Copy(std::string_view(work).substr(0, 4)) != names[static_cast<int>(key)])
    return -1;
  vdl::strings::Cut_First_Word(work);
  std::array<std::string, 40> words;
  int32_t n = 0;
  vdl::strings::Split_Words(work, words, n, 15);
  switch (key) {
    // Integer division drops up to two leading words: 2 + 3 × 2 = 8 words give 2 restraints. TFIX
    // does the same with fours, so 2 + 4 × 2 = 10 words also give 2.
    case Keyword::AFIX: return n / 3;
    case Keyword::TFIX: return n / 4;
    case Keyword::DFIX: break;
  }
  // The parity tells whether one or two words stand before the pairs: 5 words give (5 - 1) / 2 = 2
  // and 6 give (6 - 2) / 2 = 2. With no words at all the result is -1, which is raised to 0.
  const int32_t pairs = n % 2 == 1 ? (n - 1) / 2 : (n - 2) / 2;
  return pairs > 0 ? pairs : 0;
}

template <typename Record>
void Allocate_List(Restraint_List<Record>& list, int32_t total) {
  list.Count = 0;
  list.Items.clear();
  list.Items.shrink_to_fit();
  if (total > 0) list.Items.assign(static_cast<std::size_t>(total), Record{});
}

// Counts one keyword over the blocks and allocates its list; per_block,
// when it has room, receives each block's number of lines of the keyword.
int32_t Count_Keyword(std::span<const vdl::structure_io::File_Lines> blocks, Keyword key,
                      std::span<int32_t> per_block) {
  int32_t total = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const auto& block = blocks[b];
    const auto n_lines = std::min(block.Lines.size(), static_cast<std::size_t>(std::max(block.N_Lines, 0)));
    for (std::size_t i = 0; i < n_lines; ++i) {
      const int32_t n = Announced(block.Lines[i], key);
      // A keyword line that announces 0 restraints still counts as a line of its block; only -1
      // skips it.
      if (n < 0) continue;
      total += n;
      if (b < per_block.size()) ++per_block[b];
    }
  }
  return total;
}

void Allocate_From(std::span<const vdl::structure_io::File_Lines> blocks, std::span<int32_t> n_dfix,
                   std::span<int32_t> n_afix, std::span<int32_t> n_tfix) {
  Allocate_List(Angle_Restraints, Count_Keyword(blocks, Keyword::AFIX, n_afix));
  Allocate_List(Distance_Restraints, Count_Keyword(blocks, Keyword::DFIX, n_dfix));
  Allocate_List(Torsion_Restraints, Count_Keyword(blocks, Keyword::TFIX, n_tfix));
}

}  // namespace

void Allocate_Refinable_Vectors(int32_t capacity) {
  auto& p = Refinable_Parameters;
  const int32_t count = p.Count;
  p = Refinable_Parameter_Vectors{};
  // Count outlives the reset, so it can exceed the new Capacity until the caller lowers it; adding
  // and deleting both refuse to work in that state.
  p.Count = count;
  if (capacity <= 0) return;
  const auto n = static_cast<std::size_t>(capacity);
  p.Value.assign(n, 0.0f);
  p.Shift.assign(n, 0.0f);
  p.Sigma.assign(n, 0.0f);
  p.Name.assign(n, std::string());
  p.Bounds.assign(n, {0.0f, 0.0f, 0.0f});
  p.Boundary_Condition.assign(n, 0);
  p.Owner_Index.assign(n, 0);
  p.Capacity = capacity;
}

void Allocate_Restraints(const vdl::structure_io::File_Lines& lines) {
  Allocate_From(std::span<const vdl::structure_io::File_Lines>(&lines, 1), {}, {}, {});
}

void Allocate_Restraints_From_Counts(std::span<const vdl::structure_io::File_Lines> blocks,
                                     std::span<int32_t> n_dfix, std::span<int32_t> n_afix,
                                     std::span<int32_t> n_tfix) {
  // Count_Keyword only increments, so old counts must be cleared first.
  for (auto* counts : {&n_dfix, &n_afix, &n_tfix})
    for (auto& c : *counts) c = 0;
  const std::size_t n_blocks = std::min(blocks.size(), n_dfix.size());
  Allocate_From(blocks.first(n_blocks), n_dfix, n_afix, n_tfix);
}

int32_t Add_Refinable_Parameter(float value, std::string_view code_name, std::string_view label,
                                const std::array<float, 3>& bounds, int32_t condition, int32_t owner) {
  auto& p = Refinable_Parameters;
  std::string name = vdl::Trimmed(code_name, vdl::Trim::Both) + vdl::Trimmed(label, vdl::Trim::Both);
  if (name.size() > Param_Name_Length) name.resize(Param_Name_Length);
  if (p.Count < 0 || p.Count >= p.Capacity) {
    Set_Err_Refinement_Codes("No room left in the vector of refinable parameters for " + name);
    return 0;
  }
  // With Count at 4 the entry goes to index 4 and the function returns 5. Shift and Sigma of that
  // slot are not written.
  const auto i = static_cast<std::size_t>(p.Count);
  p.Value[i] = value;
  p.Name[i] = name;
  p.Bounds[i] = bounds;
  p.Boundary_Condition[i] = condition;
  p.Owner_Index[i] = owner;
  return ++p.Count;
}

void Delete_Refinable_Parameter(int32_t n) {
  auto& p = Refinable_Parameters;
  if (n < 1 || n > p.Count || p.Count > p.Capacity) return;
  // Deleting 2 of 5 copies indexes 2 to 4 down to 1 to 3, then clears index 4; a model code of 4
  // has to become 3 to keep its parameter.
  for (auto i = static_cast<std::size_t>(n - 1); i + 1 < static_cast<std::size_t>(p.Count); ++i) {
    p.Value[i] = p.Value[i + 1];
    p.Name[i] = p.Name[i + 1];
    p.Bounds[i] = p.Bounds[i + 1];
    p.Boundary_Condition[i] = p.Boundary_Condition[i + 1];
    p.Owner_Index[i] = p.Owner_Index[i + 1];
  }
  const auto last = static_cast<std::size_t>(p.Count - 1);
  p.Value[last] = 0.0f;
  p.Name[last].clear();
  p.Bounds[last] = {0.0f, 0.0f, 0.0f};
  p.Boundary_Condition[last] = 0;
  p.Owner_Index[last] = 0;
  --p.Count;
}

}  // namespace vdl::refinement_codes
