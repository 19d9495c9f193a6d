#pragma once
// The irreps block of a modalis input file (FULL_GROUP_IR or
// EXTENDED_LITTLE_GROUP) from the entries of the PIR database that belong
// to a space group and a propagation vector.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gmodalis/pir/pir.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace gmodalis::irreps {

inline constexpr int32_t Max_Selected = 48;
inline constexpr int32_t Max_Stored = 24;
inline constexpr int32_t Max_Block_Ops = 48;
inline constexpr std::size_t Max_Free_Parameters = 3;  // alpha, beta, gamma
inline constexpr std::string_view Warning_Line =
    "! Warning! The writing of the Irreps from the database PIR_data failed! ";

// The database symbol of space group n (1..230), e.g. "P2_1/c".
std::string_view Table_Symbol(int32_t n);
// The first and last entry of group n in the loaded database: the first run
// of consecutive entries with its symbol; nullopt when it has none.
std::optional<std::pair<int32_t, int32_t>> Row_Range(int32_t n);
// The row of a space-group text: its number, or its symbol converted to the
// database notation; 0 when none.
int32_t Find_Row(std::string_view symbol);

// The first k-vector of entry e with the free parameters p (a q of 0 read
// as 1).
std::array<double, 3> Entry_K(int32_t e, const std::array<double, 3>& p, int32_t vector = 1);
// How many free parameters the first k-vector of entry e carries (0 at a
// point, 1 on a line, 2 on a plane, 3 at a general k).
int32_t Free_Parameters(int32_t e);

struct Block {
  bool ok = false;
  std::vector<std::string> lines;  // the block, empty unless ok
  std::string message;             // why there is no block
};

// The entries of the database that a block for the space-group text and k
// takes, with the operators of the row's first entry and their texts.
struct Selection {
  bool ok = false;
  std::string message;
  std::string text;  // the space-group text, trailing blanks removed
  int32_t row = 0;
  int32_t n_arms = 0;
  bool minus_k_equivalent = false;
  std::vector<int32_t> entries;
  std::vector<int32_t> dims;  // as written: divided for the extended little group
  std::vector<pir::Op_Matrix> ops;
  std::vector<std::string> op_texts;
};
Selection Select(std::string_view symbol, const vdl::math3d::Vec3<float>& k, bool elg);
// The block of a selection (no block when it failed).
struct Block;
Block Format_Block(const Selection& sel, const vdl::math3d::Vec3<float>& k, bool elg);

// Loads the database from prefix once (loaded is the caller's flag), then
// builds the block for the space group as the user typed it and k. The
// matrices of every selected entry are those of the first entry's
// operators, so each operator line stands above its own matrices.
Block Write_Irreps_Block(std::string_view prefix, std::string_view symbol, const vdl::math3d::Vec3<float>& k,
                         bool& loaded, bool elg);

// The console dialogue: space group after space group, the database
// entries listed on out, a propagation vector and the kind asked, the star,
// operators and matrices shown, and each group's block written to
// smb_path with its group line (through a temporary and a rename after
// each group; nothing is written before the first block). A blank answer
// or the end of input ends it. A group outside the table, a vector that is
// not three numbers and a k for which the database holds no irreps (the
// message names the equivalent k it does hold, if any) end it too, with a
// message and false; so do a database that cannot be read and a file that
// cannot be written. The answers come one a line from answer, false at
// the end of the input (the program's reads its keyboard through the
// records, where a read the system fails stops the run naming it).
using Answer_Reader = std::function<bool(std::string& answer)>;
bool Run_Irreps_Dialogue(const Answer_Reader& answer, std::ostream& out, std::string_view prefix,
                         const std::string& smb_path);

}  // namespace gmodalis::irreps
