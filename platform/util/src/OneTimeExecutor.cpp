/*
 * Both constructors connect the sender's signal to executeOnce and pass the result through
 * checkConnected; the first emission then drops the connection and runs the stored function.
 */
#include "Korrin/Util/OneTimeExecutor.h"

#include "Korrin/CallStack.h"

#include <boost/throw_exception.hpp>

#include <stdexcept>

namespace Korrin {
namespace Util {

OneTimeExecutor::OneTimeExecutor(QObject* sender, const char* signal, const boost::function<void(QObject*)>& function)
    : QObject(sender)
    , m_sender(sender)
    , m_function(function)
{
    checkConnected(connect(sender, signal, this, SLOT(executeOnce())));
}

void OneTimeExecutor::checkConnected(bool connected)
{
    if (!connected)
        BOOST_THROW_EXCEPTION(std::logic_error(AddStack("Failed to connect signal and slot")));
}

void OneTimeExecutor::executeOnce()
{
    // Disconnecting does not recall calls already queued by an emission on another thread, so the
    // flag turns those away.
    if (m_done)
        return;
    m_done = true;
    disconnect(m_sender, nullptr, this, nullptr); // before the call, which may emit the signal again
    m_function(m_sender);
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_OneTimeExecutor.cpp"
