#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vorn/export.h"

namespace vorn::platform {

// Where a log record comes from: source unit, function and line.
struct SourceLocation {
    const char* unit;
    const char* function;
    int line;
};

enum class LogLevel : int { Trace = 0, Info = 2, Error = 4, Off = 6 };

struct LogRecord {
    LogLevel level;
    std::uint32_t code;  // error code; 0 for information and trace records
    std::string unit;
    std::string function;
    int line;
    std::string text;  // exactly as logged
};

using LogSink = std::function<void(const LogRecord&)>;

// The library's log. By default every record at or above the threshold goes to
// stderr as one line: time, level, code (errors only), unit:function:line and
// the text. The threshold is Info unless VORN_LOG_LEVEL (trace, info, error,
// off) says otherwise; a host process can route records elsewhere with one call.
class VORN_API Logger {
public:
    static void error(std::uint32_t code, const SourceLocation& where, const std::string& text);
    static void info(const SourceLocation& where, const std::string& text);
    static void trace(const SourceLocation& where, const std::string& text);

    static void setLevel(LogLevel level);
    static LogLevel level();
    static bool enabled(LogLevel level);

    // Hands every record to sink instead of the current destination.
    static void setSink(LogSink sink);
    // Routes records to stderr (the default), an appended file or syslog.
    static void logToStderr();
    static void logToFile(const std::string& path);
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
