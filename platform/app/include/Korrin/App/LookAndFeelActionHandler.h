#pragma once

#include "Korrin/App/AbstractActionHandler.h"

#include <QMetaType>

#include <boost/shared_ptr.hpp>

#include <string>

Q_DECLARE_METATYPE(std::string)

class QActionGroup;

namespace Korrin {
namespace App {

class LookAndFeelManager;

// Fills a menu tagged "lafMenu" = "locale" with one checkable entry per available locale; choosing one applies it
// (with the current theme) and emits localeChanged.
class LookAndFeelActionHandler : public AbstractActionHandler
{
    Q_OBJECT
public:
    explicit LookAndFeelActionHandler(boost::shared_ptr<LookAndFeelManager> manager);

    // When true the language menu ends with a note that further languages exist.
    void setMoreLanguagesAvailable(bool available) { m_moreLanguages = available; }

signals:
    void localeChanged(std::string locale);

protected:
    void handleMenuBar(QMenuBar*) override { }
    void handleMenu(QMenu* menu) override;
    void handleAction(QAction*) override { }
    void handleButton(QAbstractButton*) override { }

private:
    void choose(const std::string& locale);

    boost::shared_ptr<LookAndFeelManager> m_manager;
    bool m_moreLanguages = true;
};

} // namespace App
} // namespace Korrin
