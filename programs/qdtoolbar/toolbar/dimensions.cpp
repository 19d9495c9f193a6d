// The dimension file of the refinement program: its four array limits by
// position and the window factor by its key.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/records/records.hpp"
#include "qdtoolbar/toolbar/internal.hpp"
#include "qdtoolbar/toolbar/toolbar.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/values.hpp"

namespace qdtoolbar::toolbar {

namespace {

const char* const Standard_Lines[5] = {
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   300     ! Maximum number of free parameters",
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the wqd2k program"};
constexpr int Standard_Values[4] = {50000, 20000, 300, 2000};

std::string Trim_Right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// The text read as one number, wholly: a sign, digits with a point, an
// exponent; a word, a decimal comma, nan or infinity is none.
template <typename T>
bool Read_Whole(std::string_view text, T& value) {
  T v{};
  const vdl::strings::Values_Read r = vdl::strings::Read_Line_Values(text, {records::Target(v)});
  if (r.status != records::Ok || r.extra != 0) return false;
  value = v;
  return true;
}

}  // namespace

Dimensions Read_Dimensions(const std::string& path) {
  Dimensions d;
  // Read whole through the records: a pipe or a device is not read.
  if (records::Read_Text_Lines(path, d.lines) != records::Ok) d.lines.clear();
  if (d.lines.size() < 4) {
    d = Dimensions{};
    d.lines.assign(std::begin(Standard_Lines), std::end(Standard_Lines));
    d.factor_line = 4;
    return d;
  }
  // A value is read wholly as a number ("5,0000" is not 5); one that is not
  // keeps the standard value, and the line is named in unread.
  const auto unread = [&](std::size_t n, const std::string& text, const std::string& standard) {
    d.unread.push_back(path + ", line " + std::to_string(n + 1) + ": '" +
                       vdl::Trimmed(text, vdl::Trim::Both) + "' is not a number; the standard value " +
                       standard + " is shown");
  };
  for (int k = 0; k < 4; ++k) {
    const std::string& l = d.lines[static_cast<std::size_t>(k)];
    const auto eq = l.find('='), bang = l.find('!');
    std::string text;
    if (eq != std::string::npos)
      text = bang != std::string::npos && bang > eq ? l.substr(eq + 1, bang - eq - 1) : l.substr(eq + 1, 1);
    int v = 0;
    if (Read_Whole(text, v)) {
      d.values[k] = v;
    } else {
      d.values[k] = Standard_Values[k];
      unread(static_cast<std::size_t>(k), text, std::to_string(Standard_Values[k]));
    }
  }
  for (std::size_t n = 4; n < d.lines.size(); ++n)
    if (d.lines[n].find("shorten") != std::string::npos) {
      d.factor_line = static_cast<int>(n);
      const auto eq = d.lines[n].find('=');
      const std::string text = eq == std::string::npos ? std::string() : d.lines[n].substr(eq + 1);
      double f = 0;
      if (Read_Whole(text.substr(0, text.find('!')), f))
        d.factor = f;
      else
        unread(n, text.substr(0, text.find('!')), "0.7");
      break;
    }
  return d;
}

std::vector<std::string> Dimension_Lines(const Dimensions& d, const int values[4], double factor,
                                         std::vector<std::string>* kept) {
  std::vector<std::string> lines = d.lines;
  const auto report = [kept](std::size_t n) {
    if (kept) kept->push_back("line " + std::to_string(n + 1));
  };
  for (std::size_t k = 0; k < 4 && k < lines.size(); ++k) {
    std::string& l = lines[k];
    const auto eq = l.find('='), bang = l.find('!');
    // The field runs from the column after "=" to two before "!".
    if (eq == std::string::npos || bang == std::string::npos || bang < eq + 9) {
      report(k);
      continue;
    }
    const std::string number = records::Formatted_Text("(I7)", {values[k]});
    std::string field(bang - eq - 2, ' ');
    field.replace(0, number.size(), number);
    l.replace(eq + 1, field.size(), field);
  }
  if (d.factor_line >= 0) {
    std::string& l = lines[static_cast<std::size_t>(d.factor_line)];
    const auto eq = l.find('=');
    if (eq == std::string::npos) {
      report(static_cast<std::size_t>(d.factor_line));
    } else {
      if (l.size() < eq + 9) l.resize(eq + 9, ' ');
      std::string number = records::Formatted_Text("(F6.3)", {factor});
      number.resize(7, ' ');
      l.replace(eq + 2, 7, number);
    }
  }
  for (std::string& l : lines) l = Trim_Right(l);
  return lines;
}

std::string Write_Lines(const std::string& path, const std::vector<std::string>& lines) {
  return records::Write_Text_File(path, lines) == records::Ok ? std::string() : "Cannot write " + path;
}

}  // namespace qdtoolbar::toolbar
