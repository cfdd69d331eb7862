// The form of the slideshow wizard: the transition choice, the transition and slide durations, OK and Cancel.
#pragma once

#include "SlideshowMaster.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTimeEdit>

// Creates the wizard's controls, lays them out in a grid of three columns and connects them to the
// dialog. The transition box stays empty here; SlideshowMaster fills it after setupUi.
class Ui_SlideshowMaster
{
public:
    // The dialog owns the widgets and the grid, and the grid owns the spacer; these pointers only
    // refer to them and are null before setupUi.
    QGridLayout* gridLayout = nullptr;
    QLabel* lableTitle = nullptr;
    QComboBox* transitions = nullptr;
    QLabel* labelTransitionDuration = nullptr;
    QTimeEdit* transitoinDuration = nullptr;
    QLabel* labelSlideDuration = nullptr;
    QTimeEdit* slideDuration = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(SlideshowMaster* SlideshowMaster)
    {
        if (SlideshowMaster->objectName().isEmpty())
            SlideshowMaster->setObjectName(QStringLiteral("SlideshowMaster"));
        // Only a starting size, as the dialog fits itself to its contents when shown. The minimum
        // width of 340 below still holds then, while the height is left free.
        SlideshowMaster->resize(340, 224);
        SlideshowMaster->setMinimumSize(340, 0);
        gridLayout = new QGridLayout(SlideshowMaster);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(11);
        gridLayout->setVerticalSpacing(15);
        lableTitle = new QLabel(SlideshowMaster);
        lableTitle->setObjectName(QStringLiteral("lableTitle"));
        gridLayout->addWidget(lableTitle, 0, 0, 1, 3);
        transitions = new QComboBox(SlideshowMaster);
        transitions->setObjectName(QStringLiteral("transitions"));
        gridLayout->addWidget(transitions, 1, 0, 1, 3);
        labelTransitionDuration = new QLabel(SlideshowMaster);
        labelTransitionDuration->setObjectName(QStringLiteral("labelTransitionDuration"));
        gridLayout->addWidget(labelTransitionDuration, 2, 0, 1, 2);
        transitoinDuration = timeEdit(SlideshowMaster, "transitoinDuration");
        gridLayout->addWidget(transitoinDuration, 2, 2);
        labelSlideDuration = new QLabel(SlideshowMaster);
        labelSlideDuration->setObjectName(QStringLiteral("labelSlideDuration"));
        gridLayout->addWidget(labelSlideDuration, 3, 0, 1, 2);
        slideDuration = timeEdit(SlideshowMaster, "slideDuration");
        gridLayout->addWidget(slideDuration, 3, 2);
        // Takes up spare height, so the buttons stay at the bottom and the rows above keep
        // together.
        verticalSpacer = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
        gridLayout->addItem(verticalSpacer, 4, 0, 1, 3);
        buttonBox = new QDialogButtonBox(SlideshowMaster);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        gridLayout->addWidget(buttonBox, 5, 0, 1, 3);

        // Has to come before the constructor of the dialog selects the seconds section, since the
        // display formats set here decide which sections the time fields have.
        retranslateUi(SlideshowMaster);
        // OK runs the override in SlideshowMaster, which edits the timeline before it closes the
        // dialog; Cancel goes straight to reject.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, SlideshowMaster, &SlideshowMaster::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, SlideshowMaster, &SlideshowMaster::reject);
        // Connected while the box is empty, so the first fill already calls the slot. It uses the
        // duration label and field, which therefore have to exist by now.
        QObject::connect(transitions, qOverload<int>(&QComboBox::currentIndexChanged), SlideshowMaster,
            &SlideshowMaster::updateTransitionDurationAvailability);
        QMetaObject::connectSlotsByName(SlideshowMaster);
    }

    void retranslateUi(QDialog* SlideshowMaster)
    {
        const auto tr = [](const char* text) { return QCoreApplication::translate("SlideshowMaster", text); };
        SlideshowMaster->setWindowTitle(tr("Create slideshow"));
        lableTitle->setText(tr("Select transitions for the whole project"));
        labelTransitionDuration->setText(tr("Transition duration:"));
        // The format is itself translatable, so a translation may reorder the sections. As
        // written, 4000 ms shows as 00:00:04.000.
        transitoinDuration->setDisplayFormat(tr("HH:mm:ss.zzz"));
        labelSlideDuration->setText(tr("Slide duration:"));
        slideDuration->setDisplayFormat(tr("HH:mm:ss.zzz"));
    }

private:
    // Makes a time field that takes focus by click only, so the Tab key passes over it and the
    // dialog doesn't open with the cursor in it. The caller places it in the grid and sets its
    // format, range and value.
    static QTimeEdit* timeEdit(QDialog* dialog, const char* name)
    {
        auto* edit = new QTimeEdit(dialog);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        return edit;
    }
};
