// The form of the transport bar: the time slider in its own frame above a row with the LED time display, the
// previous, play/pause and next buttons, the full-screen button and the volume button. The style sheet draws the
// buttons and the frames; each control carries the availability condition that enables it.
#pragma once

#include "PlayerControlPanel.h"

#include "widget/MSliderButton.h"
#include "widget/MTimelineSlider.h"
#include "widget/QLedMatrix.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

// Builds the widget tree of the panel and wires its controls to the panel's slots. setupUi runs
// once, from the panel's constructor, and has to come before any use of the pointers;
// retranslateUi can then run as often as the language changes. The panel names this class a
// friend, which is what lets setupUi connect to the private volume slots.
class Ui_PlayerControlPanel
{
public:
    // None of these pointers is deleted here. Widgets belong to their parent widget, layouts to
    // the widget or layout they are put in, and spacers to the layout that holds them, so all go
    // with the panel.
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* progressFrame = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    MTimelineSlider* progressSlider = nullptr;
    QFrame* controlFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLedMatrix* timer = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QWidget* spaceEater1 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QToolButton* prevButton = nullptr;
    QToolButton* playButton = nullptr;
    QToolButton* nextButton = nullptr;
    QWidget* spaceEater2 = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QToolButton* fullScreenButton = nullptr;
    MSliderButton* volumeButton = nullptr;

    // The parameter has the same name as its class. Inside the body the plain name means the
    // object, while in front of a double colon it still means the class, which is why the
    // connections at the end compile.
    void setupUi(PlayerControlPanel* PlayerControlPanel)
    {
        // A name given by the creator is kept; style sheet rules and object lookups can depend on
        // it.
        if (PlayerControlPanel->objectName().isEmpty())
            PlayerControlPanel->setObjectName(QStringLiteral("PlayerControlPanel"));
        PlayerControlPanel->resize(428, 61);
        verticalLayout = new QVBoxLayout(PlayerControlPanel);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // The two frames touch each other and the panel's edges; the space around the controls
        // comes from the margins of each frame's own layout.
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        progressFrame = new QFrame(PlayerControlPanel);
        progressFrame->setObjectName(QStringLiteral("progressFrame"));
        progressFrame->setFrameShape(QFrame::StyledPanel);
        progressFrame->setFrameShadow(QFrame::Raised);
        horizontalLayout_2 = new QHBoxLayout(progressFrame);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setContentsMargins(10, 5, 10, 3);
        progressSlider = new MTimelineSlider(progressFrame);
        progressSlider->setObjectName(QStringLiteral("progressSlider"));
        progressSlider->setOrientation(Qt::Horizontal);
        horizontalLayout_2->addWidget(progressSlider);
        verticalLayout->addWidget(progressFrame);

        controlFrame = new QFrame(PlayerControlPanel);
        controlFrame->setObjectName(QStringLiteral("controlFrame"));
        controlFrame->setFrameShape(QFrame::StyledPanel);
        controlFrame->setFrameShadow(QFrame::Raised);
        horizontalLayout = new QHBoxLayout(controlFrame);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(15, 0, 15, 0);

        timer = new QLedMatrix(controlFrame);
        timer->setObjectName(QStringLiteral("timer"));
        // The fixed policy with equal minimum and maximum sizes keeps the display at 160 x 30, so
        // spare width goes to the spacers.
        timer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        timer->setMinimumSize(QSize(160, 30));
        timer->setMaximumSize(QSize(160, 30));
        timer->setBackgroundColor(QColor(0, 0, 0, 0));
        timer->setDarkLedColor(QColor(34, 34, 34, 100));
        // Rows and columns must agree with the grid that LedFormatter produces, 59 columns of 7
        // cells. A change to the formatter's layout has to be repeated here.
        timer->setProperty("rows", QVariant(7));
        timer->setProperty("columns", QVariant(59));
        horizontalLayout->addWidget(timer);

        // This spacer and horizontalSpacer_2 both expand, one on each side of the playback
        // buttons, and so share the spare width when the panel grows.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);

        spaceEater1 = new QWidget(controlFrame);
        spaceEater1->setObjectName(QStringLiteral("spaceEater1"));
        spaceEater1->setMinimumSize(QSize(15, 22));
        horizontalLayout->addWidget(spaceEater1);

        // Made without a parent: its buttons are already children of controlFrame, and addLayout
        // below attaches the layout itself.
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(2);
        horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
        // The target is a reference to a member pointer, so each call both creates the button and
        // stores it in the form. The parent is controlFrame whichever layout is passed.
        const auto button = [&](QToolButton*& target, const char* name, QHBoxLayout* layout) {
            target = new QToolButton(controlFrame);
            target->setObjectName(QString::fromLatin1(name));
            layout->addWidget(target);
        };
        button(prevButton, "prevButton", horizontalLayout_3);
        button(playButton, "playButton", horizontalLayout_3);
        button(nextButton, "nextButton", horizontalLayout_3);
        horizontalLayout->addLayout(horizontalLayout_3);

        spaceEater2 = new QWidget(controlFrame);
        spaceEater2->setObjectName(QStringLiteral("spaceEater2"));
        spaceEater2->setMinimumSize(QSize(95, 30));
        spaceEater2->setMaximumSize(QSize(95, 30));
        horizontalLayout->addWidget(spaceEater2);

        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer_2);

        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        horizontalLayout_4->setSpacing(2);
        horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
        button(fullScreenButton, "fullScreenButton", horizontalLayout_4);
        // A click flips a checkable button by itself; the panel's fullScreenChanged later sets it
        // to the state of the video output.
        fullScreenButton->setCheckable(true);
        volumeButton = new MSliderButton(controlFrame);
        volumeButton->setObjectName(QStringLiteral("volumeButton"));
        volumeButton->setMinimumSize(QSize(22, 22));
        horizontalLayout_4->addWidget(volumeButton);
        horizontalLayout->addLayout(horizontalLayout_4);
        verticalLayout->addWidget(controlFrame);

        // Has to wait until every control exists, because it sets texts on them through the member
        // pointers.
        retranslateUi(PlayerControlPanel);
        QObject::connect(prevButton, &QToolButton::clicked, PlayerControlPanel, &PlayerControlPanel::prevFrame);
        QObject::connect(nextButton, &QToolButton::clicked, PlayerControlPanel, &PlayerControlPanel::nextFrame);
        QObject::connect(playButton, &QToolButton::clicked, PlayerControlPanel, &PlayerControlPanel::togglePlaying);
        // Two slots listen to the same signal. Qt calls them in the order of connection, so the
        // volume is requested before the tool tip is shown.
        QObject::connect(
            volumeButton, &MSliderButton::valueChanged, PlayerControlPanel, &PlayerControlPanel::setVolume);
        QObject::connect(
            volumeButton, &MSliderButton::valueChanged, PlayerControlPanel, &PlayerControlPanel::showVolumeTooltip);
        // The slider may also report times set by the program; seekTo ignores those while the
        // panel is syncing its widgets.
        QObject::connect(
            progressSlider, &MTimelineSlider::timeChanged, PlayerControlPanel, &PlayerControlPanel::seekTo);
        QObject::connect(
            fullScreenButton, &QToolButton::clicked, PlayerControlPanel, &PlayerControlPanel::toggleFullScreen);
    }

    // Sets everything that depends on the language, and may be repeated at any time after setupUi.
    // Each call overwrites the tool tips and the condition properties.
    void retranslateUi(QWidget* PlayerControlPanel)
    {
        // The first argument is the context under which translations are looked up. It is a plain
        // string, so renaming the class does not change it, and altering it loses the existing
        // translations.
        const auto tr = [](const char* text) { return QCoreApplication::translate("PlayerControlPanel", text); };
        PlayerControlPanel->setWindowTitle(QString());
        progressSlider->setProperty("condition", QVariant(tr("positioning")));
        spaceEater1->setToolTip(tr("Preview volume"));
        // The button text is left empty, so the label is a picture and the words appear only in
        // the tool tip.
        const auto texts = [&](QToolButton* target, const char* toolTip, const char* condition) {
            target->setToolTip(tr(toolTip));
            target->setText(QString());
            target->setProperty("condition", QVariant(tr(condition)));
        };
        texts(prevButton, "Go to previous", "canBackward");
        texts(playButton, "Play/Pause", "composition");
        texts(nextButton, "Go to next", "canForward");
        texts(fullScreenButton, "Toggle fullscreen mode", "fullscreen");
        volumeButton->setToolTip(tr("Preview volume"));
    }
};
