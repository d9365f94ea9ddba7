#include "platform/settings/settings_text.h"

#include <locale.h>
#include <stdlib.h>
#ifdef __APPLE__
#include <xlocale.h>
#endif

#include <stdio.h>

#include <vector>

namespace purrl::platform {
namespace {

// printf and strtod alone follow LC_NUMERIC, where a German locale wants a comma.
locale_t c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool is_section(const std::string& line) {
    const std::string bare = trimmed(line);
    return bare.size() >= 2 && bare.front() == '[' && bare.back() == ']';
}

bool is_general(const std::string& line) { return trimmed(line) == "[General]"; }

// The key a line sets, or nothing for a section, a comment or a blank line.
std::optional<std::string> key_of(const std::string& line) {
    const std::string bare = trimmed(line);
    if (bare.empty() || bare.front() == ';' || bare.front() == '#' || is_section(bare)) return std::nullopt;
    const auto equals = bare.find('=');
    if (equals == std::string::npos) return std::nullopt;
    return trimmed(bare.substr(0, equals));
}

std::string value_of(const std::string& line) {
    std::string value = trimmed(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::optional<std::string> general_value(const std::string& text, const std::string& key) {
    bool general = true;  // lines before any section belong to it
    for (const std::string& line : lines_of(text)) {
        if (is_section(line)) {
            general = is_general(line);
            continue;
        }
        if (general && key_of(line) == key) return value_of(line);
    }
    return std::nullopt;
}

std::string with_general_value(const std::string& text, const std::string& key, const std::string& value) {
    const std::string setting = key + "=" + value;
    // Where it already stands it is rewritten there; otherwise it heads the section.
    const bool present = general_value(text, key).has_value();
    std::vector<std::string> out;
    bool general = true, written = false;
    for (const std::string& line : lines_of(text)) {
        if (is_section(line)) {
            general = is_general(line);
            out.push_back(line);
            if (general && !written && !present) {
                out.push_back(setting);
                written = true;
            }
            continue;
        }
        if (general && key_of(line) == key) {
            if (!written) out.push_back(setting);
            written = true;
            continue;
        }
        out.push_back(line);
    }
    std::string result;
    if (!written) {
        result = "[General]\n" + setting + "\n";
        if (!out.empty()) result += "\n";
    }
    for (const std::string& line : out) result += line + "\n";
    return result;
}

bool reads_as_settings(const std::string& text) {
    for (const std::string& line : lines_of(text)) {
        const std::string bare = trimmed(line);
        if (!bare.empty() && bare.front() != ';' && bare.front() != '#' && !is_section(bare) && !key_of(bare)) return false;
    }
    return true;
}

std::string number_text(double value) {
    // The fewest digits that read back to the same number. std::to_chars would find them in one go,
    // but a Mac's libc++ has it for doubles only from macOS 13.3, newer than the oldest we run on.
    const locale_t c = c_locale();
    if (!c) return {};
    const locale_t previous = uselocale(c);
    char text[32] = "";
    for (int digits = 1; digits <= 17; ++digits) {
        snprintf(text, sizeof text, "%.*g", digits, value);
        if (number_of(text) == value) break;
    }
    uselocale(previous);
    return text;
}

std::optional<double> number_of(const std::string& text) {
    const locale_t c = c_locale();
    if (!c || text.empty() || text.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

}  // namespace purrl::platform
