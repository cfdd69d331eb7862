// The control strip of the title editor: the three page buttons, the pages (title duration and animation speed; the
// text page and the colour page of the focused item), and Undo and Apply.
#pragma once

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

// Builds the widgets of the title editor's control strip and hands them out as public pointers.
// setupUi() stacks two rows: the page buttons above, and below them the page stack with Undo and
// Apply at its right. The pointers are null until setupUi() has run; it calls retranslateUi() near
// its end, which sets the visible texts and can be run again after a language change. No signals
// are connected here, so checking a page button does not by itself turn the page. Qt's
// parent-child tree owns the widgets, so destroying this object deletes none of them.
class Ui_OverlayPresetEditor
{
public:
    // The layouts, spacers and widgets below belong to the widget given to setupUi() and go with
    // it; after that these pointers dangle.
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* commonSettingsButton = nullptr;
    QFrame* line = nullptr;
    QToolButton* textSettingsButton = nullptr;
    QFrame* line_2 = nullptr;
    QToolButton* colorSettingsButton = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    // Pages by index: 0 duration and speed, 1 text, 2 colour, in the order setupUi() adds them.
    QStackedWidget* stackedPanels = nullptr;
    QWidget* commonSettingsPage = nullptr;
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* label = nullptr;
    QTimeEdit* timeEdit = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QSlider* animationSpeed = nullptr;
    QLabel* label_4 = nullptr;
    QWidget* textSettingsPage = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    // Empty after setupUi(), like colorStackedWidget; a page added later becomes a child of the
    // stack.
    QStackedWidget* textStackedWidget = nullptr;
    QWidget* colorSettingsPage = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QStackedWidget* colorStackedWidget = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QFrame* frame1 = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QToolButton* pushButtonUndo = nullptr;
    QToolButton* pushButtonApply = nullptr;
    // Exclusive, as a QButtonGroup is by default: checking one page button unchecks the one
    // checked before.
    QButtonGroup* buttonGroup = nullptr;

    // Call it once per widget: a second call would overwrite the pointers with a new set of
    // widgets, while the widget kept its first layout.
    void setupUi(QWidget* OverlayPresetEditor)
    {
        // A name the caller has already given wins.
        if (OverlayPresetEditor->objectName().isEmpty())
            OverlayPresetEditor->setObjectName(QStringLiteral("OverlayPresetEditor"));
        // Only a starting size; the layouts share out whatever size the widget gets later.
        OverlayPresetEditor->resize(574, 78);
        verticalLayout = new QVBoxLayout(OverlayPresetEditor);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(7);
        // Left and right 17, top 10, bottom 5. The layouts of the inner frames and pages set their
        // own margins to 0, so that nothing is added to these.
        verticalLayout->setContentsMargins(17, 10, 17, 5);

        frame = new QFrame(OverlayPresetEditor);
        frame->setObjectName(QStringLiteral("frame"));
        frame->setFrameShape(QFrame::NoFrame);
        horizontalLayout = new QHBoxLayout(frame);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        commonSettingsButton = pageButton(frame, "commonSettingsButton", "clipProperties.svg");
        // Has to agree with the page shown first, index 0, which is set at the end of setupUi().
        commonSettingsButton->setChecked(true);
        horizontalLayout->addWidget(commonSettingsButton);
        line = delimiter(frame, "line");
        horizontalLayout->addWidget(line);
        textSettingsButton = pageButton(frame, "textSettingsButton", "fontProperties.svg");
        horizontalLayout->addWidget(textSettingsButton);
        line_2 = delimiter(frame, "line_2");
        horizontalLayout->addWidget(line_2);
        colorSettingsButton = pageButton(frame, "colorSettingsButton", "colorProperties.svg");
        horizontalLayout->addWidget(colorSettingsButton);
        // Takes up the free width, which keeps the three buttons together at the left. The layout
        // owns the spacer once it is added.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        verticalLayout->addWidget(frame);

        // Created without a parent; verticalLayout adopts it in addLayout() further down.
        horizontalLayout_5 = new QHBoxLayout();
        horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
        horizontalLayout_5->setSpacing(17);
        stackedPanels = new QStackedWidget(OverlayPresetEditor);
        stackedPanels->setObjectName(QStringLiteral("stackedPanels"));

        // No parent yet: stackedPanels->addWidget() makes the page its child, and so do the calls
        // for the other two pages.
        commonSettingsPage = new QWidget();
        commonSettingsPage->setObjectName(QStringLiteral("commonSettingsPage"));
        gridLayout = new QGridLayout(commonSettingsPage);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setHorizontalSpacing(17);
        gridLayout->setVerticalSpacing(6);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        // A row of two groups: 17 pixels between duration and speed, 7 between the captions and
        // controls inside each.
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(17);
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(7);
        label = new QLabel(commonSettingsPage);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout_3->addWidget(label);
        timeEdit = new QTimeEdit(commonSettingsPage);
        timeEdit->setObjectName(QStringLiteral("timeEdit"));
        horizontalLayout_3->addWidget(timeEdit);
        horizontalLayout_2->addLayout(horizontalLayout_3);
        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        horizontalLayout_4->setSpacing(7);
        label_2 = new QLabel(commonSettingsPage);
        label_2->setObjectName(QStringLiteral("label_2"));
        horizontalLayout_4->addWidget(label_2);
        label_3 = new QLabel(commonSettingsPage);
        label_3->setObjectName(QStringLiteral("label_3"));
        horizontalLayout_4->addWidget(label_3);
        // No range is set here, so the slider starts with Qt's default of 0 to 99. The captions
        // beside it are plain text and limit nothing.
        animationSpeed = new QSlider(commonSettingsPage);
        animationSpeed->setObjectName(QStringLiteral("animationSpeed"));
        animationSpeed->setOrientation(Qt::Horizontal);
        horizontalLayout_4->addWidget(animationSpeed);
        label_4 = new QLabel(commonSettingsPage);
        label_4->setObjectName(QStringLiteral("label_4"));
        horizontalLayout_4->addWidget(label_4);
        horizontalLayout_2->addLayout(horizontalLayout_4);
        // The only cell of the grid, so the grid's spacings have no effect and just its zero
        // margins count.
        gridLayout->addLayout(horizontalLayout_2, 0, 0, 1, 1);
        stackedPanels->addWidget(commonSettingsPage);

        textSettingsPage = new QWidget();
        textSettingsPage->setObjectName(QStringLiteral("textSettingsPage"));
        gridLayout_2 = new QGridLayout(textSettingsPage);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setHorizontalSpacing(17);
        gridLayout_2->setContentsMargins(0, 0, 0, 0);
        // A stack inside the page: it can hold the controls of several item editors, and turning
        // the outer stack leaves the choice made in here alone.
        textStackedWidget = new QStackedWidget(textSettingsPage);
        textStackedWidget->setObjectName(QStringLiteral("textStackedWidget"));
        gridLayout_2->addWidget(textStackedWidget, 0, 0, 1, 1);
        stackedPanels->addWidget(textSettingsPage);

        colorSettingsPage = new QWidget();
        colorSettingsPage->setObjectName(QStringLiteral("colorSettingsPage"));
        gridLayout_3 = new QGridLayout(colorSettingsPage);
        gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
        gridLayout_3->setHorizontalSpacing(17);
        gridLayout_3->setContentsMargins(0, 0, 0, 0);
        colorStackedWidget = new QStackedWidget(colorSettingsPage);
        colorStackedWidget->setObjectName(QStringLiteral("colorStackedWidget"));
        gridLayout_3->addWidget(colorStackedWidget, 0, 0, 1, 1);
        stackedPanels->addWidget(colorSettingsPage);
        horizontalLayout_5->addWidget(stackedPanels);

        // Keeps Undo and Apply at the right edge.
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_5->addItem(horizontalSpacer_2);
        frame1 = new QFrame(OverlayPresetEditor);
        frame1->setObjectName(QStringLiteral("frame1"));
        horizontalLayout_6 = new QHBoxLayout(frame1);
        horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
        horizontalLayout_6->setSpacing(2);
        horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
        // A tool button in spite of its name, as pushButtonApply is. Neither gets an icon here, so
        // they show the text set in retranslateUi().
        pushButtonUndo = new QToolButton(frame1);
        pushButtonUndo->setObjectName(QStringLiteral("pushButtonUndo"));
        horizontalLayout_6->addWidget(pushButtonUndo);
        pushButtonApply = new QToolButton(frame1);
        pushButtonApply->setObjectName(QStringLiteral("pushButtonApply"));
        horizontalLayout_6->addWidget(pushButtonApply);
        horizontalLayout_5->addWidget(frame1);
        verticalLayout->addLayout(horizontalLayout_5);

        // Takes no space in the layout. The buttons get automatic ids from -2 downwards (-2, -3,
        // -4), so an id cannot serve as a page index (0, 1, 2).
        buttonGroup = new QButtonGroup(OverlayPresetEditor);
        buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
        buttonGroup->addButton(commonSettingsButton);
        buttonGroup->addButton(textSettingsButton);
        buttonGroup->addButton(colorSettingsButton);

        // Has to follow the creation of the widgets, since it goes through the pointers without
        // checking them.
        retranslateUi(OverlayPresetEditor);
        stackedPanels->setCurrentIndex(0);
        // The stack is still empty, and -1, no current page, is the only index an empty stack has.
        textStackedWidget->setCurrentIndex(-1);
    }

    // Only sets properties and creates nothing, so it may run any number of times after setupUi().
    void retranslateUi(QWidget* OverlayPresetEditor)
    {
        // The context has to match the one in the translation files; without a match translate()
        // returns the source text.
        const auto tr = [](const char* text) { return QCoreApplication::translate("OverlayPresetEditor", text); };
        OverlayPresetEditor->setWindowTitle(QString());
        commonSettingsButton->setToolTip(tr("Title clip properties"));
        // The page buttons show an icon alone, so the tooltip is the only text that tells what
        // each is for.
        commonSettingsButton->setText(QString());
        line->setProperty("styleTag", QVariant(tr("verticalDelimiter")));
        textSettingsButton->setToolTip(tr("Font properties"));
        textSettingsButton->setText(QString());
        line_2->setProperty("styleTag", QVariant(tr("verticalDelimiter")));
        colorSettingsButton->setToolTip(tr("Color properties"));
        colorSettingsButton->setText(QString());
        label->setToolTip(tr("Length of the title clip"));
        label->setText(tr("Duration"));
        timeEdit->setToolTip(tr("<hh:mm:ss.ms>"));
        // Not translated, so the field reads the same in every language. H has no leading zero and
        // zzz is three digits of milliseconds: 75250 ms shows as 0:01:15:250.
        timeEdit->setDisplayFormat(QStringLiteral("H:mm:ss:zzz"));
        label_2->setToolTip(tr("How fast titles appear, disappear, or move on screen."));
        label_2->setText(tr("Speed"));
        label_3->setText(tr("0.1x"));
        label_4->setText(tr("5x"));
        pushButtonUndo->setText(tr("Undo"));
        pushButtonApply->setText(tr("Apply"));
    }

private:
    // A checkable button without text, showing the icon ":/icons/TitleEditor/<icon>".
    static QToolButton* pageButton(QWidget* parent, const char* name, const char* icon)
    {
        auto* button = new QToolButton(parent);
        button->setObjectName(QLatin1String(name));
        // Has to be set before any setChecked(), which does nothing on a button that is not
        // checkable; the group's exclusivity depends on it too.
        button->setCheckable(true);
        // A wrong file name raises no error here; the button just has no picture.
        button->setIcon(QIcon(QStringLiteral(":/icons/TitleEditor/") + QLatin1String(icon)));
        button->setIconSize(QSize(20, 20));
        return button;
    }
    static QFrame* delimiter(QWidget* parent, const char* name)
    {
        auto* frame = new QFrame(parent);
        frame->setObjectName(QLatin1String(name));
        frame->setFrameShape(QFrame::VLine);
        frame->setFrameShadow(QFrame::Sunken);
        return frame;
    }
};
