// Runs a modal dialog of the main window through the modal driver and presses the buttons of its button box.
#pragma once

#include "ModalDriver.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace DialogTest {

// Presses a standard button of the dialog's button box.
inline void press(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QPushButton* button = box->button(which);
    ASSERT_NE(button, nullptr);
    button->click();
}

// Runs `open` (which runs a modal dialog and returns when it closed) while `act` drives the dialog once shown.
inline Shown drive(const std::function<void()>& open, const ModalDriver::Act& act)
{
    ModalDriver driver(act);
    open();
    EXPECT_TRUE(driver.shown().seen) << "no modal dialog was shown";
    return driver.shown();
}

} // namespace DialogTest
