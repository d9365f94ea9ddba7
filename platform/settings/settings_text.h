#pragma once

// The settings file's text: INI as Qt writes it, with the program's keys in the [General] section
// (or before any section). Only what the program itself reads and writes is understood; every
// other line is kept as it stands.

#include <optional>
#include <string>

namespace purrl::platform {

// The value of a key of the general section, quotes taken off; absent when the key is not there.
std::optional<std::string> general_value(const std::string& text, const std::string& key);

// The text with the key of the general section set to the value: its first line rewritten in
// place (later ones dropped), or a line added at the head of the section, or a section begun.
std::string with_general_value(const std::string& text, const std::string& key, const std::string& value);

// Whether every line is a section, a comment, a blank or a key=value line: what a file of ours or
// Qt's holds, and not a user's notes that a link happens to name.
bool reads_as_settings(const std::string& text);

// A double as the shortest text that reads back as the same double ("0.25", "1e-05").
std::string number_text(double value);

// The double a value's text holds, wholly; absent when it holds anything else.
std::optional<double> number_of(const std::string& text);

}  // namespace purrl::platform
