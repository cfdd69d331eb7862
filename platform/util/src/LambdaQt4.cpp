#include "Korrin/Util/LambdaQt4.h"

namespace Korrin {
namespace Util {

LambdaQt4::LambdaQt4(boost::function<void()> function, QObject* parent, bool deleteAfterExecute)
    : QObject(parent)
    , m_function(std::move(function))
    , m_deleteAfterExecute(deleteAfterExecute)
{ }

void LambdaQt4::execute()
{
    // A one-shot object may see further signals before its deferred deletion; they do nothing.
    if (m_done)
        return;
    if (m_deleteAfterExecute) {
        m_done = true;
        deleteLater();
    }
    if (m_function)
        m_function();
}

} // namespace Util
} // namespace Korrin

#include "Korrin/Util/moc_LambdaQt4.cpp"
