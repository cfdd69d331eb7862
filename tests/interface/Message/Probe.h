// Small model types and recording fakes shared by the message framework tests.
#pragma once

#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Message/View.h"

#include "serialize/ISerializable.h"

#include <glog/logging.h>

#include <mutex>
#include <string>
#include <vector>

namespace Probe {

// Writes one field to the dump, the way model records do.
template <class Archive>
void dumpBody(Archive& archive, const Serialize::ISerializable& object, const char* name, const int& value)
{
    const Serialize::BodyStart start { name, &object.GetObjectId() };
    archive.formatter().write(start);
    archive.formatter().write(Serialize::Name { "value", &value });
    archive.formatter().write(value);
    archive.formatter().write(Serialize::BodyEnd { &start });
}

// A model record with one field. It is only sent and logged, never read from an archive.
template <int Kind> struct Value : Serialize::ISerializable
{
    Value() = default;
    explicit Value(int v)
        : value(v)
    { }
    std::string GetNameInArchive() const override { return "Probe::Value"; }
    void Serialize(Serialize::ISerializer& archive) const override { dumpBody(archive, *this, "Probe::Value", value); }
    void Deserialize(Serialize::IDeserializer&) override { }
    void Logging(Serialize::ILogger& archive) const override { dumpBody(archive, *this, "Probe::Value", value); }
    int value = 0;
};

using Record = Value<0>;

// A composition-like parent and a child whose traffic is forwarded to it.
using Parent = Value<1>;
struct Child : Value<2>, Message::Forwarder<Child, Parent>
{
    const Parent* parent = nullptr;
};

// Custom messages about records.
struct Ping : Message::Types::Message<Record>
{
};
struct Pong : Message::Types::Message<Record>
{
};

// Everything the fakes saw, in order.
struct Journal
{
    std::vector<std::string> entries;
    void operator()(std::string entry) { entries.push_back(std::move(entry)); }
    std::vector<std::string> take() { return std::exchange(entries, {}); }
};

// Captures the lines glog writes while it lives; verbose lines come out at INFO.
class LogCapture : public google::LogSink
{
public:
    struct Line
    {
        google::LogSeverity severity;
        std::string text;
    };

    LogCapture() { google::AddLogSink(this); }
    ~LogCapture() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
        const char* message, size_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        captured.push_back({ severity, std::string(message, length) });
    }

    std::vector<Line> lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return captured;
    }

    // The texts of the lines that start with `prefix`.
    std::vector<std::string> texts(const std::string& prefix = {})
    {
        std::vector<std::string> result;
        for (const Line& line : lines())
            if (line.text.compare(0, prefix.size(), prefix) == 0)
                result.push_back(line.text);
        return result;
    }

private:
    std::mutex mutex;
    std::vector<Line> captured;
};

// Lets INFO and verbose lines through for one test, then restores glog's settings.
class Verbosity
{
public:
    explicit Verbosity(int v)
        : savedV(FLAGS_v)
        , savedMin(FLAGS_minloglevel)
    {
        FLAGS_v = v;
        FLAGS_minloglevel = google::GLOG_INFO;
    }
    ~Verbosity()
    {
        FLAGS_v = savedV;
        FLAGS_minloglevel = savedMin;
    }

private:
    int savedV;
    int savedMin;
};

} // namespace Probe
