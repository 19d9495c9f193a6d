// qd2k on the files it reads beside a control file (examples/pbso4_inputs,
// and the resolution file of examples/pbso4_resolution), each written with
// other line ends or in wide characters, as editors of other systems save
// them: with its lines ended by a carriage return alone, or by one and a
// line feed, a file gives the run of the file as written; in UTF-16 with
// its byte-order mark it is refused naming the file and its encoding, never
// read as a title alone (a .cor of no corrections) or passed over (a
// quandrel.dim of no dimensions).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace fs = std::filesystem;

namespace {

using qd2k_job::Bytes;

// The forms a text file of ASCII characters is written in.
enum class Form { As_Written, Cr, Cr_Lf, Utf16 };

std::string Written(const std::string& text, Form form) {
  std::string out = form == Form::Utf16 ? std::string("\xFF\xFE") : std::string();
  for (const char c : text) {
    if (form == Form::Cr && c == '\n') {
      out += '\r';
    } else if (form == Form::Cr_Lf && c == '\n') {
      out += "\r\n";
    } else {
      out += c;
      if (form == Form::Utf16) out += '\0';
    }
  }
  return out;
}

// A copy of an example's folder, one of its files written in the form.
fs::path Copy_With(const std::string& example, const std::string& file, Form form) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-side-forms-");
  const fs::path from = fs::path(QS_SOURCE_DIR) / "examples" / example;
  for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), dir / e.path().filename());
  std::ofstream(dir / file, std::ios::binary) << Written(Bytes(from / file), form);
  return dir;
}

// The lines of an output that do not tell when it was written.
std::string Without_Times(const std::string& text) {
  std::string kept;
  for (const std::string& line : qd2k_job::Lines(text))
    if (line.find("Date") == std::string::npos && line.find("Time") == std::string::npos) kept += line + "\n";
  return kept;
}

TEST(Qd2k_Side_Files, EveryKindReadsByItsLinesWhateverTheirEndsAndRefusesWideCharacters) {
  const struct Kind {
    const char* example;
    const char* file;
    const char* job;
    const char* output;  // a file of the run that the file's values change
  } kinds[] = {
      {"pbso4_inputs", "pbso4_cor.cor", "pbso4_cor neutron.dat", "pbso4_cor.prf"},
      {"pbso4_inputs", "global.shp", "pbso4_shp neutron.dat", "pbso4_shp.prf"},
      {"pbso4_inputs", "pbso4_bac.bac", "pbso4_bac neutron.dat", "pbso4_bac.prf"},
      {"pbso4_inputs", "temps.txt", "cyc pbso4 d 1 1 nnnnn n 10 -temp temps.txt", "pbso4.seq"},
      {"pbso4_inputs", "quandrel.dim", "pbso4_cor neutron.dat", "pbso4_cor.prf"},
      {"pbso4_resolution", "instrument.irf", "pbso4 neutron_res.dat", "pbso4.prf"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.file);
    const fs::path clean = Copy_With(k.example, k.file, Form::As_Written);
    ASSERT_EQ(qd2k_job::Run(clean, k.job), 0) << Bytes(clean / "qd2k.screen");
    const std::string want = Without_Times(Bytes(clean / k.output));
    for (const Form form : {Form::Cr, Form::Cr_Lf}) {
      SCOPED_TRACE(form == Form::Cr ? "carriage returns alone" : "carriage returns and line feeds");
      const fs::path dir = Copy_With(k.example, k.file, form);
      ASSERT_EQ(qd2k_job::Run(dir, k.job), 0) << Bytes(dir / "qd2k.screen");
      EXPECT_EQ(Without_Times(Bytes(dir / k.output)), want);
      fs::remove_all(dir);
    }
    const fs::path dir = Copy_With(k.example, k.file, Form::Utf16);
    EXPECT_NE(qd2k_job::Run(dir, k.job), 0);
    const std::string screen = Bytes(dir / "qd2k.screen");
    EXPECT_NE(
        screen.find("The file " + std::string(k.file) +
                    " could not be read: it is written in UTF-16 (little-endian, with a byte-order mark)"),
        std::string::npos)
        << screen;
    fs::remove_all(dir);
    fs::remove_all(clean);
  }
}

// A quandrel.dim that lowers MaxREFLX below the job's reflections stops the
// run however its lines end.
TEST(Qd2k_Side_Files, DimensionsWhoseLinesEndWithCarriageReturnsAreRead) {
  for (const Form form : {Form::As_Written, Form::Cr, Form::Cr_Lf}) {
    const fs::path dir = Copy_With("pbso4_inputs", "quandrel.dim", Form::As_Written);
    std::ofstream(dir / "quandrel.dim", std::ios::binary)
        << Written("MaxPOINT = 70000 !\nMaxREFLX = 10 !\n", form);
    EXPECT_NE(qd2k_job::Run(dir, "pbso4_cor neutron.dat"), 0);
    const std::string screen = Bytes(dir / "qd2k.screen");
    EXPECT_NE(screen.find("Too many reflections: more than MaxREFLX =      10"), std::string::npos) << screen;
    fs::remove_all(dir);
  }
}

}  // namespace
