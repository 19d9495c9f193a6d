// The annealing cost of a crystal and magnetic single-crystal phase: the
// tetragonal antiferromagnet of examples/afm_domains_sxtal, two 90 degree
// domains of populations 0.7 and 0.3, read and set up as a job. The
// squared structure factor of every reflection equals numpy's nuclear part
// plus the population-weighted magnetic parts of both domains
// (tools/qd2k/afm_domains_sxtal_data.py) and the single-crystal
// refinement's value of the same model; the cost is 0 at the model and
// numpy's at moved populations.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "qd/console/job_files.hpp"
#include "qd/global_search/anneal_cost.hpp"
#include "qd/global_search/anneal_tables.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/profile_data/tests/run_fixture.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/setup/setup.hpp"
#include "qd/single_crystal/by_phase.hpp"
#include "qd/single_crystal/slots.hpp"
#include "qd/single_crystal/sxtal_kernels.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/strings/findfmt.hpp"

using namespace fixture;

namespace {

namespace gs = qd::global_search;
namespace sc = qd::single_crystal;

class Anneal_Cost_Magnetic_Test : public Run_Test {};

struct Parts {
  double nuclear = 0, dom1 = 0, dom2 = 0, obs = 0;
};

const std::string Qd2k_Data = std::string(QS_SOURCE_DIR) + "/programs/qd2k/tests/data/";

std::map<std::array<int, 3>, Parts> Numpy_Parts() {
  std::map<std::array<int, 3>, Parts> out;
  std::ifstream in(Qd2k_Data + "afm_domains_expected.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string tag;
    std::array<int, 3> h{};
    double stl = 0, noisy = 0;
    Parts p;
    if ((w >> tag) && tag == "refl" &&
        (w >> h[0] >> h[1] >> h[2] >> stl >> p.nuclear >> p.dom1 >> p.dom2 >> p.obs >> noisy))
      out[h] = p;
  }
  return out;
}

// The model's control file with the exact observations, read and set up,
// the phase of kind jbt.
void Set_Up_Model(const std::string& jbt) {
  std::string pcr = Bytes(Qd2k_Data + "afm_domains_model.pcr");
  const std::string flags = " 1.0  10   4   2 ";
  const std::size_t at = pcr.find(flags);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at + 5, 3, std::string(3 - jbt.size(), ' ') + jbt);
  // Spherical moments: the modulus, phi 0 and theta 90 put them along a.
  if (jbt[0] == '-')
    for (const char* m : {"     4.00000   0.00000   0.00000", "    -4.00000   0.00000   0.00000"}) {
      const std::size_t i = pcr.find(m);
      ASSERT_NE(i, std::string::npos);
      pcr.replace(i + 22, 10, "  90.00000");
    }
  Write_File("afm_domains.pcr", pcr);
  fs::copy_file(std::string(QS_SOURCE_DIR) + "/examples/afm_domains_sxtal/afm_domains.int", "afm_domains.int",
                fs::copy_options::overwrite_existing);
  qd::Deallocate_Refinement_Arrays();
  qd::Dim.MaxREFLX = 400;
  qd::Pcr.File_Names[0] = "afm_domains";
  qd::Pcr.File_Names[1] = "afm_domains";
  qd::pcr_reader::Caller.Ask_Keyboard = false;
  qd::pcr_reader::Read_Pcr("afm_domains.pcr");
  records::Close(1);
  ASSERT_EQ(vdl::strings::FindFMT_Error, 0) << msg::Recorded().screen;
  qd::console::Open_Job_Files_Con(2, 0, 0);
  ASSERT_FALSE(qd::Msg.Open_Error);
  msg::Start_Recording();
  qd::setup::Setup_Exit exit = qd::setup::Setup_Exit::Normal;
  try {
    exit = qd::setup::Setup_Refinement();
  } catch (...) {
    FAIL() << "the set-up stopped: " << msg::Recorded().screen;
  }
  ASSERT_EQ(exit, qd::setup::Setup_Exit::Normal) << msg::Recorded().screen;
  records::Close(7);
  records::Close(8);
}

struct Kind {
  std::string jbt;
};

class Anneal_Cost_Magnetic_Kinds : public Anneal_Cost_Magnetic_Test,
                                   public ::testing::WithParamInterface<Kind> {};

// Nuclear and magnetic, through the one-pass kernel of a magnetic group,
// with Cartesian (10) or spherical (-10) moments.
INSTANTIATE_TEST_SUITE_P(Kinds, Anneal_Cost_Magnetic_Kinds, ::testing::Values(Kind{"10"}, Kind{"-10"}),
                         [](const ::testing::TestParamInfo<Kind>& kind_info) {
                           const std::string& j = kind_info.param.jbt;
                           return j[0] == '-' ? "JbtMinus" + j.substr(1) : "Jbt" + j;
                         });

TEST_P(Anneal_Cost_Magnetic_Kinds, DomainPhaseEqualsNumpyAndTheRefinement) {
  const Kind kind = GetParam();
  Set_Up_Model(kind.jbt);
  if (HasFatalFailure()) return;
  ASSERT_EQ(qd::Phase(1).Jbt, std::stoi(kind.jbt));
  const auto numpy = Numpy_Parts();
  ASSERT_FALSE(numpy.empty());
  int32_t first = 0, last = 0;
  sc::Phase_Slots_Of(1, 1, first, last);
  ASSERT_EQ(last - first + 1, static_cast<int32_t>(numpy.size()));
  gs::Prepare_SA_Tables(1, 1, 0, first, last);
  float sum_obs = 0.0f;
  for (int32_t ir = first; ir <= last; ++ir)
    if (qd::Arr.ICOD(ir, 1) != 0 && qd::Arr.FOBS(ir, 1) >= 0.0f) sum_obs += qd::Arr.FOBS(ir, 1);

  // The populations of the model, then moved ones: FF of every reflection
  // and the cost against numpy's parts.
  qd::Magnetic_Domain_Set& dom = qd::MagDom(qd::Phase(1).Dom_Set);
  const float scale = qd::Phase_Value(1, 1, 1);
  struct Case {
    float p1, p2;
  };
  for (const Case c : {Case{0.7f, 0.3f}, Case{0.5f, 0.5f}, Case{0.9f, 0.1f}}) {
    dom.Dom_Pop[0][0] = c.p1;
    dom.Dom_Pop[1][0] = c.p2;
    float cost = -1.0f;
    gs::Calc_SA_Cost(1, 1, 0, last, first, sum_obs, cost);
    double diff = 0.0, obs = 0.0;
    for (int32_t ir = last; ir >= first; --ir) {
      const auto ih = sc::Unpack_Indices(qd::Arr.IREFS(ir, 1));
      const auto it = numpy.find({ih[0], ih[1], ih[2]});
      ASSERT_NE(it, numpy.end()) << ih[0] << ih[1] << ih[2];
      const Parts& p = it->second;
      const double magnetic = c.p1 * p.dom1 + c.p2 * p.dom2;
      const double f2 = p.nuclear + magnetic;
      const float ff = qd::Arr.FF(ir, 1);
      EXPECT_NEAR(ff, f2, 2e-5 * f2 + 1e-5) << ih[0] << ih[1] << ih[2] << " pop " << c.p1;
      EXPECT_NEAR(qd::structure_factors::Magnetic_Part(ir, 1), magnetic, 2e-5 * magnetic + 1e-5)
          << ih[0] << ih[1] << ih[2];
      // The refinement's value of the same reflection and model.
      const vdl::math3d::Vec3<float> h = sc::Reflection_Vector(1, ir, 1);
      const float stl = qd::Arr.REFS(ir, 4, 1);
      float refined = 0.0f;
      sc::Calc_Sxtal_StrFac_By_Phase(1, ir, 1, qd::Phase(1).Nsym, qd::Phase(1).Nat, 0, qd::Phase(1).Cen, ih,
                                     h, stl * stl, refined);
      EXPECT_NEAR(ff, refined, 1e-5f * refined + 1e-6f) << ih[0] << ih[1] << ih[2];
      EXPECT_FLOAT_EQ(qd::Arr.CORR(ir, 1), 1.0f);
      diff += std::abs(p.obs - scale * f2);
      obs += p.obs;
    }
    const double expected = 100.0 * diff / obs;
    EXPECT_NEAR(cost, expected, 1e-4 * expected + 2e-4) << "pop " << c.p1;
    if (c.p1 == 0.7f) {
      EXPECT_LT(cost, 2e-3f);
    }
  }
}

}  // namespace
