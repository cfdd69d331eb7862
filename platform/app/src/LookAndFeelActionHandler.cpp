/*
 * Fills the language menu and switches the language when an entry is chosen. handleMenu rebuilds
 * the menu from the locale folders the manager lists; a triggered entry goes to choose, which
 * applies the locale with the current theme kept. localeChanged then tells listeners the result.
 */
#include "Korrin/App/LookAndFeelActionHandler.h"

#include "Korrin/App/LookAndFeelManager.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QVariant>

namespace Korrin {
namespace App {

namespace {

const char* const LafMenuTag = "lafMenu";

} // namespace

LookAndFeelActionHandler::LookAndFeelActionHandler(boost::shared_ptr<LookAndFeelManager> manager)
    : m_manager(std::move(manager))
{
    m_tags << QString::fromLatin1(LafMenuTag);
}

void LookAndFeelActionHandler::handleMenu(QMenu* menu)
{
    if (menu->property(LafMenuTag).toString() != QLatin1String("locale") || !m_manager)
        return;
    // Clearing first lets the same menu be handled again without doubled entries.
    menu->clear();
    auto* group = new QActionGroup(menu);
    for (const auto& locale : m_manager->GetAvailableLocales()) {
        QAction* entry = menu->addAction(QString::fromStdString(locale.second));
        entry->setCheckable(true);
        entry->setChecked(locale.first == m_manager->GetCurrentLocale());
        entry->setData(QString::fromStdString(locale.first));
        group->addAction(entry);
        // Copied, because the lambda outlives the loop's list of locales.
        const std::string key = locale.first;
        connect(entry, &QAction::triggered, this, [this, key] { choose(key); });
    }
    if (m_moreLanguages) {
        menu->addSeparator();
        menu->addAction(tr("More languages will follow"))->setEnabled(false);
    }
}

void LookAndFeelActionHandler::choose(const std::string& locale)
{
    if (locale == m_manager->GetCurrentLocale())
        return;
    m_manager->ApplyLocaleAndTheme(locale, m_manager->GetCurrentTheme());
    // Reports the manager's locale, not the argument: the manager may have fallen back to another
    // one.
    emit localeChanged(m_manager->GetCurrentLocale());
}

} // namespace App
} // namespace Korrin

#include "Korrin/App/moc_LookAndFeelActionHandler.cpp"
