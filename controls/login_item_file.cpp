#include "controls/login_item_file.h"

#include "startup/failure.h"

namespace purrl {
namespace {

// The code point starting at text[at] and its length in bytes; length 0 when the bytes are not UTF-8.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (at + length > text.size()) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and points past Unicode are not UTF-8.
    if (point < smallest || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return {0, 0};
    return {point, length};
}

// Fails unless every character is UTF-8 that `allowed` accepts.
template <class Allowed>
void require_text(std::string_view text, const char* where, Allowed allowed) {
    for (std::size_t at = 0; at < text.size();) {
        const auto [point, length] = decode_utf8(text, at);
        if (length == 0 || !allowed(point))
            throw Failure(std::string("a character at byte ") + std::to_string(at) + " cannot be written to " + where);
        at += length;
    }
}

// XML 1.0 characters.
bool is_xml_character(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::string xml_text(std::string_view text) {
    require_text(text, "a property list", is_xml_character);
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '\r': escaped += "&#13;"; break;  // a raw one would be read back as a line feed
            default: escaped += c;
        }
    }
    return escaped;
}

// Tab, line feed and carriage return have escapes in a desktop entry; other control characters do not.
bool is_entry_character(char32_t c) { return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0x7F); }

// The escapes every string value of a desktop entry goes through when it is read.
std::string entry_string_value(std::string_view text) {
    require_text(text, "a desktop entry", is_entry_character);
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\t': escaped += "\\t"; break;
            case '\r': escaped += "\\r"; break;
            case ' ': escaped += i == 0 ? "\\s" : " "; break;  // a leading blank would be dropped
            default: escaped += text[i];
        }
    }
    return escaped;
}

// The characters after which an Exec argument has to be quoted, and the line's own separators.
bool needs_quoting(std::string_view argument) {
    if (argument.empty()) return true;
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (std::string_view(" \"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) return true;
    }
    return false;
}

std::string exec_argument(std::string_view argument) {
    const bool quoted = needs_quoting(argument);
    std::string word;
    if (quoted) word += '"';
    for (const char c : argument) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) word += '\\';
        if (c == '%') word += '%';  // a lone % would start a field code
        word += c;
    }
    if (quoted) word += '"';
    return word;
}

}  // namespace

std::string launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments) {
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>Label</key>\n"
        "\t<string>" + xml_text(label) + "</string>\n"
        "\t<key>ProcessType</key>\n"
        "\t<string>Interactive</string>\n"
        "\t<key>ProgramArguments</key>\n";
    if (program_arguments.empty()) {
        plist += "\t<array/>\n";
    } else {
        plist += "\t<array>\n";
        for (const auto& argument : program_arguments) plist += "\t\t<string>" + xml_text(argument) + "</string>\n";
        plist += "\t</array>\n";
    }
    plist +=
        "\t<key>RunAtLoad</key>\n"
        "\t<true/>\n"
        "</dict>\n"
        "</plist>\n";
    return plist;
}

std::string desktop_exec_value(const std::vector<std::string>& program_arguments) {
    std::string line;
    for (const auto& argument : program_arguments) {
        if (!line.empty()) line += ' ';
        line += exec_argument(argument);
    }
    return entry_string_value(line);
}

std::string autostart_entry(const std::string& name, const std::vector<std::string>& program_arguments,
                            const std::string& executable) {
    if (program_arguments.empty()) throw Failure("an autostart entry needs a program to run");
    if (!executable.starts_with('/')) throw Failure("an autostart entry needs the program's absolute path");
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + entry_string_value(name) + "\n"
           "TryExec=" + entry_string_value(executable) + "\n"
           "Exec=" + desktop_exec_value(program_arguments) + "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace purrl
