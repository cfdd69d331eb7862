#include "Korrin/App/LinksActionHandler.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QUrl>
#include <QVariant>

#include <glog/logging.h>

namespace Korrin {
namespace App {

const QString SRC_DELIMETER = QStringLiteral("_SRC_");
const std::string URL_SRC_MENU = "menu";

namespace {

const char* const LinkTag = "linkTag";

} // namespace

LinksActionHandler::LinksActionHandler()
{
    m_tags << QString::fromLatin1(LinkTag);
}

void LinksActionHandler::handleAction(QAction* action)
{
    connect(action, &QAction::triggered, this, &LinksActionHandler::openLink, Qt::UniqueConnection);
}

void LinksActionHandler::handleButton(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, &LinksActionHandler::openLink, Qt::UniqueConnection);
}

void LinksActionHandler::openLink()
{
    const QObject* source = sender();
    if (!source || !resolver)
        return;
    const QString tag = source->property(LinkTag).toString();
    const QString address = resolver(tag);
    if (address.isEmpty()) {
        LOG(INFO) << "No web address configured for the link " << tag.toStdString();
        return;
    }
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace App
} // namespace Korrin

#include "Korrin/App/moc_LinksActionHandler.cpp"
