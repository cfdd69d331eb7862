#include "Korrin/App/LinksActionHandler.h"

#include "Korrin/App/AlertBox.h"
#include "Korrin/App/Application.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <QVariant>

#include <glog/logging.h>

namespace Korrin {
namespace App {

const QString SRC_DELIMETER = QStringLiteral("_SRC_");
const std::string URL_SRC_MENU = "menu";

namespace {

const char* const LinkTag = "linkTag";
// Set while a control is marked as having no address: the tool tip to give back (null for an action's own, which
// follows its text).
const char* const SavedToolTip = "linkSavedToolTip";

} // namespace

void ShowAddressUnavailable(QObject* control, bool unavailable)
{
    if (!control || control->property(SavedToolTip).isValid() == unavailable)
        return;
    auto* action = qobject_cast<QAction*>(control);
    if (unavailable) {
        QString toolTip = control->property("toolTip").toString();
        // An action without a tool tip of its own shows its text as one; a null tip gives that back.
        if (action && toolTip == QAction(action->text()).toolTip())
            toolTip = QString();
        control->setProperty(SavedToolTip, QVariant(toolTip)); // valid, also when null
        control->setProperty("enabled", false);
        control->setProperty("toolTip", LinksActionHandler::tr("No web address is set for this item"));
        // Menus show no tool tips unless told to; an action in a menu is how these controls are met most often.
        if (action) {
            for (QWidget* widget : action->associatedWidgets())
                if (auto* menu = qobject_cast<QMenu*>(widget))
                    menu->setToolTipsVisible(true);
        }
        LOG(INFO) << "No web address configured for " << control->objectName().toStdString() << " "
                  << control->property(LinkTag).toString().toStdString() << ": it is disabled";
    } else {
        control->setProperty("toolTip", control->property(SavedToolTip).toString());
        control->setProperty(SavedToolTip, QVariant());
        control->setProperty("enabled", true);
    }
}

bool OpenWebAddress(const QString& address, QWidget* parent)
{
    if (QDesktopServices::openUrl(QUrl(address)))
        return true;
    LOG(WARNING) << "No web browser opened " << address.toStdString();
    // The box bears the program's name, as the program's other boxes bear a title.
    const auto* application = qobject_cast<const Application*>(QCoreApplication::instance());
    AlertBox box(1, application ? application->ApplicationName() : QCoreApplication::applicationName(),
        LinksActionHandler::tr("The web page could not be opened: no web browser was found.\n\nIts address is %1")
            .arg(address),
        QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.Exec();
    return false;
}

LinksActionHandler::LinksActionHandler()
{
    m_tags << QString::fromLatin1(LinkTag);
}

QString LinksActionHandler::address(const QObject* control) const
{
    return resolver ? resolver(control->property(LinkTag).toString()) : QString();
}

void LinksActionHandler::keep(QObject* control)
{
    if (!m_controls.contains(control))
        m_controls.append(control);
    ShowAddressUnavailable(control, address(control).isEmpty());
}

void LinksActionHandler::update()
{
    m_controls.removeAll(nullptr);
    for (const QPointer<QObject>& control : m_controls)
        ShowAddressUnavailable(control, address(control).isEmpty());
}

void LinksActionHandler::handleAction(QAction* action)
{
    connect(action, &QAction::triggered, this, &LinksActionHandler::openLink, Qt::UniqueConnection);
    keep(action);
}

void LinksActionHandler::handleButton(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, &LinksActionHandler::openLink, Qt::UniqueConnection);
    keep(button);
}

void LinksActionHandler::openLink()
{
    QObject* source = sender();
    if (!source)
        return;
    const QString target = address(source);
    if (target.isEmpty()) {
        // Its address went away since it was handed over.
        ShowAddressUnavailable(source, true);
        return;
    }
    OpenWebAddress(target);
}

} // namespace App
} // namespace Korrin

#include "Korrin/App/moc_LinksActionHandler.cpp"
