// Numbers and other items written into fields. All decimal digits are those
// std::to_chars gives with a precision, which rounds the exact binary value
// correctly (halves to even), so 0.125 in F5.2 is 0.12 and the double 2.675,
// just below the half, is 2.67; a fixed form whose value scales exactly in
// integers makes the same digits itself. The decisions that gfortran takes by
// comparing values (fixed or exponent form under G and in list output) are
// taken with the same arithmetic in the value's own precision.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "platform/records/format.hpp"
#include "platform/records/unsound_fields.hpp"

namespace records {

namespace {

// The text std::to_chars gives for a >= 0 (finite) in fixed form with d
// decimals, into buf, returning its end. Where a 10^d stays below 10^18 the
// digits come from the exact binary value scaled in integers (a = M 2^e,
// M 10^d 2^e rounded half to even), the same digits to_chars makes.
constexpr int Max_Integer_Decimals = 17;
constexpr double Integer_Scaled_Below = 1.0e18;
char* Fixed_Digits(double a, int d, char* buf, char* end) {
  constexpr std::uint64_t Powers[Max_Integer_Decimals + 1] = {1ULL,
                                                              10ULL,
                                                              100ULL,
                                                              1000ULL,
                                                              10000ULL,
                                                              100000ULL,
                                                              1000000ULL,
                                                              10000000ULL,
                                                              100000000ULL,
                                                              1000000000ULL,
                                                              10000000000ULL,
                                                              100000000000ULL,
                                                              1000000000000ULL,
                                                              10000000000000ULL,
                                                              100000000000000ULL,
                                                              1000000000000000ULL,
                                                              10000000000000000ULL,
                                                              100000000000000000ULL};
  if (d < 0 || d > Max_Integer_Decimals || !(a * static_cast<double>(Powers[d]) < Integer_Scaled_Below))
    return std::to_chars(buf, end, a, std::chars_format::fixed, d).ptr;
  std::uint64_t q = 0;
  if (a != 0.0) {
    int exp = 0;
    const double m = std::frexp(a, &exp);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(m, 53));
    const int e2 = exp - 53;
    using Wide = unsigned __int128;
    const Wide n = static_cast<Wide>(mantissa) * Powers[d];
    if (e2 >= 0) {
      q = static_cast<std::uint64_t>(n << e2);
    } else if (-e2 < 118) {
      const int shift = -e2;
      q = static_cast<std::uint64_t>(n >> shift);
      const Wide rest = n & ((static_cast<Wide>(1) << shift) - 1), half = static_cast<Wide>(1) << (shift - 1);
      if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    }
  }
  const std::uint64_t whole = q / Powers[d], fraction = q % Powers[d];
  char* p = std::to_chars(buf, end, whole).ptr;
  if (d > 0) {
    *p++ = '.';
    for (int k = d - 1; k >= 0; --k) p[k] = static_cast<char>('0' + (fraction / Powers[d - 1 - k]) % 10);
    p += d;
  }
  return p;
}

// A rounded magnitude: 0.digits x 10^exp; digits is empty for zero.
struct Decimal {
  std::string digits;
  int exp = 0;
};

// Beyond these many digits the exact expansion of a double is all zeros.
constexpr int Max_Exact_Digits = 800;
constexpr int Max_Exact_Places = 1100;

Decimal From_Scientific(const char* first, const char* last) {
  Decimal r;
  const char* e = std::find(first, last, 'e');
  for (const char* p = first; p < e; ++p)
    if (*p != '.') r.digits += *p;
  r.exp = std::atoi(std::string(e + 1, last).c_str()) + 1;
  return r;
}

// |a| rounded to n significant digits (n >= 1); a must be finite and nonzero.
Decimal Round_Sig(double a, int n) {
  char buf[Max_Exact_Digits + 40];
  const int p = std::min(n, Max_Exact_Digits) - 1;
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(a), std::chars_format::scientific, p);
  Decimal r = From_Scientific(buf, res.ptr);
  r.digits.resize(static_cast<std::size_t>(n), '0');
  return r;
}

// The exponent X with 10^(X-1) <= |a| < 10^X, exactly (a finite, nonzero).
// Thirty digits cannot round up to the next power of ten for a double.
int Decimal_Exponent(double a) { return Round_Sig(a, 30).exp; }

// |a| rounded to `places` digits after the point (places may be negative).
Decimal Round_Fixed(double a, int places) {
  a = std::fabs(a);
  Decimal r;
  if (a == 0) return r;
  if (places >= 0) {
    char buf[Max_Exact_Places + 400];
    const int p = std::min(places, Max_Exact_Places);
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, p);
    std::string all;
    int before = -1;
    for (const char* q = buf; q < res.ptr; ++q) {
      if (*q == '.')
        before = static_cast<int>(all.size());
      else
        all += *q;
    }
    if (before < 0) before = static_cast<int>(all.size());
    std::size_t lead = 0;
    while (lead < all.size() && all[lead] == '0') ++lead;
    if (lead == all.size()) return r;  // rounds to zero
    r.digits = all.substr(lead);
    r.exp = before - static_cast<int>(lead);
    return r;
  }
  const int x = Decimal_Exponent(a);
  const int n = x + places;
  if (n >= 1) return Round_Sig(a, n);
  if (n < 0) return r;
  // 10^(x-1) <= a < 10^x = 10^-places: a half or more of the unit rounds up
  // (an exact half to the even zero).
  const Decimal s = Round_Sig(a, 30);
  const bool up = s.digits[0] > '5' ||
                  (s.digits[0] == '5' && s.digits.find_first_not_of('0', 1) != std::string::npos);
  if (up) r.digits = "1", r.exp = x + 1;
  return r;
}

char Digit(const Decimal& v, int index) {
  return index >= 0 && index < static_cast<int>(v.digits.size()) ? v.digits[static_cast<std::size_t>(index)]
                                                                 : '0';
}

std::string Stars(std::int32_t w) { return std::string(static_cast<std::size_t>(std::max(w, 1)), '*'); }

std::string Right(const std::string& s, std::int32_t w) {
  if (w <= 0) return s;
  if (static_cast<std::int32_t>(s.size()) > w) return Stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

char Sign_Char(double value, Sign_Mode sign) {
  if (std::signbit(value)) return '-';
  return sign == Sign_Mode::Plus ? '+' : '\0';
}

enum class Zero { If_Room, Always, Unless_Fraction };

// sign, integer digits (empty when zero), ".", fraction digits, exponent;
// right-justified in w (w = 0: as narrow as it goes), stars when it does
// not fit. The field is put together in place.
std::string Assemble(char sign, std::string_view ip, std::string_view fp, std::string_view ex, std::int32_t w,
                     Zero zero) {
  const std::size_t len = (sign ? 1 : 0) + ip.size() + 1 + fp.size() + ex.size();
  bool zero_digit = false;  // a 0 before the point: a number shows at least one digit
  if (ip.empty() && fp.empty())
    zero_digit = true;
  else if (ip.empty())
    zero_digit = zero == Zero::Always || (zero == Zero::Unless_Fraction && fp.empty()) ||
                 (zero == Zero::If_Room && (w == 0 || static_cast<std::int32_t>(len) < w));
  const std::size_t n = len + (zero_digit ? 1 : 0);
  if (w > 0 && n > static_cast<std::size_t>(w)) return Stars(w);
  std::string field;
  field.reserve(std::max(n, static_cast<std::size_t>(std::max(w, 0))));
  if (w > 0) field.append(static_cast<std::size_t>(w) - n, ' ');
  if (sign) field += sign;
  if (zero_digit) field += '0';
  field += ip;
  field += '.';
  field += fp;
  field += ex;
  return field;
}

std::string Inf_NaN(double value, std::int32_t w, Sign_Mode sign) {
  if (std::isnan(value)) return w == 0 ? "NaN" : w < 3 ? Stars(w) : Right("NaN", w);
  const char s = Sign_Char(value, sign);
  if (w == 0) return s ? std::string(1, s) + "Inf" : "Inf";
  if (w < 3 || (s && w < 4)) return Stars(w);
  std::string t = s ? std::string(1, s) : std::string();
  t += w >= (s ? 9 : 8) ? "Infinity" : "Inf";
  return Right(t, w);
}

// The exponent part. e = -1: two digits after the letter, or three digits
// and no letter from 100 up; otherwise e digits. In the narrowest form
// (w = 0) a zero exponent is left out; there and for e = 0 the exponent has
// as few digits as the value needs. False when the exponent does not fit.
bool Exponent_Text(int x, std::int32_t e, bool narrow, char letter, std::string& out) {
  const int ax = std::abs(x);
  const char sign = x < 0 ? '-' : '+';
  std::string digits = std::to_string(ax);
  if (narrow && ax == 0) {
    out.clear();
    return true;
  }
  if (e == 0 || (narrow && e < 0)) {
    out = std::string(1, letter) + sign + digits;
    return true;
  }
  if (e < 0) {
    if (ax <= 99)
      out = std::string(1, letter) + sign + (ax < 10 ? "0" : "") + digits;
    else if (ax <= 999)
      out = std::string(1, sign) + digits;
    else
      return false;
    return true;
  }
  if (static_cast<std::int32_t>(digits.size()) > e) return false;
  out = std::string(1, letter) + sign + std::string(static_cast<std::size_t>(e) - digits.size(), '0') +
        digits;
  return true;
}

// An exponent form whose exponent does not fit its e digits: w asterisks,
// and in the narrowest form one fewer than the characters before the
// exponent, as gfortran writes it.
std::string Exponent_Stars(std::int32_t w, char sign, const std::string& ip, const std::string& fp) {
  if (w > 0) return Stars(w);
  return Stars(static_cast<std::int32_t>(Assemble(sign, ip, fp, "", 0, Zero::Always).size()) - 1);
}

std::string Fixed_Form(double value, std::int32_t w, std::int32_t d, std::int32_t scale, Sign_Mode sign,
                       Zero zero) {
  // Without a scale factor the digits are those of to_chars itself: the
  // integer part less its leading zeros and the d digits after the point.
  if (scale == 0 && d >= 0 && d <= 40 && std::fabs(value) < 1e40) {
    char buf[128];
    const char* end = Fixed_Digits(std::fabs(value), d, buf, buf + sizeof buf);
    const char* dot = std::find(static_cast<const char*>(buf), end, '.');
    const char* lead = buf;
    while (lead < dot && *lead == '0') ++lead;
    const char* fraction = dot < end ? dot + 1 : end;
    const std::size_t ip = static_cast<std::size_t>(dot - lead),
                      fp = static_cast<std::size_t>(end - fraction);
    return Assemble(Sign_Char(value, sign), std::string_view(lead, ip), std::string_view(fraction, fp), {}, w,
                    zero);
  }
  Decimal v = Round_Fixed(value, d + scale);
  if (!v.digits.empty()) v.exp += scale;
  std::string ip, fp;
  for (int k = 0; k < v.exp; ++k) ip += Digit(v, k);
  for (int k = 0; k < d; ++k) fp += Digit(v, v.exp + k);
  return Assemble(Sign_Char(value, sign), ip, fp, "", w, zero);
}

// Ew.dEe (and D) with scale factor k; false when k does not suit d.
bool Exponent_Form(double value, std::int32_t w, std::int32_t d, std::int32_t e, std::int32_t k, char letter,
                   Sign_Mode sign, std::string& field) {
  if (!(k > -d && k < d + 2)) return false;
  const int n = k > 0 ? d + 1 : d + k;
  Decimal v;
  int x = 0;
  if (value != 0) {
    v = Round_Sig(value, n);
    x = v.exp - k;
  }
  std::string ip, fp;
  if (k > 0) {
    for (int i = 0; i < k; ++i) ip += Digit(v, i);
    for (int i = k; i < n; ++i) fp += Digit(v, i);
  } else {
    fp.assign(static_cast<std::size_t>(-k), '0');
    for (int i = 0; i < n; ++i) fp += Digit(v, i);
  }
  std::string ex;
  if (!Exponent_Text(x, e, w == 0, letter, ex)) {
    field = Exponent_Stars(w, Sign_Char(value, sign), ip, fp);
    return true;
  }
  field = Assemble(Sign_Char(value, sign), ip, fp, ex, w, w == 0 ? Zero::Always : Zero::If_Room);
  return true;
}

std::string Scientific_Form(double value, std::int32_t w, std::int32_t d, std::int32_t e, Sign_Mode sign) {
  Decimal v;
  int x = 0;
  if (value != 0) {
    v = Round_Sig(value, d + 1);
    x = v.exp - 1;
  }
  std::string ip(1, Digit(v, 0)), fp;
  for (int i = 1; i <= d; ++i) fp += Digit(v, i);
  std::string ex;
  if (!Exponent_Text(x, e, w == 0, 'E', ex)) return Exponent_Stars(w, Sign_Char(value, sign), ip, fp);
  return Assemble(Sign_Char(value, sign), ip, fp, ex, w, Zero::Always);
}

std::string Engineering_Form(double value, std::int32_t w, std::int32_t d, std::int32_t e, Sign_Mode sign) {
  Decimal v;
  int before = 1, x = 0;
  if (value != 0) {
    auto split = [&](int big) {
      x = big - 1 >= 0 ? (big - 1) / 3 * 3 : -((-(big - 1) + 2) / 3) * 3;
      before = big - x;
    };
    const int big = Decimal_Exponent(value);
    split(big);
    v = Round_Sig(value, d + before);
    // Rounding up into a new digit (9.9995 to 10.000) leaves a power of ten.
    if (v.exp != big) {
      v = Decimal{"1", v.exp};
      split(v.exp);
    }
  }
  std::string ip, fp;
  for (int i = 0; i < before; ++i) ip += Digit(v, i);
  for (int i = 0; i < d; ++i) fp += Digit(v, before + i);
  std::string ex;
  if (!Exponent_Text(x, e, w == 0, 'E', ex)) return Exponent_Stars(w, Sign_Char(value, sign), ip, fp);
  return Assemble(Sign_Char(value, sign), ip, fp, ex, w, Zero::Always);
}

template <class T>
T Power_Of_Ten(int n) {
  T r = 1;
  for (int i = 0; i < std::abs(n); ++i) r *= 10;
  return n >= 0 ? r : T(1) / r;
}

// gfortran's choice for Gw.d: -1 for the exponent form, otherwise the number
// of decimals of the fixed form. The thresholds 0.1 - 0.5x10^(-d-1) and
// 10^r (1 - 0.5x10^-d) are computed and compared in T.
template <class T>
int General_Decimals(T m, int d) {
  if (d == 0) return -1;
  const T exp_d = Power_Of_Ten<T>(d);
  const T r = 0.5;
  const T r_sc = 1 - r / exp_d;
  T temp = static_cast<T>(0.1 * static_cast<double>(r_sc));
  if (m > 0 && (m < temp || r >= exp_d - m)) return -1;
  int mid = 0, low = 0, high = d + 1, lbound = 0, ubound = d + 1;
  while (low <= high) {
    mid = (low + high) / 2;
    temp = Power_Of_Ten<T>(mid - 1) * r_sc;
    if (m < temp) {
      ubound = mid;
      if (ubound == lbound + 1) break;
      high = mid - 1;
    } else if (m > temp) {
      lbound = mid;
      if (ubound == lbound + 1) {
        ++mid;
        break;
      }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  return m == 0 ? d - 1 : d + 1 - mid;
}

int General_Decimals(double value, bool single, int d) {
  return single ? General_Decimals<float>(std::fabs(static_cast<float>(value)), d)
                : General_Decimals<double>(std::fabs(value), d);
}

bool General_Form(double value, bool single, const Edit& edit, std::int32_t scale, Sign_Mode sign,
                  std::string& field) {
  const bool narrow = edit.w == 0;
  const std::int32_t precision = single ? 9 : 17;
  // G0 and G0.0 take the digits the precision holds.
  const std::int32_t d = edit.d > 0 || !narrow ? edit.d : precision;
  const int dec = General_Decimals(value, single, d);
  if (dec < 0) {
    // In the exponent form of G0 a positive scale factor moves a digit in
    // front of the point without adding one.
    if (narrow)
      return Exponent_Form(value, 0, edit.d > 0 ? d : d - (scale > 0 ? 1 : 0), edit.e, scale, 'E', sign,
                           field);
    return Exponent_Form(value, edit.w, d, edit.e, scale, 'E', sign, field);
  }
  if (narrow) {
    field = Fixed_Form(value, 0, dec, 0, sign, Zero::Always);
    return true;
  }
  std::int32_t pad = edit.e <= 0 ? 4 : edit.e + 2;
  if (pad >= edit.w) pad = edit.w - 1;
  field = Fixed_Form(value, edit.w - pad, dec, 0, sign, Zero::If_Room);
  if (field[0] == '*')
    field = Stars(edit.w);
  else
    field.append(static_cast<std::size_t>(pad), ' ');
  return true;
}

}  // namespace

std::string Write_Integer_Field(std::int32_t value, std::int32_t w, std::int32_t m, Sign_Mode sign) {
  const std::int64_t a = std::abs(static_cast<std::int64_t>(value));
  std::string digits = (m == 0 && a == 0) ? std::string() : std::to_string(a);
  // I0.0 of zero is a single blank.
  if (digits.empty() && w == 0) return " ";
  if (m > 0 && static_cast<std::int32_t>(digits.size()) < m)
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  std::string s;
  if (value < 0)
    s = "-";
  else if (sign == Sign_Mode::Plus && !digits.empty())
    s = "+";
  s += digits;
  if (w <= 0) return s;
  return Right(s, w);
}

std::string Write_Logical_Field(bool value, std::int32_t w) {
  const std::string t(1, value ? 'T' : 'F');
  return w <= 1 ? t : Right(t, w);
}

std::string Write_Text_Field(std::string_view value, std::int32_t w) {
  if (w < 0) return std::string(value);
  if (static_cast<std::size_t>(w) <= value.size())
    return std::string(value.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - value.size(), ' ') + std::string(value);
}

bool Write_Real_Field(double value, bool single, const Edit& edit, std::int32_t scale, Sign_Mode sign,
                      std::string& field) {
  if (!std::isfinite(value)) {
    field = Inf_NaN(value, edit.w, sign);
    return true;
  }
  // The narrowest exponent forms without digits (E0, E0.0, ...) give as many
  // as the precision holds.
  const std::int32_t d = edit.w == 0 && edit.d <= 0 ? (single ? 9 : 17) : edit.d;
  switch (edit.kind) {
    case Edit_Kind::F:
      field = Fixed_Form(value, edit.w, edit.d, scale, sign,
                         edit.w == 0 ? Zero::Unless_Fraction : Zero::If_Room);
      return true;
    case Edit_Kind::E:
    case Edit_Kind::D:
      return Exponent_Form(value, edit.w, d, edit.e, scale, edit.kind == Edit_Kind::D ? 'D' : 'E', sign,
                           field);
    case Edit_Kind::ES: field = Scientific_Form(value, edit.w, d, edit.e, sign); return true;
    case Edit_Kind::EN: field = Engineering_Form(value, edit.w, d, edit.e, sign); return true;
    case Edit_Kind::G: return General_Form(value, single, edit, scale, sign, field);
    default: return false;
  }
}

std::string Fixed_Field(double value, std::int32_t w, std::int32_t d) {
  const std::string field = std::isfinite(value) ? Fixed_Form(value, w, d, 0, Sign_Mode::Default,
                                                              w == 0 ? Zero::Unless_Fraction : Zero::If_Room)
                                                 : Inf_NaN(value, w, Sign_Mode::Default);
  if (!std::isfinite(value) || field.find('*') != std::string::npos) {
    std::string shown = Write_List_Real(value, false);
    shown.erase(0, shown.find_first_not_of(' '));
    shown.erase(shown.find_last_not_of(' ') + 1);
    Note_Unsound_Field(field, std::move(shown), Edit_Name('F', w, d, -1));
  }
  return field;
}

namespace {

// The last n decimal digits of q written before at, two at a time, taken
// off q; where the first of them is written.
char* Last_Digits(std::uint64_t& q, std::int32_t n, char* at) {
  static constexpr auto Pairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
      pairs[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
      pairs[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
    }
    return pairs;
  }();
  for (; n >= 2; n -= 2, q /= 100) {
    at -= 2;
    std::memcpy(at, Pairs.data() + 2 * (q % 100), 2);
  }
  if (n == 1) {
    *--at = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  return at;
}

// The decimal digits of q, 1 for zero; q is below 10^19.
std::int32_t Digit_Count(std::uint64_t q) {
  std::int32_t digits = 1;
  for (std::uint64_t p = 10; digits < 19 && q >= p; p *= 10) ++digits;
  return digits;
}

}  // namespace

std::size_t Write_Exact_Fixed_Field(double value, std::int32_t w, std::int32_t d, Sign_Mode sign, char* out) {
  static constexpr double Scales[Most_Exact_Decimals + 1] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                                             1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  if (w <= 0 || w > Widest_Exact_Field || d < 0 || d > Most_Exact_Decimals) return 0;
  const double a = std::fabs(value);
  // A real(4) value is m 2^e with m below 2^24, so m 5^d stays below 2^53
  // and the scaled value is exact; the rounding to a whole number of units
  // of the last decimal, halves to even, is then decided on it exactly.
  if (!(a <= static_cast<double>(std::numeric_limits<float>::max())) ||
      static_cast<double>(static_cast<float>(a)) != a)
    return 0;
  const double x = a * Scales[d];
  if (!(x < 0x1p52)) return 0;
  auto q = static_cast<std::uint64_t>(x);
  const double rest = x - static_cast<double>(q);
  // Without a branch: the rest is as often below a half as above it.
  q += static_cast<std::uint64_t>(rest > 0.5) | (static_cast<std::uint64_t>(rest == 0.5) & (q & 1));
  // The integer digits are those of q before its d decimals (none for zero).
  const std::int32_t integer = q == 0 ? 0 : std::max(Digit_Count(q) - d, 0);
  const char s = Sign_Char(value, sign);
  // As Assemble does: a zero before the point when there is no other digit
  // or there is room for it.
  const std::int32_t len = (s ? 1 : 0) + integer + 1 + d;
  const bool zero = integer == 0 && (d == 0 || len < w);
  if (len + (zero ? 1 : 0) > w) return 0;
  // The characters from the last one back, blanks before them.
  std::memset(out, ' ', Widest_Exact_Field);
  char* at = Last_Digits(q, d, out + w);
  *--at = '.';
  at = Last_Digits(q, integer, at);
  if (zero) *--at = '0';
  if (s) *--at = s;
  return static_cast<std::size_t>(w);
}

std::size_t Write_Plain_Integer_Field(std::int32_t value, std::int32_t w, Sign_Mode sign, char* out) {
  if (w <= 0 || w > Widest_Exact_Field) return 0;
  std::uint64_t q = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(value)));
  const std::int32_t digits = Digit_Count(q);
  const char s = Sign_Char(static_cast<double>(value), sign);
  if (digits + (s ? 1 : 0) > w) return 0;
  std::memset(out, ' ', Widest_Exact_Field);
  char* at = Last_Digits(q, digits, out + w);
  if (s) *--at = s;
  return static_cast<std::size_t>(w);
}

std::string Write_List_Real(double value, bool single) {
  const int d = single ? 9 : 17;
  const std::int32_t w = single ? 16 : 25, e = single ? 2 : 3;
  if (!std::isfinite(value)) return Inf_NaN(value, w, Sign_Mode::Default);
  const int dec = General_Decimals(value, single, d);
  std::string field;
  if (dec < 0) {
    Exponent_Form(value, w, d - 1, e, 1, 'E', Sign_Mode::Default, field);
    return field;
  }
  field = Fixed_Form(value, w - (e + 2), dec, 0, Sign_Mode::Default, Zero::If_Room);
  return field + std::string(static_cast<std::size_t>(e + 2), ' ');
}

}  // namespace records
