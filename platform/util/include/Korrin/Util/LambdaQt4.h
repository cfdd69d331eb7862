#pragma once

#include <QObject>

#include <boost/function.hpp>

namespace Korrin {
namespace Util {

// A function as a Qt slot: connect a signal to execute(). Lives as a child of its parent, so the call dies with it.
class LambdaQt4 : public QObject
{
    Q_OBJECT
public:
    // With deleteAfterExecute the object deletes itself (deferred) after its first run.
    LambdaQt4(boost::function<void()> function, QObject* parent, bool deleteAfterExecute = false);

public slots:
    void execute();

private:
    boost::function<void()> m_function;
    bool m_deleteAfterExecute;
    bool m_done = false;
};

} // namespace Util
} // namespace Korrin
