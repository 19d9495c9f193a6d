// The PIR database reader on any file: it loads or refuses with a message,
// and what it loads stays inside its capacities, with every pool position
// in range; the loaded entries' lookups and tests return without a fault,
// and the written text reads back to the same text.
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "gmodalis/pir/pir.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pir = gmodalis::pir;
  fuzz::Input in{data, size};
  const bool round_trip = (in.Byte() & 7) == 0;
  std::vector<std::string> lines;
  {
    std::istringstream s(in.Rest());
    std::string l;
    while (std::getline(s, l) && lines.size() < 400) lines.push_back(l);
  }
  const bool ok = pir::Read_Lines("PIR_data.txt", lines);
  FUZZ_CHECK(ok != pir::Err_Pir);
  const pir::Database& db = pir::Data();
  FUZZ_CHECK(db.k_pool.size() <= pir::K_Pool_Size && db.op_pool.size() <= pir::Op_Pool_Size &&
             db.mat_pool.size() <= pir::Mat_Pool_Size);
  if (!ok) {
    FUZZ_CHECK(db.k_pool.empty() && db.op_pool.empty() && db.mat_pool.empty());
    return 0;
  }
  int32_t tested = 0;
  for (int32_t e = 1; e <= pir::Max_Entries; ++e) {
    const pir::Entry& en = pir::Entry_Of(e);
    FUZZ_CHECK(en.dim >= 0 && en.dim <= pir::Max_Dim && en.nops >= 0 && en.nops <= pir::Max_Ops &&
               en.nk >= 0);
    FUZZ_CHECK(en.sg_symbol.size() <= 10 && en.label.size() <= 8);
    FUZZ_CHECK(en.k_start + 16 * static_cast<std::size_t>(en.nk) <= db.k_pool.size());
    FUZZ_CHECK(en.ops.size() == static_cast<std::size_t>(en.nops));
    for (const pir::Operator_Slot& op : en.ops) {
      FUZZ_CHECK(op.op_start + 16 <= db.op_pool.size());
      FUZZ_CHECK(op.mat_start + static_cast<std::size_t>(en.dim * en.dim) <= db.mat_pool.size());
    }
    if (en.nops > 0 && en.nops <= 8 && en.dim <= 8 && tested < 3) {
      ++tested;
      pir::Test_Multiplication_Table(e);
      std::vector<pir::Complex> u(pir::Max_Dim * pir::Max_Dim), uh(u.size());
      pir::Get_Complex_Basis(e, u, uh, pir::Max_Dim);
    }
  }
  if (round_trip) {
    // A later header of the same entry number leaves the earlier data in
    // the pools unused, so the written text, not the pools, must come back.
    const std::vector<std::string> text = pir::Database_Text();
    FUZZ_CHECK(pir::Read_Lines("PIR_data2.txt", text));
    FUZZ_CHECK(pir::Database_Text() == text);
  }
  return 0;
}
