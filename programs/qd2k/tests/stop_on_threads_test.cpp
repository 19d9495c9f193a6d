// A run that stops inside the point loop of a cycle (a Pearson VII
// exponent out of range on every point) ends the same way on any count of
// threads: the message once, exit status 1, the listing as one thread
// leaves it and no hidden temporary left in the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using qd2k_job::Bytes;

const char* const Message = " =>  Pearson VII M-value unacceptable!";

// The listing without its lines of dates and run times.
std::string Undated(const std::string& listing) {
  std::string kept;
  for (const std::string& line : qd2k_job::Lines(listing))
    if (line.find("Date:") == std::string::npos && line.find("CPU Time") == std::string::npos &&
        line.find("minutes") == std::string::npos)
      kept += line + "\n";
  return kept;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Stop_On_Threads, AStopInThePointLoopEndsTheRunOnceOnAnyCountOfThreads) {
  std::string pcr;
  const fs::path dir = qd2k_job::Job_Folder("qs-stop-threads-", pcr);
  // Profile 6 with its exponent from Shape1 = 0.5, below the lowest one taken;
  // both forms of the point loop.
  qd2k_job::Replace(pcr, "\n   1   5   0   0   0   0   0   0   0", "\n   1   6   0   0   0   0   0   0   0");
  qd2k_job::Replace(pcr, "\n   0   5    1      0      0", "\n   0   6    1      0      0");
  for (const char* opt : {"   0   0\n!Job", "   1   0\n!Job"}) {
    SCOPED_TRACE(opt);
    std::string job = pcr;
    qd2k_job::Replace(job, "\n   1   0   0   0   0   0   0\n!Job",
                      std::string("\n   1   0   0   0   0") + opt);
    std::string one;
    for (const char* threads : {"-threads=1", "-threads=2", "-threads=8"}) {
      SCOPED_TRACE(threads);
      for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().filename() != "neutron.dat") fs::remove(e.path());
      std::ofstream(dir / "pbso4.pcr", std::ios::binary) << job;
      ASSERT_EQ(qd2k_job::Run(dir, std::string(threads) + " pbso4"), 1) << Bytes(dir / "qd2k.screen");
      const std::string screen = Bytes(dir / "qd2k.screen");
      EXPECT_EQ(Count(screen, Message), 1u) << screen;
      const std::string listing = Undated(Bytes(dir / "pbso4.out"));
      if (one.empty()) one = listing;
      EXPECT_EQ(listing, one);
      for (const fs::directory_entry& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
  }
  fs::remove_all(dir);
}

}  // namespace
