#pragma once

// The cat's volume as the number field and the stored preference see it: always within [0, 1],
// typed as a percentage, shown as a whole percentage.

#include <optional>
#include <string>
#include <string_view>

namespace purrl {

// Within [0, 1]; a value that is not a number becomes 1.
double clamp_volume(double value);

// The field's text made ready for reading: blanks off both ends, every "%" deleted, blanks off again.
std::string clean_volume_text(std::string_view text);

// A decimal number in the C syntax without hexadecimal forms: optional sign, digits with an optional
// point and fraction (a digit on at least one side), optional exponent; or inf, infinity, nan in any
// case. ASCII blanks at both ends are ignored. Read the same whatever the process locale says.
std::optional<double> read_volume_number(std::string_view text);

// The whole percentage of a volume, half to even, digits only: "12" for 0.125, "14" for 0.135.
std::string volume_percent_text(double volume);

}  // namespace purrl
