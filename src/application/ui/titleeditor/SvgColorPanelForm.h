// The colour page of an SVG title item: the colour of its non-text elements.
#pragma once

#include "Korrin/Gui/AdvancedColorPicker.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QWidget>

// Builds a one-row page: a caption, a small colour picker and a spacer that keeps both at the
// left. setupUi() creates the widgets as children of the given page, which owns them, and then
// calls retranslateUi() for the texts. The pointers are null before setupUi() and dangle once the
// page is deleted, so retranslateUi() may run only in between.
class Ui_SvgColorPanel
{
public:
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    Korrin::Gui::AdvancedColorPicker* colorPicker = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;

    void setupUi(QWidget* SvgColorPanel)
    {
        if (SvgColorPanel->objectName().isEmpty())
            SvgColorPanel->setObjectName(QStringLiteral("SvgColorPanel"));
        SvgColorPanel->resize(661, 22);
        horizontalLayout_3 = new QHBoxLayout(SvgColorPanel);
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(17);
        horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(10);
        label = new QLabel(SvgColorPanel);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);
        colorPicker = new Korrin::Gui::AdvancedColorPicker(SvgColorPanel);
        colorPicker->setObjectName(QStringLiteral("colorPicker"));
        // Fixed, so the swatch stays a 20 pixel square however wide the page gets.
        colorPicker->setFixedSize(QSize(20, 20));
        // The picker has no context menu of its own; Qt leaves the event to its parent.
        colorPicker->setContextMenuPolicy(Qt::NoContextMenu);
        // Set by name at run time: the compiler does not check it, and setProperty() stores an
        // undeclared name as a dynamic property without an error.
        colorPicker->setProperty("opacityAdjustmentAvailable", QVariant(false));
        colorPicker->setProperty("text", QVariant(QString()));
        horizontalLayout->addWidget(colorPicker);
        horizontalLayout_3->addLayout(horizontalLayout);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_3->addItem(horizontalSpacer);

        retranslateUi(SvgColorPanel);
    }

    void retranslateUi(QWidget* SvgColorPanel)
    {
        SvgColorPanel->setWindowTitle(QString());
        label->setText(QCoreApplication::translate("SvgColorPanel", "Non-text elements"));
        colorPicker->setToolTip(QCoreApplication::translate("SvgColorPanel", "Color of extra decoration elements"));
    }
};
