#include "Message/Details.h"
#include "Message/Agent.h"
#include "Message/Subscriber.h"

#include "serialize/ILogger.h"

#include <QCoreApplication>
#include <QThread>

#include <cxxabi.h>
#include <glog/logging.h>

#include <cstdlib>
#include <memory>

namespace Message {
namespace Details {

// The verbose band is tested here, so `--vmodule=Details=<n>` selects the framework's traffic.
bool isLogged(int level)
{
    if (FLAGS_minloglevel > (level <= 9 ? google::GLOG_WARNING : google::GLOG_INFO))
        return false;
    return level < 20 || VLOG_IS_ON(level / 10);
}

void writeLine(int level, const std::string& line)
{
    if (level <= 9)
        LOG(WARNING) << line;
    else
        LOG(INFO) << line;
}

void fullDump(std::ostream& stream, const Serialize::ISerializable* object)
{
    Serialize::ILogger::fullDump(stream, object);
}

void hashDump(std::ostream& stream, const Serialize::ISerializable* object)
{
    Serialize::ILogger::hashDump(stream, object);
}

void checkGuiThread()
{
#ifndef NDEBUG
    const QCoreApplication* app = QCoreApplication::instance();
    CHECK(!app || QThread::currentThread() == app->thread())
        << "message framework used off the GUI thread; hand the work to the GUI thread with a queued call";
#endif
}

namespace {

std::string readableName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

} // namespace

void reportException(const Agent& receiver, const std::type_info& message, const char* what)
{
    LOG(ERROR) << receiver.agentName() << ": handler of " << readableName(message) << " threw: " << what;
}

void reportUnowned(const Agent& sender, const char* word)
{
    LOG(WARNING) << sender.agentName() << ": " << word << " request reached no owner and was dropped";
}

SubscriptionTable::SubscriptionTable() = default;
SubscriptionTable::~SubscriptionTable() = default;

std::set<Agent*>& SubscriptionTable::byObject(const void* object)
{
    return agents[object];
}

const std::set<Agent*>* SubscriptionTable::find(const void* object) const
{
    const auto found = agents.find(object);
    return found == agents.end() ? nullptr : &found->second;
}

void SubscriptionTable::leave(const void* object, Agent* agent)
{
    const auto found = agents.find(object);
    if (found == agents.end())
        return;
    found->second.erase(agent);
    if (!found->second.empty())
        return;
    if (walks > 0)
        emptied.push_back(object);
    else
        agents.erase(found);
}

SubscriptionTable::Walk::Walk(SubscriptionTable& table)
    : table(table)
{
    ++table.walks;
}

SubscriptionTable::Walk::~Walk()
{
    if (--table.walks > 0)
        return;
    // An entry left empty meanwhile may have been joined again.
    std::vector<const void*> emptied;
    emptied.swap(table.emptied);
    for (const void* object : emptied) {
        const auto found = table.agents.find(object);
        if (found != table.agents.end() && found->second.empty())
            table.agents.erase(found);
    }
}

void Agent::addReceiver(ReceiverLink* receiver)
{
    for (ReceiverLink** link = &receivers; *link; link = &(*link)->next) {
        if ((*link)->type == receiver->type) {
            *link = (*link)->next;
            break;
        }
    }
    receiver->next = receivers;
    receivers = receiver;
}

void Agent::dropReceiver(ReceiverLink* receiver)
{
    for (ReceiverLink** link = &receivers; *link; link = &(*link)->next) {
        if (*link == receiver) {
            *link = receiver->next;
            receiver->next = nullptr;
            return;
        }
    }
}

} // namespace Details
} // namespace Message
