/*
 * Renders archive tokens as readable text for logs. Objects and addresses passed to the dump
 * functions go through one static formatter and logger, which GetLogger points at the caller's
 * stream. Because that stream setting is shared, each dump function takes the mutex before calling
 * GetLogger.
 */
#include "serialize/FormatterLog.h"

#include "Types/String.h"

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace Serialize {

// Folds the value into h one hex digit at a time, four passes over, then makes letters A to P from
// four of h's digits. For 1 the low 32 bits of h end as BAB2256D, and digits A, 2, 5, D give
// "KCFN". Different values can share a text, but none yields "NULL", since U is past P.
std::string FormatterLog::hash(unsigned long long value)
{
    if (value == 0)
        return "NULL";
    std::uint64_t h = 0xDEADBABE;
    for (int pass = 0; pass < 4; ++pass) {
        std::uint64_t x = value;
        do {
            std::uint64_t const t = (h >> 28) & 15;
            h = ((h ^ ((t ^ x) & 15)) << 4) | t;
            x >>= 4;
        } while (x != 0);
    }
    std::string text(4, 'A');
    text[0] = char('A' + ((h >> 24) & 15));
    text[1] = char('A' + ((h >> 16) & 15));
    text[2] = char('A' + ((h >> 8) & 15));
    text[3] = char('A' + (h & 15));
    return text;
}

namespace {

std::string addressHash(void const* address)
{
    return FormatterLog::hash(reinterpret_cast<std::uintptr_t>(address));
}

} // namespace

void FormatterLog::write(void const* address)
{
    *m_stream << " ?" << addressHash(address);
}
void FormatterLog::write(bool const& value)
{
    *m_stream << (value ? " Y" : " N");
}
void FormatterLog::write(int const& value)
{
    *m_stream << ' ' << std::to_string(value);
}
void FormatterLog::write(unsigned int const& value)
{
    *m_stream << ' ' << std::to_string(value);
}
void FormatterLog::write(long long const& value)
{
    *m_stream << ' ' << std::to_string(value);
}
void FormatterLog::write(unsigned long long const& value)
{
    *m_stream << ' ' << std::to_string(value);
}

void FormatterLog::write(double const& value)
{
    // Six significant digits whatever flags the caller's stream carries.
    char text[32];
    // For example, 1234567.0 is logged as 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", value);
    *m_stream << ' ' << text;
}

void FormatterLog::write(std::string const& value)
{
    *m_stream << ' ' << value;
}

void FormatterLog::write(Types::String const* value)
{
    *m_stream << ' ' << (value ? value->toUtf8().toStdString() : std::string("<NULL>"));
}

void FormatterLog::write(Types::Image const* value)
{
    *m_stream << " &" << addressHash(value);
}
void FormatterLog::write(Name const& token)
{
    *m_stream << ' ' << token.name << ':';
}

void FormatterLog::write(BodyStart const& token)
{
    *m_stream << " { <" << token.typeName << " oid=" << std::to_string(token.objectId->value()) << '>';
}

void FormatterLog::write(BodyEnd const& token)
{
    *m_stream << " /<" << token.start->typeName << "> }";
}
// The body start prints the id in decimal but a reference prints its hash, so the object with
// oid=1 is referred to as #KCFN.
void FormatterLog::write(ObjectRef const& token)
{
    *m_stream << " #" << hash(token.objectId.value());
}
void FormatterLog::write(ArrayStart const& token)
{
    *m_stream << " [(" << std::to_string(token.count) << ')';
}
void FormatterLog::write(ArrayEnd const&)
{
    *m_stream << " ]";
}
void FormatterLog::write(ItemStart const&) { }
// The comma follows the last item too: a vector of 5 and 7 gives " [(2) Data: 5,  Data: 7,  ]".
void FormatterLog::write(ItemEnd const&)
{
    *m_stream << ", ";
}

// Takes no lock itself, and the stream stays set until the next call.
Serializer<ILogger>& GetLogger(std::ostream& stream)
{
    static FormatterLog formatter;
    static Serializer<ILogger> logger(formatter);
    formatter.setStream(stream);
    return logger;
}

namespace {

// Nearly every dump runs on the GUI thread; the lock keeps a dump from a library callback thread from interleaving.
std::mutex& dumpMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void ILogger::fullDump(std::ostream& stream, ISerializable const* object)
{
    // The mutex is not recursive, so archive code run by a dump must not start another dump.
    std::lock_guard<std::mutex> lock(dumpMutex());
    Serializer<ILogger>& logger = GetLogger(stream);
    // Must come before the object is logged, as the logger keeps its state between dumps; hashDump
    // leaves this step out.
    logger.Forget(object);
    (logger) & object;
}

void ILogger::hashDump(std::ostream& stream, ISerializable const* object)
{
    std::lock_guard<std::mutex> lock(dumpMutex());
    GetLogger(stream) & object;
}

void ILogger::hashDump(std::ostream& stream, void const* address)
{
    std::lock_guard<std::mutex> lock(dumpMutex());
    GetLogger(stream).formatter().write(address);
}

} // namespace Serialize
