#pragma once
// Small helpers shared by the economy screens.

#include <string>

namespace Tarvio {

class ExtensionMethods {
 public:
  /// The compact form of a balance or price: 899, 0.9k, 1.5k, 123.4k, 2.1B, ... Values from 900
  /// up move to the next unit; one decimal is kept, cut towards minus infinity, and shown only
  /// when it is not zero. Always a decimal point, whatever the locale.
  static std::string ConvertFloat(float score);
};

}  // namespace Tarvio
