#pragma once

#include <QObject>

#include <boost/function.hpp>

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

private slots:
    void executeOnce();

private:
    QObject* m_sender;
    boost::function<void(QObject*)> m_function;
    bool m_done = false;
};

} // namespace Util
} // namespace Korrin
