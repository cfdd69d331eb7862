/*
 * Message box whose icon follows from a number, run modally either as a built object or through a
 * one-call form.
 */
#include "Korrin/App/AlertBox.h"

namespace Korrin {
namespace App {

namespace {

QMessageBox::Icon iconOfLevel(int level)
{
    // Any number other than 1 or 2, such as 0 or 3, gives a box without an icon.
    switch (level) {
    case 1:
        return QMessageBox::Warning;
    case 2:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

AlertBox::AlertBox(int level, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(iconOfLevel(level), title, text, buttons, parent, flags)
{ }

int AlertBox::Exec()
{
    return exec();
}

int AlertBox::Exec(int level, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QWidget* parent, Qt::WindowFlags flags)
{
    // The box is a local object, gone once the user has answered.
    AlertBox box(level, title, text, buttons, parent, flags);
    return box.Exec();
}

} // namespace App
} // namespace Korrin

#include "Korrin/App/moc_AlertBox.cpp"
