/*
 * Loads reference problems from text files and evaluates their model functions for the fit tests.
 * Read_Nist parses a file into a Nist_Problem in double precision, and Float_Start then narrows
 * its data and one chosen start set into the vectors and state a fit works on. Nist_Model picks
 * the function by the problem's name, so that name has to travel with the data. Numbers is the
 * shared parser for blank-separated values.
 */
#pragma once
// The NIST StRD problems of the fit tests, with residuals and derivatives
// written once over the real type, in the order of operations of
// tools/least_squares/lm_reference.py.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/least_squares/minpack.hpp"
#include "vdl/least_squares/state.hpp"

namespace lsq_test {

// starts is keyed by the start number. certified and certified_sd run in parameter order, and x
// and y are parallel.
struct Nist_Problem {
  std::string name;
  std::map<int, std::vector<double>> starts;
  std::vector<double> certified, certified_sd;
  double certified_ssq = 0;
  std::vector<double> x, y;
};

// Reading stops at the first item that is not a number; empty text gives an empty vector.
inline std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

// A file that cannot be opened yields a problem with only its name, and starts.at() then throws in
// the callers.
inline Nist_Problem Read_Nist(const std::string& name) {
  Nist_Problem p;
  p.name = name;
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name + ".txt");
  std::string ln;
  while (std::getline(in, ln)) {
    if (ln.rfind("# start", 0) == 0) {
      // The prefix has 7 characters, so ln[7] is the start number as a single digit: '2' - '0'
      // gives key 2.
      p.starts[ln[7] - '0'] = Numbers(ln.substr(ln.find(':') + 1));
    } else if (ln.rfind("# certified residual sum of squares:", 0) == 0) {
      // Only the text between the colon and the semicolon is parsed.
      p.certified_ssq = Numbers(ln.substr(ln.find(':') + 1, ln.find(';') - ln.find(':') - 1))[0];
    } else if (ln.rfind("# certified:", 0) == 0) {
      std::istringstream in2(ln.substr(12));
      std::string tok;
      // Labels beginning with b are skipped and sd claims the token after it: "b1 2.5 sd 0.1"
      // stores 2.5 as value and 0.1 as deviation.
      while (in2 >> tok) {
        if (tok == "sd") {
          in2 >> tok;
          p.certified_sd.push_back(std::stod(tok));
        } else if (tok[0] != 'b') {
          p.certified.push_back(std::stod(tok));
        }
      }
    } else if (!ln.empty() && ln[0] != '#') {
      const std::vector<double> v = Numbers(ln);
      // The data rows give y before x.
      p.y.push_back(v[0]);
      p.x.push_back(v[1]);
    }
  }
  return p;
}

// The data of a problem in single precision and a state holding start
// number start, every parameter free (names b1, b2, ...).
inline void Float_Start(const Nist_Problem& p, int start, std::vector<float>& xs, std::vector<float>& ys,
                        vdl::least_squares::LSQ_State& state) {
  for (double v : p.x) xs.push_back(static_cast<float>(v));
  for (double v : p.y) ys.push_back(static_cast<float>(v));
  const auto& b = p.starts.at(start);
  state.param_count = static_cast<int32_t>(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    state.values[i] = static_cast<float>(b[i]);
    state.codes[i] = 1;
    state.names[i] = "b" + std::to_string(i + 1);
  }
}

// Residuals r(i) = y(i) - f(x(i); b) (iflag 1) and their derivatives (iflag 2).
template <class T>
void Nist_Model(const std::string& name, const std::vector<T>& xs, const std::vector<T>& ys, const T* b,
                T* fvec, vdl::least_squares::Matrix<T>* fjac) {
  // fvec and fjac may each be null to skip that part. b must hold 2 values for misra1a, 7 for
  // thurber and 4 otherwise.
  const int m = static_cast<int>(xs.size());
  for (int i = 0; i < m; ++i) {
    const T xi = xs[static_cast<std::size_t>(i)], yi = ys[static_cast<std::size_t>(i)];
    if (name == "misra1a") {
      const T e = std::exp(-b[1] * xi);
      if (fvec) fvec[i] = yi - b[0] * (T(1) - e);
      if (fjac) {
        (*fjac)(i, 0) = -(T(1) - e);
        (*fjac)(i, 1) = -(b[0] * xi * e);
      }
    } else if (name == "thurber") {
      const T x2 = xi * xi, x3 = x2 * xi;
      const T num = b[0] + b[1] * xi + b[2] * x2 + b[3] * x3;
      const T den = T(1) + b[4] * xi + b[5] * x2 + b[6] * x3;
      if (fvec) fvec[i] = yi - num / den;
      if (fjac) {
        // Numerator parameters give -x^k / den; for the denominator the quotient rule turns the
        // sign, giving +f x^k / den.
        const T f = num / den;
        const T col[7] = {-T(1) / den,  -xi / den,    -x2 / den,   -x3 / den,
                          f * xi / den, f * x2 / den, f * x3 / den};
        for (int j = 0; j < 7; ++j) (*fjac)(i, j) = col[j];
      }
    } else {
      // Any other name is evaluated as this four-parameter quotient.
      const T num = xi * xi + xi * b[1];
      const T den = xi * xi + xi * b[2] + b[3];
      if (fvec) fvec[i] = yi - b[0] * num / den;
      if (fjac) {
        const T f = b[0] * num / den;
        const T col[4] = {-(num / den), -(b[0] * xi / den), f * xi / den, f / den};
        for (int j = 0; j < 4; ++j) (*fjac)(i, j) = col[j];
      }
    }
  }
}

}  // namespace lsq_test
