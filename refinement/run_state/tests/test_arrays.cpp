// The run arrays: extents, the memory count against the fixture of counted
// bytes, the allocation report and the re-dimensioning of Y.
#include "qd/run_state/arrays.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "vdl/messages/recording.hpp"

namespace {

using vdl::messages::Recorded_Lines;
using vdl::messages::Recorded_Stop;

void Set_Dims(int32_t point, int32_t reflx, int32_t param, int32_t overl, int32_t npatt) {
  qd::Dim.MaxPOINT = point;
  qd::Dim.MaxREFLX = reflx;
  qd::Dim.MaxPARAM = param;
  qd::Dim.MaxOVERL = overl;
  qd::Dim.NPATT = npatt;
}

// Runs f with the address space limited to 8 GiB, so that an allocation
// the machine cannot hold fails whatever its overcommit policy.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QS_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QS_ADDRESS_SANITIZER 1
#endif
template <typename F>
void With_Address_Limit(F f) {
#if defined(QS_ADDRESS_SANITIZER)
  // AddressSanitizer maps far more address space than the limit; the sanitizer
  // build caps each allocation at 8 GiB instead (max_allocation_size_mb in
  // CMakePresets.json).
  f();
#else
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
  rlimit limit = old;
  limit.rlim_cur = rlim_t{8} << 30;
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
  f();
  ::setrlimit(RLIMIT_AS, &old);
#endif
}

class Arrays_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::Deallocate_Refinement_Arrays();
    qd::Arr.Allocated_Bytes = qd::Fixed_Tables_Bytes;  // as at program start
    vdl::messages::Start_Recording();
  }
  void TearDown() override {
    qd::Deallocate_Refinement_Arrays();
    Set_Dims(qd::Std_MaxPOINT, qd::Std_MaxREFLX, qd::Std_MaxPARAM, qd::Std_MaxOVERL, 1);
  }
};

TEST_F(Arrays_Test, CountedBytesFollowTheFixtureTable) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/array_bytes.txt");
  std::string line;
  int sets = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int32_t point, reflx, param, overl, npatt;
    int64_t counted, total;
    s >> point >> reflx >> param >> overl >> npatt >> counted >> total;
    Set_Dims(point, reflx, param, overl, npatt);
    EXPECT_EQ(qd::Counted_Array_Bytes(), counted) << line;
    if (npatt <= 3) {
      qd::Arr.Allocated_Bytes = qd::Fixed_Tables_Bytes;
      qd::Allocate_Refinement_Arrays();
      EXPECT_EQ(qd::Arr.Allocated_Bytes, total) << line;
      qd::Deallocate_Refinement_Arrays();
    }
    ++sets;
  }
  EXPECT_EQ(sets, 5);
  EXPECT_TRUE(Recorded_Lines().empty());
}

TEST_F(Arrays_Test, FirstAllocationWithStandardDimensions) {
  Set_Dims(70000, 20000, 500, 2024, 1);
  qd::Allocate_Refinement_Arrays();
  EXPECT_EQ(qd::Arr.Allocated_Bytes, 111235729);
  // The count grows with every run of the process; release leaves it.
  qd::Deallocate_Refinement_Arrays();
  qd::Allocate_Refinement_Arrays();
  EXPECT_EQ(qd::Arr.Allocated_Bytes, 111235729 + 13508813);
}

TEST_F(Arrays_Test, ExtentsAndInitialWeights) {
  Set_Dims(100, 50, 0, 7, 1);
  qd::Allocate_Refinement_Arrays();
  EXPECT_EQ(qd::Arr.NAMPAR.Size, 0u);
  EXPECT_EQ(qd::Arr.RJAC.Size, 0u);
  EXPECT_EQ(qd::Arr.VALX.Size, 1u);  // element 0 stays
  EXPECT_EQ(qd::Arr.VALX.Lower[0], 0);
  EXPECT_EQ(qd::Arr.SVALX.Size, 1u);
  EXPECT_EQ(qd::Arr.VAR.Extent[1], 2);
  EXPECT_EQ(qd::Arr.Y.Extent[1], 1);
  EXPECT_EQ(qd::Arr.Code_ph.Extent[1], 80);
  EXPECT_EQ(qd::Arr.Mhv.Extent[0], 3);
  EXPECT_EQ(qd::Arr.REFS.Size, 50u * 6u);
  EXPECT_EQ(qd::Arr.SOLUC.Extent[1], 10);
  EXPECT_FALSE(qd::Arr.SPEC_REF(50, 1));
  // WGHT has a record for every pattern a job can grow to.
  ASSERT_EQ(qd::Arr.WGHT.Size, 80u);
  const qd::Wght_Record& w = qd::Arr.WGHT(80);
  EXPECT_FALSE(w.Wght_Refine);
  EXPECT_EQ(w.Wght_Coeff, (std::array<float, 6>{0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.33333334f}));
  qd::Deallocate_Refinement_Arrays();
  Set_Dims(100, 50, 10, 7, 3);
  qd::Allocate_Refinement_Arrays();
  EXPECT_EQ(qd::Arr.VAR.Extent[1], 3);
  EXPECT_EQ(qd::Arr.REFS.Size, 50u * 6u * 3u);
  EXPECT_EQ(qd::Arr.WGHT.Size, 80u);
  // Column-major with the declared lower bounds.
  EXPECT_EQ(&qd::Arr.REFS(2, 3, 2) - qd::Arr.REFS.begin(), 1 + 50 * (2 + 6 * 1));
  EXPECT_EQ(&qd::Arr.VALX(0), qd::Arr.VALX.begin());
}

// A run after another gets zeros, not what the previous run's arrays held:
// listings and kernels read slots that no control-file line filled.
TEST_F(Arrays_Test, EveryRunStartsFromZeroedArrays) {
  Set_Dims(1000, 50, 10, 7, 1);
  for (int run = 1; run <= 2; ++run) {
    qd::Allocate_Refinement_Arrays();
    auto all_zero = [](auto& a) {
      return std::all_of(a.begin(), a.end(), [](const auto& x) { return x == 0; });
    };
    EXPECT_TRUE(all_zero(qd::Arr.Y)) << run;
    EXPECT_TRUE(all_zero(qd::Arr.VAR)) << run;
    EXPECT_TRUE(all_zero(qd::Arr.SL_I)) << run;
    EXPECT_TRUE(all_zero(qd::Arr.DERSTO)) << run;
    EXPECT_TRUE(all_zero(qd::Arr.ICOD)) << run;
    EXPECT_TRUE(all_zero(qd::Arr.Code_ph)) << run;
    EXPECT_TRUE(all_zero(qd::Arr.ASFA)) << run;
    for (auto* a : {&qd::Arr.Y, &qd::Arr.VAR, &qd::Arr.SL_I, &qd::Arr.DERSTO, &qd::Arr.ASFA})
      std::fill(a->begin(), a->end(), 7.5f);
    std::fill(qd::Arr.ICOD.begin(), qd::Arr.ICOD.end(), 3);
    std::fill(qd::Arr.Code_ph.begin(), qd::Arr.Code_ph.end(), int8_t{1});
    qd::Deallocate_Refinement_Arrays();
  }
}

// The reflections' notes are texts of 60 characters at most: a longer one
// is cut, a shorter one after it keeps nothing of it, and a run after
// another finds every note empty (at a size held as mapped zeros).
TEST_F(Arrays_Test, ReflectionNotesCutAtSixtyAndStartEmpty) {
  Set_Dims(100, 2000, 10, 7, 1);
  for (int run = 1; run <= 2; ++run) {
    qd::Allocate_Refinement_Arrays();
    EXPECT_TRUE(std::all_of(qd::Arr.extraSXinfo.begin(), qd::Arr.extraSXinfo.end(),
                            [](const qd::Short_Text& t) { return t == qd::Short_Text{}; }))
        << run;
    qd::Arr.extraSXinfo(2000, 1) = std::string(70, 'a');
    EXPECT_EQ(qd::Arr.extraSXinfo(2000, 1).Text(), std::string(60, 'a'));
    qd::Arr.extraSXinfo(1, 1) = std::string(59, 'b');
    qd::Arr.extraSXinfo(1, 1) = " ref";
    qd::Short_Text ref;
    ref = " ref";
    EXPECT_EQ(qd::Arr.extraSXinfo(1, 1), ref);
    EXPECT_EQ(qd::Arr.extraSXinfo(1, 1), " ref");
    qd::Deallocate_Refinement_Arrays();
  }
}

TEST_F(Arrays_Test, SecondAllocationWithoutReleaseStopsOnNampar) {
  Set_Dims(100, 50, 10, 7, 1);
  qd::Allocate_Refinement_Arrays();
  const int64_t before = qd::Arr.Allocated_Bytes;
  EXPECT_THROW(qd::Allocate_Refinement_Arrays(), Recorded_Stop);
  char count[16];
  std::snprintf(count, sizeof count, "%10lld", static_cast<long long>(before));
  EXPECT_EQ(Recorded_Lines(),
            (std::vector<std::string>{" => Error allocating NAMPAR",
                                      std::string(" =>     Already allocated memory: ") + count + " bytes",
                                      " =>     Deallocation of memory and stop proceeds"}));
  EXPECT_EQ(vdl::messages::Recorded().stops, std::vector<int>{1});
  EXPECT_FALSE(qd::Arr.NAMPAR.Allocated());
  EXPECT_FALSE(qd::Arr.WGHT.Allocated());
  // A count wider than its ten columns shows as asterisks, as (a,i10,a) writes it.
  qd::Allocate_Refinement_Arrays();
  qd::Arr.Allocated_Bytes = 12345678901;
  vdl::messages::Start_Recording();
  EXPECT_THROW(qd::Allocate_Refinement_Arrays(), Recorded_Stop);
  EXPECT_EQ(Recorded_Lines().at(1), " =>     Already allocated memory: ********** bytes");
}

TEST_F(Arrays_Test, RjacBeyondMemoryIsReportedWithTheRowsBeforeIt) {
  Set_Dims(100, 50, 100000, 7, 1);  // RJAC needs 80 GB
  With_Address_Limit([] { EXPECT_THROW(qd::Allocate_Refinement_Arrays(), Recorded_Stop); });
  const std::vector<std::string> lines = Recorded_Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{" => Error allocating RJAC",
                                      " =>     Already allocated memory:  105026916 bytes",
                                      " =>     Deallocation of memory and stop proceeds"}));
  EXPECT_FALSE(qd::Arr.VALX.Allocated());
}

TEST_F(Arrays_Test, DimensionsPastWhatTheRunHoldsAreRefusedBeforeAnyArray) {
  // No machine holds these; nothing is allocated first (the report comes
  // before the first array), and the dimensions that take most come first.
  const struct {
    int32_t point, reflx, param, overl;
    const char* first_past;
    std::vector<std::string> lower;
  } cases[] = {
      {qd::Std_MaxPOINT,
       qd::Std_MaxREFLX,
       200000000,
       qd::Std_MaxOVERL,
       "RJAC",
       {" =>     Lower MaxPARAM (200000000 in quandrel.dim, standard 500)"}},
      {200000000,
       200000000,
       200000000,
       200000000,
       "RJAC",
       {" =>     Lower MaxPARAM (200000000 in quandrel.dim, standard 500)",
        " =>     Lower MaxOVERL (200000000 in quandrel.dim, standard 2024)",
        " =>     Lower MaxREFLX (200000000 in quandrel.dim, standard 20000)",
        " =>     Lower MaxPOINT (200000000 in quandrel.dim, standard 70000)"}},
      {qd::Std_MaxPOINT,
       2147483647,
       qd::Std_MaxPARAM,
       qd::Std_MaxOVERL,
       "SPEC_REF",
       {" =>     Lower MaxREFLX (2147483647 in quandrel.dim, standard 20000)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_past);
    qd::Deallocate_Refinement_Arrays();
    vdl::messages::Start_Recording();
    Set_Dims(c.point, c.reflx, c.param, c.overl, 80);
    EXPECT_THROW(qd::Allocate_Refinement_Arrays(), Recorded_Stop);
    const std::vector<std::string> lines = Recorded_Lines();
    ASSERT_EQ(lines.size(), 4 + c.lower.size());
    EXPECT_EQ(lines[0], std::string(" => Error allocating ") + c.first_past);
    EXPECT_NE(lines[3].find("this run can hold"), std::string::npos) << lines[3];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), c.lower);
    EXPECT_FALSE(qd::Arr.NAMPAR.Allocated());
    EXPECT_EQ(vdl::messages::Recorded().stops, std::vector<int>{1});
  }
}

TEST_F(Arrays_Test, ReflectionArraysBeyondMemoryFailOnTheFirst) {
  Set_Dims(100, 2147483647, 10, 7, 80);  // 171 GB of SPEC_REF flags
  With_Address_Limit([] { EXPECT_THROW(qd::Allocate_Refinement_Arrays(), Recorded_Stop); });
  EXPECT_EQ(Recorded_Lines().at(0), " => Error allocating SPEC_REF");
  EXPECT_FALSE(qd::Arr.SOLUC.Allocated());
}

TEST_F(Arrays_Test, SimAnnealKeepsTwoColumnsOfY) {
  for (int32_t npatt : {1, 4}) {
    Set_Dims(1000, 50, 10, 7, npatt);
    qd::Allocate_Refinement_Arrays();
    const int64_t before = qd::Arr.Allocated_Bytes;
    qd::Allocate_SimAnneal_Arrays();
    EXPECT_EQ(qd::Arr.Y.Extent[1], 2) << npatt;
    EXPECT_EQ(qd::Arr.Y.Size, 2000u);
    EXPECT_EQ(qd::Arr.Allocated_Bytes, before - 4000 * npatt + 8000) << npatt;
    qd::Deallocate_Refinement_Arrays();
    EXPECT_FALSE(qd::Arr.Y.Allocated());
  }
  EXPECT_TRUE(Recorded_Lines().empty());
}

TEST_F(Arrays_Test, ReleaseTwiceIsSilent) {
  Set_Dims(100, 50, 10, 7, 1);
  qd::Allocate_Refinement_Arrays();
  qd::Deallocate_Refinement_Arrays();
  qd::Deallocate_Refinement_Arrays();
  EXPECT_TRUE(Recorded_Lines().empty());
  EXPECT_FALSE(qd::Arr.IWW.Allocated());
}

}  // namespace
