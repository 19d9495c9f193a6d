// The vendor layouts of the run's profile data: Socabim UXD, GSAS banks and
// the PANalytical family (CSV, UDF, JCP, XRDML).
#include "profile_data_driver.hpp"

namespace {

constexpr Layout Layouts[] = {
    {9, ".uxd"}, {12, ".gsa"}, {13, ".csv"}, {13, ".udf"}, {13, ".jcp"}, {13, ".xrdml"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return Read_One(Layouts, data, size);
}
