#pragma once
// Targets of the types of a list of items, and the check that what was read
// into them equals the items (NaN equal to NaN).
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"

namespace fuzz {

struct Read_Back {
  std::vector<std::int32_t> ints;
  std::vector<float> floats;
  std::vector<double> doubles;
  std::vector<std::string> texts;
  std::unique_ptr<bool[]> logicals;
  std::vector<records::Target> targets;

  // A text target gets the declared length text_length(k).
  template <class Length>
  Read_Back(std::span<const records::Item> items, Length text_length)
      : ints(items.size()),
        floats(items.size()),
        doubles(items.size()),
        texts(items.size()),
        logicals(new bool[items.size() + 1]()) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      switch (items[k].value.index()) {
        case 0: targets.emplace_back(ints[k]); break;
        case 1: targets.emplace_back(floats[k]); break;
        case 2: targets.emplace_back(doubles[k]); break;
        case 3: targets.emplace_back(texts[k], text_length(k)); break;
        default: targets.emplace_back(logicals[k]); break;
      }
    }
  }

  // True when every target that is not a text holds its item's value.
  bool Same_As(std::span<const records::Item> items) const {
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (std::size_t k = 0; k < items.size(); ++k) {
      const auto& v = items[k].value;
      switch (v.index()) {
        case 0:
          if (ints[k] != std::get<std::int32_t>(v)) return false;
          break;
        case 1:
          if (!same(floats[k], std::get<float>(v))) return false;
          break;
        case 2:
          if (!same(doubles[k], std::get<double>(v))) return false;
          break;
        case 3: break;
        default:
          if (logicals[k] != std::get<bool>(v)) return false;
          break;
      }
    }
    return true;
  }
};

}  // namespace fuzz
