#pragma once
// Test support: a clean refinement state: one pattern, one phase that
// contributes to it, VALX allocated, messages recorded.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"

namespace codes_test {

inline std::vector<std::string> Messages;
inline void Record_Message(std::string_view text) { Messages.emplace_back(text); }

inline void Fresh_State(int32_t max_param = 50) {
  qd::Fresh_Run_State();
  qd::Dim.MaxPARAM = max_param;
  auto& v = qd::Arr.VALX;
  v.Size = static_cast<std::size_t>(max_param) + 1;
  qd::Take_Zeroed_Elements(v, v.Size);
  v.Rank = 1;
  v.Lower = {0, 1, 1};
  v.Extent = {max_param + 1, 1, 1};
  qd::Phase_Pat(1, 1).Contrib = 1;
  Messages.clear();
  qd::Print_Message = Record_Message;
}

}  // namespace codes_test
