#pragma once
// Test support: a clean refinement state: one pattern, one phase that
// contributes to it, VALX allocated, messages recorded.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"

namespace codes_test {

inline std::vector<std::string> Messages;
inline void Record_Message(std::string_view text) { Messages.emplace_back(text); }

inline void Fresh_State(int32_t max_param = 50) {
  qd::Dim = qd::Run_Dimensions{};
  qd::Dim.MaxPARAM = max_param;
  qd::Pcr = qd::Pcr_Control{};
  for (auto& p : qd::Phases) p = qd::Phase_Control{};
  for (auto& p : qd::Phase_Patterns) p = qd::Phase_Pattern{};
  for (auto& a : qd::Atoms) a = qd::Atom_Params{};
  for (auto& p : qd::Patterns) p = qd::Pattern_Params{};
  for (auto& s : qd::MagDom_Sets) s = qd::Magnetic_Domain_Set{};
  std::fill(qd::PhP.Value.begin(), qd::PhP.Value.end(), 0.0f);
  std::fill(qd::PhP.Code.begin(), qd::PhP.Code.end(), 0.0f);
  std::fill(qd::PhP.Param_No.begin(), qd::PhP.Param_No.end(), 0);
  auto& v = qd::Arr.VALX;
  v.Size = static_cast<std::size_t>(max_param) + 1;
  v.Data = std::make_unique<float[]>(v.Size);
  v.Rank = 1;
  v.Lower = {0, 1, 1};
  v.Extent = {max_param + 1, 1, 1};
  qd::Phase_Pat(1, 1).Contrib = 1;
  vdl::strings::FindFMT_Error = 0;
  vdl::strings::FindFMT_Message = {};
  Messages.clear();
  qd::Print_Message = Record_Message;
}

}  // namespace codes_test
