#pragma once

/// @file
/// @brief The library's log: records, levels, destinations and the scrubber.

#include <cstdint>
#include <functional>
#include <string>

#include "vorn/export.h"

namespace vorn::platform {

/// Where a log record comes from: source unit, function and line. A null unit
/// or function is recorded as empty text.
struct SourceLocation {
    const char* unit;      ///< the source unit (a file or class name)
    const char* function;  ///< the function
    int line;              ///< the line
};

/// The levels of the log, in rising order; a threshold lets through its own
/// level and those above it.
enum class LogLevel : int {
    Trace = 0,  ///< entry and exit of functions
    Info = 2,   ///< failed calls, slow statements and other notes
    Error = 4,  ///< the library's own errors and refusals
    Off = 6     ///< as a threshold: nothing is logged
};

/// One record of the log, as a sink receives it.
struct LogRecord {
    LogLevel level;  ///< the record's level
    /// The error code of an error record; for an information record of a
    /// failed call, the code the call returned when it fits (else 0); 0 for
    /// the others.
    std::uint32_t code;
    std::string unit;      ///< the source unit ("" for a null one)
    std::string function;  ///< the function ("" for a null one)
    int line;              ///< the line
    std::string text;      ///< exactly as logged
    /// The code the failed call returned, in full (PostgreSQL's codes take 64
    /// bits); the error code for error records; 0 for the others.
    std::uint64_t returnedCode = 0;
    std::uint64_t thread = 0;  ///< the calling thread's id (gettid)
};

/// Receives the log's records (see Logger::setSink()).
using LogSink = std::function<void(const LogRecord&)>;

/// The library's log. By default every record at or above the threshold goes to
/// stderr as one line: time, level, process:thread, unit:function:line, the code
/// (errors and failed calls, "code=N") and the text as given. The text is not filtered here:
/// callers pass it through LogScrubber first. The threshold is Info unless
/// VORN_LOG_LEVEL (trace, info, error, off; read at first use) says otherwise; a
/// disabled level costs one atomic load. A host process can route records
/// elsewhere with one call.
class VORN_API Logger {
  public:
    /// Logs text at error level with that code.
    static void error(std::uint32_t code, const SourceLocation& where, const std::string& text);
    /// Logs text at information level.
    static void info(const SourceLocation& where, const std::string& text);
    /// An information record of a failed call, carrying the code it returned.
    static void info(std::uint64_t returnedCode, const SourceLocation& where,
                     const std::string& text);
    /// Logs text at trace level.
    static void trace(const SourceLocation& where, const std::string& text);

    /// Sets the threshold, overriding VORN_LOG_LEVEL; LogLevel::Off logs nothing.
    static void setLevel(LogLevel level);
    /// The threshold in force.
    static LogLevel level();
    /// Whether a record of that level would be logged now (never for LogLevel::Off).
    static bool enabled(LogLevel level);

    /// Hands every record to sink instead of the current destination; an empty
    /// sink restores stderr. The sink is called from many threads at once. Once
    /// this (or any of the logTo calls) returns, the previous destination gets
    /// no further record. A sink must not change the destination itself; an
    /// exception it throws is not passed on (the record is dropped).
    static void setSink(LogSink sink);
    /// Routes records to stderr (the default), an appended file or syslog.
    /// logToFile creates missing parent directories; it returns false, logs an
    /// error and keeps the current destination when the file cannot be opened.
    static void logToStderr();
    /// Routes records to the end of the file at path (see logToStderr()).
    static bool logToFile(const std::string& path);
    /// Routes records to syslog under ident (see logToStderr()).
    static void logToSyslog(const std::string& ident);
};

/// Writes a trace record on entry ("enter") and on exit ("leave") of a scope.
class VORN_API FunctionTrace {
  public:
    /// Writes "enter" at trace level, if that level is enabled now.
    explicit FunctionTrace(const SourceLocation& where);
    /// Writes "leave" at trace level, if "enter" was written.
    ~FunctionTrace();
    FunctionTrace(const FunctionTrace&) = delete;
    FunctionTrace& operator=(const FunctionTrace&) = delete;

  private:
    SourceLocation m_where;
    bool m_active;
};

/// Makes a text safe to log as one line: control characters (CR, LF, ESC, ...)
/// are written as `\xHH` so they cannot start new lines or terminal sequences, and
/// secrets are masked: the password of a URL (`"scheme://user:***@host"`) and the
/// value of password=, pwd= and passwd= pairs.
class VORN_API LogScrubber {
  public:
    /// The text with its control characters escaped and its secrets masked.
    static std::string scrub(const std::string& text);
};

}  // namespace vorn::platform
