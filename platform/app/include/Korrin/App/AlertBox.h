#pragma once

#include <QMessageBox>

namespace Korrin {
namespace App {

// The program's message box. Level 0 is plain, 1 a warning and 2 a question; everything else is QMessageBox's.
class AlertBox : public QMessageBox
{
    Q_OBJECT
public:
    explicit AlertBox(int level = 0, const QString& title = QString(), const QString& text = QString(),
        QMessageBox::StandardButtons buttons = QMessageBox::NoButton, QWidget* parent = nullptr,
        Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // Runs the box modally and returns QMessageBox::exec()'s result.
    int Exec();

    static int Exec(int level, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QWidget* parent, Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
};

} // namespace App
} // namespace Korrin
