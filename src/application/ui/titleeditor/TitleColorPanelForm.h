// The colour page of a text title item: the text colour, and the outline's width and colour.
#pragma once

#include "Korrin/Gui/AdvancedColorPicker.h"
#include "Korrin/Gui/LineWidthComboBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QWidget>

// Builds a one-row page with two groups, the text's colour and the outline's width and colour,
// followed by a spacer that keeps them at the left. setupUi() makes the widgets children of the
// given page, which owns them, and ends with retranslateUi(). The width box is left without
// entries here; TitleEditor adds them after setupUi() and also connects the controls. The pointers
// are valid from setupUi() until the page is deleted.
class Ui_TitleColorPanel
{
public:
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    Korrin::Gui::AdvancedColorPicker* fontColorPicker = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label_2 = nullptr;
    Korrin::Gui::LineWidthComboBox* lineWidth = nullptr;
    Korrin::Gui::AdvancedColorPicker* strokeColor = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;

    void setupUi(QWidget* TitleColorPanel)
    {
        if (TitleColorPanel->objectName().isEmpty())
            TitleColorPanel->setObjectName(QStringLiteral("TitleColorPanel"));
        TitleColorPanel->resize(266, 26);
        horizontalLayout_3 = new QHBoxLayout(TitleColorPanel);
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        // 17 pixels between the two groups, against 10 and 7 between a caption and its controls
        // inside them.
        horizontalLayout_3->setSpacing(17);
        horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(10);
        label = new QLabel(TitleColorPanel);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);
        fontColorPicker = new Korrin::Gui::AdvancedColorPicker(TitleColorPanel);
        fontColorPicker->setObjectName(QStringLiteral("fontColorPicker"));
        // Limits the width to 50 pixels; 16777215 is Qt's own maximum for a widget size, so the
        // height stays unlimited.
        fontColorPicker->setMaximumSize(QSize(50, 16777215));
        // The picker has no context menu of its own; Qt leaves the event to its parent.
        fontColorPicker->setContextMenuPolicy(Qt::NoContextMenu);
        horizontalLayout->addWidget(fontColorPicker);
        horizontalLayout_3->addLayout(horizontalLayout);
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(7);
        label_2 = new QLabel(TitleColorPanel);
        label_2->setObjectName(QStringLiteral("label_2"));
        horizontalLayout_2->addWidget(label_2);
        lineWidth = new Korrin::Gui::LineWidthComboBox(TitleColorPanel);
        lineWidth->setObjectName(QStringLiteral("lineWidth"));
        horizontalLayout_2->addWidget(lineWidth);
        strokeColor = new Korrin::Gui::AdvancedColorPicker(TitleColorPanel);
        strokeColor->setObjectName(QStringLiteral("strokeColor"));
        // Set by name at run time, so a misspelt property would pass without an error. The text
        // stays empty and needs no translation.
        strokeColor->setProperty("text", QVariant(QString()));
        horizontalLayout_2->addWidget(strokeColor);
        horizontalLayout_3->addLayout(horizontalLayout_2);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_3->addItem(horizontalSpacer);

        // Comes last because it uses the labels and the font colour picker without checking for
        // null.
        retranslateUi(TitleColorPanel);
    }

    void retranslateUi(QWidget* TitleColorPanel)
    {
        TitleColorPanel->setWindowTitle(QString());
        // The tooltips sit on the captions; the pickers and the width box get none here.
        label->setText(QCoreApplication::translate("TitleColorPanel", "Text"));
        label->setToolTip(QCoreApplication::translate("TitleColorPanel", "Font color"));
        fontColorPicker->setProperty("text", QVariant(QString()));
        label_2->setText(QCoreApplication::translate("TitleColorPanel", "Stroke"));
        label_2->setToolTip(QCoreApplication::translate("TitleColorPanel", "Outline color and width"));
    }
};
