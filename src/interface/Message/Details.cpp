/*
 * Backs the messaging templates with a hash table from object addresses to sorted sets of agents,
 * and with the logging, thread-check and error-report helpers they call. A subscription enters
 * through byObject and AgentSet::insert and ends in leave, which frees the entry once its set is
 * empty. While a delivery holds a Walk, leave only notes the emptied object, and the last Walk to
 * end frees the entries that are still empty. The handlers of an agent hang on a linked list kept
 * by addReceiver and dropReceiver. The table and the lists take no lock; the shared agent names
 * do.
 */
#include "Message/Details.h"
#include "Message/Agent.h"
#include "Message/Subscriber.h"

#include "serialize/ILogger.h"

#include <QCoreApplication>
#include <QThread>

#include <cxxabi.h>
#include <glog/logging.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace Message {
namespace Details {

// The verbose band is tested here, so `--vmodule=Details=<n>` selects the framework's traffic.
bool isLogged(int level)
{
    if (FLAGS_minloglevel > (level <= 9 ? google::GLOG_WARNING : google::GLOG_INFO))
        return false;
    // A message at level 25 needs verbosity 2, an insignificant change at 35 needs 3.
    return level < 20 || VLOG_IS_ON(level / 10);
}

// The verbose band is not tested again here, so the caller asks isLogged first.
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
    // Passes while no application object exists yet; otherwise a failed CHECK ends the process.
    CHECK(!app || QThread::currentThread() == app->thread())
        << "message framework used off the GUI thread; hand the work to the GUI thread with a queued call";
#endif
}

namespace {

std::string readableName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. On failure the
    // mangled name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

} // namespace

const std::string& Agent::sharedName(const std::string& name)
{
    // Agents come in runs of one name (a clip engine and its views take their controller's): the name a thread shared
    // last is compared first, without a look into the table or its lock.
    thread_local const std::string* last = nullptr;
    if (last && *last == name)
        return *last;
    // Never destroyed: an agent may outlive the statics of this file.
    static auto* const names = new std::unordered_set<std::string>();
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    const auto known = names->find(name);
    // Elements of an unordered_set keep their address through a rehash and none is erased here, so
    // `last` and the returned references stay valid.
    last = known != names->end() ? &*known : &*names->insert(name).first;
    return *last;
}

void reportException(const Agent& receiver, const std::type_info& message, const char* what)
{
    LOG(ERROR) << receiver.agentName() << ": handler of " << readableName(message) << " threw: " << what;
}

void reportUnowned(const Agent& sender, const char* word)
{
    LOG(WARNING) << sender.agentName() << ": " << word << " request reached no owner and was dropped";
}

AgentSet::~AgentSet()
{
    delete[] spilled;
}

std::size_t AgentSet::count(const Agent* agent) const
{
    // std::less orders pointers into unrelated objects, which a plain `<` does not guarantee;
    // insert and erase must use the same order.
    return std::binary_search(begin(), end(), agent, std::less<const Agent*>()) ? 1 : 0;
}

bool AgentSet::insert(Agent* agent)
{
    Agent** first = data();
    Agent** at = std::lower_bound(first, first + held, agent, std::less<const Agent*>());
    if (at != first + held && *at == agent)
        return false;
    // Kept as an index because growing replaces the block `at` points into. With four agents held
    // and a new one belonging third, index is 2: the block grows to 8, the last two move to slots
    // 3 and 4, and slot 2 is filled.
    const std::size_t index = std::size_t(at - first);
    if (held == capacity) {
        auto* larger = new Agent*[capacity * 2];
        std::copy(first, first + held, larger);
        delete[] spilled;
        spilled = larger;
        capacity *= 2;
        first = spilled;
    }
    std::copy_backward(first + index, first + held, first + held + 1);
    first[index] = agent;
    ++held;
    return true;
}

std::size_t AgentSet::erase(const Agent* agent)
{
    Agent** first = data();
    Agent** at = std::lower_bound(first, first + held, agent, std::less<const Agent*>());
    if (at == first + held || *at != agent)
        return 0;
    std::copy(at + 1, first + held, at);
    --held;
    return 1;
}

SubscriptionTable::SubscriptionTable() = default;

SubscriptionTable::~SubscriptionTable()
{
    for (const Cell& cell : cells)
        delete cell.agents;
}

AgentSet& SubscriptionTable::byObject(const void* object)
{
    // Grows before the search, so a free cell always remains to end the probing. With 16 cells, 8
    // entries still fit; the next call sees 18 > 16 and doubles to 32.
    if ((entries + 1) * 2 > cells.size())
        resize(std::max<std::size_t>(MinimumCells, cells.size() * 2));
    std::size_t at = home(object);
    while (cells[at].agents) {
        if (cells[at].object == object)
            return *cells[at].agents;
        at = (at + 1) & (cells.size() - 1);
    }
    cells[at] = { object, new AgentSet() };
    ++entries;
    return *cells[at].agents;
}

void SubscriptionTable::resize(std::size_t count)
{
    std::vector<Cell> old(count);
    // The swap comes first because home() masks with the size of `cells`. Only the set pointers
    // are copied, so references to the sets survive.
    old.swap(cells);
    for (const Cell& cell : old) {
        if (!cell.agents)
            continue;
        std::size_t at = home(cell.object);
        while (cells[at].agents)
            at = (at + 1) & (cells.size() - 1);
        cells[at] = cell;
    }
}

// Deletes the set, so no delivery may be walking the table. Halving leaves room before the next
// growth: 7 entries in 64 cells shrink to 32, which grow again only at the 17th.
void SubscriptionTable::eraseCell(std::size_t at)
{
    delete cells[at].agents;
    cells[at] = {};
    --entries;
    const std::size_t mask = cells.size() - 1;
    // An entry further on stays only while its home lies cyclically after the freed cell, up to the entry itself.
    for (std::size_t next = (at + 1) & mask; cells[next].agents; next = (next + 1) & mask) {
        const std::size_t wanted = home(cells[next].object);
        // With 16 cells and cell 14 freed, an entry in cell 1 with home 15 stays, but one with
        // home 13 moves to 14, since its probe would stop at the gap.
        const bool stays = at <= next ? (at < wanted && wanted <= next) : (at < wanted || wanted <= next);
        if (stays)
            continue;
        cells[at] = cells[next];
        cells[next] = {};
        at = next;
    }
    // A closed project's tens of thousands of objects left a table sized for them, cells never used again.
    if (cells.size() > MinimumCells && entries * 8 < cells.size())
        resize(cells.size() / 2);
}

std::size_t SubscriptionTable::cellOf(const void* object) const
{
    // Here 0 equals cells.size(), the answer for no entry; home() has no valid index to give
    // without cells.
    if (cells.empty())
        return 0;
    std::size_t at = home(object);
    while (cells[at].agents && cells[at].object != object)
        at = (at + 1) & (cells.size() - 1);
    return cells[at].agents ? at : cells.size();
}

void SubscriptionTable::leave(const void* object, Agent* agent)
{
    const std::size_t at = cellOf(object);
    if (at == cells.size())
        return;
    AgentSet& agents = *cells[at].agents;
    agents.erase(agent);
    if (!agents.empty())
        return;
    if (walks > 0)
        emptied.push_back(object);
    else
        eraseCell(at);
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
        // Looked up afresh each time, since eraseCell moves entries and may shrink the table. An
        // object noted twice is simply not found the second time.
        const std::size_t at = table.cellOf(object);
        if (at != table.cells.size() && table.cells[at].agents->empty())
            table.eraseCell(at);
    }
}

void Agent::addReceiver(ReceiverLink* receiver)
{
    // An agent keeps one receiver per message type, the latest added. Unlinking before the
    // insertion also keeps a receiver added twice from linking to itself.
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
    // Matches by address, not type: a receiver already displaced finds nothing, and its successor
    // stays listed.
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
