// The count of threads changes nothing in a run's results: the PbSO4
// refinements (the neutron powder job, the single-crystal job on its noisy
// intensities, the Laue job, the time-of-flight and energy-dispersive
// jobs), a symmetry-mode refinement and annealing searches (of a crystal,
// a rigid body and magnetic moments) with 1, 2 and 7 threads (the option
// and the environment variable) rewrite their control files and write their
// other files byte for byte the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using qd2k_job::Bytes;

struct Job {
  const char* name;
  const char* code;                                         // the job's name on the command line
  std::vector<std::pair<const char*, const char*>> inputs;  // files of the tree copied in, as named
  std::vector<const char*> outputs;                         // compared; the control file first
  const char* args;                                         // after the code
  // A change to the control file, and a file whose lines holding a word
  // are compared (nullptr: none).
  const char* edit_from = nullptr;
  const char* edit_to = nullptr;
  const char* lines_of = nullptr;
  const char* word = nullptr;
  // Writes the job's control file from the copied one (nullptr: none).
  void (*rewrite)(std::string& pcr) = nullptr;
};

const Job Powder{"powder",
                 "pbso4",
                 {{"examples/pbso4/pbso4.pcr", "pbso4.pcr"}, {"examples/pbso4/neutron.dat", "neutron.dat"}},
                 {"pbso4.pcr", "pbso4.prf"},
                 " neutron.dat"};
// A Gaussian width that goes negative for the peaks near 127 degrees: each
// is reported on the listing, in order.
const Job Negative_Width{
    "negative",
    "pbso4",
    {{"examples/pbso4/pbso4.pcr", "pbso4.pcr"}, {"examples/pbso4/neutron.dat", "neutron.dat"}},
    {"pbso4.pcr", "pbso4.prf"},
    " neutron.dat",
    "   0.150000  -0.400000   0.350000",
    "   0.150000  -0.600000   0.350000",
    "pbso4.out",
    "FWHM"};
const Job Sxtal{"sxtal",
                "job",
                {{"examples/pbso4_sxtal/pbso4_sxtal.pcr", "job.pcr"},
                 {"examples/pbso4_sxtal/pbso4_sxtal_noisy.int", "job.int"}},
                {"job.pcr", "job.prf", "job.fou"},
                ""};
const Job Laue{"laue",
               "job",
               {{"examples/pbso4_laue/pbso4_laue.pcr", "job.pcr"},
                {"examples/pbso4_laue/laue_a.hkl", "laue_a.hkl"},
                {"examples/pbso4_laue/laue_b.hkl", "laue_b.hkl"},
                {"examples/pbso4_laue/flux.dat", "flux.dat"}},
               {"job.pcr", "job.prf", "job.fou"},
               ""};

// The time-of-flight job, and the same with a Gaussian width that goes
// negative for the peaks beyond about 1.9 A: each is reported in order.
const Job Tof{"tof",
              "pbso4_tof",
              {{"examples/pbso4_tof/pbso4_tof.pcr", "pbso4_tof.pcr"},
               {"examples/pbso4_tof/tof.dat", "tof.dat"},
               {"examples/pbso4_tof/pbso4_tof.irf", "pbso4_tof.irf"}},
              {"pbso4_tof.pcr", "pbso4_tof.prf"},
              " tof.dat"};
const Job Tof_Negative_Width{"tof_negative",
                             "pbso4_tof",
                             Tof.inputs,
                             Tof.outputs,
                             Tof.args,
                             "\n   0.000000  36.000000   2.000000",
                             "\n -10.000000  36.000000   2.000000",
                             "pbso4_tof.out",
                             "FWHM <0"};

// The energy-dispersive job (pseudo-Voigt peaks).
const Job Energy{"energy",
                 "pbso4_energy5",
                 {{"examples/pbso4_energy/pbso4_energy5.pcr", "pbso4_energy5.pcr"},
                  {"examples/pbso4_energy/energy5.dat", "energy5.dat"}},
                 {"pbso4_energy5.pcr", "pbso4_energy5.prf"},
                 ""};

// A perovskite refined through the amplitudes of its symmetry modes.
const Job Modes{"modes",
                "perovskite",
                {{"examples/perovskite_modes/perovskite.pcr", "perovskite.pcr"},
                 {"examples/perovskite_modes/perovskite.dat", "perovskite.dat"}},
                {"perovskite.pcr", "perovskite.prf"},
                " perovskite.dat"};

// The simulated-annealing search of PbSO4 from its single-crystal
// intensities, cut to 12 temperatures: the costs of every trial decide the
// path, so the solutions it leaves show any bit that moves.
const Job Anneal{"anneal",
                 "job",
                 {{"examples/pbso4_anneal/pbso4_anneal.pcr", "job.pcr"},
                  {"examples/pbso4_anneal/pbso4_anneal.int", "job.int"}},
                 {"job.pcr", "job.so1", "job.anl"},
                 "",
                 " 20.00000   0.9000  0.00100      120        3",
                 " 20.00000   0.9000  0.00100       12        3"};

// The search for the placement of a cimetidine molecule (a rigid body)
// from its intensities, cut to 3 temperatures.
const Job Molecule_Anneal{"molecule_anneal",
                          "job",
                          {{"examples/cimetidine_anneal/cimetidine_anneal.pcr", "job.pcr"},
                           {"examples/cimetidine_anneal/cimetidine_anneal.int", "job.int"}},
                          Anneal.outputs,
                          "",
                          Anneal.edit_from,
                          " 20.00000   0.9000  0.00100        3        3"};

// A search for the moment of the iron atoms and the population of the
// first of two magnetic domains in the antiferromagnet of
// examples/afm_domains_sxtal from its noisy intensities over 12
// temperatures: moments given as components (Jbt 10) or in spherical form
// along a (Jbt -10), the nuclear and magnetic parts formed in one pass over
// the magnetic group or by the kernel of magnetic operators, or the iron
// atoms alone as a magnetic phase of helices (Jbt 1, Hel 2).
enum class Magnetic_Kernel { One_Pass, Operators, Helix };

void Magnetic_Anneal_Pcr(std::string& pcr, const std::string& jbt, Magnetic_Kernel kernel) {
  using qd2k_job::Replace;
  if (kernel != Magnetic_Kernel::One_Pass) {
    const std::size_t from = pcr.find("P-1  number:  2.4   <--Magnetic Space Group");
    const std::string last = "SYMM_1  x,y,z,+1\n";
    const std::size_t to = pcr.find(last);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    pcr.replace(from, to + last.size() - from,
                "P -1                     <--Space group symbol for hkl generation\n"
                "!Nsym Cen Laue MagMat\n   1   2   1   1\n!\nSYMM  x,y,z\nMSYM  u,v,w,0.0\n");
    Replace(pcr, " 1.0  10   4   2 ", " 1.0  10   4  -1 ");
  }
  if (kernel == Magnetic_Kernel::Helix) {
    const std::size_t from = pcr.find("O1     O "), to = pcr.find("!-------> Scale");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    pcr.erase(from, to - from);
    Replace(pcr, "\n   4   0   0 0.0 0.0 1.0  10", "\n   2   0   0 0.0 0.0 1.0  10");
    Replace(pcr, "\n   0   0   0   0   0   0  1.0000", "\n   0   0   2   0   0   0  1.0000");
  }
  Replace(pcr, "   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n",
          "   0   0   0   0   0   0   0   0   0   0   2   3   0   0   0   0\n");  // Nre 2, Cry 3
  Replace(pcr, "       0    !Number of refined parameters", "       2    !Number of refined parameters");
  Replace(pcr, "MAGDOM  u,v,w,0.0 : 0.7000  0.00", "MAGDOM  u,v,w,0.0 : 0.5000 21.00");
  qd2k_job::Afm_Moment_Refined(pcr, jbt);
  pcr +=
      "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
      "   1      2.0000      6.0000      0.5000   0  Rx_Fe1\n"
      "   2      0.2000      0.9000      0.1000   0  Pop_1\n"
      "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
      " 50.00000   0.9000  0.00100       12        3        0        1\n"
      "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
      "       6       1       0       1       0\n"
      "! ISwap     Var-Real/Imag\n"
      "       0       0\n";
}

Job Magnetic_Job(const char* name, void (*rewrite)(std::string& pcr)) {
  return {.name = name,
          .code = "job",
          .inputs = {{"programs/qd2k/tests/data/afm_domains_model.pcr", "job.pcr"},
                     {"examples/afm_domains_sxtal/afm_domains_noisy.int", "job.int"}},
          .outputs = {"job.pcr", "job.so1", "job.anl", "job.cfg"},
          .args = "",
          .rewrite = rewrite};
}
const Job Magnetic_Anneal = Magnetic_Job(
    "magnetic_anneal", [](std::string& pcr) { Magnetic_Anneal_Pcr(pcr, "10", Magnetic_Kernel::One_Pass); });
const Job Spherical_Magnetic_Anneal = Magnetic_Job("spherical_magnetic_anneal", [](std::string& pcr) {
  Magnetic_Anneal_Pcr(pcr, "-10", Magnetic_Kernel::One_Pass);
});
const Job Operators_Magnetic_Anneal = Magnetic_Job("operators_magnetic_anneal", [](std::string& pcr) {
  Magnetic_Anneal_Pcr(pcr, "10", Magnetic_Kernel::Operators);
});
const Job Helix_Magnetic_Anneal = Magnetic_Job(
    "helix_magnetic_anneal", [](std::string& pcr) { Magnetic_Anneal_Pcr(pcr, "1", Magnetic_Kernel::Helix); });

// The job run with the threads option in a fresh folder; the bytes of its
// outputs.
std::vector<std::string> Refine(const Job& job, const std::string& threads) {
  const fs::path dir = qd2k_job::Fresh_Folder(std::string("qd2k_threads_") + job.name + "_");
  const fs::path src(QS_SOURCE_DIR);
  for (const auto& [from, to] : job.inputs) fs::copy_file(src / from, dir / to);
  if (job.edit_from || job.rewrite) {
    std::string text = Bytes(dir / job.outputs[0]);
    if (job.edit_from) qd2k_job::Replace(text, job.edit_from, job.edit_to);
    if (job.rewrite) job.rewrite(text);
    std::ofstream(dir / job.outputs[0], std::ios::binary) << text;
  }
  const std::string pcr = Bytes(dir / job.outputs[0]);
  const int rc = qd2k_job::Run(dir, threads + " " + job.code + job.args);
  EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
  std::vector<std::string> out;
  for (const char* f : job.outputs) {
    out.push_back(Bytes(dir / f));
    EXPECT_FALSE(out.back().empty()) << f;
  }
  EXPECT_NE(out[0], pcr) << "the control file was not rewritten";
  if (job.lines_of) {
    std::string lines;
    for (const std::string& line : qd2k_job::Lines(Bytes(dir / job.lines_of)))
      if (line.find(job.word) != std::string::npos) lines += line + "\n";
    EXPECT_FALSE(lines.empty()) << "no line of " << job.lines_of << " holds " << job.word;
    out.push_back(lines);
  }
  fs::remove_all(dir);
  return out;
}

void Expect_Same_On_Any_Count(const Job& job) {
  const std::vector<std::string> one = Refine(job, "-threads=1");
  for (const char* threads : {"-threads=2", "-threads 7"}) {
    SCOPED_TRACE(threads);
    const std::vector<std::string> r = Refine(job, threads);
    for (std::size_t f = 0; f < one.size(); ++f) EXPECT_EQ(r[f], one[f]) << f;
  }
  // The count from the environment (the program inherits the test's).
  setenv("QUANDREL_THREADS", "3", 1);
  const std::vector<std::string> env = Refine(job, "");
  unsetenv("QUANDREL_THREADS");
  for (std::size_t f = 0; f < one.size(); ++f) EXPECT_EQ(env[f], one[f]) << f;
}

TEST(ThreadCount, PbSO4RewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Powder); }

TEST(ThreadCount, NegativeWidthsAreReportedInOrderOnAnyCount) { Expect_Same_On_Any_Count(Negative_Width); }

TEST(ThreadCount, SingleCrystalJobRewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Sxtal); }

TEST(ThreadCount, LaueJobRewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Laue); }

TEST(ThreadCount, TimeOfFlightAndEnergyJobsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Tof);
  Expect_Same_On_Any_Count(Tof_Negative_Width);
  Expect_Same_On_Any_Count(Energy);
}

TEST(ThreadCount, SymmetryModesJobRewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Modes); }

TEST(ThreadCount, AnnealingSearchEndsTheSameOnAnyCount) { Expect_Same_On_Any_Count(Anneal); }

TEST(ThreadCount, RigidBodyAnnealingSearchEndsTheSameOnAnyCount) {
  Expect_Same_On_Any_Count(Molecule_Anneal);
}

TEST(ThreadCount, MagneticAnnealingSearchEndsTheSameOnAnyCount) {
  Expect_Same_On_Any_Count(Magnetic_Anneal);
  Expect_Same_On_Any_Count(Spherical_Magnetic_Anneal);
  Expect_Same_On_Any_Count(Operators_Magnetic_Anneal);
  Expect_Same_On_Any_Count(Helix_Magnetic_Anneal);
}

}  // namespace
