#pragma once

// The program's one log file: "YYYY-MM-DD HH:MM:SS,mmm LEVEL message", local time, UTF-8, appended,
// each record written through at once. Records below INFO are never written. A log that would pass
// LIMIT_BYTES is moved aside to one older file (<log>.1, replacing the one before) and a new one
// begins, so a loop of requests cannot fill the disk.

#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>

namespace purrl::log {

enum class Level { Debug, Info, Warning, Error, Critical };

inline constexpr std::uintmax_t LIMIT_BYTES = 1024 * 1024;

// The older file a full log is moved to.
std::filesystem::path older_path(const std::filesystem::path& path);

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
