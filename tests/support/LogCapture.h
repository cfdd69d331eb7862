// The glog lines of one severity written while a capture lives.
#pragma once

#include <glog/logging.h>

#include <mutex>
#include <string>
#include <vector>

class LogCapture : public google::LogSink
{
public:
    explicit LogCapture(google::LogSeverity severity)
        : m_severity(severity)
    {
        // Registered in the body, once the members exist, since another thread may log at once.
        google::AddLogSink(this);
    }
    // Unregistered before the members are destroyed, as send uses them.
    ~LogCapture() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
        const char* message, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Exact match: a WARNING capture takes no ERROR lines.
        if (severity == m_severity)
            m_lines.emplace_back(message, length);
    }

    std::vector<std::string> Lines() const
    {
        // Copied under the lock, so the caller can read the result while other threads log.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    const google::LogSeverity m_severity;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
