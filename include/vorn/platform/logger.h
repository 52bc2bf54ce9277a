#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vorn/export.h"

namespace vorn::platform {

// Where a log record comes from: source unit, function and line. A null unit
// or function is recorded as empty text.
struct SourceLocation {
    const char* unit;
    const char* function;
    int line;
};

enum class LogLevel : int { Trace = 0, Info = 2, Error = 4, Off = 6 };

struct LogRecord {
    LogLevel level;
    // The error code of an error record; for an information record of a
    // failed call, the code the call returned when it fits (else 0); 0 for
    // the others.
    std::uint32_t code;
    std::string unit;
    std::string function;
    int line;
    std::string text;  // exactly as logged
    // The code the failed call returned, in full (PostgreSQL's codes take 64
    // bits); the error code for error records; 0 for the others.
    std::uint64_t returnedCode = 0;
    std::uint64_t thread = 0;  // the calling thread's id (gettid)
};

using LogSink = std::function<void(const LogRecord&)>;

// The library's log. By default every record at or above the threshold goes to
// stderr as one line: time, level, process:thread, unit:function:line, the code
// (errors and failed calls, "code=N") and the text as given. The text is not filtered here:
// callers pass it through LogScrubber first. The threshold is Info unless
// VORN_LOG_LEVEL (trace, info, error, off; read at first use) says otherwise; a
// disabled level costs one atomic load. A host process can route records
// elsewhere with one call.
class VORN_API Logger {
  public:
    static void error(std::uint32_t code, const SourceLocation& where, const std::string& text);
    static void info(const SourceLocation& where, const std::string& text);
    // An information record of a failed call, carrying the code it returned.
    static void info(std::uint64_t returnedCode, const SourceLocation& where,
                     const std::string& text);
    static void trace(const SourceLocation& where, const std::string& text);

    static void setLevel(LogLevel level);
    static LogLevel level();
    static bool enabled(LogLevel level);

    // Hands every record to sink instead of the current destination; an empty
    // sink restores stderr. The sink is called from many threads at once. Once
    // this (or any of the logTo calls) returns, the previous destination gets
    // no further record. A sink must not change the destination itself; an
    // exception it throws is not passed on (the record is dropped).
    static void setSink(LogSink sink);
    // Routes records to stderr (the default), an appended file or syslog.
    // logToFile creates missing parent directories; it returns false, logs an
    // error and keeps the current destination when the file cannot be opened.
    static void logToStderr();
    static bool logToFile(const std::string& path);
    static void logToSyslog(const std::string& ident);
};

// Writes a trace record on entry ("enter") and on exit ("leave") of a scope.
class VORN_API FunctionTrace {
  public:
    explicit FunctionTrace(const SourceLocation& where);
    ~FunctionTrace();
    FunctionTrace(const FunctionTrace&) = delete;
    FunctionTrace& operator=(const FunctionTrace&) = delete;

  private:
    SourceLocation m_where;
    bool m_active;
};

// Makes a text safe to log as one line: control characters (CR, LF, ESC, ...)
// are written as \xHH so they cannot start new lines or terminal sequences, and
// secrets are masked: the password of a URL ("scheme://user:***@host") and the
// value of password=, pwd= and passwd= pairs.
class VORN_API LogScrubber {
  public:
    static std::string scrub(const std::string& text);
};

}  // namespace vorn::platform
