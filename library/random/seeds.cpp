/*
 * Prompts on unit 6, reads the seeds from input_unit, echoes them to output_unit and then hands
 * them to Set_Random_Seeds.
 */
#include <array>
#include <cstdlib>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/random/continuous.hpp"
#include "vdl/random/uniform.hpp"

namespace vdl::random {

void Read_Random_Seeds(int32_t input_unit, int32_t output_unit) {
  (void)records::Write_Formatted(6, "(a,i2,a)",
                                 {" Enter ", Random_Seed_Size, " integers for random no. seeds: "});
  std::array<int32_t, Random_Seed_Size> seeds{};
  // Names the same two seeds that are echoed and set below; a larger Random_Seed_Size would need
  // further entries in all three places.
  const std::array<records::Target, Random_Seed_Size> targets{records::Target(seeds[0]),
                                                              records::Target(seeds[1])};
  const int status = records::Read_List(input_unit, targets);
  if (status != records::Ok) {
    // An unreadable entry ends the run, as the run time does on a failed read.
    (void)records::Write_Record(0, std::string(records::Status_Text(status)));
    // std::exit does not return, so a failed read never reaches Set_Random_Seeds.
    records::Close_All();
    std::exit(2);
  }
  (void)records::Write_Formatted(output_unit, "(a,7i10)", {" Random no. seeds: ", seeds[0], seeds[1]});
  Set_Random_Seeds(seeds[0], seeds[1]);
}

}  // namespace vdl::random
