#pragma once
// Tables of fix and vary requests that are refused or passed over: each row
// is applied, its message (none for a row passed over) checked, and the model
// checked to be as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "vdl/refinement_codes/state.hpp"

namespace refcodes_test {

struct Request_Case {
  int32_t option;
  const char* kind;
  int32_t atom;
  int32_t index;        // code-name
  const char* message;  // empty: no error
  int32_t extra = 0;    // selector, sets of the first atom, ... as the table says
};

template <typename Apply, typename Unchanged>
void Expect_Requests(std::span<const Request_Case> cases, Apply&& apply, Unchanged&& unchanged) {
  for (const Request_Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " option " + std::to_string(c.option) + " code-name " +
                 std::to_string(c.index) + " atom " + std::to_string(c.atom) + " extra " +
                 std::to_string(c.extra));
    apply(c);
    EXPECT_EQ(vdl::refinement_codes::Err_Refinement_Codes, c.message[0] != '\0');
    EXPECT_EQ(vdl::refinement_codes::Err_Refinement_Codes_Mess, c.message);
    unchanged(c);
  }
}

}  // namespace refcodes_test
