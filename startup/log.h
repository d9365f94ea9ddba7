#pragma once

// The program's one log file: "YYYY-MM-DD HH:MM:SS,mmm LEVEL message", local time, UTF-8, appended,
// each record written through at once. Records below INFO are never written.

#include <ctime>
#include <exception>
#include <filesystem>
#include <string>

namespace purrl::log {

enum class Level { Debug, Info, Warning, Error, Critical };

// Opens (creating when needed) the log file for appending. Throws std::system_error when it cannot.
void open(const std::filesystem::path& path);
// Closes the log; later records go nowhere. Tests use it between cases.
void close();
bool is_open();

void write(Level level, const std::string& message);
void info(const std::string& message);
// A state of the desktop that costs a feature for a while (no sound server, say), not a failure.
void warning(const std::string& message);
// A handled failure: the message, then the failure's description and stack trace on the lines after it.
void error(const std::string& message, std::exception_ptr failure);
void error(const std::string& message);
void critical(const std::string& message, std::exception_ptr failure);
void critical(const std::string& message);

// One record as it stands in the file, line end included.
std::string format_record(const std::timespec& when, Level level, const std::string& message);

// printf-style message text ("%s", "%.0f").
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace purrl::log
