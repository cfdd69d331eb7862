#pragma once

#include <QObject>

#include <boost/function.hpp>

#include <type_traits>

namespace Korrin {
namespace Util {

// Runs a function once, at the first emission of a sender's signal, with the sender as argument. A child of the
// sender, so a sender destroyed before the signal takes the pending call with it. Throws std::logic_error when the
// signal cannot be connected.
class OneTimeExecutor : public QObject
{
    Q_OBJECT
public:
    // signal in Qt's string form, as SIGNAL() gives it ("2projectCreated()").
    OneTimeExecutor(QObject* sender, const char* signal, const boost::function<void(QObject*)>& function);
    // signal as a member of the sender's class (&Sender::ready), so that a wrong one fails to compile.
    template <class Sender, class Signal, class = std::enable_if_t<std::is_member_function_pointer<Signal>::value>>
    OneTimeExecutor(Sender* sender, Signal signal, const boost::function<void(QObject*)>& function)
        : QObject(sender)
        , m_sender(sender)
        , m_function(function)
    {
        checkConnected(static_cast<bool>(connect(sender, signal, this, &OneTimeExecutor::executeOnce)));
    }

private slots:
    void executeOnce();

private:
    // Throws std::logic_error unless `connected`.
    static void checkConnected(bool connected);

    QObject* m_sender;
    boost::function<void(QObject*)> m_function;
    bool m_done = false;
};

} // namespace Util
} // namespace Korrin
