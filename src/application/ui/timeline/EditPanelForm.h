// The form of the edit panel: six text-less tool buttons in a row (split, rotate, delete, properties, slideshow,
// voice-over), then a spacer. The style sheet draws the buttons; each carries the availability condition that enables
// it, set with its tool tip in the form's translation context.
#pragma once

#include "EditPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QSpacerItem>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

// Builds the panel's row of buttons and wires four of them straight to the panel's slots; the
// slideshow and voice-over clicks are connected by the panel itself. setupUi runs once and must
// come first, since it fills the pointers that retranslateUi uses without a check. The widgets are
// children of the panel and are deleted with it, so this object frees nothing.
class Ui_EditPanel
{
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* splitButton = nullptr;
    QToolButton* rotateButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QToolButton* settingsButton = nullptr;
    QToolButton* slideShowButton = nullptr;
    QToolButton* voiceOverButton = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;

    void setupUi(EditPanel* EditPanel)
    {
        // A name the panel was given beforehand is kept.
        if (EditPanel->objectName().isEmpty())
            EditPanel->setObjectName(QStringLiteral("EditPanel"));
        EditPanel->resize(514, 32);
        horizontalLayout = new QHBoxLayout(EditPanel);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(2);
        horizontalLayout->setContentsMargins(3, 3, 3, 3);
        // Writes the new button through the reference into its field and appends it to the layout,
        // so the order of the calls below is the order on screen.
        const auto button = [&](QToolButton*& target, const char* name) {
            target = new QToolButton(EditPanel);
            target->setObjectName(QString::fromLatin1(name));
            horizontalLayout->addWidget(target);
        };
        button(splitButton, "splitButton");
        button(rotateButton, "rotateButton");
        button(deleteButton, "deleteButton");
        button(settingsButton, "settingsButton");
        button(slideShowButton, "slideShowButton");
        button(voiceOverButton, "voiceOverButton");
        voiceOverButton->setCheckable(false);
        // The expanding width takes the space the buttons leave, which keeps them together at the
        // start of the row; the layout owns the spacer.
        horizontalSpacer = new QSpacerItem(279, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);

        retranslateUi(EditPanel);
        // The parameter has the name of the class, yet the name before :: is looked up as a type,
        // so this still means the class's slot.
        QObject::connect(splitButton, &QToolButton::clicked, EditPanel, &EditPanel::splitCurrent);
        QObject::connect(rotateButton, &QToolButton::clicked, EditPanel, &EditPanel::rotateSelected);
        QObject::connect(deleteButton, &QToolButton::clicked, EditPanel, &EditPanel::deleteSelected);
        QObject::connect(settingsButton, &QToolButton::clicked, EditPanel, &EditPanel::showClipSettings);
    }

    // Called at the end of the setup and again at each language change, so it may only set values
    // that can be set repeatedly.
    void retranslateUi(QWidget* EditPanel)
    {
        EditPanel->setWindowTitle(QString());
        const auto texts = [](QToolButton* target, const char* toolTip, const char* condition) {
            target->setToolTip(QCoreApplication::translate("EditPanel", toolTip));
            // Stored as a dynamic property, to be read by name from outside; translate returns the
            // key itself when no translation is found.
            target->setProperty("condition", QVariant(QCoreApplication::translate("EditPanel", condition)));
        };
        texts(splitButton, "Split selected video", "split");
        texts(rotateButton, "Rotate selected video", "videoselected");
        texts(deleteButton, "Remove selected video", "selection");
        texts(settingsButton, "Properties of the selected file", "inspector");
        texts(slideShowButton, "Add transitions to all clips", "slideshow");
        // The same value that clearHighlight sets, so the button starts without the highlight.
        slideShowButton->setProperty("styleHint", QVariant(QCoreApplication::translate("EditPanel", "normal")));
        texts(voiceOverButton, "Record a voice-over for your movie. Requires at least one clip on the video track.",
            "voiceover");
    }
};
