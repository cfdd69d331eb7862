// The text page of a text title item: font family, size, alignment and style in one row.
#pragma once

#include "Korrin/Gui/FontStylePicker.h"
#include "Korrin/Gui/TextAlignPicker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <QWidget>

// A plain holder of pointers, not a widget: the children belong to the widget passed to setupUi(),
// by Qt parentage. The pointers are null before setupUi() and dangle once that widget is deleted,
// so this object must not be used after it.
class Ui_TitleTextPanel
{
public:
    QGridLayout* gridLayout = nullptr;
    QComboBox* fontFamily = nullptr;
    QComboBox* fontSize = nullptr;
    Korrin::Gui::TextAlignPicker* textAlignPicker = nullptr;
    Korrin::Gui::FontStylePicker* fontStylePicker = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;

    // Call it once per widget, since Qt refuses a second layout on a widget that already has one.
    // It has to run before retranslateUi(), which dereferences both combo boxes.
    void setupUi(QWidget* TitleTextPanel)
    {
        if (TitleTextPanel->objectName().isEmpty())
            TitleTextPanel->setObjectName(QStringLiteral("TitleTextPanel"));
        TitleTextPanel->resize(683, 26);
        gridLayout = new QGridLayout(TitleTextPanel);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(17);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        fontFamily = new QComboBox(TitleTextPanel);
        fontFamily->setObjectName(QStringLiteral("fontFamily"));
        gridLayout->addWidget(fontFamily, 0, 0, 1, 1);
        fontSize = new QComboBox(TitleTextPanel);
        fontSize->setObjectName(QStringLiteral("fontSize"));
        // The policy places only entries typed by a user into an editable box; entries added by
        // code stay where addItem() or insertItem() puts them.
        fontSize->setInsertPolicy(QComboBox::InsertAlphabetically);
        gridLayout->addWidget(fontSize, 0, 1, 1, 1);
        textAlignPicker = new Korrin::Gui::TextAlignPicker(TitleTextPanel);
        textAlignPicker->setObjectName(QStringLiteral("textAlignPicker"));
        textAlignPicker->setFrameShape(QFrame::NoFrame);
        textAlignPicker->setLineWidth(0);
        gridLayout->addWidget(textAlignPicker, 0, 2, 1, 1);
        fontStylePicker = new Korrin::Gui::FontStylePicker(TitleTextPanel);
        fontStylePicker->setObjectName(QStringLiteral("fontStylePicker"));
        fontStylePicker->setFrameShape(QFrame::NoFrame);
        fontStylePicker->setLineWidth(0);
        fontStylePicker->setMinimumSize(QSize(0, 0));
        fontStylePicker->setMaximumSize(QSize(16777215, 16777215));
        gridLayout->addWidget(fontStylePicker, 0, 3, 1, 1);
        // The expanding last column takes the spare width, which keeps the four controls together
        // at the left.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        gridLayout->addItem(horizontalSpacer, 0, 4, 1, 1);

        retranslateUi(TitleTextPanel);
        fontFamily->setCurrentText(QString());
    }

    // Can be called again after a language change: it touches no combo box entries, so the
    // selection survives.
    void retranslateUi(QWidget* TitleTextPanel)
    {
        TitleTextPanel->setWindowTitle(QString());
        fontFamily->setToolTip(QCoreApplication::translate("TitleTextPanel", "Font style"));
        fontSize->setToolTip(QCoreApplication::translate("TitleTextPanel", "Font size"));
    }
};
